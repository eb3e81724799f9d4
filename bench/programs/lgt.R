# Twin of lgt.prg: glm(binomial) on the same N entries, timed alone.
args <- commandArgs(trailingOnly = TRUE)
n <- if (length(args) > 0) as.integer(args[1]) else 1000000L
t <- as.numeric(seq_len(n))
X <- sapply(c(1.1, 1.3, 1.7, 1.9, 2.3, 2.9, 3.1, 3.7, 4.1), function(a) sin(a * t))
eta <- 0.3 + 0.2 * rowSums(X[, 1:3]) - 0.3 * rowSums(X[, 4:5]) + 0.5 * (X[, 6] - X[, 7]) + 0.1 * rowSums(X[, 8:9]) +
  2 * sin(0.37 * t * t)
y <- as.numeric(eta > 0)
s <- system.time(m <- glm(y ~ X, binomial, control = glm.control(epsilon = 1e-8)))
cat(coef(m)[1], "\n")
cat("SECONDS", s[["elapsed"]], "\n")
