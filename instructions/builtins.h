// The built-in %-functions the expression machine computes itself: integer, elementary,
// distribution, complex, calendar, string, array-reduction and random-draw codes.
#pragma once
#include <cstdint>

// Registers every handler with the machine; run once at start.
void RegisterBuiltinFunctions();

// The last-regression store: a block of words that %REGSAVE copies out and %REGLOAD
// copies back by value. Estimation instructions fill it through these calls.
constexpr int kRegStoreWords = 94;
constexpr int kRegStoreStart = 0, kRegStoreEnd = 1;  // word positions of the sample bounds
void SetLastRegressionStore(const int32_t* words);   // null clears it
bool HasLastRegression();
const int32_t* LastRegressionStore();  // null when no regression is stored
