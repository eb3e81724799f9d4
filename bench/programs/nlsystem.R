# Twin of nlsystem.prg: the same data, systemfit 1.1-28, timed alone.
suppressMessages(library(systemfit))
args <- commandArgs(trailingOnly = TRUE)
n <- if (length(args) > 0) as.integer(args[1]) else 50000L
t <- as.numeric(seq_len(n))
d <- data.frame(row.names = seq_len(n))
d$X1 <- sin(0.37 * t) + 0.001 * t / n * 1
d$X2 <- sin(0.74 * t) + 0.001 * t / n * 2
d$X3 <- sin(1.11 * t) + 0.001 * t / n * 3
d$X4 <- sin(1.48 * t) + 0.001 * t / n * 4
d$X5 <- sin(1.85 * t) + 0.001 * t / n * 5
d$X6 <- sin(2.22 * t) + 0.001 * t / n * 6
d$X7 <- sin(2.59 * t) + 0.001 * t / n * 7
d$X8 <- sin(2.96 * t) + 0.001 * t / n * 8
d$X9 <- sin(3.33 * t) + 0.001 * t / n * 9
d$X10 <- sin(3.70 * t) + 0.001 * t / n * 10
d$X11 <- sin(4.07 * t) + 0.001 * t / n * 11
d$X12 <- sin(4.44 * t) + 0.001 * t / n * 12
d$X13 <- sin(4.81 * t) + 0.001 * t / n * 13
d$X14 <- sin(5.18 * t) + 0.001 * t / n * 14
d$X15 <- sin(5.55 * t) + 0.001 * t / n * 15
common <- sin(1.7 * t * t)
d$Y1 <- 1.0 + 0.6 * d$X1 + (-0.3) * d$X2 + 0.2 * d$X3 + common + sin(3.3 * t * t)
d$Y2 <- 2.0 + 0.7 * d$X4 + (-0.6) * d$X5 + 0.2 * d$X6 + common + sin(4.3 * t * t)
d$Y3 <- 3.0 + 0.8 * d$X7 + (-0.9) * d$X8 + 0.2 * d$X9 + common + sin(5.3 * t * t)
d$Y4 <- 4.0 + 0.9 * d$X10 + (-1.2) * d$X11 + 0.2 * d$X12 + common + sin(6.3 * t * t)
d$Y5 <- 5.0 + 1.0 * d$X13 + (-1.5) * d$X14 + 0.2 * d$X15 + common + sin(7.3 * t * t)
eqs <- list(e1 = Y1 ~ X1 + X2 + X3, e2 = Y2 ~ X4 + X5 + X6, e3 = Y3 ~ X7 + X8 + X9, e4 = Y4 ~ X10 + X11 + X12, e5 = Y5 ~ X13 + X14 + X15)
s <- system.time(m <- systemfit(eqs, method = "SUR", data = d, methodResidCov = "noDfCor", maxiter = 50))
cat(coef(m)[1], "\n")
cat("SECONDS", s[["elapsed"]], "\n")
