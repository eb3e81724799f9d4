suppressMessages(library(data.table))
setDTthreads(1)
d <- fread("data.csv")
cat(d$C10[nrow(d)], "\n")
