# Data and reference values of the golden spectral_sunspot (R 4.2.2, datasets and stats):
#   cd tests/programs && Rscript make_spectral_reference.R
# writes spectral_sunspot.files/sunspot.csv (sunspot.year, 289 values, 17 digits) and
# spectral_sunspot.files/sunspot_spec.csv (the smoothed periodograms at frequencies
# k/289, k = 1 .. 144: DANIELL by kernel("daniell", 3), MDANIELL by
# kernel("modified.daniell", 2)), and prints the values the golden shows.
options(digits = 15)
x <- as.numeric(sunspot.year)
writeLines(c("SUNSPOT", sprintf("%.17g", x)), "spectral_sunspot.files/sunspot.csv")
pgram <- function(k) spec.pgram(x, kernel = k, taper = 0, detrend = FALSE, demean = TRUE, fast = FALSE,
                                plot = FALSE)
d <- pgram(kernel("daniell", 3))
md <- pgram(kernel("modified.daniell", 2))
writeLines(c("DANIELL,MDANIELL", sprintf("%.17g,%.17g", d$spec, md$spec)), "spectral_sunspot.files/sunspot_spec.csv")
cat("daniell spec[4], spec[26]:", d$spec[c(4, 26)], "\n")
cat("daniell df/2:", d$df / 2, "\n")
# At frequency zero the window averages the six nearest ordinates of |fft|^2/N.
p <- Mod(fft(x - mean(x)))^2 / length(x)
cat("frequency zero:", mean(p[c(2:4, 287:289)]), "\n")
cat("modified daniell spec[26]:", md$spec[26], "df/2:", md$df / 2, "\n")
