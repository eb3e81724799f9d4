// Factorisations: packed Cholesky in six modes with dropped pivots, LU with
// scaled partial pivoting, Gauss-Jordan inversion, elimination without
// pivoting, the sweep operator and the singular value decomposition.
//
// Singular input is reported through results (rank, false, k + 1); only
// GaussSolveNoPivot (zero pivot, error 614) and SvdDecompose (no convergence,
// warning 1520) raise numbered messages.
#pragma once
#include <cstdint>

// The system-wide relative zero: |a| <= |b| * 1e-12.
constexpr double kRelativeZeroTolerance = 1e-12;
inline bool IsNegligibleRelative(double a, double b) {
  return (a < 0 ? -a : a) <= (b < 0 ? -b : b) * kRelativeZeroTolerance;
}

// Modes: 0 factor (L), 1 factor and invert (L^-1), 2 inverse (S^-1), 3 invert a
// given factor, 4 as 2 and 5 as 0 with the extra pivot test p < 1e-9 * S(s, s).
// Returns the rank; log_det (when given) gets the sum of ln p over kept pivots.
int32_t PackedCholeskyInvert(double* S, int32_t n, int32_t mode, double* log_det, const double* reference);
// 1-based index of the first pivot the last PackedCholeskyInvert dropped, or 0.
int32_t GetFirstZeroPivot();

bool LuDecompose(double* A, int32_t n, int32_t* perm, double* scale, int32_t* parity);
void LuSolve(const double* LU, double* b, int32_t n, const int32_t* perm, double* work, bool transposed);

// Returns 0, or k + 1 when the pivot of step k is below 1e-11 in magnitude.
// perm_work: n int32; work: 2n doubles (may be null).
int32_t GaussJordanInvert(double* A, int32_t n, int32_t* perm_work, double* work, double* det);

// x = A^-1 b without pivoting; A and b are destroyed. A zero pivot raises 614.
void GaussSolveNoPivot(double* A, double* b, double* x, int32_t n);
// The same elimination; false (x unfinished) at a pivot of magnitude at most
// tolerance times the largest magnitude in A (tolerance 0: an exact zero).
bool GaussSolveNoPivotChecked(double* A, double* b, double* x, int32_t n, double tolerance);

void SweepPivot(double* A, int32_t n, int32_t k);

// A (m x n) = U diag(w) V'; U replaces A (which must hold n x n when m < n).
// Returns 0, or the 1-based index of the first singular value that did not
// converge in 30 sweeps (after warning 1520).
int32_t SvdDecompose(double* A, int32_t m, int32_t n, double* w, double* V, double* work);
double SvdPythag(double a, double b);

void SqrtCongruenceFactor(const double* S, const double* Q, double* R, int32_t n);
int32_t PackedGeneralisedInverse(double* S, int32_t n, double* out, const double* reference, int32_t* kept);
void PackedSubmatrixFactor(const double* S, int32_t k, double* out, const int32_t* index, bool scatter);

// Prints the values with one common picture, five to a line, then a blank line.
void PrintVectorValues(const double* values, int32_t n);
