// Complex arithmetic on the language's COMPLEX value type: scalar operations
// and elementary functions, and the array and matrix operations of the
// complex matrix functions, the FFT and the polynomial code. Complex matrices
// are dense row by row (element (i, j) of r x c at i c + j); Hermitian
// matrices are packed lower triangles.
#pragma once
#include <cstdint>

#include "core/base/complex.h"

Complex ComplexMake(double a, double b);
Complex ComplexMakeConj(double a, double b);
Complex ComplexAdd(double a, double b, double c, double d);
Complex ComplexSubtract(double a, double b, double c, double d);
Complex ComplexMultiply(double a, double b, double c, double d);
// (a + ib) conj(c + id)
Complex ComplexMultiplyConj(double a, double b, double c, double d);
// 0 for a zero divisor.
Complex ComplexDivide(double a, double b, double c, double d);
Complex ComplexReciprocal(double a, double b);
Complex ComplexScale(double t, double a, double b);
double ComplexAbs(double a, double b);
double ComplexArg(double a, double b);
Complex ComplexExp(double a, double b);
// 0 + 0i for 0 and for negative reals.
Complex ComplexLog(double a, double b);
// The principal root; off the real axis the sign of b picks the side of the
// cut, however small b is.
Complex ComplexSquareRoot(double a, double b);
Complex ComplexPower(Complex z, Complex w);
// cos(a/b) + i sin(a/b).
Complex ComplexUnitPolar(double a, double b);

void ComplexArrayCopy(const Complex* src, Complex* dst, int64_t n);
void ComplexArrayAdd(const Complex* a, const Complex* b, Complex* out, int64_t n);
void ComplexArraySubtract(const Complex* a, const Complex* b, Complex* out, int64_t n);
void ComplexArrayScale(const Complex* x, Complex* out, int64_t n, Complex c);
// sum of a_i conj(b_i)
Complex ComplexDotConj(const Complex* a, const Complex* b, int64_t n);
// C (c x a) = B (c x b) A (b x a)
void ComplexMatrixMultiply(const Complex* A, const Complex* B, Complex* C, int32_t a, int32_t b, int32_t c);
// A is n rows of k elements; B (k rows of n) = conj(A)'.
void ComplexMatrixConjTranspose(const Complex* A, Complex* B, int32_t k, int32_t n);
// mode 0: out_k = re_k + i im_k (im may be null); 1: transposed (out is c x r
// from r x c inputs); 2: transposed and conjugated.
void ComplexFromRealParts(Complex* out, const double* re, const double* im, int32_t r, int32_t c, int mode);
// y = H x for packed Hermitian H.
void HermitianPackedTimesVector(const Complex* H, const Complex* x, Complex* y, int32_t n);
// For the m columns x_i of X (n x m, columns contiguous): out (packed m x m
// lower triangle) gets x_j^H H x_i, j <= i; tmp holds n values.
void HermitianPackedQuadForms(const Complex* H, const Complex* X, Complex* out, Complex* tmp, int32_t n, int32_t m);
// In-place inverse by Gauss-Jordan elimination with row pivoting; perm holds
// n ints and work n values. Returns 0, or the 1-based column whose pivot is
// below 1e-11 in modulus (the matrix is then partly transformed).
int32_t ComplexMatrixInvert(Complex* A, int32_t n, int32_t* perm, Complex* work);

// The thin singular value decomposition A = U diag(s) V^H of the complex m x n
// matrix A (column-major, destroyed) by LAPACK ZGESVD, which is asked for its
// work size first: s gets the k = min(m, n) singular values in decreasing
// order, U the m x k and V the n x k matrices (column-major; V is the
// conjugate transpose of LAPACK's right factor). Returns LAPACK's info
// (0, or the number of superdiagonals that did not converge).
int32_t ComplexThinSvd(Complex* A, int32_t m, int32_t n, double* s, Complex* U, Complex* V);
