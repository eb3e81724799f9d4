/*
 * Turns the typed fields of four dialogs into instruction text, or into a refusal that names the
 * field at fault. A dialog opens with an XxxInitialState; its AcceptXxx then checks the fields one
 * after another, stops at the first failure, and builds an option list and a parameter list for
 * WizardInstructionText. The Differencing, Filter and Moving Window wizards also share a memory
 * object between the two steps. That memory is written only after the last check has passed, so a
 * refused dialog leaves it as it was.
 */
#include "wizards/model/transform.h"

#include <algorithm>

#include "core/calendar/calendar.h"
#include "core/lang/exprcompile.h"
#include "framework/model/fields.h"
#include "wizards/model/builder.h"
#include "wizards/model/lists.h"
#include "wizards/model/workspace.h"

namespace {
std::string Integer(long n) { return std::to_string(n); }

// The range, the input series and the output name, in the order the
// transformation wizards check them.
struct InOut {
  // Both ends begin as not given, the state WizardAddEntryRange must be able to tell from a real
  // entry.
  int32_t start = kEntryNotGiven, end = kEntryNotGiven;
  std::string output;
};
// The && chain stops at the first failing check, so the refusal describes one field. The range may
// already be stored in io when a later check fails; callers use io only after a true result.
bool CheckRangeInputOutput(const std::string& start, int start_field, const std::string& end, int end_field,
                           const std::string& input, int input_field, const std::string& output, int output_field,
                           InOut* io, WizardRefusal* refusal) {
  return ReadRangeFields(start, start_field, end, end_field, &io->start, &io->end, refusal) &&
         RequireSeriesChoice(input, input_field, refusal) &&
         CheckNewSeriesName(output, output_field, true, &io->output, refusal);
}

// Input, range ("/" when empty), output.
ItemArray InputRangeOutput(const std::string& input, const InOut& io) {
  // The order of these three steps is the order of the parameters: input X and output Y without
  // dates give X, "/", Y.
  ItemArray params{input};
  WizardAddEntryRange(io.start, io.end, false, CurrentCalendar, &params);
  WizardAddParam(io.output, nullptr, &params);
  return params;
}
}  // namespace

// ---- Transformations ----

const std::vector<std::string>& TransformChoiceNames() {
  // The position of a name is its TransformChoice value, from "Log" at 0 to "General-Input
  // Formula" at 6. A choice added to one must be added at the same place in the other.
  static const std::vector<std::string> names{"Log", "Square Root", "Difference", "Growth Rate", "Removed Mean",
                                              "Partial Sums (Accumulation)", "General-Input Formula"};
  return names;
}

TransformState TransformInitialState() { return TransformState{}; }

bool TransformShowsFormula(int by) { return by == kTransformFormula; }

int TransformSpinKind(int by) { return by == kTransformFormula ? kSpinDefaultSample : kSpinSeriesRange; }

WizardOutcome AcceptTransform(const TransformState& state) {
  using namespace transform_ids;
  WizardRefusal refusal;
  // A choice of -1, nothing picked, is refused here before any other field is looked at. Past this
  // test the switch below meets only values of the enum.
  if (state.by < kTransformLog || state.by > kTransformFormula) {
    return WizardOutcome::Refuse("Please Select a Transformation", kBy, -1, 0);
  }
  InOut io;
  if (!ReadRangeFields(state.start, kStart, state.end, kEnd, &io.start, &io.end, &refusal)) {
    return WizardOutcome::Refuse(refusal);
  }
  const bool formula_choice = state.by == kTransformFormula;
  // A typed formula names its own series, so the input choice is required only for the ready-made
  // transformations.
  if (!formula_choice && !RequireSeriesChoice(state.from, kFrom, &refusal)) return WizardOutcome::Refuse(refusal);
  if (!CheckNewSeriesName(state.create, kCreate, true, &io.output, &refusal)) return WizardOutcome::Refuse(refusal);
  std::string formula;
  // This fills formula for the formula choice alone; for the others it stays empty here and is
  // either built in the switch or not needed.
  if (formula_choice && !CheckFormulaField(state.formula, kFormula, nullptr, kRealFormulaTemplate, kCtxLast, true,
                                           &formula, &refusal)) {
    return WizardOutcome::Refuse(refusal);
  }
  // With the formula choice this may be empty, which does no harm because that case never reads x.
  const std::string& x = state.from;
  switch (state.by) {
    // Removing the mean and accumulating are instructions of their own, so these two cases return
    // from inside the switch. The remaining ones break out of it to share the SET instruction at
    // the end.
    case kTransformRemoveMean: {
      const ItemArray options{"CENTER"};
      const ItemArray params = InputRangeOutput(x, io);
      return WizardOutcome::Accept(WizardInstructionText("DIFF", &options, &params));
    }
    case kTransformPartialSums: {
      const ItemArray params = InputRangeOutput(x, io);
      return WizardOutcome::Accept(WizardInstructionText("ACCUM", nullptr, &params));
    }
    case kTransformLog: formula = "LOG(" + x + ")"; break;
    case kTransformSqrt: formula = "SQRT(" + x + ")"; break;
    // "{1}" is the series one period back, so input X gives X-X{1}.
    case kTransformDifference: formula = x + "-" + x + "{1}"; break;
    // For input X this is (X/X{1}-1): a rise from 100 to 105 gives 105/100-1 = 0.05, a fraction
    // and not a percentage.
    case kTransformGrowth: formula = "(" + x + "/" + x + "{1}-1)"; break;
    // Reached by the formula choice, whose text was already set by CheckFormulaField.
    default: break;
  }
  // SET names its output first, so InputRangeOutput can't be used. Input X, output LX and the log
  // choice give LX, the range, "=" and LOG(X), in that order.
  ItemArray params{io.output};
  WizardAddEntryRange(io.start, io.end, false, CurrentCalendar, &params);
  params.push_back("=");
  params.push_back(formula);
  return WizardOutcome::Accept(WizardInstructionText("SET", nullptr, &params));
}

// ---- Differencing ----

const std::vector<std::string>& DifferChoiceNames() {
  // Indexed by DifferChoice, so the order must follow the enum.
  static const std::vector<std::string> names{"One Regular", "Two Regular", "One Seasonal", "One Regular, One Seasonal",
                                              "Other", "Fractional"};
  return names;
}

DifferMemory& RememberedDiffer() {
  // One object lives for the rest of the run and is made on the first call. Passing it to both
  // DifferInitialState and AcceptDiffer is what carries the values from one opening of the dialog
  // to the next.
  static DifferMemory memory;
  return memory;
}

namespace {
// A remembered count or number shows when it is above 0.
std::string ShownCount(long n) { return n > 0 ? Integer(n) : std::string(); }
// A value of 0 or below opens as a blank field, so a remembered negative fraction is not shown
// again.
std::string ShownReal(double v) { return v > 0 ? WizardNumberText(v) : std::string(); }
}  // namespace

// The type is not part of the memory, so the dialog opens on one regular difference each time.
// With a fresh memory the fraction and the span of 12 are filled in, while the two counts and the
// padding are blank.
DifferState DifferInitialState(const DifferMemory& memory) {
  DifferState state;
  state.regular = ShownCount(memory.regular);
  state.seasonal = ShownCount(memory.seasonal);
  state.fraction = ShownReal(memory.fraction);
  state.pad = ShownReal(memory.pad);
  state.span = ShownCount(memory.span);
  return state;
}

bool DifferShowsSpan(int type, int calendar_kind) {
  // This looks at the type alone, since the seasonal count may not be typed yet; AcceptDiffer also
  // looks at the count.
  return calendar_kind != kFreqPerYear &&
         (type == kDifferOneSeasonal || type == kDifferRegularSeasonal || type == kDifferOther);
}

WizardOutcome AcceptDiffer(const DifferState& state, DifferMemory* memory) {
  using namespace differ_ids;
  WizardRefusal refusal;
  InOut io;
  if (!CheckRangeInputOutput(state.start, kStart, state.end, kEnd, state.input, kInput, state.output, kOutput, &io,
                             &refusal)) {
    return WizardOutcome::Refuse(refusal);
  }
  if (state.type < kDifferOneRegular || state.type > kDifferFractional) {
    return WizardOutcome::Refuse("Please choose the type of differencing", kType, -1, 0);
  }
  // Fields that the chosen type does not use are not read and keep these zeros.
  long regular = 0, seasonal = 0, span = 0;
  double fraction = 0.0, pad = 0.0;
  // Only the fields belonging to the type are read, so bad text left in another type's field can't
  // refuse the dialog.
  if (state.type == kDifferOther) {
    if (ReadCountField(state.regular, kRegular, 0, kNoFieldBound, false, &regular, &refusal) < 0 ||
        ReadCountField(state.seasonal, kSeasonal, 0, kNoFieldBound, false, &seasonal, &refusal) < 0) {
      return WizardOutcome::Refuse(refusal);
    }
  }
  if (state.type == kDifferFractional) {
    // The fraction must be given and lie between -1 and 1; the padding is optional and has no
    // bounds.
    if (ReadRealField(state.fraction, kFraction, -1, 1, true, &fraction, &refusal) < 0 ||
        ReadRealField(state.pad, kPad, kNoFieldBound, kNoFieldBound, false, &pad, &refusal) < 0) {
      return WizardOutcome::Refuse(refusal);
    }
  }
  // The calendar of the workspace does not change while the dialog is open.
  const bool seasonal_type = state.type == kDifferOneSeasonal || state.type == kDifferRegularSeasonal ||
                             (state.type == kDifferOther && seasonal > 0);
  // For "Other" the seasonal count decides, so this must come after that count has been read. With
  // a count of 0 the span field may be on screen, yet it is neither checked nor written.
  const bool with_span = seasonal_type && CurrentCalendar.kind != kFreqPerYear;
  if (with_span && ReadCountField(state.span, kSpan, 1, kNoFieldBound, true, &span, &refusal) < 0) {
    return WizardOutcome::Refuse(refusal);
  }

  ItemArray options;
  switch (state.type) {
    case kDifferTwoRegular: options.push_back("DIFFS=2"); break;
    case kDifferOneSeasonal: options.push_back("SDIFFS=1"); break;
    // Both settings go in as one item with the comma inside it.
    case kDifferRegularSeasonal: options.push_back("DIFFS=1,SDIFFS=1"); break;
    case kDifferOther:
      // A zero count writes nothing: 2 regular and 0 seasonal give DIFFS=2 alone. Both counts are
      // remembered even so, zeros included.
      if (regular > 0) options.push_back("DIFFS=" + Integer(regular));
      if (seasonal > 0) options.push_back("SDIFFS=" + Integer(seasonal));
      memory->regular = regular;
      memory->seasonal = seasonal;
      break;
    case kDifferFractional:
      options.push_back("FRACTION=" + WizardNumberText(fraction));
      if (pad != 0.0) options.push_back("PADDING=" + WizardNumberText(pad));
      memory->fraction = fraction;
      memory->pad = pad;
      break;
    // One regular difference adds no option here and leaves it to DIFF's own default.
    default: break;
  }
  // The span is remembered only when it was read, so a type without a span doesn't overwrite the
  // last one with 0. One regular and one seasonal difference with span 12 give DIFFS=1,SDIFFS=1
  // and then SPAN=12.
  if (with_span) {
    options.push_back("SPAN=" + Integer(span));
    memory->span = span;
  }
  const ItemArray params = InputRangeOutput(state.input, io);
  return WizardOutcome::Accept(WizardInstructionText("DIFF", &options, &params));
}

// ---- Filter/Smooth ----

const std::vector<std::string>& FilterChoiceNames() {
  // Indexed by FilterChoice; the order must match the enum.
  static const std::vector<std::string> names{"Centered (flat)",          "Centered (n x m)",
                                              "Hodrick-Prescott",         "Henderson",
                                              "Spencer",                  "Lagging (flat)",
                                              "Lagging (input weights)",  "Centered (input weights)",
                                              "OLS Trend/Seasonal Removal"};
  return names;
}

const std::vector<std::string>& FilterEndPointNames() {
  // The position chosen here also indexes kExtend in AcceptFilter, so both tables need the same
  // length and order.
  static const std::vector<std::string> names{"Truncate output", "Extend data with zeros",
                                              "Extend data with last value", "Rescale weights",
                                              "Minimum MSE Reweighting"};
  return names;
}

FilterMemory& RememberedFilter() {
  static FilterMemory memory;
  return memory;
}

// A fresh memory has width 0 and by 2, so the width opens blank, to be typed, and the other field
// opens with 2.
FilterState FilterInitialState(const FilterMemory& memory) {
  FilterState state;
  state.type = memory.type;
  state.end_point = memory.end_point;
  state.width = ShownCount(memory.width);
  state.by = ShownCount(memory.by);
  return state;
}

namespace {
// Decides three things together: whether the width is shown, whether it is read and whether WIDTH
// is written. A new filter type that takes a width must be added here.
bool FilterHasWidth(int type) {
  return type == kFilterCenteredFlat || type == kFilterCenteredNxM || type == kFilterHenderson ||
         type == kFilterSpencer || type == kFilterLaggingFlat;
}
bool FilterHasWeights(int type) { return type == kFilterLaggingWeights || type == kFilterCenteredWeights; }
}  // namespace

std::vector<int> FilterVisibleControls(int type) {
  using namespace filter_ids;
  std::vector<int> shown;
  shown.reserve(16);  // room for all the groups; also spares g++ 12 a false overflow warning
  if (FilterHasWidth(type)) shown.insert(shown.end(), {kWidthLabel, kWidth, kEndPointLabel, kEndPoint});
  if (type == kFilterCenteredNxM) shown.insert(shown.end(), {kByLabel, kBy});
  if (type == kFilterHodrickPrescott) shown.insert(shown.end(), {kTuningLabel, kTuning});
  if (FilterHasWeights(type)) shown.insert(shown.end(), {kWeightsLabel, kWeights, kNormalize});
  if (type == kFilterRemoval) shown.insert(shown.end(), {kTrend, kSeasonal});
  // The groups are appended by topic and not by id. The n x m type collects 15, 16, 21, 22, 17, 18
  // and returns 15, 16, 17, 18, 21, 22.
  std::sort(shown.begin(), shown.end());
  return shown;
}

WizardOutcome AcceptFilter(const FilterState& state, FilterMemory* memory) {
  using namespace filter_ids;
  WizardRefusal refusal;
  InOut io;
  if (!CheckRangeInputOutput(state.start, kStart, state.end, kEnd, state.input, kInput, state.output, kOutput, &io,
                             &refusal)) {
    return WizardOutcome::Refuse(refusal);
  }
  const int type = state.type;
  if (type < kFilterCenteredFlat || type > kFilterRemoval) {
    return WizardOutcome::Refuse("Please choose the filter type", kType, -1, 0);
  }
  // Checked for every type, because the value is later used as an index into kExtend.
  if (state.end_point < 0 || state.end_point >= static_cast<int>(FilterEndPointNames().size())) {
    return WizardOutcome::Refuse("Please choose the end point handling", kEndPoint, -1, 0);
  }
  long width = 0, by = 0;
  double tuning = 0.0;
  std::string weights;
  if (FilterHasWidth(type)) {
    if (ReadCountField(state.width, kWidth, 1, kNoFieldBound, true, &width, &refusal) < 0) {
      return WizardOutcome::Refuse(refusal);
    }
    // The general lower bound of 1 has already passed; these two filters have stricter rules.
    // Spencer accepts 15 and 21 only, while Henderson turns down 3 and 6 but accepts 5 and 7.
    if (type == kFilterSpencer && width != 15 && width != 21) {
      return WizardOutcome::Refuse("Spencer MA must be width 15 or 21", kWidth);
    }
    if (type == kFilterHenderson && (width % 2 == 0 || width < 5)) {
      return WizardOutcome::Refuse("Henderson MA must have odd width >= 5", kWidth);
    }
  }
  if (type == kFilterCenteredNxM && ReadCountField(state.by, kBy, 1, kNoFieldBound, true, &by, &refusal) < 0) {
    return WizardOutcome::Refuse(refusal);
  }
  if (type == kFilterHodrickPrescott &&
      ReadRealField(state.tuning, kTuning, 1, kNoFieldBound, false, &tuning, &refusal) < 0) {
    return WizardOutcome::Refuse(refusal);
  }
  // Without this check, two cleared boxes would fall through to REMOVE=SEASONAL in the switch
  // below.
  if (type == kFilterRemoval && !state.trend && !state.seasonal) {
    return WizardOutcome::Refuse("Choose Component(s) to Remove", kTrend, -1, 0);
  }
  if (FilterHasWeights(type)) {
    std::vector<double> numbers;
    const ListError e = ParseNumberList(state.weights, &numbers);
    // The refusal carries the start and end of the faulty text: an error at position 4 with length
    // 3 gives 4 and 7.
    if (!e.ok()) return WizardOutcome::Refuse(e.message, kWeights, e.position, e.position + e.length);
    if (numbers.empty()) return WizardOutcome::Refuse("Please give the weights", kWeights);
    // The option is put together during the checks because its finished length can still be
    // refused, and that must happen before the memory changes.
    weights = "WEIGHTS=||";
    for (size_t i = 0; i < numbers.size(); ++i) weights += (i ? "," : "") + WizardNumberText(numbers[i]);
    weights += "||";
    if (!CheckItemLength(weights, kWeights, &refusal)) return WizardOutcome::Refuse(refusal);
  }

  // All refusals are behind this point.
  memory->type = type;
  ItemArray options;
  switch (type) {
    case kFilterCenteredFlat:
    case kFilterCenteredWeights: options.push_back("TYPE=CENTERED"); break;
    case kFilterCenteredNxM: options.push_back("TYPE=FLAT"); break;
    case kFilterHodrickPrescott: options.push_back("TYPE=HP"); break;
    case kFilterHenderson: options.push_back("TYPE=HENDERSON"); break;
    case kFilterSpencer: options.push_back("TYPE=SPENCER"); break;
    case kFilterLaggingFlat:
    case kFilterLaggingWeights: options.push_back("TYPE=LAGGING"); break;
    default:
      // Both boxes give BOTH; otherwise a ticked trend box gives TREND, and what remains is the
      // seasonal one.
      options.push_back(state.trend && state.seasonal ? "REMOVE=BOTH" : state.trend ? "REMOVE=TREND" : "REMOVE=SEASONAL");
      break;
  }
  // The tuning field is optional; without a positive number the option is left out.
  if (type == kFilterHodrickPrescott && tuning > 0) options.push_back("TUNING=" + WizardNumberText(tuning));
  if (FilterHasWidth(type)) {
    options.push_back("WIDTH=" + Integer(width));
    memory->width = width;
  }
  if (type == kFilterCenteredNxM) {
    options.push_back("BY=" + Integer(by));
    memory->by = by;
  }
  if (FilterHasWeights(type)) {
    options.push_back(weights);
    if (state.normalize) options.push_back("UNITSUM");
  }
  // The Hodrick-Prescott filter and the trend/seasonal removal take no EXTEND option, and using
  // them keeps the end point remembered from other types.
  if (type != kFilterHodrickPrescott && type != kFilterRemoval) {
    static const char* const kExtend[] = {nullptr, "EXTEND=ZEROS", "EXTEND=REPEAT", "EXTEND=RESCALE",
                                          "EXTEND=MSEREWEIGHT"};
    // Entry 0, truncation, is null and writes nothing; choice 2 writes EXTEND=REPEAT.
    if (kExtend[state.end_point] != nullptr) options.push_back(kExtend[state.end_point]);
    memory->end_point = state.end_point;
  }
  const ItemArray params = InputRangeOutput(state.input, io);
  return WizardOutcome::Accept(WizardInstructionText("FILTER", &options, &params));
}

// ---- Moving Window Statistics ----

const std::vector<std::string>& MVStatsEndPointNames() {
  // Matches kExtend in AcceptMVStats entry by entry. The fourth choice differs from the filter
  // wizard's, so the two lists can't be shared.
  static const std::vector<std::string> names{"Truncate output", "Extend data with zeros",
                                              "Extend data with last value", "Shorten Window"};
  return names;
}

MVStatsMemory& RememberedMVStats() {
  static MVStatsMemory memory;
  return memory;
}

MVStatsState MVStatsInitialState(const MVStatsMemory& memory) {
  MVStatsState state;
  state.width = ShownCount(memory.width);
  state.centered = memory.centered;
  state.end_point = memory.end_point;
  return state;
}

WizardOutcome AcceptMVStats(const MVStatsState& state, MVStatsMemory* memory) {
  using namespace mvstats_ids;
  WizardRefusal refusal;
  InOut io;
  if (!ReadRangeFields(state.start, kStart, state.end, kEnd, &io.start, &io.end, &refusal) ||
      !RequireSeriesChoice(state.input, kInput, &refusal)) {
    return WizardOutcome::Refuse(refusal);
  }
  // Fields, option words and names are all indexed by MVStatsOutput, whose order is also the order
  // the options are written in.
  static const int kFields[6] = {kMeans, kVariances, kMinima, kMaxima, kMedians, kIQRanges};
  static const char* const kWords[6] = {"MEANS", "VARIANCES", "MINIMUMS", "MAXIMUMS", "MEDIANS", "IQRANGES"};
  std::array<std::string, 6> names;
  // The names are checked in the dialog's order: maxima before minima.
  for (const int k : {kMVMeans, kMVVariances, kMVMaxima, kMVMinima, kMVMedians, kMVIQRanges}) {
    // Outputs are optional: a blank one leaves its name empty, and the loop below then skips its
    // option.
    if (!CheckNewSeriesName(state.outputs[static_cast<size_t>(k)], kFields[k], false, &names[static_cast<size_t>(k)],
                            &refusal)) {
      return WizardOutcome::Refuse(refusal);
    }
  }
  long width = 0;
  if (ReadCountField(state.width, kWidth, 1, kNoFieldBound, true, &width, &refusal) < 0) {
    return WizardOutcome::Refuse(refusal);
  }
  if (state.end_point < 0 || state.end_point >= static_cast<int>(MVStatsEndPointNames().size())) {
    return WizardOutcome::Refuse("Please choose the end point handling", kEndPoint, -1, 0);
  }
  memory->width = width;
  memory->centered = state.centered;
  memory->end_point = state.end_point;
  ItemArray options{"WIDTH=" + Integer(width)};
  if (state.centered) options.push_back("CENTERED");
  static const char* const kExtend[] = {nullptr, "EXTEND=ZEROS", "EXTEND=REPEAT", "EXTEND=SHORTEN"};
  if (kExtend[state.end_point] != nullptr) options.push_back(kExtend[state.end_point]);
  for (int k = 0; k < 6; ++k) {
    if (!names[static_cast<size_t>(k)].empty()) options.push_back(std::string(kWords[k]) + "=" + names[static_cast<size_t>(k)]);
  }
  // The outputs are named in the options, so only the input and the range are left as parameters.
  ItemArray params{state.input};
  WizardAddEntryRange(io.start, io.end, false, CurrentCalendar, &params);
  return WizardOutcome::Accept(WizardInstructionText("MVStats", &options, &params));
}
