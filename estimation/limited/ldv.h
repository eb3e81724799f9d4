// LDV: censored, truncated and interval regression with normal errors, in
// the parametrisation gamma = b / sigma, theta = 1 / sigma.
#pragma once

#include "estimation/limited/indexmodel.h"

enum LdvLimits : int32_t { kLimitNeither = 1, kLimitLower = 2, kLimitUpper = 3, kLimitBoth = 4 };

// Per-observation log f and its five derivatives (d1 .. d5 of
// AccumulateIndexScaleDerivatives) at the work's scale and limits; the
// model by work->censoring (censored), work->truncation (truncated, when
// not kLimitNeither) and work->distribution (1: interval).
double LdvLogLik(double index, double y, IndexModelWork* work);
void LdvDerivativeValues(double index, double y, const IndexModelWork* work, double* d);

void RegisterLdvInstruction();
