/*
 * Computes cross-product, covariance and correlation matrices of a variable list and keeps one in
 * a program-wide store, from which a later regression can be solved. Both instructions start in
 * SetupCrossProductStore, which reads the variables, picks the storage and sets the range; the
 * spread, the accessor and the accumulation follow. StoreCrossProductSample comes last where it is
 * used, because it acts on the valid flag the instruction has settled by then.
 * UseCrossProductRange and CrossProductsForRegression are the reading side: the first refuses an
 * invalid store and the second does not check, so the first must run before it.
 */
#include "estimation/linear/crossproduct.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/base/errors.h"
#include "core/program/instable.h"
#include "core/program/progcodes.h"
#include "core/base/mem.h"
#include "core/lang/models.h"
#include "core/base/output.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "core/program/toplevel.h"
#include "core/base/typecodes.h"
#include "estimation/linear/support.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/laststore.h"
#include "estimation/results/resultsblock.h"
#include "estimation/results/stdoutput.h"
#include "instructions/environment/environment.h"
#include "instructions/equations/instruments.h"
#include "instructions/shared/regressors.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/regression/momentrows.h"
#include "numerics/regression/regwork.h"
#include "numerics/regression/robustcov.h"
#include "numerics/regression/rows.h"
#include "numerics/regression/systems.h"

namespace {


// Outlives the instruction that fills it. %CMOM is an alias of its matrix, not a copy, so the two
// must be changed together.
CrossProductStore g_store;

// The options both instructions have, in the same places.
enum { kEnt, kEqu, kLas, kDep, kMat, kPri, kSmp, kSpr, kIns, kCen, kMod };
// Both lists go on from kMod + 1, so the places hold only while SharedOptions and the entries
// appended in BuildCrossProductOptions keep this same order.
enum { kCmoCor = kMod + 1, kCmoSet, kCmoZxm, kCmoExt };
enum { kMcoLag = kMod + 1, kMcoLwi, kMcoLwf, kMcoDam, kMcoSqu, kMcoRma, kMcoZud, kMcoMea, kMcoOpg, kMcoClu, kMcoZum, kMcoMas };
OptionList g_cmo_options, g_mco_options;

// Leaves both pointers empty, so a second call does nothing. The matrix, pairs and means stay.
void FreeStoredSample() {
  if (g_store.sampleList != nullptr) MemFreePerm(g_store.sampleList);
  g_store.sampleList = nullptr;
  if (g_store.spread.base != nullptr) MemFreePerm(g_store.spread.base);
  g_store.spread = EntryValues{};
}

// The array sizes are derived from capacity, so it is zeroed only after the three arrays are gone.
// The alias goes too, or %CMOM would still point at freed memory.
void ReleaseStore() {
  DetachAndFree(g_store.matrix, PackedSize(g_store.capacity));
  DetachAndFree(g_store.pairs, g_store.capacity);
  DetachAndFree(g_store.means, g_store.capacity);
  FreeStoredSample();
  g_store.capacity = g_store.n = g_store.c = 0;
  g_store.valid = false;
  SetReservedArrayAlias("%CMOM", 0, 0, nullptr);
}

// The interpreter reset has given the pool back: forget, never free.
void ForgetStore() { g_store = CrossProductStore{}; }

// What one computation works on.
struct CrossProductWork {
  // n counts the variables and c is the order of the matrix. 3 variables with 2 residual series
  // give c = 6, which takes 21 packed elements.
  int32_t n = 0, c = 0;
  SeriesLagPair* pairs = nullptr;
  double* matrix = nullptr;  // packed c
  double* means = nullptr;   // c
  EntryRange range;
  EntryValues* views = nullptr;
  RowAccessor accessor;
  // Buffer the accessor fetches one entry's values into.
  double* row = nullptr;
};

// The variables, the storage (the store's, or the MAT array) for a c x c
// matrix, and the range: trimmed and masked for the variables and the
// extra series. %CMOM shows the store's matrix (empty with MAT), %NCMOM = c.
CrossProductWork SetupCrossProductStore(int32_t groups, const std::vector<SeriesLagPair>& extra) {
  CrossProductWork w;
  VariableListSpecification list;
  list.last = ArgSwitch(kLas);
  list.instruments = ArgSwitch(kIns);
  list.model = ArgObject<ModelRecord>(kMod);
  list.equation = ArgObject<EquationRecord>(kEqu);
  list.entries = OptionInt(kEnt);
  list.dependents = ArgSwitch(kDep);
  const std::vector<SeriesLagPair> pairs = ReadVariableList(list);
  w.n = static_cast<int32_t>(pairs.size());
  // Groups of 0 and 1 both leave c = n, so MCOV without residual series needs no case of its own.
  w.c = groups > 1 ? w.n * groups : w.n;
  auto* user = ArgObject<ArrayDescriptor>(kMat);
  // With MAT the result goes straight into the user's array and the means and pairs are temporary.
  // The store's arrays are left alone, but its valid flag is still dropped below.
  if (user != nullptr) {
    w.matrix = static_cast<double*>(DimensionArray(user, w.c, w.c, nullptr));
    w.means = TempZeroedDoubles(w.c);
    w.pairs = static_cast<SeriesLagPair*>(MemAllocTemp(std::max(w.n, 1), sizeof(SeriesLagPair)));
  } else {
    // The store only grows; a list that fits reuses the arrays. Nothing is copied when it grows,
    // since the matrix is computed anew. The allocation setting is a floor: with a setting of 20,
    // c = 6 reserves 20 places and c = 30 reserves 30.
    if (g_store.capacity < w.c || g_store.matrix == nullptr) {
      ReleaseStore();
      const int32_t capacity = std::max({w.c, AllocationCmoSetting, 1});
      g_store.matrix = static_cast<double*>(MemAllocPerm(PackedSize(capacity), sizeof(double)));
      g_store.pairs = static_cast<SeriesLagPair*>(MemAllocPerm(capacity, sizeof(SeriesLagPair)));
      g_store.means = static_cast<double*>(MemAllocPerm(capacity, sizeof(double)));
      g_store.capacity = capacity;
    }
    w.matrix = g_store.matrix;
    w.means = g_store.means;
    w.pairs = g_store.pairs;
    g_store.n = w.n;
    g_store.c = w.c;
  }
  // Reused arrays still hold the previous matrix, and the accumulation in MCOV(NOSQUARE) adds to
  // what is there.
  VecZero(w.matrix, static_cast<int32_t>(PackedSize(w.c)));
  VecZero(w.means, w.c);
  // The local vector ends with this call, while the views, the labels and later lookups by a
  // regression need the pairs.
  std::copy(pairs.begin(), pairs.end(), w.pairs);

  EntryRange& range = w.range;
  RangeInitUnset(&range);
  // An end that was not given stays unset, which leaves it to the trimming below.
  range.first = EntryParamOrUnset(Slot(1).value.i, ArgGiven(1));
  range.last = EntryParamOrUnset(Slot(2).value.i, ArgGiven(2));
  // Checked only when both ends are given; equal ends pass as a range of one entry.
  if (ArgGiven(1) && ArgGiven(2) && range.last < range.first) RaiseError(511, range.first, range.last);
  // The ends are settled before the mask is built over them. The extra series narrow the range and
  // the mask as the variables do, so the matrix and the residuals rest on the same entries.
  TrimRangeToRegressors(&range, w.pairs, w.n);
  TrimRangeToRegressors(&range, extra.data(), static_cast<int32_t>(extra.size()));
  BuildMaskFromExpression(&range, ArgCode(kSmp));
  MaskMissingForRegressors(&range, w.pairs, w.n);
  MaskMissingForRegressors(&range, extra.data(), static_cast<int32_t>(extra.size()));
  w.views = TempEmptyViews(w.n);
  GetRegressorDataPointers(w.pairs, w.n, w.views);
  w.row = TempZeroedDoubles(w.c);

  // The flag goes up while the matrix is still zero. A caller that leaves anything but an
  // uncentred cross-product matrix in the store has to clear it.
  g_store.valid = user == nullptr;
  if (user == nullptr)
    SetReservedArrayAlias("%CMOM", w.c, w.c, g_store.matrix);
  else
    SetReservedArrayAlias("%CMOM", 0, 0, nullptr);
  SetReservedValue("%NCMOM", w.c);
  return w;
}

// The spread, then the entries the computation needs, then the accessor.
void FinishRange(CrossProductWork* w) {
  // Must run before StartAccessor, which hands the range with its spread to the accessor. Without
  // the option the spread is an empty view.
  w->range.spread = ArgCode(kSpr) != nullptr ? EvaluateExpressionOverRange(&w->range, ArgCode(kSpr), 3) : EntryValues{};
}

// Call it once the masks and the spread are final. CMOM(SET) leaves it out because it reads no
// data.
void StartAccessor(CrossProductWork* w) {
  RangeRequireEntries(&w->range);
  RowAccessorInitSeries(&w->accessor, w->n, w->views, &w->range);
}

// The sample and spread the store's matrix was computed over, kept while it
// is valid.
void StoreCrossProductSample(const EntryRange& range) {
  // The previous sample goes first, even if the new one is not kept.
  FreeStoredSample();
  g_store.range = EntryRange{};
  g_store.range.first = range.first;
  g_store.range.last = range.last;
  g_store.range.defaultsPending = false;
  // An invalid store keeps just the ends, since UseCrossProductRange raises its error before it
  // would read the sample or the spread.
  if (!g_store.valid) return;
  g_store.sampleList = CompressMaskToIntervals(&range);
  if (range.spread) {
    // A range of 5 to 14 makes 10 values, with entry 5 at copy[0]. The view built on the copy
    // carries the ends, so it is still addressed by entry number.
    const int32_t length = range.last - range.first + 1;
    auto* copy = static_cast<double*>(MemAllocPerm(std::max(length, 1), sizeof(double)));
    for (int64_t t = range.first; t <= range.last; ++t) copy[t - range.first] = ViewValueAt(range.spread, t);
    g_store.spread = EntryValues{copy, range.first, range.last};
  }
}

// Labels of the matrix's rows: the variables, or with several residual
// series "variable*residuals" in the order of the moments (residual series
// outer).
char* MatrixLabels(const CrossProductWork& w, const std::vector<SeriesLagPair>& residuals) {
  // This also covers a single residual series, where c equals n and the plain variable names are
  // enough.
  if (w.c == w.n) return MakeRegressorLabels(w.pairs, w.n);
  char* labels = static_cast<char*>(MemAllocTemp(std::max(w.c, 1), kRegressorLabelSize));
  const char* names = MakeRegressorLabels(w.pairs, w.n);
  for (size_t j = 0; j < residuals.size(); ++j) {
    const char* u = SeriesGetName(SeriesByNumber(residuals[j].series));
    for (int32_t l = 0; l < w.n; ++l) {
      const std::string text = std::string(names + static_cast<int64_t>(l) * kRegressorLabelSize) + "*" + u;
      // With 3 variables, the third one (l = 2) times the second residual series (j = 1) gets
      // label 1 * 3 + 2 = 5.
      char* out = labels + (static_cast<int64_t>(j) * w.n + l) * kRegressorLabelSize;
      // A long product name is cut to the label size, terminator included, so it cannot run into
      // the next label.
      std::snprintf(out, kRegressorLabelSize, "%s", text.c_str());
    }
  }
  return labels;
}

void PrintCrossProductMatrix(const char* title, const CrossProductWork& w, const char* labels) {
  OutputPrintf("\n%s\n", title);
  PrintRangeDates(&w.range);
  PrintSymmetricMatrix(labels, w.matrix, w.c, nullptr, false);
}

// ---- CMOM -----------------------------------------------------------------------

void CmomInstruction() {
  // Three outcomes: SET only lays out a zeroed store, ZXM fills a rectangular matrix between two
  // lists, and otherwise the symmetric matrix is accumulated and perhaps scaled.
  CrossProductWork w = SetupCrossProductStore(0, {});
  if (ArgSwitch(kCmoSet)) {
    // The store waits for the user's values through %CMOM.
    ApplyDefaultRange(&w.range);
    FinishRange(&w);
    StoreCrossProductSample(w.range);
    return;
  }
  auto* zxm = ArgObject<ArrayDescriptor>(kCmoZxm);
  std::vector<SeriesLagPair> second;
  if (zxm != nullptr) {
    // With both INS and LAS the second list is the current instruments, which must then exist;
    // otherwise it is read as a list of its own.
    if (ArgSwitch(kIns) && ArgSwitch(kLas)) {
      int32_t m = 0;
      const SeriesLagPair* instruments = CurrentInstruments(&m);
      if (m == 0) RaiseError(1408);
      second.assign(instruments, instruments + m);
    } else {
      second = CardRegressorPairs();
    }
    const int32_t r = static_cast<int32_t>(second.size());
    // Done before the spread and the accessors, so that both accessors run over one range and a
    // counted entry has values in both lists.
    TrimRangeToRegressors(&w.range, second.data(), r);
    MaskMissingForRegressors(&w.range, second.data(), r);
  }
  FinishRange(&w);
  StartAccessor(&w);
  if (zxm != nullptr) {
    const int32_t r = static_cast<int32_t>(second.size());
    EntryValues* views = TempEmptyViews(r);
    GetRegressorDataPointers(second.data(), r, views);
    RowAccessor other;
    RowAccessorInitSeries(&other, r, views, &w.range);
    auto* out = static_cast<double*>(DimensionArray(zxm, w.n, r, nullptr));
    const int32_t count =
        CrossProductTwoAccessors(out, &w.accessor, w.n, w.row, &other, r, TempZeroedDoubles(r), &w.range);
    // On this path the store's matrix was zeroed and never filled, so no regression may use it.
    g_store.valid = false;
    SetNOBSVariable(count);
    return;
  }
  const bool correlations = ArgSwitch(kCmoCor);
  // Correlations are taken about the means, so COR implies centring.
  const bool centre = ArgSwitch(kCen) || correlations;
  const int32_t count =
      McovAccumulate(w.matrix, w.means, &w.accessor, w.n, w.row, &w.range, centre ? kMcovCentre : 0);
  // Uncentred, the means come back as sums: 30 over 10 entries becomes 3. An empty sample is left
  // alone to avoid dividing by zero.
  if (!centre && count > 0) VecScale(w.means, w.n, 1.0 / count);
  if (correlations) {
    std::vector<double> s(static_cast<size_t>(w.n));
    for (int32_t i = 0; i < w.n; ++i) {
      const double d = w.matrix[PackedIndex(i, i)];
      // The factor is one over the root of the diagonal. Diagonals 4 and 9 give 1/2 and 1/3, so an
      // element of 3 becomes 0.5 and each diagonal becomes 1. A variable without variation gets
      // factor 0, and its row, diagonal included, becomes zero.
      s[static_cast<size_t>(i)] = d > 0 ? std::sqrt(1.0 / d) : 0.0;
    }
    for (int32_t i = 0; i < w.n; ++i)
      for (int32_t j = 0; j <= i; ++j) {
        double& e = w.matrix[PackedIndex(i, j)];
        e = s[static_cast<size_t>(i)] > 0 && s[static_cast<size_t>(j)] > 0 ? s[static_cast<size_t>(i)] * s[static_cast<size_t>(j)] * e
                                                                           : 0.0;
      }
  }
  // A regression needs raw sums of products, which a centred or scaled matrix no longer holds.
  if (centre) g_store.valid = false;
  if (ArgSwitch(kPri))
    PrintCrossProductMatrix(correlations ? "Correlation Matrix" : "Cross-Product Matrix", w,
                            MakeRegressorLabels(w.pairs, w.n));
  SetNOBSVariable(count);
  SetReservedMatrix("%MEANV", w.n, 1, w.means);
  StoreCrossProductSample(w.range);
}

// ---- MCOV -----------------------------------------------------------------------

void McovInstruction() {
  std::vector<SeriesLagPair> residual_pairs;
  // The range takes parameters 1 and 2. An omitted series is skipped, so q counts only those
  // given.
  for (int k = 3; k <= ParameterCount(); ++k)
    if (SeriesRecord* s = ArgSeries(k)) residual_pairs.push_back(SeriesLagPair{SeriesGetNumber(s), 0});
  const int32_t q = static_cast<int32_t>(residual_pairs.size());
  const bool square = ArgSwitch(kMcoSqu);
  if (!square && OptionGiven(kMcoLag)) RaiseError(209, "LAGS", "NOSQUARE");
  if (!square && q == 0) RaiseError(403, "MCOV(NOSQUARE)", "residual series");
  // With SQUARE the order is n times q, one block for each residual series. The residuals go in as
  // extra series, so an entry where one is missing drops out.
  CrossProductWork w = SetupCrossProductStore(square ? q : 1, residual_pairs);
  // The covariogram is no cross-product matrix for LINREG(CMOM).
  g_store.valid = false;
  FinishRange(&w);
  const EntryValues cluster =
      ArgCode(kMcoClu) != nullptr ? EvaluateExpressionOverRange(&w.range, ArgCode(kMcoClu), 1) : EntryValues{};
  StartAccessor(&w);
  // One place more than q, so the vector has storage even without residual series.
  std::vector<EntryValues> residuals(static_cast<size_t>(q) + 1);
  GetRegressorDataPointers(residual_pairs.data(), q, residuals.data());

  int32_t count = 0;
  if (square) {
    CovarianceSettings settings;
    const double lag = OptionReal(kMcoLag, 0.0), damping = OptionReal(kMcoDam, 0.0);
    int32_t user_count = 0;
    const double* user_weights = SymmetricUserLagWeights(ArgObject<const ArrayDescriptor>(kMcoLwf), &user_count);
    // A null lag tells the setup that LAG was not given, as distinct from a lag of 0.
    SetupLagWindow(&settings, OptionGiven(kMcoLag) ? &lag : nullptr, OptionInt(kMcoLwi), user_weights, user_count,
                   &damping, cluster ? &cluster : nullptr, &w.range);
    // The moment routines read from a RegressionWork, so it gets its own copy of the views and its
    // own accessor. The accessor in w serves only the NOSQUARE branch.
    RegressionWork work;
    RegressionWorkInit(&work, w.n, 0);
    std::copy(w.views, w.views + w.n, work.series);
    RowAccessorInitSeries(&work.accessor, w.n, work.series, &w.range);
    work.settings = &settings;
    SystemWork sys;
    // With several residual series the moments are the products of each variable with each series.
    // The order is raised from n to c before the work arrays are allocated for it.
    if (q > 1) {
      sys.n = q;
      sys.k = 0;
      SystemWorkAlloc(&sys);
      std::copy(residuals.begin(), residuals.begin() + q, sys.residualSeries);
      SystemWorkInitAccessors(&sys, &w.range);
      work.order = w.c;
      SystemRegressionWorkAlloc(&sys, &work);
    }
    // Room for the means of the moments, in the user's array if MEA names one. The request to
    // centre travels separately, in flags.
    auto* mean_array = ArgObject<ArrayDescriptor>(kMcoMea);
    if (mean_array != nullptr)
      work.centre = static_cast<double*>(DimensionArray(mean_array, w.c, 1, nullptr));
    else if (ArgSwitch(kCen) || OptionGiven(kMcoOpg))
      work.centre = TempZeroedDoubles(w.c);
    if (const auto* zum = ArgObject<const ArrayDescriptor>(kMcoZum)) {
      work.offset = TempZeroedDoubles(w.c);
      VecCopy(static_cast<const double*>(ArrayGetDataOfSize(zum, w.c, 1)), work.offset, w.c);
    }
    ResolveCovarianceKind(&work, ArgSwitch(kMcoZud), false);
    const int flags = ArgSwitch(kCen) ? kRobustCentre : 0;
    if (q > 1)
      count = SystemCovarianceDispatch(work.S, &sys, &work, flags, &w.range);
    else
      count = WeightedCrossProductDispatch(work.S, q == 1 ? &residuals[0] : nullptr, &work, flags, &w.range);
    // Puts the result where the caller sees it: the MAT array, or the store's matrix behind %CMOM.
    VecCopy(work.S, w.matrix, static_cast<int32_t>(PackedSize(w.c)));
    if (auto* rma = ArgObject<ArrayDescriptor>(kMcoRma)) {
      std::vector<double> full(static_cast<size_t>(w.c) * w.c + 1);
      PackedToFullSymmetric(w.matrix, full.data(), w.c);
      SetArrayValues(rma, full.data(), w.c, w.c);
    }
    // Converting count to double before squaring matters: 100,000 entries squared is
    // 10,000,000,000, which does not fit in 32 bits.
    if (auto* opg = ArgObject<double>(kMcoOpg))
      *opg = static_cast<double>(count) * count * MeanMomentChiSquare(&work);
  } else {
    // The residual-weighted sum of x x'.
    const EntryValues& e = residuals[0];
    for (int64_t t = w.range.first; t <= w.range.last; ++t) {
      // Entries the accessor rejects are neither added nor counted. For x = (1, 2) and a residual
      // of 3, an entry adds 3, 6 and 12 to the packed matrix.
      if (!RowAccessorFetch(&w.accessor, t, w.row)) continue;
      PackedAddScaledOuterProduct(w.matrix, w.row, w.n, ViewValueAt(e, t));
      ++count;
    }
  }
  if (ArgSwitch(kPri)) PrintCrossProductMatrix("Matrix Covariogram", w, MatrixLabels(w, residual_pairs));
  SetNOBSVariable(count);
  // The store is invalid here, so this keeps only the ends of the range.
  StoreCrossProductSample(w.range);
}

constexpr ParamTemplateWord kCmoTemplate[] = {TemplateWord(kParamRange, 0), 0};
// The repeated series follow the two range ends, which is why McovInstruction starts at parameter
// 3.
constexpr ParamTemplateWord kMcoTemplate[] = {TemplateWord(kParamRange, 0), TemplateWord(kParamRepeat, 0),
                                              TemplateWord(kParamSeries, tc::SeriesReal), 0};

// The argument sets the default of DEP, on for CMOM and off for MCOV; it is the one difference
// between the two shared lists.
std::vector<OptionEntry> SharedOptions(bool dependents) {
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  return {OptTyped("ENT", kTypeInteger),
          OptTyped("EQU", TemplateWord(kParamValue, kTypeEquation)),
          OptSwitch("LAS"),
          OptSwitch("DEP", dependents ? 1 : 0),
          OptTyped("MAT", TemplateWord(kParamSetVariable, tc::SymmetricReal)),
          OptSwitch("PRI"),
          OptTyped("SMP", per_entry),
          OptTyped("SPR", per_entry),
          OptSwitch("INS"),
          OptSwitch("CEN"),
          OptTyped("MOD", TemplateWord(kParamValue, kTypeModel))};
}

}  // namespace

const CrossProductStore& CrossProducts() { return g_store; }

// Rebuilds the range from its saved parts; the ends come before the intervals that are applied
// over them. The spread is a view of the store's own copy, so the block must not use it after the
// store is refilled or released.
void UseCrossProductRange(ResultsBlock* block) {
  if (!g_store.valid) RaiseError(1402);
  EntryRange& range = block->range;
  range = EntryRange{};
  range.first = g_store.range.first;
  range.last = g_store.range.last;
  range.defaultsPending = false;
  ApplyIntervalsToMask(&range, g_store.sampleList);
  range.spread = g_store.spread;
  AttachRegressionData(block);
}

// Finds each regressor in the store by series and lag, so the regression may order its variables
// differently or use fewer. Positions collects the places found: row i of xx starts at
// PackedIndex(i, 0) and pairs regressor i with regressors 0 to i. For i = 2 that is elements 3, 4
// and 5. The last lookup reads the dependent variable against the same places, which gives X'y.
void CrossProductsForRegression(const ResultsBlock* block, double* xx, double* xy) {
  const int32_t nreg = block->nreg;
  std::vector<int32_t> positions;
  for (int32_t i = 0; i < nreg; ++i) {
    const SeriesLagPair& p = block->regressors[i];
    if (GetPackedRowForPair(g_store.matrix, g_store.pairs, g_store.n, xx + PackedIndex(i, 0), 0, &positions, true,
                            p.series, p.lag) < 0)
      RaiseError(1405, FormatRegressorLabel(p.series, p.lag));
  }
  const int32_t y = block->dependent != nullptr ? SeriesGetNumber(block->dependent) : kSeriesNumberNone;
  if (GetPackedRowForPair(g_store.matrix, g_store.pairs, g_store.n, xy, 0, &positions, false, y, 0) < 0)
    RaiseError(1405, block->dependent != nullptr ? SeriesGetName(block->dependent) : "the dependent variable");
}

// Builds both lists at once. Each starts with an assignment, so running it for both instructions
// does not double the entries.
static void BuildCrossProductOptions() {
  g_cmo_options = SharedOptions(true);
  g_cmo_options.insert(g_cmo_options.end(),
                       {OptSwitch("COR"), OptSwitch("SET"),
                        OptTyped("ZXM", TemplateWord(kParamSetVariable, tc::RectangularReal)),
                        OptChoice("EXT", {"NO", "ZER"}, 1)});
  g_mco_options = SharedOptions(false);
  g_mco_options.insert(
      g_mco_options.end(),
      {OptTyped("LAG", kTypeReal),
        OptChoice("LWI", {"NEW", "BAR", "DAM", "PAR", "QUA", "FLA", "PAN", "WHI"}, kWindowDamped),
        OptTyped("LWF", tc::VectorReal), OptTyped("DAM", kTypeReal), OptSwitch("SQU", 1),
        OptTyped("RMA", TemplateWord(kParamSetVariable, tc::RectangularReal)), OptSwitch("ZUD", 1),
        OptTyped("MEA", TemplateWord(kParamSetVariable, tc::VectorReal)),
        OptTyped("OPG", TemplateWord(kParamSetVariable, kTypeReal)),
        OptTyped("CLU", TemplateWord(kParamPerEntry, kTypeReal)), OptTyped("ZUM", tc::VectorReal),
        OptTyped("MAS", TemplateWord(kParamSetVariable, tc::RectangularReal))});
}

void RegisterCrossProductInstructions() {
  // Reset and release need different handlers: after a reset the memory is no longer the store's
  // to free, while a release gives back arrays it still owns.
  AddInterpreterResetHook(ForgetStore);
  SetCrossProductReleaseHook(ReleaseStore);
  RegisterInstruction(ins::CMO, kCmoTemplate, &g_cmo_options, CmomInstruction, BuildCrossProductOptions);
  RegisterInstruction(ins::MCO, kMcoTemplate, &g_mco_options, McovInstruction, BuildCrossProductOptions);
}
