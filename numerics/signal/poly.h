// Dense real polynomials (arithmetic, power-series quotient, value, complex
// and real roots by Laguerre's method with deflation) and three small matrix
// solvers that live beside them: the discrete Lyapunov equation
// S = A S A' + Q, the square QR decomposition (LAPACK) and classical
// Gram-Schmidt orthonormalisation.
//
// Matrices are column-major n x n; symmetric ones are packed lower triangles
// (numerics/linalg/dense.h).
#pragma once
#include <cstdint>

#include "core/base/complex.h"

// coefficients[0] is the constant term; degree + 1 coefficients.
struct DensePolynomial {
  double* coefficients = nullptr;
  int32_t degree = 0;
};

// The arithmetic fills reuse when it is given (its coefficient array must hold
// the result's degree + 1 values; it may be one of the operands) and else
// takes the array from the current temporary level. The result is returned
// either way. Missing coefficients of the shorter operand count as 0.
DensePolynomial PolyAdd(const double* a, int32_t na, const double* b, int32_t nb, DensePolynomial* reuse);
DensePolynomial PolySubtract(const double* a, int32_t na, const double* b, int32_t nb, DensePolynomial* reuse);
DensePolynomial PolyMultiply(const double* a, int32_t na, const double* b, int32_t nb, DensePolynomial* reuse);
// The first k + 1 coefficients of the power series a(z) / b(z); k <= 0 means
// nb - na (and never less than 0). A zero b_0 gives missing coefficients.
DensePolynomial PolySeriesDivide(const double* a, int32_t na, const double* b, int32_t nb, DensePolynomial* reuse,
                                 int32_t k);
// c_n x^n + ... + c_0 by Horner's rule.
double PolyValue(const double* c, int32_t n, double x);

// One root of the complex polynomial p of degree m by Laguerre's method from
// the starting point x. Returns false when 100 iterations did not converge;
// x then holds the last iterate.
bool LaguerreRoot(const Complex* p, int32_t m, Complex* x);
// The n complex roots of the real polynomial c (degree n), by decreasing
// modulus (equal moduli in the order found); imaginary parts negligible
// against the modulus are set to 0. A root whose iteration did not converge
// keeps its last iterate and gives warning 1531.
void PolyComplexRoots(const double* c, int32_t n, Complex* out);
// The real roots (imaginary part exactly 0 after cleaning) in the same order;
// returns their number.
int32_t PolyRealRoots(const double* c, int32_t n, double* out);
// The n complex roots of the real polynomial c (degree n, c_n != 0) as the
// eigenvalues of its balanced companion matrix (LAPACK DGEEV), by decreasing
// modulus. Unlike Laguerre with deflation it keeps its accuracy on clusters
// of roots of one modulus, such as those of a seasonal factor 1 + c z^12:
// the tests of stationarity and invertibility rely on it. False (out
// untouched) for a missing or zero leading coefficient or a failed LAPACK call.
bool PolyCompanionRoots(const double* c, int32_t n, Complex* out);

// S (packed) with S = A S A' + Q (Q packed) by solving the n(n+1)/2 linear
// equations (LU). Returns 1, or 0 when that system is singular (S then holds
// Q). With the alternative-method flag on, the eigen method runs instead.
int32_t SolveDiscreteLyapunov(const double* A, const double* Q, double* S, int32_t n);
// The eigen method: A = V diag(lambda) V^-1, S = V W V^H with
// W_ij = (V^-1 Q V^-H)_ij / (1 - lambda_i conj(lambda_j)). Where that fails
// (no basis of eigenvectors, eigenvalues that do not converge) or leaves a
// residual above rounding (A defective or nearly so), the direct method
// gives the result.
int32_t SolveDiscreteLyapunovEigen(const double* A, const double* Q, double* S, int32_t n);
// The alternative-method flag (set by the debugging instruction).
void SetAlternativeMethod(bool on);
bool AlternativeMethodOn();

// A = Q R for an n x n matrix: LAPACK DGEQR2 then DORG2R; R is exactly 0
// below the diagonal. tau and work hold n doubles each.
void QrDecomposeSquare(const double* A, int32_t n, double* Q, double* R, double* tau, double* work);
// Orthonormalises the k columns of X (n rows) in place, in order, by classical
// Gram-Schmidt (every projection uses the column as it was); a column whose
// norm comes out 0 stays 0. work holds n doubles.
void GramSchmidtColumns(double* X, int32_t n, int32_t k, double* work);
