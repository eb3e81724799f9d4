* The smoothed periodogram of N values: the transform, |X|^2/N and a flat
* window of the default width (769 for 2^20 ordinates). Its own time is
* what it takes beyond spectrum.base, which makes the same data.
COMPUTE [INTEGER] N = 1048576
ALLOCATE N
SET X = SIN(0.37*T)+0.001*T
FREQUENCY 2 N
RTO 1 N
# X
# 1
FFT 1
CMU 1 1 / 2
CSC(SCA=1.0/N) 2
WIN 2 / 1
DISPLAY %EDF %REAL(%Z(N/2,1))
