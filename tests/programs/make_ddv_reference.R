# R 4.2.2 (MASS 7.3.58.2, nnet 7.3.18, carData 3.0.5): Rscript
# make_ddv_reference.R writes the data of limited_ordered.prg and
# limited_multinomial.prg into their .files folders and the reference values
# those programs compare with into make_ddv_reference.csv (case, quantity,
# position, value). Standard errors are the inverse Hessian's
# (polr(Hess = TRUE), multinom(Hess = TRUE)); gretl 2022c's ordered and
# multinomial logit and probit agree with them to their printed digits.
suppressMessages({library(MASS); library(nnet); library(carData)})
rows <- list()
put_values <- function(case, quantity, values) {
  rows[[length(rows) + 1]] <<- data.frame(case = case, quantity = quantity, position = seq_along(values),
                                          value = sprintf("%.12g", unname(values)))
}
put <- function(df, folder, file) {
  dir.create(folder, showWarnings = FALSE)
  write.csv(df, file.path(folder, file), row.names = FALSE, quote = FALSE, na = "NA")
}
tight <- list(reltol = 1e-16, maxit = 10000)
# polr twice, the second from the first's estimates, to the optimum's last
# digits; where polr's own start (a binary glm) fails, from start.
fit_polr <- function(formula, data, method, start = NULL) {
  p <- if (is.null(start)) polr(formula, data, method = method, control = tight)
       else polr(formula, data, method = method, control = tight, start = start)
  # Its Hessian is optim's differences of the analytic gradient: at steps of
  # 1e-5 rather than optim's 1e-3, good to some 8 digits.
  start <- c(coef(p), p$zeta)
  polr(formula, data, method = method, start = start, Hess = TRUE,
       control = c(tight, list(ndeps = rep(1e-5, length(start)))))
}
# The LR test against the fit of the outcomes' shares alone.
lr <- function(logL, y) { cnt <- table(y); 2 * (logL - sum(cnt * log(cnt / sum(cnt)))) }
put_polr <- function(case, p) {
  put_values(case, "beta", coef(p))
  put_values(case, "cuts", p$zeta)
  put_values(case, "se", sqrt(diag(vcov(p))))
  put_values(case, "logL", logLik(p))
  put_values(case, "LR", lr(logLik(p), p$model[[1]]))
}

# iris: species by petal length. Setosa lies apart from the others, so the
# first cut point lies far out, but versicolor and virginica overlap.
ir <- with(iris, data.frame(SPECIES = as.integer(Species), PETAL = Petal.Length, WIDTH = Petal.Width))
put(ir, "limited_ordered.files", "iris.csv")
for (m in c("logistic", "probit", "cloglog"))
  put_polr(paste0("iris ", m), fit_polr(factor(SPECIES) ~ PETAL, ir, m, c(1, 2, 5)))
put_polr("iris width logistic", fit_polr(factor(SPECIES) ~ PETAL + WIDTH, ir, "logistic", c(1, 1, 2, 5)))

# WVS: views on poverty by ordered probit, over the whole sample and over
# entries 101 on without every seventh one.
wv <- with(WVS, data.frame(POVERTY = as.integer(poverty), RELIGION = as.integer(religion == "yes"),
                           DEGREE = as.integer(degree == "yes"), NORWAY = as.integer(country == "Norway"),
                           SWEDEN = as.integer(country == "Sweden"), USA = as.integer(country == "USA"),
                           AGE = age, MALE = as.integer(gender == "male")))
put(wv, "limited_ordered.files", "wvs.csv")
fw <- factor(POVERTY) ~ RELIGION + DEGREE + NORWAY + SWEDEN + USA + AGE + MALE
put_polr("wvs probit", fit_polr(fw, wv, "probit"))
t <- seq_len(nrow(wv))
put_polr("wvs probit gaps", fit_polr(fw, wv[t >= 101 & t %% 7 != 3, ], "probit"))
# The sandwich on the inverse Hessian, from the observations' scores.
p <- fit_polr(fw, wv, "probit")
X <- model.matrix(~ RELIGION + DEGREE + NORWAY + SWEDEN + USA + AGE + MALE, wv)[, -1]
cuts <- c(-Inf, p$zeta, Inf); j <- wv$POVERTY; eta <- drop(X %*% coef(p))
Fu <- pnorm(cuts[j + 1] - eta); Fl <- pnorm(cuts[j] - eta)
fu <- dnorm(cuts[j + 1] - eta); fl <- dnorm(cuts[j] - eta); D <- Fu - Fl
sc <- cbind(X * (-(fu - fl) / D), sapply(1:2, function(c) ifelse(j == c, fu / D, 0) - ifelse(j == c + 1, fl / D, 0)))
put_values("wvs probit", "robust se", sqrt(diag(vcov(p) %*% crossprod(sc) %*% vcov(p))))

# Womenlf: work by multinomial logit, not working the base outcome.
wl <- with(Womenlf, data.frame(PARTIC = match(partic, c("not.work", "parttime", "fulltime")), HINCOME = hincome,
                               CHILDREN = as.integer(children == "present"),
                               ONTARIO = as.integer(region == "Ontario")))
put(wl, "limited_multinomial.files", "womenlf.csv")
fit_multinom <- function(formula, data) {
  m <- multinom(formula, data, trace = FALSE, reltol = 1e-16, abstol = 1e-16, maxit = 10000, Hess = TRUE)
  list(coef = t(coef(m)), se = sqrt(diag(vcov(m))), logL = logLik(m), LR = lr(logLik(m), model.frame(formula, data)[[1]]))
}
mn <- fit_multinom(factor(PARTIC) ~ HINCOME + CHILDREN + ONTARIO, wl)
put_values("womenlf", "coef", mn$coef)
put_values("womenlf", "se", mn$se)
put_values("womenlf", "logL", mn$logL)
put_values("womenlf", "LR", mn$LR)
# Four outcomes (full-time work split by region) over entries 11 on without
# every fifth one.
wl$P4 <- ifelse(wl$PARTIC == 3 & wl$ONTARIO == 1, 4L, wl$PARTIC)
t <- seq_len(nrow(wl))
mn <- fit_multinom(factor(P4) ~ HINCOME + CHILDREN, wl[t >= 11 & t %% 5 != 2, ])
put_values("womenlf four gaps", "coef", mn$coef)
put_values("womenlf four gaps", "se", mn$se)
put_values("womenlf four gaps", "logL", mn$logL)
put_values("womenlf four gaps", "LR", mn$LR)

write.csv(do.call(rbind, rows), "make_ddv_reference.csv", row.names = FALSE, quote = FALSE)
