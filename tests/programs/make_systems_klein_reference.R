# Data and SUR reference values of systems_klein.prg: system instrumental
# variables with equation-wise instruments (MASK) on Klein's model I
# (systemfit's KleinI), 1921-1941. R 4.2.2, systemfit 1.1-28:
#   cd tests/programs && Rscript make_systems_klein_reference.R
# writes systems_klein.files/klein.csv (the series the golden reads) and
# systems_klein.files/sur_*.csv, columns B (coefficients: consumption
# CONSTANT P P{1} W, investment CONSTANT P P{1} K{1}, private wages
# CONSTANT X X{1} TREND), SE, and S: the criterion g'Vg repeated, or
# for the exactly identified fit systemfit's standard errors. The NLSYSTEM
# reference comes from make_systems_klein_reference.py (same data).
#
# Instruments CONSTANT G TX WG TREND K{1} P{1} X{1}; the mask keeps the
# moment conditions u_i z_l of the instruments equation i takes. As
# functions of the coefficients their sums are g(b) = g0 - A b. SUR's
# default two passes with a mask:
#   pass 0  V0 = inverse of (I (x) Z'Z) restricted to the moments kept:
#           each equation's 2SLS on its own instruments;
#   pass 1  V = inverse of S, S = sum_t m_t m_t' for the moment rows
#           m_t = (u_i,t z_l,t) at the pass-0 residuals (not divided);
#           b = (A'VA)^-1 A'V g0, covariance (A'VA)^-1, criterion g'Vg.
# systemfit's 3SLS (method3sls = "GMM", noDfCor) weights the same moments
# by the inverse of (Sigma (x) Z'Z) restricted, Sigma the 2SLS residual
# covariance over T: the homoskedastic form. With every equation exactly
# identified the weights do not move the coefficients, only the covariance.
suppressMessages(library(systemfit))
dir <- "systems_klein.files"
dir.create(dir, showWarnings = FALSE)
data(KleinI, package = "systemfit")
series <- c("year", "consump", "corpProf", "privWage", "invest", "capitalLag", "gnp", "govWage", "govExp",
            "taxes", "wages", "trend")
write.csv(KleinI[, series], file.path(dir, "klein.csv"), row.names = FALSE, quote = FALSE)

k <- KleinI[-1, ]  # 1921-1941: the lags exist
T <- nrow(k)
Z <- cbind(1, k$govExp, k$taxes, k$govWage, k$trend, k$capitalLag, k$corpProfLag, k$gnpLag)
y <- list(k$consump, k$invest, k$privWage)
X <- list(cbind(1, k$corpProf, k$corpProfLag, k$wages), cbind(1, k$corpProf, k$corpProfLag, k$capitalLag),
          cbind(1, k$gnp, k$gnpLag, k$trend))
neq <- 3; kk <- 4; m <- ncol(Z)
out <- function(file, b, se, s) {
  d <- data.frame(B = b, SE = se, S = s)
  text <- sapply(d, function(column) sprintf("%.17g", column))
  writeLines(c("B,SE,S", apply(text, 1, paste, collapse = ",")), file.path(dir, file))
}

setup <- function(keep) {  # keep: m x neq
  r <- which(keep != 0, arr.ind = TRUE)[, c(2, 1)]
  r <- r[order(r[, 1], r[, 2]), , drop = FALSE]
  d <- nrow(r)
  A <- matrix(0, d, neq * kk); g0 <- numeric(d)
  for (q in 1:d) {
    i <- r[q, 1]; l <- r[q, 2]
    A[q, (i - 1) * kk + 1:kk] <- crossprod(Z[, l], X[[i]])
    g0[q] <- sum(Z[, l] * y[[i]])
  }
  list(r = r, d = d, A = A, g0 = g0, keep = keep)
}
# The weights are inverses of moment covariances K that are close to
# singular here (Z'Z alone has a condition number near 2e8), so the fits
# whiten by K's Cholesky factor and solve by QR instead of forming K^-1.
kron_cov <- function(s, sigma) {  # (sigma (x) Z'Z) restricted
  ZZ <- crossprod(Z)
  outer(1:s$d, 1:s$d, Vectorize(function(a, c) sigma[s$r[a, 1], s$r[c, 1]] * ZZ[s$r[a, 2], s$r[c, 2]]))
}
fit_k <- function(s, K) {  # b = (A'K^-1 A)^-1 A'K^-1 g0, its inverse matrix and g'K^-1 g
  U <- chol(K)
  q <- qr(backsolve(U, s$A, transpose = TRUE))
  stopifnot(q$rank == ncol(s$A), q$pivot == seq_len(ncol(s$A)))
  h <- backsolve(U, s$g0, transpose = TRUE)
  list(b = qr.coef(q, h), P = chol2inv(qr.R(q)), f = sum(qr.resid(q, h)^2))
}
resid <- function(b) sapply(1:neq, function(i) y[[i]] - X[[i]] %*% b[(i - 1) * kk + 1:kk])
two_step <- function(s) {
  first <- fit_k(s, kron_cov(s, diag(neq)))
  u <- resid(first$b)
  M <- sapply(1:s$d, function(q) u[, s$r[q, 1]] * Z[, s$r[q, 2]])
  f <- fit_k(s, crossprod(M))
  list(b = f$b, se = sqrt(diag(f$P)), f = f$f, first = first)
}
# systemfit's 3SLS on the instruments the mask gives each equation.
wide <- data.frame(C = k$consump, I = k$invest, WP = k$privWage, P = k$corpProf, PL = k$corpProfLag,
                   W = k$wages, KL = k$capitalLag, X = k$gnp, XL = k$gnpLag, TR = k$trend, G = k$govExp,
                   TX = k$taxes, WG = k$govWage)
zname <- c("1", "G", "TX", "WG", "TR", "KL", "PL", "XL")
eqs <- list(C = C ~ P + PL + W, I = I ~ P + PL + KL, WP = WP ~ X + XL + TR)
inst_of <- function(keep) lapply(1:neq, function(i) as.formula(paste("~", paste(zname[-1][keep[-1, i] != 0],
                                                                                 collapse = " + "))))
systemfit_3sls <- function(s) {
  sf <- systemfit(eqs, method = "3SLS", inst = inst_of(s$keep), data = wide, methodResidCov = "noDfCor",
                  method3sls = "GMM")
  S2 <- crossprod(resid(fit_k(s, kron_cov(s, diag(neq)))$b)) / T
  hand <- fit_k(s, kron_cov(s, S2))
  stopifnot(max(abs(coef(sf) - hand$b) / abs(hand$b)) < 1e-8,
            max(abs(vcov(sf) - hand$P) / sqrt(diag(hand$P) %o% diag(hand$P))) < 1e-8)
  sf
}

# Over-identified: consumption leaves out TREND, investment WG and TREND,
# private wages K{1} and P{1}.
over <- matrix(1, m, neq); over[5, 1] <- 0; over[c(4, 5), 2] <- 0; over[c(6, 7), 3] <- 0
so <- setup(over)
to <- two_step(so)
out("sur_mask_gmm.csv", to$b, to$se, to$f)
sf <- systemfit_3sls(so)
out("sur_mask_3sls.csv", coef(sf), sqrt(diag(vcov(sf))), 0)
cat("over-identified: coefficients / systemfit - 1", range(to$b / coef(sf) - 1),
    "\n  standard errors / systemfit - 1", range(to$se / sqrt(diag(vcov(sf))) - 1), "\n")

# Exactly identified: each equation takes CONSTANT and three instruments.
exact <- matrix(0, m, neq)
exact[c(1, 2, 7, 4), 1] <- 1; exact[c(1, 2, 7, 6), 2] <- 1; exact[c(1, 2, 8, 5), 3] <- 1
se <- setup(exact)
te <- two_step(se)
sf <- systemfit_3sls(se)
iv <- unlist(lapply(1:neq, function(i) {
  Zi <- Z[, exact[, i] != 0]
  solve(crossprod(Zi, X[[i]]), crossprod(Zi, y[[i]]))
}))
stopifnot(max(abs(te$b / iv - 1)) < 1e-9)
out("sur_exact_gmm.csv", te$b, te$se, sqrt(diag(vcov(sf))))
cat("exactly identified: coefficients / systemfit - 1", range(te$b / coef(sf) - 1),
    "\n  standard errors / systemfit - 1", range(te$se / sqrt(diag(vcov(sf))) - 1), "\n")
