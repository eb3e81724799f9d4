set terminal postscript
set output "grid.ps"
set contour base
set cntrparam levels 30
splot "grid.dat" with lines
