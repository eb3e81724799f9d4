# Reference values of tests/programs/rreg_large.prg: quantreg's rq (the
# Barrodale-Roberts simplex) on the program's data, entries 101 to 6100.
# Made with R 4.2.2 and quantreg 5.94 (Debian r-cran-quantreg 5.94-1):
#   Rscript make_rreg_large_reference.R > rreg_large_reference.txt
suppressMessages(library(quantreg))
out <- function(name, x) cat(name, sprintf("%.17g", x), "\n")
T <- 1:6200
X1 <- sin(1.1 * T); X2 <- 5 + 4 * sin(0.37 * T * T); X3 <- as.numeric(sin(2.3 * T) > 0.4)
X4 <- cos(1.7 * T) + 0.25 * sin(5.1 * T); X5 <- 0.001 * T
Y <- 1 + 0.5 * X1 - 0.2 * X2 + 0.3 * X3 - 0.4 * X4 + 0.6 * X5 + sin(3.7 * T * T) / (0.05 + abs(sin(2.9 * T * T)))
d <- data.frame(Y, X1, X2, X3, X4, X5)[101:6100, ]
for (tau in c(0.5, 0.3)) {
  fit <- rq(Y ~ X1 + X2 + X3 + X4 + X5, tau = tau, data = d, method = "br")
  tag <- sprintf("tau%02d", round(100 * tau))
  out(paste0(tag, "_coef"), coef(fit))
  # The sum of the check function; RREG's LAD function value is twice it.
  out(paste0(tag, "_objective"), sum(residuals(fit) * (tau - (residuals(fit) < 0))))
}
