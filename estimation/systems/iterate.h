// ITERATE: re-estimates an equation's coefficients; by nonlinear least
// squares on its recursive residuals when it has moving-average terms.
#pragma once

void RegisterIterateInstruction();
