// P(Q <= x) for Q = sum of lambda_i z_i^2 with independent standard normal z_i, by numerical
// inversion of the characteristic function (Imhof). The result is accurate to about 1e-4.
#pragma once
#include <cstdint>

// Weights from the eigenvalues of the packed symmetric matrix A (n x n). Missing value when
// the eigenvalues cannot be found or no weight exceeds 1e-4 in magnitude.
double QuadFormNormalCdf(const double* A, int32_t n, double x);
// Weights given directly; missing value when no weight exceeds 1e-4 in magnitude.
double QuadFormCdfFromEigen(const double* lambda, int32_t n, double x);

// The pieces, exposed for testing.
double QuadFormUpperLimit(const double* lambda, int32_t n);  // missing value when no weight counts
double QuadFormIntegrand(double u, const double* lambda, int32_t n, double x);
double QuadFormSimpsonIntegral(double x, double U, const double* lambda, int32_t n);
