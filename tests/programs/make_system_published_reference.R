# Writes the inflation and unemployment rates of examples/data/usmacro.csv
# for the system_published golden, and to reference.csv R's lm of the last
# equation of its VAR(1) (UNEMP on INFLATION{1}, UNEMP{1} and a constant)
# over the samples that ESTIMATE and KALMAN reach: coefficients, standard
# errors, t-statistics and observations.
# Run from tests/programs:  Rscript make_system_published_reference.R   (R 4.2.2)
dir <- "system_published.files"
m <- read.csv("../../examples/data/usmacro.csv")
d <- data.frame(INFLATION = format(m$inflation, digits = 15, trim = TRUE),
                UNEMP = format(m$unemp, digits = 15, trim = TRUE))
write.csv(d, file.path(dir, "usmacro.csv"), row.names = FALSE, quote = FALSE)
out <- file(file.path(dir, "reference.csv"), "w")
writeLines("quantity,value", out)
writeLines(sprintf("R.version,%s", R.version.string), out)
put <- function(key, value) writeLines(sprintf("%s,%.17g", key, value), out)
# Entry t is quarter t from 1950:1; 1955:1 is entry 21.
fit <- function(label, entries) {
  y <- m$unemp[entries]; inf1 <- m$inflation[entries - 1]; un1 <- m$unemp[entries - 1]
  s <- summary(lm(y ~ inf1 + un1))$coefficients
  # The system's order: INFLATION{1}, UNEMP{1}, then the constant.
  o <- c(2, 3, 1)
  for (j in 1:3) {
    put(sprintf("%s.b%d", label, j), s[o[j], 1]); put(sprintf("%s.se%d", label, j), s[o[j], 2])
    put(sprintf("%s.t%d", label, j), s[o[j], 3])
  }
  put(paste0(label, ".nobs"), length(y))
}
fit("e40", 21:60)                       # ESTIMATE 1955:1 1964:4
fit("k41", 21:61)                       # one KALMAN on
fit("k42", 21:62)                       # two
fit("gap", setdiff(21:60, 41))          # SMPL leaving out 1960:1
close(out)
