# R 4.2.2: Rscript builtins_documented_order.R prints the reference values of
# builtins_documented_order.prg. GP and GEV in R's usual shape xi = -k.
f <- function(label, ...) cat(label, sprintf("%.10f", c(...)), "\n")
f("chisqnc ", pchisq(3.5, 4, ncp = 1.25), qchisq(0.4, 4, ncp = 1.25))
f("poisson ", ppois(3, 2.5), ppois(0, 2.5))
f("gammainc", pgamma(2, 3), pgamma(3, 2))
f("besseli ", besselI(1.5, 2), besselI(0.5, 0))
f("negbin  ", dnbinom(3, 2.5, 0.4), dnbinom(3, 2.5, 0.4, log = TRUE))
gp <- function(x, xi, m, s) { z <- (x - m) / s; c(1 - (1 + xi * z)^(-1 / xi), -log(s) - (1 / xi + 1) * log(1 + xi * z)) }
qgp <- function(p, xi, m, s) m + s / xi * ((1 - p)^(-xi) - 1)
gev <- function(x, xi, m, s) { z <- (x - m) / s; t <- (1 + xi * z)^(-1 / xi); c(exp(-t), -log(s) - (1 / xi + 1) * log(1 + xi * z) - t) }
qgev <- function(p, xi, m, s) m + s / xi * ((-log(p))^(-xi) - 1)
f("gp      ", gp(1.5, -0.2, 0.5, 2), qgp(0.3, -0.2, 0.5, 2))
f("gev     ", gev(1.5, -0.2, 0.5, 2), qgev(0.3, -0.2, 0.5, 2))
f("gev k<0 ", gev(1.5, 0.3, 0.5, 2)[1], qgev(0.3, 0.3, 0.5, 2))
