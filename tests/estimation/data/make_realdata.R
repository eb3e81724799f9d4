# Real data sets of the estimation goldens, written as CSV files beside the
# programs that read them, and the reference values those programs check.
# Made with R 4.2.2, AER 1.2-10 and strucchange 1.5-3 (Debian r-cran-aer
# 1.2-10-1, r-cran-strucchange 1.5-3-1); run from this folder:
#   Rscript make_realdata.R > realdata_reference.txt
suppressMessages({library(AER); library(strucchange)})
out <- function(name, x) cat(name, sprintf("%.17g", x), "\n")
programs <- "../../programs"
write <- function(frame, folder, file)
  write.csv(frame, file.path(programs, folder, file), row.names = FALSE)

# mtcars: a logit of am on wt (FIND by BFGS against glm).
data(mtcars)
write(mtcars[, c("am", "wt")], "find_convergence.files", "mtcars.csv")
m <- glm(am ~ wt, family = binomial, data = mtcars)
out("mtcars_logit_beta", coef(m)); out("mtcars_logit_se", sqrt(diag(vcov(m))))
out("mtcars_logit_logl", as.numeric(logLik(m)))

# CPS1985: the union logit (FIND with a tight criterion) and log wages in
# the order of experience (RLS with ties at the start).
data(CPS1985)
cps <- with(CPS1985, data.frame(wage = wage, educ = education, exper = experience,
                                female = as.numeric(gender == "female"),
                                south = as.numeric(region == "south"), union = as.numeric(union == "yes")))
write(cps, "find_convergence.files", "cps1985.csv")
write(cps, "rls_rank.files", "cps1985.csv")
u <- glm(union ~ log(wage) + educ + exper + female + south, family = binomial, data = cps)
out("cps_union_beta", coef(u)); out("cps_union_logl", as.numeric(logLik(u)))
w <- lm(log(wage) ~ educ + exper + female, data = cps)
out("cps_wage_beta", coef(w)); out("cps_wage_rss", sum(resid(w)^2))
# Recursive residuals in the order of experience (ties in entry order), from
# the first entry at which the regressors have full rank.
o <- order(cps$exper, seq_len(nrow(cps)))
X <- cbind(1, cps$educ, cps$exper, cps$female)[o, ]; y <- log(cps$wage)[o]
k <- 4; while (qr(X[1:k, ])$rank < 4) k <- k + 1
out("cps_wage_full_rank_at", k)
rr <- recresid(X, y, start = k + 1)
out("cps_wage_recresid_first", rr[1:3]); out("cps_wage_recresid_last", tail(rr, 1))
out("cps_wage_order_entries", o[c(k + 1, nrow(cps))])

# LifeCycleSavings: weighted least squares with variances dpi, and the
# restriction pop15 = pop75 as the weighted restricted regression.
data(LifeCycleSavings)
L <- LifeCycleSavings
write(L[, c("sr", "pop15", "pop75", "dpi", "ddpi")], "restrict_weighted.files", "lifecyclesavings.csv")
f <- lm(sr ~ pop15 + pop75 + dpi + ddpi, weights = 1 / dpi, data = L)
out("lcs_wls_beta", coef(f)); out("lcs_wls_rss", sum(resid(f)^2 / L$dpi))
r <- lm(sr ~ I(pop15 - pop75) + dpi + ddpi, weights = 1 / dpi, data = L)
out("lcs_restricted_beta", coef(r)); out("lcs_restricted_se", sqrt(diag(vcov(r))))
out("lcs_restricted_rss", sum(resid(r)^2 / L$dpi)); out("lcs_restricted_see", summary(r)$sigma)

# Nile 1871-1970 on a constant and a step from 1899: the first 28 entries
# leave the step's coefficient undetermined.
data(Nile)
nile <- data.frame(year = 1871:1970, flow = as.numeric(Nile))
write(nile, "rls_rank.files", "nile.csv")
dum <- as.numeric(nile$year >= 1899)
n <- lm(flow ~ dum, data = nile)
out("nile_beta", coef(n)); out("nile_rss", sum(resid(n)^2))
rn <- recresid(cbind(1, dum), nile$flow)
out("nile_recresid_1900", rn[1900 - 1871 - 1]); out("nile_recresid_1970", tail(rn, 1))
