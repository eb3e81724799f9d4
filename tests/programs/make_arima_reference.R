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
# UKgas: linear trend, multiplicative seasonal, alpha .3, gamma .2 (R's
# beta), delta .1 (R's gamma), from the initial states of a full-sample
# start: y on tau = 0..n-1 gives a, b; season k's factor is the geometric
# mean of y / (a + b tau), normalised to a geometric mean of 1. R's
# recursion starts at entry 2 of UKgas with those states.
y <- as.numeric(UKgas); n <- length(y); tau <- 0:(n - 1)
ab <- coef(lm(y ~ tau)); fit <- ab[1] + ab[2] * tau
f <- tapply(log(y / fit), tau %% 4, mean); f <- exp(f - mean(f))
l0 <- y[1] / f[1]
cat("UKgas initial level", format(l0, digits = 15), "trend", format(ab[2], digits = 15),
    "Q1 factor", format(f[1], digits = 15), "\n")
x <- ts(c(1, 1, 1, y), frequency = 4)
hw <- HoltWinters(x, alpha = 0.3, beta = 0.2, gamma = 0.1, seasonal = "multiplicative",
                  l.start = l0, b.start = ab[2], s.start = c(f[2], f[3], f[4], f[1]))
cat("UKgas SSE", format(hw$SSE, digits = 15), " fitted(1960:2)", format(hw$fitted[1, "xhat"], digits = 15), "\n")
print(predict(hw, 4), digits = 15)
