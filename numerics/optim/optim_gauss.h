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
bool GaussNewtonRun(NonlinOptContext* context, void* user);
// Residuals, sum of squares (missing when the residuals cannot be
// computed), derivatives and cross products at x.
bool GaussNewtonEvaluate(double* value, NonlinOptContext* context, void* user);
void GaussNewtonStep(double* value, NonlinOptContext* context, void* user);
void MarquardtStep(double* value, NonlinOptContext* context, void* user);
// Residuals and derivatives at x, then the gradient-only callback; false
// when the residuals cannot be computed.
bool GaussNewtonGradientOnly(NonlinOptContext* context, void* user);

// Zeroed doubles over the range's entries from the permanent pool (free the
// base with MemFreePerm); the permanent twin of AllocEntryValues.
EntryValues AllocSeriesVectorPerm(const EntryRange& range);
