# Twin of panel_within.prg: plm(model = "within") on the same data frame, timed alone.
suppressMessages(library(plm))
d <- read.csv("panel.csv")
s <- system.time(m <- plm(Y ~ X1 + X2, data = d, index = c("ID", "T"), model = "within"))
cat(coef(m), "\n")
cat("SECONDS", s[["elapsed"]], "\n")
