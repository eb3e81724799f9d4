* NIST StRD NoInt1: 11 observations, 1 coefficients; each coefficient
* and standard error within 1.0E-10 (relative) of the certified value.
* Written by tests/estimation/data/make_nist_programs.py.
ENV NOECHO
ALLOCATE 11
DECLARE VECTOR C
COMPUTE C = ||130.0|131.0|132.0|133.0|134.0|135.0|136.0|137.0|$
138.0|139.0|140.0||
SET Y = C(T)
COMPUTE C = ||60.0|61.0|62.0|63.0|64.0|65.0|66.0|67.0|$
68.0|69.0|70.0||
SET X1 = C(T)
LINREG(NOPRINT) Y
# X1
DISPLAY "B1" ABS(%BETA(1)-2.07438016528926)<=1.0E-10*2.07438016528926 ABS(%STDERRS(1)-0.165289256198347E-01)<=1.0E-10*0.165289256198347E-01
