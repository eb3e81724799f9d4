// Dense and packed kernels against plain reference loops on full matrices.
#include "numerics/linalg/dense.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/base/missing.h"
#include "numerics/linalg/factor.h"

namespace {

using Vec = std::vector<double>;

// Values come from the caller's generator, so the order of calls fixes the data: an extra draw in
// a test changes everything drawn after it.
Vec Random(size_t count, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(-2.0, 2.0);
  Vec v(count);
  for (double& x : v) x = u(rng);
  return v;
}

// Full column-major matrices as the reference representation.
struct Full {
  int r, c;
  Vec v;
  Full(int rows, int cols) : r(rows), c(cols), v(static_cast<size_t>(rows) * cols, 0.0) {}
  // Column-major: in a matrix with 3 rows, element (1, 2) is at 1 + 2 * 3 = 7. The cast makes the
  // product size_t instead of int.
  double& operator()(int i, int j) { return v[i + static_cast<size_t>(j) * r]; }
  double operator()(int i, int j) const { return v[i + static_cast<size_t>(j) * r]; }
};
// The buffer must hold exactly r * c values; the assignment takes over its size without a check.
Full FromDense(const Vec& a, int r, int c) {
  Full f(r, c);
  f.v = a;
  return f;
}
// Packed storage holds the lower triangle by rows, so (i, j) with j <= i is at i(i + 1)/2 + j, for
// example (2, 1) at 4. With lower_only the upper part stays zero, which gives the reference for
// triangular kernels; otherwise it is mirrored.
Full FromPacked(const Vec& s, int n, bool lower_only = false) {
  Full f(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      f(i, j) = s[i * (i + 1) / 2 + j];
      if (!lower_only) f(j, i) = f(i, j);
    }
  return f;
}
// Needs a.c == b.r, which is not checked. An inner dimension of zero gives a matrix of zeros, the
// result expected of the kernels too.
Full Mul(const Full& a, const Full& b) {
  Full c(a.r, b.c);
  for (int i = 0; i < a.r; ++i)
    for (int j = 0; j < b.c; ++j) {
      double s = 0;
      for (int k = 0; k < a.c; ++k) s += a(i, k) * b(k, j);
      c(i, j) = s;
    }
  return c;
}
Full T(const Full& a) {
  Full t(a.c, a.r);
  for (int i = 0; i < a.r; ++i)
    for (int j = 0; j < a.c; ++j) t(j, i) = a(i, j);
  return t;
}
// Reads only the lower triangle, in the order FromPacked expects. For a product that is not
// symmetric the upper part is dropped, which is how the packed kernels are compared.
Vec LowerPacked(const Full& a) {
  Vec s;
  for (int i = 0; i < a.r; ++i)
    for (int j = 0; j <= i; ++j) s.push_back(a(i, j));
  return s;
}

// The tolerance is absolute near zero and relative for large values: 1e-12 for 0, 4e-12 for 3. A
// size mismatch returns from this helper before any element is read, but the calling test goes on.
void ExpectNear(const Vec& got, const Vec& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], want[i], 1e-12 * (1.0 + std::fabs(want[i]))) << what << " element " << i;
}

struct Shape {
  int m, n, k;
};

class KernelShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(KernelShapes, DenseKernelsMatchReferenceLoops) {
  const auto [m, n, k] = GetParam();
  // The seed depends on the shape, so each case has its own repeatable data; {2, 5, 4} gives 1254.
  std::mt19937_64 rng(1000 + m * 100 + n * 10 + k);
  const Vec a = Random(static_cast<size_t>(m) * k, rng), b = Random(static_cast<size_t>(k) * n, rng);
  const Vec bt = Random(static_cast<size_t>(n) * k, rng), x = Random(n, rng), xk = Random(k, rng);
  const Full A = FromDense(a, m, k), B = FromDense(b, k, n), Bt = FromDense(bt, n, k);

  Vec c(static_cast<size_t>(m) * n);
  DenseMatMul(a.data(), b.data(), c.data(), m, k, n);
  ExpectNear(c, Mul(A, B).v, "DenseMatMul");
  // The buffer still holds the previous product, so a kernel that added to it instead of
  // overwriting would fail.
  DenseMatMulTransB(a.data(), bt.data(), c.data(), m, k, n);
  ExpectNear(c, Mul(A, T(Bt)).v, "DenseMatMulTransB");

  const Full Bn = FromDense(b, k, n);
  Vec y(k);
  DenseTimesVector(b.data(), x.data(), y.data(), k, n);
  ExpectNear(y, Mul(Bn, FromDense(x, n, 1)).v, "DenseTimesVector");
  Vec yn(n);
  // Gives b' times the vector: one result for each of the n columns of b, with k terms in each.
  DenseRowsDotVector(b.data(), xk.data(), yn.data(), k, n);
  ExpectNear(yn, Mul(T(Bn), FromDense(xk, k, 1)).v, "DenseRowsDotVector");

  const Vec a2 = Random(static_cast<size_t>(k) * m, rng);
  Vec ctb(static_cast<size_t>(m) * n);
  DenseColumnsDotColumns(a2.data(), b.data(), ctb.data(), k, m, n);
  ExpectNear(ctb, Mul(T(FromDense(a2, k, m)), Bn).v, "DenseColumnsDotColumns");

  // Congruences with a general k x k S and k x n Q.
  const Vec s = Random(static_cast<size_t>(k) * k, rng);
  const Full S = FromDense(s, k, k);
  const Full QtSQ = Mul(Mul(T(Bn), S), Bn);
  // The fill shows that old contents are overwritten. For shape {3, 1, 0} the sum is empty and the
  // single 99 must become 0.
  Vec r(static_cast<size_t>(n) * n, 99.0);
  DenseCongruence(s.data(), b.data(), r.data(), k, n);
  ExpectNear(r, QtSQ.v, "DenseCongruence");
  Vec diag(n);
  DenseCongruenceDiagonal(s.data(), b.data(), diag.data(), k, n);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(diag[i], QtSQ(i, i), 1e-12 * (1 + std::fabs(QtSQ(i, i))));
  if (k > 0) {
    // The sum has k * k terms of at most 2 * 2 * 2 = 8 in size, so the tolerance grows with k * k;
    // for k = 4 it is 2.56e-10.
    EXPECT_NEAR(DenseQuadForm(s.data(), xk.data(), k), Mul(Mul(T(FromDense(xk, k, 1)), S), FromDense(xk, k, 1)).v[0],
                1e-12 * k * k * 16);
  }

  // Starts as a copy of a because the kernel adds the product to what is already there.
  Vec outer = a;
  const Vec xm = Random(m, rng), yk = Random(k, rng);
  DenseAddOuterProduct(outer.data(), xm.data(), yk.data(), m, k);
  Full want = A;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < k; ++j) want(i, j) += xm[i] * yk[j];
  ExpectNear(outer, want.v, "DenseAddOuterProduct");

  Vec at(a.size());
  TransposeCopy(a.data(), at.data(), m, k);
  // Transposing only moves values, so exact equality is required.
  EXPECT_EQ(at, T(A).v);
  Vec sq = s;
  TransposeInPlace(sq.data(), k);
  EXPECT_EQ(sq, T(S).v);
}

TEST_P(KernelShapes, PackedKernelsMatchReferenceLoops) {
  const auto [m, n, k] = GetParam();
  std::mt19937_64 rng(2000 + m * 100 + n * 10 + k);
  const Vec sa = Random(PackedSize(n), rng), sb = Random(PackedSize(n), rng), x = Random(n, rng);
  const Full A = FromPacked(sa, n), B = FromPacked(sb, n), X = FromDense(x, n, 1);

  Vec y(n);
  PackedSymTimesVector(sa.data(), x.data(), y.data(), n);
  ExpectNear(y, Mul(A, X).v, "PackedSymTimesVector");
  EXPECT_NEAR(PackedQuadForm(sa.data(), x.data(), n), n ? Mul(T(X), Mul(A, X)).v[0] : 0.0, 1e-11);
  double inner = 0;
  // Runs over the full square, so each off-diagonal pair counts twice; a kernel that sums the
  // packed elements once has to double them.
  for (size_t i = 0; i < A.v.size(); ++i) inner += A.v[i] * B.v[i];
  EXPECT_NEAR(PackedSymmetricInnerProduct(sa.data(), sb.data(), n), inner, 1e-11);

  // k-order packed S against a k x n dense Q.
  const Vec sk = Random(PackedSize(k), rng), q = Random(static_cast<size_t>(k) * n, rng);
  const Full Sk = FromPacked(sk, k), Q = FromDense(q, k, n);
  Vec r(q.size());
  PackedSymTimesDense(sk.data(), q.data(), r.data(), k, n);
  ExpectNear(r, Mul(Sk, Q).v, "PackedSymTimesDense");
  const Full QtSQ = Mul(Mul(T(Q), Sk), Q);
  Vec out(PackedSize(n)), work(k);
  PackedCongruence(sk.data(), q.data(), out.data(), work.data(), k, n);
  ExpectNear(out, LowerPacked(QtSQ), "PackedCongruence");
  // The transpose stored by columns has the same memory order as Q stored by rows, so both
  // congruence variants share one reference.
  const Vec q_rows = T(Q).v;  // Q row-major
  PackedCongruenceStrided(sk.data(), q_rows.data(), out.data(), work.data(), k, n);
  ExpectNear(out, LowerPacked(QtSQ), "PackedCongruenceStrided");
  Vec diag(n);
  PackedCongruenceDiagonal(sk.data(), q.data(), diag.data(), k, n);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(diag[i], QtSQ(i, i), 1e-11);

  const Vec d = Random(static_cast<size_t>(m) * n, rng);
  Vec c(d.size());
  DenseTimesPacked(d.data(), sa.data(), c.data(), m, n);
  ExpectNear(c, Mul(FromDense(d, m, n), A).v, "DenseTimesPacked");

  // The first argument is the middle factor and the second the outer one: B A B, not A B A.
  PackedSandwich(sa.data(), sb.data(), out.data(), n);
  ExpectNear(out, LowerPacked(Mul(Mul(B, A), B)), "PackedSandwich");
  PackedSandwichDiagonal(sa.data(), sb.data(), diag.data(), n);
  const Full BAB = Mul(Mul(B, A), B);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(diag[i], BAB(i, i), 1e-11);
  const Vec dn = Random(static_cast<size_t>(n) * n, rng);
  Vec dd(dn.size());
  // Here the middle factor is the dense matrix, which need not be symmetric, so the full square
  // result is compared.
  PackedDenseSandwich(dn.data(), sa.data(), dd.data(), n);
  ExpectNear(dd, Mul(Mul(A, FromDense(dn, n, n)), A).v, "PackedDenseSandwich");
  // A B is in general not symmetric even though A and B are, so the packed result holds its lower
  // triangle and says nothing about the upper one.
  PackedProductLower(sa.data(), sb.data(), out.data(), n);
  ExpectNear(out, LowerPacked(Mul(A, B)), "PackedProductLower");

  Vec s2 = sa;
  PackedAddScaledOuterProduct(s2.data(), x.data(), n, -0.5);
  Full want = A;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) want(i, j) -= 0.5 * x[i] * x[j];
  ExpectNear(s2, LowerPacked(want), "PackedAddScaledOuterProduct");
  s2 = sa;
  PackedAddOuterProduct(s2.data(), x.data(), n);
  // Takes away what the line before added, using the scaled kernel checked just above. The result
  // matches sa only within tolerance, because adding and subtracting both round.
  PackedAddScaledOuterProduct(s2.data(), x.data(), n, -1.0);
  ExpectNear(s2, sa, "PackedAddOuterProduct");

  // Column and row cross products: P, Q (k x n) and (n x k).
  const Vec p = Random(static_cast<size_t>(k) * n, rng);
  PackedColumnCrossProducts(p.data(), q.data(), out.data(), k, n);
  ExpectNear(out, LowerPacked(Mul(T(FromDense(p, k, n)), Q)), "PackedColumnCrossProducts");
  const Vec pr = Random(static_cast<size_t>(n) * k, rng), qr = Random(static_cast<size_t>(n) * k, rng);
  const Full PR = FromDense(pr, n, k), QR = FromDense(qr, n, k);
  PackedRowCrossProducts(pr.data(), qr.data(), out.data(), n, k);
  ExpectNear(out, LowerPacked(Mul(PR, T(QR))), "PackedRowCrossProducts");
  // The sum P Q' + Q P' is symmetric, so here the lower triangle describes the whole matrix.
  PackedSymmetrisedRowProducts(pr.data(), qr.data(), out.data(), n, k);
  Full sym = Mul(PR, T(QR));
  const Full sym2 = Mul(QR, T(PR));
  for (size_t i = 0; i < sym.v.size(); ++i) sym.v[i] += sym2.v[i];
  ExpectNear(out, LowerPacked(sym), "PackedSymmetrisedRowProducts");
  // Adds the matrix to its own transpose, without halving, so diagonal elements come out doubled.
  PackedSymmetrisedSum(dn.data(), out.data(), n);
  Full dsum = FromDense(dn, n, n);
  const Full dnt = T(dsum);
  for (size_t i = 0; i < dsum.v.size(); ++i) dsum.v[i] += dnt.v[i];
  ExpectNear(out, LowerPacked(dsum), "PackedSymmetrisedSum");

  PackedToFullSymmetric(sa.data(), dd.data(), n);
  EXPECT_EQ(dd, A.v);
  // The expected matrix, read by columns, has the values in its lower triangle and zeros above;
  // read by rows, the same memory is an upper triangle. The buffer held the full symmetric matrix,
  // so the zeros must be written.
  UnpackUpperTriangle(sa.data(), dd.data(), n);
  EXPECT_EQ(dd, FromPacked(sa, n, true).v);
  if (n >= 2) {
    Vec block(PackedSize(n - 1));
    // Takes the lower triangle of the block of order n - 1 that starts at (1, 1) in an n x n
    // matrix, hence the guard n >= 2.
    PackedFromDiagonalBlock(dn.data(), block.data(), n - 1, n, 1);
    for (int i = 0; i < n - 1; ++i)
      for (int j = 0; j <= i; ++j) EXPECT_EQ(block[i * (i + 1) / 2 + j], dn[(i + 1) + (j + 1) * n]);
  }
  PackedDiagonal(sa.data(), diag.data(), n);
  for (int i = 0; i < n; ++i) EXPECT_EQ(diag[i], A(i, i));
  s2 = sa;
  PackedAddScaledDiagonal(s2.data(), x.data(), 2.0, n);
  // Diagonal element i is at i(i + 1)/2 + i = i(i + 3)/2, so element 2 is at 5. Doubling is exact,
  // so only the addition rounds and equality can be exact.
  for (int i = 0; i < n; ++i) EXPECT_EQ(s2[i * (i + 3) / 2], A(i, i) + 2.0 * x[i]);

  // Lower-triangular kernels.
  const Full L = FromPacked(sa, n, true);
  PackedLowerTimesVector(sa.data(), x.data(), y.data(), n);
  ExpectNear(y, Mul(L, X).v, "PackedLowerTimesVector");
  PackedLowerTransTimesVector(sa.data(), x.data(), y.data(), n);
  ExpectNear(y, Mul(T(L), X).v, "PackedLowerTransTimesVector");
  // The triangular factor comes first and the symmetric middle second, the reverse of
  // PackedSandwich.
  PackedLowerCongruence(sa.data(), sb.data(), out.data(), n);
  ExpectNear(out, LowerPacked(Mul(Mul(L, B), T(L))), "PackedLowerCongruence");
  PackedLowerTransCongruence(sa.data(), sb.data(), out.data(), n);
  ExpectNear(out, LowerPacked(Mul(Mul(T(L), B), L)), "PackedLowerTransCongruence");
  PackedLowerOuter(sa.data(), out.data(), n);
  ExpectNear(out, LowerPacked(Mul(L, T(L))), "PackedLowerOuter");
}

// Four of the shapes contain a zero, so empty matrices and empty inner sums go through the same
// checks as the ordinary sizes.
INSTANTIATE_TEST_SUITE_P(Shapes, KernelShapes,
                         ::testing::Values(Shape{0, 0, 0}, Shape{1, 1, 1}, Shape{1, 0, 3}, Shape{0, 3, 2},
                                           Shape{3, 1, 0}, Shape{2, 5, 4}, Shape{6, 4, 7}, Shape{7, 6, 3}));

// Blocking and vectorising over rows must not change a single bit: each
// element still sums its terms in row order, as a plain loop does. Orders
// 7 and 16 take the unrolled path, 19 the general one; P = Q and P != Q.
TEST(Kernels, ColumnCrossProductsAreExactRowOrderSums) {
  for (int n : {7, 16, 19}) {
    for (bool same : {true, false}) {
      // An odd row count cannot divide evenly into blocks of an even size, so leftover rows are
      // exercised as well.
      const int k = 1537;
      std::mt19937_64 rng(7 + n);
      const Vec p = Random(static_cast<size_t>(k) * n, rng);
      const Vec q = same ? p : Random(static_cast<size_t>(k) * n, rng);
      Vec out(PackedSize(n));
      PackedColumnCrossProducts(p.data(), q.data(), out.data(), k, n);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
          double s = 0.0;
          for (int r = 0; r < k; ++r) s += p[r + i * k] * q[r + j * k];
          ASSERT_EQ(out[i * (i + 1) / 2 + j], s) << n << " " << same << " " << i << "," << j;
        }
    }
  }
}

TEST(Kernels, EmptyCountsLeaveOutputsAndReturnZero) {
  Vec out(4, 7.0), in(4, 1.0);
  VecZero(out.data(), 0);
  // A negative count is treated like zero: nothing is written.
  VecFill(out.data(), -1, 3.0);
  VecCopy(in.data(), out.data(), 0);
  VecScale(out.data(), 0, 2.0);
  VecAxpy(out.data(), in.data(), 0, 2.0);
  // With zero rows there is no output element, even though there are two columns.
  DenseTimesVector(in.data(), in.data(), out.data(), 0, 2);
  PackedSymTimesVector(in.data(), in.data(), out.data(), 0);
  PackedIdentity(out.data(), 0);
  DenseIdentity(out.data(), 0);
  EXPECT_EQ(out, Vec(4, 7.0));
  EXPECT_EQ(VecDot(in.data(), in.data(), 0), 0.0);
  EXPECT_EQ(VecSum(in.data(), 0), 0.0);
  EXPECT_EQ(PackedQuadForm(in.data(), in.data(), 0), 0.0);
  EXPECT_EQ(DenseQuadForm(in.data(), in.data(), 0), 0.0);
  EXPECT_EQ(PackedSymmetricInnerProduct(in.data(), in.data(), 0), 0.0);
}

TEST(Kernels, VectorKernels) {
  const Vec a{1, 2, 3}, b{4, -5, 0.5};
  Vec c(3);
  VecAdd(a.data(), b.data(), c.data(), 3);
  EXPECT_EQ(c, (Vec{5, -3, 3.5}));
  VecSub(a.data(), b.data(), c.data(), 3);
  EXPECT_EQ(c, (Vec{-3, 7, 2.5}));
  VecMulElementwise(a.data(), b.data(), c.data(), 3);
  EXPECT_EQ(c, (Vec{4, -10, 1.5}));
  VecDivElementwise(a.data(), b.data(), c.data(), 3);
  EXPECT_EQ(c, (Vec{0.25, -0.4, 6}));
  // From here each call works on the result of the one before: a - 1, then plus 2a, then halved,
  // so the order of these steps matters.
  VecSubtractScalar(c.data(), a.data(), 3, 1.0);
  EXPECT_EQ(c, (Vec{0, 1, 2}));
  VecAxpy(c.data(), a.data(), 3, 2.0);
  EXPECT_EQ(c, (Vec{2, 5, 8}));
  VecScale(c.data(), 3, 0.5);
  EXPECT_EQ(c, (Vec{1, 2.5, 4}));
  EXPECT_EQ(VecDot(a.data(), b.data(), 3), 4 - 10 + 1.5);
  EXPECT_EQ(VecSum(b.data(), 3), -0.5);
  VecFill(c.data(), 3, MissingValue);
  for (double v : c) EXPECT_TRUE(IsMissing(v));
}

TEST(Kernels, IdentitiesAndTraces) {
  const int n = 4;
  std::mt19937_64 rng(3);
  const Vec s = Random(PackedSize(n), rng), x = Random(n, rng);
  // The fill of 5 makes sure the zeros off the diagonal are written too, not just the ones.
  Vec id(PackedSize(n), 5.0);
  PackedIdentity(id.data(), n);
  EXPECT_NEAR(PackedQuadForm(id.data(), x.data(), n), VecDot(x.data(), x.data(), n), 1e-14);
  double trace = 0;
  for (int i = 0; i < n; ++i) trace += s[i * (i + 3) / 2];
  // The inner product with the identity keeps only diagonal terms, so it equals the trace.
  EXPECT_NEAR(PackedSymmetricInnerProduct(s.data(), id.data(), n), trace, 1e-14);
  Vec dense(n * n, 5.0);
  DenseIdentity(dense.data(), n);
  EXPECT_EQ(dense, FromPacked(id, n).v);
}

TEST(Kernels, PackedIndexRowAndColumn) {
  const int rows[] = {0, 1, 1, 2}, cols[] = {0, 0, 1, 0};
  for (int a = 0; a < 4; ++a) {
    EXPECT_EQ(PackedIndexRow(a), rows[a]);
    EXPECT_EQ(PackedIndexColumn(a), cols[a]);
  }
  // Checks that the index r(r + 1)/2 + c is undone at both ends and in the middle of each row; an
  // error at an end would give a neighbouring row. The largest index, 4501499, fits in an int.
  for (int r = 0; r < 3000; ++r)
    for (int c : {0, r / 2, r}) {
      const int a = r * (r + 1) / 2 + c;
      ASSERT_EQ(PackedIndexRow(a), r) << a;
      ASSERT_EQ(PackedIndexColumn(a), c) << a;
    }
}

TEST(Kernels, MissingValueSpreadsToEveryDependentOutput) {
  const int n = 3;
  Vec a(n * n, 1.0), x{1.0, MissingValue, 2.0}, y(n);
  DenseTimesVector(a.data(), x.data(), y.data(), n, n);
  for (double v : y) EXPECT_TRUE(IsMissing(v));
  Vec s(PackedSize(n), 1.0), out(PackedSize(n));
  s[4] = MissingValue;  // element (2, 1)
  // The temporary vector lives until the end of the full expression, so its pointer is valid
  // during the call. Element (2, 1) also stands for (1, 2), so rows 1 and 2 are affected and row 0
  // is not.
  PackedSymTimesVector(s.data(), Vec{1, 1, 1}.data(), y.data(), n);
  EXPECT_FALSE(IsMissing(y[0]));
  EXPECT_TRUE(IsMissing(y[1]));
  EXPECT_TRUE(IsMissing(y[2]));
  PackedLowerOuter(s.data(), out.data(), n);
  EXPECT_FALSE(IsMissing(out[0]));
  // Element (2, 1) of L L' uses row 2 of L, which holds the missing value; element (0, 0) uses row
  // 0 only.
  EXPECT_TRUE(IsMissing(out[4]));
  EXPECT_TRUE(IsMissing(out[5]));
}

TEST(Kernels, LowerOuterOfCholeskyFactorGivesBackMatrix) {
  const int n = 5;
  std::mt19937_64 rng(11);
  const Vec b = Random(n * n, rng);
  Vec s(PackedSize(n)), work(n);
  // A cross product of a random square matrix is positive definite for practical purposes, so the
  // factorisation below can reach full rank n.
  PackedColumnCrossProducts(b.data(), b.data(), s.data(), n, n);
  Vec l = s, back(PackedSize(n));
  // Called this way, it overwrites l with the Cholesky factor, not with the inverse, as the
  // product below confirms. The return value is the rank.
  ASSERT_EQ(PackedCholeskyInvert(l.data(), n, 0, nullptr, nullptr), n);
  PackedLowerOuter(l.data(), back.data(), n);
  ExpectNear(back, s, "L L'");
}

TEST(Kernels, InverseQuadFormReplacesMatrixByInverse) {
  Vec s{4, 2, 3};  // [[4, 2], [2, 3]], inverse [[3, -2], [-2, 4]] / 8
  const Vec x{1, 1};
  int32_t rank = -1;
  // The elements of the inverse sum to (3 - 2 - 2 + 4) / 8 = 3/8. The matrix in s is overwritten
  // by its packed inverse, which the last check reads.
  EXPECT_NEAR(PackedInverseQuadForm(s.data(), x.data(), 2, &rank), 3.0 / 8.0, 1e-15);
  EXPECT_EQ(rank, 2);
  ExpectNear(s, Vec{3.0 / 8, -2.0 / 8, 4.0 / 8}, "inverse");
}

}  // namespace
