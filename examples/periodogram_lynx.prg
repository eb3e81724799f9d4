* The periodogram of the Canadian lynx trappings (log10, annual 1821 to
* 1934, R's lynx), built from the complex-series instructions: the series
* less its mean into a complex series (RTO), its Fourier transform (FFT),
* the transform times its own conjugate over N (CMULTIPLY), back to a real
* series (CTO). It reproduces these lines of R:
*   x <- log10(read.csv("data/lynx.csv")$lynx)
*   p <- spec.pgram(x, taper = 0, detrend = FALSE, demean = TRUE, fast = FALSE, plot = FALSE)
*   p$spec; p$freq                       # = Mod(fft(x - mean(x)))^2 / N
* spec.pgram's defaults taper 10% of each end and take out a linear trend:
* the options above turn both off, as here. Entry k + 1 of the periodogram
* series is frequency k/N cycles a year (spec.pgram's freq[k]); entry 1,
* frequency 0, is 0 once the mean is out.
ALLOCATE 114
OPEN DATA data/lynx.csv
DATA(FORMAT=CDF,ORG=OBS) / LYNX
* Logs to base 10, as R's log10().
SET LLYNX = LOG(LYNX)/LOG(10.0)
STATISTICS(NOPRINT) LLYNX
SET X = LLYNX - %MEAN
COMPUTE [INTEGER] N = 114
* Two complex series of length N.
FREQUENCY 2 N
RTO 1 N
# X
# 1
FFT 1
CMULTIPLY(SCALE=1.0/N) 1 1 / 2
CTO 1 N
# 2
# PGRAM
* The largest ordinate in the first half: the lynx cycle.
EXTREMUM(NOPRINT) PGRAM 2 58
COMPUTE [INTEGER] PEAK = %MAXENT-1
DISPLAY "Peak at" PEAK "cycles in" N "years: a period of" ###.## N/(1.0*PEAK) "years"
PRINT 1 16 PGRAM
DISPLAY "KEY peak_k" PEAK
DISPLAY "KEY pgram_peak" *.############### PGRAM(PEAK+1)
DISPLAY "KEY pgram_k1" *.############### PGRAM(2)
DISPLAY "KEY pgram_k20" *.############### PGRAM(21)
DISPLAY "KEY pgram_k57" *.############### PGRAM(58)
* Parseval: the ordinates add up to the sum of squares about the mean.
STATISTICS(NOPRINT) PGRAM 1 N
COMPUTE PSUM = %MEAN*%NOBS
DISPLAY "KEY pgram_sum" *.############### PSUM
