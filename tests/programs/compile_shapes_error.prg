* An error inside a line of a known shape shows the input read up to it.
ENV NOECHO
COMPUTE S = 1.0
DO I=1,1
 COMPUTE S = S + 1*2
 COMPUTE S = S + * 2
END DO
