# Writes reference.csv: the key figures of every example as R computes them,
# at full precision, with the tolerance each is compared to (rtol relative,
# atol absolute: |molv - R| <= rtol |R| + atol). check_examples.py reads it.
# R 4.2.2 with AER 1.2-10, sandwich 3.0-2, lmtest 0.9-40, plm 2.6-2,
# urca 1.3-3, quantreg 5.94, boot 1.3-28.1, MASS 7.3-58.2, nnet 7.3-18,
# systemfit 1.1-28, fGarch 4022.89 (Debian's r-cran-* packages).
# Run from examples/: Rscript make_reference.R
suppressMessages({library(AER); library(plm); library(urca); library(quantreg); library(boot)
                  library(MASS); library(nnet); library(systemfit); library(fGarch)})
rows <- list()
ref <- function(example, key, value, rtol = 1e-9, atol = 0) {
  value <- unname(as.numeric(value))
  stopifnot(length(value) == 1, is.finite(value))
  rows[[length(rows) + 1]] <<- data.frame(example = example, key = key, value = sprintf("%.17g", value),
                                          rtol = rtol, atol = atol)
}

cps <- read.csv("data/cps1985.csv")

# wage_ols
m <- lm(log(wage) ~ education + experience + I(experience^2) + female, cps)
s <- summary(m)
ref("wage_ols", "b_educ", coef(m)[2])
ref("wage_ols", "se_educ", coef(s)[2, 2])
ref("wage_ols", "b_female", coef(m)[5])
ref("wage_ols", "se_female", coef(s)[5, 2])
ref("wage_ols", "rsquared", s$r.squared)
ref("wage_ols", "rbarsq", s$adj.r.squared)
ref("wage_ols", "sigma", s$sigma)
ref("wage_ols", "fstat", s$fstatistic[1])
ref("wage_ols", "logl", logLik(m))
a <- anova(lm(log(wage) ~ education + female, cps), m)
ref("wage_ols", "exclude_f", a$F[2])
ref("wage_ols", "exclude_p", a$`Pr(>F)`[2], rtol = 1e-5)

# wage_robust
ref("wage_robust", "hc0_educ", sqrt(vcovHC(m, type = "HC0")[2, 2]))
ref("wage_robust", "hc0_female", sqrt(vcovHC(m, type = "HC0")[5, 5]))
ref("wage_robust", "hc1_educ", sqrt(vcovHC(m, type = "HC1")[2, 2]))
bp <- bptest(m)
ref("wage_robust", "bp_stat", bp$statistic)
ref("wage_robust", "bp_p", bp$p.value)

# hac_consumption
macro <- read.csv("data/usmacro.csv")
dc <- 100 * diff(log(macro$consumption)); dy <- 100 * diff(log(macro$dpi)); n <- length(dc)
m <- lm(dc[-1] ~ dy[-1] + dc[-n])
ref("hac_consumption", "b_dy", coef(m)[2])
ref("hac_consumption", "hac_dy", sqrt(NeweyWest(m, lag = 4, prewhite = FALSE, adjust = FALSE)[2, 2]))
ref("hac_consumption", "hac_lag", sqrt(NeweyWest(m, lag = 4, prewhite = FALSE, adjust = FALSE)[3, 3]))
ref("hac_consumption", "hac_adjusted_dy", sqrt(NeweyWest(m, lag = 4, prewhite = FALSE, adjust = TRUE)[2, 2]))
ref("hac_consumption", "nobs", nobs(m), rtol = 0)

# iv_cigarettes
cig <- subset(read.csv("data/cigarettes.csv"), year == 1995)
cig <- transform(cig, rprice = price / cpi, rincome = income / population / cpi,
                 tdiff = (taxs - tax) / cpi, rtax = tax / cpi)
first <- lm(log(rprice) ~ log(rincome) + tdiff + rtax, cig)
ref("iv_cigarettes", "first_f", anova(lm(log(rprice) ~ log(rincome), cig), first)$F[2])
iv <- ivreg(log(packs) ~ log(rprice) + log(rincome) | log(rincome) + tdiff + rtax, data = cig)
siv <- summary(iv, diagnostics = TRUE)
ref("iv_cigarettes", "b_price", coef(iv)[2])
ref("iv_cigarettes", "se_price", coef(siv)[2, 2])
ref("iv_cigarettes", "b_income", coef(iv)[3])
ref("iv_cigarettes", "se_income", coef(siv)[3, 2])
sargan <- siv$diagnostics["Sargan", "statistic"]
ref("iv_cigarettes", "j_stat", sargan * (nrow(cig) - 3) / nrow(cig))
ref("iv_cigarettes", "sargan", sargan)
ref("iv_cigarettes", "sargan_p", siv$diagnostics["Sargan", "p-value"])

# probit_mroz
mroz <- read.csv("data/mroz.csv")
f <- inlf ~ k5 + k618 + age + wcoll + hcoll + lwg + inc
tight <- glm.control(epsilon = 1e-14, maxit = 100)
lg <- glm(f, binomial, mroz, control = tight)
X <- model.matrix(f, mroz)
# glm's vcov() is taken at the weights of its last iteration but one: the
# information at the estimates, X'WX, is what both programs mean.
p1 <- fitted(lg)
ref("probit_mroz", "logit_k5", coef(lg)[2], rtol = 1e-7)
ref("probit_mroz", "logit_se_k5", sqrt(solve(crossprod(X * sqrt(p1 * (1 - p1))))[2, 2]), rtol = 1e-7)
ref("probit_mroz", "logit_logl", logLik(lg))
pr <- glm(f, binomial(link = "probit"), mroz, control = tight)
eta <- drop(X %*% coef(pr)); q <- 2 * mroz$inlf - 1
lam <- dnorm(q * eta) / pnorm(q * eta)
observed <- solve(crossprod(X * sqrt(lam * (lam + q * eta))))
ref("probit_mroz", "probit_k5", coef(pr)[2], rtol = 1e-7)
ref("probit_mroz", "probit_se_k5", sqrt(observed[2, 2]), rtol = 1e-7)
ref("probit_mroz", "probit_logl", logLik(pr))
ref("probit_mroz", "probit_me_k5", dnorm(sum(colMeans(X) * coef(pr))) * coef(pr)[2], rtol = 1e-7)

# panel_grunfeld
gr <- read.csv("data/grunfeld.csv")
fe <- plm(invest ~ fvalue + capital, gr, index = c("firm", "year"), model = "within")
ref("panel_grunfeld", "fe_value", coef(fe)[1])
ref("panel_grunfeld", "fe_se_value", sqrt(vcov(fe)[1, 1]))
ref("panel_grunfeld", "fe_se_capital", sqrt(vcov(fe)[2, 2]))
# Random effects with the components this program estimates: the error
# variance SSR/(n-N) of the within fit, and the individual variance from the
# within fit's raw residuals y - Xb (effects included) about their mean,
# (S - s2 (n-1)) n / (n^2 - sum T_i^2) with S their sum of squares.
X <- as.matrix(gr[, c("fvalue", "capital")]); y <- gr$invest; id <- gr$firm
n <- nrow(gr); Ti <- tabulate(id); N <- length(Ti)
s2 <- deviance(fe) / (n - N)
r <- y - X %*% coef(fe)
su2 <- (sum((r - mean(r))^2) - s2 * (n - 1)) * n / (n^2 - sum(Ti^2))
theta <- (1 - sqrt(s2 / (s2 + Ti * su2)))[id]
gmean <- function(v) ave(v, id)
Xs <- cbind(1 - theta, X - theta * apply(X, 2, gmean)); ys <- y - theta * gmean(y)
Vre <- s2 * solve(crossprod(Xs)); bre <- drop(Vre %*% crossprod(Xs, ys)) / s2
ref("panel_grunfeld", "re_value", bre[2])
ref("panel_grunfeld", "re_se_value", sqrt(Vre[2, 2]))
ref("panel_grunfeld", "re_sigma2_e", s2)
ref("panel_grunfeld", "re_sigma2_u", su2)
Xw <- X - apply(X, 2, gmean)
d <- coef(fe) - bre[2:3]
ref("panel_grunfeld", "hausman", drop(t(d) %*% solve(s2 * solve(crossprod(Xw)) - Vre[2:3, 2:3]) %*% d))
re <- plm(invest ~ fvalue + capital, gr, index = c("firm", "year"), model = "random")
print(ercomp(re)$sigma2, digits = 15)   # the components given to PREGRESS
ref("panel_grunfeld", "swar_value", coef(re)[2])

# arima_airline: the optimisers stop at slightly different points of a flat
# likelihood (5 digits); the Hessians are numerical in both programs.
x <- ts(log(read.csv("data/airpassengers.csv")$passengers), start = 1949, frequency = 12)
w <- diff(diff(x, 12))
m <- arima(w, c(0, 0, 1), list(order = c(0, 0, 1), period = 12), include.mean = FALSE,
           method = "ML", optim.control = list(reltol = 1e-15))
ref("arima_airline", "ma1", coef(m)[1], rtol = 1e-5)
ref("arima_airline", "sma1", coef(m)[2], rtol = 1e-5)
ref("arima_airline", "logl", logLik(m), rtol = 1e-11)
ref("arima_airline", "se_ma1", sqrt(vcov(m)[1, 1]), rtol = 1e-4)
ref("arima_airline", "se_sma1", sqrt(vcov(m)[2, 2]), rtol = 1e-4)
p <- predict(arima(x, c(0, 1, 1), list(order = c(0, 1, 1), period = 12),
                   fixed = coef(m), transform.pars = FALSE), 12)
ref("arima_airline", "forecast_dec", p$pred[12], rtol = 1e-7)
ref("arima_airline", "forecast_se_dec", p$se[12], rtol = 1e-4)

# var_macro: the VAR by least squares equation by equation, Sigma = U'U/T,
# and the orthogonalised responses from its Cholesky factor.
y <- as.matrix(macro[-1, c("inflation", "unemp")]); n <- nrow(y)
X <- cbind(y[2:(n - 1), ], y[1:(n - 2), ], 1); Y <- y[3:n, ]
B <- solve(crossprod(X), crossprod(X, Y)); U <- Y - X %*% B; T <- nrow(Y)
Sigma <- crossprod(U) / T
ref("var_macro", "sigma11", Sigma[1, 1])
ref("var_macro", "sigma21", Sigma[2, 1])
ref("var_macro", "logl", -T * log(2 * pi) - T / 2 * log(det(Sigma)) - T)
e1 <- lm(Y[, 1] ~ X - 1); e2 <- lm(Y[, 2] ~ X - 1)
ref("var_macro", "granger_u_to_pi", anova(lm(Y[, 1] ~ X[, c(1, 3, 5)] - 1), e1)$F[2])
ref("var_macro", "granger_pi_to_u", anova(lm(Y[, 2] ~ X[, c(2, 4, 5)] - 1), e2)$F[2])
A1 <- t(B[1:2, ]); A2 <- t(B[3:4, ]); P <- t(chol(Sigma))
Psi <- list(diag(2), A1)
for (h in 3:12) Psi[[h]] <- A1 %*% Psi[[h - 1]] + A2 %*% Psi[[h - 2]]
ref("var_macro", "irf_u_to_pi_4", (Psi[[4]] %*% P)[1, 2])
ref("var_macro", "irf_pi_to_u_8", (Psi[[8]] %*% P)[2, 1])
ref("var_macro", "irf_pi_to_pi_12", (Psi[[12]] %*% P)[1, 1])

# unitroot_gdp
adf <- ur.df(log(macro$gdp), type = "trend", lags = 4)
ref("unitroot_gdp", "tau3", adf@teststat[1, "tau3"])
ref("unitroot_gdp", "phi3", adf@teststat[1, "phi3"])
ref("unitroot_gdp", "gamma", coef(adf@testreg)[2])
ref("unitroot_gdp", "nobs", length(residuals(adf@testreg)), rtol = 0)

# coint_consumption
lc <- log(macro$consumption); ly <- log(macro$dpi)
static <- lm(lc ~ ly); u <- residuals(static)
ref("coint_consumption", "static_slope", coef(static)[2])
ref("coint_consumption", "eg_tau", ur.df(u, type = "none", lags = 1)@teststat[1])
n <- length(lc)
ecm <- lm(diff(lc)[-1] ~ diff(ly)[-1] + u[2:(n - 1)] + diff(lc)[-(n - 1)])
ref("coint_consumption", "ecm_adjust", coef(ecm)[3])
ref("coint_consumption", "ecm_se_adjust", coef(summary(ecm))[3, 2])

# chow_wages
pooled <- lm(log(wage) ~ education + experience + I(experience^2), cps)
full <- lm(log(wage) ~ (education + experience + I(experience^2)) * factor(female), cps)
chow <- anova(pooled, full)
ref("chow_wages", "chow_f", chow$F[2])
ref("chow_wages", "chow_p", chow$`Pr(>F)`[2], rtol = 1e-5)
ref("chow_wages", "educ_women", coef(lm(log(wage) ~ education + experience + I(experience^2),
                                        subset(cps, female == 1)))[2])

# cluster_fatalities
fat <- read.csv("data/fatalities.csv")
fat$frate <- 10000 * fat$fatal / fat$pop
m <- lm(frate ~ beertax + jailm + factor(year), fat)
vc0 <- vcovCL(m, cluster = ~ state, type = "HC0", cadjust = FALSE)
ref("cluster_fatalities", "b_beertax", coef(m)[2])
ref("cluster_fatalities", "cl_beertax", sqrt(vc0[2, 2]))
ref("cluster_fatalities", "cl_jail", sqrt(vc0[3, 3]))
ref("cluster_fatalities", "cl_r_default_beertax", sqrt(vcovCL(m, cluster = ~ state)[2, 2]))
ref("cluster_fatalities", "nobs", nobs(m), rtol = 0)

# tobit_affairs
af <- read.csv("data/affairs.csv")
tb <- tobit(affairs ~ age + yearsmarried + religiousness + occupation + rating, data = af,
            control = survreg.control(rel.tolerance = 1e-13, iter.max = 100))
ref("tobit_affairs", "b_rating", coef(tb)[6], rtol = 1e-7)
ref("tobit_affairs", "se_rating", sqrt(vcov(tb)[6, 6]), rtol = 1e-6)
ref("tobit_affairs", "sigma", tb$scale, rtol = 1e-7)
ref("tobit_affairs", "logl", logLik(tb), rtol = 1e-10)

# export_table
m1 <- lm(log(wage) ~ education, cps)
m2 <- update(m1, . ~ . + experience + I(experience^2))
m3 <- update(m2, . ~ . + female)
ref("export_table", "b_educ_m1", coef(m1)[2])
ref("export_table", "se_exper_m2", sqrt(vcov(m2)[3, 3]))
ref("export_table", "b_female_m3", coef(m3)[5])
ref("export_table", "se_female_m3", sqrt(vcov(m3)[5, 5]))

# bootstrap_cars: the bootstrap standard error of the slope, B = 100000
# resamples of pairs in R; the program's 2000 resamples draw other numbers,
# so the two agree to the Monte Carlo error (about 1.6% for 2000): 6%.
cars <- read.csv("data/cars.csv")
set.seed(1)
bt <- boot(cars, function(d, i) coef(lm(dist ~ speed, d[i, ]))[2], R = 100000)
ref("bootstrap_cars", "slope", coef(lm(dist ~ speed, cars))[2])
ref("bootstrap_cars", "boot_se", sd(bt$t[, 1]), rtol = 0.06)

# convert_seatbelts: calendar conversion is exact arithmetic.
sb <- read.csv("data/seatbelts.csv")
m <- ts(sb[, c("drivers", "PetrolPrice", "law")], start = 1969, frequency = 12)
qsum <- aggregate(m[, "drivers"], nfrequency = 4, FUN = sum)
qavg <- aggregate(m[, "PetrolPrice"], nfrequency = 4, FUN = mean)
qfirst <- aggregate(m[, "law"], nfrequency = 4, FUN = function(x) x[1])
qlast <- aggregate(m[, "law"], nfrequency = 4, FUN = function(x) x[3])
ref("convert_seatbelts", "drivers_1969q1", window(qsum, 1969, c(1969, 1)), rtol = 0)
ref("convert_seatbelts", "drivers_1983q1", window(qsum, 1983, c(1983, 1)), rtol = 0)
ref("convert_seatbelts", "drivers_1984q4", window(qsum, c(1984, 4), c(1984, 4)), rtol = 0)
ref("convert_seatbelts", "petrol_1969q1", window(qavg, 1969, c(1969, 1)), rtol = 1e-13)
ref("convert_seatbelts", "petrol_1984q4", window(qavg, c(1984, 4), c(1984, 4)), rtol = 1e-13)
ref("convert_seatbelts", "law_first_1983q1", window(qfirst, 1983, c(1983, 1)), rtol = 0)
ref("convert_seatbelts", "law_last_1983q1", window(qlast, 1983, c(1983, 1)), rtol = 0)
ref("convert_seatbelts", "quarters", length(qsum), rtol = 0)
ref("convert_seatbelts", "total_change", sum(qsum) - sum(m[, "drivers"]), rtol = 0)
# periodogram_lynx: the FFT is exact up to rounding (1e-9; the smallest
# ordinates print with 12 significant digits).
x <- log10(read.csv("data/lynx.csv")$lynx)
p <- spec.pgram(x, taper = 0, detrend = FALSE, demean = TRUE, fast = FALSE, plot = FALSE)
peak <- which.max(p$spec)
ref("periodogram_lynx", "peak_k", peak, rtol = 0)
ref("periodogram_lynx", "pgram_peak", p$spec[peak])
ref("periodogram_lynx", "pgram_k1", p$spec[1])
ref("periodogram_lynx", "pgram_k20", p$spec[20])
ref("periodogram_lynx", "pgram_k57", p$spec[57])
# Every ordinate, frequency 0 included: sum(Mod(fft(x - mean(x)))^2) / N.
ref("periodogram_lynx", "pgram_sum", sum(Mod(fft(x - mean(x)))^2) / length(x))

# montecarlo_size: the program's 4000 draws are not R's, so the references
# are the exact figures the draws estimate, each allowed three Monte Carlo
# standard errors. The variance of DW = e'MAMe / e'Me under normal errors is
# 2 ((n-k) tr((MA)^2) - tr(MA)^2) / ((n-k)^2 (n-k+2)).
x <- read.csv("data/lakehuron.csv")$level
X <- cbind(1, x); n <- nrow(X); k <- ncol(X); draws <- 4000
M <- diag(n) - X %*% solve(crossprod(X), t(X))
A <- crossprod(diff(diag(n)))
MA <- M %*% A
dw_var <- 2 * ((n - k) * sum(diag(MA %*% MA)) - sum(diag(MA))^2) / ((n - k)^2 * (n - k + 2))
ref("montecarlo_size", "t_size", 0.05, rtol = 0, atol = 3 * sqrt(0.05 * 0.95 / draws))
ref("montecarlo_size", "dw_mean", sum(diag(MA)) / (n - k), rtol = 0, atol = 3 * sqrt(dw_var / draws))
ref("montecarlo_size", "t_crit", qt(0.975, n - k), rtol = 1e-10)

# holtwinters_co2: HoltWinters with ESMOOTH's start values (a regression on
# a trend over the whole sample, the seasonal means of its residuals, logged
# for the multiplicative form) and fixed weights: the same recursions, so
# the figures agree to rounding (1e-10).
y <- read.csv("data/co2.csv")$co2; n <- length(y); s <- 12
tau <- 0:(n - 1); ab <- coef(lm(y ~ tau))
x <- ts(c(rep(y[1], s - 1), y), frequency = s)
esmooth <- function(f, level, type) {
  HoltWinters(x, alpha = 0.5126, beta = 0.0094, gamma = 0.4729, seasonal = type,
              l.start = level, b.start = ab[2], s.start = c(f[-1], f[1]))
}
f <- tapply(y - ab[1] - ab[2] * tau, tau %% s, mean); f <- f - mean(f)
hw <- esmooth(f, y[1] - f[1], "additive")
p <- predict(hw, 12)
ref("holtwinters_co2", "add_rss", hw$SSE, rtol = 1e-10)
ref("holtwinters_co2", "add_fit_dec97", hw$fitted[nrow(hw$fitted), "xhat"], rtol = 1e-10)
ref("holtwinters_co2", "add_level_dec97", hw$coefficients["a"], rtol = 1e-10)
ref("holtwinters_co2", "add_seasonal_dec97", hw$coefficients["s12"], rtol = 1e-10)
ref("holtwinters_co2", "add_forecast_jan98", p[1], rtol = 1e-10)
ref("holtwinters_co2", "add_forecast_dec98", p[12], rtol = 1e-10)
f <- tapply(log(y / (ab[1] + ab[2] * tau)), tau %% s, mean); f <- exp(f - mean(f))
hw <- esmooth(f, y[1] / f[1], "multiplicative")
ref("holtwinters_co2", "mul_rss", hw$SSE, rtol = 1e-10)
ref("holtwinters_co2", "mul_level_dec97", hw$coefficients["a"], rtol = 1e-10)
ref("holtwinters_co2", "mul_seasonal_dec97", hw$coefficients["s12"], rtol = 1e-10)
ref("holtwinters_co2", "mul_forecast_dec98", predict(hw, 12)[12], rtol = 1e-10)

# dlm_drivers: StructTS's own start (the first observation, variance
# 1e6 var(y)/100) is the program's X0 and SX0. Its L-BFGS-B is run to the
# end (factr = 1, pgtol = 0); the program's BFGS stops at its own criterion,
# within about 1e-7 of the variances: 1e-6. The likelihood is flat there and
# agrees to 1e-11; the levels move with the variances by less than 1e-8.
y <- ts(log(read.csv("data/seatbelts.csv")$drivers), start = 1969, frequency = 12)
m <- StructTS(y, type = "level", optim.control = list(factr = 1, pgtol = 0))
ref("dlm_drivers", "var_eps", m$coef["epsilon"], rtol = 1e-6)
ref("dlm_drivers", "var_eta", m$coef["level"], rtol = 1e-6)
ref("dlm_drivers", "logl", m$loglik, rtol = 1e-11)
ref("dlm_drivers", "filtered_dec84", fitted(m)[length(y)], rtol = 1e-8)
ref("dlm_drivers", "smoothed_jan83", window(tsSmooth(m), c(1983, 1), c(1983, 1)), rtol = 1e-8)
ref("dlm_drivers", "smoothed_feb83", window(tsSmooth(m), c(1983, 2), c(1983, 2)), rtol = 1e-8)

# garch_dem2gbp: garchFit's nlminb stops within 4e-6 of the maximum (the
# program's likelihood there is higher by 2e-10): 1e-5 for the coefficients
# and the variance; standard errors from numerical second derivatives in
# both programs: 1e-4.
x <- read.csv("data/dem2gbp.csv")$DEM2GBP; x <- x - mean(x)
f <- garchFit(~ garch(1, 1), data = x, include.mean = FALSE, hessian = "rcd", trace = FALSE)
p <- coef(f)
ref("garch_dem2gbp", "omega", p["omega"], rtol = 1e-5)
ref("garch_dem2gbp", "alpha", p["alpha1"], rtol = 1e-5)
ref("garch_dem2gbp", "beta", p["beta1"], rtol = 1e-5)
ref("garch_dem2gbp", "logl", -f@fit$llh, rtol = 1e-11)
ref("garch_dem2gbp", "se_omega", f@fit$se.coef["omega"], rtol = 1e-4)
ref("garch_dem2gbp", "se_alpha", f@fit$se.coef["alpha1"], rtol = 1e-4)
ref("garch_dem2gbp", "se_beta", f@fit$se.coef["beta1"], rtol = 1e-4)
ref("garch_dem2gbp", "h_last", tail(f@h.t, 1), rtol = 1e-5)
# The days' log densities with garchFit's start (presample variance and
# squared residual mean(x^2)); their sum is -f@fit$llh.
logd <- function(p) {
  h <- numeric(length(x)); hp <- u2 <- mean(x^2)
  for (t in seq_along(x)) { h[t] <- p[1] + p[2] * u2 + p[3] * hp; hp <- h[t]; u2 <- x[t]^2 }
  dnorm(x, 0, sqrt(h), log = TRUE)
}
stopifnot(abs(sum(logd(p)) + f@fit$llh) < 1e-9)
G <- sapply(1:3, function(i) { e <- replace(numeric(3), i, 1e-6 * p[i]); (logd(p + e) - logd(p - e)) / (2e-6 * p[i]) })
opg <- sqrt(diag(solve(crossprod(G))))
ref("garch_dem2gbp", "opg_se_alpha", opg[2], rtol = 1e-4)
ref("garch_dem2gbp", "opg_se_beta", opg[3], rtol = 1e-4)

# x11_ukgas: no X-11 peer runs here; the figures are read from the tables of
# the same run in the test fixture tests/programs/x11_tables.out (its second
# D10 and D11, quarterly UKgas), to their printed rounding: D10 in percent to
# 4 decimals (5e-7 as a ratio), D11 to 6 decimals.
fixture <- readLines("../tests/programs/x11_tables.out")
x11_table <- function(title) {
  start <- grep(title, fixture, fixed = TRUE)[2] + 2   # the quarterly one
  lines <- fixture[start:length(fixture)]
  lines <- lines[seq_len(which(!grepl("^ [0-9]{4} ", lines))[1] - 1)]
  cells <- do.call(rbind, lapply(strsplit(trimws(lines), " +"), as.numeric))
  ts(as.vector(t(cells[, 2:5])), start = cells[1, 1], frequency = 4)
}
d10 <- x11_table("D10. Final Seasonal Factors")
d11 <- x11_table("D11. Final Seasonally Adjusted Series")
at <- function(x, year, q) window(x, c(year, q), c(year, q))
ref("x11_ukgas", "d10_1960q1", at(d10, 1960, 1) / 100, rtol = 0, atol = 5e-7)
ref("x11_ukgas", "d10_1975q3", at(d10, 1975, 3) / 100, rtol = 0, atol = 5e-7)
ref("x11_ukgas", "d10_1986q4", at(d10, 1986, 4) / 100, rtol = 0, atol = 5e-7)
ref("x11_ukgas", "d10_1989q4", at(d10, 1989, 4) / 100, rtol = 0, atol = 5e-7)
ref("x11_ukgas", "d11_1970q3", at(d11, 1970, 3), rtol = 0, atol = 5e-7)
ref("x11_ukgas", "d11_1986q1", at(d11, 1986, 1), rtol = 0, atol = 5e-7)
ref("x11_ukgas", "d11_1986q4", at(d11, 1986, 4), rtol = 0, atol = 5e-7)
# The identity: D11 = y / D10 * 100, within D10's rounding.
gas <- ts(read.csv("data/ukgas.csv")$gas, start = 1960, frequency = 4)
stopifnot(all(abs(gas / window(d10, end = c(1986, 4)) * 100 - d11) <= 5e-5 / window(d10, end = c(1986, 4)) * d11 + 5e-7))
# wls_journals: weighted least squares with weights 1/citeprice^2, then
# feasible GLS with the variance function fitted to log squared residuals.
j <- read.csv("data/journals.csv"); j$citeprice <- j$price / j$citations
wls <- lm(log(subs) ~ log(citeprice), j, weights = 1 / citeprice^2)
s <- summary(wls)
ref("wls_journals", "wls_slope", coef(wls)[2])
ref("wls_journals", "wls_se_slope", coef(s)[2, 2])
ref("wls_journals", "wls_rsquared", s$r.squared)
ref("wls_journals", "wls_sigma", s$sigma)
ref("wls_journals", "wls_logl", logLik(wls))
ols <- lm(log(subs) ~ log(citeprice), j)
aux <- lm(log(residuals(ols)^2) ~ log(citeprice), j)
fgls <- lm(log(subs) ~ log(citeprice), j, weights = 1 / exp(fitted(aux)))
ref("wls_journals", "aux_slope", coef(aux)[2])
ref("wls_journals", "fgls_slope", coef(fgls)[2])
ref("wls_journals", "fgls_se_slope", coef(summary(fgls))[2, 2])

# nlls_puromycin: nls stops at its relative-offset criterion (1e-5 by
# default, a few 1e-6 short of the minimum here) and fails at much finer ones
# (its derivatives are numerical); its fit is taken to the minimum by
# Gauss-Newton steps on the analytic derivatives of deriv(), and the
# standard errors are s^2 (J'J)^-1 there, as nls's. The program's forward
# differences (step 1e-6) leave its estimates within 1e-8 and its standard
# errors within 1e-7 of these: 1e-7 and 1e-6.
pur <- read.csv("data/puromycin.csv")
polish <- function(f, b, y) {
  for (i in 1:20) { v <- f(b); b <- b + qr.coef(qr(attr(v, "gradient")), y - v) }
  v <- f(b); J <- attr(v, "gradient"); rss <- sum((y - c(v))^2); s2 <- rss / (length(y) - length(b))
  list(coef = b, se = sqrt(diag(s2 * solve(crossprod(J)))), sigma = sqrt(s2), rss = rss, nobs = length(y))
}
tr <- subset(pur, treated == 1)
m1 <- nls(rate ~ Vm * conc / (K + conc), tr, start = c(Vm = 200, K = 0.05))
mm <- deriv(~ Vm * conc / (K + conc), c("Vm", "K"), function(conc, Vm, K) NULL)
p1 <- polish(function(b) mm(tr$conc, b[1], b[2]), coef(m1), tr$rate)
ref("nlls_puromycin", "vm", p1$coef[1], rtol = 1e-7)
ref("nlls_puromycin", "k", p1$coef[2], rtol = 1e-7)
ref("nlls_puromycin", "se_vm", p1$se[1], rtol = 1e-6)
ref("nlls_puromycin", "se_k", p1$se[2], rtol = 1e-6)
ref("nlls_puromycin", "sigma", p1$sigma)
ref("nlls_puromycin", "nobs", p1$nobs, rtol = 0)
m2 <- nls(rate ~ (Vm + delV * treated) * conc / (K + conc), pur, start = c(Vm = 160, delV = 40, K = 0.05))
mm2 <- deriv(~ (Vm + delV * treated) * conc / (K + conc), c("Vm", "delV", "K"),
             function(conc, treated, Vm, delV, K) NULL)
p2 <- polish(function(b) mm2(pur$conc, pur$treated, b[1], b[2], b[3]), coef(m2), pur$rate)
ref("nlls_puromycin", "delv", p2$coef[2], rtol = 1e-7)
ref("nlls_puromycin", "se_delv", p2$se[2], rtol = 1e-6)
ref("nlls_puromycin", "k_both", p2$coef[3], rtol = 1e-7)
ref("nlls_puromycin", "rss_both", p2$rss)

# poisson_doctorvisits: glm's IRLS taken to 1e-14. Its vcov() is taken at
# the weights of its last iteration but one, which a criterion on the
# deviance leaves about 1e-7 off; the information at the estimates, X'WX
# with W = the fitted means, is what both programs mean (the program's is
# that of its last Newton step, within 1e-10 of the estimates).
dv <- read.csv("data/doctorvisits.csv")
m <- glm(visits ~ female + age + I(age^2) + income + illness + reduced + health +
         privatem + freepoorm + freerepatm + nchronicm + lchronicm, poisson, dv, control = tight)
X <- model.matrix(m)
V <- solve(crossprod(X * sqrt(fitted(m))))
ref("poisson_doctorvisits", "b_illness", coef(m)[6], rtol = 1e-8)
ref("poisson_doctorvisits", "se_illness", sqrt(V[6, 6]), rtol = 1e-8)
ref("poisson_doctorvisits", "b_freepoor", coef(m)[10], rtol = 1e-8)
ref("poisson_doctorvisits", "se_freepoor", sqrt(V[10, 10]), rtol = 1e-8)
ref("poisson_doctorvisits", "logl", logLik(m))
ref("poisson_doctorvisits", "lr", anova(glm(visits ~ 1, poisson, dv), m)$Deviance[2])
# The program's standardised variance: the Pearson statistic over n-k+1.
ref("poisson_doctorvisits", "std_variance", sum(residuals(m, "pearson")^2) / (nobs(m) - length(coef(m)) + 1))
ref("poisson_doctorvisits", "nobs", nobs(m), rtol = 0)

# quantile_engel: the coefficients solve the same linear program (1e-9).
# The standard errors are the program's convention, computed here from rq's
# residuals: q(1-q)/f^2 (X'X)^-1 with f the Gaussian-kernel density of the
# residuals at their q-quantile (type 7), bandwidth 0.5 IQR N^-1/3, the n
# residuals of the basic observations (zero up to rounding) left out.
engel <- read.csv("data/engel.csv")
rq_se <- function(fit, q) {
  X <- model.matrix(~ income, engel); u <- residuals(fit)
  u <- u[-order(abs(u))[seq_len(ncol(X))]]
  N <- length(u); qs <- quantile(u, c(0.25, 0.75, q), type = 7, names = FALSE)
  h <- 0.5 * (qs[2] - qs[1]) * N^(-1 / 3)
  f <- mean(dnorm((qs[3] - u) / h)) / h
  list(se = sqrt(diag(q * (1 - q) / f^2 * solve(crossprod(X)))), h = h)
}
q50 <- rq(foodexp ~ income, tau = 0.5, data = engel)
ref("quantile_engel", "lad_sum_abs", sum(abs(residuals(q50))))
ref("quantile_engel", "q50_const", coef(q50)[1])
ref("quantile_engel", "q50_income", coef(q50)[2])
ref("quantile_engel", "q50_se_income", rq_se(q50, 0.5)$se[2])
ref("quantile_engel", "q50_bandwidth", rq_se(q50, 0.5)$h)
q25 <- rq(foodexp ~ income, tau = 0.25, data = engel)
ref("quantile_engel", "q25_income", coef(q25)[2])
ref("quantile_engel", "q25_se_income", rq_se(q25, 0.25)$se[2])
q75 <- rq(foodexp ~ income, tau = 0.75, data = engel)
ref("quantile_engel", "q75_income", coef(q75)[2])
ref("quantile_engel", "q75_se_income", rq_se(q75, 0.75)$se[2])
ref("quantile_engel", "q75_rho", q75$rho)

# sur_kmenta: two-step SUR with Sigma = U'U/T (methodResidCov = "noDfCor"),
# a closed form. The residual covariance is that of the GLS residuals.
km <- read.csv("data/kmenta.csv")
eqs <- list(demand = consump ~ price + income, supply = consump ~ price + farmPrice + trend)
sur <- systemfit(eqs, "SUR", data = km, methodResidCov = "noDfCor")
ref("sur_kmenta", "d_price", coef(sur)[2])
ref("sur_kmenta", "d_se_price", sqrt(vcov(sur)[2, 2]))
ref("sur_kmenta", "s_farmprice", coef(sur)[6])
ref("sur_kmenta", "s_se_farmprice", sqrt(vcov(sur)[6, 6]))
ref("sur_kmenta", "sigma12", sur$residCov[1, 2])
ref("sur_kmenta", "sigma11", sur$residCov[1, 1])
ref("sur_kmenta", "sigma22", sur$residCov[2, 2])
ref("sur_kmenta", "logl", logLik(sur))

# ordered_womenlf: polr maximises by optim (BFGS), which stops about 1e-8
# short of the maximum, and its Hess = TRUE is a numerical Hessian with
# steps of 1e-3, good to 6 digits. Its fit is taken to the maximum by
# scoring steps on the analytic scores below, and the Hessian is the central
# difference of those scores with steps of 1e-6 (good to 1e-10): the
# program's covariance is the inverse of the exact Hessian, as polr means.
wlf <- read.csv("data/womenlf.csv")
ordered_scores <- function(theta, X, y, F, f) {
  k <- ncol(X); cuts <- c(-Inf, theta[-(1:k)], Inf); eta <- drop(X %*% theta[1:k])
  up <- cuts[y + 2] - eta; lo <- cuts[y + 1] - eta
  fu <- ifelse(is.finite(up), f(up), 0); fl <- ifelse(is.finite(lo), f(lo), 0); D <- F(up) - F(lo)
  S <- cbind(-(fu - fl) / D * X, sapply(seq_len(length(cuts) - 2), function(j) (y + 1 == j) * fu / D - (y == j) * fl / D))
  list(S = S, logl = sum(log(D)))
}
ordered_polish <- function(fit, X, y, F, f) {
  th <- c(coef(fit), fit$zeta)
  for (i in 1:100) { S <- ordered_scores(th, X, y, F, f)$S; th <- th + solve(crossprod(S), colSums(S)) }
  H <- sapply(seq_along(th), function(i) { e <- replace(numeric(length(th)), i, 1e-6)
    -(colSums(ordered_scores(th + e, X, y, F, f)$S) - colSums(ordered_scores(th - e, X, y, F, f)$S)) / 2e-6 })
  list(coef = th, se = sqrt(diag(solve((H + t(H)) / 2))), logl = ordered_scores(th, X, y, F, f)$logl)
}
X <- cbind(wlf$hincome, wlf$kids)
lo <- polr(factor(work) ~ hincome + kids, wlf, Hess = TRUE)
plo <- ordered_polish(lo, X, wlf$work, plogis, dlogis)
print(rbind(polr = sqrt(diag(vcov(lo))), exact = plo$se))   # polr's own standard errors
ref("ordered_womenlf", "logit_hincome", plo$coef[1])
ref("ordered_womenlf", "logit_kids", plo$coef[2])
ref("ordered_womenlf", "logit_cut1", plo$coef[3])
ref("ordered_womenlf", "logit_cut2", plo$coef[4])
ref("ordered_womenlf", "logit_se_kids", plo$se[2], rtol = 1e-8)
ref("ordered_womenlf", "logit_logl", plo$logl)
# The model without regressors fits the shares of the categories exactly:
# its log likelihood (polr(factor(work) ~ 1)'s) is sum n_j log(n_j / n).
nj <- table(wlf$work)
ref("ordered_womenlf", "logit_lr", 2 * (plo$logl - sum(nj * log(nj / sum(nj)))))
pr <- polr(factor(work) ~ hincome + kids, wlf, method = "probit")
ppr <- ordered_polish(pr, X, wlf$work, pnorm, dnorm)
ref("ordered_womenlf", "probit_kids", ppr$coef[2])
ref("ordered_womenlf", "probit_se_kids", ppr$se[2], rtol = 1e-8)
ref("ordered_womenlf", "probit_cut2", ppr$coef[4])
ref("ordered_womenlf", "probit_logl", ppr$logl)

# multinomial_beps: multinom's optimiser (BFGS, reltol 1e-8) stops a few
# 1e-6 short of the maximum; Newton steps on the analytic derivatives take
# its fit there. The standard errors are the inverse of the analytic
# Hessian at the maximum, as multinom's (Hess = TRUE).
beps <- read.csv("data/beps.csv")
mn <- multinom(factor(party) ~ age + econnat + econhh + blair + hague + kennedy + europe + polknow + male,
               beps, Hess = TRUE, trace = FALSE)
X <- model.matrix(~ age + econnat + econhh + blair + hague + kennedy + europe + polknow + male, beps)
Y <- sapply(1:2, function(j) as.integer(beps$party == j)); k <- ncol(X)
b <- c(t(coef(mn)))   # outcome 1's block, then outcome 2's
for (i in 1:20) {
  E <- exp(cbind(0, X %*% matrix(b, k))); P <- (E / rowSums(E))[, -1]
  g <- c(crossprod(X, Y - P))
  H <- rbind(cbind(crossprod(X, X * (P[, 1] * (1 - P[, 1]))), -crossprod(X, X * (P[, 1] * P[, 2]))),
             cbind(-crossprod(X, X * (P[, 1] * P[, 2])), crossprod(X, X * (P[, 2] * (1 - P[, 2])))))
  b <- b + solve(H, g)
}
E <- exp(cbind(0, X %*% matrix(b, k))); logl <- sum(log((E / rowSums(E))[cbind(1:nrow(X), beps$party + 1)]))
se <- sqrt(diag(solve(H)))
print(rbind(multinom = sqrt(diag(vcov(mn)))[c(5, 16)], exact = se[c(5, 16)]), digits = 10)
ref("multinomial_beps", "lab_blair", b[5])
ref("multinomial_beps", "lab_se_blair", se[5])
ref("multinomial_beps", "lab_europe", b[8])
ref("multinomial_beps", "lib_hague", b[16])
ref("multinomial_beps", "lib_se_hague", se[16])
ref("multinomial_beps", "lib_const", b[11])
ref("multinomial_beps", "logl", logl)
nj <- table(beps$party)
ref("multinomial_beps", "lr", 2 * (logl - sum(nj * log(nj / sum(nj)))))

# negbin_quine: glm.nb alternates IRLS for the coefficients with a search
# for theta; its fit is taken to the joint maximum by Newton steps on the
# analytic scores of (coefficients, theta) below, with the Hessian the
# central difference of those scores (steps of 1e-6, good to 1e-9).
# MAXIMIZE's covariance is the inverse of that joint Hessian, which it takes
# by differences of the log likelihood itself, here within 1e-8 (its
# estimates, at a criterion of 1e-8, within 1e-8 too): 1e-7 for both.
# glm.nb's standard errors hold theta fixed for the coefficients and differ
# in the third digit (printed here).
quine <- read.csv("data/quine.csv")
nb <- glm.nb(Days ~ Eth + Sex + Age + Lrn, quine, control = glm.control(epsilon = 1e-12, maxit = 100))
X <- model.matrix(nb); y <- quine$Days
nb_scores <- function(p) {
  b <- p[-length(p)]; th <- p[length(p)]; mu <- drop(exp(X %*% b))
  colSums(cbind((y - mu) * th / (th + mu) * X,
                digamma(y + th) - digamma(th) + log(th / (th + mu)) + 1 - (y + th) / (th + mu)))
}
nb_hessian <- function(p) {
  H <- sapply(seq_along(p), function(i) { e <- replace(numeric(length(p)), i, 1e-6)
    (nb_scores(p + e) - nb_scores(p - e)) / 2e-6 })
  (H + t(H)) / 2
}
p <- c(coef(nb), nb$theta)
for (i in 1:20) p <- p - solve(nb_hessian(p), nb_scores(p))
se <- sqrt(diag(solve(-nb_hessian(p))))
print(rbind(glm.nb = c(sqrt(diag(vcov(nb))), nb$SE.theta), joint = se), digits = 6)
mu <- drop(exp(X %*% p[1:7])); th <- p[8]
ref("negbin_quine", "b_ethn", p[2], rtol = 1e-7)
ref("negbin_quine", "se_ethn", se[2], rtol = 1e-7)
ref("negbin_quine", "b_lrnsl", p[7], rtol = 1e-7)
ref("negbin_quine", "se_lrnsl", se[7], rtol = 1e-7)
ref("negbin_quine", "theta", th, rtol = 1e-7)
ref("negbin_quine", "se_theta", se[8], rtol = 1e-7)
ref("negbin_quine", "logl", sum(dnbinom(y, size = th, mu = mu, log = TRUE)), rtol = 1e-12)

write.csv(do.call(rbind, rows), "reference.csv", row.names = FALSE, quote = FALSE)
