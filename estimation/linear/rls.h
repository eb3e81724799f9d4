// RLS: recursive least squares. A fit on an initial stretch of entries is
// updated one entry at a time, giving recursive residuals and the histories
// of the coefficients, their standard errors, CUSUM and CUSUM of squares.
#pragma once

// Attaches RLS.
void RegisterRlsInstruction();
