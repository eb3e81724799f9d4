// Start values for the AR and MA coefficients of a model with sparse lag
// lists, from autocovariances, and the invertibility test of a lag polynomial.
#pragma once
#include <cstdint>

#include "core/base/complex.h"
#include "numerics/timeseries/lagfilter.h"

// gamma holds the autocovariances at lags 0 .. (largest AR lag + largest MA
// lag). The AR coefficients solve the extended Yule-Walker equations beyond
// the largest MA lag (0 when that system is singular); the MA coefficients
// come from a fixed-point iteration (limit sweeps) on the autocovariances of
// the AR-filtered series. An MA part that diverges or is not invertible
// loses its largest lag (coefficient 0, count and largest lag shrink) and
// everything is computed again. Returns true.
bool ComputeArmaStartValues(LagFilter* ar, LagFilter* ma, const double* gamma, int32_t limit);
// Whether 1 + sum c_i z^lag_i (with -c_i when negate) has no root of modulus
// below 0.99. coefficients (largest + 1 doubles) and roots (largest values)
// are work arrays; null ones come from the current temporary level.
bool LagPolyIsInvertible(const LagFilter* poly, double* coefficients, Complex* roots, bool negate);
