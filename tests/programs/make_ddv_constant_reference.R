# R 4.2.2 (MASS 7.3.58.2): Rscript make_ddv_constant_reference.R, run from
# tests/programs, writes make_ddv_constant_reference.csv (case, quantity,
# position, value): MASS's polr fits of carData's Womenlf (the copy in
# limited_ordered_constant.files, as examples/data has it) that
# limited_ordered_constant.prg compares with DDV(TYPE=ORDERED) given
# CONSTANT on its card. polr has no constant (its cut points carry the
# level): the fits are the same model. Standard errors are the inverse
# Hessian's; the degrees of freedom are the observations less the
# parameters polr estimates.
suppressMessages(library(MASS))
rows <- list()
put <- function(case, quantity, values) {
  rows[[length(rows) + 1]] <<- data.frame(case = case, quantity = quantity, position = seq_along(values),
                                          value = sprintf("%.12g", unname(values)))
}
tight <- list(reltol = 1e-16, maxit = 10000)
fit <- function(case, data, method) {
  p <- polr(factor(work) ~ hincome + kids, data, method = method, control = tight)
  start <- c(coef(p), p$zeta)
  p <- polr(factor(work) ~ hincome + kids, data, method = method, start = start, Hess = TRUE,
            control = c(tight, list(ndeps = rep(1e-5, length(start)))))
  put(case, "beta", c(coef(p), p$zeta))
  put(case, "se", sqrt(diag(vcov(p))))
  put(case, "logl", as.numeric(logLik(p)))
  put(case, "ndf", nrow(data) - length(start))
}
wlf <- read.csv("limited_ordered_constant.files/womenlf.csv")
fit("womenlf logit", wlf, "logistic")
fit("womenlf probit", wlf, "probit")
# From entry 21 on.
fit("womenlf probit 21-263", wlf[21:263, ], "probit")
write.csv(do.call(rbind, rows), "make_ddv_constant_reference.csv", row.names = FALSE, quote = FALSE)
