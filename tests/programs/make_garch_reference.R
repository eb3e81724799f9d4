# Data of the GARCH goldens (R 4.2, datasets):
#   cd tests/programs && Rscript make_garch_reference.R
# writes garch_eustock.files/eustock.csv: the daily returns r = 100 diff(log x)
# of EuStockMarkets' DAX, SMI, CAC and FTSE (1859 values each, 17 digits).
# The reference values of the goldens come from fGarch (garchFit(~garch(1,1)),
# ~aparch(1,1) with delta = 2 fixed, cond.dist "std" and "ged") and from
# make_garch_reference.py, which writes the recursions out in numpy.
x <- EuStockMarkets
r <- 100 * diff(log(x))
lines <- sprintf("%.17g,%.17g,%.17g,%.17g", r[, 1], r[, 2], r[, 3], r[, 4])
writeLines(c("DAX,SMI,CAC,FTSE", lines), "garch_eustock.files/eustock.csv")
cat("T =", nrow(r), " mean DAX =", sprintf("%.17g", mean(r[, 1])), "\n")
