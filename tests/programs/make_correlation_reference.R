# Writes correlate_reference.prg: CORRELATE and CROSS on two short series,
# each result checked against R to 1e-10 (every check prints 1.00000).
#
# Made with R 4.2.2 (Debian r-base-core 4.2.2.20221110-2), stats package:
#   autocorrelations, partial autocorrelations   acf, pacf
#   Ljung-Box statistics                         Box.test(type = "Ljung-Box"), with
#                                                the level from pchisq(lower.tail =
#                                                FALSE): Box.test's 1 - pchisq loses
#                                                digits on small levels
#   Burg's method                                ar.burg(aic = FALSE) with ARMAacf
#   inverse autocorrelations                     ARMAacf of the MA polynomial of
#                                                the AR(8) fit (ar.yw or ar.burg)
#   cross correlations                           ccf
# Two references are the formulas themselves, evaluated here because R has no
# function for them: Bartlett's standard errors sqrt((1 + 2 sum r_j^2) / n)
# and the Ljung-Box statistic over a range of cross-correlation lags,
# n (n + 2) sum c_k^2 / (n - |k|) with its chi-squared level.
#
#   Rscript tests/programs/make_correlation_reference.R   (from the source root)

t <- 1:40
x <- sin(0.7 * t) + 0.3 * (t %% 4) + 0.05 * t
y <- cos(0.4 * t) + 0.2 * (t %% 3)
n <- length(x)

yw_acf <- acf(x, lag.max = 8, plot = FALSE)$acf[2:9, 1, 1]
yw_pacf <- pacf(x, lag.max = 8, plot = FALSE)$acf[, 1, 1]
yw_iacf <- ARMAacf(ma = -ar.yw(x, aic = FALSE, order.max = 8)$ar, lag.max = 8)[2:9]
bartlett <- sqrt((1 + 2 * cumsum(c(0, yw_acf[1:7]^2))) / n)
q4 <- Box.test(x, lag = 4, type = "Ljung-Box")
q8 <- Box.test(x, lag = 8, type = "Ljung-Box")
q8f <- Box.test(x, lag = 8, type = "Ljung-Box", fitdf = 2)
upper <- function(test) pchisq(test$statistic, test$parameter, lower.tail = FALSE)
acov <- acf(x, lag.max = 8, type = "covariance", plot = FALSE)$acf[1:9, 1, 1]
burg <- ar.burg(x, aic = FALSE, order.max = 8)$ar
burg_acf <- ARMAacf(burg, lag.max = 8)[2:9]
burg_pacf <- ARMAacf(burg, lag.max = 8, pacf = TRUE)
burg_iacf <- ARMAacf(ma = -burg, lag.max = 8)[2:9]
cc <- ccf(x, y, lag.max = 3, plot = FALSE)$acf[, 1, 1]
ccov <- ccf(x, y, lag.max = 3, type = "covariance", plot = FALSE)$acf[, 1, 1]
npairs <- n
lb <- function(values, lags) {
  q <- npairs * (npairs + 2) * sum(values^2 / (npairs - abs(lags)))
  c(q, pchisq(q, length(lags), lower.tail = FALSE))
}
cq <- rbind(lb(cc[5:7], 1:3), lb(cc[1:3], -3:-1), lb(cc, -3:3))

num <- function(v) paste(formatC(v, digits = 17, format = "g"), collapse = ",")
vec <- function(name, v) sprintf("DECLARE VECTOR %s(%d)\nCOMPUTE %s = ||%s||", name, length(v), name, num(v))
# The vector of R's values, then the largest difference between series s
# over entries first.. and it.
check <- function(s, name, values, first) {
  last <- first + length(values) - 1
  c(vec(name, values),
    sprintf("SET REF %d %d = %s(T-%d)\nSST(MAX) %d %d ABS(%s-REF)>>D\nDISPLAY D<=1E-10",
            first, last, name, first - 1, first, last, s))
}
scalar <- function(expr, value) sprintf("DISPLAY ABS(%s-(%s))<=1E-10*ABS(%s)", expr, num(value), num(value))

lines <- c(
  "* CORRELATE and CROSS against R: written by make_correlation_reference.R.",
  "ALLOCATE 40",
  "SET X = SIN(0.7*T)+0.3*%MOD(T,4)+0.05*T",
  "SET Y = COS(0.4*T)+0.2*%MOD(T,3)",
  "* Sample autocorrelations with their partial and inverse forms, Bartlett's",
  "* errors and the Ljung-Box statistics at lags 4 and 8.",
  "CORRELATE(METHOD=YULE,NUMBER=8,QSTATS,SPAN=4,RESULTS=R,PARTIAL=P,INVERSE=IA,STDERRS=SE) X",
  "DISPLAY R(1) %NOBS %NDFQ",
  check("R", "RACF", yw_acf, 2), check("P", "RPACF", yw_pacf, 2), check("IA", "RIACF", yw_iacf, 2),
  check("SE", "RSE", bartlett, 2),
  scalar("%QSTAT", q8$statistic), scalar("%QSIGNIF", upper(q8)),
  "CORRELATE(METHOD=YULE,NUMBER=8,QSTATS,SPAN=4,DFC=2,NOPRINT) X",
  scalar("%QSTAT", q8f$statistic), scalar("%QSIGNIF", upper(q8f)), "DISPLAY %NDFQ",
  "CORRELATE(METHOD=YULE,NUMBER=4,QSTATS,NOPRINT) X",
  scalar("%QSTAT", q4$statistic), scalar("%QSIGNIF", upper(q4)),
  "* Autocovariances start at lag 0 with the variance.",
  "CORRELATE(METHOD=YULE,NUMBER=8,COVARIANCES,RESULTS=R) X",
  check("R", "RCOV", acov, 1),
  "* Burg's method (the default).",
  "CORRELATE(NUMBER=8,RESULTS=R,PARTIAL=P,INVERSE=IA,ORGANIZATION=COLUMNS) X",
  check("R", "BACF", burg_acf, 2), check("P", "BPACF", burg_pacf, 2), check("IA", "BIACF", burg_iacf, 2),
  "* Cross correlations and covariances at lags -3..3.",
  "CROSS(QSTATS) X Y / -3 3 CC",
  check("CC", "RCC", cc, 1),
  scalar("%QSTAT", cq[3, 1]), scalar("%QSIGNIF", cq[3, 2]), "DISPLAY %NDFQ",
  "CROSS(NOPRINT,COVARIANCES,QSTATS,FROM=-3,TO=3,DFC=1) X Y / * * CV",
  check("CV", "RCCOV", ccov, 1),
  "CROSS(NOPRINT,QSTATS,SPAN=3) X Y / -3 3",
  scalar("%QSTAT", cq[3, 1]), "DISPLAY %NDFQ",
  "CROSS(NOPRINT,QSTATS,SPAN=1) X Y / -3 3",
  scalar("%QSTAT", cq[3, 1]), "DISPLAY %NDFQ",
  "* Lags by default: N / 4 up to 64 entries, else 2 sqrt(N); NUMBER at most N - 1.",
  "CORRELATE X",
  "SET Z 1 100 = SIN(T)",
  "CORRELATE(NOPRINT,RESULTS=RD) Z",
  "STATISTICS(NOPRINT) RD",
  "DISPLAY %NOBS",
  "CORRELATE(NOPRINT,NUMBER=500,RESULTS=RE) Z 1 12",
  "STATISTICS(NOPRINT) RE",
  "DISPLAY %NOBS"
)
writeLines(lines, "tests/programs/correlate_reference.prg")
