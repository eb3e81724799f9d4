# fread with its default threads (half the cores).
suppressMessages(library(data.table))
d <- fread("column.csv")
cat("RESULT", format(c(d$X[1], d$X[nrow(d)]), digits = 17), "\n")
