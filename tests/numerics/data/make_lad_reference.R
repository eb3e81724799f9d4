# Reference values for tests/numerics/optim/lad_test.cpp: quantile regressions of
# R's stackloss data by the Barrodale-Roberts simplex of quantreg.
# Run from this folder: Rscript make_lad_reference.R
# (written with R 4.2.2 and quantreg 5.94 from Debian's r-cran-quantreg)
# Output: lad_reference.txt, blocks of
#   name rows cols
#   values in column-major order, one per line (%.17g)
library(quantreg)
out <- file("lad_reference.txt", "w")
writeLines(paste("# made by make_lad_reference.R with", R.version.string, "and quantreg",
                 as.character(packageVersion("quantreg"))), out)
put <- function(name, m) {
  m <- as.matrix(m)
  writeLines(sprintf("%s %d %d", name, nrow(m), ncol(m)), out)
  writeLines(sprintf("%.17g", as.vector(m)), out)
}
x <- cbind(1, as.matrix(stackloss[, 1:3]))
y <- stackloss$stack.loss
put("stackloss_x", x)
put("stackloss_y", y)
check <- function(u, tau) sum(u * (tau - (u < 0)))
for (tau in c(0.5, 0.25, 0.75, 0.1, 0.9)) {
  fit <- rq(stack.loss ~ ., data = stackloss, tau = tau, method = "br")
  tag <- sprintf("tau%02d", round(100 * tau))
  put(paste0(tag, "_coef"), unname(coef(fit)))
  put(paste0(tag, "_objective"), check(resid(fit), tau))
}
close(out)
