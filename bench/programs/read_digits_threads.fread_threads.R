# fread with its default threads (half the cores).
suppressMessages(library(data.table))
d <- fread("digits.csv")
cat("RESULT", format(c(unlist(d[1]), unlist(d[nrow(d)])), digits = 17), "\n")
