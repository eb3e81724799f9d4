// The built-in %-functions the expression machine computes itself: integer, elementary,
// distribution, complex, calendar, string, array-reduction and random-draw codes.
#pragma once
#include <cstdint>

#include "core/evaluator.h"

// Registers every handler with the machine; run once at start.
void RegisterBuiltinFunctions();
// The handler of a code computed here (null for others); the derivative evaluator runs
// them for its values so that both evaluators agree.
constexpr int32_t kLastOwnCode = 365;
void RegisterBuiltinHandler(int32_t op, EvalHandler handler);
EvalHandler BuiltinHandler(int32_t op);

// The last-regression store: a block of words that %REGSAVE copies out and %REGLOAD
// copies back by value. Estimation instructions fill it through these calls.
constexpr int kRegStoreWords = 94;
constexpr int kRegStoreStart = 0, kRegStoreEnd = 1;  // word positions of the sample bounds
void SetLastRegressionStore(const int32_t* words);   // null clears it
bool HasLastRegression();
const int32_t* LastRegressionStore();  // null when no regression is stored
