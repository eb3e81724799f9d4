# R's sort of the values of order_values.prg (the size is the first argument); its own time.
args <- commandArgs(trailingOnly = TRUE)
n <- if (length(args) > 0) as.integer(args[1]) else 10000000L
t <- as.numeric(seq_len(n))
x <- t * sin(t)
s <- system.time(y <- sort(x))
cat("SECONDS", s[["elapsed"]], "\n")
cat("RESULT", format(y[c(1, 2, n %/% 3, n %/% 2, n)], digits = 17), "\n")
