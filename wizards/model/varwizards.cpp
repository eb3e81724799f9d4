/*
 * Turns the fields of three wizard dialogs (VAR setup, single-equation forecast, VAR forecast)
 * into instruction text. A dialog starts from a remembered memory record, which an InitialState
 * function copies into an editable state; the visibility functions say which fields matter for the
 * chosen action. The Accept functions then parse the fields in turn and stop at the first refusal,
 * which names the field to go back to. Memory is written only after the last check that can
 * refuse, so a refused dialog leaves the remembered choices alone. The equation and model lookups
 * walk the workspace lists to fill choices and find entry ranges.
 */
#include "wizards/model/varwizards.h"

#include "core/base/typecodes.h"
#include "core/calendar/calendar.h"
#include "core/lang/exprcompile.h"
#include "core/lang/models.h"
#include "core/workspace/equations.h"
#include "core/workspace/ranges.h"
#include "framework/model/fields.h"
#include "wizards/model/builder.h"
#include "wizards/model/lists.h"
#include "wizards/model/quotedtext.h"
#include "wizards/model/workspace.h"

namespace {
// Both an entry in the choice list and the value EquationReferenceRange and AcceptUForecast test
// for, so the text has to be the same in all of them. Those two treat an empty choice the same
// way.
constexpr const char* kLastRegression = "Last Regression";
// Template words: 0x4000 with the type code the expression must have.
constexpr int kModelTemplate = 0x4000 | kTypeModel;
// The aggregate code goes above the low four bits, which leaves those for the base type.
constexpr int kSymmetricTemplate = 0x4000 | ((kAggSymmetric << 4) | kTypeReal);
constexpr int kRectangularTemplate = 0x4000 | ((kAggRectangular << 4) | kTypeReal);
// Series of reals, and the VECTOR and RECTANGULAR arrays of them.
constexpr uint16_t kSeriesType = (kAggSeries << 4) | kTypeReal;
// In a nested type the outer aggregate sits eight bits up, above the complete code of its
// elements. CheckNameOfType gets these codes for the output names of AcceptVARForecast.
constexpr uint16_t kVectorOfSeries = (kAggVector << 8) + kSeriesType;
constexpr uint16_t kRectangularOfSeries = (kAggRectangular << 8) + kSeriesType;

std::string Integer(long n) { return std::to_string(n); }

WizardOutcome Refused(const WizardRefusal& refusal) { return WizardOutcome::Refuse(refusal); }

// The steps field: optional (or required), at least 1; 0 when empty.
bool ReadSteps(const std::string& text, int field, bool required, long* steps, WizardRefusal* refusal) {
  *steps = 0;
  // A negative result means refusal. An empty optional field passes and leaves 0, which a typed
  // count cannot produce because the lower bound is 1, so callers can read 0 as "not given".
  return ReadCountField(text, field, 1, kNoFieldBound, required, steps, refusal) >= 0;
}

// "You need to provide either a range or number of steps": the focus on the
// steps field when the start is empty too, else on the end field.
WizardOutcome NeedRangeOrSteps(int32_t start, int steps_field, int end_field) {
  return WizardOutcome::Refuse("You need to provide either a range or number of steps",
                               start == kEntryNotGiven ? steps_field : end_field);
}

// The first of n equation numbers that no named equation holds. A SYSTEM
// without a model takes equations 1 to n unless told others, and refuses
// to overwrite a named one there (an equation a regression defined first).
int32_t FirstFreeEquationNumbers(int32_t n) {
  // The window first to first + n - 1 slides past each named equation found inside it. With n = 3
  // and named equations 2 and 4, first goes from 1 to 3 and then to 5. One pass is enough because
  // number only grows: whatever lies before the new first is already behind. The position in the
  // iteration serves as the equation number.
  int32_t first = 1, number = 0;
  EquationIterBegin();
  for (EquationRecord* eq = EquationIterNext(); eq != nullptr; eq = EquationIterNext()) {
    ++number;
    // The upper test ends the sliding once a wide enough gap is found. With n = 2 and named
    // equations 1 and 5, first becomes 2, and 5 lies outside the window 2 to 3, so 2 stands.
    if (number >= first && number < first + n && EquationHasGivenName(eq))
      first = number + 1;
  }
  // The result may lie beyond the last existing equation, when no earlier gap is wide enough.
  return first;
}

// Appends PRINT, a WINDOW= item or nothing, depending on the print choice. On false the refusal is
// filled in and the caller must return it.
bool PrintOption(int print, const std::string& title, int field, size_t limit, ItemArray* options,
                 WizardRefusal* refusal) {
  if (print == kShowOutput) options->push_back("PRINT");
  if (print != kShowWindow) return true;
  std::string item;
  if (!QuotedTextItem(title, field, "window title", limit, "WINDOW=", &item, refusal)) return false;
  // QuotedTextItem can succeed and still leave the item empty, so the missing title has to be
  // caught separately here.
  if (item.empty()) {
    *refusal = WizardRefusal{"Need window title", field, 0, -1};
    return false;
  }
  options->push_back(item);
  return true;
}
}  // namespace

// ---- VAR (Setup/Estimate) ----

VARMemory& RememberedVAR() {
  // One instance lives for the whole run and is handed out by reference, so what AcceptVAR stores
  // through its pointer is there when the next initial state is built. The other two Remembered
  // functions work the same way.
  static VARMemory memory;
  return memory;
}

VARState VARInitialState(const VARMemory& memory, const std::vector<std::string>& selected_series) {
  VARState state;
  state.action = memory.action;
  state.model_type = memory.model_type;
  state.decay_type = memory.decay_type;
  state.tight = WizardNumberText(memory.tight);
  state.relative = WizardNumberText(memory.relative);
  state.mean = WizardNumberText(memory.mean);
  state.decay = WizardNumberText(memory.decay);
  // Names are joined with blanks into a single field, "GDP M1 " for two series, and AcceptVAR
  // parses that text again. The trailing blank lets the user type on directly.
  for (const std::string& name : selected_series) state.endogenous += name + " ";
  return state;
}

// The decay field depends on the prior as well as on its own type, so a decay type left over from
// a Bayesian setup does not show it for another model. AcceptVAR works out the same conditions for
// itself; change both together.
VARVisibility VARVisible(int action, int model_type, int decay_type) {
  VARVisibility v;
  v.sample = action == kVarDefineAndEstimate;
  v.prior = model_type == kVarBayesian;
  v.decay = v.prior && decay_type != kVarDecayNone;
  return v;
}

WizardOutcome AcceptVAR(const VARState& state, VARMemory* memory) {
  using namespace var_ids;
  WizardRefusal refusal;
  DepvarList endogenous;
  ListError e = ParseVariablesText(state.endogenous, &endogenous);
  // The position and length from the parser become a selection, so the focus lands on the faulty
  // piece of the field, not just on the field.
  if (!e.ok()) return WizardOutcome::Refuse(e.message, kEndogenous, e.position, e.position + e.length);
  if (endogenous.Count() == 0) return WizardOutcome::Refuse("You need at least one endogenous variable", kEndogenous);
  std::vector<int32_t> lag_tokens, lags;
  e = ParseLagList(state.lags, &lag_tokens);
  // Expansion is run for the errors it can report. The LAGS instruction is written from
  // lag_tokens, which keep the TO markers as typed.
  if (e.ok()) e = ExpandLagList(state.lags, &lags);
  if (!e.ok()) return WizardOutcome::Refuse(e.message, kLags, e.position, e.position + e.length);
  std::string name;
  if (!CheckNameOfType(state.name, kName, kTypeModel, false, &name, &refusal)) return Refused(refusal);
  RegressItemList deterministic;
  e = ParseRegressorText(state.deterministic, &deterministic);
  if (!e.ok()) return WizardOutcome::Refuse(e.message, kDeterministic, e.position, e.position + e.length);
  const bool bayesian = state.model_type == kVarBayesian;
  const bool decays = bayesian && state.decay_type != kVarDecayNone;
  double tight = 0, relative = 0, mean = 0, decay = 0;
  if (bayesian) {
    // The prior's numbers are read only for a Bayesian model, so text left in those fields cannot
    // block another model type. Relative tightness is bounded by 1, while the mean may be any real
    // number.
    if (ReadRealField(state.tight, kTight, 0, kNoFieldBound, true, &tight, &refusal) < 0 ||
        ReadRealField(state.relative, kRelative, 0, 1, true, &relative, &refusal) < 0 ||
        ReadRealField(state.mean, kMean, kNoFieldBound, kNoFieldBound, true, &mean, &refusal) < 0) {
      return Refused(refusal);
    }
    // Only geometric decay has an upper bound of 1: a decay of 2 is accepted for harmonic lags and
    // refused for geometric ones.
    if (decays && ReadRealField(state.decay, kDecay, 0, state.decay_type == kVarDecayGeometric ? 1 : kNoFieldBound,
                                true, &decay, &refusal) < 0) {
      return Refused(refusal);
    }
  }
  const bool estimate = state.action == kVarDefineAndEstimate;
  int32_t start = kEntryNotGiven, end = kEntryNotGiven;
  // The range matters only to ESTIMATE. For a definition alone, its fields are not even parsed.
  if (estimate && !ReadRangeFields(state.start, kStart, state.end, kEnd, &start, &end, &refusal)) {
    return Refused(refusal);
  }
  ItemArray options, params;
  std::string text;
  WizardAddParam(name, "MODEL=", &options);
  // Without a model name, numbers past the named equations, where plain
  // SYSTEM would take one of them.
  const int32_t first = name.empty() ? FirstFreeEquationNumbers(endogenous.Count()) : 1;
  // At 1 plain SYSTEM already takes the right numbers, so no parameters are written. A named model
  // also ends up here with 1.
  if (first > 1) {
    const int32_t last = first + endogenous.Count() - 1;
    // Three variables from equation 5 give "5 TO 7"; a single variable gives just "5".
    params = {last > first ? Integer(first) + " TO " + Integer(last) : Integer(first)};
  }
  WizardWriteInstruction(&text, "SYSTEM", &options, first > 1 ? &params : nullptr);
  params = endogenous.Names();
  WizardWriteInstruction(&text, "VARIABLES", nullptr, &params);
  if (!lag_tokens.empty()) {
    params.clear();
    // A lone number is a lag length: 4 becomes "1 TO 4", while 1 stays "1". Longer lists are
    // written token by token, with kLagTo turned back into TO.
    if (lag_tokens.size() == 1 && lag_tokens[0] > 1) {
      params.push_back("1 TO " + Integer(lag_tokens[0]));
    } else {
      for (const int32_t t : lag_tokens) params.push_back(t == kLagTo ? "TO" : Integer(t));
    }
    WizardWriteInstruction(&text, "LAGS", nullptr, &params);
  }
  params.clear();
  for (int i = 0; i < deterministic.Count(); ++i) params.push_back(deterministic.ItemText(i));
  WizardWriteInstruction(&text, "DET", nullptr, &params);
  if (bayesian) {
    options = {"TIGHT=" + WizardNumberText(tight)};
    // A mean of exactly 1 is left out of SPECIFY; other values are written.
    if (mean != 1.0) options.push_back("MEAN=" + WizardNumberText(mean));
    if (decays) {
      options.push_back(state.decay_type == kVarDecayHarmonic ? "LAGTYPE=HARMONIC" : "LAGTYPE=GEOMETRIC");
      options.push_back("DECAY=" + WizardNumberText(decay));
      // Stored only when a decay was read. Otherwise the local is still 0 and would wipe out the
      // remembered value; the same holds for the three prior numbers below.
      memory->decay = decay;
    }
    params = {WizardNumberText(relative)};
    WizardWriteInstruction(&text, "SPECIFY", &options, &params);
    memory->tight = tight;
    memory->relative = relative;
    memory->mean = mean;
  }
  text += "END(SYSTEM)\n";
  if (estimate) {
    params.clear();
    WizardAddEntryRange(start, end, false, CurrentCalendar, &params);
    WizardWriteInstruction(&text, "ESTIMATE", nullptr, &params);
  }
  memory->action = state.action;
  memory->model_type = state.model_type;
  memory->decay_type = state.decay_type;
  return WizardOutcome::Accept(std::move(text));
}

// ---- Equation and model choices ----

std::vector<std::string> EquationChoiceNames() {
  // This entry comes first and is added unconditionally, so the list is never empty.
  std::vector<std::string> names{kLastRegression};
  EquationIterBegin();
  for (EquationRecord* eq = EquationIterNext(); eq != nullptr; eq = EquationIterNext()) {
    // Unnamed equations are left out, since the later lookup and the EQUATION= option go by name.
    if (eq->name[0] != '\0') names.emplace_back(eq->name);
  }
  return names;
}

// Unlike the equation list this one can be empty, and callers must check before taking the first
// entry.
std::vector<std::string> ModelChoiceNames() {
  std::vector<std::string> names;
  ModelIterBegin();
  for (ModelRecord* m = ModelIterNext(); m != nullptr; m = ModelIterNext()) {
    char name[33];
    GetModelName(m, name);
    if (name[0] != '\0') names.emplace_back(name);
  }
  return names;
}

// False means no usable range. For a named equation, first and last are then left untouched, so
// callers should not read them.
bool EquationReferenceRange(const std::string& equation, int32_t* first, int32_t* last) {
  if (equation.empty() || equation == kLastRegression) {
    return LastRegressionRange(first, last);
  }
  EquationIterBegin();
  for (EquationRecord* eq = EquationIterNext(); eq != nullptr; eq = EquationIterNext()) {
    if (equation != eq->name) continue;
    EntryRange r;
    // The first equation with a matching name decides. A range that is missing, starts before
    // entry 1 or runs backwards (5 to 4) ends the search with false.
    if (!EquationGetResidualRange(eq, &r) || r.first < 1 || r.last < r.first) return false;
    *first = r.first;
    *last = r.last;
    return true;
  }
  return false;
}

bool ModelReferenceRange(const std::string& model, int32_t* first, int32_t* last) {
  ModelIterBegin();
  for (ModelRecord* m = ModelIterNext(); m != nullptr; m = ModelIterNext()) {
    char name[33];
    GetModelName(m, name);
    if (model != name) continue;
    // Both ends must be set; a model with only one of them counts as having no range.
    if (m->range_first == kRangeUnset || m->range_last == kRangeUnset) return false;
    *first = m->range_first;
    *last = m->range_last;
    return true;
  }
  return false;
}

// ---- Single-Equation Forecasts ----

UForecastMemory& RememberedUForecast() {
  static UForecastMemory memory;
  return memory;
}

UForecastState UForecastInitialState(const UForecastMemory& memory) {
  UForecastState state;
  // The equation choice is not remembered between uses, unlike the action and the print choice.
  state.equation = kLastRegression;
  state.action = memory.action;
  state.print = memory.print;
  return state;
}

UForecastLabels UForecastShown(int action, int print) {
  // The starting values suit a dynamic forecast, and the branches below change only what differs.
  // Simulation and bootstrap get a null second label, matching AcceptUForecast, which does not
  // read state.other for them.
  UForecastLabels l{"Forecasts to", "Std Errors to", action != kUfDynamic, print == kShowWindow, kSpinForecast};
  if (action == kUfStatic) {
    l.other = "Forecast errors";
    l.spin_kind = kSpinEstimation;
  } else if (action == kUfSimulate || action == kUfBootstrap) {
    l.output = "Simulations to";
    l.other = nullptr;
  }
  return l;
}

WizardOutcome AcceptUForecast(const UForecastState& state, UForecastMemory* memory) {
  using namespace uforecast_ids;
  WizardRefusal refusal;
  int32_t start = kEntryNotGiven, end = kEntryNotGiven;
  long steps = 0;
  if (!ReadRangeFields(state.start, kStart, state.end, kEnd, &start, &end, &refusal) ||
      !ReadSteps(state.steps, kSteps, false, &steps, &refusal)) {
    return Refused(refusal);
  }
  // Only the dynamic forecast insists on an end or a step count; a start alone does not fix the
  // horizon. The other actions may go on with neither.
  if (state.action == kUfDynamic && end == kEntryNotGiven && steps == 0) return NeedRangeOrSteps(start, kSteps, kEnd);
  const bool forecasts = state.action == kUfDynamic || state.action == kUfStatic;
  std::string output, other;
  // The second name is checked only for the two forecast actions, so a name left over from one of
  // them cannot block a simulation.
  if (!CheckNewSeriesName(state.output, kOutput, false, &output, &refusal) ||
      (forecasts && !CheckNewSeriesName(state.other, kOther, false, &other, &refusal))) {
    return Refused(refusal);
  }
  ItemArray options, params;
  if (!PrintOption(state.print, state.title, kTitle, 255, &options, &refusal)) return Refused(refusal);
  const bool last_regression = state.equation.empty() || state.equation == kLastRegression;
  // Needed only when no equation is named, because the instruction then carries no EQUATION= and
  // falls back on the last regression.
  if (last_regression && !LastRegressionUsable()) {
    return WizardOutcome::Refuse("No Preceding Regression or Last Regression\nIsn't in a Form Usable by UFORECAST",
                                 kEquation, -1, 0);
  }
  // The title is checked early but its option belongs at the end of the instruction, so it is set
  // aside here while options is emptied and filled again.
  const ItemArray print = options;
  options.clear();
  WizardAddParam(output, "", &params);
  if (start != kEntryNotGiven) options.push_back("FROM=" + FormatDateLabel(start, CurrentCalendar, true));
  if (end != kEntryNotGiven) options.push_back("TO=" + FormatDateLabel(end, CurrentCalendar, true));
  // An end date wins over the step count: with both given, only TO= is written.
  if (end == kEntryNotGiven && steps > 0) options.push_back("STEPS=" + Integer(steps));
  if (!last_regression) options.push_back("EQUATION=" + state.equation);
  switch (state.action) {
    case kUfDynamic: WizardAddParam(other, "STDERRS=", &options); break;
    case kUfStatic:
      options.push_back("STATIC");
      WizardAddParam(other, "ERRORS=", &options);
      break;
    case kUfSimulate: options.push_back("SIMULATE"); break;
    default: options.push_back("BOOTSTRAP"); break;
  }
  options.insert(options.end(), print.begin(), print.end());
  memory->action = state.action;
  memory->print = state.print;
  return WizardOutcome::Accept(WizardInstructionText("UFORECAST", &options, &params));
}

// ---- VAR (Forecast/Analyze) ----

VARForecastMemory& RememberedVARForecast() {
  static VARForecastMemory memory;
  return memory;
}

VARForecastState VARForecastInitialState(const VARForecastMemory& memory) {
  VARForecastState state;
  const std::vector<std::string> models = ModelChoiceNames();
  // Without any models the field keeps its default, and AcceptVARForecast is where a missing model
  // is dealt with.
  if (!models.empty()) state.model = models.front();
  state.action = memory.action;
  state.print = memory.print;
  return state;
}

// Some tests here compare actions by order, not by equality: those from kVfImpulse on use a
// covariance, and those up to kVfStatic are forecasts. A new action must be placed in the enum
// with that in mind.
VARForecastShown VARForecastVisible(int action, int covariance, int print) {
  VARForecastShown v{};
  v.dates = action != kVfImpulse && action != kVfErrors;
  v.hint = action == kVfStatic || action == kVfSimulate || action == kVfHistory;
  v.covariance = action >= kVfImpulse;
  v.matrix = v.covariance && covariance != kCvFromModel;
  v.other = action == kVfDynamic || action == kVfStatic || action == kVfErrors;
  v.title = print == kShowWindow;
  v.output_label = action <= kVfStatic ? "Forecasts to" : action == kVfSimulate ? "Simulations to" : "Results to";
  v.other_label = action == kVfStatic ? "Errors to" : "Std Errors";
  v.spin_kind = action == kVfDynamic || action == kVfSimulate ? kSpinForecast : kSpinEstimation;
  return v;
}

WizardOutcome AcceptVARForecast(const VARForecastState& state, VARForecastMemory* memory) {
  using namespace varforecast_ids;
  WizardRefusal refusal;
  std::string model;
  if (!CheckFormulaField(state.model, kModel, "MODEL=", kModelTemplate, kCtxOption, true, &model, &refusal)) {
    return Refused(refusal);
  }
  // The same rules that show the fields decide below which of them are checked and written, so
  // hidden fields are ignored.
  const VARForecastShown shown = VARForecastVisible(state.action, state.covariance, state.print);
  int32_t start = kEntryNotGiven, end = kEntryNotGiven;
  long steps = 0;
  if (shown.dates && !ReadRangeFields(state.start, kStart, state.end, kEnd, &start, &end, &refusal)) {
    return Refused(refusal);
  }
  // Impulse responses and error decompositions have no date fields, so the step count is their
  // only horizon and becomes required.
  if (!ReadSteps(state.steps, kSteps, !shown.dates, &steps, &refusal)) return Refused(refusal);
  if (state.action == kVfDynamic && end == kEntryNotGiven && steps == 0) return NeedRangeOrSteps(start, kSteps, kEnd);
  std::string matrix;
  if (shown.matrix) {
    // A factor is checked as a rectangular array and a covariance matrix as a symmetric one. The
    // option name given to the check matches the one written later.
    const bool factor = state.covariance == kCvInputFactor;
    if (!CheckFormulaField(state.matrix, kMatrix, factor ? "FACTOR=" : "CV=",
                           factor ? kRectangularTemplate : kSymmetricTemplate, kCtxOption, true, &matrix, &refusal)) {
      return Refused(refusal);
    }
  }
  // These three actions give one series for each pair of variable and shock, hence a RECTANGULAR
  // of series; the rest give one per variable, a VECTOR. The second output is a VECTOR in each
  // case, also for kVfErrors.
  const bool rectangular_output = state.action == kVfImpulse || state.action == kVfErrors || state.action == kVfHistory;
  std::string output, other;
  if (!CheckNameOfType(state.output, kOutput, rectangular_output ? kRectangularOfSeries : kVectorOfSeries, false,
                       &output, &refusal) ||
      (shown.other && !CheckNameOfType(state.other, kOther, kVectorOfSeries, false, &other, &refusal))) {
    return Refused(refusal);
  }
  ItemArray print;
  if (!PrintOption(state.print, state.title, kTitle, 32, &print, &refusal)) return Refused(refusal);
  ItemArray options{"MODEL=" + model};
  if (shown.dates) {
    if (start != kEntryNotGiven) options.push_back("FROM=" + FormatDateLabel(start, CurrentCalendar, true));
    if (end != kEntryNotGiven) {
      options.push_back("TO=" + FormatDateLabel(end, CurrentCalendar, true));
    } else if (steps > 0) {
      options.push_back("STEPS=" + Integer(steps));
    }
  } else {
    // Steps cannot be 0 here, because ReadSteps required the field when the dates are hidden.
    options.push_back("STEPS=" + Integer(steps));
  }
  if (shown.matrix) options.push_back((state.covariance == kCvInputFactor ? "FACTOR=" : "CV=") + matrix);
  WizardAddParam(output, "RESULTS=", &options);
  // The dynamic and static actions keep FORECAST and differ only in their options; the other
  // actions replace the instruction itself.
  const char* instruction = "FORECAST";
  switch (state.action) {
    case kVfDynamic: WizardAddParam(other, "STDERRS=", &options); break;
    case kVfStatic:
      options.push_back("STATIC");
      WizardAddParam(other, "ERRORS=", &options);
      break;
    case kVfImpulse: instruction = "IMPULSE"; break;
    case kVfErrors:
      instruction = "ERRORS";
      WizardAddParam(other, "STDERRS=", &options);
      break;
    case kVfSimulate: instruction = "SIMULATE"; break;
    default: instruction = "HISTORY"; break;
  }
  options.insert(options.end(), print.begin(), print.end());
  memory->action = state.action;
  memory->print = state.print;
  return WizardOutcome::Accept(WizardInstructionText(instruction, &options, nullptr));
}
