# Twin of iterate.prg: arima(method = "CSS") with one MA term on N entries,
# timed alone.
args <- commandArgs(trailingOnly = TRUE)
n <- if (length(args) > 0) as.integer(args[1]) else 100000L
t <- as.numeric(seq_len(n))
x <- cos(0.3 * t) + 0.00005 * t
u <- sin(1.3 * t * t)
y <- 2 + 0.5 * x[-1] + u[-1] + 0.5 * u[-n]
s <- system.time(a <- arima(y, order = c(0, 0, 1), xreg = x[-1], method = "CSS"))
cat(coef(a), "\n")
cat("SECONDS", s[["elapsed"]], "\n")
