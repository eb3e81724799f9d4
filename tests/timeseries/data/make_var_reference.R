# Reference values of the VAR goldens from R's lm and anova (the statsmodels
# and numpy half is make_var_reference.py, which writes macrodata.csv first).
# Made with R 4.2.2 (Debian r-base-core 4.2.2):
#   Rscript make_var_reference.R > var_reference_r.txt
out <- function(name, x) cat(name, sprintf("%.17g", x), "\n")
d <- read.csv("macrodata.csv")
g <- function(x) 400 * log(x[-1] / x[-length(x)])
y <- data.frame(DGDP = g(d$REALGDP), DCONS = g(d$REALCONS), DINV = g(d$REALINV))   # from 1959Q2
n <- nrow(y)
lagged <- function(v, l, rows) y[[v]][rows - l]

# Equation 1 of the VAR(2) on 1959Q4-2009Q3, regressors in the program's order.
var_fit <- function(rows) {
  frame <- data.frame(Y = y$DGDP[rows])
  for (v in names(y)) for (l in 1:2) frame[[paste0(v, l)]] <- lagged(v, l, rows)
  frame
}
full <- var_fit(3:n)
m <- lm(Y ~ ., data = full)
out("lm_b", c(coef(m)[-1], coef(m)[1]))
# The block F-tests of equation 1: each variable's two lags left out.
for (v in names(y)) {
  r <- lm(as.formula(paste("Y ~ . -", paste0(v, 1), "-", paste0(v, 2))), data = full)
  a <- anova(r, m)
  out(paste0("ftest_", v), c(a$F[2], a[2, "Pr(>F)"]))
}
# To 2009Q2 (the entry KALMAN drops).
m2 <- lm(Y ~ ., data = var_fit(3:(n - 1)))
out("lm_drop_b", c(coef(m2)[-1], coef(m2)[1]))

# The error-correction equation of LGDP: differences at lags 1 and 2, the
# constant and LGDP - LCONS at lag 1, from 1959Q4.
lg <- log(d$REALGDP); lc <- log(d$REALCONS)
t <- 4:length(lg)
e <- lm(I(lg[t] - lg[t - 1]) ~ I(lg[t - 1] - lg[t - 2]) + I(lg[t - 2] - lg[t - 3]) + I(lc[t - 1] - lc[t - 2]) +
          I(lc[t - 2] - lc[t - 3]) + I(lg[t - 1] - lc[t - 1]))
out("vecm_lm_b", c(coef(e)[2:5], coef(e)[1], coef(e)[6]))
