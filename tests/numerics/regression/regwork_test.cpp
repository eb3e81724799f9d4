// The regression workspace: instrumental-variables callbacks and the J
// statistic with its significance.
#include "numerics/regression/regwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/base/mem.h"
#include "core/workspace/ranges.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/regression/robustcov.h"
#include "numerics/regression/rows.h"
#include "tests/numerics/regression_fixture.h"

namespace {

// 40 entries: instruments 1, z1, z2, z3; regressors 1, x; y = 1 + 2x + noise.
struct IvData {
  static constexpr int32_t T = 40;
  Vec z1, z2, z3, x, y;
  EntryRange range;
  RegressionWork work;
  RowAccessor second;
  std::vector<EntryValues> xs;
  CovarianceSettings settings;
  IvData() {
    for (int32_t t = 1; t <= T; ++t) {
      z1.push_back(std::sin(0.9 * t));
      z2.push_back(std::cos(0.31 * t) + 0.02 * t);
      z3.push_back((t % 4) - 1.5);
      x.push_back(z1.back() + 0.5 * z2.back() - 0.3 * z3.back() + 0.2 * std::sin(2.3 * t));
      y.push_back(1.0 + 2.0 * x.back() + 0.4 * std::cos(1.7 * t));
    }
    range.first = 1;
    range.last = T;
    RegressionWorkInit(&work, 4, 2);
    work.series[1] = View(z1);
    work.series[2] = View(z2);
    work.series[3] = View(z3);
    xs = {EntryValues{}, View(x)};
    RowAccessorInitSeries(&second, 2, xs.data(), nullptr);
    work.settings = &settings;
  }
};

using RegressionWorkTest = TempLevelTest;

TEST_F(RegressionWorkTest, TwoStageLeastSquaresAndJStatistic) {
  IvData d;
  RegressionWork& w = d.work;
  // P = (Z'Z)^-1 gives two-stage least squares.
  McovAccumulate(w.P, nullptr, &w.accessor, 4, w.row, &d.range, 0);
  PackedCholeskyInvert(w.P, 4, 2, nullptr, nullptr);
  Vec H(3), q(2), b(2), diag(2);
  ASSERT_TRUE(RegressionCrossProductCallback(H.data(), q.data(), b.data(), diag.data(), &d.second, View(d.y), 2,
                                             w.row2, &d.range, &w));
  // The same estimate from the fitted values of the first stage.
  Vec xhat(IvData::T);
  {
    Vec Hz(10), c(4), a(4), row(4);
    SolveLeastSquaresFromRows(Hz.data(), c.data(), a.data(), nullptr, &w.accessor, View(d.x), 4, row.data(), &d.range);
    for (int32_t t = 0; t < IvData::T; ++t) xhat[t] = a[0] + a[1] * d.z1[t] + a[2] * d.z2[t] + a[3] * d.z3[t];
    std::vector<EntryValues> fitted{EntryValues{}, View(xhat)};
    RowAccessor acc;
    RowAccessorInitSeries(&acc, 2, fitted.data(), nullptr);
    Vec H2(3), c2(2), b2(2), r2(2);
    SolveLeastSquaresFromRows(H2.data(), c2.data(), b2.data(), nullptr, &acc, View(d.y), 2, r2.data(), &d.range);
    EXPECT_NEAR(b[0], b2[0], 1e-12);
    EXPECT_NEAR(b[1], b2[1], 1e-12);
    EXPECT_NEAR(H[0], H2[0], 1e-12 * H2[0]);
  }
  // At the estimate the gradient A'P g vanishes.
  Vec u(IvData::T);
  for (int32_t t = 0; t < IvData::T; ++t) u[t] = d.y[t] - b[0] - b[1] * d.x[t];
  Vec grad(2);
  RegressionGradientCallback(grad.data(), &d.second, View(u), 2, w.row2, &d.range, &w);
  EXPECT_NEAR(grad[0], 0.0, 1e-12);
  EXPECT_NEAR(grad[1], 0.0, 1e-12);

  // Efficient weighting: S = the White cross product, P = S^-1, W = (A'PA)^-1.
  // Then the J statistic of the moments at any b with A'P g = 0 is g'P g.
  EntryValues uv = View(u);
  SetupLagWindow(&d.settings, nullptr, kWindowWhite, nullptr, 0, nullptr, nullptr, &d.range);
  WeightedCrossProductDispatch(w.S, &uv, &w, 0, &d.range);
  std::memcpy(w.P, w.S, 10 * sizeof(double));
  PackedCholeskyInvert(w.P, 4, 2, nullptr, nullptr);
  RegressionCrossProductCallback(H.data(), q.data(), b.data(), nullptr, &d.second, View(d.y), 2, w.row2, &d.range,
                                 &w);
  CopyWeightMatrixToWork(&w, H.data());
  for (int32_t t = 0; t < IvData::T; ++t) u[t] = d.y[t] - b[0] - b[1] * d.x[t];
  RegressionWorkAccumulate(View(u), &d.range, &w);
  const double J = PackedQuadForm(w.P, w.g, 4);
  Vec cov(3);
  RegressionSandwichCovariance(&w, w.weight, cov.data());
  // With P = S^-1 and W = (A'PA)^-1 the sandwich is W itself.
  for (int a = 0; a < 3; ++a) EXPECT_NEAR(cov[a], H[a], 1e-10 * std::fabs(H[0]));
  EXPECT_NEAR(ComputeJStatistic(&w), J, 1e-8 * J);
  // J is chi-squared with 4 - 2 degrees of freedom: tail exp(-J/2).
  for (double j : {0.5, 2.0, 6.0}) EXPECT_NEAR(JStatisticSignificance(&w, j), std::exp(-j / 2.0), 2e-4) << j;
}

TEST_F(RegressionWorkTest, OffsetsAndTheMeanMoment) {
  IvData d;
  RegressionWork& w = d.work;
  Vec offset{0.5, 0.1, -0.2, 0.3}, centre(4);
  // g less count x offset, once.
  RegressionWorkAccumulate(View(d.y), &d.range, &w);
  const Vec plain(w.g, w.g + 4);
  w.offset = offset.data();
  EXPECT_EQ(RegressionWorkAccumulate(View(d.y), &d.range, &w), IvData::T);
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(w.g[i], plain[i] - IvData::T * offset[i]);
  // The centre is the mean moment row; c'S^-1 c from the factor.
  EntryValues yv = View(d.y);
  w.centre = centre.data();
  RegressionRowMean(&yv, &w, &d.range);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(centre[i], plain[i] / IvData::T - offset[i], 1e-14);
  SetupLagWindow(&d.settings, nullptr, kWindowWhite, nullptr, 0, nullptr, nullptr, &d.range);
  WeightedCrossProductDispatch(w.S, &yv, &w, kRobustCentre | kRobustDivide, &d.range);
  Vec inv(w.S, w.S + 10);
  PackedCholeskyInvert(inv.data(), 4, 2, nullptr, nullptr);
  EXPECT_NEAR(MeanMomentChiSquare(&w), PackedQuadForm(inv.data(), centre.data(), 4), 1e-10);
}

}  // namespace
