# Reference values for the special-function and distribution tests.
# Made with Debian r-base-core 4.2.2 (R 4.2.2 Patched 2022-11-10 r83330):
#   Rscript make_r_reference.R > r_reference.txt
# Each line: function name, arguments in the order of our routine, value.
# Missing-value rules are tested in the C++ tests, not here.
out <- function(name, ...) {
  args <- list(...)
  n <- length(args[[1]])
  for (i in seq_len(n)) {
    vals <- sapply(args, function(a) a[i])
    cat(name, sprintf("%.17g", vals), "\n")
  }
}
cat("# R", R.version$major, R.version$minor, "\n")

x <- c(0.1, 0.5, 1.5, 2.5, 3.7, 10, 33.3, 171.5, 1000, -0.5, -1.5, -2.3, -10.7)
out("LogGamma", x, lgamma(x))
x <- c(0.01, 0.3, 1, 2.5, 7.25, 29.9, 30, 150)
out("Digamma", x, digamma(x))
out("Trigamma", x, trigamma(x))
nk <- rbind(c(10, 3), c(52, 5), c(7.5, 2), c(-2.5, 3), c(-3.5, 2), c(30, 15))
out("BinomialCoefficient", nk[, 1], nk[, 2], choose(nk[, 1], nk[, 2]))
out("LogBeta", c(0.5, 2, 10, 0.1, 300), c(0.5, 3, 20, 5, 200),
    lbeta(c(0.5, 2, 10, 0.1, 300), c(0.5, 3, 20, 5, 200)))

ga <- expand.grid(a = c(0.1, 0.5, 1, 3.5, 20, 150), x = c(0.01, 0.5, 2, 4.5, 21, 140, 200))
out("IncompleteGammaP", ga$a, ga$x, pgamma(ga$x, ga$a))
out("IncompleteGammaQ", ga$a, ga$x, pgamma(ga$x, ga$a, lower.tail = FALSE))
bb <- expand.grid(a = c(0.5, 1, 2.5, 30), b = c(0.5, 3, 12, 200), x = c(0.001, 0.2, 0.5, 0.93))
out("IncompleteBeta", bb$a, bb$b, bb$x, pbeta(bb$x, bb$a, bb$b))

bi <- expand.grid(n = c(0, 1, 2, 5, 12), x = c(0.2, 1, 3.7, 3.8, 9, 25, -2.5))
out("BesselI", bi$n, bi$x, sign(bi$x)^bi$n * besselI(abs(bi$x), bi$n))

x <- c(-37, -20, -8, -6, -5.0001, -5, -4.2, -3.5, -3, -2.9, -2, -1, -0.47 * sqrt(2), -0.3, 0,
       0.2, 0.7, 1.3, 1.9996, 2.5, 3.1, 4, 4.99, 5.2, 7, 9)
out("NormalCdf", x, pnorm(x))
out("NormalTail", x, pnorm(-abs(x)))
p <- c(1e-15, 1e-12, 1e-9, 1e-6, 0.001, 0.025, 0.2, 0.5, 0.6, 0.9, 0.975, 0.999, 1 - 1e-9)
out("InverseNormalCdf", p, qnorm(p))

cs <- expand.grid(x = c(0.001, 0.3, 1, 3.84, 11, 40, 130), df = c(1, 2, 5, 17.5, 60))
out("ChiSquaredSignificance", cs$x, cs$df, pchisq(cs$x, cs$df, lower.tail = FALSE))
out("ChiSquaredDensity", cs$x, cs$df, dchisq(cs$x, cs$df))
ic <- expand.grid(p = c(1e-10, 1e-4, 0.01, 0.05, 0.5, 0.9, 0.999999), df = c(1, 2, 5, 17.5, 60))
out("InverseChiSquared", ic$p, ic$df, qchisq(ic$p, ic$df, lower.tail = FALSE))

nc <- expand.grid(x = c(0.05, 0.7, 3, 9.5, 30, 120), df = c(0, 1, 2, 3, 8, 25), ncp = c(0.5, 4, 30))
nc <- nc[!(nc$df == 0 & nc$x > 100), ]
out("NoncentralChiSquared", nc$x, nc$df, nc$ncp, pchisq(nc$x, nc$df, nc$ncp))
ncd <- nc[nc$df > 0, ]
out("NoncentralChiSquaredDensity", ncd$x, ncd$df, ncd$ncp, dchisq(ncd$x, ncd$df, ncd$ncp))
inc <- expand.grid(p = c(1e-8, 0.001, 0.05, 0.5, 0.95, 0.9999), df = c(1, 2, 3, 8, 25), ncp = c(0.5, 4, 30))
out("InverseNoncentralChiSquared", inc$p, inc$df, inc$ncp, qchisq(inc$p, inc$df, inc$ncp))

ff <- expand.grid(x = c(0.01, 0.5, 1, 2.7, 9, 60), d1 = c(1, 3, 12.5), d2 = c(1, 4, 30, 500))
out("FTestSignificance", ff$x, ff$d1, ff$d2, pf(ff$x, ff$d1, ff$d2, lower.tail = FALSE))
iff <- expand.grid(p = c(1e-8, 0.001, 0.05, 0.5, 0.95), d1 = c(1, 3, 12.5), d2 = c(1, 4, 30, 500))
out("InverseFTest", iff$p, iff$d1, iff$d2, qf(iff$p, iff$d1, iff$d2, lower.tail = FALSE))

tt <- expand.grid(t = c(-40, -3, -0.4, 0.001, 1, 2.2, 7, 300), df = c(1, 2.5, 10, 45, 1000))
out("TTestSignificance", tt$t, tt$df, 2 * pt(-abs(tt$t), tt$df))
out("StudentTDensity", tt$t, tt$df, dt(tt$t, tt$df))
it <- expand.grid(p = c(1e-9, 1e-4, 0.01, 0.05, 0.3, 0.8, 0.999), df = c(1, 2.5, 10, 45, 1000))
out("InverseStudentT", it$p, it$df, qt(it$p / 2, it$df, lower.tail = FALSE))
itc <- expand.grid(p = c(1e-6, 0.025, 0.3, 0.7, 0.975, 0.9999), df = c(1, 4, 10, 120))
out("InverseTCdf", itc$p, itc$df, qt(itc$p, itc$df))
tn <- expand.grid(t = c(-4, -1, 0, 0.5, 2, 6), df = c(2, 7.5, 30), delta = c(-1, 0, 0.8, 2.5))
out("NoncentralTCdf", tn$t, tn$df, tn$delta, pt(tn$t, tn$df, tn$delta))
out("NoncentralTDensity", tn$t, tn$df, tn$delta, dt(tn$t, tn$df, tn$delta))

pp <- expand.grid(mean = c(0.1, 1, 4.5, 30, 200), k = c(0, 1, 3, 10, 40, 220))
out("PoissonCdf", pp$mean, pp$k, ppois(pp$k, pp$mean))
nb <- expand.grid(k = c(0, 1, 4, 17), r = c(0.5, 1, 3.5, 20), p = c(0.05, 0.4, 0.9))
out("NegBinomialProbability", nb$k, nb$r, nb$p, dnbinom(nb$k, nb$r, nb$p))
out("NegBinomialLogDensity", nb$k, nb$r, nb$p, dnbinom(nb$k, nb$r, nb$p, log = TRUE))
bd <- expand.grid(x = c(0.001, 0.3, 0.5, 0.99), a = c(0.5, 2, 9), b = c(0.7, 3, 40))
out("LogBetaDensity", bd$x, bd$a, bd$b, dbeta(bd$x, bd$a, bd$b, log = TRUE))
x <- c(-745, -500, -400, -60, -36.8, -20, -5, -0.1, 0, 0.1, 3, 20, 60)
out("LogLogisticCdf", x, plogis(x, log.p = TRUE))

# Multivariate normal and standardised t log densities by direct formulas.
S <- matrix(c(2.0, 0.3, -0.4, 0.3, 1.5, 0.2, -0.4, 0.2, 0.9), 3, 3)
u <- c(0.7, -1.2, 0.4)
q <- as.numeric(t(u) %*% solve(S) %*% u)
ld <- as.numeric(determinant(S)$modulus)
n <- 3
cat("MvNormalLogDensity", sprintf("%.17g", -n / 2 * log(2 * pi) - ld / 2 - q / 2), "\n")
for (nu in c(4.5, 12)) {
  h <- (nu - 2) / nu
  v <- lgamma((nu + n) / 2) - lgamma(nu / 2) - n / 2 * log((nu - 2) * pi) - ld / 2 -
       (nu + n) / 2 * log(1 + q / (nu - 2))
  cat("MvStudentTLogDensity", sprintf("%.17g", nu), sprintf("%.17g", v), "\n")
}
W <- matrix(c(1.1, 0.2, 0.1, 0.2, 0.8, -0.3, 0.1, -0.3, 1.7), 3, 3)
Tn <- 50
cat("MvNormalLogDensityCrossProduct", sprintf("%.17g", Tn),
    sprintf("%.17g", -Tn * n / 2 * log(2 * pi) - Tn / 2 * (ld + sum(diag(solve(S) %*% W)))), "\n")
cat("MvNormalConcentratedLogLik", sprintf("%.17g", Tn),
    sprintf("%.17g", -Tn * n / 2 * log(2 * pi) - Tn / 2 * (ld + n)), "\n")
