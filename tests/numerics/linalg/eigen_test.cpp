// Symmetric and general eigen decompositions against R 4.2 reference values.
#include "numerics/linalg/eigen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "core/base/missing.h"
#include "numerics/linalg/dense.h"
#include "tests/numerics/reference_data.h"

namespace {

using Vec = std::vector<double>;
using Cx = std::complex<double>;

struct SymResult {
  Vec z, d;
  int32_t status;
};
SymResult SymEigen(const Vec& packed, int n) {
  SymResult r{Vec(n * n), Vec(n), 0};
  Vec e(n);
  SymTridiagonalize(packed.data(), n, r.z.data(), r.d.data(), e.data());
  r.status = SymTridiagQlEigen(n, r.z.data(), r.d.data(), e.data());
  return r;
}

struct GenResult {
  std::vector<Cx> values;
  std::vector<std::vector<Cx>> vectors;
  int32_t status;
};
GenResult GenEigen(Vec ar, Vec ai, int n) {
  Vec ortr(n), orti(n), wr(n), wi(n), zr(n * n), zi(n * n);
  ComplexHessenbergReduce(n, ar.data(), ai.data(), ortr.data(), orti.data());
  GenResult g;
  g.status = ComplexHessenbergQrEigen(n, ortr.data(), orti.data(), ar.data(), ai.data(), wr.data(), wi.data(),
                                      zr.data(), zi.data());
  for (int j = 0; j < n; ++j) {
    g.values.emplace_back(wr[j], wi[j]);
    std::vector<Cx> v;
    for (int i = 0; i < n; ++i) v.emplace_back(zr[i + j * n], zi[i + j * n]);
    g.vectors.push_back(v);
  }
  return g;
}

Vec PackedOf(const ReferenceMatrix& m) {
  Vec s;
  for (int i = 0; i < m.rows; ++i)
    for (int j = 0; j <= i; ++j) s.push_back(m(i, j));
  return s;
}

TEST(EigenSymmetric, MatchesReferenceInDecreasingOrder) {
  const ReferenceMatrix& a = Ref("eigsym_a");
  const int n = a.rows;
  const SymResult r = SymEigen(PackedOf(a), n);
  ASSERT_EQ(r.status, 0);
  const ReferenceMatrix& values = Ref("eigsym_values");
  const ReferenceMatrix& vectors = Ref("eigsym_vectors");
  double scale = std::fabs(values.v[0]) + std::fabs(values.v[n - 1]);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(r.d[i], values.v[i], 1e-12 * scale) << i;
  for (int j = 0; j < n; ++j) {
    double dot = 0;
    for (int i = 0; i < n; ++i) dot += r.z[i + j * n] * vectors(i, j);
    const double sign = dot < 0 ? -1 : 1;
    for (int i = 0; i < n; ++i) EXPECT_NEAR(sign * r.z[i + j * n], vectors(i, j), 1e-10) << i << "," << j;
  }
  // Z diag(d) Z' = A and Z'Z = I
  double amax = 0;
  for (double x : a.v) amax = std::max(amax, std::fabs(x));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0, o = 0;
      for (int k = 0; k < n; ++k) {
        s += r.z[i + k * n] * r.d[k] * r.z[j + k * n];
        o += r.z[k + i * n] * r.z[k + j * n];
      }
      EXPECT_NEAR(s, a(i, j), 1e-12 * amax);
      EXPECT_NEAR(o, i == j ? 1.0 : 0.0, 1e-13);
    }
}

TEST(EigenSymmetric, DiagonalMatrixSortsWithStableTies) {
  const Vec s{2, 0, 5, 0, 0, 5, 0, 0, 0, 1};  // diag(2, 5, 5, 1)
  const SymResult r = SymEigen(s, 4);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.d, (Vec{5, 5, 2, 1}));
  const int source[] = {1, 2, 0, 3};  // equal values keep their order
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.z[i + j * 4], i == source[j] ? 1.0 : 0.0) << i << "," << j;
}

TEST(EigenSymmetric, OneByOneAndEmpty) {
  const SymResult r = SymEigen(Vec{-3.5}, 1);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.d, Vec{-3.5});
  EXPECT_EQ(r.z, Vec{1.0});
  EXPECT_EQ(SymTridiagQlEigen(0, nullptr, nullptr, nullptr), 0);
}

TEST(EigenSymmetric, NonConvergenceReturnsIndex) {
  // A missing value never passes the negligibility test.
  const Vec s{1, 2, MissingValue, 0.5, 1, 3};
  EXPECT_EQ(SymEigen(s, 3).status, 1);
}

// R orders by decreasing modulus; ours come in the order found, so both sides
// are matched by value.
void ExpectSameEigenvalues(std::vector<Cx> got, std::vector<Cx> want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (const Cx& w : want) {
    auto best = std::min_element(got.begin(), got.end(),
                                 [&](const Cx& a, const Cx& b) { return std::abs(a - w) < std::abs(b - w); });
    EXPECT_LT(std::abs(*best - w), tol) << w;
    got.erase(best);
  }
}

// |A z - lambda z| small against |A| |z| for every pair.
void ExpectEigenPairs(const Vec& ar, const Vec& ai, int n, const GenResult& g, double tol) {
  double anorm = 0;
  for (int i = 0; i < n * n; ++i) anorm = std::max(anorm, std::abs(Cx(ar[i], ai[i])));
  for (int j = 0; j < n; ++j) {
    double znorm = 0, res = 0;
    for (int i = 0; i < n; ++i) {
      Cx s = 0;
      for (int k = 0; k < n; ++k) s += Cx(ar[i + k * n], ai[i + k * n]) * g.vectors[j][k];
      res = std::max(res, std::abs(s - g.values[j] * g.vectors[j][i]));
      znorm = std::max(znorm, std::abs(g.vectors[j][i]));
    }
    EXPECT_GT(znorm, 0.0);
    EXPECT_LT(res, tol * anorm * znorm * n) << "pair " << j;
  }
}

TEST(EigenGeneral, RealMatrixMatchesReference) {
  const ReferenceMatrix& a = Ref("eiggen_a");
  const int n = a.rows;
  const Vec ai(n * n, 0.0);
  const GenResult g = GenEigen(a.v, ai, n);
  ASSERT_EQ(g.status, 0);
  std::vector<Cx> want;
  for (int i = 0; i < n; ++i) want.emplace_back(Ref("eiggen_values_re").v[i], Ref("eiggen_values_im").v[i]);
  ExpectSameEigenvalues(g.values, want, 1e-12);
  ExpectEigenPairs(a.v, ai, n, g, 1e-12);
  // Eigenvectors agree with R's up to a complex scale factor.
  for (int j = 0; j < n; ++j) {
    int match = 0;
    for (int k = 1; k < n; ++k)
      if (std::abs(g.values[k] - want[j]) < std::abs(g.values[match] - want[j])) match = k;
    Cx dot = 0;
    double ng = 0, nr = 0;
    for (int i = 0; i < n; ++i) {
      const Cx r(Ref("eiggen_vectors_re")(i, j), Ref("eiggen_vectors_im")(i, j));
      dot += std::conj(r) * g.vectors[match][i];
      ng += std::norm(g.vectors[match][i]);
      nr += std::norm(r);
    }
    EXPECT_NEAR(std::abs(dot) / std::sqrt(ng * nr), 1.0, 1e-12) << j;
  }
}

TEST(EigenGeneral, ComplexMatrixMatchesReference) {
  const Vec ar = Ref("eigcx_a_re").v, ai = Ref("eigcx_a_im").v;
  const int n = Ref("eigcx_a_re").rows;
  const GenResult g = GenEigen(ar, ai, n);
  ASSERT_EQ(g.status, 0);
  std::vector<Cx> want;
  for (int i = 0; i < n; ++i) want.emplace_back(Ref("eigcx_values_re").v[i], Ref("eigcx_values_im").v[i]);
  ExpectSameEigenvalues(g.values, want, 1e-12);
  ExpectEigenPairs(ar, ai, n, g, 1e-12);
}

TEST(EigenGeneral, RotationGivesConjugatePair) {
  const double t = 0.7, c = std::cos(t), s = std::sin(t);
  const Vec ar{c, s, -s, c}, ai(4, 0.0);
  const GenResult g = GenEigen(ar, ai, 2);
  ASSERT_EQ(g.status, 0);
  ExpectSameEigenvalues(g.values, {Cx(c, s), Cx(c, -s)}, 1e-14);
  ExpectEigenPairs(ar, ai, 2, g, 1e-14);
}

TEST(EigenGeneral, OneByOneAndRepeatedValues) {
  GenResult g = GenEigen(Vec{4.0}, Vec{-1.0}, 1);
  EXPECT_EQ(g.status, 0);
  EXPECT_EQ(g.values[0], Cx(4, -1));
  EXPECT_EQ(g.vectors[0][0], Cx(1, 0));
  // Identity times 2: repeated eigenvalue, vectors stay the unit vectors.
  const Vec ar{2, 0, 0, 0, 2, 0, 0, 0, 2}, ai(9, 0.0);
  g = GenEigen(ar, ai, 3);
  EXPECT_EQ(g.status, 0);
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(g.values[j], Cx(2, 0));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g.vectors[j][i], Cx(i == j ? 1 : 0, 0));
  }
  // Upper triangular with distinct values.
  const Vec tr{1, 0, 0, 2, 3, 0, 4, 5, 6};
  g = GenEigen(tr, ai, 3);
  EXPECT_EQ(g.status, 0);
  ExpectSameEigenvalues(g.values, {1, 3, 6}, 1e-13);
  ExpectEigenPairs(tr, ai, 3, g, 1e-14);
}

TEST(EigenGeneral, NonConvergenceReturnsIndex) {
  const Vec ar{1, 2, 3, MissingValue}, ai(4, 0.0);
  EXPECT_NE(GenEigen(ar, ai, 2).status, 0);
}

TEST(EigenHelpers, HypotDivideSqrt) {
  EXPECT_NEAR(SafeHypot(3, -4), 5.0, 1e-15);
  EXPECT_EQ(SafeHypot(0, -2), 2.0);
  EXPECT_NEAR(SafeHypot(1e300, 1e300), 1e300 * std::sqrt(2.0), 1e285);
  EXPECT_TRUE(std::isnan(SafeHypot(std::nan(""), 1.0)));  // returns, does not loop
  double cr = 9, ci = 9;
  ComplexDivide(1, 2, 3, -4, &cr, &ci);  // (1 + 2i) / (3 - 4i) = (-5 + 10i) / 25
  EXPECT_NEAR(cr, -0.2, 1e-15);
  EXPECT_NEAR(ci, 0.4, 1e-15);
  cr = ci = 9;
  ComplexDivide(1, 2, 0, 0, &cr, &ci);
  EXPECT_EQ(cr, 9.0);
  EXPECT_EQ(ci, 9.0);
  const Cx cases[] = {{4, 0}, {-4, 0}, {0, 2}, {0, -2}, {3, 4}, {-3, 4}, {-3, -4}, {0, 0}};
  for (const Cx& x : cases) {
    double yr, yi;
    ComplexSqrt(x.real(), x.imag(), &yr, &yi);
    const Cx want = std::sqrt(x);
    EXPECT_NEAR(yr, want.real(), 1e-15) << x;
    EXPECT_NEAR(yi, want.imag(), 1e-15) << x;
  }
}

}  // namespace
