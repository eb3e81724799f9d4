* Fixed columns read through a format: repeats, reversion to the next line,
* blank modes, implied decimal points and missing values.
ALLOCATE 4
OPEN DATA rates.txt
DATA(FORMAT="(3F6.2)") 1 4 A B
PRINT / A B
OPEN DATA crlf.txt
DATA(FORMAT="(3F6.2)") 1 4 C
PRINT / C
* By observation: one line each, two fields a line.
OPEN DATA rates.txt
DATA(FORMAT="(F6.2,F6.2)",ORG=OBS) 1 4 P Q
PRINT / P Q
OPEN DATA fields.txt
DATA(FORMAT="(BN,I5/I5/BZ,I5/F5.2/F5.2/E10.3/F5.1/F5.1/F5.1)",ORG=OBS) 1 1 F1 F2 F3 F4 F5 F6 F7 F8 F9
DISPLAY F1(1) F2(1) F3(1) F4(1) F5(1) F6(1) F7(1) F8(1) F9(1)
OPEN DATA fields.txt
DATA(FORMAT="(8(/),F5.1)",ORG=OBS,MISSING=-999) 1 1 G9
DISPLAY G9(1)
OPEN DATA fields.txt
DATA(FORMAT="(6(/),F5.1)",ORG=OBS,BLANK=MISSING) 1 1 G7
DISPLAY G7(1)
* X skips columns, a literal is passed over, a group repeats.
OPEN DATA rates.txt
DATA(FORMAT="(6X,'ab',2(F6.2))",ORG=VAR) 1 2 H
PRINT / H
* Exponents: a three-digit one written without its letter, one with a sign
* only, one under implied decimals, a D exponent (read as gfortran reads
* them: make_fortran_fields.f90).
OPEN DATA fields.txt
DATA(FORMAT="(9(/),G25.16/F5.0/F9.2/D10.3)",ORG=OBS) 1 1 E1 E2 E3 E4
DISPLAY E1(1)==1.0E300 E2(1)==1.5E-2 E3(1)==0.12345 E4(1)==1.0E5
* G fields keep their decimal point, so that they read back as written.
ALLOCATE 4
SET GW = %IF(T==1,123.0,%IF(T==2,40000.0,%IF(T==3,1.0E300,2.5)))
OPEN COPY g25.txt
COPY(FORMAT="(G25.16)",ORG=OBS) / GW
CLOSE COPY
OPEN DATA g25.txt
DATA(FORMAT="(G25.16)",ORG=OBS) 1 4 GR
DISPLAY GR(1)==123.0 GR(2)==40000.0 GR(3)==1.0E300 GR(4)==2.5
