// The current instrument list of the instrumental-variables estimators and
// the INSTRUMENTS instruction that sets it.
#pragma once
#include <cstdint>

#include "core/program/lagcards.h"

// The distinct (series, lag) pairs of the list, in order; count 0 when empty.
const SeriesLagPair* CurrentInstruments(int32_t* count);
// Replaces the list by a permanent copy of the pairs (duplicates dropped).
void SetCurrentInstruments(const SeriesLagPair* pairs, int32_t count);

// Attaches INSTRUMENTS to its row and installs the resets of the list and
// of the series encodings.
void RegisterInstrumentsInstruction();
