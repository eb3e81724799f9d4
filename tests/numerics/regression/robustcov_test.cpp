// Robust covariance forms: HAC windows and clusters against R's sandwich,
// asymmetric user weights, panels, and the lag-window setup.
#include "numerics/regression/robustcov.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/calendar/calendar.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "numerics/linalg/dense.h"
#include "numerics/regression/regwork.h"
#include "numerics/regression/rows.h"
#include "tests/error_of.h"
#include "tests/numerics/regression_fixture.h"

namespace {


// A temporary level for each test.
class RobustTest : public TempLevelTest {
 protected:
  void TearDown() override {
    SetLagStaysInIndividualHook(nullptr);
    SetCalendarIsPanelHook(nullptr);
    TempLevelTest::TearDown();
  }
};

// OLS of y on a constant and x, with the workspace over the same regressors.
struct OlsFit {
  Vec x, y, u;
  Vec W = Vec(3), b = Vec(2);
  EntryRange range;
  RegressionWork work;
  CovarianceSettings settings;
  OlsFit(Vec xs, Vec ys) : x(std::move(xs)), y(std::move(ys)), range(Range(1, static_cast<int32_t>(x.size()))) {
    RegressionWorkInit(&work, 2, 2);
    work.series[1] = View(x);
    Vec c(2), row(2);
    SolveLeastSquaresFromRows(W.data(), c.data(), b.data(), nullptr, &work.accessor, View(y), 2, row.data(), &range);
    u.resize(x.size());
    for (size_t t = 0; t < x.size(); ++t) u[t] = y[t] - b[0] - b[1] * x[t];
    CopyWeightMatrixToWork(&work, W.data());
    work.settings = &settings;
  }
  // Standard errors from W S W.
  Vec Se() {
    Vec out(3);
    EntryValues uv = View(u);
    RobustSandwichCallback(out.data(), &uv, &range, &work);
    return {std::sqrt(out[0]), std::sqrt(out[2])};
  }
};

TEST_F(RobustTest, SandwichStandardErrorsMatchR) {
  OlsFit fit(RegRef("hac_x").v, RegRef("hac_y").v);
  Vec cluster(30);
  for (int32_t t = 1; t <= 30; ++t) cluster[t - 1] = std::ceil(t / 6.0);
  EntryValues cl = View(cluster);
  struct Case {
    const char* ref;
    int32_t window;
    double lag;  // 0: no LAG option
    bool clustered;
    int32_t lags;  // the lag count the setup must choose
  };
  const Case cases[] = {
      {"hac_se_whi", kWindowWhite, 0, false, 0},        {"hac_se_bar3", kWindowBartlett, 3, false, 3},
      {"hac_se_par3", kWindowParzen, 3, false, 3},      {"hac_se_qua3", kWindowQuadSpectral, 3, false, 29},
      {"hac_se_fla3", kWindowFlat, 3, false, 3},        {"hac_se_clu", kWindowWhite, 0, true, 0},
      {"hac_se_hc1", kWindowDm1, 0, false, 0},          {"hac_se_hc2", kWindowDm2, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref);
    SetupLagWindow(&fit.settings, c.lag != 0 ? &c.lag : nullptr, c.window, nullptr, 0, nullptr,
                   c.clustered ? &cl : nullptr, &fit.range);
    EXPECT_EQ(fit.settings.lags, c.lags);
    EXPECT_EQ(fit.settings.kind, c.clustered ? kCovCluster : kCovLagWindow);
    EXPECT_EQ(fit.settings.window, c.clustered ? kWindowCluster : c.window);
    const Vec se = fit.Se();
    const ReferenceMatrix& want = RegRef(c.ref);
    EXPECT_NEAR(se[0], want.v[0], 1e-12 * want.v[0]);
    EXPECT_NEAR(se[1], want.v[1], 1e-12 * want.v[1]);
  }
  // The general step with P = W = (X'X)^-1 and the regressors as their own
  // instruments is the same sandwich (here the last case, HC2).
  std::copy(fit.W.begin(), fit.W.end(), fit.work.P);
  Vec out(3);
  EntryValues uv = View(fit.u);
  ASSERT_TRUE(RegressionWorkStep(out.data(), &uv, &fit.work.accessor, &fit.range, &fit.work));
  const ReferenceMatrix& hc2 = RegRef("hac_se_hc2");
  EXPECT_NEAR(std::sqrt(out[0]), hc2.v[0], 1e-12 * hc2.v[0]);
  EXPECT_NEAR(std::sqrt(out[2]), hc2.v[1], 1e-12 * hc2.v[1]);
}

// Gamma_j = sum_t f_t f_{t-j}' of the moment rows f_t = (1, x_t) u_t.
Vec Gamma(const OlsFit& fit, int32_t j) {
  Vec G(4, 0.0);
  const int32_t T = static_cast<int32_t>(fit.x.size());
  for (int32_t t = 0; t < T; ++t) {
    const int32_t s = t - j;
    if (s < 0 || s >= T) continue;
    const double f[2] = {fit.u[t], fit.x[t] * fit.u[t]}, h[2] = {fit.u[s], fit.x[s] * fit.u[s]};
    for (int l = 0; l < 2; ++l)
      for (int m = 0; m < 2; ++m) G[l + 2 * m] += f[l] * h[m];
  }
  return G;
}

TEST_F(RobustTest, AsymmetricUserWeightsGiveTheFullMatrix) {
  OlsFit fit(RegRef("hac_x").v, RegRef("hac_y").v);
  EntryValues uv = View(fit.u);
  const double weights[5] = {0.1, 0.3, 1.0, 0.6, 0.2};  // lag -2 .. 2
  SetupLagWindow(&fit.settings, nullptr, 0, weights, 5, nullptr, nullptr, &fit.range);
  ASSERT_EQ(fit.settings.window, kWindowUserWeights);
  ASSERT_EQ(fit.settings.lags, 2);
  ASSERT_EQ(fit.settings.symmetric, 0);
  Vec out(4);
  EXPECT_EQ(WeightedCrossProductDispatch(out.data(), &uv, &fit.work, 0, &fit.range), 30);
  // sum over j = -2..2 of weight(L + j) Gamma_j, with Gamma_{-j} = Gamma_j'.
  Vec want(4, 0.0);
  for (int32_t j = -2; j <= 2; ++j) {
    const Vec G = Gamma(fit, std::abs(j));
    for (int l = 0; l < 2; ++l)
      for (int m = 0; m < 2; ++m) want[l + 2 * m] += weights[2 + j] * (j >= 0 ? G[l + 2 * m] : G[m + 2 * l]);
  }
  for (int a = 0; a < 4; ++a) EXPECT_NEAR(out[a], want[a], 1e-13 * std::fabs(want[0]));
  EXPECT_NE(out[1], out[2]);
  // Symmetric weights: the packed lower triangle of the same sum.
  const double sym[5] = {0.2, 0.6, 1.0, 0.6, 0.2};
  SetupLagWindow(&fit.settings, nullptr, 0, sym, 5, nullptr, nullptr, &fit.range);
  ASSERT_EQ(fit.settings.symmetric, 1);
  Vec packed(3);
  WeightedCrossProductDispatch(packed.data(), &uv, &fit.work, kRobustDivide, &fit.range);
  Vec full(4, 0.0);
  for (int32_t j = -2; j <= 2; ++j) {
    const Vec G = Gamma(fit, std::abs(j));
    for (int l = 0; l < 2; ++l)
      for (int m = 0; m < 2; ++m) full[l + 2 * m] += sym[2 + j] * (j >= 0 ? G[l + 2 * m] : G[m + 2 * l]) / 30.0;
  }
  EXPECT_NEAR(packed[0], full[0], 1e-13 * full[0]);
  EXPECT_NEAR(packed[1], full[1], 1e-13 * std::fabs(full[0]));
  EXPECT_NEAR(packed[2], full[3], 1e-13 * full[3]);
}

bool FiveEntryIndividuals(int32_t entry, int32_t lag) { return (entry - 1) % 5 - lag >= 0; }

TEST_F(RobustTest, PanelLagPairsStayInsideIndividuals) {
  Vec x{1, 3, 2, 5, 4, 2, 2, 6, 1, 3}, y{2, 4, 1, 7, 3, 1, 4, 5, 3, 2};
  OlsFit fit(x, y);
  EntryValues uv = View(fit.u);
  const double lag = 2;
  SetupLagWindow(&fit.settings, &lag, kWindowBartlett, nullptr, 0, nullptr, nullptr, &fit.range);
  // Each individual on its own range, summed.
  Vec a(3), b(3), whole(3);
  EntryRange first = Range(1, 5), second = Range(6, 10);
  LagWindowCrossProduct(a.data(), &uv, &fit.work, 0, &first);
  LagWindowCrossProduct(b.data(), &uv, &fit.work, 0, &second);
  SetLagStaysInIndividualHook(FiveEntryIndividuals);
  EXPECT_EQ(LagWindowCrossProduct(whole.data(), &uv, &fit.work, 0, &fit.range), 10);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(whole[i], a[i] + b[i]);

  // The residual-autocovariance form skips the crossing pairs and goes on:
  // with one regressor (the constant) out = (sum_j w_j d_j c_j) / T, where
  // c_j counts the pairs at lag j and d_j sums their residual products.
  RegressionWork one;
  RegressionWorkInit(&one, 1, 1);
  one.settings = &fit.settings;
  Vec out(1);
  EXPECT_EQ(ResidualAutocovCrossProduct(out.data(), &uv, &one, 0, &fit.range), 10);
  double want = 0.0;
  for (int32_t j = 0; j <= 2; ++j) {
    double d = 0.0, c = 0.0;
    for (int32_t k = 1 + j; k <= 10; ++k) {
      if (!FiveEntryIndividuals(k, j)) continue;
      d += fit.u[k - 1] * fit.u[k - 1 - j];
      c += 1.0;
    }
    const double w = fit.settings.weights[2 + j];
    want += (j == 0 ? 1.0 : 2.0) * w * d * c;
  }
  EXPECT_NEAR(out[0], want / 10.0, 1e-13 * std::fabs(want));
}

TEST_F(RobustTest, ResidualAutocovWithoutLagsIsTheHomoskedasticForm) {
  OlsFit fit(RegRef("hac_x").v, RegRef("hac_y").v);
  EntryValues uv = View(fit.u);
  SetupLagWindow(&fit.settings, nullptr, kWindowWhite, nullptr, 0, nullptr, nullptr, &fit.range);
  fit.settings.kind = kCovUndecided;
  ResolveCovarianceKind(&fit.work, false, false);
  ASSERT_EQ(fit.settings.kind, kCovResidualAutocov);
  Vec out(3), xx(3), row(2);
  WeightedCrossProductDispatch(out.data(), &uv, &fit.work, 0, &fit.range);
  McovAccumulate(xx.data(), nullptr, &fit.work.accessor, 2, row.data(), &fit.range, 0);
  double uu = 0.0;
  for (double e : fit.u) uu += e * e;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], uu * xx[i] / 30.0, 1e-13 * std::fabs(uu * xx[i]));
  WeightedCrossProductDispatch(out.data(), &uv, &fit.work, kRobustDivide, &fit.range);
  EXPECT_NEAR(out[0], uu * xx[0] / 900.0, 1e-13 * uu * xx[0]);
  // An offset or a centre keeps an undecided kind at the lag-window sum.
  fit.settings.kind = kCovUndecided;
  ResolveCovarianceKind(&fit.work, false, true);
  EXPECT_EQ(fit.settings.kind, kCovLagWindow);
}

TEST_F(RobustTest, ClustersAndTheirValueTable) {
  const double M = MissingValue;
  Vec g{3, 1, 3, 2, M, 1};
  EntryRange r = Range(1, 6);
  DynArray* table = BuildValueFrequencyTable(View(g), &r);
  ASSERT_EQ(DynArrayCount(table), 3);
  const double values[3] = {1, 2, 3};
  const int32_t counts[3] = {2, 1, 2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(DynArrayAt<ValueFrequency>(table, i)->value, values[i]);
    EXPECT_EQ(DynArrayAt<ValueFrequency>(table, i)->count, counts[i]);
  }
  ClusterBlock block{EntryMask{}, View(g), 3.0};
  EXPECT_FALSE(ClusterMemberTest(1, &block));
  EXPECT_TRUE(ClusterMemberTest(2, &block));
  EXPECT_TRUE(ClusterMemberTest(5, &block));  // a missing value is in no cluster

  // One cluster: s s' for the sum s of every moment row; entries with a
  // missing cluster value are left out.
  Vec x{1, 2, 3, 4, 5, 6}, y{1, 3, 2, 5, 4, 7};
  OlsFit fit(x, y);
  Vec same{1, 1, 1, 1, M, 1};
  EntryValues sv = View(same), uv = View(fit.u);
  SetupLagWindow(&fit.settings, nullptr, kWindowWhite, nullptr, 0, nullptr, &sv, &fit.range);
  fit.settings.kind = kCovCluster;
  Vec out(3);
  EXPECT_EQ(WeightedCrossProductDispatch(out.data(), &uv, &fit.work, 0, &fit.range), 5);
  double s0 = 0, s1 = 0;
  for (int t = 0; t < 6; ++t)
    if (t != 4) {
      s0 += fit.u[t];
      s1 += x[t] * fit.u[t];
    }
  EXPECT_NEAR(out[0], s0 * s0, 1e-14);
  EXPECT_NEAR(out[1], s1 * s0, 1e-14);
  EXPECT_NEAR(out[2], s1 * s1, 1e-13);
}

TEST_F(RobustTest, LagWindowWeights) {
  const double* bar = MakeLagWindowWeights(3, 3.0, kWindowBartlett, 0);
  const double* damped1 = MakeLagWindowWeights(3, 3.0, kWindowDamped, 1.0);
  const double* damped0 = MakeLagWindowWeights(3, 3.0, kWindowDamped, 0.0);
  const double* parzen = MakeLagWindowWeights(3, 3.0, kWindowParzen, 0);
  const double* qs = MakeLagWindowWeights(20, 3.0, kWindowQuadSpectral, 0);
  for (int i = 0; i < 7; ++i) {
    EXPECT_DOUBLE_EQ(damped1[i], bar[i]);
    EXPECT_EQ(damped0[i], 1.0);
  }
  EXPECT_EQ(bar[3], 1.0);
  EXPECT_DOUBLE_EQ(bar[4], 0.75);
  EXPECT_DOUBLE_EQ(bar[2], 0.75);
  const double parzen_want[4] = {1.0, 0.71875, 0.25, 0.03125};
  for (int k = 0; k <= 3; ++k) EXPECT_DOUBLE_EQ(parzen[3 + k], parzen_want[k]);
  EXPECT_EQ(qs[20], 1.0);
  double lowest = 1.0;
  for (int k = 0; k <= 20; ++k) lowest = std::min(lowest, qs[20 + k]);
  EXPECT_LT(lowest, 0.0);
  for (int32_t type : {9, 10, 200}) {
    const double* w = MakeLagWindowWeights(2, 2.0, type, 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(w[i], 0.0) << type;
  }
  // The setup's lag counts and window conversions.
  CovarianceSettings s;
  EntryRange r = Range(5, 24);
  const double lag = 4.0, bandwidth = 4.7, one = -1.0, zero = 0.0;
  SetupLagWindow(&s, &lag, kWindowDamped, nullptr, 0, &one, nullptr, &r);
  EXPECT_EQ(s.window, kWindowBartlett);
  EXPECT_EQ(s.lags, 4);
  EXPECT_EQ(s.damping, 1.0);
  SetupLagWindow(&s, &lag, kWindowDamped, nullptr, 0, &zero, nullptr, &r);
  EXPECT_EQ(s.window, kWindowFlat);
  SetupLagWindow(&s, &bandwidth, kWindowQuadSpectral, nullptr, 0, nullptr, nullptr, &r);
  EXPECT_EQ(s.lags, 19);
  EXPECT_EQ(s.width, 4.7);
  // No more lags than the entries allow, and the weights are those of the
  // count kept: 20 entries take at most 19 lags, whatever more was asked.
  const double most = 19.0;
  SetupLagWindow(&s, &most, kWindowBartlett, nullptr, 0, nullptr, nullptr, &r);
  const std::vector<double> at_most(s.weights, s.weights + 39);
  for (double beyond : {20.0, 1000.0, 1e12, 1e20}) {
    SetupLagWindow(&s, &beyond, kWindowBartlett, nullptr, 0, nullptr, nullptr, &r);
    EXPECT_EQ(s.lags, 19) << beyond;
    EXPECT_EQ(s.width, 19.0) << beyond;
    EXPECT_EQ(std::vector<double>(s.weights, s.weights + 39), at_most) << beyond;
  }
  // A count that is missing, negative or fractional is refused, whatever the
  // window; the quadratic spectral bandwidth may be fractional but not
  // negative.
  for (double bad : {MissingValue, -1.0, -3.0, 2.5}) {
    for (int32_t window : {0, int(kWindowBartlett), int(kWindowParzen)})
      EXPECT_EQ(QuietErrorOf([&] { SetupLagWindow(&s, &bad, window, nullptr, 0, nullptr, nullptr, &r); }), 136)
          << bad << " " << window;
  }
  const double negative = -0.5;
  EXPECT_EQ(QuietErrorOf([&] { SetupLagWindow(&s, &negative, kWindowQuadSpectral, nullptr, 0, nullptr, nullptr, &r); }),
            136);
  SetupLagWindow(&s, &lag, kWindowPanel, nullptr, 0, nullptr, nullptr, &r);
  EXPECT_EQ(s.lags, 0);
  EXPECT_EQ(s.weights, nullptr);
  SetCalendarIsPanelHook([] { return true; });
  CurrentCalendar.per = 6;
  SetupLagWindow(&s, &bandwidth, kWindowQuadSpectral, nullptr, 0, nullptr, nullptr, &r);
  EXPECT_EQ(s.lags, 5);
  SetupLagWindow(&s, &lag, kWindowPanel, nullptr, 0, nullptr, nullptr, &r);
  EXPECT_EQ(s.lags, 5);
  EXPECT_EQ(s.kind, kCovLagWindow);
  ResetCurrentCalendar();
}

}  // namespace
