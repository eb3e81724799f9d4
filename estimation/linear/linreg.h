// LINREG: least squares, weighted least squares, instrumental variables and
// linear GMM with robust, HAC and cluster covariances.
#pragma once

// Attaches LINREG's template, options and handler to its row.
void RegisterLinregInstruction();
