/*
 * Works on two storage forms: dense matrices held column by column, and symmetric or lower
 * triangular ones held as packed rows of the lower triangle. Results go into arrays supplied by
 * the caller, and no state is kept between calls. Congruences typically form one row or column of
 * the inner product in a work vector and then dot it with the other factor. Column cross products
 * take a longer path: rows pass through small row-major buffers into padded sums, and the padding
 * is dropped when the packed result is copied out.
 */
#include "numerics/linalg/dense.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>
#include <vector>

#include "numerics/linalg/factor.h"

namespace {
// Row i follows rows of 1, 2, ..., i elements, so row 3 starts at 6. The cast comes before the
// multiplication because i * (i + 1) leaves the 32-bit range from i = 46341.
inline int64_t Row0(int32_t i) { return static_cast<int64_t>(i) * (i + 1) / 2; }
inline int64_t Col(int32_t j, int32_t m) { return static_cast<int64_t>(j) * m; }
}  // namespace

// Inverts the packed index by solving for the row. Position 5 gives sqrt(49) / 2 = 3.5, which less
// the constant is just under 3 and is cut to row 2; position 6 gives about 3.27, hence row 3.
int32_t PackedIndexRow(int32_t a) {
  // 0.5000000001 rather than 0.5 keeps exact square roots on the right side.
  return static_cast<int32_t>(std::sqrt(8.0 * a + 9.0) / 2.0 - 0.5000000001);
}
int32_t PackedIndexColumn(int32_t a) {
  const int32_t r = PackedIndexRow(a);
  return static_cast<int32_t>(a - Row0(r));
}

// ---------------------------------------------------------------- vectors

void VecZero(double* x, int32_t n) {
  for (int32_t i = 0; i < n; ++i) x[i] = 0.0;
}
void VecFill(double* x, int32_t n, double value) {
  for (int32_t i = 0; i < n; ++i) x[i] = value;
}
void VecCopy(const double* source, double* destination, int32_t n) {
  for (int32_t i = 0; i < n; ++i) destination[i] = source[i];
}
void VecScale(double* x, int32_t n, double a) {
  for (int32_t i = 0; i < n; ++i) x[i] = a * x[i];
}
void VecAxpy(double* y, const double* x, int32_t n, double a) {
  for (int32_t i = 0; i < n; ++i) y[i] = y[i] + a * x[i];
}
// c may be the same array as a or b, because element i is read before it is written.
void VecAdd(const double* a, const double* b, double* c, int32_t n) {
  for (int32_t i = 0; i < n; ++i) c[i] = a[i] + b[i];
}
void VecSub(const double* a, const double* b, double* c, int32_t n) {
  for (int32_t i = 0; i < n; ++i) c[i] = a[i] - b[i];
}
void VecMulElementwise(const double* a, const double* b, double* c, int32_t n) {
  for (int32_t i = 0; i < n; ++i) c[i] = a[i] * b[i];
}
void VecDivElementwise(const double* a, const double* b, double* c, int32_t n) {
  for (int32_t i = 0; i < n; ++i) c[i] = a[i] / b[i];
}
void VecSubtractScalar(double* out, const double* in, int32_t n, double a) {
  for (int32_t i = 0; i < n; ++i) out[i] = in[i] - a;
}
// n <= 0 gives 0, so the products built on it yield zeros when the inner dimension is empty.
double VecDot(const double* a, const double* b, int32_t n) {
  double s = 0.0;
  for (int32_t i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}
double VecSum(const double* x, int32_t n) {
  double s = 0.0;
  for (int32_t i = 0; i < n; ++i) s += x[i];
  return s;
}

// ---------------------------------------------------------------- dense

void DenseTimesVector(const double* A, const double* x, double* y, int32_t m, int32_t n) {
  if (m <= 0) return;
  // y is cleared before x is read, so the two must not overlap.
  for (int32_t i = 0; i < m; ++i) y[i] = 0.0;
  // Column sweep: each y_i still sums over j in order.
  for (int32_t j = 0; j < n; ++j) {
    const double* a = A + Col(j, m);
    const double xj = x[j];
    for (int32_t i = 0; i < m; ++i) y[i] += a[i] * xj;
  }
}

void DenseRowsDotVector(const double* A, const double* x, double* y, int32_t k, int32_t n) {
  for (int32_t i = 0; i < n; ++i) y[i] = VecDot(A + Col(i, k), x, k);
}

// Computes A'B, a w by h result: A is k by w, B is k by h, and element (j, i) is column j of A
// dotted with column i of B.
void DenseColumnsDotColumns(const double* A, const double* B, double* C, int32_t k, int32_t w, int32_t h) {
  if (w <= 0) return;
  for (int32_t i = 0; i < h; ++i)
    for (int32_t j = 0; j < w; ++j) C[j + Col(i, w)] = VecDot(A + Col(j, k), B + Col(i, k), k);
}

void DenseMatMul(const double* A, const double* B, double* C, int32_t m, int32_t k, int32_t n) {
  if (m <= 0) return;
  // Column j of C is built as a sum of the columns of A weighted by column j of B, so the
  // innermost loop runs along contiguous memory. With k = 0 the result is all zeros.
  for (int32_t j = 0; j < n; ++j) {
    double* c = C + Col(j, m);
    for (int32_t i = 0; i < m; ++i) c[i] = 0.0;
    for (int32_t l = 0; l < k; ++l) {
      const double b = B[l + Col(j, k)];
      const double* a = A + Col(l, m);
      for (int32_t i = 0; i < m; ++i) c[i] += a[i] * b;
    }
  }
}

void DenseMatMulTransB(const double* A, const double* B, double* C, int32_t m, int32_t k, int32_t n) {
  if (m <= 0) return;
  for (int32_t j = 0; j < n; ++j) {
    double* c = C + Col(j, m);
    for (int32_t i = 0; i < m; ++i) c[i] = 0.0;
    for (int32_t l = 0; l < k; ++l) {
      // B is n by k here, so row j of B supplies the weights for column j of C, read with a stride
      // of n.
      const double b = B[j + Col(l, n)];
      const double* a = A + Col(l, m);
      for (int32_t i = 0; i < m; ++i) c[i] += a[i] * b;
    }
  }
}

double DenseQuadForm(const double* A, const double* x, int32_t n) {
  double s = 0.0;
  for (int32_t j = 0; j < n; ++j) {
    double t = 0.0;
    const double* a = A + Col(j, n);
    for (int32_t i = 0; i < n; ++i) t += x[i] * a[i];
    s += t * x[j];
  }
  return s;
}

void DenseCongruence(const double* S, const double* Q, double* R, int32_t k, int32_t n) {
  if (n <= 0) return;
  VecZero(R, n * n);
  std::vector<double> sq(k > 0 ? k : 0);
  for (int32_t j = 0; j < n; ++j) {
    DenseTimesVector(S, Q + Col(j, k), sq.data(), k, k);
    // sq holds S times column j of Q, so this is element (i, j) of Q'SQ.
    for (int32_t i = 0; i < n; ++i) R[i + Col(j, n)] += VecDot(Q + Col(i, k), sq.data(), k);
  }
}

void DenseCongruenceDiagonal(const double* S, const double* Q, double* out, int32_t k, int32_t n) {
  for (int32_t i = 0; i < n; ++i) out[i] = DenseQuadForm(S, Q + Col(i, k), k);
}

void DenseAddOuterProduct(double* A, const double* x, const double* y, int32_t m, int32_t n) {
  if (m <= 0) return;
  for (int32_t j = 0; j < n; ++j) {
    double* a = A + Col(j, m);
    for (int32_t i = 0; i < m; ++i) a[i] = a[i] + x[i] * y[j];
  }
}

void TransposeCopy(const double* A, double* out, int32_t m, int32_t n) {
  if (m <= 0 || n <= 0) return;
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < m; ++i) out[j + Col(i, n)] = A[i + Col(j, m)];
}

void TransposeInPlace(double* A, int32_t n) {
  // Only elements below the diagonal are visited; letting i run over all rows would swap each pair
  // twice and restore the original.
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = j + 1; i < n; ++i) {
      const double t = A[i + Col(j, n)];
      A[i + Col(j, n)] = A[j + Col(i, n)];
      A[j + Col(i, n)] = t;
    }
}

void DenseIdentity(double* A, int32_t n) {
  if (n <= 0) return;
  VecZero(A, n * n);
  for (int32_t i = 0; i < n; ++i) A[i + Col(i, n)] = 1.0;
}

// ---------------------------------------------------------------- packed

void PackedSymTimesVector(const double* S, const double* x, double* y, int32_t n) {
  // Relies on PackedIndex giving the same element for (i, j) and (j, i). y must not be x, because
  // y[i] is written while later rows still read all of x.
  for (int32_t i = 0; i < n; ++i) {
    double s = 0.0;
    for (int32_t j = 0; j < n; ++j) s += S[PackedIndex(i, j)] * x[j];
    y[i] = s;
  }
}

double PackedQuadForm(const double* S, const double* x, int32_t n) {
  double s = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const double* row = S + Row0(i);
    // Each off-diagonal element stands for two equal ones, hence the factor 2. With S = {2, 1, 3}
    // and x = (1, 2) the sum is 2 + 4 + 12 = 18.
    for (int32_t j = 0; j < i; ++j) s += 2.0 * row[j] * x[i] * x[j];
    s += row[i] * x[i] * x[i];
  }
  return s;
}

// Equals the sum of A_ij B_ij over the full square, which for symmetric matrices is the trace of
// AB.
double PackedSymmetricInnerProduct(const double* A, const double* B, int32_t n) {
  double s = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const int64_t r = Row0(i);
    for (int32_t j = 0; j < i; ++j) s += 2.0 * A[r + j] * B[r + j];
    s += A[r + i] * B[r + i];
  }
  return s;
}

// S is handed to the inversion in place and the form is then taken on what that leaves there, so
// the caller's matrix is not preserved. rank may be null.
double PackedInverseQuadForm(double* S, const double* x, int32_t n, int32_t* rank) {
  const int32_t r = PackedCholeskyInvert(S, n, 2, nullptr, nullptr);
  if (rank) *rank = r;
  return PackedQuadForm(S, x, n);
}

void PackedSymTimesDense(const double* S, const double* Q, double* R, int32_t k, int32_t n) {
  for (int32_t j = 0; j < n; ++j) PackedSymTimesVector(S, Q + Col(j, k), R + Col(j, k), k);
}

void DenseTimesPacked(const double* A, const double* S, double* C, int32_t m, int32_t n) {
  if (m <= 0) return;
  for (int32_t j = 0; j < n; ++j) {
    double* c = C + Col(j, m);
    for (int32_t i = 0; i < m; ++i) c[i] = 0.0;
    for (int32_t l = 0; l < n; ++l) {
      const double s = S[PackedIndex(l, j)];
      const double* a = A + Col(l, m);
      for (int32_t i = 0; i < m; ++i) c[i] += a[i] * s;
    }
  }
}

// Forms the lower triangle of Q'SQ for a k by n Q. work needs k elements and holds S times one
// column of Q at a time.
void PackedCongruence(const double* S, const double* Q, double* out, double* work, int32_t k, int32_t n) {
  for (int32_t j = 0; j < n; ++j) {
    PackedSymTimesVector(S, Q + Col(j, k), work, k);
    for (int32_t i = 0; i <= j; ++i) out[Row0(j) + i] = VecDot(work, Q + Col(i, k), k);
  }
}

void PackedCongruenceStrided(const double* S, const double* Q, double* out, double* work, int32_t k,
                             int32_t n) {
  for (int32_t j = 0; j < n; ++j) {
    for (int32_t r = 0; r < k; ++r) {
      double s = 0.0;
      // Q is n by k here, so its row j is read with stride n and the result is Q S Q'. work needs
      // k elements.
      for (int32_t c = 0; c < k; ++c) s += S[PackedIndex(r, c)] * Q[Col(c, n) + j];
      work[r] = s;
    }
    for (int32_t i = 0; i <= j; ++i) {
      double s = 0.0;
      for (int32_t r = 0; r < k; ++r) s += work[r] * Q[Col(r, n) + i];
      out[Row0(j) + i] = s;
    }
  }
}

void PackedCongruenceDiagonal(const double* S, const double* Q, double* out, int32_t k, int32_t n) {
  for (int32_t i = 0; i < n; ++i) out[i] = PackedQuadForm(S, Q + Col(i, k), k);
}

// B A B: row i of B A is formed once, then dotted with the columns of B.
void PackedSandwich(const double* A, const double* B, double* out, int32_t n) {
  if (n <= 0) return;
  VecZero(out, static_cast<int32_t>(PackedSize(n)));
  std::vector<double> t(n);
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t l = 0; l < n; ++l) {
      double s = 0.0;
      for (int32_t k = 0; k < n; ++k) s += B[PackedIndex(i, k)] * A[PackedIndex(k, l)];
      t[l] = s;
    }
    for (int32_t j = 0; j <= i; ++j) {
      double s = 0.0;
      for (int32_t l = 0; l < n; ++l) s += t[l] * B[PackedIndex(l, j)];
      out[Row0(i) + j] += s;
    }
  }
}

void PackedSandwichDiagonal(const double* A, const double* B, double* out, int32_t n) {
  if (n <= 0) return;
  std::vector<double> b(n);
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t k = 0; k < n; ++k) b[k] = B[PackedIndex(i, k)];
    out[i] = PackedQuadForm(A, b.data(), n);
  }
}

void PackedDenseSandwich(const double* A, const double* S, double* out, int32_t n) {
  if (n <= 0) return;
  std::vector<double> t(static_cast<size_t>(n) * n);
  DenseTimesPacked(A, S, t.data(), n, n);  // t = A S
  // Column j of out is S times column j of A S, so out = S A S. It is stored as a full square,
  // since A need not be symmetric.
  for (int32_t j = 0; j < n; ++j) PackedSymTimesVector(S, t.data() + Col(j, n), out + Col(j, n), n);
}

void PackedProductLower(const double* A, const double* B, double* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j <= i; ++j) {
      double s = 0.0;
      for (int32_t k = 0; k < n; ++k) s += A[PackedIndex(i, k)] * B[PackedIndex(k, j)];
      out[Row0(i) + j] = s;
    }
}

void PackedAddOuterProduct(double* S, const double* x, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    double* row = S + Row0(i);
    for (int32_t j = 0; j <= i; ++j) row[j] = row[j] + x[i] * x[j];
  }
}

void PackedAddScaledOuterProduct(double* S, const double* x, int32_t n, double a) {
  for (int32_t i = 0; i < n; ++i) {
    double* row = S + Row0(i);
    const double ax = a * x[i];
    for (int32_t j = 0; j <= i; ++j) row[j] = row[j] + ax * x[j];
  }
}

// The cross product of a tall matrix should be bound by memory traffic, not by
// the latency of one running sum after another. Rows are therefore taken in
// blocks copied row-major into a small buffer, and each row adds its products
// to all output elements at once (independent sums, so they vectorise). Each
// element still sums its own terms in row order from 0: the result is
// bit-for-bit that of the plain loop, whatever the block size.
namespace {
// Output rows are padded to an even width so that pairs of sums go together;
// the extra sums are dropped.
constexpr int32_t PaddedWidth(int32_t i) { return (i + 2) & ~1; }

// Row i of the sums is PaddedWidth(i) wide, that is 2, 2, 4, 4 for rows 0 to 3, so each buffer row
// needs ld elements even when n is odd. pb and qb may be the same buffer, since both are only
// read.
void AccumulateRowProducts(const double* __restrict pb, const double* __restrict qb, double* __restrict acc,
                           const int64_t* off, int32_t len, int32_t n, int32_t ld) {
  for (int32_t r = 0; r < len; ++r) {
    const double* pr = pb + static_cast<int64_t>(r) * ld;
    const double* qr = qb + static_cast<int64_t>(r) * ld;
    for (int32_t i = 0; i < n; ++i) {
      const double a = pr[i];
      double* __restrict ai = acc + off[i];
      const int32_t w = PaddedWidth(i);
      for (int32_t j = 0; j < w; ++j) ai[j] += a * qr[j];
    }
  }
}

// Orders up to 16 with the order known at compile time: the loops unroll
// completely. Four rows at a time are read from all columns in step (so every
// column streams) into a tiny row-major buffer, and four products go into each
// sum per load and store of it, added one after the other so that the order
// of the terms is unchanged.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
// Wider vectors where the processor has them. Without fused multiply-adds
// the results are the same bits either way.
#define MOLV_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define MOLV_VECTOR_CLONES
#endif

// The sums of row i follow those of row i - 1 directly, the same layout as the offsets built in
// PackedColumnCrossProducts. acc must come in zeroed because products are added to it; k is both
// the row count and the column stride.
template <int32_t N>
MOLV_VECTOR_CLONES void CrossProductsFixed(const double* P, const double* Q, double* __restrict acc, int32_t k) {
  constexpr int32_t ld = PaddedWidth(N - 1);
  constexpr int32_t R = 4;
  double pb[R * ld] = {}, qbuf[R * ld] = {};  // padding columns stay 0
  const bool same = P == Q;
  // When P and Q are the same array, one buffer serves for both and the second copy is skipped.
  const double* qb = same ? pb : qbuf;
  int32_t r0 = 0;
  for (; r0 + R <= k; r0 += R) {
    for (int32_t c = 0; c < N; ++c) {
      const double* pc = P + static_cast<int64_t>(c) * k + r0;
      for (int32_t r = 0; r < R; ++r) pb[r * ld + c] = pc[r];
    }
    if (!same)
      for (int32_t c = 0; c < N; ++c) {
        const double* qc = Q + static_cast<int64_t>(c) * k + r0;
        for (int32_t r = 0; r < R; ++r) qbuf[r * ld + c] = qc[r];
      }
    double* ai = acc;
    for (int32_t i = 0; i < N; ++i) {
      const double a0 = pb[i], a1 = pb[ld + i], a2 = pb[2 * ld + i], a3 = pb[3 * ld + i];
      for (int32_t j = 0; j < PaddedWidth(i); ++j) {
        double t = ai[j] + a0 * qb[j];
        t = t + a1 * qb[ld + j];
        t = t + a2 * qb[2 * ld + j];
        ai[j] = t + a3 * qb[3 * ld + j];
      }
      ai += PaddedWidth(i);
    }
  }
  // Handles the k % 4 rows left over: with k = 10 these are rows 8 and 9. Only the first buffer
  // row is used, and qbuf is filled even when P and Q are the same, because this loop reads qbuf
  // and not qb.
  for (; r0 < k; ++r0) {
    for (int32_t c = 0; c < N; ++c) {
      pb[c] = P[static_cast<int64_t>(c) * k + r0];
      qbuf[c] = Q[static_cast<int64_t>(c) * k + r0];
    }
    double* ai = acc;
    for (int32_t i = 0; i < N; ++i) {
      for (int32_t j = 0; j < PaddedWidth(i); ++j) ai[j] += pb[i] * qbuf[j];
      ai += PaddedWidth(i);
    }
  }
}

using FixedCrossProducts = void (*)(const double*, const double*, double*, int32_t);
template <int32_t... N>
constexpr auto MakeFixedTable(std::integer_sequence<int32_t, N...>) {
  return std::array<FixedCrossProducts, sizeof...(N)>{&CrossProductsFixed<N + 1>...};
}
// Entry e is the kernel of order e + 1, hence the lookup with n - 1.
constexpr auto kFixedCrossProducts = MakeFixedTable(std::make_integer_sequence<int32_t, 16>{});

// Writes only columns 0 to n - 1 of each buffer row, so the padding up to ld keeps the zeros set
// by the caller.
void CopyBlockRowMajor(const double* X, int64_t k, int32_t r0, int32_t len, int32_t n, int32_t ld, double* buf) {
  for (int32_t c = 0; c < n; ++c) {
    const double* src = X + c * k + r0;
    for (int32_t r = 0; r < len; ++r) buf[static_cast<int64_t>(r) * ld + c] = src[r];
  }
}
}  // namespace

void PackedColumnCrossProducts(const double* P, const double* Q, double* out, int32_t k, int32_t n) {
  if (n <= 0) return;
  const int64_t size = PackedSize(n);
  // Clearing out before the check on k makes matrices without rows give zeros.
  for (int64_t a = 0; a < size; ++a) out[a] = 0.0;
  if (k <= 0) return;
  std::vector<int64_t> off(n);
  int64_t total = 0;
  // For n = 3 the row widths are 2, 2 and 4, so the offsets are 0, 2 and 4 and total is 8.
  for (int32_t i = 0; i < n; ++i) {
    off[i] = total;
    total += PaddedWidth(i);
  }
  std::vector<double> acc(total, 0.0);
  if (n <= static_cast<int32_t>(kFixedCrossProducts.size())) {
    kFixedCrossProducts[n - 1](P, Q, acc.data(), k);
  } else {
    const int32_t ld = PaddedWidth(n - 1);
    // Holds a buffer to about 4096 doubles. For n = 20, ld is 20 and a block has 204 rows, so k =
    // 500 is taken as 204, 204 and 92; the lower bound of 1 covers an ld above 4096.
    const int32_t block = std::max<int32_t>(1, std::min<int32_t>(k, 4096 / ld));
    // Padding columns stay 0 in both buffers.
    std::vector<double> pbuf(static_cast<size_t>(block) * ld, 0.0), qbuf;
    if (Q != P) qbuf.assign(pbuf.size(), 0.0);
    const double* qb = Q != P ? qbuf.data() : pbuf.data();
    for (int32_t r0 = 0; r0 < k; r0 += block) {
      const int32_t len = std::min(block, k - r0);
      CopyBlockRowMajor(P, k, r0, len, n, ld, pbuf.data());
      if (Q != P) CopyBlockRowMajor(Q, k, r0, len, n, ld, qbuf.data());
      AccumulateRowProducts(pbuf.data(), qb, acc.data(), off.data(), len, n, ld);
    }
  }
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j <= i; ++j) out[Row0(i) + j] = acc[off[i] + j];
}

// Computes the lower triangle of PQ' for n by k matrices, so rows are paired and read with a
// stride of n.
void PackedRowCrossProducts(const double* P, const double* Q, double* out, int32_t n, int32_t k) {
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j <= i; ++j) {
      double s = 0.0;
      for (int32_t l = 0; l < k; ++l) s += P[i + Col(l, n)] * Q[j + Col(l, n)];
      out[Row0(i) + j] = s;
    }
}

void PackedSymmetrisedRowProducts(const double* P, const double* Q, double* out, int32_t n, int32_t k) {
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j <= i; ++j) {
      double s = 0.0;
      for (int32_t l = 0; l < k; ++l)
        s += P[i + Col(l, n)] * Q[j + Col(l, n)] + Q[i + Col(l, n)] * P[j + Col(l, n)];
      out[Row0(i) + j] = s;
    }
}

// Forms A + A' without halving, so a diagonal element comes out as 2 A_ii.
void PackedSymmetrisedSum(const double* A, double* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j <= i; ++j) out[Row0(i) + j] = A[i + Col(j, n)] + A[j + Col(i, n)];
}

void PackedToFullSymmetric(const double* S, double* A, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j <= i; ++j) A[i + Col(j, n)] = A[j + Col(i, n)] = S[Row0(i) + j];
}

// Copies the k by k block whose top left corner is (offset, offset) in an n by n matrix, reading
// its lower triangle only. offset + k must not exceed n.
void PackedFromDiagonalBlock(const double* A, double* out, int32_t k, int32_t n, int32_t offset) {
  for (int32_t i = 0; i < k; ++i)
    for (int32_t j = 0; j <= i; ++j) out[Row0(i) + j] = A[(offset + i) + Col(offset + j, n)];
}

void UnpackUpperTriangle(const double* L, double* A, int32_t n) {
  // Above the diagonal L must not be read: for i = 0, j = 1 the index would be 1, which is element
  // (1, 0).
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i) A[i + Col(j, n)] = i >= j ? L[Row0(i) + j] : 0.0;
}

void PackedDiagonal(const double* S, double* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i) out[i] = S[Row0(i) + i];
}

void PackedAddScaledDiagonal(double* S, const double* v, double a, int32_t n) {
  for (int32_t i = 0; i < n; ++i) S[Row0(i) + i] = S[Row0(i) + i] + a * v[i];
}

void PackedIdentity(double* S, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    double* row = S + Row0(i);
    for (int32_t j = 0; j < i; ++j) row[j] = 0.0;
    row[i] = 1.0;
  }
}

// ---------------------------------------------------------------- lower triangles

void PackedLowerTimesVector(const double* L, const double* x, double* y, int32_t n) {
  // Row i of L is contiguous with i + 1 elements. y must not be x: y[0] would replace x[0] before
  // row 1 uses it.
  for (int32_t i = 0; i < n; ++i) y[i] = VecDot(L + Row0(i), x, i + 1);
}

void PackedLowerTransTimesVector(const double* L, const double* x, double* y, int32_t n) {
  // Column i of L starts at row i and is read down the packed rows. x and y may be the same array
  // here, because the steps after i only read x from i + 1 on.
  for (int32_t i = 0; i < n; ++i) {
    double s = 0.0;
    for (int32_t j = i; j < n; ++j) s += L[Row0(j) + i] * x[j];
    y[i] = s;
  }
}

// L S L': t = row i of L S over the nonzero part of row i of L.
void PackedLowerCongruence(const double* L, const double* S, double* out, int32_t n) {
  if (n <= 0) return;
  std::vector<double> t(n);
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t b = 0; b < n; ++b) {
      double s = 0.0;
      for (int32_t a = 0; a <= i; ++a) s += L[Row0(i) + a] * S[PackedIndex(a, b)];
      t[b] = s;
    }
    // out must not be L or S: while row i is written, later rows still need all of S and the
    // earlier rows of L.
    for (int32_t j = 0; j <= i; ++j) out[Row0(i) + j] = VecDot(t.data(), L + Row0(j), j + 1);
  }
}

// L' S L: t = row i of L' S = column i of L dotted with S.
void PackedLowerTransCongruence(const double* L, const double* S, double* out, int32_t n) {
  if (n <= 0) return;
  std::vector<double> t(n);
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t b = 0; b < n; ++b) {
      double s = 0.0;
      for (int32_t a = i; a < n; ++a) s += L[Row0(a) + i] * S[PackedIndex(a, b)];
      t[b] = s;
    }
    for (int32_t j = 0; j <= i; ++j) {
      double s = 0.0;
      for (int32_t b = j; b < n; ++b) s += t[b] * L[Row0(b) + j];
      out[Row0(i) + j] = s;
    }
  }
}

// Forms LL'. Row j has j + 1 stored elements, which bounds the dot product for j <= i; L = {1, 2,
// 3} gives {1, 2, 13}. out must not be L, since row i is still read while its results are written.
void PackedLowerOuter(const double* L, double* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j <= i; ++j) out[Row0(i) + j] = VecDot(L + Row0(i), L + Row0(j), j + 1);
}
