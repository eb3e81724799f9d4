// DLM: a linear state-space model whose system matrices are expressions per
// entry, filtered, smoothed, simulated or controlled, with maximum-likelihood
// estimation of the free parameters of a parameter set.
#pragma once

void RegisterDlmInstruction();
