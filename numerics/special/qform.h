// P(Q <= x) for Q = sum of lambda_i z_i^2 with independent standard normal z_i, by numerical
// inversion of the characteristic function (Imhof's integral, integrated adaptively and its
// oscillating tail extrapolated). The result is accurate to about 1e-10.
#pragma once
#include <cstdint>

// Weights from the eigenvalues of the packed symmetric matrix A (n x n). Missing value when
// the eigenvalues cannot be found.
double QuadFormNormalCdf(const double* A, int32_t n, double x);
// Weights given directly; missing value for n <= 0 or a missing weight or x.
double QuadFormCdfFromEigen(const double* lambda, int32_t n, double x);

// The integrand of Imhof's formula P(Q <= x) = 1/2 - (1/pi) integral over u > 0 of it.
double QuadFormIntegrand(double u, const double* lambda, int32_t n, double x);
