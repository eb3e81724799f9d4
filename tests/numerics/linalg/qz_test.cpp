/*
 * Checks a generalised Schur decomposition of a real matrix pair, and its reordering, without
 * stored reference results. The factors are multiplied back together and compared with A and B,
 * and each finite eigenvalue must make A - lambda B nearly singular. One object carries the input
 * pair, the factors and the eigenvalues from call to call, so decomposition has to come before
 * reordering, and A and B must keep their input values for the checks to mean anything.
 */
#include "numerics/linalg/qz.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace {

using Matrix = std::vector<double>;  // n x n, column-major

// Gives A B or A B'; with transpose_b set, b[j + k * n] reads B(j, k). The result is a new matrix,
// so calls can be nested.
Matrix Multiply(const Matrix& a, const Matrix& b, int n, bool transpose_b) {
  Matrix c(static_cast<size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double sum = 0.0;
      for (int k = 0; k < n; ++k) sum += a[i + k * n] * (transpose_b ? b[j + k * n] : b[k + j * n]);
      c[i + j * n] = sum;
    }
  return c;
}

double MaxDifference(const Matrix& a, const Matrix& b) {
  double d = 0.0;
  for (size_t k = 0; k < a.size(); ++k) d = std::max(d, std::fabs(a[k] - b[k]));
  return d;
}

struct Decomposition {
  int n;
  Matrix A, B, S, T, Q, Z;
  std::vector<double> ar, ai, beta;
  // Sizes every buffer up front, because the routines under test receive bare pointers.
  explicit Decomposition(int size) : n(size) {
    const size_t nn = static_cast<size_t>(n) * n;
    A.resize(nn);
    B.resize(nn);
    S.resize(nn);
    T.resize(nn);
    Q.resize(nn);
    Z.resize(nn);
    ar.resize(n);
    ai.resize(n);
    beta.resize(n);
  }
  void ExpectFactorisation() const {
    // Only Z is transposed: Q S Z' must give A, and the next line asks the same of T and B.
    EXPECT_LT(MaxDifference(Multiply(Multiply(Q, S, n, false), Z, n, true), A), 1e-13);
    EXPECT_LT(MaxDifference(Multiply(Multiply(Q, T, n, false), Z, n, true), B), 1e-13);
    Matrix identity(static_cast<size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i) identity[i + i * n] = 1.0;
    EXPECT_LT(MaxDifference(Multiply(Q, Q, n, true), identity), 1e-14);
    EXPECT_LT(MaxDifference(Multiply(Z, Z, n, true), identity), 1e-14);
    for (int j = 0; j < n; ++j)
      for (int i = j + 1; i < n; ++i) {
        EXPECT_EQ(T[i + j * n], 0.0) << i << " " << j;
        // The entry just below the diagonal of S may be nonzero, since a complex pair occupies a 2
        // x 2 block there. T has to be exactly zero at that place too.
        if (i > j + 1) { EXPECT_EQ(S[i + j * n], 0.0) << i << " " << j; }
      }
  }
  // det(A - lambda B) relative to the norms: every finite eigenvalue is one.
  void ExpectEigenvalues() const {
    for (int k = 0; k < n; ++k) {
      // A zero beta stands for an infinite eigenvalue, for which the quotient below doesn't exist.
      if (beta[k] == 0.0) continue;
      const std::complex<double> lambda(ar[k] / beta[k], ai[k] / beta[k]);
      std::vector<std::complex<double>> m(static_cast<size_t>(n) * n);
      for (size_t e = 0; e < m.size(); ++e) m[e] = A[e] - lambda * B[e];
      // Gaussian elimination with partial pivoting.
      std::complex<double> det = 1.0;
      for (int c = 0; c < n; ++c) {
        int p = c;
        for (int r = c + 1; r < n; ++r)
          if (std::abs(m[r + c * n]) > std::abs(m[p + c * n])) p = r;
        // A row swap flips the sign of the determinant, which isn't tracked because only its
        // modulus is tested.
        if (p != c)
          for (int j = 0; j < n; ++j) std::swap(m[c + j * n], m[p + j * n]);
        det *= m[c + c * n];
        // det is already zero here, and going on would divide by the zero pivot.
        if (std::abs(m[c + c * n]) == 0.0) break;
        for (int r = c + 1; r < n; ++r) {
          const std::complex<double> f = m[r + c * n] / m[c + c * n];
          for (int j = c; j < n; ++j) m[r + j * n] -= f * m[c + j * n];
        }
      }
      // The determinant is a polynomial in lambda of degree at most n, so the bound grows
      // likewise: for n = 5 and |lambda| = 1 it is 1e-10 * 32 = 3.2e-9.
      EXPECT_LT(std::abs(det), 1e-10 * std::pow(1.0 + std::abs(lambda), n)) << k;
    }
  }
};

Decomposition Pencil() {
  // A rotation block gives a complex pair; B is singular (one infinite eigenvalue).
  Decomposition d(5);
  const double a[25] = {0.9, 0.1, 0.0, 0.3, 0.0, -0.8, 0.7, 0.2, 0.0, 0.1, 0.2, 0.3, 1.6, 0.0, 0.4,
                        0.0, 0.1, 0.2, 0.4, 0.0, 0.5, 0.0, 0.1, 0.2, 2.5};
  // Column by column, B is upper triangular with diagonal 1, 1, 0.8, 1.2, 0; the final zero makes
  // it singular.
  const double b[25] = {1.0, 0.0, 0.0, 0.0, 0.0, 0.5, 1.0, 0.0, 0.0, 0.0, 0.0, 0.2, 0.8, 0.0, 0.0,
                        0.1, 0.0, 0.3, 1.2, 0.0, 0.0, 0.0, 0.0, 0.4, 0.0};
  d.A.assign(a, a + 25);
  d.B.assign(b, b + 25);
  return d;
}

}  // namespace

TEST(Qz, FactorsThePencilAndGivesItsEigenvalues) {
  Decomposition d = Pencil();
  const LapackStatus status =
      GeneralizedSchur(d.n, d.A.data(), d.B.data(), d.S.data(), d.T.data(), d.Q.data(), d.Z.data(), d.ar.data(),
                       d.ai.data(), d.beta.data());
  ASSERT_TRUE(status.ok()) << status.routine << " " << status.info;
  d.ExpectFactorisation();
  d.ExpectEigenvalues();
  int infinite = 0, complex = 0;
  for (int k = 0; k < d.n; ++k) {
    infinite += d.beta[k] == 0.0;
    // Counts both members of a conjugate pair, so one pair gives 2.
    complex += d.ai[k] != 0.0;
  }
  EXPECT_EQ(infinite, 1);
  EXPECT_EQ(complex, 2);
}

// The eigenvalues inside the unit circle (a complex pair among them) move to
// the top left; the factorisation still holds.
TEST(Qz, ReorderingMovesTheSelectedEigenvaluesFirst) {
  Decomposition d = Pencil();
  ASSERT_TRUE(GeneralizedSchur(d.n, d.A.data(), d.B.data(), d.S.data(), d.T.data(), d.Q.data(), d.Z.data(),
                               d.ar.data(), d.ai.data(), d.beta.data())
                  .ok());
  std::vector<int32_t> select(d.n);
  int want = 0;
  for (int k = 0; k < d.n; ++k) {
    // Tests |lambda| < 1 without dividing, so an infinite eigenvalue with beta 0 counts as
    // outside.
    select[k] = d.beta[k] > std::hypot(d.ar[k], d.ai[k]);
    want += select[k];
  }
  // Members of a conjugate pair have equal modulus and are selected together, so a count of 1
  // could not include a pair.
  ASSERT_GT(want, 1);
  int32_t selected = -1;
  // Updates the factors and eigenvalues in place, so the same checks against A and B can be
  // repeated afterwards.
  const LapackStatus status = ReorderGeneralizedSchur(d.n, select.data(), d.S.data(), d.T.data(), d.Q.data(),
                                                      d.Z.data(), d.ar.data(), d.ai.data(), d.beta.data(), &selected);
  ASSERT_TRUE(status.ok()) << status.routine << " " << status.info;
  EXPECT_EQ(selected, want);
  for (int k = 0; k < d.n; ++k)
    EXPECT_EQ(k < want, d.beta[k] > std::hypot(d.ar[k], d.ai[k])) << k;
  d.ExpectFactorisation();
  d.ExpectEigenvalues();
}

TEST(Qz, EmptyAndOneByOne) {
  Decomposition d(1);
  d.A[0] = 3.0;
  d.B[0] = -2.0;
  ASSERT_TRUE(GeneralizedSchur(1, d.A.data(), d.B.data(), d.S.data(), d.T.data(), d.Q.data(), d.Z.data(),
                               d.ar.data(), d.ai.data(), d.beta.data())
                  .ok());
  // Only the ratio 3 / -2 is compared, because numerator and beta may share a different scale or
  // sign.
  EXPECT_DOUBLE_EQ(d.ar[0] / d.beta[0], -1.5);
  EXPECT_TRUE(
      GeneralizedSchur(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr).ok());
}
