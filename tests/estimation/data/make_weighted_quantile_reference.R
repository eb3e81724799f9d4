# Reference values of linreg_wls_journals.prg and rreg_barro.prg, and the
# data files beside them. Made with R 4.2.2, AER 1.2-10 and quantreg 5.94
# (Debian r-cran-aer 1.2-10-1, r-cran-quantreg 5.94-1); run from this folder:
#   Rscript make_weighted_quantile_reference.R > weighted_quantile_reference.txt
# gretl 2022c's wls prints the same R-squared, adjusted R-squared and F
# ("Statistics based on the weighted data").
suppressMessages({library(AER); library(quantreg)})
out <- function(name, x) cat(name, sprintf("%.17g", x), "\n")
programs <- "../../programs"

# AER's Journals: log subscriptions on log price per citation, weights
# 1/citeprice^2 (SPREAD=CITEPRICE**2).
data(Journals)
jr <- data.frame(SUBS = Journals$subs, CITEPRICE = Journals$price / Journals$citations)
# The values as the program reads them back.
jfile <- file.path(programs, "linreg_wls_journals.files", "journals.csv")
write.csv(jr, jfile, row.names = FALSE, quote = FALSE); jr <- read.csv(jfile)
wls <- function(name, f, keep = rep(TRUE, nrow(jr))) {
  d <- jr[keep, ]; d$W <- 1 / d$CITEPRICE^2; w <- d$W
  m <- lm(f, data = d, weights = W); s <- summary(m)
  y <- log(d$SUBS); wm <- sum(w * y) / sum(w)
  out(paste0(name, "_beta"), coef(m)); out(paste0(name, "_se"), sqrt(diag(vcov(m))))
  out(paste0(name, "_nobs"), nrow(d))
  out(paste0(name, "_rsquared"), s$r.squared); out(paste0(name, "_rbarsq"), s$adj.r.squared)
  if (!is.null(s$fstatistic)) {
    fs <- s$fstatistic
    out(paste0(name, "_fstat"), fs[1]); out(paste0(name, "_fsignif"), pf(fs[1], fs[2], fs[3], lower.tail = FALSE))
  }
  out(paste0(name, "_mean"), wm); out(paste0(name, "_variance"), sum(w * (y - wm)^2) / (nrow(d) - 1))
  out(paste0(name, "_logl"), as.numeric(logLik(m)))
}
wls("journals", log(SUBS) ~ log(CITEPRICE))
# Entries 21..180 with at least 100 subscriptions.
wls("journals_subset", log(SUBS) ~ log(CITEPRICE), seq_len(nrow(jr)) >= 21 & jr$SUBS >= 100)

# LifeCycleSavings, weights 1/dpi, restricted to pop15 = -pop75 (the
# RESTRICT(CREATE) fit of restrict_weighted.prg).
r <- summary(lm(sr ~ I(pop15 - pop75) + dpi + ddpi, data = LifeCycleSavings, weights = 1 / dpi))
out("savings_restricted_rsquared", r$r.squared); out("savings_restricted_fstat", r$fstatistic[1])

# Y = 2 + X/2 -/+ X on X = 1..6 with spread X^2: the rows over X have a
# column of ones (the slope's), and the F is of the slope.
x <- 1:6; y <- 2 + 0.5 * x + (-1)^x * x
m <- lm(y ~ x, weights = 1 / x^2); s <- summary(m)
out("small_rsquared", s$r.squared); out("small_fstat", s$fstatistic[1])

# quantreg's barro (161 countries, 13 regressors and the constant): median
# regression. The covariance s (X'X)^-1, s = tau (1 - tau) / f^2, f the
# Gaussian kernel density of the residuals at their tau fractile with the
# bandwidth 0.5 (q75 - q25) N^(-1/3), over the residuals without the k that
# are 0 by construction (the basic observations of the fit).
data(barro)
b <- barro
names(b) <- toupper(gsub(".", "", names(b), fixed = TRUE))
bfile <- file.path(programs, "rreg_barro.files", "barro.csv")
write.csv(b, bfile, row.names = FALSE, quote = FALSE); b <- read.csv(bfile)
rq_reference <- function(name, tau, keep = rep(TRUE, nrow(b))) {
  d <- b[keep, ]
  f <- rq(YNET ~ ., data = d, tau = tau, method = "br")
  X <- cbind(1, as.matrix(d[, -1])); r <- d$YNET - X %*% coef(f); k <- ncol(X)
  zero <- order(abs(r))[1:k]
  stopifnot(all(abs(r[zero]) < 1e-10))
  rr <- r[-zero]; N <- length(rr)
  q <- quantile(rr, c(.01, .25, .75, .99), type = 7)
  h <- if (q[3] > q[2]) 0.5 * (q[3] - q[2]) * N^(-1/3) else 0.03125 * (q[4] - q[1]) * N^(-1/3)
  fh <- mean(dnorm((rr - quantile(rr, tau, type = 7)) / h)) / h
  se <- sqrt(diag(tau * (1 - tau) / fh^2 * solve(crossprod(X))))
  out(paste0(name, "_beta"), coef(f)); out(paste0(name, "_funcval"), sum(ifelse(r < 0, (tau - 1) * r, tau * r)))
  out(paste0(name, "_bandwidth"), unname(h)); out(paste0(name, "_se"), se)
  out(paste0(name, "_quantreg_iid_se"), summary(f, se = "iid")$coefficients[, 2])
}
rq_reference("barro_lad", 0.5)
# Entries 21..161 with LGDP2 above 6.5: the basic observations lie among
# entries that are not the first.
rq_reference("barro_subset_q30", 0.3, seq_len(nrow(b)) >= 21 & b$LGDP2 > 6.5)
