# Reference solutions for the quadratic programs of tests/numerics/optim/lpqp_test.cpp.
# Run from this folder (Debian r-base-core 4.2.2, r-cran-quadprog 1.5-8):
#   Rscript make_qp_reference.R > qp_reference.txt
# Each problem: "problem NAME qp n m e ge nn", then the lines c, A (column-major),
# b, Q (column-major), x, f and y, for min 1/2 x'Qx + c'x with e equality rows,
# then <= rows, then ge >= rows, and the first nn variables >= 0. y holds the
# multipliers of g + sum y_i grad(row i written as a <= row) = 0: solve.QP's
# Lagrangian on the inequality rows; solve.QP reports the size but not the sign
# of an equality row's multiplier, so those come from the stationarity
# condition at its solution (least squares over the equality rows).
suppressMessages(library(quadprog))
cat("# R", R.version$major, R.version$minor, "quadprog", as.character(packageVersion("quadprog")), "\n")
fmt <- function(v) paste(sprintf("%.17g", as.vector(v)), collapse = " ")
solve_one <- function(name, Q, c, A, b, e, ge, nn) {
  n <- length(c); m <- length(b)
  le <- m - e - ge
  sign <- c(rep(1, e), rep(-1, le), rep(1, ge))  # solve.QP wants A'x >= b0
  Amat <- t(A * sign)
  b0 <- b * sign
  if (nn > 0) {
    Amat <- cbind(Amat, diag(n)[, seq_len(nn), drop = FALSE])
    b0 <- c(b0, rep(0, nn))
  }
  s <- solve.QP(Q, -c, Amat, b0, meq = e)
  y <- s$Lagrangian[seq_len(m)]
  if (e > 0) {
    ineq <- setdiff(seq_len(ncol(Amat)), seq_len(e))
    g <- as.vector(Q %*% s$solution + c)
    rest <- g - as.vector(Amat[, ineq, drop = FALSE] %*% s$Lagrangian[ineq])
    y[seq_len(e)] <- qr.solve(t(A[seq_len(e), , drop = FALSE]), -rest)
  }
  cat(sprintf("problem %s qp %d %d %d %d %d\n", name, n, m, e, ge, nn))
  cat("c", fmt(c), "\n")
  cat("A", fmt(A), "\n")
  cat("b", fmt(b), "\n")
  cat("Q", fmt(Q), "\n")
  cat("x", fmt(s$solution), "\n")
  cat("f", fmt(s$value), "\n")
  cat("y", fmt(y), "\n")
}
solve_one("unit_ball", diag(2), c(-2, -2), matrix(c(1, 1), 1), 2, 0, 0, 2)
# solve.QP's own help example: x free, one <= row and two >= rows.
solve_one("quadprog_help", diag(3), c(0, -5, 0), rbind(c(4, 3, 0), c(2, 1, 0), c(0, -2, 1)), c(8, 2, 0), 0, 2, 0)
solve_one("sign_rows_only", diag(2), c(-0.5, -0.5), matrix(c(1, 1), 1), 10, 0, 0, 2)
solve_one("equality_and_ge", matrix(c(2, 1, 0, 1, 2, 1, 0, 1, 3), 3), c(-1, 2, -3),
          rbind(c(1, 1, 1), c(1, -1, 0)), c(2, 0.5), 1, 1, 3)

# Random positive-definite problems around a feasible point.
set.seed(20261214)
for (k in 0:11) {
  n <- sample(2:6, 1); m <- sample(1:5, 1)
  e <- sample(0:min(m, n - 1), 1); ge <- sample(0:(m - e), 1)
  nn <- if (k %% 2 == 0) n else sample(0:n, 1)
  M <- matrix(round(rnorm(n * n), 2), n)
  Q <- crossprod(M) + diag(n) * 0.5
  A <- matrix(round(rnorm(m * n), 2), m)
  x0 <- round(runif(n, 0.2, 2), 2)
  b <- as.vector(A %*% x0)
  slack <- round(runif(m, 0.1, 1), 2)
  if (m - ge > e) b[(e + 1):(m - ge)] <- b[(e + 1):(m - ge)] + slack[(e + 1):(m - ge)]
  if (ge > 0) b[(m - ge + 1):m] <- b[(m - ge + 1):m] - slack[(m - ge + 1):m]
  b <- round(b, 2)
  cvec <- round(rnorm(n) * 3, 2)
  solve_one(sprintf("random%d", k), Q, cvec, A, b, e, ge, nn)
}
