# Twin of tobit.prg: AER's tobit on the same N entries, timed alone.
suppressMessages(library(AER))
args <- commandArgs(trailingOnly = TRUE)
n <- if (length(args) > 0) as.integer(args[1]) else 1000000L
t <- as.numeric(seq_len(n))
X <- sapply(c(1.1, 1.3, 1.7, 1.9, 2.3, 2.9, 3.1, 3.7, 4.1), function(a) sin(a * t))
eta <- 0.3 + 0.2 * rowSums(X[, 1:3]) - 0.3 * rowSums(X[, 4:5]) + 0.5 * (X[, 6] - X[, 7]) + 0.1 * rowSums(X[, 8:9]) +
  2 * sin(0.37 * t * t)
y <- pmax(0, eta)
s <- system.time(m <- tobit(y ~ X))
cat(coef(m)[1], "\n")
cat("SECONDS", s[["elapsed"]], "\n")
