# Twin of write_csv.prg: data.table's fwrite with its default threads, timed alone.
suppressMessages(library(data.table))
n <- as.integer(commandArgs(TRUE)[1])
t <- as.numeric(seq_len(n))
d <- data.table(C1 = 100 + 15 * sin(t * 0.7), C2 = sin(t) * sin(t), C3 = 1e6 * cos(t * 0.3), C4 = t,
                C5 = 10 * exp(sin(t * 0.01)), C6 = 0.001 * sin(t * 1.3), C7 = t / 100, C8 = 0.25 * t,
                C9 = 5 + cos(t * 0.11), C10 = exp(cos(t * 0.017)))
s <- system.time(fwrite(d, "out.csv"))
cat("SECONDS", s[["elapsed"]], "\n")
