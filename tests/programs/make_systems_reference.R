# Data and reference values of the goldens systems_vcv, systems_sur and
# systems_nlsystem (R 4.2.2, plm 2.6, systemfit 1.1-28):
#   cd tests/programs && Rscript make_systems_reference.R
# writes grunfeld_wide.csv (plm's Grunfeld, one row per year: YEAR, then
# I1 F1 C1 ... I10 F10 C10) into each golden's companion folder and prints
# the values the goldens check.
suppressMessages({ library(plm); library(systemfit) })
options(digits = 15)
data(Grunfeld, package = "plm")
years <- 1935:1954
wide <- data.frame(YEAR = years)
for (f in 1:10) {
  g <- Grunfeld[Grunfeld$firm == f, ]
  wide[[paste0("I", f)]] <- g$inv
  wide[[paste0("F", f)]] <- g$value
  wide[[paste0("C", f)]] <- g$capital
}
for (d in c("systems_vcv.files", "systems_sur.files", "systems_nlsystem.files")) {
  dir.create(d, showWarnings = FALSE)
  write.csv(wide, file.path(d, "grunfeld_wide.csv"), row.names = FALSE, quote = FALSE)
}
p <- function(...) cat(sprintf("%-28s", paste(...)), "\n")
show <- function(label, x) cat(label, sprintf("%.17g", x), "\n")
w <- wide
T <- nrow(w)

# VCV: raw moments / T, centred moments / T, log determinants.
X <- cbind(w$I3, w$F3, w$C3)
M <- crossprod(X) / T
show("VCV M(2,1)", M[2, 1]); show("VCV logdet", log(det(M)))
Xc <- scale(X, scale = FALSE)
show("VCV CEN M(2,1)", (crossprod(Xc) / T)[2, 1]); show("VCV CEN mean F3", mean(w$F3))

# RATIO: restricted (without C) against unrestricted residuals.
rg1 <- resid(lm(I3 ~ F3, w)); rw1 <- resid(lm(I8 ~ F8, w))
rg2 <- resid(lm(I3 ~ F3 + C3, w)); rw2 <- resid(lm(I8 ~ F8 + C8, w))
d1 <- log(det(crossprod(cbind(rg1, rw1)) / T)); d2 <- log(det(crossprod(cbind(rg2, rw2)) / T))
stat <- abs(d1 - d2) * (T - 3)
show("RATIO d1 d2", c(d1, d2)); show("RATIO stat", stat); show("RATIO signif", pchisq(stat, 2, lower.tail = FALSE))

# SUR: two-step, iterated, restricted, 3SLS.
eqs <- list(GE = I3 ~ F3 + C3, WH = I8 ~ F8 + C8)
sur <- systemfit(eqs, method = "SUR", data = w, methodResidCov = "noDfCor")
show("SUR beta", coef(sur)); show("SUR se", sqrt(diag(vcov(sur))))
S <- crossprod(as.matrix(residuals(sur))) / T  # at the final coefficients
show("SUR sigma(2,1)", S[2, 1]); show("SUR logL", logLik(sur))
it <- systemfit(eqs, method = "SUR", data = w, methodResidCov = "noDfCor", maxiter = 1000, tol = 1e-12)
show("SUR iterated beta", coef(it)); show("SUR iterated logL", logLik(it))
# Common coefficients on F and C: columns (const GE, F, C, const WH).
R <- matrix(0, 2, 6); R[1, 2] <- 1; R[1, 5] <- -1; R[2, 3] <- 1; R[2, 6] <- -1
rs <- systemfit(eqs, method = "SUR", data = w, methodResidCov = "noDfCor", restrict.matrix = R)
show("SUR common beta", coef(rs))
# 3SLS over 1936-1954 with instruments CONSTANT C3 C8 F3{1} F8{1}.
w$F3L <- c(NA, head(w$F3, -1)); w$F8L <- c(NA, head(w$F8, -1))
w1 <- w[-1, ]
tsls <- systemfit(eqs, method = "3SLS", inst = ~ C3 + C8 + F3L + F8L, data = w1, methodResidCov = "noDfCor",
                  method3sls = "GLS")
show("3SLS beta", coef(tsls)); show("3SLS se", sqrt(diag(vcov(tsls))))

# One equation: OLS standard errors scaled to divisor T.
o <- lm(I3 ~ F3 + C3, w)
show("OLS se * sqrt(17/20)", sqrt(diag(vcov(o))) * sqrt(17 / 20))

# CVMODEL: a recursive factor of SIG (closed form: the LDL' factor) and an
# overidentified B model with unit structural variances, by optim.
SIG <- matrix(c(4, 1.2, 0.8, 1.2, 3, 0.6, 0.8, 0.6, 2), 3)
L <- t(chol(SIG)); Lu <- L %*% diag(1 / diag(L))
show("CVMODEL A = inverse of unit-lower L", solve(Lu)[c(2, 3, 6)])
Tn <- 100
nll <- function(p) {
  B <- matrix(c(p[1], p[2], 0, 0, p[3], p[4], 0, 0, p[5]), 3)
  V <- B %*% t(B)
  Tn / 2 * (3 * log(2 * pi) + log(det(V)) + sum(diag(solve(V, SIG))))
}
fit <- optim(c(1, 0, 1, 0, 1), nll, method = "BFGS", control = list(reltol = 1e-15, maxit = 10000))
show("CVMODEL B", fit$par); show("CVMODEL B logL", -fit$value)
Lunr <- -Tn / 2 * (3 * log(2 * pi) + log(det(SIG)) + 3)
show("CVMODEL B LR, signif", c(2 * (Lunr + fit$value), pchisq(2 * (Lunr + fit$value), 1, lower.tail = FALSE)))

# NLSYSTEM(INSTRUMENTS): iterated 3SLS, and its J statistic (n u'(S^-1 (x) P_Z)u
# at the final residual covariance, as systemfit's weights are).
it3 <- systemfit(eqs, method = "3SLS", inst = ~ C3 + C8 + F3L + F8L, data = w1, methodResidCov = "noDfCor",
                 method3sls = "GLS", maxiter = 1000, tol = 1e-12)
show("iterated 3SLS beta", coef(it3)); show("iterated 3SLS se", sqrt(diag(vcov(it3))))

# System GMM with the weights from the moments' own cross product (no
# dependence of u on z assumed), iterated to convergence.
y <- c(w1$I3, w1$I8); T1 <- nrow(w1)
Z <- cbind(1, w1$C3, w1$C8, w1$F3L, w1$F8L)
X <- rbind(cbind(1, w1$F3, w1$C3, 0, 0, 0), cbind(0, 0, 0, 1, w1$F8, w1$C8))
ZX <- rbind(crossprod(Z, X[1:T1, ]), crossprod(Z, X[T1 + 1:T1, ]))
Zy <- c(crossprod(Z, w1$I3), crossprod(Z, w1$I8))
b <- coef(tsls)
for (k in 1:1000) {
  u <- y - X %*% b
  M <- cbind(Z * u[1:T1], Z * u[T1 + 1:T1])
  Wg <- solve(crossprod(M))
  bn <- solve(t(ZX) %*% Wg %*% ZX, t(ZX) %*% Wg %*% Zy)
  if (max(abs(bn - b)) < 1e-13) { b <- bn; break }
  b <- bn
}
show("GMM beta", b)
