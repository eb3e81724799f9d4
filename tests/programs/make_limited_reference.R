# R 4.2.2 (AER 1.2.10, MASS 7.3.58.2, nnet 7.3.18, survival 3.5.3,
# sandwich 3.0.2): Rscript make_limited_reference.R writes the data of the
# limited_*.prg and maximize_logit.prg programs into their .files folders and
# prints the reference values those programs compare with.
suppressMessages({library(AER); library(MASS); library(nnet); library(survival); library(sandwich)})
p <- function(label, ...) cat(label, sprintf("%.12g", c(...)), "\n")
put <- function(df, folder, file) {
  dir.create(folder, showWarnings = FALSE)
  write.csv(df, file.path(folder, file), row.names = FALSE, quote = FALSE)
}

# SwissLabor: logit, probit, complementary log-log, the logit by BHHH.
data(SwissLabor)
sw <- with(SwissLabor, data.frame(PART = as.integer(participation == "yes"), INCOME = income, AGE = age,
                                  EDUCATION = education, YOUNGKIDS = youngkids, OLDKIDS = oldkids,
                                  FOREIGN = as.integer(foreign == "yes")))
put(sw, "limited_swisslabor.files", "swisslabor.csv")
put(sw, "maximize_logit.files", "swisslabor.csv")
f <- PART ~ INCOME + AGE + EDUCATION + YOUNGKIDS + OLDKIDS + FOREIGN
tight <- glm.control(epsilon = 1e-14, maxit = 100)
lg <- glm(f, binomial, sw, control = tight)
p("logit beta", coef(lg)); p("logit se", sqrt(diag(vcov(lg)))); p("logit logL", logLik(lg))
p("logit correct", sum((fitted(lg) >= 0.5) == (sw$PART == 1)))
p("logit HC0 se", sqrt(diag(sandwich(lg))))
X <- model.matrix(f, sw)
s <- X * (sw$PART - fitted(lg))
p("logit inverse OPG se", sqrt(diag(solve(crossprod(s)))))
pr <- glm(f, binomial(link = "probit"), sw, control = tight)
p("probit beta", coef(pr)); p("probit logL", logLik(pr))
eta <- drop(X %*% coef(pr)); q <- 2 * sw$PART - 1
lam <- dnorm(q * eta) / pnorm(q * eta)
H <- crossprod(X * sqrt(lam * (lam + q * eta)))
V <- solve(H)
p("probit se (observed)", sqrt(diag(V)))
p("probit z1 P1 M1 V1", eta[1], pnorm(eta[1]), dnorm(eta[1]) / pnorm(eta[1]), X[1, ] %*% V %*% X[1, ])
xm <- colMeans(X); p("probit at means", sum(xm * coef(pr)), pnorm(sum(xm * coef(pr))))
cl <- glm(f, binomial(link = "cloglog"), sw, control = tight)
eta <- drop(X %*% coef(cl)); e <- exp(eta); S <- exp(-e)
y <- sw$PART
d2 <- ifelse(y == 1, e * S * (e - 1) / (1 - S) + (e * S / (1 - S))^2, e)
p("cloglog beta", coef(cl)); p("cloglog se (observed)", sqrt(diag(solve(crossprod(X * sqrt(d2)))))); p("cloglog logL", logLik(cl))

# DoctorVisits: Poisson.
data(DoctorVisits)
dv <- with(DoctorVisits, data.frame(VISITS = visits, FEMALE = as.integer(gender == "female"), AGE = age,
                                    INCOME = income, ILLNESS = illness, REDUCED = reduced, HEALTH = health))
put(dv, "limited_doctorvisits.files", "doctorvisits.csv")
po <- glm(VISITS ~ FEMALE + AGE + INCOME + ILLNESS + REDUCED + HEALTH, poisson, dv,
          control = glm.control(epsilon = 1e-14, maxit = 100))
p("poisson beta", coef(po)); p("poisson se", sqrt(diag(vcov(po)))); p("poisson logL", logLik(po))
mu <- fitted(po); y <- dv$VISITS; n <- length(y)
p("poisson R2", 1 - sum((y - mu)^2) / (sum(y^2) - sum(y)^2 / n))
p("poisson stdvar", sum((y - mu)^2 / mu) / (n - 7 + 1))
L0 <- sum(y) * log(sum(y) / n) - sum(y) - sum(lgamma(y + 1))
p("poisson LR", 2 * (logLik(po) - L0))

# Affairs: tobit, censored above, truncated, ordered logit.
data(Affairs)
af <- with(Affairs, data.frame(AFFAIRS = affairs, AGE = age, YEARSMARRIED = yearsmarried,
                               RELIGIOUSNESS = religiousness, OCCUPATION = occupation, RATING = rating,
                               EDUCATION = education))
put(af, "limited_affairs.files", "affairs.csv")
ft <- AFFAIRS ~ AGE + YEARSMARRIED + RELIGIOUSNESS + OCCUPATION + RATING
tb <- tobit(ft, data = af)
sig <- tb$scale; vl <- vcov(tb); k <- 6
p("tobit beta", coef(tb)); p("tobit sigma", sig)
p("tobit se", sqrt(diag(vl))[1:k]); p("tobit se sigma", sqrt(vl[k + 1, k + 1]) * sig)
p("tobit logL", logLik(tb))
vr <- sandwich(tb); p("tobit robust se sigma", sqrt(vr[k + 1, k + 1]) * sig)
tb4 <- tobit(ft, right = 4, data = transform(af, AFFAIRS = pmin(AFFAIRS, 4)))
p("tobit right=4 logL", logLik(tb4)); p("tobit right=4 beta", coef(tb4), tb4$scale)
pos <- af[af$AFFAIRS > 0, ]; Xp <- model.matrix(ft, pos); yp <- pos$AFFAIRS
nll <- function(th) { b <- th[1:k]; s <- exp(th[k + 1]); m <- drop(Xp %*% b)
  -sum(dnorm(yp, m, s, log = TRUE) - pnorm(0, m, s, lower.tail = FALSE, log.p = TRUE)) }
o <- optim(c(coef(lm(ft, pos)), log(3)), nll, method = "BFGS", control = list(maxit = 10000, reltol = 1e-15))
o <- optim(o$par, nll, method = "Nelder-Mead", control = list(maxit = 20000, reltol = 1e-15))
o <- optim(o$par, nll, method = "BFGS", control = list(maxit = 10000, reltol = 1e-16), hessian = TRUE)
nll2 <- function(th) nll(c(th[1:k], log(th[k + 1])))
h2 <- optimHess(c(o$par[1:k], exp(o$par[k + 1])), nll2)
p("truncated beta", o$par[1:k]); p("truncated sigma", exp(o$par[k + 1]))
p("truncated se", sqrt(diag(solve(h2)))); p("truncated logL", -o$value)
po2 <- polr(factor(RATING) ~ AGE + YEARSMARRIED + RELIGIOUSNESS + EDUCATION, af, method = "logistic",
            control = list(reltol = 1e-15, maxit = 10000))
# From its own estimates, with the Hessian by differences of the analytic
# gradient at steps of 1e-5 (optim's default 1e-3 is good to some 4 digits).
po2 <- polr(factor(RATING) ~ AGE + YEARSMARRIED + RELIGIOUSNESS + EDUCATION, af, method = "logistic",
            start = c(coef(po2), po2$zeta), Hess = TRUE,
            control = list(reltol = 1e-16, maxit = 10000, ndeps = rep(1e-5, 8)))
p("polr beta", coef(po2)); p("polr cuts", po2$zeta); p("polr logL", logLik(po2))
cnt <- table(af$RATING)
p("polr LR", 2 * (logLik(po2) - sum(cnt * log(cnt / sum(cnt)))))
p("polr se", sqrt(diag(vcov(po2))))

# cats: interval regression on two-gram classes.
ct <- with(cats, data.frame(HWT = Hwt, BWT = Bwt, MALE = as.integer(Sex == "M")))
ct$LO <- 2 * floor(ct$HWT / 2); ct$HI <- ct$LO + 2
ct$LO[ct$LO < 8] <- NA; ct$HI[ct$HI > 16] <- NA
put(ct, "limited_cats.files", "cats.csv")
sr <- survreg(Surv(LO, HI, type = "interval2") ~ BWT + MALE, ct, dist = "gaussian",
              control = survreg.control(rel.tolerance = 1e-13, maxiter = 100))
p("interval beta", coef(sr)); p("interval se", sqrt(diag(vcov(sr)))[1:3]); p("interval sigma", sr$scale); p("interval logL", logLik(sr))

# birthwt: multinomial logit.
bw <- with(birthwt, data.frame(RACE = race, AGE = age, LWT = lwt, SMOKE = smoke))
put(bw, "limited_birthwt.files", "birthwt.csv")
mn <- multinom(RACE ~ AGE + LWT + SMOKE, bw, trace = FALSE, reltol = 1e-16, abstol = 1e-16, maxit = 10000,
               Hess = TRUE)
mn0 <- multinom(RACE ~ 1, bw, trace = FALSE, reltol = 1e-16, abstol = 1e-16)
p("multinom coef (rows: categories 2, 3)", t(coef(mn))); p("multinom logL", logLik(mn))
p("multinom se", sqrt(diag(vcov(mn))))
p("multinom LR", 2 * (logLik(mn) - logLik(mn0)))

# TravelMode: conditional logit.
data(TravelMode)
tm <- with(TravelMode, data.frame(ID = as.integer(individual), CH = as.integer(choice == "yes"), WAIT = wait,
                                  GCOST = gcost))
put(tm, "limited_travelmode.files", "travelmode.csv")
cg <- clogit(CH ~ WAIT + GCOST + strata(ID), tm, method = "breslow")
p("clogit beta", coef(cg)); p("clogit se", sqrt(diag(vcov(cg)))); p("clogit logL", cg$loglik[2])
