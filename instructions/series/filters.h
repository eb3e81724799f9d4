// Instruction group 8's differencing and filtering: DIF, FILTER and FMA, and
// the filters taken from an equation, supplementary cards or a weights vector.
#pragma once

#include "instructions/shared/eqfilter.h"  // FilterFromEquationOrCard
#include "numerics/timeseries/lagfilter.h"

struct ArrayDescriptor;
struct EquationRecord;

void RunDifference();
void RunFilter();
void RunFilterMatrix();

// Weights v(1)..v(n) at lags 0..n-1, or centred at 0, 1, -1, 2, -2, ...;
// scaled to sum 1 when asked.
LagFilter FilterFromWeights(const ArrayDescriptor* weights, bool centred, bool unit_sum);

// Attaches templates and options of the three (the dispatcher is the group's).
void RegisterFilterInstructions(void (*dispatcher)());
