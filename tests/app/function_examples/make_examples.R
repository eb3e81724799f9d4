# Writes examples_r.tsv: the values of the reference's function examples
# (tools/refdoc/descriptions.txt, [fn NAME] blocks) for the matrix, order,
# polynomial, date, string and list functions, computed by R from their
# definitions (never from the program). The test FunctionExamples compares
# each example with its row.
#
#   Rscript tests/app/function_examples/make_examples.R
#
# Columns: function, call as the reference writes it, value, tolerance
# (relative; for a matrix relative to its largest element), why the tolerance
# is looser than 1e-12 where it is. A matrix literal ||a,b|c,d|| of the
# program is matrix(c(a, b, c, d), 2, byrow = TRUE) here.

here <- function() {
  args <- commandArgs(trailingOnly = FALSE)
  f <- sub("^--file=", "", args[grep("^--file=", args)])
  if (length(f)) dirname(normalizePath(f)) else "."
}

num <- function(x) {
  if (is.na(x)) return("NA")
  if (is.complex(x)) return(sprintf("(%s,%s)", num(Re(x)), num(Im(x))))
  if (x == round(x) && abs(x) < 1e15) return(sprintf("%.0f", x))
  s <- sprintf("%.17g", x)
  sub("e([+-])0*", "e\\1", sub("e\\+", "e", s))
}

# A value in the reference's notation: a matrix (a vector is a column),
# a number, a complex number, or a string.
value <- function(v) {
  if (is.character(v)) return(paste0("\"", v, "\""))
  if (is.matrix(v)) {
    rows <- apply(v, 1, function(r) paste(sapply(r, num), collapse = ","))
    return(paste0("||", paste(rows, collapse = "|"), "||"))
  }
  if (length(v) > 1) return(value(matrix(v, ncol = 1)))
  num(v)
}

rows <- list()
row <- function(name, call, v, tol = 1e-12, why = "") {
  rows[[length(rows) + 1]] <<- c(name, call, value(v), format(tol), why)
}

m <- function(...) {  # m(c(1, 2), c(3, 4)) is ||1,2|3,4||
  r <- list(...)
  matrix(unlist(r), nrow = length(r), byrow = TRUE)
}
col <- function(...) matrix(c(...), ncol = 1)

S <- m(c(4, 2), c(2, 3))       # the examples' SYMMETRIC S
A <- m(c(1, 2), c(3, 4))
L <- t(chol(S))                 # lower triangular, S = LL'

# ---- Construction and extraction
row("%IDENTITY", "%IDENTITY(2)", diag(2))
row("%ZEROS", "%ZEROS(2,3)", matrix(0, 2, 3))
row("%FILL", "%FILL(2,3,1.5)", matrix(1.5, 2, 3))
row("%UNITV", "%UNITV(3,2)", col(0, 1, 0))
row("%DIAG", "%DIAG(||1|2||)", diag(c(1, 2)))
row("%CONST", "C", matrix(1.5, 2, 2))
row("%MSCALAR", "C", diag(c(1.5, 1.5)))
row("%VECTORECT", "%VECTORECT(||1|2|3|4|5|6||,2)", matrix(1:6, 2))
row("%VECTOSYMM", "%VECTOSYMM(||1|2|3||,2)", m(c(1, 2), c(2, 3)))
row("%VEC", "%VEC(||1,2|3,4||)", col(1, 3, 2, 4))
row("%XDIAG", "%XDIAG(||1,2|3,4||)", col(1, 4))
row("%XROW", "%XROW(||1,2|3,4||,2)", m(c(3, 4)))
row("%XCOL", "%XCOL(||1,2|3,4||,2)", col(2, 4))
row("%XSUBMAT", "%XSUBMAT(||1,2,3|4,5,6|7,8,9||,2,3,1,2)", m(c(4, 5), c(7, 8)))
row("%XSUBVEC", "%XSUBVEC(||1|2|3|4||,2,3)", col(2, 3))
row("%PSUBMAT", "%PSUBMAT(||1,2,3|4,5,6||,1,2,||9,8||)", m(c(1, 9, 8), c(4, 5, 6)))
row("%PSUBVEC", "%PSUBVEC(||1|2|3||,2,||9||)", col(1, 9, 3))
row("%COMPRESS", "%COMPRESS(||1,2|3,4|5,6||,||1|0|1||)", m(c(1, 2), c(5, 6)))
row("%PATCHMAT", "%PATCHMAT(PA,||9,8|7,6||)", m(c(1, 8), c(3, 4)))
row("%PATCHZERO", "%PATCHZERO(PA)", m(c(1, 0), c(3, 4)))
row("%MATPEEK", "%MATPEEK(||1,2|3,4||,||1,2|2,1||)", col(2, 3))
row("%MATPOKE", "%MATPOKE(||1,2|3,4||,||1,2|2,1||,||9|8||)", m(c(1, 9), c(8, 4)))
row("%BLOCKDIAG", "%BLOCKDIAG(BL)", m(c(1, 2, 0), c(0, 0, 3)))
row("%BLOCKGLUE", "%BLOCKGLUE(BG)", m(c(1, 3, 4), c(2, 5, 6)))
row("%BLOCKSPLIT", "BS(1,2)", m(c(2, 3)))
row("TR", "TR(||1,2|3,4||)", t(A))

# ---- Reductions
row("%SUM", "%SUM(||1,2|3,4||)", 10)
row("%AVG", "%AVG(||1,2|3,4||)", 2.5)
row("%TRACE", "%TRACE(||1,2|3,4||)", 5)
row("%DOT", "%DOT(||1,2|3,4||,||5,6|7,8||)", sum(A * m(c(5, 6), c(7, 8))))
row("%NORMSQR", "%NORMSQR(||1,2|3,4||)", sum(A^2))
row("%QFORM", "%QFORM(S,||1|2||)", drop(t(c(1, 2)) %*% S %*% c(1, 2)))
row("%QFORMD", "%QFORMD(||1|2||,||3|4||)", 1 * 9 + 2 * 16)
row("%QFORMINV", "%QFORMINV(S,||1|2||)", drop(t(c(1, 2)) %*% solve(S) %*% c(1, 2)))
row("%TESTDIFF", "%TESTDIFF(||1,10||,||1.5,11||)", max(0.5 / 1, 1 / 10))
pop_cov <- function(a, b) mean(a * b) - mean(a) * mean(b)
ca <- c(1, 2, 3, 4); cb <- c(2, 4, 5, 9)
row("%COV", "%COV(||1,2,3,4||,||2,4,5,9||)", pop_cov(ca, cb))
row("%CORR", "%CORR(||1,2,3,4||,||2,4,5,9||)", cor(ca, cb))
row("%MAXVALUE", "%MAXVALUE(||3,1|4,1||)", 4)
row("%MAXINDEX", "%MAXINDEX(||3|1|4|1||)", 3)
row("%MINVALUE", "%MINVALUE(||3,1|4,1||)", 1)
row("%MININDEX", "%MININDEX(||3|1|4|1||)", 2)
row("%DET", "%DET(||1,2|3,4||)", det(A))
row("%LOGDETXX", "%LOGDETXX(S)", log(det(S)))
row("%SCALAR", "%SCALAR(||7,8||)", 7)
row("%ROWS", "%ROWS(||1,2,3|4,5,6||)", 2)
row("%COLS", "%COLS(||1,2,3|4,5,6||)", 3)
row("%VALID", "%VALID(PA)", 0)

# ---- Elementwise
row("%ABS", "%ABS(||-1,2|-3,4||)", abs(m(c(-1, 2), c(-3, 4))))
row("%EXP", "%EXP(||0,1|2,3||)", exp(m(c(0, 1), c(2, 3))))
row("%LOG", "%LOG(||1,2|3,4||)", log(A))
row("%SQRT", "%SQRT(||1,2|3,4||)", sqrt(A))

# ---- Products
row("%INNERXX", "%INNERXX(||1,2|3,4||)", t(A) %*% A)
row("%OUTERXX", "%OUTERXX(||1,2|3,4||)", A %*% t(A))
B <- m(c(1, 0), c(2, 1))
row("%MQFORM", "%MQFORM(S,||1,0|2,1||)", t(B) %*% S %*% B)
row("%MQFORMDIAG", "%MQFORMDIAG(S,||1,0|2,1||)", col(diag(t(B) %*% S %*% B)))
row("%KRONEKER", "%KRONEKER(||1,2||,||1|3||)", kronecker(m(c(1, 2)), col(1, 3)))
row("%KRONID", "%KRONID(||1,2|3,4||,||1|2|3|4||)", kronecker(A, diag(2)) %*% col(1, 2, 3, 4))
row("%KRONMULT", "%KRONMULT(||1,2|3,4||,||0,1|1,0||,||1|2|3|4||)",
    kronecker(A, m(c(0, 1), c(1, 0))) %*% col(1, 2, 3, 4))
v <- c(1, 1); s <- sum(v^2)
row("%STEREO", "%STEREO(||1|1||)", col(2 * v / (s + 1), (s - 1) / (s + 1)))
row("%CVTOCORR", "%CVTOCORR(S)", cov2cor(S))
R0 <- m(c(1, 0.5), c(0.5, 1))
row("%CORRTOCV", "%CORRTOCV(CR,||4|9||)", diag(c(2, 3)) %*% R0 %*% diag(c(2, 3)))

# ---- Inverses and factorisations
row("INV", "INV(||1,2|3,4||)", solve(A))
row("%DECOMP", "%DECOMP(S)", L)
row("%LTOUTERXX", "%LTOUTERXX(S)", { l <- S; l[upper.tri(l)] <- 0; l %*% t(l) })
row("%LTINV", "%LTINV(S)", { l <- S; l[upper.tri(l)] <- 0; solve(l) })
row("%PSDFACTOR", "%PSDFACTOR(S,||2|1||)", {
  sub <- S[c(2, 1), c(2, 1)]; f <- t(chol(sub)); out <- matrix(0, 2, 2); out[c(2, 1), c(2, 1)] <- f; out })
row("%PSDDIAG", "%PSDDIAG(S,||1|1||)", solve(L))
Aq <- m(c(0.5, 0.1), c(0.2, 0.3)); V <- m(c(1, 0.2), c(0.2, 2))
row("%PSDINIT", "%PSDINIT(||0.5,0.1|0.2,0.3||,VQ)",
    matrix(solve(diag(4) - kronecker(Aq, Aq), c(V)), 2))
Q <- m(c(2, 1), c(0, 1))
row("%BQFACTOR", "%BQFACTOR(S,||2,1|0,1||)", Q %*% t(chol(solve(Q) %*% S %*% t(solve(Q)))))
row("%SOLVE", "%SOLVE(||2,1|1,3||,||3|5||)", solve(m(c(2, 1), c(1, 3)), col(3, 5)))
G <- m(c(1, 2), c(2, 4), c(3, 6))
row("%GINV", "%GINV(||1,2|2,4|3,6||)", MASS::ginv(G))
row("%NULLSPACE", "%OUTERXX(%NULLSPACE(||1,1||))", m(c(0.5, -0.5), c(-0.5, 0.5)))
row("%PERP", "%OUTERXX(%PERP(||1|1||))", m(c(0.5, -0.5), c(-0.5, 0.5)))
row("%SVDECOMP", "SV(2)", col(svd(A)$d))
row("%QRDECOMP", "%ABS(QR(2))", abs(qr.R(qr(A))))
row("%EIGDECOMP", "ED(1)", col(sort(eigen(S)$values, decreasing = TRUE)))
gs <- function(X) {
  Q <- X
  for (j in seq_len(ncol(X))) {
    v <- X[, j]
    if (j > 1) for (k in 1:(j - 1)) v <- v - sum(Q[, k] * X[, j]) * Q[, k]
    Q[, j] <- v / sqrt(sum(v^2))
  }
  Q
}
row("%GSORTHO", "%GSORTHO(||1,1|0,1|1,0||)", gs(m(c(1, 1), c(0, 1), c(1, 0))))
sweep1 <- function(X, k) {
  c0 <- X[k, k]; Y <- X - outer(X[, k], X[k, ]) / c0
  Y[k, ] <- X[k, ] / c0; Y[, k] <- -X[, k] / c0; Y[k, k] <- 1 / c0; Y
}
W <- m(c(4, 2, 1), c(2, 3, 1), c(1, 1, 2))
row("%SWEEP", "%SWEEP(||4,2,1|2,3,1|1,1,2||,1)", sweep1(W, 1))
row("%SWEEPTOP", "%SWEEPTOP(||4,2,1|2,3,1|1,1,2||,2)", sweep1(sweep1(W, 1), 2))
row("%SWEEPLIST", "%SWEEPLIST(||4,2,1|2,3,1|1,1,2||,||3|1||)", sweep1(sweep1(W, 3), 1))
row("%SYMMROW", "%SYMMROW(5)", 3)
row("%SYMMCOL", "%SYMMCOL(5)", 2)
row("%SYMMPOS", "%SYMMPOS(2,3)", 5)

# ---- Cross products of a regression
X <- cbind(1, c(1, 2, 3, 4)); y <- c(2, 3, 5, 6)
Cm <- crossprod(cbind(X, y)); b <- c(0.5, 1.4)
row("%RSSCMOM", "%RSSCMOM(CM,||0.5|1.4||)", sum((y - X %*% b)^2))
Y2 <- cbind(y, c(1, 1, 2, 2)); C2 <- crossprod(cbind(X, Y2)); B2 <- m(c(0.5, 0.5), c(1.4, 0.3))
row("%SIGMACMOM", "%SIGMACMOM(C2,||0.5,0.5|1.4,0.3||)", crossprod(Y2 - X %*% B2))

# ---- Complex matrices
CA <- matrix(complex(real = c(1, 0, 2, 1), imaginary = c(1, 1, 0, -1)), 2, byrow = TRUE)
row("%CXADJ", "%CXADJ(CA)", Conj(t(CA)))
row("%CXINV", "%CXINV(CA)", solve(CA))
row("%CXSVD", "CS(2)", col(complex(real = svd(CA)$d, imaginary = 0)))
HM <- matrix(complex(real = c(2, 1, 1, 3), imaginary = c(0, 1, -1, 0)), 2, byrow = TRUE)
row("%CXEIGDECOMP", "CE(1)", col(complex(real = sort(Re(eigen(HM)$values)), imaginary = 0)))

# ---- Order statistics and integration
x8 <- c(3, 1, 4, 1, 5, 9, 2, 6)
row("%FRACTILES", "%FRACTILES(||3,1,4,1,5,9,2,6||,||0.3|0.5||)", col(quantile(x8, c(0.3, 0.5), type = 7)))
row("%SORT", "%SORT(||3,1,2||)", m(c(1, 2, 3)))
row("%RANKS", "%RANKS(||3,1,4,1,5||)", m(rank(c(3, 1, 4, 1, 5))))
row("%INDEX", "%INDEX(||3|1|2||)", col(order(c(3, 1, 2))))
row("%SORTC", "%SORTC(||3,1|1,2|2,3||,1)", m(c(1, 2), c(2, 3), c(3, 1)))
row("%BIN", "%BIN(2.5,||1|2|3||)", 2)
xs <- c(0, 0.5, 1, 1.5, 2)
row("%ITRAPEZOID", "%ITRAPEZOID(||0|0.5|1|1.5|2||,||0|0.25|1|2.25|4||)", sum(diff(xs) * (head(xs^2, -1) + tail(xs^2, -1)) / 2))
row("%ISIMPSON", "%ISIMPSON(||0|0.5|1|1.5|2||,||0|0.25|1|2.25|4||)", 8 / 3)

out <- file.path(here(), "examples_r.tsv")
con <- file(out, "w")
writeLines(sprintf("# Written by make_examples.R with %s.", R.version.string), con)
writeLines("# function\tcall\tvalue\ttolerance\twhy looser", con)
for (r in rows) writeLines(paste(r, collapse = "\t"), con)
close(con)
