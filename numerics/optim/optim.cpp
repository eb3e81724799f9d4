// Optimiser settings, context, convergence measure and iteration reports.
#include "numerics/optim/optim.h"

#include <algorithm>
#include <cmath>

#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/base/pump.h"

// Holds the common ground of the optimisers: one global settings object, the set-up and release of
// a run's context, the convergence tests and the printed reports. A run begins with NonlinOptInit,
// which copies the settings, so later changes to the global object do not reach it. Parameter
// scales may then be set from the start values, and the convergence tests measure each step
// against the context's x and those scales, leaving the result in its criterion. The reports only
// read what the optimiser has stored in the context.
NonlinOptSettings& GlobalNonlinOptSettings() {
  static NonlinOptSettings settings;
  return settings;
}

const char* OptimiserMethodText(int32_t method) {
  switch (method) {
    case kMethodGenetic:
      return "Genetic";
    case kMethodBfgs:
      return "BFGS";
    case kMethodEvaluation:
      return "Evaluation";
    default:
      return "Simplex";
  }
}

bool MethodReportsConvergence(int32_t method) { return method == kMethodGenetic || method == kMethodBfgs; }

// The block is split into four runs of n: for n = 3, x starts at 0, change at 3, saved at 6 and
// direction at 9. Callbacks, the admit hook and the hill-climbing pointers are not reset. Block
// and scale are overwritten without being freed, so a permanent context must go through
// NonlinOptFree before it is set up again.
void NonlinOptInit(NonlinOptContext* context, int32_t n, bool permanent) {
  context->settings = GlobalNonlinOptSettings();
  context->n = n;
  context->permanent = permanent;
  const int64_t count = 4 * static_cast<int64_t>(n > 0 ? n : 0);
  // A zero-length request still yields a block, so the pointers are never null.
  const int64_t size = count > 0 ? count : 1;
  context->block = static_cast<double*>(permanent ? MemAllocPerm(size, sizeof(double))
                                                  : MemAllocTemp(size, sizeof(double)));
  std::fill(context->block, context->block + size, 0.0);
  context->x = context->block;
  context->change = context->block + n;
  context->saved = context->block + 2 * static_cast<int64_t>(n);
  context->direction = context->block + 3 * static_cast<int64_t>(n);
  context->function_calls = 0;
  context->status = kOptRunning;
  context->iterations = 0;
  context->current_iteration = 0;
  context->check = DirectionCheck{};
  context->retries = 0;
  context->central_differences = 0;
  context->flat_relative = 0;
  context->line_unresolved = 0;
  // Starts at infinity so that the first finite criterion counts as an improvement.
  context->unresolved_best = HUGE_VAL;
  context->unresolved_stale = 0;
  context->rounding_floor = 0;
  context->scale = nullptr;
  context->refinable_derivatives = 0;
  context->plain_least_squares = 0;
  context->unidentified = 0;
  context->collinearity = 0;
  context->evaluated = 0;
  context->damping_scale = nullptr;
  context->subiterations = 0;
  context->flags = 0;
  context->criterion = 0;
  context->line = LineSearchState{};
  context->line.upper_value = MissingValue;
  context->line.accepted_step = 1.0;
  // Read from the context's own copy of the settings, so it must follow the assignment at the top.
  context->distance = context->settings.initial_distance;
}

// Does nothing for a temporary context, whose memory belongs to the temporary level. Clearing the
// pointers makes a second call harmless.
void NonlinOptFree(NonlinOptContext* context) {
  if (context->permanent && context->scale != nullptr) {
    MemFreePerm(context->scale);
    context->scale = nullptr;
  }
  if (context->permanent && context->block != nullptr) {
    // Freed through block, since x may have been pointed elsewhere during the run.
    MemFreePerm(context->block);
    context->block = context->x = context->saved = context->change = context->direction = nullptr;
  }
}

// A change of 1 on a reference of 200 counts as 0.005, while 0.001 on a reference of 0.5 counts as
// 0.001. With n = 0 the result is 0, which passes as converged.
double MaxRelativeChange(const double* reference, const double* change, int32_t n) {
  double largest = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double r = std::fabs(reference[i]);
    const double v = r >= 1 ? std::fabs(change[i] / reference[i]) : std::fabs(change[i]);
    // A NaN would fail the comparison below and be silently skipped, hence the early return.
    if (std::isnan(v)) return v;  // a missing change never converges
    if (v > largest) largest = v;
  }
  return largest;
}

double MaxScaledChange(const double* reference, const double* change, const double* scale, int32_t n) {
  if (scale == nullptr) return MaxRelativeChange(reference, change, n);
  double largest = 0;
  for (int32_t i = 0; i < n; ++i) {
    // The floor lies above 0 and at most at 1, so the division is defined even for a zero
    // reference. With reference and scale both 1e-8, a change of 1e-9 measures 0.1; on the unit
    // scale it would measure 1e-9 and pass for converged.
    const double floor = scale[i] > 0 && scale[i] < 1 ? scale[i] : 1.0;
    const double v = std::fabs(change[i]) / std::max(std::fabs(reference[i]), floor);
    if (std::isnan(v)) return v;  // a missing change never converges
    if (v > largest) largest = v;
  }
  return largest;
}

// Call after NonlinOptInit, which sets n and clears the scale pointer. A repeated call reuses the
// array, and the scales stay fixed while x moves.
void SetParameterScales(NonlinOptContext* context, const double* start) {
  const int32_t n = context->n;
  if (n <= 0) return;
  if (context->scale == nullptr)
    context->scale = static_cast<double*>(context->permanent ? MemAllocPerm(n, sizeof(double))
                                                             : MemAllocTemp(n, sizeof(double)));
  for (int32_t i = 0; i < n; ++i) {
    const double size = std::fabs(start[i]);
    // Start values 0.002, 0 and 50 give the scales 0.002, 1 and 1.
    context->scale[i] = size > 0 && size < 1 && std::isfinite(size) ? size : 1.0;
  }
}

double ScaledChange(const NonlinOptContext* context, const double* change) {
  return MaxScaledChange(context->x, change, context->scale, context->n);
}

// The measure is kept in the context for later use. A NaN measure fails the comparison, so it
// means not converged.
bool CoefficientsConverged(NonlinOptContext* context) {
  context->criterion = ScaledChange(context, context->change);
  return context->criterion <= context->settings.convergence;
}

bool ValueOrCoefficientsConverged(NonlinOptContext* context, double old_value, double new_value) {
  // Comes before the missing-value test, so messages are pumped even when the function value
  // cannot be computed.
  PumpMessagesPeriodically(1);
  if (!IsValidValue(old_value) || !IsValidValue(new_value)) return false;
  if (context->settings.value_criterion) {
    // Going from 200 to 199.999 gives 0.000005, which passes the default criterion of 0.00001.
    context->criterion = old_value == 0 ? 0 : std::fabs((new_value - old_value) / old_value);
    return context->criterion <= context->settings.convergence;
  }
  return CoefficientsConverged(context);
}

void PrintOldNewFunction(const NonlinOptContext* context, double old_value, double new_value) {
  if (context->settings.maximise) {
    old_value = -old_value;
    new_value = -new_value;
  }
  OutputPrintf("Old Function = %lf%32tNew Function = %lf\n", old_value, new_value);
}

void PrintNewCoefficients(const NonlinOptContext* context) {
  OutputPrintf("New Coefficients:\n");
  // Five values to a line: n = 7 prints a line of five and one of two, which the newline after the
  // loop ends.
  for (int32_t i = 0; i < context->n; ++i)
    OutputPrintf("%14.6lg%s", context->x[i], (i + 1) % 5 == 0 ? "\n" : " ");
  OutputPrintf("\n");
}

// Direction check, line search and x are read from the context, so call this once the iteration
// has stored all of them.
void PrintIterationTrace(const NonlinOptContext* context, int32_t iteration, double old_value,
                         double new_value) {
  OutputPrintf("\nNon-Linear Optimization, Iteration %ld. Function Calls %ld.\n", iteration,
               context->function_calls);
  OutputPrintf(" Cosine of Angle between Direction and Gradient %10.7lf. Alpha used was %lf\n",
               context->check.cosine, context->check.alpha_used);
  if (context->flags & kFlagSignsSwitched)
    OutputPrintf(" Signs switched on negative diagonal elements of inverse Hessian\n");
  if (context->flags & kFlagDirectionAdjusted) OutputPrintf(" Direction vector adjusted.\n");
  OutputPrintf(" Adjusted squared norm of gradient %.7lg\n", context->check.adjusted_norm);
  OutputPrintf(" Diagnostic measure (0=perfect) %6.4lf\n", context->check.measure);
  // Here -1 is a marker and not a count, so it must not reach the subiterations line.
  if (context->subiterations == -1)
    OutputPrintf(" Exact Line Search. Distance scale %12.9lg\n", context->distance);
  else
    OutputPrintf(" Subiterations %ld. Distance scale %12.9lg\n", context->subiterations, context->distance);
  PrintOldNewFunction(context, old_value, new_value);
  PrintNewCoefficients(context);
}

// The number comes from context->iterations, so that counter must be up to date before the call.
void PrintHillClimbTrace(const NonlinOptContext* context, double old_value, double new_value) {
  PrintIterationTrace(context, context->iterations, old_value, new_value);
}
