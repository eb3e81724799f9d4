// Symmetric and general eigen decompositions against R 4.2 reference values.
#include "numerics/linalg/eigen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

#include "core/base/missing.h"
#include "numerics/linalg/dense.h"
#include "tests/numerics/reference_data.h"

namespace {

using Vec = std::vector<double>;
using Cx = std::complex<double>;

// Column j of z, stored by columns, is the eigenvector for d[j]. A nonzero status means that the
// iteration gave up, and the other members are then not a finished decomposition.
struct SymResult {
  Vec z, d;
  int32_t status;
};
// Works in two stages that share z, d and e. The first reduces the matrix to tridiagonal form,
// leaving the diagonal in d, the off-diagonal in e and the transformation in z; the second
// iterates on these in place until d holds eigenvalues and z eigenvectors.
SymResult SymEigen(const Vec& packed, int n) {
  SymResult r{Vec(n * n), Vec(n), 0};
  Vec e(n);
  SymTridiagonalize(packed.data(), n, r.z.data(), r.d.data(), e.data());
  r.status = SymTridiagQlEigen(n, r.z.data(), r.d.data(), e.data());
  return r;
}

// vectors[j] belongs to values[j]. Values come in the order found and vectors have no agreed
// scale, so the tests compare both without relying on either.
struct GenResult {
  std::vector<Cx> values;
  std::vector<std::vector<Cx>> vectors;
  int32_t status;
};
// Takes the matrix by value because both stages get its buffers as writable. The QR stage needs
// the reduced matrix together with ortr and orti just as the reduction left them. Results are
// copied out whatever the status, so callers check it first.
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
  // The values are in decreasing order, so the largest modulus is at one of the ends and this sum
  // bounds it.
  double scale = std::fabs(values.v[0]) + std::fabs(values.v[n - 1]);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(r.d[i], values.v[i], 1e-12 * scale) << i;
  for (int j = 0; j < n; ++j) {
    // An eigenvector is determined only up to its sign, so the computed one is flipped to point
    // the same way as the reference. This is enough only while the eigenvalues are distinct.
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
  // The diagonal sits at packed positions 0, 2, 5 and 9.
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
  // With n = 0 no element is read, so null pointers are accepted.
  EXPECT_EQ(SymTridiagQlEigen(0, nullptr, nullptr, nullptr), 0);
}

TEST(EigenSymmetric, NonConvergenceReturnsIndex) {
  // A missing value never passes the negligibility test.
  const Vec s{1, 2, MissingValue, 0.5, 1, 3};
  // The status is one-based: 1 means that the iteration got stuck on the first eigenvalue.
  EXPECT_EQ(SymEigen(s, 3).status, 1);
}

// The textbook loops (tred2 on a row-major array, tql2 after the transpose),
// kept here as the oracle: the decomposition reorders their memory walk but
// must give their results bit for bit, with and without eigenvectors.
int32_t TextbookSymEigen(const Vec& S, int32_t n, Vec& Z, Vec& d) {
  Z.assign(static_cast<size_t>(n) * n, 0.0);
  d.assign(n, 0.0);
  Vec e(n, 0.0);
  double* const A = Z.data();
  // Views the buffer by rows during the reduction. The later view z reads the same memory by
  // columns, which is why the array is transposed between the two stages.
  auto a = [A, n](int64_t i, int64_t j) -> double& { return A[i * n + j]; };
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j <= i; ++j) a(i, j) = S[static_cast<size_t>(i) * (i + 1) / 2 + j];
  // Works from the last row upwards. Each step applies a Householder reflection that clears row i
  // to the left of its subdiagonal element.
  for (int32_t i = n - 1; i > 0; --i) {
    const int32_t l = i - 1;
    double h = 0.0, scale = 0.0;
    if (l > 0) {
      for (int32_t k = 0; k < i; ++k) scale += std::fabs(a(i, k));
      // The row is already zero there, so no reflection is needed. h stays 0, and the accumulation
      // below takes that as the sign to skip this step.
      if (scale == 0.0) {
        e[i] = a(i, l);
      } else {
        // Dividing by the sum of absolute values keeps the squares from overflowing or
        // underflowing; e[i] is scaled back below.
        for (int32_t k = 0; k < i; ++k) {
          a(i, k) /= scale;
          h += a(i, k) * a(i, k);
        }
        double f = a(i, l);
        // g takes the sign opposite to f so that f - g does not cancel. For a row (4, 3), ignoring
        // scale, h = 25, f = 3 and g = -5, so f - g = 8 and h becomes 25 + 15 = 40, half the
        // squared length of (4, 8).
        double g = f >= 0.0 ? -std::sqrt(h) : std::sqrt(h);
        e[i] = scale * g;
        h -= f * g;
        a(i, l) = f - g;
        f = 0.0;
        for (int32_t j = 0; j < i; ++j) {
          // Keeps the vector divided by h in column i, where the accumulation of transformations
          // picks it up later.
          a(j, i) = a(i, j) / h;
          g = 0.0;
          // Only the lower triangle is kept up to date, so the product reads row j up to the
          // diagonal and column j below it.
          for (int32_t k = 0; k <= j; ++k) g += a(j, k) * a(i, k);
          for (int32_t k = j + 1; k < i; ++k) g += a(k, j) * a(i, k);
          e[j] = g / h;
          f += e[j] * a(i, j);
        }
        const double hh = f / (h + h);
        for (int32_t j = 0; j < i; ++j) {
          f = a(i, j);
          // e[j] must be updated before the inner loop, which uses e[k] up to and including k = j.
          e[j] = g = e[j] - hh * f;
          for (int32_t k = 0; k <= j; ++k) a(j, k) -= (f * e[k] + g * a(i, k));
        }
      }
    } else {
      e[i] = a(i, l);
    }
    d[i] = h;
  }
  if (n > 0) d[0] = e[0] = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    // At this point d[i] still holds h from the reduction, and zero means there is no reflection
    // to apply. The diagonal element replaces it right after.
    if (d[i] != 0.0)
      for (int32_t j = 0; j < i; ++j) {
        double g = 0.0;
        for (int32_t k = 0; k < i; ++k) g += a(i, k) * a(k, j);
        for (int32_t k = 0; k < i; ++k) a(k, j) -= g * a(k, i);
      }
    d[i] = a(i, i);
    a(i, i) = 1.0;
    // Resets row and column i to those of the identity, ready for the next, larger reflection.
    for (int32_t j = 0; j < i; ++j) a(j, i) = a(i, j) = 0.0;
  }
  // Shifts the off-diagonal so that e[i] couples rows i and i + 1, as the iteration below expects.
  for (int32_t i = 1; i < n; ++i) e[i - 1] = e[i];
  if (n > 0) e[n - 1] = 0.0;
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = j + 1; i < n; ++i) std::swap(a(i, j), a(j, i));
  auto z = [A, n](int64_t r, int64_t c) -> double& { return A[r + c * n]; };
  for (int32_t l = 0; l < n; ++l) {
    int32_t iter = 0;
    for (;;) {
      int32_t m = l;
      // Finds the first negligible off-diagonal element from l on, which splits the matrix; if
      // there is none, m ends at n - 1. A missing value makes the comparison false, so no split is
      // found there.
      for (; m < n - 1; ++m)
        if (std::fabs(e[m]) <= (std::fabs(d[m]) + std::fabs(d[m + 1])) * 1e-12) break;
      if (m == l) break;
      // The count restarts for each eigenvalue. For n = 3 the limit is 90, and reaching it returns
      // the one-based index l + 1.
      if (++iter >= 30 * n) return l + 1;
      const double t = (d[l + 1] - d[l]) / (2.0 * e[l]);
      double r = std::sqrt(t * t + 1.0);
      // The root gets the sign of t, so the denominator is at least 1 in size and cannot cancel.
      double g = d[m] - d[l] + e[l] / (t + (t >= 0.0 ? std::fabs(r) : -std::fabs(r)));
      double s = 1.0, c = 1.0, p = 0.0;
      bool deflated = false;
      for (int32_t i = m - 1; i >= l; --i) {
        const double f = s * e[i], b = c * e[i];
        // Both rotation inputs are zero, so the ratio would be 0/0. The pending shift is taken off
        // and the search for a split starts again.
        if (f == 0.0 && g == 0.0) {
          d[i + 1] -= p;
          e[m] = 0.0;
          deflated = true;
          break;
        }
        // Dividing the smaller by the larger keeps the ratio at most 1 in size, so its square
        // cannot overflow.
        if (std::fabs(f) >= std::fabs(g)) {
          c = g / f;
          r = std::sqrt(c * c + 1.0);
          e[i + 1] = f * r;
          s = 1.0 / r;
          c *= s;
        } else {
          s = f / g;
          r = std::sqrt(s * s + 1.0);
          e[i + 1] = g * r;
          c = 1.0 / r;
          s *= c;
        }
        g = d[i + 1] - p;
        r = (d[i] - g) * s + 2.0 * c * b;
        p = s * r;
        d[i + 1] = g + p;
        g = c * r - b;
        for (int32_t k = 0; k < n; ++k) {
          const double fz = z(k, i + 1);
          z(k, i + 1) = s * z(k, i) + c * fz;
          z(k, i) = c * z(k, i) - s * fz;
        }
      }
      // The closing updates belong to a completed sweep and must not follow an early exit.
      if (deflated) continue;
      d[l] -= p;
      e[l] = g;
      e[m] = 0.0;
    }
  }
  // Selection sort into decreasing order. The strict comparison takes the first of equal values:
  // (2, 5, 5, 1) gives the original positions 1, 2, 0, 3.
  for (int32_t k = 0; k < n; ++k) {
    int32_t best = k;
    for (int32_t j = k + 1; j < n; ++j)
      if (d[j] > d[best]) best = j;
    if (best != k) {
      std::swap(d[k], d[best]);
      for (int32_t r = 0; r < n; ++r) std::swap(z(r, k), z(r, best));
    }
  }
  return 0;
}

bool SameBits(const Vec& a, const Vec& b) {
  // Comparing bytes tells 0.0 from -0.0 and lets identical NaN patterns match, which == on doubles
  // would not do.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

TEST(EigenSymmetric, SameBitsAsTheTextbookLoops) {
  // Sizes around the row blocks and column panels; dense, partly zero rows
  // (skipped steps), ties, a rank-one matrix and a missing value.
  std::mt19937_64 gen(7);
  std::normal_distribution<double> normal;
  for (int32_t n : {1, 2, 3, 4, 5, 8, 9, 15, 16, 17, 33, 47}) {
    for (int kind = 0; kind < 5; ++kind) {
      Vec s;
      for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j <= i; ++j) {
          // Drawn for each element even where the kind does not use it, so one kind's formula does
          // not shift the random data of the others.
          const double x = normal(gen);
          s.push_back(kind == 0   ? x
                      : kind == 1 ? (j < i / 2 ? 0.0 : x)
                      : kind == 2 ? (i == j ? double(i % 3) : 0.0)
                      : kind == 3 ? 1.0
                                  : std::sin(double((i + 1) * (j + 1) + i + j + 2)));
        }
      // Position 7 is element (3, 1), as 3 * 4 / 2 + 1 = 7.
      if (kind == 4 && n > 5) s[7] = MissingValue;
      Vec want_z, want_d;
      const int32_t want = TextbookSymEigen(s, n, want_z, want_d);
      const SymResult r = SymEigen(s, n);
      Vec d(n), e(n);
      // A null z asks for eigenvalues only; status and values must still agree bit for bit with
      // the full run.
      SymTridiagonalize(s.data(), n, nullptr, d.data(), e.data());
      const int32_t values_only = SymTridiagQlEigen(n, nullptr, d.data(), e.data());
      EXPECT_EQ(r.status, want) << n << " " << kind;
      EXPECT_EQ(values_only, want) << n << " " << kind;
      EXPECT_TRUE(SameBits(r.d, want_d)) << n << " " << kind;
      EXPECT_TRUE(SameBits(r.z, want_z)) << n << " " << kind;
      EXPECT_TRUE(SameBits(d, want_d)) << n << " " << kind;
    }
  }
}

// R orders by decreasing modulus; ours come in the order found, so both sides
// are matched by value.
void ExpectSameEigenvalues(std::vector<Cx> got, std::vector<Cx> want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (const Cx& w : want) {
    auto best = std::min_element(got.begin(), got.end(),
                                 [&](const Cx& a, const Cx& b) { return std::abs(a - w) < std::abs(b - w); });
    EXPECT_LT(std::abs(*best - w), tol) << w;
    // A matched value is removed, so a repeated eigenvalue has to be found as many times as it is
    // expected.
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
    // A zero vector would pass the residual check for whatever eigenvalue, so it is ruled out
    // here.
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
    // By the Cauchy-Schwarz inequality this ratio is 1 only when the two vectors are parallel,
    // whatever their complex scale factors.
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
  // Stored by columns, the matrix is [[c, -s], [s, c]], with eigenvalues c + is and c - is.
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
  // Squaring 1e300 would overflow to infinity, so a plain square root of the sum of squares fails
  // here. The tolerance is about 1e-15 relative to the result.
  EXPECT_NEAR(SafeHypot(1e300, 1e300), 1e300 * std::sqrt(2.0), 1e285);
  EXPECT_TRUE(std::isnan(SafeHypot(std::nan(""), 1.0)));  // returns, does not loop
  double cr = 9, ci = 9;
  ComplexDivide(1, 2, 3, -4, &cr, &ci);  // (1 + 2i) / (3 - 4i) = (-5 + 10i) / 25
  EXPECT_NEAR(cr, -0.2, 1e-15);
  EXPECT_NEAR(ci, 0.4, 1e-15);
  cr = ci = 9;
  // Division by zero writes nothing, so the preset 9s must survive.
  ComplexDivide(1, 2, 0, 0, &cr, &ci);
  EXPECT_EQ(cr, 9.0);
  EXPECT_EQ(ci, 9.0);
  // Covers both axes, zero, and points on either side of the negative real axis, where the sign of
  // the imaginary part decides the root: -3 - 4i gives 1 - 2i.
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
