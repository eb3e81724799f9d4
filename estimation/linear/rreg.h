// RREG: least absolute deviations and quantile regression by the simplex
// method, with a kernel-density scale for the coefficient covariance.
#pragma once

// Attaches RREG.
void RegisterRregInstruction();
