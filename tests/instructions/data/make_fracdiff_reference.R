# Reference values of tests/programs/dif_fractional.prg: fractional
# differences of the centred and of the standardised series 1, 2, 3, 4.
# fracdiff's diffseries centres the series before it differences.
# Made with R 4.2.2 and fracdiff 1.5-2 (Debian r-cran-fracdiff):
#   Rscript make_fracdiff_reference.R > fracdiff_reference.txt
suppressMessages(library(fracdiff))
out <- function(name, x) cat(name, sprintf("%.17g", x), "\n")
y <- 1:4
out("centred_d0.5", diffseries(y, 0.5)); out("mean", mean(y))
out("standardised_d0.5", diffseries((y - mean(y)) / sd(y), 0.5)); out("variance", var(y))
out("centred_d-0.3", diffseries(y, -0.3))
