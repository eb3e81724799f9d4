/*
 * Turns the fields of the time-series model dialogs into instruction text, or into a refusal for
 * the first field that fails. Each AcceptXxx reads its fields, then builds options and parameters;
 * where there is a memory, it is updated between the two, after the last possible refusal. The
 * Garch and ESmooth view functions decide which fields apply, and their Accept functions ask them
 * again so that hidden fields are not read. AcceptBJTransfer is the exception: it yields a record
 * for a TransferItemList, which AcceptBoxJenk later writes out as supplementary lines.
 */
#include "wizards/model/tsmodels.h"

#include <cmath>

#include "core/base/typecodes.h"
#include "core/calendar/calendar.h"
#include "framework/model/fields.h"
#include "wizards/model/builder.h"
#include "wizards/model/lists.h"
#include "wizards/model/regression.h"
#include "wizards/model/workspace.h"

namespace {

std::string Integer(long n) { return std::to_string(n); }

bool CheckSeriesNamed(const std::string& text, int field, bool required, std::string* name, WizardRefusal* refusal) {
  return CheckNewSeriesName(text, field, required, name, refusal);
}

// A lag field written as "||1,2,3||", every lag of a range written out.
std::string LagOption(const std::vector<int32_t>& lags) {
  // Lags 1, 2 and 3 give "||1,2,3||". An empty list would give "||||", so callers test for that
  // first.
  std::string text = "||";
  for (size_t i = 0; i < lags.size(); ++i) text += (i > 0 ? "," : "") + std::to_string(lags[i]);
  return text + "||";
}

}  // namespace

// ---- Transfer/Intervention Item ----

WizardOutcome AcceptBJTransfer(const BJTransferState& state, TransferItemList::Record* record) {
  using namespace bjtransfer_ids;
  WizardRefusal refusal;
  // The fields are checked as numerator, denominator, delay, but the record stores the denominator
  // first. Numerator 2, denominator 1 and delay 0 become r = 1, s = 2, b = 0, which the list shows
  // as 2, 1, 0.
  long s = 0, r = 0, b = 0;
  if (!RequireSeriesChoice(state.series, kSeries, &refusal) ||
      ReadCountField(state.numerator, kNumerator, 0, kLagLimit, false, &s, &refusal) < 0 ||
      ReadCountField(state.denominator, kDenominator, 0, kLagLimit, false, &r, &refusal) < 0 ||
      ReadCountField(state.delay, kDelay, 0, kLagLimit, false, &b, &refusal) < 0) {
    return WizardOutcome::Refuse(refusal);
  }
  std::string message;
  // A name can be filled in and still not be found, so the lookup has its own refusal. The record
  // is assigned only after it succeeds; on any refusal the caller's record is unchanged.
  SeriesRecord* series = LookupSeriesByName(state.series, &message);
  if (series == nullptr) return WizardOutcome::Refuse(message, kSeries);
  *record = TransferItemList::Record{series, static_cast<int32_t>(r), static_cast<int32_t>(s),
                                     static_cast<int32_t>(b), false};
  // The result of this dialog is the record, so the accepted text is empty.
  return WizardOutcome::Accept("");
}

// ---- Box-Jenkins ----

BoxJenkMemory& RememberedBoxJenk() {
  // The same object is returned for the whole run; AcceptBoxJenk changes it through the pointer it
  // is given.
  static BoxJenkMemory memory;
  return memory;
}

// Counts are shown even when they are 0. Lag lists, transfer items and output names are not
// remembered and start from the defaults of BoxJenkState.
BoxJenkState BoxJenkInitialState(const BoxJenkMemory& memory) {
  BoxJenkState s;
  s.differencing = memory.differencing;
  s.constant = memory.constant;
  s.estimation = memory.estimation;
  s.ar = Integer(memory.ar);
  s.ma = Integer(memory.ma);
  s.sar = Integer(memory.sar);
  s.sma = Integer(memory.sma);
  s.apply_diffs = memory.apply_diffs;
  return s;
}

// Counts and lag lists are reset together because a lag list takes precedence over its count:
// clearing the counts alone would leave the old lags in the model.
void ClearBoxJenkLags(BoxJenkState* s) {
  s->ar = s->ma = s->sar = s->sma = "0";
  s->ar_lags.clear();
  s->ma_lags.clear();
  s->sar_lags.clear();
  s->sma_lags.clear();
}

// There must be a differencing to apply and at least one transfer input to apply it to.
bool BoxJenkApplyEnabled(const BoxJenkState& s) {
  return s.differencing != kBJDiffNone && s.transfers.Count() > 0;
}

WizardOutcome AcceptBoxJenk(const BoxJenkState& s, BoxJenkMemory* memory) {
  using namespace boxjenk_ids;
  WizardRefusal refusal;
  int32_t start = kEntryNotGiven, end = kEntryNotGiven;
  if (!RequireSeriesChoice(s.series, kSeries, &refusal) ||
      !ReadRangeFields(s.start, kStart, s.end, kEnd, &start, &end, &refusal)) {
    return WizardOutcome::Refuse(refusal);
  }
  struct Part {
    // The texts are references into the state, so a Part must not outlive the call; count and lags
    // receive the parsed values.
    const std::string& count_text;
    int count_field;
    const std::string& lags_text;
    int lags_field;
    const char* option;
    long count = 0;
    std::vector<int32_t> lags;
  };
  // The order is relied on twice: the memory is filled from parts[0] to parts[3] by position, and
  // the options are written in this order.
  Part parts[] = {{s.ar, kAR, s.ar_lags, kARLags, "AR=", 0, {}},
                  {s.ma, kMA, s.ma_lags, kMALags, "MA=", 0, {}},
                  {s.sar, kSAR, s.sar_lags, kSARLags, "SAR=", 0, {}},
                  {s.sma, kSMA, s.sma_lags, kSMALags, "SMA=", 0, {}}};
  // All four counts are read before any lag list, so a bad SMA count is reported ahead of a bad AR
  // list.
  for (Part& p : parts) {
    if (ReadCountField(p.count_text, p.count_field, 0, kNoFieldBound, false, &p.count, &refusal) < 0) {
      return WizardOutcome::Refuse(refusal);
    }
  }
  for (Part& p : parts) {
    const ListError e = ExpandLagList(p.lags_text, &p.lags);
    if (!e.ok()) return WizardOutcome::Refuse(e.message, p.lags_field, e.position, e.position + e.length);
    // The length is taken from the complete option as it will be written, since a short range can
    // expand into a long list.
    if (!p.lags.empty() && !CheckItemLength(p.option + LagOption(p.lags), p.lags_field, &refusal)) {
      return WizardOutcome::Refuse(refusal);
    }
  }
  std::string residuals, define;
  RegressItemList regressors;
  if (!CheckSeriesNamed(s.residuals, kResiduals, false, &residuals, &refusal) ||
      !CheckNameOfType(s.define, kDefine, kTypeEquation, false, &define, &refusal) ||
      !ReadRegressorField(s.regressors, kRegressors, &regressors, &refusal)) {
    return WizardOutcome::Refuse(refusal);
  }
  // Both kinds of term are written as "#" lines after the instruction, and only one kind is
  // allowed. This also means that at most one of the two blocks at the end writes anything.
  if (regressors.Count() > 0 && s.transfers.Count() > 0) {
    return WizardOutcome::Refuse("You can't use both transfer terms and other regressors", kRegressors);
  }
  // Nothing can refuse from here on. Counts are remembered even where a lag list replaces them in
  // the instruction.
  memory->differencing = s.differencing;
  memory->constant = s.constant;
  memory->estimation = s.estimation;
  memory->ar = parts[0].count;
  memory->ma = parts[1].count;
  memory->sar = parts[2].count;
  memory->sma = parts[3].count;
  memory->apply_diffs = s.apply_diffs;

  ItemArray options;
  static const char* const kDiffs[] = {nullptr, "DIFFS=1", "DIFFS=2", "SDIFFS=1", "DIFFS=1,SDIFFS=1"};
  // Entry 0 is null and stands for no differencing; the test keeps that entry and any value beyond
  // the table out of the options.
  if (s.differencing > 0 && s.differencing < 5) options.push_back(kDiffs[s.differencing]);
  if (s.constant == kBJConstant) options.push_back("CONST");
  if (s.constant == kBJDemean) options.push_back("DEMEAN");
  if (s.estimation == kBJMaximum) options.push_back("MAXL");
  // A lag list wins over the count. Count 2 with lags 1 and 4 gives AR=||1,4||, count 2 without
  // lags gives AR=2, and count 0 without lags writes nothing.
  for (const Part& p : parts) {
    if (!p.lags.empty())
      options.push_back(p.option + LagOption(p.lags));
    else if (p.count > 0)
      options.push_back(p.option + Integer(p.count));
  }
  // This number must equal the number of "#" lines written at the end; both come from Count(),
  // which leaves removed items out.
  if (s.transfers.Count() > 0) options.push_back("INPUTS=" + Integer(s.transfers.Count()));
  // The box may still be ticked while it has no effect, so its enabling rule is tested again. The
  // memory keeps the tick itself.
  if (s.apply_diffs && BoxJenkApplyEnabled(s)) options.push_back("APPLYDIFFS");
  if (regressors.Count() > 0) options.push_back("REGRESSORS");
  WizardAddParam(define, "DEFINE=", &options);
  ItemArray params{s.series};
  WizardAddEntryRange(start, end, false, CurrentCalendar, &params);
  WizardAddParam(residuals, "", &params);
  std::string text = WizardInstructionText("BOXJENK", &options, &params);
  // All regressors share one "#" line, whereas each transfer item gets a line of its own.
  if (regressors.Count() > 0) {
    ItemArray items;
    for (int i = 0; i < regressors.Count(); ++i) items.push_back(regressors.ItemText(i));
    WizardWriteInstruction(&text, "#", nullptr, &items);
  }
  for (int i = 0; i < s.transfers.Count(); ++i) {
    // LineText gives the series, s, r and b with blanks between them, for example "X 2 1 0", and
    // this goes in as a single item.
    ItemArray item{s.transfers.LineText(i)};
    WizardWriteInstruction(&text, "#", nullptr, &item);
  }
  return WizardOutcome::Accept(std::move(text));
}

// ---- ARCH/GARCH ----

const std::vector<std::string>& GarchModelTypeNames(int variables) {
  // The same model_type number means different models in the two lists: 1 is "E-GARCH with
  // asymmetry" for one variable and "BEKK" for several. Code that reads model_type must know the
  // variable count.
  static const std::vector<std::string> one = {"Simple", "E-GARCH with asymmetry", "E-GARCH w/o asymmetry"};
  static const std::vector<std::string> many = {"Simple (Diagonal VECH)", "BEKK", "VECH", "Diagonal",
                                                "CC (Constant Correlation)", "DCC (Dynamic Conditional)", "EWMA"};
  return variables >= 2 ? many : one;
}
const std::vector<std::string>& GarchIGarchNames() {
  // The position in each of these three lists is the value stored in the state, so entries can't
  // be reordered on their own.
  static const std::vector<std::string> names = {"No", "With Drift", "Without Drift"};
  return names;
}
const std::vector<std::string>& GarchUnivariateNames() {
  static const std::vector<std::string> names = {"Simple", "VARMA", "Exponential"};
  return names;
}
const std::vector<std::string>& GarchDistributionNames() {
  static const std::vector<std::string> names = {"Normal", "Student t", "GED"};
  return names;
}

// The list changes only when the count crosses 2: going from 1 to 2 needs a refill, going from 2
// to 5 or from 0 to 1 does not.
bool GarchTypesRefill(int before, int after) { return (before >= 2) != (after >= 2); }

GarchMemory& RememberedGarch() {
  static GarchMemory memory;
  return memory;
}

GarchState GarchInitialState(const GarchMemory& memory, const std::vector<std::string>& selected_series) {
  GarchState s;
  s.squares = Integer(memory.squares);
  s.variances = Integer(memory.variances);
  s.igarch = memory.igarch;
  s.univariate = memory.univariate;
  s.distribution = memory.distribution;
  // The flag tells a remembered blank from a remembered number, so even a shape of 0 can be shown
  // again.
  if (memory.has_shape) s.shape = WizardNumberText(memory.shape);
  s.asymmetric = memory.asymmetric;
  s.robust = memory.robust;
  s.lags = WizardNumberText(memory.lags);
  s.window = memory.window;
  s.show_output = memory.show_output;
  s.show_vcv = memory.show_vcv;
  // Each name is followed by a blank, so A and B open as "A B " and another name can be typed
  // straight after them.
  for (const std::string& name : selected_series) s.variables += name + " ";
  return s;
}

int GarchVariableCount(const std::string& variables) {
  DepvarList list;
  // Text that doesn't parse counts as 0 variables, so a list in the middle of being typed gets the
  // single-variable choices and not an error.
  return ParseVariablesText(variables, &list).ok() ? list.Count() : 0;
}

GarchView GarchViewFor(const GarchState& s, int variables) {
  GarchView v;
  // Set before igarch, which reads it. For several variables the univariate choice, and with it
  // the IGARCH one, applies only to the types from kGarchDiagonal to kGarchEWMA; a single variable
  // has the IGARCH choice alone.
  v.univariate = variables >= 2 && s.model_type >= kGarchDiagonal && s.model_type <= kGarchEWMA;
  v.shape = s.distribution != kGarchNormalDist;
  v.lags = s.robust;
  v.igarch = variables < 2 || v.univariate;
  return v;
}

WizardOutcome AcceptGarch(const GarchState& s, GarchMemory* memory) {
  using namespace garch_ids;
  WizardRefusal refusal;
  long squares = 0, variances = 0;
  // The squares need a count of at least 1, while the variances may be left at 0.
  if (ReadCountField(s.squares, kSquares, 1, kNoFieldBound, true, &squares, &refusal) < 0 ||
      ReadCountField(s.variances, kVariances, 0, kNoFieldBound, false, &variances, &refusal) < 0) {
    return WizardOutcome::Refuse(refusal);
  }
  DepvarList list;
  const ListError e = ParseVariablesText(s.variables, &list);
  if (!e.ok()) return WizardOutcome::Refuse(e.message, kVariables, e.position, e.position + e.length);
  if (list.Count() == 0) return WizardOutcome::Refuse("You need at least one variable", kVariables, -1, 0);
  // This splits the rest of the function: it decides the types of the two output names, which
  // model types are meant and which option words are used.
  const bool several = list.Count() >= 2;
  double lags = 0;
  if (s.robust && ReadRealField(s.lags, kLags, 0, kNoFieldBound, false, &lags, &refusal) < 0) {
    return WizardOutcome::Refuse(refusal);
  }
  int32_t start = kEntryNotGiven, end = kEntryNotGiven;
  std::string residuals, hseries;
  // A real series is the building block here. With several variables the residuals are a vector of
  // such series and the variances a symmetric array of them; with one variable each is a plain
  // series.
  const TypeCode kSeriesReal = TypeCompose(kTypeReal, kAggSeries);
  if (!ReadRangeFields(s.start, kStart, s.end, kEnd, &start, &end, &refusal) ||
      !(several ? CheckNameOfType(s.residuals, kResiduals, TypeCompose(kSeriesReal, kAggVector), false, &residuals,
                                  &refusal)
                : CheckNewSeriesName(s.residuals, kResiduals, false, &residuals, &refusal)) ||
      !(several ? CheckNameOfType(s.variance_series, kVarianceSeries, TypeCompose(kSeriesReal, kAggSymmetric), false,
                                  &hseries, &refusal)
                : CheckNewSeriesName(s.variance_series, kVarianceSeries, false, &hseries, &refusal))) {
    return WizardOutcome::Refuse(refusal);
  }
  double shape = 0;
  // 0 means that a number was read and a negative result means a refusal. Starting at 1 makes a
  // field that was never read look like one left blank.
  int shape_read = 1;
  // Uses the count just parsed from the text, so the fields that are read fit the list being
  // accepted.
  const GarchView view = GarchViewFor(s, list.Count());
  if (view.shape &&
      (shape_read = ReadRealField(s.shape, kShape, kNoFieldBound, kNoFieldBound, false, &shape, &refusal)) < 0) {
    return WizardOutcome::Refuse(refusal);
  }
  memory->squares = squares;
  memory->variances = variances;
  // When the choice is hidden, IGARCH is remembered as "No", whereas the univariate choice keeps
  // its earlier value.
  memory->igarch = view.igarch ? s.igarch : kIGarchNo;
  if (view.univariate) memory->univariate = s.univariate;
  memory->distribution = s.distribution;
  // Under the normal distribution the shape isn't read and the remembered one survives; a blank
  // field under another distribution clears the flag.
  if (view.shape) {
    memory->has_shape = shape_read == 0;
    memory->shape = shape;
  }
  memory->asymmetric = s.asymmetric;
  memory->robust = s.robust;
  // Without robust errors the lags were not read, and storing them would replace the last value
  // with 0.
  if (s.robust) memory->lags = lags;
  memory->window = s.window;
  memory->show_output = s.show_output;
  memory->show_vcv = s.show_vcv;

  // P takes the variance lags and Q the squared residual lags: 1 for the squares and 2 for the
  // variances give P=2 and Q=1.
  ItemArray options{"P=" + Integer(variances), "Q=" + Integer(squares)};
  if (view.igarch && s.igarch == kIGarchDrift) options.push_back("I=DRIFT");
  if (view.igarch && s.igarch == kIGarchNoDrift) options.push_back("I=NODRIFT");
  if (!several) {
    if (s.model_type == kGarchEAsymmetric) options.push_back("EXP,ASYMMETRIC");
    if (s.model_type == kGarchESymmetric) options.push_back("EXP");
    WizardAddParam(residuals, "RESIDS=", &options);
    WizardAddParam(hseries, "HSERIES=", &options);
  } else {
    // Indexed by model_type for several variables. The simple model at 0 has no option, and the
    // test below keeps the index inside the table.
    static const char* const kMV[] = {nullptr, "MV=BEKK", "MV=VECH", "MV=DIAGONAL", "MV=CC", "MV=DCC", "MV=EWMA"};
    if (s.model_type > 0 && s.model_type <= kGarchEWMA) options.push_back(kMV[s.model_type]);
    if (view.univariate && s.univariate == kGarchUniVARMA) options.push_back("VARIANCES=VARMA");
    if (view.univariate && s.univariate == kGarchUniExponential) options.push_back("VARIANCES=EXPONENTIAL");
    WizardAddParam(residuals, "RVECTORS=", &options);
    WizardAddParam(hseries, "HMATRICES=", &options);
  }
  if (s.distribution == kGarchStudent) options.push_back("DIST=T");
  if (s.distribution == kGarchGED) options.push_back("DIST=GED");
  // A blank shape writes no option, which is different from writing a shape of 0.
  if (view.shape && shape_read == 0) options.push_back("SHAPE=" + WizardNumberText(shape));
  if (s.asymmetric) options.push_back("ASYMMETRIC");
  // The two display boxes work in opposite directions: a cleared output box adds an option, and a
  // ticked covariance box adds one.
  if (!s.show_output) options.push_back("NOPRINT");
  if (s.show_vcv) options.push_back("VCV");
  if (s.robust) {
    options.push_back("ROBUST");
    // The panel window is passed on as the flat one; other windows go through unchanged.
    AddLagWindowOptions(s.window == kLagWindowPanel ? kLagWindowFlat : s.window, lags, &options);
  }
  // The range comes before the names, unlike in the other instructions here, because the list of
  // variables can have any length.
  ItemArray params;
  WizardAddEntryRange(start, end, false, CurrentCalendar, &params);
  for (const std::string& name : list.Names()) params.push_back(name);
  return WizardOutcome::Accept(WizardInstructionText("GARCH", &options, &params));
}

// ---- Exponential Smoothing ----

ESmoothMemory& RememberedESmooth() {
  static ESmoothMemory memory;
  return memory;
}

// The steps field opens blank when 0 steps are remembered; the span is shown whatever its value.
ESmoothState ESmoothInitialState(const ESmoothMemory& memory) {
  ESmoothState s;
  s.trend = memory.trend;
  s.seasonal = memory.seasonal;
  s.estimate = memory.estimate;
  s.constrain = memory.constrain;
  s.level = WizardNumberText(memory.level);
  s.trend_parameter = WizardNumberText(memory.trend_parameter);
  s.seasonal_parameter = WizardNumberText(memory.seasonal_parameter);
  s.initial_start = memory.initial_start;
  if (memory.steps > 0) s.steps = Integer(memory.steps);
  s.span = Integer(memory.span);
  return s;
}

ESmoothView ESmoothViewFor(const ESmoothState& s, int calendar_kind) {
  ESmoothView v;
  // Letting the program select the trend or the seasonal form leaves no room for fixed parameters,
  // so estimation is implied even with the box cleared.
  v.estimate_forced = s.trend == kFormSelect || s.seasonal == kFormSelect;
  const bool estimate = s.estimate || v.estimate_forced;
  // The parameter fields and the constrain box exclude each other: fixed values are typed only
  // when nothing is estimated, and constraints matter only when something is.
  v.level = !estimate;
  v.trend = !estimate && s.trend != kFormNone;
  v.seasonal = !estimate && s.seasonal != kFormNone;
  v.factors = s.seasonal != kFormNone;
  v.constrain = estimate;
  v.initial = s.trend != kFormNone || s.seasonal != kFormNone;
  // The span needs both a seasonal form and a calendar that doesn't itself give the periods in a
  // year.
  v.span = calendar_kind != kFreqPerYear && s.seasonal != kFormNone;
  return v;
}

WizardOutcome AcceptESmooth(const ESmoothState& s, ESmoothMemory* memory) {
  using namespace esmooth_ids;
  WizardRefusal refusal;
  int32_t start = kEntryNotGiven, end = kEntryNotGiven;
  if (!ReadRangeFields(s.start, kStart, s.end, kEnd, &start, &end, &refusal) ||
      !RequireSeriesChoice(s.series, kSeries, &refusal)) {
    return WizardOutcome::Refuse(refusal);
  }
  const ESmoothView view = ESmoothViewFor(s, CurrentCalendar.kind);
  const bool estimate = s.estimate || view.estimate_forced;
  double level = 0, gamma = 0, delta = 0;
  // Parameters are read only when they will be used. The level must lie between 0 and 2 and the
  // seasonal parameter between 0 and 1, while the trend parameter has only the lower bound 0.
  if (!estimate) {
    if (ReadRealField(s.level, kLevel, 0, 2, true, &level, &refusal) < 0 ||
        (s.trend != kFormNone &&
         ReadRealField(s.trend_parameter, kTrend, 0, kNoFieldBound, true, &gamma, &refusal) < 0) ||
        (s.seasonal != kFormNone &&
         ReadRealField(s.seasonal_parameter, kSeasonal, 0, 1, true, &delta, &refusal) < 0)) {
      return WizardOutcome::Refuse(refusal);
    }
  }
  std::string smoothed, fitted, residuals, factors, forecasts;
  long steps = 0, span = 0;
  // The steps must be read before the forecast name, because that name is required only when steps
  // is above 0. Moving the two would test the name against the initial 0.
  if (!CheckNewSeriesName(s.smoothed, kSmoothed, false, &smoothed, &refusal) ||
      !CheckNewSeriesName(s.fitted, kFitted, false, &fitted, &refusal) ||
      !CheckNewSeriesName(s.residuals, kResiduals, false, &residuals, &refusal) ||
      (view.factors && !CheckNewSeriesName(s.factors, kFactors, false, &factors, &refusal)) ||
      ReadCountField(s.steps, kSteps, 0, kNoFieldBound, false, &steps, &refusal) < 0 ||
      !CheckNewSeriesName(s.forecasts, kForecasts, steps > 0, &forecasts, &refusal) ||
      (view.span && ReadCountField(s.span, kSpan, 1, kNoFieldBound, true, &span, &refusal) < 0)) {
    return WizardOutcome::Refuse(refusal);
  }
  memory->trend = s.trend;
  memory->seasonal = s.seasonal;
  // The box is remembered as ticked, not the forced result, so leaving "select" later brings back
  // the user's own choice.
  memory->estimate = s.estimate;
  memory->constrain = s.constrain;
  // Parameters that were not read keep their remembered values and are not overwritten with 0.
  if (!estimate) {
    memory->level = level;
    if (s.trend != kFormNone) memory->trend_parameter = gamma;
    if (s.seasonal != kFormNone) memory->seasonal_parameter = delta;
  }
  memory->initial_start = s.initial_start;
  memory->steps = steps;
  if (view.span) memory->span = span;

  static const char* const kTrends[] = {nullptr, "TREND=LINEAR", "TREND=EXPONENTIAL", "TREND=SELECT"};
  static const char* const kSeasons[] = {nullptr, "SEASONAL=ADDITIVE", "SEASONAL=MULTIPLICATIVE", "SEASONAL=SELECT"};
  ItemArray options;
  // Form 0 is none and has a null entry; the bounds keep it and anything past the table out.
  if (s.trend > 0 && s.trend < 4) options.push_back(kTrends[s.trend]);
  if (s.seasonal > 0 && s.seasonal < 4) options.push_back(kSeasons[s.seasonal]);
  if (view.span) options.push_back("SPAN=" + Integer(span));
  // With a selected form neither ESTIMATE nor fixed parameters are written. Otherwise it is one or
  // the other: a linear trend without seasonal and without estimation writes ALPHA and GAMMA but
  // no DELTA.
  if (!view.estimate_forced) {
    if (estimate) {
      options.push_back("ESTIMATE");
    } else {
      options.push_back("ALPHA=" + WizardNumberText(level));
      if (s.trend != kFormNone) options.push_back("GAMMA=" + WizardNumberText(gamma));
      if (s.seasonal != kFormNone) options.push_back("DELTA=" + WizardNumberText(delta));
    }
  }
  // Tests the combined flag, so the constraint is also written when estimation is forced by a
  // selected form.
  if (estimate && s.constrain) options.push_back("CONSTRAIN");
  if (view.initial && s.initial_start) options.push_back("INITIAL=START");
  WizardAddParam(smoothed, "SMOOTHED=", &options);
  WizardAddParam(fitted, "FITTED=", &options);
  WizardAddParam(residuals, "RESIDS=", &options);
  if (view.factors) WizardAddParam(factors, "FACTORS=", &options);
  // The name can't be empty here, since it was required for steps above 0. A forecast name given
  // with 0 steps is checked but not written.
  if (steps > 0) {
    options.push_back("FORECAST=" + forecasts);
    options.push_back("STEPS=" + Integer(steps));
  }
  ItemArray params{s.series};
  WizardAddEntryRange(start, end, false, CurrentCalendar, &params);
  return WizardOutcome::Accept(WizardInstructionText("ESMOOTH", &options, &params));
}

// ---- X11 ----

namespace {
// The values the dialog treats as the defaults of X11; AcceptX11 writes a limit only when it
// differs from them.
constexpr double kX11Lower = 1.5, kX11Upper = 2.5, kX11TradeDaySigma = 2.5;
}

X11WizardState X11InitialState() { return X11WizardState{}; }

WizardOutcome AcceptX11(const X11WizardState& s) {
  using namespace x11_ids;
  WizardRefusal refusal;
  int32_t start = kEntryNotGiven, end = kEntryNotGiven;
  if (!ReadRangeFields(s.start, kStart, s.end, kEnd, &start, &end, &refusal) ||
      !RequireSeriesChoice(s.series, kSeries, &refusal)) {
    return WizardOutcome::Refuse(refusal);
  }
  double lower = 0, upper = 0, tds = 0;
  // Limits are read only while graduation is on, so leftovers in those fields don't matter
  // otherwise. Equal limits pass: 2 and 2 is accepted, 2.5 and 1.5 is refused.
  if (s.graduate) {
    if (ReadRealField(s.lower, kLower, 0, kNoFieldBound, true, &lower, &refusal) < 0 ||
        ReadRealField(s.upper, kUpper, 0, kNoFieldBound, true, &upper, &refusal) < 0) {
      return WizardOutcome::Refuse(refusal);
    }
    if (upper < lower) return WizardOutcome::Refuse("The Upper limit must not be below the Lower one", kUpper);
  }
  // The outlier limit belongs to the trading day adjustment and is required only with it.
  if (s.trade_day && ReadRealField(s.outlier_limit, kOutlierLimit, 0, kNoFieldBound, true, &tds, &refusal) < 0) {
    return WizardOutcome::Refuse(refusal);
  }
  std::string factors, adjusted;
  if (!CheckNewSeriesName(s.factors, kFactors, false, &factors, &refusal) ||
      !CheckNewSeriesName(s.adjusted, kAdjusted, false, &adjusted, &refusal)) {
    return WizardOutcome::Refuse(refusal);
  }
  ItemArray options;
  if (s.multiplicative) options.push_back("MULTIPLICATIVE");
  if (s.easter) options.push_back("EASTER");
  if (s.labor_day) options.push_back("LABORDAY");
  if (s.thanksgiving) options.push_back("THANKSGIVING");
  // X11 graduates unless told not to: a cleared box says so, and limits
  // that differ from X11's own are written.
  if (s.graduate) {
    options.push_back("GRADUATE");
    // Comparing doubles exactly works because 1.5 and 2.5 have exact binary forms. Limits 1.5 and
    // 2.5 write GRADUATE alone; 1.5 and 3 add UPPER only.
    if (lower != kX11Lower) options.push_back("LOWER=" + WizardNumberText(lower));
    if (upper != kX11Upper) options.push_back("UPPER=" + WizardNumberText(upper));
  } else {
    options.push_back("NOGRADUATE");
  }
  if (s.trade_day) {
    options.push_back("TRADEDAY=APPLY");
    // The same rule as for the limits: the value 2.5 is left out, and any other is written.
    if (tds != kX11TradeDaySigma) options.push_back("TDS=" + WizardNumberText(tds));
  }
  WizardAddParam(factors, "FACTORS=", &options);
  WizardAddParam(adjusted, "ADJUSTED=", &options);
  ItemArray params{s.series};
  WizardAddEntryRange(start, end, false, CurrentCalendar, &params);
  return WizardOutcome::Accept(WizardInstructionText("X11", &options, &params));
}
