# X11 references (R 4.x, base and datasets only):
# - AirPassengers and UKgas to 17 significant digits for the table goldens;
# - the trading-day fixture: I_t = TD factor * (1 + 0.004 sin 2.1 t),
#   t = 1..144 from January 1990, with daily weights 1.2 1.1 1 1 1.1 0.9 0.7
#   (Monday first), and lm(y ~ X - 1) on the regression's X and y.
# Run from tests/programs: Rscript make_x11_reference.R
dir <- "x11_tables.files"
write_series <- function(x, name) {
  writeLines(c(name, formatC(as.numeric(x), digits = 17, format = "g")), file.path(dir, paste0(tolower(name), ".csv")))
}
write_series(AirPassengers, "AIRPASS")
write_series(UKgas, "UKGAS")

w <- c(1.2, 1.1, 1, 1, 1.1, 0.9, 0.7)
t <- 1:144
dates <- seq(as.Date("1990-01-01"), by = "month", length.out = 144)
days <- as.integer(format(seq(as.Date("1990-02-01"), by = "month", length.out = 144) - 1, "%d"))
first <- (as.integer(format(dates, "%u")) - 1)  # 0 = Monday
feb <- as.integer(format(dates, "%m")) == 2
extra <- days - 28
X <- matrix(0, 144, 6)
tdf <- numeric(144)
for (i in t) {
  s <- 0
  for (k in seq_len(extra[i])) {
    d <- (first[i] + k - 1) %% 7
    s <- s + w[d + 1]
    if (d == 6) X[i, ] <- X[i, ] - 1 else X[i, d + 1] <- X[i, d + 1] + 1
  }
  tdf[i] <- (28 + s) / (if (feb[i]) 28.25 else days[i])
}
I <- tdf * (1 + 0.004 * sin(2.1 * t))
y <- ifelse(feb, 28.25 * I - 28 - extra, (I - 1) * (28 + extra))
fit <- lm(y ~ X - 1)
b <- coef(fit)
inv <- solve(crossprod(X))
R <- sum(b * crossprod(X, y))
T <- sum(y^2)
E <- T - R
options(digits = 12)
cat("coefficients", b, -sum(b), "\n")
cat("inverse diagonal", diag(inv), sum(inv), "\n")
cat("R", R, "E", E, "F", (R / 6) / (E / (144 - 6)), "\n")
