/*
 * Applies lag filters to a series or writes them into the rows of a matrix. The series
 * instructions share one path: find the range, trim it to where the filter's lags reach data, mask
 * it, compute into a work array, and let StoreResult write it with missing values in the gaps.
 * Trimming has to come before masking, and the range first asked for is kept aside because
 * StoreResult needs both. A filter is a list of lags and weights with its smallest and largest
 * lag, and may come from differencing, an equation or cards, a weight vector or a named type; the
 * matrix instruction uses the same filters without any series.
 */
#include "instructions/series/filters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/typecodes.h"
#include "core/calendar/calendar.h"
#include "core/program/instable.h"
#include "core/program/lagcards.h"
#include "core/program/options.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "instructions/series/seriessupport.h"
#include "instructions/shared/eqfilter.h"
#include "numerics/regression/rows.h"
#include "numerics/timeseries/statespace.h"

using namespace seriesinstr;

namespace {

// Raises error 403, naming the instruction, when the slot is empty, so callers can use the result
// without a check.
SeriesRecord* RequiredSeries(int n, const char* word) {
  SeriesRecord* s = SlotSeries(n);
  if (!s) RaiseError(403, word, "series");
  return s;
}

// The mask of the SMPL, at least one entry.
void MaskAndRequire(EntryRange* range) {
  // Runs on the trimmed range, so the check counts the entries that will really be computed.
  BuildMaskFromExpression(range, nullptr);
  RangeRequireEntries(range);
}

// The result series (slot 4, default the input) receives the range's values,
// moved to the new start of slot 5 when given. Every entry of the range is
// written: those the mask leaves out become missing values, and so do the
// entries of the range asked for (`asked`) that the filter's lags cannot
// reach, so that an existing result series keeps no value of an earlier one
// there (nor the input's own level, in place).
void StoreResult(SeriesRecord* in, const EntryRange& asked, const EntryRange& range, const EntryValues& values) {
  // The values array is changed here, so the caller must pass one of its own and not the data of
  // the input.
  SeriesRecord* out = SlotSeries(4) ? SlotSeries(4) : in;
  for (int64_t t = range.first; t <= range.last; ++t)
    if (!RangeUsesEntry(&range, t)) values[t] = MissingValue;
  // The mask is dropped for the store because the entries it left out now hold missing values that
  // must be written too.
  EntryRange whole = range;
  whole.mask = EntryMask{};
  EntryValues stored = values;
  // With a new start the stored run begins where the values begin, as before.
  if (!SlotGiven(5) && asked.first >= 1 && asked.last >= asked.first &&
      (asked.first < range.first || asked.last > range.last)) {
    // If entries 1 to 10 were asked for and a lag of 1 left 2 to 10, the stored run is 1 to 10
    // again with a missing value at entry 1.
    whole.first = std::min(asked.first, range.first);
    whole.last = std::max(asked.last, range.last);
    stored = AllocEntryValues(whole.first, whole.last);
    for (int64_t t = whole.first; t <= whole.last; ++t) stored[t] = values.Covers(t) ? values[t] : MissingValue;
  }
  // The shift is the new start less the first entry: a run from entry 5 with new start 1 moves by
  // -4. The subtraction is done in 64 bits so that it cannot overflow.
  const int32_t shift = SlotGiven(5) ? static_cast<int32_t>(int64_t(SlotInteger(5, 0)) - whole.first) : 0;
  StoreSeriesValues(out, whole, shift, stored);
}

// ---- DIF ---------------------------------------------------------------------------
OptionList g_difference_options;
// Positions in g_difference_options; the order must follow BuildFilterOptions.
enum { kDifD, kDifSdi, kDifSpa, kDifCen, kDifSta, kDifPad };

}  // namespace

void RunDifference() {
  SeriesRecord* in = RequiredSeries(1, "DIF");
  EntryRange range = SlotRange(2, in);
  // Cut to the series' data but not by any lag, so StoreResult can tell which entries the filter
  // lost.
  EntryRange asked = range;
  TrimRangeToSeries(&asked, in, 0);
  const int32_t seasonal = CountFromOption(kDifSdi, "SDIFFS");
  int32_t span = SizeFromOption(kDifSpa, "SPAN");
  if (span == 0) span = CalendarSeasonalSpan();
  const bool centre = Switch(kDifCen), standardise = Switch(kDifSta);
  // A given D is whole when it is 0, 1, 2 and so on; 0.4 or -0.5 is fractional. Without D, a
  // seasonal difference stands alone, a plain call takes one first difference, and centring or
  // standardising works on the undifferenced values.
  bool whole = true;
  double d = 0.0;
  if (OptionGiven(kDifD)) {
    d = OptionReal(kDifD, 0.0);
    whole = d >= 0.0 && d == std::floor(d);
  } else if (seasonal != 0) {
    d = 0.0;
  } else if (!centre && !standardise) {
    d = 1.0;
  } else {
    whole = false;  // no differencing: the values themselves
  }
  // The test for D separates a fractional order from the case with no differencing, since whole is
  // false in both.
  const bool fractional = !whole && OptionGiven(kDifD);
  if (fractional && !(d >= -1.0 && d < 1.0)) RaiseError(1505, "D/FRACTION", d, ">=-1 and <1");
  if (whole && d > 100000.0) RaiseError(1505, "D", d, "<=100000");
  EntryValues values;
  if (whole) {
    // The filter is sized by its largest lag: one past the data is refused first.
    RequireLagWithinData(d + double(seasonal) * span, seasonal > 0 ? "SDIFFS" : "D");
    // D = 1 with SDIFFS = 1 and a span of 12 reaches back 13 entries.
    const LagFilter filter = MakeDifferenceFilter(static_cast<int32_t>(d), seasonal, span);
    TrimRangeToSeries(&range, in, filter.smallest);
    TrimRangeToSeries(&range, in, filter.largest);
    MaskAndRequire(&range);
    // The filter needs input from first - largest to last - smallest. For a range starting at 14
    // and a largest lag of 13 the input starts at entry 1, the lowest allowed.
    const EntryValues x = SeriesValues(in, static_cast<int32_t>(std::max<int64_t>(int64_t(range.first) - filter.largest, 1)),
                                       static_cast<int32_t>(std::max<int64_t>(int64_t(range.last) - filter.smallest, 1)));
    values = AllocEntryValues(range.first, range.last);
    ApplyLagFilter(x, values, &range, filter);
  } else {
    TrimRangeToSeries(&range, in, 0);
    MaskAndRequire(&range);
    // A copy, because the steps below overwrite the values in place and the input may have to
    // survive when the result goes to another series.
    values = CopySeriesValues(in, range.first, range.last);
  }
  // A fractional difference works on the centred (or standardised) values,
  // a whole-number one is centred after differencing.
  if (centre || standardise) {
    double moments[2] = {0.0, 0.0};
    const int32_t n = SeriesMoments(values, &range, 2, true, moments);
    SetReservedValue("%MEAN", moments[0]);
    SetReservedValue("%NOBS", n);
    double scale = 1.0;
    if (standardise) {
      // One observation would divide by zero below, and the negated comparison also refuses a NaN
      // variance.
      if (n <= 1 || !(moments[1] > 0.0)) RaiseError(1407);
      // Rescales from divisor n to n - 1: a second moment of 4 over 5 observations gives 5.
      const double variance = moments[1] * n / (n - 1.0);
      SetReservedValue("%VARIANCE", variance);
      scale = std::sqrt(variance);
    }
    for (int64_t t = range.first; t <= range.last; ++t) {
      const double v = values[t];
      // Masked and invalid entries become missing instead of entering the arithmetic.
      values[t] = RangeUsesEntry(&range, t) && IsValidValue(v) ? (v - moments[0]) / scale : MissingValue;
    }
  }
  if (fractional) {
    // A negative order is reached in two steps: -0.4 is differenced with 0.6, and the running sum
    // below supplies the remaining -1. At -1 exactly, the difference has order 0 and the sum does
    // all the work.
    FractionalDifference(values, values, &range, d < 0.0 ? d + 1.0 : d, OptionReal(kDifPad, 0.0));
    if (d < 0.0) {
      // The sum must run in entry order, because each value is built on the one before.
      double sum = 0.0;
      for (int64_t t = range.first; t <= range.last; ++t) values[t] = sum = sum + values[t];
    }
  }
  StoreResult(in, asked, range, values);
}

// ---- Filters from equations, cards and weights ---------------------------------------

LagFilter FilterFromWeights(const ArrayDescriptor* weights, bool centred, bool unit_sum) {
  int32_t rows = 0, columns = 0;
  const auto* v = static_cast<const double*>(ArrayGetData(weights, &rows, &columns));
  // A column count below 1 is taken as 1, so a vector gives its number of rows.
  const int32_t n = rows * std::max(columns, 1);
  if (n < 1) RaiseError(510);
  // Three weights give lags 0, 1, -1, 2, -2 when centred: each one after the first is used on both
  // sides, and lag 0 must not be doubled.
  LagFilter f = AllocLagFilter(centred ? 2 * n - 1 : n);
  int32_t k = 0;
  for (int32_t i = 0; i < n; ++i) {
    f.lags[k] = i;
    f.weights[k++] = v[i];
    if (centred && i > 0) {
      f.lags[k] = -i;
      f.weights[k++] = v[i];
    }
  }
  // Done after mirroring, so both sides count: centred weights 2 and 1 sum to 4 and become 0.5,
  // 0.25 and 0.25. A zero sum is refused because it is the divisor.
  if (unit_sum) {
    double sum = 0.0;
    for (int32_t i = 0; i < f.count; ++i) sum += f.weights[i];
    if (sum == 0.0) RaiseError(1505, "sum of WEIGHTS", 0.0, "not 0");
    for (int32_t i = 0; i < f.count; ++i) f.weights[i] /= sum;
  }
  // Callers trim the range and size their input by these limits, so they must enclose every lag
  // stored above.
  f.smallest = centred ? -(n - 1) : 0;
  f.largest = n - 1;
  return f;
}

namespace {

// ---- FILTER ------------------------------------------------------------------------
OptionList g_filter_options;
// Positions in g_filter_options; keep them in step with BuildFilterOptions.
enum {
  kFilEqu, kFilTru, kFilExt, kFilTun, kFilTyp, kFilSpa, kFilWid, kFilBy, kFilUni, kFilWei, kFilEnd, kFilRem,
};
// Numbered from 1 in the order of the TYP words; a word added there needs its constant at the same
// place.
enum { kTypeGeneral = 1, kTypeFlat, kTypeHenderson, kTypeSpencer, kTypeHp, kTypeLagging, kTypeCentred };
enum { kRemoveMean = 1, kRemoveTrend, kRemoveSeasonal, kRemoveBoth };

LagFilter FilterOfType(int32_t type, int32_t width) {
  // A weight vector counts for the lagging and centred types alone; with another type it is
  // ignored and the switch below decides.
  if (OptionGiven(kFilWei) && OptionPointer(kFilWei) && (type == kTypeLagging || type == kTypeCentred))
    return FilterFromWeights(static_cast<const ArrayDescriptor*>(OptionPointer(kFilWei)), type == kTypeCentred,
                             Switch(kFilUni));
  switch (type) {
    case kTypeGeneral:
      return FilterFromEquationOrCard(OptionGiven(kFilEqu) ? static_cast<EquationRecord*>(OptionPointer(kFilEqu))
                                                           : nullptr);
    case kTypeFlat:
    case kTypeCentred:
      // The limit is checked before the filter is built, since its size grows with the width.
      if (width > 100000) RaiseError(1505, "WIDTH", double(width), "<=100000");
      return CenteredMovingAverageFilter(width, SizeFromOption(kFilBy, "BY"));
    case kTypeLagging:
      if (width > 100000) RaiseError(1505, "WIDTH", double(width), "<=100000");
      return EqualWeightFilter(width);
    case kTypeHenderson:
      if (width > 100000) RaiseError(1505, "WIDTH", double(width), "<=100000");
      return HendersonFilter(width);
    case kTypeSpencer:
      // No width means 15. Widths above 21 stop with an error, while other values different from
      // 15 and 21 draw a warning and are passed on.
      if (width == 0) width = 15;
      if (width > 21) RaiseError(1505, "WIDTH", double(width), "15 or 21");
      if (width != 15 && width != 21) ReportWarning(1223, "SPENCER", "15 or 21");
      return SpencerFilter(width);
    default:
      return LagFilter{};  // Hodrick-Prescott: no lags
  }
}

}  // namespace

void RunFilter() {
  SeriesRecord* in = RequiredSeries(1, "FILTER");
  EntryRange range = SlotRange(2, in);
  EntryRange asked = range;
  TrimRangeToSeries(&asked, in, 0);
  const int32_t type = OptionInt(kFilTyp);
  const bool removal = OptionGiven(kFilRem);
  const int32_t spanOption = SizeFromOption(kFilSpa, "SPAN");
  // WIDTH wins when given and not 0; otherwise SPAN serves as the width.
  const int32_t width = OptionGiven(kFilWid) && OptionInt(kFilWid) != 0 ? SizeFromOption(kFilWid, "WIDTH") : spanOption;
  // Removing a mean, trend or seasonal takes precedence over the filter type, so no filter is
  // built for it.
  const LagFilter filter = removal ? LagFilter{} : FilterOfType(type, width);
  // With either end rule the range keeps its ends, because the adjusted filter handles entries
  // whose lags run past the data.
  const bool ends = Switch(kFilTru) || OptionGiven(kFilExt);
  if (ends) {
    TrimRangeToSeries(&range, in, 0);
  } else {
    // Without an end rule both ends shrink: lags -2 to 2 on data 1 to 100 leave entries 3 to 98.
    // The negative lag trims the end and the positive one the start.
    TrimRangeToSeries(&range, in, filter.smallest);
    TrimRangeToSeries(&range, in, filter.largest);
  }
  MaskAndRequire(&range);
  // The reverse of the trimming: to compute 3 to 98 with those lags the input must cover 1 to 100.
  const EntryValues x = SeriesValues(in, static_cast<int32_t>(std::max<int64_t>(int64_t(range.first) - filter.largest, 1)),
                                     static_cast<int32_t>(std::max<int64_t>(int64_t(range.last) - filter.smallest, 1)));
  const EntryValues values = AllocEntryValues(range.first, range.last);
  if (removal) {
    const int32_t rule = OptionInt(kFilRem);
    const bool trend = rule == kRemoveTrend || rule == kRemoveBoth;
    // A period of 1 means no seasonal; it is replaced when the rule includes one, by SPAN first
    // and then by the calendar's.
    int32_t period = 1;
    if (rule == kRemoveSeasonal || rule == kRemoveBoth)
      period = spanOption > 0 ? spanOption : CalendarSeasonalSpan();
    RemoveTrendAndSeasonal(x, values, &range, period, trend);
  } else if (type == kTypeHp) {
    // A given TUNING is used as it stands. Otherwise a dated calendar scales by the squared
    // seasonal span: 4 gives 1600 and 12 gives 14400, while undated data keep 100.
    double lambda = 100.0;
    if (OptionGiven(kFilTun)) {
      lambda = OptionReal(kFilTun, 100.0);
    } else if (CurrentCalendar.kind > kFreqUndated) {
      const double s = CalendarSeasonalSpan();
      lambda = 100.0 * s * s;
    }
    HodrickPrescottTrend(x, values, &range, lambda);
  } else if (ends) {
    // Truncation wins when both end options are present. TUNING has a second role here, with a
    // default of 3.5 in place of the smoothing value above.
    const int32_t rule = Switch(kFilTru) ? kFilterEndTruncate : OptionInt(kFilExt);
    ApplyLagFilterAdjusted(x, values, &range, filter, rule, OptionReal(kFilTun, 3.5));
  } else {
    ApplyLagFilter(x, values, &range, filter);
  }
  StoreResult(in, asked, range, values);
}

// ---- FMA ---------------------------------------------------------------------------
namespace {
OptionList g_filter_matrix_options;
enum { kFmaZer, kFmaEqu, kFmaDif, kFmaSdi, kFmaSpa, kFmaSca };
}  // namespace

void RunFilterMatrix() {
  auto* matrix = SlotGiven(1) ? static_cast<ArrayDescriptor*>(Slot(1).value.p) : nullptr;
  if (matrix == nullptr) RaiseError(403, "FMATRIX", "matrix");
  const int32_t d = IntegerOption(kFmaDif, 0), seasonal = IntegerOption(kFmaSdi, 0);
  LagFilter filter;
  // Either difference option makes a differencing filter, and the equation option is then not
  // looked at.
  if (d != 0 || seasonal != 0) {
    if (d < 0 || seasonal < 0 || d > 100000 || seasonal > 100000)
      RaiseError(1505, d < 0 || d > 100000 ? "DIFFERENCES" : "SDIFFS", double(d < 0 || d > 100000 ? d : seasonal),
                 ">=0 and <=100000");
    int32_t span = SizeFromOption(kFmaSpa, "SPAN");
    if (span == 0) span = CalendarSeasonalSpan();
    filter = MakeDifferenceFilter(d, seasonal, span);
  } else {
    filter = FilterFromEquationOrCard(OptionGiven(kFmaEqu) ? static_cast<EquationRecord*>(OptionPointer(kFmaEqu))
                                                           : nullptr);
  }
  // Scaling the weights once here scales each row written below.
  if (OptionGiven(kFmaSca))
    for (int32_t i = 0; i < filter.count; ++i) filter.weights[i] *= OptionReal(kFmaSca, 1.0);
  int32_t R = 0, C = 0;
  ArrayGetData(matrix, &R, &C);
  // R and C must be the dimensions as the program sees them, because the bounds below and the
  // element lookups use that orientation.
  if (matrix->transposed) std::swap(R, C);
  // On by default. When switched off, the elements the filter does not reach keep their values, so
  // one matrix can be filled by several calls.
  if (Switch(kFmaZer))
    for (int32_t i = 1; i <= R; ++i)
      for (int32_t j = 1; j <= C; ++j)
        if (auto* e = static_cast<double*>(GetMatrixElement(matrix, i, j))) *e = 0.0;
  // The first row and column count from 1 in the slots and from 0 here; zero, negative or absent
  // means the start.
  const int32_t r0 = SlotInteger(2, 0) > 0 ? SlotInteger(2, 0) - 1 : 0;
  int64_t c = SlotInteger(3, 0) > 0 ? SlotInteger(3, 0) - 1 : 0;
  // Rows beyond the matrix are never written.
  const int32_t r1 = SlotInteger(4, 0) > 0 ? std::min(SlotInteger(4, 0), R) : R;
  // Column and row advance together, which puts the filter along a diagonal. Lags 0 and 1 with
  // weights 1 and -1 fill columns 1 and 2 of the first row, then 2 and 3 of the next.
  for (int32_t i = r0; i < r1; ++i, ++c) {
    for (int32_t k = 0; k < filter.count; ++k) {
      const int64_t j = filter.lags[k] + c;
      // A lag that falls outside the matrix is dropped and the rest of the row is still written. j
      // is 64-bit so that a large starting column plus a lag cannot wrap round.
      if (j < 0 || j >= C) continue;
      if (auto* e = static_cast<double*>(GetMatrixElement(matrix, i + 1, static_cast<int32_t>(j + 1))))
        *e = filter.weights[k];
    }
  }
}

namespace {
constexpr ParamTemplateWord kSeries = TemplateWord(kParamSeries, kRealSeriesType);
constexpr ParamTemplateWord kRange = TemplateWord(kParamRange, 0);
constexpr ParamTemplateWord kEntry = TemplateWord(kParamValue, kTypeEntryValue);
constexpr ParamTemplateWord kInteger = TemplateWord(kParamValue, kTypeInteger);
constexpr ParamTemplateWord kMatrix = TemplateWord(kParamValue, kTypeReal | (kAggRectangular << 4));
// The range takes slots 2 and 3, so the result is slot 4 and the new start slot 5, as StoreResult
// expects.
constexpr ParamTemplateWord kTransformTemplate[] = {kSeries, kRange, kSeries, kEntry, 0};
constexpr ParamTemplateWord kMatrixTemplate[] = {kMatrix, kInteger, kInteger, kInteger, 0};
}  // namespace

// One builder for all three instructions: each call assigns the lists anew, so it may run more
// than once. The order of the entries is what the enums above index.
static void BuildFilterOptions() {
  const int32_t integer = TemplateWord(kParamValue, kTypeInteger);
  const int32_t real = TemplateWord(kParamValue, kTypeReal);
  const int32_t equation = TemplateWord(kParamValue, kTypeEquation);
  g_difference_options = {OptTyped("D", real),  OptTyped("SDI", integer), OptTyped("SPA", integer),
                          OptSwitch("CEN"),      OptSwitch("STA"),         OptTyped("PAD", real)};
  g_filter_options = {OptTyped("EQU", equation),
                      OptSwitch("TRU"),
                      OptChoice("EXT", {"ZER", "REP", "RES", "MSE"}),
                      OptTyped("TUN", real),
                      OptChoice("TYP", {"GEN", "FLA", "HEN", "SPE", "HP", "LAG", "CEN"}),
                      OptTyped("SPA", integer),
                      OptTyped("WID", integer),
                      OptTyped("BY", integer),
                      OptSwitch("UNI"),
                      OptTyped("WEI", TemplateWord(kParamValue, TypeCompose(kTypeReal, kAggVector))),
                      OptTyped("END", TemplateWord(kParamValue, TypeCompose(kTypeReal, kAggRectangular))),
                      OptChoice("REM", {"MEA", "TRE", "SEA", "BOT"})};
  // ZER starts switched on, so a plain call clears the matrix first.
  g_filter_matrix_options = {OptSwitch("ZER", 1),       OptTyped("EQU", equation), OptTyped("DIF", integer),
                             OptTyped("SDI", integer),   OptTyped("SPA", integer),  OptTyped("SCA", real)};
}

// The dispatcher comes from the caller and must have cases for these three codes, or the
// instructions would be accepted and do nothing.
void RegisterFilterInstructions(void (*dispatcher)()) {
  RegisterInstruction(ins::DIF, kTransformTemplate, &g_difference_options, dispatcher, BuildFilterOptions);
  RegisterInstruction(ins::FIL, kTransformTemplate, &g_filter_options, dispatcher, BuildFilterOptions);
  RegisterInstruction(ins::FMA, kMatrixTemplate, &g_filter_matrix_options, dispatcher, BuildFilterOptions);
}
