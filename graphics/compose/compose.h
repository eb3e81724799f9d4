// The composition engine: from the data of a graph to the records of its
// recording. The graph instructions fill one GraphSetup and call these in
// the order of their graph kind; everything is written through the
// recorder.
//
// A value counts at an entry when the entry lies in the series' own range and
// in the graph's, the mask (if any) admits it and the value is valid.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/entryvec.h"
#include "core/calendar/calendar.h"
#include "graphics/compose/axismap.h"
#include "numerics/format/axis.h"

struct GraphSeriesSlice {
  EntryValues values;
  int32_t first = 0;  // the series' own range
  int32_t last = -1;
};

struct GraphSetup {
  bool colour = true;
  int32_t first = 1;  // the graph's entry range
  int32_t last = 0;
  EntryMask mask;               // empty: every entry
  std::vector<int32_t> styles;  // style number per series; empty: the series' number from 1
  std::vector<GraphSeriesSlice> series;  // the series, or the x values of scatter pairs
  std::vector<GraphSeriesSlice> second;  // the y values of scatter pairs
  GraphAxisMap value_map;                // the vertical axis
  GraphAxisMap horizontal_map;           // scatter graphs
  bool scatter = false;
  int style = 1;  // GRAPH 1-12, SCATTER 1-8
  int bar_spacing = 2;
};

// The series' value at the entry when it counts.
bool GraphValueCounts(const GraphSetup& setup, const GraphSeriesSlice& slice, int64_t entry, double* value);
int32_t GraphStyleNumber(const GraphSetup& setup, size_t series);

// ---- Ranges -------------------------------------------------------------------
// Smallest and largest counting value over the entry range; for stacked bars
// (style 4) of the per-entry totals, with 0 in the minimum. False and (0, 0)
// when nothing counts.
bool GraphComputeDataRange(const GraphSetup& setup, double* min, double* max);
// The extremes of the pairs' x and y values, each over its own range; (0, 0)
// for a direction without values. With the bar flag the x ends move out by
// half a point spacing of the longest pair. True when both had values.
bool GraphComputeScatterRanges(const GraphSetup& setup, double* xmin, double* xmax, double* ymin, double* ymax,
                               bool bars);

// ---- Value axes -----------------------------------------------------------------
// The label format of the scale: the picture when given, else one made from
// its labels.
std::string GraphAxisLabelFormat(const AxisScale& scale, const std::string* picture);
// Chooses the scale of [min, max] (fewest to most intervals; the scale's log
// base is an input) and widens min and max to its end labels. Unless
// measure_only, records AxisLabelSpace with the two end labels.
void GraphScaleValueAxis(double* min, double* max, AxisScale* scale, int fewest, int most, bool measure_only,
                         int side, int tick_style, bool wide_labels, const std::string* picture);
// VerticalAxis (kind 0) or HorizontalAxis (kind 1 or 2) with the scale's
// labels; the zero line at the map's position of 0 when the scale is linear
// and straddles 0, else none.
void VgrWriteValueAxis(const AxisScale& scale, int side, int kind, int tick_style, int zero_code,
                       const GraphAxisMap* map, const std::string* picture);

// ---- Entry and label axes ----------------------------------------------------------
void VgrWriteDateAxis(const CalendarScheme& scheme, bool draw, int32_t first, int32_t last);
// Unless dated, an undated copy of the scheme in which entry e shows the
// number e + offset.
CalendarScheme MakeUndatedScheme(const CalendarScheme& scheme, bool dated, int32_t offset);
// The heads of LabelAxis and GridLabels; the caller writes the texts.
void VgrWriteLabelAxis(int side, int kind, int tick_style, bool cells, int32_t cell_count, int32_t label_count);
void VgrWriteGridLabels(int32_t row_labels, int32_t rows, int row_side, int32_t column_labels, int32_t columns,
                        int column_side);

// ---- Texts and key -----------------------------------------------------------------
// Null for a text not given.
void VgrWriteTitles(const char* header, const char* subheader, const char* footer);
void VgrWriteAxisLabels(const char* horizontal, const char* vertical, const char* right, int side);
// The data-file window's labels: empty texts are skipped.
void VgrWriteLabelSettings(const char* header, const char* subheader, const char* horizontal, const char* vertical);
inline constexpr size_t kKeyLabelMax = 63;
inline constexpr int32_t kKeyEntriesMax = 20;
// Key kinds: 1 fill swatch, 2 line, 3 symbol, other text only.
int KeyKindForGraphStyle(int style);
int KeyKindForScatterStyle(int style);
// Entries from 0; the last overlay_count take the overlay kind. A label
// missing from labels is written as "".
void VgrWriteKey(const std::vector<std::string>& labels, const GraphSetup& setup, int position, int32_t count,
                 int32_t overlay_count, int base_kind, int overlay_kind, double height, double width, bool box);

// ---- Data ------------------------------------------------------------------------------
void VgrWriteSeriesData(const GraphSetup& setup);
void VgrWriteBarData(const GraphSetup& setup);
void VgrWriteScatterData(const GraphSetup& setup);
// A histogram on a value axis: bin i of the scale (from lower + i * interval
// to the next label) gets a bar of height counts[i] that stands on the bin's
// edges as x_map places them. Recorded as ScatterData bars at the bins'
// centres, which the players widen to the midpoints between neighbours: the
// bins' edges (two bins at least).
void VgrWriteHistogram(const AxisScale& bins, const int* counts, const GraphAxisMap& x_map,
                       const GraphAxisMap& y_map, bool colour);
// The box plot of count ascending values (pointers, as sorted by
// BuildSortedValidIndex) between left and right.
void VgrWriteBoxPlot(const double* const* sorted, int32_t count, int32_t left, int32_t right, const GraphAxisMap& map);

// ---- Decorations ---------------------------------------------------------------------
// Entries numbered from 0 at the graph's first: runs where shade is valid
// and non-zero, then single entries where grid is. Either may be empty.
void VgrWriteShading(const EntryValues& grid, const EntryValues& shade, int32_t first, int32_t last);
// Lines across the plot at each valid value: vertical ones at x positions,
// else horizontal ones.
void VgrWriteGridLines(bool vertical, const double* values, int32_t count, const GraphAxisMap& map);
// rows is an N x 2 matrix stored by columns: a band between rows[i] and
// rows[N + i] across the plot, vertical bands on the x map.
void VgrWriteShadeBands(bool vertical, const double* rows, int32_t count, const GraphAxisMap& map);
// rows is N x 2 by columns: the line y = rows[i] + rows[N + i] x, clipped.
void VgrWriteStraightLines(const double* rows, int32_t count, const GraphAxisMap& x_map, const GraphAxisMap& y_map);
// A label per series at its roomiest entry, above or below its line.
// labels[i] is series i's key label.
void VgrWriteSeriesLabels(const GraphSetup& setup, const std::vector<std::string>& labels);
// Contour lines of f (nx x ny, stored by columns: f(i, j) = f[i + nx j]) at
// the levels; levels that are not finite are dropped, the rest taken in
// ascending order.
void VgrWriteContours(const double* x, const double* y, int32_t nx, int32_t ny, const double* f, const double* levels,
                      int32_t level_count, const GraphAxisMap& x_map, const GraphAxisMap& y_map);
