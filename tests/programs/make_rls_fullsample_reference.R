# Reference figures for the rls_fullsample golden: the full-sample least-
# squares statistics that RLS prints with its final coefficients, from R
# 4.2.2's lm (weighted lm with SPREAD: weights 1/spread). Data: AER's CPS1985
# (examples/data/cps1985.csv, copied), log wage on a constant, education,
# experience and its square; and y = 1..10 on a constant and (t - 5)^2.
# Cases: all 534 entries, entries 11-534, every entry but multiples of 7
# (a SMPL with gaps), and SPREAD = EDUCATION.
# Run from tests/programs:  Rscript make_rls_fullsample_reference.R
suppressMessages(library(AER))
dir <- "rls_fullsample.files"
file.copy("../../examples/data/cps1985.csv", file.path(dir, "cps1985.csv"), overwrite = TRUE)
cps <- read.csv(file.path(dir, "cps1985.csv"))
data(CPS1985)
stopifnot(all.equal(cps$wage, CPS1985$wage), all.equal(cps$education, CPS1985$education))
out <- file(file.path(dir, "reference.csv"), "w")
writeLines("quantity,value", out)
writeLines(sprintf("R.version,%s", R.version.string), out)
put <- function(key, value) writeLines(sprintf("%s,%.17g", key, value), out)
stats <- function(label, f, y, w = rep(1, length(y))) {
  s <- summary(f); e <- residuals(f)
  put(paste0(label, ".nobs"), length(y))
  put(paste0(label, ".mean"), weighted.mean(y, w))
  put(paste0(label, ".sd"), sqrt(sum(w * (y - weighted.mean(y, w))^2) / (length(y) - 1)))
  put(paste0(label, ".see"), s$sigma); put(paste0(label, ".rss"), sum(w * e^2))
  put(paste0(label, ".r2"), s$r.squared); put(paste0(label, ".rbar2"), s$adj.r.squared)
  put(paste0(label, ".F"), s$fstatistic[["value"]]); put(paste0(label, ".loglik"), as.numeric(logLik(f)))
  # Durbin-Watson of the (unweighted) residuals, successive usable entries.
  put(paste0(label, ".dw"), sum(diff(e)^2) / sum(e^2))
}
t <- 1:10; y <- as.numeric(t); x <- (t - 5)^2
stats("T10", lm(y ~ x), y)
cps$lwage <- log(cps$wage); cps$exper2 <- cps$experience^2
fit <- function(d, w = NULL) if (is.null(w)) lm(lwage ~ education + experience + exper2, d) else
  lm(lwage ~ education + experience + exper2, d, weights = w)
stats("CPS", fit(cps), cps$lwage)
d <- cps[11:534, ]; stats("CPS.from11", fit(d), d$lwage)
d <- cps[(1:534) %% 7 != 0, ]; stats("CPS.gaps", fit(d), d$lwage)
w <- 1 / cps$education; stats("CPS.spread", fit(cps, w), cps$lwage, w)
close(out)
