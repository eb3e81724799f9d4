/*
 * Writes the axis records of a recording: value axes, date axes, and the heads of label axes and
 * grid labels. A value axis takes two steps that share one AxisScale: GraphScaleValueAxis fills
 * the scale and widens the range to its end labels, then VgrWriteValueAxis prints the labels from
 * it. Both compute label values with the same helper, so the widened range and the printed end
 * labels agree. Each writer emits an opcode, a font and then its fields; their order is the
 * record's layout and must not change.
 */
#include <algorithm>
#include <cmath>

#include "core/base/output.h"
#include "graphics/compose/compose.h"
#include "graphics/format/graphfile.h"
#include "graphics/record/recorder.h"
#include "numerics/format/pictures.h"

namespace {
// The test is relative to b: with an interval of 0.5, anything up to 5e-13 counts as zero.
bool Negligible(double a, double b) { return std::fabs(a) <= std::fabs(b) * 1e-12; }

// Label j of the scale, in data units; a label that is a rounding error away
// from 0 is 0 (it would print as "-0.00").
double ScaleLabel(const AxisScale& s, int j) {
  // With step 0.1, 2 steps per label and first tick -4 the labels are -0.4, -0.2, 0 and so on. On
  // a log scale these are exponents: 3 in base 10 gives 1000, and 0 gives 1.
  const double interval = s.step * s.steps_per_label;
  double v = s.step * s.first_tick + j * interval;
  if (Negligible(v, interval)) v = 0.0;
  return s.log_base > 1 ? std::pow(s.log_base, v) : v;
}

std::string Label(const std::string& format, double value) { return FormatToString(format.c_str(), value); }

// Clamps instead of wrapping, so 40000 is stored as 32767 and not as a negative number.
int16_t Int16Field(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }
}  // namespace

std::string GraphAxisLabelFormat(const AxisScale& scale, const std::string* picture) {
  return picture != nullptr ? *picture : MakeAxisLabelFormat(scale);
}

void GraphScaleValueAxis(double* min, double* max, AxisScale* scale, int fewest, int most, bool measure_only,
                         int side, int tick_style, bool wide_labels, const std::string* picture) {
  PickAxisScale(*min, *max, fewest, most, *scale, false);
  *min = ScaleLabel(*scale, 0);
  *max = ScaleLabel(*scale, scale->labels);
  if (measure_only) return;
  // Made only after the scale is picked, because without a picture the format is derived from it.
  const std::string format = GraphAxisLabelFormat(*scale, picture);
  VgrWriteOpcode(gop::AxisLabelSpace);
  VgrWriteFont(GraphParameterFont(kGpAxisFont));
  VgrWriteInt16(side);
  VgrWriteInt16(tick_style);
  VgrWriteInt16(wide_labels ? 1 : 0);
  VgrWriteText(Label(format, *min));
  VgrWriteText(Label(format, *max));
}

void VgrWriteValueAxis(const AxisScale& scale, int side, int kind, int tick_style, int zero_code,
                       const GraphAxisMap* map, const std::string* picture) {
  const std::string format = GraphAxisLabelFormat(scale, picture);
  const int n = scale.labels;
  const double lower = ScaleLabel(scale, 0), upper = ScaleLabel(scale, n);
  VgrWriteOpcode(kind == 0 ? gop::VerticalAxis : gop::HorizontalAxis);
  VgrWriteFont(GraphParameterFont(kGpAxisFont));
  // Only the horizontal record has this field; for a vertical axis the opcode already says which
  // it is.
  if (kind != 0) VgrWriteInt16(kind);
  VgrWriteInt16(n);
  VgrWriteInt16(side);
  VgrWriteInt16(tick_style);
  VgrWriteText(Label(format, lower));
  VgrWriteText(Label(format, upper));
  if (kind == 0 && (side == kAxisSidePartLeft || side == kAxisSidePartRight)) {
    // The part of the plot height the axis spans, as fractions of it.
    VgrWriteInt32(map ? map->low : 0);
    // The second number is a length, not an end: a map from 16384 to 49152 writes 16384 and 32768.
    VgrWriteInt32(map ? map->high - map->low : 65535);
  }
  // n counts intervals, so n + 1 texts follow: 5 intervals give 6 labels.
  for (int j = 0; j <= n; ++j) VgrWriteText(Label(format, ScaleLabel(scale, j)));
  // A lone -1 replaces the pair of code and position. The comparisons are strict, so a scale that
  // merely starts or ends at 0 gets no zero line.
  if (map == nullptr || lower >= 0 || upper <= 0 || scale.log_base > 1) {
    VgrWriteInt16(-1);
  } else {
    VgrWriteInt16(zero_code);
    VgrWriteInt16(GraphAxisMapValue(0.0, *map));
  }
}

void VgrWriteDateAxis(const CalendarScheme& scheme, bool draw, int32_t first, int32_t last) {
  VgrWriteOpcode(gop::DateAxis);
  VgrWriteFont(GraphParameterFont(kGpAxisFont));
  VgrWriteInt16(draw ? 1 : 0);
  VgrWriteInt32(first);
  VgrWriteInt32(last);
  // The scheme as the data file stores it: 32- and 16-bit fields in turn.
  VgrWriteInt32(scheme.base);
  VgrWriteInt16(scheme.structure);
  VgrWriteInt32(scheme.per);
  VgrWriteInt16(scheme.kind);
  VgrWriteInt32(scheme.param);
  VgrWriteInt16(scheme.label_digits);
  // An undated scheme can hold a start year far beyond 16 bits. It is clamped here, while the base
  // above keeps its full 32-bit value.
  VgrWriteInt16(Int16Field(scheme.start_year));
  VgrWriteInt16(Int16Field(scheme.start_period));
  VgrWriteInt16(Int16Field(scheme.start_day));
}

CalendarScheme MakeUndatedScheme(const CalendarScheme& scheme, bool dated, int32_t offset) {
  if (dated) return scheme;
  CalendarScheme s = scheme;
  s.kind = kFreqUndated;
  s.structure = kCalendarPlain;
  // Entry e is numbered base + e - 1.
  const int64_t base = std::clamp<int64_t>(int64_t{offset} + 1, INT32_MIN / 2, INT32_MAX / 2);
  s.base = static_cast<int32_t>(base);
  s.start_year = static_cast<int32_t>(base);
  return s;
}

// The record holds kind before side, the reverse of the parameters. Counts above 32767 are
// recorded as 32767.
void VgrWriteLabelAxis(int side, int kind, int tick_style, bool cells, int32_t cell_count, int32_t label_count) {
  VgrWriteOpcode(gop::LabelAxis);
  VgrWriteFont(GraphParameterFont(kGpAxisFont));
  VgrWriteInt16(kind);
  VgrWriteInt16(side);
  VgrWriteInt16(tick_style);
  VgrWriteInt16(cells ? 1 : 0);
  VgrWriteInt16(Int16Field(cell_count));
  VgrWriteInt16(Int16Field(label_count));
}

void VgrWriteGridLabels(int32_t row_labels, int32_t rows, int row_side, int32_t column_labels, int32_t columns,
                        int column_side) {
  VgrWriteOpcode(gop::GridLabels);
  VgrWriteFont(GraphParameterFont(kGpMatrixFont));
  // Each direction is written as label count, size, side, rows first.
  VgrWriteInt16(Int16Field(row_labels));
  VgrWriteInt16(Int16Field(rows));
  VgrWriteInt16(row_side);
  VgrWriteInt16(Int16Field(column_labels));
  VgrWriteInt16(Int16Field(columns));
  VgrWriteInt16(column_side);
}
