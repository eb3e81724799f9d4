// Instruction group 8's resampling, density and nonparametric regression:
// BOOT, SEED, DENSITY and NPREG.
#pragma once
#include <cstdint>

void RunBootstrap();
void RunSeed();
void RunDensity();
void RunNonparametricRegression();

// The default bandwidth of DENSITY and NPREG from v valid values:
// v^(-1/5) 0.79 (q75 - q25), else v^(-1/5) 0.2 (q99 - q01), else 1.
double DefaultKernelBandwidth(int32_t v, double q01, double q25, double q75, double q99);

// Attaches templates and options of the four (the dispatcher is the group's).
void RegisterResampleInstructions(void (*dispatcher)());
