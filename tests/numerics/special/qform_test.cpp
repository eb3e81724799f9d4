// Distribution of a quadratic form in normal variables against closed forms: one weight or
// equal weights give a scaled chi-squared, two weights each with two degrees of freedom give
// a sum of two exponentials. (Forms without a closed form are in the mpmath table.)
#include "numerics/special/qform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/base/missing.h"
#include "numerics/special/distributions.h"

namespace {
using Vec = std::vector<double>;
constexpr double kTol = 1e-10;

double FromWeights(const Vec& w, double x) { return QuadFormCdfFromEigen(w.data(), static_cast<int32_t>(w.size()), x); }

TEST(QuadFormCdf, ScaledChiSquared) {
  struct Case {
    Vec w;
    double scale, df;
  };
  const Case cases[] = {{{1.0}, 1, 1}, {{0.25}, 0.25, 1}, {{2, 2, 2}, 2, 3}, {{0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, 0.5, 6}};
  for (const Case& c : cases) {
    for (double x : {0.05, 0.5, 1.0, 2.5, 6.0, 15.0}) {
      const double want = 1 - ChiSquaredSignificance(x / c.scale, c.df);
      EXPECT_NEAR(FromWeights(c.w, x), want, kTol) << "weights " << c.w.size() << "x" << c.w[0] << " at " << x;
    }
  }
}

// Q = E1 + E2 with E1, E2 exponential of means 2a and 2b: P(Q > x) = (2a e^(-x/2a) - 2b e^(-x/2b)) / (2a - 2b).
double TwoExponentials(double a, double b, double x) {
  const double A = 2 * a, B = 2 * b;
  return 1 - (A * std::exp(-x / A) - B * std::exp(-x / B)) / (A - B);
}

TEST(QuadFormCdf, UnequalWeightsAndSkewedMean) {
  const Vec w{1, 3, 1, 3};
  for (double x : {0.3, 2.0, 5.0, 8.0, 20.0, 40.0}) EXPECT_NEAR(FromWeights(w, x), TwoExponentials(3, 1, x), kTol) << x;
  // At the mean of a skewed form the probability is above, not at, one half.
  const double at_mean = FromWeights(w, 8.0);
  EXPECT_GT(at_mean, 0.55);
}

TEST(QuadFormCdf, NegativeWeights) {
  // Q = -2 chi2(2) is never positive; below its support in the other direction.
  EXPECT_NEAR(FromWeights({-2, -2}, 1.0), 1.0, kTol);
  EXPECT_NEAR(FromWeights({-2, -2}, -8.0), std::exp(-8.0 / 4), kTol);
  EXPECT_NEAR(FromWeights({2, 2}, -1.0), 0.0, kTol);
  EXPECT_NEAR(FromWeights({-1}, -2.0), ChiSquaredSignificance(2.0, 1), kTol);
  EXPECT_NEAR(FromWeights({-1}, 0.5), 1.0, kTol);
  // z1^2 - z2^2 is symmetric about 0.
  EXPECT_NEAR(FromWeights({1, -1}, 0.0), 0.5, kTol);
  EXPECT_NEAR(FromWeights({1, -1}, 1.5) + FromWeights({1, -1}, -1.5), 1.0, 2 * kTol);
  // Near, not at, zero the oscillation of the integrand is very slow.
  EXPECT_NEAR(FromWeights({1, -1}, 1e-9) - FromWeights({1, -1}, -1e-9), 0.0, 1e-8);
}

// Weights a thousand times apart: the integrand has structure near u = 1 and u = 1000. With
// equal pairs the closed form holds.
TEST(QuadFormCdf, WidelySpreadWeights) {
  for (double x : {0.01, 0.1, 1.0, 3.0, 10.0, 20.0})
    EXPECT_NEAR(FromWeights({1.0, 1e-3, 1.0, 1e-3}, x), TwoExponentials(1.0, 1e-3, x), kTol) << x;
}

// Scale does not matter: tiny weights are a form like any other. All weights zero is Q = 0.
TEST(QuadFormCdf, TinyAndZeroWeights) {
  EXPECT_NEAR(FromWeights({1e-5, 3e-5, 1e-5, 3e-5}, 8e-5), TwoExponentials(3, 1, 8.0), kTol);
  EXPECT_NEAR(FromWeights({1e-300, 1e-300}, 3e-300), 1 - std::exp(-1.5), kTol);
  EXPECT_EQ(FromWeights({0.0, 0.0}, 0.0), 1.0);
  EXPECT_EQ(FromWeights({0.0}, -1e-9), 0.0);
  EXPECT_NEAR(FromWeights({1e-6, 1e-6}, 1.0), 1.0, kTol);
  EXPECT_TRUE(IsMissing(FromWeights({}, 1.0)));
  EXPECT_TRUE(IsMissing(FromWeights({1.0}, MissingValue)));
  EXPECT_TRUE(IsMissing(FromWeights({1.0, MissingValue}, 1.0)));
}

TEST(QuadFormCdf, IntegrandAtZeroIsTheLimit) {
  const Vec w{1, 3, -0.5};
  const double at0 = QuadFormIntegrand(0, w.data(), 3, 1.2);
  EXPECT_DOUBLE_EQ(at0, (3.5 - 1.2) / 2);
  EXPECT_NEAR(QuadFormIntegrand(1e-7, w.data(), 3, 1.2), at0, 1e-6);
}

TEST(QuadFormCdf, FromPackedMatrixUsesItsEigenvalues) {
  // Two copies of [[2,1],[1,2]] on the diagonal: eigenvalues 3, 1, 3, 1.
  const Vec A{2, 1, 2, 0, 0, 2, 0, 0, 1, 2};
  for (double x : {1.0, 8.0, 25.0}) EXPECT_NEAR(QuadFormNormalCdf(A.data(), 4, x), TwoExponentials(3, 1, x), kTol) << x;
  // The identity of order 2: chi-squared(2).
  const Vec I2{1, 0, 1};
  EXPECT_NEAR(QuadFormNormalCdf(I2.data(), 2, 3.0), 1 - std::exp(-1.5), kTol);
  const Vec bad{1, MissingValue, 1};
  EXPECT_TRUE(IsMissing(QuadFormNormalCdf(bad.data(), 2, 3.0)));
}
}  // namespace
