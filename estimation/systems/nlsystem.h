#pragma once

// NLSYSTEM: systems of nonlinear formulas by iterated nonlinear SUR.
void RegisterNlsystemInstruction();
