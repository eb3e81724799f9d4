suppressMessages(library(data.table))
setDTthreads(1)
d <- fread("data.csv")
cat("RESULT", format(unlist(d[nrow(d)]), digits = 17), "\n")
