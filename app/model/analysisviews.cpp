/*
 * Turns series into recorded graphs or into rows of a report table. A graph function settles its
 * data first and refuses before StartView, so a refusal leaves no recording begun. After StartView
 * it scales and writes the axes, enters the plot area, writes the data and ends with
 * FinishRecording. The recording is shared state behind the Vgr calls, so their order is the order
 * of the graph's records, and one view must finish before another starts. Positions run from 0 to
 * 65535 in both directions.
 */
#include "app/model/analysisviews.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/mem.h"
#include "core/base/templevel.h"
#include "core/base/entryvec.h"
#include "core/base/missing.h"
#include "core/calendar/calconvert.h"
#include "core/report/report.h"
#include "core/report/reportrender.h"
#include "core/workspace/ranges.h"
#include "dataio/engine/engineflags.h"
#include "graphics/compose/compose.h"
#include "graphics/format/graphfile.h"
#include "graphics/record/recorder.h"
#include "instructions/series/seriesstats.h"
#include "numerics/format/pictures.h"
#include "numerics/regression/rows.h"
#include "numerics/stats/autocorr.h"
#include "numerics/stats/sort.h"

namespace {

// Entry numbers are 32-bit, so a longer series is cut off at INT32_MAX entries.
int32_t Count(const ViewSeries& s) { return static_cast<int32_t>(std::min<size_t>(s.values.size(), INT32_MAX)); }

// The values as entries 1..n.
EntryValues Entries(const ViewSeries& s) { return EntryValues{const_cast<double*>(s.values.data()), 1, Count(s)}; }

EntryRange WholeRange(const ViewSeries& s) {
  EntryRange r;
  r.first = 1;
  r.last = Count(s);
  r.defaultsPending = false;
  return r;
}

// False means there is nothing to scale: the series is empty or SeriesMinMax found no valid value.
// lo and hi are then not to be used.
bool MinMax(const ViewSeries& s, double* lo, double* hi) {
  if (s.values.empty()) return false;
  EntryRange r = WholeRange(s);
  return SeriesMinMax(Entries(s), &r, lo, hi);
}

ViewOutcome Refused(const char* message) {
  ViewOutcome o;
  o.message = message;
  return o;
}

ViewOutcome Recorded(std::string title) {
  ViewOutcome o;
  o.recorded = true;
  o.title = std::move(title);
  return o;
}

// The start every view shares: the default frame and the (empty) label
// settings of the data-file window.
void StartView() {
  StartRecording(0, 0);
  VgrWriteDefaultFrame();
  VgrWriteLabelSettings("", "", "", "");
}

// The slice points into the caller's vector without copying, so the vector must outlive the write
// that uses it. Five values with first 3 stand at entries 3 to 7.
GraphSeriesSlice Slice(const std::vector<double>& values, int32_t first) {
  GraphSeriesSlice slice;
  const int32_t n = static_cast<int32_t>(values.size());
  slice.values = EntryValues{const_cast<double*>(values.data()), first, first + n - 1};
  slice.first = first;
  slice.last = first + n - 1;
  return slice;
}

}  // namespace

// 100 entries give sqrt(140) = 11.8, so 11 bins; 20 entries give 5.3 and are raised to 6.
int FrequencyPlotBins(int32_t entries) {
  const int b = static_cast<int>(std::sqrt(1.4 * std::max(entries, 0)));
  return std::max(6, b);
}

// With asked 0, 100 entries give 16 lags, 180 or more give 30, and fewer than 6 give none, a case
// the callers have to handle.
int32_t AutocorrelationLags(int32_t entries, int32_t asked) {
  if (asked > 0) return asked;
  return std::min<int32_t>(std::max(entries, 0) / 6, 30);
}

BoxSlot BoxPlotSlot(int32_t count) {
  BoxSlot slot;
  slot.width = count < 5 ? 16383 : 65535 / std::max(count, 1);
  slot.margin = slot.width / 5;
  return slot;
}

ViewOutcome RecordFrequencyPlot(const ViewSeries& series) {
  double lo = 0, hi = 0;
  if (!MinMax(series, &lo, &hi)) return Refused(kNoData);
  const int32_t n = Count(series);
  const int b = FrequencyPlotBins(n);
  const int c = b * 3 / 2;
  StartView();
  AxisScale xs;
  GraphScaleValueAxis(&lo, &hi, &xs, b, c, false, 1, 1, false, nullptr);
  // The counts depend on the finished value scale, and the count axis on the largest count, so the
  // horizontal axis has to be scaled first. At least one bin is kept even if the scale has no
  // labels.
  std::vector<int> counts(static_cast<size_t>(std::max(xs.labels, 1)), 0);
  const int largest = CountHistogramBins(xs, series.values.data(), n, counts.data());
  double ylo = 0, yhi = largest;
  AxisScale ys;
  GraphScaleValueAxis(&ylo, &yhi, &ys, 4, 8, false, 1, 1, false, nullptr);
  GraphAxisMap vertical, horizontal;
  GraphAxisMapInit(&vertical, 0, 65535, ylo, yhi, false);
  GraphAxisMapInit(&horizontal, 0, 65535, lo, hi, false);
  VgrWriteValueAxis(xs, 1, 1, 1, 0, &horizontal, nullptr);
  VgrWriteValueAxis(ys, 1, 0, 1, 1, &vertical, nullptr);
  VgrWriteEnterPlotArea();
  VgrWriteFrame(1);
  // Each bar on its bin of the value axis below it.
  VgrWriteHistogram(xs, counts.data(), horizontal, vertical, true);
  FinishRecording();
  return Recorded("Frequency Plot: " + series.name);
}

ViewOutcome RecordTimeGraph(const std::vector<ViewSeries>& series, int graph_type, const std::string& title) {
  if (series.size() > static_cast<size_t>(kTimeGraphMostSeries)) return Refused(kTooManyToGraph);
  if (series.empty()) return ViewOutcome{};
  CalendarScheme calendar = series.front().calendar;
  // Each series' entries in the first one's calendar.
  std::vector<int32_t> starts;
  // 64-bit sums keep a start near the 32-bit limit from overflowing, and the inverted limits let
  // the first series set both ends.
  int64_t first = std::numeric_limits<int64_t>::max(), last = std::numeric_limits<int64_t>::min();
  for (const ViewSeries& s : series) {
    int32_t range[2] = {s.first, static_cast<int32_t>(int64_t{s.first} + Count(s) - 1)};
    // The conversion gets a copy through its pointer, so that each series is measured against the
    // same first calendar.
    CalendarScheme target = calendar;
    ConvertRangeToCalendar(true, &target, s.calendar, range);
    starts.push_back(range[0]);
    first = std::min<int64_t>(first, range[0]);
    // The end is the converted start plus the count, not range[1], because the values are drawn
    // one to an entry from that start.
    last = std::max<int64_t>(last, int64_t{range[0]} + Count(s) - 1);
  }
  // The common range starts at entry 1 of the calendar moved there.
  MoveCalendarStart(&calendar, static_cast<int32_t>(first));
  GraphSetup setup;
  setup.first = 1;
  // Starts 5 and 8 with 10 and 4 values give first 5 and last 14: the graph runs over entries 1 to
  // 10, and the second series stands at 4 to 7.
  setup.last = static_cast<int32_t>(std::min<int64_t>(last - first + 1, INT32_MAX));
  setup.style = graph_type + 1;
  for (size_t i = 0; i < series.size(); ++i)
    setup.series.push_back(Slice(series[i].values, static_cast<int32_t>(starts[i] - first + 1)));
  double lo = 0, hi = 0;
  GraphComputeDataRange(setup, &lo, &hi);
  // For styles 3 to 5 the axis reaches down to zero: data from 3 to 9 is scaled from 0 to 9. Only
  // the lower end moves, so all-negative data keeps its range.
  if (setup.style >= 3 && setup.style <= 5) lo = std::min(lo, 0.0);
  std::string name = title;
  if (name.empty()) name = "Time:" + series.front().name + (series.size() > 1 ? ".." : "");
  StartView();
  AxisScale scale;
  GraphScaleValueAxis(&lo, &hi, &scale, 4, 8, false, 1, 1, false, nullptr);
  GraphAxisMapInit(&setup.value_map, 0, 65535, lo, hi, false);
  VgrWriteDateAxis(calendar, true, setup.first, setup.last);
  VgrWriteValueAxis(scale, 1, 0, 1, 1, &setup.value_map, nullptr);
  VgrWriteEnterPlotArea();
  VgrWriteFrame(1);
  if (setup.style == 4 || setup.style == 6)
    VgrWriteBarData(setup);
  else
    VgrWriteSeriesData(setup);
  FinishRecording();
  return Recorded(name);
}

namespace {

// Boxes of the series in consecutive slots from the first slot on; the
// progress box, when given, tells the two passes and counts the series.
ViewOutcome RecordBoxes(const std::vector<ViewSeries>& series, int32_t first_slot, int32_t cells,
                        const std::string& title, ProgressBoxScope* progress = nullptr) {
  const int32_t count = static_cast<int32_t>(series.size());
  const auto pass = [&](const char* message) {
    if (!progress) return;
    progress->SetText(message);
    progress->SetRange(1, count);
  };
  const auto step = [&](int32_t done) {
    if (progress) progress->SetPosition(done);
  };
  // All boxes share one value axis, so a first pass finds the common range before anything is
  // drawn.
  pass("Scanning Data");
  double lo = 0, hi = 0;
  bool any = false;
  for (int32_t i = 0; i < count; ++i) {
    step(i + 1);
    const ViewSeries& s = series[static_cast<size_t>(i)];
    double a = 0, b = 0;
    if (!MinMax(s, &a, &b)) continue;
    // The first valid series sets both limits; comparing with the initial 0 would pull zero into
    // the range.
    lo = any ? std::min(lo, a) : a;
    hi = any ? std::max(hi, b) : b;
    any = true;
  }
  if (!any) return Refused(kNoData);
  StartView();
  AxisScale scale;
  GraphScaleValueAxis(&lo, &hi, &scale, 4, 8, false, 1, 1, false, nullptr);
  GraphAxisMap map;
  GraphAxisMapInit(&map, 0, 65535, lo, hi, false);
  VgrWriteValueAxis(scale, 1, 0, 1, 1, &map, nullptr);
  VgrWriteLabelAxis(1, 1, 1, true, cells, count);
  for (const ViewSeries& s : series) VgrWriteText(s.name.substr(0, 16));
  VgrWriteEnterPlotArea();
  // The single box takes the second quarter: in the slot from 16383 to 32766, with a margin of
  // 16383 / 5 = 3276, the box runs from 19659 to 29490.
  const BoxSlot slot = first_slot > 0 ? BoxSlot{16383, 3276} : BoxPlotSlot(count);
  pass("Drawing Plots");
  for (int32_t i = 0; i < count; ++i) {
    step(i + 1);
    const ViewSeries& s = series[static_cast<size_t>(i)];
    const int32_t n = Count(s);
    if (n == 0) continue;
    std::vector<const double*> index(static_cast<size_t>(n));
    int32_t kept = 0, valid = 0;
    BuildSortedValidIndex(s.values.data(), 0, n - 1, nullptr, true, index.data(), &kept, &valid);
    if (valid == 0) continue;
    // The slot follows the position in the list, so a series without valid values leaves a gap
    // above its label. With 8 series the width is 8191 and the margin 1638; the box for i = 2 runs
    // from 18020 to 22935.
    const int32_t left = (first_slot + i) * slot.width;
    VgrWriteBoxPlot(index.data(), valid, left + slot.margin, left + slot.width - slot.margin, map);
  }
  VgrWriteFrame(1);
  FinishRecording();
  return Recorded(title);
}

}  // namespace

ViewOutcome RecordBoxPlots(const std::vector<ViewSeries>& series) {
  ProgressBoxScope progress("Generating Box Plots");
  // At least 4 cells, to agree with the quarter-wide slots BoxPlotSlot gives to fewer than 5
  // boxes.
  return RecordBoxes(series, 0, std::max<int32_t>(static_cast<int32_t>(series.size()), 4), "Box Plots", &progress);
}

ViewOutcome RecordBoxPlot(const ViewSeries& series) { return RecordBoxes({series}, 1, 1, "Box Plot: " + series.name); }

AutocorrelationFigures ComputeAutocorrelationFigures(const ViewSeries& series, int32_t lags) {
  const TempPoolLevel scratch;
  AutocorrelationFigures f;
  const int32_t n = Count(series);
  f.lags = AutocorrelationLags(n, lags);
  const size_t m = static_cast<size_t>(f.lags) + 1;
  f.acf.assign(m, 0.0);
  f.pacf.assign(m, 0.0);
  f.band.assign(m, 0.0);
  // used stays 0 on this return and the next, which tells RecordAutocorrelations that there is no
  // data; the vectors keep their full length.
  if (n == 0) return f;
  EntryRange r = WholeRange(series);
  ComputeAutocorrelations(Entries(series), &r, f.lags, true, f.acf.data(), f.pacf.data(), nullptr, false, &f.used);
  if (f.used == 0) return f;
  BartlettStandardErrors(f.acf.data(), f.lags, f.used, f.band.data());
  for (double& b : f.band) b *= 2;
  f.partial_band = 2 * std::sqrt(1.0 / f.used);
  return f;
}

ViewOutcome RecordAutocorrelations(const ViewSeries& series, int32_t lags) {
  const AutocorrelationFigures f = ComputeAutocorrelationFigures(series, lags);
  if (f.used == 0) return Refused(kNoData);
  const int32_t L = f.lags;
  StartView();
  double lo = -1, hi = 1;
  AxisScale scale;
  GraphScaleValueAxis(&lo, &hi, &scale, 3, 7, false, 1, 1, false, nullptr);
  VgrWriteDateAxis(MakeUndatedScheme(UndatedCalendar(), false, 0), true, 0, L);
  // Two graphs share the plot, the autocorrelations in the first half of the vertical range and
  // the partial ones in the second, each with its own map from -1 to 1.
  GraphAxisMap halves[2];
  GraphAxisMapInit(&halves[0], 0, 32768, -1, 1, false);
  GraphAxisMapInit(&halves[1], 32768, 65535, -1, 1, false);
  for (const GraphAxisMap& map : halves) VgrWriteValueAxis(scale, kAxisSidePartLeft, 0, 1, 1, &map, nullptr);
  VgrWriteEnterPlotArea();
  VgrWriteFrame(1);
  std::vector<double> pacf = f.pacf;
  pacf[0] = 1.0;
  std::vector<double> bands[4];
  for (auto& b : bands) b.assign(static_cast<size_t>(L), 0.0);
  for (int32_t k = 1; k <= L; ++k) {
    // Bands start at lag 1, so lag k moves to index k - 1 and the slices below begin at entry 1.
    bands[0][static_cast<size_t>(k - 1)] = f.band[static_cast<size_t>(k)];
    bands[1][static_cast<size_t>(k - 1)] = -f.band[static_cast<size_t>(k)];
    bands[2][static_cast<size_t>(k - 1)] = f.partial_band;
    bands[3][static_cast<size_t>(k - 1)] = -f.partial_band;
  }
  const std::vector<double>* values[2] = {&f.acf, &pacf};
  for (int half = 0; half < 2; ++half) {
    GraphSetup setup;
    setup.first = 0;
    setup.last = L;
    setup.value_map = halves[half];
    setup.style = 3;
    setup.series.push_back(Slice(*values[half], 0));
    VgrWriteSeriesData(setup);
    if (L < 1) continue;
    setup.style = 2;
    setup.series.clear();
    setup.series.push_back(Slice(bands[2 * half], 1));
    setup.series.push_back(Slice(bands[2 * half + 1], 1));
    VgrWriteSeriesData(setup);
  }
  FinishRecording();
  return Recorded("Autocorrelations of " + series.name);
}

int32_t DescriptiveStatisticsReport(ReportTable& t, const std::vector<ViewSeries>& series) {
  ReportInit(t);
  DefineSeriesSummaryColumns(t);
  int32_t row = 0;
  double lowest = 0, highest = 0;
  for (const ViewSeries& s : series) {
    if (s.values.empty()) continue;
    EntryRange r = WholeRange(s);
    double m[2] = {0, 0};
    const int32_t n = SeriesMoments(Entries(s), &r, 2, true, m);
    if (n == 0) continue;
    double lo = 0, hi = 0;
    SeriesMinMax(Entries(s), &r, &lo, &hi);
    // Changes the divisor from n to n - 1: for 1, 2, 3 the variance 2/3 becomes 1. A single value
    // gets 0 instead of a division by zero.
    const double se = m[1] >= 0 && n > 1 ? std::sqrt(m[1] * n / (n - 1.0)) : 0.0;
    ReportSetText(t, row, 0, ReportFlagLeft, kReportNoSpan, s.name);
    ReportSetInteger(t, row, 1, ReportFlagRight, n);
    ReportSetReal(t, row, 2, ReportFlagRight, m[0]);
    ReportSetReal(t, row, 3, ReportFlagRight, se);
    ReportSetReal(t, row, 4, ReportFlagRight, lo);
    ReportSetReal(t, row, 5, ReportFlagRight, hi);
    lowest = row == 0 ? lo : std::min(lowest, lo);
    highest = row == 0 ? hi : std::max(highest, hi);
    ++row;
  }
  // One picture for the numbers, as TABLE chooses it.
  if (row > 0) {
    // The lowest minimum and highest maximum choose one format for columns 2 to 5; the counts in
    // column 1 keep theirs.
    const std::string format = PickCommonNumberFormatV(13, {lowest, highest});
    if (!format.empty()) ReportSetBlockFormat(t, -1, kReportLastIndex, 2, 5, format);
  }
  ReportFitColumnWidths(t, kReportAllColumns);
  return row;
}
