/*
 * Turns the contents of four dialogs (univariate, limited dependent variable and panel
 * regressions, and equation definitions) into instruction text. Each opening state is made from
 * the remembered settings and the workspace's last regression. On OK the fields are checked in a
 * fixed order and the first failure is returned as the refusal; when all pass, the choices are
 * remembered and the options, parameters and "#" line are written. The view functions work out
 * which controls count for the chosen method, so that text left in a control that is not in use
 * can neither refuse nor reach the output.
 */
#include "wizards/model/regression.h"

#include "core/base/typecodes.h"
#include "core/calendar/calendar.h"
#include "core/lang/exprcompile.h"
#include "core/workspace/series.h"
#include "framework/model/fields.h"
#include "wizards/model/lastregression.h"
#include "wizards/model/builder.h"
#include "wizards/model/workspace.h"

namespace {

// Returns false in every case, so a caller can fill the refusal and leave in one statement. The
// default selection 0, -1 marks the whole field.
bool Fail(WizardRefusal* refusal, std::string message, int field, int start = 0, int end = -1) {
  *refusal = WizardRefusal{std::move(message), field, start, end};
  return false;
}

// Callers give the option prefix here for the check and again to WizardAddParam when the option is
// written; the two must stay the same.
bool CheckOptionFormula(const std::string& text, int field, const char* prefix, std::string* formula,
                        WizardRefusal* refusal) {
  return CheckFormulaField(text, field, prefix, kRealFormulaTemplate, kCtxOption, false, formula, refusal);
}

// The "#" line of a regressor list.
void WriteRegressorLine(std::string* text, const RegressItemList& list) {
  // Each regressor is one item with its lags in braces, so X with lags 0, 1 and 2 goes out as the
  // single item "X{0 to 2}".
  ItemArray items;
  items.reserve(static_cast<size_t>(list.Count()));
  for (int i = 0; i < list.Count(); ++i) items.push_back(list.ItemText(i));
  WizardWriteInstruction(text, "#", nullptr, &items);
}

// Numbers that no longer lead to a series are dropped before the runs are formed, so the pairs on
// either side of a dropped one can join into one item. Pairs (X,0), (X,1), (X,2), (Z,0) give "X{0
// to 2} Z ".
std::string PairsField(const std::vector<SeriesNumberLag>& pairs) {
  std::vector<RegressItemList::Pair> list;
  for (const auto& [number, lag] : pairs) {
    SeriesRecord* series = SeriesByNumber(number);
    if (series != nullptr) list.emplace_back(series, lag);
  }
  RegressItemList items;
  items.FillFromPairs(list);
  return items.FieldText();
}

// The common tail of the LINREG-like options: NOPRINT, VCV.
void AddOutputOptions(bool show_output, bool show_vcv, ItemArray* options) {
  if (!show_output) options->push_back("NOPRINT");
  if (show_vcv) options->push_back("VCV");
}

// A robust group's lags: a number not below 0, optional.
bool ReadLags(bool robust, const std::string& text, int field, double* lags, WizardRefusal* refusal) {
  *lags = 0;
  // Without robust errors the text is not looked at: *lags stays 0 and a bad number left in the
  // field cannot refuse.
  if (!robust) return true;
  return ReadRealField(text, field, 0, kNoFieldBound, false, lags, refusal) >= 0;
}

// The types a name must have in the equation wizard: the first for the FRML being defined, the
// second for the vector that takes the parameters of a FRML made from a linear specification.
const TypeCode kFrmlReal = TypeCompose(kTypeReal, kAggFrml);
const TypeCode kVectorReal = TypeCompose(kTypeReal, kAggVector);
// Each word of a NONLIN parameter field must be a real variable reference.
constexpr int kRealReferenceTemplate = 12290;

}  // namespace

// ---- Shared parts ----

std::vector<std::string> LagWindowChoiceNames(bool panel_calendar) {
  // The position in this list is the window number that AddLagWindowOptions takes. The panel entry
  // comes last, so leaving it out does not shift the others.
  std::vector<std::string> names = {"Truncated (Flat)", "Newey-West(Bartlett)", "Parzen", "Quadratic Spectral"};
  if (panel_calendar) names.push_back("Panel Clustered");
  return names;
}

bool CurrentCalendarIsPanel() { return CurrentCalendar.structure == kCalendarPanel; }

// The panel window is written alone, whatever the lags. For the others, lags of 0 write nothing,
// not even the window: window 2 with 0 lags adds no option, window 1 with 4 lags adds LAGS=4 and
// LWINDOW=NEWEY, and window 0 with 4 lags adds just LAGS=4. The null first entry of the table is
// never pushed, because the test below asks for a window above 0.
void AddLagWindowOptions(int window, double lags, ItemArray* options) {
  if (window == kLagWindowPanel) {
    options->push_back("LWINDOW=PANEL");
    return;
  }
  if (lags <= 0) return;
  options->push_back("LAGS=" + WizardNumberText(lags));
  static const char* const kWindows[] = {nullptr, "LWINDOW=NEWEY", "LWINDOW=PARZEN", "LWINDOW=QUADRATIC"};
  if (window > 0 && window < 4) options->push_back(kWindows[window]);
}

// Turns the parser's start and length into the start and end of a selection: position 5 with
// length 3 selects 5 to 8, and length 0 puts the caret at 5.
bool ReadRegressorField(const std::string& text, int field, RegressItemList* list, WizardRefusal* refusal) {
  const ListError e = ParseRegressorText(text, list);
  if (e.ok()) return true;
  return Fail(refusal, e.message, field, e.position, e.position + e.length);
}

// *dependent is written only when there are regressors and a dependent series is known. Otherwise
// it keeps what the caller had, so callers pass in a string that already holds their default.
std::string RegressorsFromLastRegression(std::string* dependent) {
  SeriesRecord* series = nullptr;
  const std::vector<SeriesNumberLag> pairs = LastRegressionRegressors(&series);
  if (pairs.empty()) return "";
  if (series != nullptr) *dependent = SeriesGetName(series);
  return PairsField(pairs);
}

std::string CurrentInstrumentsField() { return PairsField(CurrentInstrumentPairs()); }

// ---- Univariate Regressions ----

const std::vector<std::string>& RegressionMethodNames() {
  // The position is the method number kept in the state and the memory, so the order must match
  // the kRegress constants.
  static const std::vector<std::string> names = {"Least Squares",         "Two Stage Least Squares",
                                                 "GMM (IV with Optimal Weights)", "AR(1) Regression",
                                                 "AR(1)-Instrumental Variables", "Robust Regression",
                                                 "Stepwise Regression"};
  return names;
}
const std::vector<std::string>& AR1MethodNames() {
  // The first five stand in the same order as the METHOD= table in AcceptRegression. "User Input"
  // has to stay last, since every choice below kAR1User is looked up in that table.
  static const std::vector<std::string> names = {"Grid Search(Hildreth-Lu)", "Iterated (CORC/Fair)", "ML-Iterated",
                                                 "ML-Grid Search", "Iterated (Prais-Winsten)", "User Input"};
  return names;
}
const std::vector<std::string>& RobustEstimatorNames() {
  static const std::vector<std::string> names = {"LAD (Least Absolute Deviations)", "Quantile Regression"};
  return names;
}
const std::vector<std::string>& StepwiseMethodNames() {
  // Same order as the stepwise METHOD= table in AcceptRegression.
  static const std::vector<std::string> names = {"Stepwise (Forward & Backward)", "Forward", "Backward"};
  return names;
}

// Hands out a reference to a single static object, created on the first call. Passing it to
// AcceptRegression therefore changes what the next opening shows.
RegressionMemory& RememberedRegression() {
  static RegressionMemory memory;
  return memory;
}

RegressionState RegressionInitialState(const RegressionMemory& memory) {
  RegressionState s;
  s.method = memory.method;
  s.ar1_method = memory.ar1_method;
  s.rho = WizardNumberText(memory.rho);
  s.estimator = memory.estimator;
  s.quantile = WizardNumberText(memory.quantile);
  s.selection = memory.selection;
  s.enter = WizardNumberText(memory.enter);
  s.stay = WizardNumberText(memory.stay);
  // The calendar can have changed since the panel window was remembered, and the choice is offered
  // only for a panel calendar. The fallback to Flat touches the state alone; the memory keeps the
  // panel window until an accepted regression stores another.
  s.window = memory.window == kLagWindowPanel && !CurrentCalendarIsPanel() ? kLagWindowFlat : memory.window;
  s.lags = WizardNumberText(memory.lags);
  s.robust = memory.robust;
  s.show_output = memory.show_output;
  s.show_vcv = memory.show_vcv;
  // Fills s.dependent as well, through the pointer.
  s.regressors = RegressorsFromLastRegression(&s.dependent);
  s.instruments = CurrentInstrumentsField();
  return s;
}

// Goes back to least squares with empty lists and formulas. The numeric settings, such as rho, the
// quantile and the significance levels, and the AR1, estimator, window and stepwise choices keep
// their values.
void ClearRegressionState(RegressionState* s) {
  s->method = kRegressLeastSquares;
  s->robust = false;
  s->show_output = true;
  s->dependent.clear();
  s->residuals.clear();
  s->smpl.clear();
  s->spread.clear();
  s->regressors.clear();
  s->instruments.clear();
}

namespace {
bool UsesInstruments(int method) {
  return method == kRegressTwoStage || method == kRegressGMM || method == kRegressAR1IV;
}
}  // namespace

// Works from the state alone, so it can be asked again after each change of a control. The group
// flags depend on the method; rho, quantile, enter and stay depend only on the choice inside their
// own group and can be true while that group is not in use, so a reader must test the group first.
RegressionView RegressionViewFor(const RegressionState& s) {
  RegressionView v;
  // Relies on least squares, two stage and GMM having the lowest method numbers.
  v.robust_group = s.method <= kRegressGMM;
  v.ar1_group = s.method == kRegressAR1 || s.method == kRegressAR1IV;
  v.estimator_group = s.method == kRegressRobust;
  v.stepwise_group = s.method == kRegressStepwise;
  v.instruments = UsesInstruments(s.method);
  // GMM implies the robust box: it counts as checked whatever s.robust says, and the user cannot
  // change it. Lags and window follow the checked value, so they are open for GMM too.
  v.robust_enabled = s.method != kRegressGMM;
  v.robust_checked = s.method == kRegressGMM || s.robust;
  v.lags = v.window = v.robust_checked;
  v.rho = s.ar1_method == kAR1User;
  v.quantile = s.estimator == kRobustQuantile;
  // Forward selection never removes a variable and backward never adds one, so each of them needs
  // just one of the two significance levels.
  v.enter = s.selection != kStepwiseBackward;
  v.stay = s.selection != kStepwiseForward;
  return v;
}

WizardOutcome AcceptRegression(const RegressionState& s, RegressionMemory* memory) {
  using namespace regression_ids;
  WizardRefusal refusal;
  const RegressionView view = RegressionViewFor(s);
  // A tick left from an earlier method does not count once the method has no robust group.
  const bool robust = view.robust_group && view.robust_checked;
  int32_t start = kEntryNotGiven, end = kEntryNotGiven;
  RegressItemList regressors, instruments;
  double lags = 0;
  std::string define, residuals;
  // The chain stops at the first failure, so its order decides which field is named when several
  // are wrong. Instruments are parsed only for the methods that use them.
  if (!RequireSeriesChoice(s.dependent, kDependent, &refusal) ||
      !ReadRangeFields(s.start, kStart, s.end, kEnd, &start, &end, &refusal) ||
      !ReadRegressorField(s.regressors, kRegressors, &regressors, &refusal) ||
      (view.instruments && !ReadRegressorField(s.instruments, kInstruments, &instruments, &refusal)) ||
      !ReadLags(robust, s.lags, kLags, &lags, &refusal) ||
      !CheckNameOfType(s.define, kDefine, kTypeEquation, false, &define, &refusal) ||
      !CheckNewSeriesName(s.residuals, kResiduals, false, &residuals, &refusal)) {
    return WizardOutcome::Refuse(refusal);
  }
  // Numbers go into the memory as soon as they are read, so the lags stay remembered even if a
  // later field refuses. The choices wait until every check has passed.
  if (robust) memory->lags = lags;
  double rho = 0, quantile = 0, enter = 0, stay = 0;
  if (view.ar1_group) {
    // A rho typed by the user must lie between -1 and 1 and is allowed with or without
    // instruments. With instruments, the grid search and CORC remain as the estimated methods; the
    // other three are refused at the method choice.
    if (s.ar1_method == kAR1User) {
      if (ReadRealField(s.rho, kRho, -1, 1, true, &rho, &refusal) < 0) return WizardOutcome::Refuse(refusal);
      memory->rho = rho;
    } else if (s.method == kRegressAR1IV &&
               (s.ar1_method == kAR1MaxL || s.ar1_method == kAR1Search || s.ar1_method == kAR1PraisWinsten)) {
      return WizardOutcome::Refuse("With IV, you can't use a maximum likelihood or Prais-Winsten AR1 method",
                                   kAR1Method);
    }
  }
  if (view.estimator_group && s.estimator == kRobustQuantile) {
    if (ReadRealField(s.quantile, kQuantile, 0, 1, true, &quantile, &refusal) < 0) {
      return WizardOutcome::Refuse(refusal);
    }
    memory->quantile = quantile;
  }
  if (view.stepwise_group) {
    // Just the levels that the selection uses are read; the other one stays 0 and is neither
    // remembered nor written.
    if ((view.enter && ReadRealField(s.enter, kEnter, 0, 1, true, &enter, &refusal) < 0) ||
        (view.stay && ReadRealField(s.stay, kStay, 0, 1, true, &stay, &refusal) < 0)) {
      return WizardOutcome::Refuse(refusal);
    }
    if (view.enter) memory->enter = enter;
    if (view.stay) memory->stay = stay;
    // Only the two-way method compares the levels, because with forward selection the unread stay
    // level is 0 and would always look too small. Enter 0.05 with stay 0.05 passes; enter 0.1 with
    // stay 0.05 is refused.
    if (s.selection == kStepwiseBoth && stay < enter) {
      return WizardOutcome::Refuse("Sig Level to Stay must be >= Sig Level to Enter", kEnter);
    }
  }
  std::string smpl, spread;
  if (!CheckOptionFormula(s.smpl, kSmpl, "SMPL=", &smpl, &refusal) ||
      !CheckOptionFormula(s.spread, kSpread, "SPREAD=", &spread, &refusal)) {
    return WizardOutcome::Refuse(refusal);
  }

  // Nothing below refuses any more, so the choices can be stored.
  memory->method = s.method;
  memory->show_output = s.show_output;
  memory->show_vcv = s.show_vcv;
  if (view.robust_group) {
    // GMM's forced tick is not the user's choice and must not replace the remembered one. The
    // window is stored even when robust errors are off.
    if (view.robust_enabled) memory->robust = s.robust;
    memory->window = s.window;
  }
  if (view.ar1_group) memory->ar1_method = s.ar1_method;
  if (view.estimator_group) memory->estimator = s.estimator;
  if (view.stepwise_group) memory->selection = s.selection;

  std::string text;
  ItemArray options, params;
  // The instrument list has to be set before the estimation that refers to it with INST, so its
  // instruction comes first in the same insertion.
  if (view.instruments) {
    ItemArray items;
    for (int i = 0; i < instruments.Count(); ++i) items.push_back(instruments.ItemText(i));
    WizardWriteInstruction(&text, "INSTRUMENTS", nullptr, &items);
    options.push_back("INST");
  }
  if (s.method == kRegressGMM) options.push_back("OPTIMALWEIGHTS");
  WizardAddParam(smpl, "SMPL=", &options);
  WizardAddParam(spread, "SPREAD=", &options);
  const char* name = "LINREG";
  if (view.ar1_group) {
    name = "AR1";
    // Indexed by the AR1 choice. The user's own rho has no entry here and is written as RHO=
    // instead.
    static const char* const kMethods[] = {"METHOD=HILU", "METHOD=CORC", "METHOD=MAXL", "METHOD=SEARCH",
                                           "METHOD=PW"};
    if (s.ar1_method == kAR1User)
      options.push_back("RHO=" + WizardNumberText(rho));
    else if (s.ar1_method >= 0 && s.ar1_method < kAR1User)
      options.push_back(kMethods[s.ar1_method]);
  } else if (view.estimator_group) {
    name = "RREG";
    // LAD writes no METHOD option; only the quantile estimator needs one, together with its
    // quantile.
    if (s.estimator == kRobustQuantile) {
      options.push_back("METHOD=QUANTILE");
      options.push_back("QUANTILE=" + WizardNumberText(quantile));
    }
  } else if (view.stepwise_group) {
    name = "STWISE";
    static const char* const kMethods[] = {"METHOD=STEPWISE", "METHOD=FORWARD", "METHOD=BACKWARD"};
    if (s.selection >= 0 && s.selection < 3) options.push_back(kMethods[s.selection]);
    if (view.stay) options.push_back("SLSTAY=" + WizardNumberText(stay));
    if (view.enter) options.push_back("SLENTER=" + WizardNumberText(enter));
  } else if (robust) {
    // GMM always comes through here, since its robust flag is forced. It gets the lags and window
    // but not ROBUST: with window 1 and 4 lags its options begin INST, OPTIMALWEIGHTS, LAGS=4,
    // LWINDOW=NEWEY, if no SMPL or SPREAD is given.
    if (s.method != kRegressGMM) options.push_back("ROBUST");
    AddLagWindowOptions(s.window, lags, &options);
  }
  AddOutputOptions(s.show_output, s.show_vcv, &options);
  WizardAddParam(define, "DEFINE=", &options);
  // These parameters are positional: dependent variable, entry range, then residuals. The three
  // calls must keep this order.
  params.push_back(s.dependent);
  WizardAddEntryRange(start, end, false, CurrentCalendar, &params);
  WizardAddParam(residuals, "", &params);
  WizardWriteInstruction(&text, name, &options, &params);
  // The "#" line belongs to the instruction just written and must follow it directly.
  WriteRegressorLine(&text, regressors);
  return WizardOutcome::Accept(std::move(text));
}

// ---- Limited/Discrete Dependent Variables ----

const std::vector<std::string>& DDVMethodNames() {
  // The position is the method number that DDVViewForMethod and AcceptDDV switch on.
  static const std::vector<std::string> names = {
      "Binary Probit",      "Binary Logit",        "Binary Choice",         "Ordered Choice",      "Multinomial Choice",
      "Conditional Logit", "Count Model (Poisson)", "Censored (Tobit)", "Truncated Regression"};
  return names;
}
const std::vector<std::string>& DDVDistributionNames() {
  // Same order as the DIST= table in AcceptDDV: Normal is written as PROBIT, Logistic as LOGIT.
  static const std::vector<std::string> names = {"Normal", "Logistic", "Extreme Value"};
  return names;
}

DDVMemory& RememberedDDV() {
  static DDVMemory memory;
  return memory;
}

DDVState DDVInitialState(const DDVMemory& memory) {
  DDVState s;
  s.method = memory.method;
  s.distribution = memory.distribution;
  s.robust = memory.robust;
  s.window = memory.window == kLagWindowPanel && !CurrentCalendarIsPanel() ? kLagWindowFlat : memory.window;
  s.lags = WizardNumberText(memory.lags);
  s.show_output = memory.show_output;
  s.show_vcv = memory.show_vcv;
  s.regressors = RegressorsFromLastRegression(&s.dependent);
  const DDVMethodView view = DDVViewForMethod(s.method);
  // A method with a fixed distribution shows that one in place of the remembered choice. With
  // Extreme Value remembered, opening on Probit shows Normal, yet the memory keeps Extreme Value
  // for the next binary or ordered choice model.
  if (view.distribution >= 0) s.distribution = view.distribution;
  return s;
}

// A distribution of 0 or more is fixed by the method, while distribution_enabled leaves the choice
// to the user. The two extra fields change their labels with the method, and AcceptDDV writes them
// under matching option names.
DDVMethodView DDVViewForMethod(int method) {
  DDVMethodView v;
  switch (method) {
    case kDDVProbit:
      v.distribution = kDDVNormal;
      break;
    case kDDVLogit:
    case kDDVMultinomial:
      v.distribution = kDDVLogistic;
      break;
    case kDDVBinary:
    case kDDVOrdered:
      v.distribution_enabled = true;
      break;
    case kDDVConditional:
      v.distribution = kDDVLogistic;
      v.extras_shown = true;
      v.label1 = "Individual ID's";
      v.label2 = "Mode ID's";
      break;
    case kDDVCensored:
    case kDDVTruncated:
      v.distribution = kDDVNormal;
      v.extras_shown = true;
      v.label1 = "Lower Limit";
      v.label2 = "Upper Limit";
      break;
    // Count models, and numbers outside the list, keep the defaults of DDVMethodView.
    default:
      break;
  }
  return v;
}

WizardOutcome AcceptDDV(const DDVState& s, DDVMemory* memory) {
  using namespace ddv_ids;
  WizardRefusal refusal;
  int32_t start = kEntryNotGiven, end = kEntryNotGiven;
  std::string residuals, smpl, extra1, extra2;
  RegressItemList regressors;
  double lags = 0;
  // Must name the same methods for which DDVViewForMethod sets extras_shown; otherwise a visible
  // field would go unread or a hidden one could refuse.
  const bool extras = s.method == kDDVConditional || s.method == kDDVCensored || s.method == kDDVTruncated;
  // Unlike in AcceptRegression, nothing is remembered before the last check, so a refusal leaves
  // the memory as it was.
  if (!RequireSeriesChoice(s.dependent, kDependent, &refusal) ||
      !CheckNewSeriesName(s.residuals, kResiduals, false, &residuals, &refusal) ||
      !ReadRangeFields(s.start, kStart, s.end, kEnd, &start, &end, &refusal) ||
      !CheckOptionFormula(s.smpl, kSmpl, "SMPL=", &smpl, &refusal) ||
      !ReadRegressorField(s.regressors, kRegressors, &regressors, &refusal) ||
      !ReadLags(s.robust, s.lags, kLags, &lags, &refusal)) {
    return WizardOutcome::Refuse(refusal);
  }
  if (extras) {
    // The same two fields hold limits for the censored and truncated models, but individual and
    // mode identifiers for conditional logit.
    const bool limits = s.method != kDDVConditional;
    if (!CheckOptionFormula(s.extra1, kExtra1, limits ? "LOWER=" : "INDIV=", &extra1, &refusal) ||
        !CheckOptionFormula(s.extra2, kExtra2, limits ? "UPPER=" : "MODES=", &extra2, &refusal)) {
      return WizardOutcome::Refuse(refusal);
    }
  }
  // With robust off, lags is 0 and would wipe out the remembered number.
  if (s.robust) memory->lags = lags;
  memory->method = s.method;
  memory->robust = s.robust;
  memory->window = s.window;
  memory->show_output = s.show_output;
  memory->show_vcv = s.show_vcv;
  static const char* const kDists[] = {"DIST=PROBIT", "DIST=LOGIT", "DIST=EXTREME"};
  // An index outside the table, such as -1 for no choice, falls back to the first entry.
  const char* dist = s.distribution >= 0 && s.distribution < 3 ? kDists[s.distribution] : kDists[0];
  // For the other methods the state holds a distribution set by the method, which must not replace
  // the user's own.
  if (s.method == kDDVBinary || s.method == kDDVOrdered) memory->distribution = s.distribution;

  const char* name = "DDV";
  ItemArray options;
  switch (s.method) {
    case kDDVProbit:
      options.push_back("DIST=PROBIT");
      break;
    case kDDVLogit:
      options.push_back("DIST=LOGIT");
      break;
    case kDDVBinary:
      options.push_back(dist);
      break;
    case kDDVOrdered:
      options.push_back("TYPE=ORDERED");
      options.push_back(dist);
      break;
    case kDDVMultinomial:
      options.push_back("TYPE=MULTINOMIAL");
      break;
    case kDDVConditional:
      options.push_back("TYPE=CONDITIONAL");
      WizardAddParam(extra1, "INDIV=", &options);
      WizardAddParam(extra2, "MODES=", &options);
      break;
    case kDDVCount:
      options.push_back("TYPE=COUNT");
      break;
    // Censored and truncated models use another instruction. The last option tells which limits
    // were given: a censored model with just a lower limit gets CENSOR=LOWER, a truncated one with
    // both gets TRUNCATE=BOTH, and blank fields give NEITHER.
    default: {
      name = "LDV";
      WizardAddParam(extra1, "LOWER=", &options);
      WizardAddParam(extra2, "UPPER=", &options);
      const char* sides = !extra1.empty() && !extra2.empty() ? "BOTH"
                          : !extra1.empty()                  ? "LOWER"
                          : !extra2.empty()                  ? "UPPER"
                                                             : "NEITHER";
      options.push_back(std::string(s.method == kDDVCensored ? "CENSOR" : "TRUNCATE") + "=" + sides);
      break;
    }
  }
  if (!s.show_output) options.push_back("NOPRINT");
  WizardAddParam(smpl, "SMPL=", &options);
  if (s.robust) {
    options.push_back("ROBUST");
    AddLagWindowOptions(s.window, lags, &options);
  }
  if (s.show_vcv) options.push_back("VCV");
  // Here the residuals series is an option; LINREG and PREG take it as a parameter after the
  // range.
  WizardAddParam(residuals, "GRESIDS=", &options);
  ItemArray params{s.dependent};
  WizardAddEntryRange(start, end, false, CurrentCalendar, &params);
  std::string text = WizardInstructionText(name, &options, &params);
  WriteRegressorLine(&text, regressors);
  return WizardOutcome::Accept(std::move(text));
}

// ---- Panel Data Regressions ----

const std::vector<std::string>& PRegMethodNames() {
  // Same order as the METHOD= table in AcceptPReg.
  static const std::vector<std::string> names = {"Fixed Effects", "Random Effects", "First Differences", "SUR",
                                                 "Between"};
  return names;
}
const std::vector<std::string>& PRegEffectsNames() {
  // Same order as the EFFECTS= table in AcceptPReg.
  static const std::vector<std::string> names = {"Individual", "Time", "Both Indiv & Time"};
  return names;
}

PRegMemory& RememberedPReg() {
  static PRegMemory memory;
  return memory;
}

// The variance box and its numbers are not remembered; they open with the defaults of PRegState.
PRegState PRegInitialState(const PRegMemory& memory) {
  PRegState s;
  s.method = memory.method;
  s.effects = memory.effects;
  s.show_output = memory.show_output;
  s.show_vcv = memory.show_vcv;
  s.regressors = RegressorsFromLastRegression(&s.dependent);
  return s;
}

// Each flag narrows the one before. The variance box counts only for random effects, and the
// component fields only when it is ticked. Individual effects then need the random and individual
// variances, time effects the random and time variances, and both effects all three.
PRegView PRegViewFor(const PRegState& s) {
  PRegView v;
  v.effects = s.method == kPRegFixed || s.method == kPRegRandom;
  v.fix_variances = s.method == kPRegRandom;
  v.random = v.fix_variances && s.fix_variances;
  v.individual = v.random && s.effects != kPRegTime;
  v.time = v.random && s.effects != kPRegIndividual;
  return v;
}

WizardOutcome AcceptPReg(const PRegState& s, PRegMemory* memory) {
  using namespace preg_ids;
  WizardRefusal refusal;
  int32_t start = kEntryNotGiven, end = kEntryNotGiven;
  std::string residuals, smpl;
  RegressItemList regressors;
  if (!RequireSeriesChoice(s.dependent, kDependent, &refusal) ||
      !CheckNewSeriesName(s.residuals, kResiduals, false, &residuals, &refusal) ||
      !ReadRangeFields(s.start, kStart, s.end, kEnd, &start, &end, &refusal) ||
      !CheckOptionFormula(s.smpl, kSmpl, "SMPL=", &smpl, &refusal) ||
      !ReadRegressorField(s.regressors, kRegressors, &regressors, &refusal)) {
    return WizardOutcome::Refuse(refusal);
  }
  const PRegView view = PRegViewFor(s);
  double vrandom = 0, vindiv = 0, vtime = 0;
  // Only the variances that the view asks for are read, so text in the other fields cannot refuse.
  if ((view.random && ReadRealField(s.random, kRandom, 0, kNoFieldBound, true, &vrandom, &refusal) < 0) ||
      (view.individual && ReadRealField(s.individual, kIndividual, 0, kNoFieldBound, true, &vindiv, &refusal) < 0) ||
      (view.time && ReadRealField(s.time, kTime, 0, kNoFieldBound, true, &vtime, &refusal) < 0)) {
    return WizardOutcome::Refuse(refusal);
  }
  memory->method = s.method;
  // Methods without an effects choice leave the remembered one alone.
  if (view.effects) memory->effects = s.effects;
  memory->show_output = s.show_output;
  memory->show_vcv = s.show_vcv;
  static const char* const kMethods[] = {"METHOD=FIXED", "METHOD=RANDOM", "METHOD=FD", "METHOD=SUR",
                                         "METHOD=BETWEEN"};
  static const char* const kEffects[] = {"EFFECTS=INDIV", "EFFECTS=TIME", "EFFECTS=BOTH"};
  ItemArray options;
  if (s.method >= 0 && s.method < 5) options.push_back(kMethods[s.method]);
  if (view.random) {
    options.push_back("VRANDOM=" + WizardNumberText(vrandom));
    if (view.individual) options.push_back("VINDIV=" + WizardNumberText(vindiv));
    if (view.time) options.push_back("VTIME=" + WizardNumberText(vtime));
  }
  // Random effects write this with or without fixed variances; first differences, SUR and between
  // never do.
  if (view.effects && s.effects >= 0 && s.effects < 3) options.push_back(kEffects[s.effects]);
  if (!s.show_output) options.push_back("NOPRINT");
  WizardAddParam(smpl, "SMPL=", &options);
  if (s.show_vcv) options.push_back("VCV");
  // PREG takes the residuals series as the parameter after the range.
  ItemArray params{s.dependent};
  WizardAddEntryRange(start, end, false, CurrentCalendar, &params);
  WizardAddParam(residuals, "", &params);
  std::string text = WizardInstructionText("PREG", &options, &params);
  WriteRegressorLine(&text, regressors);
  return WizardOutcome::Accept(std::move(text));
}

// ---- Equation/FRML Definition ----

const std::vector<std::string>& EquationKindNames() {
  static const std::vector<std::string> names = {"Linear Equation", "FRML (General)",
                                                 "FRML (from Linear Specification)"};
  return names;
}

EquationMemory& RememberedEquation() {
  static EquationMemory memory;
  return memory;
}

EquationState EquationInitialState(const EquationMemory& memory) {
  EquationState s;
  s.kind = memory.kind;
  s.identity = memory.identity;
  std::string dependent;
  const std::string regressors = RegressorsFromLastRegression(&dependent);
  s.dependent = dependent;
  // The formula field holds a regressor list for the two linear kinds but an expression for a
  // general FRML, where a list of names would not fit. The dependent variable is filled in for
  // each kind.
  if (s.kind != kEquationGeneral) s.formula = regressors;
  return s;
}

WizardOutcome AcceptEquation(const EquationState& s, EquationMemory* memory) {
  using namespace equation_ids;
  WizardRefusal refusal;
  std::string name, vector, formula;
  RegressItemList regressors;
  const bool general = s.kind == kEquationGeneral;
  // The kind decides how the shared fields are read: the name must suit an equation or a FRML, the
  // formula is parsed as a regressor list unless the kind is general, and the parameters field is
  // a vector name only for a FRML from a linear specification.
  if (!RequireSeriesChoice(s.dependent, kDependent, &refusal) ||
      !CheckNameOfType(s.name, kName, s.kind == kEquationLinear ? TypeCode{kTypeEquation} : kFrmlReal, true, &name,
                       &refusal) ||
      (!general && !ReadRegressorField(s.formula, kFormula, &regressors, &refusal)) ||
      (s.kind == kEquationFromLinear &&
       !CheckNameOfType(s.parameters, kParameters, kVectorReal, true, &vector, &refusal))) {
    return WizardOutcome::Refuse(refusal);
  }
  std::string parameters;
  if (general) {
    if (HasControlCharacter(s.parameters)) {
      return WizardOutcome::Refuse("This field must not hold a line break", kParameters);
    }
    parameters = TrimBlanks(s.parameters);
    if (!CheckItemLength(parameters, kParameters, &refusal)) return WizardOutcome::Refuse(refusal);
    // Checks the parameters word by word. Two blanks in a row give an empty word, which is
    // skipped, and stop + 1 passes the end after the last word: for "a  b" i goes 0, 2, 3, 5 and
    // the loop ends.
    size_t i = 0;
    while (i < parameters.size()) {
      const size_t word_end = parameters.find_first_of(" \t", i);
      const size_t stop = word_end == std::string::npos ? parameters.size() : word_end;
      const std::string word = parameters.substr(i, stop - i);
      std::string message;
      if (!word.empty() && !CheckExpressionText(kRealReferenceTemplate, kCtxLast, word, &message)) {
        return WizardOutcome::Refuse(message, kParameters, static_cast<int>(i), static_cast<int>(stop));
      }
      i = stop + 1;
    }
    if (!CheckFormulaField(s.formula, kFormula, "", kRealFormulaTemplate, kCtxLast, true, &formula, &refusal)) {
      return WizardOutcome::Refuse(refusal);
    }
  }
  double variance = 0;
  // The result has three cases: negative refuses, 0 means a number to write as VARIANCE=, and
  // above 0 writes no option. An identity has no variance, so its field is not even read.
  int variance_read = 1;
  if (!s.identity &&
      (variance_read = ReadRealField(s.variance, kVariance, kNoFieldBound, kNoFieldBound, false, &variance,
                                     &refusal)) < 0) {
    return WizardOutcome::Refuse(refusal);
  }
  memory->kind = s.kind;
  memory->identity = s.identity;
  std::string text;
  // The parameters are declared by a NONLIN placed ahead of the FRML whose formula uses them. The
  // checked words go out together as one item.
  if (general && !parameters.empty()) {
    ItemArray nonlin{parameters};
    WizardWriteInstruction(&text, "NONLIN", nullptr, &nonlin);
  }
  ItemArray options;
  if (s.identity) options.push_back("IDENTITY");
  if (!s.identity && variance_read == 0) options.push_back("VARIANCE=" + WizardNumberText(variance));
  if (s.kind == kEquationFromLinear) {
    options.push_back("REGRESSORS");
    WizardAddParam(vector, "VECTOR=", &options);
  }
  ItemArray params{name, s.dependent};
  // A general FRML carries its formula on the instruction line, after the name, the dependent
  // variable and "=". The two linear kinds end with a "#" line of regressors instead.
  if (general) {
    params.push_back("=");
    params.push_back(formula);
  }
  WizardWriteInstruction(&text, s.kind == kEquationLinear ? "EQUATION" : "FRML", &options, &params);
  if (!general) WriteRegressorLine(&text, regressors);
  return WizardOutcome::Accept(std::move(text));
}
