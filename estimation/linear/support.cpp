/*
 * Carries a single-equation linear fit from its instruction's options to its stored results,
 * around one ResultsBlock that the steps share. Options and slots become a specification, from
 * which the block's regressors and dependent variable are read. Only then can the range be trimmed
 * and masked, since that depends on which series take part; the data views and the row accessor
 * come last, over the finished range. The workspace functions build on that accessor or on the
 * instruments. After estimation, other functions form the J test, rewrite encoded regressors as
 * their terms, and print, publish and store the fit.
 */
#include "estimation/linear/support.h"

#include <cstring>
#include <vector>

#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/lang/models.h"
#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/output.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "core/program/options.h"
#include "core/program/params.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/laststore.h"
#include "estimation/results/stdoutput.h"
#include "instructions/equations/instruments.h"
#include "instructions/shared/regressors.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/regression/momentrows.h"
#include "numerics/optim/optim.h"
#include "numerics/regression/robustcov.h"

// Collects the distinct pairs, fills the mapping Q, then passes the coefficients and covariance
// through it. If an encoded regressor stands for 0.5 X + 0.25 X{1} and has coefficient 2, X gets
// 1.0 and X{1} gets 0.5. If X is also a regressor itself, with coefficient 3, both share one
// column and X ends at 4.0.
void UnravelEncodedRegressors(ResultsBlock* block, int32_t trailing) {
  const int32_t nreg = block->nreg;
  const int32_t plain = nreg - trailing;
  bool any = false;
  for (int32_t g = 0; g < plain && !any; ++g) any = FindSeriesEncoding(block->regressors[g].series) != nullptr;
  if (!any) return;
  ResetPairCollector();
  for (int32_t g = 0; g < plain; ++g) {
    const SeriesLagPair& r = block->regressors[g];
    // A lag on the encoded regressor shifts its terms: a term at lag 1 under a regressor at lag 2
    // is collected at lag 3.
    if (const SeriesEncoding* e = FindSeriesEncoding(r.series)) {
      for (int32_t k = 0; k < e->count; ++k) AddUniquePair(e->terms[k].series, e->terms[k].lag + r.lag);
    } else {
      AddUniquePair(r.series, r.lag);
    }
  }
  int32_t m = 0;
  const SeriesLagPair* collected = GetCollectedPairs(&m);
  const std::vector<SeriesLagPair> pairs(collected, collected + m);
  const int32_t N = m + trailing;
  // Q: nreg x N, column-major.
  std::vector<double> Q(static_cast<size_t>(nreg) * N, 0.0);
  auto at = [&](int32_t row, int32_t col) -> double& { return Q[static_cast<size_t>(row) + static_cast<size_t>(col) * nreg]; };
  for (int32_t g = 0; g < plain; ++g) {
    const SeriesLagPair& r = block->regressors[g];
    if (const SeriesEncoding* e = FindSeriesEncoding(r.series)) {
      // Weights are added, not assigned, so that an encoding naming the same pair twice gets the
      // sum of both weights in the one cell.
      for (int32_t k = 0; k < e->count; ++k)
        at(g, FindSeriesLagPair(pairs.data(), m, e->terms[k].series, e->terms[k].lag + r.lag)) += e->weights[k];
    } else {
      at(g, FindSeriesLagPair(pairs.data(), m, r.series, r.lag)) = 1.0;
    }
  }
  for (int32_t t = 0; t < trailing; ++t) at(plain + t, m + t) = 1.0;
  // The products are formed, and the trailing pairs saved, while the block still holds the old
  // arrays. The allocation below sizes them for N, which can be larger or smaller than the old
  // nreg.
  std::vector<double> b(static_cast<size_t>(N)), V(static_cast<size_t>(PackedSize(N))), work(static_cast<size_t>(nreg));
  DenseRowsDotVector(Q.data(), block->coefficients, b.data(), nreg, N);
  PackedCongruence(block->covariance, Q.data(), V.data(), work.data(), nreg, N);
  std::vector<SeriesLagPair> tail(block->regressors + plain, block->regressors + nreg);
  block->nreg = N;
  AllocateResultsArrays(block, 0);
  for (int32_t i = 0; i < m; ++i) block->regressors[i] = pairs[static_cast<size_t>(i)];
  for (int32_t t = 0; t < trailing; ++t) block->regressors[m + t] = tail[static_cast<size_t>(t)];
  std::memcpy(block->coefficients, b.data(), b.size() * sizeof(double));
  std::memcpy(block->covariance, V.data(), V.size() * sizeof(double));
}

EntryValues StoreResidualSeries(const ResultsBlock* block, SeriesRecord* series, const EntryValues& residuals,
                                EntryRange* range) {
  StoreResidualsSeries(residuals, range);
  if (series == nullptr) return EntryValues{};
  SeriesClear(series);
  SeriesStoreRange(series, range, residuals);
  // A name beginning with "No " marks a series that has not been named yet. The 17 bytes hold 16
  // characters and the terminator, which leaves 14 for the dependent's name after "R_".
  if (std::strncmp(SeriesGetName(series), "No ", 3) == 0) {
    char name[17];
    if (block->dependent != nullptr)
      FormatToBuffer(name, sizeof name, "R_%s", SeriesGetName(block->dependent));
    else
      FormatToBuffer(name, sizeof name, "Residuals");
    SeriesSetName(series, name);
  }
  return SeriesGetData(series).As<double>();
}

void StoreValuesAsSeries(SeriesRecord* series, const double* values, int32_t n) {
  if (series == nullptr || n <= 0) return;
  EntryRange range;
  RangeInitUnset(&range);
  // Both ends are set outright, so no defaults are left pending. The view below starts at entry 1,
  // so entry t takes values[t - 1].
  range.first = 1;
  range.last = n;
  range.defaultsPending = false;
  SeriesStoreRange(series, &range, EntryValues{const_cast<double*>(values), 1, n});
}

void InitInstrumentCrossProducts(RegressionWork* work, int32_t n, bool check) {
  int32_t m = 0;
  const SeriesLagPair* instruments = CurrentInstruments(&m);
  // Tested before the workspace is set up: 2 instruments for 3 coefficients stop here with error
  // 1409 (3, 2).
  if (check && m < n) RaiseError(1409, n, m);
  RegressionWorkInit(work, m, n);
  GetRegressorDataPointers(instruments, m, work->series);
  work->offset = nullptr;
}

// Needs a workspace already set up by InitInstrumentCrossProducts: work->n gives the order of the
// matrix and the accessor reads the instruments.
int32_t SetInstrumentWeightMatrix(RegressionWork* work, const ArrayDescriptor* weights, const EntryRange* range) {
  const int32_t m = work->n;
  // The accessor holds the address of the range's mask, so the range must outlive its use through
  // work. This is set before the two cases part, so it also applies when the matrix is given.
  if (range->mask) {
    work->accessor.skip = RowAccessorMaskTest;
    work->accessor.skipData = &range->mask;
  }
  if (weights != nullptr) {
    const auto* data = static_cast<const double*>(ArrayGetDataOfSize(weights, m, m));
    // A symmetric array is already packed and is copied as it stands. Another shape is averaged
    // with its transpose: 0.2 at (1,0) and 0.4 at (0,1) give 0.3 for the pair.
    if (weights->shape == kShapeSymmetric) {
      std::memcpy(work->P, data, static_cast<size_t>(PackedSize(m)) * sizeof(double));
    } else {
      for (int32_t i = 0; i < m; ++i)
        for (int32_t j = 0; j <= i; ++j)
          work->P[PackedIndex(i, j)] = 0.5 * (data[i + static_cast<int64_t>(j) * m] + data[j + static_cast<int64_t>(i) * m]);
    }
    // A given matrix is not factored here, so the order m is returned as its rank.
    return m;
  }
  McovAccumulate(work->P, nullptr, &work->accessor, m, work->row, range, 0);
  // The inversion overwrites work->P, so the pivots are judged against a copy of the original
  // cross products.
  std::vector<double> reference(work->P, work->P + PackedSize(m));
  const int32_t rank = PackedCholeskyInvert(work->P, m, 2, nullptr, reference.data());
  if (rank < m) ReportWarning(1410, GetFirstZeroPivot());
  return rank;
}

// Takes over the accessor that AttachRegressionData built in the block, so that must have run
// first.
void InitRegressorCrossProducts(RegressionWork* work, const ResultsBlock* block) {
  RegressionWorkInit(work, block->nreg, block->nreg);
  work->accessor = block->regressorAccessor;
  work->offset = nullptr;
  work->centre = nullptr;
}

// The sources are tried in order: last regression, equation, card. With the last regression, the
// equation, the entry count and extraSlots are ignored.
void ReadRegressionSpecification(ResultsBlock* block, const RegressionSpecification& spec, int32_t extraSlots) {
  if (spec.last) {
    if (!(LastRegression().kind & kRegKindSingleEquation)) RaiseError(1401);
    RestoreLastRegression(block);
    if (spec.dependent != nullptr) block->dependent = spec.dependent;
    return;
  }
  int32_t nreg;
  if (spec.equation != nullptr) {
    EquationCheckDefined(spec.equation, false);
    nreg = spec.equation->count;
  } else {
    // Only the count is taken here; GetRegressorPairs fetches the pairs once the arrays have been
    // sized for them. Asking for 4 entries and getting 3 is error 703 (4, 3).
    nreg = ReadRegressorList(spec.entries);
    if (spec.entries > 0 && nreg < spec.entries) RaiseError(703, spec.entries, nreg);
  }
  block->nreg = nreg;
  AllocateResultsArrays(block, extraSlots);
  if (spec.equation != nullptr) {
    for (int32_t i = 0; i < nreg; ++i)
      block->regressors[i] =
          SeriesLagPair{SeriesGetNumber(spec.equation->terms[i].series), spec.equation->terms[i].lag};
  } else if (nreg > 0) {
    GetRegressorPairs(block->regressors);
  }
  // A dependent variable given as a parameter wins over the equation's. A card list without one
  // leaves null, which ReadLinearFit turns into error 403.
  block->dependent =
      spec.dependent != nullptr ? spec.dependent : (spec.equation != nullptr ? spec.equation->dependent : nullptr);
}

void ExcludeIntervals(EntryRange* range, const int32_t* list) {
  if (list == nullptr || RangeIsInvalid(range) || range->last < range->first) return;
  // The intervals are applied to a copy, and entries the copy rejects are then cleared in the real
  // mask, so a list can only remove entries. If it removes none, no mask is made.
  EntryRange listed = *range;
  ApplyIntervalsToMask(&listed, list);
  for (int64_t t = range->first; t <= range->last; ++t) {
    if (RangeUsesEntry(&listed, t)) continue;
    if (!range->mask) RangeAllocMask(range);
    if (uint8_t* m = range->mask.At(t)) *m = 0;
  }
}

// The spread restored with the last regression, for a re-estimation without
// a spread of its own: entries it does not weight positively are left out.
void KeepStoredSpread(EntryRange* range, const EntryValues& spread) {
  range->spread = spread;
  // Without a stored spread, no entry is dropped.
  if (!spread) return;
  for (int32_t t = range->first; t <= range->last; ++t) {
    // An entry stays only if the spread covers it with a value above zero. A NaN fails that
    // comparison too, so its entry is masked out.
    if (!RangeUsesEntry(range, t) || (spread.Covers(t) && spread[t] > 0.0)) continue;
    if (!range->mask) RangeAllocMask(range);
    if (uint8_t* m = range->mask.At(t)) *m = 0;
  }
}

// The block's regressors and dependent variable must be in place, because they decide the ends and
// the missing-value mask. With keepEnds the block's range must also be filled already, as
// RestoreLastRegression is relied on to do.
EntryValues PrepareRegressionRange(ResultsBlock* block, const RegressionRangeSpecification& spec) {
  EntryRange& range = block->range;
  // The stored spread is picked up before the range can be reset. The mask is dropped in both
  // cases, so a re-estimation rebuilds its sample from the expression, the stored intervals and
  // the missing values.
  const EntryValues stored_spread = spec.keepEnds ? range.spread : EntryValues{};
  if (!spec.keepEnds) RangeInitUnset(&range);
  range.mask = EntryMask{};
  range.defaultsPending = true;
  if (spec.firstGiven) range.first = spec.first;
  if (spec.lastGiven) range.last = spec.last;
  if (spec.firstGiven && spec.lastGiven && range.last < range.first) RaiseError(511, range.first, range.last);
  // Ends come before masks: trimming settles the unset ends from the data, and the sample
  // expression is then evaluated over that span.
  if (block->dependent != nullptr) TrimRangeToSeries(&range, block->dependent, 0);
  TrimRangeToRegressors(&range, block->regressors, block->nreg);
  TrimRangeToRegressors(&range, spec.instruments, spec.instrumentCount);
  BuildMaskFromExpression(&range, spec.sample);
  ExcludeIntervals(&range, spec.sampleList);
  if (block->dependent != nullptr) MaskOutMissingEntries(&range, block->dependent, 0);
  MaskMissingForRegressors(&range, block->regressors, block->nreg);
  MaskMissingForRegressors(&range, spec.instruments, spec.instrumentCount);
  // A new spread expression replaces a stored one entirely. Either way this follows the
  // missing-value masks, and the cluster values are evaluated after it, on the range it leaves.
  if (spec.spread != nullptr)
    range.spread = EvaluateExpressionOverRange(&range, spec.spread, 3);
  else
    KeepStoredSpread(&range, stored_spread);
  const EntryValues cluster =
      spec.cluster != nullptr ? EvaluateExpressionOverRange(&range, spec.cluster, 1) : EntryValues{};
  // Checked once the sample, missing values and spread have all had their chance to exclude
  // entries.
  RangeRequireEntries(&range);
  if (range.first < 1)
    RaiseError(505, "Using", range.first, range.last,
               block->dependent != nullptr ? SeriesGetName(block->dependent) : "the regressors");
  AttachRegressionData(block);
  return cluster;
}

// Must run again after a change to the block's regressors or range, since the views and the
// accessor are built from both.
void AttachRegressionData(ResultsBlock* block) {
  const EntryRange& range = block->range;
  GetRegressorDataPointers(block->regressors, block->nreg, block->regressorData);
  block->dependentData = SeriesLagView(block->dependent, 0);
  // A dependent variable that offers no direct view is copied out entry by entry, into storage
  // indexed by the same entry numbers, so later code can read both kinds alike.
  if (!block->dependentData && block->dependent != nullptr) {
    block->dependentData = AllocEntryValues(range.first, range.last);
    for (int64_t t = range.first; t <= range.last; ++t) block->dependentData[t] = SeriesValueAt(block->dependent, t);
  }
  RowAccessorInitSeries(&block->regressorAccessor, block->nreg, block->regressorData, &range);
}

void FinishInstrumentJTest(ResultsBlock* block, RegressionWork* work, const EntryValues& residuals, double degrees,
                           int jro, bool robust) {
  EntryRange* range = &block->range;
  // Leaves the instruments' products with the residuals in work->g, which the quadratic form with
  // work->P turns into uzwzu. All three jro choices start from that number.
  RegressionWorkAccumulate(residuals, range, work);
  block->uzwzu = PackedQuadForm(work->P, work->g, work->n);
  block->jDegrees = degrees;
  if (jro == 0) {
    block->jStatistic = block->uzwzu;
    block->jKind = block->statisticForm == kFormAsymptotic ? kJChiSquaredAsym : kJScaledBySeesq;
    return;
  }
  // A robust fit is expected to have left its moment matrix in work->S. Otherwise it is formed
  // here from the residuals; the covariance then computed goes to a scratch array, so the block's
  // own stays unchanged.
  if (!robust) {
    WeightedCrossProductDispatch(work->S, &residuals, work, 0, range);
    std::vector<double> scratch(static_cast<size_t>(PackedSize(block->nreg)) + 1);
    RegressionSandwichCovariance(work, work->weight, scratch.data());
  }
  // Choice 1 replaces the statistic by one computed from the work. The other choice keeps uzwzu as
  // the statistic and stores a significance level computed for it.
  if (jro == 1) {
    block->jStatistic = ComputeJStatistic(work);
    block->jKind = kJChiSquared;
  } else {
    block->jStatistic = block->uzwzu;
    block->jSignificance = JStatisticSignificance(work, block->uzwzu);
    block->jKind = kJStored;
  }
}

const double* VectorValues(const ArrayDescriptor* array, int32_t n) {
  int32_t rows = 0, columns = 0;
  const auto* data = static_cast<const double*>(ArrayGetData(array, &rows, &columns));
  // A column count of 0 is read as 1. For n = 3, the shapes 3x0, 3x1 and 1x3 pass, while 2x3
  // raises the error.
  const int32_t across = columns > 0 ? columns : 1;
  if ((rows != n || across != 1) && (rows != 1 || across != n)) RaiseError(605, n, 1, rows, columns);
  return data;
}

int32_t InvertPacked(double* S, int32_t n) {
  // The inversion works in place, so the original values are copied to serve as the scale for the
  // pivot test.
  std::vector<double> reference(S, S + PackedSize(n));
  return PackedCholeskyInvert(S, n, 2, nullptr, reference.data());
}

const double* SymmetricUserLagWeights(const ArrayDescriptor* lwf, int32_t* count) {
  *count = 0;
  if (lwf == nullptr) return nullptr;
  int32_t rows = 0, columns = 0;
  const auto* data = static_cast<const double*>(ArrayGetData(lwf, &rows, &columns));
  const int32_t given = static_cast<int32_t>(CountArrayElements(rows, columns, lwf->shape));
  // Rounds down to an odd count so that there is a middle weight for lag 0: 5 weights stay 5, 4
  // become 3, and 1 stays 1.
  const int32_t n = given > 0 ? 2 * ((given - 1) / 2) + 1 : 0;
  if (n == 0) return nullptr;
  auto* w = static_cast<double*>(MemAllocTemp(n, sizeof(double)));
  // Each weight is averaged with its mirror image around the middle: 0.2, 1, 0.4 becomes 0.3, 1,
  // 0.3.
  for (int32_t i = 0; i < n; ++i) w[i] = 0.5 * (data[i] + data[n - 1 - i]);
  *count = n;
  return w;
}

// The first source set wins, in the order last regression, instruments, model, then equation or
// card. Dependent variables taken from a last regression or an equation follow the regressors in
// the list.
std::vector<SeriesLagPair> ReadVariableList(const VariableListSpecification& spec) {
  std::vector<SeriesLagPair> pairs;
  if (spec.last) {
    const ResultsBlock& last = LastRegression();
    if (!(last.kind & kRegKindSingleEquation)) RaiseError(1401);
    pairs.assign(last.regressors, last.regressors + last.nreg);
    if (spec.dependents && last.dependent != nullptr)
      pairs.push_back(SeriesLagPair{SeriesGetNumber(last.dependent), 0});
  } else if (spec.instruments) {
    int32_t m = 0;
    const SeriesLagPair* instruments = CurrentInstruments(&m);
    if (m == 0) RaiseError(1408);
    pairs.assign(instruments, instruments + m);
  } else if (spec.model != nullptr) {
    const int32_t n = CollectModelRegressors(spec.model, spec.dependents);
    // The spare element keeps the vector non-empty, so there is a real buffer to pass even when
    // the model yields no regressors.
    std::vector<EquationTerm> terms(static_cast<size_t>(n) + 1);
    LinCombGetTerms(terms.data());
    for (int32_t i = 0; i < n; ++i)
      pairs.push_back(SeriesLagPair{SeriesGetNumber(terms[static_cast<size_t>(i)].series), terms[static_cast<size_t>(i)].lag});
  } else {
    RegressionSpecification regressors;
    regressors.equation = spec.equation;
    regressors.entries = spec.entries;
    // A temporary block lets the ordinary specification reader do the work. Only its pairs are
    // kept; the equation's dependent variable is added separately below.
    ResultsBlock block;
    ReadRegressionSpecification(&block, regressors, 0);
    pairs.assign(block.regressors, block.regressors + block.nreg);
    if (spec.equation != nullptr && spec.dependents && spec.equation->dependent != nullptr)
      pairs.push_back(SeriesLagPair{SeriesGetNumber(spec.equation->dependent), 0});
  }
  return pairs;
}

// A slot whose type is 0 was not given, and its value must then be ignored. The sample list is a
// pointer into the last regression, so it has to be used before another fit replaces that one.
RegressionRangeSpecification RangeFromSlots(bool last) {
  RegressionRangeSpecification where;
  where.firstGiven = Slot(2).type != 0;
  where.lastGiven = Slot(3).type != 0;
  where.first = Slot(2).value.i;
  where.last = Slot(3).value.i;
  where.sampleList = last ? LastRegression().sampleList : nullptr;
  where.keepEnds = last;
  return where;
}

void PrintTableAndPublish(ResultsBlock* block, bool printCovariance, int flags) {
  CoefficientTableRequest request;
  FillCoefficientTableRequest(block, &request);
  PrintCoefficientTable(request);
  PublishResultsBlock(block, printCovariance, flags);
}

// The equation and formula receive the block's results as they stand, so the regressors and
// coefficients must be final before this call.
void StoreFitOutputs(const ResultsBlock* block, const EntryValues& residuals, const FitOutputs& outputs) {
  StoreResultsInEquation(block, outputs.equation, residuals);
  StoreResultsInFormula(block, outputs.formula);
  // StoreResidualSeries takes a range it may write to, while the block is const here, so a copy is
  // passed.
  EntryRange range = block->range;
  StoreResidualSeries(block, outputs.residuals, residuals, &range);
  StoreValuesAsSeries(outputs.coefficients, block->coefficients, block->nreg);
}

// The range word fills two slots, 2 and 3, which RangeFromSlots reads. The dependent variable is
// therefore slot 1, the residuals slot 4 and the coefficients slot 5.
const uint16_t kFitTemplate[] = {TemplateWord(kParamSeries, tc::SeriesReal), TemplateWord(kParamRange, 0),
                                 TemplateWord(kParamSeries, tc::SeriesReal),
                                 TemplateWord(kParamSeries, tc::SeriesReal), 0};
const uint16_t kFitTemplateNoCoefficients[] = {TemplateWord(kParamSeries, tc::SeriesReal),
                                               TemplateWord(kParamRange, 0),
                                               TemplateWord(kParamSeries, tc::SeriesReal), 0};

RegressionSpecification SpecificationFromOptions(int last, int equation, int entries) {
  RegressionSpecification spec;
  // A negative position is tested before the option is read, so an instruction lacking one of
  // these options gets false, null or 0 for it.
  spec.last = last >= 0 && ArgSwitch(last);
  spec.equation = equation >= 0 ? ArgObject<EquationRecord>(equation) : nullptr;
  spec.entries = entries >= 0 ? OptionInt(entries) : 0;
  spec.dependent = ArgSeries(1);
  return spec;
}

EntryValues ReadLinearFit(ResultsBlock* block, const char* name, const char* what, const RegressionSpecification& spec,
                          const RegressionRangeSpecification& where, int32_t extraSlots) {
  ReadRegressionSpecification(block, spec, extraSlots);
  // Checked before the range is prepared, since the dependent variable takes part in trimming and
  // masking. It can have come from the parameter, the equation or the last regression.
  if (block->dependent == nullptr) RaiseError(403, name, what);
  return PrepareRegressionRange(block, where);
}

FitOutputs FitOutputsFromOptions(int define, int formula, EquationRecord* equation, int residualSlot,
                                 int coefficientSlot) {
  FitOutputs outputs;
  auto* defined = ArgObject<EquationRecord>(define);
  // An equation named for the results takes precedence; without one, the equation that supplied
  // the regressors is overwritten with the fit.
  outputs.equation = defined != nullptr ? defined : equation;
  outputs.formula = ArgObject<FormulaRecord>(formula);
  outputs.residuals = residualSlot > 0 ? ArgSeries(residualSlot) : nullptr;
  outputs.coefficients = coefficientSlot > 0 ? ArgSeries(coefficientSlot) : nullptr;
  return outputs;
}

EntryValues ReadLinearFitFromOptions(ResultsBlock* block, const char* name) {
  // These positions index the calling instruction's own option list, so they hold only if
  // LinearFitOptions() comes first in it, with further options appended after.
  enum { kEnt, kEqu, kLas, kPri, kVcv, kSmp, kSpr };  // the order of LinearFitOptions()
  const RegressionSpecification spec = SpecificationFromOptions(kLas, kEqu, kEnt);
  RegressionRangeSpecification where = RangeFromSlots(spec.last);
  where.sample = ArgCode(kSmp);
  where.spread = ArgCode(kSpr);
  return ReadLinearFit(block, name, "dependent variable", spec, where);
}

// Callers find these options by position, so a new one inserted in the middle would shift the
// positions of those after it.
OptionList LagWindowOptions() {
  return {
      OptSwitch("ROB"),
      OptTyped("LAG", kTypeReal),
      OptChoice("LWI", {"NEW", "BAR", "DAM", "PAR", "QUA", "FLA", "PAN", "WHI"}, 0),
      OptTyped("LWF", tc::VectorReal),
      OptTyped("DAM", kTypeReal),
      OptTyped("CLU", TemplateWord(kParamPerEntry, kTypeReal)),
  };
}

bool RobustCovarianceAsked(int rob, int lag, int lwi, int clu, bool robustWeights) {
  // ROB is tested first and so counts even with robustWeights. With LAG alone the answer is true,
  // but with LAG and robustWeights it is false.
  if (rob >= 0 && ArgSwitch(rob)) return true;
  if (robustWeights) return false;
  for (int option : {lag, lwi, clu})
    if (option >= 0 && OptionGiven(option)) return true;
  return false;
}

OptionList& operator+=(OptionList& list, const OptionList& more) {
  list.insert(list.end(), more.begin(), more.end());
  return list;
}

OptionList LinearFitOptions() {
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  return {
      OptTyped("ENT", kTypeInteger),
      OptTyped("EQU", TemplateWord(kParamValue, kTypeEquation)),
      OptSwitch("LAS"),
      OptSwitch("PRI", 1),
      OptSwitch("VCV"),
      OptTyped("SMP", per_entry),
      OptTyped("SPR", per_entry),
  };
}

void SetupLagWindowFromOptions(CovarianceSettings* settings, int lag, int lwi, int lwf, int dam,
                               const EntryValues& cluster, const EntryRange* range) {
  const double lags = OptionReal(lag, 0.0), damping = OptionReal(dam, 0.0);
  int32_t user_count = 0;
  const double* user_weights = SymmetricUserLagWeights(ArgObject<const ArrayDescriptor>(lwf), &user_count);
  // Null pointers tell SetupLagWindow that an option was not given, which keeps LAG=0 distinct
  // from no LAG at all.
  SetupLagWindow(settings, OptionGiven(lag) ? &lags : nullptr, ArgChoice(lwi), user_weights, user_count,
                 OptionGiven(dam) ? &damping : nullptr, cluster ? &cluster : nullptr, range);
}

// The rows are per-entry series, so they are attached to a workspace as if they were instruments,
// with the range deciding which entries are summed.
void SandwichFromRows(double* covariance, const EntryValues* rows, int32_t n, const EntryRange* range,
                      CovarianceSettings* settings) {
  RegressionWork sandwich;
  RegressionWorkInit(&sandwich, n, n);
  for (int32_t i = 0; i < n; ++i) sandwich.series[i] = rows[i];
  RowAccessorInitSeries(&sandwich.accessor, n, sandwich.series, range);
  sandwich.offset = nullptr;
  sandwich.centre = nullptr;
  sandwich.settings = settings;
  // H has to be copied into the workspace before the callback, which writes its result over the
  // same covariance array.
  CopyWeightMatrixToWork(&sandwich, covariance);
  RobustSandwichCallback(covariance, nullptr, range, &sandwich);
}

