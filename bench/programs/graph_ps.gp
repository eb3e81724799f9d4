set terminal postscript
set output "x.ps"
plot "x.dat" with lines
