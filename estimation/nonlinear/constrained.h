// Minimisation under equality and inequality constraints: an active set
// chosen at every iteration, a quasi-Newton step projected onto the active
// constraints with a quadratic penalty on their violation, a damped BFGS
// update of the inverse Hessian on the gradient of the Lagrangian, and the
// covariance of the constrained estimates.
//
// The objective is always minimised; a maximiser hands over the negated one
// and sets the work's maximise flag, which only turns the sign of the
// published multipliers and of the traced function value.
//
// Rows are written c <= 0 or c = 0: an equality or a less-or-equal row
// contributes c = left - right, a greater-or-equal row c = right - left.
// Multipliers belong to the objective minimised: g = A'lambda at a
// constrained minimum, so a binding inequality has lambda < 0.
#pragma once
#include <cstdint>

#include "numerics/optim/optim.h"

struct ParmsetExpansion;
struct ResultsBlock;

enum ConstraintSense : uint8_t { kRowEqual = 0, kRowAtLeast = 1, kRowAtMost = 2 };

// Where the constraint rows come from. values() stores left - right of the
// rows at the parameters x (it sets them first); rows whose wanted flag is
// 0 may be left as they are (wanted null: every row).
struct ConstraintSource {
  int32_t m = 0;
  const uint8_t* sense = nullptr;  // m rows
  void (*values)(const double* x, double* v, const uint8_t* wanted, void* data) = nullptr;
  void* data = nullptr;
};

// The constraint rows of a parameter set: its entries of kinds 2 to 7, in
// entry order, an array entry's rows in storage order. Temporary storage.
ConstraintSource ParmsetConstraintSource(ParmsetExpansion* expansion);

struct ConstraintWork {
  ConstraintSource source;
  int32_t n = 0, m = 0;
  int32_t s = 0;                  // active rows
  uint8_t* active = nullptr;      // m
  int32_t* rows = nullptr;        // the s active row numbers
  double* v = nullptr;            // m row values (work)
  double* c = nullptr;            // s, sign-adjusted
  double* A = nullptr;            // s x n derivatives of c, row-major
  double* lambda = nullptr;       // s
  double* rowLambda = nullptr;    // m: lambda of the last step, 0 for an inactive row
  double* multipliers = nullptr;  // m: as published (negated for a maximiser)
  double mu = 0.1;                // penalty normaliser
  double previousNorm = 0;        // lambda'lambda of the last step
  double previousSlope = 0;
  double penalty = 0;             // c'c / mu at the accepted point
  double functionValue = 0;       // objective at the accepted point
  bool maximise = false;
  double* work = nullptr;         // max(n, m) + n + s * n doubles of scratch
};

// Temporary storage for n parameters and the source's rows.
void ConstraintWorkInit(ConstraintWork* work, const ConstraintSource& source, int32_t n, bool maximise);

// The active set at x: every equality; an inequality that is violated, or
// whose last multiplier has the binding sign. Returns s.
int32_t SelectActiveConstraints(ConstraintWork* work, const double* x);
// c of the active rows at x.
void EvaluateActiveConstraints(ConstraintWork* work, const double* x);
// A at x by forward differences with step 1e-6 (x is restored).
void DifferentiateActiveConstraints(ConstraintWork* work, double* x);

// One iteration from context->x with the gradient context->gradient and
// the inverse Hessian context->H: the projected direction, a line search on
// f + c'c/mu, the convergence test. context->x gets the accepted point;
// returns the objective there.
double RestrictedOptimizeStep(OptObjectiveFn objective, NonlinOptContext* context, ConstraintWork* work, void* user);
// The damped BFGS update of context->H from the previous point (context->s,
// context->y: parameters and gradient saved before the step) to the current
// one (context->x, context->gradient), on the Lagrangian's gradient. Nothing
// changes when the parameters did not move or y'Hy is not positive.
void UpdateRestrictedMetric(NonlinOptContext* context, ConstraintWork* work);
// H - HA'(AHA')^-1 AH for the active rows (their A at x, which is
// re-evaluated), H itself with none. H packed n, out packed n.
void RestrictedCovariance(double* out, const double* H, ConstraintWork* work, double* x);
// The covariance of constrained estimates x of a fit that minimised
// objective: scale times Z (Z'HZ)^-1 Z', where H is the central-difference
// Hessian (numerics/optim/optim_hessian.h) of the Lagrangian f - lambda'c of
// the active rows at x and Z spans the directions those rows leave free; it
// is H^-1 - H^-1 A'(A H^-1 A')^-1 A H^-1 when H itself is positive definite,
// and needs that only along Z (a linear objective on a curved constraint
// has its curvature in the constraint). The metric (the optimiser's packed
// inverse Hessian, or null) sizes the steps. False, with out filled with
// the missing value, when H cannot be computed or Z'HZ is not positive
// definite.
bool RestrictedHessianCovariance(double* out, OptObjectiveFn objective, void* user, ConstraintWork* work, double* x,
                                 const double* metric, double scale = 1.0);
// The same into the block's covariance at its coefficients, the context's
// metric sizing the steps, noted as NoteHessianCovariance notes it.
bool RestrictedHessianCovarianceOnResults(ResultsBlock* block, OptObjectiveFn objective, void* user,
                                          ConstraintWork* work, const NonlinOptContext* context, double scale = 1.0);
void PrintRestrictedIteration(const ConstraintWork* work, const NonlinOptContext* context, int32_t iteration);

// The loop from iteration first for an objective whose gradient comes from
// the context's gradient callback and whose start metric (iteration 1)
// from its initial-Hessian callback: up to the iteration limit, or until the
// status is set. A later first goes on with the metric built so far.
void RunRestrictedHillClimb(NonlinOptContext* context, ConstraintWork* work, void* user, int32_t first = 1);

// Readies the context for one pass of an estimator: the iteration limit,
// status and counters reset, the start values copied in; a constrained set
// run by a derivative-free method (its name given, else null) ignores its
// constraints, with warning 911.
void StartOptimiserPass(NonlinOptContext* context, const double* start, int32_t iterations, bool constrained,
                        const char* derivativeFree);
