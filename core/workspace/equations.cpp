/*
 * Keeps equation records in a numbered registry, edits them, searches their term lists and builds
 * equations by summing terms. A record pairs its terms with a coefficient vector, its own or one
 * shared from elsewhere, and EquationCoefficients picks the one in use. EquationRegistryInit must
 * run before anything is registered, and looking up a number past the end creates the equations up
 * to it. For a combination, LinCombBegin or LinCombBeginFrom comes first, the LinCombAdd functions
 * sum into one global accumulator, and LinCombBuildEquation writes the result into a record.
 */
#include "core/workspace/equations.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/workspace/ranges.h"
#include "core/base/resethooks.h"
#include "core/workspace/symbols.h"
#include "core/base/typecodes.h"

namespace {
// The registry lives outside the pools: a reset forgets the equations it lists.
std::vector<EquationRecord*> g_registry;
// Tells a registry that was never set up from one that is merely empty; registering raises 501
// while this is false.
bool g_registry_made = false;
// One cursor for the whole program, so a walk started inside another walk restarts the outer one.
size_t g_iter = 0;

// The series may be null: such an item takes part in the sums but is dropped when the equation is
// built.
struct LinCombItem {
  double coefficient;
  SeriesRecord* series;
  int32_t lag;
};
struct LinCombState {
  std::vector<LinCombItem> items;
  SeriesRecord* dependent = nullptr;
  double variance = 0.0;
};
LinCombState g_lincomb;

// Known by its address alone; it is never put in the registry and has no number of its own.
EquationRecord g_range_marker{};

// The null test comes first so that an empty item can never pass for the constant.
bool IsConstant(const SeriesRecord* s) { return s != nullptr && s == ConstantSeries(); }
bool IsMvgAvge(const SeriesRecord* s) { return SeriesGetNumber(s) == kSeriesNumberMvgAvge; }

// Only permanent arrays are freed one by one; for other pools the pointers are just dropped.
// Count, capacity and shared stay as they were, so a caller that goes on using the record must set
// them, as EquationResize does.
void FreeArrays(EquationRecord* eq) {
  // Arrays of permanent and sub-allocated records are permanent blocks of their own.
  if (PoolIsPermanent(eq->pool)) {
    if (eq->terms) MemFreePerm(eq->terms);
    if (eq->own) MemFreePerm(eq->own);
  }
  eq->terms = nullptr;
  eq->own = nullptr;
}

// These four adapt the typed functions to the untyped object pointers that VarObjectOps works
// with.
void EquationObjectInit(void* object, uint8_t pool) { EquationInit(static_cast<EquationRecord*>(object), pool); }
void EquationObjectFree(void* object) { FreeArrays(static_cast<EquationRecord*>(object)); }
void EquationObjectName(void* object, const char* name) { EquationSetName(static_cast<EquationRecord*>(object), name); }
void EquationObjectRegister(void* object) { EquationRegister(static_cast<EquationRecord*>(object)); }
}  // namespace

// ---- Registry ---------------------------------------------------------------------
void EquationRegistryReset() {
  // The records themselves are not freed here, only forgotten. Until EquationRegistryInit runs
  // again, registering or looking up an equation raises 501.
  g_registry.clear();
  g_registry_made = false;
  g_lincomb = LinCombState{};
}

void EquationRegistryInit() {
  g_registry.clear();
  g_registry.reserve(100);
  g_registry_made = true;
}

// Registering twice is harmless: the number already held is returned. A new record's number is the
// size after the push, so equation n always sits at index n - 1; with 4 equations listed, the next
// gets number 5 at index 4.
int32_t EquationRegister(EquationRecord* eq) {
  if (eq->registered) return eq->number;
  if (!g_registry_made) RaiseError(501);
  g_registry.push_back(eq);
  eq->registered = 1;
  eq->number = static_cast<int32_t>(g_registry.size());
  return eq->number;
}

// The record's own marks are cleared first, whatever the registry holds. The slot is then changed
// only if it really contains this record, since a number kept from before a reset may now belong
// to another equation. With three equations, taking out number 3 shrinks the list to two, while
// taking out number 2 puts a fresh "No Label(2)" at index 1.
void EquationUnregister(EquationRecord* eq) {
  if (eq == nullptr || !eq->registered) return;
  const int32_t n = eq->number;
  eq->registered = 0;
  eq->number = 0;
  if (n < 1 || n > static_cast<int32_t>(g_registry.size()) || g_registry[static_cast<size_t>(n - 1)] != eq) return;
  if (n == static_cast<int32_t>(g_registry.size())) {
    g_registry.pop_back();
    return;
  }
  auto* fresh = static_cast<EquationRecord*>(MemAllocPerm(1, sizeof(EquationRecord)));
  std::memset(fresh, 0, sizeof(EquationRecord));
  EquationInit(fresh, kPoolPermanent);
  // Set by hand because EquationRegister would append the record at the end under a new number
  // instead of filling slot n.
  fresh->registered = 1;
  fresh->number = n;
  std::snprintf(fresh->name, sizeof fresh->name, "No Label(%d)", n);
  g_registry[static_cast<size_t>(n - 1)] = fresh;
}

// Each pass registers one equation, so with 3 listed and n = 5 it makes numbers 4 and 5. An n at
// or below the present count changes nothing.
void EnsureEquationCount(int32_t n) {
  if (!g_registry_made) RaiseError(501);
  while (static_cast<int32_t>(g_registry.size()) < n) {
    auto* eq = static_cast<EquationRecord*>(MemAllocPerm(1, sizeof(EquationRecord)));
    std::memset(eq, 0, sizeof(EquationRecord));
    EquationInit(eq, kPoolPermanent);
    const int32_t number = EquationRegister(eq);
    std::snprintf(eq->name, sizeof eq->name, "No Label(%d)", number);
  }
}

int32_t EquationCount() { return static_cast<int32_t>(g_registry.size()); }

EquationRecord* EquationRangeMarker() { return &g_range_marker; }

EquationRecord* EquationByNumber(int32_t n) {
  // Tested before the sign, because the marker's number is itself negative and would otherwise
  // raise 801.
  if (n == kSeriesNumberTo) return &g_range_marker;
  if (n < 0) RaiseError(801, n);
  if (n == 0) return nullptr;
  // A lookup can therefore grow the registry: asking for 5 when 2 exist creates 3, 4 and 5.
  EnsureEquationCount(n);
  return g_registry[static_cast<size_t>(n - 1)];
}

// The size is read again on each step, so equations registered during a walk are visited too; null
// ends it.
void EquationIterBegin() { g_iter = 0; }
EquationRecord* EquationIterNext() { return g_iter < g_registry.size() ? g_registry[g_iter++] : nullptr; }

// Must run while the storage is still readable, since the values are copied out of it. Only the
// start of a shared vector is compared with the half-open interval, so a vector beginning exactly
// at end is left alone.
void EquationsKeepCopiesOf(const void* begin, const void* end) {
  const auto* b = static_cast<const std::byte*>(begin);
  const auto* e = static_cast<const std::byte*>(end);
  for (EquationRecord* eq : g_registry) {
    const auto* at = reinterpret_cast<const std::byte*>(eq ? eq->shared : nullptr);
    if (at == nullptr || at < b || at >= e) continue;
    // An equation never defined has count -1; it copies nothing but still stops sharing.
    const int32_t n = eq->count > 0 ? eq->count : 0;
    if (eq->own == nullptr || eq->capacity < n) {
      // Borrowed arrays belong to someone else and pool arrays go with their pool, so only a
      // permanent array of the record's own is freed before it is replaced.
      if (eq->own && !eq->borrowed && PoolIsPermanent(eq->pool)) MemFreePerm(eq->own);
      // The capacity stays that of the terms: a resize past it takes new arrays.
      eq->own = static_cast<double*>(MemAllocByPool(n > 0 ? n : 1, sizeof(double), eq->pool));
    }
    if (n > 0) std::memmove(eq->own, eq->shared, sizeof(double) * static_cast<size_t>(n));
    eq->shared = nullptr;
  }
}

// ---- Record -------------------------------------------------------------------------
void EquationInit(EquationRecord* eq, PoolCode pool) {
  // Overwrites the pointers without freeing what they held, so it is meant for new memory or a
  // record whose arrays are already gone. The name is not touched; callers zero the record or
  // write the name themselves.
  eq->dependent = nullptr;
  eq->terms = nullptr;
  eq->own = nullptr;
  eq->shared = nullptr;
  eq->formula = nullptr;
  // Not the same as 0, which is a defined equation without terms and passes EquationCheckDefined.
  eq->count = -1;
  eq->capacity = 0;
  eq->identity = eq->borrowed = eq->registered = 0;
  eq->number = 0;
  eq->pool = pool;
  eq->variance = 0.0;
  SeriesInitRecord(&eq->residuals, kTypeReal);
}

EquationRecord* EquationCreateTemp() {
  auto* eq = static_cast<EquationRecord*>(MemAllocTemp(1, sizeof(EquationRecord)));
  std::memset(eq, 0, sizeof(EquationRecord));
  // The level is stored as the record's pool, and EquationResize later takes the arrays from that
  // pool.
  EquationInit(eq, static_cast<PoolCode>(MemCurrentLevel()));
  return eq;
}

// Asking for the number registers the equation if it has none yet. Null gives 0, which
// EquationByNumber turns back into null.
int32_t EquationGetNumber(EquationRecord* eq) { return eq ? EquationRegister(eq) : 0; }
SeriesRecord* EquationGetDependent(const EquationRecord* eq) { return eq ? eq->dependent : nullptr; }
void EquationSetDependent(EquationRecord* eq, SeriesRecord* dependent) { eq->dependent = dependent; }
// Longer names are cut to the 32 characters that fit before the terminator, and null becomes an
// empty name.
void EquationSetName(EquationRecord* eq, const char* name) {
  std::snprintf(eq->name, sizeof eq->name, "%s", name ? name : "");
}
const char* EquationGetName(const EquationRecord* eq) { return eq ? eq->name : ""; }
// Compares the nine characters of the generated prefix, so a chosen name that begins the same way
// counts as not given.
bool EquationHasGivenName(const EquationRecord* eq) { return std::strncmp(EquationGetName(eq), "No Label(", 9) != 0; }
// A shared vector takes precedence over the own one. The result is null when the record has
// neither, so callers must test it or know that coefficients exist.
double* EquationCoefficients(EquationRecord* eq) { return eq->shared ? eq->shared : eq->own; }
// The caller provides room for count values; an equation without a vector yields missing values.
void EquationGetCoefficients(EquationRecord* eq, double* out) {
  const double* c = EquationCoefficients(eq);
  for (int32_t i = 0; i < eq->count; ++i) out[i] = c ? c[i] : MissingValue;
}
void EquationSetVariance(EquationRecord* eq, double v) { eq->variance = v; }
double EquationGetVariance(const EquationRecord* eq) { return eq->variance; }
void EquationSetIdentity(EquationRecord* eq, bool identity) { eq->identity = identity ? 1 : 0; }
bool EquationIsIdentity(const EquationRecord* eq) { return eq != nullptr && eq->identity != 0; }

void EquationResize(EquationRecord* eq, int32_t n) {
  eq->count = n;
  // When the arrays are large enough, old terms, coefficients and a shared vector all stay in
  // place, so callers must overwrite them. With n = 0 on a new record the arrays remain null. A
  // negative n marks the equation undefined but keeps its arrays.
  if (n < 0 || eq->capacity >= n) return;
  // Arrays on loan are let go, not freed, and the record owns its arrays from here on.
  if (eq->borrowed) {
    ReportWarning(809, eq->number);
    eq->borrowed = 0;
    eq->terms = nullptr;
    eq->own = nullptr;
  } else {
    FreeArrays(eq);
  }
  // Ten spare places let an equation grow a little without new arrays: n = 3 gives room for 13
  // terms.
  const int32_t capacity = n + 10;
  eq->terms = static_cast<EquationTerm*>(MemAllocByPool(capacity, sizeof(EquationTerm), eq->pool));
  eq->own = static_cast<double*>(MemAllocByPool(capacity, sizeof(double), eq->pool));
  std::memset(eq->terms, 0, sizeof(EquationTerm) * static_cast<size_t>(capacity));
  eq->capacity = capacity;
  // The shared vector was sized for the old terms and may be too short for the new count.
  eq->shared = nullptr;
  // Missing until set, so using the equation before it has coefficients raises 804 in
  // EquationCheckDefined.
  for (int32_t i = 0; i < capacity; ++i) eq->own[i] = MissingValue;
}

// The inputs must not be this equation's own arrays when n exceeds its capacity, because the
// resize lets those go before they are read. Null coefficients leave every term with a missing
// value.
void EquationSetTerms(EquationRecord* eq, int32_t n, const EquationTerm* terms, const double* coefficients) {
  EquationResize(eq, n);
  // A definition owns its coefficients: a vector the equation was showing
  // (ASSOCIATE(PERMANENT)) is the user's and may be shorter.
  eq->shared = nullptr;
  double* c = EquationCoefficients(eq);
  for (int32_t i = 0; i < n; ++i) {
    eq->terms[i] = terms[i];
    c[i] = coefficients ? coefficients[i] : MissingValue;
  }
}

void EquationCheckDefined(EquationRecord* eq, bool need_coefficients) {
  if (eq == nullptr) RaiseError(803, "0");  // equation number 0: none
  if (eq->count == -1) RaiseError(803, eq->name);
  // An equation with no terms needs no coefficients, so a null vector is accepted for it.
  if (need_coefficients && eq->count > 0) {
    const double* c = EquationCoefficients(eq);
    if (!c) RaiseError(804, eq->name);
    for (int32_t i = 0; i < eq->count; ++i)
      if (!IsValidValue(c[i])) RaiseError(804, eq->name);
  }
}

void EquationCopy(EquationRecord* target, EquationRecord* source) {
  // Without this test a self copy would take from the record the ownership of its own residual
  // storage.
  if (target == source) return;
  // An undefined source, with count -1, makes the target undefined as well.
  EquationResize(target, source->count);
  const double* from = EquationCoefficients(source);
  double* to = EquationCoefficients(target);
  for (int32_t i = 0; i < source->count; ++i) {
    target->terms[i] = source->terms[i];
    to[i] = from ? from[i] : MissingValue;
  }
  target->formula = source->formula;
  target->dependent = source->dependent;
  // Copies the series record, not the values, so the source's storage has to outlive the target's
  // use of it.
  target->residuals = source->residuals;
  // The copy shows the same residual values; it does not own them.
  target->residuals.ownsStorage = 0;
  target->identity = source->identity;
  target->variance = source->variance;
  // Number, registration and pool are left out on purpose of the copy: they describe the target's
  // place and memory, not its content.
  std::memcpy(target->name, source->name, sizeof target->name);
}

// Terms are matched on series and lag, and a target term without a match keeps its coefficient. If
// the source has X{1} = 0.4 and X{2} = 0.7, a target with X{2} and Y gets 0.7 for the first and no
// change for the second.
void EquationCopyMatchingCoefficients(EquationRecord* target, EquationRecord* source) {
  EquationCheckDefined(source, true);
  const double* from = EquationCoefficients(source);
  double* to = EquationCoefficients(target);
  if (!to) return;
  for (int32_t i = 0; i < target->count; ++i) {
    const int32_t k = FindTermPair(source->terms, source->count, target->terms[i].series, target->terms[i].lag);
    if (k > 0) to[i] = from[k - 1];
  }
}

void EquationStoreResiduals(EquationRecord* eq, const EntryValues* values, EntryRange* range) {
  if (!values) {
    SeriesInitRecord(&eq->residuals, kTypeReal);
    return;
  }
  // Cleared first so that entries from an earlier, wider range do not remain beside the new ones.
  if (SeriesHasStorage(&eq->residuals)) SeriesClear(&eq->residuals);
  SeriesStoreRange(&eq->residuals, range, *values);
}

void EquationSetResiduals(EquationRecord* eq, SeriesRecord* series) {
  EntryRange range;
  SeriesValidRange(series, &range);
  // The old residuals go even when the series has no valid value, leaving them empty. The series
  // must not be this equation's own residuals, since its values are read after this point.
  if (SeriesHasStorage(&eq->residuals)) SeriesClear(&eq->residuals);
  if (range.first == kRangeEmpty || range.last < range.first) return;
  EntryValues values = AllocEntryValues(range.first, range.last);
  for (int64_t t = range.first; t <= range.last; ++t) values[t] = SeriesValueAt(series, t);
  SeriesStoreRange(&eq->residuals, &range, values);
}

bool EquationGetResidualRange(EquationRecord* eq, EntryRange* out) {
  if (!SeriesHasStorage(&eq->residuals)) return false;
  RangeInitUnset(out);
  SeriesGetDefinedRange(&eq->residuals, &out->first, &out->last);
  // Marks the ends as settled, so TrimRangeToSeries will not fill them from defaults.
  out->defaultsPending = false;
  return out->first > 0;
}

// ---- Term lists ---------------------------------------------------------------------
namespace {
// Runs over the terms twice, first to size the arrays and then to fill them. For dependent
// variable Y and terms Y{2}, X, Y{1}, matching on Y gives count 2, lags 1 and 2, and largest 2.
// The values array is only allocated here, not filled.
void CollectLags(EquationRecord* eq, bool (*match)(EquationRecord*, const EquationTerm&), LagList* list) {
  list->count = 0;
  list->largest = 0;
  for (int32_t i = 0; i < std::max(eq->count, 0); ++i)
    if (match(eq, eq->terms[i])) ++list->count;
  list->lags = static_cast<int32_t*>(MemAllocTemp(std::max(list->count, 1), sizeof(int32_t)));
  list->values = static_cast<double*>(MemAllocTemp(std::max(list->count, 1), sizeof(double)));
  int32_t k = 0;
  for (int32_t i = 0; i < std::max(eq->count, 0); ++i)
    if (match(eq, eq->terms[i])) list->lags[k++] = eq->terms[i].lag;
  std::sort(list->lags, list->lags + list->count);
  if (list->count > 0) list->largest = list->lags[list->count - 1];
}
// The null test matters for an equation without a dependent variable, where an empty term would
// otherwise match.
bool IsArTerm(EquationRecord* eq, const EquationTerm& t) { return t.series != nullptr && t.series == eq->dependent; }
bool IsMaTerm(EquationRecord*, const EquationTerm& t) { return IsMvgAvge(t.series); }
}  // namespace

void EquationGetArmaLags(EquationRecord* eq, LagList* ar, LagList* ma) {
  CollectLags(eq, IsArTerm, ar);
  CollectLags(eq, IsMaTerm, ma);
}

void EquationGetArmaLagLists(EquationRecord* eq, int32_t* ar_count, int32_t* ma_count, int32_t* ar, int32_t* ma) {
  LagList a, m;
  EquationGetArmaLags(eq, &a, &m);
  *ar_count = a.count;
  *ma_count = m.count;
  // Either array may be null, so a caller can ask for the counts first, size its arrays and call
  // again.
  if (ar) std::copy(a.lags, a.lags + a.count, ar);
  if (ma) std::copy(m.lags, m.lags + m.count, ma);
}

// The first list is copied as it stands, duplicates included. Items are checked against the
// growing result, so one repeated among the items is added once: X{1} merged with X{1}, Y, Y gives
// two terms.
EquationTerm* MergeTermLists(int32_t* out_length, const EquationTerm* list, int32_t length, const EquationTerm* items,
                             int32_t count) {
  auto* out = static_cast<EquationTerm*>(MemAllocTemp(std::max(length + count, 1), sizeof(EquationTerm)));
  int32_t n = 0;
  for (int32_t i = 0; i < length; ++i) out[n++] = list[i];
  for (int32_t i = 0; i < count; ++i)
    if (FindTermPair(out, n, items[i].series, items[i].lag) == 0) out[n++] = items[i];
  *out_length = n;
  return out;
}

// Series are compared by address, and the first match wins. Counting from 1 leaves 0 free to mean
// absent, so callers subtract 1 before indexing.
int32_t FindTermPair(const EquationTerm* list, int32_t length, const SeriesRecord* series, int32_t lag) {
  for (int32_t i = 0; i < length; ++i)
    if (list[i].series == series && list[i].lag == lag) return i + 1;
  return 0;
}

// The list has room for all terms, and the lags keep the order of the terms; they are not sorted
// as in CollectLags.
int32_t LagsOfSeries(const EquationTerm* terms, int32_t count, const SeriesRecord* series, int32_t** out) {
  *out = static_cast<int32_t*>(MemAllocTemp(std::max(count, 1), sizeof(int32_t)));
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i)
    if (terms[i].series == series) (*out)[n++] = terms[i].lag;
  return n;
}

int32_t SelectTermIndices(const EquationTerm* items, int32_t count, const EquationTerm* list, int32_t length,
                          int32_t* out, bool not_in_list) {
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) {
    const bool in = FindTermPair(list, length, items[i].series, items[i].lag) != 0;
    // One comparison serves both modes. For items A, B, C and a list holding B, the result is 2
    // when not_in_list is false, and 1 and 3 when it is true.
    if (in != not_in_list) out[n++] = i + 1;
  }
  return n;
}

// ---- Linear combinations ---------------------------------------------------------
void LinCombBegin() {
  g_lincomb.items.clear();
  g_lincomb.dependent = nullptr;
  g_lincomb.variance = 0.0;
}

void LinCombBeginFrom(EquationRecord* eq) {
  LinCombBegin();
  if (!eq) return;
  const double* c = EquationCoefficients(eq);
  // Items are appended directly rather than through LinCombAddTerm, so the equation's order and
  // any repeated terms are kept.
  for (int32_t i = 0; i < std::max(eq->count, 0); ++i)
    g_lincomb.items.push_back({c ? c[i] : MissingValue, eq->terms[i].series, eq->terms[i].lag});
  g_lincomb.dependent = eq->dependent;
  g_lincomb.variance = eq->variance;
}

// A term whose sum reaches zero stays in the accumulator and in the built equation.
void LinCombAddTerm(SeriesRecord* series, int32_t lag, double coefficient) {
  for (LinCombItem& item : g_lincomb.items) {
    // A lag does not change the constant, so it merges at any lag: 2.0 at lag 0 plus 0.5 at lag 1
    // becomes 2.5 at lag 0.
    if (item.series == series && (item.lag == lag || IsConstant(series))) {
      item.coefficient += coefficient;
      return;
    }
  }
  g_lincomb.items.push_back({coefficient, series, lag});
}

// An equation with terms must have coefficients, as c is read without a null test.
void LinCombAddEquation(EquationRecord* eq, double x) {
  const double* c = EquationCoefficients(eq);
  for (int32_t i = 0; i < std::max(eq->count, 0); ++i) LinCombAddTerm(eq->terms[i].series, eq->terms[i].lag, x * c[i]);
  // Only an equation added unscaled can lend its dependent variable and variance, and only if none
  // is set yet; the first such equation wins.
  if (x == 1.0 && g_lincomb.dependent == nullptr) {
    g_lincomb.dependent = eq->dependent;
    g_lincomb.variance = eq->variance;
  }
}

// With k = 1 a term X{2} is added as X{3}. The accumulator's dependent variable and variance are
// left alone.
void LinCombAddShifted(EquationRecord* eq, int32_t k) {
  const double* c = EquationCoefficients(eq);
  for (int32_t i = 0; i < std::max(eq->count, 0); ++i) LinCombAddTerm(eq->terms[i].series, eq->terms[i].lag + k, c[i]);
}

// Adds a lag polynomial times x on one series. With base_lag 1, x 0.5, lags 1 and 2, coefficients
// 0.6 and 0.2 and negate set, it adds -0.3 at lag 2 and -0.1 at lag 3.
void LinCombAddScaledLags(SeriesRecord* series, int32_t base_lag, double x, const int32_t* lags,
                          const double* coefficients, int32_t count, bool negate) {
  for (int32_t i = 0; i < count; ++i)
    LinCombAddTerm(series, base_lag + lags[i], (negate ? -x : x) * coefficients[i]);
}

void LinCombSetDependent(SeriesRecord* dependent, double variance) {
  g_lincomb.dependent = dependent;
  g_lincomb.variance = variance;
}

int32_t LinCombCount() { return static_cast<int32_t>(g_lincomb.items.size()); }
// The caller provides LinCombCount() places. Empty items are included, so this can be longer than
// the built equation.
void LinCombGetTerms(EquationTerm* out) {
  for (size_t i = 0; i < g_lincomb.items.size(); ++i) out[i] = {g_lincomb.items[i].series, g_lincomb.items[i].lag};
}

EquationRecord* LinCombBuildEquation(EquationRecord* eq, bool reorder) {
  std::vector<LinCombItem>& items = g_lincomb.items;
  const size_t n = items.size();
  if (reorder) {
    for (size_t i = 0; i < n; ++i) {
      for (size_t j = i + 1; j < n; ++j) {
        // These refer to the slots, not to copies, so after a swap the next comparison sees the
        // item now in slot i.
        const LinCombItem& cur = items[i];
        const LinCombItem& later = items[j];
        if (!later.series || IsConstant(cur.series)) continue;
        // Fills slot i by swapping better candidates forward, and both tests must hold. For X{1},
        // Y, X, Constant: X goes ahead of X{1}, then the constant takes slot 0, giving Constant,
        // Y, X{1}, X; slot 1 keeps Y, and the last two swap to end as Constant, Y, X, X{1}.
        const bool ahead = later.series != cur.series || later.lag < cur.lag;
        const bool belongs = (i > 0 && later.series == items[i - 1].series) || later.series == cur.series ||
                             IsConstant(later.series) || IsMvgAvge(cur.series) || cur.series == nullptr;
        if (ahead && belongs) std::swap(items[i], items[j]);
      }
    }
  }
  // Works on a copy, so the accumulator keeps its empty items and can be added to and built again.
  std::vector<LinCombItem> kept;
  for (const LinCombItem& item : items)
    if (item.series) kept.push_back(item);
  const int32_t count = static_cast<int32_t>(kept.size());
  if (!eq) eq = EquationCreateTemp();
  // The accumulator holds its own copies of the terms, so eq may be the very equation it was
  // seeded from.
  EquationResize(eq, count);
  // Otherwise the new coefficients would be written into another object's vector.
  eq->shared = nullptr;
  double* c = EquationCoefficients(eq);
  for (int32_t i = 0; i < count; ++i) {
    eq->terms[i] = {kept[static_cast<size_t>(i)].series, kept[static_cast<size_t>(i)].lag};
    c[i] = kept[static_cast<size_t>(i)].coefficient;
  }
  eq->dependent = g_lincomb.dependent;
  eq->variance = g_lincomb.variance;
  return eq;
}

// ---- Printing -------------------------------------------------------------------------
const char* FormatTermLabel(const EquationTerm& term, char* out) {
  // The buffer must hold 48 bytes, and longer labels are cut. X at lag 2 prints as X{2}, at lag -1
  // as X{-1}, and at lag 0 as plain X.
  const char* name = term.series ? SeriesGetName(term.series) : "";
  if (term.lag != 0)
    std::snprintf(out, 48, "%s{%d}", name, term.lag);
  else
    std::snprintf(out, 48, "%s", name);
  return out;
}

void EquationPrint(EquationRecord* eq) {
  OutputPrintf("Dependent Variable %s\n", eq->dependent ? SeriesGetName(eq->dependent) : "None");
  // Covers both an equation never defined and one defined without terms.
  if (eq->count <= 0) {
    OutputPrintf("\n NO ESTIMATED COEFFICIENTS\n\n");
    return;
  }
  OutputPrintf("\n   Variable                     Coeff    \n");
  // The rule is as wide as a table row: 4 for the number, 24 for the label, a space and 12 for the
  // value.
  OutputPrintf("%s", std::string(41, '*').c_str());
  const double* c = EquationCoefficients(eq);
  char label[48];
  for (int32_t i = 0; i < eq->count; ++i) {
    FormatTermLabel(eq->terms[i], label);
    const std::string number = FormatToString("%ld.", static_cast<int32_t>(i + 1));
    OutputPrintf("\n%-4s%-24s %12.6lf", number.c_str(), label, c ? c[i] : MissingValue);
  }
  OutputPrintf("\n\n");
}

void InstallEquationObjects() {
  static bool installed = false;
  // The operations and the reset hook are installed once, since a second call would add the hook
  // again.
  if (!installed) {
    VarObjectOps ops{};
    ops.size = sizeof(EquationRecord);
    ops.init = EquationObjectInit;
    ops.free = EquationObjectFree;
    ops.setName = EquationObjectName;
    ops.registerObject = EquationObjectRegister;
    SetVarObjectOps(kTypeEquation, ops);
    AddInterpreterResetHook(EquationRegistryInit);
    installed = true;
  }
  // Kept outside the block above so that a call after EquationRegistryReset makes the registry
  // anew.
  if (!g_registry_made) EquationRegistryInit();
}
