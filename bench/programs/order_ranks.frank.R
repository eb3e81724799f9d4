# data.table's frank(ties.method = "first") of the values of order_ranks.prg on one thread (the size is the first argument); its own time.
suppressMessages(library(data.table))
setDTthreads(1)
args <- commandArgs(trailingOnly = TRUE)
n <- if (length(args) > 0) as.integer(args[1]) else 10000000L
t <- as.numeric(seq_len(n))
x <- t * sin(t)
s <- system.time(r <- frank(x, ties.method = "first"))
cat("SECONDS", s[["elapsed"]], "\n")
cat("RESULT", format(r[c(1, 2, n %/% 3, n %/% 2, n)], digits = 17), "\n")
