# Twin of sur.prg: the same equations on the same data by systemfit 1.1-28, timed alone.
suppressMessages(library(systemfit))
n <- if (length(commandArgs(TRUE)) > 0) as.integer(commandArgs(TRUE)[1]) else 50000L
t <- as.numeric(seq_len(n))
d <- as.data.frame(sapply(1:15, function(k) sin(0.37 * k * t) + 0.001 * t / n * k))
names(d) <- paste0("X", 1:15)
for (i in 1:5) d[[paste0("Y", i)]] <- i + (0.5 + 0.1 * i) * d[[3 * i - 2]] - 0.3 * i * d[[3 * i - 1]] +
  0.2 * d[[3 * i]] + sin(1.7 * t * t) + sin((2.3 + i) * t * t)
eqs <- lapply(1:5, function(i) as.formula(sprintf("Y%d ~ X%d + X%d + X%d", i, 3 * i - 2, 3 * i - 1, 3 * i)))
s <- system.time(m <- systemfit(eqs, method = "SUR", data = d, methodResidCov = "noDfCor"))
cat(coef(m)[1], "\n")
cat("SECONDS", s[["elapsed"]], "\n")
