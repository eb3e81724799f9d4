# Writes two one-column series with gaps as R's write.csv(na = "") writes
# them (a missing value is an empty line) for the textdata_gaps golden, and
# R's figures of them to reference.csv: MASS's Cars93$Luggage.room (11 of 93
# missing, the first at entry 16) and airquality$Ozone, whose entries 25-27
# are missing: three empty lines in a row, which end a table.
# Run from tests/programs:  Rscript make_textdata_gaps_reference.R   (R 4.2.2, MASS 7.3-58.2)
library(MASS)
dir <- "textdata_gaps.files"
dir.create(dir, showWarnings = FALSE)
write.csv(Cars93["Luggage.room"], file.path(dir, "luggage.csv"), na = "", row.names = FALSE)
write.csv(airquality["Ozone"], file.path(dir, "ozone.csv"), na = "", row.names = FALSE)
out <- file(file.path(dir, "reference.csv"), "w")
writeLines("quantity,value", out)
writeLines(sprintf("R.version,%s", R.version.string), out)
writeLines(sprintf("MASS.version,%s", as.character(packageVersion("MASS"))), out)
put <- function(key, value) writeLines(sprintf("%s,%.17g", key, value), out)
x <- Cars93$Luggage.room
put("luggage.n", length(x))
put("luggage.missing", sum(is.na(x)))
put("luggage.first.missing", which(is.na(x))[1])
put("luggage.mean", mean(x, na.rm = TRUE))
put("luggage.sd", sd(x, na.rm = TRUE))
put("luggage.18", x[18])
put("luggage.93", x[93])
# The part of Ozone before its first three missing entries in a row.
o <- airquality$Ozone[1:24]
put("ozone24.missing", sum(is.na(o)))
put("ozone24.mean", mean(o, na.rm = TRUE))
put("ozone.unread.first.line", 2 + 27)
put("ozone.unread.lines", sum(!is.na(airquality$Ozone[28:153])))
close(out)
