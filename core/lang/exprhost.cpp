// The workspace seam of the expression compiler and machine over the symbol tables,
// arrays, series table, STRING records and memory pools.
#include "core/lang/exprhost.h"

#include "core/lang/formulas.h"

#include <algorithm>
#include <cstring>

#include "core/workspace/arrays.h"
#include "core/base/errors.h"
#include "core/lang/exprtypes.h"
#include "core/io/fieldtokens.h"
#include "core/lang/functable.h"
#include "core/base/mem.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"
#include "core/base/typecodes.h"

namespace exprhost_detail {
// One pointer shared by every caller. HostSetLocalFrame overwrites it without keeping the old
// value, so code that enters a nested call must hold the outer frame itself and set it again
// afterwards.
int64_t* g_frame = nullptr;
}

namespace {
// Drops const so the read-only seam functions can call array routines that take a plain descriptor
// pointer. The functions that receive a const array must keep to reading it.
ArrayDescriptor* Array(const void* p) { return static_cast<ArrayDescriptor*>(const_cast<void*>(p)); }
}  // namespace

// Asks the symbol table first and the built-in function list second, so a symbol in the table
// hides a built-in of the same name. When neither has the name, out is left untouched and the
// caller must not read it.
bool HostLookupName(const char* name, HostSymbol* out) {
  SymbolEntry e;
  if (GlobalSymbolTable() && SymLookup(name, &e, 0)) {
    out->kind = e.kind;
    out->type = e.type;
    out->data = e.data;
    // Only a built-in's entry carries a signature number; for the other kinds the field is set to
    // 0 so that no value from an earlier lookup stays in a reused HostSymbol.
    out->signature = e.kind == kSymBuiltin ? SymDataNumber(e) : 0;
    return true;
  }
  // Before the first reset the built-in functions are still found by name.
  if (const BuiltinFunction* f = FindBuiltinFunction(name)) {
    out->kind = kSymBuiltin;
    out->type = f->code;
    out->data = nullptr;
    out->signature = f->signature;
    return true;
  }
  return false;
}

// A global symbol of another kind counts as not found, and out is then left as it was.
bool HostLookupUserFunction(const char* name, HostSymbol* out) {
  SymbolEntry e;
  if (!GlobalSymbolTable() || !SymLookup(name, &e, kLookupGlobal) || e.kind != kSymUserFunction) return false;
  out->kind = e.kind;
  out->type = e.type;
  out->data = e.data;
  out->signature = 0;
  return true;
}

// The mask keeps the type bits of a template word and drops the passing kind and list bit: 0x8602
// becomes 0x602.
void* HostDefineVariable(const char* name, int type) { return FindOrCreateVariable(name, static_cast<uint16_t>(type & 0xFFF)); }

// A request for zero bytes is raised to one, so the pool is not asked for an empty block.
void* HostTempAlloc(size_t bytes) { return MemAllocTemp(1, static_cast<int64_t>(bytes ? bytes : 1)); }
void* HostTempAllocBelow(size_t bytes) {
  // Level 3 allocates in level 2. Level 0 has nothing below it, so the request stays in level 0.
  const int level = MemCurrentLevel();
  return MemAllocTempAt(1, static_cast<int64_t>(bytes ? bytes : 1), level > 0 ? level - 1 : 0);
}
int HostPushTemp() { return MemPushTemp(); }
void HostPopTemp() { MemPopTemp(); }

void HostSetString(void* record, const char* text) { SetStringValue(static_cast<StringRecord*>(record), text ? text : ""); }
void HostAppendString(void* record, const char* text) {
  AppendStringValue(static_cast<StringRecord*>(record), text, text ? std::strlen(text) : 0);
}
// A null record and a record without text both read as "". Otherwise the result is the record's
// own buffer, not a copy, so it must not be kept across a change of the string.
const char* HostStringText(const void* record) {
  const auto* r = static_cast<const StringRecord*>(record);
  return (r && r->text) ? r->text : "";
}

// Fills a snapshot: a later change of the array's dimensions does not reach it. True only means
// that there is a descriptor; data is still null for an array without storage. Rows and columns
// are given as stored, so with transposed set a reader has to swap them, 2 by 3 standing for 3 by
// 2.
bool HostArrayGet(const void* array, HostArrayInfo* out) {
  const ArrayDescriptor* a = Array(array);
  if (!a) return false;
  out->data = a->data;
  out->element_type = a->elementType;
  out->shape = a->shape;
  out->element_size = a->elementSize;
  out->rows = a->rows;
  out->columns = a->columns;
  out->transposed = a->transposed != 0;
  return true;
}
void HostCheckArrayDimensioned(const void* array) { CheckArrayDimensioned(Array(array)); }
void* HostNewInlineArray(int element_type) {
  return NewVariableObject(static_cast<uint16_t>(et::Compose(element_type & 0xFFF, et::kAggRect)), kPoolPermanent);
}
void* HostNewWorkArray(int element_type, int shape) {
  return NewWorkArray(static_cast<uint16_t>(et::Compose(element_type & 0xFFF, shape)));
}
void HostDimensionArray(void* array, int rows, int columns) { DimensionArray(Array(array), rows, columns, nullptr); }
void HostSetArrayName(void* array, const char* name) {
  ArrayDescriptor* a = Array(array);
  std::strncpy(a->name, name, sizeof a->name - 1);
  // strncpy writes no terminator when the name fills the space it is given, so the last byte is
  // set here; a longer name is cut.
  a->name[sizeof a->name - 1] = 0;
}
const char* HostArrayName(const void* array) { return array ? Array(array)->name : ""; }
int HostArrayElementCount(const HostArrayInfo& info) {
  return static_cast<int>(CountArrayElements(info.rows, info.columns, info.shape));
}
void* HostArrayElement(const void* array, int i, int j) { return GetArrayElement(Array(array), i, j); }
void HostCopyArray(void* target, const void* source) { CopyArrayValues(Array(target), Array(source)); }

// Builds the copy in a temporary descriptor and picks the cheapest correct way to fill it:
// CopyArrayValues for elements that own storage, one block copy for plain elements in the same
// order, element by element for a transposed source.
void* HostArrayCopy(const void* array, bool below) {
  const ArrayDescriptor* s = Array(array);
  const int level = below ? std::max(MemCurrentLevel() - 1, 0) : MemCurrentLevel();
  auto* a = static_cast<ArrayDescriptor*>(MemAllocTempAt(1, sizeof(ArrayDescriptor), level));
  // The descriptor is given the level it was allocated in, so that the two agree when the copy is
  // made for the level below.
  InitArrayDescriptor(a, s->elementType, s->shape, static_cast<uint8_t>(level));
  std::memcpy(a->name, s->name, sizeof a->name);
  // A source without storage gives a copy that has its type, shape and name but no dimensions.
  if (!s->data) return a;
  if (s->elementType == kTypeString || (AggregateAttributes(TypeAggregate(s->elementType)) & kAggIsArray)) {
    // Strings and arrays of arrays: a copy of their own, not of the records.
    CopyArrayValues(a, s);
    return a;
  }
  int rows = s->rows, columns = s->columns;
  // The copy is laid out as the source is seen, not as it is stored: a transposed 2 by 3 source
  // gives a plain 3 by 2 copy.
  if (s->transposed) std::swap(rows, columns);
  DimensionArray(a, rows, columns, nullptr);
  if (!s->transposed) {
    // Both sides hold the elements in the same order here, so the bytes go over at once; a 3 by 4
    // RECTANGULAR of REAL is 12 * 8 = 96 bytes.
    std::memcpy(a->data, s->data, static_cast<size_t>(CountArrayElements(rows, columns, s->shape)) * s->elementSize);
    return a;
  }
  // The stored order differs from the copy's, so a block copy would scramble the values. Indexes
  // start at 1 and run over the swapped dimensions.
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) std::memcpy(GetMatrixElement(a, i, j), GetMatrixElement(s, i, j), s->elementSize);
  return a;
}

int HostElementSize(int type) { return VarStorageSize(static_cast<uint16_t>(type & 0xFFF)); }

// The read address decides whether the entry exists. For a series without a callback the write
// address is preferred, and the read address serves when there is none.
double* HostSeriesElement(void* series, int entry) {
  auto* rec = static_cast<SeriesRecord*>(series);
  const void* read = SeriesElementPtr(rec, entry);
  if (!read) return nullptr;
  // A series read through its callback never exposes its storage.
  if (rec->valueCallback != nullptr) return static_cast<double*>(const_cast<void*>(read));
  void* write = SeriesElementAddr(rec, entry);
  return static_cast<double*>(write ? write : const_cast<void*>(read));
}
int HostSeriesElementType(const void* series) {
  return series ? static_cast<const SeriesRecord*>(series)->elementType : et::kReal;
}
void* HostSeriesByNumber(int number) { return SeriesByNumber(number); }
void* HostComplexSeriesByNumber(int number) { return ComplexSeriesByNumber(number); }
void* HostSeriesAsVector(void* series) { return SeriesAsVector(static_cast<SeriesRecord*>(series)); }
int HostSeriesNumber(const void* series) { return SeriesGetNumber(static_cast<const SeriesRecord*>(series)); }

int64_t* HostFormulaCode(void* frml) { return FormulaCodeOrNull(static_cast<FormulaRecord*>(frml)); }
const char* HostFormulaName(const void* frml) { return frml ? static_cast<const FormulaRecord*>(frml)->name : ""; }


namespace {
// Both hooks are null until the program compiler installs them; the two functions below then
// answer with their defaults.
UserFunctionArityFn g_arity = nullptr;
UserFunctionArgumentFn g_argument = nullptr;
}  // namespace
void SetUserFunctionArityHook(UserFunctionArityFn fn) { g_arity = fn; }
int HostUserFunctionArity(const void* function) { return g_arity && function ? g_arity(function) : -1; }
void SetUserFunctionArgumentHook(UserFunctionArgumentFn fn) { g_argument = fn; }
// Without a hook or a function the argument is taken as a plain REAL.
int HostUserFunctionArgumentWord(const void* function, int index) {
  return g_argument && function ? g_argument(function, index) : et::kReal;
}
