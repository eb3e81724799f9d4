// The current instrument list of the instrumental-variables estimators and
// the INSTRUMENTS instruction that sets it.
#pragma once
#include <cstdint>

#include "core/program/lagcards.h"
#include "instructions/shared/regressors.h"  // the list itself: CurrentInstruments

// Attaches INSTRUMENTS to its row and installs the resets of the list and
// of the series encodings.
void RegisterInstrumentsInstruction();
