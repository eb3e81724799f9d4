# The peers' verdicts on the separated fits of limited_separation.prg and the
# estimates of its overlapping control (R 4.2.2, AER 1.2-10; python3-statsmodels
# 0.13.5 and gretl 2022c run below through system()). Run from tests/programs:
#   Rscript make_separation_reference.R > make_separation_reference.txt
# It writes AER's MurderRates into limited_separation.files/murderrates.csv.
options(digits = 15)
x <- 1:20; y <- as.numeric(x > 10)
# Complete separation: glm warns that fitted probabilities are numerically 0
# or 1 and its standard errors run to 1e4 and more.
for (link in c("logit", "probit")) {
  f <- withCallingHandlers(glm(y ~ x, family = binomial(link = link)),
                           warning = function(w) { cat(link, "warning:", conditionMessage(w), "\n"); invokeRestart("muffleWarning") })
  cat(link, "converged", f$converged, " se", format(sqrt(diag(vcov(f))), digits = 3), "\n")
}
# Quasi-complete: one more observation at x = 10 with y = 1.
xq <- c(x, 10); yq <- c(y, 1)
f <- withCallingHandlers(glm(yq ~ xq, family = binomial),
                         warning = function(w) { cat("quasi warning:", conditionMessage(w), "\n"); invokeRestart("muffleWarning") })
cat("quasi se", format(sqrt(diag(vcov(f))), digits = 3), "\n")
# The control: outcomes that overlap (y(9) = 1, y(12) = 0) have finite
# estimates; then an outlier whose fitted probability is 1 to rounding in a
# fit that is not separated (glm warns, yet all is finite). summary.glm's
# standard errors come from the weights of the iteration before the last:
# Newton steps from glm's estimates give the maximum and the information
# there.
newton <- function(x, y) {
  f <- suppressWarnings(glm(y ~ x, family = binomial, control = glm.control(epsilon = 1e-14, maxit = 100)))
  X <- cbind(1, x); b <- coef(f)
  for (i in 1:20) {
    p <- plogis(drop(X %*% b)); H <- t(X) %*% (X * (p * (1 - p))); b <- b + solve(H, t(X) %*% (y - p))
  }
  p <- plogis(drop(X %*% b)); H <- t(X) %*% (X * (p * (1 - p)))
  print(cbind(estimate = drop(b), se = sqrt(diag(solve(H)))), digits = 15)
  cat("logLik", format(sum(dbinom(y, 1, p, log = TRUE)), digits = 15), "\n")
}
w <- yq; w[9] <- 1; w[12] <- 0
cat("control logit\n"); newton(xq, w)
xo <- xq; xo[21] <- 1e6
f <- withCallingHandlers(glm(w ~ xo, family = binomial),
                    warning = function(w) { cat("outlier warning:", conditionMessage(w), "\n"); invokeRestart("muffleWarning") })
cat("outlier logit\n"); newton(xo, w)
system(paste("/usr/bin/python3 -c '",
  "import numpy as np, statsmodels.api as sm",
  "x = np.arange(1, 21.0); X = sm.add_constant(x); y = (x > 10).astype(float)",
  "try: sm.Probit(y, X).fit(disp=0)",
  "except Exception as e: print(\"statsmodels probit:\", type(e).__name__, e)",
  "r = sm.Logit(y, X).fit(disp=0); print(\"statsmodels logit converged:\", r.mle_retvals[\"converged\"])",
  "'", sep = "\n"))

# MurderRates (AER): whether a state executed anyone in 1946-1950 (EXEC) on
# its share of non-Caucasians (NONCAUC) and the South (SOUTH). Every southern
# state executed: SOUTH alone separates (quasi-completely; NONCAUC and the
# constant overlap). glm warns, reports convergence and gives SOUTH a huge
# standard error; gretl names SOUTH and drops it.
suppressMessages(library(AER))
data(MurderRates)
mr <- with(MurderRates, data.frame(EXEC = as.integer(executions > 0), NONCAUC = noncauc,
                                   SOUTH = as.integer(southern == "yes")))
dir.create("limited_separation.files", showWarnings = FALSE)
write.csv(mr, "limited_separation.files/murderrates.csv", row.names = FALSE, quote = FALSE)
print(table(SOUTH = mr$SOUTH, EXEC = mr$EXEC))
for (link in c("logit", "probit")) {
  f <- withCallingHandlers(glm(EXEC ~ NONCAUC + SOUTH, binomial(link = link), mr),
                           warning = function(w) { cat("MurderRates", link, "warning:", conditionMessage(w), "\n"); invokeRestart("muffleWarning") })
  cat("MurderRates", link, "converged", f$converged, "iterations", f$iter, "\n")
  print(cbind(estimate = coef(f), se = sqrt(diag(vcov(f)))), digits = 6)
}
cat("MurderRates without SOUTH logit\n"); newton(mr$NONCAUC, mr$EXEC)
inp <- tempfile(fileext = ".inp")
writeLines(c(paste("open", normalizePath("limited_separation.files/murderrates.csv"), "--quiet"), "logit EXEC const NONCAUC SOUTH",
             "probit EXEC const NONCAUC SOUTH"), inp)
out <- system2("gretlcli", c("-b", inp), stdout = TRUE)
cat("gretl:", grep("Prob\\(|Dropping|coefficient|const |NONCAUC |SOUTH ", out, value = TRUE), sep = "\n")
