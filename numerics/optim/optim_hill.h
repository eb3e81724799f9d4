// Hill climbing with a line search, and the inverse-Hessian metrics that
// drive it: kept by the caller, BHHH from per-entry gradients, or BFGS.
//
// The coefficients move as x = saved - step * d with d = H g, so the
// gradient callback delivers the gradient of the objective to be minimised.
#pragma once
#include <cstdint>

#include "numerics/optim/optim.h"

// Allocates the hill-climbing block (packed H and a second packed matrix, then
// new coefficients, gradient, s, y, work and w).
void HillClimbWorkInit(NonlinOptContext* context, int32_t n, bool permanent);
void HillClimbWorkFree(NonlinOptContext* context);

// Iterates until the status is non-zero or the iteration limit is reached.
bool HillClimbRun(NonlinOptContext* context, void* user);
// One iteration from x with the current gradient and H; *value is the value
// at x on entry and the best value found on return.
void HillClimbIterate(double* value, OptObjectiveFn objective, NonlinOptContext* context, void* user);
// Repairs the direction so that its angle with the gradient is acceptable;
// returns the slope g'd.
double CheckSearchDirection(const double* gradient, NonlinOptContext* context);
// x = saved - step * direction, passed through the model's admit callback
// when there is one; true when that moved it.
bool SetTrialPoint(NonlinOptContext* context, double step);
// change = saved - (the point of the best step, admitted), 0 when no step
// was taken (even along a direction that is not finite).
void SettleStepChange(NonlinOptContext* context);
// The value at the trial point context->x.
using TrialValueFn = double (*)(NonlinOptContext* context, void* data);
// The line search of the hill climber and Gauss-Newton from the value f0 at
// saved, along x = saved - step * d: fresh brackets, trial steps from the
// last accepted one, each trial valued by trial (a function call); then,
// with the exact-line setting, Brent's method over the bracket on objective.
// A zero slope searches nothing.
void SearchAlongDirection(NonlinOptContext* context, double f0, double slope, TrialValueFn trial, void* trial_data,
                          OptObjectiveFn objective, void* user);
// Classifies the trial in context->line and sets the next trial step.
// Codes: -1 too far (bisect back), 0 accept, 1 and 2 extend, 3 extend toward
// the upper bracket.
int32_t LineSearchStep(double ratio, bool exact, NonlinOptContext* context);
// Sets the status; true while a retry is pending.
bool HillClimbConvergence(double slope, NonlinOptContext* context);

// Hessian callbacks.
void NoHessianUpdate(NonlinOptContext* context, void* user);
void BhhhDiagonalHessian(NonlinOptContext* context, void* user);
void BfgsUpdateInverseHessian(NonlinOptContext* context, void* user);

// Derivative-free metric for an objective alone: forward differences with
// step 1e-6 for the gradient, and a diagonal start inverse Hessian of
// 1e-12 / |second difference| (1 where the second difference is 0). The
// difference evaluations are not counted as function calls.
void ForwardDifferenceGradient(NonlinOptContext* context, void* user);
// Central differences, (f(x + h e_i) - f(x - h e_i)) / 2h with
// h = 1e-6 max(|x_i|, 0.001): an error of order h^2 where forward differences leave one of
// order h, so the gradient stays true close to the minimum, also for a
// parameter far below 1 in size. Not counted as calls.
void CentralDifferenceGradient(NonlinOptContext* context, void* user);
// Forward differences while they serve; from the first overruled convergence
// test on (a retry: near the minimum the forward difference's error of order
// h exceeds the gradient, so no step improves while the full step is still
// large), central differences for the rest of the run. The run then ends
// converged where the true gradient vanishes, not stalled where the forward
// one is dominated by its error.
void DifferenceGradient(NonlinOptContext* context, void* user);
// HillClimbRun with DifferenceGradient. A convergence found on forward
// differences may only be where their error of order h makes the step look
// done (on Rosenbrock about 3e-4 short of the minimum): it is checked by going
// on with central differences, which end it at once when it was real. The
// iterations go on from the last one, up to the same limit, with the metric
// built so far; at the switch the last gradient is taken again by the
// central rule, so that the update does not fold the forward differences'
// error into the metric. When the limit cuts the check short, the forward
// result stands as it was (converged); a check that stalls is reported.
void DifferenceHillClimbRun(NonlinOptContext* context, void* user);
// HillClimbRun with the context's own difference gradient, which takes
// central differences once context->central_differences is set (or a
// retry is pending); a convergence on forward differences is checked by
// going on with central ones, as above.
void CheckedHillClimbRun(NonlinOptContext* context, void* user);
void DifferenceStartInverseHessian(NonlinOptContext* context, void* user);
