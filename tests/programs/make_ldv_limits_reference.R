# R 4.2.2 (AER 1.2.10, survival 3.5.3, MASS 7.3.58.2): Rscript
# make_ldv_limits_reference.R writes MASS's Boston (median value MEDV, LSTAT,
# RM, CHAS and interval classes LO, HI of MEDV) into ldv_limits.files and
# prints the reference values of ldv_limits.prg and stdin/ldv_limits.txt
# (make_ldv_limits_reference.txt; the gretl figures of
# make_ldv_limits_reference.inp are recorded at its end).
# A censored entry is one at or beyond its limit (AER's tobit: y <= left,
# y >= right); a truncated fit is the truncated-normal likelihood of the
# entries strictly inside the limits, maximised here with optim.
suppressMessages({library(AER); library(MASS); library(survival)})
p <- function(label, ...) cat(label, sprintf("%.12g", c(...)), "\n")

bo <- with(Boston, data.frame(MEDV = medv, LSTAT = lstat, RM = rm, CHAS = chas))
# Classes of five, every other entry known exactly, and the top value 50 open above.
bo$LO <- 5 * floor(bo$MEDV / 5); bo$HI <- bo$LO + 5
exact <- seq_len(nrow(bo)) %% 2 == 0
bo$LO[exact] <- bo$MEDV[exact]; bo$HI[exact] <- bo$MEDV[exact]
bo$LO[bo$MEDV == 50] <- 50; bo$HI[bo$MEDV == 50] <- NA
dir.create("ldv_limits.files", showWarnings = FALSE)
write.csv(bo, file.path("ldv_limits.files", "boston.csv"), row.names = FALSE, quote = FALSE)

f <- MEDV ~ LSTAT + RM
tobitp <- function(label, d, left, right) {
  t <- do.call(tobit, list(f, left = left, right = right, data = d,
                           control = survreg.control(rel.tolerance = 1e-13, maxiter = 100)))
  v <- vcov(t); k <- length(coef(t))
  p(paste(label, "beta"), coef(t), t$scale)
  p(paste(label, "se"), sqrt(diag(v))[1:k], sqrt(v[k + 1, k + 1]) * t$scale)
  p(paste(label, "logL"), logLik(t))
  p(paste(label, "censored below, above, n"), sum(d$MEDV <= left), sum(d$MEDV >= right), nrow(d))
}
tobitp("tobit left=10", bo, 10, Inf)
tobitp("tobit right=40", bo, -Inf, 40)
tobitp("tobit left=10 right=40", bo, 10, 40)
tobitp("tobit left=10 right=40 rows 101-506", bo[101:506, ], 10, 40)
tobitp("tobit left=10 right=40 CHAS=0", bo[bo$CHAS == 0, ], 10, 40)

# Truncated normal regression of the entries strictly inside (lo, hi): BFGS
# on the analytic gradient, then Newton steps with the Hessian from
# differences of that gradient, which is also the covariance's.
truncp <- function(label, lo, hi) {
  d <- bo[bo$MEDV > lo & bo$MEDV < hi, ]; X <- model.matrix(f, d); y <- d$MEDV; k <- ncol(X)
  tail0 <- function(a) ifelse(is.finite(a), a * dnorm(a), 0)
  # P(a < z < c) from the upper tails when a > 0: 1 - pnorm(a) loses its
  # digits far out (the Boston fit below 20 has a at 7.5).
  logD <- function(a, c) ifelse(a > 0, log(pnorm(a, lower.tail = FALSE) - pnorm(c, lower.tail = FALSE)),
                                log(pnorm(c) - pnorm(a)))
  nll <- function(th) { b <- th[1:k]; s <- th[k + 1]; m <- drop(X %*% b)
    -sum(dnorm(y, m, s, log = TRUE) - logD((lo - m) / s, (hi - m) / s)) }
  gr <- function(th) { b <- th[1:k]; s <- th[k + 1]; m <- drop(X %*% b)
    z <- (y - m) / s; a <- (lo - m) / s; c <- (hi - m) / s; D <- exp(logD(a, c))
    gb <- z / s + (dnorm(c) - dnorm(a)) / (s * D)
    gs <- -1 / s + z^2 / s + (tail0(c) - tail0(a)) / (s * D)
    -c(colSums(X * gb), sum(gs)) }
  th <- c(coef(lm(f, d)), sd(y))
  o <- suppressWarnings(optim(th, nll, gr, method = "BFGS", control = list(maxit = 10000, reltol = 1e-16)))
  th <- o$par
  for (i in 1:20) { h <- optimHess(th, nll, gr, control = list(ndeps = rep(1e-6, k + 1)))
    th <- th - solve(h, gr(th)) }
  h <- optimHess(th, nll, gr, control = list(ndeps = rep(1e-6, k + 1)))
  p(paste(label, "beta"), th)
  p(paste(label, "se"), sqrt(diag(solve(h))))
  p(paste(label, "logL"), -nll(th)); p(paste(label, "gradient"), max(abs(gr(th))))
  p(paste(label, "left out, kept"), nrow(bo) - nrow(d), nrow(d))
}
truncp("truncated below 20", 20, Inf)
truncp("truncated 10-40", 10, 40)
truncp("truncated above 40", -Inf, 40)

# Interval data with exact rows (LO == HI) and an open top class.
sr <- survreg(Surv(LO, HI, type = "interval2") ~ LSTAT + RM, bo, dist = "gaussian",
              control = survreg.control(rel.tolerance = 1e-13, maxiter = 100))
v <- vcov(sr)
p("interval beta", coef(sr), sr$scale); p("interval se", sqrt(diag(v))[1:3], sqrt(v[4, 4]) * sr$scale)
p("interval logL", logLik(sr)); p("interval exact rows", sum(bo$LO == bo$HI, na.rm = TRUE))
sr <- survreg(Surv(LO, HI, type = "interval2") ~ LSTAT + RM, bo[101:506, ], dist = "gaussian",
              control = survreg.control(rel.tolerance = 1e-13, maxiter = 100))
p("interval rows 101-506 beta", coef(sr), sr$scale); p("interval rows 101-506 logL", logLik(sr))

# The six entries of the typed session: x = 1..6.
sm <- data.frame(Y = c(-2, -1, 1, 0.5, 3, 2.5), X = 1:6)
t6 <- function(label, left, right) {
  t <- do.call(tobit, list(Y ~ X, left = left, right = right, data = sm,
                           control = survreg.control(rel.tolerance = 1e-13, maxiter = 100)))
  p(paste(label, "beta"), coef(t), t$scale); p(paste(label, "logL"), logLik(t))
}
t6("six left=0", 0, Inf)
t6("six right=1", -Inf, 1)
t6("six left=0 right=1", 0, 1)
# Two rows of the six known exactly, the others to within one.
sm$LO <- c(-2, -1.5, 1, 0, 2.5, 2); sm$HI <- c(-2, -0.5, 1, 1, 3.5, 3)
si <- survreg(Surv(LO, HI, type = "interval2") ~ X, sm, dist = "gaussian",
              control = survreg.control(rel.tolerance = 1e-13, maxiter = 100))
p("six interval beta", coef(si), si$scale); p("six interval logL", logLik(si))
