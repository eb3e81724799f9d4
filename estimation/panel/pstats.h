// PSTATS: the variance of a panel series split into individual and time
// effects, their F tests and variance components, and the test of equal
// variances across individuals.
#pragma once

void RegisterPstatsInstruction();
