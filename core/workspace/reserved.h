// Reserved variables: the built-in names defined at every interpreter reset
// and the service through which instructions publish their results in them.
#pragma once
#include <cstdint>

struct ReservedVariable {
  const char* name;
  uint16_t type;  // 0: a marker without storage
};
// The 109 reserved variables in definition order.
extern const ReservedVariable kReservedVariables[];
extern const int32_t kReservedVariableCount;

// Defines the built-in functions through the installed hook (the function
// table's owner defines its 341 names there, kind 583), then the reserved
// variables; sets %PI and %NA; binds T to CurrentEntry and %ERRCODE to the
// last error number. Makes a new global table first.
void DefineReservedNames();
using BuiltinNamesHook = void (*)();
BuiltinNamesHook SetBuiltinNamesHook(BuiltinNamesHook hook);
// Address to bind %ERRCODE to instead of the last error number
// (LastErrorNumberAddress); for tests and embedders.
using ErrCodeAddressFn = int32_t* (*)();
ErrCodeAddressFn SetErrCodeAddressHook(ErrCodeAddressFn fn);
// Where "Program Error - %s not Defined" goes; by default the alert hook.
using ReservedMessageHook = void (*)(const char* text);
ReservedMessageHook SetReservedMessageHook(ReservedMessageHook hook);

// Publishing. An INTEGER entry receives the value as an integer (a REAL
// value truncated toward zero; missing or out of range gives 0), a REAL
// entry as a double; other types are left alone. A name that is not defined
// is reported ("Program Error - %s not Defined") and nothing is stored.
void SetReservedScalar(const char* name, const int32_t* value);
void SetReservedScalar(const char* name, const double* value);
void SetReservedValue(const char* name, int32_t value);
void SetReservedValue(const char* name, double value);
// The array variable shows rows x columns of outside data without copying.
// The data must stay valid and unmoved until the next SetReserved* call on
// the same name or the interpreter reset.
void SetReservedArrayAlias(const char* name, int32_t rows, int32_t columns, void* data);
// The array variable is dimensioned and the values copied in (a symmetric
// array takes the packed lower triangle: rows(rows+1)/2 values); values are
// of the array's element type.
void SetReservedMatrix(const char* name, int32_t rows, int32_t columns, const void* values);

// Told the name of every reserved variable given a value (through the calls
// above, or %RESIDS by StoreResidualsSeries); for the reference's check of
// which instruction sets what. None by default.
using ReservedSetNotice = void (*)(const char* name);
ReservedSetNotice SetReservedSetNotice(ReservedSetNotice notice);
void NoteReservedSet(const char* name);
