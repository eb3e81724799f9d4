# Writes R's ldeaths (monthly UK deaths from lung diseases, 1974-1979) for
# the BOXJENK boundary golden, and R's airline-model fits of it and of its
# log to reference.csv at full precision. Both fits end with the two moving-
# average coefficients at -1, the edge of the invertible region.
# Run from tests/programs:  Rscript make_boxjenk_boundary_reference.R   (R 4.2.2)
dir <- "boxjenk_boundary.files"
write.csv(data.frame(LD = format(as.numeric(ldeaths), digits = 17, trim = TRUE)),
          file.path(dir, "ldeaths.csv"), row.names = FALSE, quote = FALSE)
out <- file(file.path(dir, "reference.csv"), "w")
writeLines("quantity,value", out)
writeLines(sprintf("R.version,%s", R.version.string), out)
put <- function(key, value) writeLines(sprintf("%s,%.17g", key, value), out)
fit <- function(label, f) {
  se <- sqrt(diag(f$var.coef))
  put(paste0(label, ".ma1"), coef(f)[["ma1"]]); put(paste0(label, ".sma1"), coef(f)[["sma1"]])
  put(paste0(label, ".se.ma1"), se[["ma1"]]); put(paste0(label, ".se.sma1"), se[["sma1"]])
  put(paste0(label, ".sigma2"), f$sigma2); put(paste0(label, ".loglik"), f$loglik); put(paste0(label, ".nobs"), f$nobs)
}
airline <- list(order = c(0, 1, 1), period = 12)
for (s in list(list("LD", ldeaths), list("logLD", log(ldeaths)))) {
  x <- s[[2]]
  # What a user of R types: the model of the levels, whose differenced
  # states get a diffuse prior.
  fit(paste0(s[[1]], ".levels"), arima(x, c(0, 1, 1), seasonal = airline))
  # The likelihood BOXJENK maximises: the (0,0,1)(0,0,1) model of the
  # differenced series without a mean, exact over its 59 entries.
  dx <- diff(diff(x, 12))
  pre <- list(order = c(0, 0, 1), period = 12)
  fit(paste0(s[[1]], ".differenced"), arima(dx, c(0, 0, 1), seasonal = pre, include.mean = FALSE))
  fit(paste0(s[[1]], ".differenced.tight"),
      arima(dx, c(0, 0, 1), seasonal = pre, include.mean = FALSE, method = "ML", optim.control = list(reltol = 1e-15)))
  # The likelihood on the edge itself.
  f <- arima(dx, c(0, 0, 1), seasonal = pre, include.mean = FALSE, fixed = c(-1, -1), transform.pars = FALSE)
  put(paste0(s[[1]], ".edge.loglik"), f$loglik); put(paste0(s[[1]], ".edge.sigma2"), f$sigma2)
}
# An AR coefficient beside a moving average held on the boundary: its
# standard error with the moving average fixed there.
dx <- diff(diff(ldeaths, 12))
f <- arima(dx, c(1, 0, 1), include.mean = FALSE, fixed = c(NA, -1), transform.pars = FALSE)
put("LD.arma.ar1", coef(f)[["ar1"]]); put("LD.arma.se.ar1", sqrt(f$var.coef[1, 1]))
put("LD.arma.loglik", f$loglik); put("LD.arma.nobs", f$nobs)
# A factor of two coefficients with one root on the circle.
f <- arima(dx, c(0, 0, 2), include.mean = FALSE, method = "ML", optim.control = list(reltol = 1e-15))
put("LD.ma2edge.ma1", coef(f)[["ma1"]]); put("LD.ma2edge.ma2", coef(f)[["ma2"]]); put("LD.ma2edge.loglik", f$loglik)
# An invertible fit whose standard errors are meaningful: MA(2) of the
# seasonal differences.
f <- arima(diff(ldeaths, 12), c(0, 0, 2), include.mean = FALSE, method = "ML", optim.control = list(reltol = 1e-15))
se <- sqrt(diag(f$var.coef))
put("LD.ma2.ma1", coef(f)[["ma1"]]); put("LD.ma2.ma2", coef(f)[["ma2"]])
put("LD.ma2.se.ma1", se[["ma1"]]); put("LD.ma2.se.ma2", se[["ma2"]])
put("LD.ma2.loglik", f$loglik); put("LD.ma2.nobs", f$nobs)
close(out)
