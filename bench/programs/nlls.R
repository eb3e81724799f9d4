# Twin of nlls.prg: nls from (500, 0.0001) on N entries, timed alone, to its own
# default criterion (1e-10 on the relative offset stops it with a step factor
# below its minimum).
args <- commandArgs(trailingOnly = TRUE)
n <- if (length(args) > 0) as.integer(args[1]) else 100000L
t <- as.numeric(seq_len(n))
x <- 50 + 750 * t / n
y <- 240 * (1 - exp(-0.00055 * x)) + 0.1 * sin(1.7 * t * t)
s <- system.time(m <- nls(y ~ b1 * (1 - exp(-b2 * x)), start = list(b1 = 500, b2 = 0.0001)))
cat(coef(m), "\n")
cat("SECONDS", s[["elapsed"]], "\n")
