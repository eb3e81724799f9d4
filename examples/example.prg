* A first program: compute and display values.
COMPUTE X = 1+2
COMPUTE Y = X*2.5
DISPLAY "X =" X "Y =" Y
DISPLAY ###.## Y
