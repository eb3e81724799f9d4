# The data and peers' optima for converge_tight.prg and limited_creditcard.prg.
# Run from tests/programs: Rscript make_tight_reference.R
# (R 4.2.2; AER 1.2.10, MASS 7.3.58.2, nnet 7.3.18, survival 3.5.3.)
#
# Writes each data set as CSV into the programs' .files folders and every
# reference number (estimates, standard errors, log L, the peer's
# convergence flag and, for CreditCard, its iterations) into
# make_tight_reference.csv at 17 significant digits; the peers' warnings are
# printed. The peers stop at criteria of their own (glm on the deviance,
# polr and multinom through optim's reltol, survreg on log L), so their
# estimates are good to some 1e-8 at best. Each is run with its tightest
# setting, then finished by Newton steps on the same log likelihood written
# here with its analytic gradient (the Hessian by central differences of
# that gradient, optimHess). The log likelihood is first checked to equal
# the peer's own at the peer's estimates to 1e-13, and the steps go on until
# they are at rounding level (below 1e-14 relative; the gradient is then
# below 1e-9), so the optimum is the peer's to ~1e-13. The CSV has both:
# "peer" rows as the package reports them, "optimum" rows after the Newton
# steps, with standard errors from the observed information there.
# options(newton.trace = TRUE) before sourcing prints each step's size.
suppressMessages({library(AER); library(MASS); library(nnet); library(survival)})
data(BankWages); data(CreditCard)
options(digits = 17)
rows <- list()
put <- function(model, source, quantity, values) {
  rows[[length(rows) + 1]] <<- data.frame(model = model, source = source, quantity = quantity,
                                          index = seq_along(values), value = sprintf("%.17g", values))
}
export <- function(df, folder, file) {
  dir.create(folder, showWarnings = FALSE)
  path <- file.path(folder, file)
  write.csv(format(df, digits = 17), path, row.names = FALSE, quote = FALSE)
  read.csv(path)  # what the programs read, to the last digit
}
# Newton steps from par on nll with gradient gr; the Hessian by differences of gr.
newton <- function(par, nll, gr) {
  for (i in 1:50) {
    H <- optimHess(par, nll, gr, control = list(ndeps = rep(1e-5, length(par))))
    step <- solve(H, gr(par))
    par <- par - step
    if (getOption("newton.trace", FALSE)) cat(i, max(abs(step) / pmax(abs(par), 1)), "\n")
    if (max(abs(step) / pmax(abs(par), 1)) < 1e-14) break
  }
  H <- optimHess(par, nll, gr, control = list(ndeps = rep(1e-5, length(par))))
  stopifnot(max(abs(gr(par))) < 1e-9)
  list(par = par, se = sqrt(diag(solve(H))), logL = -nll(par), steps = i)
}
optimum <- function(model, fit, peerLogL) {
  put(model, "optimum", "beta", fit$par)
  put(model, "optimum", "se", fit$se)
  put(model, "optimum", "logL", fit$logL)
  cat(model, ": Newton steps", fit$steps, " log L change from the peer's", fit$logL - peerLogL, "\n")
}
check <- function(mine, peer) stopifnot(abs(mine / peer - 1) < 1e-13)
warnings_of <- function(expr) {
  seen <- character(0)
  value <- withCallingHandlers(expr, warning = function(w) {
    seen <<- c(seen, conditionMessage(w)); invokeRestart("muffleWarning")
  })
  list(value = value, warnings = seen)
}

# Binary probit of mtcars' transmission on weight and horsepower.
mt <- export(data.frame(AM = mtcars$am, WT = mtcars$wt, HP = mtcars$hp), "converge_tight.files", "mtcars.csv")
f <- glm(AM ~ WT + HP, binomial(link = "probit"), mt, control = glm.control(epsilon = 1e-14, maxit = 100))
X <- model.matrix(f); q <- 2 * mt$AM - 1
nll <- function(b) -sum(pnorm(q * drop(X %*% b), log.p = TRUE))
gr <- function(b) {
  z <- q * drop(X %*% b)
  -drop(t(X) %*% (q * exp(dnorm(z, log = TRUE) - pnorm(z, log.p = TRUE))))
}
check(-nll(coef(f)), logLik(f))
put("probit", "peer", "beta", coef(f)); put("probit", "peer", "se", sqrt(diag(vcov(f))))
put("probit", "peer", "logL", logLik(f)); put("probit", "peer", "converged", f$converged)
optimum("probit", newton(coef(f), nll, gr), logLik(f))

# Tobit of durable goods purchases (survival's tobin), censored at 0.
tb <- export(data.frame(DURABLE = tobin$durable, AGE = tobin$age, QUANT = tobin$quant), "converge_tight.files",
             "tobin.csv")
f <- tobit(DURABLE ~ AGE + QUANT, data = tb, control = survreg.control(rel.tolerance = 1e-14, maxiter = 100))
X <- model.matrix(f); y <- tb$DURABLE; cens <- y <= 0; k <- ncol(X)
# Parameters (b, sigma) as the table reports them.
nll <- function(p) {
  m <- drop(X %*% p[1:k]); s <- p[k + 1]
  -sum(ifelse(cens, pnorm(-m / s, log.p = TRUE), dnorm(y, m, s, log = TRUE)))
}
gr <- function(p) {
  m <- drop(X %*% p[1:k]); s <- p[k + 1]; u <- (y - m) / s
  lam <- exp(dnorm(-m / s, log = TRUE) - pnorm(-m / s, log.p = TRUE))
  dm <- ifelse(cens, -lam / s, u / s)           # dlog f / dm
  ds <- ifelse(cens, lam * m / s^2, (u^2 - 1) / s)  # dlog f / ds
  -c(drop(t(X) %*% dm), sum(ds))
}
check(-nll(c(coef(f), f$scale)), logLik(f))
put("tobit", "peer", "beta", c(coef(f), f$scale))
put("tobit", "peer", "se", c(sqrt(diag(vcov(f)))[1:k], sqrt(vcov(f)[k + 1, k + 1]) * f$scale))
put("tobit", "peer", "logL", logLik(f)); put("tobit", "peer", "converged", f$iter < 100)
optimum("tobit", newton(c(coef(f), f$scale), nll, gr), logLik(f))

# BankWages, men: job (custodial < admin < manage, coded 1 2 3) on education
# and minority, an ordered probit and a multinomial logit.
bw <- export(with(BankWages, data.frame(JOB = as.integer(job), EDUCATION = education,
                                        MINORITY = as.integer(minority == "yes"), MALE = as.integer(gender == "male"))),
             "converge_tight.files", "bankwages.csv")
men <- bw[bw$MALE == 1, ]
men$JOBF <- factor(men$JOB, levels = 1:3)
f <- polr(JOBF ~ EDUCATION + MINORITY, men, method = "probit", Hess = TRUE,
          control = list(reltol = 1e-15, maxit = 10000))
X <- cbind(men$EDUCATION, men$MINORITY); j <- men$JOB; k <- 2
cuts <- function(p) c(-Inf, p[k + 1], p[k + 2], Inf)
nll <- function(p) {
  eta <- drop(X %*% p[1:k]); cc <- cuts(p)
  -sum(log(pnorm(cc[j + 1] - eta) - pnorm(cc[j] - eta)))
}
gr <- function(p) {
  eta <- drop(X %*% p[1:k]); cc <- cuts(p)
  fu <- dnorm(cc[j + 1] - eta); fl <- dnorm(cc[j] - eta)
  D <- pnorm(cc[j + 1] - eta) - pnorm(cc[j] - eta)
  g <- c(drop(t(X) %*% (-(fu - fl) / D)), sum((fu / D)[j == 1]) - sum((fl / D)[j == 2]),
         sum((fu / D)[j == 2]) - sum((fl / D)[j == 3]))
  -g
}
check(-nll(c(coef(f), f$zeta)), logLik(f))
put("oprobit", "peer", "beta", c(coef(f), f$zeta)); put("oprobit", "peer", "se", sqrt(diag(vcov(f))))
put("oprobit", "peer", "logL", logLik(f)); put("oprobit", "peer", "converged", f$convergence == 0)
optimum("oprobit", newton(c(coef(f), f$zeta), nll, gr), logLik(f))

f <- multinom(JOBF ~ EDUCATION + MINORITY, men, trace = FALSE, reltol = 1e-15, abstol = 1e-300, maxit = 10000)
X <- model.matrix(~ EDUCATION + MINORITY, men); k <- ncol(X)
Y <- cbind(j == 2, j == 3)
# Blocks of k coefficients, one for each category after the first.
probabilities <- function(p) {
  e <- exp(cbind(0, X %*% matrix(p, k)))
  e / rowSums(e)
}
nll <- function(p) -sum(log(probabilities(p)[cbind(seq_along(j), j)]))
gr <- function(p) -as.vector(t(X) %*% (Y - probabilities(p)[, 2:3]))
start <- as.vector(t(coef(f)))
check(-nll(start), logLik(f))
put("mlogit", "peer", "beta", start); put("mlogit", "peer", "se", as.vector(t(summary(f)$standard.errors)))
put("mlogit", "peer", "logL", logLik(f)); put("mlogit", "peer", "converged", f$convergence == 0)
optimum("mlogit", newton(start, nll, gr), logLik(f))

# Negative binomial of days absent from school (MASS's quine), theta the
# shape: Var = mu + mu^2 / theta.
qn <- export(with(quine, data.frame(DAYS = Days, ETHN = as.integer(Eth == "N"), SEXM = as.integer(Sex == "M"),
                                    AGEF1 = as.integer(Age == "F1"), AGEF2 = as.integer(Age == "F2"),
                                    AGEF3 = as.integer(Age == "F3"), LRNSL = as.integer(Lrn == "SL"))),
             "converge_tight.files", "quine.csv")
f <- glm.nb(DAYS ~ ETHN + SEXM + AGEF1 + AGEF2 + AGEF3 + LRNSL, qn,
            control = glm.control(epsilon = 1e-14, maxit = 100))
X <- model.matrix(f); y <- qn$DAYS; k <- ncol(X)
nll <- function(p) {
  mu <- exp(drop(X %*% p[1:k])); th <- p[k + 1]
  -sum(lgamma(y + th) - lgamma(th) - lgamma(y + 1) + th * log(th / (th + mu)) + y * log(mu / (th + mu)))
}
gr <- function(p) {
  mu <- exp(drop(X %*% p[1:k])); th <- p[k + 1]
  -c(drop(t(X) %*% (th * (y - mu) / (th + mu))),
     sum(digamma(y + th) - digamma(th) + log(th / (th + mu)) + (mu - y) / (th + mu)))
}
check(-nll(c(coef(f), f$theta)), logLik(f))
put("negbin", "peer", "beta", c(coef(f), f$theta)); put("negbin", "peer", "se", c(sqrt(diag(vcov(f))), f$SE.theta))
put("negbin", "peer", "logL", logLik(f)); put("negbin", "peer", "converged", f$converged)
optimum("negbin", newton(c(coef(f), f$theta), nll, gr), logLik(f))

# CreditCard: every applicant with a positive expenditure holds a card, so
# the coefficient of EXPEND has no finite maximum (quasi-complete
# separation). glm's verdict, with its default and its tightest criterion.
cc <- export(with(CreditCard, data.frame(CARD = as.integer(card == "yes"), REPORTS = reports, INCOME = income,
                                         EXPEND = expenditure)), "limited_creditcard.files", "creditcard.csv")
stopifnot(all(cc$CARD[cc$EXPEND > 0] == 1))
for (link in c("logit", "probit")) {
  for (eps in c(1e-8, 1e-14)) {
    r <- warnings_of(glm(CARD ~ REPORTS + INCOME + EXPEND, binomial(link = link), cc,
                         control = glm.control(epsilon = eps, maxit = 100)))
    f <- r$value; model <- sprintf("creditcard %s epsilon %g", link, eps)
    put(model, "peer", "beta", coef(f)); put(model, "peer", "se", sqrt(diag(vcov(f))))
    put(model, "peer", "logL", logLik(f)); put(model, "peer", "converged", f$converged)
    put(model, "peer", "iterations", f$iter)
    cat(model, ": converged", f$converged, "after", f$iter, "iterations; warnings:", paste(r$warnings, collapse = "; "),
        "\n")
  }
}

out <- do.call(rbind, rows)
write.csv(out, "make_tight_reference.csv", row.names = FALSE, quote = FALSE)
