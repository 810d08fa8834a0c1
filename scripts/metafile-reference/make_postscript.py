"""The PostScript drawings of the metafile corpus, for pstoedit to convert to EMF: charts with
axes and legends, curves, dashes, caps and joins, even-odd and non-zero fills, clipping, text
in the standard faces at angles, and gradients in bands, as small EPS files of the kind that
plotting programs and hand-written PostScript make.

make-corpus writes them (drawings(): name, EPS text and pstoedit's extra options) and
converts them.
"""

PROLOGUE = """%%!PS-Adobe-3.0 EPSF-3.0
%%%%BoundingBox: 0 0 %d %d
%%%%Creator: Quillmere corpus maker
%%%%EndComments
/rgb { setrgbcolor } bind def
/box { 4 dict begin /h exch def /w exch def /y exch def /x exch def
  newpath x y moveto w 0 rlineto 0 h rlineto w neg 0 rlineto closepath end } bind def
/show-at { 4 dict begin /s exch def /a exch def /y exch def /x exch def
  gsave x y translate a rotate 0 0 moveto s show grestore end } bind def
/centre-at { 3 dict begin /s exch def /y exch def /x exch def
  x s stringwidth pop 2 div sub y moveto s show end } bind def
/right-at { 3 dict begin /s exch def /y exch def /x exch def
  x s stringwidth pop sub y moveto s show end } bind def
/latin { findfont dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse } forall
  /Encoding ISOLatin1Encoding def currentdict end definefont pop } bind def
"""
COLOURS = ["0.31 0.47 0.65", "0.95 0.56 0.17", "0.88 0.34 0.35", "0.46 0.72 0.70",
           "0.35 0.63 0.31", "0.93 0.79 0.28", "0.69 0.48 0.63", "0.61 0.46 0.37"]


def eps(width, height, body):
    return PROLOGUE % (width, height) + body + "\nshowpage\n%%EOF\n"


def bar_chart():
    bars = "".join("%s rgb %d 40 30 %d box fill 0 setgray %d 40 30 %d box stroke\n"
                   "%d 28 (%s) centre-at\n" % (COLOURS[i], 70 + i * 45, v, 70 + i * 45, v,
                                               85 + i * 45, m)
                   for i, (v, m) in enumerate(zip([120, 180, 95, 210, 150, 60],
                                                  ["Jan", "Feb", "Mar", "Apr", "May", "Jun"])))
    ticks = "".join("50 %d moveto 340 %d lineto stroke 45 %d (%d) right-at\n" % (40 + i * 50, 40 + i * 50,
                                                                                  36 + i * 50, i * 50)
                    for i in range(1, 5))
    return eps(360, 280, """/Helvetica findfont 10 scalefont setfont
0.5 setlinewidth
gsave 0.7 setgray [3 2] 0 setdash
%s grestore
%s
1.5 setlinewidth 0 setgray newpath 50 250 moveto 50 40 lineto 345 40 lineto stroke
/Helvetica-Bold findfont 14 scalefont setfont 180 260 (Sales per month) centre-at
/Times-Italic findfont 11 scalefont setfont 20 100 90 (units sold) show-at
""" % (ticks, bars))


def curves():
    return eps(320, 240, """2 setlinewidth 0.1 0.2 0.7 rgb
newpath 20 40 moveto 80 220 140 -40 200 140 curveto 240 220 280 60 300 120 curveto stroke
0.8 0.2 0.1 rgb 4 setlinewidth 1 setlinecap [12 6 2 6] 0 setdash
newpath 20 20 moveto 100 120 200 0 300 80 curveto stroke
[] 0 setdash 0 setlinecap
0.2 0.6 0.2 rgb newpath 160 120 60 0 270 arc closepath fill
0 setgray 1 setlinewidth newpath 160 120 60 0 270 arc closepath stroke
0.9 0.7 0.1 rgb newpath 250 180 moveto 250 180 40 30 150 arcn closepath fill
""")


def joins_and_caps():
    rows = []
    for j in range(3):
        for c in range(3):
            rows.append("%d setlinejoin %d setlinecap %s rgb newpath %d %d moveto %d %d lineto %d %d lineto stroke"
                        % (j, c, COLOURS[j * 3 + c if j * 3 + c < 8 else 0], 30 + c * 100, 40 + j * 80,
                           60 + c * 100, 100 + j * 80, 90 + c * 100, 40 + j * 80))
    return eps(320, 280, "14 setlinewidth\n" + "\n".join(rows) + """
0 setgray 1 setlinewidth [6 3] 0 setdash newpath 10 10 300 260 box stroke
[1 3] 0 setdash newpath 20 265 moveto 300 265 lineto stroke
""")


def fill_rules():
    star = "newpath 80 200 moveto 120 80 lineto 20 160 lineto 140 160 lineto 40 80 lineto closepath"
    return eps(320, 240, """0.2 0.4 0.8 rgb %s fill
0.8 0.3 0.2 rgb %s 160 0 translate eofill -160 0 translate
0 setgray 2 setlinewidth %s stroke
0.3 0.7 0.3 rgb newpath 60 20 50 40 box 80 30 10 20 box eofill
0.5 setgray newpath 200 20 80 50 box 220 30 40 30 box fill
""" % (star, star, star))


def clipping():
    stripes = "".join("%s rgb %d 0 20 240 box fill\n" % (COLOURS[i % 8], i * 20) for i in range(16))
    return eps(320, 240, """gsave newpath 160 120 100 0 360 arc clip
%s grestore
gsave newpath 20 20 80 60 box clip 0 setgray 3 setlinewidth
0 10 100 { newpath 0 exch moveto 120 100 lineto stroke } for grestore
/Times-Bold findfont 36 scalefont setfont
gsave 30 180 moveto (CLIP) true charpath clip
0 4 240 { newpath 0 exch 320 8 box 0.7 0 0.4 rgb fill } for grestore
0 setgray 1 setlinewidth newpath 160 120 100 0 360 arc stroke
""" % stripes)


def text_faces():
    faces = ["Times-Roman", "Times-Italic", "Times-Bold", "Helvetica", "Helvetica-Oblique",
             "Helvetica-Bold", "Courier", "Courier-Bold", "Palatino-Roman", "Bookman-Light",
             "NewCenturySchlbk-Roman", "AvantGarde-Book"]
    lines = "".join("/%s-L /%s latin /%s-L findfont 13 scalefont setfont 20 %d moveto "
                    "(%s: Z\\374rich, M\\341laga) show\n" % (f, f, f, 300 - i * 24, f)
                    for i, f in enumerate(faces))
    return eps(360, 320, lines + "/Symbol findfont 16 scalefont setfont 20 5 moveto (abgdp SWq) show\n")


def turned_text():
    words = "".join("gsave 180 180 translate %d rotate %s rgb 30 0 moveto (Angle %d) show grestore\n"
                    % (a, COLOURS[i % 8], a) for i, a in enumerate(range(0, 360, 30)))
    return eps(360, 360, "/Helvetica findfont 14 scalefont setfont\n" + words + """
/Times-Roman findfont [20 0 8 20 0 0] makefont setfont 20 20 moveto (Slanted by a matrix) show
/Courier findfont [10 0 0 24 0 0] makefont setfont 20 330 moveto (Tall and narrow) show
0 setgray 180 180 4 0 360 arc fill
""")


def shading():
    """Gradients as plotting programs draw them, in many thin bands, under a dashed frame."""
    bands = "".join("%.3f %.3f 0.9 rgb %d 120 4 100 box fill\n" % (i / 70, 0.2 + i / 100, 20 + i * 4)
                    for i in range(70))
    rings = "".join("%.2f setgray newpath 240 70 %d 0 360 arc fill\n" % (0.2 + i * 0.06, 50 - i * 4)
                    for i in range(12))
    return eps(320, 240, bands + rings + """0 setgray 2 setlinewidth [8 4] 4 setdash newpath 20 120 280 100 box stroke
/Helvetica-Bold findfont 18 scalefont setfont 1 setgray 40 160 moveto (Gradient) show
""")


def scatter():
    import random
    r = random.Random(7)
    marks = []
    for s in range(3):
        for _ in range(25):
            x, y = 40 + r.random() * 260, 40 + r.random() * 180
            if s == 0:
                marks.append("newpath %.1f %.1f 3 0 360 arc fill" % (x, y))
            elif s == 1:
                marks.append("newpath %.1f %.1f 6 6 box stroke" % (x - 3, y - 3))
            else:
                marks.append("newpath %.1f %.1f moveto 4 7 rlineto 4 -7 rlineto closepath fill" % (x - 4, y - 3))
        marks[-25] = "%s rgb " % COLOURS[s] + marks[-25]
    return eps(320, 240, """1 setlinewidth 0 setgray newpath 40 230 moveto 40 40 lineto 310 40 lineto stroke
/Helvetica findfont 9 scalefont setfont
40 30 (0) centre-at 175 30 (50) centre-at 310 30 (100) centre-at
%s
0 setgray 0.3 setlinewidth [4 2] 0 setdash newpath 40 60 moveto 310 210 lineto stroke
""" % "\n".join(marks))


def pie():
    wedges = []
    start = 90
    for i, share in enumerate([30, 25, 20, 15, 10]):
        end = start + share * 3.6
        wedges.append("%s rgb newpath 140 130 moveto 140 130 100 %g %g arc closepath gsave fill grestore "
                      "1 setgray 2 setlinewidth stroke" % (COLOURS[i], start, end))
        wedges.append("%s rgb 270 %d 12 12 box fill 0 setgray 290 %d moveto (Slice %d, %d%%%%) show"
                      % (COLOURS[i], 190 - i * 22, 192 - i * 22, i + 1, share))
        start = end
    return eps(380, 260, "/Helvetica findfont 11 scalefont setfont\n" + "\n".join(wedges) + "\n")


def drawings():
    """(name, EPS text, pstoedit's options). Without -OO the EMF driver on Linux puts the
    frame far from the drawing, so that every renderer draws an empty page."""
    plain = ["-f", "emf:-OO"]
    return [("bars", bar_chart(), plain), ("curves", curves(), plain), ("joins-caps", joins_and_caps(), plain),
            ("fill-rules", fill_rules(), plain), ("clipping", clipping(), plain),
            ("text-faces", text_faces(), plain), ("turned-text", turned_text(), plain),
            ("shading", shading(), plain), ("scatter", scatter(), plain), ("pie", pie(), plain),
            ("text-as-curves", text_faces(), ["-dt"] + plain),
            ("text-faces-arial", text_faces(), ["-f", "emf:-OO -m"]),
            ("bars-bounding-box", bar_chart(), ["-f", "emf:-OO -drawbb"])]
