# Reference values of the goldens resample_density and filters (R 4.2.2, stats):
#   Rscript tests/programs/make_resample_reference.R
options(digits = 15)
x <- c(1, 2, 2.5, 4, 7); g <- c(0, 2, 3.5, 6); h <- 1.5
cat("epanechnikov", sapply(g, function(p) sum(pmax(0, 1 - ((x - p) / h)^2)) * 0.75 / (length(x) * h)), "\n")
cat("gaussian", sapply(g, function(p) mean(dnorm(p, x, h))), "\n")
cat("derivative", sapply(g, function(p) mean(dnorm(p, x, h) * (x - p) / h^2)), "\n")
cat("bandwidth", 0.79 * IQR(x) * length(x)^(-0.2), "\n")
hh <- hist(x, breaks = c(0, 2, 4, 6, 8), right = FALSE, plot = FALSE)
cat("histogram", hh$density, "counts", hh$counts, "\n")
xn <- c(0.5, 1.2, 2.0, 2.9, 3.1, 4.4, 5.0, 6.3, 7.1, 8.8, 9.5, 10.4); yn <- sin(xn) + 0.1 * xn^2
gn <- c(1, 3, 5.5, 8, 10)
fit <- loess(yn ~ xn, span = 0.5, degree = 1, surface = "direct")
cat("loess", predict(fit, data.frame(xn = gn)), "\n")
nw <- function(p) { k <- pmax(0, 1 - ((xn - p) / 1.5)^2); if (sum(k) == 0) NA else sum(k * yn) / sum(k) }
cat("nadaraya-watson", sapply(c(gn, 20), nw), "\n")
cat("npreg bandwidth", 0.79 * IQR(xn) * length(xn)^(-0.2), "\n")
cat("fractiles", quantile(c(1, 2, 2.5, 4, 7), c(0.25, 0.5, 0.9), type = 7), "\n")
tq <- 1:40; xq <- 100 + 0.5 * tq + 3 * sin(2 * pi * tq / 12) + tq %% 5
ma <- stats::filter(xq, c(1, 2, 2, 2, 1) / 8, sides = 2)
cat("2x4 average", ma[3], ma[38], "\n")
