# The scaling run's medians as time against lines, one panel an operation, one line an editor,
# both axes logarithmic. Run: gnuplot -e "data='scale.dat'; out='bench/scale.png'" plot_scale.gp
# (data: the PEER_SCALE_DATA file of `peer_bench --scale`).
if (!exists("data")) data = 'scale.dat'
if (!exists("out")) out = 'scale.png'
editors = "scrivel before jstar e3ws nano vim"
ops = "load search end replace key_block copy delete insert save"
titles = "'load' 'search that finds nothing' 'end of text' 'replace-all' 'typed key, whole text marked' 'block copy of half' 'block delete of half' '^K R of the text' 'save (tmpfs)'"
set terminal pngcairo size 1500,1500 font ",10"
set output out
set multiplot layout 3,3 title "Time (ms) against lines, medians of the rounds; missing points: the editor did not keep the whole text"
set logscale xy
set xrange [700:1500000]
set format x "10^{%L}"
set grid
set key top left
do for [i = 1:words(ops)] {
    op = word(ops, i)
    set title word(titles, i) noenhanced
    plot for [e in editors] sprintf("< awk '$2 == \"%s\" && $3 == \"%s\"' %s", e, op, data) \
        using 1:4 with linespoints title e
}
unset multiplot
