* R's yearly sunspot numbers (289 = 17 x 17 values) through the periodogram:
* the transform, |X|^2/N, and smoothing windows against numpy and R's
* spec.pgram (make_spectral_reference.R and .py write the data and print the
* references).
ALLOCATE 289
OPEN DATA sunspot.csv
DATA(FORMAT=CDF,ORG=OBS) / SUNSPOT
OPEN DATA sunspot_fft.csv
DATA(FORMAT=CDF,ORG=OBS) / FFTRE FFTIM
OPEN DATA sunspot_spec.csv
DATA(FORMAT=CDF,ORG=OBS) / DANIELL MDANIELL
STATISTICS(NOPRINT) SUNSPOT
SET X = SUNSPOT - %MEAN
FREQUENCY 6 289
RTO 1 289
# X
# 1
FFT 1 / 2
DISPLAY *.########## %Z(2,2) %Z(27,2)
* Every ordinate within 1e-11 of numpy's, relative to the largest.
CXT(NOPRINT,PAR=ABS) 2
COMPUTE BIG = %MAXIMUM
SET ERR 1 289 = %CABS(%Z(T,2)-%CMPLX(FFTRE(T),FFTIM(T)))
EXTREMUM(NOPRINT) ERR 1 289
DISPLAY "FFT against numpy" %MAXIMUM<1.0E-11*BIG
* The inverse gives X back, with zero imaginary parts.
IFT 2 / 5
SET ERR 1 289 = %CABS(%Z(T,5)-%CMPLX(X(T),0.0))
EXTREMUM(NOPRINT) ERR 1 289
DISPLAY "IFT gives X back" %MAXIMUM<1.0E-12*BIG
* The periodogram smoothed by a flat window of 7: R's daniell(3) kernel at
* every frequency whose window does not reach frequency zero.
CMU 2 2 / 3
CSC(SCA=1.0/289) 3
WIN(WID=7) 3 / 4
DISPLAY *.########## %REAL(%Z(5,4)) %REAL(%Z(27,4)) %REAL(%Z(1,4))
DISPLAY *.################ %EDF %EBW
SET ERR 4 144 = ABS(%REAL(%Z(T+1,4))-DANIELL(T))/DANIELL(T)
EXTREMUM(NOPRINT) ERR 4 144
DISPLAY "daniell(3) against R" %MAXIMUM<1.0E-12
* Weights given as a vector: R's modified daniell(2).
WIN(FOR=||0.25,0.25,0.125||) 3 / 4
DISPLAY *.########## %REAL(%Z(27,4))
DISPLAY *.################ %EDF
SET ERR 3 144 = ABS(%REAL(%Z(T+1,4))-MDANIELL(T))/MDANIELL(T)
EXTREMUM(NOPRINT) ERR 3 144
DISPLAY "modified daniell(2) against R" %MAXIMUM<1.0E-12
* The default width: 0.75 x 17 = 12.75, cut to 12 and raised to 13.
WIN 3 / 4
DISPLAY %EDF
* A split-cosine taper of 10%: 28 entries at each end.
TAPER(TYP=COS,FRA=0.1) 1 / 6
DISPLAY *.############## %Z(5,6) %SCALETAP %KAPPA
* The weights at entries 27, 28 (the last of the ramp), 29, 261, 262 and 263.
DISPLAY #.######## %REAL(%Z(27,6))/X(27) %REAL(%Z(28,6))/X(28) %REAL(%Z(29,6))/X(29) $
  %REAL(%Z(261,6))/X(261) %REAL(%Z(262,6))/X(262) %REAL(%Z(263,6))/X(263)
