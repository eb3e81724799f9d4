// The system definition: SYSTEM, VARIABLES, LAGS, DET, SPECIFY, KFSET,
// TVARYING, ECT and END(SYSTEM).
#pragma once
#include <cstdint>
#include <vector>

#include "core/program/lagcards.h"

// The (series, lag) regressors every equation of the VAR gets: each
// variable at each lag, then the deterministic terms.
int32_t VarRegressorCount();
// The expanded deterministic terms.
std::vector<SeriesLagPair> VarDeterministicPairs();

void RegisterSystemDefinitionInstructions();
