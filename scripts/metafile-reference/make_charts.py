"""The SVG charts of the metafile corpus: bars, pies, lines, axes with tick labels,
legends, titles, rotated labels, and text with accents and apostrophes in several scripts,
for Inkscape and LibreOffice to export to EMF and WMF.

make-corpus writes them (charts(): name and document text) and exports them.
"""
import math
from xml.sax.saxutils import escape

PLACES = ["EPU M'sila", "Zürich", "Łódź", "Ελλάδα", "Москва", "São Paulo", "Kraków",
          "Reykjavík", "Côte d'Ivoire", "Málaga", "Ærøskøbing", "Nîmes"]
COLOURS = ["#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f", "#edc948", "#b07aa1",
           "#ff9da7", "#9c755f", "#bab0ac"]
FONTS = ["Liberation Sans", "DejaVu Sans", "Liberation Serif", "DejaVu Serif", "Liberation Mono"]


class Chart:
    def __init__(self, width, height, font="Liberation Sans"):
        self.width, self.height, self.font = width, height, font
        self.parts = []
        self.defs = []

    def add(self, element):
        self.parts.append(element)

    def text(self, x, y, words, size=12, anchor="start", rotate=0, weight="normal",
             colour="#222222", font=None, style="normal"):
        transform = ' transform="rotate(%g %g %g)"' % (rotate, x, y) if rotate else ""
        self.add('<text x="%g" y="%g" font-family="%s" font-size="%g" text-anchor="%s" '
                 'font-weight="%s" font-style="%s" fill="%s"%s>%s</text>'
                 % (x, y, font or self.font, size, anchor, weight, style, colour, transform,
                    escape(words)))

    def line(self, x1, y1, x2, y2, colour="#000000", width=1, dash=None):
        dashes = ' stroke-dasharray="%s"' % dash if dash else ""
        self.add('<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="%g"%s/>'
                 % (x1, y1, x2, y2, colour, width, dashes))

    def rect(self, x, y, w, h, fill, stroke="none", width=1, extra=""):
        self.add('<rect x="%g" y="%g" width="%g" height="%g" fill="%s" stroke="%s" '
                 'stroke-width="%g"%s/>' % (x, y, w, h, fill, stroke, width, extra))

    def legend(self, x, y, names, size=11, first_colour=0):
        for i, name in enumerate(names):
            colour = COLOURS[(first_colour + i) % len(COLOURS)]
            self.rect(x, y + i * (size + 7), size, size, colour, "#333333", 0.5)
            self.text(x + size + 5, y + i * (size + 7) + size - 1, name, size)

    def axes(self, left, top, right, bottom, low, high, ticks, label_y=None, grid=True, size=10):
        for i in range(ticks + 1):
            value = low + (high - low) * i / ticks
            y = bottom - (bottom - top) * i / ticks
            if grid and i:
                self.line(left, y, right, y, "#bbbbbb", 0.5, "4,3")
            self.line(left - 4, y, left, y)
            self.text(left - 7, y + size / 3, ("%g" % value), size, "end")
        self.line(left, top, left, bottom, width=1.5)
        self.line(left, bottom, right, bottom, width=1.5)
        if label_y:
            self.text(left - 40, (top + bottom) / 2, label_y, size + 1, "middle", rotate=-90)

    def svg(self):
        defs = "<defs>%s</defs>" % "".join(self.defs) if self.defs else ""
        return ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
                'viewBox="0 0 %d %d">\n%s<rect width="100%%" height="100%%" fill="#ffffff"/>\n%s\n</svg>\n'
                % (self.width, self.height, self.width, self.height, defs, "\n".join(self.parts)))


def bars(name, values, labels, title, rotate=0, font="Liberation Sans", y_label="Visitors (thousands)"):
    c = Chart(520, 360, font)
    left, top, right, bottom = 70, 50, 380, 290 - (30 if rotate else 0)
    c.text(c.width / 2, 30, title, 18, "middle", weight="bold")
    high = math.ceil(max(values) / 10) * 10
    c.axes(left, top, right, bottom, 0, high, 5, y_label)
    step = (right - left) / len(values)
    for i, (value, label) in enumerate(zip(values, labels)):
        h = (bottom - top) * value / high
        c.rect(left + i * step + step * 0.15, bottom - h, step * 0.7, h, COLOURS[i % 10], "#222222", 0.8)
        x = left + i * step + step / 2
        if rotate:
            c.text(x, bottom + 12, label, 10, "end", rotate=rotate)
        else:
            c.text(x, bottom + 16, label, 10, "middle")
        c.text(x, bottom - h - 5, "%g" % value, 9, "middle", colour="#555555")
    c.legend(395, 60, labels[:8])
    return name, c


def horizontal_bars():
    c = Chart(480, 320, "DejaVu Sans")
    values = [72, 55, 91, 38, 64, 47]
    c.text(240, 28, "Rainfall by city (mm)", 16, "middle", weight="bold")
    for i, (value, label) in enumerate(zip(values, PLACES[1:7])):
        y = 50 + i * 42
        c.text(120, y + 20, label, 12, "end")
        c.rect(130, y + 6, value * 3.3, 24, COLOURS[i], "#000000", 0.5)
        c.text(136 + value * 3.3, y + 23, "%d mm" % value, 10)
    for x in range(0, 101, 25):
        c.line(130 + x * 3.3, 300, 130 + x * 3.3, 50, "#999999", 0.4, "2,2")
        c.text(130 + x * 3.3, 315, str(x), 9, "middle")
    return "hbars", c


def pie(name, values, labels, title, donut=False, explode=-1):
    c = Chart(460, 340, "Liberation Sans")
    c.text(230, 28, title, 17, "middle", weight="bold", font="Liberation Serif")
    cx, cy, r = 160, 190, 120
    total = sum(values)
    angle = -math.pi / 2
    for i, (value, label) in enumerate(zip(values, labels)):
        sweep = 2 * math.pi * value / total
        mid = angle + sweep / 2
        ox, oy = (12 * math.cos(mid), 12 * math.sin(mid)) if i == explode else (0, 0)
        x1, y1 = cx + ox + r * math.cos(angle), cy + oy + r * math.sin(angle)
        x2, y2 = cx + ox + r * math.cos(angle + sweep), cy + oy + r * math.sin(angle + sweep)
        big = 1 if sweep > math.pi else 0
        c.add('<path d="M %g %g L %g %g A %g %g 0 %d 1 %g %g Z" fill="%s" stroke="#ffffff" '
              'stroke-width="2"/>' % (cx + ox, cy + oy, x1, y1, r, r, big, x2, y2, COLOURS[i], ))
        lx, ly = cx + ox + r * 0.68 * math.cos(mid), cy + oy + r * 0.68 * math.sin(mid)
        c.text(lx, ly + 4, "%d %%" % round(100 * value / total), 11, "middle", colour="#ffffff",
               weight="bold")
        angle += sweep
    if donut:
        c.add('<circle cx="%g" cy="%g" r="%g" fill="#ffffff"/>' % (cx, cy, r * 0.4))
        c.text(cx, cy + 6, "Σ %d" % total, 16, "middle")
    c.legend(300, 80, labels, 12)
    return name, c


def lines(name, series, labels, title, markers=True, area=False):
    c = Chart(540, 360, "DejaVu Sans")
    left, top, right, bottom = 70, 50, 400, 300
    c.text(270, 30, title, 16, "middle", weight="bold")
    high = math.ceil(max(max(s) for s in series) / 20) * 20
    c.axes(left, top, right, bottom, 0, high, 4, "Température (°C)")
    months = ["janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août"]
    step = (right - left) / (len(months) - 1)
    for i, month in enumerate(months):
        c.line(left + i * step, bottom, left + i * step, bottom + 4)
        c.text(left + i * step, bottom + 12, month, 9, "end", rotate=-40)
    if area:
        c.defs.append('<linearGradient id="fade" x1="0" y1="0" x2="0" y2="1">'
                      '<stop offset="0" stop-color="#4e79a7" stop-opacity="0.8"/>'
                      '<stop offset="1" stop-color="#4e79a7" stop-opacity="0.1"/></linearGradient>')
    for k, values in enumerate(series):
        points = [(left + i * step, bottom - (bottom - top) * v / high) for i, v in enumerate(values)]
        path = " ".join("%g,%g" % p for p in points)
        if area and k == 0:
            c.add('<polygon points="%g,%g %s %g,%g" fill="url(#fade)" stroke="none"/>'
                  % (left, bottom, path, points[-1][0], bottom))
        c.add('<polyline points="%s" fill="none" stroke="%s" stroke-width="%g"%s/>'
              % (path, COLOURS[k], 1 + k, ' stroke-dasharray="8,4"' if k == 2 else ""))
        if markers:
            for x, y in points:
                c.add('<circle cx="%g" cy="%g" r="3.5" fill="#ffffff" stroke="%s" stroke-width="1.5"/>'
                      % (x, y, COLOURS[k]))
    c.legend(415, 70, labels)
    return name, c


def scatter():
    c = Chart(440, 380, "Liberation Sans")
    left, top, right, bottom = 70, 40, 410, 320
    c.text(240, 24, "Altitude and population — Ελλάδα, Москва", 13, "middle", style="italic")
    c.axes(left, top, right, bottom, 0, 3000, 6, "Altitude (m)")
    for x in range(0, 11, 2):
        c.text(left + (right - left) * x / 10, bottom + 16, "%d M" % x, 9, "middle")
    c.text((left + right) / 2, bottom + 40, "Population (millions)", 11, "middle")
    rng = [(1.2, 400, 14), (3.3, 2100, 8), (7.9, 150, 20), (5.4, 1200, 11), (9.1, 2700, 6),
           (2.2, 900, 17), (6.6, 1800, 9), (0.6, 2500, 12)]
    for i, (px, alt, r) in enumerate(rng):
        x = left + (right - left) * px / 10
        y = bottom - (bottom - top) * alt / 3000
        c.add('<circle cx="%g" cy="%g" r="%g" fill="%s" fill-opacity="0.6" stroke="%s"/>'
              % (x, y, r, COLOURS[i], COLOURS[i]))
        c.text(x + r + 2, y - r, PLACES[i], 9, colour="#333333")
    return "scatter", c


def stacked():
    c = Chart(500, 360, "DejaVu Serif")
    left, top, right, bottom = 70, 60, 360, 300
    c.text(250, 24, "Élèves par filière", 18, "middle", weight="bold")
    c.text(250, 44, "l'année 2024–2025, d'après l'EPU M'sila", 11, "middle", style="italic")
    c.axes(left, top, right, bottom, 0, 300, 6, "Effectif")
    groups = [[40, 60, 80], [90, 50, 30], [70, 70, 70], [20, 110, 60], [100, 40, 120]]
    step = (right - left) / len(groups)
    for g, stack in enumerate(groups):
        y = bottom
        for k, value in enumerate(stack):
            h = (bottom - top) * value / 300
            y -= h
            c.rect(left + g * step + 8, y, step - 16, h, COLOURS[k + 4], "#000000", 0.6)
        c.text(left + g * step + step / 2, bottom + 30, "Groupe %c" % (65 + g), 10, "middle", rotate=-30)
    c.legend(375, 80, ["Lettres", "Sciences", "Économie"], 12, first_colour=4)
    return "stacked", c


def charts():
    return [(name, chart.svg()) for name, chart in [
        bars("bars", [34, 52, 27, 61, 45], PLACES[:5], "Visitors per city"),
        bars("bars-rotated", [12, 19, 33, 25, 8, 41, 29, 16], PLACES[:8],
             "Arrivals by destination, 2024", rotate=-45, font="Liberation Serif"),
        horizontal_bars(),
        pie("pie", [35, 25, 20, 12, 8], PLACES[1:6], "Market share — d'après l'étude", explode=0),
        pie("donut", [10, 20, 30, 15, 25, 5], ["Ελλάδα", "Москва", "Łódź", "Zürich", "Nîmes", "Other"],
            "Répartition", donut=True),
        lines("lines", [[3, 5, 9, 14, 18, 22, 25, 24], [1, 2, 6, 10, 15, 19, 21, 20],
                        [8, 9, 12, 15, 19, 24, 28, 27]], ["Zürich", "Łódź", "Málaga"],
              "Températures moyennes"),
        lines("area", [[10, 14, 19, 30, 26, 33, 38, 36], [5, 9, 11, 12, 18, 16, 22, 25]],
              ["Москва", "Reykjavík"], "Ventes cumulées", markers=False, area=True),
        scatter(),
        stacked(),
        bars("bars-mono", [5, 9, 3, 7], ["a'b", "Ærø", "Ω-ω", "Ж-ж"], "Monospaced labels",
             font="Liberation Mono", y_label="Count"),
    ]]

