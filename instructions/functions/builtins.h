// The built-in %-functions the expression machine computes itself: integer, elementary,
// distribution, complex, calendar, string, array-reduction and random-draw codes.
#pragma once
#include <cstdint>

#include "core/lang/evaluator.h"
#include "core/lang/opcodes.h"

// Registers every handler with the machine; run once at start.
void RegisterBuiltinFunctions();
// The handler of a code computed here (null for others); the derivative evaluator runs
// them for its values so that both evaluators agree.
constexpr int32_t kLastOwnCode = fn::SIGMACMOM;
void RegisterBuiltinHandler(int32_t code, EvalHandler handler);
EvalHandler BuiltinHandler(int32_t code);
