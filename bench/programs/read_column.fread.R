suppressMessages(library(data.table))
setDTthreads(1)
d <- fread("column.csv")
cat("RESULT", format(c(d$X[1], d$X[nrow(d)]), digits = 17), "\n")
