# Reference values of the NLLS and ITERATE program goldens
# (tests/programs/nlls_*.prg, iterate_*.prg), least squares that NLLS and
# ITERATE must reproduce. Made with R 4.2.2 and AER 1.2-10 (Debian
# r-cran-aer 1.2-10-1):
#   Rscript make_nlls_reference.R > nlls_reference.txt
suppressMessages(library(AER))
out <- function(name, x) cat(name, sprintf("%.15g", x), "\n")

t <- 1:40
x1 <- cos(0.8 * t); x2 <- sin(0.5 * t) + 0.02 * t; e <- sin(t * t)
y <- 1 + 0.6 * x1 + 0.3 * x2 + 0.3 * e

# Fixed variances 1 + 0.1 t: weighted least squares.
v <- 1 + 0.1 * t
w <- lm(y ~ x1 + x2, weights = 1 / v)
out("wls_beta", coef(w)); out("wls_se", sqrt(diag(vcov(w))))
out("wls_rss", sum(resid(w)^2 / v)); out("wls_logl", as.numeric(logLik(w)))

# A Jacobian term: log y3 = c0 + c1 x1 + u fitted on the scale of y3, the
# log likelihood of y3 (that of the log less sum log y3).
y3 <- exp(0.5 + 0.3 * x1 + 0.2 * e)
j <- lm(log(y3) ~ x1)
out("jac_beta", coef(j)); out("jac_logl", as.numeric(logLik(j)) - sum(log(y3)))

# b1 + b2 = 1: restricted least squares, with the multiplier of the sum of
# squares, -2 [R (X'X)^-1 R']^-1 (R b - r), and s^2 on n - 3 degrees.
X <- cbind(1, x1, x2); R <- matrix(c(0, 1, 1), 1); r <- 1
XXi <- solve(crossprod(X)); b <- XXi %*% crossprod(X, y)
G <- XXi %*% t(R) %*% solve(R %*% XXi %*% t(R))
br <- b - G %*% (R %*% b - r)
lagrange <- -2 * solve(R %*% XXi %*% t(R)) %*% (R %*% b - r)
u <- y - X %*% br
s2 <- sum(u^2) / (40 - 3)
V <- s2 * (XXi - G %*% R %*% XXi)
out("rls_beta", br); out("rls_se", sqrt(diag(V))); out("rls_lagrange", lagrange); out("rls_rss", sum(u^2))

# Instrumental variables with the instruments 1, z1, z2; the J statistic
# u'Z(Z'Z)^-1 Z'u over s^2 = RSS / (n - 2).
z1 <- cos(1.9 * t); z2 <- sin(0.3 * t)
xe <- 0.5 + z1 + 0.5 * z2 + e
y2 <- 1 + 0.8 * xe + 0.5 * e + 0.2 * sin(0.9 * t)
iv <- ivreg(y2 ~ xe | z1 + z2)
out("iv_beta", coef(iv)); out("iv_se", sqrt(diag(vcov(iv))))
Z <- cbind(1, z1, z2); ui <- resid(iv)
zu <- crossprod(Z, ui)
out("iv_j", (t(zu) %*% solve(crossprod(Z)) %*% zu) / (sum(ui^2) / (40 - 2)))

# The moving-average equation of the ITERATE goldens: conditional sum of
# squares from zero presample residuals (arima's CSS; the exact minimiser
# comes from make_iterate_reference.py), least squares without the MA term
# and the Ljung-Box Q of the exact fit's residuals.
t <- 1:61
x <- cos(0.3 * t) + 0.05 * t; u <- sin(1.3 * t * t)
yy <- 2 + 0.5 * x + u + c(NA, 0.5 * u[-61])
a <- arima(yy[2:61], order = c(0, 0, 1), xreg = cbind(x = x[2:61]), method = "CSS")
out("css_arima", coef(a)[c("intercept", "x", "ma1")])
l <- lm(yy[2:61] ~ x[2:61])
out("ma_ols_beta", coef(l)); out("ma_ols_se", sqrt(diag(vcov(l))))
