# Reference values of systems_options.prg: system instrumental variables
# with MASK, CENTER, ZUMEAN and the J tests of SUR and NLSYSTEM, on the
# firms 3 (GE) and 8 (Westinghouse) of plm's Grunfeld data (the copy that
# make_systems_reference.R writes), 1936-1954, instruments CONSTANT C3 C8
# F3{1} F8{1}. R 4.2.2, systemfit 1.1-28, MASS:
#   cd tests/programs && Rscript make_systems_options_reference.R
# writes systems_options.files/*.csv, columns B (coefficients: GE constant,
# F3, C3, WH constant, F8, C8), SE, and a scalar S (J, criterion or
# significance) repeated.
#
# The moment conditions are u_i z_l for equation i (outer) and instrument l
# (inner), those the mask keeps: GE takes CONSTANT C3 C8 F3{1}, WH takes
# CONSTANT C3 C8 F8{1}. As functions of the coefficients their sums are
# g(b) = g0 - A b, g0 less T times the assumed means (ZUMEAN). The weights
# before the robust ones are the inverse of sigma (x) Z'Z restricted to the
# moments kept; the robust ones the inverse of the cross product of the
# moment rows (less the means; about their mean with CENTER). SUR's default
# two passes are the two-step estimator; NLSYSTEM (and SUR iterated) the
# iterated one, whose weights come from the estimates themselves.
suppressMessages({ library(systemfit); library(MASS) })
dir <- "systems_options.files"
w <- read.csv(file.path(dir, "grunfeld_wide.csv"))
n <- nrow(w)
Z <- cbind(1, w$C3, w$C8, c(NA, w$F3[-n]), c(NA, w$F8[-n]))[-1, ]
y <- list(w$I3[-1], w$I8[-1])
X <- list(cbind(1, w$F3, w$C3)[-1, ], cbind(1, w$F8, w$C8)[-1, ])
T <- nrow(Z); m <- ncol(Z); neq <- 2; k <- 3
out <- function(file, b, se, s) {
  d <- data.frame(B = b, SE = se, S = s)
  text <- sapply(d, function(column) sprintf("%.17g", column))
  writeLines(c("B,SE,S", apply(text, 1, paste, collapse = ",")), file.path(dir, file))
}

# The moments kept, (equation, instrument).
rows_of <- function(keep) which(keep != 0, arr.ind = TRUE)[, c(2, 1)]  # keep: m x neq
full <- matrix(1, m, neq)
masked <- cbind(c(1, 1, 1, 1, 0), c(1, 1, 1, 0, 1))
setup <- function(keep, zum = rep(0, m)) {
  r <- rows_of(keep); r <- r[order(r[, 1], r[, 2]), , drop = FALSE]
  d <- nrow(r)
  A <- matrix(0, d, neq * k); g0 <- numeric(d)
  for (q in 1:d) {
    i <- r[q, 1]; l <- r[q, 2]
    A[q, (i - 1) * k + 1:k] <- crossprod(Z[, l], X[[i]])
    g0[q] <- sum(Z[, l] * y[[i]]) - T * zum[l]
  }
  list(r = r, d = d, A = A, g0 = g0, zum = zum)
}
kron <- function(s, sigma) {  # inverse of sigma (x) Z'Z restricted
  ZZ <- crossprod(Z)
  M <- outer(1:s$d, 1:s$d, Vectorize(function(a, c) sigma[s$r[a, 1], s$r[c, 1]] * ZZ[s$r[a, 2], s$r[c, 2]]))
  solve(M)
}
solve_b <- function(s, V) {
  P <- solve(t(s$A) %*% V %*% s$A)
  list(b = drop(P %*% t(s$A) %*% V %*% s$g0), P = P)
}
resid <- function(b) sapply(1:neq, function(i) y[[i]] - X[[i]] %*% b[(i - 1) * k + 1:k])
moment_rows <- function(s, b, centre = FALSE) {
  u <- resid(b)
  M <- sapply(1:s$d, function(q) u[, s$r[q, 1]] * Z[, s$r[q, 2]] - s$zum[s$r[q, 2]])
  if (centre) M <- sweep(M, 2, colMeans(M))
  M
}
robustV <- function(s, b, centre = FALSE) solve(crossprod(moment_rows(s, b, centre)))
crit <- function(s, b, V) { g <- s$g0 - s$A %*% b; drop(t(g) %*% V %*% g) }
two_step <- function(s, centre = FALSE) {
  first <- solve_b(s, kron(s, diag(neq)))
  V <- robustV(s, first$b, centre)
  f <- solve_b(s, V)
  list(b = f$b, se = sqrt(diag(f$P)), J = crit(s, f$b, V), V = V, P = f$P)
}
iterated <- function(s, centre = FALSE) {
  b <- solve_b(s, kron(s, diag(neq)))$b
  for (it in 1:1000) {
    V <- robustV(s, b, centre)
    f <- solve_b(s, V)
    done <- max(abs(f$b - b) / pmax(abs(b), 1)) < 1e-14
    b <- f$b
    if (done) break
  }
  V <- robustV(s, b, centre)
  f <- solve_b(s, V)
  list(b = f$b, se = sqrt(diag(f$P)), J = crit(s, f$b, V))
}

# MASK: per-equation 2SLS (sigma = I, one pass), then 3SLS with their
# residual covariance (systemfit's "GMM" 3SLS with equation-specific
# instruments, noDfCor), then two-step and iterated robust GMM.
sm <- setup(masked)
tsls <- solve_b(sm, kron(sm, diag(neq)))
S2 <- crossprod(resid(tsls$b)) / T
wl <- as.data.frame(cbind(I3 = y[[1]], F3 = X[[1]][, 2], C3 = X[[1]][, 3], I8 = y[[2]], F8 = X[[2]][, 2],
                          C8 = X[[2]][, 3], C3i = Z[, 2], C8i = Z[, 3], F3L = Z[, 4], F8L = Z[, 5]))
eqs <- list(GE = I3 ~ F3 + C3, WH = I8 ~ F8 + C8)
sf2 <- systemfit(eqs, method = "2SLS", inst = list(~ C3i + C8i + F3L, ~ C3i + C8i + F8L), data = wl,
                 methodResidCov = "noDfCor")
stopifnot(max(abs(coef(sf2) - tsls$b)) < 1e-9)
out("sur_mask_2sls.csv", tsls$b, sqrt(diag(tsls$P)), S2[2, 1])
sf3 <- systemfit(eqs, method = "3SLS", inst = list(~ C3i + C8i + F3L, ~ C3i + C8i + F8L), data = wl,
                 methodResidCov = "noDfCor", method3sls = "GMM")
g3 <- solve_b(sm, kron(sm, S2))
stopifnot(max(abs(coef(sf3) - g3$b)) < 1e-9, max(abs(vcov(sf3) - g3$P) / sqrt(diag(g3$P) %o% diag(g3$P))) < 1e-9)
out("sur_mask_3sls.csv", coef(sf3), sqrt(diag(vcov(sf3))), 0)
tm <- two_step(sm)
out("sur_mask_gmm.csv", tm$b, tm$se, tm$J)
im <- iterated(sm)
out("nls_mask_gmm.csv", im$b, im$se, im$J)

# CENTER: all moments, the robust cross product about the mean moment row.
sf <- setup(full)
tc <- two_step(sf, centre = TRUE)
out("sur_cen_gmm.csv", tc$b, tc$se, tc$J)
ic <- iterated(sf, centre = TRUE)
out("nls_cen_gmm.csv", ic$b, ic$se, ic$J)

# ZUMEAN: assumed means of the products u_i z_l, the same for both equations.
zum <- c(0, 500, -300, 100, 200)
sz <- setup(full, zum)
tz <- two_step(sz)
out("sur_zum_gmm.csv", tz$b, tz$se, tz$J)
iz <- iterated(sz)
out("nls_zum_gmm.csv", iz$b, iz$se, iz$J)

# The J tests of the two-step masked fit. STA: g'(C S C')^- g with
# C = A P A'V - I and S the moments' cross product at the final residuals.
# DIS: g'Vg against the weighted sum of chi-squared(1) variables with the
# eigenvalues of S^(1/2) (V - V A Q A'V) S^(1/2), Q the coefficient
# covariance: P (A'VA)^-1, or with ROBUST and OPT the sandwich P B P of the
# scores' cross product B. With P two eigenvalues are not 0 (8 moments, 6
# coefficients): the tail by one smooth integral; with the sandwich eight,
# some negative: by Imhof's integral.
imhof <- function(x, lambda) {
  f <- function(u) sapply(u, function(v) {
    theta <- 0.5 * sum(atan(lambda * v)) - 0.5 * x * v
    sin(theta) / (v * prod((1 + lambda^2 * v^2)^0.25))
  })
  0.5 + integrate(f, 0, Inf, rel.tol = 1e-11, subdivisions = 10000L)$value / pi
}
tail2 <- function(x, lambda) {
  # P(l1 A + l2 B > x), A and B chi-squared(1): A = s^2 has the density
  # sqrt(2/pi) exp(-s^2/2) in s, which leaves a smooth integrand.
  f <- function(s) sqrt(2 / pi) * exp(-s^2 / 2) * pchisq((x - lambda[1] * s^2) / lambda[2], 1)
  1 - integrate(f, 0, sqrt(x / lambda[1]), rel.tol = 1e-12)$value
}
g <- drop(sm$g0 - sm$A %*% tm$b)
S <- crossprod(moment_rows(sm, tm$b))
C <- sm$A %*% tm$P %*% t(sm$A) %*% tm$V - diag(sm$d)
Jsta <- drop(t(g) %*% ginv(C %*% S %*% t(C)) %*% g)
dis <- function(Q) {
  Tm <- tm$V - tm$V %*% sm$A %*% Q %*% t(sm$A) %*% tm$V
  e <- eigen(S, symmetric = TRUE)
  half <- e$vectors %*% diag(sqrt(e$values)) %*% t(e$vectors)
  lambda <- eigen(half %*% Tm %*% half, symmetric = TRUE)$values
  lambda <- lambda[abs(lambda) > 1e-10]
  if (length(lambda) == 2) tail2(tm$J, lambda) else imhof(tm$J, lambda)
}
H <- t(sapply(1:T, function(t) drop(t(sm$A) %*% tm$V %*% moment_rows(sm, tm$b)[t, ])))
sandwich <- tm$P %*% crossprod(H) %*% tm$P
out("sur_mask_j.csv", c(Jsta, dis(tm$P), dis(sandwich), pchisq(Jsta, sm$d - 6, lower.tail = FALSE), 0, 0),
    c(sqrt(diag(sandwich)), 0, 0)[1:6], tm$J)
cat("two-step masked", tm$b, "\nJ", tm$J, "STA", Jsta, "DIS", dis(tm$P), "DIS OPT", dis(sandwich), "\n")
