/*
 * Keeps the results of the last regression after the estimating instruction has ended, in one
 * block with permanent arrays, and lets later code read, change or rebuild them. Saves copy into
 * that block, growing its arrays only when needed; a restore builds a fresh working block from it.
 * The spread values sit beside the block, since its own views are cleared on saving. A generation
 * number identifies the state, so that %REGSAVE can reuse a copy and %REGLOAD can bring one back.
 * Reserved arrays such as %BETA point into the store and must be aliased again once its arrays
 * move.
 */
#include "estimation/results/laststore.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/base/errors.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprhost.h"
#include "core/lang/exprtypes.h"
#include "core/lang/opcodes.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "core/program/toplevel.h"
#include "instructions/functions/builtins.h"
#include "instructions/functions/builtins_support.h"
#include "instructions/environment/environment.h"
#include "numerics/linalg/dense.h"
#include "numerics/regression/rows.h"

namespace {

ResultsBlock g_store;
// Every state of the store gets a number of its own, so that %REGSAVE
// copies a state once; loading a copy brings its number back.
uint64_t g_counter = 1;
uint64_t g_generation = 1;
// The counter only rises, while the generation can go back when a copy is loaded: with the counter
// at 9 and the copy of state 5 loaded, the next change becomes 10, not 6.
void NewGeneration() { g_generation = ++g_counter; }

// The spread (variance) values of a weighted regression over its range:
// a re-estimation or a restricted fit from the store weights as it did.
struct StoredSpread {
  int32_t first = 0;
  std::vector<double> values;  // empty: no spread
};
StoredSpread g_spread;

StoredSpread CaptureSpread(const EntryRange& range) {
  StoredSpread out;
  // No spread or an empty range gives no values, which RestoreSpread turns back into an empty
  // view.
  if (!range.spread || range.last < range.first) return out;
  out.first = range.first;
  for (int32_t t = range.first; t <= range.last; ++t) out.values.push_back(ViewValueAt(range.spread, t));
  return out;
}

EntryValues RestoreSpread(const StoredSpread& stored) {
  if (stored.values.empty()) return EntryValues{};
  const int32_t last = stored.first + static_cast<int32_t>(stored.values.size()) - 1;
  EntryValues v = AllocEntryValues(stored.first, last);
  for (int32_t t = stored.first; t <= last; ++t) v[t] = stored.values[static_cast<size_t>(t - stored.first)];
  return v;
}

struct SavedCopy {
  int32_t id;
  double check;
  uint64_t generation;
  ResultsBlock block;  // permanent arrays, sample list and index terms
  StoredSpread spread;
};
std::vector<SavedCopy> g_copies;
int32_t g_next_id = 1;
constexpr double kRegSaveMagic = 7340529.0;

// The check value of a copy: reproducible from its id, not guessable as a
// plain count.
double CheckValue(int32_t id) {
  // Unsigned products wrap, so the result depends on id alone, and the mask keeps 30 bits, which a
  // double holds exactly; the equality test on loading relies on that.
  uint32_t h = static_cast<uint32_t>(id) * 2654435761u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return static_cast<double>(h & 0x3FFFFFFFu);
}

// Nothing happens for a null side or a count of 0 or less. The two ranges must not overlap, as
// memcpy is used.
template <class T>
void Copy(T* to, const T* from, int64_t count) {
  if (count > 0 && to != nullptr && from != nullptr) std::memcpy(to, from, static_cast<size_t>(count) * sizeof(T));
}

// The block's arrays and its index terms and sample list (all permanent).
void FreePermanentBlock(ResultsBlock* b) {
  // The sizes to free follow from the capacity, so it is read before it is set to 0, which makes
  // the next save of a regression allocate anew.
  const int32_t c = b->capacity;
  DetachAndFree(b->labels, static_cast<int64_t>(c) * kRegressorLabelSize);
  DetachAndFree(b->covariance, PackedSize(c));
  DetachAndFree(b->coefficients, c);
  DetachAndFree(b->standardErrors, c);
  DetachAndFree(b->tStatistics, c);
  DetachAndFree(b->regressors, c);
  if (b->indexTerms) MemFreePerm(b->indexTerms);
  if (b->indexCoefficients) MemFreePerm(b->indexCoefficients);
  if (b->sampleList) MemFreePerm(b->sampleList);
  b->indexTerms = nullptr;
  b->indexCoefficients = nullptr;
  b->sampleList = nullptr;
  b->indexTermCount = 0;
  b->capacity = 0;
}

int32_t* CopySampleList(const int32_t* list) {
  if (list == nullptr) return nullptr;
  // The list ends with a 0, which is copied as well: 1, 40, 0 takes three numbers.
  int64_t n = 0;
  while (list[n] != 0) ++n;
  auto* copy = static_cast<int32_t*>(MemAllocPerm(n + 1, sizeof(int32_t)));
  std::memcpy(copy, list, static_cast<size_t>(n + 1) * sizeof(int32_t));
  return copy;
}

// Index terms into fresh storage (permanent or temporary).
void CopyIndexTerms(ResultsBlock* to, const ResultsBlock* from, bool permanent) {
  // The old pointers in the target are overwritten, not freed, so a caller that owns them has to
  // free them, as SaveInto does.
  const int32_t n = from->indexTermCount;
  to->indexTermCount = n;
  to->indexTerms = nullptr;
  to->indexCoefficients = nullptr;
  if (n <= 0 || from->indexTerms == nullptr) {
    to->indexTermCount = 0;
    return;
  }
  auto alloc = [&](int64_t size) { return permanent ? MemAllocPerm(n, size) : MemAllocTemp(n, size); };
  to->indexTerms = static_cast<SeriesLagPair*>(alloc(sizeof(SeriesLagPair)));
  to->indexCoefficients = static_cast<double*>(alloc(sizeof(double)));
  Copy(to->indexTerms, from->indexTerms, n);
  Copy(to->indexCoefficients, from->indexCoefficients, n);
}

// The members of `keep` named by the member pointers go back into *to.
template <class... Members>
void KeepMembers(ResultsBlock* to, const ResultsBlock& keep, Members... members) {
  ((to->*members = keep.*members), ...);
}

// Everything but the arrays, with no pointer into temporary or series storage.
void CopyScalars(ResultsBlock* to, const ResultsBlock* from) {
  const ResultsBlock keep = *to;
  *to = *from;
  using B = ResultsBlock;
  // After the whole assignment the target gets its own arrays back, with the counts that describe
  // them. A new array member has to join this list, or two blocks would share one array.
  KeepMembers(to, keep, &B::covariance, &B::coefficients, &B::standardErrors, &B::tStatistics,
              &B::crossProductVector, &B::regressorRow, &B::regressorData, &B::regressors, &B::labels,
              &B::sampleList, &B::indexTerms, &B::indexCoefficients, &B::capacity, &B::indexTermCount);
  to->regressorAccessor = RowAccessor{};
  to->coefficientFlags = nullptr;
  to->residuals = EntryValues{};
  to->dependentData = EntryValues{};
  to->range.mask = EntryMask{};
  to->range.spread = EntryValues{};
  to->range.weight = EntryValues{};
  to->range.defaultsPending = false;
  // Only the settings' numbers: their weights and cluster views were temporary.
  CovarianceSettings& s = to->covarianceSettings;
  s.weights = nullptr;
  s.cluster = EntryValues{};
  s.clusterBlock = ClusterBlock{};
  s.values = nullptr;
}

void CopyArrayContents(ResultsBlock* to, const ResultsBlock* from, int32_t n) {
  Copy(to->labels, from->labels, static_cast<int64_t>(n) * kRegressorLabelSize);
  Copy(to->covariance, from->covariance, PackedSize(n));
  Copy(to->coefficients, from->coefficients, n);
  Copy(to->standardErrors, from->standardErrors, n);
  Copy(to->tStatistics, from->tStatistics, n);
  Copy(to->regressors, from->regressors, n);
}

// The permanent arrays without the per-instruction views and rows.
void AllocatePermanentOnly(ResultsBlock* b) {
  AllocateResultsArraysPermanent(b);
  b->regressorData = nullptr;
  b->crossProductVector = nullptr;
  b->regressorRow = nullptr;
}

// A save into any permanent block (the store, or loading a copy into it).
void SaveInto(ResultsBlock* store, const ResultsBlock* block) {
  const int32_t needed = std::max(block->capacity, block->nreg + block->extraSlots);
  if (needed > store->capacity || store->labels == nullptr) {
    // FreePermanentBlock would free the sample list and index terms too, so they are set aside
    // while the arrays are replaced. The terms are renewed further down; the sample list remains
    // until SetLastRegressionSample or a load replaces it.
    int32_t* sample = store->sampleList;
    SeriesLagPair* terms = store->indexTerms;
    double* coefficients = store->indexCoefficients;
    const int32_t count = store->indexTermCount;
    store->sampleList = nullptr;
    store->indexTerms = nullptr;
    store->indexCoefficients = nullptr;
    FreePermanentBlock(store);
    store->sampleList = sample;
    store->indexTerms = terms;
    store->indexCoefficients = coefficients;
    store->indexTermCount = count;
    // nreg is only the size request here; CopyScalars puts in the regression's own count
    // afterwards. The minimum spares a run of small regressions repeated growth.
    store->nreg = std::max(needed, AllocationRegSetting);
    store->extraSlots = 0;
    AllocatePermanentOnly(store);
  }
  SeriesLagPair* oldTerms = store->indexTerms;
  double* oldCoefficients = store->indexCoefficients;
  CopyScalars(store, block);
  // Below kind 2 the arrays keep their contents here, and SaveLastRegressionEquation or a load
  // fills in the coefficients.
  if (block->kind >= 2) CopyArrayContents(store, block, std::min(needed, store->capacity));
  if (oldTerms) MemFreePerm(oldTerms);
  if (oldCoefficients) MemFreePerm(oldCoefficients);
  CopyIndexTerms(store, block, true);
  NewGeneration();
}

// The view points into the store, so it holds only until the store is changed or released. With
// kind 0 only the kind is set.
bool ProvideView(LastRegressionView* view) {
  const ResultsBlock& s = g_store;
  view->kind = s.kind;
  if (s.kind == 0) return true;
  view->count = s.nreg;
  view->regressors = s.regressors;
  view->labels = s.labels;
  view->coefficients = s.coefficients;
  view->standardErrors = s.standardErrors;
  view->tStatistics = s.tStatistics;
  view->dependent = s.dependent;
  view->variance = s.seesq;
  view->first = s.range.first;
  view->last = s.range.last;
  view->sampleList = s.sampleList;
  return true;
}

// %REGSAVE() and %REGLOAD(v).
void RegSaveFunction(int32_t code, const int64_t*) {
  using builtins::Result;
  if (code == fn::REGSAVE) {
    void* v = HostNewWorkArray(et::kReal, et::kAggVector);
    HostDimensionArray(v, kRegSaveLength, 1);
    double values[kRegSaveLength];
    SaveLastRegressionCopy(values);
    for (int i = 0; i < kRegSaveLength; ++i) std::memcpy(HostArrayElement(v, i + 1, 1), &values[i], sizeof(double));
    Result(0, et::kVector).p = v;
    return;
  }
  const EvalCell& cell = EvalCellAt(0);
  HostArrayInfo info;
  if (!HostArrayGet(cell.p, &info)) RaiseError(615);
  HostCheckArrayDimensioned(cell.p);
  const int count = HostArrayElementCount(info);
  if (count != kRegSaveLength || info.shape != et::kAggVector)
    RaiseError(605, kRegSaveLength, 1, info.rows, info.shape == et::kAggVector ? 1 : info.columns);
  // A vector that is not real leaves these zeros, whose first element fails the magic test, so the
  // call ends in error 1414.
  double values[kRegSaveLength] = {};
  if ((info.element_type & 0xFFF) == et::kReal)
    for (int i = 0; i < kRegSaveLength; ++i) std::memcpy(&values[i], HostArrayElement(cell.p, i + 1, 1), sizeof(double));
  if (!LoadLastRegressionCopy(values)) RaiseError(1414);
  // The value left is the vector itself.
}

}  // namespace

const ResultsBlock& LastRegression() { return g_store; }

void SaveLastRegression(const ResultsBlock* block) {
  SaveInto(&g_store, block);
  // The spread is taken from the caller's range, because the store's own view of it has just been
  // cleared.
  g_spread = CaptureSpread(block->range);
}

// Only the estimates are overwritten; the store's nreg, covariance and labels stay. Hence %BETA is
// sized from the store, not from the block passed in.
void SaveLastRegressionEquation(const ResultsBlock* block) {
  const int32_t n = std::min(block->nreg, g_store.capacity);
  Copy(g_store.coefficients, block->coefficients, n);
  Copy(g_store.standardErrors, block->standardErrors, n);
  Copy(g_store.tStatistics, block->tStatistics, n);
  NewGeneration();
  SetReservedArrayAlias("%BETA", g_store.nreg, 1, g_store.coefficients);
  SetReservedArrayAlias("%BETASYS", g_store.nreg + g_store.extraSlots, 1, g_store.coefficients);
}

void RestoreLastRegression(ResultsBlock* block) {
  const int32_t* sample = g_store.sampleList;
  *block = ResultsBlock{};
  // The block was emptied just before, so the array pointers CopyScalars keeps are its own empty
  // ones and not the store's.
  CopyScalars(block, &g_store);
  block->sampleList = nullptr;
  block->indexTerms = nullptr;
  block->indexTermCount = 0;
  block->nreg = g_store.nreg;
  AllocateResultsArrays(block, 0);
  CopyArrayContents(block, &g_store, std::min(block->nreg, g_store.capacity));
  CopyIndexTerms(block, &g_store, false);
  block->range.firstDefaulted = block->range.lastDefaulted = false;
  block->range.spread = RestoreSpread(g_spread);
  ApplyIntervalsToMask(&block->range, sample);
}

// The first nreg coefficients and their packed covariance change in place; standard errors and t
// statistics are not touched. A null argument leaves its array as it was.
void ReplaceLastRegressionEstimates(const double* coefficients, const double* covariance) {
  Copy(g_store.coefficients, coefficients, g_store.nreg);
  Copy(g_store.covariance, covariance, PackedSize(g_store.nreg));
  NewGeneration();
}

void SaveLastRegressionIndex(EquationRecord* equation) {
  if (g_store.indexTerms) MemFreePerm(g_store.indexTerms);
  if (g_store.indexCoefficients) MemFreePerm(g_store.indexCoefficients);
  g_store.indexTerms = nullptr;
  g_store.indexCoefficients = nullptr;
  g_store.indexTermCount = 0;
  const int32_t n = equation != nullptr ? equation->count : 0;
  if (n <= 0) return;
  g_store.indexTerms = static_cast<SeriesLagPair*>(MemAllocPerm(n, sizeof(SeriesLagPair)));
  g_store.indexCoefficients = static_cast<double*>(MemAllocPerm(n, sizeof(double)));
  const double* c = EquationCoefficients(equation);
  for (int32_t i = 0; i < n; ++i) {
    g_store.indexTerms[i] = SeriesLagPair{SeriesGetNumber(equation->terms[i].series), equation->terms[i].lag};
    // Without coefficients the terms are still recorded, with missing values in their place.
    g_store.indexCoefficients[i] = c != nullptr ? c[i] : MissingValue;
  }
  g_store.indexTermCount = n;
  NewGeneration();
}

void SetLastRegressionSample(const EntryRange* range) {
  if (g_store.sampleList) MemFreePerm(g_store.sampleList);
  g_store.sampleList = CompressMaskToIntervals(range);
  NewGeneration();
}

void SetLastRegressionRange(const EntryRange* range) {
  g_store.range.first = range->first;
  g_store.range.last = range->last;
  SetLastRegressionSample(range);
}

void AliasLastRegressionArrays() {
  const ResultsBlock& s = g_store;
  const int32_t all = s.nreg + s.extraSlots;
  SetReservedArrayAlias("%BETA", s.nreg, 1, s.coefficients);
  SetReservedArrayAlias("%BETASYS", all, 1, s.coefficients);
  // Without a covariance %XX and %XXSYS get dimension 0. With one, both start at the same address,
  // as the packed matrix begins with its leading part: for nreg = 3 and 2 extra slots %XX is 3 by
  // 3 and %XXSYS 5 by 5.
  const int32_t k = s.hasCovariance ? s.nreg : 0;
  const int32_t ks = s.hasCovariance ? all : 0;
  SetReservedArrayAlias("%XX", k, k, s.covariance);
  SetReservedArrayAlias("%XXSYS", ks, ks, s.covariance);
}

void ReleaseLastRegression() {
  FreePermanentBlock(&g_store);
  g_store.kind = 0;
  g_store.nreg = 0;
  g_store.extraSlots = 0;
  g_spread = StoredSpread{};
  // The aliases would otherwise point at freed arrays. Saved copies are not touched and can still
  // be loaded.
  for (const char* name : {"%BETA", "%BETASYS"}) SetReservedArrayAlias(name, 0, 0, nullptr);
  for (const char* name : {"%XX", "%XXSYS"}) SetReservedArrayAlias(name, 0, 0, nullptr);
  NewGeneration();
}

void SaveLastRegressionCopy(double* out) {
  std::fill(out, out + kRegSaveLength, 0.0);
  const SavedCopy* copy = nullptr;
  // A copy with the current generation already holds this state, so saving twice returns the same
  // id and check value.
  for (const SavedCopy& c : g_copies)
    if (c.generation == g_generation) copy = &c;
  if (copy == nullptr) {
    SavedCopy c{g_next_id++, 0.0, g_generation, ResultsBlock{}, g_spread};
    c.check = CheckValue(c.id);
    CopyScalars(&c.block, &g_store);
    c.block.capacity = 0;
    c.block.nreg = g_store.nreg;
    c.block.extraSlots = g_store.extraSlots;
    AllocatePermanentOnly(&c.block);
    CopyArrayContents(&c.block, &g_store, std::min(c.block.capacity, g_store.capacity));
    c.block.sampleList = CopySampleList(g_store.sampleList);
    CopyIndexTerms(&c.block, &g_store, true);
    // The list takes over the arrays by pointer, so c must not free them. The address taken next
    // is good only until the list grows again.
    g_copies.push_back(c);
    copy = &g_copies.back();
  }
  out[0] = kRegSaveMagic;
  out[1] = copy->id;
  out[2] = copy->check;
}

bool LoadLastRegressionCopy(const double* values) {
  if (values[0] != kRegSaveMagic) return false;
  // Saving leaves the elements after the third at 0, so another value there marks a vector that is
  // not an unchanged result of %REGSAVE.
  for (int i = 3; i < kRegSaveLength; ++i)
    if (values[i] != 0.0) return false;
  for (const SavedCopy& c : g_copies) {
    if (c.id != values[1] || c.check != values[2]) continue;
    SaveInto(&g_store, &c.block);
    // A copy keeps the arrays whatever its kind: a system's equation (kind
    // 1) comes back with the coefficients %BETA showed.
    if (c.block.kind < 2) CopyArrayContents(&g_store, &c.block, std::min(c.block.capacity, g_store.capacity));
    g_spread = c.spread;
    // SaveInto keeps the store's own sample list, so the copy's list is put in separately.
    if (g_store.sampleList) MemFreePerm(g_store.sampleList);
    g_store.sampleList = CopySampleList(c.block.sampleList);
    // Loading a copy makes the store that state again: saving it is the same copy.
    g_generation = c.generation;
    // SaveInto may have replaced the arrays, so the reserved names are pointed at them again.
    AliasLastRegressionArrays();
    return true;
  }
  return false;
}

// The next id is not restarted, so a vector saved before the reset matches no copy made after it.
void ForgetLastRegression() {
  g_store = ResultsBlock{};
  g_spread = StoredSpread{};
  g_copies.clear();
}

// Connects the store to the interpreter: the reset hook, the provider of the view and its release,
// and one shared handler for both functions.
void InstallLastRegressionStore() {
  AddInterpreterResetHook(ForgetLastRegression);
  SetLastRegressionProvider(LastRegressionProvider{ProvideView, ReleaseLastRegression});
  RegisterBuiltinHandler(fn::REGSAVE, RegSaveFunction);
  RegisterBuiltinHandler(fn::REGLOAD, RegSaveFunction);
}
