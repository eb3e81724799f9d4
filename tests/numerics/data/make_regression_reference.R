# Reference values for the regression-numerics tests (rows, robust covariance,
# systems, kernel smoothing). Made with Debian's r-base-core 4.2.2
# (R 4.2.2 Patched 2022-11-10 r83330), r-cran-sandwich 3.0-2 and
# r-cran-systemfit 1.1-28. Run from this folder:
#   Rscript make_regression_reference.R
# Output: regression_reference.txt, blocks of
#   name rows cols
#   values in column-major order, one per line (%.17g)
suppressMessages({
  library(sandwich)
  library(systemfit)
})
out <- file("regression_reference.txt", "w")
writeLines(paste("# made by make_regression_reference.R with", R.version.string,
                 "sandwich", format(packageVersion("sandwich")),
                 "systemfit", format(packageVersion("systemfit"))), out)
put <- function(name, m) {
  m <- as.matrix(m)
  writeLines(sprintf("%s %d %d", name, nrow(m), ncol(m)), out)
  writeLines(sprintf("%.17g", as.vector(m)), out)
}
se <- function(v) sqrt(diag(v))

# Weighted least squares with a variance series: weights = 1/v.
t <- 1:20
x1 <- cos(0.4 * t) + t / 10
x2 <- (t %% 5) - 2
v <- 0.5 + (t %% 3)
y <- 2 - 0.7 * x1 + 0.3 * x2 + sin(1.7 * t) * sqrt(v)
fit <- lm(y ~ x1 + x2, weights = 1 / v)
put("wls_x", cbind(x1, x2))
put("wls_y", y)
put("wls_v", v)
put("wls_coef", coef(fit))
put("wls_unscaled", summary(fit)$cov.unscaled)
put("wls_rss", sum(residuals(fit)^2 / v))

# HAC and cluster covariances of an OLS fit (no prewhitening, no df adjustment).
t <- 1:30
x <- t %% 7 + 0.1 * t
y <- 1 + 0.5 * x + sin(1.3 * t) + 0.5 * sin(0.7 * t)
ols <- lm(y ~ x)
put("hac_x", x)
put("hac_y", y)
put("hac_se_whi", se(vcovHC(ols, type = "HC0")))
put("hac_se_hc1", se(vcovHC(ols, type = "HC1")))
put("hac_se_hc2", se(vcovHC(ols, type = "HC2")))
put("hac_se_bar3", se(NeweyWest(ols, lag = 3, prewhite = FALSE, adjust = FALSE)))
put("hac_se_par3", se(kernHAC(ols, kernel = "Parzen", bw = 4, prewhite = FALSE, adjust = FALSE)))
put("hac_se_qua3", se(kernHAC(ols, kernel = "Quadratic Spectral", bw = 4, prewhite = FALSE, adjust = FALSE)))
put("hac_se_fla3", se(kernHAC(ols, kernel = "Truncated", bw = 3, prewhite = FALSE, adjust = FALSE)))
put("hac_se_clu", se(vcovCL(ols, cluster = ceiling(t / 6), type = "HC0", cadjust = FALSE)))

# SUR on Kmenta, residual covariance from the OLS residuals divided by T.
data("Kmenta")
sur <- systemfit(list(demand = consump ~ price + income, supply = consump ~ price + farmPrice),
                 method = "SUR", data = Kmenta, methodResidCov = "noDfCor")
put("kmenta_data", as.matrix(Kmenta[, c("consump", "price", "income", "farmPrice")]))
put("kmenta_coef", coef(sur))
put("kmenta_se", sqrt(diag(vcov(sur))))

# Local linear fit with tricube weights over the nearest half of the points.
x <- c(0.5, 1.2, 2.0, 2.9, 3.1, 4.4, 5.0, 6.3, 7.1, 8.8, 9.5, 10.4)
y <- sin(x) + 0.1 * x^2
lo <- loess(y ~ x, span = 0.5, degree = 1, family = "gaussian", surface = "direct")
put("loess_x", x)
put("loess_y", y)
put("loess_fit", predict(lo, data.frame(x = c(1, 3, 5.5, 8, 10))))
close(out)
