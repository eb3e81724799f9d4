# References for output_statistics.prg: the figures docs/output.md explains,
# from a least-squares regression and the airline model on the examples'
# data. Run from tests/programs: Rscript make_output_reference.R
# (R 4.2.2, lmtest 0.9.40). Writes make_output_reference.csv at 17 digits.
options(digits = 17)
u <- read.csv("output_statistics.files/usmacro.csv")
dc <- c(NA, 100 * diff(log(u$consumption))); dy <- c(NA, 100 * diff(log(u$dpi)))
m <- lm(dc ~ dy + dy1, data.frame(dc, dy, dy1 = c(NA, head(dy, -1))))
s <- summary(m); e <- residuals(m); y <- model.frame(m)$dc; n <- length(e)
f <- s$fstatistic
rows <- list(
  c("linreg", "nobs", n), c("linreg", "nmiss", length(dc) - n), c("linreg", "rsquared", s$r.squared),
  c("linreg", "rbarsq", s$adj.r.squared), c("linreg", "uncentered", 1 - sum(e^2) / sum(y^2)),
  c("linreg", "trsq", n * (1 - sum(e^2) / sum(y^2))), c("linreg", "mean", mean(y)), c("linreg", "sdy", sd(y)),
  c("linreg", "see", s$sigma), c("linreg", "rss", sum(e^2)), c("linreg", "fstat", f[["value"]]),
  c("linreg", "fsignif", pf(f[["value"]], f[["numdf"]], f[["dendf"]], lower.tail = FALSE)),
  c("linreg", "logl", as.numeric(logLik(m))), c("linreg", "dw", lmtest::dwtest(m)$statistic[[1]]),
  c("linreg", "tstat2", coef(s)[2, 3]), c("linreg", "signif3", coef(s)[3, 4]))
x <- log(read.csv("output_statistics.files/airpassengers.csv")$passengers)
a <- arima(diff(diff(x, 12)), c(0, 0, 1), list(order = c(0, 0, 1), period = 12), include.mean = FALSE,
           method = "ML")
b <- Box.test(residuals(a), 32, "Ljung-Box", fitdf = 2)
rows <- c(rows, list(c("boxjenk", "q", b$statistic[[1]]), c("boxjenk", "qsignif", b$p.value),
                     c("boxjenk", "mean", mean(x[14:144])), c("boxjenk", "sdy", sd(x[14:144]))))
out <- do.call(rbind, lapply(rows, function(r) data.frame(model = r[1], quantity = r[2],
                                                          value = sprintf("%.17g", as.numeric(r[3])))))
write.csv(out, "make_output_reference.csv", row.names = FALSE, quote = FALSE)
print(out)
