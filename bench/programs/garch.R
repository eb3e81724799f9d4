# Twin of garch.prg: fGarch's garchFit(~garch(1,1)) on the same returns, timed alone.
suppressMessages(library(fGarch))
r <- read.csv("garch.csv")$R
s <- system.time(m <- garchFit(~ garch(1, 1), data = r, trace = FALSE))
cat("SECONDS", s[["elapsed"]], "\n")
cat("RESULT", format(c(coef(m), -m@fit$llh), digits = 17), "\n")
