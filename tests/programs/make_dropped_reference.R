# Writes R's mtcars (mpg, wt, vs) for the dropped-regressor golden and prints
# the reference values it checks: R drops a regressor that is a linear
# combination of those before it (its coefficient NA) and fits the rest.
# Run from tests/programs: Rscript make_dropped_reference.R   (R 4.2.2)
options(digits = 15)
d <- data.frame(MPG = mtcars$mpg, WT = mtcars$wt, VS = mtcars$vs)
write.csv(format(d, digits = 17), file.path("regressors_dropped.files", "mtcars.csv"), row.names = FALSE,
          quote = FALSE)
d$WT2 <- 2 * d$WT
d$MPG2 <- 2 * d$MPG
f <- lm(MPG ~ WT + WT2, data = d)
cat("lm\n"); print(summary(f)$coefficients, digits = 15); print(coef(f))
f <- glm(VS ~ MPG + MPG2, family = binomial(link = "probit"), data = d, control = glm.control(epsilon = 1e-12))
cat("probit\n"); print(summary(f)$coefficients, digits = 15); print(coef(f))
cat("logLik", format(as.numeric(logLik(f)), digits = 15), "\n")
# glm's scoring stops some 1e-8 short of the maximum: Newton steps from its
# estimates finish it; the standard errors come from the observed
# information there, which the Newton-Raphson fit reports (glm's come from
# the expected one).
X <- cbind(1, d$MPG); q <- 2 * d$VS - 1; b <- coef(f)[1:2]
for (i in 1:20) {
  z <- q * drop(X %*% b); lambda <- dnorm(z) / pnorm(z)
  H <- t(X) %*% (X * (lambda * (lambda + z)))
  b <- b + solve(H, t(X) %*% (q * lambda))
}
z <- q * drop(X %*% b); lambda <- dnorm(z) / pnorm(z); H <- t(X) %*% (X * (lambda * (lambda + z)))
cat("probit at the maximum\n"); print(drop(b), digits = 15)
cat("logLik", format(sum(pnorm(z, log.p = TRUE)), digits = 15), "\n")
cat("observed-information standard errors\n"); print(sqrt(diag(solve(H))), digits = 15)
