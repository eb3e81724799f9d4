# R's values at the points of mpmath_reference.txt, for every routine that R
# has: the yardstick our routines may not fall short of by more than a factor
# of 10 in error against mpmath.
# Made with Debian r-base-core 4.2.2 (R 4.2.2 Patched 2022-11-10 r83330):
#   Rscript make_r_comparison.R > r_comparison.txt
# Each line: routine name, zone, arguments as in mpmath_reference.txt, R's value.
r_value <- function(name, a) {
  switch(name,
    NormalCdf = pnorm(a[1]),
    NormalTail = pnorm(-abs(a[1])),
    NormalDensity = dnorm(a[1]),
    LogNormalCdf = pnorm(a[1], log.p = TRUE),
    InverseNormalCdf = qnorm(a[1]),
    LogGamma = lgamma(a[1]),
    GammaFunction = gamma(a[1]),
    Factorial = factorial(a[1]),
    # choose() rounds a fractional k: integral k only.
    BinomialCoefficient = if (a[2] == round(a[2])) choose(a[1], a[2]) else NA,
    LogBinomialCoefficient = if (a[2] == round(a[2])) lchoose(a[1], a[2]) else NA,
    LogBeta = lbeta(a[1], a[2]),
    Digamma = digamma(a[1]),
    Trigamma = trigamma(a[1]),
    IncompleteGammaP = pgamma(a[2], a[1]),
    IncompleteGammaQ = pgamma(a[2], a[1], lower.tail = FALSE),
    IncompleteBeta = pbeta(a[3], a[1], a[2]),
    BesselI = sign(a[2])^a[1] * besselI(abs(a[2]), a[1]),
    ChiSquaredSignificance = pchisq(a[1], a[2], lower.tail = FALSE),
    ChiSquaredDensity = dchisq(a[1], a[2]),
    InverseChiSquared = qchisq(a[1], a[2], lower.tail = FALSE),
    NoncentralChiSquared = pchisq(a[1], a[2], ncp = a[3]),
    NoncentralChiSquaredDensity = dchisq(a[1], a[2], ncp = a[3]),
    InverseNoncentralChiSquared = qchisq(a[1], a[2], ncp = a[3]),
    FTestSignificance = pf(a[1], a[2], a[3], lower.tail = FALSE),
    InverseFTest = qf(a[1], a[2], a[3], lower.tail = FALSE),
    TTestSignificance = 2 * pt(-abs(a[1]), a[2]),
    StudentTDensity = dt(a[1], a[2]),
    InverseStudentT = qt(a[1] / 2, a[2], lower.tail = FALSE),
    InverseTCdf = qt(a[1], a[2]),
    NoncentralTCdf = pt(a[1], a[2], ncp = a[3]),
    NoncentralTDensity = dt(a[1], a[2], ncp = a[3]),
    PoissonCdf = ppois(a[2], a[1]),
    NegBinomialProbability = dnbinom(a[1], size = a[2], prob = a[3]),
    NegBinomialLogDensity = dnbinom(a[1], size = a[2], prob = a[3], log = TRUE),
    LogBetaDensity = dbeta(a[1], a[2], a[3], log = TRUE),
    LogLogisticCdf = plogis(a[1], log.p = TRUE),
    NA)
}

lines <- readLines("mpmath_reference.txt")
cat("# R", R.version$major, R.version$minor, "\n")
for (line in lines) {
  if (startsWith(line, "#") || nchar(line) == 0) next
  f <- strsplit(line, " ")[[1]]
  name <- f[1]
  args <- as.numeric(f[3:(length(f) - 1)])
  v <- suppressWarnings(r_value(name, args))
  if (length(v) != 1 || is.na(v)) next
  cat(name, f[2], f[3:(length(f) - 1)], sprintf("%.17g", v), "\n")
}
