* N lines of three numbers written to the output file.
COMPUTE [INTEGER] N = 100000
DO I=1,N
 DISPLAY I I*0.5 I*1.25+0.001
END DO
