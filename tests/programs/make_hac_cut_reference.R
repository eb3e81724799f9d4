# References of linreg_hac_cut.prg: Newey-West standard errors with 189 lags
# over entries 11 to 200 (190 entries, so 189 is the most lags they hold),
# R 4.2.2 with sandwich 3.0-2: Bartlett weights 1 - l/(lag + 1), no
# prewhitening and no small-sample adjustment, as LINREG's HAC form.
# Run: Rscript make_hac_cut_reference.R
library(sandwich)
t <- 11:200
y <- sin(t) + 0.1 * t
x <- cos(t) + 0.01 * t * t
m <- lm(y ~ x)
se <- sqrt(diag(NeweyWest(m, lag = 189, prewhite = FALSE, adjust = FALSE)))
cat(sprintf("%.15g\n", se))
