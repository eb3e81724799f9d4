// The built-in function table, the shared signature lists and the typed operator table.
#pragma once
#include <cstdint>
#include <span>

#include "core/lang/opcodes.h"

// A signature list in the shared area reads: result type, argument types from the
// last argument to the first, then -1. Type words may carry a passing kind in bits
// 12-15 (0x8000 inline code, 0x3000 a variable the function sets, 0xA000 counted).
// A list whose first argument word is kSigOpen accepts any arguments (the function's
// handler checks them); its result word is a type, or 11 for the first argument's type.
constexpr int32_t kSigEnd = -1;
constexpr int32_t kSigOpen = -2;

struct BuiltinFunction {
  char name[17];
  int32_t code;       // 25 + row
  int16_t signature;  // index into the signature area
};

// The codes are named in core/lang/opcodes.h (fn::); the table is written with
// those names and checked against them when it is compiled.
constexpr int kFunctionCount = 341;
constexpr int32_t kFirstFunctionCode = fn::FLOAT;
constexpr int32_t kLastFunctionCode = fn::SIGMACMOM;
static_assert(kLastFunctionCode - kFirstFunctionCode + 1 == kFunctionCount);

std::span<const BuiltinFunction> FunctionTable();
const BuiltinFunction* FindBuiltinFunction(const char* name);  // upper-case name
const BuiltinFunction* BuiltinFunctionByCode(int32_t code);
// The signature list starting at index.
const int32_t* SignatureList(int index);
int SignatureArgumentCount(int index);  // -1 for an open list
int SignatureListCount();               // number of distinct lists

struct OperatorRow {
  int32_t token;
  int32_t opcode;
  int32_t signature;
};
constexpr int kOperatorRowCount = 109;
std::span<const OperatorRow> OperatorTable();
// Display name of an operator token for type messages, or nullptr.
const char* OperatorDisplayName(int32_t token);
bool OperatorIsUnary(int32_t token);

// Defines the 341 names in the global symbol table (kind 583, type = code,
// data = signature index, reserved). Installed as the reset's built-in names hook.
void DefineBuiltinFunctionNames();
