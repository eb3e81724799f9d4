// The ARIMA evaluation kernels: lag-polynomial products, the transfer
// denominator's presample, the stationary state covariance, the likelihood's
// refusals (non-invertible MA, explosive AR), and its filter's steady state
// against the full recursion, bit for bit.
#include "timeseries/arima/arimaeval.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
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
    if (n > 1) {
      EXPECT_NEAR(P[size_t(n) + 1], c.variance - 1.0, 1e-13);
    }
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

// The Kalman filter of the exact likelihood as the plain recursion: the
// covariance predicted and updated at every entry. Same arithmetic, in the
// same order, as the likelihood's, which must match it bit for bit.
double PlainRecursionLikelihood(const double* x, EntryValues e, ArimaModel* m) {
  ArimaLoadCoefficients(x, m);
  const int32_t n = m->states;
  const size_t nn = size_t(n) * size_t(n);
  std::vector<double> P(nn), Q(nn), xs(static_cast<size_t>(n), 0.0), r(static_cast<size_t>(n), 0.0);
  std::vector<double> u(static_cast<size_t>(n)), psi(static_cast<size_t>(n));
  ArmaPsiWeights(psi.data(), n, m->arProduct, m->maProduct);
  for (size_t k = 0; k < m->arProduct.lags.size(); ++k) r[size_t(n - m->arProduct.lags[k])] -= m->arProduct.weights[k];
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) Q[size_t(i) * size_t(n) + size_t(j)] = psi[size_t(i)] * psi[size_t(j)];
  const int32_t a = m->range.first, b = m->range.last;
  if (!ComputeNoise(m, a, b, true) || !StationaryStateCovariance(P.data(), n, m->arProduct, m->maProduct))
    return MissingValue;
  double sumLogF = 0, S = 0;
  int32_t N = 0;
  for (int32_t t = a; t <= b; ++t) {
    if (t > a) {
      double last = 0;
      for (int32_t j = 0; j < n; ++j) last += r[size_t(j)] * xs[size_t(j)];
      for (int32_t i = 0; i + 1 < n; ++i) xs[size_t(i)] = xs[size_t(i) + 1];
      xs[size_t(n) - 1] = last;
      for (int32_t i = 0; i < n; ++i) {
        double s = 0;
        for (int32_t j = 0; j < n; ++j) s += P[size_t(i) * size_t(n) + size_t(j)] * r[size_t(j)];
        u[size_t(i)] = s;
      }
      double rur = 0;
      for (int32_t j = 0; j < n; ++j) rur += r[size_t(j)] * u[size_t(j)];
      for (int32_t i = 0; i + 1 < n; ++i)
        for (int32_t j = 0; j + 1 < n; ++j)
          P[size_t(i) * size_t(n) + size_t(j)] = P[size_t(i + 1) * size_t(n) + size_t(j + 1)];
      for (int32_t j = 0; j + 1 < n; ++j)
        P[size_t(n - 1) * size_t(n) + size_t(j)] = P[size_t(j) * size_t(n) + size_t(n - 1)] = u[size_t(j) + 1];
      P[nn - 1] = rur;
      for (size_t k = 0; k < nn; ++k) P[k] += Q[k];
    }
    const double zt = m->z[t];
    if (!RangeUsesEntry(&m->range, t) || !IsValidValue(zt)) {
      e[t] = MissingValue;
      m->f[t] = MissingValue;
      continue;
    }
    const double f = P[0];
    const double v = zt - xs[0];
    for (int32_t i = 0; i < n; ++i) u[size_t(i)] = P[size_t(i) * size_t(n)];
    for (int32_t i = 0; i < n; ++i) {
      xs[size_t(i)] += u[size_t(i)] / f * v;
      for (int32_t j = 0; j < n; ++j) P[size_t(i) * size_t(n) + size_t(j)] -= u[size_t(i)] * u[size_t(j)] / f;
    }
    sumLogF += std::log(f);
    S += v * v / f;
    ++N;
    e[t] = v;
    m->f[t] = f;
  }
  const double log2Pi = 1.8378770664093454836;
  return -(-0.5 * (N * log2Pi + N + N * std::log(S / N) + sumLogF));
}

bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

TEST_F(ArimaEval, SteadyStateFilterIsTheFullRecursionBitForBit) {
  // Models whose covariances settle on a fixed point or a short cycle within
  // a few entries, after thousands (an MA root near the circle), or never (a
  // root on it); the filter is set on skipped entries (missing values) at the
  // start, in the middle once steady, several in a row, and at the end.
  struct Case {
    const char* name;
    std::vector<int32_t> ar, ma, sma;
    std::vector<double> x;  // AR then MA then SMA
  };
  const Case cases[] = {
      {"ARMA(2,2)", {1, 2}, {1, 2}, {}, {0.5, -0.3, 0.4, 0.2}},
      {"airline", {}, {1}, {12}, {-0.4, -0.6}},
      {"AR(1)", {1}, {}, {}, {0.8}},
      {"ARMA(1,1)", {1}, {1}, {}, {0.95, -0.7}},
      {"MA(1) near the circle", {}, {1}, {}, {-0.995}},
      {"MA(1) on the circle", {}, {1}, {}, {1.0}},
  };
  const std::vector<std::vector<int32_t>> gapSets = {
      {}, {1, 2}, {1500}, {2000, 2001, 2002, 2700}, {3000}};
  constexpr int32_t kEntries = 3000;
  for (const Case& c : cases) {
    for (const std::vector<int32_t>& gaps : gapSets) {
      ArimaModel m;
      m.exact = true;
      m.arLags = c.ar;
      m.maLags = c.ma;
      m.smaLags = c.sma;
      m.arFirst = 0;
      m.sarFirst = int32_t(c.ar.size());
      m.maFirst = m.sarFirst;
      m.smaFirst = m.maFirst + int32_t(c.ma.size());
      m.params.assign(c.x.size(), 0.0);
      ArimaLoadCoefficients(c.x.data(), &m);
      m.pStar = m.arProduct.largest;
      m.qStar = m.maProduct.largest;
      m.states = std::max(m.pStar, m.qStar + 1);
      RangeInitUnset(&m.range);
      m.range.first = 1;
      m.range.last = kEntries;
      m.w = AllocEntryValues(1, kEntries);
      m.z = AllocEntryValues(1, kEntries);
      m.f = AllocEntryValues(1, kEntries);
      for (int32_t t = 1; t <= kEntries; ++t) m.w[t] = std::sin(0.7 * t) + std::cos(1.9 * t * t) + 0.1 * (t % 3);
      for (int32_t t : gaps) m.w[t] = MissingValue;
      EntryValues e = AllocEntryValues(1, kEntries), eRef = AllocEntryValues(1, kEntries);
      const double expected = PlainRecursionLikelihood(c.x.data(), eRef, &m);
      ASSERT_TRUE(IsValidValue(expected)) << c.name;
      std::vector<double> fRef(static_cast<size_t>(kEntries) + 1);
      for (int32_t t = 1; t <= kEntries; ++t) fRef[size_t(t)] = m.f[t];
      // Twice: the second evaluation reuses the first one's work storage.
      for (int pass = 0; pass < 2; ++pass) {
        const double got = ArimaExactLikelihood(c.x.data(), e, &m);
        EXPECT_TRUE(SameBits(got, expected)) << c.name << " gaps " << gaps.size() << ": " << got << " " << expected;
        int32_t differ = 0;
        for (int32_t t = 1; t <= kEntries; ++t)
          if (!SameBits(e[t], eRef[t]) || !SameBits(m.f[t], fRef[size_t(t)])) ++differ;
        EXPECT_EQ(differ, 0) << c.name << " gaps " << gaps.size();
      }
      // Without a residual series the likelihood is the same.
      EXPECT_TRUE(SameBits(ArimaExactLikelihood(c.x.data(), EntryValues{}, &m), expected)) << c.name;
    }
  }
}

TEST_F(ArimaEval, LikelihoodFoldsAtTheUnitCircle) {
  // A root r and 1/r give the same concentrated likelihood, so the exact
  // model of theta = 1.005 (still computed: root modulus 0.995) is that of
  // 1/1.005.
  Fixture ma(false);
  double theta = 1.005, reflected = 1 / 1.005;
  const double beyond = ArimaExactLikelihood(&theta, EntryValues{}, &ma.m);
  ASSERT_TRUE(IsValidValue(beyond));
  EXPECT_NEAR(ArimaExactLikelihood(&reflected, EntryValues{}, &ma.m), beyond, 1e-9 * std::fabs(beyond));
}

TEST_F(ArimaEval, AdmitBringsMovingAveragesBackToTheInvertibleRegion) {
  Fixture ma(false);
  // Inside the region, and on its edge, nothing moves.
  for (double start : {0.5, -1.0, 1.0}) {
    double theta = start;
    EXPECT_FALSE(ArimaAdmitMovingAverage(&theta, &ma.m)) << start;
    EXPECT_EQ(theta, start);
  }
  // Beyond it: onto the circle or to the reflection, whichever fits better.
  double theta = 1.5;
  ASSERT_TRUE(ArimaAdmitMovingAverage(&theta, &ma.m));
  double edge = 1.0, mirror = 1 / 1.5;
  const double atEdge = ArimaExactLikelihood(&edge, EntryValues{}, &ma.m);
  const double atMirror = ArimaExactLikelihood(&mirror, EntryValues{}, &ma.m);
  EXPECT_NEAR(theta, atEdge <= atMirror ? edge : mirror, 1e-9);
  // Least squares has no such region.
  ma.m.exact = false;
  theta = 1.5;
  EXPECT_FALSE(ArimaAdmitMovingAverage(&theta, &ma.m));
  EXPECT_EQ(theta, 1.5);
}

TEST_F(ArimaEval, FactorOfTwoCoefficientsIsAdmittedWhole) {
  // (1 - 2u)(1 + 1.25u) = 1 - 0.75u - 2.5u^2: roots 0.5 and -0.8.
  Fixture ma(false);
  ma.m.maLags = {1, 2};
  ma.m.smaFirst = 2;
  ma.m.qStar = 2;
  ma.m.states = 3;
  ma.m.params.assign(2, 0.0);
  double c[2] = {-0.75, -2.5};
  EXPECT_NEAR(MovingAverageFactorRootModulus({1, 2}, c), 0.5, 1e-14);
  ASSERT_TRUE(ArimaAdmitMovingAverage(c, &ma.m));
  EXPECT_GE(MovingAverageFactorRootModulus({1, 2}, c), 1.0 - 1e-9);
  EXPECT_TRUE(IsValidValue(ArimaExactLikelihood(c, EntryValues{}, &ma.m)));
}

TEST_F(ArimaEval, FactorRootModulusIsInTheFactorsOwnLag) {
  struct Case {
    std::vector<int32_t> lags;
    std::vector<double> c;
    double modulus;
  };
  const Case cases[] = {
      {{12}, {-1.0}, 1.0},             // on the circle, not 1^(1/12) by chance
      {{12}, {0.5}, 2.0},              // in L^12; 2^(1/12) in L
      {{1, 2}, {-0.78, -0.22}, 1.0},   // (1 - u)(1 + 0.22u)
      {{4, 8}, {0.0, 0.25}, 2.0},      // 1 + 0.25u^2 in u = L^4
  };
  for (const Case& k : cases) EXPECT_NEAR(MovingAverageFactorRootModulus(k.lags, k.c.data()), k.modulus, 1e-14);
  EXPECT_EQ(MovingAverageFactorRootModulus({}, nullptr), INFINITY);
}

TEST_F(ArimaEval, DerivativeStepsBackFromTheEdgeOfStationarity) {
  // phi + 1e-6 is not stationary: the step goes the other way.
  Fixture ar(true);
  EntryValues e = AllocEntryValues(1, 200), d = AllocEntryValues(1, 200);
  double phi = 1.0 - 5e-7;
  ASSERT_TRUE(ArimaResidualsML(&phi, e, ar.m.range, &ar.m));
  ArimaDerivative(&phi, d, 0, e, ar.m.range, &ar.m);
  double changed = 0;
  for (int32_t t = 1; t <= 200; ++t) {
    ASSERT_TRUE(IsValidValue(d[t])) << t;
    changed += std::fabs(d[t]);
  }
  EXPECT_GT(changed, 0.0);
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
