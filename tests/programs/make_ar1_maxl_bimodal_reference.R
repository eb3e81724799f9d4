# Reference figures for the ar1_maxl_bimodal golden: regressions whose AR(1)
# errors have an exact-likelihood profile in rho with two peaks. R 4.2.2
# evaluates the concentrated exact log likelihood and finds both peaks; gretl
# 2022c (gretlcli, through system2 below) finds both on a grid of its own and
# gives the global maximum by exact ML (arima 1 0 0 with the regressors).
# Data: AER's USMacroG (examples/data/usmacro.csv, copied) and USGasG
# (written here). Run from tests/programs:
#   Rscript make_ar1_maxl_bimodal_reference.R
suppressMessages(library(AER))
dir <- "ar1_maxl_bimodal.files"
dir.create(dir, showWarnings = FALSE)
data(USMacroG); data(USGasG)
file.copy("../../examples/data/usmacro.csv", file.path(dir, "usmacro.csv"), overwrite = TRUE)
um <- read.csv(file.path(dir, "usmacro.csv"))
stopifnot(all.equal(um$consumption, as.numeric(USMacroG[, "consumption"])),
          all.equal(um$dpi, as.numeric(USMacroG[, "dpi"])), all.equal(um$gdp, as.numeric(USMacroG[, "gdp"])))
gas <- data.frame(YEAR = 1960:1995, PRICE = as.numeric(USGasG[, "price"]), NONDURABLE = as.numeric(USGasG[, "nondurable"]))
write.csv(gas, file.path(dir, "usgasg.csv"), row.names = FALSE, quote = FALSE)

# The exact log likelihood of y = X b + u, u AR(1), with b and the variance
# concentrated out: the first entry scaled by sqrt(1 - rho^2).
profile <- function(y, X, r) {
  N <- length(y); s <- sqrt(1 - r^2)
  ys <- c(y[1] * s, y[-1] - r * y[-N]); Xs <- rbind(X[1, ] * s, X[-1, , drop = FALSE] - r * X[-N, , drop = FALSE])
  f <- lm.fit(Xs, ys); S <- sum(f$residuals^2)
  list(ll = -(N * (1 + log(2 * pi)) - log(1 - r^2) + N * log(S / N)) / 2, b = f$coefficients)
}
cases <- list(
  list("LC", log(um$consumption), log(um$dpi), 1:204),
  list("LGDP2", log(um$gdp), log(um$dpi), 2:204),
  list("GAS", log(gas$PRICE), log(gas$NONDURABLE), 1:36))
out <- file(file.path(dir, "reference.csv"), "w")
writeLines("quantity,value", out)
writeLines(sprintf("R.version,%s", R.version.string), out)
put <- function(key, value) writeLines(sprintf("%s,%.17g", key, value), out)
for (cs in cases) {
  i <- cs[[4]]; y <- cs[[2]][i]; X <- cbind(1, cs[[3]][i])
  grid <- seq(-0.999, 0.9999, by = 0.0001)
  ll <- sapply(grid, function(r) profile(y, X, r)$ll)
  top <- which(diff(sign(diff(ll))) < 0) + 1
  stopifnot(length(top) == 2)
  for (k in 1:2) {
    o <- optimize(function(r) -profile(y, X, r)$ll, c(grid[top[k] - 1], grid[top[k] + 1]), tol = 1e-12)
    p <- profile(y, X, o$minimum)
    put(sprintf("%s.peak%d.rho", cs[[1]], k), o$minimum); put(sprintf("%s.peak%d.loglik", cs[[1]], k), p$ll)
    put(sprintf("%s.peak%d.b1", cs[[1]], k), p$b[1]); put(sprintf("%s.peak%d.b2", cs[[1]], k), p$b[2])
  }
}

# gretl: the profile's peaks on its own grid, then exact ML.
inp <- tempfile(fileext = ".inp")
gretl_case <- function(label, file, y, x, first) c(
  paste("open", normalizePath(file.path(dir, file)), "--quiet"),
  sprintf("series yy = log(%s)", y), sprintf("series xx = log(%s)", x), sprintf("smpl %d ;", first),
  "matrix Y = {yy}", "matrix X = {const, xx}", "scalar N = rows(Y)", "scalar prev2 = NA", "scalar prev = NA",
  "scalar k = 0",
  "loop i = 0..19989",
  "  scalar r = -0.999 + i/10000",
  "  matrix Ys = sqrt(1-r^2)*Y[1] | (Y[2:N] - r*Y[1:N-1])",
  "  matrix Xs = sqrt(1-r^2)*X[1,] | (X[2:N,] - r*X[1:N-1,])",
  "  matrix e = Ys - Xs*(Xs\\Ys)",
  "  scalar ll = -(N*(1+log(2*$pi)) - log(1-r^2) + N*log(e'e/N))/2",
  "  if ok(prev2) && prev > prev2 && prev > ll",
  "    k++",
  sprintf("    printf \"%s.gretl.gridpeak%%d.rho %%.4f\\n%s.gretl.gridpeak%%d.loglik %%.10g\\n\", k, r - 0.0001, k, prev",
          label, label),
  "  endif",
  "  scalar prev2 = prev",
  "  scalar prev = ll",
  "endloop",
  "arima 1 0 0 ; yy const xx --quiet",
  sprintf("printf \"%s.gretl.rho %%.12g\\n%s.gretl.loglik %%.12g\\n%s.gretl.b1 %%.12g\\n%s.gretl.b2 %%.12g\\n\", $coeff[2], $lnl, $coeff[1], $coeff[3]",
          label, label, label, label))
writeLines(c(gretl_case("LC", "usmacro.csv", "consumption", "dpi", 1),
             gretl_case("LGDP2", "usmacro.csv", "gdp", "dpi", 2),
             # gretl's optimiser stops on this short series from its own
             # start; from the lower peak it climbs to the higher one.
             gretl_case("GAS", "usgasg.csv", "PRICE", "NONDURABLE", 1)), inp)
txt <- readLines(inp)
at <- grep("^arima", txt)[3]
txt <- append(txt, c("matrix iv = {0, 0.87, 1}", "set initvals iv"), after = at - 1)
writeLines(txt, inp)
res <- system2("gretlcli", c("-b", inp), stdout = TRUE)
writeLines(sprintf("gretl.version,%s", sub("^gretl version ", "", grep("^gretl version", res, value = TRUE)[1])), out)
for (line in grep("^[A-Z0-9]+\\.gretl\\.", res, value = TRUE)) writeLines(sub(" ", ",", line), out)
close(out)
