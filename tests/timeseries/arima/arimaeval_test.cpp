// The ARIMA evaluation kernels: lag-polynomial products, the transfer
// denominator's presample, the stationary state covariance, and the
// likelihood's refusals (non-invertible MA, explosive AR).
#include "timeseries/arima/arimaeval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/base/mem.h"
#include "core/base/missing.h"

namespace {

class ArimaEval : public ::testing::Test {
 protected:
  void SetUp() override { MemInitialize(32768); }
  void TearDown() override { MemTerminate(); }
};

TEST_F(ArimaEval, ProductOfRegularAndSeasonalTerms) {
  const double phi = 0.6, Phi = 0.3;
  LagProduct out;
  MultiplyLagPolynomials({1}, &phi, {4}, &Phi, &out, true);
  ASSERT_EQ(out.lags, (std::vector<int32_t>{4, 1, 5}));
  EXPECT_DOUBLE_EQ(out.weights[0], -Phi);
  EXPECT_DOUBLE_EQ(out.weights[1], -phi);
  EXPECT_DOUBLE_EQ(out.weights[2], phi * Phi);
  EXPECT_EQ(out.largest, 5);
  // MA terms keep their sign; no terms at all give an empty product.
  MultiplyLagPolynomials({1}, &phi, {4}, &Phi, &out, false);
  EXPECT_DOUBLE_EQ(out.weights[2], phi * Phi);
  EXPECT_DOUBLE_EQ(out.weights[1], phi);
  MultiplyLagPolynomials({}, nullptr, {}, nullptr, &out, true);
  EXPECT_TRUE(out.lags.empty());
}

TEST_F(ArimaEval, DenominatorPresampleOfLeastSquares) {
  EntryValues x = AllocEntryValues(1, 3), v = AllocEntryValues(0, 3);
  x[1] = 1.25, x[2] = 0.0, x[3] = 1.0;
  const double delta = 0.5;
  ASSERT_TRUE(ApplyTransferDenominator(x, v, 1, 3, {1}, &delta));
  EXPECT_DOUBLE_EQ(v[1], 1.0);
  EXPECT_DOUBLE_EQ(v[0], -0.5);
  EXPECT_DOUBLE_EQ(v[2], 0.5);
  EXPECT_DOUBLE_EQ(v[3], 1.25);
  // An explosive denominator fails instead of overflowing.
  EntryValues big = AllocEntryValues(1, 2000), w = AllocEntryValues(0, 2000);
  for (int32_t t = 1; t <= 2000; ++t) big[t] = 1.0;
  const double five = 5.0;
  EXPECT_FALSE(ApplyTransferDenominator(big, w, 1, 2000, {1}, &five));
}

TEST_F(ArimaEval, StationaryCovarianceIsTheProcessVariance) {
  struct Case {
    std::vector<int32_t> ar;
    double phi;
    std::vector<int32_t> ma;
    double theta;
    double variance;
  };
  const Case cases[] = {
      {{1}, 0.5, {1}, 0.3, 1.39 / 0.75},  // (1 + 2 phi theta + theta^2) / (1 - phi^2)
      {{}, 0.0, {1}, 0.6, 1.36},          // 1 + theta^2
      {{1}, 0.8, {}, 0.0, 1 / 0.36},      // 1 / (1 - phi^2)
  };
  for (const Case& c : cases) {
    LagProduct ar, ma;
    MultiplyLagPolynomials(c.ar, &c.phi, {}, nullptr, &ar, true);
    MultiplyLagPolynomials(c.ma, &c.theta, {}, nullptr, &ma, false);
    const int32_t n = std::max(ar.largest, ma.largest + 1);
    std::vector<double> P(size_t(n) * size_t(n));
    ASSERT_TRUE(StationaryStateCovariance(P.data(), n, ar, ma));
    EXPECT_NEAR(P[0], c.variance, 1e-13) << c.phi << " " << c.theta;
    // The second state is the one-step prediction: variance gamma_0 - 1.
    if (n > 1) { EXPECT_NEAR(P[size_t(n) + 1], c.variance - 1.0, 1e-13); }
  }
  // A unit root has no stationary covariance.
  LagProduct ar, ma;
  const double one = 1.0;
  MultiplyLagPolynomials({1}, &one, {}, nullptr, &ar, true);
  std::vector<double> P(1);
  EXPECT_FALSE(StationaryStateCovariance(P.data(), 1, ar, ma));
}

// An MA(1) or AR(1) model of a short series under the exact likelihood.
struct Fixture {
  ArimaModel m;
  explicit Fixture(bool ar) {
    m.exact = true;
    (ar ? m.arLags : m.maLags) = {1};
    m.arFirst = 0;
    m.sarFirst = ar ? 1 : 0;
    m.maFirst = m.sarFirst;
    m.smaFirst = ar ? 1 : 1;
    m.params.assign(1, 0.0);
    m.pStar = ar ? 1 : 0;
    m.qStar = ar ? 0 : 1;
    m.states = std::max(m.pStar, m.qStar + 1);
    RangeInitUnset(&m.range);
    m.range.first = 1;
    m.range.last = 200;
    m.w = AllocEntryValues(1, 200);
    m.z = AllocEntryValues(1, 200);
    m.f = AllocEntryValues(1, 200);
    for (int32_t t = 1; t <= 200; ++t) m.w[t] = std::sin(0.7 * t) + 0.1 * (t % 3);
  }
};

TEST_F(ArimaEval, LikelihoodRefusesNonInvertibleAndExplosiveModels) {
  Fixture ma(false);
  EntryValues e = AllocEntryValues(1, 200);
  double theta = 1.0;  // a root of modulus 1 is kept
  EXPECT_TRUE(IsValidValue(ArimaExactLikelihood(&theta, e, &ma.m)));
  theta = 1.02;  // modulus 0.98
  EXPECT_FALSE(IsValidValue(ArimaExactLikelihood(&theta, e, &ma.m)));
  theta = 0.5;
  const double ok = ArimaExactLikelihood(&theta, e, &ma.m);
  ASSERT_TRUE(IsValidValue(ok));
  // The residuals on the innovations' scale are those the sum of squares of
  // the concentrated likelihood is made of.
  ma.m.finalEvaluation = true;
  ASSERT_TRUE(ArimaResidualsML(&theta, e, ma.m.range, &ma.m));
  double S = 0;
  for (int32_t t = 1; t <= 200; ++t) S += e[t] * e[t];
  const double N = 200;
  EXPECT_NEAR(-ok, -0.5 * (N * std::log(2 * M_PI) + N + N * std::log(S / N) + N * ma.m.meanLogF), 1e-9);

  Fixture ar(true);
  double phi = 5.0;
  EXPECT_FALSE(IsValidValue(ArimaExactLikelihood(&phi, e, &ar.m)));
  phi = 0.5;
  EXPECT_TRUE(IsValidValue(ArimaExactLikelihood(&phi, e, &ar.m)));
}

TEST_F(ArimaEval, ExplosiveLeastSquaresRecursionFails) {
  Fixture ar(true);
  ar.m.exact = false;
  ar.m.presample = 1;
  EntryValues z = AllocEntryValues(0, 2000), w = AllocEntryValues(0, 2000), e = AllocEntryValues(1, 2000);
  for (int32_t t = 0; t <= 2000; ++t) w[t] = 1.0 + (t % 2);
  ar.m.w = w;
  ar.m.z = z;
  // An MA coefficient of 5 makes e grow like 5^t: the recursion stops.
  ar.m.arLags.clear();
  ar.m.maLags = {1};
  ar.m.maFirst = 0;
  ar.m.smaFirst = 1;
  EntryRange r;
  RangeInitUnset(&r);
  r.first = 1;
  r.last = 2000;
  double theta = 5.0;
  EXPECT_FALSE(ArimaResidualsLS(&theta, e, r, &ar.m));
  theta = 0.5;
  EXPECT_TRUE(ArimaResidualsLS(&theta, e, r, &ar.m));
  EXPECT_DOUBLE_EQ(e[2], (w[2]) - 0.5 * e[1]);
}

}  // namespace
