# fread with its default threads (half the cores).
suppressMessages(library(data.table))
d <- fread("data.csv")
cat("RESULT", format(unlist(d[nrow(d)]), digits = 17), "\n")
