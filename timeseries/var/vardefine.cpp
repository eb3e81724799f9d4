/*
 * Collects the definition of a VAR system, one instruction at a time, in the state that
 * VarSystem() returns, then turns it into equations. SystemStart clears that state; the handlers
 * for variables, lags, deterministic terms, prior and Kalman arrays fill in their own part,
 * guarded by the stage field. SystemEnd makes the checks that need several parts at once, creates
 * the arrays and equations that were not supplied, writes the common regressor list into the
 * equations and marks the system complete. If a model was named at the start, the equations are
 * newly made and attached to it.
 */
#include "timeseries/var/vardefine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/names.h"
#include "core/base/output.h"
#include "core/base/resethooks.h"
#include "core/base/typecodes.h"
#include "core/lang/formulas.h"
#include "core/lang/models.h"
#include "core/program/instable.h"
#include "core/program/lagcards.h"
#include "core/program/options.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/report/report.h"
#include "core/report/reportrender.h"
#include "core/report/reportshow.h"
#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"
#include "estimation/results/handlerargs.h"
#include "instructions/shared/eqfilter.h"
#include "instructions/series/seriessupport.h"
#include "instructions/shared/regressors.h"
#include "numerics/format/reportformat.h"
#include "timeseries/var/varstate.h"

namespace {

// The words of the parameters that were given, in order (objects, series
// and the TO marker as their pointers, integers as values).
std::vector<int64_t> ParameterWords() {
  std::vector<int64_t> words;
  for (int32_t k = 1; k <= ParameterCount(); ++k) {
    const ParameterSlot& s = Slot(k);
    if (s.type == 0) continue;
    words.push_back((s.type & kTypeMask) == kTypeInteger ? static_cast<int64_t>(s.value.i) : s.value.w);
  }
  return words;
}

// Expands lists among the parameters into single objects and returns them as pointers. The cast is
// unchecked, so T has to be the record that the type code stands for; null words pass through for
// the caller to test.
template <class T>
std::vector<T*> ExpandObjects(uint16_t type) {
  const std::vector<int64_t> words = ParameterWords();
  std::vector<T*> out;
  for (int64_t w : ExpandObjectList(type, words.data(), static_cast<int32_t>(words.size()), false))
    out.push_back(reinterpret_cast<T*>(static_cast<intptr_t>(w)));
  return out;
}

// The listed equations; number 0 names none (error 801).
std::vector<EquationRecord*> ListedEquations() {
  std::vector<EquationRecord*> list = ExpandObjects<EquationRecord>(kTypeEquation);
  for (EquationRecord* eq : list)
    if (eq == nullptr) RaiseError(801, 0);
  return list;
}

// Stages are ordered, so this also passes once VARIABLES has been given: LAGS may come before or
// after it.
void RequireBegun() {
  if (VarSystem().stage < kVarBegun) RaiseError(1101);
}

// A LABEL option as a plain name, empty when not given.
std::string LabelOption(int i) {
  if (!OptionGiven(i) || OptionPointer(i) == nullptr) return {};
  // The label is copied by length, since no terminator is assumed, and the blanks and zero bytes
  // at its end are cut. A label of blanks alone comes out empty and counts as not given.
  std::string s(static_cast<const char*>(OptionPointer(i)), kNameLength);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// ---- SYSTEM -------------------------------------------------------------------------
OptionList g_system_options;
enum { kSysKal, kSysCmo, kSysMod };

// Clears the state before storing the options, so that nothing set here is wiped again. With a
// model the parameter list is not read, because SystemEnd makes the model's equations itself.
void SystemStart() {
  VarSystemState& s = VarSystem();
  SystemStateClear();
  s.equations.clear();
  if (auto* model = ArgObject<ModelRecord>(kSysMod)) {
    s.model = model;
  } else {
    s.model = nullptr;
    s.equations = ListedEquations();
  }
  s.crossMomentsOnce = ArgSwitch(kSysCmo) ? 1 : 0;
}

// ---- VARIABLES, LAGS, DET, ECT -----------------------------------------------------
void SystemSetVariables() {
  RequireBegun();
  const std::vector<int64_t> words = ParameterWords();
  std::vector<SeriesRecord*> list = ParseSeriesList(words.data(), static_cast<int32_t>(words.size()), false);
  for (SeriesRecord* series : list)
    if (series == nullptr) RaiseError(506);
  VarSystemState& s = VarSystem();
  s.variables = std::move(list);
  s.isVar = 1;
  s.stage = kVarVariables;
}

void SystemSetLags() {
  RequireBegun();
  const std::vector<int64_t> words = ParameterWords();
  std::vector<int32_t> lags;
  for (int64_t w : ExpandObjectList(kTypeInteger, words.data(), static_cast<int32_t>(words.size()), false))
    lags.push_back(static_cast<int32_t>(w));
  // A lag of 0 or less would put the current or a future value of a
  // variable on the right-hand side: a model on leads, not a VAR.
  CheckListedLags(lags, "LAGS");
  VarSystem().lags = std::move(lags);
}

void SystemSetDeterministic() {
  RequireBegun();
  VarSystem().deterministic = ParameterRegressorCodes();
}

void SystemSetEct() {
  VarSystemState& s = VarSystem();
  // A model is required because SystemEnd stores these equations in the model record; a system
  // without one has no place for them.
  if (s.stage < kVarBegun || s.model == nullptr) RaiseError(1101);
  s.ectEquations = ListedEquations();
}

// ---- SPECIFY ----------------------------------------------------------------------------
OptionList g_specify_options;
enum { kSpeTyp, kSpeMea, kSpeDec, kSpeTig, kSpeFul, kSpeMat, kSpeLag, kSpeSca, kSpeMve, kSpePri };
// Counts from 1 because 0 is read as no choice. The value goes straight into priorType, which is
// later compared with kPriorSymmetric to kPriorCircular, so the two sets must agree.
enum { kTypSym = 1, kTypGen, kTypCir };

// The matrix holds nvar + 1 values per equation: the weights on the variables, then the prior mean
// at index nvar. With nvar = 3, equation 1 and variable 2 give 1 * 4 + 2 = 6, and that equation's
// mean is element 7.
double& PriorWeight(int32_t equation, int32_t variable) {
  const int32_t nvar = VarVariableCount();
  return VarSystem().priorMatrix[static_cast<size_t>(equation) * (nvar + 1) + variable];
}

void PriorFillSymmetric(double other) {
  const int32_t nvar = VarVariableCount();
  for (int32_t i = 0; i < nvar; ++i)
    for (int32_t j = 0; j < nvar; ++j) PriorWeight(i, j) = i == j ? 1.0 : other;
}

// A value of a card read with its types kept: 16 bytes, the evaluator's
// value in the first eight.
union CardCell {
  int32_t i;
  double d;
  void* p;
};
CardCell CardValue(const char* cells, size_t k) {
  CardCell cell;
  std::memcpy(&cell, cells + 16 * k, sizeof cell);
  return cell;
}
// A whole number on the card may be stored as an integer, so the cell must be converted by its
// type; its bits read as a double would give a different number.
double CardReal(const char* cells, const std::vector<int>& types, size_t k) {
  const CardCell cell = CardValue(cells, k);
  return types[k] == kTypeInteger ? static_cast<double>(cell.i) : cell.d;
}

// The circular prior: a, b, c, the series of the circle S (m of them) and
// the weights d1 .. d(m-1) by circular distance, from the card.
void PriorFillCircular() {
  int32_t n = 0;
  const auto* cells = static_cast<const char*>(ReadSupplementaryList(kTypeAny, 0, &n, true));
  const std::vector<int>& types = SupplementaryListTypes();
  const auto count = static_cast<size_t>(n);
  auto is_number = [&](size_t k) { return types[k] == kTypeInteger || types[k] == kTypeReal; };
  if (count < 3 || !is_number(0) || !is_number(1) || !is_number(2)) RaiseError(703, 3, n);
  const double a = CardReal(cells, types, 0), b = CardReal(cells, types, 1), c = CardReal(cells, types, 2);
  std::vector<SeriesRecord*> circle;
  size_t k = 3;
  // The circle runs from the fourth entry to the next number. With 0.5 0.3 0.2 X Y Z 0.8 0.6, m is
  // 3 and the weights are 0.8 and 0.6, just the m - 1 required.
  for (; k < count && !is_number(k); ++k) {
    const CardCell cell = CardValue(cells, k);
    if ((types[k] & kTypeMask) != TypeCompose(kTypeReal, kAggSeries) || cell.p == nullptr) RaiseError(506);
    circle.push_back(static_cast<SeriesRecord*>(cell.p));
  }
  const auto m = static_cast<int32_t>(circle.size());
  std::vector<double> d;
  for (; k < count && is_number(k); ++k) d.push_back(CardReal(cells, types, k));
  if (static_cast<int32_t>(d.size()) < std::max(m - 1, 0)) RaiseError(703, std::max(m - 1, 0), static_cast<int32_t>(d.size()));
  const std::vector<SeriesRecord*>& vars = VarSystem().variables;
  const int32_t nvar = VarVariableCount();
  // A series twice on the circle or among the variables would sit at
  // distance 0 from itself, which has no weight.
  auto has_duplicate = [](const std::vector<SeriesRecord*>& list) {
    for (size_t i = 0; i < list.size(); ++i)
      for (size_t j = i + 1; j < list.size(); ++j)
        if (SeriesGetNumber(list[i]) == SeriesGetNumber(list[j])) return SeriesGetName(list[i]);
    return static_cast<const char*>(nullptr);
  };
  if (const char* twice = has_duplicate(vars)) RaiseError(1113, twice);
  if (const char* twice = has_duplicate(circle)) RaiseError(1113, twice);
  // Place of each variable on the circle, -1 when it is not there. A circle series that is not a
  // variable still takes up its place and so counts in the distances between the others.
  std::vector<int32_t> position(static_cast<size_t>(nvar), -1);
  for (int32_t v = 0; v < nvar; ++v)
    for (int32_t p = 0; p < m; ++p)
      if (SeriesGetNumber(circle[static_cast<size_t>(p)]) == SeriesGetNumber(vars[static_cast<size_t>(v)]))
        position[static_cast<size_t>(v)] = p;
  for (int32_t i = 0; i < nvar; ++i)
    for (int32_t j = 0; j < nvar; ++j) {
      const int32_t pi = position[static_cast<size_t>(i)], pj = position[static_cast<size_t>(j)];
      double w;
      // Row i is the equation and column j the variable: a is for a circle equation and an outside
      // variable, b for two different outside variables, c for an outside equation and a circle
      // variable.
      if (i == j) {
        w = 1.0;
      } else if (pi < 0) {
        w = pj < 0 ? b : c;
      } else if (pj < 0) {
        w = a;
      } else {
        // The shorter way round counts. With m = 5, places 0 and 4 have gap 4, min(4, 1) = 1, and
        // so take d[0]. The duplicate checks above keep the gap at 1 or more, so the index cannot
        // be -1.
        const int32_t gap = std::abs(pi - pj);
        w = d[static_cast<size_t>(std::min(gap, m - gap) - 1)];
      }
      PriorWeight(i, j) = w;
    }
}

// Needs VARIABLES first, because nvar fixes the size of the matrix, which must be allocated before
// PriorWeight writes into it. The weights are filled by type, then tightness, decay and means are
// set; a full prior array skips those steps.
void SystemSpecifyPrior() {
  VarSystemState& s = VarSystem();
  if (s.stage < kVarVariables) RaiseError(1102);
  const int32_t nvar = VarVariableCount();
  s.priorType = static_cast<uint8_t>(ArgChoice(kSpeTyp) != 0 ? ArgChoice(kSpeTyp) : kTypSym);
  s.printPrior = ArgSwitch(kSpePri) ? 1 : 0;
  s.priorMatrix.assign(static_cast<size_t>(nvar + 1) * nvar, 0.0);
  if (auto* full = ArgObject<ArrayDescriptor>(kSpeFul)) {
    s.priorType = kPriorFull;
    s.fullPrior = full;
    s.scaleFull = ArgSwitch(kSpeSca) ? 1 : 0;
    return;
  }
  s.scaleFull = 1;
  switch (s.priorType) {
    case kTypSym: {
      const double other = ArgGiven(1) ? Slot(1).value.d : 1.0;
      // Written as a negated comparison so that NaN is rejected along with zero and negative
      // values.
      if (!(other > 0.0)) RaiseError(1505, "other's weight", other, ">0");
      PriorFillSymmetric(other);
      break;
    }
    case kTypGen:
      if (auto* mat = ArgObject<const ArrayDescriptor>(kSpeMat)) {
        // The array is stored by columns and the card below is read by rows, with the equation as
        // the row in both. For two variables, the weight of equation 0 on variable 1 is element 2
        // of the array but element 1 of the card.
        const auto* data = static_cast<const double*>(ArrayGetDataOfSize(mat, nvar, nvar));
        for (int32_t i = 0; i < nvar; ++i)
          for (int32_t j = 0; j < nvar; ++j) PriorWeight(i, j) = data[i + static_cast<int64_t>(j) * nvar];
      } else {
        int32_t n = 0;
        const auto* w = static_cast<const double*>(ReadSupplementaryList(kTypeReal, nvar * nvar, &n, false));
        for (int32_t i = 0; i < nvar; ++i)
          for (int32_t j = 0; j < nvar; ++j) PriorWeight(i, j) = w[static_cast<int64_t>(i) * nvar + j];
      }
      break;
    default: PriorFillCircular(); break;
  }
  s.tightness = OptionGiven(kSpeTig) ? OptionReal(kSpeTig, 0.2) : 0.2;
  if (!(s.tightness > 0.0)) RaiseError(1505, "TIGHT option", s.tightness, ">0");
  s.lagDecayType = static_cast<uint8_t>(ArgChoice(kSpeLag) == kDecayGeometric ? kDecayGeometric : kDecayHarmonic);
  // The default depends on the decay type settled just above: 0 for harmonic, 1 for geometric.
  s.decay = OptionGiven(kSpeDec) ? OptionReal(kSpeDec, 0.0) : (s.lagDecayType == kDecayHarmonic ? 0.0 : 1.0);
  // The means go into the last place of each equation's block, either from an nvar by 1 array or
  // as one value shared by the equations, 1.0 if not given.
  if (auto* means = ArgObject<const ArrayDescriptor>(kSpeMve)) {
    const auto* data = static_cast<const double*>(ArrayGetDataOfSize(means, nvar, 1));
    for (int32_t i = 0; i < nvar; ++i) PriorWeight(i, nvar) = data[i];
  } else {
    const double mean = OptionGiven(kSpeMea) ? OptionReal(kSpeMea, 1.0) : 1.0;
    for (int32_t i = 0; i < nvar; ++i) PriorWeight(i, nvar) = mean;
  }
}

// ---- KFSET, TVARYING --------------------------------------------------------------
OptionList g_kfset_options;
enum { kKfsNam, kKfsSca, kKfsCon, kKfsV, kKfsLik, kKfsVar };
enum { kVarianceConstant = 1, kVarianceKnown };
OptionList g_tvarying_options;
enum { kTvaNam };

// With a name: n SYMMETRIC arrays NAME1 .. NAMEn, found or made; without:
// the instruction's array parameters in order.
std::vector<ArrayDescriptor*> SystemArrayList(const std::string& name) {
  std::vector<ArrayDescriptor*> arrays;
  if (name.empty()) {
    for (int32_t k = 1; k <= ParameterCount(); ++k)
      if (Slot(k).type != 0 && Slot(k).value.p != nullptr) arrays.push_back(static_cast<ArrayDescriptor*>(Slot(k).value.p));
    return arrays;
  }
  // The count comes from the system as it stands now, so the variables or equations have to be in
  // place before a name is expanded.
  const int32_t n = VarSystemSize();
  for (int32_t i = 1; i <= n; ++i) {
    // Cut digits would put two equations on one array.
    const std::string full = name + std::to_string(i);
    if (full.size() > static_cast<size_t>(kNameLength)) RaiseError(1114, name.c_str(), n);
    char upper[kNameLength + 1];
    std::snprintf(upper, sizeof upper, "%s", full.c_str());
    if (!CheckNameSyntax(upper)) RaiseError(113, full.c_str());
    arrays.push_back(static_cast<ArrayDescriptor*>(FindOrCreateVariable(upper, tc::SymmetricReal)));
  }
  return arrays;
}

// Replaces the earlier array list, likelihood array and variances, then settles on one source for
// the variances: the defaults, the V array, a card of reals or a card of series numbers.
void SystemSetKfset() {
  RequireBegun();
  VarSystemState& s = VarSystem();
  const int32_t n = VarSystemSize();
  const bool known = ArgChoice(kKfsVar) == kVarianceKnown;
  auto* v = ArgObject<const ArrayDescriptor>(kKfsV);
  // Holds for a plain KFSET, as SCA and CON are on unless switched off. Then the function returns
  // early and no card is read for variances.
  s.defaultVariances = ArgSwitch(kKfsSca) && !known && v == nullptr && ArgSwitch(kKfsCon) ? 1 : 0;
  s.likelihoodArray = nullptr;
  if (auto* lik = ArgObject<ArrayDescriptor>(kKfsLik)) {
    auto* data = static_cast<double*>(DimensionArray(lik, 2, n, nullptr));
    std::fill(data, data + 2 * static_cast<int64_t>(n), 0.0);
    s.likelihoodArray = lik;
  }
  s.kfArrays = SystemArrayList(LabelOption(kKfsNam));
  // Marks the list as the user's, so that SystemEnd does not clear it. If the list is empty,
  // SystemEnd makes the arrays and sets the flag.
  s.kfArraysMade = 0;
  s.variances.clear();
  s.varianceSeries.clear();
  if (s.defaultVariances) return;
  s.constantVariances = (ArgSwitch(kKfsCon) || v != nullptr) ? 1 : 0;
  if (v != nullptr) {
    const auto* data = static_cast<const double*>(ArrayGetDataOfSize(v, n, 1));
    s.variances.assign(data, data + n);
  } else if (s.constantVariances) {
    int32_t got = 0;
    const auto* data = static_cast<const double*>(ReadSupplementaryList(kTypeReal, n, &got, false));
    s.variances.assign(data, data + n);
  } else {
    int32_t got = 0;
    const auto* numbers = static_cast<const int32_t*>(ReadSupplementaryList(kTypeInteger, n, &got, false));
    for (int32_t i = 0; i < n; ++i) {
      SeriesRecord* series = SeriesByNumber(numbers[i]);
      if (series == nullptr || numbers[i] == 0) RaiseError(506);
      s.varianceSeries.push_back(series);
    }
  }
}

// The number of arrays is compared with KFSET's in SystemEnd, so the two instructions can come in
// either order.
void SystemSetTvarying() {
  RequireBegun();
  VarSystem().tvArrays = SystemArrayList(LabelOption(kTvaNam));
}

// ---- END(SYSTEM) -----------------------------------------------------------------
// The unnamed arrays END(SYSTEM) makes: only the current system reaches
// them, so each definition takes them over from the one before.
std::vector<ArrayDescriptor*> g_made_arrays;

// The list grows to the index asked for and is then reused, so repeated definitions keep no more
// arrays than the largest of them needed.
ArrayDescriptor* MadeCoefficientArray(size_t k) {
  while (g_made_arrays.size() <= k)
    g_made_arrays.push_back(static_cast<ArrayDescriptor*>(NewVariableObject(tc::SymmetricReal, kPoolSub)));
  return g_made_arrays[k];
}

// Runs as an interpreter reset hook. If the list survived the reset, MadeCoefficientArray would
// hand out pointers to freed arrays.
void ResetVarDefinition() {
  g_made_arrays.clear();  // the pool reset has freed them
  ResetSystemState();
}

EquationRecord* NewModelEquation() {
  auto* eq = static_cast<EquationRecord*>(MemAllocPerm(1, sizeof(EquationRecord)));
  std::memset(eq, 0, sizeof(EquationRecord));
  EquationInit(eq, kPoolPermanent);
  return eq;
}

// Relies on SystemEnd having checked the matrix size, as the reserved matrix and the loops below
// both read (nvar + 1) * nvar values.
void ReportPriorSummary() {
  const VarSystemState& s = VarSystem();
  if (s.priorType < kPriorSymmetric || s.priorType > kPriorCircular || !s.printPrior) return;
  const int32_t nvar = VarVariableCount();
  // A copy: the state's matrix is resized by the next SPECIFY.
  SetReservedMatrix("%PRIOR", nvar + 1, nvar, s.priorMatrix.data());
  seriesinstr::ScopedReport report;
  ReportTable& t = report.table;
  const uint16_t spanning = ReportFlagLeft | ReportFlagSpan;
  ReportSetText(t, 0, 0, spanning, nvar, "Summary of the Prior...");
  ReportSetTextF(t, 1, 0, spanning, nvar, "Tightness Parameter %lf", s.tightness);
  ReportSetTextF(t, 2, 0, spanning, nvar, "%s Lag Decay with Parameter %lf",
                 s.lagDecayType == kDecayGeometric ? "Geometric" : "Harmonic", s.decay);
  ReportSetText(t, 3, 0, spanning, nvar, "Standard Deviations as Fraction of Tightness and Prior Means");
  ReportSetText(t, 4, 0, spanning, nvar, "Listed Under the Dependent Variable");
  for (int32_t j = 0; j < nvar; ++j) {
    const char* name = SeriesGetName(s.variables[static_cast<size_t>(j)]);
    ReportSetText(t, 5, j + 1, ReportFlagCentre, kReportNoSpan, name);
    ReportSetText(t, 6 + j, 0, ReportFlagLeft, kReportNoSpan, name);
  }
  ReportSetText(t, 6 + nvar, 0, ReportFlagLeft, kReportNoSpan, "Mean");
  // Each equation's block becomes a report column. With nvar = 3, the weights of equation 1 are
  // elements 4 to 6, shown in rows 6 to 8 of column 2, and its mean is element 7 in row 9.
  for (int32_t i = 0; i < nvar; ++i)
    for (int32_t r = 0; r <= nvar; ++r)
      ReportSetReal(t, 6 + r, i + 1, ReportFlagRight,
                    s.priorMatrix[static_cast<size_t>(i) * (nvar + 1) + static_cast<size_t>(r)]);
  ReportChooseBlockFormat(t, 6, 6 + nvar, 1, nvar, 10);
  ReportFitColumnWidths(t, kReportAllColumns);
  ShowReport(t, nullptr);
}

void SystemEnd() {
  RequireBegun();
  VarSystemState& s = VarSystem();
  // Without VARIABLES the system is just the listed equations, which keep their own terms and
  // merely have to be defined.
  const bool no_vars = s.stage < kVarVariables;
  const int32_t nvar = VarVariableCount();
  const int32_t n = VarSystemSize();
  // Weights given for another number of variables would be read out of
  // place (VARIABLES changed after SPECIFY).
  const auto weighted = static_cast<int64_t>(nvar + 1) * nvar;
  if (!no_vars && s.priorType >= kPriorSymmetric && s.priorType <= kPriorCircular &&
      static_cast<int64_t>(s.priorMatrix.size()) != weighted) {
    // Recovers the old variable count for the message: 12 stored weights stop the search at m = 3,
    // as 4 * 3 = 12.
    int32_t m = 0;
    while (static_cast<int64_t>(m + 1) * m < static_cast<int64_t>(s.priorMatrix.size())) ++m;
    RaiseError(1119, m, nvar);
  }
  if (!s.ectEquations.empty()) {
    if (no_vars) RaiseError(1102);
    // With ECT equations the lag list is filled up from 1 to its largest member: 1 and 4 become 1,
    // 2, 3, 4, and an empty list becomes lag 1 alone.
    const int32_t largest = s.lags.empty() ? 1 : std::max(1, *std::max_element(s.lags.begin(), s.lags.end()));
    s.lags.clear();
    for (int32_t l = 1; l <= largest; ++l) s.lags.push_back(l);
  }
  // Arrays an earlier END(SYSTEM) made are made again for this definition.
  if (s.kfArraysMade) s.kfArrays.clear();
  if (s.kfArrays.empty()) {
    s.kfArraysMade = 1;
    // One array serves a VAR without a prior, as its equations share their regressors. Prior
    // weights can differ by equation, listed equations can differ in their terms, and several
    // TVARYING arrays must be matched in number, so those cases get n.
    const int32_t c = (s.priorType != kPriorNone || no_vars || s.tvArrays.size() > 1) ? n : 1;
    for (int32_t k = 0; k < c; ++k) s.kfArrays.push_back(MadeCoefficientArray(static_cast<size_t>(k)));
  }
  const auto kf = static_cast<int32_t>(s.kfArrays.size()), tv = static_cast<int32_t>(s.tvArrays.size());
  // With TVARYING the two lists must be equally long. In either case KFSET ends up with one array
  // or with n.
  if (tv > 0 && kf != tv) RaiseError(1105, kf, tv);
  if (kf > 1 && kf != n) RaiseError(1106, "KFSET", kf, n);
  if (no_vars) {
    for (EquationRecord* eq : s.equations) EquationCheckDefined(eq, false);
    s.stage = kVarComplete;
    return;
  }
  if (s.model == nullptr) {
    // With none listed the system takes equations 1 to nvar. A single one starts a consecutive
    // run: equation 5 with three variables gives 5, 6, 7. Another count has to match nvar.
    const int32_t listed = VarEquationCount();
    if (listed != nvar) {
      int32_t first = 1;
      if (listed == 1)
        first = EquationGetNumber(s.equations[0]);
      else if (listed != 0)
        RaiseError(1108, listed, nvar);
      // Gathered aside so that the system's list is replaced only after the name check. That check
      // starts at index listed, so an equation the user did list may have a name.
      std::vector<EquationRecord*> taken;
      for (int32_t i = 0; i < nvar; ++i) taken.push_back(EquationByNumber(first + i));
      // A named equation the user did not list (an identity kept for ECT,
      // say) would be silently overwritten by the VAR's.
      for (int32_t i = listed; i < nvar; ++i)
        if (EquationHasGivenName(taken[static_cast<size_t>(i)]))
          RaiseError(1118, EquationGetName(taken[static_cast<size_t>(i)]), first + i);
      s.equations = std::move(taken);
    }
  } else {
    s.equations.clear();
    for (int32_t i = 0; i < nvar; ++i) s.equations.push_back(NewModelEquation());
  }
  const std::vector<SeriesLagPair> deterministic = VarDeterministicPairs();
  s.deterministicPairs = static_cast<int32_t>(deterministic.size());
  // Lags vary fastest: X and Y at lags 1 and 2 give X1, X2, Y1, Y2, followed by the deterministic
  // terms. The same list goes to each equation, which then differ in their dependent variable.
  std::vector<EquationTerm> terms;
  for (SeriesRecord* v : s.variables)
    for (int32_t lag : s.lags) terms.push_back(EquationTerm{v, lag});
  for (const SeriesLagPair& p : deterministic) terms.push_back(EquationTerm{SeriesByNumber(p.series), p.lag});
  const auto K = static_cast<int32_t>(terms.size());
  for (int32_t i = 0; i < nvar; ++i) {
    EquationRecord* eq = s.equations[static_cast<size_t>(i)];
    // Resized first, as the copy writes K terms straight into the equation's own array.
    EquationResize(eq, K);
    std::copy(terms.begin(), terms.end(), eq->terms);
    EquationSetDependent(eq, s.variables[static_cast<size_t>(i)]);
    EquationSetIdentity(eq, false);
    EquationStoreResiduals(eq, nullptr, nullptr);
  }
  ReportPriorSummary();
  s.stage = kVarComplete;
  if (s.model != nullptr) {
    ModelRecord* model = s.model;
    SetModelEntryCount(model, nvar);
    for (int32_t i = 0; i < nvar; ++i) {
      EquationRecord* eq = s.equations[static_cast<size_t>(i)];
      char name[64];
      // Names count from 1 while the model's entries count from 0: the first equation of a model M
      // becomes %MODELEQN(M,1).
      FormatToBuffer(name, sizeof name, "%%MODELEQN(%s,%d)", model->name, i + 1);
      EquationSetName(eq, name);
      SetModelEquation(model, i, eq, nullptr);
    }
    const auto c = static_cast<int32_t>(s.ectEquations.size());
    // Reset first, so that a redefinition without ECT leaves no old list on the model. The new
    // list comes from the model's own pool and holds pointers, not copies of the equations.
    model->ect = nullptr;
    model->ect_count = c;
    if (c > 0) {
      model->ect = static_cast<EquationRecord**>(MemAllocByPool(c, sizeof(EquationRecord*), model->pool));
      std::copy(s.ectEquations.begin(), s.ectEquations.end(), model->ect);
    }
  }
}

}  // namespace

// Expands the stored codes anew on each call. The pairs are counted first, because ExpandLagList
// is given no buffer size and the vector must already be long enough.
std::vector<SeriesLagPair> VarDeterministicPairs() {
  const std::vector<int32_t>& codes = VarSystem().deterministic;
  const auto n = static_cast<int32_t>(codes.size());
  if (n == 0) return {};
  std::vector<SeriesLagPair> pairs(static_cast<size_t>(CountLagListPairs(codes.data(), n)));
  if (!pairs.empty()) ExpandLagList(pairs.data(), codes.data(), n);
  return pairs;
}

// Equals K in SystemEnd while variables and lags stay as they were there. The deterministic count
// is the one stored by END(SYSTEM), so a later DET does not show until the next one.
int32_t VarRegressorCount() {
  const VarSystemState& s = VarSystem();
  return VarVariableCount() * static_cast<int32_t>(s.lags.size()) + s.deterministicPairs;
}

// Fills the four option lists together and is registered with each instruction that has one; a
// repeated call assigns the same lists again. The order of the options must follow the enums
// above, which serve as their indexes.
static void BuildSystemDefinitionOptions() {
  g_system_options = {OptSwitch("KAL"), OptSwitch("CMO"),
                      OptTyped("MOD", TemplateWord(kParamSetVariable, kTypeModel))};
  g_specify_options = {OptChoice("TYP", {"SYM", "GEN", "CIR"}, 0),
                       OptTyped("MEA", kTypeReal),
                       OptTyped("DEC", kTypeReal),
                       OptTyped("TIG", kTypeReal),
                       OptTyped("FUL", tc::RectangularReal),
                       OptTyped("MAT", tc::RectangularReal),
                       OptChoice("LAG", {"HAR", "GEO"}, 0),
                       OptSwitch("SCA"),
                       OptTyped("MVE", tc::VectorReal),
                       OptSwitch("PRI", 1)};
  g_kfset_options = {OptTyped("NAM", TemplateWord(kParamValue, kTypeLabel)),
                     OptSwitch("SCA", 1),
                     OptSwitch("CON", 1),
                     OptTyped("V", tc::VectorReal),
                     OptTyped("LIK", TemplateWord(kParamSetVariable, tc::RectangularReal)),
                     OptChoice("VAR", {"CON", "KNO"}, 0)};
  g_tvarying_options = {OptTyped("NAM", TemplateWord(kParamValue, kTypeLabel))};
}

void RegisterSystemDefinitionInstructions() {
  // Static, so that the templates outlast this call and pointers to them stay valid. Each list
  // ends in 0.
  static constexpr ParamTemplateWord kEquationList[] = {TemplateWord(kParamList, 0),
                                                        TemplateWord(kParamValue, kTypeEquation), 0};
  static constexpr ParamTemplateWord kSeriesList[] = {TemplateWord(kParamList, 0),
                                                      TemplateWord(kParamValue, tc::SeriesReal), 0};
  static constexpr ParamTemplateWord kIntegerList[] = {TemplateWord(kParamList, 0),
                                                       TemplateWord(kParamValue, kTypeInteger), 0};
  static constexpr ParamTemplateWord kRegressorList[] = {TemplateWord(kParamList, 0),
                                                         TemplateWord(kParamValue, kTypeInteger), 0};
  static constexpr ParamTemplateWord kArrayList[] = {TemplateWord(kParamList, 0),
                                                     TemplateWord(kParamSetVariable, tc::SymmetricReal), 0};
  static constexpr ParamTemplateWord kOneReal[] = {TemplateWord(kParamValue, kTypeReal), 0};
  static constexpr ParamTemplateWord kNone[] = {0};
  RegisterInstruction(ins::SYS, kEquationList, &g_system_options, SystemStart, BuildSystemDefinitionOptions);
  RegisterInstruction(ins::VAR, kSeriesList, nullptr, SystemSetVariables);
  RegisterInstruction(ins::LAG, kIntegerList, nullptr, SystemSetLags);
  RegisterInstruction(ins::DET, kRegressorList, nullptr, SystemSetDeterministic);
  RegisterInstruction(ins::SPE, kOneReal, &g_specify_options, SystemSpecifyPrior, BuildSystemDefinitionOptions);
  RegisterInstruction(ins::KFS, kArrayList, &g_kfset_options, SystemSetKfset, BuildSystemDefinitionOptions);
  RegisterInstruction(ins::TVA, kArrayList, &g_tvarying_options, SystemSetTvarying, BuildSystemDefinitionOptions);
  RegisterInstruction(ins::END_SYS, kNone, nullptr, SystemEnd);
  RegisterInstruction(ins::ECT, kEquationList, nullptr, SystemSetEct);
  AddInterpreterResetHook(ResetVarDefinition);
}
