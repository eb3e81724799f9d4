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

# ---- Order statistics with keys and weights
row("%SORTCL", "%SORTCL(||3,1|1,2|1,1||,KEYS)", m(c(1, 1), c(1, 2), c(3, 1)))
wq <- function(x, w, p) {  # the smallest x whose cumulative weight share reaches p
  o <- order(x); cw <- cumsum(w[o]) / sum(w); x[o][which(cw >= p - 1e-12)[1]]
}
row("%WFRACTILES", "%WFRACTILES(||1.0,2.0,3.0,4.0||,||1.0,1.0,1.0,5.0||,||0.5||)", m(wq(1:4, c(1, 1, 1, 5), 0.5)))

# ---- Sequences and utilities
row("%SEQ", "%SEQ(3,6)", col(3:6))
row("%SEQA", "%SEQA(1.0,0.5,3)", col(seq(1, 2, by = 0.5)))
row("%IF", "%IF(2>1,10.0,20.0)", 10)
row("%DO", "S", sum((1:4)^2))
row("%", "%(1.5,2.5)", 2.5)
row("%DEFINED", "%DEFINED(NOSUCHNAME)", 0)
row("%LABEL", "%LABEL(X)", "X")
row("%L", "%L(X)", "X")
row("%S", "%SERIESENTRY(%S(\"X\"),4)", 4)
row("%SERIESENTRY", "%SERIESENTRY(X,4)", 4)
row("%XT", "%XT(VS,3)", col(3, 6))
row("%PT", "%PT(VS,3,||9.0|8.0||)", col(9, 8))
row("%PARMSPEEK", "%PARMSPEEK(PS)", col(1.5, 2.5))
row("%PARMSPOKE", "%PARMSPOKE(PS,||3.0|4.0||)", col(3, 4))
row("%ALLOCEND", "%ALLOCEND()", 100)
row("%FREQEND", "%FREQEND()", 8)
row("%FREQSIZE", "%FREQSIZE(100)", 128)
row("%GRPARM", "%ROWS(%GRPARM())", 13)
row("%MOLVVERSION", "%MOLVVERSION()", 7)
row("%CPUTIME", "%CPUTIME()>1000000000", 1)
row("%DATEANDTIME", "%STRLEN(%DATEANDTIME())", 16)
row("%SELSERIES", "%ROWS(%SELSERIES())", 0)
row("%TODAY", "%YEAR(%TODAY())>=2024", 1)

# ---- Strings and labels
# A picture of so many digits before and after the point.
picture <- function(before, after) paste0(strrep("#", before), ".", strrep("#", after))
row("%CONCAT", "%CONCAT(\"AB\",\"CD\")", "ABCD")
row("%STRING", "%STRING(42)", "42")
row("%LEFT", "%LEFT(\"ABCDE\",2)", "AB")
row("%RIGHT", "%RIGHT(\"ABCDE\",2)", "DE")
row("%MID", "%MID(\"ABCDE\",2,3)", "BCD")
row("%STRLEN", "%STRLEN(\"ABCDE\")", 5)
row("%STRREP", "%STRREP(\"AB\",3)", strrep("AB", 3))
row("%STRUPPER", "%STRUPPER(\"aBc\")", toupper("aBc"))
row("%STRLOWER", "%STRLOWER(\"aBc\")", tolower("aBc"))
row("%STRCMP", "%STRCMP(\"ABC\",\"ABD\")", -1)
row("%STRCMPNC", "%STRCMPNC(\"abc\",\"ABC\")", 0)
row("%VALUE", "%VALUE(\"2.5e3\")", 2500)
row("%STRVAL", "%STRVAL(3.14159,\"*.##\")", sprintf("%.2f", 3.14159))
row("%BESTREP", "%BESTREP(||1.5,22.25||,8)", picture(2, 8 - 2 - 1))
row("%MINIMALREP", "%MINIMALREP(||1.5,22.25||,8)", picture(2, 2))

# ---- Dates (calendars as given in each example)
row("%CAL", "%CAL(2021,3)", 12 + 3)
row("%YEAR", "%YEAR(15)", 2021)
row("%MONTH", "%MONTH(15)", 3)
row("%PERIOD", "%PERIOD(15)", 3)
row("%DATELABEL", "%DATELABEL(15)", "2021:03")
d60 <- as.Date("2024-01-01") + 59
row("%DAY", "%DAY(60)", as.integer(format(d60, "%d")))
row("%WEEKDAY", "%WEEKDAY(60)", as.integer(format(d60, "%u")))
row("%JULIAN", "%JULIAN(60)", as.numeric(d60 - as.Date("0001-01-01")) + 1)
row("%DAYCOUNT", "%DAYCOUNT(2)", 29)
feb <- seq(as.Date("2024-02-01"), as.Date("2024-02-29"), by = "day")
row("%TRADEDAY", "%TRADEDAY(2,4)", sum(format(feb, "%u") == "4"))
easter <- function(y) {  # the Gregorian computus (Meeus)
  a <- y %% 19; b <- y %/% 100; c <- y %% 100; d <- b %/% 4; e <- b %% 4
  f <- (b + 8) %/% 25; g <- (b - f + 1) %/% 3; h <- (19 * a + b - d - g + 15) %% 30
  i <- c %/% 4; k <- c %% 4; l <- (32 + 2 * e + 2 * i - h - k) %% 7
  m <- (a + 11 * h + 22 * l) %/% 451; month <- (h + l - 7 * m + 114) %/% 31
  day <- ((h + l - 7 * m + 114) %% 31) + 1
  as.Date(sprintf("%d-%02d-%02d", y, month, day))
}
row("%EASTER", "%EASTER(2024)", as.numeric(easter(2024) - as.Date("2024-03-22")))
nov <- seq(as.Date("2024-11-01"), as.Date("2024-11-30"), by = "day")
row("%FLOATINGDATE", "%FLOATINGDATE(2024,11,4,4)", as.integer(format(nov[format(nov, "%u") == "4"][4], "%d")))
row("%CLOSESTDATE", "%CLOSESTDATE(2024,7,4,1)", 1)
row("%CLOSESTWEEKDAY", "%CLOSESTWEEKDAY(2026,7,4)", 3)
row("%DOW", "%DOW(2024,2,29)", as.integer(format(as.Date("2024-02-29"), "%u")))
row("%CALENDAR", "%ROWS(%CALENDAR())", 9)
row("%INDIV", "%INDIV(7)", 2)
row("%PANELOBS", "%PANELOBS()", 5)

# ---- Polynomials (coefficients by ascending power)
row("%POLYADD", "%POLYADD(||1.0|2.0||,||3.0|4.0|5.0||)", col(4, 6, 5))
row("%POLYSUB", "%POLYSUB(||1.0|2.0||,||3.0|4.0|5.0||)", col(-2, -2, -5))
row("%POLYMULT", "%POLYMULT(||1.0|-0.5||,||1.0|0.5||)", col(1, 0, -0.25))
row("%POLYDIV", "%POLYDIV(||1.0||,||1.0|-0.5||,3)", col(0.5^(0:3)))
row("%POLYVALUE", "%POLYVALUE(||1.0|2.0|3.0||,2.0)", 1 + 2 * 2 + 3 * 4)
row("%POLYROOTS", "%POLYROOTS(||2.0|-3.0|1.0||)", col(sort(Re(polyroot(c(2, -3, 1))), decreasing = TRUE)))
row("%POLYCXROOTS", "%POLYCXROOTS(||2.0|-3.0|1.0||)", col(complex(real = c(2, 1), imaginary = 0)))

# ---- Equations, models, instruments and regression lists. The examples'
# series: X = T and Y = 1 + 0.5 X on entries 1 to 10.
row("%EQNSIZE", "%EQNSIZE(EQ)", 3)
row("%EQNCOEFFS", "%EQNCOEFFS(EQ)", col(1, 0.5, 0.25))
row("%EQNVARIANCE", "%EQNVARIANCE(EQ)", 2)
row("%EQNPRJ", "%EQNPRJ(EQ,5)", 1 + 0.5 * 5 + 0.25 * 4)
row("%EQNXVECTOR", "%EQNXVECTOR(EQ,5)", col(1, 5, 4))
row("%EQNLAGPOLY", "%EQNLAGPOLY(EQ,X)", col(0.5, 0.25))
row("%EQNDEPVAR", "%L(%EQNDEPVAR(EQ))", "Y")
row("%EQNTABLE", "%XROW(%EQNTABLE(EQ),2)", m(c(0, 0, 1)))
row("%EQNREGLABELS", "LB(3)", "X{1}")
row("%EQNGETIDENTITY", "%EQNGETIDENTITY(EQ)", 0)
row("%EQNSETIDENTITY", "%EQNGETIDENTITY(%EQNSETIDENTITY(EQ,1))", 1)
row("%EQNHANDLE", "%EQNHANDLE(EQ)>0", 1)
row("%EQNLAG", "%EQNXVECTOR(%EQNLAG(EQ,1),5)", col(1, 4, 3))
row("%EQNSERIESLAG", "%EQNPRJ(%EQNSERIESLAG(X,2),5)", 3)
row("%EQNSETCOEFFS", "%EQNPRJ(%EQNSETCOEFFS(EQ,||2.0|1.0|0.0||),5)", 7)
row("%EQNSETVARIANCE", "%EQNVARIANCE(%EQNSETVARIANCE(EQ,3.0))", 3)
row("%EQNSETRESIDS", "%EQNSIZE(%EQNSETRESIDS(EQ,X))", 3)
A1 <- m(c(0.5, 0.2), c(0.1, 0.8))  # row i: equation i's coefficients on Y{1}, X{1}
row("%MODELSIZE", "%MODELSIZE(MD)", 2)
row("%MODELGETCOEFFS", "%MODELGETCOEFFS(MD)", t(A1))
row("%MODELCOMPANION", "%MODELCOMPANION(MD)", A1)
row("%MODELLAGSUMS", "%MODELLAGSUMS(MD)", diag(2) - A1)
row("%MODELFIND", "%MODELFIND(MD,X)", 2)
row("%MODELLABEL", "%MODELLABEL(MD,2)", "X")
row("%MODELDEPVARS", "%ROWS(%MODELDEPVARS(MD))", 2)
row("%MODELEQN", "%EQNCOEFFS(%MODELEQN(MD,2))", col(0.1, 0.8))
row("%MODELPOKE", "%MODELFIND(%MODELPOKE(MD,1,EQX),X)", 1)
row("%MODELSETCOEFFS", "%MODELGETCOEFFS(%MODELSETCOEFFS(MD,||0.4,0.0|0.0,0.6||))", m(c(0.4, 0), c(0, 0.6)))
row("%MODELGETVCV", "%MODELGETVCV(MD)", m(c(1, 0.5), c(0.5, 2)))
row("%MODELSETVCV", "%MODELGETVCV(%MODELSETVCV(MD,VC))", m(c(1, 0.5), c(0.5, 2)))
row("%MODELSUBSTECT", "%MODELSIZE(%MODELSUBSTECT(MD))", 2)
row("%INSTXVECTOR", "%INSTXVECTOR(5)", col(1, 5, 4))
row("%INSTLIST", "%RLCOUNT(%INSTLIST())", 3)
row("%INSTTABLE", "%XROW(%INSTTABLE(),2)", m(c(0, 0, 1)))
row("%REGSTART", "%REGSTART()", 2)
row("%REGEND", "%REGEND()", 10)
row("%REGLIST", "%RLCOUNT(%REGLIST())", 2)
row("%REGSAVE", "%ROWS(%REGSAVE())", 94)
row("%REGLOAD", "%ROWS(%REGLOAD(%REGSAVE()))", 94)
row("%RLEMPTY", "%RLCOUNT(%RLEMPTY())", 0)
row("%RLADDONE", "%RLADDONE(%RLEMPTY(),5)", col(5))
row("%RLADDLAG", "%RLADDLAG(%RLEMPTY(),5,2)", col(5, -32763, 2, -32764))
row("%RLADDLAGLIST", "%RLADDLAGLIST(%RLEMPTY(),5,%SEQ(1,3))", col(5, -32763, 1, 2, 3, -32764))
row("%RLCONCAT", "%RLCONCAT(%RLADDONE(%RLEMPTY(),4),%RLADDONE(%RLEMPTY(),5))", col(4, 5))
row("%RLCOUNT", "%RLCOUNT(%RLADDLAGLIST(%RLEMPTY(),X,%SEQ(1,3)))", 3)
row("%RLFROMTABLE", "%RLFROMTABLE(||5,6|0,2||)", col(5, 6, -32763, 2, -32764))
row("%RLVERIFY", "%RLVERIFY(%RLADDONE(%RLEMPTY(),X))", 1)
row("%TABLEFROMRL", "%XROW(%TABLEFROMRL(%RLADDLAGLIST(%RLEMPTY(),X,%SEQ(0,1))),2)", m(c(0, 1)))
row("%TABLEMERGE", "%TABLEMERGE(||5,6|0,0||,||6,7|0,1||)", m(c(5, 6, 7), c(0, 0, 1)))
row("%TABLEFIND", "%TABLEFIND(||5,6,6|0,0,1||,6,1)", 3)
row("%TABLEFINDALL", "%TABLEFINDALL(||5,6,6|0,0,1||,||6|1||)", col(3))
row("%TABLEFINDMISS", "%TABLEFINDMISS(||5,6,6|0,0,1||,||6|1||)", col(1, 2))
row("%TABLEFINDLAGS", "%TABLEFINDLAGS(||5,6,6|0,0,1||,6)", col(0, 1))
row("%TABLEEXTRACT", "%TABLEEXTRACT(||5,6,6|0,0,1||,||0|2|9||)", col(6, 0))
row("%UNITFNROOT", "%UNITFNROOT(\"COPY\")", "result")
row("%UNITFNEXT", "%UNITFNEXT(\"COPY\")", ".txt")
row("%UNITFN", "%UNITFN(\"COPY\")", "./result.txt")
row("%UNITFNPATH", "%UNITFNPATH(\"COPY\")", "./")

# ---- Random draws: values that do not depend on the draw
row("%RAN", "%RAN(0.0)", 0)
row("%UNIFORM", "%UNIFORM(2.0,2.0)", 2)
row("%RANGAMMA", "%RANGAMMA(2.0)>0", 1)
row("%RANCHISQR", "%RANCHISQR(3.0)>0", 1)
row("%RANBETA", "%IF(%RANBETA(2.0,3.0)<1.0,1,0)", 1)
row("%RANT", "%RANT(5.0)*0.0", 0)
row("%RANMAT", "%COLS(%RANMAT(2,3))", 3)
row("%RANSPHERE", "%NORMSQR(%RANSPHERE(3))", 1)
row("%RANPERMUTE", "%ROWS(%RANPERMUTE(4))", 4)
row("%RANCOMBO", "%ROWS(%RANCOMBO(5,3))", 3)
row("%RANINTEGER", "%RANINTEGER(4,4)", 4)
row("%RANBRANCH", "%RANBRANCH(||0.0|0.0|1.0||)", 3)
row("%RANGRID", "%RANGRID(||1.0|2.0|3.0||,||1.0|1.0|1.0||)<=3.0", 1)
row("%RANMVNORMAL", "%RANMVNORMAL(%ZEROS(2,2))", col(0, 0))
row("%RANWISHART", "%ROWS(%RANWISHART(2,3.0))", 2)
row("%RANWISHARTF", "%RANWISHARTF(%ZEROS(2,2),3.0)", matrix(0, 2, 2))
row("%RANWISHARTI", "%ROWS(%RANWISHARTI(%IDENTITY(2),4.0))", 2)
row("%RANMVKRON", "%RANMVKRON(%ZEROS(2,2),%IDENTITY(3))", matrix(0, 3, 2))
row("%RANLOGKERNEL", "%RANLOGKERNEL()", -log(2))
# Posterior draws with one source of overwhelming precision (1e24): the draw
# lies within about 1e-12 of that source's mean, whatever the random numbers.
why_post <- "a random draw whose spread is about 1e-12 around the value"
row("%RANMVPOST", "%RANMVPOST(HB,||1.0|2.0||,HI,||0.0|0.0||)", col(1, 2), 1e-9, why_post)
row("%RANMVPOSTCMOM", "%RANMVPOSTCMOM(CM,1.0e24,HI,||0.0|0.0||)", col(solve(crossprod(X), crossprod(X, y))), 1e-9, why_post)
row("%RANMVKRONCMOM", "%RANMVKRONCMOM(C2,SB,HI4,%ZEROS(2,2))", solve(crossprod(X), crossprod(X, Y2)), 1e-9, why_post)

out <- file.path(here(), "examples_r.tsv")
con <- file(out, "w")
writeLines(sprintf("# Written by make_examples.R with %s.", R.version.string), con)
writeLines("# function\tcall\tvalue\ttolerance\twhy looser", con)
for (r in rows) writeLines(paste(r, collapse = "\t"), con)
close(con)
