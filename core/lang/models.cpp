/*
 * Keeps models, each an array of entries pointing at an equation or a formula, and turns them into
 * matrices and other models. Entries go in through SetEntry, which grows the array from the
 * model's own pool. The matrix builders then walk the entries, skip formulas, and match terms to
 * equations by comparing series pointers with each entry's dependent. Models with error correction
 * terms are rewritten in levels as a fresh work model. Registered models sit in one global list
 * with a single cursor, and term lists are built in LinComb state shared between calls, so neither
 * job can be nested.
 */
#include "core/lang/models.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/workspace/arrays.h"
#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/workspace/ranges.h"
#include "core/base/resethooks.h"
#include "core/workspace/symbols.h"
#include "core/base/typecodes.h"

namespace {
// A model's number is its position here plus one, so entries must not be reordered or removed
// singly.
std::vector<ModelRecord*> g_models;
size_t g_iter = 0;

constexpr uint16_t kRect = 0x22;
constexpr uint16_t kSym = 0x32;

// Null for a formula and also for a slot with no object, so one test in the callers skips both.
EquationRecord* EntryEquation(const ModelEntry& e) {
  return e.formula ? nullptr : static_cast<EquationRecord*>(e.object);
}

// The cells are cleared here because the callers write only those that have a coefficient.
ArrayDescriptor* ZeroMatrix(int32_t rows, int32_t columns) {
  ArrayDescriptor* a = NewWorkArray(kRect);
  DimensionArray(a, rows, columns, nullptr);
  for (int32_t i = 1; i <= rows; ++i)
    for (int32_t j = 1; j <= columns; ++j) *static_cast<double*>(GetMatrixElement(a, i, j)) = 0.0;
  return a;
}
// Callers count rows and columns from 0, while GetMatrixElement counts from 1.
double& At(ArrayDescriptor* a, int32_t i, int32_t j) { return *static_cast<double*>(GetMatrixElement(a, i + 1, j + 1)); }

void ModelObjectInit(void* object, uint8_t pool) { InitModelRecord(static_cast<ModelRecord*>(object), pool); }
void ModelObjectName(void* object, const char* name) {
  auto* m = static_cast<ModelRecord*>(object);
  std::snprintf(m->name, sizeof m->name, "%s", name ? name : "");
}
void ModelObjectRegister(void* object) { GetModelId(static_cast<ModelRecord*>(object)); }
}  // namespace

void ForgetModelRegistry() { g_models.clear(); }
void ResetModelRegistry() {
  g_models.clear();
  // Room for 100 is only set aside in advance; the list still grows past it.
  g_models.reserve(100);
}

// Safe to call repeatedly: the registered flag makes later calls return the number given the first
// time instead of adding the record again.
int32_t GetModelId(ModelRecord* model) {
  if (model->registered) return model->number;
  g_models.push_back(model);
  model->registered = 1;
  model->number = static_cast<int32_t>(g_models.size());
  return model->number;
}
void ModelIterBegin() { g_iter = 0; }
// The size is read on each call, so a model registered during a walk is still reached. Null marks
// the end.
ModelRecord* ModelIterNext() { return g_iter < g_models.size() ? g_models[g_iter++] : nullptr; }

// Pointers are overwritten and nothing is freed, so this is for new records. The pool must be
// right from the start, because entries and the covariance are later allocated from it.
void InitModelRecord(ModelRecord* model, PoolCode pool) {
  model->count = 0;
  model->registered = 0;
  model->number = 0;
  model->entries = nullptr;
  model->covariance = nullptr;
  model->pool = pool;
  model->ect_count = 0;
  model->ect = nullptr;
  model->range_first = model->range_last = kRangeUnset;
}

ModelRecord* NewWorkModel() {
  auto* m = static_cast<ModelRecord*>(MemAllocTemp(1, sizeof(ModelRecord)));
  // InitModelRecord leaves some fields alone, the name among them, so the whole record is cleared
  // first.
  std::memset(m, 0, sizeof(ModelRecord));
  InitModelRecord(m, static_cast<PoolCode>(MemCurrentLevel()));
  return m;
}

// A null model counts as permanent.
bool ModelIsPermanentOrNull(const ModelRecord* model) { return !model || PoolIsPermanent(model->pool); }
int32_t GetModelSize(const ModelRecord* model) { return model ? model->count : 0; }
void GetModelName(const ModelRecord* model, char* out) { std::snprintf(out, 33, "%s", model ? model->name : ""); }

// Shrinking only lowers the count. Growing always takes a new block, copies the live entries and
// leaves the rest zero: going from 3 to 2 to 4 copies two entries and leaves slots 2 and 3 empty.
// Pointers into the old entries must not be kept across a call that grows the model.
void SetModelEntryCount(ModelRecord* model, int32_t n) {
  if (n > model->count) {
    auto* entries = static_cast<ModelEntry*>(MemAllocByPool(n, sizeof(ModelEntry), model->pool));
    std::memset(entries, 0, sizeof(ModelEntry) * static_cast<size_t>(n));
    if (model->count > 0) std::memcpy(entries, model->entries, sizeof(ModelEntry) * static_cast<size_t>(model->count));
    // Only a permanent block is freed by hand; a temporary one is left to its pool.
    if (model->entries && PoolIsPermanent(model->pool)) MemFreePerm(model->entries);
    model->entries = entries;
  }
  model->count = n;
}

namespace {
void SetEntry(ModelRecord* model, int32_t index, void* object, SeriesRecord* series, uint8_t formula) {
  // A negative index appends. An index past the end also creates the slots between: with 2
  // entries, index 4 makes the count 5 and leaves slots 2 and 3 with a null object, which readers
  // must expect.
  if (index < 0) index = model->count;
  if (index >= model->count) SetModelEntryCount(model, index + 1);
  model->entries[index] = ModelEntry{object, series, formula};
}
}  // namespace

void SetModelEquation(ModelRecord* model, int32_t index, EquationRecord* eq, SeriesRecord* series) {
  SetEntry(model, index, eq, series, 0);
}
void SetModelFormula(ModelRecord* model, int32_t index, FormulaRecord* formula, SeriesRecord* series) {
  SetEntry(model, index, formula, series, 1);
}

// The dependent comes from the equation or formula itself, not from the series stored in the
// entry.
SeriesRecord* GetModelDependent(const ModelRecord* model, int32_t i) {
  if (!model || i < 0 || i >= model->count) return nullptr;
  const ModelEntry& e = model->entries[i];
  if (!e.object) return nullptr;
  return e.formula ? static_cast<FormulaRecord*>(e.object)->dependent : static_cast<EquationRecord*>(e.object)->dependent;
}

// The caller's buffer needs room for GetModelSize(model) numbers; a null model writes none.
int32_t GetModelDependents(const ModelRecord* model, int32_t* out) {
  const int32_t n = GetModelSize(model);
  for (int32_t i = 0; i < n; ++i) out[i] = SeriesGetNumber(GetModelDependent(model, i));
  return n;
}

// The buffer must hold 33 bytes; it gets an empty string when there is no dependent.
void GetModelDependentName(const ModelRecord* model, int32_t i, char* out) {
  const SeriesRecord* s = GetModelDependent(model, i);
  std::snprintf(out, 33, "%s", s ? SeriesGetName(s) : "");
}

// Returns a position counted from 1 so that 0 can mean not found; callers subtract 1 before
// indexing. If two entries share a dependent, the first wins.
int32_t FindModelEquation(const ModelRecord* model, const SeriesRecord* series) {
  if (!model || !series) return 0;
  for (int32_t i = 0; i < model->count; ++i)
    if (GetModelDependent(model, i) == series) return i + 1;
  return 0;
}

EquationRecord* CopyModelEquation(ModelRecord* model, int32_t i) {
  if (!model || i < 0 || i >= model->count) return nullptr;
  EquationRecord* eq = EntryEquation(model->entries[i]);
  if (!eq) return nullptr;
  EquationRecord* copy = EquationCreateTemp();
  EquationCopy(copy, eq);
  return copy;
}

void AppendModel(ModelRecord* target, ModelRecord* source) {
  const int32_t base = target->count;
  const int32_t n = source->count;
  // Reading the source first: appending a model to itself must not see its own growth.
  std::vector<ModelEntry> from(source->entries, source->entries + n);
  SetModelEntryCount(target, base + n);
  // Equations are shared only when a temporary target takes them from a permanent source. In the
  // other cases they are copied, so a permanent target never points at the source's equations.
  // Formula pointers are shared in every case.
  const bool copy = PoolIsPermanent(target->pool) || !PoolIsPermanent(source->pool);
  for (int32_t i = 0; i < n; ++i) {
    ModelEntry e = from[static_cast<size_t>(i)];
    if (!e.formula && copy && e.object) {
      auto* eq = static_cast<EquationRecord*>(VarAllocStorageSub(kTypeEquation));
      EquationCopy(eq, static_cast<EquationRecord*>(e.object));
      e.object = eq;
    }
    target->entries[base + i] = e;
  }
}

// One column per entry and one row per term. With equations of 3 and 2 terms the result is 3 by 2
// and its last cell stays 0; a formula's column is all zeros.
ArrayDescriptor* GetModelCoefficients(ModelRecord* model) {
  int32_t most = 0;
  for (int32_t i = 0; i < model->count; ++i)
    if (EquationRecord* eq = EntryEquation(model->entries[i])) most = std::max(most, eq->count);
  ArrayDescriptor* a = ZeroMatrix(most, model->count);
  for (int32_t i = 0; i < model->count; ++i) {
    EquationRecord* eq = EntryEquation(model->entries[i]);
    if (!eq) continue;
    const double* c = EquationCoefficients(eq);
    // An equation without coefficients gives missing values, which sets it apart from the zero
    // padding.
    for (int32_t k = 0; k < eq->count; ++k) At(a, k, i) = c ? c[k] : MissingValue;
  }
  return a;
}

// Takes either the layout GetModelCoefficients returns or any shape holding exactly one value per
// coefficient. For equations of 3 and 2 terms, a 3 by 2 array is read by column and its padding
// cell ignored, while a 5 by 1 or 1 by 5 array is read as one run. Other shapes raise error 605.
void SetModelCoefficients(ModelRecord* model, const ArrayDescriptor* array) {
  int32_t total = 0, most = 0;
  for (int32_t i = 0; i < model->count; ++i)
    if (EquationRecord* eq = EntryEquation(model->entries[i])) {
      total += std::max(eq->count, 0);
      most = std::max(most, eq->count);
    }
  int32_t rows = 0, columns = 0;
  ArrayGetData(array, &rows, &columns);
  auto value = [&](int32_t i, int32_t j) { return *static_cast<const double*>(GetArrayElement(array, i + 1, j + 1)); };
  if (rows == most && columns == model->count) {
    for (int32_t i = 0; i < model->count; ++i) {
      EquationRecord* eq = EntryEquation(model->entries[i]);
      if (!eq) continue;
      double* c = EquationCoefficients(eq);
      for (int32_t k = 0; k < eq->count; ++k) c[k] = value(k, i);
    }
  } else if (static_cast<int64_t>(rows) * columns == total) {
    // The run carries on across equations: with 3 and 2 terms, the second equation starts at value
    // 3.
    int32_t run = 0;
    for (int32_t i = 0; i < model->count; ++i) {
      EquationRecord* eq = EntryEquation(model->entries[i]);
      if (!eq) continue;
      double* c = EquationCoefficients(eq);
      // One run over the values in storage order: down each column in turn.
      for (int32_t k = 0; k < eq->count; ++k, ++run) c[k] = value(run % rows, run / rows);
    }
  } else {
    RaiseError(605, most, model->count, rows, columns);
  }
}

// Hands back a new work array, 0 by 0 when no covariance is set, and not the model's own
// descriptor.
ArrayDescriptor* GetModelCovariance(ModelRecord* model) {
  if (!model->covariance) {
    ArrayDescriptor* a = NewWorkArray(kSym);
    DimensionArray(a, 0, 0, nullptr);
    return a;
  }
  ArrayDescriptor* a = NewWorkArray(kSym);
  int32_t rows = 0, columns = 0;
  const void* data = ArrayGetData(model->covariance, &rows, &columns);
  SetArrayValues(a, data, rows, columns);
  return a;
}

void SetModelCovariance(ModelRecord* model, const ArrayDescriptor* array) {
  // A null array detaches the covariance; the old array is not freed here.
  if (!array) {
    model->covariance = nullptr;
    return;
  }
  int32_t rows = 0, columns = 0;
  ArrayGetData(array, &rows, &columns);
  std::vector<double> packed;
  // Packs the lower triangle by rows: a 3 by 3 array gives (1,1), (2,1), (2,2), (3,1), (3,2),
  // (3,3). Cells above the diagonal are not read.
  for (int32_t i = 1; i <= rows; ++i)
    for (int32_t j = 1; j <= i; ++j) packed.push_back(*static_cast<const double*>(GetArrayElement(array, i, j)));
  SetModelCovarianceValues(model, packed.data(), rows);
}

void SetModelCovarianceValues(ModelRecord* model, const double* packed, int32_t n) {
  // The array is created once, in the model's pool, and later calls refill the same one. Any other
  // model holding this pointer sees the new values too.
  if (!model->covariance) {
    model->covariance = static_cast<ArrayDescriptor*>(NewVariableObject(kSym, model->pool == kPoolSub ? kPoolSub : model->pool));
    ObjectSetName(model->covariance, "Model CV");
  }
  SetArrayValues(model->covariance, packed, n, n);
}

void SetModelSampleRange(ModelRecord* model, const EntryRange* range) {
  model->range_first = range ? range->first : kRangeUnset;
  model->range_last = range ? range->last : kRangeUnset;
}

bool GetModelSampleRange(const ModelRecord* model, EntryRange* out) {
  // The first entry alone tells whether a range is set; on false the caller's range is left
  // untouched.
  if (!model || model->range_first == kRangeUnset) return false;
  RangeInitUnset(out);
  out->first = model->range_first;
  out->last = model->range_last;
  out->defaultsPending = false;
  return true;
}

// Computes the identity minus the sum of the coefficients on each dependent over its lags. An
// equation with 0.5 on lag 1 and 0.2 on lag 2 of its own dependent gets 1 - 0.5 - 0.2 = 0.3 on the
// diagonal. Formula rows stay zero, and regressors that are not dependents are passed over.
ArrayDescriptor* GetModelLagSums(ModelRecord* model) {
  if (model->ect_count > 0) RaiseError(1112, "%MODELLAGSUMS");
  const int32_t n = model->count;
  ArrayDescriptor* a = ZeroMatrix(n, n);
  for (int32_t i = 0; i < n; ++i) {
    EquationRecord* eq = EntryEquation(model->entries[i]);
    if (!eq) continue;
    At(a, i, i) = 1.0;
    const double* c = EquationCoefficients(eq);
    for (int32_t t = 0; t < eq->count; ++t) {
      const int32_t k = FindModelEquation(model, eq->terms[t].series);
      if (k > 0) At(a, i, k - 1) -= c[t];
    }
  }
  return a;
}

ArrayDescriptor* GetModelCompanionMatrix(ModelRecord* model) {
  const int32_t n = model->count;
  // p is the longest lag on any of the model's dependents; if there is none it stays 0 and the
  // result is 0 by 0.
  int32_t p = 0;
  for (int32_t i = 0; i < n; ++i)
    if (EquationRecord* eq = EntryEquation(model->entries[i]))
      for (int32_t t = 0; t < eq->count; ++t)
        if (FindModelEquation(model, eq->terms[t].series) > 0) p = std::max(p, eq->terms[t].lag);
  const int32_t size = n * p;
  ArrayDescriptor* a = ZeroMatrix(size, size);
  // The ones below the top n rows shift each lag down one place. With n = 2 and p = 2 they fall at
  // (2,0) and (3,1), counting from 0.
  for (int32_t i = 0; i < n * (p - 1); ++i) At(a, n + i, i) = 1.0;
  for (int32_t i = 0; i < n; ++i) {
    EquationRecord* eq = EntryEquation(model->entries[i]);
    if (!eq) continue;
    const double* c = EquationCoefficients(eq);
    for (int32_t t = 0; t < eq->count; ++t) {
      const int32_t k = FindModelEquation(model, eq->terms[t].series);
      const int32_t lag = eq->terms[t].lag;
      // Column blocks follow the lags: with n = 2, lag 2 of the first dependent goes to column 0 +
      // 2 * 1 = 2. Terms at lag 0 or on leads have no place here and are dropped.
      if (k > 0 && lag >= 1 && lag <= p) At(a, i, (k - 1) + n * (lag - 1)) = c[t];
    }
  }
  return a;
}

// Only the count is returned; the terms stay in the shared LinComb state for the caller to use.
// The coefficients are 0 because only the series and lags matter.
int32_t CollectModelRegressors(ModelRecord* model, bool with_dependents) {
  LinCombBegin();
  for (int32_t i = 0; i < model->count; ++i) {
    EquationRecord* eq = EntryEquation(model->entries[i]);
    if (!eq) continue;
    for (int32_t t = 0; t < eq->count; ++t) LinCombAddTerm(eq->terms[t].series, eq->terms[t].lag, 0.0);
  }
  if (with_dependents)
    for (int32_t i = 0; i < model->count; ++i)
      if (SeriesRecord* d = GetModelDependent(model, i)) LinCombAddTerm(d, 0, 0.0);
  return LinCombCount();
}

namespace {
// The correction equation as sum of coefficients x terms, minus its dependent when
// that is one of the model's dependents.
EquationRecord* PrepareCorrectionTerm(ModelRecord* model, EquationRecord* ect) {
  EquationCheckDefined(ect, true);
  // Working on a copy keeps the model's own correction equation unchanged.
  EquationRecord* copy = EquationCreateTemp();
  EquationCopy(copy, ect);
  if (copy->dependent && FindModelEquation(model, copy->dependent) > 0) {
    LinCombBeginFrom(copy);
    // An equation for y with 2 on x becomes 2x - y.
    LinCombAddTerm(copy->dependent, 0, -1.0);
    LinCombBuildEquation(copy, true);
  }
  return copy;
}
}  // namespace

// Turns equations for differences into equations for levels. The covariance array is shared with
// the source model, not copied.
ModelRecord* SubstituteModelECT(ModelRecord* model) {
  ModelRecord* out = NewWorkModel();
  SetModelEntryCount(out, model->count);
  out->covariance = model->covariance;
  const int32_t c = model->ect_count;
  std::vector<EquationRecord*> corrections;
  // All corrections are prepared before the main loop because PrepareCorrectionTerm uses the same
  // LinComb state as the equations built there.
  for (int32_t j = 0; j < c; ++j) corrections.push_back(PrepareCorrectionTerm(model, model->ect[j]));
  for (int32_t i = 0; i < model->count; ++i) {
    const ModelEntry& e = model->entries[i];
    EquationRecord* eq = EntryEquation(e);
    if (!eq) {
      out->entries[i] = ModelEntry{e.object, nullptr, e.formula};
      continue;
    }
    LinCombBegin();
    // The left side is a difference, so the dependent's first lag moves to the right with
    // coefficient 1. Without correction terms the equation is already in levels.
    if (c > 0) LinCombAddTerm(eq->dependent, 1, 1.0);
    const double* coef = EquationCoefficients(eq);
    // The last c coefficients belong to the correction terms: with 5 terms and c = 2, terms 0 to 2
    // are ordinary and 3 and 4 multiply the corrections.
    const int32_t ordinary = std::max(eq->count - c, 0);
    for (int32_t t = 0; t < ordinary; ++t) {
      const EquationTerm& term = eq->terms[t];
      // A difference term: the series field holds -k for the k-th dependent.
      const intptr_t raw = reinterpret_cast<intptr_t>(term.series);
      // A value of -2 means the second dependent. The bound on the count keeps a real pointer that
      // reads as a negative number from being taken for such a code.
      if (raw < 0 && -raw <= model->count) {
        SeriesRecord* dep = GetModelDependent(model, static_cast<int32_t>(-raw) - 1);
        // A difference is split into two levels: 0.3 on the difference at lag 1 adds 0.3 at lag 1
        // and -0.3 at lag 2.
        LinCombAddTerm(dep, term.lag, coef[t]);
        LinCombAddTerm(dep, term.lag + 1, -coef[t]);
      } else {
        LinCombAddTerm(term.series, term.lag, coef[t]);
      }
    }
    for (int32_t j = 0; j < c && ordinary + j < eq->count; ++j) {
      const double x = coef[ordinary + j];
      EquationRecord* ce = corrections[static_cast<size_t>(j)];
      const double* cc = EquationCoefficients(ce);
      // Corrections enter one period back, so each lag rises by 1; a loading of -0.1 on a
      // coefficient of 2 adds -0.2.
      for (int32_t t = 0; t < ce->count; ++t) LinCombAddTerm(ce->terms[t].series, ce->terms[t].lag + 1, x * cc[t]);
    }
    EquationRecord* built = LinCombBuildEquation(nullptr, true);
    built->residuals = eq->residuals;
    // The residuals still belong to the source equation, so the new one must not claim their
    // storage.
    built->residuals.ownsStorage = 0;
    built->variance = eq->variance;
    built->dependent = eq->dependent;
    out->entries[i] = ModelEntry{built, nullptr, 0};
  }
  return out;
}

void InstallModelObjects() {
  // The flag keeps a second call from adding the reset hook twice.
  static bool installed = false;
  if (!installed) {
    VarObjectOps ops{};
    ops.size = sizeof(ModelRecord);
    ops.init = ModelObjectInit;
    ops.setName = ModelObjectName;
    ops.registerObject = ModelObjectRegister;
    SetVarObjectOps(kTypeModel, ops);
    AddInterpreterResetHook(ResetModelRegistry);
    installed = true;
  }
}
