suppressMessages(library(data.table))
setDTthreads(1)
d <- fread("data_labelled.csv")
cat("RESULT", format(unlist(d[nrow(d), -1]), digits = 17), "\n")
