n <- as.integer(commandArgs(TRUE)[1])
t <- 1:(n + 99)
X <- cbind(1, sin(0.1 * t), cos(0.37 * t) + 0.001 * t, sin(t * t))
y <- drop(X %*% c(1, 0.5, -0.3, 0.2)) + 0.1 * sin(1.7 * t * t)
b <- numeric(n)
for (i in 1:n) {
  w <- i:(i + 99)
  b[i] <- lm.fit(X[w, ], y[w])$coefficients[2]
}
cat(format(b[n], digits = 10), "\n")
