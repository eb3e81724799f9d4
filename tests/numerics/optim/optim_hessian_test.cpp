// The central-difference Hessian at an optimum and the covariance it gives.
#include "numerics/optim/optim_hessian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/missing.h"
#include "numerics/linalg/dense.h"
#include "tests/numerics/optim/optim_support.h"

namespace {

// Minus the logit log likelihood of y on (1, x) for a small sample, with its
// analytic Hessian X'WX: a smooth objective that is not a quadratic.
// The entries of H against those of the exact one, each relative to
// sqrt(H_ii H_jj): the scale on which the inverse feels them.
double WorstError(const double* H, const double* exact) {
  const double scale[3] = {exact[0], std::sqrt(exact[0] * exact[2]), exact[2]};
  double worst = 0;
  for (int i = 0; i < 3; ++i) worst = std::max(worst, std::fabs(H[i] - exact[i]) / scale[i]);
  return worst;
}

struct Logit {
  std::vector<double> x{-1.5, -0.7, -0.2, 0.1, 0.4, 0.9, 1.3, 2.0, -1.1, 0.6};
  std::vector<double> y{0, 0, 1, 0, 1, 1, 0, 1, 0, 1};
  int calls = 0;
  static double Value(const double* b, void* data) {
    auto* l = static_cast<Logit*>(data);
    ++l->calls;
    double f = 0;
    for (size_t i = 0; i < l->x.size(); ++i) {
      const double z = b[0] + b[1] * l->x[i];
      f -= l->y[i] * z - std::log1p(std::exp(z));
    }
    return f;
  }
  void Hessian(const double* b, double* H) const {
    H[0] = H[1] = H[2] = 0;
    for (double xi : x) {
      const double p = 1 / (1 + std::exp(-(b[0] + b[1] * xi))), w = p * (1 - p);
      H[0] += w, H[1] += w * xi, H[2] += w * xi * xi;
    }
  }
};

TEST(CentralDifferenceHessian, MatchesTheAnalyticHessianAtAnyPoint) {
  Logit logit;
  // Away from the optimum too: the differences do not need a zero gradient.
  for (const std::vector<double>& b : {std::vector<double>{0.3, 1.1}, std::vector<double>{-2.0, 4.0}}) {
    double H[3], exact[3];
    logit.calls = 0;
    ASSERT_TRUE(CentralDifferenceHessian(Logit::Value, &logit, b.data(), 2, nullptr, H));
    logit.Hessian(b.data(), exact);
    EXPECT_LT(WorstError(H, exact), 1e-9);
    // 2n^2 + 2n evaluations, 4n more where a probe is taken again, and f at
    // x first and last.
    EXPECT_LE(logit.calls, 2 * 4 + 2 * 2 + 4 * 2 + 2);
  }
}

TEST(CentralDifferenceHessian, AWrongMetricOnlySizesTheFirstProbe) {
  Logit logit;
  const double b[2] = {0.3, 1.1};
  double exact[3], H[3];
  logit.Hessian(b, exact);
  for (double scale : {1e-4, 1.0, 1e4}) {
    const double metric[3] = {scale, 0.0, scale};
    ASSERT_TRUE(CentralDifferenceHessian(Logit::Value, &logit, b, 2, metric, H));
    EXPECT_LT(WorstError(H, exact), 1e-9) << scale;
  }
}

// x/c - log x, minimum at x = c with second derivative 1/c^2, undefined
// for x <= 0: a parameter of scale 1e-6 (a variance constant) whose probe
// step of 1e-4 leaves the domain.
double SmallScale(const double* x, void*) {
  if (x[0] <= 0) return MissingValue;
  return x[0] / 1e-6 - std::log(x[0]) + (x[1] - 3) * (x[1] - 3);
}

TEST(CentralDifferenceHessian, StepsShrinkToTheParameterScaleAndStayInTheDomain) {
  const double x[2] = {1e-6, 3.0};
  double H[3];
  ASSERT_TRUE(CentralDifferenceHessian(SmallScale, nullptr, x, 2, nullptr, H));
  EXPECT_NEAR(H[0] * 1e-12, 1.0, 1e-5);
  EXPECT_NEAR(H[1], 0.0, 1e-3);
  EXPECT_NEAR(H[2], 2.0, 1e-7);
  double covariance[3];
  ASSERT_TRUE(CentralDifferenceCovariance(SmallScale, nullptr, x, 2, nullptr, covariance));
  EXPECT_NEAR(covariance[0] / 1e-12, 1.0, 1e-5);
  EXPECT_NEAR(covariance[2], 0.5, 1e-7);
}

TEST(CentralDifferenceCovariance, IsMissingWhereTheHessianIsNotPositiveDefinite) {
  auto saddle = [](const double* x, void*) { return x[0] * x[0] - x[1] * x[1] + 0.5 * x[0] * x[1]; };
  auto flat = [](const double* x, void*) { return x[0] * x[0]; };
  auto nowhere = [](const double*, void*) { return MissingValue; };
  const double x[2] = {0.0, 0.0};
  for (OptObjectiveFn f : {static_cast<OptObjectiveFn>(saddle), static_cast<OptObjectiveFn>(flat),
                           static_cast<OptObjectiveFn>(nowhere)}) {
    double covariance[3] = {1, 2, 3};
    EXPECT_FALSE(CentralDifferenceCovariance(f, nullptr, x, 2, nullptr, covariance));
    for (double v : covariance) EXPECT_FALSE(IsValidValue(v));
  }
}

TEST(CentralDifferenceHessian, LeavesTheObjectiveEvaluatedAtTheEstimates) {
  struct Last {
    double x0 = 0;
    static double Value(const double* x, void* data) {
      static_cast<Last*>(data)->x0 = x[0];
      return (x[0] - 2) * (x[0] - 2);
    }
  } last;
  const double x[1] = {2.0};
  double H[1];
  ASSERT_TRUE(CentralDifferenceHessian(Last::Value, &last, x, 1, nullptr, H));
  EXPECT_EQ(last.x0, 2.0);
  EXPECT_NEAR(H[0], 2.0, 1e-8);
}

}  // namespace
