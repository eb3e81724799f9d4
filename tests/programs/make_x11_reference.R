# X11 references (R 4.x, base and datasets only):
# - AirPassengers and UKgas to 17 significant digits for the table goldens;
# - the trading-day fixture: I_t = TD factor * (1 + 0.004 sin 2.1 t),
#   t = 1..144 from January 1990, with daily weights 1.2 1.1 1 1 1.1 0.9 0.7
#   (Monday first), and lm(y ~ X - 1) on the regression's X and y.
# - x11_calendar.files/tdfactor.csv: those weights' factors, 1990:1-2004:12;
# - x11_calendar.files/hfactor.csv: holiday factors over 1990:1-2009:12,
#   March 1.04 when Easter is at most 10 days after 22 March, 0.98 from 25
#   days, linear between, April 2 - March; August 1 + 0.004 (d - 4) with d
#   Labor Day's date, September 2 - August.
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

# The calendar fixtures.
tdfactors <- function(start, count) {
  dates <- seq(start, by = "month", length.out = count)
  ends <- seq(start, by = "month", length.out = count + 1)[-1] - 1
  days <- as.integer(format(ends, "%d"))
  first <- as.integer(format(dates, "%u")) - 1
  sapply(seq_len(count), function(i) {
    s <- sum(w[(first[i] + seq_len(days[i] - 28) - 1) %% 7 + 1])
    (28 + s) / (if (days[i] < 30) 28.25 else days[i])
  })
}
cdir <- "x11_calendar.files"
dir.create(cdir, showWarnings = FALSE)
writeLines(c("TDF", formatC(tdfactors(as.Date("1990-01-01"), 180), digits = 17, format = "g")),
           file.path(cdir, "tdfactor.csv"))
easter <- function(y) {  # days from 22 March to Easter Sunday (Gregorian)
  a <- y %% 19; b <- y %/% 100; c <- y %% 100; d <- b %/% 4; e <- b %% 4
  f <- (b + 8) %/% 25; g <- (b - f + 1) %/% 3; h <- (19 * a + b - d - g + 15) %% 30
  i <- c %/% 4; k <- c %% 4; l <- (32 + 2 * e + 2 * i - h - k) %% 7
  m <- (a + 11 * h + 22 * l) %/% 451
  month <- (h + l - 7 * m + 114) %/% 31; day <- ((h + l - 7 * m + 114) %% 31) + 1
  as.integer(as.Date(sprintf("%d-%02d-%02d", y, month, day)) - as.Date(sprintf("%d-03-22", y)))
}
labor <- function(y) {
  d <- as.Date(sprintf("%d-09-%02d", y, 1:7))
  which(format(d, "%u") == "1")
}
h <- numeric(0)
for (y in 1990:2009) {
  x <- easter(y)
  march <- if (x <= 10) 1.04 else if (x >= 25) 0.98 else 1.04 + (0.98 - 1.04) * (x - 10) / 15
  august <- 1 + 0.004 * (labor(y) - 4)
  v <- rep(1, 12)
  v[3] <- march; v[4] <- 2 - march; v[8] <- august; v[9] <- 2 - august
  h <- c(h, v)
}
writeLines(c("HF", formatC(h, digits = 17, format = "g")), file.path(cdir, "hfactor.csv"))
