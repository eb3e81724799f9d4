* ESMOOTH's estimation goes on to the least sum of squared one-step errors
* of its own recursion: a first simplex search stops short of it (on
* AirPassengers at alpha 0.824301 with 16367.0693), so the search starts
* again from where it ended until the sum of squares stops falling. The
* minima are R 4.2.2's of the same recursion from the same start states
* under CONSTRAIN (make_esmooth_optimum_reference.R writes the series and
* esmooth_optimum.files/reference.csv; HoltWinters agrees there). Each
* lies with the trend and seasonal weights at 0, the wall of CONSTRAIN.
CALENDAR(M) 1920 1
ALLOCATE 1978:12
OPEN DATA airpassengers.csv
DATA(FORMAT=CDF,ORG=OBS) 1949:1 1960:12 AP
OPEN DATA nottem.csv
DATA(FORMAT=CDF,ORG=OBS) 1920:1 1939:12 NOTTEM
OPEN DATA usaccdeaths.csv
DATA(FORMAT=CDF,ORG=OBS) 1973:1 1978:12 ACC
ESMOOTH(TREND=LINEAR,SEASONAL=MULTIPLICATIVE,CONSTRAIN) AP 1949:1 1960:12
DISPLAY ABS(%RSS/16356.610896737615-1)<=1.0E-9 ABS(%ESALPHA-0.84953686806853945)<=1.0E-5 $
  %ESGAMMA %ESDELTA %NOBS
* The same again in the session, and from the 13th month on (start states
* from that range alone).
COMPUTE FIRSTRSS = %RSS
ESMOOTH(TREND=LINEAR,SEASONAL=MULTIPLICATIVE,CONSTRAIN,NOPRINT) AP 1949:1 1960:12
DISPLAY %RSS==FIRSTRSS
ESMOOTH(TREND=LINEAR,SEASONAL=MULTIPLICATIVE,CONSTRAIN,NOPRINT) AP 1950:1 1960:12
DISPLAY ABS(%RSS/14684.628135194258-1)<=1.0E-9 ABS(%ESALPHA-0.78270973276661471)<=1.0E-5 %NOBS
* Without a trend, the seasonal weight ends on its upper wall, 1, which
* moves with alpha (the internal constant is (1 - alpha) delta).
ESMOOTH(SEASONAL=MULTIPLICATIVE,CONSTRAIN,NOPRINT) AP 1949:1 1960:12
DISPLAY ABS(%RSS/21523.875399111672-1)<=1.0E-9 ABS(%ESALPHA-0.9036523866761994)<=1.0E-5 %ESDELTA
* nottem (additive seasonal) used up the first search's iterations, with
* a warning; USAccDeaths stopped silently at alpha 0.5. In a procedure and
* a loop, each run twice.
PROCEDURE OPTIMUM S FIRST LAST REFRSS REFALPHA
TYPE SERIES S
TYPE INTEGER FIRST LAST
TYPE REAL REFRSS REFALPHA
ESMOOTH(TREND=LINEAR,SEASONAL=MULTIPLICATIVE,CONSTRAIN,NOPRINT) S FIRST LAST
DISPLAY ABS(%RSS/REFRSS-1)<=1.0E-9 ABS(%ESALPHA-REFALPHA)<=1.0E-5 %ESGAMMA %ESDELTA %NOBS
END
DO I=1,2
   ESMOOTH(TREND=LINEAR,SEASONAL=ADDITIVE,CONSTRAIN,NOPRINT) NOTTEM 1920:1 1939:12
   DISPLAY ABS(%RSS/1221.8685356183637-1)<=1.0E-9 ABS(%ESALPHA-0.066065184327180546)<=1.0E-5 $
     %ESGAMMA %ESDELTA %NOBS
   @OPTIMUM ACC 1973:1 1978:12 4528820.4108934356 0.50693332423008886
END DO
