/*
 * Builds the instructions of the three statistics dialogs and remembers their choices between
 * openings. An initial-state function fills a dialog from its memory, and on OK the accept
 * function checks the fields, updates the memory and returns either a refusal or the text to run.
 * Options and parameters are gathered in separate lists, with the entry range added as parameters,
 * before the writer joins them. The memories are function-local statics, so they last as long as
 * the program runs.
 */
#include "wizards/model/statistics.h"

#include "core/calendar/calendar.h"
#include "core/lang/exprcompile.h"
#include "framework/model/fields.h"
#include "wizards/model/builder.h"
#include "wizards/model/lists.h"
#include "wizards/model/workspace.h"

namespace {
std::string Integer(long n) { return std::to_string(n); }

// An option formula (SMPL=, SPREAD=): blank passes.
bool CheckOptionFormula(const std::string& text, int field, const char* prefix, std::string* formula,
                        WizardRefusal* refusal) {
  return CheckFormulaField(text, field, prefix, kRealFormulaTemplate, kCtxOption, false, formula, refusal);
}
}  // namespace

// ---- Univariate Statistics ----

StatsMemory& RememberedStats() {
  static StatsMemory memory;
  return memory;
}

StatsState StatsInitialState(const StatsMemory& memory) {
  StatsState state;
  state.basic = memory.basic;
  state.extreme = memory.extreme;
  state.autocorrelations = memory.autocorrelations;
  state.method = memory.method;
  // A number of 0 stands for "none given" and leaves the field blank.
  if (memory.number > 0) state.number = Integer(memory.number);
  return state;
}

WizardOutcome AcceptStats(const StatsState& state, StatsMemory* memory) {
  using namespace stats_ids;
  WizardRefusal refusal;
  int32_t start = kEntryNotGiven, end = kEntryNotGiven;
  // The checks are chained with ||, so the first failure fills the refusal and the later ones
  // don't run.
  if (!RequireSeriesChoice(state.series, kSeries, &refusal) ||
      !ReadRangeFields(state.start, kStart, state.end, kEnd, &start, &end, &refusal)) {
    return WizardOutcome::Refuse(refusal);
  }
  long number = 0;
  if (state.autocorrelations) {
    // The number is read only when autocorrelations are asked for, so text left in the field can't
    // block the other operations. The smallest count accepted is 1, which leaves 0 free to mean
    // "none given".
    if (ReadCountField(state.number, kNumber, 1, kNoFieldBound, false, &number, &refusal) < 0) {
      return WizardOutcome::Refuse(refusal);
    }
    memory->number = number;
  }
  std::string smpl, correlations, partials;
  if (!CheckOptionFormula(state.smpl, kSmpl, "SMPL=", &smpl, &refusal) ||
      !CheckNewSeriesName(state.correlations, kCorrelations, false, &correlations, &refusal) ||
      !CheckNewSeriesName(state.partials, kPartials, false, &partials, &refusal)) {
    return WizardOutcome::Refuse(refusal);
  }
  // The first OK without an operation is refused and sets the flag; later ones are accepted with
  // empty text. Both return before the check boxes are stored, so the remembered choices stay as
  // they were.
  if (!state.basic && !state.extreme && !state.autocorrelations) {
    if (!memory->warned) {
      memory->warned = true;
      return WizardOutcome::Refuse("You didn't select an operation", kBasic, -1, 0);
    }
    return WizardOutcome::Accept("");
  }
  memory->basic = state.basic;
  memory->extreme = state.extreme;
  memory->autocorrelations = state.autocorrelations;
  // The series comes first in the parameters and the range is appended after it; all the
  // instructions below share this list.
  ItemArray options, params{state.series};
  WizardAddParam(smpl, "SMPL=", &options);
  WizardAddEntryRange(start, end, false, CurrentCalendar, &params);
  std::string text;
  // Up to three instructions go into one text, in this fixed order.
  if (state.basic) WizardWriteInstruction(&text, "STATS", &options, &params);
  if (state.extreme) WizardWriteInstruction(&text, "EXTREMUM", &options, &params);
  if (state.autocorrelations) {
    // CORRELATE gets an option list of its own, since its options don't belong on STATS or
    // EXTREMUM.
    ItemArray correlate;
    if (number > 0) correlate.push_back("NUMBER=" + Integer(number));
    WizardAddParam(correlations, "CORRS=", &correlate);
    WizardAddParam(partials, "PARTIALS=", &correlate);
    // Only Yule is written out; with Burg no METHOD option appears.
    if (state.method == kStatsYule) correlate.push_back("METHOD=YULE");
    // The method is remembered only when CORRELATE is written, so a run without it keeps the
    // earlier choice.
    memory->method = state.method;
    WizardWriteInstruction(&text, "CORRELATE", &correlate, &params);
  }
  return WizardOutcome::Accept(std::move(text));
}

// ---- Cross Correlations ----

CrossMemory& RememberedCross() {
  static CrossMemory memory;
  return memory;
}

CrossState CrossInitialState(const CrossMemory& memory) {
  CrossState state;
  // A separate flag tells whether a lag was given, because 0 and negative lags are valid and no
  // number could stand for "blank".
  if (memory.has_from) state.from_lag = Integer(memory.from);
  if (memory.has_to) state.to_lag = Integer(memory.to);
  return state;
}

WizardOutcome AcceptCross(const CrossState& state, CrossMemory* memory) {
  using namespace cross_ids;
  WizardRefusal refusal;
  int32_t start = kEntryNotGiven, end = kEntryNotGiven;
  std::string results;
  long from = 0, to = 0;
  // The read result is negative for a refused field, 0 when a number was read and positive when
  // none was given.
  int from_read = 1, to_read = 1;
  if (!ReadRangeFields(state.start, kStart, state.end, kEnd, &start, &end, &refusal) ||
      !RequireSeriesChoice(state.series1, kSeries1, &refusal) ||
      !RequireSeriesChoice(state.series2, kSeries2, &refusal) ||
      !CheckNewSeriesName(state.results, kResults, false, &results, &refusal) ||
      (from_read = ReadCountField(state.from_lag, kFromLag, kNoFieldBound, kNoFieldBound, false, &from, &refusal)) < 0 ||
      (to_read = ReadCountField(state.to_lag, kToLag, kNoFieldBound, kNoFieldBound, false, &to, &refusal)) < 0) {
    return WizardOutcome::Refuse(refusal);
  }
  // Nothing is remembered until every check has passed, so a refused OK leaves the memory
  // unchanged.
  memory->has_from = from_read == 0;
  memory->from = from;
  memory->has_to = to_read == 0;
  memory->to = to;
  ItemArray options, params{state.series1, state.series2};
  if (from_read == 0) options.push_back("FROM=" + Integer(from));
  if (to_read == 0) options.push_back("TO=" + Integer(to));
  WizardAddParam(results, "RESULTS=", &options);
  // The option is the reverse of the check box: it is written when means are not subtracted, so
  // the dialog's starting choices add neither this nor COVARIANCES.
  if (!state.subtract_means) options.push_back("NOCENTER");
  if (state.covariances) options.push_back("COVARIANCES");
  WizardAddEntryRange(start, end, false, CurrentCalendar, &params);
  return WizardOutcome::Accept(WizardInstructionText("CROSS", &options, &params));
}

// ---- Covariance Matrix ----

VCVMemory& RememberedVCV() {
  static VCVMemory memory;
  return memory;
}

VCVState VCVInitialState(const VCVMemory& memory, const std::vector<std::string>& selected_series) {
  VCVState state;
  state.print = memory.print;
  state.center = memory.center;
  // Each name is followed by a blank, giving text that can be edited and is parsed again on OK.
  for (const std::string& name : selected_series) state.variables += name + " ";
  return state;
}

WizardOutcome AcceptVCV(const VCVState& state, VCVMemory* memory) {
  using namespace vcv_ids;
  WizardRefusal refusal;
  DepvarList variables;
  const ListError e = ParseVariablesText(state.variables, &variables);
  // The list error's start and length become a start and end for the selection: position 4 with
  // length 3 selects from 4 to 7.
  if (!e.ok()) return WizardOutcome::Refuse(e.message, kVariables, e.position, e.position + e.length);
  if (variables.Count() == 0) return WizardOutcome::Refuse("You need at least one variable", kVariables, -1, 0);
  int32_t start = kEntryNotGiven, end = kEntryNotGiven;
  std::string smpl, spread;
  if (!ReadRangeFields(state.start, kStart, state.end, kEnd, &start, &end, &refusal) ||
      !CheckOptionFormula(state.smpl, kSmpl, "SMPL=", &smpl, &refusal) ||
      !CheckOptionFormula(state.spread, kSpread, "SPREAD=", &spread, &refusal)) {
    return WizardOutcome::Refuse(refusal);
  }
  memory->print = state.print;
  memory->center = state.center;
  ItemArray options, params;
  WizardAddParam(smpl, "SMPL=", &options);
  WizardAddParam(spread, "SPREAD=", &options);
  // Printing is on and centering off at first, so each option is written only when its box differs
  // from that.
  if (!state.print) options.push_back("NOPRINT");
  if (state.center) options.push_back("CENTER");
  WizardAddEntryRange(start, end, false, CurrentCalendar, &params);
  std::string text = WizardInstructionText("VCV", &options, &params);
  // The "#" line is written from the parsed list rather than from the typed text, and must
  // directly follow the VCV line.
  const ItemArray names = variables.Names();
  WizardWriteInstruction(&text, "#", nullptr, &names);
  return WizardOutcome::Accept(std::move(text));
}
