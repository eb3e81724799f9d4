// KALMAN: the system's coefficients updated by one observation (recursive
// least squares with optional time variation), forwards, backwards, or
// adding or dropping a chosen entry.
#pragma once

void RegisterKalmanInstruction();
