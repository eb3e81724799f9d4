/*
 * Keeps sets of model parameters as entries, each pointing by offset at a block of expression code
 * in the same set, and turns them into flat lists of REAL addresses. An expansion runs in two
 * passes: one evaluates the entries to count parameters and constraints, the next evaluates the
 * free ones again to record addresses, labels and starting values. Array dimensions and data
 * pointers are recorded on the way and compared before values are read or written through those
 * addresses. A null set stands for one default set, made on first use and forgotten at an
 * interpreter reset. The last part connects sets to the evaluator as a variable type with + and =.
 */
#include "core/lang/parmsets.h"

#include <cstring>
#include <vector>

#include "core/workspace/arrays.h"
#include "core/base/dynarray.h"
#include "core/base/errors.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprtypes.h"
#include "core/lang/opcodes.h"
#include "core/base/missing.h"
#include "core/base/resethooks.h"
#include "core/workspace/symbols.h"
#include "core/base/typecodes.h"

// An array as it stood when its element addresses were taken; CheckParmsetArrays compares it with
// the live descriptor.
struct ParmsetArrayGuard {
  const ArrayDescriptor* array;
  const void* data;
  int32_t rows, columns;
};

namespace {

Parmset* g_default = nullptr;

// Drops only the pointer, so the next DefaultParmset call creates a new, empty set.
void ForgetDefaultParmset() { g_default = nullptr; }

void InitParmsetRecord(Parmset* set, PoolCode pool) {
  std::memset(set->name, 0, sizeof set->name);
  set->entries = nullptr;
  set->code = nullptr;
  set->pool = pool;
}

void ParmsetObjectInit(void* object, uint8_t pool) { InitParmsetRecord(static_cast<Parmset*>(object), pool); }
// The record is the variable's storage: only what it owns goes.
void ParmsetObjectFree(void* object) {
  auto* set = static_cast<Parmset*>(object);
  // Arrays of a non-permanent set were created in the pool of its level and are not freed one by
  // one.
  if (!PoolIsPermanent(set->pool)) return;
  DynArrayFree(set->entries);
  DynArrayFree(set->code);
  // With both pointers null, EnsureParmsetArrays can build the arrays afresh if the record is used
  // again.
  set->entries = set->code = nullptr;
}

Parmset* SetOrDefault(Parmset* set) { return set != nullptr ? set : DefaultParmset(); }

bool IsRealArrayOfArrays(const ArrayDescriptor* a) {
  const int element = a->elementType & 0xFFF;
  return et::IsArray(element) && et::Base(element) == kTypeReal;
}

// The array a free entry's code yields; null for a REAL reference. Anything
// else cannot be a parameter.
const ArrayDescriptor* FreeEntryArray(int type, const EvalCell& cell) {
  // The mask leaves the plain type for comparing; the reference bit is tested on the unmasked
  // type. A REAL value without that bit has no address to store into, so it ends in error 123.
  const int plain = type & 0xFFF;
  if (plain == kTypeReal && (type & et::kReferenceBit) && cell.p != nullptr) return nullptr;
  if (type > 0 && et::IsArray(plain) && cell.p != nullptr) {
    const auto* a = static_cast<const ArrayDescriptor*>(cell.p);
    if ((a->elementType & 0xFFF) == kTypeReal || IsRealArrayOfArrays(a)) return a;
  }
  RaiseError(123, "REAL");
}

// An array without data counts as empty whatever its dimensions say.
int64_t StoredElements(const ArrayDescriptor* a) {
  if (a->data == nullptr) return 0;
  return CountArrayElements(a->rows, a->columns, a->shape);
}

// The outer array holds its inner descriptors in place, elementSize bytes apart; k counts from 0.
const ArrayDescriptor* InnerArray(const ArrayDescriptor* outer, int64_t k) {
  return reinterpret_cast<const ArrayDescriptor*>(static_cast<const char*>(outer->data) + k * outer->elementSize);
}

// For an array of arrays this is the sum over the inner ones: two inner arrays of 3 and 4 elements
// give 7.
int64_t CountArrayParameters(const ArrayDescriptor* a) {
  if (!IsRealArrayOfArrays(a)) return StoredElements(a);
  int64_t n = 0;
  const int64_t outer = StoredElements(a);
  for (int64_t k = 0; k < outer; ++k) n += StoredElements(InnerArray(a, k));
  return n;
}

// Fills the address, label and start tables side by side: slot i in each belongs to the same
// parameter. The start and labels pointers may be null, and that table is then skipped.
struct Collector {
  ParmsetExpansion* expansion;
  double* start;
  char* labels;
  int32_t i = 0;

  void Add(double* address, const char* label) {
    // An entry whose array grew since it was counted would run past the table.
    if (i >= expansion->n) MOLV_PROGRAM_BUG();
    expansion->addresses[i] = address;
    if (labels) {
      char* out = labels + static_cast<int64_t>(i) * kParmsetLabelSize;
      std::memset(out, 0, kParmsetLabelSize);
      // At most kParmsetLabelSize - 1 characters go into the zeroed slot, so a long label is cut
      // but still terminated.
      std::memcpy(out, label, strnlen(label, kParmsetLabelSize - 1));
    }
    if (start) {
      start[i] = *address;
      // A missing value becomes 0 in the start table only, with warning 906; the variable itself
      // keeps its missing value.
      if (!IsValidValue(start[i])) {
        ReportWarning(906, label);
        start[i] = 0.0;
      }
    }
    ++i;
  }

  // There is no bounds test here: the table was sized by CountGuards, so the calls must match its
  // count exactly.
  void Guard(const ArrayDescriptor* a) {
    expansion->guards[expansion->guard_count++] = ParmsetArrayGuard{a, a->data, a->rows, a->columns};
  }

  // Adds one guard and then each stored element of a plain REAL array, stepping by the array's own
  // element size.
  void Elements(const ArrayDescriptor* a) {
    int32_t rows = 0, columns = 0;
    char* data = static_cast<char*>(ArrayGetData(a, &rows, &columns));
    char name[kParmsetLabelSize];
    ObjectGetName(a, name);
    char label[kParmsetLabelSize];
    const int64_t count = StoredElements(a);
    Guard(a);
    for (int64_t k = 0; k < count; ++k) {
      FormatArrayElementName(a, name, label, k);
      Add(reinterpret_cast<double*>(data + k * a->elementSize), label);
    }
  }
};

// Guards needed for the free entries: every array and every inner array.
int32_t CountGuards(Parmset* set) {
  int32_t guards = 0;
  const int32_t entries = ParmsetEntryCount(set);
  for (int32_t e = 0; e < entries; ++e) {
    if (ParmsetEntryAt(set, e)->kind != kParmFree) continue;
    const int type = RunExpression(ParmsetEntryCode(set, e));
    const ArrayDescriptor* a = FreeEntryArray(type, *EvalResultCell());
    if (a == nullptr) continue;
    ++guards;
    // Matches the guards taken in CollectParmsetParameters: one for the outer array and one per
    // inner array, so an outer array of 2 needs 3.
    if (IsRealArrayOfArrays(a)) guards += static_cast<int32_t>(StoredElements(a));
  }
  return guards;
}

}  // namespace

Parmset* CreateParmset(PoolCode pool) {
  auto* set = static_cast<Parmset*>(PoolIsPermanent(pool) ? MemAllocPerm(1, sizeof(Parmset))
                                                          : MemAllocTemp(1, sizeof(Parmset)));
  // A temporary set records the current memory level as its pool, so arrays created later belong
  // to the level of the record itself.
  InitParmsetRecord(set, PoolIsPermanent(pool) ? pool : static_cast<PoolCode>(MemCurrentLevel()));
  return set;
}

void EnsureParmsetArrays(Parmset* set) {
  // Both arrays are made together, so testing entries alone also tells whether code exists.
  if (set->entries != nullptr) return;
  set->entries = DynArrayCreate(sizeof(ParmsetEntry), set->pool);
  DynArrayAlloc(set->entries, 100);
  set->code = IntArrayCreate(500, set->pool);
}

// Frees nothing; the next append creates new arrays.
void ClearParmsetStorage(Parmset* set) {
  set->entries = nullptr;
  set->code = nullptr;
}

void ClearParmset(Parmset* set) {
  EnsureParmsetArrays(set);
  set->entries->count = 0;
}

// The entry's code_offset must already refer to this set's code, so AppendParmsetCode comes first.
void AppendParmsetEntry(Parmset* set, const ParmsetEntry& entry) {
  EnsureParmsetArrays(set);
  DynArrayPush(set->entries, &entry);
}

// The block's own length word tells how many words to append. The returned offset is the word
// count before the append, and ParmsetEntryCode adds it to the array's current data pointer.
int32_t AppendParmsetCode(Parmset* set, const int64_t* block) {
  EnsureParmsetArrays(set);
  const int32_t offset = IntArrayCount(set->code);
  IntArrayAppendFrom(set->code, static_cast<int32_t>(block[kCodeLength]), block);
  return offset;
}

namespace {
// A code block that pushes one reference, with a subscript for a vector element.
void AppendReferenceEntry(Parmset* set, const char* label, void* object, int64_t type, int32_t k) {
  // The object's address is built into the code, so the object must stay where it is for as long
  // as the entry is evaluated.
  const int64_t pointer = static_cast<int64_t>(reinterpret_cast<intptr_t>(object));
  std::vector<int64_t> block = {0, 0, 0, 0, op::PushGlobal, pointer, type};
  if (k > 0) block.insert(block.end(), {op::PushIntegerConstant, k, op::VectorElement});
  // The return position is taken before the closing words are added: 7 without a subscript, 10
  // with one, for total lengths of 10 and 13.
  block[kCodeReturnPos] = static_cast<int64_t>(block.size());
  block.insert(block.end(), {op::End, kCodeStart, 3});  // the return, then the span of the reference
  block[kCodeLength] = static_cast<int64_t>(block.size());
  ParmsetEntry entry{};
  std::strncpy(entry.name, label, sizeof entry.name - 1);
  entry.kind = kParmFree;
  entry.code_offset = AppendParmsetCode(set, block.data());
  AppendParmsetEntry(set, entry);
}
}  // namespace

void AppendParmsetVariable(Parmset* set, const char* label, double* address) {
  // The reference bit is what lets FreeEntryArray accept the entry as a scalar with an address.
  AppendReferenceEntry(set, label, address, kTypeReal | et::kReferenceBit, 0);
}

// Elements count from 1. With k at 0 no subscript is generated and the entry stands for the whole
// vector.
void AppendParmsetVectorElement(Parmset* set, const char* label, ArrayDescriptor* vector, int32_t k) {
  AppendReferenceEntry(set, label, vector, TypeCompose(kTypeReal, kAggVector), k);
}

// For sets made by CreateParmset: the arrays go first, then the record. A null or temporary set is
// left alone.
void FreeParmset(Parmset* set) {
  if (set == nullptr || !PoolIsPermanent(set->pool)) return;
  ParmsetObjectFree(set);
  MemFreePerm(set);
}

void ConcatenateParmsets(Parmset* target, const Parmset* source) {
  if (source == nullptr || source->entries == nullptr) return;
  EnsureParmsetArrays(target);
  // Taken first: target and source may share nothing, but a set added to itself must not
  // read what it is appending.
  const int32_t count = ParmsetEntryCount(source);
  const int32_t words = IntArrayCount(source->code);
  const int32_t base = IntArrayCount(target->code);
  IntArrayExtend(target->code, words);
  // Both data pointers are read after the extension, which may have moved the array when target
  // and source are the same set.
  std::memmove(IntArrayData(target->code) + base, IntArrayData(source->code), static_cast<size_t>(words) * 8);
  for (int32_t i = 0; i < count; ++i) {
    ParmsetEntry entry = *ParmsetEntryAt(source, i);
    // Offsets shift by the words the target held before: with 20 words there, a source block at 10
    // is now at 30.
    entry.code_offset += base;
    DynArrayPush(target->entries, &entry);
  }
}

int32_t ParmsetEntryCount(const Parmset* set) { return set->entries ? DynArrayCount(set->entries) : 0; }
ParmsetEntry* ParmsetEntryAt(const Parmset* set, int32_t i) { return DynArrayAt<ParmsetEntry>(set->entries, i); }
int64_t* ParmsetEntryCode(const Parmset* set, int32_t i) {
  return IntArrayData(set->code) + ParmsetEntryAt(set, i)->code_offset;
}

Parmset* DefaultParmset() {
  if (g_default == nullptr) g_default = CreateParmset(kPoolPermanent);
  return g_default;
}

// First pass: sets n to the number of free parameters and m to the number of constraints. A set
// whose arrays were never made raises 902, while one that was merely emptied gives 0 for both.
int32_t CountParmsetParameters(Parmset* set, ParmsetExpansion* expansion) {
  set = SetOrDefault(set);
  if (set->entries == nullptr) RaiseError(902);
  *expansion = ParmsetExpansion{};
  expansion->set = set;
  expansion->entry_count = ParmsetEntryCount(set);
  int64_t n = 0, m = 0;
  for (int32_t e = 0; e < expansion->entry_count; ++e) {
    ParmsetEntry* entry = ParmsetEntryAt(set, e);
    if (entry->kind == kParmComputed) continue;
    // This is a range test, so it relies on the order of the kind constants; each such entry is
    // one constraint and its code is not run here.
    if (entry->kind >= kParmEqual && entry->kind <= kParmLessEqual) {
      entry->count = 1;
      ++m;
      continue;
    }
    const int type = RunExpression(ParmsetEntryCode(set, e));
    const EvalCell& cell = *EvalResultCell();
    if (ParmsetKindIsArrayConstraint(entry->kind)) {
      if (type <= 0 || !et::IsArray(type) || cell.p == nullptr) RaiseError(123, "REAL");
      entry->count = static_cast<int32_t>(StoredElements(static_cast<const ArrayDescriptor*>(cell.p)));
      m += entry->count;
    } else if (const ArrayDescriptor* a = FreeEntryArray(type, cell)) {
      entry->count = static_cast<int32_t>(CountArrayParameters(a));
      n += entry->count;
    } else {
      n += 1;
    }
  }
  if (n > INT32_MAX / 2 || m > INT32_MAX / 2) RaiseOutOfMemory(INT64_MAX);
  expansion->n = static_cast<int32_t>(n);
  expansion->m = static_cast<int32_t>(m);
  return expansion->n;
}

// Second pass, on an expansion filled by CountParmsetParameters. It runs the free entries' code
// again, so the entries must still yield as many elements as were counted.
void CollectParmsetParameters(ParmsetExpansion* expansion, double* start, char* labels) {
  Parmset* set = expansion->set;
  expansion->addresses = static_cast<double**>(MemAllocTemp(expansion->n > 0 ? expansion->n : 1, sizeof(double*)));
  const int32_t guards = CountGuards(set);
  expansion->guards =
      static_cast<ParmsetArrayGuard*>(MemAllocTemp(guards > 0 ? guards : 1, sizeof(ParmsetArrayGuard)));
  expansion->guard_count = 0;
  Collector c{expansion, start, labels};
  for (int32_t e = 0; e < expansion->entry_count; ++e) {
    const ParmsetEntry* entry = ParmsetEntryAt(set, e);
    if (entry->kind != kParmFree) continue;
    const int type = RunExpression(ParmsetEntryCode(set, e));
    const ArrayDescriptor* a = FreeEntryArray(type, *EvalResultCell());
    if (a == nullptr) {
      c.Add(static_cast<double*>(EvalResultCell()->p), entry->name);
    } else if (IsRealArrayOfArrays(a)) {
      c.Guard(a);
      const int64_t outer = StoredElements(a);
      for (int64_t k = 0; k < outer; ++k) c.Elements(InnerArray(a, k));
    } else {
      c.Elements(a);
    }
  }
  // Add stops when there are too many parameters; this catches too few, which would leave
  // addresses unset.
  if (c.i != expansion->n) MOLV_PROGRAM_BUG();
}

int32_t ExpandParmsetParameters(Parmset* set, ParmsetExpansion* expansion, double* start, char* labels) {
  CountParmsetParameters(set, expansion);
  CollectParmsetParameters(expansion, start, labels);
  return expansion->n;
}

void CheckParmsetArrays(const ParmsetExpansion* expansion) {
  for (int32_t g = 0; g < expansion->guard_count; ++g) {
    const ParmsetArrayGuard& guard = expansion->guards[g];
    const ArrayDescriptor* a = guard.array;
    // Redimensioning or reallocating an array would leave the stored addresses pointing at old
    // data, so it raises 912 with the array's name. Changed element values do not matter.
    if (a->data != guard.data || a->rows != guard.rows || a->columns != guard.columns) {
      char name[kParmsetLabelSize];
      ObjectGetName(a, name);
      RaiseError(912, name);
    }
  }
}

void SetParameterValues(const double* values, const ParmsetExpansion* expansion) {
  CheckParmsetArrays(expansion);
  // All free parameters are stored before a computed entry runs, so its code sees the complete new
  // point; computed entries then run in set order.
  for (int32_t i = 0; i < expansion->n; ++i) *expansion->addresses[i] = values[i];
  const Parmset* set = expansion->set;
  for (int32_t e = 0; e < expansion->entry_count; ++e)
    if (ParmsetEntryAt(set, e)->kind == kParmComputed) RunExpression(ParmsetEntryCode(set, e));
}

// Copies values as they stand: unlike the start table, a missing value is not turned into 0.
void GetParameterValues(double* values, const ParmsetExpansion* expansion) {
  CheckParmsetArrays(expansion);
  for (int32_t i = 0; i < expansion->n; ++i) values[i] = *expansion->addresses[i];
}

ArrayDescriptor* ParmsetPeek(Parmset* set) {
  ParmsetExpansion expansion;
  ExpandParmsetParameters(set, &expansion);
  ArrayDescriptor* vector = NewWorkArray(TypeCompose(kTypeReal, kAggVector));
  DimensionArray(vector, expansion.n, 1, nullptr);
  GetParameterValues(static_cast<double*>(vector->data), &expansion);
  return vector;
}

// Values follow the order of ParmsetPeek, as both use the same expansion; computed entries are
// also run again.
void ParmsetPoke(Parmset* set, const ArrayDescriptor* vector) {
  ParmsetExpansion expansion;
  ExpandParmsetParameters(set, &expansion);
  const auto* values = static_cast<const double*>(ArrayGetDataOfSize(vector, expansion.n, 1));
  SetParameterValues(values, &expansion);
}

namespace {

// PARMSET + PARMSET: a new temporary set, the left entries first.
void AddParmsets(int32_t, const int64_t*) {
  auto* left = static_cast<const Parmset*>(EvalCellAt(-1).p);
  auto* right = static_cast<const Parmset*>(EvalCellAt(0).p);
  Parmset* sum = CreateParmset(0);
  // Creates the arrays even when both operands are empty, so the sum can be expanded without error
  // 902.
  ClearParmset(sum);
  ConcatenateParmsets(sum, left);
  ConcatenateParmsets(sum, right);
  // Both operand pointers are already taken; after the pop, cell 0 is the former left operand and
  // receives the result.
  EvalPopCells(1);
  EvalCell& result = EvalCellAt(0);
  result.p = sum;
  result.type = kTypeParmset;
}

// PARMSET = PARMSET: the target emptied, then the source appended.
void AssignParmset(int32_t, const int64_t*) {
  auto* target = static_cast<Parmset*>(EvalCellAt(-1).p);
  auto* source = static_cast<const Parmset*>(EvalCellAt(0).p);
  if (target == nullptr) RaiseError(613);
  // Assigning a set to itself must skip the clearing, which would lose its entries. A null source
  // leaves the target empty.
  if (target != source) {
    ClearParmset(target);
    ConcatenateParmsets(target, source);
  }
  EvalPopCells(1);
  EvalCell& result = EvalCellAt(0);
  result.p = target;
  result.type = kTypeParmset;
}

}  // namespace

void InstallParmsetObjects() {
  static bool hooked = false;
  VarObjectOps ops{};
  ops.size = sizeof(Parmset);
  ops.init = ParmsetObjectInit;
  ops.free = ParmsetObjectFree;
  SetVarObjectOps(kTypeParmset, ops);
  RegisterEvalHandler(op::AddParmset, AddParmsets);
  RegisterEvalHandler(op::AssignParmset, AssignParmset);
  // The reset hook is added once however often this function runs; the type operations and
  // handlers are simply registered again.
  if (!hooked) AddInterpreterResetHook(ForgetDefaultParmset);
  hooked = true;
}
