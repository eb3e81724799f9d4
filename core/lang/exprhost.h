// What the expression compiler and machine need from the rest of the workspace:
// names, variable storage, strings, arrays, series and temporary storage. One narrow
// seam, so the compiler and machine do not depend on the layout of those objects.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/base/mem.h"
#include "core/workspace/symbols.h"

// Symbol kinds under the compiler's names.
constexpr int kSymBuiltin = kSymBuiltinFunction, kSymForward = kSymProcedurePending, kSymNotLoaded = kSymProcedureFailed;

struct HostSymbol {
  int kind = 0;
  int type = 0;         // type code; for a built-in function its code
  void* data = nullptr; // storage; for a local, its slot
  int signature = 0;    // built-in functions: signature index
};

// Name lookup (locals first while a procedure is compiled, then globals).
bool HostLookupName(const char* name, HostSymbol* out);
// The user FUNCTION of that name in the global table (a FUNCTION's body sees its own
// name as its value; followed by '(' the name calls the function again).
bool HostLookupUserFunction(const char* name, HostSymbol* out);
// Makes a new global variable of the type and returns its storage.
void* HostDefineVariable(const char* name, int type);

// Temporary storage of the current evaluation level.
void* HostTempAlloc(size_t bytes);
// Temporary storage in the level below the current one (results that outlive a level).
void* HostTempAllocBelow(size_t bytes);
int HostPushTemp();
void HostPopTemp();
// Inline: run for every evaluation.
inline void HostClearTempUsed() { ClearTempUsed(); }
inline bool HostTempWasUsed() { return TempWasUsed(); }

// STRING variables.
void HostSetString(void* record, const char* text);
// STRING + text stored in place (the join's rule for trailing blanks).
void HostAppendString(void* record, const char* text);
const char* HostStringText(const void* record);  // never null

// Arrays. Shapes: 1 VECTOR, 2 RECTANGULAR, 3 SYMMETRIC.
struct HostArrayInfo {
  void* data = nullptr;
  int element_type = 0;
  int shape = 0;
  int element_size = 0;
  int rows = 0;
  int columns = 0;
  bool transposed = false;
};
bool HostArrayGet(const void* array, HostArrayInfo* out);  // false for a null array
// Error 615 for no array, 601 (with its name) for an array without storage.
void HostCheckArrayDimensioned(const void* array);
// A permanent array object for an in-line matrix (lives as long as its code).
void* HostNewInlineArray(int element_type);
// A temporary array of the current level.
void* HostNewWorkArray(int element_type, int shape);
void HostDimensionArray(void* array, int rows, int columns);
void HostSetArrayName(void* array, const char* name);
const char* HostArrayName(const void* array);
int HostArrayElementCount(const HostArrayInfo& info);
// Address of an element (from 1), null when outside the array.
void* HostArrayElement(const void* array, int i, int j);
// Copies the source's shape and values into the target (assignment of arrays).
void HostCopyArray(void* target, const void* source);
// A plain (untransposed) temporary copy of an array, in the current level or the one
// below it (results of a run inside its own level).
void* HostArrayCopy(const void* array, bool below);
// Size of one element of the type (INTEGER 4, REAL 8, COMPLEX and LABEL 16, pointers 8).
int HostElementSize(int element_type);

// Series.
double* HostSeriesElement(void* series, int entry);  // null outside the stored range
int HostSeriesElementType(const void* series);       // REAL for a null series
void* HostSeriesByNumber(int number);
int HostSeriesNumber(const void* series);
void* HostComplexSeriesByNumber(int number);
// A VECTOR viewing the series' values over its defined range; error 510 when that range is invalid.
void* HostSeriesAsVector(void* series);

// Formulas: compiled code of a FRML (null when it has none) and its name.
int64_t* HostFormulaCode(void* frml);
const char* HostFormulaName(const void* frml);

// The local frame of the procedure or function whose code runs (word k+1 value,
// k+2 type). Inline: every call sets it and every local's use reads it.
namespace exprhost_detail {
[[gnu::visibility("hidden")]] extern int64_t* g_frame;
}
inline int64_t* HostLocalFrame() { return exprhost_detail::g_frame; }
inline void HostSetLocalFrame(int64_t* frame) { exprhost_detail::g_frame = frame; }

// Number of arguments a user FUNCTION takes (-1 when unknown); the program
// compiler installs the answer.
using UserFunctionArityFn = int (*)(const void* function);
void SetUserFunctionArityHook(UserFunctionArityFn fn);
int HostUserFunctionArity(const void* function);
// Template word of a user FUNCTION's argument (index from 0): the parameter's type,
// with passing kind 3 (or 1 for series and equations) when it is passed by address.
using UserFunctionArgumentFn = int (*)(const void* function, int index);
void SetUserFunctionArgumentHook(UserFunctionArgumentFn fn);
int HostUserFunctionArgumentWord(const void* function, int index);
