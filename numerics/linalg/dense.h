// Dense (column-major) and packed-symmetric matrix kernels.
//
// Dense m x n: element (i, j) at i + j*m. Packed symmetric (and lower-triangular
// factors): the lower triangle row by row, element (i, j), j <= i, at
// i*(i+1)/2 + j. Counts are int32; a count of 0 or less does nothing and an
// empty sum is 0. Missing values are not inspected: they travel as NaNs.
#pragma once
#include <cstdint>

// Offset of packed element (i, j) for any i, j (symmetric read).
inline int64_t PackedIndex(int32_t i, int32_t j) {
  // The cast comes before the multiplication, so the product is formed in 64 bits; in int32, i *
  // (i + 1) would overflow from i = 46341. Swapping the roles of i and j when i < j folds the
  // upper triangle onto the stored one: (2, 1) and (1, 2) both give 2*3/2 + 1 = 4.
  return i >= j ? static_cast<int64_t>(i) * (i + 1) / 2 + j : static_cast<int64_t>(j) * (j + 1) / 2 + i;
}
// Equals the offset at which row n would start: n = 3 gives 6 elements at offsets 0 to 5. A
// negative n gives 0, so the result can size a buffer directly.
inline int64_t PackedSize(int32_t n) { return n > 0 ? static_cast<int64_t>(n) * (n + 1) / 2 : 0; }
// The argument is int32 while PackedIndex yields int64: every offset of a matrix of order 65535
// fits (2147450880 elements), but the last ones of order 65536 do not.
int32_t PackedIndexRow(int32_t a);
int32_t PackedIndexColumn(int32_t a);

// Vector kernels.
void VecZero(double* x, int32_t n);
void VecFill(double* x, int32_t n, double value);
// The count is int32 as well, so a whole n x n matrix can be passed as n * n only up to n = 46340.
void VecCopy(const double* source, double* destination, int32_t n);
void VecScale(double* x, int32_t n, double a);
void VecAxpy(double* y, const double* x, int32_t n, double a);
void VecAdd(const double* a, const double* b, double* c, int32_t n);
void VecSub(const double* a, const double* b, double* c, int32_t n);
void VecMulElementwise(const double* a, const double* b, double* c, int32_t n);
void VecDivElementwise(const double* a, const double* b, double* c, int32_t n);
void VecSubtractScalar(double* out, const double* in, int32_t n, double a);
// Both arguments may be the same row, which gives a sum of squares. The Cholesky factorisation
// does this and also relies on the empty sum being 0 for its first column.
double VecDot(const double* a, const double* b, int32_t n);
double VecSum(const double* x, int32_t n);

// Dense kernels.
void DenseTimesVector(const double* A, const double* x, double* y, int32_t m, int32_t n);
void DenseRowsDotVector(const double* A, const double* x, double* y, int32_t k, int32_t n);
void DenseColumnsDotColumns(const double* A, const double* B, double* C, int32_t k, int32_t w, int32_t h);
void DenseMatMul(const double* A, const double* B, double* C, int32_t m, int32_t k, int32_t n);
void DenseMatMulTransB(const double* A, const double* B, double* C, int32_t m, int32_t k, int32_t n);
double DenseQuadForm(const double* A, const double* x, int32_t n);
void DenseCongruence(const double* S, const double* Q, double* R, int32_t k, int32_t n);
void DenseCongruenceDiagonal(const double* S, const double* Q, double* out, int32_t k, int32_t n);
void DenseAddOuterProduct(double* A, const double* x, const double* y, int32_t m, int32_t n);
// Element (i, j) moves from i + j*m to j + i*n: with m = 2 and n = 3, element (1, 0) goes from
// offset 1 to offset 3. The in-place form below takes a single count and so fits square matrices
// only.
void TransposeCopy(const double* A, double* out, int32_t m, int32_t n);
void TransposeInPlace(double* A, int32_t n);
void DenseIdentity(double* A, int32_t n);

// Packed symmetric kernels.
void PackedSymTimesVector(const double* S, const double* x, double* y, int32_t n);
double PackedQuadForm(const double* S, const double* x, int32_t n);
double PackedSymmetricInnerProduct(const double* A, const double* B, int32_t n);
// S is not const here, unlike in PackedQuadForm, so a caller that still needs the matrix should
// pass a copy.
double PackedInverseQuadForm(double* S, const double* x, int32_t n, int32_t* rank);
void PackedSymTimesDense(const double* S, const double* Q, double* R, int32_t k, int32_t n);
void DenseTimesPacked(const double* A, const double* S, double* C, int32_t m, int32_t n);
void PackedCongruence(const double* S, const double* Q, double* out, double* work, int32_t k, int32_t n);
// SqrtCongruenceFactor relies on Q being read row by row here, which makes a column-major argument
// act as its transpose. It calls with k = n, n doubles of work and PackedSize(n) doubles of out.
void PackedCongruenceStrided(const double* S, const double* Q, double* out, double* work, int32_t k,
                             int32_t n);
void PackedCongruenceDiagonal(const double* S, const double* Q, double* out, int32_t k, int32_t n);
void PackedSandwich(const double* A, const double* B, double* out, int32_t n);
void PackedSandwichDiagonal(const double* A, const double* B, double* out, int32_t n);
void PackedDenseSandwich(const double* A, const double* S, double* out, int32_t n);
void PackedProductLower(const double* A, const double* B, double* out, int32_t n);
void PackedAddOuterProduct(double* S, const double* x, int32_t n);
void PackedAddScaledOuterProduct(double* S, const double* x, int32_t n, double a);
void PackedColumnCrossProducts(const double* P, const double* Q, double* out, int32_t k, int32_t n);
void PackedRowCrossProducts(const double* P, const double* Q, double* out, int32_t n, int32_t k);
void PackedSymmetrisedRowProducts(const double* P, const double* Q, double* out, int32_t n, int32_t k);
void PackedSymmetrisedSum(const double* A, double* out, int32_t n);
// The two layouts differ in size: for n = 3, S has 6 elements and A needs room for 9.
void PackedToFullSymmetric(const double* S, double* A, int32_t n);
void PackedFromDiagonalBlock(const double* A, double* out, int32_t k, int32_t n, int32_t offset);
void UnpackUpperTriangle(const double* L, double* A, int32_t n);
// Diagonal elements are not evenly spaced in packed storage: (i, i) is at i*(i+3)/2, so 0, 2, 5, 9
// for n = 4. The vector kernels above take no stride and cannot step along it.
void PackedDiagonal(const double* S, double* out, int32_t n);
void PackedAddScaledDiagonal(double* S, const double* v, double a, int32_t n);
void PackedIdentity(double* S, int32_t n);

// Packed lower-triangular kernels.
void PackedLowerTimesVector(const double* L, const double* x, double* y, int32_t n);
void PackedLowerTransTimesVector(const double* L, const double* x, double* y, int32_t n);
void PackedLowerCongruence(const double* L, const double* S, double* out, int32_t n);
void PackedLowerTransCongruence(const double* L, const double* S, double* out, int32_t n);
void PackedLowerOuter(const double* L, double* out, int32_t n);
