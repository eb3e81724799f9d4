# Twin of arima_ml.prg: arima(x, c(2,0,1), method="ML"), timed alone.
x <- read.csv("arma.csv")$X
s <- system.time(m <- arima(x, c(2, 0, 1), method = "ML"))
cat(coef(m), "\n")
cat("SECONDS", s[["elapsed"]], "\n")
