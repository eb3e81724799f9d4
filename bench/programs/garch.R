# Twin of garch.prg: fGarch's garchFit(~garch(1,1)) on the same returns, timed alone.
suppressMessages(library(fGarch))
r <- read.csv("garch.csv")$R
s <- system.time(m <- garchFit(~ garch(1, 1), data = r, trace = FALSE))
cat(coef(m), m@fit$llh, "\n")
cat("SECONDS", s[["elapsed"]], "\n")
