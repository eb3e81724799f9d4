# Twin of x11.prg: a robust STL of the logs, N times, timed alone.
n <- as.integer(commandArgs(TRUE)[1])
y <- ts(read.csv("x11.csv")$Y, start = c(1950, 1), frequency = 12)
s <- system.time(for (i in seq_len(n)) fit <- stl(log(y), s.window = 7, robust = TRUE))
cat(exp(fit$time.series[600, "seasonal"]), "\n")
cat("SECONDS", s[["elapsed"]], "\n")
