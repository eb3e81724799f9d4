# Writes R's AirPassengers, nottem and USAccDeaths for the ESMOOTH estimation
# golden (esmooth_optimum.prg), and to reference.csv the least sum of squared
# one-step errors of ESMOOTH's recursion under CONSTRAIN for each, with the
# constants that reach it.
# Run from tests/programs:  Rscript make_esmooth_optimum_reference.R   (R 4.2.2)
#
# The recursion is ESMOOTH's error-correction form, which is HoltWinters's
# (alpha, beta = gamma, gamma = delta), started from ESMOOTH's full-sample
# states: y on tau = 0..n-1 (logged for an exponential trend) gives the
# intercept and slope; each season's factor is the mean of y less (or the
# log of y over) that line, centred (and exponentiated when multiplicative);
# the first level is y[1] less (over) the first factor. CONSTRAIN is the box
# 0 <= alpha, gamma, delta <= 1. The minimum is taken by L-BFGS-B from a grid
# of starts and then polished by a fine search around it; HoltWinters from
# the same states confirms the sum of squares at the minimum.
dir <- "esmooth_optimum.files"
series <- list(AP = AirPassengers, NOTTEM = nottem, ACC = USAccDeaths)
files <- c(AP = "airpassengers.csv", NOTTEM = "nottem.csv", ACC = "usaccdeaths.csv")
for (k in names(series)) {
  d <- data.frame(format(as.numeric(series[[k]]), digits = 17, trim = TRUE)); names(d) <- k
  write.csv(d, file.path(dir, files[[k]]), row.names = FALSE, quote = FALSE)
}

# trend: "none", "linear", "exponential"; seasonal: "none", "additive", "multiplicative".
start_states <- function(y, s, trend, seasonal) {
  n <- length(y); tau <- 0:(n - 1)
  mul <- seasonal == "multiplicative"; expo <- trend == "exponential"
  x <- if (expo) log(y) else y
  if (trend == "none") { a <- mean(x); b <- 0 } else { ab <- coef(lm(x ~ tau)); a <- ab[[1]]; b <- ab[[2]] }
  f <- rep(if (mul) 1 else 0, s)
  if (seasonal != "none") {
    fit <- a + b * tau; if (expo) fit <- exp(fit)
    f <- tapply(if (mul) log(y / fit) else y - fit, tau %% s, mean)
    f <- f - mean(f); if (mul) f <- exp(f)
  }
  list(level = if (mul) y[1] / f[1] else y[1] - f[1],
       trend = if (trend == "none") 0 else if (expo) exp(b) else b, season = as.numeric(f))
}

# The sum of squared one-step errors at alpha, gamma, delta (ESMOOTH's
# EsmoothFilter, entries 2..n).
sse <- function(p, y, s, trend, seasonal, st) {
  a1 <- p[1]; a2 <- if (trend == "none") 0 else p[1] * p[2]; a3 <- if (seasonal == "none") 0 else (1 - p[1]) * p[3]
  mul <- seasonal == "multiplicative"; expo <- trend == "exponential"
  n <- length(y); S <- c(st$season, numeric(n)); S[s + 1] <- S[1]
  L <- st$level; Tr <- st$trend; total <- 0
  for (t in 2:n) {
    St <- S[t]  # the factor s entries back: entry t - s of y
    w <- if (!expo && !mul) L + Tr + St else if (!expo) (L + Tr) * St else if (!mul) L * Tr + St else L * Tr * St
    e <- y[t] - w
    if (!expo && !mul) { Tn <- Tr + a2 * e; Sn <- St + a3 * e; Ln <- L + Tr + a1 * e }
    else if (!expo) { Tn <- Tr + a2 * e / St; Ln <- L + Tr + a1 * e / St; Sn <- St + a3 * e / Ln }
    else if (!mul) { Tn <- Tr + a2 * e / L; Sn <- St + a3 * e; Ln <- L * Tr + a1 * e }
    else { Tn <- Tr + a2 * e / (L * St); Ln <- L * Tr + a1 * e / St; Sn <- St + a3 * e / Ln }
    S[s + t] <- Sn; L <- Ln; Tr <- Tn; total <- total + e^2
  }
  total
}

out <- file(file.path(dir, "reference.csv"), "w")
writeLines("quantity,value", out)
writeLines(sprintf("R.version,%s", R.version.string), out)
put <- function(key, value) writeLines(sprintf("%s,%.17g", key, value), out)

# Key, series, first entry, trend, seasonal. AP1950 is AirPassengers from
# its 13th month (1950:1), whose start states come from that range alone;
# APSEAS has no trend, and its seasonal weight ends on its upper wall, 1.
models <- list(list("AP", "AP", 1, "linear", "multiplicative"), list("AP1950", "AP", 13, "linear", "multiplicative"),
               list("APSEAS", "AP", 1, "none", "multiplicative"),
               list("NOTTEM", "NOTTEM", 1, "linear", "additive"), list("ACC", "ACC", 1, "linear", "multiplicative"))
for (m in models) {
  y <- as.numeric(series[[m[[2]]]]); y <- y[m[[3]]:length(y)]; s <- 12; trend <- m[[4]]; seasonal <- m[[5]]
  st <- start_states(y, s, trend, seasonal)
  f <- function(p) sse(p, y, s, trend, seasonal, st)
  best <- NULL
  for (a in c(0.1, 0.5, 0.9)) for (g in c(0.05, 0.5, 0.95)) for (d in c(0.05, 0.5, 0.95)) {
    r <- optim(c(a, g, d), f, method = "L-BFGS-B", lower = 0, upper = 1,
               control = list(factr = 1, pgtol = 0, maxit = 1000))
    if (is.null(best) || r$value < best$value) best <- r
  }
  # A fine search around the minimum: coordinate steps halved down to 1e-9.
  p <- best$par; v <- best$value; h <- 0.01
  while (h > 1e-9) {
    moved <- FALSE
    for (i in 1:3) for (sg in c(-1, 1)) {
      q <- p; q[i] <- min(1, max(0, q[i] + sg * h)); fq <- f(q)
      if (fq < v) { p <- q; v <- fq; moved <- TRUE }
    }
    if (!moved) h <- h / 2
  }
  # HoltWinters from the same states: the series led by s - 1 values that
  # are never read, so that its first prediction is of y[2].
  x <- ts(c(rep(1, s - 1), y), frequency = s)
  trended <- trend != "none"
  hw <- HoltWinters(x, alpha = p[1], beta = if (trended) p[2] else FALSE, gamma = p[3], seasonal = seasonal,
                    l.start = st$level, b.start = if (trended) st$trend, s.start = c(st$season[-1], st$season[1]))
  k <- m[[1]]
  put(paste0(k, ".sse"), v); put(paste0(k, ".hw.sse"), hw$SSE)
  put(paste0(k, ".alpha"), p[1]); if (trended) put(paste0(k, ".gamma"), p[2]); put(paste0(k, ".delta"), p[3])
}
close(out)
