# Writes R's lh, AirPassengers, LakeHuron, Nile and UKgas (17 digits) for the
# BOXJENK and ESMOOTH goldens and prints the reference values they check.
# Run from tests/programs: Rscript make_arima_reference.R (R 4.2.2).
options(digits = 15)
w <- function(x, name, file) {
  d <- data.frame(as.numeric(x)); names(d) <- name
  write.csv(format(d, digits = 17), file, row.names = FALSE, quote = FALSE)
}
bj <- "boxjenk_r.files"; es <- "esmooth_r.files"
w(lh, "LH", file.path(bj, "lh.csv"))
w(AirPassengers, "AP", file.path(bj, "airpass.csv"))
w(LakeHuron, "HURON", file.path(bj, "huron.csv"))
w(Nile, "NILE", file.path(es, "nile.csv"))
w(UKgas, "UKGAS", file.path(es, "ukgas.csv"))
ctl <- list(reltol = 1e-15)
show <- function(label, fit) {
  cat(label, "\n"); print(coef(fit), digits = 10)
  cat("sigma2", format(fit$sigma2, digits = 15), " loglik", format(fit$loglik, digits = 15), "\n")
}
f <- arima(lh, c(1, 0, 1), method = "CSS", optim.control = ctl); show("lh CSS", f)
cat("RSS", format(sum(residuals(f)^2, na.rm = TRUE), digits = 15), "\n")
print(Box.test(residuals(f)[-1], lag = 11, type = "Ljung-Box", fitdf = 2), digits = 10)
f <- arima(lh, c(1, 0, 1), method = "ML", optim.control = ctl); show("lh ML", f)
print(Box.test(residuals(f), lag = 12, type = "Ljung-Box", fitdf = 2), digits = 10)
f <- arima(lh, c(1, 0, 1), method = "ML", fixed = c(0.5, 0.3, 2.4), transform.pars = FALSE); show("lh fixed", f)
lh20 <- lh; lh20[20] <- NA
f <- arima(lh20, c(1, 0, 1), method = "ML", optim.control = ctl); show("lh NA20 ML", f)
lap <- log(AirPassengers)
f <- arima(lap, c(0, 1, 1), seasonal = list(order = c(0, 1, 1), period = 12), method = "CSS", optim.control = ctl)
show("airline CSS", f); cat("RSS", format(sum(residuals(f)^2), digits = 15), "\n")
dl <- diff(diff(lap, 12))
f <- arima(dl, c(0, 0, 1), seasonal = list(order = c(0, 0, 1), period = 12), include.mean = FALSE,
           method = "ML", optim.control = ctl); show("airline ML", f)
trnd <- time(LakeHuron) - 1920
f <- arima(LakeHuron, c(2, 0, 0), xreg = trnd, method = "ML", optim.control = ctl); show("huron ML", f)
hw <- HoltWinters(Nile, alpha = 0.3, beta = FALSE, gamma = FALSE)
cat("Nile SSE", format(hw$SSE, digits = 15), "\n")
