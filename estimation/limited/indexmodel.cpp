/*
 * Fits models whose observations depend on a linear index by minimising minus the log likelihood.
 * The evaluator walks the range and builds the index of each usable entry, and the model's
 * callbacks add derivatives to the gradient and packed curvature through the accumulators. The
 * Newton loop inverts that curvature for its steps and again at the final estimates, which are
 * then copied to the results block with their covariance. A separate check on the data looks for
 * outcomes that separate. All stages share one work record whose row buffer, score buffer and
 * current entry are overwritten from entry to entry.
 */
#include "estimation/limited/indexmodel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/workspace/arrays.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "estimation/linear/support.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/stdoutput.h"
#include "instructions/shared/regressors.h"
#include "numerics/linalg/dense.h"
#include "numerics/optim/optim_hill.h"
#include "numerics/optim/separation.h"
#include "numerics/regression/momentrows.h"
#include "numerics/regression/regwork.h"
#include "numerics/regression/robustcov.h"
#include "numerics/special/distributions.h"

// The accessor and range are kept as pointers, so both must outlive the work. The model callbacks
// are not set here; the caller must supply them before an evaluation.
void IndexModelWorkInit(IndexModelWork* work, int32_t k, int32_t n, const RowAccessor* accessor,
                        const EntryRange* range) {
  work->k = k;
  work->n = n;
  work->rowAccessor = accessor;
  work->range = range;
  work->rowBuffer = TempZeroedDoubles(std::max(n, 1));
  work->scoreBuffer = TempZeroedDoubles(std::max(n, 1));
  work->generalisedResiduals = AllocEntryValues(range->first, range->last);
  // An evaluator chosen by the caller before this call is kept.
  if (!work->evaluator) work->evaluator = IndexModelEvaluate;
}

// Sums the log likelihood over the entries the accessor admits and returns its negative. On a
// derivative pass the gradient and curvature start from zero, since the callbacks add to them
// rather than assign.
double IndexModelEvaluate(const double* x, IndexModelWork* work, bool derivatives) {
  const int32_t k = work->k, n = work->n;
  NonlinOptContext& c = work->context;
  if (derivatives) {
    VecFill(c.gradient, n, 0.0);
    VecFill(c.H, static_cast<int32_t>(PackedSize(n)), 0.0);
  }
  const EntryRange& range = *work->range;
  double sum = 0;
  for (int32_t t = range.first; t <= range.last; ++t) {
    if (!RowAccessorFetch(work->rowAccessor, t, work->rowBuffer)) continue;
    work->entry = t;
    const double index = VecDot(work->rowBuffer, x, k);
    // The hook runs after the row and entry are in place but before the dependent value is read,
    // so per-entry state it sets is ready for both callbacks.
    if (work->entryHook) work->entryHook(work, t, x);
    const double y = work->dependent[t];
    sum += work->observationLogLik(index, y, work);
    if (derivatives) work->generalisedResiduals[t] = work->observationDerivatives(index, y, work);
  }
  // An observation of probability 0 (or a parameter outside the model) has no log.
  return std::isfinite(sum) ? -sum : MissingValue;
}

// Adapts the evaluator to the optimiser's untyped signature. Going through the work's pointer
// means a replaced evaluator serves the line search too.
double IndexModelValue(const double* x, void* user) {
  auto* work = static_cast<IndexModelWork*>(user);
  return work->evaluator(x, work, false);
}

// Repeats the evaluator's order of row, entry, index and hook, so that a model's fitted value sees
// the same per-entry state as its likelihood.
void IndexModelFittedValues(EntryValues out, const double* x, IndexModelWork* work) {
  const EntryRange& range = *work->range;
  for (int32_t t = range.first; t <= range.last; ++t) {
    out[t] = MissingValue;
    if (!RowAccessorFetch(work->rowAccessor, t, work->rowBuffer)) continue;
    work->entry = t;
    const double index = VecDot(work->rowBuffer, x, work->k);
    if (work->entryHook) work->entryHook(work, t, x);
    out[t] = work->fittedValue(index, work->dependent[t], work);
  }
}

// The arrays are indexed by parameter first, then by entry. A second call for the same entry
// overwrites the first.
void StoreIndexScores(IndexModelWork* work, const double* s) {
  if (work->scores == nullptr) return;
  for (int32_t i = 0; i < work->n; ++i) work->scores[i][work->entry] = s[i];
}

// The objective is minus log L, so d1 is subtracted, while d2 already carries its minus sign and
// is added. With row (1, 2), d1 = 0.5 and d2 = 0.25, the gradient changes by (-0.5, -1) and the
// lower triangle gains 0.25, then 0.5 and 1.
void AccumulateIndexDerivatives(IndexModelWork* work, double d1, double d2) {
  const int32_t k = work->k;
  const double* row = work->rowBuffer;
  double* g = work->context.gradient;
  double* H = work->context.H;
  for (int32_t i = 0; i < k; ++i) {
    g[i] -= d1 * row[i];
    const double a = d2 * row[i];
    double* Hi = H + PackedIndex(i, 0);
    for (int32_t j = 0; j <= i; ++j) Hi[j] += a * row[j];
  }
  if (work->scores != nullptr) {
    for (int32_t i = 0; i < k; ++i) work->scoreBuffer[i] = d1 * row[i];
    StoreIndexScores(work, work->scoreBuffer);
  }
}

// The scale is parameter k, directly after the index coefficients. With a fixed scale d[2] to d[4]
// are not read, and the gradient and curvature have no place touched beyond the first k.
void AccumulateIndexScaleDerivatives(IndexModelWork* work, const double* d) {
  AccumulateIndexDerivatives(work, d[0], d[1]);
  if (work->scaleFixed) return;
  const int32_t k = work->k;
  double* g = work->context.gradient;
  double* H = work->context.H;
  g[k] -= d[2];
  for (int32_t i = 0; i < k; ++i) H[PackedIndex(k, i)] += d[3] * work->rowBuffer[i];
  H[PackedIndex(k, k)] += d[4];
  // The index call above stored this entry's scores before slot k was filled, so the row is stored
  // again with the scale's score in it.
  if (work->scores != nullptr) {
    work->scoreBuffer[k] = d[2];
    StoreIndexScores(work, work->scoreBuffer);
  }
}

// Works on all n parameters rather than the first k, so the callback must fill the whole score
// buffer first; a slot left alone would carry the previous entry's score into both sums.
void AccumulateScoreOuterProduct(IndexModelWork* work) {
  const int32_t n = work->n;
  const double* s = work->scoreBuffer;
  double* g = work->context.gradient;
  for (int32_t i = 0; i < n; ++i) g[i] -= s[i];
  PackedAddOuterProduct(work->context.H, s, n);
  StoreIndexScores(work, s);
}

void IndexModelLoopInit(IndexModelWork* work, const IndexLoopOptions& options, const double* x) {
  NonlinOptContext& c = work->context;
  NonlinOptInit(&c, work->n, false);
  // The limits are written after NonlinOptInit so that the instruction's options stand over its
  // settings.
  c.settings.iteration_limit = options.iterations;
  c.settings.subiteration_limit = options.subiterations;
  c.settings.trace = options.trace ? 1 : 0;
  if (IsValidValue(options.convergence) && options.convergence > 0) c.settings.convergence = options.convergence;
  // The derivatives are analytic: they hold where f no longer resolves a step.
  c.flat_relative = kSummedObjectiveRounding;
  HillClimbWorkInit(&c, work->n, false);
  VecCopy(x, c.x, work->n);
  c.objective = IndexModelValue;
  c.user = work;
  c.status = kOptRunning;
}

// Each pass evaluates f with derivatives, inverts the curvature in place and lets the hill climber
// move c.x. Running out of iterations leaves the status at kOptRunning, which is how a fit that
// did not converge is told apart.
double IndexModelLoop(IndexModelWork* work, bool robust, int32_t* rank) {
  NonlinOptContext& c = work->context;
  const int32_t n = work->n;
  // Start values that give an observation no probability (cut points out
  // of order, limits that leave no interval) are the user's to mend.
  if (!IsValidValue(work->evaluator(c.x, work, false))) RaiseError(1702);
  for (int32_t i = 1; i <= c.settings.iteration_limit; ++i) {
    VecCopy(c.x, c.saved, n);
    double f = work->evaluator(c.x, work, true);
    if (!IsValidValue(f)) RaiseError(510);
    // The inverse overwrites the curvature; the next derivative pass clears it and builds it
    // afresh.
    InvertPacked(c.H, n);
    // The climber takes f by address and may change it, so the starting value is kept for the
    // trace, which shows log L and hence flips both signs.
    const double f_old = f;
    HillClimbIterate(&f, IndexModelValue, &c, work);
    c.iterations = i;
    if (c.settings.trace) PrintHillClimbTrace(&c, -f_old, -f);
    if (c.status != kOptRunning) break;
  }
  // Everything reported comes from the estimates themselves.
  if (robust) {
    // Score arrays are set up after the iterations, so that the final pass alone fills them. The
    // zeros matter for entries the accessor skips: their scores are never written and must add
    // nothing to the robust covariance.
    work->scoreStore.resize(static_cast<size_t>(n));
    for (EntryValues& s : work->scoreStore) {
      s = AllocEntryValues(work->range->first, work->range->last);
      for (int32_t t = work->range->first; t <= work->range->last; ++t) s[t] = 0.0;
    }
    work->scores = work->scoreStore.data();
  }
  // The last step may have moved c.x since the curvature was built, so value, residuals, scores
  // and inverse are all recomputed at the final point.
  const double f = work->evaluator(c.x, work, true);
  if (!IsValidValue(f)) RaiseError(510);
  const int32_t r = InvertPacked(c.H, n);
  if (rank != nullptr) *rank = r;
  return -f;
}

// The context's H already holds the inverse curvature here, so this must follow IndexModelLoop.
// The robust flag must match the one given there, because the score rows exist only if the loop
// made them.
void FinishIndexEstimates(ResultsBlock* block, IndexModelWork* work, bool robust) {
  const int32_t n = work->n;
  VecCopy(work->context.x, block->coefficients, n);
  VecCopy(work->context.H, block->covariance, static_cast<int32_t>(PackedSize(n)));
  if (robust) SandwichFromRows(block->covariance, work->scores, n, work->range, &block->covarianceSettings);
}

void GrowIndexModelBlock(ResultsBlock* block, int32_t n) {
  const int32_t k = block->nreg;
  // The regressor list is copied out, and the range and dependent held aside, because allocating
  // the results arrays replaces what the block holds; they are put back before the data are
  // attached again.
  std::vector<SeriesLagPair> regressors(block->regressors, block->regressors + k);
  const EntryRange range = block->range;
  SeriesRecord* dependent = block->dependent;
  // With k = 3 and n = 5 this asks for 2 extra slots. The regressor count stays at k until
  // DescribeIndexModelBlock raises it, and labels are made for the first k alone.
  AllocateResultsArrays(block, std::max(n - k, 0));
  for (int32_t i = 0; i < k; ++i) block->regressors[i] = regressors[static_cast<size_t>(i)];
  block->range = range;
  block->dependent = dependent;
  AttachRegressionData(block);
  MakeRegressorLabels(block->regressors, k, block->labels);
}

void DescribeIndexModelBlock(ResultsBlock* block, int32_t k, int32_t n, bool robust) {
  // Keeps the total number of slots unchanged, and so must come before nreg is overwritten: 3
  // regressors with 2 extra slots and n = 5 become 5 and 0.
  block->extraSlots = block->nreg + block->extraSlots - n;
  block->nreg = n;
  block->kind = kRegKindCoefficients | kRegKindCovariance | kRegKindLinearIndex | kRegKindRegressors |
                kRegKindSingleEquation;
  block->statisticForm = kFormAsymptotic;
  block->varianceConcentrated = 0;
  block->hasFitStatistics = 0;
  block->hasCovariance = 1;
  block->robust = robust ? 1 : 0;
  block->dfCorrection = 0;
  block->rankAdjustment = 0;
  block->nfree = block->nreg;
  block->seesq = block->sigmasq = block->rss = 0;
  // The index terms share the block's own arrays, which works because the index coefficients are
  // the first k parameters.
  block->indexTerms = block->regressors;
  block->indexCoefficients = block->coefficients;
  block->indexTermCount = k;
}

void PrintIndexModelHeader(ResultsBlock* block, const NonlinOptContext& context, bool print, const char* title) {
  PrintMethodHeader(block, print, title, "Newton-Raphson");
  PrintConvergenceStatus(block, &context);
  if (block->robust && !block->noOutput) PrintCovarianceKind(block);
}

void PublishIndexModel(ResultsBlock* block, const NonlinOptContext& context, bool vcv) {
  PrintTableAndPublish(block, vcv, kPublishArrays | kPublishCounts | kPublishStdErrors | kPublishSave);
  SetConvergenceVariables(&context, nullptr, 0);
}

// Sorts the usable values and counts runs of equal ones: 2, 1, 2, 3 gives values 1, 2, 3 with
// counts 1, 2, 1. Equality is exact, so values that differ by rounding become separate entries.
ValueTable BuildValueTable(const EntryValues& v, const EntryRange& range) {
  std::vector<double> values;
  for (int32_t t = range.first; t <= range.last; ++t)
    if (RangeUsesEntry(&range, t) && IsValidValue(v[t])) values.push_back(v[t]);
  std::sort(values.begin(), values.end());
  ValueTable table;
  std::vector<double> distinct;
  std::vector<int32_t> counts;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i == 0 || values[i] != values[i - 1]) {
      distinct.push_back(values[i]);
      counts.push_back(0);
    }
    ++counts.back();
  }
  table.count = static_cast<int32_t>(distinct.size());
  // Both arrays get at least one element, so an empty table still has storage while its count is
  // 0.
  table.values = TempZeroedDoubles(std::max(table.count, 1));
  table.counts = static_cast<int32_t*>(MemAllocTemp(std::max(table.count, 1), sizeof(int32_t)));
  for (int32_t j = 0; j < table.count; ++j) {
    table.values[j] = distinct[static_cast<size_t>(j)];
    table.counts[j] = counts[static_cast<size_t>(j)];
  }
  return table;
}

// Binary search, which relies on the table being sorted. In a table of 1, 2, 3 the value 2 gives
// 1, while 2.5 stops at the 3, fails the equality test and gives -1.
int32_t ValueTableIndex(const ValueTable& table, double value) {
  const double* begin = table.values;
  const double* end = begin + table.count;
  const double* p = std::lower_bound(begin, end, value);
  return p != end && *p == value ? static_cast<int32_t>(p - table.values) : -1;
}

namespace {

// The constraint rows of the work's model over its usable entries, the
// regressors scaled by their largest magnitudes: along a direction d with
// a'd > 0 the probability of the observed outcome rises towards 1. Each
// entry has the same number of rows (a row of zeros where it has fewer).
struct SeparationRows {
  IndexModelWork* work = nullptr;
  std::vector<int32_t> entries;
  std::vector<double> scale, x;  // k each; x the scaled row of `fetched`
  int32_t perEntry = 1;
  // The entry whose scaled row is in x, so that consecutive rows of one entry share a single
  // fetch.
  int32_t fetched = -1;
};

// Produces constraint row i on demand, so the full matrix is never stored.
void FetchSeparationRow(int64_t i, double* a, void* user) {
  auto& rows = *static_cast<SeparationRows*>(user);
  IndexModelWork* work = rows.work;
  const int32_t k = work->k, P = work->n, J = work->categoryCount;
  // Rows of one entry are adjacent: with 2 per entry, row 5 is row 1 of the third entry in the
  // list.
  const int32_t t = rows.entries[static_cast<size_t>(i / rows.perEntry)];
  const auto r = static_cast<int32_t>(i % rows.perEntry);
  const double* x = rows.x.data();
  if (rows.fetched != t) {
    // The result needs no test, since the list holds just the entries whose fetch succeeded when
    // it was built.
    RowAccessorFetch(work->rowAccessor, t, work->rowBuffer);
    for (int32_t j = 0; j < k; ++j) rows.x[static_cast<size_t>(j)] = work->rowBuffer[j] / rows.scale[static_cast<size_t>(j)];
    rows.fetched = t;
  }
  std::fill(a, a + P, 0.0);
  const auto y = static_cast<int32_t>(work->dependent[t]);
  switch (work->separation) {
    case kSeparationBinary:
      // The index rises for a one and falls for a zero.
      for (int32_t j = 0; j < k; ++j) a[j] = y != 0 ? x[j] : -x[j];
      break;
    case kSeparationOrdered:
      // Row 0: the index rises past the lower cut of its category; row 1:
      // the upper cut rises past the index. None past the end categories.
      if (r == 0 && y > 0) {
        // The J - 1 cuts follow the k coefficients. With J = 3, category 1 has its lower cut in
        // slot k and its upper cut in slot k + 1.
        for (int32_t j = 0; j < k; ++j) a[j] = x[j];
        a[k + y - 1] = -1.0;
      }
      if (r == 1 && y < J - 1) {
        for (int32_t j = 0; j < k; ++j) a[j] = -x[j];
        a[k + y] = 1.0;
      }
      break;
    default: {
      // Multinomial: the own category's index rises against rival r (the
      // categories other than its own in order; category 0's index is 0).
      const int32_t c = r < y ? r : r + 1;
      for (int32_t j = 0; j < k; ++j) {
        if (y > 0) a[(y - 1) * k + j] += x[j];
        if (c > 0) a[(c - 1) * k + j] -= x[j];
      }
      break;
    }
  }
}

}  // namespace

// One pass collects the usable entries with each regressor's largest magnitude and its extremes;
// the direction search then reads the rows through FetchSeparationRow.
int32_t FindSeparation(IndexModelWork* work) {
  if (work->separation == kSeparationNone) return -1;
  const int32_t k = work->k, P = work->n, J = work->categoryCount;
  const EntryRange& range = *work->range;
  SeparationRows rows;
  rows.work = work;
  rows.scale.assign(static_cast<size_t>(k), 0.0);
  rows.x.assign(static_cast<size_t>(k), 0.0);
  std::vector<double> lo(static_cast<size_t>(k), HUGE_VAL), hi(static_cast<size_t>(k), -HUGE_VAL);
  for (int32_t t = range.first; t <= range.last; ++t) {
    if (!RowAccessorFetch(work->rowAccessor, t, work->rowBuffer)) continue;
    rows.entries.push_back(t);
    for (int32_t j = 0; j < k; ++j) {
      const double v = work->rowBuffer[j];
      rows.scale[static_cast<size_t>(j)] = std::max(rows.scale[static_cast<size_t>(j)], std::fabs(v));
      lo[static_cast<size_t>(j)] = std::min(lo[static_cast<size_t>(j)], v);
      hi[static_cast<size_t>(j)] = std::max(hi[static_cast<size_t>(j)], v);
    }
  }
  // A regressor that is zero throughout would otherwise be divided by zero when its row is scaled.
  for (double& s : rows.scale)
    if (!(s > 0)) s = 1.0;
  rows.perEntry = work->separation == kSeparationBinary    ? 1
                  : work->separation == kSeparationOrdered ? 2
                                                           : std::max(J - 1, 1);
  std::vector<double> d(static_cast<size_t>(P));
  // Computed in 64 bits because entries times rows per entry can exceed a 32-bit count.
  const auto R = static_cast<int64_t>(rows.entries.size()) * rows.perEntry;
  if (!FindSeparatingDirection(R, P, FetchSeparationRow, &rows, d.data())) return -1;
  // The regressor whose term moves the index most across the data; the
  // constant's never does, so it is named only when nothing else is.
  const int32_t blocks = work->separation == kSeparationMultinomial ? J - 1 : 1;
  int32_t best = -1, best_term = 0;
  double largest = 0, largest_term = 0;
  for (int32_t j = 0; j < k; ++j) {
    double term = 0;
    // A multinomial regressor has one coefficient per category other than 0, and the largest in
    // size speaks for it.
    for (int32_t b = 0; b < blocks; ++b) term = std::max(term, std::fabs(d[static_cast<size_t>(b * k + j)]));
    // The direction belongs to scaled regressors, so dividing by the scale returns it to the
    // data's units. A term of 0.6 on a regressor running from 10 to 30 swings by 0.6 * 20 / 30 =
    // 0.4; a constant has no spread and swings by 0.
    const double swing =
        term * (hi[static_cast<size_t>(j)] - lo[static_cast<size_t>(j)]) / rows.scale[static_cast<size_t>(j)];
    if (swing > largest) largest = swing, best = j;
    if (term > largest_term) largest_term = term, best_term = j;
  }
  return best >= 0 ? best : best_term;
}

double LikelihoodRatioSignificance(double statistic, int32_t degrees) {
  return ChiSquaredSignificance(statistic, degrees);
}

// The integer arguments are option positions, not values. The missing dependent is refused before
// the range is prepared.
EntryValues PrepareIndexModel(ResultsBlock* block, const char* name, int ent, int equ, int smp, int clu) {
  const RegressionSpecification spec = SpecificationFromOptions(-1, equ, ent);
  ReadRegressionSpecification(block, spec, 0);
  if (block->dependent == nullptr) RaiseError(403, name, "depvar");
  RegressionRangeSpecification where = RangeFromSlots(false);
  where.sample = ArgCode(smp);
  where.cluster = ArgCode(clu);
  return PrepareRegressionRange(block, where);
}

// Iterations and subiterations are read without asking whether they were given, so they lean on
// the defaults in the option list. An absent convergence value stays missing, and the loop then
// keeps its own setting.
IndexLoopOptions ReadIndexLoopOptions(int ite, int sub, int tra, int cvc) {
  IndexLoopOptions options;
  options.iterations = OptionInt(ite);
  options.subiterations = OptionInt(sub);
  options.trace = ArgSwitch(tra);
  options.convergence = OptionGiven(cvc) ? OptionReal(cvc, MissingValue) : MissingValue;
  return options;
}

// The caller must fill x beforehand, because a short vector replaces just the leading values: 3
// elements against a limit of 5 leave x[3] and x[4] as they were. Without refuse_longer, elements
// past the limit are ignored.
void ApplyStartValues(double* x, int32_t limit, int ini, const char* refuse_longer) {
  const auto* array = ArgObject<const ArrayDescriptor>(ini);
  if (array == nullptr) return;
  int32_t rows = 0, columns = 0;
  const auto* data = static_cast<const double*>(ArrayGetData(array, &rows, &columns));
  const int64_t length = CountArrayElements(rows, columns, array->shape);
  if (refuse_longer != nullptr && length > limit)
    RaiseError(1714, refuse_longer, static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX)), limit);
  for (int64_t i = 0; i < std::min<int64_t>(length, limit); ++i) x[i] = data[i];
}

// The order is part of the contract, since EstimateIndexModel reads options by position. The
// entries are appended, so the list must be empty when this is called; an instruction's own
// options come after.
void AddIndexModelOptions(OptionList* options) {
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  options->insert(options->end(), {
      OptTyped("ENT", kTypeInteger),
      OptTyped("ITE", kTypeInteger, 100),
      OptSwitch("TRA"),
      OptSwitch("PRI", 1),
      OptSwitch("VCV"),
      OptTyped("SMP", per_entry),
      OptTyped("INI", tc::VectorReal),
      OptSwitch("UNR"),
      OptTyped("CVC", kTypeReal),
      OptTyped("SUB", kTypeInteger, 30),
      OptSwitch("ROB"),
      OptTyped("LAG", kTypeReal),
      OptChoice("LWI", {"NEW", "BAR", "DAM", "PAR", "QUA", "FLA", "PAN", "WHI"}, 0),
      OptTyped("LWF", tc::VectorReal),
      OptTyped("DAM", kTypeReal),
  });
}

// The block must already have room for n parameters. The separation check comes after the fit and
// can overrule the convergence status the loop reached.
double EstimateIndexModel(ResultsBlock* block, IndexModelWork* work, const double* start, bool robust, int32_t* rank) {
  enum { kIte = 1, kTra = 2, kCvc = 8, kSub = 9 };  // their places in AddIndexModelOptions
  IndexModelLoopInit(work, ReadIndexLoopOptions(kIte, kSub, kTra, kCvc), start);
  int32_t kept = 0;
  const double logL = IndexModelLoop(work, robust, &kept);
  if (rank != nullptr) *rank = kept;
  FinishIndexEstimates(block, work, robust);
  DescribeIndexModelBlock(block, work->k, work->n, robust);
  work->separatedBy = FindSeparation(work);
  if (work->separatedBy >= 0) {
    ReportWarning(1437, BlockLabel(block, work->separatedBy));
    // Puts the status back to running so that later reports treat the fit as not converged, even
    // if the climber had stopped normally.
    work->context.status = kOptRunning;
    MarkAllCoefficients(block, kCoefficientDiverged);
  } else {
    MarkDroppedCoefficients(block, kept);
  }
  block->logLikelihood = block->functionValue = logL;
  return logL;
}

void StoreIndexModelOutputs(const ResultsBlock* block, double logL, const EntryValues& values, int32_t k) {
  SetReservedValue("%FUNCVAL", logL);
  SetReservedValue("%LOGL", logL);
  if (SeriesRecord* out = ArgSeries(4); out != nullptr && values) {
    // The block is const, so a copy of its range is what gets passed by address.
    EntryRange where = block->range;
    SeriesStoreRange(out, &where, values);
  }
  StoreValuesAsSeries(ArgSeries(5), block->coefficients, k);
}
