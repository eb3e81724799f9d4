// Optimiser context and reports, hill climbing with BFGS and difference
// metrics, the line minimiser and conjugate gradients.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/base/hooks.h"
#include "core/base/missing.h"
#include "core/workspace/ranges.h"
#include "numerics/linalg/dense.h"
#include "numerics/optim/optim.h"
#include "numerics/optim/optim_hill.h"
#include "numerics/optim/optim_linemin.h"
#include "numerics/regression/rows.h"
#include "tests/numerics/optim/optim_support.h"

namespace {

// ------------------------------------------------------------ convergence

TEST(OptimContext, MaxRelativeChangeIsRelativeFromOneUp) {
  struct Case {
    double reference, change, expected;
  } cases[] = {{1, 0.5, 0.5}, {0.5, 0.5, 0.5}, {10, 0.5, 0.05}, {-10, -0.5, 0.05}, {0.999, 0.5, 0.5}, {-1, 2, 2}};
  for (const Case& k : cases)
    EXPECT_DOUBLE_EQ(MaxRelativeChange(&k.reference, &k.change, 1), k.expected) << k.reference;
  const double ref[3] = {100, 0.1, 2}, change[3] = {1, 0.02, 0.1};
  EXPECT_DOUBLE_EQ(MaxRelativeChange(ref, change, 3), 0.05);
  EXPECT_EQ(MaxRelativeChange(ref, change, 0), 0);
  const double missing_change[2] = {MissingValue, 0};
  EXPECT_FALSE(MaxRelativeChange(ref, missing_change, 2) <= 1e10);  // a missing change never converges
}

// Below 1 the measure is relative to the parameter's own scale where the
// fit set one, so that a coefficient of 1e-10 cannot pass at its start with
// a step as large as itself.
TEST(OptimContext, ScaledChangeIsRelativeToTheParametersScale) {
  struct Case {
    double reference, change, scale, expected;
  } cases[] = {
      {1e-10, 1e-11, 1e-10, 0.1},   // relative to the scale
      {3e-10, 1e-11, 1e-10, 1.0 / 30},  // relative to the parameter above its scale
      {0.5, 0.25, 1.0, 0.25},       // unit scale: absolute below 1, as before
      {20, 1, 1e-3, 0.05},          // relative from 1 up, whatever the scale
      {1e-10, 1e-11, 0.0, 1e-11},   // a scale of 0 counts as 1
  };
  for (const Case& k : cases)
    EXPECT_DOUBLE_EQ(MaxScaledChange(&k.reference, &k.change, &k.scale, 1), k.expected) << k.reference;
  const double ref[2] = {0.5, 1e-9}, change[2] = {1e-6, 1e-10};
  EXPECT_DOUBLE_EQ(MaxScaledChange(ref, change, nullptr, 2), MaxRelativeChange(ref, change, 2));

  TempLevel level;
  DefaultSettings defaults;
  NonlinOptContext c;
  NonlinOptInit(&c, 3, false);
  const double start[3] = {1e-10, 0, -5};
  SetParameterScales(&c, start);
  EXPECT_EQ(c.scale[0], 1e-10);
  EXPECT_EQ(c.scale[1], 1.0);  // a start of 0 says nothing about the size
  EXPECT_EQ(c.scale[2], 1.0);
  c.x[0] = 2e-10, c.x[1] = 0.5, c.x[2] = -5;
  c.change[0] = 1e-10, c.change[1] = c.change[2] = 0;
  EXPECT_FALSE(CoefficientsConverged(&c));  // absolute, 1e-10 would have passed
  EXPECT_DOUBLE_EQ(c.criterion, 0.5);
}

TEST(OptimContext, ValueCriterionAndMissingValues) {
  TempLevel level;
  DefaultSettings defaults;
  NonlinOptContext c;
  NonlinOptInit(&c, 1, false);
  c.x[0] = 5;
  c.change[0] = 1;  // 0.2 relative: the coefficient test fails
  EXPECT_FALSE(ValueOrCoefficientsConverged(&c, 10, 10));
  EXPECT_DOUBLE_EQ(c.criterion, 0.2);
  c.settings.value_criterion = 1;
  EXPECT_TRUE(ValueOrCoefficientsConverged(&c, 10, 10.00001));
  EXPECT_NEAR(c.criterion, 1e-6, 1e-15);
  EXPECT_FALSE(ValueOrCoefficientsConverged(&c, 10, 11));
  EXPECT_TRUE(ValueOrCoefficientsConverged(&c, 0, 3));  // an old value of 0 gives criterion 0
  EXPECT_EQ(c.criterion, 0);
  EXPECT_FALSE(ValueOrCoefficientsConverged(&c, MissingValue, 3));
  EXPECT_FALSE(ValueOrCoefficientsConverged(&c, 3, MissingValue));
}

TEST(OptimContext, InitCopiesTheGlobalSettings) {
  TempLevel level;
  DefaultSettings defaults;
  GlobalNonlinOptSettings().convergence = 1e-9;
  GlobalNonlinOptSettings().jiggle = 7;
  NonlinOptContext c;
  c.function_calls = 99;
  c.status = kOptStalled;
  NonlinOptInit(&c, 3, false);
  EXPECT_EQ(c.settings.convergence, 1e-9);
  EXPECT_EQ(c.settings.jiggle, 7);
  EXPECT_EQ(c.function_calls, 0);
  EXPECT_EQ(c.status, kOptRunning);
  EXPECT_EQ(c.line.accepted_step, 1.0);
  EXPECT_EQ(c.distance, 0.01);
  EXPECT_EQ(c.change, c.x + 3);
  EXPECT_EQ(c.direction, c.x + 9);
  NonlinOptContext p;
  NonlinOptInit(&p, 2, true);
  NonlinOptFree(&p);
  EXPECT_EQ(p.block, nullptr);
}

// ---------------------------------------------------------------- reports

TEST(OptimReports, MethodTexts) {
  struct Case {
    int32_t method;
    const char* text;
    bool convergence;
  } cases[] = {{kMethodSimplex, "Simplex", false},
               {kMethodGenetic, "Genetic", true},
               {kMethodBfgs, "BFGS", true},
               {kMethodEvaluation, "Evaluation", false}};
  for (const Case& k : cases) {
    EXPECT_STREQ(OptimiserMethodText(k.method), k.text);
    EXPECT_EQ(MethodReportsConvergence(k.method), k.convergence) << k.text;
  }
}

TEST(OptimReports, CoefficientsFiveToALineAndMaximiseSigns) {
  TempLevel level;
  NonlinOptContext c;
  NonlinOptInit(&c, 7, false);
  for (int i = 0; i < 7; ++i) c.x[i] = i + 0.5;
  c.settings.maximise = 1;
  CapturedOutput out;
  PrintNewCoefficients(&c);
  PrintOldNewFunction(&c, -2.5, -1);
  EXPECT_EQ(out.Text(),
            "New Coefficients:\n"
            "      0.500000       1.500000       2.500000       3.500000       4.500000\n"
            "      5.500000       6.500000\n"
            "Old Function = 2.500000         New Function = 1.000000\n");
}

// --------------------------------------------------------- hill climbing

double Bowl(const double* x, void*) { return (x[0] - 1) * (x[0] - 1) + 4 * (x[1] + 2) * (x[1] + 2); }
void BowlGradient(NonlinOptContext* c, void*) {
  c->gradient[0] = 2 * (c->x[0] - 1);
  c->gradient[1] = 8 * (c->x[1] + 2);
}

TEST(HillClimb, ExactInverseHessianTrace) {
  HillSetup s(2, Bowl, BowlGradient, {0, 0});
  s.c.H[0] = 0.5;
  s.c.H[2] = 0.125;
  s.c.initial_hessian = s.c.update_hessian = NoHessianUpdate;
  s.c.settings.trace = 1;
  CapturedOutput out;
  EXPECT_TRUE(HillClimbRun(&s.c, nullptr));
  const std::string text = out.Text();
  const std::string first =
      "\nNon-Linear Optimization, Iteration 1. Function Calls 1.\n"
      " Cosine of Angle between Direction and Gradient  0.9429903. Alpha used was 0.000000\n"
      " Adjusted squared norm of gradient 34\n"
      " Diagnostic measure (0=perfect) 0.0000\n"
      " Subiterations 1. Distance scale  1.000000000\n"
      "Old Function = 17.000000        New Function = 0.000000\n"
      "New Coefficients:\n"
      "      1.000000      -2.000000\n";
  EXPECT_EQ(text.substr(0, first.size()), first);
  const std::string second = text.substr(first.size());
  EXPECT_NE(second.find("Iteration 2. Function Calls 1."), std::string::npos) << second;
  EXPECT_NE(second.find(" Diagnostic measure (0=perfect) 0.3000\n"), std::string::npos) << second;
  EXPECT_EQ(s.c.status, kOptConverged);
  EXPECT_EQ(s.c.iterations, 2);
  EXPECT_EQ(s.c.x[0], 1);
  EXPECT_EQ(s.c.x[1], -2);
}

TEST(HillClimb, RosenbrockByBfgs) {
  HillSetup s(2, Rosenbrock, RosenbrockGradient, {-1.2, 1});
  s.IdentityStart();
  s.c.update_hessian = BfgsUpdateInverseHessian;
  EXPECT_TRUE(HillClimbRun(&s.c, nullptr));
  EXPECT_EQ(s.c.status, kOptConverged);
  EXPECT_NEAR(s.c.x[0], 1, 1e-5);
  EXPECT_NEAR(s.c.x[1], 1, 1e-5);
  EXPECT_LT(s.c.iterations, s.c.settings.iteration_limit);
  // The inverse Hessian approximates the true one at (1, 1): [[0.5, 1], [1, 2.005]].
  EXPECT_NEAR(s.c.H[0], 0.5, 0.05);
  EXPECT_NEAR(s.c.H[2], 2.005, 0.2);
}

TEST(HillClimb, RosenbrockByExactLineSearch) {
  HillSetup s(2, Rosenbrock, RosenbrockGradient, {-1.2, 1});
  s.IdentityStart();
  s.c.update_hessian = BfgsUpdateInverseHessian;
  s.c.settings.exact_line = 1;
  s.c.settings.trace = 1;
  CapturedOutput out;
  HillClimbRun(&s.c, nullptr);
  EXPECT_EQ(s.c.status, kOptConverged);
  EXPECT_NEAR(s.c.x[0], 1, 1e-5);
  EXPECT_NEAR(s.c.x[1], 1, 1e-5);
  EXPECT_EQ(s.c.subiterations, -1);
  EXPECT_NE(out.Text().find(" Exact Line Search. Distance scale "), std::string::npos);
}

TEST(HillClimb, BfgsUpdateKeepsHWithoutCurvature) {
  HillSetup s(2, nullptr, nullptr, {0, 0});
  NonlinOptContext& c = s.c;
  auto load = [&](std::vector<double> H, std::vector<double> s_old, std::vector<double> x, std::vector<double> y_old,
                  std::vector<double> g) {
    for (int i = 0; i < 3; ++i) c.H[i] = H[i];
    for (int i = 0; i < 2; ++i) c.s[i] = s_old[i], c.new_x[i] = x[i], c.y[i] = y_old[i], c.gradient[i] = g[i];
  };
  // s = (1, 0), y = (-1, 0): s'y < 0, H stays.
  load({1, 0, 1}, {0, 0}, {1, 0}, {0, 0}, {-1, 0});
  BfgsUpdateInverseHessian(&c, nullptr);
  EXPECT_EQ(std::vector<double>(c.H, c.H + 3), (std::vector<double>{1, 0, 1}));
  // An indefinite H with y'Hy < 0 but s'y > 0: only s s'/s'y is added.
  load({-1, 0, 1}, {0, 0}, {1, 0}, {0, 0}, {2, 0});
  BfgsUpdateInverseHessian(&c, nullptr);
  EXPECT_EQ(std::vector<double>(c.H, c.H + 3), (std::vector<double>{-0.5, 0, 1}));
  // The full update satisfies the secant condition H y = s.
  load({1, 0, 1}, {0, 0}, {1, 2}, {0, 0}, {3, 1});
  BfgsUpdateInverseHessian(&c, nullptr);
  double Hy[2];
  PackedSymTimesVector(c.H, c.y, Hy, 2);
  EXPECT_NEAR(Hy[0], 1, 1e-14);
  EXPECT_NEAR(Hy[1], 2, 1e-14);
  // After a step the objective could not resolve, the pair is rounding: H stays.
  load({1, 0, 1}, {0, 0}, {1, 2}, {0, 0}, {3, 1});
  c.line_unresolved = 1;
  BfgsUpdateInverseHessian(&c, nullptr);
  EXPECT_EQ(std::vector<double>(c.H, c.H + 3), (std::vector<double>{1, 0, 1}));
}

TEST(HillClimb, DirectionCheck) {
  HillSetup s(2, nullptr, nullptr, {0, 0});
  NonlinOptContext& c = s.c;
  const double g[2] = {1, 2};
  {  // H = I: d = g, cosine 1, nothing adjusted
    PackedIdentity(c.H, 2);
    PackedSymTimesVector(c.H, g, c.direction, 2);
    c.flags = 0;
    EXPECT_DOUBLE_EQ(CheckSearchDirection(g, &c), 5);
    EXPECT_DOUBLE_EQ(c.check.cosine, 1);
    EXPECT_EQ(c.flags, 0);
    EXPECT_EQ(c.check.measure, 0);
  }
  {  // a negative diagonal element is switched and the direction repaired
    c.H[0] = -1, c.H[1] = 0, c.H[2] = 1;
    PackedSymTimesVector(c.H, g, c.direction, 2);
    c.flags = 0;
    c.check.measure = 0;
    EXPECT_DOUBLE_EQ(CheckSearchDirection(g, &c), 5);
    EXPECT_EQ(c.H[0], 1);
    EXPECT_EQ(c.direction[0], 1);
    EXPECT_EQ(c.flags, kFlagSignsSwitched);
    CapturedOutput out;
    PrintHillClimbTrace(&c, 1, 0);
    EXPECT_NE(out.Text().find(" Signs switched on negative diagonal elements of inverse Hessian\n"),
              std::string::npos);
  }
  {  // an uphill direction is turned until its cosine with g is 0.05
    PackedIdentity(c.H, 2);
    c.direction[0] = -2, c.direction[1] = 1;  // cosine 0 with g: adjusted when the diagnostics are bad
    c.check.measure = 2;
    c.retries = 1;
    c.flags = 0;
    const double slope = CheckSearchDirection(g, &c);
    EXPECT_EQ(c.check.alpha_used, c.settings.alpha);
    EXPECT_EQ(c.flags, kFlagDirectionAdjusted);
    const double* d = c.direction;
    const double cosine = slope / (std::sqrt(5.0) * std::sqrt(d[0] * d[0] + d[1] * d[1]));
    EXPECT_NEAR(cosine, c.settings.alpha, 1e-12);
    EXPECT_NEAR(slope, g[0] * d[0] + g[1] * d[1], 1e-12);
  }
}

TEST(HillClimb, LineSearchStepCodes) {
  TempLevel level;
  NonlinOptContext c;
  NonlinOptInit(&c, 1, false);
  struct Case {
    double ratio;
    int32_t code;
    double next;
  } cases[] = {{0.05, -1, 0.5}, {MissingValue, -1, 0.5}, {0.1, 0, 1}, {0.5, 0, 1}, {0.95, 1, 2}, {1.2, 0, 1}};
  for (const Case& k : cases) {
    c.line = LineSearchState{};
    c.line.best_value = c.line.lower_value = 10;
    c.line.trial_step = 1;
    c.line.trial_value = 9;
    EXPECT_EQ(LineSearchStep(k.ratio, false, &c), k.code) << k.ratio;
    EXPECT_EQ(c.line.trial_step, k.next) << k.ratio;
    EXPECT_EQ(c.line.best_step, 1);
  }
  // Exact mode: a rise above the lower bracket closes the bracket.
  c.line = LineSearchState{};
  c.line.best_value = c.line.lower_value = 10;
  c.line.trial_step = 1;
  c.line.trial_value = 11;
  EXPECT_EQ(LineSearchStep(0, true, &c), 0);
  EXPECT_EQ(c.line.upper_step, 1);
  EXPECT_EQ(c.line.best_step, 0);
}

TEST(HillClimb, ValidUpperBracketInExactModeEndsTheTrials) {
  TempLevel level;
  NonlinOptContext c;
  NonlinOptInit(&c, 1, false);
  static std::string alert;
  auto old = Hooks().show_alert;
  Hooks().show_alert = [](const char* text) { alert = text; };
  c.line.best_value = c.line.lower_value = 10;
  c.line.upper_step = 4;
  c.line.upper_value = 12;
  c.line.trial_step = 2;
  c.line.trial_value = 9;
  EXPECT_EQ(LineSearchStep(0, true, &c), 0);
  Hooks().show_alert = old;
  EXPECT_EQ(alert, "This shouldn't happen");
}

TEST(HillClimb, ConvergenceRefusedWhileDiagnosticsStayBad) {
  TempLevel level;
  for (const double norm : {0.5, 1e-7}) {
    NonlinOptContext c;
    NonlinOptInit(&c, 1, false);
    c.iterations = 5;
    c.x[0] = 1;
    c.change[0] = 0;
    c.direction[0] = 1;
    c.line.best_step = 1;
    c.check.measure = 1.5;
    c.check.adjusted_norm = norm;
    for (int pass = 1; pass <= 3; ++pass) {
      EXPECT_TRUE(HillClimbConvergence(0, &c));
      EXPECT_EQ(c.retries, pass);
      EXPECT_EQ(c.status, kOptRunning);
    }
    // The fourth pass stalls, unless the gradient is negligible.
    const bool excused = norm <= 1e-6;
    EXPECT_EQ(HillClimbConvergence(0, &c), !excused);
    EXPECT_EQ(c.status, excused ? kOptConverged : kOptStalled);
  }
}

TEST(HillClimb, NoImprovingTrialConvergesOnlyOnASmallFullStep) {
  TempLevel level;
  NonlinOptContext c;
  NonlinOptInit(&c, 1, false);
  c.iterations = 5;
  c.x[0] = 100;
  c.change[0] = 0;
  c.line.best_step = 0;
  c.direction[0] = 1e-4;  // relative 1e-6
  EXPECT_FALSE(HillClimbConvergence(0, &c));
  EXPECT_EQ(c.status, kOptConverged);
  c.direction[0] = 10;  // a zero change with a full step of 10%: not converged
  c.check.adjusted_norm = 0.5;
  for (int pass = 1; pass <= 4; ++pass) EXPECT_TRUE(HillClimbConvergence(0, &c));
  EXPECT_EQ(c.status, kOptStalled);
}

// A bowl far above zero: f cannot resolve gains below about 1e-8, so near
// its minimum every trial looks the same as the start.
double HighBowl(const double* x, void*) { return 1e8 + (x[0] - 1) * (x[0] - 1); }
void HighBowlGradient(NonlinOptContext* c, void*) { c->gradient[0] = 2 * (c->x[0] - 1); }
// The same gradient with a rounding error of 1e-9 that changes sign at
// every call, as a gradient by differences has.
int g_noisy_calls = 0;
void NoisyHighBowlGradient(NonlinOptContext* c, void*) {
  c->gradient[0] = 2 * (c->x[0] - 1) + (++g_noisy_calls % 2 ? 1e-9 : -1e-9);
}

TEST(HillClimb, StepsBelowTheRoundingOfTheObjectiveFollowTheGradient) {
  // 1e-5 from the minimum the Newton step gains 1e-10, which f cannot show:
  // the step is taken all the same and the run ends at the minimum.
  HillSetup s(1, HighBowl, HighBowlGradient, {1 + 1e-5});
  s.c.H[0] = 0.5;
  s.c.initial_hessian = s.c.update_hessian = NoHessianUpdate;
  s.c.settings.convergence = 1e-12;
  s.c.flat_relative = kSummedObjectiveRounding;
  HillClimbRun(&s.c, nullptr);
  EXPECT_EQ(s.c.status, kOptConverged);
  EXPECT_EQ(s.c.rounding_floor, 0);
  EXPECT_EQ(s.c.x[0], 1);
  EXPECT_LE(s.c.criterion, 1e-12);
  // A caller that does not vouch for its gradient there keeps the refusal.
  HillSetup t(1, HighBowl, HighBowlGradient, {1 + 1e-5});
  t.c.H[0] = 0.5;
  t.c.initial_hessian = t.c.update_hessian = NoHessianUpdate;
  t.c.settings.convergence = 1e-12;
  HillClimbRun(&t.c, nullptr);
  EXPECT_NE(t.c.status, kOptConverged);
  EXPECT_EQ(t.c.x[0], 1 + 1e-5);
}

TEST(HillClimb, ConvergesAtTheFloorTheGradientsRoundingSets) {
  // Steps of 5e-10 either way, which no iteration removes: converged, and
  // marked as short of a criterion of 1e-14.
  auto run = [](double convergence, auto check) {
    g_noisy_calls = 0;
    HillSetup s(1, HighBowl, NoisyHighBowlGradient, {1.5});
    s.c.H[0] = 0.5;
    s.c.initial_hessian = s.c.update_hessian = NoHessianUpdate;
    s.c.settings.convergence = convergence;
    s.c.flat_relative = kSummedObjectiveRounding;
    HillClimbRun(&s.c, nullptr);
    EXPECT_EQ(s.c.status, kOptConverged) << convergence;
    check(s.c);
  };
  run(1e-14, [](const auto& c) {
    EXPECT_EQ(c.rounding_floor, 1);
    EXPECT_GT(c.criterion, 1e-14);
    EXPECT_LE(c.criterion, 2e-9);
    EXPECT_NEAR(c.x[0], 1, 2e-9);
    EXPECT_LT(c.iterations, 10);
  });
  // At a criterion the noise meets, the same run converges plainly.
  run(1e-8, [](const auto& c) { EXPECT_EQ(c.rounding_floor, 0); });
}

// An objective that cannot be computed anywhere but its start.
double OnlyAtStart(const double* x, void*) { return x[0] == 2 ? 1.0 : MissingValue; }
void UnitGradient(NonlinOptContext* c, void*) { c->gradient[0] = 1; }

TEST(HillClimb, EveryTrialMissingStalls) {
  HillSetup s(1, OnlyAtStart, UnitGradient, {2});
  s.IdentityStart();
  s.c.initial_hessian = s.c.update_hessian = NoHessianUpdate;
  HillClimbRun(&s.c, nullptr);
  EXPECT_EQ(s.c.status, kOptStalled);
  EXPECT_EQ(s.c.x[0], 2);
  EXPECT_EQ(s.c.distance, 0);
  EXPECT_LT(s.c.iterations, 10);
}

// ------------------------------------------------------------------ BHHH

TEST(HillClimb, BhhhDiagonalFromPerEntryRows) {
  HillSetup s(2, nullptr, nullptr, {0, 0});
  NonlinOptContext& c = s.c;
  EntryValues series[2] = {AllocEntryValues(1, 3), AllocEntryValues(1, 3)};
  const double rows[3][2] = {{1, 2}, {3, 0}, {2, 2}};
  for (int t = 1; t <= 3; ++t) series[0][t] = rows[t - 1][0], series[1][t] = rows[t - 1][1];
  c.range.first = 1, c.range.last = 3;
  c.range.mask = RangeAllocMask(&c.range);
  c.range.mask[2] = 0;  // the second entry is left out
  RowAccessorInitSeries(&c.accessor, 2, series, &c.range);
  BhhhDiagonalHessian(&c, nullptr);
  EXPECT_DOUBLE_EQ(c.H[0], 1 / 5.0);
  EXPECT_EQ(c.H[1], 0);
  EXPECT_DOUBLE_EQ(c.H[2], 1 / 8.0);
}

// Poisson regression by maximum likelihood: BHHH start, BFGS updates.
struct Poisson {
  std::vector<double> x, y;
  NonlinOptContext* c = nullptr;
  double Mean(const double* b, int t) const { return std::exp(b[0] + b[1] * x[t - 1]); }
};
double PoissonObjective(const double* b, void* data) {
  const auto* p = static_cast<const Poisson*>(data);
  double f = 0;
  for (size_t t = 1; t <= p->y.size(); ++t) f += p->Mean(b, t) - p->y[t - 1] * std::log(p->Mean(b, t));
  return f;
}
bool PoissonRow(int32_t t, double* row, int32_t, void* data) {
  const auto* p = static_cast<const Poisson*>(data);
  const double r = p->Mean(p->c->x, t) - p->y[t - 1];
  row[0] = r;
  row[1] = r * p->x[t - 1];
  return true;
}
void PoissonGradient(NonlinOptContext* c, void* data) {
  const auto* p = static_cast<const Poisson*>(data);
  double row[2];
  c->gradient[0] = c->gradient[1] = 0;
  for (size_t t = 1; t <= p->y.size(); ++t) {
    PoissonRow(t, row, 2, data);
    c->gradient[0] += row[0], c->gradient[1] += row[1];
  }
}

TEST(HillClimb, PoissonByBhhhThenBfgs) {
  Poisson p;
  p.y = {1, 0, 2, 1, 3, 2, 4, 3, 6, 5, 4, 8, 7, 9, 12, 10};
  for (size_t t = 1; t <= p.y.size(); ++t) p.x.push_back(t / 8.0);
  HillSetup s(2, PoissonObjective, PoissonGradient, {0, 0});
  p.c = &s.c;
  s.c.range.first = 1, s.c.range.last = static_cast<int32_t>(p.y.size());
  s.c.accessor.count = 2;
  s.c.accessor.rowFunction = PoissonRow;
  s.c.accessor.rowData = &p;
  s.c.initial_hessian = BhhhDiagonalHessian;
  s.c.update_hessian = BfgsUpdateInverseHessian;
  HillClimbRun(&s.c, &p);
  EXPECT_EQ(s.c.status, kOptConverged);
  // Newton's method on the same likelihood gives the reference.
  double b[2] = {0, 0};
  for (int it = 0; it < 50; ++it) {
    double g0 = 0, g1 = 0, h00 = 0, h01 = 0, h11 = 0;
    for (size_t t = 1; t <= p.y.size(); ++t) {
      const double m = p.Mean(b, t), xt = p.x[t - 1];
      g0 += p.y[t - 1] - m, g1 += (p.y[t - 1] - m) * xt;
      h00 += m, h01 += m * xt, h11 += m * xt * xt;
    }
    const double det = h00 * h11 - h01 * h01;
    b[0] += (h11 * g0 - h01 * g1) / det;
    b[1] += (h00 * g1 - h01 * g0) / det;
  }
  EXPECT_NEAR(s.c.x[0], b[0], 1e-4);
  EXPECT_NEAR(s.c.x[1], b[1], 1e-4);
}

// --------------------------------------------- metric from the objective

double Beale(const double* p, void*) {
  const double x = p[0], y = p[1];
  const double a = 1.5 - x + x * y, b = 2.25 - x + x * y * y, c = 2.625 - x + x * y * y * y;
  return a * a + b * b + c * c;
}

// The BFGS pass of an objective alone: difference gradient and start metric;
// forward differences only, or checked by central ones.
void RunDifferenceBfgs(NonlinOptContext* c, bool checked = false) {
  c->initial_hessian = DifferenceStartInverseHessian;
  c->update_hessian = BfgsUpdateInverseHessian;
  if (checked) {
    DifferenceHillClimbRun(c, nullptr);
    return;
  }
  c->gradient_fn = ForwardDifferenceGradient;
  HillClimbRun(c, nullptr);
}

TEST(DifferenceBfgs, RosenbrockEndsWhereDifferencesLeaveIt) {
  // Near (1, 1) the forward-difference error swamps the gradient: the search
  // ends there, stalled, rather than at the first zero step.
  HillSetup s(2, Rosenbrock, nullptr, {-1.2, 1});
  RunDifferenceBfgs(&s.c);
  EXPECT_NE(s.c.status, kOptRunning);
  EXPECT_LT(s.c.iterations, s.c.settings.iteration_limit);
  EXPECT_NEAR(s.c.x[0], 1, 3e-4);
  EXPECT_NEAR(s.c.x[1], 1, 3e-4);
}

TEST(DifferenceBfgs, RosenbrockConvergesOnceTheStallTurnsDifferencesCentral) {
  HillSetup s(2, Rosenbrock, nullptr, {-1.2, 1});
  RunDifferenceBfgs(&s.c, true);
  EXPECT_EQ(s.c.status, kOptConverged);
  EXPECT_EQ(s.c.central_differences, 1);
  EXPECT_NEAR(s.c.x[0], 1, 1e-6);
  EXPECT_NEAR(s.c.x[1], 1, 1e-6);
}

// A narrow valley along x1 = x2 to (1, 1): a forward difference's error of
// h/2 f'' in the gradient moves its zero about 1e-3 down the valley.
double Valley(const double* x, void*) {
  const double a = x[0] - 1, b = x[0] - x[1];
  return a * a + 1000 * b * b;
}

TEST(DifferenceBfgs, ConvergenceOnForwardDifferencesIsCheckedWithCentralOnes) {
  HillSetup forward(2, Valley, nullptr, {0, 0});
  RunDifferenceBfgs(&forward.c);
  ASSERT_EQ(forward.c.status, kOptConverged);  // forward differences alone: converged, 1e-3 short
  EXPECT_GT(std::fabs(forward.c.x[0] - 1), 5e-4);
  HillSetup s(2, Valley, nullptr, {0, 0});
  RunDifferenceBfgs(&s.c, true);
  EXPECT_EQ(s.c.status, kOptConverged);
  EXPECT_EQ(s.c.central_differences, 1);
  EXPECT_NEAR(s.c.x[0], 1, 1e-5);
  EXPECT_NEAR(s.c.x[1], 1, 1e-5);
  // The check goes on from the last iteration, up to the same limit; when
  // the limit cuts it short, the forward differences' convergence stands, so
  // that allowing more iterations never turns a converged run unconverged.
  ASSERT_GT(s.c.iterations, forward.c.iterations + 1);
  for (int32_t limit = forward.c.iterations; limit < s.c.iterations; ++limit) {
    HillSetup limited(2, Valley, nullptr, {0, 0});
    limited.c.settings.iteration_limit = limit;
    RunDifferenceBfgs(&limited.c, true);
    EXPECT_EQ(limited.c.status, kOptConverged) << limit;
    EXPECT_EQ(limited.c.iterations, forward.c.iterations) << limit;
    EXPECT_EQ(limited.c.x[0], forward.c.x[0]) << limit;
    EXPECT_EQ(limited.c.x[1], forward.c.x[1]) << limit;
  }
}

// The first update after the switch to central differences takes the change
// of central gradients: at a quadratic's minimum the metric then is (close
// to) the inverse Hessian, not one bent by the forward differences' error.
// f = (a-1)^4 + (a-1)^2 + 4(b+2)^2 + (a-1)(b+2): Hessian [[2, 1], [1, 8]] at
// (1, -2), inverse [[8, -1], [-1, 2]] / 15.
double Quartic(const double* x, void*) {
  const double a = x[0] - 1, b = x[1] + 2;
  return a * a * a * a + a * a + 4 * b * b + a * b;
}

TEST(DifferenceBfgs, MetricAfterTheSwitchIsTheInverseHessian) {
  HillSetup s(2, Quartic, nullptr, {0, 0});
  RunDifferenceBfgs(&s.c, true);
  ASSERT_EQ(s.c.status, kOptConverged);
  ASSERT_EQ(s.c.central_differences, 1);
  EXPECT_NEAR(std::sqrt(s.c.H[PackedIndex(0, 0)]) / std::sqrt(8.0 / 15), 1, 0.02);
  EXPECT_NEAR(std::sqrt(s.c.H[PackedIndex(1, 1)]) / std::sqrt(2.0 / 15), 1, 0.02);
}

TEST(DifferenceBfgs, CentralDifferencesAreSecondOrder) {
  // At (0.5, 0.5) the gradient is (-51, 50); a forward step of 1e-6 errs by
  // about f''h/2 = 1e-4 in x1, a central one by f'''h^2/6, far below 1e-6.
  HillSetup s(2, Rosenbrock, nullptr, {0.5, 0.5});
  ForwardDifferenceGradient(&s.c, nullptr);
  EXPECT_GT(std::fabs(s.c.gradient[0] + 51), 5e-5);
  CentralDifferenceGradient(&s.c, nullptr);
  EXPECT_NEAR(s.c.gradient[0], -51, 1e-6);
  EXPECT_NEAR(s.c.gradient[1], 50, 1e-6);
  EXPECT_EQ(s.c.x[0], 0.5);
  EXPECT_EQ(s.c.x[1], 0.5);
}

TEST(DifferenceBfgs, ZeroSecondDifferenceStillMoves) {
  // At (1, 1) Beale's function is flat in x to every order of the differences.
  HillSetup s(2, Beale, nullptr, {1, 1});
  s.c.objective = Beale;
  DifferenceStartInverseHessian(&s.c, nullptr);
  EXPECT_EQ(s.c.H[0], 1);
  EXPECT_NEAR(s.c.H[2], 1e-12 / (68.5 * 1e-12), 1e-4);
  RunDifferenceBfgs(&s.c);
  EXPECT_EQ(s.c.status, kOptConverged);
  EXPECT_NEAR(s.c.x[0], 3, 1e-3);
  EXPECT_NEAR(s.c.x[1], 0.5, 1e-3);
}

TEST(DifferenceBfgs, MissingEverywhereKeepsTheStartValues) {
  // The difference gradient of a missing value is not finite: no trial is
  // valid and the coefficients stay where they were.
  HillSetup s(2, [](const double*, void*) { return MissingValue; }, nullptr, {2, -3});
  RunDifferenceBfgs(&s.c);
  EXPECT_EQ(s.c.status, kOptStalled);
  EXPECT_EQ(s.c.x[0], 2);
  EXPECT_EQ(s.c.x[1], -3);
}

// ------------------------------------------------------ line minimiser

double Shifted(double x, void*) { return (x - 0.3) * (x - 0.3); }
double Square(double x, void* data) {
  ++*static_cast<int*>(data);
  return x * x;
}
double MissingBeyondHalf(double x, void*) { return x > 0.5 ? MissingValue : (x - 0.7) * (x - 0.7); }

TEST(LineMinimise, Cases) {
  double x = -1;
  EXPECT_NEAR(LineMinimise(&x, 0, 1, Shifted, 0.0001, nullptr), 0, 1e-8);
  EXPECT_NEAR(x, 0.3, 1e-4);
  double y = -1;
  LineMinimise(&y, 1, 0, Shifted, 0.0001, nullptr);
  EXPECT_EQ(x, y);  // the ends in either order
  // A minimum at a left end of 0 refines the tolerance down to 1e-10.
  int calls = 0;
  EXPECT_EQ(LineMinimise(&x, 0, 1, Square, 0.0001, &calls), 0);
  EXPECT_EQ(x, 0);
  EXPECT_GT(calls, 20);
  // Missing values rank below valid ones: the search closes in on 0.5.
  const double f = LineMinimise(&x, 0, 1, MissingBeyondHalf, 0.0001, nullptr);
  EXPECT_LE(x, 0.5);
  EXPECT_NEAR(x, 0.5, 1e-3);
  EXPECT_TRUE(IsValidValue(f));
}

// --------------------------------------------------- conjugate gradients

TEST(ConjugateGradient, ThreeIterationsGiveThreeSearches) {
  HillSetup s(2, Rosenbrock, RosenbrockGradient, {-1.2, 1});
  s.c.settings.iteration_limit = 3;
  s.c.settings.trace = 1;
  CapturedOutput out;
  ConjugateGradientRun(&s.c, nullptr);
  const std::string text = out.Text();
  for (const char* want : {"Iteration 1.", "Iteration 2.", "Iteration 3."})
    EXPECT_NE(text.find(want), std::string::npos) << want;
  EXPECT_EQ(text.find("Iteration 4."), std::string::npos);
  EXPECT_EQ(s.c.iterations, 3);
  EXPECT_EQ(s.c.status, kOptRunning);
  EXPECT_LT(Rosenbrock(s.c.x, nullptr), Rosenbrock(std::vector<double>{-1.2, 1}.data(), nullptr));
  EXPECT_NE(text.find(" Exact Line Search."), std::string::npos);
}

TEST(ConjugateGradient, Rosenbrock) {
  HillSetup s(2, Rosenbrock, RosenbrockGradient, {-1.2, 1});
  ConjugateGradientRun(&s.c, nullptr);
  EXPECT_EQ(s.c.status, kOptConverged);
  EXPECT_NEAR(s.c.x[0], 1, 1e-5);
  EXPECT_NEAR(s.c.x[1], 1, 1e-5);
}

TEST(ConjugateGradient, StopsWhenTheCoefficientsSettle) {
  HillSetup s(2, Bowl, BowlGradient, {0, 0});
  ConjugateGradientRun(&s.c, nullptr);
  EXPECT_EQ(s.c.status, kOptConverged);
  EXPECT_LT(s.c.iterations, 10);
  EXPECT_NEAR(s.c.x[0], 1, 1e-4);
  EXPECT_NEAR(s.c.x[1], -2, 1e-4);
}

TEST(ConjugateGradient, ZeroGradientAtStart) {
  HillSetup s(2, Bowl, BowlGradient, {1, -2});
  ConjugateGradientRun(&s.c, nullptr);
  EXPECT_EQ(s.c.status, kOptConverged);
  EXPECT_EQ(s.c.iterations, 1);
  EXPECT_EQ(s.c.x[0], 1);
  EXPECT_EQ(s.c.x[1], -2);
}

}  // namespace
