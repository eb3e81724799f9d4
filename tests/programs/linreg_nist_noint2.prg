* NIST StRD NoInt2: 3 observations, 1 coefficients; each coefficient
* and standard error within 1.0E-10 (relative) of the certified value.
* Written by tests/estimation/data/make_nist_programs.py.
ENV NOECHO
ALLOCATE 3
DECLARE VECTOR C
COMPUTE C = ||3.0|4.0|4.0||
SET Y = C(T)
COMPUTE C = ||4.0|5.0|6.0||
SET X1 = C(T)
LINREG(NOPRINT) Y
# X1
DISPLAY "B1" ABS(%BETA(1)-0.727272727272727)<=1.0E-10*0.727272727272727 ABS(%STDERRS(1)-0.420827318078432E-01)<=1.0E-10*0.420827318078432E-01
