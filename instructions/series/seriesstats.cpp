// TABLE, STATISTICS, EXTREMUM and MVSTATS: summary statistics, moments and
// fractiles, extremes, and moving-window statistics of series.
#include "instructions/series/seriesstats.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "core/workspace/arrays.h"
#include "core/calendar/calendar.h"
#include "core/base/errors.h"
#include "core/program/instable.h"
#include "core/base/missing.h"
#include "core/program/options.h"
#include "core/base/output.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/workspace/ranges.h"
#include "core/report/report.h"
#include "core/report/reportrender.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "core/base/typecodes.h"
#include "instructions/series/seriessupport.h"
#include "instructions/series/seriestrans.h"
#include "numerics/stats/descstats.h"
#include "numerics/stats/movingstats.h"
#include "numerics/format/pictures.h"
#include "numerics/regression/rows.h"

using namespace seriesinstr;

namespace {

constexpr uint16_t kLeft = ReportFlagLeft;
constexpr uint16_t kRight = ReportFlagRight;

// Text, integer and real cells of one row.
void Text(ReportTable& t, int32_t row, int32_t column, const std::string& text, uint16_t flags = kLeft) {
  ReportSetText(t, row, column, flags, kReportNoSpan, text);
}
// A title over the row, running on to the last column.
void Title(ReportTable& t, int32_t row, const std::string& text, int32_t last_column) {
  ReportSetText(t, row, 0, kLeft | ReportFlagSpan, last_column, text);
}

// ---- TABLE -----------------------------------------------------------------------
OptionList g_table_options;
// Positions in g_table_options; the two must be changed together.
enum { kTabPri, kTabSmp, kTabWin, kTabMat, kTabTit, kTabPic };

// The defaults describe a series without usable values: n = 0 and missing statistics. Code reading
// a row tests n before it uses the rest.
struct TableRow {
  SeriesRecord* series;
  int32_t n = 0;
  double mean = MissingValue, sd = MissingValue, minimum = MissingValue, maximum = MissingValue;
};

// Summarises one series over the range of slot 1, as trimmed to that series' own data, so series
// of different lengths each use what they have.
TableRow SummariseSeries(SeriesRecord* s) {
  TableRow row{s};
  EntryRange range = SlotRange(1, s);
  TrimRangeToSeries(&range, s, 0);
  // An empty range returns the default row and raises no error, so one series without data does
  // not stop the whole table.
  if (RangeIsInvalid(&range) || range.last < range.first) return row;
  BuildMaskFromExpression(&range, CodeOption(kTabSmp));
  const EntryValues x = SeriesValues(s, range.first, range.last);
  double moments[2] = {0.0, 0.0};
  row.n = SeriesMoments(x, &range, 2, true, moments);
  if (row.n == 0) return row;
  row.mean = moments[0];
  // Turns the moment with divisor n into a sample standard deviation with divisor n - 1. For 1, 2,
  // 3 the moment is 2/3, times 3 / 2 is 1, and the root is 1. A single value gives 0 and so avoids
  // dividing by zero; a moment that is not at least 0 gives 0 as well and never reaches the root.
  row.sd = moments[1] >= 0.0 && row.n > 1 ? std::sqrt(moments[1] * row.n / (row.n - 1.0)) : 0.0;
  SeriesMinMax(x, &range, &row.minimum, &row.maximum);
  return row;
}

}  // namespace

// Sets up the six columns that RunTableSeries fills, in the same order. It stands outside the
// unnamed namespace, so other sources can build the same layout.
void DefineSeriesSummaryColumns(ReportTable& t) {
  ReportDefineColumn(t, 0, 16, 'N', "Series");
  ReportDefineColumn(t, 1, 7, '0', "Obs");
  ReportDefineColumn(t, 2, 13, '0', "Mean");
  ReportDefineColumn(t, 3, 13, '0', "Std Error");
  ReportDefineColumn(t, 4, 13, '0', "Minimum");
  ReportDefineColumn(t, 5, 13, '0', "Maximum");
}

// Summarises each series, then delivers the results in up to three ways: the MAT matrix, the
// reserved variables and the report. The range takes slots 1 and 2, so the list is in slot 3.
void RunTableSeries() {
  std::vector<SeriesRecord*> list = ListedSeries(3);
  // With no list given, the table covers all the real series.
  if (list.empty()) {
    int32_t count = 0;
    SeriesRecord** all = AllRealSeriesList(&count);
    list.assign(all, all + count);
  }
  std::vector<TableRow> rows;
  bool any = false;
  double lowest = MissingValue, highest = MissingValue;
  for (SeriesRecord* s : list) {
    rows.push_back(SummariseSeries(s));
    const TableRow& r = rows.back();
    if (r.n == 0) continue;
    // The first series with data sets both extremes without a comparison, because the starting
    // values are the missing code and not numbers to compare with.
    if (!any || r.minimum < lowest) lowest = r.minimum;
    if (!any || r.maximum > highest) highest = r.maximum;
    any = true;
  }
  if (OptionGiven(kTabMat) && OptionPointer(kTabMat)) {
    auto* matrix = static_cast<ArrayDescriptor*>(OptionPointer(kTabMat));
    const auto count = static_cast<int32_t>(rows.size());
    // Sized to one row for each series, including those without data, so that row i belongs to
    // series i of the list; such rows hold 0 and four missing values.
    auto* data = static_cast<double*>(DimensionArray(matrix, count, 5, nullptr));
    for (int32_t i = 0; i < count; ++i) {
      const TableRow& r = rows[static_cast<size_t>(i)];
      const double values[5] = {static_cast<double>(r.n), r.mean, r.sd, r.minimum, r.maximum};
      // The matrix is stored column by column: with 3 series, row 1 and column 2 (from 0) are at 1
      // + 2 * 3 = 7.
      for (int32_t j = 0; j < 5; ++j) data[i + int64_t(j) * count] = values[j];
    }
  }
  // Both are missing when none of the series had a valid value.
  SetReservedValue("%MAXIMUM", highest);
  SetReservedValue("%MINIMUM", lowest);

  const bool print = Switch(kTabPri);
  const std::string window = TextOption(kTabWin);
  // The matrix and the reserved variables are set by now, so leaving here skips just the report.
  if (!print && window.empty()) return;
  std::string format = PictureFormat(TextOption(kTabPic));
  // One format wide enough for the overall extremes serves all rows, which lines up the figures of
  // different series. A PIC option takes precedence.
  if (format.empty() && any) format = PickCommonNumberFormatV(13, {lowest, highest});
  ScopedReport report;
  ReportTable& t = report.table;
  DefineSeriesSummaryColumns(t);
  int32_t row = 0;
  for (const TableRow& r : rows) {
    Text(t, row, 0, SeriesGetName(r.series));
    ReportSetInteger(t, row, 1, kRight, r.n);
    // A series without data shows its name and a count of 0, with the other cells left blank.
    if (r.n > 0) {
      ReportSetReal(t, row, 2, kRight, r.mean);
      ReportSetReal(t, row, 3, kRight, r.sd);
      ReportSetReal(t, row, 4, kRight, r.minimum);
      ReportSetReal(t, row, 5, kRight, r.maximum);
    }
    ++row;
  }
  // No format exists when there is neither a PIC option nor any data; the columns then keep what
  // they have.
  if (!format.empty()) ReportSetBlockFormat(t, -1, kReportLastIndex, 2, 5, format);
  ReportFitColumnWidths(t, kReportAllColumns);
  const std::string title = TextOption(kTabTit);
  if (print && !title.empty() && window.empty()) OutputPrintf("%s\n", title);
  ShowInstructionReport(t, print, window);
}

// ---- STATISTICS --------------------------------------------------------------------
namespace {
OptionList g_statistics_options;
enum { kStaPri, kStaSmp, kStaMom, kStaFra, kStaWin };

struct FractileRow {
  double fraction;
  const char* label;
  const char* variable;
};
// Stored as low and high partners, because the report prints two to a row. The median has no
// partner and must stay last: RunStatistics takes %MEDIAN from the final element.
constexpr FractileRow kFractiles[] = {
    {0.0, "Minimum", "%MINIMUM"}, {1.0, "Maximum", "%MAXIMUM"}, {0.01, "01-%ile", "%FRACT01"},
    {0.99, "99-%ile", "%FRACT99"}, {0.05, "05-%ile", "%FRACT05"}, {0.95, "95-%ile", "%FRACT95"},
    {0.10, "10-%ile", "%FRACT10"}, {0.90, "90-%ile", "%FRACT90"}, {0.25, "25-%ile", "%FRACT25"},
    {0.75, "75-%ile", "%FRACT75"}, {0.5, "Median ", "%FRACT50"},
};
constexpr int32_t kFractileCount = sizeof kFractiles / sizeof kFractiles[0];
}  // namespace

// Counts the valid entries, then computes moments and fractiles as MOM and FRA ask. Each block
// sets its reserved variables before the report is considered, so they are available with printing
// switched off.
void RunStatistics() {
  SeriesRecord* s = SlotSeries(1);
  if (!s) RaiseError(1210);
  EntryRange range = SlotRange(2, s);
  TrimRangeToSeries(&range, s, 0);
  BuildMaskFromExpression(&range, CodeOption(kStaSmp));
  RangeRequireEntries(&range);
  // Counts every entry between the ends, masked ones included, so N - n covers entries left out by
  // SMPL as well as missing values. With 100 entries of which 90 are used, %NMISS is 10.
  const int32_t N = range.last - range.first + 1;
  const EntryValues x = SeriesValues(s, range.first, range.last);
  const bool moments_asked = Switch(kStaMom);
  double m[4] = {0.0, 0.0, 0.0, 0.0};
  // An order of 0 asks for no moments, yet the call is still needed for the count of valid values.
  const int32_t n = SeriesMoments(x, &range, moments_asked ? 4 : 0, true, m);
  // Entries in the range but no valid value: nothing to describe.
  if (n == 0) RaiseError(510);
  SetReservedValue("%NOBS", n);
  SetReservedValue("%NMISS", N - n);
  MomentStatistics stats;
  if (moments_asked) {
    stats = StatisticsFromMoments(n, m[0], m[1], m[2], m[3]);
    SetReservedValue("%MEAN", stats.mean);
    SetReservedValue("%VARIANCE", stats.variance);
    SetReservedValue("%CDSTAT", stats.t);
    SetReservedValue("%SIGNIF", stats.tSignif);
    // Set only when the statistic exists for this sample; otherwise the reserved variable keeps
    // its earlier value. Kurtosis and the Jarque-Bera results depend on one flag in the same way.
    if (stats.haveSkewness) SetReservedValue("%SKEWNESS", stats.skewness);
    if (stats.haveKurtosis) {
      SetReservedValue("%KURTOSIS", stats.kurtosis);
      SetReservedValue("%JBSTAT", stats.jarqueBera);
      SetReservedValue("%JBSIGNIF", stats.jarqueBeraSignif);
    }
  }
  const bool fractiles_asked = Switch(kStaFra);
  double fractiles[kFractileCount];
  if (fractiles_asked) {
    double fractions[kFractileCount];
    for (int32_t i = 0; i < kFractileCount; ++i) fractions[i] = kFractiles[i].fraction;
    SeriesFractiles(x, &range, fractions, kFractileCount, fractiles);
    for (int32_t i = 0; i < kFractileCount; ++i) SetReservedValue(kFractiles[i].variable, fractiles[i]);
    // The last element is the 0.5 fraction, so %MEDIAN repeats %FRACT50.
    SetReservedValue("%MEDIAN", fractiles[kFractileCount - 1]);
  }

  const bool print = Switch(kStaPri);
  const std::string window = TextOption(kStaWin);
  if (!print && window.empty()) return;
  ScopedReport report;
  ReportTable& t = report.table;
  int32_t row = 0;
  Title(t, row++, FormatToString("Statistics on Series %s", SeriesGetName(s)), 4);
  char dates[160];
  // The date line takes a row only when there is something to show; otherwise the next line moves
  // up.
  if (FormatRangeDates(&range, dates, sizeof dates)) Title(t, row++, dates, 4);
  Text(t, row, 0, "Observations");
  ReportSetInteger(t, row, 1, kRight, n);
  if (N - n != 0) {
    Text(t, row, 3, "Skipped/Missing");
    ReportSetInteger(t, row, 4, kRight, N - n);
  }
  ++row;
  if (moments_asked) {
    // Writes two label and value pairs on one row, in columns 0-1 and 3-4, leaving column 2 as the
    // gap between them. It captures row by reference and advances it, so the calls below must stay
    // in display order.
    auto pair = [&](const char* a, double x1, const char* b, double x2) {
      Text(t, row, 0, a);
      ReportSetReal(t, row, 1, kRight, x1);
      Text(t, row, 3, b);
      ReportSetReal(t, row, 4, kLeft, x2);
      ++row;
    };
    pair("Sample Mean", stats.mean, "Variance", stats.variance);
    pair("Standard Error", stats.sd, "of Sample Mean", stats.seMean);
    pair("t-Statistic (Mean=0)", stats.t, "Signif Level", stats.tSignif);
    if (stats.haveSkewness) pair("Skewness", stats.skewness, "Signif Level (Sk=0)", stats.skewnessSignif);
    if (stats.haveKurtosis) {
      pair("Kurtosis (excess)", stats.kurtosis, "Signif Level (Ku=0)", stats.kurtosisSignif);
      pair("Jarque-Bera", stats.jarqueBera, "Signif Level (JB=0)", stats.jarqueBeraSignif);
    }
    // Leaves a blank row between the moments and the fractiles; row must be stepped along with the
    // added row.
    ReportAddRows(t, 1);
    ++row;
  }
  if (fractiles_asked) {
    // Steps through the table by pairs: 11 fractiles make 6 rows, and the check on i + 1 leaves
    // the right half of the median's row empty.
    for (int32_t i = 0; i < kFractileCount; i += 2) {
      Text(t, row, 0, kFractiles[i].label);
      ReportSetReal(t, row, 1, kRight, fractiles[i]);
      if (i + 1 < kFractileCount) {
        Text(t, row, 3, kFractiles[i + 1].label);
        ReportSetReal(t, row, 4, kRight, fractiles[i + 1]);
      }
      ++row;
    }
  }
  ReportFitColumnWidths(t, kReportAllColumns);
  // Column 2 holds no cells, so fitting the widths to the contents gives it none worth seeing; it
  // is widened here to separate the two halves.
  ReportWidenColumns(t, 2, 2, 4);
  ShowInstructionReport(t, print, window);
}

// ---- EXTREMUM ----------------------------------------------------------------------
namespace {
OptionList g_extremum_options;
enum { kExtPri, kExtSmp };

// An undated calendar without panel structure has no label beyond the entry number, which the
// output prints anyway, so the text is empty.
std::string EntryLabel(int32_t entry) {
  const CalendarScheme& c = CurrentCalendar;
  if (!IsDatedScheme(c) && c.structure != kCalendarPanel) return {};
  return FormatDateLabel(entry, c, true);
}
}  // namespace

// Scans the used, valid entries once for both extremes and where they occur.
void RunExtremum() {
  SeriesRecord* s = SlotSeries(1);
  if (!s) RaiseError(403, "EXTREMUM", "series");
  EntryRange range = SlotRange(2, s);
  TrimRangeToSeries(&range, s, 0);
  BuildMaskFromExpression(&range, CodeOption(kExtSmp));
  RangeRequireEntries(&range);
  const EntryValues x = SeriesValues(s, range.first, range.last);
  bool any = false;
  double lowest = 0.0, highest = 0.0;
  int32_t low_entry = 0, high_entry = 0;
  // The counter is 64 bits wide, so stepping past the largest 32-bit entry cannot overflow and the
  // loop ends.
  for (int64_t t = range.first; t <= range.last; ++t) {
    if (!RangeUsesEntry(&range, t)) continue;
    const double v = ViewValueAt(x, t);
    if (!IsValidValue(v)) continue;
    // The strict comparisons keep the earliest entry on a tie: for 5, 9, 9 in entries 1 to 3 the
    // maximum is reported at entry 2. The first valid value sets both extremes, whatever the zeros
    // above.
    if (!any || v > highest) highest = v, high_entry = static_cast<int32_t>(t);
    if (!any || v < lowest) lowest = v, low_entry = static_cast<int32_t>(t);
    any = true;
  }
  // A range with entries may still hold no valid value, and there is then no entry to report.
  if (!any) RaiseError(510);
  SetReservedValue("%MAXENT", high_entry);
  SetReservedValue("%MAXIMUM", highest);
  SetReservedValue("%MINENT", low_entry);
  SetReservedValue("%MINIMUM", lowest);
  if (!Switch(kExtPri)) return;
  OutputPrintf("Extreme Values of Series %s\n", SeriesGetName(s));
  PrintRangeDates(&range);
  std::string picture;
  // Both values go into the choice of picture, so the two lines print with the same format.
  NumberFormatForValuesV(13, &picture, {highest, lowest});
  OutputPrintf("Minimum Value is %Y at %s  Entry %ld\n", picture.c_str(), lowest, EntryLabel(low_entry), low_entry);
  OutputPrintf("Maximum Value is %Y at %s  Entry %ld\n\n", picture.c_str(), highest, EntryLabel(high_entry),
               high_entry);
}

// ---- MVSTATS -----------------------------------------------------------------------
namespace {
OptionList g_mvstats_options;
// Positions in g_mvstats_options. The option builder must list them in this order.
enum { kMvsSpa, kMvsCen, kMvsExt, kMvsMea, kMvsVar, kMvsMin, kMvsMax, kMvsMed, kMvsIqr, kMvsFra, kMvsRes };
// Zero stands for EXT not given; the others count from 1 in the order of its strings.
enum { kExtendNone = 0, kExtendZeros = 1, kExtendRepeat = 2, kExtendShort = 3 };

// The fractions of FRA: one number or the elements of an array.
std::vector<double> FractionsOption() {
  std::vector<double> out;
  if (!OptionGiven(kMvsFra)) return out;
  const OptionValue& o = Option(kMvsFra);
  // Strips everything but the type bits before the comparison with the scalar types.
  const TypeCode type = static_cast<TypeCode>(o.type) & kTypeMask;
  if (type == kTypeReal) {
    out.push_back(OptionReal(kMvsFra, MissingValue));
  } else if (type == kTypeInteger) {
    out.push_back(static_cast<double>(OptionInt(kMvsFra)));
  } else if (const auto* array = static_cast<const ArrayDescriptor*>(OptionPointer(kMvsFra));
             array && TypeBase(array->elementType) == kTypeReal && TypeAggregate(array->elementType) == kAggScalar) {
    int32_t rows = 0, columns = 0;
    ArrayGetData(array, &rows, &columns);
    // An array reporting no columns is still read as one column, and a matrix is read column by
    // column. Elements without storage are skipped.
    for (int32_t j = 1; j <= std::max(columns, 1); ++j)
      for (int32_t i = 1; i <= rows; ++i)
        if (const void* p = GetArrayElement(array, i, j)) out.push_back(*static_cast<const double*>(p));
  } else {
    RaiseError(403, "MVSTATS(FRACTILES)", "REAL or VECTOR[REAL]");
  }
  return out;
}

// An output series of MVSTATS: without a mask the values go straight into
// its storage (every entry of the range is written), else through a
// temporary that is stored for the used entries only.
struct MovingOutput {
  SeriesRecord* series = nullptr;
  EntryValues values;  // indexed by the input entry
  // True when values is a view of the series' own storage, so that there is nothing left to copy
  // at the end.
  bool direct = false;
};

// Gives the moving routines somewhere to write. A null series returns a default view, whose base
// is passed on as the target of an output not asked for. Each call needs a matching
// FinishMovingOutput after the computation, or masked results never reach the series.
MovingOutput PrepareMovingOutput(SeriesRecord* series, const EntryRange& range, int32_t shift) {
  MovingOutput out;
  out.series = series;
  if (!series) return out;
  if (range.mask) {
    out.values = TempValues(range.first, range.last);
    return out;
  }
  const int64_t first = int64_t(range.first) + shift;
  const EntryValues storage = PrepareSeriesWrite(series, first, int64_t(range.last) + shift).As<double>();
  // Relabels storage that begins at first + shift with the input's entry numbers. For a range of
  // 10..20 and a shift of 5, index 10 of the view is entry 15 of the series.
  out.values = EntryValues{storage.At(first), range.first, range.last};
  out.direct = true;
  return out;
}

// Applies the shift and the mask while copying the temporary. Outputs written directly, and those
// without a series, need no work here.
void FinishMovingOutput(const MovingOutput& out, const EntryRange& range, int32_t shift) {
  if (out.series && !out.direct) StoreSeriesValues(out.series, range, shift, out.values);
}
}  // namespace

void RunMovingStatistics() {
  SeriesRecord* s = SlotSeries(1);
  if (!s) RaiseError(403, "MVSTATS", "series");
  const int32_t span = IntegerOption(kMvsSpa, 5);
  if (span < 1) RaiseError(1505, "SPAN", double(span), ">=1");
  const bool centred = Switch(kMvsCen);
  // A span of 5 takes t - 4 to t, or t - 2 to t + 2 when centred. An even centred span is widened
  // by one to stay symmetric: 4 gives 2 + 1 + 2 = 5 entries.
  const int32_t before = centred ? span / 2 : span - 1;  // window entries before t
  const int32_t after = centred ? span / 2 : 0;          // and after it
  const int32_t len = before + after + 1;
  const int extend = OptionGiven(kMvsExt) ? OptionInt(kMvsExt) : kExtendNone;
  EntryRange range = SlotRange(2, s);
  // Without EXT each window must lie inside the data, so the range gives up entries for both sides
  // of the window: data in 1..100 with a trailing span of 5 leave 5..100. With EXT the range may
  // reach the data's ends, and the overhang is filled in below.
  if (extend == kExtendNone) {
    TrimRangeToSeries(&range, s, before);
    TrimRangeToSeries(&range, s, -after);
  } else {
    TrimRangeToSeries(&range, s, 0);
  }
  BuildMaskFromSeries(&range, nullptr);
  RangeRequireEntries(&range);
  const int64_t N = int64_t(range.last) - range.first + 1;
  // Distance from an input entry to its output entry, measured from the trimmed start: if the
  // range begins at 5 and the output at 1, the shift is -4. Trimming must therefore come first.
  const int32_t shift = SlotGiven(5) ? static_cast<int32_t>(int64_t(SlotInteger(5, 0)) - range.first) : 0;

  // Every output, in the order they are stored.
  const std::vector<double> fractions = FractionsOption();
  // One output for each fraction, null until a series is found for it.
  std::vector<SeriesRecord*> fractile_series(fractions.size(), nullptr);
  if (OptionGiven(kMvsRes) && OptionPointer(kMvsRes)) {
    auto* array = static_cast<ArrayDescriptor*>(OptionPointer(kMvsRes));
    // RES is sized to one series for each fraction, and element f + 1 takes fraction f. Without
    // RES a single series, slot 4, is available, and it gets the first fraction.
    DimensionArray(array, static_cast<int32_t>(fractions.size()), 1, nullptr);
    for (size_t f = 0; f < fractions.size(); ++f)
      fractile_series[f] = static_cast<SeriesRecord*>(GetVectorElement(array, static_cast<int32_t>(f) + 1));
  } else if (!fractions.empty()) {
    fractile_series[0] = SlotSeries(4);
  }
  SeriesRecord* const moment_series[] = {SeriesOption(kMvsMea), SeriesOption(kMvsVar)};
  SeriesRecord* const order_series[] = {SeriesOption(kMvsMin), SeriesOption(kMvsMax), SeriesOption(kMvsMed),
                                        SeriesOption(kMvsIqr)};
  // The two moment series must come first, because the loop below tells the groups apart by k < 2.
  std::vector<SeriesRecord*> all(std::begin(moment_series), std::end(moment_series));
  all.insert(all.end(), std::begin(order_series), std::end(order_series));
  all.insert(all.end(), fractile_series.begin(), fractile_series.end());
  bool in_place = false, moments_asked = false, order_asked = false;
  for (size_t k = 0; k < all.size(); ++k) {
    // Notes whether an output is the input series itself. Writing its results directly would then
    // change values that later windows still have to read.
    in_place = in_place || all[k] == s;
    (k < 2 ? moments_asked : order_asked) |= all[k] != nullptr;
  }
  if (!moments_asked && !order_asked) return;

  // The windows run from the first window's first entry to the last window's
  // last entry: over the series' own storage when nothing changes its values
  // and no output overwrites them, else over a work copy.
  const int64_t work_first = int64_t(range.first) - before;
  // N windows of len entries span N + len - 1 values: a range of 5..100 with 4 entries before
  // gives 96 + 4 = 100, that is entries 1..100.
  const int64_t work_count = N + before + after;
  // Windows wider than any series can hold (a huge span with EXTEND).
  if (work_count > INT32_MAX) RaiseOutOfMemory(work_count * int64_t(sizeof(double)));
  const double* work = nullptr;
  // A mask also rules out the direct read, since the values it excludes must appear as missing. A
  // null result from StorageRun leads to the copy below too.
  if (!in_place && !range.mask && extend == kExtendNone)
    work = StorageRun(s, work_first, work_first + work_count - 1);
  if (!work) {
    // With EXT the run can begin before entry 1 or end past the largest entry, so the limits are
    // clamped to what an entry number can be.
    const EntryValues own = SeriesValues(s, static_cast<int32_t>(std::max<int64_t>(work_first, 1)),
                                         static_cast<int32_t>(std::min<int64_t>(work_first + work_count - 1, INT32_MAX)));
    const EntryValues copy = TempValues(0, static_cast<int32_t>(work_count - 1));
    // The copy is indexed from 0, with t the matching entry. Inside the range, masked entries stay
    // missing; outside it the EXT choice decides.
    for (int64_t p = 0; p < work_count; ++p) {
      const int64_t t = work_first + p;
      double v = MissingValue;
      if (t >= range.first && t <= range.last) {
        if (RangeUsesEntry(&range, t)) v = ViewValueAt(own, t);
      } else if (extend == kExtendZeros) {
        v = 0.0;
      } else if (extend == kExtendRepeat) {
        // Repeats the value at the nearer end of the range: with a range starting at 1, entries 0,
        // -1 and so on take the value of entry 1.
        v = ViewValueAt(own, t < range.first ? range.first : range.last);
      } else if (extend == kExtendNone) {
        // These entries lie outside the range of results but inside the windows, so their actual
        // values are used. The remaining choice, kExtendShort, has no branch: its overhang stays
        // missing, leaving fewer values in the windows at the ends.
        v = ViewValueAt(own, t);
      }
      copy[p] = v;
    }
    work = copy.base;
  }

  if (moments_asked) {
    // Both outputs are prepared even if one was not asked for; the null series then needs no
    // special case in the call or in the finishing step.
    const MovingOutput mean = PrepareMovingOutput(moment_series[0], range, shift);
    const MovingOutput variance = PrepareMovingOutput(moment_series[1], range, shift);
    MovingMeanVariance(work, work_count, len, mean.values.base, variance.values.base);
    FinishMovingOutput(mean, range, shift);
    FinishMovingOutput(variance, range, shift);
  }
  if (!order_asked) return;
  MovingOutput order[4];
  MovingOrderOutputs outputs;
  // Must follow the order of order_series (minimum, maximum, median, interquartile range), since
  // the loop pairs the two by position.
  double** targets[] = {&outputs.minimum, &outputs.maximum, &outputs.median, &outputs.iqr};
  for (int k = 0; k < 4; ++k) {
    order[k] = PrepareMovingOutput(order_series[k], range, shift);
    *targets[k] = order[k].values.base;
  }
  // Two vectors in step: one keeps the outputs for the finishing step, the other holds the bare
  // pointers the routine takes.
  std::vector<MovingOutput> fractile(fractions.size());
  std::vector<double*> fractile_targets(fractions.size(), nullptr);
  for (size_t f = 0; f < fractions.size(); ++f) {
    fractile[f] = PrepareMovingOutput(fractile_series[f], range, shift);
    fractile_targets[f] = fractile[f].values.base;
  }
  // outputs borrows these arrays, so fractions and fractile_targets must stay alive and unresized
  // until the call has returned.
  outputs.fractions = fractions.data();
  outputs.fractionCount = static_cast<int32_t>(fractions.size());
  outputs.fractiles = fractile_targets.data();
  // One call produces all the order statistics from the same windows; the masked results are
  // stored after it.
  MovingOrderStatistics(work, work_count, len, outputs);
  for (const MovingOutput& o : order) FinishMovingOutput(o, range, shift);
  for (const MovingOutput& o : fractile) FinishMovingOutput(o, range, shift);
}

// ---- Templates and registration ----------------------------------------------------
namespace {
constexpr ParamTemplateWord kSeries = TemplateWord(kParamSeries, kRealSeriesType);
constexpr ParamTemplateWord kRange = TemplateWord(kParamRange, 0);
constexpr ParamTemplateWord kEntry = TemplateWord(kParamValue, kTypeEntryValue);
// The range fills slots 1 and 2, which puts the list in slot 3 where RunTableSeries looks for it.
constexpr ParamTemplateWord kTableTemplate[] = {kRange, TemplateWord(kParamList, 0),
                                                TemplateWord(kParamValue, kRealSeriesType), 0};
constexpr ParamTemplateWord kOneSeriesTemplate[] = {kSeries, kRange, 0};
// After the series and the two range slots come the fractile series in slot 4 and the first output
// entry in slot 5.
constexpr ParamTemplateWord kMvstatsTemplate[] = {kSeries, kRange, kSeries, kEntry, 0};
}  // namespace

// Builds the lists of all four instructions in one go and is registered with each of them. Whole
// lists are assigned, so a repeated call leaves the same contents. The order within each list must
// match its enum, because the Run functions look options up by position.
static void BuildSeriesStatisticsOptions() {
  const int32_t integer = TemplateWord(kParamValue, kTypeInteger);
  const int32_t text = TemplateWord(kParamValue, kTypeString);
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  const int32_t set_series = TemplateWord(kParamSetVariable, kRealSeriesType);
  g_table_options = {OptSwitch("PRI", 1),
                     OptTyped("SMP", per_entry),
                     OptTyped("WIN", text),
                     OptTyped("MAT", TemplateWord(kParamSetVariable, TypeCompose(kTypeReal, kAggRectangular))),
                     OptTyped("TIT", text),
                     OptTyped("PIC", text)};
  g_statistics_options = {OptSwitch("PRI", 1), OptTyped("SMP", per_entry), OptSwitch("MOM", 1), OptSwitch("FRA"),
                          OptTyped("WIN", text)};
  g_extremum_options = {OptSwitch("PRI", 1), OptTyped("SMP", per_entry)};
  // The default span of 5 is the same as the fallback RunMovingStatistics passes when it reads the
  // option; keep them equal.
  g_mvstats_options = {OptTyped("SPA", integer, 5),
                       OptSwitch("CEN"),
                       OptChoice("EXT", {"ZER", "REP", "SHO"}),
                       OptTyped("MEA", set_series),
                       OptTyped("VAR", set_series),
                       OptTyped("MIN", set_series),
                       OptTyped("MAX", set_series),
                       OptTyped("MED", set_series),
                       OptTyped("IQR", set_series),
                       OptTyped("FRA", TemplateWord(kParamValue, kTypeAny)),
                       OptTyped("RES", TemplateWord(kParamSetVariable, TypeCompose(kRealSeriesType, kAggVector)))};
}

// Ties each instruction code to its template, option list and builder. All four share one
// dispatcher, and STATISTICS and EXTREMUM also share a template, since both take a series and a
// range.
void RegisterSeriesStatisticsInstructions() {
  RegisterInstruction(ins::TAB, kTableTemplate, &g_table_options, RunSeriesInstruction, BuildSeriesStatisticsOptions);
  RegisterInstruction(ins::STA, kOneSeriesTemplate, &g_statistics_options, RunSeriesInstruction, BuildSeriesStatisticsOptions);
  RegisterInstruction(ins::EXT, kOneSeriesTemplate, &g_extremum_options, RunSeriesInstruction, BuildSeriesStatisticsOptions);
  RegisterInstruction(ins::MVS, kMvstatsTemplate, &g_mvstats_options, RunSeriesInstruction, BuildSeriesStatisticsOptions);
}
