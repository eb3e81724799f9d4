# Reference values for tests/instructions/functions/matrix_test.cpp.
# Run from this folder: Rscript make_matrix_reference.R  (written with R 4.2.2 and MASS 7.3-58.2)
# Output: matrix_reference.txt, blocks of
#   name rows cols
#   values in column-major order, one per line (%.17g)
library(MASS)
out <- file("matrix_reference.txt", "w")
writeLines(paste("# made by make_matrix_reference.R with", R.version.string, "and MASS",
                 as.character(packageVersion("MASS"))), out)
put <- function(name, m) {
  m <- as.matrix(m)
  writeLines(sprintf("%s %d %d", name, nrow(m), ncol(m)), out)
  writeLines(sprintf("%.17g", as.vector(m)), out)
}
set.seed(19)
a5 <- matrix(rnorm(25), 5, 5)
a43 <- matrix(rnorm(12), 4, 3)
for (tag in c("a5", "a43")) {
  a <- get(tag)
  put(tag, a)
  s <- svd(a)
  put(paste0(tag, "_d"), s$d)
  put(paste0(tag, "_u"), s$u)
  put(paste0(tag, "_v"), s$v)
  put(paste0(tag, "_ginv"), ginv(a))
}
# A symmetric positive definite matrix: eigen decomposition and Cholesky factor.
s5 <- crossprod(a5) + diag(5)
put("s5", s5)
e <- eigen(s5, symmetric = TRUE)
put("s5_values", e$values)
put("s5_vectors", e$vectors)
put("s5_chol", t(chol(s5)))
put("s5_inv", solve(s5))
put("s5_det", det(s5))
# Rank-deficient matrices: a wide 3 x 5 of rank 2 and a tall 5 x 3 of rank 2.
w35 <- matrix(rnorm(6), 3, 2) %*% matrix(rnorm(10), 2, 5)
put("w35", w35)
put("w35_ginv", ginv(w35))
put("w35_nullproj", Null(t(w35)) %*% t(Null(t(w35))))
t53 <- t(w35)
put("t53", t53)
put("t53_ginv", ginv(t53))
put("t53_perpproj", Null(t53) %*% t(Null(t53)))
# Kronecker products.
ka <- matrix(rnorm(6), 2, 3)
kb <- matrix(rnorm(6), 3, 2)
kc <- matrix(rnorm(24), 6, 4)
put("ka", ka)
put("kb", kb)
put("kc", kc)
put("kron_ab", kronecker(ka, kb))
put("kronmult_abc", kronecker(ka, kb) %*% kc)
put("a5_solve", solve(a5, 1:5))
put("a5_det", det(a5))
put("a5_inv", solve(a5))
close(out)
