# Writes R's presidents (quarterly approval ratings 1945-1974, missing in
# six quarters) for the BOXJENK gaps golden, and R's fits of its differences
# to reference.csv at full precision. A difference is formed wherever both
# of its entries are there; R's arima runs its Kalman filter over the rest,
# as BOXJENK's likelihood does.
# Run from tests/programs:  Rscript make_boxjenk_gaps_reference.R   (R 4.2.2)
dir <- "boxjenk_gaps.files"
write.csv(data.frame(PRES = format(as.numeric(presidents), digits = 17, trim = TRUE)),
          file.path(dir, "presidents.csv"), row.names = FALSE, quote = FALSE)
out <- file(file.path(dir, "reference.csv"), "w")
writeLines("quantity,value", out)
writeLines(sprintf("R.version,%s", R.version.string), out)
put <- function(key, value) writeLines(sprintf("%s,%.17g", key, value), out)
tight <- list(reltol = 1e-15)
fit <- function(label, f) {
  se <- sqrt(diag(f$var.coef))
  for (k in names(coef(f))) {
    put(paste0(label, ".", k), coef(f)[[k]])
    put(paste0(label, ".se.", k), se[[k]])
  }
  put(paste0(label, ".sigma2"), f$sigma2); put(paste0(label, ".loglik"), f$loglik); put(paste0(label, ".nobs"), f$nobs)
}
sma <- list(order = c(0, 0, 1), period = 4)
# What a user of R types (default CSS-ML), then the likelihood maximised tightly.
fit("diff", arima(diff(presidents), c(0, 0, 1), include.mean = FALSE))
fit("diff.tight", arima(diff(presidents), c(0, 0, 1), include.mean = FALSE, method = "ML", optim.control = tight))
fit("sdiff", arima(diff(presidents, 4), seasonal = sma, include.mean = FALSE))
fit("sdiff.tight", arima(diff(presidents, 4), seasonal = sma, include.mean = FALSE, method = "ML",
                         optim.control = tight))
fit("both.tight", arima(diff(diff(presidents, 4)), c(0, 0, 1), seasonal = sma, include.mean = FALSE, method = "ML",
                        optim.control = tight))
# An entry the sample leaves out (SMPL, entry 50) is missing before the
# differences are formed.
p <- presidents
p[50] <- NA
fit("smpl50.tight", arima(diff(p), c(0, 0, 1), include.mean = FALSE, method = "ML", optim.control = tight))
close(out)
