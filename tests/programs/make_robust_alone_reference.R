# R 4.2.2 (sandwich 3.0.2, AER 1.2.10, MASS 7.3.58.2, survival 3.5.3):
# Rscript make_robust_alone_reference.R, run in tests/programs, writes the
# data of robust_alone.prg into robust_alone.files (AER's Guns; the rest from
# data already in the project) and stdin/robust_typed.files, and the
# standard errors those compare with into make_robust_alone_reference.csv
# (case, quantity, position, value).
#
# CLUSTER= and LAGS= without ROBUST: the program's sandwich has no
# small-sample factor. Clusters: sum over clusters of the summed scores, no
# G/(G-1) and no (n-1)/(n-k), which is vcovCL(type = "HC0", cadjust = FALSE).
# LAGS=L without LWINDOW: the flat window (every lag up to L weighs 1),
# which is vcovHAC(weights = rep(1, L + 1), prewhite = FALSE, adjust = FALSE).
# Lags count entries: an entry the sample leaves out adds nothing, so over a
# sample with gaps the scores go in with zeros there. Where the program's
# bread is not R's (the probit's observed Hessian, BHHH's outer product, the
# SUR normal equations) the same meat, from sandwich's meatCL and meatHAC,
# goes between the program's bread computed here.
suppressMessages({library(AER); library(MASS); library(sandwich)})
rows <- list()
put_values <- function(case, quantity, values) {
  rows[[length(rows) + 1]] <<- data.frame(case = case, quantity = quantity, position = seq_along(values),
                                          value = sprintf("%.12g", unname(values)))
}
folder <- "robust_alone.files"
dir.create(folder, showWarnings = FALSE)
put <- function(df, file) write.csv(df, file.path(folder, file), row.names = FALSE, quote = FALSE)
se <- function(V) sqrt(diag(V))
# sandwich's meats on a matrix of score rows, as sums (not over n).
estfun.scorerows <- function(x, ...) x$s
scorerows <- function(s) structure(list(s = s), class = "scorerows")
cluster_sum <- function(s, g) nrow(s) * meatCL(scorerows(s), cluster = g, type = "HC0", cadjust = FALSE)
flat_sum <- function(s, L) nrow(s) * meatHAC(scorerows(s), order.by = seq_len(nrow(s)), weights = rep(1, L + 1),
                                               prewhite = FALSE, adjust = FALSE)
# Scores of the entries used, with zero rows at the entries left out.
padded <- function(s, used) { p <- matrix(0, length(used), ncol(s)); p[used, ] <- s; p }
tight <- glm.control(epsilon = 1e-14, maxit = 100)

# Guns: the shall-carry law by logit, clustered by state.
data(Guns)
gu <- with(Guns, data.frame(YEAR = as.integer(as.character(year)), STATE = as.integer(state),
                            LAW = as.integer(law == "yes"), VIOLENT = violent, MURDER = murder,
                            ROBBERY = robbery, PRISONERS = prisoners, AFAM = afam, CAUC = cauc, MALE = male,
                            POPULATION = population, INCOME = income, DENSITY = density))
put(gu, "guns.csv")
gu$LVIOLENT <- log(gu$VIOLENT); gu$LPRISONERS <- log(gu$PRISONERS); gu$INC <- gu$INCOME / 1000
fg <- LAW ~ LVIOLENT + LPRISONERS + AFAM + INC
lg <- glm(fg, binomial, gu, control = tight)
put_values("guns logit", "beta", coef(lg))
put_values("guns logit", "se", se(vcov(lg)))
put_values("guns logit cluster", "se", se(vcovCL(lg, cluster = gu$STATE, type = "HC0", cadjust = FALSE)))
put_values("guns logit lags 2", "se", se(vcovHAC(lg, weights = rep(1, 3), prewhite = FALSE, adjust = FALSE)))
# Entries 101 on without every seventh one.
t <- seq_len(nrow(gu)); keep <- t >= 101 & t %% 7 != 3
lgs <- glm(fg, binomial, gu[keep, ], control = tight)
put_values("guns logit cluster gaps", "beta", coef(lgs))
put_values("guns logit cluster gaps", "se",
           se(vcovCL(lgs, cluster = gu$STATE[keep], type = "HC0", cadjust = FALSE)))

# SwissLabor (limited_swisslabor's data): probit on the observed Hessian.
data(SwissLabor)
sw <- with(SwissLabor, data.frame(PART = as.integer(participation == "yes"), INCOME = income, AGE = age,
                                  EDUCATION = education, YOUNGKIDS = youngkids, OLDKIDS = oldkids,
                                  FOREIGN = as.integer(foreign == "yes")))
put(sw, "swisslabor.csv")
# The same typed at the prompt (stdin/robust_typed.txt).
dir.create("stdin/robust_typed.files", showWarnings = FALSE)
write.csv(sw, "stdin/robust_typed.files/swisslabor.csv", row.names = FALSE, quote = FALSE)
fs <- PART ~ INCOME + AGE + EDUCATION + YOUNGKIDS + OLDKIDS + FOREIGN
probit_parts <- function(d) {
  pr <- glm(fs, binomial(link = "probit"), d, control = tight)
  X <- model.matrix(fs, d); eta <- drop(X %*% coef(pr)); q <- 2 * d$PART - 1
  lam <- dnorm(q * eta) / pnorm(q * eta)
  list(fit = pr, bread = solve(crossprod(X * sqrt(lam * (lam + q * eta)))), scores = X * (q * lam))
}
p <- probit_parts(sw)
put_values("swiss probit cluster", "se", se(p$bread %*% cluster_sum(p$scores, sw$EDUCATION) %*% p$bread))
# Entries 51 on without every fifth one, three lags.
t <- seq_len(nrow(sw)); keep <- t >= 51 & t %% 5 != 1
p <- probit_parts(sw[keep, ])
put_values("swiss probit lags 3 gaps", "beta", coef(p$fit))
put_values("swiss probit lags 3 gaps", "se",
           se(p$bread %*% flat_sum(padded(p$scores, keep[t >= 51]), 3) %*% p$bread))

# The same logit by MAXIMIZE with BHHH: the bread is the inverse outer
# product of the scores.
lw <- glm(fs, binomial, sw, control = tight)
s <- estfun(lw); B <- solve(crossprod(s))
put_values("swiss bhhh cluster", "se", se(B %*% cluster_sum(s, sw$EDUCATION) %*% B))
put_values("swiss bhhh lags 2", "se", se(B %*% flat_sum(s, 2) %*% B))

# Affairs (limited_affairs's data): tobit and ordered logit. sandwich's
# tobit covariance is of log(scale): sigma's standard error is sigma times it.
data(Affairs)
af <- with(Affairs, data.frame(AFFAIRS = affairs, AGE = age, YEARSMARRIED = yearsmarried,
                               RELIGIOUSNESS = religiousness, OCCUPATION = occupation, RATING = rating,
                               EDUCATION = education))
put(af, "affairs.csv")
ft <- AFFAIRS ~ AGE + YEARSMARRIED + RELIGIOUSNESS + OCCUPATION + RATING
tb <- tobit(ft, data = af, control = survreg.control(rel.tolerance = 1e-13, iter.max = 100))
tobit_se <- function(V) { s <- se(V); s[length(s)] <- s[length(s)] * tb$scale; s }
blocks <- (seq_len(nrow(af)) - 1) %/% 10
put_values("affairs tobit cluster", "se", tobit_se(vcovCL(tb, cluster = blocks, type = "HC0", cadjust = FALSE)))
put_values("affairs tobit lags 2", "se", tobit_se(vcovHAC(tb, weights = rep(1, 3), prewhite = FALSE, adjust = FALSE)))
# polr twice, the second from the first's estimates, its Hessian by
# differences of 1e-5 (as make_ddv_reference.R).
fo <- factor(RATING) ~ AGE + YEARSMARRIED + RELIGIOUSNESS + EDUCATION
ctl <- list(reltol = 1e-16, maxit = 10000)
po <- polr(fo, af, method = "logistic", control = ctl)
st <- c(coef(po), po$zeta)
po <- polr(fo, af, method = "logistic", start = st, Hess = TRUE, control = c(ctl, list(ndeps = rep(1e-5, length(st)))))
put_values("affairs ordered cluster", "se", se(vcovCL(po, cluster = af$AGE, type = "HC0", cadjust = FALSE)))
put_values("affairs ordered lags 1", "se", se(vcovHAC(po, weights = rep(1, 2), prewhite = FALSE, adjust = FALSE)))

# CPS 1985 (examples/data): an exponential wage equation by nonlinear least
# squares, clustered by occupation.
cps <- read.csv("../../examples/data/cps1985.csv")
cp <- with(cps, data.frame(WAGE = wage, EDUCATION = education, EXPERIENCE = experience,
                           OCCUPATION = as.integer(factor(occupation))))
put(cp, "cps1985.csv")
st <- coef(lm(log(WAGE) ~ EDUCATION + EXPERIENCE, cp))
nl <- nls(WAGE ~ exp(b0 + b1 * EDUCATION + b2 * EXPERIENCE), cp, start = c(b0 = st[[1]], b1 = st[[2]], b2 = st[[3]]),
          control = nls.control(tol = 1e-9, maxiter = 200))
put_values("cps nls", "beta", coef(nl))
put_values("cps nls cluster", "se", se(vcovCL(nl, cluster = cp$OCCUPATION, type = "HC0", cadjust = FALSE)))
put_values("cps nls lags 2", "se", se(vcovHAC(nl, weights = rep(1, 3), prewhite = FALSE, adjust = FALSE)))

# Grunfeld (systems_sur's data), General Electric and Westinghouse: two-step
# SUR (least squares, then GLS with their residual covariance over T). The
# scores of entry t are X_t' W u_t with W the inverse of that covariance.
invisible(file.copy("systems_sur.files/grunfeld_wide.csv", folder, overwrite = TRUE))
gw <- read.csv("systems_sur.files/grunfeld_wide.csv")
X1 <- cbind(1, gw$F3, gw$C3); X2 <- cbind(1, gw$F8, gw$C8); y1 <- gw$I3; y2 <- gw$I8; T <- nrow(gw)
U <- cbind(y1 - X1 %*% qr.solve(X1, y1), y2 - X2 %*% qr.solve(X2, y2))
W <- solve(crossprod(U) / T)
X <- rbind(cbind(X1, 0 * X2), cbind(0 * X1, X2)); y <- c(y1, y2)
Wb <- kronecker(W, diag(T))
P <- solve(t(X) %*% Wb %*% X); b <- P %*% t(X) %*% Wb %*% y
u <- matrix(y - X %*% b, T, 2)
h <- t(sapply(seq_len(T), function(i) t(rbind(cbind(X1[i, , drop = FALSE], 0 * X2[i, , drop = FALSE]),
                                             cbind(0 * X1[i, , drop = FALSE], X2[i, , drop = FALSE]))) %*% W %*% u[i, ]))
put_values("grunfeld sur", "beta", b)
put_values("grunfeld sur cluster", "se", se(P %*% cluster_sum(h, (seq_len(T) - 1) %/% 4) %*% P))
put_values("grunfeld sur lags 2", "se", se(P %*% flat_sum(h, 2) %*% P))

write.csv(do.call(rbind, rows), "make_robust_alone_reference.csv", row.names = FALSE, quote = FALSE)
