// PRJ: the linear index of the last estimation and the distribution's
// quantities at it.
#pragma once

// Density, distribution function, inverse Mills ratio, its derivative and
// the weight at z; distribution 1 normal, 2 logistic, 3 extreme value.
void PrjDistribution(double z, int distribution, double* out);

void RegisterPrjInstruction();
