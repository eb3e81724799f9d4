/*
 * Runs the optimiser adaptors on small problems whose answers are known in closed form, and checks
 * the coefficients, covariance and flags left in the results block. A test builds a block with
 * Start and a context with Context, adds the workspace and callbacks its method needs, and passes
 * both to the adaptor. The block carries the start values in and the estimates out, while the
 * context keeps the final status and metric. The optimiser settings are global, so the fixture
 * replaces them before each test and puts them back afterwards.
 */
#include "estimation/results/adaptors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/base/missing.h"
#include "estimation/results/stdoutput.h"
#include "numerics/linalg/dense.h"
#include "numerics/optim/optim_gauss.h"
#include "numerics/optim/optim_hill.h"
#include "numerics/random/random.h"
#include "numerics/regression/rows.h"
#include "tests/estimation/estimation_fixture.h"

namespace {

// (b1 - 1)^2 + 4 (b2 + 2)^2: minimum (1, -2), inverse Hessian diag(0.5, 0.125).
double Bowl(const double* b, void*) { return (b[0] - 1) * (b[0] - 1) + 4 * (b[1] + 2) * (b[1] + 2); }
// The second derivatives are 2 and 8, which is where the inverse Hessian diag(0.5, 0.125) comes
// from. At the start (0, 0) the gradient is (-2, 16).
void BowlGradient(NonlinOptContext* c, void*) {
  c->gradient[0] = 2 * (c->x[0] - 1);
  c->gradient[1] = 8 * (c->x[1] + 2);
}

// y = 1 + 2t + e over t = 1..6: least squares by Gauss-Newton.
constexpr double kY[6] = {3.1, 4.9, 7.2, 8.8, 11.1, 13.0};
// Entries count from 1 and kY from 0, hence t - 1. With both coefficients at zero, e[1] is 3.1.
// The line can be evaluated at any coefficients, so the result is always true.
bool LineResiduals(const double* b, EntryValues e, const EntryRange& range, void*) {
  for (int32_t t = range.first; t <= range.last; ++t) e[t] = kY[t - 1] - b[0] - b[1] * t;
  return true;
}
// These are derivatives of the residual, not of the fitted line, hence the minus signs: -1 for the
// intercept (i = 0) and -t for the slope. The signs cancel in the cross products, so X'X is that
// of the columns 1 and t.
void LineDerivative(const double*, EntryValues d, int32_t i, EntryValues, const EntryRange& range, void*) {
  for (int32_t t = range.first; t <= range.last; ++t) d[t] = i == 0 ? -1.0 : -double(t);
}
bool CrossProduct(double* H, double* g, double* d, double* w, RowAccessor* accessor, EntryValues e, int32_t n,
                  double* work, const EntryRange& range, void*) {
  return SolveLeastSquaresFromRows(H, g, d, w, accessor, e, n, work, &range);
}
double SumSquares(EntryValues e, const EntryRange& range, void*) { return WeightedSumSquares(e, &range); }

class AdaptorTest : public EstimationTest {
 protected:
  // Default settings go in before a test builds its context, so the outcome does not depend on
  // what an earlier test or program left behind.
  void SetUp() override {
    EstimationTest::SetUp();
    saved_ = GlobalNonlinOptSettings();
    GlobalNonlinOptSettings() = NonlinOptSettings{};
  }
  // Undoes SetUp in reverse order, which also removes the marquardt flag that the Gauss-Newton
  // test sets globally.
  void TearDown() override {
    GlobalNonlinOptSettings() = saved_;
    EstimationTest::TearDown();
  }
  // A block of n coefficients starting at start, without covariance.
  static ResultsBlock Start(int32_t n, double start) {
    ResultsBlock b = Block(n);
    for (int32_t i = 0; i < n; ++i) b.coefficients[i] = start;
    // With the flag at 0 on entry, a later 1 can only have been set by the call under test.
    b.hasCovariance = 0;
    b.statisticForm = 0;
    return b;
  }
  NonlinOptContext Context(int32_t n, OptObjectiveFn f) {
    NonlinOptContext c;
    NonlinOptInit(&c, n, false);
    c.objective = f;
    return c;
  }
  NonlinOptSettings saved_;
};

// Simplex and genetic search use function values alone. The conjugate gradient run does take a
// gradient, but it too must leave hasCovariance at 0. Each run has its own scope, so no block or
// context is shared.
TEST_F(AdaptorTest, DerivativeFreeRunsLeaveNoCovariance) {
  {
    ResultsBlock b = Start(2, 0.0);
    NonlinOptContext c = Context(2, Bowl);
    c.settings.convergence = 1e-10;
    RunSimplexOnResults(&b, &c, nullptr);
    EXPECT_NEAR(b.coefficients[0], 1, 1e-4);
    EXPECT_NEAR(b.coefficients[1], -2, 1e-4);
    EXPECT_EQ(b.hasCovariance, 0);
    // The table has the label and coefficient columns only.
    CapturedOutput out;
    CoefficientTableRequest request;
    FillCoefficientTableRequest(&b, &request);
    PrintCoefficientTable(request);
    const std::string text = out.Text();
    EXPECT_NE(text.find("Coeff"), std::string::npos);
    EXPECT_EQ(text.find("Std Error"), std::string::npos);
  }
  {
    // A fixed seed makes the random search repeatable, so the tolerance below cannot fail by
    // chance.
    SeedRandomGenerator(1);
    ResultsBlock b = Start(2, 0.0);
    NonlinOptContext c = Context(2, Bowl);
    c.settings.iteration_limit = 300;
    RunGeneticOnResults(&b, &c, nullptr);
    EXPECT_NEAR(b.coefficients[0], 1, 1e-4);
    EXPECT_NEAR(b.coefficients[1], -2, 1e-4);
    EXPECT_EQ(b.hasCovariance, 0);
  }
  {
    ResultsBlock b = Start(2, 0.0);
    NonlinOptContext c = Context(2, Bowl);
    HillClimbWorkInit(&c, 2, false);
    c.gradient_fn = BowlGradient;
    RunConjugateGradientOnResults(&b, &c, nullptr);
    EXPECT_NEAR(b.coefficients[0], 1, 1e-4);
    EXPECT_NEAR(b.coefficients[1], -2, 1e-4);
    EXPECT_EQ(b.hasCovariance, 0);
  }
}

TEST_F(AdaptorTest, BfgsCovarianceIsTheInverseHessianAtTheEstimatesNotTheMetric) {
  ResultsBlock b = Start(2, 0.0);
  NonlinOptContext c = Context(2, Bowl);
  HillClimbWorkInit(&c, 2, false);
  c.gradient_fn = BowlGradient;
  // The starting metric is the identity, which differs from the true inverse Hessian diag(0.5,
  // 0.125); the updates have to learn the curvature.
  c.initial_hessian = [](NonlinOptContext* ctx, void*) { PackedIdentity(ctx->H, ctx->n); };
  c.update_hessian = BfgsUpdateInverseHessian;
  RunBfgsOnResults(&b, &c, nullptr);
  EXPECT_EQ(c.status, kOptConverged);
  EXPECT_NEAR(b.coefficients[0], 1, 1e-6);
  EXPECT_NEAR(b.coefficients[1], -2, 1e-6);
  EXPECT_EQ(b.hasCovariance, 0);
  // A metric far from the curvature (ten times too large) only sizes the
  // steps: the covariance is diag(0.5, 0.125) to the differences' accuracy.
  const double metric[3] = {5.0, 0.3, 1.25};
  VecCopy(metric, c.H, 3);
  // The packed covariance holds the elements (1,1), (2,1), (2,2), so the diagonal is at indices 0
  // and 2. The objective is passed again because the Hessian is taken by differences at the
  // estimates.
  ASSERT_TRUE(HessianCovarianceOnResults(&b, Bowl, nullptr, b.coefficients, &c));
  EXPECT_EQ(b.hasCovariance, 1);
  EXPECT_EQ(b.covarianceSource, kCovarianceNumericalHessian);
  EXPECT_NEAR(b.covariance[0], 0.5, 1e-9);
  EXPECT_NEAR(b.covariance[1], 0.0, 1e-9);
  EXPECT_NEAR(b.covariance[2], 0.125, 1e-9);
  // Scaled: twice the inverse Hessian of a sum of squares.
  ASSERT_TRUE(HessianCovarianceOnResults(&b, Bowl, nullptr, b.coefficients, &c, 2.0));
  // The last argument multiplies the inverse Hessian: 2 * 0.125 = 0.25.
  EXPECT_NEAR(b.covariance[2], 0.25, 1e-9);
}

TEST_F(AdaptorTest, AHessianThatIsNotPositiveDefiniteLeavesTheCovarianceMissing) {
  // A saddle at the origin: x^2 - y^2. Said when the fit claims convergence.
  auto saddle = [](const double* b, void*) { return b[0] * b[0] - b[1] * b[1]; };
  for (uint8_t status : {kOptConverged, kOptStalled}) {
    ResultsBlock b = Start(2, 0.0);
    NonlinOptContext c = Context(2, saddle);
    HillClimbWorkInit(&c, 2, false);
    PackedIdentity(c.H, 2);
    c.status = status;
    CapturedOutput out;
    EXPECT_FALSE(HessianCovarianceOnResults(&b, saddle, nullptr, b.coefficients, &c));
    // The flag is 1 although the call returned false: the covariance counts as present but its
    // entries are missing values, and the source tells the two situations apart.
    EXPECT_EQ(b.hasCovariance, 1);
    EXPECT_EQ(b.covarianceSource, kCovarianceNotAvailable);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(IsValidValue(b.covariance[i]));
    // Comparing the two conditions checks both directions: the message must appear for the
    // converged status and must be absent for the stalled one.
    EXPECT_EQ(out.Text().find("## The Hessian at the estimates is not positive definite") != std::string::npos,
              status == kOptConverged);
  }
}

TEST_F(AdaptorTest, GaussNewtonGivesTheUndampedInverseCrossProducts) {
  // (X'X)^-1 for the columns 1 and t, t = 1..6: [[91, -21], [-21, 6]] / 105.
  for (bool marquardt : {false, true}) {
    GlobalNonlinOptSettings().marquardt = marquardt;
    ResultsBlock b = Start(2, 0.0);
    // No scalar objective is given, because this method works from the residual, derivative, cross
    // product and sum of squares callbacks set below.
    NonlinOptContext c = Context(2, nullptr);
    HillClimbWorkInit(&c, 2, false);
    EntryRange range;
    range.first = 1, range.last = 6;
    GaussNewtonWorkInit(&c, 2, range, true);
    c.residual_fn = LineResiduals;
    c.derivative_fn = LineDerivative;
    c.cross_product_fn = CrossProduct;
    c.sum_squares_fn = SumSquares;
    // Has to follow GaussNewtonWorkInit, since the accessor is built on the context's derivative
    // series and range.
    RowAccessorInitSeries(&c.accessor, 2, c.derivatives, &c.range);
    RunGaussNewtonOnResults(&b, &c, nullptr);
    SCOPED_TRACE(marquardt ? "Marquardt" : "Gauss-Newton");
    EXPECT_EQ(c.status, kOptConverged);
    // The slope in deviations from the means: the sum of (t - 3.5) y is 34.85 and the sum of (t -
    // 3.5)^2 is 17.5, about 1.9914.
    EXPECT_NEAR(b.coefficients[1], 34.85 / 17.5, 1e-9);
    EXPECT_EQ(b.hasCovariance, 1);
    EXPECT_EQ(b.statisticForm, kFormSmallSample);
    // X'X is [[6, 21], [21, 91]] with determinant 6 * 91 - 21 * 21 = 105.
    EXPECT_NEAR(b.covariance[0], 91.0 / 105, 1e-12);
    EXPECT_NEAR(b.covariance[1], -21.0 / 105, 1e-12);
    EXPECT_NEAR(b.covariance[2], 6.0 / 105, 1e-12);
    // What the last Marquardt step left in H is damped.
    if (marquardt) {
      EXPECT_GT(std::fabs(c.H[0] - 91.0 / 105), 1e-9);
    }
  }
}

TEST_F(AdaptorTest, NoCoefficientsRunNothingAndStillSetTheFlags) {
  auto never = [](const double*, void*) -> double {
    ADD_FAILURE() << "no objective call without coefficients";
    return 0;
  };
  using Adaptor = void (*)(ResultsBlock*, NonlinOptContext*, void*);
  struct Case {
    Adaptor run;
    uint8_t covariance, form;
  } cases[] = {{RunSimplexOnResults, 0, 7},      {RunGeneticOnResults, 0, 7},
               {RunConjugateGradientOnResults, 0, 7}, {RunGaussNewtonOnResults, 1, kFormSmallSample},
               {RunBfgsOnResults, 0, 7}};
  for (const Case& k : cases) {
    ResultsBlock b = Start(0, 0.0);
    // Starts at the opposite of the expected value, so the check passes only if the adaptor writes
    // the flag even with nothing to estimate.
    b.hasCovariance = 1 - k.covariance;
    // The 7 is a marker: four adaptors must leave it alone, while Gauss-Newton must replace it
    // with kFormSmallSample.
    b.statisticForm = 7;
    NonlinOptContext c = Context(0, never);
    HillClimbWorkInit(&c, 0, false);
    k.run(&b, &c, nullptr);
    EXPECT_EQ(b.hasCovariance, k.covariance);
    EXPECT_EQ(b.statisticForm, k.form);
  }
}

}  // namespace
