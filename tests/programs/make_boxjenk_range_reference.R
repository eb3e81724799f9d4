# Writes R's co2 (17 digits) for the BOXJENK range golden and prints the
# reference values it checks. Run from tests/programs:
#   Rscript make_boxjenk_range_reference.R   (R 4.2.2)
options(digits = 15)
d <- data.frame(CO2 = format(as.numeric(co2), digits = 17))
write.csv(d, file.path("boxjenk_range.files", "co2.csv"), row.names = FALSE, quote = FALSE)
ctl <- list(reltol = 1e-15)
show <- function(label, fit) {
  cat(label, "\n"); print(coef(fit), digits = 10)
  cat("nobs", fit$nobs, " sigma2", format(fit$sigma2, digits = 15), " loglik", format(fit$loglik, digits = 15), "\n")
}
# The airline model under the exact likelihood. BOXJENK differences the
# series and runs the (0,0,1)(0,0,1) likelihood of what is left, which is
# R's model of the differenced series without a mean; R's model of the
# levels, arima(co2, c(0,1,1), list(order = c(0,1,1))), puts a diffuse
# prior on the differenced states and comes out 0.002 lower (-86.0779).
dl <- diff(diff(co2, 12))
f <- arima(dl, c(0, 0, 1), seasonal = list(order = c(0, 0, 1)), include.mean = FALSE,
           method = "ML", optim.control = ctl); show("co2 airline ML", f)
f <- arima(co2, c(0, 1, 1), seasonal = list(order = c(0, 1, 1)), optim.control = ctl); show("co2 airline levels", f)
# ARMA(1,1) by conditional least squares, no mean (the first entry is the
# AR presample).
f <- arima(co2, c(1, 0, 1), include.mean = FALSE, method = "CSS", optim.control = ctl); show("co2 ARMA CSS", f)
cat("RSS", format(sum(residuals(f)^2, na.rm = TRUE), digits = 15), "\n")
