"""The Dia diagrams of the metafile corpus: flow charts, UML class and sequence diagrams, an ER
diagram, network and circuit shapes, charts drawn with lines and boxes, text in several faces
and sizes, arrows of many heads, dashed and dotted lines, fills and an embedded picture.

Debian's Dia writes no metafile itself (its WMF and EMF filters are built for Windows only), so
make-corpus exports each diagram the ways a Dia user on Linux reaches EMF and WMF: Dia's xfig
export through fig2dev, Dia's EPS export through pstoedit and Dia's SVG export through
Inkscape. diagrams() gives each diagram's name and .dia text; the picture the diagrams embed is
written beside them as PICTURE (thumbnail_png()).
"""
import math
from xml.sax.saxutils import escape

import make_xfig

PICTURE = "dia-thumbnail.png"
# Dia's line styles and arrow heads by number
SOLID, DASHED, DASH_DOT, DASH_DOT_DOT, DOTTED = range(5)
NO_ARROW, LINES, HOLLOW_TRIANGLE, FILLED_TRIANGLE, HOLLOW_DIAMOND, FILLED_DIAMOND = range(6)
SLASHED_CROSS, FILLED_ELLIPSE, CROW_FOOT, CROSS, FILLED_CONCAVE = 7, 8, 20, 21, 22
SANS, SERIF, MONO = "sans", "serif", "monospace"
NORMAL, BOLD, ITALIC, BOLD_ITALIC = 0, 80, 8, 88


def point(x, y):
    return '<dia:point val="%.3f,%.3f"/>' % (x, y)


def real(v):
    return '<dia:real val="%.3f"/>' % v


def string(s):
    # as character references, so that the file reads the same in any encoding
    return "<dia:string>#%s#</dia:string>" % escape(s).encode("ascii", "xmlcharrefreplace").decode()


def attribute(name, value):
    return '<dia:attribute name="%s">%s</dia:attribute>' % (name, value)


def colour(c):
    return '<dia:color val="%s"/>' % c


def font(family, style):
    return '<dia:font family="%s" style="%d" name="%s"/>' % (family, style, family)


def text_composite(s, x, y, size=0.8, family=SANS, style=NORMAL, fill="#000000", align=1):
    return '<dia:composite type="text">%s</dia:composite>' % "".join([
        attribute("string", string(s)), attribute("font", font(family, style)),
        attribute("height", real(size)), attribute("pos", point(x, y)),
        attribute("color", colour(fill)), attribute("alignment", '<dia:enum val="%d"/>' % align)])


def line_style(style, dash=0.5):
    return attribute("line_style", '<dia:enum val="%d"/>' % style) + attribute("dashlength", real(dash))


def arrow(end, kind, size=0.5):
    if kind == NO_ARROW:
        return ""
    return (attribute(end + "_arrow", '<dia:enum val="%d"/>' % kind)
            + attribute(end + "_arrow_length", real(size)) + attribute(end + "_arrow_width", real(size)))


class Diagram:
    def __init__(self):
        self.objects = []

    def add(self, kind, *attributes):
        self.objects.append('<dia:object type="%s" version="0" id="O%d">%s</dia:object>'
                            % (escape(kind), len(self.objects), "".join(attributes)))

    def element(self, kind, x, y, w, h, *more):
        self.add(kind, attribute("obj_pos", point(x, y)), attribute("elem_corner", point(x, y)),
                 attribute("elem_width", real(w)), attribute("elem_height", real(h)), *more)

    def box(self, x, y, w, h, fill="#ffffff", border="#000000", width=0.1, style=SOLID, radius=0.0,
            ellipse=False):
        self.element("Standard - Ellipse" if ellipse else "Standard - Box", x, y, w, h,
                     attribute("border_width", real(width)), attribute("border_color", colour(border)),
                     attribute("inner_color", colour(fill or "#ffffff")),
                     attribute("show_background", '<dia:boolean val="%s"/>' % ("true" if fill else "false")),
                     line_style(style), attribute("corner_radius", real(radius)))

    def text(self, s, x, y, size=0.8, family=SANS, style=NORMAL, fill="#000000", align=1):
        self.add("Standard - Text", attribute("obj_pos", point(x, y)),
                 attribute("text", text_composite(s, x, y, size, family, style, fill, align)))

    def line(self, points, fill="#000000", width=0.1, style=SOLID, start=NO_ARROW, end=NO_ARROW, dash=0.5):
        points = list(points)
        common = [attribute("line_color", colour(fill)), attribute("line_width", real(width)),
                  line_style(style, dash), arrow("start", start), arrow("end", end)]
        if len(points) == 2:
            self.add("Standard - Line", attribute("conn_endpoints", "".join(point(*p) for p in points)), *common)
        else:
            self.add("Standard - PolyLine", attribute("poly_points", "".join(point(*p) for p in points)),
                     *common)

    def polygon(self, points, fill="#ffffff", border="#000000", width=0.1, style=SOLID):
        self.add("Standard - Polygon", attribute("poly_points", "".join(point(*p) for p in points)),
                 attribute("line_color", colour(border)), attribute("line_width", real(width)),
                 attribute("inner_color", colour(fill)), attribute("show_background", '<dia:boolean val="true"/>'),
                 line_style(style))

    def bezier(self, points, fill="#000000", width=0.1, end=NO_ARROW):
        """points: the start, then three points per curve."""
        self.add("Standard - BezierLine", attribute("bez_points", "".join(point(*p) for p in points)),
                 attribute("line_color", colour(fill)), attribute("line_width", real(width)), arrow("end", end))

    def arc(self, a, b, bulge, fill="#000000", width=0.1, end=NO_ARROW):
        self.add("Standard - Arc", attribute("conn_endpoints", point(*a) + point(*b)),
                 attribute("curve_distance", real(bulge)), attribute("line_color", colour(fill)),
                 attribute("line_width", real(width)), arrow("end", end))

    def image(self, x, y, w, h, path):
        self.element("Standard - Image", x, y, w, h, attribute("file", string(path)),
                     attribute("draw_border", '<dia:boolean val="true"/>'),
                     attribute("keep_aspect", '<dia:boolean val="false"/>'))

    def flow(self, kind, x, y, w, h, label, fill="#ffffff", size=0.7):
        self.element("Flowchart - " + kind, x, y, w, h, attribute("inner_color", colour(fill)),
                     attribute("shear_angle", real(70)) if kind == "Parallelogram" else "",
                     attribute("border_width", real(0.1)),
                     attribute("text", text_composite(label, x + w / 2, y + h / 2 + size / 3, size)))

    def shape(self, kind, x, y, w, h, fill=None):
        more = [attribute("inner_color", colour(fill)), attribute("show_background", '<dia:boolean val="true"/>')] \
            if fill else []
        self.element(kind, x, y, w, h, *more)

    def uml_class(self, x, y, name, attributes=(), operations=(), stereotype="", abstract=False, fill="#ffffff"):
        members = "".join(
            '<dia:composite type="umlattribute">%s</dia:composite>' % "".join([
                attribute("name", string(n)), attribute("type", string(t)), attribute("value", string("")),
                attribute("comment", string("")), attribute("visibility", '<dia:enum val="%d"/>' % v),
                attribute("abstract", '<dia:boolean val="false"/>'),
                attribute("class_scope", '<dia:boolean val="false"/>')])
            for n, t, v in attributes)
        calls = "".join(
            '<dia:composite type="umloperation">%s</dia:composite>' % "".join([
                attribute("name", string(n)), attribute("stereotype", string("")), attribute("type", string(t)),
                attribute("visibility", '<dia:enum val="%d"/>' % v), attribute("comment", string("")),
                attribute("abstract", '<dia:boolean val="%s"/>' % ("true" if a else "false")),
                attribute("inheritance_type", '<dia:enum val="%d"/>' % (0 if a else 2)),
                attribute("query", '<dia:boolean val="false"/>'),
                attribute("class_scope", '<dia:boolean val="false"/>'), attribute("parameters", "")])
            for n, t, v, a in operations)
        self.add("UML - Class", attribute("obj_pos", point(x, y)), attribute("elem_corner", point(x, y)),
                 attribute("name", string(name)), attribute("stereotype", string(stereotype)),
                 attribute("abstract", '<dia:boolean val="%s"/>' % ("true" if abstract else "false")),
                 attribute("fill_color", colour(fill)), attribute("attributes", members),
                 attribute("operations", calls), attribute("visible_attributes", '<dia:boolean val="true"/>'),
                 attribute("visible_operations", '<dia:boolean val="true"/>'))

    def uml_link(self, kind, points, label=""):
        self.add("UML - " + kind, attribute("obj_pos", point(*points[0])),
                 attribute("orth_points", "".join(point(*p) for p in points)),
                 attribute("orth_orient", "".join('<dia:enum val="%d"/>' % ((i + (points[0][0] == points[1][0])) % 2)
                                                  for i in range(len(points) - 1))),
                 attribute("orth_autoroute", '<dia:boolean val="false"/>'), attribute("name", string(label)))

    def xml(self):
        return ('<?xml version="1.0" encoding="UTF-8"?>\n<dia:diagram xmlns:dia="http://www.lysator.liu.se/~alla/dia/">'
                '<dia:layer name="Background" visible="true" active="true">%s</dia:layer></dia:diagram>\n'
                % "\n".join(self.objects))


PALETTE = make_xfig.USER_COLOURS


def flow_chart(picture):
    d = Diagram()
    d.text("Order handling", 9, 1.2, 1.2, SERIF, BOLD)
    steps = [("Ellipse", "Start", "#d9ead3"), ("Box", "Receive order", "#cfe2f3"),
             ("Diamond", "In stock?", "#fff2cc"), ("Box", "Ship goods", "#cfe2f3"), ("Ellipse", "End", "#d9ead3")]
    for i, (kind, label, fill) in enumerate(steps):
        d.flow(kind, 6, 2.5 + i * 3.2, 6, 2, label, fill)
        if i:
            d.line([(9, 2.5 + i * 3.2 - 1.2), (9, 2.5 + i * 3.2)], end=FILLED_TRIANGLE)
    d.flow("Parallelogram", 14, 8.9, 5.5, 2, "Back-order", "#f4cccc")
    d.line([(12, 9.9), (14, 9.9)], end=FILLED_TRIANGLE, style=DASHED)
    d.text("no", 13, 9.6, 0.6, SANS, ITALIC)
    d.text("yes", 9.6, 12.2, 0.6, SANS, ITALIC, align=0)
    d.line([(16.75, 10.9), (16.75, 17.1), (12, 17.1)], end=LINES, style=DOTTED, fill="#990000")
    return d


def uml_classes(picture):
    d = Diagram()
    d.uml_class(1, 1, "Shape", [("origin", "Point", 1), ("fill", "Colour", 1)],
                [("area", "double", 0, True), ("draw", "void", 0, True)], abstract=True, fill="#fff8dc")
    d.uml_class(0, 9, "Circle", [("radius", "double", 1)], [("area", "double", 0, False)], fill="#e0f0ff")
    d.uml_class(9, 9, "Polygon", [("points", "vector<Point>", 1)], [("area", "double", 0, False),
                                                                      ("add", "void", 0, False)], fill="#e0f0ff")
    d.uml_class(11, 1, "Canvas", [("shapes", "list<Shape*>", 2), ("size", "Size", 2)],
                [("paint", "void", 0, False)], stereotype="widget")
    d.uml_link("Generalization", [(3, 9), (3, 7), (4, 7), (4, 5.5)])
    d.uml_link("Generalization", [(11, 9), (11, 7), (5, 7), (5, 5.5)])
    d.line([(11, 2.5), (7.5, 2.5)], start=FILLED_DIAMOND, end=LINES)
    d.text("0..*", 8, 2.2, 0.6)
    return d


def sequence(picture):
    d = Diagram()
    actors = ["Client", "Server", "Database"]
    for i, name in enumerate(actors):
        x = 2 + i * 7
        d.box(x - 2, 1, 4, 1.6, "#eeeeff", radius=0.3)
        d.text(name, x, 2.05, 0.8, SANS, BOLD)
        d.line([(x, 2.6), (x, 17)], style=DASHED, fill="#666666", width=0.05, dash=0.3)
    messages = [(0, 1, "login(user)", SOLID), (1, 2, "SELECT *", SOLID), (2, 1, "rows", DASHED),
                (1, 0, "token", DASHED), (0, 1, "fetch(page)", SOLID), (1, 0, "page", DASHED)]
    for i, (a, b, label, style) in enumerate(messages):
        y = 4 + i * 2
        xa, xb = 2 + a * 7, 2 + b * 7
        d.line([(xa, y), (xb, y)], style=style, end=FILLED_TRIANGLE if style == SOLID else LINES, width=0.06)
        d.text(label, (xa + xb) / 2, y - 0.2, 0.6, MONO)
    d.box(8.7, 3.8, 0.6, 4.4, "#ffffcc", width=0.05)
    return d


def er_diagram(picture):
    d = Diagram()
    for x, y, name in ((1, 4, "Customer"), (15, 4, "Product")):
        d.box(x, y, 5, 2, "#dde8ff", width=0.12)
        d.text(name, x + 2.5, y + 1.25, 0.8, SERIF, BOLD)
    d.polygon([(8, 5), (10.5, 3.5), (13, 5), (10.5, 6.5)], "#ffe0e0")
    d.text("orders", 10.5, 5.25, 0.7, SERIF, ITALIC)
    d.line([(6, 5), (8, 5)], width=0.08)
    d.line([(13, 5), (15, 5)], width=0.08)
    d.text("1", 6.6, 4.7, 0.6)
    d.text("N", 14.3, 4.7, 0.6)
    for i, (name, key) in enumerate((("id", True), ("name", False), ("email", False))):
        x, y = 0.5 + i * 2.3, 0.5
        d.box(x, y, 2.2, 1.2, "#ffffff", ellipse=True, width=0.06)
        d.text(name, x + 1.1, y + 0.8, 0.5, SANS, BOLD if key else NORMAL)
        d.line([(x + 1.1, y + 1.2), (3.5, 4)], width=0.05)
    for i, name in enumerate(("sku", "price")):
        x, y = 14.5 + i * 3, 8
        d.box(x, y, 2.4, 1.2, "#ffffff", ellipse=True, width=0.06, style=DASHED if i else SOLID)
        d.text(name, x + 1.2, y + 0.8, 0.5)
        d.line([(x + 1.2, y), (17.5, 6)], width=0.05)
    return d


def network(picture):
    d = Diagram()
    d.box(0.5, 0.5, 22, 13, "#f5f5f5", border="#999999", style=DASH_DOT, width=0.05, radius=0.8)
    d.text("Office LAN", 1.2, 1.5, 0.7, SANS, BOLD_ITALIC, "#555555", align=0)
    d.shape("Network - Firewall", 10, 1.5, 3, 3)
    d.shape("Network - WAN Connection", 17, 1.5, 4, 3)
    d.line([(13, 3), (17, 3)], width=0.15, fill="#cc0000")
    d.line([(11.5, 4.5), (11.5, 7)], width=0.12)
    d.line([(3, 7), (20, 7)], width=0.2, fill="#1155cc")
    for i in range(4):
        x = 2 + i * 5
        d.shape("Network - General Computer (Tower)", x, 8.5, 2.2, 3)
        d.line([(x + 1.1, 7), (x + 1.1, 8.5)], width=0.08)
        d.text("pc-%02d" % (i + 1), x + 1.1, 12.4, 0.55, MONO)
    d.shape("Network - Storage", 1.5, 2, 2.5, 3)
    d.line([(2.75, 5), (2.75, 7)], width=0.08, style=DOTTED)
    return d


def circuit(picture):
    d = Diagram()
    d.shape("Circuit - Horizontal Resistor", 3, 2, 3, 1)
    d.shape("Circuit - Horizontal Capacitor", 9, 2, 2, 1)
    d.shape("Circuit - NPN Transistor", 13, 3, 3, 3)
    d.shape("Circuit - Op Amp", 4, 7, 4, 3)
    d.shape("Circuit - Ground", 14, 9, 1.5, 1.5)
    d.shape("Circuit - Vertical Diode", 1, 4, 1, 3)
    d.shape("Circuit - Horizontal Inductor", 9, 11, 3, 1)
    wires = [[(1.5, 2.5), (3, 2.5)], [(6, 2.5), (9, 2.5)], [(11, 2.5), (13, 2.5), (13, 4.5)],
             [(1.5, 2.5), (1.5, 4)], [(1.5, 7), (1.5, 8.5), (4, 8.5)], [(8, 8.5), (14.75, 8.5), (14.75, 9)],
             [(14.75, 6), (14.75, 8.5)], [(8, 8.5), (8, 11.5), (9, 11.5)]]
    for wire in wires:
        d.line(wire, width=0.06)
    for x, y, label in ((4.5, 1.6, "R1 10k"), (10, 1.6, "C1 100n"), (16.5, 4.5, "Q1"), (10.5, 12.8, "L1")):
        d.text(label, x, y, 0.55, SERIF, ITALIC)
    d.box(1.35, 2.35, 0.3, 0.3, "#000000", ellipse=True, width=0.02)
    d.box(7.85, 8.35, 0.3, 0.3, "#000000", ellipse=True, width=0.02)
    return d


def bar_chart(picture):
    d = Diagram()
    d.text("Quarterly sales", 10, 1, 1.0, SERIF, BOLD)
    d.line([(2, 14), (2, 2)], end=FILLED_CONCAVE, width=0.08)
    d.line([(2, 14), (19, 14)], end=FILLED_CONCAVE, width=0.08)
    values = [[6, 8, 5], [7, 9, 6.5], [4, 10, 7], [8, 11, 9]]
    for q, group in enumerate(values):
        for s, v in enumerate(group):
            x = 3 + q * 4 + s * 1.1
            d.box(x, 14 - v, 1.0, v, PALETTE[s], border="#333333", width=0.04)
        d.text("Q%d" % (q + 1), 4.6 + q * 4, 15, 0.7)
    for t in range(0, 13, 2):
        d.line([(1.7, 14 - t), (2, 14 - t)], width=0.05)
        d.line([(2, 14 - t), (18.5, 14 - t)], width=0.02, style=DOTTED, fill="#aaaaaa")
        d.text(str(t * 10), 1.5, 14.2 - t, 0.5, MONO, align=2)
    for s, name in enumerate(("North", "South", "West")):
        d.box(15, 2.5 + s * 1, 0.7, 0.6, PALETTE[s], width=0.03)
        d.text(name, 16, 3 + s * 1, 0.55, SANS, align=0)
    return d


def line_chart(picture):
    d = Diagram()
    d.box(1, 1, 18, 12, "#fbfbf5", border="#444444", width=0.05)
    curves = [(lambda t: 7 + 4 * math.sin(t), PALETTE[0], SOLID), (lambda t: 7 + 3 * math.cos(1.3 * t), PALETTE[2],
                                                                     DASHED),
              (lambda t: 3 + 0.5 * t, PALETTE[4], DASH_DOT_DOT)]
    for f, fill, style in curves:
        d.line([(1.5 + t * 1.6, 13 - f(t)) for t in (i * 0.5 for i in range(21))], fill=fill, style=style,
               width=0.1, dash=0.4)
    for i in range(0, 21, 4):
        t = i * 0.5
        d.box(1.3 + t * 1.6, 12.8 - 3 - 0.5 * t, 0.4, 0.4, PALETTE[4], ellipse=True, width=0.03)
    d.bezier([(2, 12), (5, 2), (9, 14), (12, 6), (14, 2), (16, 10), (18, 3)], fill="#7030a0", width=0.07,
             end=FILLED_ELLIPSE)
    d.text("f(t) = sin t", 17.5, 2, 0.6, SERIF, ITALIC, PALETTE[0], align=2)
    d.text("Time [s]", 10, 14.2, 0.7)
    return d


def arrows_and_lines(picture):
    d = Diagram()
    heads = [LINES, FILLED_TRIANGLE, HOLLOW_TRIANGLE, FILLED_DIAMOND, HOLLOW_DIAMOND, FILLED_ELLIPSE,
             FILLED_CONCAVE, SLASHED_CROSS, CROW_FOOT, CROSS]
    for i, head in enumerate(heads):
        y = 1 + i * 1.3
        d.line([(1, y), (8, y)], start=heads[-1 - i], end=head, width=0.05 + 0.03 * i,
               style=[SOLID, DASHED, DOTTED, DASH_DOT, DASH_DOT_DOT][i % 5])
    for i in range(6):
        d.arc((10 + i * 1.5, 8), (10 + i * 1.5, 2), 0.3 + i * 0.25, PALETTE[i], 0.08, FILLED_TRIANGLE)
    d.polygon([(11, 10), (14, 9.5), (15, 12), (12.5, 13.5), (10.5, 12.5)], "#c9daf8", width=0.08, style=DASHED)
    d.box(16, 9.5, 3.5, 3.5, "#fce5cd", radius=0.8, width=0.12)
    return d


def fonts(picture):
    d = Diagram()
    rows = [(SANS, NORMAL), (SANS, BOLD), (SERIF, ITALIC), (SERIF, BOLD_ITALIC), (MONO, NORMAL), (MONO, BOLD)]
    for i, (family, style) in enumerate(rows):
        size = 0.5 + i * 0.22
        d.text("%s %d: Jackdaws love my big sphinx" % (family, style), 1, 1.5 + sum(0.6 + j * 0.22 for j in range(i)) * 1.4,
               size, family, style, PALETTE[i % len(PALETTE)], align=0)
    d.text("centred\ntwo lines", 10, 14, 0.7, SERIF, NORMAL, align=1)
    d.text("right aligned", 19, 14, 0.7, SANS, ITALIC, align=2)
    d.text("Grüße, naïve café – 10 €", 1, 16.5, 0.8, SERIF, NORMAL, align=0)
    return d


def with_picture(picture):
    d = Diagram()
    d.box(0.5, 0.5, 19, 12, "#eef3f8", border="#336699", width=0.1, radius=0.5)
    d.image(1.5, 1.5, 6, 6, picture)
    d.image(9, 1.5, 9.5, 4, picture)
    d.text("Figure 1: thumbnail, as is and stretched", 10, 10, 0.7, SERIF, ITALIC)
    d.line([(4.5, 7.5), (4.5, 9), (9, 9)], style=DASHED, end=FILLED_TRIANGLE)
    return d


def state_machine(picture):
    d = Diagram()
    states = [("Idle", 2, 2), ("Running", 10, 2), ("Paused", 10, 9), ("Stopped", 2, 9)]
    for name, x, y in states:
        d.box(x, y, 5, 2.5, "#e8f4e8", border="#2e7d32", width=0.08, radius=1.0)
        d.text(name, x + 2.5, y + 1.5, 0.8, SANS, BOLD, "#1b5e20")
    d.box(0.4, 0.4, 0.8, 0.8, "#000000", ellipse=True)
    d.line([(1.1, 1.1), (2, 2.2)], end=FILLED_TRIANGLE, width=0.05)
    d.bezier([(7, 2.8), (8, 1.5), (9, 1.5), (10, 2.8)], width=0.06, end=FILLED_TRIANGLE)
    d.bezier([(12.5, 4.5), (13.5, 6), (13.5, 7.5), (12.5, 9)], width=0.06, end=FILLED_TRIANGLE)
    d.bezier([(11.5, 9), (10.5, 7.5), (10.5, 6), (11.5, 4.5)], width=0.06, end=FILLED_TRIANGLE)
    d.line([(10, 10.25), (7, 10.25)], end=FILLED_TRIANGLE, width=0.06)
    d.line([(4.5, 9), (4.5, 4.5)], end=FILLED_TRIANGLE, width=0.06, style=DASHED)
    for label, x, y in (("start", 8.5, 1.2), ("pause", 14.2, 6.8), ("resume", 9, 6.8), ("stop", 8.5, 9.9),
                        ("reset", 4.7, 6.8)):
        d.text(label, x, y, 0.55, MONO, align=0 if x > 4 else 1)
    return d


DIAGRAMS = [("flowchart", flow_chart), ("classes", uml_classes), ("sequence", sequence), ("entities", er_diagram),
            ("network", network), ("circuit", circuit), ("barchart", bar_chart), ("linechart", line_chart),
            ("arrows", arrows_and_lines), ("fonts", fonts), ("picture", with_picture), ("states", state_machine)]


def diagrams(picture):
    """(name, .dia text) of every diagram; picture is the path of the PNG they embed."""
    return [(name, make(picture).xml()) for name, make in DIAGRAMS]


def thumbnail_png():
    return make_xfig.thumbnail_png()
