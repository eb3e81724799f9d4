# Reference values of the goldens of the coefficient tests, the restrictions,
# CMOM, MCOV, STWISE, RLS, RREG, SWEEP and AR1 (tests/programs/{exclude,test,
# summarize,restrict,mrestrict,cmom,mcov,stwise,rls,rreg,sweep,ar1}_*.prg).
# Made with R 4.2.2, car 3.1-1, sandwich 3.0-2, strucchange 1.5-3 and
# quantreg 5.94 (Debian r-cran-car 3.1-1-1, r-cran-sandwich 3.0-2-1,
# r-cran-strucchange 1.5-3-1, r-cran-quantreg 5.94-1):
#   Rscript make_linfamily_reference.R > linfamily_reference.txt
suppressMessages({library(car); library(sandwich); library(strucchange); library(quantreg)})
out <- function(name, x) cat(name, sprintf("%.17g", x), "\n")

# The data of every program: T = 1..40.
T <- 1:40
X1 <- sin(0.7 * T) + 0.05 * T; X2 <- cos(1.3 * T); X3 <- cos(2.9 * T); X4 <- 0.5 * sin(1.1 * T)
E <- sin(T * T)
U <- numeric(40); U[1] <- E[1]; for (t in 2:40) U[t] <- 0.6 * U[t - 1] + E[t]
Y <- 2 + 1.5 * X1 - 0.8 * X2 + U
X <- cbind(1, X1, X2)
fit <- lm(Y ~ X1 + X2)
b <- coef(fit); V <- vcov(fit)

# EXCLUDE X2: its t, F(1,37) and the levels of F and of chi-squared(1).
s <- summary(fit)$coefficients
out("exclude_t", s[3, 3]); out("exclude_signif", s[3, 4]); out("exclude_chi_signif", 1 - pchisq(s[3, 3]^2, 1))
# TEST X1 = 1.4, X2 = -0.6: F, chi-squared, and chi-squared with HC0.
h <- c("X1=1.4", "X2=-0.6")
lh <- linearHypothesis(fit, h); out("test_f", lh$F[2]); out("test_f_signif", lh[2, "Pr(>F)"])
lc <- linearHypothesis(fit, h, test = "Chisq"); out("test_chi", lc$Chisq[2]); out("test_chi_signif", lc[2, "Pr(>Chisq)"])
out("test_chi_hc0", linearHypothesis(fit, h, test = "Chisq", vcov. = vcovHC(fit, "HC0"))$Chisq[2])
# TEST with values for X2 only: the t of X2 = -0.6.
out("test_x2_t", (b[3] + 0.6) / sqrt(V[3, 3]))
# SUMMARIZE X1 X2, and X1 / X2 by the delta method.
w <- c(0, 1, 1); out("sum_value", sum(w * b)); out("sum_se", sqrt(t(w) %*% V %*% w))
out("sum_t", sum(w * b) / sqrt(t(w) %*% V %*% w))
d <- deltaMethod(fit, "X1/X2"); out("delta_value", d$Estimate); out("delta_se", d$SE)

# RESTRICT X1 + 2 X2 = 0, and the restricted regression Y ~ I(X2 - 2 X1).
dd <- b[2] + 2 * b[3]; vd <- V[2, 2] + 4 * V[3, 3] + 4 * V[2, 3]
out("restrict_t", dd / sqrt(vd)); out("restrict_signif", 2 * pt(-abs(dd / sqrt(vd)), 37))
r <- lm(Y ~ I(X2 - 2 * X1))
rb <- c(coef(r)[1], -2 * coef(r)[2], coef(r)[2])
R <- c(0, 1, 2); XXi <- solve(crossprod(X)); VR <- XXi %*% R
rV <- XXi - VR %*% t(VR) / as.numeric(t(R) %*% VR)
rs2 <- sum(resid(r)^2) / 38
out("restricted_beta", rb); out("restricted_se", sqrt(diag(rV) * rs2))
out("restricted_rss", sum(resid(r)^2)); out("restricted_rsquared", summary(r)$r.squared)
# Two restrictions X1 = 1.4 and X1 = 1.4: rank 1, the test of X1 = 1.4.
out("twice_f", (b[2] - 1.4)^2 / V[2, 2])

# CMOM of CONSTANT X1 X2 Y; the correlations; the means.
M <- crossprod(cbind(1, X1, X2, Y)); out("cmom_21", M[2, 1]); out("cmom_44", M[4, 4]); out("cmom_32", M[3, 2])
out("cor_42", cor(Y, X1)); out("cor_32", cor(X2, X1)); out("meanv", colMeans(cbind(1, X1, X2, Y)))
# The centred sums (n times the covariances).
out("centred_44", 39 * var(Y)); out("centred_42", 39 * cov(Y, X1))
# Cross products of CONSTANT X1 with X2 X4 (ZXMATRIX).
out("zx", crossprod(cbind(1, X1), cbind(X2, X4)))
# MCOV: n x meatHAC with the Bartlett weights of 2 lags, and without lags.
mh <- meatHAC(fit, weights = c(1, 2/3, 1/3), prewhite = FALSE, adjust = FALSE) * 40
out("mcov_11", mh[1, 1]); out("mcov_21", mh[2, 1]); out("mcov_33", mh[3, 3])
out("mcov_hc_22", (meat(fit, adjust = FALSE) * 40)[2, 2])
# MCOV(NOSQUARE): the sum of e x x'.
ex <- t(X) %*% (X * resid(fit)); out("nosquare_22", ex[2, 2]); out("nosquare_33", ex[3, 3])

# STWISE: the significance of X4 in the full fit, then of X3 without X4.
full <- summary(lm(Y ~ X1 + X2 + X3 + X4))$coefficients; out("stwise_x4", full[5, 4])
f3 <- summary(lm(Y ~ X1 + X2 + X3))$coefficients; out("stwise_x3", f3[4, 4])

# RLS: recursive residuals, their sum, the fit on entries 1..20, the fit on
# entries 1..10 (the initial stretch with CON=10) and the full fit.
rr <- recresid(fit)
out("rls_r4", rr[1]); out("rls_r40", rr[37]); out("rls_cusum40", sum(rr)); out("rls_rss", sum(rr^2))
out("rls_cusum_squares20", sum(rr[1:17]^2))
out("rls_b20", coef(lm(Y ~ X1 + X2, subset = 1:20)))
f20 <- summary(lm(Y ~ X1 + X2, subset = 1:20)); out("rls_se20", f20$coefficients[, 2]); out("rls_sigma20", f20$sigma)
f10 <- lm(Y ~ X1 + X2, subset = 1:10); out("rls_r10_initial", resid(f10)[10])
out("ols_rss", sum(resid(fit)^2)); out("ols_se", sqrt(diag(V)))

# RREG on stackloss: least absolute deviations and the 0.25 quantile, with
# the covariance scale q (1 - q) / f^2, f the Gaussian kernel density of
# the residuals at their q fractile (type 7) with the bandwidth
# 0.5 (q75 - q25) N^(-1/3), over the residuals without the 4 that are 0 by
# construction (the fit's basic observations; at the 0.25 quantile 4 more
# are 0 by ties and stay).
d <- stackloss
Xs <- cbind(1, as.matrix(d[, 1:3])); ys <- d$stack.loss
rq_reference <- function(tau) {
  f <- rq(stack.loss ~ Air.Flow + Water.Temp + Acid.Conc., data = d, tau = tau, method = "br")
  r <- ys - Xs %*% coef(f)
  zero <- order(abs(r))[1:ncol(Xs)]
  stopifnot(all(abs(r[zero]) < 1e-10))
  rr <- r[-zero]; N <- length(rr)
  q <- quantile(rr, c(.01, .25, .75, .99), type = 7)
  h <- if (q[3] > q[2]) 0.5 * (q[3] - q[2]) * N^(-1/3) else 0.03125 * (q[4] - q[1]) * N^(-1/3)
  fh <- mean(dnorm((rr - quantile(rr, tau, type = 7)) / h)) / h
  list(beta = coef(f), value = sum(ifelse(r < 0, (tau - 1) * r, tau * r)), h = unname(h),
       se = sqrt(diag(tau * (1 - tau) / fh^2 * solve(crossprod(Xs)))))
}
l <- rq_reference(0.5)
out("lad_beta", l$beta); out("lad_funcval", 2 * l$value); out("lad_bandwidth", l$h); out("lad_se", l$se)
q25 <- rq_reference(0.25); out("q25_beta", q25$beta); out("q25_funcval", q25$value); out("q25_se", q25$se)

# SWEEP of Y and X4 on CONSTANT X1 X2: coefficients by target, Sigma = S/T,
# the log likelihood and the standard errors of Sigma (x) (X'X)^-1.
mv <- lm(cbind(Y, X4) ~ X1 + X2)
Sg <- crossprod(resid(mv)) / 40
out("sweep_beta", as.vector(coef(mv))); out("sweep_sigma", Sg[lower.tri(Sg, diag = TRUE)])
out("sweep_logl", -20 * log(det(Sg)) - 20 * 2 * 2.8378770664093453)
out("sweep_se", sqrt(diag(kronecker(Sg, solve(crossprod(X))))))
# Groups T <= 20 and T > 20 with equal weights, each with its own Sigma.
g <- T > 20; bsum <- 0; ll <- 0; cv <- 0
for (G in c(FALSE, TRUE)) {
  fg <- lm(cbind(Y, X4) ~ X1 + X2, subset = (g == G)); n <- sum(g == G)
  S <- crossprod(resid(fg)); Xg <- X[g == G, ]
  bsum <- bsum + as.vector(coef(fg)) / 2
  cv <- cv + kronecker(S, solve(crossprod(Xg))) / n
  ll <- ll - n / 2 * log(det(S)) - (2.8378770664093453 - log(n)) * n * 2 / 2
}
out("sweep_groups_beta", bsum); out("sweep_groups_se", sqrt(diag(cv / 4))); out("sweep_groups_logl", ll)

# AR1. The fit at rho, without the first entry or with it scaled.
fitrho <- function(rho, full, keep = rep(TRUE, 40)) {
  idx <- which(keep); ys <- NULL; xs <- NULL
  for (j in seq_along(idx)) {
    t <- idx[j]
    if (j == 1) {
      if (full) { s <- sqrt(1 - rho^2); ys <- c(ys, s * Y[t]); xs <- rbind(xs, s * X[t, ]) }
      next
    }
    k <- t - idx[j - 1]; s <- if (k > 1) sqrt((1 - rho^2) / (1 - rho^(2 * k))) else 1
    ys <- c(ys, (Y[t] - rho^k * Y[t - k]) * s); xs <- rbind(xs, (X[t, ] - rho^k * X[t - k, ]) * s)
  }
  bb <- solve(crossprod(xs), crossprod(xs, ys)); list(b = as.vector(bb), S = sum((ys - xs %*% bb)^2))
}
a <- arima(Y, order = c(1, 0, 0), xreg = cbind(X1, X2), method = "ML", optim.control = list(reltol = 1e-14))
out("ar1_ml_rho", coef(a)[1]); out("ar1_ml_beta", coef(a)[2:4]); out("ar1_ml_logl", a$loglik)
rho <- 0; prev <- 1000
while (abs(rho - prev) > 1e-13) {
  prev <- rho; f <- fitrho(rho, FALSE); u <- as.vector(Y - X %*% f$b); rho <- sum(u[-1] * u[-40]) / sum(u[-40]^2)
}
f <- fitrho(rho, FALSE); u <- as.vector(Y - X %*% f$b)
Xa <- cbind(X[-1, ] - rho * X[-40, ], u[-40]); s2 <- f$S / 35
out("ar1_cor_rho", rho); out("ar1_cor_beta", f$b); out("ar1_cor_rho_se", sqrt(solve(crossprod(Xa))[4, 4] * s2))
out("ar1_cor_se", sqrt(diag(solve(crossprod(X[-1, ] - rho * X[-40, ]))) * s2))
out("ar1_pw_rho", optimize(function(r) fitrho(r, TRUE)$S, c(-0.9999, 0.9999), tol = 1e-12)$minimum)
out("ar1_fixed_beta", fitrho(0.5, FALSE)$b)
# Y(20) missing: the search over the fits that bridge the gap.
keep <- T != 20
out("ar1_gap_rho", optimize(function(r) fitrho(r, FALSE, keep)$S, c(-0.9999, 0.9999), tol = 1e-12)$minimum)
# AR1 on a panel of 4 individuals of 10 entries: the first entry of each is
# dropped. One rho per individual from the residuals of the fit at rho = 0
# (which leaves the first entries out too), or one common rho by the search.
ind <- (T - 1) %/% 10
panelfit <- function(rhos) {
  keep <- c(FALSE, diff(ind) == 0); r <- rhos[ind + 1]
  ys <- (Y - c(0, Y[-40]) * r)[keep]; xs <- (X - rbind(0, X[-40, ]) * r)[keep, ]
  bb <- solve(crossprod(xs), crossprod(xs, ys)); list(b = as.vector(bb), S = sum((ys - xs %*% bb)^2))
}
u <- as.vector(Y - X %*% panelfit(rep(0, 4))$b); pairs <- which(c(FALSE, diff(ind) == 0))
rhos <- sapply(0:3, function(i) { p <- pairs[ind[pairs] == i]; sum(u[p] * u[p - 1]) / sum(u[p - 1]^2) })
out("panel_rhos", rhos); out("panel_beta", panelfit(rhos)$b)
out("panel_common_rho", optimize(function(r) panelfit(rep(r, 4))$S, c(-0.9999, 0.9999), tol = 1e-12)$minimum)
# The square of a negative coefficient by the delta method (SUMMARIZE
# %BETA(3)**2, tests/programs/ddd_powers.prg): Y with white errors sin(T^2).
Yw <- 2 + 1.5 * X1 - 0.8 * X2 + E
fw <- lm(Yw ~ X1 + X2)
out("square_b3", coef(fw)[3]^2); out("square_se", 2 * abs(coef(fw)[3]) * sqrt(vcov(fw)[3, 3]))
