# Draws docs/continuous-decay.png from the tables irs_decay_figures writes:
#   build/tests/irs/irs_decay_figures <folder>
#   gnuplot -e "folder='<folder>'" docs/continuous-decay.gp     (from the source folder)
if (!exists("folder")) folder = "."
set terminal pngcairo size 1500,480 font "sans,10"
set output "docs/continuous-decay.png"
set datafile separator ","
set key top left
set grid
set multiplot layout 1,3
colours = "#000000 #d95f02 #1b9e77 #7570b3 #e7298a"
do for [p=1:5] { set linetype p linecolor rgb word(colours, p) linewidth 1.5 }

mid = folder . "/mid-decay.csv"
octave = folder . "/octave-decay.csv"
steps = "1 2 2.5 3 4 6 8"

set title "Mid-band T30 of the made responses"
set xlabel "asked decay time (s)"
set ylabel "measured mid-band T30 (s)"
set xrange [1:8]
set yrange [0.5:8.5]
plot for [p=2:6] mid using 1:p with linespoints pointtype 7 pointsize 0.5 title columnheader(p), \
     x with lines dashtype 2 linecolor rgb "black" title "asked"

set title "Off the asked time (steps at 1, 2, 2.5, 3, 4, 6, 8 s)"
set ylabel "measured / asked - 1 (%)"
set yrange [-6:8]
set key top center horizontal maxrows 2
set for [s in steps] arrow from s+0, graph 0 to s+0, graph 1 nohead dashtype 3 linecolor rgb "gray50"
plot for [p=2:6] mid using 1:(100.0 * (column(p) / $1 - 1.0)) with linespoints pointtype 7 pointsize 0.5 title columnheader(p), \
     5 with lines dashtype 2 linecolor rgb "black" title "5 %", -5 with lines dashtype 2 linecolor rgb "black" notitle
unset arrow

set title "Octave-band T30 at 2.5 s"
set xlabel "octave centre (Hz)"
set ylabel "T30 (s)"
set logscale x 2
set xrange [100:10000]
set yrange [0:3]
set key bottom left vertical maxrows 5
set xtics ("125" 125, "250" 250, "500" 500, "1k" 1000, "2k" 2000, "4k" 4000, "8k" 8000)
plot for [p=2:6] octave using 1:p with linespoints pointtype 7 pointsize 0.8 title columnheader(p)

unset multiplot
