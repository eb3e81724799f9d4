suppressMessages(library(quantreg))
d <- read.csv("lad.csv")
print(coef(rq(y ~ x1 + x2 + x3 + x4, tau = 0.5, data = d, method = "br")))
