#include "estimation/nonlinear/constrained.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numerics/linalg/dense.h"
#include "numerics/optim/optim.h"
#include "numerics/optim/optim_hill.h"
#include "tests/estimation/estimation_fixture.h"

namespace {

// min sum (x_i - a_i)^2 under one linear row w'x (sense) r, analytic gradient,
// start metric 1/2 I.
struct Problem {
  int32_t n = 2;
  double a[2] = {1, 2};
  double w[2] = {1, 1};
  double r = 1;
  uint8_t sense = kRowEqual;
  int32_t active_evaluations = 0;  // row values asked for the active rows only
};

double Objective(const double* x, void* user) {
  const auto* p = static_cast<const Problem*>(user);
  double f = 0;
  for (int32_t i = 0; i < p->n; ++i) f += (x[i] - p->a[i]) * (x[i] - p->a[i]);
  return f;
}
void Gradient(NonlinOptContext* c, void* user) {
  const auto* p = static_cast<const Problem*>(user);
  for (int32_t i = 0; i < p->n; ++i) c->gradient[i] = 2 * (c->x[i] - p->a[i]);
}
void HalfIdentity(NonlinOptContext* c, void*) {
  PackedIdentity(c->H, c->n);
  VecScale(c->H, static_cast<int32_t>(PackedSize(c->n)), 0.5);
}
void RowValue(const double* x, double* v, const uint8_t* wanted, void* data) {
  auto* p = static_cast<Problem*>(data);
  if (wanted != nullptr) ++p->active_evaluations;
  v[0] = -p->r;
  for (int32_t i = 0; i < p->n; ++i) v[0] += p->w[i] * x[i];
}

struct Solve {
  NonlinOptContext c;
  ConstraintWork work;
  Solve(Problem& p, const double* start, bool maximise) {
    NonlinOptInit(&c, p.n, false);
    HillClimbWorkInit(&c, p.n, false);
    c.settings.convergence = 1e-8;
    c.settings.iteration_limit = 100;
    c.objective = Objective;
    c.gradient_fn = Gradient;
    c.initial_hessian = HalfIdentity;
    VecCopy(start, c.x, p.n);
    ConstraintSource source;
    source.m = 1;
    source.sense = &p.sense;
    source.values = RowValue;
    source.data = &p;
    ConstraintWorkInit(&work, source, p.n, maximise);
    RunRestrictedHillClimb(&c, &work, &p);
  }
};

using ConstrainedStepTest = EstimationTest;

TEST_F(ConstrainedStepTest, SolutionsAndMultipliersByRow) {
  struct Case {
    const char* name;
    uint8_t sense;
    double r;
    bool maximise;
    double x1, x2, multiplier;
    bool ever_active;
  } cases[] = {
      {"equality", kRowEqual, 1, false, 0, 1, -2, true},
      {"binding at most", kRowAtMost, 1, false, 0, 1, -2, true},
      {"binding at least", kRowAtLeast, 4, false, 1.5, 2.5, -1, true},
      {"slack at most", kRowAtMost, 5, false, 1, 2, 0, false},
      // The same minimisation under the maximiser's flag publishes the
      // multiplier of the maximised objective.
      {"maximiser's sign", kRowEqual, 1, true, 0, 1, 2, true},
  };
  for (const Case& k : cases) {
    Problem p;
    p.sense = k.sense;
    p.r = k.r;
    const double start[2] = {0, 0};
    Solve run(p, start, k.maximise);
    EXPECT_EQ(run.c.status, kOptConverged) << k.name;
    EXPECT_NEAR(run.c.x[0], k.x1, 1e-6) << k.name;
    EXPECT_NEAR(run.c.x[1], k.x2, 1e-6) << k.name;
    EXPECT_NEAR(run.work.multipliers[0], k.multiplier, 1e-6) << k.name;
    EXPECT_EQ(p.active_evaluations > 0, k.ever_active) << k.name;
  }
}

TEST_F(ConstrainedStepTest, SatisfiedInequalityLeavesOnceItsMultiplierStopsBinding) {
  // min (x - 2)^2, x <= 3, from 5: the row is violated first, binds at 3
  // with a multiplier that does not hold the minimum there, and is dropped.
  Problem p;
  p.n = 1;
  p.a[0] = 2;
  p.w[0] = 1;
  p.r = 3;
  p.sense = kRowAtMost;
  const double start[1] = {5};
  Solve run(p, start, false);
  EXPECT_EQ(run.c.status, kOptConverged);
  EXPECT_NEAR(run.c.x[0], 2, 1e-6);
  EXPECT_EQ(run.work.multipliers[0], 0);
  EXPECT_EQ(run.work.s, 0);
}

TEST_F(ConstrainedStepTest, CovarianceProjectsOnTheActiveRowsOnly) {
  Problem p;
  const double start[2] = {0, 0};
  Solve run(p, start, false);
  // H - HA'(AHA')^-1 AH for A = (1 1), H = I: 1/2 [1 -1; -1 1].
  double I[3] = {1, 0, 1}, V[3];
  RestrictedCovariance(V, I, &run.work, run.c.x);
  EXPECT_NEAR(V[0], 0.5, 1e-9);
  EXPECT_NEAR(V[1], -0.5, 1e-9);
  EXPECT_NEAR(V[2], 0.5, 1e-9);
  // Without an active row the covariance is H itself.
  run.work.s = 0;
  RestrictedCovariance(V, I, &run.work, run.c.x);
  EXPECT_EQ(V[0], 1);
  EXPECT_EQ(V[1], 0);
  EXPECT_EQ(V[2], 1);
}

TEST_F(ConstrainedStepTest, MetricKeptWhenNothingMovedOrNoCurvature) {
  Problem p;
  const double start[2] = {0.25, 0.75};
  Solve run(p, start, false);
  NonlinOptContext& c = run.c;
  const double H[3] = {0.5, 0.1, 0.25};
  struct Case {
    const char* name;
    double dx, dg;  // the change of the parameters and of the gradient
  } cases[] = {{"zero step", 0, 1}, {"no change of the gradient", 0.1, 0}};
  for (const Case& k : cases) {
    VecCopy(H, c.H, 3);
    for (int32_t i = 0; i < 2; ++i) {
      c.s[i] = c.x[i] - k.dx;
      c.gradient[i] = 2 * (c.x[i] - p.a[i]);
      c.y[i] = c.gradient[i] - k.dg;
    }
    // The multiplier of the last step makes q = g - A'lambda; with dg = 0
    // the Lagrangian gradient does not change either.
    UpdateRestrictedMetric(&c, &run.work);
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_TRUE(std::isfinite(c.H[i])) << k.name;
      EXPECT_EQ(c.H[i], H[i]) << k.name;
    }
  }
}

}  // namespace
