# R 4.2.2 (stats): Rscript make_eqdef_reference.R, run from tests/programs,
# writes make_eqdef_reference.csv (case, quantity, position, value): the
# forecasts of ARIMA fits that equation_redefine.prg compares with the
# forecasts of the equations BOXJENK(DEFINE=) makes, once and twice.
# Conditional least squares is method = "CSS"; predict() forecasts from the
# estimates as the level-form equation does (the moving-average terms on the
# last residuals).
ctl <- list(reltol = 1e-15)
rows <- list()
put <- function(case, quantity, values) {
  rows[[length(rows) + 1]] <<- data.frame(case = case, quantity = quantity, position = seq_along(values),
                                          value = sprintf("%.12g", unname(values)))
}
# The sine with a trend of the program: Y = SIN(0.7*T)+0.01*T, T = 1..100.
t <- 1:100
y <- sin(0.7 * t) + 0.01 * t
f <- arima(y, c(1, 0, 0), method = "CSS", optim.control = ctl)
put("sine ar1", "forecast", predict(f, 3)$pred)
# Residuals from entry 11 on: the AR lag's presample is entry 10.
f <- arima(y[10:100], c(1, 0, 0), method = "CSS", optim.control = ctl)
put("sine ar1 from 11", "forecast", predict(f, 3)$pred)
f <- arima(y, c(2, 0, 0), method = "CSS", optim.control = ctl)
put("sine ar2", "forecast", predict(f, 3)$pred)
# lh (R's datasets, written by make_arima_reference.R), residuals over
# entries 5 to 44 (presample entry 4).
lh <- read.csv("equation_redefine.files/lh.csv")$LH
f <- arima(lh[4:44], c(1, 0, 1), method = "CSS", optim.control = ctl)
put("lh arma11 5-44", "forecast", predict(f, 4)$pred)
# The airline model of log AirPassengers by exact likelihood: the
# differenced series' ML estimates, the forecasts of the model in levels.
x <- ts(log(read.csv("equation_redefine.files/airpass.csv")$AP), start = 1949, frequency = 12)
w <- diff(diff(x, 12))
m <- arima(w, c(0, 0, 1), list(order = c(0, 0, 1), period = 12), include.mean = FALSE, method = "ML",
           optim.control = ctl)
p <- predict(arima(x, c(0, 1, 1), list(order = c(0, 1, 1), period = 12), fixed = coef(m),
                   transform.pars = FALSE), 12)
put("airline ml", "forecast", p$pred)
write.csv(do.call(rbind, rows), "make_eqdef_reference.csv", row.names = FALSE, quote = FALSE)
