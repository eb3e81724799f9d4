# Writes R's LakeHuron and lynx (annual) as CSV for the data-file window's
# fixtures and prints the reference numbers its views are checked against.
# Run from tests/programs:  Rscript make_datafile_hl_reference.R   (R 4.2.2)
options(digits = 15)
dir <- "datafile_hl.files"
write.csv(data.frame(YEAR = time(LakeHuron), HURON = format(as.numeric(LakeHuron), digits = 17, trim = TRUE)),
          file.path(dir, "lakehuron.csv"), row.names = FALSE, quote = FALSE)
write.csv(data.frame(YEAR = time(lynx), LYNX = format(as.numeric(lynx), digits = 17, trim = TRUE)),
          file.path(dir, "lynx.csv"), row.names = FALSE, quote = FALSE)
# As a user of R writes a data frame (quoted names, no row names): the file
# the data-file window's Import reads.
write.csv(data.frame(year = 1871:1970, NILE = as.numeric(Nile)), file.path(dir, "nile.csv"), row.names = FALSE)
out <- file(file.path(dir, "reference.csv"), "w")
put <- function(key, value) writeLines(sprintf("%s,%.17g", key, value), out)
writeLines("quantity,value", out)
for (s in list(list("HURON", as.numeric(LakeHuron)), list("LYNX", as.numeric(lynx)))) {
  x <- s[[2]]; n <- length(x); nm <- s[[1]]
  put(paste0(nm, ".obs"), n); put(paste0(nm, ".mean"), mean(x)); put(paste0(nm, ".sd"), sd(x))
  put(paste0(nm, ".min"), min(x)); put(paste0(nm, ".max"), max(x))
  lags <- min(n %/% 6, 30)
  r <- acf(x, lag.max = lags, plot = FALSE, demean = TRUE)$acf[-1]
  p <- pacf(x, lag.max = lags, plot = FALSE)$acf
  put(paste0(nm, ".lags"), lags)
  for (k in seq_len(lags)) {
    put(sprintf("%s.acf%d", nm, k), r[k]); put(sprintf("%s.pacf%d", nm, k), p[k])
    put(sprintf("%s.band%d", nm, k), 2 * sqrt((1 + 2 * sum(r[seq_len(k - 1)]^2)) / n))
  }
  put(paste0(nm, ".pband"), 2 * sqrt(1 / n))
}
# Over the common years 1875-1934; the count divides the covariances.
w <- ts.intersect(LakeHuron, lynx); n <- nrow(w)
put("common.obs", n)
cv <- cov(w) * (n - 1) / n; cr <- cor(w)
put("cov.HURON.HURON", cv[1, 1]); put("cov.HURON.LYNX", cv[1, 2]); put("cov.LYNX.LYNX", cv[2, 2])
put("cor.HURON.LYNX", cr[1, 2])
close(out)
