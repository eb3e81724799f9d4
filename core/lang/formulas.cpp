/*
 * Keeps the compiled code of formula records, writes code for linear combinations of lagged
 * series, and expands object lists holding TO ranges. EquationToFormula hands an equation's terms
 * to FormulaBuildLinear, which refills the formula's word array through FormulaResetCode; readers
 * fetch it with FormulaGetCode, or with FormulaCodeOrNull when it may be absent. The list half is
 * a state machine over one shared parse state: ParseObjectItems starts it, offers each item until
 * it is used up, then checks how the list ended. ExpandObjectList picks the converters between
 * objects and numbers for it.
 */
#include "core/lang/formulas.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "core/workspace/arrays.h"
#include "core/base/dynarray.h"
#include "core/base/errors.h"
#include "core/lang/evaluator.h"
#include "core/lang/opcodes.h"
#include "core/base/missing.h"
#include "core/base/names.h"
#include "core/workspace/symbols.h"
#include "core/base/typecodes.h"

namespace {
constexpr int64_t kRealRef = 0x2002;  // a REAL variable or element taken by reference

void FormulaObjectInit(void* object, uint8_t pool) { FormulaInit(static_cast<FormulaRecord*>(object), pool); }
// Clearing the pointer makes a second call harmless and lets FormulaCodeOrNull see the formula as
// undefined.
void FormulaObjectFree(void* object) {
  auto* f = static_cast<FormulaRecord*>(object);
  if (f->code) DynArrayFree(f->code);
  f->code = nullptr;
}
// A null name becomes empty, and a long one is cut to the 32 characters that fit before the
// terminator.
void FormulaObjectName(void* object, const char* name) {
  auto* f = static_cast<FormulaRecord*>(object);
  std::snprintf(f->name, sizeof f->name, "%s", name ? name : "");
}

int64_t PointerWord(const void* p) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(p)); }
}  // namespace

// Overwrites the code pointer without freeing it, so the record must be fresh or already freed.
// The name is left as it was.
void FormulaInit(FormulaRecord* formula, PoolCode pool) {
  formula->dependent = nullptr;
  formula->code = nullptr;
  formula->variance = 0.0;
  formula->rebuilt = formula->identity = formula->fixed = 0;
  formula->pool = pool;
  SeriesInitRecord(&formula->residuals, kTypeReal);
}

// An empty array counts as no code, which is the state FormulaResetCode leaves until words are
// appended.
int64_t* FormulaCodeOrNull(FormulaRecord* formula) {
  if (!formula || !formula->code || IntArrayCount(formula->code) == 0) return nullptr;
  return IntArrayData(formula->code);
}

int64_t* FormulaGetCode(FormulaRecord* formula) {
  if (!formula) return nullptr;
  int64_t* code = FormulaCodeOrNull(formula);
  if (!code) RaiseError(903, formula->name);
  PrepareCodeBlock(code);
  return code;
}

void PrepareCodeBlockIfAny(int64_t* code) {
  if (code) PrepareCodeBlock(code);
}

// An existing array is emptied and reused. Only the first definition allocates, and there every
// permanent pool is reduced to kPoolPermanent.
void FormulaResetCode(FormulaRecord* formula) {
  if (formula->code)
    IntArrayClear(formula->code);
  else
    formula->code = IntArrayCreate(50, PoolIsPermanent(formula->pool) ? kPoolPermanent : formula->pool);
}

void FormulaSetCode(FormulaRecord* formula, int32_t n, const int64_t* words) {
  FormulaResetCode(formula);
  IntArrayAppendFrom(formula->code, n, words);
}

void FormulaResetResiduals(FormulaRecord* formula) { SeriesInitRecord(&formula->residuals, kTypeReal); }
void FormulaSetVariance(FormulaRecord* formula, double v) { formula->variance = v; }
double FormulaGetVariance(const FormulaRecord* formula) { return formula->variance; }

// Writes postfix code: five header words, the terms, End, then a pair for each pushed address. One
// constant term with an unlagged series takes 5 + 3 + 7 words, so End falls at 15; the series push
// at 8 adds the pair 8, 3 and the length becomes 18.
void FormulaBuildLinear(FormulaRecord* formula, int32_t n, const EquationTerm* terms, const double* coefficients,
                        const char* base_name, ArrayDescriptor* vector) {
  FormulaResetCode(formula);
  formula->rebuilt = 0;
  DynArray* code = formula->code;
  std::vector<int64_t> refs;
  IntArrayAppendList(code, {0, 0, 0, 0, op::NoPrologue});
  // The vector gets its n elements first, because the loop stores each coefficient into it.
  if (vector) DimensionArray(vector, n, 1, nullptr);
  for (int32_t i = 0; i < n; ++i) {
    const double c = coefficients ? coefficients[i] : 0.0;
    const int32_t at = IntArrayCount(code);
    if (vector) {
      IntArrayAppendList(code, {op::PushGlobal, PointerWord(vector), TypeCompose(kTypeReal, kAggVector),
                                op::PushIntegerConstant, i + 1, op::VectorElement, op::FetchReal});
      refs.insert(refs.end(), {at, 3});
      *static_cast<double*>(GetVectorElement(vector, i + 1)) = c;
    } else if (base_name) {
      char plain[17];
      NameWithNumber(plain, base_name, i + 1);
      for (char* p = plain; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
      auto* variable = static_cast<double*>(FindOrCreateVariable(plain, kTypeReal));
      *variable = c;
      IntArrayAppendList(code, {op::PushGlobal, PointerWord(variable), kRealRef, op::FetchReal});
      refs.insert(refs.end(), {at, 3});
    } else {
      // The constant travels as the raw bits of the double; a numeric cast would turn 0.5 into 0.
      int64_t w;
      std::memcpy(&w, &c, sizeof w);
      IntArrayAppendList(code, {op::PushRealConstant, w, 0});
    }
    SeriesRecord* s = terms[i].series;
    // Number 0 adds no series factor, so the term stays its bare coefficient.
    const int32_t number = s ? SeriesGetNumber(s) : kSeriesNumberNone;
    if (number < 0) RaiseError(904, number);
    if (number != 0) {
      const int32_t series_at = IntArrayCount(code);
      IntArrayAppendList(code, {op::PushGlobal, PointerWord(s), 0x42});
      if (terms[i].lag != 0)
        IntArrayAppendList(code, {op::PushIntegerConstant, terms[i].lag, op::LagToEntry});
      else
        IntArrayAppend(code, op::PushCurrentEntry);
      IntArrayAppendList(code, {op::SeriesElement, op::FetchReal, op::MulReal});
      refs.insert(refs.end(), {series_at, 3});
    }
    // From the second term on, each product is added to the running sum, so the stack never holds
    // more than that sum and the current term.
    if (i > 0) IntArrayAppend(code, op::AddReal);
  }
  // Taken before End is appended, so the stored position is that of End itself.
  IntArrayAt(code, kCodeReturnPos) = IntArrayCount(code);
  IntArrayAppend(code, op::End);
  for (int64_t r : refs) IntArrayAppend(code, r);
  // The length is read last because it also covers the address pairs behind End.
  IntArrayAt(code, kCodeLength) = IntArrayCount(code);
  IntArrayAt(code, kCodeEntryFlag) = 1;
}

FormulaRecord* EquationToFormula(EquationRecord* eq) {
  if (!eq || !eq->formula) return nullptr;
  FormulaBuildLinear(eq->formula, eq->count, eq->terms, EquationCoefficients(eq), nullptr, nullptr);
  eq->formula->dependent = eq->dependent;
  return eq->formula;
}

// ---- Object lists ----------------------------------------------------------------------
namespace {
// kStart accepts only an item, kAfterItem an item or TO, and kAfterTo only the end of a range. In
// kExpanding the same end item is offered again for each number.
enum class ListState { kStart, kAfterItem, kAfterTo, kExpanding };
struct ListParse {
  std::vector<int64_t> list;
  ListState state = ListState::kStart;
  int64_t last = 0;  // wide: a range may end at the largest INTEGER
  int64_t end = 0;
};
// A range is stored whole: one of more items than any list could hold is out of memory.
constexpr int64_t kMostListItems = INT32_MAX / int64_t(sizeof(int64_t));
// One state serves all callers, so a converter must not start another list while one is being
// parsed.
ListParse g_list;

// Only nulls made by converting a number inside a range are dropped; a zero written as an item
// stays.
void ListAdd(int64_t item, bool converted, bool keep_nulls) {
  if (converted && item == 0 && !keep_nulls) return;
  g_list.list.push_back(item);
}
}  // namespace

void ListParseBegin() { g_list = ListParse{}; }

// For 3 TO 6, item 3 is stored, TO is noted, and 6 sets the end and returns true. Four more calls
// with 6 store 4, 5 and 6, then step to 7, which is past the end, and return false.
bool ListParseItem(int64_t item, ListToNumber to_number, ListFromNumber from_number, bool keep_nulls) {
  int32_t c;
  // Without a converter the item is its own number and TO is kListTo; with one, item -1 also means
  // TO.
  if (!to_number)
    c = static_cast<int32_t>(item);
  else if (item == -1)
    c = kListTo;
  else
    c = to_number(item);
  switch (g_list.state) {
    case ListState::kStart:
      if (c == kListTo) RaiseError(508);
      g_list.last = c;
      g_list.state = ListState::kAfterItem;
      ListAdd(item, false, keep_nulls);
      return false;
    case ListState::kAfterItem:
      if (c == kListTo) {
        g_list.state = ListState::kAfterTo;
        return false;
      }
      g_list.last = c;
      ListAdd(item, false, keep_nulls);
      return false;
    case ListState::kAfterTo:
      if (c == kListTo || c == kListNoObject) RaiseError(508);
      // Equal ends are allowed: 5 TO 5 keeps the 5 already stored and adds nothing.
      if (c < g_list.last) RaiseError(509, static_cast<int32_t>(g_list.last), c);
      if (c - g_list.last + static_cast<int64_t>(g_list.list.size()) > kMostListItems)
        RaiseOutOfMemory((c - g_list.last) * int64_t(sizeof(int64_t)));
      g_list.end = c;
      g_list.state = ListState::kExpanding;
      return true;
    case ListState::kExpanding:
      ++g_list.last;
      if (g_list.last > g_list.end) {
        // Back to kStart rather than kAfterItem, so a second TO directly after a range raises 508.
        g_list.state = ListState::kStart;
        return false;
      }
      if (from_number)
        ListAdd(from_number(static_cast<int32_t>(g_list.last)), true, keep_nulls);
      else
        ListAdd(g_list.last, false, keep_nulls);
      return true;
  }
  return false;
}

const std::vector<int64_t>& ListParseData() { return g_list.list; }
int32_t ListParseCount() { return static_cast<int32_t>(g_list.list.size()); }

std::vector<int64_t> ParseObjectItems(const int64_t* items, int32_t count, ListToNumber to_number,
                                      ListFromNumber from_number, bool keep_nulls) {
  // Also clears whatever an earlier parse left behind when an error cut it short.
  ListParseBegin();
  for (int32_t i = 0; i < count; ++i)
    while (ListParseItem(items[i], to_number, from_number, keep_nulls)) {
    }
  if (g_list.state == ListState::kAfterTo) RaiseError(508);
  return g_list.list;
}

namespace {
int32_t EquationToNumber(int64_t item) {
  auto* eq = reinterpret_cast<EquationRecord*>(static_cast<intptr_t>(item));
  if (!eq) return kListNoObject;
  if (eq == EquationRangeMarker()) return kListTo;
  return EquationGetNumber(eq);
}
int64_t EquationFromNumber(int32_t n) { return PointerWord(EquationByNumber(n)); }
int32_t SeriesToNumber(int64_t item) {
  auto* s = reinterpret_cast<SeriesRecord*>(static_cast<intptr_t>(item));
  if (!s) return kListNoObject;
  if (IsSeriesRangeMarker(s)) return kListTo;
  return SeriesGetNumber(s);
}
// Numbers inside a range that name no series of the table are skipped.
int64_t RealSeriesFromNumber(int32_t n) {
  return n >= 0 && n < SeriesCount() ? PointerWord(SeriesByNumber(n)) : 0;
}
// Complex numbers run from 1 to the count inclusive, while real ones run from 0 to the count less
// one.
int64_t ComplexSeriesFromNumber(int32_t n) {
  return n >= 1 && n <= ComplexSeriesCount() ? PointerWord(ComplexSeriesByNumber(n)) : 0;
}
}  // namespace

bool ListTypeHasRanges(uint16_t type) {
  type &= kTypeMask;
  return type == kTypeInteger || type == kTypeEquation || type == TypeCompose(kTypeReal, kAggSeries) ||
         type == TypeCompose(kTypeComplex, kAggSeries);
}

// Types without a case get no converters, so their items are handled as plain integers.
std::vector<int64_t> ExpandObjectList(uint16_t type, const int64_t* items, int32_t count, bool keep_nulls) {
  switch (type & kTypeMask) {
    case kTypeEquation: return ParseObjectItems(items, count, EquationToNumber, EquationFromNumber, keep_nulls);
    case 0x42: return ParseObjectItems(items, count, SeriesToNumber, RealSeriesFromNumber, keep_nulls);
    case 0x43: return ParseObjectItems(items, count, SeriesToNumber, ComplexSeriesFromNumber, keep_nulls);
    default: return ParseObjectItems(items, count, nullptr, nullptr, keep_nulls);
  }
}

std::vector<SeriesRecord*> ParseSeriesList(const int64_t* items, int32_t count, bool complex) {
  const TypeCode type = TypeCompose(complex ? kTypeComplex : kTypeReal, kAggSeries);
  std::vector<SeriesRecord*> list;
  for (const int64_t item : ExpandObjectList(type, items, count, false))
    list.push_back(reinterpret_cast<SeriesRecord*>(static_cast<intptr_t>(item)));
  return list;
}

// May be called repeatedly; the flag lets only the first call register the operations.
void InstallFormulaObjects() {
  static bool installed = false;
  if (installed) return;
  VarObjectOps ops{};
  ops.size = sizeof(FormulaRecord);
  ops.init = FormulaObjectInit;
  ops.free = FormulaObjectFree;
  ops.setName = FormulaObjectName;
  SetVarObjectOps(kFrmlObjectKey, ops);
  installed = true;
}
