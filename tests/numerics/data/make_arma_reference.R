# Yule-Walker AR coefficients from autocorrelations for the ARMA start-value tests.
# Made with Debian r-base-core 4.2.2 (R 4.2.2 Patched 2022-11-10 r83330):
#   Rscript make_arma_reference.R > arma_reference.txt
# Blocks: "name count" and count values, one a line.
put <- function(name, v) {
  cat(name, length(v), "\n")
  cat(sprintf("%.17g", v), sep = "\n")
}
cat("# R", R.version$major, R.version$minor, "\n")
put("ar3_acf", c(1, 0.6, 0.2, 0.1))
put("ar3_phi", acf2AR(c(1, 0.6, 0.2, 0.1))[3, ])
