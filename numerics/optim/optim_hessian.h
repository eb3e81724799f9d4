// The curvature of an objective at its minimum by central second
// differences, and the covariance of the estimates it gives: the inverse of
// that Hessian. The quasi-Newton metric an optimiser builds on the way is a
// good working matrix but a poor covariance (after a few updates from a
// diagonal start it can be several times off), so every estimator that
// reports a covariance from a hill-climbing fit takes it from here.
//
// Each entry is a central second difference at steps h and h/2,
// extrapolated (error of order h^4). Steps: a first probe of each parameter
// uses the scale the metric suggests (the square root of its diagonal:
// roughly a standard error) or, without one, 1e-4 max(|x_i|, 1); the
// diagonal difference then fixes the step at a fraction c of the standard
// error it implies, c chosen from the size of the objective so that the
// difference's error (order c^4) and the rounding of the objective (order
// eps |f| / c^2) balance: near 1e-8 of each entry for a log likelihood of
// 1e4. A side that cannot be evaluated (a trial outside the model's
// domain) halves the steps. The mixed differences reuse the values along
// the axes, so the cost is about 2n^2 + 2n evaluations.
#pragma once
#include <cstdint>

#include "numerics/optim/optim.h"

// The packed Hessian of the objective at x (n parameters; metric: a packed
// inverse-Hessian guess, or null). False when a difference cannot be
// evaluated or is not finite. The objective is evaluated at x last, so that
// state it keeps (parameter values) is that of x afterwards.
bool CentralDifferenceHessian(OptObjectiveFn objective, void* user, const double* x, int32_t n,
                              const double* metric, double* hessian);

// The packed inverse of that Hessian into covariance. False, with the
// covariance filled with the missing value, when the Hessian cannot be
// computed or is not positive definite.
bool CentralDifferenceCovariance(OptObjectiveFn objective, void* user, const double* x, int32_t n,
                                 const double* metric, double* covariance);
