* BINARY files: bare little-endian doubles by variable and by observation,
* the missing-value pattern, files numpy writes.
ALLOCATE 10
SET A = T
SET B = 100 + T/8.0
SET B 3 3 = %NA
OPEN COPY byvar.bin
COPY(FORMAT=BINARY) / A B
CLOSE COPY
OPEN COPY byobs.bin
COPY(FORMAT=BINARY,ORG=OBS) / A B
CLOSE COPY
OPEN DATA byvar.bin
DATA(FORMAT=BINARY) / A2 B2
OPEN DATA byobs.bin
DATA(FORMAT=BINARY,ORG=OBS) / A3 B3
SET DA = A2 - A + A3 - A
SET DB = B2 - B + B3 - B
PRINT / B2 B3 DA DB
* -999 is the MISSING code; a NaN or an infinity in the file is missing too.
ALLOCATE 6
OPEN DATA numpy.bin
DATA(FORMAT=BINARY,MISSING=-999) / C
PRINT / C
DISPLAY C(6)*2.0**1000*2.0**74
* Nine values cannot fill two series of five.
OPEN DATA nine.bin
DATA(FORMAT=BINARY) 1 5 D E
