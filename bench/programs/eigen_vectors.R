# R's eigen (LAPACK) on the matrix of eigen_vectors.prg and eigen_vectors_2000.prg (the size is the first argument); its own time.
args <- commandArgs(trailingOnly = TRUE)
n <- if (length(args) > 0) as.integer(args[1]) else 1000
i <- matrix(1:n, n, n)
j <- t(i)
a <- sin(i * j + i + j)
s <- system.time(e <- eigen(a, symmetric = TRUE))
cat("SECONDS", s[["elapsed"]], "\n")
v <- e$values
cat("RESULT", format(c(v[1], v[n %/% 4], v[n]), digits = 17), "\n")
