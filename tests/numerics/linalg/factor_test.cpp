// Factorisations: Cholesky modes with dropped pivots, LU, Gauss-Jordan, the
// sweep, elimination without pivoting and the singular value decomposition.
#include "numerics/linalg/factor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "numerics/linalg/dense.h"
#include "tests/numerics/message_capture.h"
#include "tests/numerics/reference_data.h"

namespace {

using Vec = std::vector<double>;

// Exact inverse of the matrix with entries 1 / (i + j + 1). Row 0 times that matrix's first column
// gives 16 - 60 + 80 - 35 = 1. No entry is zero, so a tolerance can be scaled by the entry itself.
const double kHilbertInverse[4][4] = {
    {16, -120, 240, -140}, {-120, 1200, -2700, 1680}, {240, -2700, 6480, -4200}, {-140, 1680, -4200, 2800}};
const double kHilbertDet = 1.0 / 6048000.0;

// Column-major, entry (i, j) at i + j * n. The matrix is symmetric, so this input can't expose a
// mix-up of rows and columns.
Vec HilbertDense(int n) {
  Vec a(n * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a[i + j * n] = 1.0 / (i + j + 1);
  return a;
}
// Lower triangle stored row by row: n = 2 gives 1, 1/2, 1/3.
Vec HilbertPacked(int n) {
  Vec s;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) s.push_back(1.0 / (i + j + 1));
  return s;
}
// The tolerance is relative to each entry, because they range from 16 to 6480: the first may be
// off by 1.6e-8, the last by 6.48e-6.
void ExpectHilbertInverseDense(const Vec& a) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(a[i + j * 4], kHilbertInverse[i][j], 1e-9 * std::fabs(kHilbertInverse[i][j])) << i << "," << j;
}
// Walks only j <= i, the stored half. Entry (3, 1) is at 3 * 4 / 2 + 1 = 7 of the ten values.
void ExpectHilbertInversePacked(const Vec& s) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j <= i; ++j)
      EXPECT_NEAR(s[i * (i + 1) / 2 + j], kHilbertInverse[i][j], 1e-9 * std::fabs(kHilbertInverse[i][j]));
}

// ---------------------------------------------------------------- Hilbert(4)

TEST(Factor, HilbertInverseByEveryInverter) {
  {  // Cholesky modes 2 and 4
    for (int mode : {2, 4}) {
      Vec s = HilbertPacked(4);
      double log_det = 0;
      // The return value is the number of pivots kept, so 4 means full rank. The inverse replaces
      // s in place.
      EXPECT_EQ(PackedCholeskyInvert(s.data(), 4, mode, &log_det, nullptr), 4);
      EXPECT_NEAR(log_det, std::log(kHilbertDet), 1e-9);
      // Pivots are numbered from 1, which leaves 0 free to mean that none was dropped.
      EXPECT_EQ(GetFirstZeroPivot(), 0);
      ExpectHilbertInversePacked(s);
    }
  }
  {  // Gauss-Jordan with its determinant
    // For order n the work array has 2n doubles and perm has n entries.
    Vec a = HilbertDense(4), work(8);
    std::vector<int32_t> perm(4);
    double det = 0;
    EXPECT_EQ(GaussJordanInvert(a.data(), 4, perm.data(), work.data(), &det), 0);
    // The determinant is about 1.65e-7, so an absolute tolerance of 1e-9 would let an error of
    // half a percent through.
    EXPECT_NEAR(det, kHilbertDet, 1e-9 * kHilbertDet);
    ExpectHilbertInverseDense(a);
  }
  {  // LU, plain and transposed solves of the unit vectors
    for (bool transposed : {false, true}) {
      Vec lu = HilbertDense(4), scale(4), work(4);
      std::vector<int32_t> perm(4);
      int32_t parity = 0;
      // Stops the test on failure, since the solves below need the factors in lu and the matching
      // perm.
      ASSERT_TRUE(LuDecompose(lu.data(), 4, perm.data(), scale.data(), &parity));
      Vec inv(16);
      for (int j = 0; j < 4; ++j) {
        Vec b(4, 0.0);
        b[j] = 1.0;
        // The solution overwrites b, so solving for unit vector j yields column j of the inverse.
        LuSolve(lu.data(), b.data(), 4, perm.data(), work.data(), transposed);
        for (int i = 0; i < 4; ++i) inv[i + j * 4] = b[i];
      }
      ExpectHilbertInverseDense(inv);  // symmetric, so A'x = b gives the same
    }
  }
  {  // sweeping every pivot
    Vec a = HilbertDense(4);
    // Sweeping each pivot once turns the matrix into its inverse in place. The pivots stay
    // positive because the matrix is positive definite; the last is (1/6048000) / (1/2160), about
    // 3.6e-4, far above the limit at which a sweep zeroes its row and column.
    for (int k = 0; k < 4; ++k) SweepPivot(a.data(), 4, k);
    ExpectHilbertInverseDense(a);
  }
}

TEST(Factor, LuSolveTransposedOnNonSymmetricMatrix) {
  const int n = 4;
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(-1, 1);
  Vec a(n * n);
  // Random entries make A differ from A', so a solve that ignores the flag or inverts its meaning
  // fails here, which the symmetric Hilbert matrix can't show.
  for (double& x : a) x = u(rng);
  const Vec x{1, -2, 3, 0.5};
  for (bool transposed : {false, true}) {
    Vec b(n, 0.0);
    // Builds b from the known x: a[j + i * n] is A(j, i), that is A'(i, j), so the transposed pass
    // computes b = A' x.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) b[i] += (transposed ? a[j + i * n] : a[i + j * n]) * x[j];
    // LuDecompose overwrites its input, so each pass factors a fresh copy of a.
    Vec lu = a, scale(n), work(n);
    std::vector<int32_t> perm(n);
    int32_t parity;
    ASSERT_TRUE(LuDecompose(lu.data(), n, perm.data(), scale.data(), &parity));
    LuSolve(lu.data(), b.data(), n, perm.data(), work.data(), transposed);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(b[i], x[i], 1e-13) << transposed;
  }
}

// ---------------------------------------------------------------- Cholesky

// [[4, 2, 0], [2, 3, 0], [0, 0, 0]] plus a variant with the zero row/column in
// the middle: rank 2 and the first dropped pivot named in every mode.
TEST(Factor, CholeskyZeroRowAndColumnInEveryMode) {
  // s holds the lower triangle by rows: {4, 0, 0, 2, 0, 3} is (4), (0, 0), (2, 0, 3), whose middle
  // row and column are zero.
  struct Case {
    Vec s;
    int zero;  // 0-based zero row/column
  };
  const Case cases[] = {{{4, 2, 3, 0, 0, 0}, 2}, {{4, 0, 0, 2, 0, 3}, 1}};
  for (const Case& c : cases) {
    for (int mode = 0; mode <= 5; ++mode) {
      Vec s = c.s;
      if (mode == 3) PackedCholeskyInvert(s.data(), 3, 0, nullptr, nullptr);  // mode 3 takes the factor
      // A value no mode should produce here, so an untouched log_det can be told from a computed
      // one.
      double log_det = -7;
      const int32_t rank = PackedCholeskyInvert(s.data(), 3, mode, &log_det, nullptr);
      SCOPED_TRACE("mode " + std::to_string(mode) + " zero " + std::to_string(c.zero));
      if (mode == 3) {
        // Mode 3 returns the order, not the rank, although the factor it is given has a zero
        // pivot.
        EXPECT_EQ(rank, 3);
        EXPECT_EQ(log_det, -7);  // left as it was
      } else {
        EXPECT_EQ(rank, 2);
        EXPECT_EQ(GetFirstZeroPivot(), c.zero + 1);
        // Only the kept pivots count: 4 * 3 - 2 * 2 = 8. Including the dropped one would give the
        // log of zero.
        EXPECT_NEAR(log_det, std::log(8.0), 1e-14);
      }
      // j also runs past c.zero, so PackedIndex must take its arguments in either order. Read
      // literally as row 1, column 2, the pair would give 1 + 2 = 3, the slot of entry (2, 0),
      // which isn't part of the zero row.
      for (int j = 0; j < 3; ++j) EXPECT_EQ(s[PackedIndex(c.zero, j)], 0.0) << j;
      if (mode == 2 || mode == 4) {  // the rest is the inverse of [[4, 2], [2, 3]]
        // a and b are the two kept indices, with b > a. The determinant is 8, so the inverse is
        // [[3, -2], [-2, 4]] / 8.
        const int a = 0, b = c.zero == 2 ? 1 : 2;
        EXPECT_NEAR(s[PackedIndex(a, a)], 3.0 / 8, 1e-15);
        EXPECT_NEAR(s[PackedIndex(b, a)], -2.0 / 8, 1e-15);
        EXPECT_NEAR(s[PackedIndex(b, b)], 4.0 / 8, 1e-15);
      }
    }
  }
}

TEST(Factor, CholeskyModesOnPositiveDefiniteMatrix) {
  const int n = 5;
  std::mt19937_64 rng(9);
  std::uniform_real_distribution<double> u(-1, 1);
  Vec b(n * n);
  for (double& x : b) x = u(rng);
  Vec s(PackedSize(n));
  // The cross product of a nonsingular square matrix with itself is positive definite, so all five
  // pivots should be kept.
  PackedColumnCrossProducts(b.data(), b.data(), s.data(), n, n);

  Vec l = s, linv = s, sinv = s, back(PackedSize(n));
  // Each call overwrites its own copy: l becomes the factor, linv the inverse of the factor and
  // sinv the inverse of S. s itself stays intact for the last check.
  ASSERT_EQ(PackedCholeskyInvert(l.data(), n, 0, nullptr, nullptr), n);
  ASSERT_EQ(PackedCholeskyInvert(linv.data(), n, 1, nullptr, nullptr), n);
  ASSERT_EQ(PackedCholeskyInvert(sinv.data(), n, 2, nullptr, nullptr), n);
  // L^-1 L = I
  Vec dl(n * n), dli(n * n), prod(n * n);
  // Both triangles are unpacked in the same way, so the product is the identity whether they come
  // out as L or as its transpose.
  UnpackUpperTriangle(l.data(), dl.data(), n);
  UnpackUpperTriangle(linv.data(), dli.data(), n);
  DenseMatMul(dli.data(), dl.data(), prod.data(), n, n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) EXPECT_NEAR(prod[i + j * n], i == j ? 1.0 : 0.0, 1e-12);
  // mode 3 on L equals mode 1 on S
  Vec l3 = l;
  // Starts from the factor made by mode 0, because mode 3 skips the factorisation.
  EXPECT_EQ(PackedCholeskyInvert(l3.data(), n, 3, nullptr, nullptr), n);
  for (size_t i = 0; i < l3.size(); ++i) EXPECT_NEAR(l3[i], linv[i], 1e-13);
  // S S^-1 = I
  Vec ds(n * n), dsi(n * n);
  PackedToFullSymmetric(s.data(), ds.data(), n);
  PackedToFullSymmetric(sinv.data(), dsi.data(), n);
  DenseMatMul(ds.data(), dsi.data(), prod.data(), n, n, n);
  // The condition number of S is the square of that of L, so this product gets a tolerance ten
  // times wider than the one above.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) EXPECT_NEAR(prod[i + j * n], i == j ? 1.0 : 0.0, 1e-11);
}

TEST(Factor, CholeskyStrictModesDropSmallReducedPivots) {
  // Reduced second pivot 1e-10 against a diagonal of 1 + 1e-10.
  const Vec s{1, 1, 1 + 1e-10};
  // The reduced pivot is (1 + 1e-10) - 1 * 1 / 1 = 1e-10. Modes 0 and 2 still keep it, so the rank
  // is 2.
  for (int mode : {0, 2}) {
    Vec t = s;
    EXPECT_EQ(PackedCholeskyInvert(t.data(), 2, mode, nullptr, nullptr), 2) << mode;
  }
  // Modes 4 and 5 apply a stricter limit to the same matrix and drop the second pivot.
  for (int mode : {4, 5}) {
    Vec t = s;
    EXPECT_EQ(PackedCholeskyInvert(t.data(), 2, mode, nullptr, nullptr), 1) << mode;
    EXPECT_EQ(GetFirstZeroPivot(), 2);
  }
  // A reduced pivot negligible against its diagonal is dropped in every mode.
  Vec t{1, 1, 1 + 1e-13};
  EXPECT_EQ(PackedCholeskyInvert(t.data(), 2, 0, nullptr, nullptr), 1);
}

TEST(Factor, CholeskyReferenceMatrixDropsSmallDiagonal) {
  const Vec s{1e-13, 0, 1}, reference{1, 0, 1};
  Vec t = s;
  // The pivot is judged against the reference diagonal: 1e-13 against 1 is negligible, so the
  // first pivot goes.
  EXPECT_EQ(PackedCholeskyInvert(t.data(), 2, 0, nullptr, reference.data()), 1);
  EXPECT_EQ(GetFirstZeroPivot(), 1);
  t = s;
  // Without a reference the pivot is judged against its own diagonal, a ratio of 1, and is kept.
  // This call must also reset the first zero pivot, which the call above left at 1.
  EXPECT_EQ(PackedCholeskyInvert(t.data(), 2, 0, nullptr, nullptr), 2);
  EXPECT_EQ(GetFirstZeroPivot(), 0);
}

TEST(Factor, CholeskyEmptyAndMissingInput) {
  double log_det = 0;
  // Order 0 has rank 0 and a missing log determinant; no matrix is needed.
  EXPECT_EQ(PackedCholeskyInvert(nullptr, 0, 2, &log_det, nullptr), 0);
  EXPECT_TRUE(IsMissing(log_det));
  // The missing value sits in the last diagonal entry, after a good first pivot, yet the result
  // must be 0 and not a partial rank of 1.
  Vec s{4, 2, MissingValue};
  log_det = 0;
  EXPECT_EQ(PackedCholeskyInvert(s.data(), 2, 2, &log_det, nullptr), 0);
  EXPECT_TRUE(IsMissing(log_det));
  // A negative diagonal is a dropped pivot, not a failure.
  Vec neg{-1, 0, 2};
  // Only the second pivot is kept, and its inverse 1 / 2 ends up in neg[2].
  EXPECT_EQ(PackedCholeskyInvert(neg.data(), 2, 2, &log_det, nullptr), 1);
  EXPECT_EQ(GetFirstZeroPivot(), 1);
  EXPECT_NEAR(neg[2], 0.5, 1e-15);
}

TEST(Factor, GeneralisedInverseAndSubmatrixFactor) {
  // Zero row/column 1: kept rows 0 and 2 go to the top, the dropped one to the bottom.
  Vec s{4, 0, 0, 2, 0, 3};
  // Prefilled with 5 so that any entry left unwritten shows up, including those that should be
  // zero.
  Vec out(9, 5.0);
  std::vector<int32_t> kept(3);
  EXPECT_EQ(PackedGeneralisedInverse(s.data(), 3, out.data(), nullptr, kept.data()), 2);
  // The flags follow the original row order, not the order of the rows in out.
  EXPECT_EQ(kept, (std::vector<int32_t>{1, 0, 1}));
  // L = [[2, 0], [1, sqrt 2]] over rows 0 and 2; L^-1 = [[1/2, 0], [-1/(2 sqrt 2), 1/sqrt 2]].
  const double r2 = std::sqrt(2.0);
  // Only rows are moved; columns keep their original places. That is why 1 / sqrt 2 sits in row 1
  // but still in column 2.
  const Vec want{0.5, -1 / (2 * r2), 0,  // column 0
                 0, 0, 1,                // column 1: the dropped row's unit diagonal at the bottom
                 0, 1 / r2, 0};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(out[i], want[i], 1e-15) << i;

  // Submatrix {3, 1} of diag-dominant S, packed and scattered.
  const Vec big{4, 1, 5, 2, 1, 6};
  // Indices count from 1, and their order is the order of elimination: entry 3 with diagonal 6
  // comes first, then entry 1 with diagonal 4.
  const int32_t index[] = {3, 1};
  Vec f(4);
  PackedSubmatrixFactor(big.data(), 2, f.data(), index, false);
  // sub = [[6, 2], [2, 4]]: L = [[sqrt 6, 0], [2/sqrt 6, sqrt(4 - 4/6)]]
  EXPECT_NEAR(f[0], std::sqrt(6.0), 1e-15);
  EXPECT_NEAR(f[1], 2 / std::sqrt(6.0), 1e-15);
  EXPECT_EQ(f[2], 0.0);
  EXPECT_NEAR(f[3], std::sqrt(4 - 4.0 / 6), 1e-15);
  const int32_t perm[] = {2, 1};
  // sub = [[5, 1], [1, 4]] (entries 2 and 1), scattered back to rows 1 and 0.
  PackedSubmatrixFactor(big.data(), 2, f.data(), perm, true);
  // Rows and columns both move to index - 1. Entry 2 was eliminated first, so its pivot lands at
  // (1, 1), and the subdiagonal 1 / sqrt 5 lands at (0, 1), above the diagonal. The zero therefore
  // sits at f[1], not f[2].
  EXPECT_NEAR(f[1 + 1 * 2], std::sqrt(5.0), 1e-15);
  EXPECT_NEAR(f[0 + 1 * 2], 1 / std::sqrt(5.0), 1e-15);
  EXPECT_NEAR(f[0], std::sqrt(4 - 1.0 / 5), 1e-15);
  EXPECT_EQ(f[1], 0.0);
}

TEST(Factor, SqrtCongruenceFactor) {
  const int n = 3;
  const Vec s{4, 1, 3, 0.5, 0.2, 2};
  const Vec q{2, 0.5, 0, 1, 3, 0.2, 0, 1, 1};
  Vec r(9), rrt(9), full(9);
  SqrtCongruenceFactor(s.data(), q.data(), r.data(), n);
  DenseMatMulTransB(r.data(), r.data(), rrt.data(), n, n, n);
  PackedToFullSymmetric(s.data(), full.data(), n);
  // R isn't unique, since R times an orthogonal matrix gives the same product, so R R' is compared
  // with S rather than R with fixed entries.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(rrt[i], full[i], 1e-13) << i;
}

// ---------------------------------------------------------------- LU and Gauss-Jordan

TEST(Factor, LuReportsZeroRowsAndNegligiblePivots) {
  std::vector<int32_t> perm(3);
  Vec scale(3);
  int32_t parity;
  struct Case {
    const char* what;
    Vec a;  // column-major 3 x 3
    bool ok;
  };
  // The last two cases bracket the pivot limit: 1e-13 is rejected and 1e-11 accepted. Rejection is
  // a false return, not a raised error.
  const Case cases[] = {
      {"regular", {2, 1, 0, 1, 3, 1, 0, 1, 4}, true},
      {"zero row, later pivots fine", {1, 0, 0, 0, 0, 2, 0, 0, 3}, false},
      {"row 3 = row 1 + row 2", {1, 2, 3, 2, 1, 3, 3, 5, 8}, false},
      {"nearly singular (pivot 1e-13)", {1, 0, 0, 0, 1e-13, 0, 0, 0, 1}, false},
      {"small but not negligible (1e-11)", {1, 0, 0, 0, 1e-11, 0, 0, 0, 1}, true},
  };
  for (const Case& c : cases) {
    Vec a = c.a;
    EXPECT_EQ(LuDecompose(a.data(), 3, perm.data(), scale.data(), &parity), c.ok) << c.what;
  }
  // Equal scaled products: the later row becomes the pivot row.
  Vec a{1, 1, 0, 1};  // [[1, 0], [1, 1]]
  std::vector<int32_t> p2(2);
  // Both rows have largest entry 1 and both offer 1 in column 0, so this is a tie. Changing how
  // ties are broken would change perm and parity.
  ASSERT_TRUE(LuDecompose(a.data(), 2, p2.data(), scale.data(), &parity));
  // perm is the final row order, counted from 0. A list of interchange targets would read {1, 1}
  // instead.
  EXPECT_EQ(p2, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(parity, -1);
}

TEST(Factor, GaussJordanSingularAndNearlySingular) {
  std::vector<int32_t> perm(3);
  Vec work(6);
  double det = 0;
  struct Case {
    const char* what;
    Vec a;
    int32_t result;
  };
  // The result is 0 on success, otherwise the failing step counted from 1. The pivot is sought
  // along the row, as columns are interchanged: row 0 of the first case is (1e-12, 5e-12, 0), so
  // step 1 fails despite the 1 below it.
  const Case cases[] = {
      {"first row below 1e-11", {1e-12, 1, 0, 5e-12, 0, 1, 0, 1, 1}, 1},
      {"rank 2", {1, 2, 3, 2, 1, 3, 3, 5, 8}, 3},
      {"pivot 1e-12 at step 2", {1, 0, 0, 0, 1e-12, 0, 0, 0, 1}, 2},
      {"pivot 1e-10 is kept", {1, 0, 0, 0, 1e-10, 0, 0, 0, 1}, 0},
  };
  for (const Case& c : cases) {
    Vec a = c.a;
    EXPECT_EQ(GaussJordanInvert(a.data(), 3, perm.data(), work.data(), &det), c.result) << c.what;
  }
  // Column interchanges: the permutation matrix inverts to itself with det -1.
  Vec a{0, 1, 1, 0};
  std::vector<int32_t> p2(2);
  // No work array is passed here, which the routine must accept at this order.
  EXPECT_EQ(GaussJordanInvert(a.data(), 2, p2.data(), nullptr, &det), 0);
  EXPECT_EQ(det, -1.0);
  EXPECT_EQ(a, (Vec{0, 1, 1, 0}));
  // A general matrix needing interchanges.
  Vec g{0, 2, 1, 1, 0, 3, 4, 1, 0}, inv = g, prod(9);
  EXPECT_EQ(GaussJordanInvert(inv.data(), 3, perm.data(), work.data(), &det), 0);
  DenseMatMul(g.data(), inv.data(), prod.data(), 3, 3, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(prod[i + j * 3], i == j ? 1.0 : 0.0, 1e-14);
  // det of [[0,1,4],[2,0,1],[1,3,0]] = 0*(0-3) - 1*(0-1) + 4*(6-0) = 25
  EXPECT_NEAR(det, 25.0, 1e-12);
}

TEST(Factor, GaussSolveNoPivotSolvesAndRaisesOnZeroPivot) {
  Vec a{4, 2, 1, 3}, b{6, 7}, x(2);  // [[4, 1], [2, 3]] x = (6, 7) -> (1.1, 1.6)
  // Elimination subtracts 0.5 times row 0, leaving 2.5 * x1 = 4, so x1 = 1.6 and x0 = (6 - 1.6) /
  // 4 = 1.1.
  GaussSolveNoPivot(a.data(), b.data(), x.data(), 2);
  EXPECT_NEAR(x[0], 1.1, 1e-15);
  EXPECT_NEAR(x[1], 1.6, 1e-15);

  SinkCapture capture;
  // The first matrix is nonsingular and would solve after a row swap, but no rows are swapped
  // here. The second reaches 4 - 2 * 2 = 0 at its second pivot.
  for (Vec z : {Vec{0, 1, 1, 0}, Vec{1, 2, 2, 4}}) {  // zero first pivot; zero after elimination
    Vec rhs{1, 1};
    try {
      // Declared inside the try block, so the trap is gone before the handler runs.
      ErrorTrapScope trap;
      GaussSolveNoPivot(z.data(), rhs.data(), x.data(), 2);
      ADD_FAILURE() << "no error";
    } catch (const InterpreterUnwind& u) {
      EXPECT_EQ(u.code, 614);
    }
  }
}

TEST(Factor, SweepPivotRoundTripAndSmallPivots) {
  const Vec h = HilbertDense(4);
  Vec a = h;
  SweepPivot(a.data(), 4, 2);
  // Sweeping the same pivot again undoes the first sweep.
  SweepPivot(a.data(), 4, 2);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], h[i], 1e-14);
  a = h;
  // A pivot index outside 0 to n - 1 must leave the matrix exactly as it was.
  SweepPivot(a.data(), 4, 4);
  SweepPivot(a.data(), 4, -1);
  EXPECT_EQ(a, h);
  // A pivot at or below 1e-20 (negative included) zeroes its row and column.
  for (double pivot : {1e-21, -3.0}) {
    Vec b{pivot, 2, 3, 2, 5, 6, 3, 6, 9};
    SweepPivot(b.data(), 3, 0);
    // The comparison is signed, so -3 is treated like 1e-21. The remaining block 5, 6, 6, 9 isn't
    // adjusted.
    EXPECT_EQ(b, (Vec{0, 0, 0, 0, 5, 6, 0, 6, 9}));
  }
}

// ---------------------------------------------------------------- SVD

// Columns are compared up to sign, matched on the reference's order.
void ExpectColumnsMatch(const double* got, int ld, const ReferenceMatrix& want, const char* what) {
  for (int j = 0; j < want.cols; ++j) {
    double dot = 0;
    // A singular vector is fixed only up to its sign. A negative dot product means the column came
    // out flipped, and the comparison flips it back.
    for (int i = 0; i < want.rows; ++i) dot += got[i + j * ld] * want(i, j);
    const double sign = dot < 0 ? -1.0 : 1.0;
    for (int i = 0; i < want.rows; ++i) EXPECT_NEAR(sign * got[i + j * ld], want(i, j), 1e-10) << what << i << "," << j;
  }
}

TEST(Svd, MatchesReferenceAndReconstructs) {
  for (const std::string tag : {"svd_6x4", "svd_4x4", "svd_2x3"}) {
    SCOPED_TRACE(tag);
    const ReferenceMatrix& a0 = Ref(tag + "_a");
    const int m = a0.rows, n = a0.cols;
    // U needs max(m, n) rows, more than a wide input has: the 2 x 3 case starts with 6 values in
    // room for 9.
    Vec a(static_cast<size_t>(std::max(m, n)) * n, 0.0);
    std::copy(a0.v.begin(), a0.v.end(), a.begin());
    Vec w(n), v(n * n), work(n);
    ASSERT_EQ(SvdDecompose(a.data(), m, n, w.data(), v.data(), work.data()), 0);
    const ReferenceMatrix& d = Ref(tag + "_d");
    for (int i = 0; i < d.rows; ++i) EXPECT_NEAR(w[i], d.v[i], 1e-12 * d.v[0]);
    for (int i = d.rows; i < n; ++i) EXPECT_NEAR(w[i], 0.0, 1e-14 * d.v[0]);  // padding of a wide matrix
    for (int i = 1; i < n; ++i) EXPECT_GE(w[i - 1], w[i]);
    const int ld = std::max(m, n);  // U's leading dimension
    ExpectColumnsMatch(a.data(), ld, Ref(tag + "_u"), "U ");
    ExpectColumnsMatch(v.data(), n, Ref(tag + "_v"), "V ");
    double amax = 0;
    for (double x : a0.v) amax = std::max(amax, std::fabs(x));
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < n; ++j) {
        double s = 0;
        // Rebuilds A(i, j) from U, w and V. The column checks ignore signs, so only this sum
        // catches a U column and V column whose signs don't belong together.
        for (int k = 0; k < n; ++k) s += a[i + k * ld] * w[k] * v[j + k * n];
        EXPECT_NEAR(s, a0(i, j), 1e-12 * amax) << i << "," << j;
      }
  }
}

TEST(Svd, OrdersValuesAndMakesThemNonNegative) {
  // diag(1, -3, 2): values 3, 2, 1; V carries the sign and the permutation.
  Vec a{1, 0, 0, 0, -3, 0, 0, 0, 2}, w(3), v(9), work(3);
  ASSERT_EQ(SvdDecompose(a.data(), 3, 3, w.data(), v.data(), work.data()), 0);
  EXPECT_EQ(w, (Vec{3, 2, 1}));
  for (int k = 0; k < 3; ++k) {
    // Original diagonal position of the k-th largest value: 3 comes from position 1, 2 from
    // position 2 and 1 from position 0.
    const int src = k == 0 ? 1 : k == 1 ? 2 : 0;
    const double sign = src == 1 ? -1 : 1;
    EXPECT_EQ(std::fabs(v[src + 3 * k]), 1.0);
    EXPECT_EQ(a[src + 3 * k] * v[src + 3 * k], sign);  // U diag(w) V' = A
  }
}

TEST(Svd, NonConvergenceIsReported) {
  SinkCapture capture;
  Vec a{1, MissingValue, 3, 4}, w(2), v(4), work(2);
  // Any nonzero code will do. capture has to exist before this call for the warning to be
  // collected.
  EXPECT_NE(SvdDecompose(a.data(), 2, 2, w.data(), v.data(), work.data()), 0);
  EXPECT_FALSE(capture.messages().empty());  // the warning reached the message sink
}

TEST(Svd, EmptyAndOneByOne) {
  Vec a{-2.5}, w(1), v(1), work(1);
  EXPECT_EQ(SvdDecompose(a.data(), 1, 1, w.data(), v.data(), work.data()), 0);
  EXPECT_EQ(w[0], 2.5);
  // The sign may sit in either U or V, so only the product is checked.
  EXPECT_EQ(a[0] * w[0] * v[0], -2.5);
  EXPECT_EQ(SvdDecompose(nullptr, 0, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(SvdPythag(0, 0), 0.0);
  EXPECT_EQ(SvdPythag(3, -4), 5.0);
  // Squaring 1e300 would overflow to infinity, so the larger argument has to be factored out
  // first.
  EXPECT_EQ(SvdPythag(1e300, 1e300), 1e300 * std::sqrt(2.0));
}

std::vector<std::string> g_lines;
bool CaptureLine(int message, void*, const char* text) {
  // Other messages are accepted too but not stored.
  if (message == 5) g_lines.emplace_back(text);
  return true;
}

// How lines reach the sink is the output engine's business; the text itself
// must hold every value in one common picture, in order.
TEST(Factor, PrintVectorValuesUsesOneCommonPicture) {
  const Vec values{1.5, -2.25, 10, 0.125, 3, 4, 100.5};
  g_lines.clear();
  const OutputSink old = SetOutputSink(CaptureLine, nullptr);
  PrintVectorValues(values.data(), 7);
  // Pushes out an unfinished last line while CaptureLine is still installed. The old sink returns
  // before the assertions, so a failing one can't leave it replaced.
  FlushOutputLine();
  SetOutputSink(old);
  std::string text;
  for (const std::string& l : g_lines) text += l;
  size_t at = 0;
  for (const char* want : {"   1.5000000", "  -2.2500000", "  10.0000000", "   0.1250000", "   3.0000000",
                           "   4.0000000", " 100.5000000"}) {
    const size_t found = text.find(want, at);
    ASSERT_NE(found, std::string::npos) << want;
    // Each expected string is 12 characters wide. Searching on from its end enforces the order and
    // prevents overlapping matches.
    at = found + 12;
  }
}

TEST(Factor, NegligibleRelative) {
  // The limit is inclusive and ignores signs, as in |a| <= 1e-12 * |b|. Against zero only zero
  // itself passes, so 1e-300 does not.
  EXPECT_TRUE(IsNegligibleRelative(1e-12, 1));
  EXPECT_TRUE(IsNegligibleRelative(-1e-12, -1));
  EXPECT_FALSE(IsNegligibleRelative(1.1e-12, 1));
  EXPECT_TRUE(IsNegligibleRelative(0, 0));
  EXPECT_FALSE(IsNegligibleRelative(1e-300, 0));
}

}  // namespace
