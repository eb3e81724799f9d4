// Eigen decompositions: symmetric (Householder tridiagonalisation and implicit
// QL, eigenvalues in decreasing order) and general (complex Hessenberg
// reduction and shifted complex QR). The symmetric QL deflates at the
// system's relative zero (IsNegligibleRelative; its eigenvalues move only by
// the square of what it neglects), the complex QR at rounding level. Nothing
// allocates or raises; a non-converged eigenvalue is reported through the
// result.
#pragma once
#include <cstdint>

// S packed (n); Z n x n column-major, or null when only the eigenvalues are
// wanted (the transformations are then not accumulated); d, e n each.
void SymTridiagonalize(const double* S, int32_t n, double* Z, double* d, double* e);
// Returns 0, or l + 1 when eigenvalue l did not converge in 30n iterations.
// Z as SymTridiagonalize left it, or null: the eigenvalues come out the same.
int32_t SymTridiagQlEigen(int32_t n, double* Z, double* d, double* e);

// ar, ai (n x n column-major, destroyed); ortr, orti n each.
void ComplexHessenbergReduce(int32_t n, double* ar, double* ai, double* ortr, double* orti);
// Returns 0, or en + 1 when eigenvalue en (0-based) did not converge.
int32_t ComplexHessenbergQrEigen(int32_t n, double* ortr, double* orti, double* hr, double* hi, double* wr,
                                 double* wi, double* zr, double* zi);

double SafeHypot(double a, double b);
void ComplexDivide(double ar, double ai, double br, double bi, double* cr, double* ci);
void ComplexSqrt(double xr, double xi, double* yr, double* yi);
