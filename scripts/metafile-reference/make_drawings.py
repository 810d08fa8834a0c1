"""The LibreOffice flat-XML drawings (.fodg) of the metafile corpus: text boxes,
rotated text, fonts of several sizes, gradients, hatches, bitmap fills, arcs, pies, chords,
dashed and wide lines, arrows and transparency, for LibreOffice to export to EMF and WMF.

make-corpus writes them (drawings(): name and document text) and exports them.
"""
import base64
import math
import struct
import zlib
from xml.sax.saxutils import escape

HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
%(namespaces)s office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.%(kind)s">
<office:font-face-decls>
 <style:font-face style:name="Liberation Sans" svg:font-family="'Liberation Sans'" style:font-family-generic="swiss"/>
 <style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'" style:font-family-generic="roman"/>
 <style:font-face style:name="Liberation Mono" svg:font-family="'Liberation Mono'" style:font-family-generic="modern"/>
 <style:font-face style:name="DejaVu Sans" svg:font-family="'DejaVu Sans'" style:font-family-generic="swiss"/>
%(fonts)s</office:font-face-decls>
"""


def png(width, height, pixel):
    """A small RGB PNG whose pixel(x, y) gives (r, g, b)."""
    rows = b"".join(b"\0" + bytes(v for x in range(width) for v in pixel(x, y)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


CHECKER = png(16, 16, lambda x, y: (200, 40, 40) if (x // 4 + y // 4) % 2 else (250, 230, 120))
RAMP = png(32, 32, lambda x, y: (x * 8, y * 8, 255 - x * 4))


class Drawing:
    def __init__(self, width_cm, height_cm):
        self.width, self.height = width_cm, height_cm
        self.styles = []       # named: gradients, hatches, images, dashes, markers
        self.graphic = []      # automatic graphic styles
        self.paragraph = []    # automatic paragraph and text styles
        self.shapes = []
        self.pages = []        # the shapes of the pages before this one
        self.count = 0

    def name(self, prefix):
        self.count += 1
        return "%s%d" % (prefix, self.count)

    def gradient(self, style, start, end, angle=0, border=0, cx=50, cy=50, steps=32):
        n = self.name("Gradient")
        self.styles.append('<draw:gradient draw:name="%s" draw:style="%s" draw:cx="%d%%" draw:cy="%d%%" '
                           'draw:start-color="%s" draw:end-color="%s" draw:start-intensity="100%%" '
                           'draw:end-intensity="100%%" draw:angle="%d" draw:border="%d%%"/>'
                           % (n, style, cx, cy, start, end, angle * 10, border))
        # Without a step count the export writes a band per device pixel: megabytes.
        return 'draw:fill="gradient" draw:fill-gradient-name="%s" draw:gradient-step-count="%d"' % (n, steps)

    def hatch(self, style, colour, distance_cm, angle, background=None):
        n = self.name("Hatch")
        self.styles.append('<draw:hatch draw:name="%s" draw:style="%s" draw:color="%s" '
                           'draw:distance="%gcm" draw:rotation="%d"/>' % (n, style, colour, distance_cm, angle * 10))
        solid = ' draw:fill-hatch-solid="true" draw:fill-color="%s"' % background if background else ""
        return 'draw:fill="hatch" draw:fill-hatch-name="%s"%s' % (n, solid)

    def bitmap(self, data, repeat="repeat"):
        n = self.name("Bitmap")
        self.styles.append('<draw:fill-image draw:name="%s"><office:binary-data>%s</office:binary-data>'
                           '</draw:fill-image>' % (n, base64.b64encode(data).decode()))
        return 'draw:fill="bitmap" draw:fill-image-name="%s" style:repeat="%s"' % (n, repeat)

    def dash(self, dots1, length1, dots2, length2, distance, style="rect"):
        n = self.name("Dash")
        self.styles.append('<draw:stroke-dash draw:name="%s" draw:style="%s" draw:dots1="%d" '
                           'draw:dots1-length="%gcm" draw:dots2="%d" draw:dots2-length="%gcm" '
                           'draw:distance="%gcm"/>' % (n, style, dots1, length1, dots2, length2, distance))
        return n

    def marker(self, kind):
        n = self.name("Marker")
        shapes = {"arrow": ("0 0 20 30", "M10 0l-10 30h20z"),
                  "circle": ("0 0 1131 1131", "M462 1118l-102-29-102-51-93-72-72-93-51-102-29-102-13-105 13-102 "
                             "29-106 51-102 72-89 93-72 102-50 102-34 106-9 101 9 106 34 98 50 93 72 72 89 51 "
                             "102 29 106 13 102-13 105-29 102-51 102-72 93-93 72-98 51-106 29-101 13z"),
                  "square": ("0 0 10 10", "M0 0h10v10h-10z")}
        box, d = shapes[kind]
        self.styles.append('<draw:marker draw:name="%s" svg:viewBox="%s" svg:d="%s"/>' % (n, box, d))
        return n

    def style(self, properties):
        n = self.name("gr")
        self.graphic.append('<style:style style:name="%s" style:family="graphic">'
                            '<style:graphic-properties %s/></style:style>' % (n, properties))
        return n

    def text_style(self, font="Liberation Sans", size=12, colour="#000000", bold=False, italic=False,
                   underline=False, align="center"):
        p, t = self.name("P"), self.name("T")
        props = 'style:font-name="%s" fo:font-size="%gpt" fo:color="%s"' % (font, size, colour)
        if bold:
            props += ' fo:font-weight="bold"'
        if italic:
            props += ' fo:font-style="italic"'
        if underline:
            props += ' style:text-underline-style="solid" style:text-underline-width="auto" ' \
                     'style:text-underline-color="font-color"'
        self.paragraph.append('<style:style style:name="%s" style:family="paragraph">'
                              '<style:paragraph-properties fo:text-align="%s"/>'
                              '<style:text-properties %s/></style:style>' % (p, align, props))
        self.paragraph.append('<style:style style:name="%s" style:family="text">'
                              '<style:text-properties %s/></style:style>' % (t, props))
        return p, t

    @staticmethod
    def paragraphs(lines):
        return "".join('<text:p text:style-name="%s"><text:span text:style-name="%s">%s</text:span></text:p>'
                       % (p, t, escape(words)) for (p, t), words in lines)

    def place(self, x, y, rotate):
        if not rotate:
            return 'svg:x="%gcm" svg:y="%gcm"' % (x, y)
        return 'draw:transform="rotate (%g) translate (%gcm %gcm)"' % (math.radians(rotate), x, y)

    def rect(self, style, x, y, w, h, lines=(), rotate=0, corner=0):
        radius = ' draw:corner-radius="%gcm"' % corner if corner else ""
        self.shapes.append('<draw:rect draw:style-name="%s" %s svg:width="%gcm" svg:height="%gcm"%s>%s</draw:rect>'
                           % (style, self.place(x, y, rotate), w, h, radius, self.paragraphs(lines)))

    def ellipse(self, style, x, y, w, h, kind="full", start=0, end=360, lines=()):
        element = "draw:ellipse" if w != h else "draw:circle"
        angles = ' draw:kind="%s" draw:start-angle="%g" draw:end-angle="%g"' % (kind, start, end) \
            if kind != "full" else ""
        self.shapes.append('<%s draw:style-name="%s" svg:x="%gcm" svg:y="%gcm" svg:width="%gcm" '
                           'svg:height="%gcm"%s>%s</%s>' % (element, style, x, y, w, h, angles,
                                                            self.paragraphs(lines), element))

    def line(self, style, x1, y1, x2, y2):
        self.shapes.append('<draw:line draw:style-name="%s" svg:x1="%gcm" svg:y1="%gcm" svg:x2="%gcm" '
                           'svg:y2="%gcm"/>' % (style, x1, y1, x2, y2))

    def polyline(self, style, points, closed=False):
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        x, y, w, h = min(xs), min(ys), max(xs) - min(xs), max(ys) - min(ys)
        element = "draw:polygon" if closed else "draw:polyline"
        self.shapes.append('<%s draw:style-name="%s" svg:x="%gcm" svg:y="%gcm" svg:width="%gcm" svg:height="%gcm" '
                           'svg:viewBox="0 0 %d %d" draw:points="%s"/>'
                           % (element, style, x, y, w, h, round(w * 1000), round(h * 1000),
                              " ".join("%d,%d" % (round((px - x) * 1000), round((py - y) * 1000))
                                       for px, py in points)))

    def path(self, style, x, y, w, h, d):
        self.shapes.append('<draw:path draw:style-name="%s" svg:x="%gcm" svg:y="%gcm" svg:width="%gcm" '
                           'svg:height="%gcm" svg:viewBox="0 0 %d %d" svg:d="%s"/>'
                           % (style, x, y, w, h, round(w * 1000), round(h * 1000), d))

    def text_box(self, x, y, w, h, lines, rotate=0, style=None):
        style = style or self.style('draw:stroke="none" draw:fill="none" draw:auto-grow-height="false" '
                                    'fo:padding-top="0cm" fo:padding-bottom="0cm" fo:padding-left="0cm" '
                                    'fo:padding-right="0cm" draw:textarea-vertical-align="top"')
        self.shapes.append('<draw:frame draw:style-name="%s" %s svg:width="%gcm" svg:height="%gcm">'
                           '<draw:text-box>%s</draw:text-box></draw:frame>'
                           % (style, self.place(x, y, rotate), w, h, self.paragraphs(lines)))

    def new_page(self):
        """Ends the page drawn so far; what follows goes on a page of its own."""
        self.pages.append(self.shapes)
        self.shapes = []

    def fodg(self):
        return self.flat("graphics", "drawing")

    def flat(self, kind, body, fonts=()):
        """The flat-XML document: kind "graphics" (body "drawing") or "presentation"; fonts
        are faces to declare beyond the Liberation and DejaVu ones."""
        pages = self.pages + ([self.shapes] if self.shapes or not self.pages else [])
        declared = "".join(' <style:font-face style:name="%s" svg:font-family="\'%s\'"/>\n' % (f, f) for f in fonts)
        namespaces = "" if kind == "graphics" else "".join(
            ' xmlns:%s="urn:oasis:names:tc:opendocument:xmlns:%s:1.0"\n' % (n, n)
            for n in ("table", "chart", "presentation"))
        return (HEAD % {"kind": kind, "fonts": declared, "namespaces": namespaces}
                + "<office:styles>%s</office:styles>\n" % "\n".join(self.styles)
                + '<office:automatic-styles>\n'
                + '<style:page-layout style:name="PM1"><style:page-layout-properties fo:margin-top="0cm" '
                  'fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm" fo:page-width="%gcm" '
                  'fo:page-height="%gcm" style:print-orientation="landscape"/></style:page-layout>\n'
                  % (self.width, self.height)
                + '<style:style style:name="dp1" style:family="drawing-page"/>\n'
                + "\n".join(self.graphic + self.paragraph)
                + '\n</office:automatic-styles>\n<office:master-styles><style:master-page style:name="Default" '
                  'style:page-layout-name="PM1" draw:style-name="dp1"/></office:master-styles>\n'
                + '<office:body><office:%s>' % body
                + "".join('<draw:page draw:name="page%d" draw:style-name="dp1" draw:master-page-name="Default">\n'
                          % (i + 1) + "\n".join(shapes) + "\n</draw:page>" for i, shapes in enumerate(pages))
                + "</office:%s></office:body></office:document>\n" % body)


def text_boxes():
    d = Drawing(18, 12)
    plain = d.style('draw:fill="solid" draw:fill-color="#fff4cc" draw:stroke="solid" svg:stroke-color="#806000" '
                    'svg:stroke-width="0.03cm"')
    sizes = [(6, "Liberation Sans"), (9, "Liberation Serif"), (12, "Liberation Mono"), (18, "DejaVu Sans"),
             (28, "Liberation Serif"), (40, "Liberation Sans")]
    y = 0.5
    for size, font in sizes:
        words = "%gpt: Łódź, l'été" % size if size > 15 else "%s %gpt: Zürich, Łódź, l'été" % (font, size)
        d.text_box(0.5, y, 11, size * 0.05 + 0.3, [(d.text_style(font, size, align="start"),
                                                      words)])
        y += size * 0.05 + 0.35
    d.rect(plain, 12, 0.5, 5.5, 3, [(d.text_style("Liberation Sans", 11, "#202080", bold=True), "EPU M'sila"),
                                    (d.text_style("Liberation Serif", 10, italic=True), "Ελλάδα — Москва"),
                                    (d.text_style("DejaVu Sans", 9, "#a00000", underline=True), "Ærøskøbing")])
    d.rect(plain, 12, 4, 5.5, 2.5, [(d.text_style("Liberation Sans", 14, "#006000", align="end"),
                                     "Right aligned"), (d.text_style("Liberation Sans", 8, align="start"),
                                                        "left, small, Côte d'Ivoire")], corner=0.4)
    d.text_box(0.5, 9.5, 17, 2, [(d.text_style("Liberation Sans", 10, align="justify"),
                                   "A paragraph long enough to wrap within its box, so that the export "
                                   "writes several lines of text, each placed on its own: São Paulo, "
                                   "Reykjavík, Kraków, Málaga, Nîmes.")])
    return "text-boxes", d


def rotated_text():
    d = Drawing(16, 16)
    frame = d.style('draw:fill="solid" draw:fill-color="#dde8ff" draw:stroke="solid" svg:stroke-color="#203060"')
    for i, angle in enumerate([0, 30, 45, 90, 135, 180, 270, 330]):
        r = math.radians(i * 45)
        d.text_box(8 + 4.5 * math.cos(r) - 1.5, 8 + 4.5 * math.sin(r), 4, 0.8,
                   [(d.text_style("Liberation Sans", 12, "#900000" if i % 2 else "#000000"),
                     "%d° Zürich" % angle)], rotate=angle)
    d.rect(frame, 5.5, 9.5, 5, 2, [(d.text_style("Liberation Serif", 16, bold=True), "Москва")], rotate=20)
    d.rect(frame, 6, 3, 4, 1.5, [(d.text_style("DejaVu Sans", 11, italic=True), "l'Ελλάδα")], rotate=-15)
    return "rotated-text", d


def gradients():
    d = Drawing(18, 12)
    kinds = [("linear", "#ff0000", "#0000ff", 0), ("linear", "#ffff00", "#008000", 45),
             ("axial", "#ffffff", "#800080", 90), ("radial", "#ffffff", "#004080", 0),
             ("ellipsoid", "#ffe0a0", "#a04000", 30), ("square", "#00ffff", "#000080", 0),
             ("rectangular", "#ffffff", "#008080", 15), ("linear", "#000000", "#ffffff", 270)]
    for i, (kind, start, end, angle) in enumerate(kinds):
        style = d.style(d.gradient(kind, start, end, angle, 10 if i % 3 == 0 else 0, steps=16 + 16 * (i % 3))
                        + ' draw:stroke="solid" svg:stroke-width="0.02cm"')
        x, y = 0.5 + (i % 4) * 4.4, 0.5 + (i // 4) * 4
        if i % 2:
            d.ellipse(style, x, y, 4, 3.5)
        else:
            d.rect(style, x, y, 4, 3.5, [(d.text_style("Liberation Sans", 9, "#ffffff"), kind)])
    translucent = d.style(d.gradient("linear", "#ff8000", "#8000ff", 60) + ' draw:stroke="none" draw:opacity="50%"')
    d.rect(translucent, 2, 8.7, 14, 3)
    return "gradients", d


def hatches_and_bitmaps():
    d = Drawing(18, 12)
    fills = [d.hatch("single", "#000080", 0.2, 0), d.hatch("double", "#800000", 0.15, 45),
             d.hatch("triple", "#006000", 0.25, 30, background="#e0ffe0"),
             d.hatch("single", "#000000", 0.1, 90), d.bitmap(CHECKER), d.bitmap(RAMP, "stretch"),
             d.bitmap(CHECKER, "no-repeat"), d.hatch("double", "#404040", 0.3, 15, background="#ffe0e0")]
    for i, fill in enumerate(fills):
        style = d.style(fill + ' draw:stroke="solid" svg:stroke-color="#000000" svg:stroke-width="0.03cm"')
        x, y = 0.5 + (i % 4) * 4.4, 0.5 + (i // 4) * 5.5
        if i in (2, 5):
            d.ellipse(style, x, y, 4, 5)
        else:
            d.rect(style, x, y, 4, 5)
    return "hatches-bitmaps", d


def arcs_and_pies():
    d = Drawing(18, 12)
    outline = d.style('draw:fill="none" draw:stroke="solid" svg:stroke-color="#000080" svg:stroke-width="0.08cm"')
    pie = d.style('draw:fill="solid" draw:fill-color="#f28e2b" draw:stroke="solid" svg:stroke-color="#000000"')
    chord = d.style('draw:fill="solid" draw:fill-color="#76b7b2" draw:stroke="solid" svg:stroke-color="#004040" '
                    'svg:stroke-width="0.05cm"')
    d.ellipse(outline, 0.5, 0.5, 4, 4, "arc", 30, 250)
    d.ellipse(outline, 5, 0.5, 6, 3, "arc", 200, 20)
    d.ellipse(pie, 12, 0.5, 5, 5, "section", 45, 315)
    d.ellipse(pie, 0.5, 6, 5, 3.5, "section", 300, 60)
    d.ellipse(chord, 6.5, 5, 4, 4, "cut", 100, 350)
    d.ellipse(chord, 12, 6.5, 5, 2.5, "full")
    d.path(d.style('draw:fill="solid" draw:fill-color="#b07aa1" draw:stroke="solid" svg:stroke-color="#400040"'),
           1, 10, 16, 1.8, "M0 1800 C 3000 -900 5000 2700 8000 900 S 13000 -200 16000 1200 L 16000 1800 Z")
    d.polyline(d.style('draw:fill="solid" draw:fill-color="#59a14f" draw:stroke="solid" svg:stroke-width="0.04cm"'),
               [(6.5, 9.7), (8, 9.2), (9.5, 9.7), (9, 9.2), (11, 8.9)], closed=True)
    return "arcs-pies", d


def lines_and_arrows():
    d = Drawing(18, 12)
    dashes = [d.dash(1, 0.5, 0, 0, 0.2), d.dash(1, 0.05, 0, 0, 0.1, "round"), d.dash(2, 0.4, 1, 0.05, 0.15)]
    arrow, circle, square = d.marker("arrow"), d.marker("circle"), d.marker("square")
    for i, width in enumerate([0, 0.02, 0.05, 0.1, 0.2, 0.35, 0.5]):
        d.line(d.style('draw:stroke="solid" svg:stroke-color="#%02x3060" svg:stroke-width="%gcm"' % (i * 36, width)),
               0.5, 0.5 + i * 0.8, 8, 0.5 + i * 0.8)
    for i, dash in enumerate(dashes):
        d.line(d.style('draw:stroke="dash" draw:stroke-dash="%s" svg:stroke-color="#000000" '
                       'svg:stroke-width="%gcm"' % (dash, 0.03 + i * 0.07)), 9, 0.5 + i * 1.2, 17.5, 0.5 + i * 1.2)
    ends = [(arrow, arrow), (circle, arrow), (square, circle)]
    for i, (start, end) in enumerate(ends):
        d.line(d.style('draw:stroke="solid" svg:stroke-color="#a00000" svg:stroke-width="%gcm" '
                       'draw:marker-start="%s" draw:marker-start-width="%gcm" draw:marker-end="%s" '
                       'draw:marker-end-width="%gcm"' % (0.03 + i * 0.05, start, 0.3 + i * 0.15, end, 0.4 + i * 0.2)),
               9.5, 4.5 + i * 1.3, 17, 4 + i * 1.6)
    d.polyline(d.style('draw:stroke="solid" svg:stroke-color="#006060" svg:stroke-width="0.15cm" '
                       'draw:stroke-linejoin="round" draw:fill="none"'),
               [(0.5, 7), (2, 10.5), (3.5, 7.5), (5, 11), (6.5, 7), (8, 10)])
    d.polyline(d.style('draw:stroke="solid" svg:stroke-color="#404000" svg:stroke-width="0.25cm" '
                       'draw:stroke-linejoin="miter" draw:fill="none" draw:marker-end="%s" '
                       'draw:marker-end-width="0.7cm"' % arrow), [(9.5, 9), (12, 11.5), (14, 9.5), (16.5, 11.5)])
    d.rect(d.style('draw:fill="solid" draw:fill-color="#4e79a7" draw:opacity="40%" draw:stroke="none"'),
           1, 5.3, 6, 2.5)
    return "lines-arrows", d


def drawings():
    return [(name, drawing.fodg()) for name, drawing in
            [text_boxes(), rotated_text(), gradients(), hatches_and_bitmaps(), arcs_and_pies(), lines_and_arrows()]]

