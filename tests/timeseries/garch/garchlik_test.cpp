// Likelihoods of the variance models against fGarch and the numpy recursions
// of tests/programs/make_garch_reference.py on EuStockMarkets' returns.
#include "timeseries/garch/garchlik.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/base/missing.h"
#include "numerics/linalg/dense.h"

namespace {

// DAX and SMI returns, entry by entry.
std::vector<double> Returns(int32_t columns) {
  std::ifstream in(std::string(MOLV_SOURCE_DIR) + "/tests/programs/garch_eustock.files/eustock.csv");
  std::string line;
  std::getline(in, line);
  std::vector<double> y;
  while (std::getline(in, line)) {
    std::stringstream s(line);
    std::string cell;
    for (int32_t j = 0; j < columns && std::getline(s, cell, ','); ++j) y.push_back(std::stod(cell));
  }
  return y;
}

GarchModel Model(int32_t n, int32_t mv, bool asymmetric = false, int32_t dist = kGarchNormal, bool shape = false) {
  static const std::vector<double> two = Returns(2);
  std::vector<double> y;
  for (size_t t = 0; t < two.size() / 2; ++t)
    for (int32_t j = 0; j < n; ++j) y.push_back(two[2 * t + j]);
  GarchModel m;
  GarchSetData(&m, y.data(), static_cast<int32_t>(y.size()) / n, n);
  m.mv = mv;
  m.asymmetric = asymmetric;
  m.dist = dist;
  m.nShape = shape ? 1 : 0;
  m.nMean = n;
  GarchModelInit(&m);
  return m;
}

TEST(GarchLikelihood, UnivariateModelsMatchFGarch) {
  struct Case {
    bool asymmetric;
    int32_t dist;
    std::vector<double> rest;  // after the mean
    double logl;
  };
  const Case cases[] = {
      {false, kGarchNormal, {0.05, 0.07, 0.9}, -2605.80519975159},
      {true, kGarchNormal, {0.05, 0.0294, 0.88, 0.072}, -2596.82130239666},
      {false, kGarchT, {0.05, 0.07, 0.9, 6}, -2512.80307598077},
      {false, kGarchGed, {0.05, 0.07, 0.9, 1.25}, -2546.9188796622},
  };
  for (const Case& c : cases) {
    GarchModel m = Model(1, kGarchStandard, c.asymmetric, c.dist, c.dist != kGarchNormal);
    std::vector<double> x{m.means[0]};
    x.insert(x.end(), c.rest.begin(), c.rest.end());
    ASSERT_EQ(m.total, static_cast<int32_t>(x.size()));
    m.hOut.assign(m.T, 0.0);
    EXPECT_NEAR(-GarchMinusLogLik(x.data(), nullptr, &m), c.logl, 1e-9) << c.dist;
    if (!c.asymmetric && c.dist == kGarchNormal) {
      EXPECT_NEAR(m.hOut[0], 1.07868652340428, 1e-13);
    }
  }
}

TEST(GarchLikelihood, TwoSeriesModelsMatchNumpy) {
  struct Case {
    int32_t mv;
    std::vector<double> extra;
    double logl;
  };
  const Case cases[] = {
      {kGarchDiagonal, {}, -5041.046232485312},
      {kGarchCc, {0.0}, -5041.046232485312},
      {kGarchCc, {0.6}, -4491.861565091545},
      {kGarchDcc, {0.03, 0.95}, -4428.2785988410415},
      {kGarchDcc, {0.0, 0.0}, -4446.073603683402},
  };
  for (const Case& c : cases) {
    GarchModel m = Model(2, c.mv);
    std::vector<double> x{m.means[0], m.means[1], 0.05, 0.04, 0.07, 0.09, 0.9, 0.88};
    x.insert(x.end(), c.extra.begin(), c.extra.end());
    ASSERT_EQ(m.total, static_cast<int32_t>(x.size()));
    EXPECT_NEAR(-GarchMinusLogLik(x.data(), nullptr, &m), c.logl, 1e-8) << c.mv;
  }
  // The DCC pair must keep a + b <= 1 and both non-negative.
  GarchModel dcc = Model(2, kGarchDcc);
  std::vector<double> bad{dcc.means[0], dcc.means[1], 0.05, 0.04, 0.07, 0.09, 0.9, 0.88, 0.6, 0.5};
  EXPECT_FALSE(IsValidValue(GarchMinusLogLik(bad.data(), nullptr, &dcc)));
}

TEST(GarchLikelihood, BekkMatchesNumpyAndTheUnivariateModel) {
  GarchModel m = Model(2, kGarchBekk);
  std::vector<double> x{m.means[0], m.means[1], 0.2, 0.05, 0.15, 0.25, 0.02, 0.03, 0.22, 0.95, -0.01, 0.01, 0.96};
  ASSERT_EQ(m.total, static_cast<int32_t>(x.size()));
  EXPECT_NEAR(-GarchMinusLogLik(x.data(), nullptr, &m), -4526.980499445863, 1e-8);
  // One series: (c, a, b) is the univariate model at (c^2, a^2, b^2).
  GarchModel one = Model(1, kGarchBekk);
  GarchModel uni = Model(1, kGarchStandard);
  std::vector<double> b{one.means[0], std::sqrt(0.05), std::sqrt(0.07), std::sqrt(0.9)};
  std::vector<double> u{uni.means[0], 0.05, 0.07, 0.9};
  EXPECT_NEAR(GarchMinusLogLik(b.data(), nullptr, &one), GarchMinusLogLik(u.data(), nullptr, &uni), 1e-9);
}

TEST(GarchLikelihood, EdgeCasesOfTheRecursions) {
  // h at the first entry is c + a S + b S: 0.6 with S = 1.
  GarchModel m;
  const double y[] = {1, -1, 1, -1};
  GarchSetData(&m, y, 4, 1);
  ASSERT_DOUBLE_EQ(m.S[0], 1.0);
  m.nMean = 1;
  GarchModelInit(&m);
  m.hOut.assign(4, 0.0);
  const double x[] = {0, 0.1, 0.05, 0.45};
  GarchMinusLogLik(x, nullptr, &m);
  EXPECT_DOUBLE_EQ(m.hOut[0], 0.6);
  // I=DRIFT uses 1 - b for the ARCH coefficient whatever it holds.
  m.integ = kIntegDrift;
  GarchMinusLogLik(x, nullptr, &m);
  EXPECT_DOUBLE_EQ(m.hOut[0], 0.1 + 0.55 + 0.45);
  // CON with Q = 2 drops the first two terms of the sum.
  GarchModel a, b;
  for (GarchModel* g : {&a, &b}) {
    GarchSetData(g, y, 4, 1);
    g->Q = 2;
    g->P = 1;
    g->nMean = 1;
    GarchModelInit(g);
  }
  b.condition = true;
  const double x2[] = {0, 0.1, 0.05, 0.03, 0.45};
  std::vector<double> lt(4);
  const double all = GarchMinusLogLik(x2, lt.data(), &a);
  EXPECT_NEAR(GarchMinusLogLik(x2, nullptr, &b), all + lt[0] + lt[1], 1e-12);
  // The unit-variance t density with 5 degrees of freedom at 0.
  GarchModel t;
  t.dist = kGarchT;
  t.fixedShape = 5;
  GarchSetData(&t, y, 4, 1);
  GarchModelInit(&t);
  const double H = 1, u = 0;
  EXPECT_NEAR(GarchLogDensity(&H, &u, t, nullptr, t.work), -0.713207, 1e-6);
}

TEST(GarchDerivatives, BhhhIsTheSumOfOuterProductsOfThePerEntryDerivatives) {
  GarchModel m = Model(1, kGarchStandard);
  std::vector<double> x{m.means[0], 0.05, 0.07, 0.9};
  const int32_t k = m.total;
  GarchDerivativeWork w;
  std::vector<double> g(k), H(PackedSize(k)), B(PackedSize(k));
  GarchNumericalDerivatives(x.data(), 2, false, true, &m, &w, g.data(), H.data());
  GarchOuterProducts(w, m.T, k, B.data());
  // H is the inverse of B: H B = I.
  for (int32_t i = 0; i < k; ++i)
    for (int32_t j = 0; j < k; ++j) {
      double s = 0;
      for (int32_t l = 0; l < k; ++l)
        s += H[PackedIndex(std::max(i, l), std::min(i, l))] * B[PackedIndex(std::max(l, j), std::min(l, j))];
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-8);
    }
  // The gradient is minus the sum of the per-entry derivatives.
  for (int32_t i = 0; i < k; ++i) {
    double s = 0;
    for (int32_t t = 0; t < m.T; ++t) s += w.g[static_cast<size_t>(t) * k + i];
    EXPECT_NEAR(g[i], -s, 1e-9 * (1 + std::fabs(s)));
  }
}

}  // namespace

namespace {

TEST(GarchDerivatives, IntegratedCovarianceMovesTheConstrainedCoefficient) {
  // GARCH(1,1): A = 1 - B, so var A = var B and cov(A, B) = -var B; the mean
  // and the constant keep theirs, and A's covariances follow B's negated.
  GarchModel m;
  const double y[] = {1, -1, 1, -1};
  GarchSetData(&m, y, 4, 1);
  m.integ = kIntegDrift;
  GarchModelInit(&m);
  ASSERT_EQ(m.total, 4);
  std::vector<double> V(PackedSize(4), 0.0);
  const double full[4][4] = {{4, 1, 0.5, 0.2}, {1, 3, 0.3, 0.7}, {0.5, 0.3, 2, 0.1}, {0.2, 0.7, 0.1, 5}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j <= i; ++j) V[PackedIndex(i, j)] = full[i][j];
  GarchIntegratedCovariance(m, V.data());
  EXPECT_DOUBLE_EQ(V[PackedIndex(0, 0)], 4);
  EXPECT_DOUBLE_EQ(V[PackedIndex(1, 0)], 1);
  EXPECT_DOUBLE_EQ(V[PackedIndex(2, 0)], -0.2);
  EXPECT_DOUBLE_EQ(V[PackedIndex(2, 1)], -0.7);
  EXPECT_DOUBLE_EQ(V[PackedIndex(2, 2)], 5);
  EXPECT_DOUBLE_EQ(V[PackedIndex(3, 2)], -5);
  EXPECT_DOUBLE_EQ(V[PackedIndex(3, 3)], 5);
}

}  // namespace

namespace {

// Both derivative routines against the five-point gradient of
// make_garch_mean_reference.py (numpy), for GARCH(1,1) and a two-series BEKK.
TEST(GarchDerivatives, GradientsAgreeWithNumpy) {
  GarchModel uni = Model(1, kGarchStandard);
  GarchModel bekk = Model(2, kGarchBekk);
  std::vector<double> xu{uni.means[0], 0.05, 0.07, 0.9};
  std::vector<double> xb{bekk.means[0], bekk.means[1], 0.2, 0.05, 0.15, 0.25, 0.02, 0.03, 0.22, 0.95, -0.01, 0.01, 0.96};
  const std::vector<double> gu{2.219994364622835, -1313.7422636566496, -976.5717728225808, -1416.1072075137324};
  const std::vector<double> gb{-9.469408052306486, 38.92379656993701,  -1644.9381852400315, 1692.6279407365048,
                               16.730534100588557, -1418.0763307619295, 1524.0182983097836,  -464.34801322599617,
                               868.9975429767097,  -7745.8989457560765, 8054.544585841085,   88.23633686157942,
                               3167.226314305935};
  for (auto [m, x, ref] : {std::tuple<GarchModel*, std::vector<double>*, const std::vector<double>*>{&uni, &xu, &gu},
                           {&bekk, &xb, &gb}}) {
    ASSERT_TRUE(GarchAnalyticApplies(*m));
    const int32_t k = m->total;
    for (auto routine : {GarchNumericalDerivatives, GarchAnalyticDerivatives}) {
      GarchDerivativeWork w;
      std::vector<double> g(k), H(PackedSize(k));
      routine(x->data(), 1, false, false, m, &w, g.data(), H.data());
      for (int32_t i = 0; i < k; ++i) EXPECT_NEAR(-g[i], (*ref)[i], 1e-5 * std::fabs((*ref)[i])) << k << " " << i;
    }
  }
}

// Where no reference prints them: the packed standard model of two series,
// with CON leaving its first entries out, by both routines.
TEST(GarchDerivatives, AnalyticMatchesNumericalForThePackedModel) {
  GarchModel m = Model(2, kGarchStandard);
  m.condition = true;
  m.Q = 2;
  GarchModelInit(&m);
  std::vector<double> x{m.means[0], m.means[1], 0.05, 0.01, 0.04, 0.04, 0.01, 0.05, 0.03, 0.0, 0.04, 0.85, 0.5, 0.85};
  ASSERT_EQ(m.total, static_cast<int32_t>(x.size()));
  const int32_t k = m.total;
  GarchDerivativeWork wn, wa;
  std::vector<double> gn(k), ga(k), Hn(PackedSize(k)), Ha(PackedSize(k));
  GarchNumericalDerivatives(x.data(), 2, false, true, &m, &wn, gn.data(), Hn.data());
  GarchAnalyticDerivatives(x.data(), 2, false, true, &m, &wa, ga.data(), Ha.data());
  for (int32_t i = 0; i < k; ++i) EXPECT_NEAR(ga[i], gn[i], 1e-6 * std::max(1.0, std::fabs(gn[i]))) << i;
  // Both leave the derivative of l_t in the per-entry series, 0 where CON
  // leaves the entry out.
  for (int32_t t = 0; t < m.T; ++t)
    for (int32_t i = 0; i < k; ++i) {
      const size_t at = static_cast<size_t>(t) * k + i;
      if (t < 2) {
        EXPECT_EQ(wa.g[at], 0.0);
      }
      EXPECT_NEAR(wa.g[at], wn.g[at], 1e-6 * std::max(1.0, std::fabs(wn.g[at])));
    }
}

}  // namespace

namespace {

// The single-series loops against the general ones: the same operations in
// the same order, so every value, per-entry likelihood and derivative, the
// gradient and BHHH's matrix agree to the bit; also at a point where the
// variance turns negative part way (the later entries count nothing).
TEST(GarchUnivariateLoops, GiveTheGeneralLoopsBits) {
  struct Case {
    int32_t P, Q, nMean;
    bool condition;
    std::vector<double> rest;  // after the mean
  };
  const Case cases[] = {
      {1, 1, 1, false, {0.05, 0.07, 0.9}},   {1, 1, 0, false, {0.05, 0.07, 0.9}},
      {1, 1, 1, true, {0.05, 0.07, 0.9}},    {1, 1, 1, false, {-0.6, 0.05, 0.9}},
      {2, 1, 1, false, {0.05, 0.07, 0.5, 0.4}}, {1, 2, 0, true, {0.05, 0.04, 0.03, 0.9}},
      {0, 1, 1, false, {0.5, 0.3}},          {1, 2, 1, false, {-0.6, 0.04, 0.01, 0.9}},
  };
  for (const Case& c : cases) {
    GarchModel fast = Model(1, kGarchStandard);
    fast.P = c.P;
    fast.Q = c.Q;
    fast.nMean = c.nMean;
    fast.condition = c.condition;
    GarchModelInit(&fast);
    GarchModel general = fast;
    general.generalLoops = true;
    ASSERT_TRUE(GarchUnivariateApplies(fast));
    ASSERT_FALSE(GarchUnivariateApplies(general));
    std::vector<double> x;
    if (c.nMean > 0) x.push_back(fast.means[0]);
    x.insert(x.end(), c.rest.begin(), c.rest.end());
    const int32_t k = fast.total, T = fast.T;
    ASSERT_EQ(k, static_cast<int32_t>(x.size()));
    const std::string label = std::to_string(c.P) + "," + std::to_string(c.Q) + " mean " +
                              std::to_string(c.nMean) + (c.condition ? " CON" : "") + " c " + std::to_string(c.rest[0]);

    std::vector<double> ltFast(T), ltGeneral(T);
    fast.hOut.assign(T, 0.0);
    general.hOut.assign(T, 0.0);
    const double vFast = GarchMinusLogLik(x.data(), ltFast.data(), &fast);
    const double vGeneral = GarchMinusLogLik(x.data(), ltGeneral.data(), &general);
    EXPECT_EQ(IsValidValue(vFast), c.rest[0] > 0) << label;
    EXPECT_EQ(std::memcmp(&vFast, &vGeneral, sizeof vFast), 0) << label;
    EXPECT_EQ(std::memcmp(ltFast.data(), ltGeneral.data(), T * sizeof(double)), 0) << label;
    EXPECT_EQ(fast.hOut, general.hOut) << label;
    fast.hOut.clear();
    general.hOut.clear();

    for (bool bhhh : {false, true}) {
      GarchDerivativeWork wf, wg, wGradient;
      wGradient.scores = false;
      std::vector<double> gf(k), gg(k), gGradient(k), Hf(PackedSize(k)), Hg(PackedSize(k)), Hgr(PackedSize(k));
      GarchAnalyticDerivatives(x.data(), 1, false, bhhh, &fast, &wf, gf.data(), Hf.data());
      GarchAnalyticDerivatives(x.data(), 1, false, bhhh, &general, &wg, gg.data(), Hg.data());
      GarchAnalyticDerivatives(x.data(), 2, false, false, &fast, &wGradient, gGradient.data(), Hgr.data());
      EXPECT_EQ(std::memcmp(&wf.value, &wg.value, sizeof(double)), 0) << label;
      EXPECT_EQ(std::memcmp(gf.data(), gg.data(), k * sizeof(double)), 0) << label;
      EXPECT_EQ(std::memcmp(gGradient.data(), gg.data(), k * sizeof(double)), 0) << label;
      EXPECT_EQ(std::memcmp(Hf.data(), Hg.data(), Hf.size() * sizeof(double)), 0) << label << " bhhh " << bhhh;
      EXPECT_EQ(std::memcmp(wf.l0.data(), wg.l0.data(), T * sizeof(double)), 0) << label;
      EXPECT_EQ(std::memcmp(wf.g.data(), wg.g.data(), wf.g.size() * sizeof(double)), 0) << label;
      EXPECT_EQ(wf.valid, wg.valid) << label;
      EXPECT_TRUE(wGradient.g.empty()) << label;
    }
  }
}

}  // namespace
