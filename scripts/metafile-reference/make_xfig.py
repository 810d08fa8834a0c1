"""The xfig drawings of the metafile corpus, for fig2dev to convert to EMF: charts with axes
and legends, flow charts with arrows, splines, arcs and pie wedges, the fill patterns and
tints, dashed and dotted lines, text in the PostScript faces at angles, and PNG pictures.

make-corpus writes them (figures(): name and .fig text) and the picture they show
(PICTURE, thumbnail_png()), and converts them.
"""
import math
import struct
import zlib

UNIT = 1200  # xfig's units per inch
# xfig's PostScript faces by number
TIMES, TIMES_ITALIC, TIMES_BOLD = 0, 1, 2
HELVETICA, HELVETICA_OBLIQUE, HELVETICA_BOLD = 16, 17, 18
COURIER, COURIER_BOLD = 12, 14
AVANT_GARDE, BOOKMAN, PALATINO, NEW_CENTURY = 4, 8, 28, 24
SYMBOL, ZAPF_CHANCERY = 32, 33
# xfig's own colours: black, blue, green, cyan, red, magenta, yellow, white, then shades
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, YELLOW, WHITE = range(8)
USER_COLOURS = ["#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f", "#edc948", "#b07aa1",
                "#9c755f"]


class Figure:
    def __init__(self):
        self.lines = ["0 %d %s" % (32 + i, c) for i, c in enumerate(USER_COLOURS)]

    @staticmethod
    def arrow(kind, style=1, thickness=1.0, width=60.0, height=120.0):
        return "\t%d %d %.2f %.2f %.2f" % (kind, style, thickness, width, height)

    def poly(self, points, sub=1, colour=BLACK, fill=WHITE, area=-1, style=0, dash=0.0,
             thickness=1, depth=50, join=0, cap=0, radius=0, forward=None, backward=None):
        """sub: 1 polyline, 2 box, 3 polygon, 4 rounded box."""
        self.lines.append("2 %d %d %d %d %d %d -1 %d %.3f %d %d %d %d %d %d" % (
            sub, style, thickness, colour, fill, depth, area, dash, join, cap, radius,
            forward is not None, backward is not None, len(points)))
        self.lines += [a for a in (forward, backward) if a is not None]
        self.lines.append("\t" + " ".join("%d %d" % (round(x), round(y)) for x, y in points))

    def box(self, x, y, w, h, sub=2, **kw):
        self.poly([(x, y), (x + w, y), (x + w, y + h), (x, y + h), (x, y)], sub=sub, **kw)

    def ellipse(self, cx, cy, rx, ry, colour=BLACK, fill=WHITE, area=-1, style=0, dash=0.0,
                thickness=1, depth=50, angle=0.0):
        self.lines.append("1 1 %d %d %d %d %d -1 %d %.3f 1 %.4f %d %d %d %d %d %d %d %d" % (
            style, thickness, colour, fill, depth, area, dash, angle, cx, cy, rx, ry, cx, cy,
            cx + rx, cy))

    def arc(self, cx, cy, r, start, end, pie=False, colour=BLACK, fill=WHITE, area=-1,
            style=0, dash=0.0, thickness=1, depth=50, forward=None, backward=None):
        """From start to end degrees, counter-clockwise, through the middle."""
        points = [(cx + r * math.cos(math.radians(a)), cy - r * math.sin(math.radians(a)))
                  for a in (start, (start + end) / 2, end)]
        self.lines.append("5 %d %d %d %d %d %d -1 %d %.3f 0 1 %d %d %.3f %.3f %s" % (
            2 if pie else 1, style, thickness, colour, fill, depth, area, dash,
            forward is not None, backward is not None, cx, cy,
            " ".join("%d %d" % (round(x), round(y)) for x, y in points)))
        self.lines += [a for a in (forward, backward) if a is not None]

    def spline(self, points, sub=4, colour=BLACK, fill=WHITE, area=-1, style=0, dash=0.0,
               thickness=1, depth=50, shape=None, forward=None, backward=None):
        """sub: 0/1 open/closed approximated, 2/3 interpolated, 4/5 X-splines."""
        self.lines.append("3 %d %d %d %d %d %d -1 %d %.3f 0 %d %d %d" % (
            sub, style, thickness, colour, fill, depth, area, dash, forward is not None,
            backward is not None, len(points)))
        self.lines += [a for a in (forward, backward) if a is not None]
        self.lines.append("\t" + " ".join("%d %d" % (round(x), round(y)) for x, y in points))
        if shape is None:
            shape = {0: 1.0, 1: 1.0, 2: -1.0, 3: -1.0}.get(sub, 0.6)
        factors = [shape] * len(points)
        if sub in (0, 2, 4):
            factors[0] = factors[-1] = 0.0
        self.lines.append("\t" + " ".join("%.3f" % f for f in factors))

    def text(self, x, y, words, font=TIMES, size=12, angle=0.0, align=0, colour=BLACK, depth=40):
        """align: 0 left, 1 centre, 2 right; angle in degrees; PostScript faces."""
        escaped = "".join(c if 32 <= ord(c) < 127 and c != "\\" else "\\%03o" % ord(c) for c in words)
        self.lines.append("4 %d %d %d -1 %d %d %.4f 4 %d %d %d %d %s\\001" % (
            align, colour, depth, font, size, math.radians(angle), size * 15,
            len(words) * size * 8, round(x), round(y), escaped))

    def picture(self, x, y, w, h, path, depth=60):
        self.lines.append("2 5 0 1 0 -1 %d -1 -1 0.000 0 0 -1 0 0 5" % depth)
        self.lines.append("\t0 %s" % path)
        self.lines.append("\t%d %d %d %d %d %d %d %d %d %d" % (
            x, y, x + w, y, x + w, y + h, x, y + h, x, y))

    def fig(self):
        return ("#FIG 3.2  Produced by xfig version 3.2.8b\nLandscape\nCenter\nInches\nLetter\n"
                "100.00\nSingle\n-2\n%d 2\n%s\n" % (UNIT, "\n".join(self.lines)))


def bar_chart():
    f = Figure()
    left, top, right, bottom = 1200, 600, 5400, 3600
    f.text(3300, 360, "Rainfall per month (mm)", HELVETICA_BOLD, 16, align=1)
    for i in range(6):
        y = bottom - (bottom - top) * i / 5
        if i:
            f.poly([(left, y), (right, y)], colour=BLACK, style=2, dash=3.0, depth=60)
        f.poly([(left - 60, y), (left, y)])
        f.text(left - 100, y + 70, "%d" % (i * 20), HELVETICA, 10, align=2)
    f.poly([(left, top - 120), (left, bottom), (right + 120, bottom)], thickness=2,
           forward=Figure.arrow(1, 1, 2.0, 75, 150))
    months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug"]
    values = [72, 55, 61, 38, 44, 20, 12, 33]
    step = (right - left) / len(values)
    for i, v in enumerate(values):
        h = (bottom - top) * v / 100
        f.box(left + i * step + step * 0.2, bottom - h, step * 0.6, h, fill=32 + i % 8, area=20,
              depth=55)
        f.text(left + i * step + step / 2, bottom + 260, months[i], TIMES, 12, angle=35, align=2)
    f.text(600, (top + bottom) / 2, "millimetres", TIMES_ITALIC, 12, angle=90, align=1)
    return f


def fill_patterns():
    f = Figure()
    f.text(2700, 300, "xfig fill patterns 41-62", HELVETICA_BOLD, 14, align=1)
    for i in range(22):
        x, y = 300 + (i % 6) * 800, 600 + (i // 6) * 800
        f.box(x, y, 650, 650, colour=BLUE if i % 2 else BLACK, fill=[RED, GREEN, BLUE, 32][i % 4],
              area=41 + i)
        f.text(x + 325, y + 760, "%d" % (41 + i), COURIER, 9, align=1)
    return f


def shades_and_tints():
    f = Figure()
    f.text(300, 350, "Shades 0-20 and tints 21-40", TIMES_BOLD, 14)
    for i in range(41):
        x, y = 300 + (i % 11) * 420, 600 + (i // 11) * 700
        f.box(x, y, 360, 500, fill=34 if i % 3 else RED, area=i, thickness=0 if i % 2 else 1)
    f.ellipse(4200, 3000, 500, 300, fill=GREEN, area=30, thickness=3, colour=BLUE)
    return f


def flow_chart():
    f = Figure()
    steps = [("Start", 600), ("Read catalogue", 1500), ("Any pictures left?", 2400),
             ("Make thumbnail", 3300)]
    for i, (label, y) in enumerate(steps):
        if i == 0:
            f.ellipse(2400, y, 700, 280, fill=32, area=35, thickness=2)
        elif i == 2:
            f.poly([(2400, y - 360), (3400, y), (2400, y + 360), (1400, y), (2400, y - 360)],
                   sub=3, fill=YELLOW, area=20, thickness=2)
        else:
            f.box(1500, y - 280, 1800, 560, sub=4, radius=10, fill=35, area=38, thickness=2)
        f.text(2400, y + 70, label, HELVETICA, 12, align=1)
        if i:
            f.poly([(2400, steps[i - 1][1] + 290), (2400, y - (360 if i == 2 else 290))],
                   thickness=2, forward=Figure.arrow(2, 1, 2.0, 90, 180))
    f.poly([(3400, 2400), (4400, 2400), (4400, 600), (3100, 600)], thickness=1, style=1, dash=4.0,
           forward=Figure.arrow(1, 0, 1.0, 60, 120))
    f.text(3500, 2300, "no", TIMES_ITALIC, 11)
    f.text(4500, 1500, "done", HELVETICA_OBLIQUE, 11, angle=-90)
    f.poly([(2400, 3580), (2400, 4000), (900, 4000), (900, 1500), (1500, 1500)], join=1,
           thickness=2, colour=RED, forward=Figure.arrow(3, 1, 2.0, 75, 150),
           backward=Figure.arrow(0, 0, 1.0, 60, 60))
    return f


def splines():
    f = Figure()
    wave = [(300 + i * 500, 1200 + (500 if i % 2 else -500)) for i in range(10)]
    f.spline(wave, sub=4, thickness=2, colour=BLUE)
    f.spline([(x, y + 1400) for x, y in wave], sub=2, thickness=1, colour=RED, style=1, dash=4.0)
    f.spline([(x, y + 2600) for x, y in wave], sub=0, thickness=3, colour=GREEN,
             forward=Figure.arrow(2, 1, 2.0, 90, 180))
    f.spline([(1200, 4400), (2400, 3900), (3600, 4400), (3000, 5200), (1800, 5200)], sub=5,
             fill=33, area=20, thickness=2)
    f.spline([(3900, 4300), (4800, 4000), (5200, 5000), (4200, 5300)], sub=1, fill=CYAN, area=50,
             colour=MAGENTA, thickness=2)
    f.text(300, 300, "Splines: X, interpolated, approximated", PALATINO, 14)
    return f


def pie_chart():
    f = Figure()
    cx, cy, r = 2200, 2400, 1500
    shares = [("Landscapes", 34), ("Portraits", 22), ("Macro", 17), ("Night", 15), ("Other", 12)]
    start = 90.0
    for i, (label, share) in enumerate(shares):
        end = start + 360 * share / 100
        f.arc(cx, cy, r, start, end, pie=True, fill=32 + i, area=20, thickness=1)
        middle = math.radians((start + end) / 2)
        f.text(cx + (r + 250) * math.cos(middle), cy - (r + 250) * math.sin(middle) + 60,
               "%d%%" % share, HELVETICA_BOLD, 11, align=1)
        f.box(4300, 900 + i * 380, 220, 220, fill=32 + i, area=20)
        f.text(4600, 1080 + i * 380, label, NEW_CENTURY, 11)
        start = end
    f.text(2200, 500, "Pictures by kind", AVANT_GARDE, 18, align=1)
    return f


def arcs_and_arrows():
    f = Figure()
    for i, kind in enumerate(range(4)):
        for j, style in enumerate((0, 1)):
            y = 600 + (i * 2 + j) * 450
            f.poly([(600, y), (2600, y)], thickness=1 + j, forward=Figure.arrow(kind, style, 1.0 + j, 90, 180),
                   backward=Figure.arrow((kind + 1) % 4, style, 1.0, 60, 120))
    f.arc(4200, 1500, 900, 20, 160, thickness=2, colour=RED, forward=Figure.arrow(1, 1, 2.0, 75, 150))
    f.arc(4200, 2800, 700, 200, 340, thickness=3, colour=BLUE, style=2, dash=3.0)
    f.arc(4200, 4000, 600, 30, 300, thickness=1, backward=Figure.arrow(2, 0, 1.0, 60, 120))
    f.text(300, 4500, "Arrow heads and arcs", BOOKMAN, 14)
    return f


def line_styles():
    f = Figure()
    for i in range(6):
        for j, thickness in enumerate((1, 3, 6)):
            y = 400 + (i * 3 + j) * 260
            f.poly([(1500, y), (4800, y)], style=i, dash=[0, 4, 3, 5, 6, 4][i], thickness=thickness,
                   colour=[BLACK, BLUE, RED, 35, 36, GREEN][i], cap=j)
        f.text(1300, 400 + i * 780 + 300, ["solid", "dashed", "dotted", "dash-dot", "dash-2-dots",
                                            "dash-3-dots"][i], COURIER, 10, align=2)
    f.poly([(600, 5300), (1600, 4900), (2600, 5300), (3600, 4900)], thickness=8, join=0, colour=36)
    f.poly([(600, 5800), (1600, 5400), (2600, 5800), (3600, 5400)], thickness=8, join=1, colour=37)
    f.poly([(600, 6300), (1600, 5900), (2600, 6300), (3600, 5900)], thickness=8, join=2, colour=38)
    return f


def turned_text():
    f = Figure()
    faces = [TIMES, TIMES_ITALIC, HELVETICA, HELVETICA_BOLD, COURIER, COURIER_BOLD, AVANT_GARDE,
             BOOKMAN, PALATINO, NEW_CENTURY, ZAPF_CHANCERY]
    cx, cy = 2700, 2700
    for i, font in enumerate(faces):
        angle = i * 360 / len(faces)
        x = cx + 500 * math.cos(math.radians(angle))
        y = cy - 500 * math.sin(math.radians(angle))
        f.text(x, y, "Catalogue %d" % i, font, 12, angle=angle, colour=[BLACK, BLUE, RED][i % 3])
    f.text(cx, 300, "Zürich, Málaga, Ærøskøbing", TIMES, 16, align=1)
    f.text(cx, 5100, "abgd pqr", SYMBOL, 18, align=1)
    f.text(300, 5300, "left", HELVETICA, 12, angle=15)
    f.text(5100, 5300, "right", HELVETICA, 12, angle=-15, align=2)
    f.ellipse(cx, cy, 300, 300, fill=YELLOW, area=20)
    return f


def line_chart():
    f = Figure()
    left, top, right, bottom = 1000, 600, 5000, 3400
    f.box(left, top, right - left, bottom - top, thickness=1)
    for i in range(1, 5):
        x = left + (right - left) * i / 5
        f.poly([(x, top), (x, bottom)], style=2, dash=2.0, colour=BLACK, depth=70)
        f.text(x, bottom + 220, "%d" % (2020 + i), TIMES, 11, align=1)
    series = [[20, 35, 30, 55, 62, 70], [60, 50, 45, 40, 30, 28], [10, 15, 25, 22, 35, 50]]
    for s, values in enumerate(series):
        points = [(left + (right - left) * i / 5, bottom - (bottom - top) * v / 80)
                  for i, v in enumerate(values)]
        f.poly(points, thickness=2, colour=32 + s, style=s, dash=4.0)
        for x, y in points:
            if s == 0:
                f.ellipse(x, y, 50, 50, fill=32, area=20, colour=32)
            elif s == 1:
                f.box(x - 45, y - 45, 90, 90, fill=WHITE, area=20, colour=33)
            else:
                f.poly([(x, y - 60), (x + 55, y + 40), (x - 55, y + 40), (x, y - 60)], sub=3,
                       fill=34, area=20, colour=34)
    f.box(3500, 700, 1400, 800, fill=WHITE, area=20, depth=30)
    for s, name in enumerate(["Sales", "Returns", "Online"]):
        f.poly([(3600, 900 + s * 240), (3950, 900 + s * 240)], thickness=2, colour=32 + s, style=s,
               dash=4.0, depth=20)
        f.text(4050, 950 + s * 240, name, HELVETICA, 10, depth=20)
    f.text(500, 2000, "Units (thousands)", HELVETICA, 11, angle=90, align=1)
    return f


def circuit():
    f = Figure()
    f.poly([(600, 1200), (1800, 1200)], thickness=2)
    f.poly([(1800, 1000), (2100, 1000), (2100, 1400), (1800, 1400), (1800, 1000)], sub=2,
           fill=WHITE, area=20, thickness=2)
    f.poly([(2100, 1200), (3000, 1200), (3000, 2400)], thickness=2)
    for i in range(4):  # the coil
        f.arc(3000, 2550 + i * 300, 150, 90, 270, thickness=2)
    f.poly([(3000, 3750), (3000, 4300), (600, 4300), (600, 1200)], thickness=2)
    f.ellipse(600, 1200, 60, 60, fill=BLACK, area=20)
    f.ellipse(3000, 1200, 60, 60, fill=BLACK, area=20)
    f.poly([(3000, 1200), (4200, 1200), (4200, 2500)], thickness=2)
    f.poly([(3900, 2500), (4500, 2500)], thickness=4)
    f.poly([(4000, 2650), (4400, 2650)], thickness=4)
    f.poly([(4200, 2650), (4200, 4300), (3000, 4300)], thickness=2)
    f.text(1950, 900, "R1 4k7", HELVETICA, 10, align=1)
    f.text(2700, 3150, "L1", HELVETICA, 10, align=2)
    f.text(4600, 2620, "C1 100n", HELVETICA, 10)
    f.text(600, 4600, "V = 5 V, f = 50 Hz", TIMES_ITALIC, 12)
    f.box(300, 600, 4800, 4200, style=1, dash=6.0, colour=BLUE, depth=90)
    return f


def thumbnail_png(width=48, height=32):
    """A small photograph-like PNG (sky, sun and hills) for the picture objects."""
    rows = b""
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            hill = y > height * 0.65 + 4 * math.sin(x / 6.0)
            sun = (x - 34) ** 2 + (y - 9) ** 2 < 30
            colour = (40, 140 - y, 40) if hill else (255, 210, 60) if sun else (90 + y * 3, 150 + y * 2, 235)
            row += bytes(colour)
        rows += bytes(row)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


PICTURE = "thumbnail.png"  # beside the .fig files


def photo_sheet():
    f = Figure()
    f.text(2700, 350, "Contact sheet", HELVETICA_BOLD, 16, align=1)
    for i in range(3):
        x = 300 + i * 1700
        f.box(x - 60, 640, 1560, 1160, fill=WHITE, area=20, thickness=1, depth=70)
        f.picture(x, 700, 1440, 960, PICTURE)
        f.text(x + 720, 2000, "IMG_%04d" % (312 + i), COURIER, 10, align=1)
    f.picture(1200, 2400, 2880, 1920, PICTURE)
    f.box(1140, 2340, 3000, 2040, thickness=3, colour=RED, style=1, dash=5.0, depth=40)
    f.poly([(600, 3000), (1100, 3300)], thickness=2, forward=Figure.arrow(2, 1, 2.0, 90, 180))
    f.text(500, 2900, "enlarged", TIMES_ITALIC, 12, align=1, angle=20)
    return f


def figures():
    return [(name, make().fig()) for name, make in [
        ("bars", bar_chart), ("fill-patterns", fill_patterns), ("shades-tints", shades_and_tints),
        ("flow-chart", flow_chart), ("splines", splines), ("pie", pie_chart),
        ("arcs-arrows", arcs_and_arrows), ("line-styles", line_styles), ("turned-text", turned_text),
        ("line-chart", line_chart), ("circuit", circuit), ("photo-sheet", photo_sheet)]]
