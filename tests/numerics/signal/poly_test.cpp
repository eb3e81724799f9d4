// Polynomial arithmetic and roots (against numpy.roots, data/poly_reference.txt),
// the Lyapunov solvers, the square QR decomposition and Gram-Schmidt.
#include "numerics/signal/poly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "numerics/linalg/dense.h"

#include "tests/numerics/message_capture.h"

namespace {
using Vec = std::vector<double>;

double Abs(Complex z) { return std::hypot(z.re, z.im); }

std::vector<Complex> Roots(const Vec& c) {
  std::vector<Complex> out(c.size() - 1);
  PolyComplexRoots(c.data(), static_cast<int32_t>(c.size()) - 1, out.data());
  return out;
}

// The arithmetic takes its results from the temporary pool.
class PolyArithmetic : public ::testing::Test {
 protected:
  void SetUp() override { MemInitialize(32768); }
  void TearDown() override { MemTerminate(); }
};

TEST_F(PolyArithmetic, SumsProductsAndValues) {
  const Vec a{1, 2, 3}, b{-1, 0.5};
  DensePolynomial s = PolyAdd(a.data(), 2, b.data(), 1, nullptr);
  ASSERT_EQ(s.degree, 2);
  EXPECT_EQ(Vec(s.coefficients, s.coefficients + 3), (Vec{0, 2.5, 3}));
  DensePolynomial d = PolySubtract(b.data(), 1, a.data(), 2, nullptr);
  ASSERT_EQ(d.degree, 2);
  EXPECT_EQ(Vec(d.coefficients, d.coefficients + 3), (Vec{-2, -1.5, -3}));
  DensePolynomial m = PolyMultiply(a.data(), 2, b.data(), 1, nullptr);
  ASSERT_EQ(m.degree, 3);
  EXPECT_EQ(Vec(m.coefficients, m.coefficients + 4), (Vec{-1, -1.5, -2, 1.5}));
  EXPECT_DOUBLE_EQ(PolyValue(m.coefficients, 3, 2.0), PolyValue(a.data(), 2, 2.0) * PolyValue(b.data(), 1, 2.0));
  EXPECT_EQ(PolyValue(a.data(), 2, 0.0), 1.0);
}

TEST_F(PolyArithmetic, ReuseMayBeAnOperand) {
  Vec buf{1, 1, 0};  // (1 + z), room for degree 2
  DensePolynomial p{buf.data(), 1};
  PolyMultiply(buf.data(), 1, buf.data(), 1, &p);
  EXPECT_EQ(p.degree, 2);
  EXPECT_EQ(buf, (Vec{1, 2, 1}));
}

TEST_F(PolyArithmetic, PowerSeriesQuotient) {
  const Vec one{1}, b{1, -0.5};
  DensePolynomial q = PolySeriesDivide(one.data(), 0, b.data(), 1, nullptr, 3);
  ASSERT_EQ(q.degree, 3);
  EXPECT_EQ(Vec(q.coefficients, q.coefficients + 4), (Vec{1, 0.5, 0.25, 0.125}));
  // k = 0 means nb - na.
  EXPECT_EQ(PolySeriesDivide(one.data(), 0, b.data(), 1, nullptr, 0).degree, 1);
  // (1 + 2z + z^2) / (1 + z) is exactly 1 + z.
  const Vec sq{1, 2, 1}, lin{1, 1};
  DensePolynomial e = PolySeriesDivide(sq.data(), 2, lin.data(), 1, nullptr, 4);
  EXPECT_EQ(Vec(e.coefficients, e.coefficients + 5), (Vec{1, 1, 0, 0, 0}));
  // A zero constant term in the divisor has no power series.
  const Vec bad{0, 1};
  DensePolynomial z = PolySeriesDivide(one.data(), 0, bad.data(), 1, nullptr, 2);
  for (int i = 0; i <= 2; ++i) EXPECT_TRUE(IsMissing(z.coefficients[i]));
}

TEST(PolyRoots, SmallCases) {
  // z^2 + 1: i then -i, in the order found.
  std::vector<Complex> r = Roots({1, 0, 1});
  EXPECT_EQ(r[0].re, 0.0);
  EXPECT_NEAR(r[0].im, 1.0, 1e-15);
  EXPECT_EQ(r[1].re, 0.0);
  EXPECT_NEAR(r[1].im, -1.0, 1e-15);
  // (z - 1)(z - 2)(z - 3): real, by decreasing modulus.
  const Vec cubic{-6, 11, -6, 1};
  double real[3];
  ASSERT_EQ(PolyRealRoots(cubic.data(), 3, real), 3);
  EXPECT_NEAR(real[0], 3, 1e-14);
  EXPECT_NEAR(real[1], 2, 1e-14);
  EXPECT_NEAR(real[2], 1, 1e-14);
  // (z - 1)(z^2 + 1) has one real root.
  const Vec mixed{-1, 1, -1, 1};
  ASSERT_EQ(PolyRealRoots(mixed.data(), 3, real), 1);
  EXPECT_NEAR(real[0], 1, 1e-12);
  // A zero constant term gives the root 0 at once (and last, by modulus).
  r = Roots({0, -2, 1});
  EXPECT_EQ(r[0].re, 2.0);
  EXPECT_EQ(r[1].re, 0.0);
  EXPECT_EQ(r[1].im, 0.0);
  // Degree 1, and missing coefficients.
  r = Roots({3, -2});
  EXPECT_EQ(r[0].re, 1.5);
  r = Roots({1, MissingValue, 1});
  EXPECT_TRUE(IsMissing(r[0].re) && IsMissing(r[1].im));
}

TEST(PolyRoots, CompanionRootsOfASeasonalFactor) {
  // (1 + 0.06z)(1 + 1.2231z^12): twelve roots of modulus 1.2231^(-1/12) =
  // 0.98334 and one of 1/0.06.
  const double a = 0.06, b = 1.2231;
  Vec c(14, 0.0);
  c[0] = 1, c[1] = a, c[12] = b, c[13] = a * b;
  std::vector<Complex> r(13);
  ASSERT_TRUE(PolyCompanionRoots(c.data(), 13, r.data()));
  EXPECT_NEAR(Abs(r[0]), 1 / a, 1e-12);
  for (size_t i = 1; i < 13; ++i) EXPECT_NEAR(Abs(r[i]), std::pow(b, -1.0 / 12), 1e-13) << i;
  for (size_t i = 1; i < 13; ++i) EXPECT_GE(Abs(r[i - 1]), Abs(r[i]));
  // Nothing to solve for: a zero or missing leading coefficient.
  c[13] = 0;
  EXPECT_FALSE(PolyCompanionRoots(c.data(), 13, r.data()));
  c[13] = MissingValue;
  EXPECT_FALSE(PolyCompanionRoots(c.data(), 13, r.data()));
}

struct RefPoly {
  Vec c;
  std::vector<Complex> roots;
};

std::vector<RefPoly> LoadRefPolys() {
  std::ifstream in(std::string(MOLV_TEST_DATA_DIR) + "/poly_reference.txt");
  std::vector<RefPoly> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("poly ", 0) != 0) continue;
    const int degree = std::stoi(line.substr(5));
    RefPoly p;
    p.c.resize(degree + 1);
    for (double& v : p.c) in >> v;
    p.roots.resize(degree);
    for (Complex& z : p.roots) in >> z.re >> z.im;
    out.push_back(p);
  }
  return out;
}

TEST(PolyRoots, RandomPolynomialsMatchNumpyAsSets) {
  const std::vector<RefPoly> polys = LoadRefPolys();
  ASSERT_EQ(polys.size(), 220u);
  SinkCapture capture;
  for (size_t k = 0; k < polys.size(); ++k) {
    const RefPoly& p = polys[k];
    const std::vector<Complex> ours = Roots(p.c);
    for (size_t i = 1; i < ours.size(); ++i)
      EXPECT_GE(Abs(ours[i - 1]), Abs(ours[i]) * (1 - 1e-15)) << "polynomial " << k;
    std::vector<bool> used(ours.size(), false);
    for (const Complex& want : p.roots) {
      size_t best = 0;
      double dist = INFINITY;
      for (size_t i = 0; i < ours.size(); ++i) {
        const double d = std::hypot(ours[i].re - want.re, ours[i].im - want.im);
        if (!used[i] && d < dist) {
          dist = d;
          best = i;
        }
      }
      used[best] = true;
      EXPECT_LE(dist, 1e-9 * std::fmax(1.0, Abs(want)))
          << "polynomial " << k << " root " << want.re << " " << want.im;
      // A real root of numpy's is real here too, and complex roots come in exact pairs.
      if (want.im == 0.0) {
        EXPECT_EQ(ours[best].im, 0.0) << "polynomial " << k;
      } else {
        bool paired = false;
        for (const Complex& z : ours) paired = paired || (z.re == ours[best].re && z.im == -ours[best].im);
        EXPECT_TRUE(paired) << "polynomial " << k;
      }
    }
  }
  EXPECT_TRUE(capture.messages().empty());
}

TEST(PolyRoots, LaguerreThatDoesNotConvergeKeepsItsLastIterateAndWarns) {
  // Coefficients spread over thirty orders of magnitude: from 0 the iteration
  // wanders for 100 steps. The root is never reported as 0.
  const Vec c{1.1075005040227956e+18, 1.3811932124134995e-09, -6.7358783402576156e-14, -3.8371477670264632e-05,
              4280282814089.9941,     0.19146677916683433,    871.16891853603408};
  std::vector<Complex> p;
  for (double v : c) p.push_back(Complex{v, 0.0});
  Complex x{0.0, 0.0};
  EXPECT_FALSE(LaguerreRoot(p.data(), 6, &x));
  EXPECT_GT(Abs(x), 1.0);

  SinkCapture capture;
  const std::vector<Complex> r = Roots(c);
  EXPECT_FALSE(capture.messages().empty());
  EXPECT_EQ(LastErrorNumber(), 1531);
  for (const Complex& z : r) EXPECT_GT(Abs(z), 0.0);
}

// ---------------------------------------------------------------- Lyapunov

Vec Residual(const Vec& A, const Vec& Q, const Vec& S, int n) {
  Vec full(n * n), as(n * n), asa(n * n), out;
  PackedToFullSymmetric(S.data(), full.data(), n);
  DenseMatMul(A.data(), full.data(), as.data(), n, n, n);
  DenseMatMulTransB(as.data(), A.data(), asa.data(), n, n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) out.push_back(S[PackedIndex(i, j)] - asa[i + j * n] - Q[PackedIndex(i, j)]);
  return out;
}

TEST(Lyapunov, ScalarAndGeneralCases) {
  Vec S(1);
  const Vec a{0.9}, q{1.0};
  EXPECT_EQ(SolveDiscreteLyapunov(a.data(), q.data(), S.data(), 1), 1);
  EXPECT_NEAR(S[0], 5.263157894737, 1e-12);
  EXPECT_NEAR(S[0], 1 / 0.19, 1e-15);

  // A stable 4 x 4 with complex eigenvalues (column-major) and a full Q.
  const int n = 4;
  const Vec A{0.5, -0.3, 0.2, 0, 0.2, 0.4, 0, 0.1, 0, 0.1, -0.6, 0.2, 0.1, 0, 0.3, 0.7};
  const Vec Q{2, 0.3, 1, -0.2, 0.1, 1.5, 0, 0.4, 0.2, 1};
  Vec lu(10), eig(10);
  ASSERT_EQ(SolveDiscreteLyapunov(A.data(), Q.data(), lu.data(), n), 1);
  for (double r : Residual(A, Q, lu, n)) EXPECT_NEAR(r, 0, 1e-13);
  ASSERT_EQ(SolveDiscreteLyapunovEigen(A.data(), Q.data(), eig.data(), n), 1);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(eig[i], lu[i], 1e-12) << i;
  // The alternative-method flag switches the solver.
  SetAlternativeMethod(true);
  Vec alt(10);
  EXPECT_EQ(SolveDiscreteLyapunov(A.data(), Q.data(), alt.data(), n), 1);
  SetAlternativeMethod(false);
  EXPECT_EQ(alt, eig);

  // A = 0 gives S = Q.
  const Vec zero(n * n, 0.0);
  ASSERT_EQ(SolveDiscreteLyapunov(zero.data(), Q.data(), lu.data(), n), 1);
  EXPECT_EQ(lu, Q);
}

TEST(Lyapunov, SingularSystemAndDefectiveMatrix) {
  // A unit root makes the system singular: 0, and S holds Q.
  const Vec A{1, 0, 0.5, 0.5}, Q{1, 0.2, 2};
  Vec S(3, -1.0);
  EXPECT_EQ(SolveDiscreteLyapunov(A.data(), Q.data(), S.data(), 2), 0);
  EXPECT_EQ(S, Q);
  // A Jordan block (defective) is no trouble for the LU method; the eigen
  // method has no basis of eigenvectors there and hands it over to LU, also
  // for a block perturbed just enough to make the eigenvectors exist.
  const Vec J{0.5, 0, 1, 0.5};
  ASSERT_EQ(SolveDiscreteLyapunov(J.data(), Q.data(), S.data(), 2), 1);
  for (double r : Residual(J, Q, S, 2)) EXPECT_NEAR(r, 0, 1e-13);
  for (const Vec& jordan : {J, Vec{0.5, 1e-14, 1, 0.5}, Vec{0.5, 0, 1, 0.5 + 1e-12}}) {
    Vec eig(3, -1.0);
    ASSERT_EQ(SolveDiscreteLyapunovEigen(jordan.data(), Q.data(), eig.data(), 2), 1);
    for (double r : Residual(jordan, Q, eig, 2)) EXPECT_NEAR(r, 0, 1e-12) << jordan[1] << " " << jordan[3];
  }
}

// ---------------------------------------------------------------- QR, Gram-Schmidt

TEST(QrDecomposeSquare, LapackSignsAndExactZeros) {
  const Vec A{4, 2, 2, 3};
  Vec Q(4), R(4), tau(2), work(2);
  QrDecomposeSquare(A.data(), 2, Q.data(), R.data(), tau.data(), work.data());
  const double s20 = std::sqrt(20.0);
  EXPECT_NEAR(R[0], -s20, 1e-14);
  EXPECT_NEAR(R[2], -14 / s20, 1e-14);
  EXPECT_NEAR(R[3], 8 / s20, 1e-14);
  EXPECT_EQ(R[1], 0.0);

  const int n = 5;
  Vec B(n * n);
  for (int i = 0; i < n * n; ++i) B[i] = std::sin(1.0 + i * 0.7) + (i % 6 == 0 ? 2 : 0);
  Vec q(n * n), r(n * n), t(n), w(n), qr(n * n), qtq(n * n);
  QrDecomposeSquare(B.data(), n, q.data(), r.data(), t.data(), w.data());
  DenseMatMul(q.data(), r.data(), qr.data(), n, n, n);
  for (int i = 0; i < n * n; ++i) EXPECT_NEAR(qr[i], B[i], 1e-14);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      EXPECT_NEAR(VecDot(q.data() + i * n, q.data() + j * n, n), i == j ? 1.0 : 0.0, 1e-14);
      if (i > j) {
        EXPECT_EQ(r[i + j * n], 0.0);
      }
    }
}

TEST(GramSchmidtColumns, OrthonormalColumnsAndZeroColumns) {
  // Columns (1, 1, 0), (1, 0, 1), (0, 0, 0).
  Vec X{1, 1, 0, 1, 0, 1, 0, 0, 0};
  Vec work(3);
  GramSchmidtColumns(X.data(), 3, 3, work.data());
  const double r2 = std::sqrt(0.5), r6 = 1 / std::sqrt(6.0);
  EXPECT_NEAR(X[0], r2, 1e-15);
  EXPECT_NEAR(X[1], r2, 1e-15);
  EXPECT_NEAR(X[3], r6, 1e-15);
  EXPECT_NEAR(X[4], -r6, 1e-15);
  EXPECT_NEAR(X[5], 2 * r6, 1e-15);
  EXPECT_EQ(Vec(X.begin() + 6, X.begin() + 9), Vec(3, 0.0));
  EXPECT_NEAR(VecDot(X.data(), X.data() + 3, 3), 0.0, 1e-15);
}

}  // namespace
