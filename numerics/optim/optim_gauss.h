// Gauss-Newton for sums of squared residuals over an entry range, with a
// Levenberg-Marquardt step instead when the MAR setting is on.
//
// The caller supplies the residual series, one derivative series per
// parameter (derivatives of the residuals) and a cross-product callback that
// leaves in H the packed inverse of the derivative cross products, in g the
// cross product of the derivatives with the residuals (half the gradient of
// the sum of squares), in d = H g and in w the diagonal of the cross-product
// matrix before inversion. The coefficients move as x = saved - step * d.
#pragma once
#include <cstdint>

#include "core/workspace/ranges.h"
#include "numerics/optim/optim.h"

// Copies the range and takes the table of n derivative series from the
// current temporary level; with allocate, also the residual series and the n
// derivative series, zeroed, over the range's entries. The caller sets up the
// context's accessor over the derivative series (RowAccessorInitSeries).
void GaussNewtonWorkInit(NonlinOptContext* context, int32_t n, const EntryRange& range, bool allocate);

// Iterates until the status is non-zero (true) or past the iteration limit
// (false). With no free parameters it evaluates once and returns true.
//
// Convergence (both kinds of step): the larger of the step taken and the
// full Gauss-Newton step (J'J)^-1 J'e, measured by ScaledChange, is within
// the criterion, every parameter is identified by the cross products (else
// the status is kOptNotIdentified) and, where the caller's derivatives are
// refinable, this holds again on central differences at the point reached.
// A step that lowers nothing counts as a retry; the fourth in a row stalls.
bool GaussNewtonRun(NonlinOptContext* context, void* user);
// Residuals, sum of squares (missing when the residuals cannot be
// computed), derivatives and cross products at x; the parameters the cross
// products leave out are counted in context->unidentified.
bool GaussNewtonEvaluate(double* value, NonlinOptContext* context, void* user);
// Whether parameter i is left out: the diagonal element of the inverse
// cross products (H, packed) is 0 or missing, or, with a tolerance, the sine
// of the angle between its derivative and the span of the others',
// 1/sqrt(H_ii C_ii) (C_ii the cross products' diagonal), is below it.
bool ParameterUnidentified(const double* H, const double* diagonal, int32_t i, double tolerance);
// How many parameters are left out.
int32_t CountUnidentified(const double* H, const double* diagonal, int32_t n, double tolerance);
void GaussNewtonStep(double* value, NonlinOptContext* context, void* user);
// One Levenberg-Marquardt iteration: the step solves (C + mu D) s = J'e with
// C the cross products (formed again from the rows in double-double where
// the context says they are plain least squares) and D each column's
// largest squared length so far; mu starts at the carried damping over the
// factor and grows by the factor after each trial that lowers nothing.
void MarquardtStep(double* value, NonlinOptContext* context, void* user);
// Residuals and derivatives at x, then the gradient-only callback; false
// when the residuals cannot be computed.
bool GaussNewtonGradientOnly(NonlinOptContext* context, void* user);

// Zeroed doubles over the range's entries from the permanent pool (free the
// base with MemFreePerm); the permanent twin of AllocEntryValues.
EntryValues AllocSeriesVectorPerm(const EntryRange& range);
