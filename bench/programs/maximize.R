# Twin of maximize.prg: optim(method = "BFGS") on a vectorised logit log
# likelihood of the same N entries, timed alone.
args <- commandArgs(trailingOnly = TRUE)
n <- if (length(args) > 0) as.integer(args[1]) else 100000L
t <- as.numeric(seq_len(n))
x1 <- sin(1.1 * t); x2 <- sin(1.3 * t)
y <- as.numeric(0.3 + 0.8 * x1 - 0.5 * x2 + 2 * sin(0.37 * t * t) > 0)
ll <- function(b) { z <- b[1] + b[2] * x1 + b[3] * x2; -sum(y * z - log(1 + exp(z))) }
s <- system.time(o <- optim(c(0, 0, 0), ll, method = "BFGS"))
cat(o$par[1], "\n")
cat("SECONDS", s[["elapsed"]], "\n")
