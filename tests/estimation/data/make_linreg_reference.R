# Reference values of the LINREG program goldens (tests/programs/linreg_*.prg).
# Made with R 4.2.2, sandwich 3.0-2 and AER 1.2-10 (Debian r-cran-sandwich
# 3.0-2-1, r-cran-aer 1.2-10-1):
#   Rscript make_linreg_reference.R > linreg_reference.txt
suppressMessages({library(sandwich); library(AER)})
out <- function(name, x) cat(name, sprintf("%.17g", x), "\n")

# Least squares on 20 entries and its robust covariances.
t <- 1:20; x <- t; y <- 3 + 0.5 * t + sin(t)
m <- lm(y ~ x)
out("ols_beta", coef(m)); out("ols_se", sqrt(diag(vcov(m))))
out("ols_rss", sum(resid(m)^2)); out("ols_logl", as.numeric(logLik(m)))
out("hac_newey_west_2", sqrt(diag(NeweyWest(m, lag = 2, prewhite = FALSE, adjust = FALSE))))
out("hac_truncated_2", sqrt(diag(kernHAC(m, kernel = "Truncated", bw = 2, prewhite = FALSE, adjust = FALSE))))
out("hc0", sqrt(diag(vcovHC(m, type = "HC0"))))
out("cluster_5", sqrt(diag(vcovCL(m, cluster = floor((t - 1) / 5), type = "HC0", cadjust = FALSE))))
# The quadratic spectral window with LAGS=3.5 on entries 1..19 (bandwidth LAGS + 1).
m19 <- lm(y ~ x, subset = 1:19)
out("qs_3.5_first19", sqrt(diag(kernHAC(m19, kernel = "Quadratic Spectral", bw = 4.5, prewhite = FALSE, adjust = FALSE))))

# Weighted least squares with variances 1 + 0.1 t; R squared about the
# weighted mean.
v <- 1 + 0.1 * t
w <- lm(y ~ x, weights = 1 / v)
out("wls_beta", coef(w)); out("wls_se", sqrt(diag(vcov(w)))); out("wls_logl", as.numeric(logLik(w)))
out("wls_rsquared", summary(w)$r.squared)

# Instrumental variables on 30 entries, the Sargan J, and GMM with weights
# (sum z z' u^2)^-1 from the residuals of the previous pass.
t <- 1:30; z1 <- sin(1.7 * t) + 0.05 * t; z2 <- cos(0.6 * t); e <- cos(2.1 * t)
x <- 2 + z1 + 0.5 * z2 + e; y <- 1 + 0.8 * x + 0.7 * e + 0.3 * sin(0.9 * t)
iv <- ivreg(y ~ x | z1 + z2)
out("iv_beta", coef(iv)); out("iv_se", sqrt(diag(vcov(iv))))
out("iv_se_hc0", sqrt(diag(vcovHC(iv, type = "HC0"))))
Z <- cbind(1, z1, z2); X <- cbind(1, x); u <- resid(iv)
g <- t(Z) %*% u
out("iv_j", t(g) %*% solve(crossprod(Z)) %*% g / (sum(u^2) / (30 - 2)))
out("iv_j_signif", 1 - pchisq(t(g) %*% solve(crossprod(Z)) %*% g / (sum(u^2) / (30 - 2)), 1))
gmm <- function(passes) {
  W <- solve(crossprod(Z)); b <- NULL
  for (i in 0:passes) {
    if (i > 0) W <- solve(crossprod(Z * as.vector(y - X %*% b)))
    V <- solve(t(X) %*% Z %*% W %*% t(Z) %*% X)
    b <- V %*% t(X) %*% Z %*% W %*% t(Z) %*% y
  }
  g <- t(Z) %*% (y - X %*% b)
  list(b = b, se = sqrt(diag(V)), j = t(g) %*% W %*% g)
}
r <- gmm(3); out("gmm3_beta", r$b); out("gmm3_se", r$se); out("gmm3_j", r$j)
r <- gmm(1); out("gmm1_beta", r$b); out("gmm1_se", r$se)
# A given weight matrix: (X'Z W Z'X)^-1 as the covariance.
W <- matrix(c(1, 0.5, 0, 0.5, 2, 0, 0, 0, 1), 3)
V <- solve(t(X) %*% Z %*% W %*% t(Z) %*% X)
out("wmatrix_beta", V %*% t(X) %*% Z %*% W %*% t(Z) %*% y); out("wmatrix_se", sqrt(diag(V)))

# Quarterly dummies with a constant: D4 drops.
t <- 1:20; q <- (t - 1) %% 4 + 1; y <- 5 + sin(t) + 0.3 * q
d <- sapply(1:4, function(k) as.numeric(q == k))
dm <- lm(y ~ d[, 1] + d[, 2] + d[, 3] + d[, 4])
out("dummies_beta", coef(dm)[1:4]); out("dummies_se", sqrt(diag(vcov(dm))))
