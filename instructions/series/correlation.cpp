// Instruction group 8 (series statistics on correlations, filters and
// densities): the dispatcher, CORRELATE and CROSS.
#include "instructions/series/correlation.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/program/instable.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/program/options.h"
#include "core/base/output.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/base/pump.h"
#include "core/workspace/ranges.h"
#include "core/report/report.h"
#include "core/report/reportrender.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "core/base/typecodes.h"
#include "instructions/series/filters.h"
#include "instructions/series/resample.h"
#include "instructions/series/seriessupport.h"
#include "instructions/shared/eqfilter.h"
#include "numerics/stats/autocorr.h"
#include "numerics/format/pictures.h"
#include "numerics/regression/rows.h"

using namespace seriesinstr;

namespace {

// Options shared by both instructions sit at the same places in their lists.
enum {
  // The values are positions in the option lists, so their order must match
  // BuildCorrelationOptions: PRI is 0, ORG is 10, and the options of CORRELATE alone follow from
  // 11. Inserting an option in one place without the other makes every later lookup read its
  // neighbour.
  kOptPri, kOptWin, kOptTit, kOptRes, kOptCov, kOptCen, kOptQst, kOptSpa, kOptDfc, kOptPic, kOptOrg,
  kCorNum, kCorPar, kCorInv, kCorStd, kCorMet,
};
// These continue after the shared options too, so kCroFro equals kCorNum (11); which option a
// position means depends on the list of the running instruction.
enum { kCroFro = kOptOrg + 1, kCroTo };
// Choice options count from 1 in the order of their word lists.
enum { kMethodYule = 1, kMethodBurg = 2 };
enum { kLayoutRows = 1, kLayoutColumns = 2 };

OptionList g_correlate_options;
OptionList g_cross_options;

// A count of zero or less still gives one zeroed cell, so the pointer can be indexed at 0.
double* TempDoubles(int64_t count) {
  auto* p = static_cast<double*>(MemAllocTemp(count > 0 ? count : 1, sizeof(double)));
  std::fill(p, p + (count > 0 ? count : 1), 0.0);
  return p;
}

// The report under construction: rows 0 and 1 are kept for the title and the
// dates, which span the finished table.
struct CorrelationReport {
  ScopedReport report;
  // An alias of report.table, so the methods here and the Q loops of the instructions fill one
  // table.
  ReportTable& t = report.table;
  bool byColumn = false;
  // The next free row; each method that adds rows leaves it just below what it wrote.
  int32_t row = 1;
  // The row where the value blocks begin. It is the common header row in the column layout and the
  // upper limit for FormatBlocks.
  int32_t blockFirstRow = 0;
  bool dated = false;
  char dates[160] = {};

  // Without dates the blocks move up to row 1. An ORG option decides the layout; when it is not
  // given, a named window selects columns and plain output selects rows.
  CorrelationReport(const EntryRange& range) {
    dated = FormatRangeDates(&range, dates, sizeof dates);
    row = dated ? 2 : 1;
    blockFirstRow = row;
    byColumn = OptionGiven(kOptOrg) ? OptionInt(kOptOrg) == kLayoutColumns : !TextOption(kOptWin).empty();
  }

  // One block of lag values first..last (values[k - first]). By columns the
  // blocks share rows: a header, then a row per lag; by rows a spanning label,
  // then per ten lags a row of lag numbers over a row of values.
  void PutBlock(const double* values, int32_t first, int32_t last, int32_t column, const char* short_label,
                const std::string& long_label) {
    // With blockFirstRow 2 and lags 1 to 3, the header is on row 2, the values are on rows 3 to 5
    // and row becomes 6. The lag numbers are written with column 1, so the first block must use
    // that column and later blocks must cover the same lags.
    if (byColumn) {
      int32_t r = blockFirstRow;
      if (column == 1) ReportSetText(t, r, 0, ReportFlagRight, kReportNoSpan, "Lag");
      ReportSetText(t, r, column, ReportFlagRight, kReportNoSpan, short_label);
      for (int32_t k = first; k <= last; ++k) {
        ++r;
        if (column == 1) ReportSetInteger(t, r, 0, ReportFlagRight, k);
        ReportSetReal(t, r, column, ReportFlagRight, values[k - first]);
      }
      // The maximum keeps row below the longest block, so that what follows cannot overwrite a
      // value.
      row = std::max(row, r + 1);
      return;
    }
    ReportSetText(t, row, 0, ReportFlagLeft | ReportFlagSpan, 9, long_label);
    ++row;
    // Lags 0 to 12 take two pairs of rows: 0 to 9 in the first, then 10 to 12 in columns 0 to 2 of
    // the second.
    for (int32_t k0 = first; k0 <= last; k0 += 10) {
      for (int32_t k = k0; k <= last && k < k0 + 10; ++k) {
        ReportSetInteger(t, row, k - k0, ReportFlagRight, k);
        ReportSetReal(t, row + 1, k - k0, ReportFlagRight, values[k - first]);
      }
      row += 2;
    }
  }

  // The value cells take the picture, or one format for the shown values.
  void FormatBlocks(const double* shown, int32_t count) {
    // Call this after the last block and before QHeader: the format covers the rows from
    // blockFirstRow to row - 1, and the Q rows carry formats of their own.
    std::string format = PictureFormat(TextOption(kOptPic));
    if (format.empty()) format = PickCommonNumberFormat(shown, nullptr, true, count, 8);
    ReportSetBlockFormat(t, blockFirstRow, row - 1, -1, kReportLastIndex, format);
  }

  // Leaves row on the first line of statistics. The caller writes the label in column 0 of that
  // row and then calls QValues, which moves on to the next row.
  void QHeader(const char* lag_label) {
    ReportSetText(t, row++, 0, ReportFlagLeft | ReportFlagSpan, 2, "Ljung-Box Q-Statistics");
    ReportSetText(t, row, 0, ReportFlagRight, kReportNoSpan, lag_label);
    ReportSetText(t, row, 1, ReportFlagRight, kReportNoSpan, "Statistic");
    ReportSetText(t, row, 2, ReportFlagRight, kReportNoSpan, "Signif Lvl");
    ++row;
  }
  void QValues(double q, double signif) {
    ReportSetReal(t, row, 1, ReportFlagRight, q);
    ReportSetCellFormat(t, row, 1, "%10.3lg");
    ReportSetReal(t, row, 2, ReportFlagRight, signif);
    ReportSetCellFormat(t, row, 2, "%8.6lf");
    ++row;
  }

  // Must come last, because the title's span is taken from the column count the blocks have
  // produced and the widths are fitted to the filled cells.
  void Finish(const std::string& title) {
    const int32_t last_column = std::max(t.columns - 1, 0);
    ReportSetText(t, 0, 0, ReportFlagCentre | ReportFlagSpan, last_column, title);
    if (dated) ReportSetText(t, 1, 0, ReportFlagCentre | ReportFlagSpan, last_column, dates);
    ReportFitColumnWidths(t, kReportAllColumns);
    ShowInstructionReport(t, Switch(kOptPri), TextOption(kOptWin));
  }
};

// The statistic and its significance are each stored under two names, which must stay equal.
void PublishQ(double q, double signif, int32_t df) {
  SetReservedValue("%QSTAT", q);
  SetReservedValue("%CDSTAT", q);
  SetReservedValue("%QSIGNIF", signif);
  SetReservedValue("%SIGNIF", signif);
  SetReservedValue("%NDFQ", df);
}

// The output series of the values: the RES option, else the result
// parameter, else none.
SeriesRecord* ResultSeries(int slot) { return SeriesOption(kOptRes) ? SeriesOption(kOptRes) : SlotSeries(slot); }

// ---- CORRELATE -------------------------------------------------------------------
void CorrelateInstruction() {
  SeriesRecord* s = SlotSeries(1);
  if (!s) RaiseError(403, "CORRELATE", "series");
  // The range defaults from the series, is cut to its data, and is masked before the check for
  // usable entries, so an empty sample stops here.
  EntryRange range = SlotRange(2, s);
  TrimRangeToSeries(&range, s, 0);
  BuildMaskFromSeries(&range, nullptr);
  RangeRequireEntries(&range);
  const int64_t N = int64_t(range.last) - range.first + 1;
  const int32_t asked = SizeFromOption(kCorNum, "NUMBER");
  // N counts masked entries as well. The highest lag is at most N - 1: with 50 entries, a request
  // for 80 lags gives 49.
  const int32_t L = asked > 0 ? static_cast<int32_t>(std::min<int64_t>(asked, N - 1)) : DefaultLagCount(N);
  const bool covariance = Switch(kOptCov);
  const bool demean = Switch(kOptCen);
  SeriesRecord* partial_series = SeriesOption(kCorPar);
  SeriesRecord* inverse_series = SeriesOption(kCorInv);
  SeriesRecord* se_series = SeriesOption(kCorStd);
  // Lags 0 to L need L + 1 cells. The partial and inverse arrays exist only when a series is named
  // for them; the null pointers later also suppress their report blocks.
  double* acf = TempDoubles(L + 1);
  double* pacf = partial_series ? TempDoubles(L + 1) : nullptr;
  double* iacf = inverse_series ? TempDoubles(L + 1) : nullptr;
  const EntryValues x = SeriesValues(s, range.first, range.last);
  int32_t n = 0;
  int result = 0;
  if (OptionInt(kCorMet) == kMethodYule) {
    result = ComputeAutocorrelations(x, &range, L, demean, acf, pacf, iacf, covariance, &n);
    if (n == 0) RaiseError(510);
  } else {
    // Burg's method first screens the mean and variance, so a sample with no valid entry raises
    // 510 and an unusable variance raises 1407 before any recursion starts.
    double moments[2] = {0.0, 0.0};
    n = SeriesMoments(x, &range, 2, demean, moments);
    if (n == 0) RaiseError(510);
    if (BurgVarianceUnusable(moments[0], moments[1])) RaiseError(1407);
    result = BurgAutocorrelations(x, &range, L, demean, acf, pacf, iacf, covariance, &n);
  }
  if (result == 0) RaiseError(1407);
  // Lag 0 of a correlation is set to exactly 1, which also makes the division below leave the
  // other lags unchanged.
  if (!covariance) acf[0] = 1.0;
  SetReservedValue("%NOBS", n);
  // Bartlett's errors and the Q statistics work on correlations.
  double* r = TempDoubles(L + 1);
  // With covariances, acf[0] is the variance: values 4 and 2 become 1 and 0.5.
  for (int32_t k = 0; k <= L; ++k) r[k] = acf[k] / acf[0];
  double* se = se_series ? TempDoubles(L + 1) : nullptr;
  if (se) BartlettStandardErrors(r, L, n, se);
  // Lag k is stored at entry k + 1, because entries count from 1 and lags from 0. This happens
  // before the early return, so the series are filled even when nothing is printed.
  StoreFromEntryOne(ResultSeries(4), acf, L + 1);
  StoreFromEntryOne(partial_series, pacf, L + 1);
  StoreFromEntryOne(inverse_series, iacf, L + 1);
  StoreFromEntryOne(se_series, se, L + 1);

  const bool print = Switch(kOptPri);
  const std::string window = TextOption(kOptWin);
  // A request for Q statistics alone still goes on: the report is then built but not shown, and
  // the statistics reach the reserved variables.
  if (!print && window.empty() && !Switch(kOptQst)) return;
  CorrelationReport report(range);
  const std::string long_label = covariance ? "Autocovariances" : "Autocorrelations";
  // Lag 0 is shown for covariances, where it is the variance, and left out for correlations, where
  // it is 1 by definition.
  const int32_t first = covariance ? 0 : 1;
  int32_t column = 1;
  report.PutBlock(acf + first, first, L, column++, "ACF", long_label);
  if (pacf) report.PutBlock(pacf + first, first, L, column++, "PACF", "Partial " + long_label);
  if (iacf) report.PutBlock(iacf + first, first, L, column++, "IACF", "Inverse " + long_label);
  // Standard errors appear in the report only in the column layout; their series is stored in
  // either case.
  if (se && report.byColumn) report.PutBlock(se + first, first, L, column++, "StdErrs", "");
  // The format is picked from the ACF values and then applied to all the blocks.
  report.FormatBlocks(acf + first, L - first + 1);
  if (Switch(kOptQst)) {
    const int32_t fitted = IntegerOption(kOptDfc, 0);
    // Without SPAN there is a single test over all L lags. A span above L gives no Q table and
    // publishes nothing.
    const int32_t step = SizeFromOption(kOptSpa, "SPAN") > 0 ? OptionInt(kOptSpa) : L;
    if (step > 0 && step <= L) {
      report.QHeader("Lags");
      double q = 0.0, signif = 0.0;
      int32_t last_m = step;
      // With L = 24 and a span of 10 there are tests at 10 and 20, and the one at 20 is published.
      // The 64-bit counter keeps the last addition from overflowing when L is near the integer
      // limit.
      for (int64_t m = step; m <= L; m += step) {
        PumpMessagesPeriodically(0);
        last_m = static_cast<int32_t>(m);
        // r + 1 skips lag 0, since the first value passed must belong to lag 1.
        q = LjungBoxQ(r + 1, 1, last_m, n, fitted, &signif);
        ReportSetInteger(report.t, report.row, 0, ReportFlagRight, last_m);
        report.QValues(q, signif);
      }
      PublishQ(q, signif, last_m - fitted);
    }
  }
  if (!print && window.empty()) return;
  const std::string title = TextOption(kOptTit);
  report.Finish(title.empty() ? FormatToString("Correlations of Series %s", SeriesGetName(s)) : title);
}

// ---- CROSS -----------------------------------------------------------------------
void CrossCorrelateInstruction() {
  SeriesRecord* xs = SlotSeries(1);
  SeriesRecord* ys = SlotSeries(2);
  if (!xs || !ys) RaiseError(403, "CROSS", "series");
  EntryRange range = SlotRange(3, xs);
  // Both trims are needed: the range must lie where the two series both have data.
  TrimRangeToSeries(&range, xs, 0);
  TrimRangeToSeries(&range, ys, 0);
  BuildMaskFromSeries(&range, nullptr);
  RangeRequireEntries(&range);
  const int64_t N = int64_t(range.last) - range.first + 1;
  const int32_t D = DefaultLagCount(N);
  // A positional lag takes precedence over the option, and the default span is symmetric around 0.
  // Limits given in reverse order are exchanged, so count below is at least 1.
  int32_t first = SlotGiven(5) ? SlotInteger(5, 0) : IntegerOption(kCroFro, -D);
  int32_t last = SlotGiven(6) ? SlotInteger(6, 0) : IntegerOption(kCroTo, D);
  if (last < first) std::swap(first, last);
  const int64_t count = int64_t(last) - first + 1;
  // The values go to entries 1..count of the result series.
  if (count > INT32_MAX) RaiseError(514, "CROSS", 1);
  const bool covariance = Switch(kOptCov);
  double* c = TempDoubles(count);
  int32_t n = 0;
  const EntryValues x = SeriesValues(xs, range.first, range.last);
  const EntryValues y = SeriesValues(ys, range.first, range.last);
  // Zero and negative results are different failures: no usable pairs, and a variance that cannot
  // be used.
  const int result = CrossCorrelations(x, y, &range, first, last, Switch(kOptCen), covariance, c, &n);
  if (result == 0) RaiseError(510);
  if (result < 0) RaiseError(1407);
  SetReservedValue("%NOBS", n);
  // The lowest lag goes to entry 1: from lag -4, lag 0 lands at entry 5.
  StoreFromEntryOne(ResultSeries(7), c, static_cast<int32_t>(count));

  const bool print = Switch(kOptPri);
  const std::string window = TextOption(kOptWin);
  if (!print && window.empty() && !Switch(kOptQst)) return;
  CorrelationReport report(range);
  const char* long_label = covariance ? "Covariances" : "Correlations";
  report.PutBlock(c, first, last, 1, "Cross ACF", long_label);
  report.FormatBlocks(c, static_cast<int32_t>(count));
  if (Switch(kOptQst)) {
    const int32_t fitted = IntegerOption(kOptDfc, 0);
    // The distance from 0 to the farther end, at least 1 so that the step is never zero: lags -8
    // to 4 give 8.
    const int64_t M = std::max<int64_t>({last, -int64_t(first), 1});
    const int64_t step = SizeFromOption(kOptSpa, "SPAN") > 0 ? OptionInt(kOptSpa) : M;
    report.QHeader("Lag Range");
    double q = 0.0, signif = 0.0;
    int32_t df = 0;
    // The offset a - first finds lag a in the array. q and signif are captured by reference, so
    // after the loop they hold the values of the last row written.
    auto row = [&](int32_t a, int32_t b) {
      q = LjungBoxQ(c + (a - first), a, b, n, fitted, &signif);
      ReportSetText(report.t, report.row, 0, ReportFlagRight, kReportNoSpan, FormatToString("%ld to %ld", a, b));
      report.QValues(q, signif);
    };
    for (int64_t m = step; m <= M; m += step) {
      PumpMessagesPeriodically(0);
      // The window -m to m is clipped to the computed lags. With lags -8 to 4 and a step of 4, the
      // second pass tests 1 to 4, -8 to -1 and -8 to 4.
      const auto a = static_cast<int32_t>(std::max<int64_t>(first, -m));
      const auto b = static_cast<int32_t>(std::min<int64_t>(last, m));
      if (a <= 0 && 0 < b) row(1, b);
      if (a < 0 && 0 <= b) row(a, -1);
      // The full window is written last, so that the published statistic matches the df below, for
      // example 13 less the fitted parameters for -8 to 4.
      row(a, b);
      df = static_cast<int32_t>(int64_t(b) - a - fitted + 1);
    }
    PublishQ(q, signif, df);
  }
  if (!print && window.empty()) return;
  const std::string title = TextOption(kOptTit);
  report.Finish(title.empty() ? FormatToString("Cross %s of Series %s and %s", long_label, SeriesGetName(xs),
                                               SeriesGetName(ys))
                              : title);
}

constexpr ParamTemplateWord kSeries = TemplateWord(kParamSeries, kRealSeriesType);
constexpr ParamTemplateWord kRange = TemplateWord(kParamRange, 0);
constexpr ParamTemplateWord kInteger = TemplateWord(kParamValue, kTypeInteger);
// A range fills two slots, which is why the result series is slot 4 here, and why CROSS has its
// lags in slots 5 and 6 and its result in slot 7.
constexpr ParamTemplateWord kCorrelateTemplate[] = {kSeries, kRange, kSeries, 0};
constexpr ParamTemplateWord kCrossTemplate[] = {kSeries, kSeries, kRange, kInteger, kInteger, kSeries, 0};

}  // namespace

// Every instruction of the group is registered with this one function, so a new one needs a case
// here as well as a registration; an unknown code does nothing.
void RunSeriesStatisticsInstruction() {
  switch (CurrentInstructionCode) {
    case ins::COR: CorrelateInstruction(); break;
    case ins::CRO: CrossCorrelateInstruction(); break;
    case ins::DIF: RunDifference(); break;
    case ins::FIL: RunFilter(); break;
    case ins::FMA: RunFilterMatrix(); break;
    case ins::BOO: RunBootstrap(); break;
    case ins::SEE: RunSeed(); break;
    case ins::DEN: RunDensity(); break;
    case ins::NPR: RunNonparametricRegression(); break;
    default: break;
  }
}

// Either instruction's registration may call this, and each call assigns both lists afresh, so
// repeating it adds no duplicates.
static void BuildCorrelationOptions() {
  const int32_t integer = TemplateWord(kParamValue, kTypeInteger);
  const int32_t text = TemplateWord(kParamValue, kTypeString);
  const int32_t set_series = TemplateWord(kParamSetVariable, kRealSeriesType);
  const OptionList shared = {OptSwitch("PRI", 1),        OptTyped("WIN", text),          OptTyped("TIT", text),
                             OptTyped("RES", set_series), OptSwitch("COV"),               OptSwitch("CEN", 1),
                             OptSwitch("QST"),            OptTyped("SPA", integer),       OptTyped("DFC", integer),
                             OptTyped("PIC", text),       OptChoice("ORG", {"ROW", "COL"})};
  // Both lists start from the same copy, which is what lets the kOpt positions serve either
  // instruction.
  g_correlate_options = shared;
  g_correlate_options.insert(g_correlate_options.end(),
                             {OptTyped("NUM", integer), OptTyped("PAR", set_series), OptTyped("INV", set_series),
                              OptTyped("STD", set_series), OptChoice("MET", {"YUL", "BUR"}, kMethodBurg)});
  g_cross_options = shared;
  g_cross_options.insert(g_cross_options.end(), {OptTyped("FRO", integer), OptTyped("TO", integer)});
}

void RegisterCorrelationInstructions() {
  RegisterInstruction(ins::COR, kCorrelateTemplate, &g_correlate_options, RunSeriesStatisticsInstruction, BuildCorrelationOptions);
  RegisterInstruction(ins::CRO, kCrossTemplate, &g_cross_options, RunSeriesStatisticsInstruction, BuildCorrelationOptions);
  // The other two groups get the dispatcher as an argument and so need not know this file.
  RegisterFilterInstructions(RunSeriesStatisticsInstruction);
  RegisterResampleInstructions(RunSeriesStatisticsInstruction);
}
