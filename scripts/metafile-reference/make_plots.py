"""The gnuplot plots of the metafile corpus, drawn by gnuplot's "emf" terminal the way its
users plot: lines and points with keys, histograms, filled curves, error bars, pm3d maps with
a colour box, polar and parametric curves, multiplots, labels turned by angle, several fonts
and enhanced text (sub- and superscripts, Greek), in colour with solid lines and in the
dashed variant; and one plot's text in other scripts, in UTF-8 and in a Windows code page.

make-corpus runs plots(out, tmp): each plot as out/<name>.gnuplot.emf (gnuplot writes no WMF).
"""
import os
import subprocess

# One preamble per line style; the plots below are drawn in both unless they name one.
SOLID = 'set terminal emf color solid enhanced font "Liberation Sans,12" size 640,480\n'
DASHED = 'set terminal emf color dashed enhanced font "Liberation Serif,12" size 640,480 linewidth 1.5\n'

DATA_SALES = """\
Q1 42 35 18
Q2 51 38 22
Q3 47 44 25
Q4 63 40 31
"""

PLOTS = {
    "functions": (SOLID + DASHED, """
set title "Damped oscillations" font "Liberation Sans,16"
set xlabel "time t / s"
set ylabel "amplitude A(t)" rotate by 90
set grid
set key top right box
set xrange [0:10]
plot exp(-x/4)*sin(2*x) title "e^{-t/4} sin 2t" lw 2, \\
     exp(-x/2)*cos(3*x) title "e^{-t/2} cos 3t" lw 2, \\
     0.5*exp(-x/3) title "envelope" dt 2 lc rgb "#555555"
"""),
    "points": (SOLID + DASHED, """
set title "Measurements with error bars"
set key bottom right
set xlabel "concentration c_{0} [mol/l]"
set ylabel "rate {/Symbol m} [1/s]"
set xrange [0:11]
set samples 11
plot '+' using 1:(2+0.8*$1+sin($1)):(0.4+0.05*$1) with yerrorbars pt 7 ps 1.2 title "series A", \\
     '+' using 1:(1+0.6*$1+cos($1)) with linespoints pt 5 ps 1 title "series B", \\
     '+' using 1:(0.5+0.9*$1) with points pt 9 ps 1.5 title "series C", \\
     0.75*x+1.3 with lines lw 1 title "fit"
"""),
    "histogram": (SOLID + DASHED, """
$sales << EOD
%s
EOD
set title "Sales per quarter" font "Liberation Serif,15"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.8 border -1
set boxwidth 0.9
set yrange [0:*]
set ylabel "thousand units"
set key top left
set xtics rotate by -30
set grid ytics
plot $sales using 2:xtic(1) title "North", '' using 3 title "South", '' using 4 title "West"
""" % DATA_SALES),
    "stacked": (SOLID, """
$sales << EOD
%s
EOD
set title "Stacked shares"
set style data histograms
set style histogram rowstacked
set style fill pattern 2 border lt -1
set boxwidth 0.6
set key outside right
set yrange [0:140]
plot $sales using 2:xtic(1) title "North", '' using 3 title "South", '' using 4 title "West"
""" % DATA_SALES),
    "filled": (SOLID + DASHED, """
set title "Confidence band"
set style fill transparent solid 0.35 noborder
set xrange [0:2*pi]
set key top left
set samples 100
plot '+' using 1:(sin($1)-0.3):(sin($1)+0.3) with filledcurves lc rgb "#4e79a7" title "band", \\
     sin(x) with lines lw 2 lc rgb "#1f3b5a" title "sin x", \\
     '+' using 1:(0.5*cos($1)) with filledcurves y1=0 lc rgb "#e15759" title "0.5 cos x above 0"
"""),
    "heatmap": (SOLID, """
set title "Field strength |E|"
set view map
set pm3d map
set palette rgbformulae 33,13,10
set isosamples 40
set samples 40
set xrange [-3:3]
set yrange [-3:3]
set cblabel "V/m"
set xlabel "x [mm]"
set ylabel "y [mm]"
splot exp(-(x*x+y*y)/3)*cos(x*y) notitle
"""),
    "contour": (SOLID, """
set title "Saddle with contours" font "Liberation Mono,13"
set contour base
set cntrparam levels 8
set hidden3d
set isosamples 25
set view 60, 30
set xrange [-2:2]
set yrange [-2:2]
set key outside right
splot x*x - y*y title "z = x^2 - y^2"
"""),
    "polar": (SOLID + DASHED, """
set title "Antenna pattern"
set polar
set angles degrees
set grid polar 30
unset border
unset xtics
unset ytics
set size square
set rrange [0:1.1]
set trange [0:360]
set key bottom right
plot abs(cos(2*t)) lw 2 title "cardioid", 0.6+0.4*cos(t) lw 2 title "limaçon"
"""),
    "labels": (SOLID + DASHED, """
set title "Labels, arrows and objects" font "Liberation Sans,14"
set xrange [0:10]
set yrange [0:10]
set label 1 "turned 45°" at 2,2 rotate by 45 font "Liberation Serif,14"
set label 2 "upright, right aligned" at 9.5,9 right font "Liberation Mono,11"
set label 3 "turned 90° {/:Bold bold} {/:Italic italic}" at 1,4 rotate by 90 font "DejaVu Sans,12"
set label 4 "H_2O + CO_2 {/Symbol \\256} H_2CO_3" at 4,6 font "Liberation Sans,13"
set label 5 "x^{2n+1}_{k}, {/Symbol a b g}" at 4,4.5 tc rgb "#b07aa1"
set label 6 "-120°" at 7,3 rotate by -120
set arrow 1 from 3,8 to 6,7 lw 2 head filled
set arrow 2 from 8,1 to 8,4 heads lc rgb "#59a14f" dt 3
set object 1 rectangle from 5,1 to 7,2.5 fc rgb "#edc948" fs solid 0.6 border lc rgb "#9c755f"
set object 2 circle at 2,8 size 1 fc rgb "#76b7b2" fs solid 0.5
set object 3 polygon from 7,5 to 9,5 to 8,7 to 7,5 fs pattern 4 fc rgb "#e15759"
plot NaN notitle
"""),
    "multiplot": (SOLID, """
set multiplot layout 2,2 title "Four views" font "Liberation Sans,14"
set title "boxes"
set style fill solid 0.5
set boxwidth 0.7
plot '+' using 1:(1+$1**2) with boxes notitle
set title "steps"
plot [0:6] floor(x) with steps lw 2 notitle
set title "impulses"
set samples 20
plot [0:6.3] sin(x) with impulses lw 3 notitle
set title "logscale"
set logscale y
plot [1:100] x**2 title "x^2", x**3 title "x^3"
unset multiplot
"""),
    "parametric": (DASHED, """
set title "Lissajous figures"
set parametric
set trange [0:2*pi]
set samples 400
set size ratio -1
set key outside bottom center horizontal
plot sin(3*t),cos(2*t) title "3:2", 0.7*sin(5*t),0.7*cos(4*t) title "5:4" lw 2, \\
     0.4*sin(t),0.4*cos(t) title "circle" dt 4
"""),
    "candles": (SOLID, """
$days << EOD
1 10 8 13 7 12
2 12 11 15 10 14
3 14 12 14 9 10
4 10 9 12 8 11
5 11 11 16 10 15
6 15 13 17 12 13
EOD
set title "Price, open-close box and range"
set style fill solid 0.4 border
set boxwidth 0.5
set xrange [0:7]
set xtics ("Mon" 1, "Tue" 2, "Wed" 3, "Thu" 4, "Fri" 5, "Sat" 6)
set key top left
plot $days using 1:2:5:4:6 with candlesticks lc rgb "#4e79a7" title "day", \\
     $days using 1:6 with linespoints lc rgb "#e15759" pt 7 title "close"
"""),
    "image": (SOLID, """
set title "Sampled image with a colour box"
set view map
set size ratio -1
set xrange [-0.5:23.5]
set yrange [-0.5:15.5]
set palette defined (0 "#1f3b5a", 1 "#4e79a7", 2 "#edc948", 3 "#e15759")
set cbrange [0:1]
plot '++' using 1:2:(0.5+0.5*sin($1/3.0)*cos($2/2.0)) with image notitle
"""),
    "monochrome": ('set terminal emf monochrome dashed enhanced font "DejaVu Sans,11" size 560,400\n', """
set title "Monochrome, dashed, {/=16 big} and {/=8 small} text"
set key left top Left reverse
set xlabel "n"
set ylabel "cost / {/Symbol m}s" offset 1,0
set logscale x 2
set xrange [1:1024]
set format x "2^{%L}"
plot x*log(x)/10 title "n log n" lw 2, x/4 title "n" lw 2, 0.001*x**2 title "n^2" lw 2, \\
     20*log(x) with linespoints pt 6 title "log n"
"""),
    "bubbles": ('set terminal emf color solid rounded enhanced font "Liberation Sans,10" size 720,540 '
                'background rgb "#fdf6e3" linewidth 2\n', """
set title "Bubbles, vectors and point labels" font "Liberation Serif,16"
set xrange [0:10]
set yrange [0:10]
set style fill transparent solid 0.4 border
set key at graph 0.98, graph 0.98 opaque box
set samples 12
plot '+' using 1:(5+3*sin($1)):(0.2+0.05*$1) with circles lc rgb "#4e79a7" title "circles", \\
     '+' using 1:(2+0.5*$1):(0.6):(0.4*cos($1)) with vectors head filled lc rgb "#e15759" title "vectors", \\
     '+' using 1:(9-0.6*$1):(sprintf("p%d", int($1))) with labels rotate by 30 offset 0,1 point pt 7 \\
         tc rgb "#59a14f" title "labels"
"""),
    "steps": ('set terminal emf color dashed butt noproportional font "Liberation Mono,11" fontscale 1.2 '
              'size 500,380 dashlength 2\n', """
set title "Fill steps and box errors"
set style fill solid 0.3
set boxwidth 0.6
set xrange [0:9]
set yrange [0:*]
set grid x y lt 0 lw 1
set key top left
plot '+' using 1:(2+sin($1)) with fillsteps lc rgb "#b07aa1" title "fillsteps", \\
     '+' using 1:(3+cos($1)):(0.3) with boxerrorbars lc rgb "#f28e2b" title "boxerrorbars", \\
     '+' using 1:(1+0.3*$1) with lines dt 3 lw 2 title "dt 3"
"""),
}

# Text in other scripts, with the script read in the encoding it names: gnuplot writes
# EMR_EXTTEXTOUTW for UTF-8 and EMR_EXTTEXTOUTA in the font's character set for a code page.
INTERNATIONAL = """
set title "Łódź, Zürich, Москва, Ελλάδα — ½ € ∑"
set xlabel "Temperatur / °C"
set ylabel "Niederschlag / mm" rotate by 90
set label "α β γ δ ∞ ≤ ≥" at 1,0.5 font "DejaVu Serif,14"
set label "Ærøskøbing ñ ç" at 1,-0.5 rotate by 20
plot [0:6] sin(x) title "Schätzung", cos(x) title "Прогноз"
"""
INTERNATIONAL_TERMINAL = 'set terminal emf color solid enhanced font "DejaVu Sans,12" size 560,400\n'
ENCODINGS = {"text-utf8": ("utf8", "utf-8"), "text-cp1250": ("cp1250", "cp1250")}


def plots(out, tmp):
    """Runs gnuplot for each plot and line style; yields (made file, corpus name)."""
    os.makedirs(tmp, exist_ok=True)
    for name, (terminals, body) in sorted(PLOTS.items()):
        for terminal in terminals.splitlines():
            variant = name if "solid" in terminal or "monochrome" in terminal else name + "-dashed"
            made = os.path.join(tmp, variant + ".emf")
            script = '%s\nset output "%s"\n%s' % (terminal, made, body)
            subprocess.run(["gnuplot"], input=script, text=True, capture_output=True, timeout=120)
            yield made, os.path.join(out, variant + ".gnuplot.emf")
    for name, (encoding, codec) in sorted(ENCODINGS.items()):
        made = os.path.join(tmp, name + ".emf")
        script = '%s\nset output "%s"\nset encoding %s\n%s' % (INTERNATIONAL_TERMINAL, made, encoding, INTERNATIONAL)
        # what the code page lacks (Cyrillic, Greek, the signs) comes out as gnuplot's users see it: "?"
        subprocess.run(["gnuplot"], input=script.encode(codec, errors="replace"), capture_output=True, timeout=120)
        yield made, os.path.join(out, name + ".gnuplot.emf")
