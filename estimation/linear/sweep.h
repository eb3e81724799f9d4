// SWEEP: a set of target series regressed jointly on a set of regressors by
// sweeping their cross-product matrix, optionally group by group with the
// group estimates averaged.
#pragma once

// Attaches SWEEP.
void RegisterSweepInstruction();
