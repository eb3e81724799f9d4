# Reference values for tests/numerics/linalg_test.cpp and sort_test.cpp.
# Run from this folder: Rscript make_fixtures.R  (written with R 4.2.2)
# Output: linalg_reference.txt, blocks of
#   name rows cols
#   values in column-major order, one per line (%.17g)
out <- file("linalg_reference.txt", "w")
writeLines(paste("# made by make_fixtures.R with", R.version.string), out)
put <- function(name, m) {
  m <- as.matrix(m)
  writeLines(sprintf("%s %d %d", name, nrow(m), ncol(m)), out)
  writeLines(sprintf("%.17g", as.vector(m)), out)
}
set.seed(20261214)
# SVD: tall, square, wide (the wide one is compared with the padded result).
for (shape in list(c(6, 4), c(4, 4), c(2, 3))) {
  a <- matrix(round(rnorm(shape[1] * shape[2]), 3), shape[1], shape[2])
  s <- svd(a, nu = nrow(a), nv = ncol(a))
  tag <- sprintf("svd_%dx%d", shape[1], shape[2])
  put(paste0(tag, "_a"), a)
  put(paste0(tag, "_d"), s$d)
  put(paste0(tag, "_u"), s$u[, seq_along(s$d), drop = FALSE])
  put(paste0(tag, "_v"), s$v[, seq_along(s$d), drop = FALSE])
}
# Symmetric eigen (R returns decreasing order).
b <- matrix(round(rnorm(25), 3), 5, 5)
sym <- crossprod(b) - diag(2, 5)
e <- eigen(sym, symmetric = TRUE)
put("eigsym_a", sym)
put("eigsym_values", e$values)
put("eigsym_vectors", e$vectors)
# General real matrix with complex eigenvalues.
g <- matrix(round(rnorm(25), 3), 5, 5)
eg <- eigen(g)
put("eiggen_a", g)
put("eiggen_values_re", Re(eg$values))
put("eiggen_values_im", Im(eg$values))
put("eiggen_vectors_re", Re(eg$vectors))
put("eiggen_vectors_im", Im(eg$vectors))
# Complex matrix.
cr <- matrix(round(rnorm(16), 3), 4, 4)
ci <- matrix(round(rnorm(16), 3), 4, 4)
ec <- eigen(matrix(complex(real = cr, imaginary = ci), 4, 4))
put("eigcx_a_re", cr)
put("eigcx_a_im", ci)
put("eigcx_values_re", Re(ec$values))
put("eigcx_values_im", Im(ec$values))
# Fractiles (type 7) and average ranks.
x <- round(rnorm(11) * 10, 2)
x[c(3, 8)] <- x[5]  # ties
p <- c(0, 0.01, 0.1, 0.25, 1/3, 0.5, 0.6, 0.75, 0.9, 0.99, 1)
put("fractile_x", x)
put("fractile_p", p)
put("fractile_q7", quantile(x, p, type = 7, names = FALSE))
put("rank_average", rank(x, ties.method = "average"))
close(out)
