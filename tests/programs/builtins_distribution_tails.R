# R 4.2.2: Rscript builtins_distribution_tails.R prints R's values of the
# expressions of builtins_distribution_tails.prg, line by line.
g <- function(...) cat(sprintf("%.6g", c(...)), "\n")
cat(sprintf("%.0f", c(factorial(20), factorial(15), choose(30, 15))), "\n")
cat(sprintf("%.4f", c(qnorm(1e-300), qnorm(1.0000001e-16))), "\n")
cat(sprintf("%.3f", c(pnorm(-40, log.p = TRUE), pnorm(-80 / 2, log.p = TRUE))), "\n")
# GED of shape 2 is the unit-variance Laplace distribution.
g(pnorm(-5.0001), pnorm(-10), 0.5 * exp(-10 * sqrt(2)))
g(pgamma(10000, 10000), ppois(100000, 100000))
g(qchisq(0.999999, 1, lower.tail = FALSE), qchisq(1e-20, 3, lower.tail = FALSE), qf(0.5, 10000, 10000, lower.tail = FALSE))
g(pchisq(1300, 5, ncp = 1000), qchisq(0.95, 5, ncp = 1000))
g(pt(20, 20, ncp = 20), dt(30, 50))
# GP with shape k, location m, scale s: 1 - (1 - k z)^(1/k), z = (x - m)/s.
g(besselI(700, 3), dnbinom(200, 10000, 0.98), -expm1(log1p(-1e-9 * (1.000000001 - 1) / 2) / 1e-9))
for (df in c(1, 10, 100, 1000)) g(df, qt(0.5e-12, df, lower.tail = FALSE))
S <- matrix(c(2.0, 0.3, 0.3, 1.5), 2, 2)
u <- c(0.7, -1.2)
q <- as.numeric(t(u) %*% solve(S) %*% u)
ld <- as.numeric(determinant(S)$modulus)
nu <- 5
normal <- -log(2 * pi) - ld / 2 - q / 2
tdens <- lgamma((nu + 2) / 2) - lgamma(nu / 2) - log((nu - 2) * pi) - ld / 2 - (nu + 2) / 2 * log(1 + q / (nu - 2))
cat(sprintf("%.10f", c(normal, normal, tdens, tdens)), "\n")
g(normal + tdens)
