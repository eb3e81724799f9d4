suppressMessages(library(data.table))
setDTthreads(1)
d <- fread("digits.csv")
cat("RESULT", format(c(unlist(d[1]), unlist(d[nrow(d)])), digits = 17), "\n")
