# Data and R's reference numbers of covariance_hessian.prg (R 4.2.2 with
# fGarch 4022.89). Run from tests/programs:
#   Rscript make_covariance_reference.R && /usr/bin/python3 make_covariance_reference.py
# writes covariance_hessian.files/: mtcars.csv, dem2gbp.csv (fGarch's DEM/GBP
# returns, the "dmbp" of Bollerslev and Ghysels), nile.csv, lh.csv, and
#   find_logit.csv   glm(vs ~ mpg, binomial): estimates, standard errors
#                    (the inverse of the exact information, which is the
#                    Hessian of the log likelihood for the logit), log L;
#   garch_fgarch.csv garchFit(~garch(1,1), cond.dist = "std"): its estimates,
#                    its standard errors (fGarch's own numerical Hessian)
#                    and log L, shown beside the program's figures; fGarch
#                    starts the variance recursion from mean((r - mu)^2)
#                    where GARCH uses the sample variance, so the two
#                    likelihoods differ slightly (make_covariance_reference.py
#                    holds the one GARCH maximises);
#   boxjenk_css.csv  arima(lh, c(1, 0, 1), method = "CSS"): estimates and
#                    standard errors from optim's numerical Hessian.
suppressMessages(library(fGarch))
dir <- "covariance_hessian.files"
out <- function(d, file) {
  text <- sapply(d, function(column) sprintf("%.17g", column))
  writeLines(c(paste(names(d), collapse = ","), apply(matrix(text, nrow = nrow(d)), 1, paste, collapse = ",")),
             file.path(dir, file))
}

out(data.frame(VS = mtcars$vs, AM = mtcars$am, MPG = mtcars$mpg, WT = mtcars$wt, HP = mtcars$hp,
               QSEC = mtcars$qsec), "mtcars.csv")
data(dem2gbp)
out(data.frame(R = as.numeric(dem2gbp[, 1])), "dem2gbp.csv")
out(data.frame(NILE = as.numeric(Nile)), "nile.csv")
out(data.frame(LH = as.numeric(lh)), "lh.csv")

m <- glm(vs ~ mpg, family = binomial, data = mtcars)
s <- summary(m)$coefficients
out(data.frame(EST = s[, 1], SE = s[, 2], LOGL = as.numeric(logLik(m))), "find_logit.csv")

f <- garchFit(~ garch(1, 1), data = as.numeric(dem2gbp[, 1]), cond.dist = "std", trace = FALSE)
out(data.frame(FEST = f@fit$matcoef[, 1], FSE = f@fit$matcoef[, 2], FLOGL = -f@fit$llh), "garch_fgarch.csv")

a <- arima(lh, c(1, 0, 1), method = "CSS", optim.control = list(reltol = 1e-15))
o <- c(3, 1, 2)  # intercept, ar1, ma1: BOXJENK's order
out(data.frame(REST = coef(a)[o], RSE = sqrt(diag(a$var.coef))[o], NUSED = a$nobs), "boxjenk_css.csv")
print(s, digits = 10)
print(f@fit$matcoef, digits = 10)
