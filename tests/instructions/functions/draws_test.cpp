// Random-array and posterior draws at fixed seeds: their sample moments
// against the distributions' own, and the grid draw's distribution function.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/output.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprcompile.h"
#include "core/lang/exprhost.h"
#include "core/lang/exprlex.h"
#include "core/lang/exprtypes.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"
#include "instructions/functions/builtins.h"
#include "numerics/random/random.h"

namespace {

bool Quiet(int, void*, const char*) { return true; }
void QuietMessage(const char*) {}

// Compile stores the code in code_ and Draw replays it as often as needed, so Compile must run
// first.
class Draws : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    MemInitialize(32768);
    SeriesTableInit();
    RegisterBuiltinFunctions();
  }
  // Each test restarts the generator from the same seed, so its sample, and whether it stays
  // within its tolerances, does not depend on which tests ran before it.
  void SetUp() override {
    MemFreeTemp();
    DefineReservedNames();
    ResetEvalStack();
    old_sink_ = SetOutputSink(&Quiet, nullptr);
    old_messages_ = SetMessageSink(&QuietMessage);
    SeedRandomGenerator(20261214);
  }
  void TearDown() override {
    SetOutputSink(old_sink_);
    SetMessageSink(old_messages_);
    MemFreeTemp();
  }
  void Compile(const std::string& text) {
    ExprTextInput input(text + "\n");
    ASSERT_EQ(CompileExpression(11, kCtxLast), 1) << text;
    code_ = CurrentExpressionCode();
  }
  // Runs the compiled expression; the array result's elements column by column.
  std::vector<double> Draw() {
    // The previous draw's temporaries are released first, so thousands of draws do not pile up.
    // Values returned earlier were copied into a vector and do not depend on them.
    MemFreeTemp();
    RunExpression(code_.data());
    const EvalCell& c = *EvalResultCell();
    // A scalar result becomes a one-element vector, which lets Moments treat %RANT and the array
    // draws alike.
    if (!et::IsArray(c.type)) return {c.d};
    HostArrayInfo info;
    HostArrayGet(c.p, &info);
    // A symmetric result is read as a full square, so both mirrored off-diagonal elements appear:
    // 2 x 2 gives four values, not three.
    const int cols = info.shape == et::kAggVector ? 1 : info.shape == et::kAggSymmetric ? info.rows : info.columns;
    std::vector<double> v;
    for (int j = 1; j <= cols; ++j)
      for (int i = 1; i <= info.rows; ++i) {
        double d;
        std::memcpy(&d, HostArrayElement(c.p, i, j), sizeof d);
        v.push_back(d);
      }
    return v;
  }
  // A SYMMETRIC (or VECTOR) variable with the values, rows of the lower triangle.
  void Symmetric(const char* name, int n, std::initializer_list<double> lower) {
    // The list must hold n(n+1)/2 values, as the iterator is not compared with its end. For n = 2,
    // {2.0, 0.5, 1.0} sets (1,1) = 2, (2,1) = 0.5 and (2,2) = 1.
    void* a = FindOrCreateVariable(name, et::kSymmetric);
    HostDimensionArray(a, n, n);
    auto it = lower.begin();
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= i; ++j, ++it) std::memcpy(HostArrayElement(a, i, j), &*it, sizeof(double));
  }
  void Vector(const char* name, std::initializer_list<double> values) {
    void* a = FindOrCreateVariable(name, et::kVector);
    HostDimensionArray(a, static_cast<int>(values.size()), 1);
    int i = 1;
    for (double v : values) std::memcpy(HostArrayElement(a, i++, 1), &v, sizeof v);
  }
  // Means and covariances (column-major) of `count` draws.
  void Moments(int count, std::vector<double>* mean, std::vector<double>* cov) {
    // The draws are kept because the covariances need the finished means, hence two passes. The
    // first draw fixes n, and count must be at least 2 for the count - 1 divisor.
    std::vector<std::vector<double>> draws;
    for (int k = 0; k < count; ++k) draws.push_back(Draw());
    const size_t n = draws[0].size();
    mean->assign(n, 0.0);
    cov->assign(n * n, 0.0);
    for (const auto& d : draws)
      for (size_t i = 0; i < n; ++i) (*mean)[i] += d[i] / count;
    for (const auto& d : draws)
      for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) (*cov)[i * n + j] += (d[i] - (*mean)[i]) * (d[j] - (*mean)[j]) / (count - 1);
  }

  std::vector<int64_t> code_;
  OutputSink old_sink_;
  MessageSink old_messages_ = nullptr;
};

constexpr int kDraws = 20000;

TEST_F(Draws, WishartHasMeanNuTimesIdentityAndItsVariances) {
  Compile("%RANWISHART(2,6.0)");
  std::vector<double> mean, cov;
  Moments(kDraws, &mean, &cov);
  // Elements (1,1), (2,1), (1,2), (2,2): E = nu I, Var(W_ii) = 2 nu, Var(W_12) = nu.
  const double nu = 6.0;
  const double want[4] = {nu, 0.0, 0.0, nu}, var[4] = {2 * nu, nu, nu, 2 * nu};
  for (int k = 0; k < 4; ++k) {
    // Four standard errors of the mean: for variance 12 that is 4 * sqrt(12 / 20000), about 0.098.
    EXPECT_NEAR(mean[k], want[k], 4 * std::sqrt(var[k] / kDraws)) << k;
    // k * 4 + k steps along the diagonal of the 4 x 4 covariance matrix, so only variances are
    // compared here.
    EXPECT_NEAR(cov[k * 4 + k], var[k], 0.06 * var[k]) << k;
  }
}

TEST_F(Draws, StudentTHasVarianceNuOverNuLessTwo) {
  Compile("%RANT(5.0)");
  std::vector<double> mean, cov;
  Moments(kDraws, &mean, &cov);
  EXPECT_NEAR(mean[0], 0.0, 4 * std::sqrt(5.0 / 3.0 / kDraws));
  // Heavy tails make this sample variance noisy. The kurtosis is 3 + 6/(5 - 4) = 9, so the
  // standard error is about 5/3 * sqrt(8 / 20000) = 0.033, and 0.08 is some 2.4 of these.
  EXPECT_NEAR(cov[0], 5.0 / 3.0, 0.08);
}

TEST_F(Draws, PosteriorFromTwoSourcesHasThePooledMeanAndPrecision) {
  // H = H1 + H2 = [[3, 1], [1, 2]], v = H1 b1 + H2 b2 = (2, 0.5) + (1, 2) = (3, 2.5);
  // mean H^-1 v = (0.7, 0.9), covariance H^-1 = [[0.4, -0.2], [-0.2, 0.6]].
  Symmetric("H1", 2, {2.0, 0.5, 1.0});
  Symmetric("H2", 2, {1.0, 0.5, 1.0});
  Vector("B1", {1.0, 0.0});
  Vector("B2", {0.0, 2.0});
  Compile("%RANMVPOST(H1,B1,H2,B2)");
  std::vector<double> mean, cov;
  Moments(kDraws, &mean, &cov);
  const double m[2] = {0.7, 0.9}, c[4] = {0.4, -0.2, -0.2, 0.6};
  // i * 3 picks elements 0 and 3, the two variances on the diagonal of the 2 x 2 matrix.
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(mean[i], m[i], 4 * std::sqrt(c[i * 3] / kDraws)) << i;
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(cov[k], c[k], 0.03) << k;
}

TEST_F(Draws, PosteriorFromCrossProductsAddsTheData) {
  // Regressor block XX = [[4, 1], [1, 2]], X'y = (2, 3), h = 0.5, prior H = I,
  // mean b = (1, -1): H_post = [[3, 0.5], [0.5, 2]], v = (1 + 1, -1 + 1.5) = (2, 0.5).
  Symmetric("C", 3, {4.0, 1.0, 2.0, 2.0, 3.0, 9.0});
  Symmetric("HP", 2, {1.0, 0.0, 1.0});
  Vector("BP", {1.0, -1.0});
  // The last row of C carries X'y = (2, 3). The corner value 9 does not enter the expected mean or
  // covariance.
  Compile("%RANMVPOSTCMOM(C,0.5,HP,BP)");
  std::vector<double> mean, cov;
  Moments(kDraws, &mean, &cov);
  const double det = 3.0 * 2.0 - 0.25;
  const double inv[4] = {2.0 / det, -0.5 / det, -0.5 / det, 3.0 / det};
  // With det = 5.75 the mean is (3.75, 0.5) / 5.75, about (0.652, 0.087).
  const double m[2] = {inv[0] * 2.0 + inv[1] * 0.5, inv[2] * 2.0 + inv[3] * 0.5};
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(mean[i], m[i], 4 * std::sqrt(inv[i * 3] / kDraws)) << i;
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(cov[k], inv[k], 0.02) << k;
}

TEST_F(Draws, GridDrawFollowsTheTriangle) {
  Vector("GX", {0.0, 1.0, 2.0});
  Vector("GF", {0.0, 1.0, 0.0});
  Compile("%RANGRID(GX,GF)");
  std::vector<double> x;
  for (int k = 0; k < 5000; ++k) x.push_back(Draw()[0]);
  std::sort(x.begin(), x.end());
  // Integral of the density that runs linearly from 0 up to 1 and back to 0 over [0, 2]; F(0.5) =
  // 0.125 and F(1.5) = 0.875.
  const auto F = [](double v) { return v < 1.0 ? v * v / 2.0 : 1.0 - (2.0 - v) * (2.0 - v) / 2.0; };
  double D = 0.0;
  const double n = static_cast<double>(x.size());
  // The empirical distribution function jumps from i/n to (i+1)/n at the sorted x[i], so the
  // largest gap can lie on either side of the jump and both are tested.
  for (size_t i = 0; i < x.size(); ++i) D = std::max({D, std::fabs(F(x[i]) - i / n), std::fabs((i + 1) / n - F(x[i]))});
  EXPECT_LT(D, 1.36 / std::sqrt(n));  // the 5% critical value
  EXPECT_GE(x.front(), 0.0);
  EXPECT_LE(x.back(), 2.0);
}

TEST_F(Draws, GridDrawSkipsIntervalsWithoutMass) {
  Vector("GX", {0.0, 1.0, 2.0, 3.0});
  // The linear density has area 0.5 on [0, 1], none on [1, 2] and 0.5 on [2, 3].
  Vector("GF", {1.0, 0.0, 0.0, 1.0});
  Compile("%RANGRID(GX,GF)");
  int low = 0;
  for (int k = 0; k < 2000; ++k) {
    const double v = Draw()[0];
    EXPECT_FALSE(v > 1.0 && v < 2.0) << v;
    low += v <= 1.0;
  }
  // The count is binomial with 2000 trials and probability 0.5, so its variance is 500 and the
  // allowance is about 89 draws.
  EXPECT_NEAR(low, 1000, 4 * std::sqrt(500.0));
}

}  // namespace
