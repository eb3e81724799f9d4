// BOXJENK: ARIMA models with seasonal parts, a constant and transfer-function
// inputs or regressors, by conditional least squares or exact likelihood.
#pragma once

void RegisterBoxJenkInstruction();
