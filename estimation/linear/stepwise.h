// STWISE: stepwise, forward and backward choice of regressors by
// significance through sweeps of one cross-product matrix, then the least
// squares fit on the chosen ones.
#pragma once

// Attaches STWISE.
void RegisterStepwiseInstruction();
