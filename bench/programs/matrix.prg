* N products of two 3 x 3 matrices written in line.
COMPUTE [INTEGER] N = 100000
COMPUTE S = 0.0
DO I=1,N
 COMPUTE C = ||1.0,2.0,3.0|4.0,5.0,6.0|7.0,8.0,I|| * ||1.0,0.0,1.0|0.0,1.0,0.0|1.0,1.0,I||
 COMPUTE S = S + C(3,3)
END DO
DISPLAY S
