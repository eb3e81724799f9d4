# Writes the R data sets the gui tests read, as R users write them, and the
# counts the frequency plot of USMacroG's GDP is checked against.
# Run from tests/gui/data:  Rscript make_r_exports.R
# (R 4.2.2 with AER 1.2.10; versions.txt records what wrote the files.)
suppressPackageStartupMessages(library(AER))
data("USMacroG", package = "AER")
data("CPS1985", package = "AER")
# Annual 1947-1962: row names are the years.
write.csv(longley, "longley.csv")
# No dates at all: people, one a row, without row names (the first 12 of 534).
write.csv(head(CPS1985, 12), "cps1985_head.csv", row.names = FALSE)
# Quarterly 1950:1-2000:4 and monthly 1969:1-1984:12: row names 1, 2, ...
write.csv(as.data.frame(USMacroG), "usmacrog.csv")
write.csv(as.data.frame(Seatbelts), "seatbelts.csv")
# The frequency plot's 16 bins of GDP over 1500-9500: each [lower, upper).
gdp <- as.numeric(USMacroG[, "gdp"])
edges <- seq(1500, 9500, by = 500)
counts <- table(cut(gdp, breaks = edges, right = FALSE))
write.csv(data.frame(lower = head(edges, -1), upper = tail(edges, -1), count = as.integer(counts)),
          "gdp_bins.csv", row.names = FALSE)
writeLines(c(R.version.string, paste("AER", packageVersion("AER"))), "versions.txt")
