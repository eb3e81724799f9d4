# Data and reference values of the panel goldens (R 4.2.2, plm 2.6-2,
# systemfit 1.1-28):
#   cd tests/programs && Rscript make_panel_reference.R > make_panel_reference.out.txt
# writes grunfeld.csv (plm's Grunfeld: FIRM YEAR INVEST FVALUE CAPITAL, 10
# firms x 1935-1954) and empluk.csv (plm's EmplUK on the full 140 x
# 1976-1984 grid, NA where a firm has no row) into the companion folders of
# the goldens and prints the values they check.
suppressMessages({ library(plm); library(systemfit) })
data(Grunfeld, package = "plm")
data(EmplUK, package = "plm")
show <- function(label, x) cat(label, sprintf("%.17g", x), "\n")

g <- data.frame(FIRM = Grunfeld$firm, YEAR = Grunfeld$year, INVEST = Grunfeld$inv,
                FVALUE = Grunfeld$value, CAPITAL = Grunfeld$capital)
g <- g[order(g$FIRM, g$YEAR), ]
grid <- expand.grid(YEAR = 1976:1984, FIRM = 1:140)[, c("FIRM", "YEAR")]
e <- merge(grid, data.frame(FIRM = EmplUK$firm, YEAR = EmplUK$year, EMP = EmplUK$emp, WAGE = EmplUK$wage,
                            CAPITAL = EmplUK$capital), all.x = TRUE)
e <- e[order(e$FIRM, e$YEAR), ]
for (d in c("panel_transform.files", "panel_pstats.files", "panel_pregress.files")) {
  dir.create(d, showWarnings = FALSE)
  write.csv(g, file.path(d, "grunfeld.csv"), row.names = FALSE, quote = FALSE)
}
for (d in c("panel_pstats.files", "panel_pregress.files"))
  write.csv(e, file.path(d, "empluk.csv"), row.names = FALSE, quote = FALSE, na = "NA")
g$f <- factor(g$FIRM); g$y <- factor(g$YEAR)
ee <- e[!is.na(e$EMP), ]
ee$f <- factor(ee$FIRM); ee$y <- factor(ee$YEAR)
ee$LE <- log(ee$EMP); ee$LW <- log(ee$WAGE); ee$LK <- log(ee$CAPITAL)

# PANEL: deviations and means by firm.
m <- tapply(g$INVEST, g$FIRM, mean)
show("PANEL DEV(3//1940)", g$INVEST[g$FIRM == 3 & g$YEAR == 1940] - m[3]); show("PANEL M(1) M(10)", m[c(1, 10)])

# PSTATS: analysis of variance of nested lm fits.
a2 <- anova(lm(INVEST ~ f + y, g))
show("PSTATS BOTH SS", a2[, 2]); show("PSTATS BOTH df", a2[, 1]); show("PSTATS BOTH F", a2[, 4]);
show("PSTATS BOTH P", a2[, 5])
ind <- anova(lm(INVEST ~ y + f, g))  # firm after year
show("PSTATS BOTH INDIV SS F", c(ind[2, 2], ind[2, 4]))
s2 <- a2[3, 3]
Wi <- sum(resid(lm(INVEST ~ f, g))^2); Wt <- sum(resid(lm(INVEST ~ y, g))^2)
show("PSTATS BOTH VINDIV VTIME VRANDOM", c(Wt / 180 - s2, Wi / 190 - s2, s2))
a1 <- anova(lm(INVEST ~ f, g))
n <- 200; s21 <- a1[2, 3]; TSS <- sum((g$INVEST - mean(g$INVEST))^2)
show("PSTATS IND F VINDIV", c(a1[1, 4], (TSS - s21 * (n - 1)) * n / (n^2 - 10 * 20^2)))
# Equal variances: n log(s2) - sum n_g log(s2_g) with s2 the pooled within variance.
vg <- tapply(g$INVEST, g$FIRM, function(x) mean((x - mean(x))^2))
show("PSTATS SPR", n * log(Wi / n) - sum(20 * log(vg)))
ae <- anova(lm(LE ~ f + y, ee))
show("PSTATS EmplUK ERROR SS df", c(ae[3, 2], ae[3, 1])); show("PSTATS EmplUK TIME SS F", c(ae[2, 2], ae[2, 4]))
show("PSTATS EmplUK INDIV SS", anova(lm(LE ~ y + f, ee))[2, 2])

# PREGRESS fixed effects: plm within, lm with firm dummies.
pg <- pdata.frame(g[, 1:5], index = c("FIRM", "YEAR"))
fe <- plm(INVEST ~ FVALUE + CAPITAL, pg, model = "within")
show("FE beta", coef(fe)); show("FE se", sqrt(diag(vcov(fe)))); show("FE rss", sum(resid(fe)^2))
lmd <- lm(INVEST ~ FVALUE + CAPITAL + f, g)
show("FE beta (lm)", coef(lmd)[2:3]); show("FE logL (lm Gaussian)", -100 * (1 + log(2 * pi) + log(sum(resid(fe)^2) / 200)))
s2fe <- sum(resid(fe)^2) / (200 - 10)
u <- g$INVEST - as.matrix(g[, c("FVALUE", "CAPITAL")]) %*% coef(fe)
show("FE VRANDOM VINDIV", c(s2fe, (sum((u - mean(u))^2) - s2fe * 199) * 200 / (200^2 - 4000)))
show("FE fixef(1)", fixef(fe)[1])
fe2 <- plm(INVEST ~ FVALUE + CAPITAL, pg, model = "within", effect = "twoways")
show("FE BOTH beta", coef(fe2)); show("FE BOTH se", sqrt(diag(vcov(fe2))))
pe <- pdata.frame(ee[, c("FIRM", "YEAR", "LE", "LW", "LK")], index = c("FIRM", "YEAR"))
show("EmplUK FE beta", coef(plm(LE ~ LW + LK, pe, model = "within")))
show("EmplUK BOTH beta (lm)", coef(lm(LE ~ LW + LK + f + y, ee))[2:3])

# Random effects with given components: GLS by solve and determinant.
X <- cbind(1, g$FVALUE, g$CAPITAL); y <- g$INVEST
gls <- function(s2, vi) {
  Om <- s2 * diag(200) + vi * kronecker(diag(10), matrix(1, 20, 20))
  Oi <- solve(Om); V <- solve(t(X) %*% Oi %*% X); b <- V %*% t(X) %*% Oi %*% y
  r <- y - X %*% b
  list(b = b, se = sqrt(diag(V)),
       logl = -0.5 * (200 * log(2 * pi) + as.numeric(determinant(Om)$modulus) + t(r) %*% Oi %*% r))
}
re <- plm(INVEST ~ FVALUE + CAPITAL, pg, model = "random")
show("RE swar ercomp", ercomp(re)$sigma2)
rg <- gls(ercomp(re)$sigma2[1], ercomp(re)$sigma2[2])
show("RE given beta (plm)", coef(re)); show("RE given beta (GLS)", rg$b); show("RE given se", rg$se)
show("RE given logL", rg$logl)
re2 <- gls(s2fe, (sum((u - mean(u))^2) - s2fe * 199) * 200 / (200^2 - 4000))
show("RE estimated beta", re2$b); show("RE estimated se", re2$se); show("RE estimated logL", re2$logl)
Vfe <- vcov(fe) / s2fe * s2fe  # s2 x inverse of the within cross products
Vre <- (re2$se %o% re2$se)  # placeholder for the shape
Xw <- as.matrix(g[, c("FVALUE", "CAPITAL")]); Xw <- Xw - apply(Xw, 2, function(c) ave(c, g$FIRM))
Vf <- s2fe * solve(crossprod(Xw))
Om <- s2fe * diag(200) + re2$b[1] * 0 + (sum((u - mean(u))^2) - s2fe * 199) * 200 / (200^2 - 4000) *
  kronecker(diag(10), matrix(1, 20, 20))
Vr <- solve(t(X) %*% solve(Om) %*% X)[2:3, 2:3]
d <- coef(fe) - re2$b[2:3]
show("Hausman", t(d) %*% solve(Vf - Vr) %*% d)
ols <- lm(INVEST ~ FVALUE + CAPITAL, g)
show("pooled s2 beta se1", c(summary(ols)$sigma^2, coef(ols), sqrt(diag(vcov(ols)))[1]))

# First differences within firms, between, SUR across firms.
dg <- do.call(rbind, lapply(split(g, g$FIRM), function(d) data.frame(dI = diff(d$INVEST), dF = diff(d$FVALUE),
                                                                    dC = diff(d$CAPITAL))))
fd <- lm(dI ~ 0 + dF + dC, dg)
show("FD beta", coef(fd)); show("FD se", sqrt(diag(vcov(fd)))); show("FD nobs", nrow(dg))
be <- plm(INVEST ~ FVALUE + CAPITAL, pg, model = "between")
show("BE beta", coef(be)); show("BE se", sqrt(diag(vcov(be))))
w <- data.frame(YEAR = 1935:1954)
eqs <- list()
for (f in 1:10) {
  d <- g[g$FIRM == f, ]
  w[[paste0("I", f)]] <- d$INVEST; w[[paste0("F", f)]] <- d$FVALUE; w[[paste0("C", f)]] <- d$CAPITAL
  eqs[[f]] <- as.formula(sprintf("I%d ~ F%d + C%d", f, f, f))
}
R <- matrix(0, 27, 30)
for (f in 2:10) for (j in 1:3) { r <- (f - 2) * 3 + j; R[r, j] <- 1; R[r, (f - 1) * 3 + j] <- -1 }
sur <- systemfit(eqs, method = "SUR", data = w, methodResidCov = "noDfCor", restrict.matrix = R)
show("SUR beta", coef(sur)[1:3]); show("SUR se", sqrt(diag(vcov(sur)))[1:3]); show("SUR logL", logLik(sur))
S <- crossprod(as.matrix(residuals(sur))) / 20
show("SUR logL (final sigma)", -10 * (10 * log(2 * pi) + as.numeric(determinant(S)$modulus) + 10))

# Regressors the panel transformation removes: a time-invariant one under
# firm effects (FIRMNO), one that varies only by year under year effects
# (YEARNO), and first differences without an intercept (the constant's
# difference is 0; plm's fd keeps an intercept unless told not to). plm
# drops the first two from its coefficients and leaves the others, their
# standard errors and the residual degrees of freedom as without them.
g$FIRMNO <- g$FIRM; g$YEARNO <- g$YEAR
pgn <- pdata.frame(g[, c("FIRM", "YEAR", "INVEST", "FVALUE", "CAPITAL", "FIRMNO", "YEARNO")], index = c("FIRM", "YEAR"))
fi <- plm(INVEST ~ FIRMNO + FVALUE + CAPITAL, pgn, model = "within")
cat("FE time-invariant kept", names(coef(fi)), "\n"); show("FE time-invariant se", sqrt(diag(vcov(fi))))
show("FE time-invariant df", df.residual(fi))
ft <- plm(INVEST ~ YEARNO + FVALUE + CAPITAL, pgn, model = "within", effect = "time")
cat("FE time-only kept", names(coef(ft)), "\n"); show("FE time-only beta", coef(ft)); show("FE time-only se", sqrt(diag(vcov(ft))))
show("FE time-only df", df.residual(ft))
fd0 <- plm(INVEST ~ FVALUE + CAPITAL - 1, pgn, model = "fd")
show("FD no intercept beta", coef(fd0)); show("FD no intercept se", sqrt(diag(vcov(fd0)))); show("FD no intercept df", df.residual(fd0))
