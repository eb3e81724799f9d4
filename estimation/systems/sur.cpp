/*
 * Estimates a system of linear equations jointly, by seemingly unrelated regressions or, with
 * instruments, by system instrumental variables. The equations are read from a model or from
 * cards, and their dependent variables, regressors and instruments are merged into one list of
 * series and lags, from which one cross-product matrix serves all passes. A coefficient map ties
 * each equation's regressors to the system's coefficients, so equations can share some. Each pass
 * solves with the current residual covariance and then recomputes it from the new residuals. The
 * results block is filled along the way, lent to each equation for its own table, then restored
 * and published.
 */
#include "estimation/systems/sur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/lang/models.h"
#include "core/base/typecodes.h"
#include "core/program/lagcards.h"
#include "core/program/progcodes.h"
#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "estimation/linear/crossproduct.h"
#include "estimation/linear/support.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/laststore.h"
#include "estimation/results/stdoutput.h"
#include "estimation/systems/systemsupport.h"
#include "instructions/equations/instruments.h"
#include "instructions/shared/regressors.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/optim/optim.h"
#include "numerics/regression/momentrows.h"
#include "numerics/regression/robustcov.h"
#include "numerics/regression/rows.h"

namespace {

OptionList g_options;
// The values are positions in g_options, so this order has to match the list put together in
// BuildSurOptions. Adding or moving an option means changing both places.
enum {
  kMod, kCv, kSmp, kSpr, kIte, kTra, kCvc, kIns, kMas, kWma, kRob, kLag, kLwi, kLwf, kDam, kClu, kZud, kCen, kSec,
  kSw, kSwo, kZum, kOpt, kPri, kVcv, kTit, kSig, kCvo, kRes, kCoe, kDfc, kCmo, kSet, kCre, kUnr, kUpd, kJro,
};

// One value of a card read with any type: 16 bytes, an object's address first.
struct CardItem {
  // Only the leading bytes, as many as a pointer takes, are read here; the item's type decides
  // whether they are used as an equation or a series.
  unsigned char bytes[16];
};

// One equation with its place in the system. ReadEquations fills the pointers and k, while first,
// dependentPair, pairs and residuals are set later by SurInstruction. The objects pointed to
// belong to the workspace, and the equation itself is updated with the estimates at the end.
struct SurEquation {
  EquationRecord* equation = nullptr;
  SeriesRecord* dependent = nullptr;
  SeriesRecord* residualSeries = nullptr;
  SeriesRecord* coefficientSeries = nullptr;
  int32_t k = 0;
  int32_t first = 0;             // its first regressor in the system's list
  int32_t dependentPair = 0;     // position among the collected pairs
  std::vector<int32_t> pairs;    // position of each regressor among them
  EntryValues residuals;
};

// Equations from the model or from one card per equation.
std::vector<SurEquation> ReadEquations() {
  std::vector<SurEquation> eqs;
  if (auto* model = ArgObject<ModelRecord>(kMod)) {
    const int32_t n = GetModelSize(model);
    for (int32_t i = 0; i < n; ++i) {
      // The system is linear, so a model entry that is a formula is refused. The message counts
      // entries from 1.
      if (model->entries[i].formula) RaiseError(1311, i + 1);
      SurEquation e;
      e.equation = static_cast<EquationRecord*>(model->entries[i].object);
      eqs.push_back(e);
    }
  } else {
    if (!ArgGiven(1)) RaiseError(403, "SUR", "number of equations");
    const int32_t n = Slot(1).value.i;
    for (int32_t i = 0; i < n; ++i) {
      int32_t got = 0;
      // A card holds up to three items by position: the equation, a series for its residuals and a
      // series for its coefficients. The last two may be left off, and an item of another type in
      // their place is ignored.
      const auto* items = static_cast<const CardItem*>(ReadSupplementaryCard(i, kTypeAny, 3, &got, true));
      const std::vector<int> types = SupplementaryListTypes();
      SurEquation e;
      for (int32_t k = 0; k < got && k < static_cast<int32_t>(types.size()); ++k) {
        void* object = nullptr;
        // The address is copied out of the raw bytes because CardItem has no alignment of its own
        // that would allow reading it as a pointer.
        std::memcpy(&object, items[k].bytes, sizeof object);
        if (k == 0 && types[size_t(k)] == kTypeEquation)
          e.equation = static_cast<EquationRecord*>(object);
        else if (k > 0 && TypeAggregate(static_cast<TypeCode>(types[size_t(k)])) == kAggSeries)
          (k == 1 ? e.residualSeries : e.coefficientSeries) = static_cast<SeriesRecord*>(object);
      }
      if (e.equation == nullptr) RaiseError(702, "an equation", 1);
      eqs.push_back(e);
    }
  }
  if (eqs.empty()) RaiseError(403, "SUR", "number of equations");
  for (SurEquation& e : eqs) {
    // Checks shared by both sources: an equation has to be defined and have a dependent variable
    // before its term count is taken.
    EquationCheckDefined(e.equation, false);
    e.dependent = EquationGetDependent(e.equation);
    if (e.dependent == nullptr) RaiseError(403, "SUR", "dependent variable in every equation");
    e.k = e.equation->count;
  }
  return eqs;
}

// The coefficient map: regressor (in system order) -> distinct coefficient.
std::vector<int32_t> CoefficientMap(const std::vector<SurEquation>& eqs, int32_t K, int32_t* w) {
  // Entries start at -1, meaning not yet assigned. Shared positions get the first numbers, and the
  // rest are then numbered in system order. With equations of 3 and 2 regressors and nothing
  // shared, the map is 0 1 2 3 4 and w is 5.
  std::vector<int32_t> map(static_cast<size_t>(K), -1);
  std::vector<int32_t> common;  // positions (from 0) shared by every equation
  // The fourth parameter turns sharing on. Integers after it name the shared positions, counted
  // from 1. Without them, the leading positions that the shortest equation has are shared: for 3
  // and 2 regressors these are positions 0 and 1, the map becomes 0 1 2 0 1, and w is 3.
  if (ArgGiven(4)) {
    if (ParameterCount() >= 5) {
      for (int32_t p = 5; p <= ParameterCount(); ++p)
        if (Slot(p).type != 0) common.push_back(Slot(p).value.i - 1);
    } else {
      int32_t kmin = eqs.front().k;
      for (const SurEquation& e : eqs) kmin = std::min(kmin, e.k);
      for (int32_t p = 0; p < kmin; ++p) common.push_back(p);
    }
  }
  for (size_t c = 0; c < common.size(); ++c)
    for (const SurEquation& e : eqs) {
      // A shared position has to exist in every equation, so the check runs against each e.k
      // before the map is written.
      if (common[c] < 0 || common[c] >= e.k) RaiseError(1501, "COMMON", common[c] + 1, 1, e.k);
      map[size_t(e.first + common[c])] = static_cast<int32_t>(c);
    }
  // Unshared regressors are numbered after the shared ones, so no two of them get the same
  // coefficient.
  int32_t next = static_cast<int32_t>(common.size());
  for (int32_t i = 0; i < K; ++i)
    if (map[size_t(i)] < 0) map[size_t(i)] = next++;
  *w = next;
  return map;
}

// Runs the instruction in stages: collect the series, fix the sample, build moments and weights,
// iterate, then report and store equation by equation. Later stages rely on positions and the
// range settled earlier, so the order matters.
void SurInstruction() {
  const bool instruments = ArgSwitch(kIns);
  int32_t m = 0;
  const SeriesLagPair* instrument_pairs = RequiredInstruments(instruments, &m);
  std::vector<SurEquation> eqs = ReadEquations();
  const int32_t neq = static_cast<int32_t>(eqs.size());

  // Every dependent variable and regressor once, instruments first.
  ResetPairCollector();
  // SystemGls and InstrumentWeights are told only the number m of instruments, not where they are,
  // so the instruments have to take the first places in the list.
  if (m > 0) AddUniquePairs(instrument_pairs, m);
  int32_t K = 0;
  for (SurEquation& e : eqs) {
    AddUniquePair(SeriesGetNumber(e.dependent), 0);
    // The running total gives each equation its offset in the system's regressor list. Equations
    // of 3 and 2 regressors start at 0 and 3, and K ends at 5.
    e.first = K;
    K += e.k;
    for (int32_t j = 0; j < e.k; ++j)
      AddUniquePair(SeriesGetNumber(e.equation->terms[j].series), e.equation->terms[j].lag);
  }
  int32_t p = 0;
  const SeriesLagPair* collected = GetCollectedPairs(&p);
  // A private copy, so later steps do not depend on the collector's own storage.
  std::vector<SeriesLagPair> pairs(collected, collected + p);
  for (SurEquation& e : eqs) {
    // Positions are looked up only once collection is complete. Equations that use the same series
    // and lag find the same position, so its cross products are accumulated once.
    e.dependentPair = FindSeriesLagPair(pairs.data(), p, SeriesGetNumber(e.dependent), 0);
    for (int32_t j = 0; j < e.k; ++j)
      e.pairs.push_back(FindSeriesLagPair(pairs.data(), p, SeriesGetNumber(e.equation->terms[j].series),
                                          e.equation->terms[j].lag));
  }
  std::vector<SeriesLagPair> regressor_list;
  for (const SurEquation& e : eqs)
    for (int32_t j = 0; j < e.k; ++j) regressor_list.push_back(pairs[size_t(e.pairs[size_t(j)])]);

  // The range over every pair.
  ResultsBlock block;
  // A reference into the results block: every change to range below is also what gets published.
  EntryRange& range = block.range;
  RangeInitUnset(&range);
  range.first = EntryParamOrUnset(Slot(2).value.i, ArgGiven(2));
  range.last = EntryParamOrUnset(Slot(3).value.i, ArgGiven(3));
  // The limits come first, since trimming for lags, the SMP mask, the spread and the missing-value
  // mask all work on the range as it then stands. Missing values are checked over every pair, so
  // all equations are estimated on the same entries.
  TrimRangeToRegressors(&range, pairs.data(), p);
  BuildMaskFromExpression(&range, ArgCode(kSmp));
  if (const int64_t* code = ArgCode(kSpr)) range.spread = EvaluateExpressionOverRange(&range, code, 3);
  MaskMissingForRegressors(&range, pairs.data(), p);
  RangeRequireEntries(&range);

  int32_t w = 0;
  const std::vector<int32_t> map = CoefficientMap(eqs, K, &w);
  block.nreg = w;
  AllocateResultsArrays(&block, 0);
  // When coefficients are shared, several regressors write to one slot and the last equation's
  // stays. With map 0 1 2 0 1, slot 0 ends up with the second equation's first regressor. The
  // equation tables below therefore make their own labels.
  for (int32_t i = 0; i < K; ++i) block.regressors[map[size_t(i)]] = regressor_list[size_t(i)];
  MakeRegressorLabels(block.regressors, w, block.labels);
  block.kind = kRegKindCoefficients | kRegKindCovariance | kRegKindLinearIndex | kRegKindRegressors;
  block.statisticForm = kFormAsymptotic;
  block.hasCovariance = 1;
  block.dfCorrection = OptionInt(kDfc);
  block.nfree = w;
  // SET publishes the layout of the regression and stops before any moments are computed or any
  // equation is changed.
  if (ArgSwitch(kSet)) {
    PublishResultsBlock(&block, false, kPublishArrays | kPublishCounts | kPublishSave);
    return;
  }

  // Cross products of all pairs (instruments first), weighted by the spread.
  SystemMoments moments = AccumulateSystemMoments(pairs, &range);
  const int32_t T = moments.count;
  if (ArgSwitch(kCmo) && !instruments) {
    // The cross products from the stored cross-moment matrix.
    const CrossProductStore& store = CrossProducts();
    // The stored matrix may hold its variables in another order, so at translates each pair's
    // position here to its position there. A pair that is not in the store is an error. T still
    // comes from the range, not from the store.
    if (!store.valid) RaiseError(1402);
    std::vector<int32_t> at(static_cast<size_t>(p));
    for (int32_t a = 0; a < p; ++a) {
      at[size_t(a)] = FindSeriesLagPair(store.pairs, store.n, pairs[size_t(a)].series, pairs[size_t(a)].lag);
      if (at[size_t(a)] < 0) RaiseError(1405, FormatRegressorLabel(pairs[size_t(a)].series, pairs[size_t(a)].lag, nullptr));
    }
    for (int32_t a = 0; a < p; ++a)
      for (int32_t b = 0; b <= a; ++b) moments.C[PackedIndex(a, b)] = store.matrix[PackedIndex(at[size_t(a)], at[size_t(b)])];
  }
  double* G = nullptr;  // the instruments' weight matrix
  if (instruments) G = InstrumentWeights(moments, m, ArgObject<const ArrayDescriptor>(kWma));

  // Σ from CV (then only the GLS pass runs) or the identity.
  double* sigma = TempZeroedDoubles(PackedSize(neq));
  int32_t first_pass = 0;
  if (const auto* cv = ArgObject<const ArrayDescriptor>(kCv)) {
    VecCopy(SymmetricValues(cv, neq), sigma, static_cast<int32_t>(PackedSize(neq)));
    // With CV given, the identity pass 0 is skipped. Sigma is still replaced by the residual
    // covariance after each solve, so CV weights only the first one.
    first_pass = 1;
  } else {
    for (int32_t i = 0; i < neq; ++i) sigma[PackedIndex(i, i)] = 1;
  }
  // At least the GLS pass: the identity weights of pass 0 give no covariance.
  const int32_t last_pass = std::max(OptionInt(kIte), 1);
  double criterion = 0.00001;
  if (OptionGiven(kCvc)) {
    const double cvc = OptionReal(kCvc, MissingValue);
    // A missing CVC leaves the default criterion in force.
    if (IsValidValue(cvc)) criterion = cvc;
  }

  std::vector<SystemBlock> layout;
  // The blocks hold pointers into e.pairs and map, so neither may be resized or destroyed while
  // gls is in use.
  for (const SurEquation& e : eqs) layout.push_back(SystemBlock{e.dependentPair, e.k, e.pairs.data(), &map[size_t(e.first)]});
  SystemGls gls(layout, w, moments, m, G);
  // System IV weights: W (x) G from the residual covariance (simple), else
  // the inverse of the moments' robust cross product, rebuilt by the state
  // (1 fixed SW, 2 once, 3 every pass). A mask keeps the moment conditions
  // of the instruments each equation takes (its weights before the robust
  // ones: the inverse of sigma (x) Z'Z restricted to them); CEN centres the
  // robust cross product, ZUM gives the moments' assumed means. Any of them
  // asks for the robust weights.
  bool simple = true;
  int state = 3;
  const auto* fixed_weights = ArgObject<const ArrayDescriptor>(kSw);
  const auto* mask = instruments ? ArgObject<const ArrayDescriptor>(kMas) : nullptr;
  const auto* means = instruments ? ArgObject<const ArrayDescriptor>(kZum) : nullptr;
  if (instruments) {
    if (mask != nullptr) {
      // Instruments by rows, equations by columns.
      const auto* keep = static_cast<const double*>(ArrayGetDataOfSize(mask, m, neq));
      std::vector<uint8_t> flags(static_cast<size_t>(neq) * m);
      // Both arrays have equations as the slower index. With m = 3, instrument 2 of equation 1,
      // both from 0, is element 5 in each.
      for (int32_t i = 0; i < neq; ++i)
        for (int32_t l = 0; l < m; ++l) flags[size_t(i) * m + l] = keep[size_t(i) * m + l] != 0 ? 1 : 0;
      gls.SetMomentMask(flags);
      // With fewer moment conditions than coefficients the system is not identified.
      if (gls.MomentCount() < w) RaiseError(1409, w, gls.MomentCount());
    }
    if (means != nullptr) gls.SetMomentMeans(VectorValues(means, m));
    gls.SetCentring(ArgSwitch(kCen));
    // The window is set here because the test for simple weights just below reads its lags and
    // kind, and the robust cross product uses it in the passes.
    SetupSystemLagWindow(&block.covarianceSettings, kLag, kLwi, kLwf, kDam, kClu, &range);
    simple = !ArgSwitch(kZud) && !ArgSwitch(kCen) && means == nullptr && mask == nullptr &&
             block.covarianceSettings.lags == 0 && block.covarianceSettings.kind != kCovCluster;
    if (OptionGiven(kUpd))
      state = OptionInt(kUpd);
    else if (fixed_weights != nullptr)
      state = 1;
    else if (simple && OptionGiven(kCv))
      state = 2;
    // The order is read after the mask is set, since the mask drops moments. A cross product built
    // from T entries has rank of at most about T, so 45 moments over 40 entries could not give an
    // invertible weight matrix.
    const int32_t d = gls.MomentCount();
    if (fixed_weights != nullptr) gls.SetSystemWeights(SymmetricValues(fixed_weights, d));
    else if (!simple && T < d)
      RaiseError(1421, "a weight matrix of order", d);
  }
  std::vector<double> previous(static_cast<size_t>(w)), change(static_cast<size_t>(w));
  std::vector<EntryValues> residuals;
  // The same EntryValues goes to both places: the passes write through residuals, while the output
  // loop reads e.residuals.
  for (SurEquation& e : eqs) residuals.push_back(e.residuals = AllocEntryValues(range.first, range.last));
  const bool trace = ArgSwitch(kTra);
  int32_t pass = first_pass;
  const bool create = ArgSwitch(kCre);
  if (create) {
    // The estimates of the last regression, evaluated on this system.
    const ResultsBlock& last = LastRegression();
    if ((last.kind & kRegKindCovariance) == 0) RaiseError(1401);
    // The stored estimates are copied by position, so the last regression needs exactly as many
    // coefficients as this system has after sharing.
    if (last.nreg != w) RaiseError(1403, "SUR(CREATE)");
    VecCopy(last.coefficients, block.coefficients, w);
    VecCopy(last.covariance, block.covariance, static_cast<int32_t>(PackedSize(w)));
    gls.Residuals(block.coefficients, &range, residuals.data());
    ResidualCovariance(residuals.data(), neq, &range, sigma);
    pass = first_pass + 1;
  }
  bool robust_weights = false;  // the moments' own cross product weights them
  for (; !create && pass <= std::max(last_pass, first_pass); ++pass) {
    // Sigma is inverted in a copy, because the masked weights below still need it uninverted. A
    // rank below neq means the residuals of some equations are linearly dependent, and estimation
    // stops.
    double* weights = TempZeroedDoubles(PackedSize(neq));
    VecCopy(sigma, weights, static_cast<int32_t>(PackedSize(neq)));
    if (PackedCholeskyInvert(weights, neq, 2, nullptr, nullptr) < neq) RaiseError(1412, GetFirstZeroPivot());
    // Robust weights are built from the residuals of an earlier pass, so the first pass cannot use
    // them. With state 2 they are built in the second pass only and kept from then on.
    if (instruments && fixed_weights == nullptr && !simple && pass > first_pass &&
        (state == 3 || (state == 2 && pass == first_pass + 1))) {
      const int32_t d = gls.MomentCount();
      std::vector<double> S(PackedSize(d));
      gls.MomentCrossProduct(S.data(), residuals.data(), &block.covarianceSettings, &range);
      // A singular cross product gives only a warning here, and the passes go on with what the
      // inversion returned.
      if (InvertPacked(S.data(), d) < d) ReportWarning(1410, GetFirstZeroPivot());
      gls.SetSystemWeights(S.data());
      // Keeps the masked weights of the branch below from replacing the robust ones in a later
      // pass, which matters when they are built only once.
      robust_weights = true;
    } else if (mask != nullptr && fixed_weights == nullptr && !robust_weights) {
      gls.SetMaskedKroneckerWeights(sigma);
    }
    // These three calls depend on each other in this order. The new sigma weights the next pass,
    // and after the last pass it is the covariance that is reported and stored.
    gls.Solve(weights, block.covariance, block.coefficients);
    gls.Residuals(block.coefficients, &range, residuals.data());
    ResidualCovariance(residuals.data(), neq, &range, sigma);
    if (trace) {
      OutputPrintf("\nLinear Systems Estimation, Iteration %ld\n", pass);
      for (int32_t i = 0; i < w; ++i) OutputPrintf("%s%15.8lg", i % 5 == 0 ? (i > 0 ? "\n" : "") : "", block.coefficients[i]);
      OutputPrintf("\n");
    }
    // The first comparison is pass 2 against pass 1. The step from the identity-weighted estimates
    // to the first GLS ones is not tested, and a missing change never ends the loop.
    if (pass > 1) {
      for (int32_t i = 0; i < w; ++i) change[size_t(i)] = block.coefficients[i] - previous[size_t(i)];
      const double largest = MaxRelativeChange(previous.data(), change.data(), w);
      if (IsValidValue(largest) && largest < criterion) break;
    }
    VecCopy(block.coefficients, previous.data(), w);
  }
  // Running out of passes leaves pass one too high. With ITE=5, stopping without convergence gives
  // min(6, 5) = 5, while convergence in pass 3 gives 3.
  const int32_t passes_taken = std::min(pass, std::max(last_pass, first_pass));

  if (RobustCovarianceAsked(kRob, kLag, kLwi, kClu, robust_weights) && !create) {
    // Set again here because the earlier setup runs only with instruments.
    SetupSystemLagWindow(&block.covarianceSettings, kLag, kLwi, kLwf, kDam, kClu, &range);
    gls.RobustCovariance(block.covariance, residuals.data(), &block.covarianceSettings, &range);
    block.robust = 1;
  }
  if (instruments && create) {
    block.logLikelihood = MissingValue;
  } else if (instruments) {
    const int32_t d = gls.MomentCount();
    block.uzwzu = gls.MomentCriterion(block.coefficients);
    // Overidentifying restrictions: 12 moments and 8 coefficients leave 4 degrees of freedom.
    block.jDegrees = d - w;
    block.jStatistic = block.uzwzu;
    block.jKind = kJChiSquaredAsym;
    if (OptionGiven(kJro)) {
      // STA standardises the moments by their robust cross product; DIS
      // takes the significance of u'ZWZ'u from its own distribution, with
      // the covariance reported (OPT) or that of the normal equations.
      const int jro = OptionInt(kJro);
      block.jStatistic = gls.JStatistic(jro, block.coefficients, ArgSwitch(kOpt) ? block.covariance : nullptr,
                                        residuals.data(), &block.covarianceSettings, &range, &block.jSignificance);
      block.jKind = jro == 1 ? kJChiSquared : kJStored;
    }
    if (auto* swo = ArgObject<ArrayDescriptor>(kSwo)) {
      const std::vector<double> V = gls.SystemWeights();
      VecCopy(V.data(), static_cast<double*>(DimensionArray(swo, d, d, nullptr)), static_cast<int32_t>(V.size()));
    }
    block.logLikelihood = MissingValue;
  } else {
    // Factoring a copy gives the log determinant and leaves sigma intact for the output. With 2
    // equations, 100 entries and a log determinant of 0, the value is about -183.79 - 100 =
    // -283.79. A singular sigma gives a missing value.
    double* copy = TempZeroedDoubles(PackedSize(neq));
    VecCopy(sigma, copy, static_cast<int32_t>(PackedSize(neq)));
    double log_det = 0;
    block.logLikelihood = PackedCholeskyInvert(copy, neq, 0, &log_det, nullptr) < neq
                              ? MissingValue
                              : -static_cast<double>(neq) * T * 0.9189385332046728 - T / 2.0 * (neq + log_det);
  }

  // Output: the system, then each equation with its own table.
  const char* title = ArgObject<const char>(kTit);
  PrintMethodHeader(&block, ArgSwitch(kPri), title != nullptr ? title : "Linear Systems",
                    instruments ? "System Instrumental Variables" : "Seemingly Unrelated Regressions");
  if (!block.noOutput && passes_taken > 1) OutputPrintf("\nIterations Taken %ld\n", passes_taken);
  if (block.robust) PrintCovarianceKind(&block);
  PrintRegressionStatistics(&block, EntryValues{}, EntryValues{},
                            kStatObservations | kStatCompact | kStatJTest | kStatLogLikelihood);
  // COE has one column per equation and as many rows as the longest one. For 3 and 2 regressors,
  // the second equation fills elements 3 and 4, and element 5 stays at the zero set here.
  int32_t most = 0;
  for (const SurEquation& e : eqs) most = std::max(most, e.k);
  double* coe = nullptr;
  if (auto* out = ArgObject<ArrayDescriptor>(kCoe)) {
    coe = static_cast<double*>(DimensionArray(out, most, neq, nullptr));
    VecZero(coe, most * neq);
  }
  ArrayDescriptor* res = ArgObject<ArrayDescriptor>(kRes);
  if (res != nullptr) DimensionArray(res, neq, 1, nullptr);
  char* labels = static_cast<char*>(MemAllocTemp(std::max(w, 1), kRegressorLabelSize));
  std::vector<double> own;
  // The loop lends the block to each equation by changing dependent, nreg and rankAdjustment. They
  // are put back after it, before the system is published.
  const SeriesRecord* saved_dependent = block.dependent;
  for (int32_t i = 0; i < neq; ++i) {
    SurEquation& e = eqs[size_t(i)];
    block.dependent = e.dependent;
    block.nreg = e.k;
    block.rankAdjustment = -e.k;
    EntryValues dependent = AllocEntryValues(range.first, range.last);
    for (int32_t t = range.first; t <= range.last; ++t) dependent[t] = SeriesValueAt(e.dependent, t);
    // Each block names its equation: two equations may explain one series.
    if (!block.noOutput) {
      OutputPrintf("\nEquation %ld", i + 1);
      if (EquationHasGivenName(e.equation)) OutputPrintf(" %s", EquationGetName(e.equation));
      OutputPrintf("\n");
    }
    PrintRegressionStatistics(&block, e.residuals, dependent,
                              kStatDependent | kStatSums | kStatFit | kStatDurbinWatson);
    // Labels start afresh from the system's for each equation, and the equation's own regressors
    // are then written at their coefficient numbers. Otherwise a shared coefficient would keep the
    // name it had in the previous equation.
    std::memcpy(labels, block.labels, static_cast<size_t>(w) * kRegressorLabelSize);
    own.assign(static_cast<size_t>(e.k), 0.0);
    for (int32_t j = 0; j < e.k; ++j) {
      const int32_t c = map[size_t(e.first + j)];
      FormatRegressorLabel(regressor_list[size_t(e.first + j)].series, regressor_list[size_t(e.first + j)].lag,
                           labels + static_cast<int64_t>(c) * kRegressorLabelSize);
      own[size_t(j)] = block.coefficients[c];
    }
    CoefficientTableRequest request;
    FillCoefficientTableRequest(&block, &request);
    // The index list picks this equation's coefficients out of the system's arrays, which stay in
    // system order.
    request.indexList = &map[size_t(e.first)];
    request.labels = labels;
    request.standardErrorsOut = nullptr;
    PrintCoefficientTable(request);
    StoreValuesAsSeries(e.coefficientSeries, own.data(), e.k);
    if (coe != nullptr) VecCopy(own.data(), coe + static_cast<int64_t>(i) * most, e.k);
    // The terms are copied out first, so that EquationSetTerms is not handed the array of the very
    // equation it is changing.
    std::vector<EquationTerm> terms(e.equation->terms, e.equation->terms + e.k);
    EquationSetTerms(e.equation, e.k, terms.data(), own.data());
    EquationStoreResiduals(e.equation, &e.residuals, &range);
    EquationSetVariance(e.equation, block.seesq);
    EquationToFormula(e.equation);
    // RES takes precedence over a residual series named on the equation's card. Its elements count
    // from 1.
    SeriesRecord* target = res != nullptr ? static_cast<SeriesRecord*>(GetVectorElement(res, i + 1)) : e.residualSeries;
    if (target != nullptr) {
      // SeriesStoreRange gets a copy of the range, so nothing it might change can reach the next
      // equations or the published sample.
      EntryRange stored = range;
      SeriesStoreRange(target, &stored, e.residuals);
    }
  }
  block.dependent = const_cast<SeriesRecord*>(saved_dependent);
  block.nreg = w;
  block.rankAdjustment = 0;
  // Distinct elements of an estimated sigma count as free parameters, but not when CV was given.
  // With 5 coefficients and 2 equations the count is 5 + 3 = 8.
  block.nfree = w + (first_pass == 1 ? 0 : neq * (neq + 1) / 2);

  if (ArgSwitch(kSig) && !block.noOutput) {
    OutputPrintf("\n\nCovariance\\Correlation Matrix of Residuals\n");
    char* names = static_cast<char*>(MemAllocTemp(neq, kRegressorLabelSize));
    for (int32_t i = 0; i < neq; ++i)
      FormatToBuffer(names + static_cast<int64_t>(i) * kRegressorLabelSize, kRegressorLabelSize, "%s",
                     SeriesGetName(eqs[size_t(i)].dependent));
    PrintSymmetricMatrix(names, sigma, neq, nullptr, true);
  }
  if (auto* cvo = ArgObject<ArrayDescriptor>(kCvo))
    VecCopy(sigma, static_cast<double*>(DimensionArray(cvo, neq, neq, nullptr)), static_cast<int32_t>(PackedSize(neq)));
  if (auto* model = ArgObject<ModelRecord>(kMod)) {
    SetModelCovarianceValues(model, sigma, neq);
    SetModelSampleRange(model, &range);
  }
  PublishResultsBlock(&block, ArgSwitch(kVcv),
                      kPublishArrays | kPublishCounts | kPublishSample | kPublishStdErrors | kPublishSave);
  SetReservedValue("%LOGL", block.logLikelihood);
  if (instruments) SetReservedValue("%UZWZU", block.uzwzu);
  SetSigmaAndLogDet(sigma, neq);
  SetReservedValue("%NVAR", neq);
}

}  // namespace

// Builds the list in the order of the enum above. MOD to CVC take 0 to 6, so
// SystemInstrumentOptions has to supply exactly the fourteen from kIns to kSwo for ZUM to land on
// 21.
static void BuildSurOptions() {
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  g_options = {
      OptTyped("MOD", TemplateWord(kParamValue, kTypeModel)),
      OptTyped("CV", tc::SymmetricReal),
      OptTyped("SMP", per_entry),
      OptTyped("SPR", per_entry),
      OptTyped("ITE", kTypeInteger, 1),
      OptSwitch("TRA"),
      OptTyped("CVC", kTypeReal),
  };
  g_options += SystemInstrumentOptions();
  g_options += {
      OptTyped("ZUM", tc::VectorReal),
      OptSwitch("OPT"),
      OptSwitch("PRI", 1),
      OptSwitch("VCV"),
      OptTyped("TIT", kTypeString),
      OptSwitch("SIG", 1),
      OptTyped("CVO", TemplateWord(kParamSetVariable, tc::SymmetricReal)),
      OptTyped("RES", TemplateWord(kParamSetVariable, tc::VectorOfSeries)),
      OptTyped("COE", TemplateWord(kParamSetVariable, tc::RectangularReal)),
      OptTyped("DFC", kTypeInteger),
      OptSwitch("CMO"),
      OptSwitch("SET"),
      OptSwitch("CRE"),
      OptSwitch("UNR"),
      OptChoice("UPD", {"NON", "ONC", "CON"}, 0),
      OptChoice("JRO", {"STA", "DIS"}, 0),
  };
}

// The template fixes the slots that SurInstruction reads: 1 is the number of equations, 2 and 3
// the range, 4 the word that turns sharing on, and from 5 a repeated integer for the shared
// positions.
void RegisterSurInstruction() {
  static const ParamTemplateWord kTemplate[] = {TemplateWord(kParamValue, kTypeInteger), TemplateWord(kParamRange, 0),
                                                TemplateWord(kParamWord, kTypeString), TemplateWord(kParamRepeat, 0),
                                                TemplateWord(kParamValue, kTypeInteger), 0};
  RegisterInstruction(ins::SUR, kTemplate, &g_options, SurInstruction, BuildSurOptions);
}
