/*
 * Carries out the editor's series commands on EditorSeries values, which pair a calendar with the
 * entry number of the first value. ReadEditorSeries loads them from a session; Form Panel and the
 * date commands write results back through ReplaceSeries, while the graph commands first compute
 * bands or a plan and then record the drawing. Series with differing calendars are compared after
 * ConvertRangeToCalendar has restated their entry range in one common calendar. The drawing calls
 * stand between StartRecording and FinishRecording.
 */
#include "dataeditor/model/seriesmenus.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/names.h"
#include "core/calendar/calconvert.h"
#include "dataio/editing/datasession.h"
#include "dataio/engine/importengine.h"
#include "graphics/compose/compose.h"
#include "graphics/record/recorder.h"

// ---- Form Panel -------------------------------------------------------------

PanelSeries FormPanel(const std::vector<EditorSeries>& selected) {
  PanelSeries out;
  if (selected.empty()) return out;
  const CalendarScheme& base = selected.front().calendar;
  std::vector<int64_t> firsts;
  int64_t common_first = INT64_MAX, common_last = INT64_MIN;
  for (const EditorSeries& s : selected) {
    const int64_t n = static_cast<int64_t>(s.values.size());
    int32_t range[2] = {s.first, static_cast<int32_t>(std::min<int64_t>(int64_t{s.first} + n - 1, INT32_MAX))};
    CalendarScheme target = base;
    if (!ConvertRangeToCalendar(true, &target, s.calendar, range)) RaiseError(1838);
    firsts.push_back(range[0]);
    // firsts already has its element, which keeps it in step with selected; an empty series just
    // has no say in the common range, and its individual stays all missing.
    if (n == 0) continue;
    common_first = std::min<int64_t>(common_first, range[0]);
    common_last = std::max<int64_t>(common_last, int64_t{range[0]} + n - 1);
  }
  if (common_first > common_last) return out;
  const int64_t c = common_last - common_first + 1;
  const int64_t total = c * static_cast<int64_t>(selected.size());
  if (total > INT32_MAX) RaiseError(4105, std::to_string(total));
  out.values.assign(static_cast<size_t>(total), MissingValue);
  for (size_t i = 0; i < selected.size(); ++i) {
    const std::vector<double>& v = selected[i].values;
    // Individual i owns the c values from i * c on. With series on entries 3 to 6 and 5 to 8, c is
    // 6 and the second starts at 1 * 6 + (5 - 3) = 8, filling indexes 8 to 11 and leaving 6 and 7
    // missing.
    const int64_t at = static_cast<int64_t>(i) * c + (firsts[i] - common_first);
    std::copy(v.begin(), v.end(), out.values.begin() + at);
  }
  out.calendar = base;
  MoveCalendarStart(&out.calendar, static_cast<int32_t>(common_first));
  out.calendar.structure = kCalendarPanel;
  out.calendar.per = static_cast<int32_t>(c);
  SetLabelDigits(&out.calendar);
  return out;
}

EditorSeries ReadEditorSeries(DataFileSession& file, int32_t record) {
  const DataFileSeriesInfo info = file.Entry(record);
  EditorSeries s;
  s.name = info.name;
  s.calendar = info.calendar;
  s.first = info.offset + 1;
  s.values = file.ReadSeries(record);
  return s;
}

int32_t FormPanelSeries(DataFileSession& file, const std::vector<int32_t>& selected, const std::string& name) {
  if (selected.empty()) return 0;
  char checked[kImportNameLength + 1];
  StrCopyTrim(checked, name.c_str(), kImportNameLength);
  // The length is tested on the untrimmed name, so one that is too long is refused even where its
  // trimmed copy would be a valid name.
  if (name.size() > kImportNameLength || !IsValidSeriesName(checked)) RaiseError(113, name);
  std::vector<EditorSeries> series;
  for (int32_t record : selected) series.push_back(ReadEditorSeries(file, record));
  // Errors 1838 and 4105 are raised here, before ReplaceSeries has touched the file.
  const PanelSeries panel = FormPanel(series);
  if (panel.values.empty()) return 0;
  return file.ReplaceSeries(file.FindSeries(checked), checked, panel.calendar, panel.values);
}

// ---- Dates ------------------------------------------------------------------

bool RedatedCalendar(CalendarScheme* c) {
  // The year test also makes a second run harmless: 87 becomes 1987, which is above 200 and is
  // then left alone.
  if (c->kind <= kFreqUndated || c->start_year > 200) return false;
  c->start_year += 1900;
  // Day calendars also carry their start as a day number in base, which has to follow the new
  // year.
  if (IsDayKind(c->kind)) c->base = static_cast<int32_t>(DayNumberFromDate(c->start_year, c->start_period, c->start_day));
  SetLabelDigits(c);
  return true;
}

int32_t RedateToFourDigits(DataFileSession& file, const std::vector<int32_t>& selected) {
  int32_t changed = 0;
  for (int32_t record : selected) {
    EditorSeries s = ReadEditorSeries(file, record);
    if (!RedatedCalendar(&s.calendar)) continue;
    // Later turns of the loop use record numbers picked before this call, so the loop relies on a
    // replacement leaving the other records' numbers as they were.
    file.ReplaceSeries(record, s.name, s.calendar, s.values, s.first);
    ++changed;
  }
  return changed;
}

void ChangeStartDate(DataFileSession& file, const std::vector<int32_t>& selected, const CalendarScheme& calendar) {
  for (int32_t record : selected) {
    EditorSeries s = ReadEditorSeries(file, record);
    file.ReplaceSeries(record, s.name, calendar, s.values, 1);
  }
}

// ---- Transformations --------------------------------------------------------

const char* const kTransformLabels[kTransformVersions] = {"None", "Sqrt(x)", "Log(x)", "1/Sqrt(x)", "1/x"};

namespace {

// The factors 2, -2 and -1 only change scale and direction: the minus signs make the reciprocal
// versions rise with positive x like the others. For x = 4 the versions are 4, 4, 1.386, -1 and
// -0.25.
double Version(int k, double x) {
  double v = x;
  switch (k) {
    case 1: v = 2 * std::sqrt(x); break;
    case 2: v = std::log(x); break;
    case 3: v = -2 / std::sqrt(x); break;
    case 4: v = -1 / x; break;
    default: break;
  }
  // The root of a negative number is NaN and the log of 0 is minus infinity; both become missing
  // instead of spoiling the version's range.
  return std::isfinite(v) ? v : MissingValue;
}

bool Valid(double v) { return IsValidValue(v) && std::isfinite(v); }

}  // namespace

TransformationBands ComputeTransformations(const std::vector<double>& values) {
  TransformationBands b;
  const size_t n = values.size();
  std::vector<double> raw[kTransformVersions];
  double lo[kTransformVersions], hi[kTransformVersions];
  for (int k = 0; k < kTransformVersions; ++k) {
    raw[k].assign(n, MissingValue);
    lo[k] = std::numeric_limits<double>::infinity();
    hi[k] = -std::numeric_limits<double>::infinity();
  }
  for (size_t i = 0; i < n; ++i) {
    if (!Valid(values[i])) continue;
    if (b.first_valid < 0) b.first_valid = static_cast<int32_t>(i);
    for (int k = 0; k < kTransformVersions; ++k) {
      const double v = Version(k, values[i]);
      raw[k][i] = v;
      if (!IsValidValue(v)) continue;
      lo[k] = std::min(lo[k], v);
      hi[k] = std::max(hi[k], v);
    }
  }
  b.any = b.first_valid >= 0;
  if (!b.any) return b;
  const double m0 = lo[0];
  // A series without spread gets a band of its own size (1 for zeros), so the
  // five flat lines still stand apart.
  double span = hi[0] - lo[0];
  // A series of only 5s gets a span of 5 and one of only zeros a span of 1, which keeps the
  // divisor d from becoming 0 there.
  if (!(span > 0) || !std::isfinite(span)) span = std::fabs(m0) > 0 ? std::fabs(m0) : 1.0;
  const double d = span / 2;
  for (int k = 0; k < kTransformVersions; ++k) {
    b.versions[k].assign(n, MissingValue);
    const double own = hi[k] - lo[k];
    const bool flat = !(own > 0) || !std::isfinite(own);
    for (size_t i = 0; i < n; ++i) {
      const double v = raw[k][i];
      if (!IsValidValue(v)) continue;
      // Values from 2 to 10 give m0 = 2, span = 8 and d = 4, so version 1 runs from 1 * 4 + 2 = 6
      // to 14. Neighbouring bands overlap by half, and the top of version 4 is 26, the value of
      // high.
      b.versions[k][i] = k * d + m0 + (flat ? span / 2 : (v - lo[k]) * span / own);
    }
  }
  b.low = m0;
  b.high = m0 + span + 4 * d;
  b.half = d;
  // Height of the first valid value above m0 in thirds of d, rounded: with m0 = 2 and d = 4 a
  // first value of 6 gives 3.
  b.label_offset = static_cast<int32_t>(std::floor((values[static_cast<size_t>(b.first_valid)] - m0) * 3 / d + 0.5));
  return b;
}

bool RecordTransformationsGraph(const EditorSeries& series, const EditorGraphSettings& settings) {
  const TransformationBands b = ComputeTransformations(series.values);
  if (!b.any) return false;
  const int32_t n = static_cast<int32_t>(series.values.size());
  StartRecording(0, 0);
  VgrWriteDefaultFrame();
  VgrWriteTitles("Data Transformations", nullptr, nullptr);
  VgrWriteLabelSettings(settings.header.c_str(), settings.subheader.c_str(), settings.bottom.c_str(),
                        settings.left.c_str());
  // The values lie on entries 0 to n - 1: the axis calendar puts entry 0 on
  // the first value's date (entry 1 is the one after it).
  CalendarScheme axis = series.calendar;
  if (IsDatedScheme(axis))
    MoveCalendarStart(&axis, series.first + 1);
  else
    axis = MakeUndatedScheme(axis, false, series.first);
  VgrWriteDateAxis(axis, true, 0, n - 1);
  GraphSetup setup;
  setup.colour = true;
  setup.first = 0;
  setup.last = n - 1;
  setup.style = settings.time_series_type + 1;
  GraphAxisMapInit(&setup.value_map, 0, 65535, b.low, b.high, false);
  for (int k = 0; k < kTransformVersions; ++k) {
    GraphSeriesSlice slice;
    // The slices point into b's vectors, so b has to stay alive and unchanged until
    // VgrWriteSeriesData has run.
    slice.values = EntryValues{const_cast<double*>(b.versions[k].data()), 0, n - 1};
    slice.first = 0;
    slice.last = n - 1;
    setup.series.push_back(slice);
    setup.styles.push_back(k + 1);
  }
  VgrWriteEnterPlotArea();
  VgrWriteFrame(2);
  for (int k = 0; k < kTransformVersions; ++k) {
    // The map spans low to high, which is 6 d or 18 thirds of d, and each version sits 3 thirds
    // above the one before. An offset of 3 puts label 0 at 3 * 65536 / 18 = 10922; k = 4 with
    // offset 6 gives 65536, hence the clamp.
    const int64_t y = (int64_t{k} * 3 + b.label_offset) * 65536 / 18;
    VgrWriteOpcode(gop::PlacedText);
    VgrWriteFont(GraphParameterFont(kGpKeyFont));
    VgrWriteInt16(13);  // from the point on, centred on it
    VgrWriteInt16(655);
    VgrWriteInt16(static_cast<int32_t>(std::clamp<int64_t>(y, 0, 65535)));
    VgrWriteText(kTransformLabels[k]);
  }
  VgrWriteSeriesData(setup);
  FinishRecording();
  return true;
}

// ---- Scatter ----------------------------------------------------------------

ScatterPlan PlanScatter(const EditorSeries& x, const std::vector<EditorSeries>& ys) {
  ScatterPlan plan;
  plan.calendar = x.calendar;
  plan.title = x.name + " x " + (ys.empty() ? std::string() : ys.front().name);
  const int32_t x_first = x.first, x_last = x.first + static_cast<int32_t>(x.values.size()) - 1;
  int64_t first = INT64_MAX, last = INT64_MIN;
  double xl = std::numeric_limits<double>::infinity(), xh = -xl, yl = xl, yh = -xl;
  for (const EditorSeries& y : ys) {
    int32_t range[2] = {y.first, y.first + static_cast<int32_t>(y.values.size()) - 1};
    CalendarScheme target = x.calendar;
    if (!ConvertRangeToCalendar(true, &target, y.calendar, range)) RaiseError(1838);
    plan.pairs.push_back({range[0], range[1]});
    first = std::min<int64_t>(first, range[0]);
    last = std::max<int64_t>(last, range[1]);
    for (int64_t e = range[0]; e <= range[1]; ++e) {
      // Entries outside x have no partner and do not count for y's extremes either. With x on 1 to
      // 10 and y brought to 4 to 13, entries 4 to 10 are looked at, though plan.last is still 13.
      if (e < x_first || e > x_last) continue;
      const double xv = x.values[static_cast<size_t>(e - x_first)];
      const double yv = y.values[static_cast<size_t>(e - range[0])];
      if (Valid(xv)) xl = std::min(xl, xv), xh = std::max(xh, xv);
      if (Valid(yv)) yl = std::min(yl, yv), yh = std::max(yh, yv);
      if (Valid(xv) && Valid(yv)) plan.any = true;
    }
  }
  if (first <= last) {
    plan.first = static_cast<int32_t>(first);
    plan.last = static_cast<int32_t>(last);
  }
  if (xl <= xh) plan.x_min = xl, plan.x_max = xh;
  if (yl <= yh) plan.y_min = yl, plan.y_max = yh;
  return plan;
}

void RecordScatterGraph(const ScatterPlan& plan, const EditorSeries& x, const std::vector<EditorSeries>& ys,
                        const EditorGraphSettings& settings) {
  GraphSetup setup;
  setup.scatter = true;
  setup.colour = settings.colour;
  setup.style = settings.scatter_type + 1;
  setup.first = plan.first;
  setup.last = plan.last;
  for (size_t i = 0; i < ys.size() && i < plan.pairs.size(); ++i) {
    const auto& p = plan.pairs[i];
    GraphSeriesSlice xs, ysl;
    // x keeps its full own range as storage, while first and last narrow the slice to the entries
    // of this y; y's storage is numbered in x's calendar.
    xs.values = EntryValues{const_cast<double*>(x.values.data()), x.first,
                            x.first + static_cast<int32_t>(x.values.size()) - 1};
    xs.first = p.first;
    xs.last = p.last;
    ysl.values = EntryValues{const_cast<double*>(ys[i].values.data()), p.first, p.last};
    ysl.first = p.first;
    ysl.last = p.last;
    setup.series.push_back(xs);
    setup.second.push_back(ysl);
    setup.styles.push_back(static_cast<int32_t>(i) + 1);
  }
  // Copies, because the scaling takes the limits by pointer and may move them; the maps must be
  // set up after it so that they match the axes.
  double xmin = plan.x_min, xmax = plan.x_max, ymin = plan.y_min, ymax = plan.y_max;
  StartRecording(0, 0);
  VgrWriteDefaultFrame();
  VgrWriteTitles(plan.title.c_str(), nullptr, nullptr);
  VgrWriteLabelSettings(settings.header.c_str(), settings.subheader.c_str(), settings.bottom.c_str(),
                        settings.left.c_str());
  AxisScale yscale, xscale;
  GraphScaleValueAxis(&ymin, &ymax, &yscale, 3, 4, false, 1, 1, false, nullptr);
  GraphAxisMapInit(&setup.value_map, 0, 65535, ymin, ymax, false);
  GraphScaleValueAxis(&xmin, &xmax, &xscale, 3, 8, true, 1, 1, false, nullptr);
  GraphAxisMapInit(&setup.horizontal_map, 0, 65535, xmin, xmax, false);
  VgrWriteValueAxis(xscale, 1, 1, 1, 0, &setup.horizontal_map, nullptr);
  VgrWriteValueAxis(yscale, 1, 0, 1, 0, &setup.value_map, nullptr);
  VgrWriteEnterPlotArea();
  VgrWriteFrame(2);
  VgrWriteScatterData(setup);
  FinishRecording();
}
