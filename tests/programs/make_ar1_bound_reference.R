# Reference figures for the ar1_bound golden: log M1 on a constant and log GDP
# (AER's USMacroG, examples/data/usmacro.csv copied), whose AR(1) error
# objective (the sum of squares of HILU and CORC, that of PW with the first
# entry kept) still falls at rho = 0.9999, the end of the search (but not
# from 1960:1 on: "HILU.1960" has its minimum inside). R 4.2.2
# gives the fit at 0.9999 and the objective just inside it. Entries 1-204 are
# 1950:1-2000:4; "gap" leaves out 1975:1-1975:4 (entries 101-104), bridged
# with s = sqrt((1 - rho^2)/(1 - rho^(2k))) for a gap of k.
# Run from tests/programs:  Rscript make_ar1_bound_reference.R
suppressMessages(library(AER))
dir <- "ar1_bound.files"
file.copy("../../examples/data/usmacro.csv", file.path(dir, "usmacro.csv"), overwrite = TRUE)
um <- read.csv(file.path(dir, "usmacro.csv"))
data(USMacroG)
stopifnot(all.equal(um$m1, as.numeric(USMacroG[, "m1"])), all.equal(um$gdp, as.numeric(USMacroG[, "gdp"])))
y <- log(um$m1); X <- cbind(1, log(um$gdp))
fit <- function(r, use, full) {
  ys <- c(); Xs <- NULL; prev <- NA
  for (t in use) {
    if (is.na(prev)) {
      if (full) { s <- sqrt(1 - r^2); ys <- c(ys, y[t] * s); Xs <- rbind(Xs, X[t, ] * s) }
    } else {
      k <- t - prev; s <- if (k > 1) sqrt((1 - r^2) / (1 - r^(2 * k))) else 1
      ys <- c(ys, (y[t] - r^k * y[prev]) * s); Xs <- rbind(Xs, (X[t, ] - r^k * X[prev, ]) * s)
    }
    prev <- t
  }
  f <- lm.fit(Xs, ys)
  list(b = f$coefficients, rss = sum(f$residuals^2), n = length(ys))
}
out <- file(file.path(dir, "reference.csv"), "w")
writeLines("quantity,value", out)
writeLines(sprintf("R.version,%s", R.version.string), out)
put <- function(key, value) writeLines(sprintf("%s,%.17g", key, value), out)
cases <- list(list("HILU", 1:204, FALSE), list("PW", 1:204, TRUE), list("HILU.1951", 5:204, FALSE),
              list("HILU.1960", 41:204, FALSE),
              list("HILU.gap", setdiff(1:204, 101:104), FALSE))
for (cs in cases) {
  f <- fit(0.9999, cs[[2]], cs[[3]])
  put(paste0(cs[[1]], ".b1"), f$b[1]); put(paste0(cs[[1]], ".b2"), f$b[2]); put(paste0(cs[[1]], ".rss"), f$rss)
  put(paste0(cs[[1]], ".nobs"), f$n)
  # Still falling at the end: the sum of squares a step inside is larger.
  put(paste0(cs[[1]], ".rss.at.0.9998"), fit(0.9998, cs[[2]], cs[[3]])$rss)
  o <- optimize(function(r) fit(r, cs[[2]], cs[[3]])$rss, c(-0.9999, 0.9999), tol = 1e-10)
  put(paste0(cs[[1]], ".argmin.over.search"), o$minimum)
  f <- fit(o$minimum, cs[[2]], cs[[3]])
  put(paste0(cs[[1]], ".argmin.b1"), f$b[1]); put(paste0(cs[[1]], ".argmin.b2"), f$b[2])
}
close(out)
