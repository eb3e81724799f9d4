// The X11 instruction and the printer of its tables.
#include "timeseries/x11/x11.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/calendar/calendar.h"
#include "core/program/progcodes.h"
#include "core/workspace/arrays.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/resultsblock.h"
#include "instructions/shared/regressors.h"
#include "numerics/format/pictures.h"

namespace {

// Runs the X11 instruction and prints its tables. X11Instruction turns the arguments into an
// X11State, checks the calendar and the data, drops effects that the frequency or the additive
// form cannot take, and passes the state to the monthly or the quarterly routine. It then stores
// the factors and the adjusted values that the routine left in the state. X11PrintTable works on
// the same state but is driven by a list of descriptors, which fixes each table's title, its
// summary rows and the print level from which it appears. Options are read by position, so their
// enum and the list built at registration must keep the same order.
enum Flags : int32_t { kPercent = 1, kRowTotal = 2, kRowAverage = 4, kAverageRow = 16, kTableTotal = 32, kMeanSd = 64 };

// One printable table. The flags are a sum of the Flags bits: 116 = 64 + 32 + 16 + 4 asks for mean
// and deviation, table total, average row and row average, while 53 = 32 + 16 + 4 + 1 drops the
// mean and deviation but prints percentages. The level is the lowest print level that shows the
// table; as the entries start at 2, kX11PrintNone (1) shows none.
struct X11TableDescriptor {
  const char* code;
  const char* title;
  int32_t flags;
  int32_t level;
};

// B18, C18 and the E tables are never printed; untitled tables are left out.
constexpr X11TableDescriptor kTables[] = {
    {"B1", "B1. (Prior Adjusted) Original Series", 116, 2},
    {"B2", "B2. Trend Cycle - Centered Moving Average", 52, 4},
    {"B3", "B3. Unmodified SI Ratios", 53, 5},
    {"B4", "B4. Replacement Values for Extreme SI Ratios", 1, 5},
    {"B5", "B5. Seasonal Factors", 37, 5},
    {"B6", "B6. Seasonally Adjusted Series", 52, 5},
    {"B7", "B7. Trend Cycle - Henderson Curve", 180, 5},
    {"B8", "B8. Unmodified SI Ratios", 53, 5},
    {"B9", "B9. Replacement Values for Extreme SI Ratios", 1, 5},
    {"B10", "B10. Seasonal Factors", 37, 4},
    {"B11", "B11. Seasonally Adjusted Series", 52, 5},
    {"B13", "B13. Irregular Series", 117, 4},
    {"B14", "B14. Extreme Irregular Values Excluded From Trading Day Regression", 1, 4},
    {"B16", "B16. Trading Day Adjustment Factors Derived From Regression Coefficients", 37, 4},
    {"B17", "B17. Preliminary Weights for Irregular Component", 5, 4},
    {"B19", "B19. Adjusted Original Series", 116, 5},
    {"C1", "C1. Adjusted Original Series Modified by Prelim Weights", 116, 4},
    {"C2", "C2. Trend Cycle - Centered Moving Average", 52, 5},
    {"C4", "C4. Modified SI Ratios", 53, 5},
    {"C5", "C5. Seasonal Factors", 37, 5},
    {"C6", "C6. Seasonally Adjusted Series", 52, 5},
    {"C7", "C7. Trend Cycle - Henderson Curve", 52, 4},
    {"C8", "C8. Modified SI Ratios", 53, 5},
    {"C10", "C10. Seasonal Factors", 37, 4},
    {"C11", "C11. Seasonally Adjusted Series", 52, 5},
    {"C13", "C13. Irregular Series", 117, 4},
    {"C14", "C14. Extreme Irregular Values Excluded From Trading Day Regression", 1, 3},
    {"C16", "C16. Trading Day Adjustment Factors Derived From Regression Coefficients", 37, 2},
    {"C17", "C17. Final Weights for Irregular Component", 5, 2},
    {"C19", "C19. Adjusted Original Series", 116, 5},
    {"D1", "D1. Adjusted Original Series Modified by Final Weights", 116, 4},
    {"D2", "D2. Trend Cycle - Centered Moving Average", 52, 5},
    {"D4", "D4. Modified SI Ratios", 53, 5},
    {"D5", "D5. Seasonal Factors", 37, 5},
    {"D6", "D6. Seasonally Adjusted Series", 52, 5},
    {"D7", "D7. Trend Cycle - Henderson Curve", 52, 4},
    {"D8", "D8. Final Unmodified SI Ratios", 53, 2},
    {"D9", "D9. Final Replacement Values for Extreme SI Ratios", 1, 2},
    {"D10", "D10. Final Seasonal Factors (with Forecasts)", 37, 2},
    {"D11", "D11. Final Seasonally Adjusted Series", 52, 2},
    {"D12", "D12. Final Trend Cycle - Henderson Curve", 52, 3},
    {"D13", "D13. Final Irregular Series", 117, 3},
    {"D20", "D20. Final Combined Adjustment Factors (with Forecasts)", 37, 2},
    {"H1", "H1. Holiday Prior Adjustment Factors With Forecasts", 17, 2},
    {"A1", "A1. Original Series", 116, 2},
};

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kQuarters[4] = {"  Q1  ", "  Q2  ", "  Q3  ", "  Q4  "};

}  // namespace

// Prints v over work indices lo to hi as one row per calendar year. v is indexed from the start of
// the adjustment range, not from lo. Sums are gathered from the unscaled values while the rows
// print and are used for the closing lines.
void X11PrintTable(const X11State& s, const char* code, const double* v, int32_t lo, int32_t hi) {
  const X11TableDescriptor* d = nullptr;
  for (const X11TableDescriptor& t : kTables)
    if (std::strcmp(t.code, code) == 0) d = &t;
  // An unknown code is skipped silently, just like a table above the print level or one from a
  // silent preliminary run.
  if (d == nullptr || d->level > s.printLevel || s.suppress) return;
  // Percentages apply to multiplicative factors, where 1.05 prints as 105; additive factors are in
  // the units of the series and keep its own format.
  const bool monthly = s.periods == 12, percent = (d->flags & kPercent) && s.multiplicative;
  const int32_t P = s.periods;
  const double scale = percent ? 100.0 : 1.0;
  const char* format = percent ? s.percentFormat.c_str() : s.format.c_str();
  // The blank and the missing text are as wide as one formatted value, 8 characters monthly and 11
  // quarterly. Changing a number format's width means changing these too, or the columns drift.
  const char* blank = monthly ? "        " : "           ";
  const char* missing = monthly ? "   NA   " : "    NA     ";
  const char* tab = monthly ? "%115t" : "%53t";
  OutputPrintf("%s\n", d->title);
  OutputPrintf(" Year");
  for (int32_t p = 0; p < P; ++p) OutputPrintf("    %s  ", monthly ? kMonths[p] : kQuarters[p]);
  OutputPrintf((d->flags & kRowAverage) ? "     Avge\n" : (d->flags & kRowTotal) ? "    Total\n" : "\n");
  const int32_t year0 = s.YearOf(0), period0 = s.PeriodOf(0);
  // Inverse of YearOf and PeriodOf, with p counted from 1. For a monthly series whose index 0 is
  // March, March gives 0 and the next January gives 12 + (1 - 3) = 10.
  auto index = [&](int32_t year, int32_t p) { return (year - year0) * P + (p - period0); };
  std::vector<double> periodSum(size_t(P), 0.0);
  std::vector<int32_t> periodCount(size_t(P), 0);
  double total = 0, squares = 0;
  int32_t count = 0;
  // Takes unscaled values and applies the percent scale itself, so sums and averages passed to it
  // must not be scaled beforehand.
  auto value = [&](double x) {
    if (IsValidValue(x)) {
      OutputPrintf(format, x * scale);
    } else {
      OutputPrintf("%s", missing);
    }
  };
  for (int32_t year = s.YearOf(lo); year <= s.YearOf(hi); ++year) {
    OutputPrintf(" %4d  ", year);
    double sum = 0;
    int32_t k = 0;
    for (int32_t p = 1; p <= P; ++p) {
      const int32_t i = index(year, p);
      // The last year may end early. Its row then stops short, and the tab below brings the row's
      // total or average to its column.
      if (i > hi) break;
      // Periods before lo in the first year are padded so that the first value lands under its own
      // heading.
      if (i < lo) {
        OutputPrintf("%s ", blank);
        continue;
      }
      const double x = v[i];
      value(x);
      OutputPrintf(" ");
      // A missing value has been printed by now but must stay out of every sum and count, or it
      // would spoil the averages.
      if (!IsValidValue(x)) continue;
      sum += x, ++k;
      periodSum[size_t(p - 1)] += x, periodCount[size_t(p - 1)] += 1;
      total += x, squares += x * x, ++count;
    }
    if (d->flags & (kRowTotal | kRowAverage)) {
      OutputPrintf(tab);
      // A year without valid values has a total of 0 but a missing average, which avoids dividing
      // by zero.
      value((d->flags & kRowTotal) ? sum : k > 0 ? sum / k : MissingValue);
    }
    OutputPrintf("\n");
  }
  if (d->flags & kAverageRow) {
    OutputPrintf("\n Avge  ");
    for (int32_t p = 0; p < P; ++p) {
      value(periodCount[size_t(p)] > 0 ? periodSum[size_t(p)] / periodCount[size_t(p)] : MissingValue);
      OutputPrintf(" ");
    }
    OutputPrintf("\n");
  }
  if (d->flags & kTableTotal) {
    OutputPrintf("     Table Total %14.4lf", total);
    if (d->flags & kMeanSd) {
      const double mean = count > 0 ? total / count : MissingValue;
      // Sample deviation from the running sums. For 1, 2, 3 the total is 6 and the squares 14, so
      // (14 - 36 / 3) / 2 = 1. Rounding can push the difference slightly below zero for nearly
      // constant values, hence the floor at 0 before the root.
      const double sd = count > 1 ? std::sqrt(std::max(0.0, (squares - total * total / count) / (count - 1))) : MissingValue;
      OutputPrintf("   Mean ");
      value(mean);
      OutputPrintf("   Std. Deviation");
      value(sd);
    }
    OutputPrintf("\n");
  }
  OutputPrintf("\f");
}

namespace {

OptionList g_options;
// Positions in the list that BuildX11Options makes. Adding or moving an option means changing both
// in the same way.
enum { kMul, kEas, kLab, kTha, kTra, kGra, kTds, kLow, kUpp, kDay, kPri, kFac, kAdj };

// Writes values to entries first to last. values[0] belongs to entry first, so the vector needs at
// least last - first + 1 elements.
void Store(SeriesRecord* series, int32_t first, int32_t last, const std::vector<double>& values) {
  EntryValues v = AllocEntryValues(first, last);
  for (int32_t t = first; t <= last; ++t) v[t] = values[size_t(t - first)];
  EntryRange r;
  RangeInitUnset(&r);
  r.first = first;
  r.last = last;
  r.defaultsPending = false;
  SeriesStoreRange(series, &r, v);
}

// Prior daily weights (Monday first) from DAY, over their mean.
std::vector<double> PriorDayWeights(bool multiplicative) {
  const auto* day = ArgObject<const ArrayDescriptor>(kDay);
  int32_t rows = 0, columns = 0;
  const double* values = day != nullptr ? static_cast<const double*>(ArrayGetData(day, &rows, &columns)) : nullptr;
  const int64_t count = day != nullptr ? CountArrayElements(rows, columns, day->shape) : 0;
  // Without a DAY array the count is 0, so this check also stops the null pointer from being read
  // below.
  if (count != 7) RaiseError(605, int64_t{7}, int64_t{1}, count, int64_t{1});
  double mean = 0;
  for (int32_t d = 0; d < 7; ++d) mean += values[d] / 7;
  // Written as a negated comparison so that a NaN mean is refused along with zero and negative
  // ones. With a mean of 2, a day of weight 3 becomes 1.5 in multiplicative form and 0.5 in
  // additive form.
  if (!(mean > 0)) RaiseError(3109);
  std::vector<double> w(7);
  // Additive factors are the days' departures from an average day.
  for (int32_t d = 0; d < 7; ++d) w[size_t(d)] = values[d] / mean - (multiplicative ? 0.0 : 1.0);
  return w;
}

void X11Instruction() {
  SeriesRecord* series = ArgSeries(1);
  if (series == nullptr) RaiseError(403, "X11", "series");
  EntryRange range;
  SeriesRangeFromSlots(series, &range);
  RangeRequireEntries(&range);

  const CalendarScheme& calendar = CurrentCalendar;
  // Only plain calendars with 12 or 4 periods a year pass, so the rest of the code can treat
  // anything that isn't monthly as quarterly.
  if (calendar.structure != kCalendarPlain || calendar.kind != kFreqPerYear ||
      (calendar.param != 12 && calendar.param != 4))
    RaiseError(3101);

  X11State s;
  s.periods = calendar.param;
  s.startYear = calendar.start_year;
  s.startPeriod = std::max(calendar.start_period, 1);
  s.first = range.first;
  s.last = range.last;
  s.multiplicative = ArgSwitch(kMul);
  s.graduate = ArgSwitch(kGra);
  s.lowSigma = OptionReal(kLow, 1.5);
  s.highSigma = OptionReal(kUpp, 2.5);
  s.tdSigma = OptionReal(kTds, 2.5);
  s.tradeDay = OptionInt(kTra);
  s.easter = ArgSwitch(kEas);
  s.laborDay = ArgSwitch(kLab);
  s.thanksgiving = ArgSwitch(kTha);
  s.printLevel = OptionInt(kPri);
  const bool monthly = s.periods == 12;
  // Three full years in either frequency.
  const int32_t n = s.Count(), minimum = monthly ? 36 : 12;
  if (n < minimum) RaiseError(3104, int64_t(minimum), monthly ? "months" : "quarters", int64_t(n));

  const EntryValues data = SeriesLagView(series, 0);
  s.original.resize(size_t(n));
  bool nonPositive = false;
  for (int32_t i = 0; i < n; ++i) {
    // An entry the series has never held (a range asked before its first
    // value) is missing, as it reads everywhere else.
    const double* held = data.At(s.first + i);
    const double x = held ? *held : MissingValue;
    if (!IsValidValue(x)) RaiseError(3102, SeriesGetName(series), FormatDateLabel(s.first + i, calendar, true).c_str());
    if (!(x > 0)) nonPositive = true;
    s.original[size_t(i)] = x;
  }
  // The multiplicative form divides by the components, so a zero or negative value forces the
  // additive form. This must come before the holiday check and the prior weights below, as both
  // depend on the final form.
  if (s.multiplicative && nonPositive) {
    ReportWarning(3103);
    s.multiplicative = false;
  }
  if (!monthly) {
    if (s.tradeDay != kX11TdNone) ReportWarning(3106, "TRADEDAY");
    if (s.easter) ReportWarning(3106, "EASTER");
    if (s.laborDay) ReportWarning(3106, "LABORDAY");
    if (s.thanksgiving) ReportWarning(3106, "THANKSGIVING");
    s.tradeDay = kX11TdNone;
    // With the flags cleared here, the quarterly path asks for no calendar effect, and a DAY array
    // is not even read.
    s.easter = s.laborDay = s.thanksgiving = false;
  } else if (!s.multiplicative && (s.easter || s.laborDay || s.thanksgiving)) {
    ReportWarning(3105);
    s.easter = s.laborDay = s.thanksgiving = false;
  }
  // Read only once the form and the frequency are settled, since the additive fallback changes how
  // the weights are expressed.
  if (s.tradeDay == kX11TdPrior) s.dayWeights = PriorDayWeights(s.multiplicative);

  s.format = PickCommonNumberFormat(s.original.data(), nullptr, false, n, monthly ? 8 : 11);
  s.percentFormat = monthly ? "%8.3lf" : "%11.4lf";
  if (monthly) {
    X11MonthlyAdjust(&s);
  } else {
    X11QuarterlyEngine(&s);
  }

  SeriesRecord* adjusted = ArgObject<SeriesRecord>(kAdj);
  // The ADJ option wins over the fourth argument, and without either the input series itself is
  // overwritten. Factors have no such default and are simply not stored.
  if (adjusted == nullptr) adjusted = ArgSeries(4);
  if (adjusted == nullptr) adjusted = series;
  SeriesRecord* factors = ArgObject<SeriesRecord>(kFac);
  if (factors == nullptr) factors = ArgSeries(5);
  // Factors first: the adjusted values may overwrite the input series.
  if (factors != nullptr) Store(factors, s.first, s.last + s.Forecasts(), s.factors);
  Store(adjusted, s.first, s.last, s.adjusted);
}

}  // namespace

// The choice lists follow the order of X11TradeDay and X11PrintLevel, whose values start at 1,
// because the chosen number is stored in the state unchanged.
static void BuildX11Options() {
  const int32_t created = TemplateWord(kParamSeries, tc::SeriesReal);
  g_options = {
      OptSwitch("MUL"),
      OptSwitch("EAS"),
      OptSwitch("LAB"),
      OptSwitch("THA"),
      OptChoice("TRA", {"NON", "COM", "APP", "SIG", "PRI"}, kX11TdNone),
      OptSwitch("GRA", 1),
      OptTyped("TDS", kTypeReal),
      OptTyped("LOW", kTypeReal),
      OptTyped("UPP", kTypeReal),
      OptTyped("DAY", tc::VectorReal),
      OptChoice("PRI", {"NON", "SHO", "STA", "LON", "FUL"}, kX11PrintNone),
      OptTyped("FAC", created),
      OptTyped("ADJ", created),
  };
}

void RegisterX11Instruction() {
  const int32_t created = TemplateWord(kParamSeries, tc::SeriesReal);
  // The range takes two argument slots, which is why the handler finds the series at 1 and the two
  // output series at 4 and 5. The zero ends the list.
  static const uint16_t kTemplate[] = {TemplateWord(kParamSeries, tc::SeriesReal), TemplateWord(kParamRange, 0),
                                       created, created, 0};
  RegisterInstruction(ins::X11, kTemplate, &g_options, X11Instruction, BuildX11Options);
}
