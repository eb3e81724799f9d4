// The analysis views of selected series without windows: each graph is
// recorded (StartRecording .. FinishRecording; the recording stays in
// RecordingBytes) and each statistics view fills a report table. The
// windowed program puts the results into graph and report windows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/calendar/calendar.h"

struct ReportTable;

// One series handed to a view: values[0] stands at entry `first` of the
// calendar (entry 1 is the calendar's start). Entries outside a sample are
// handed over as missing values.
struct ViewSeries {
  std::string name;
  CalendarScheme calendar;
  int32_t first = 1;
  std::vector<double> values;
};

inline constexpr int kTimeGraphMostSeries = 9;
inline constexpr const char* kTooManyToGraph = "Sorry.  I Can Graph At Most 9";
inline constexpr const char* kNoData = "No Data";

// What a graph view did: recorded (the window takes RecordingBytes under the
// title), or refused with the message to show.
struct ViewOutcome {
  bool recorded = false;
  std::string title;
  std::string message;
};

// Bins of a frequency plot of n entries: the larger of 6 and int(sqrt(1.4 n)).
int FrequencyPlotBins(int32_t entries);
// Autocorrelation lags: asked, or for 0 entries / 6 at most 30.
int32_t AutocorrelationLags(int32_t entries, int32_t asked);
// The horizontal slot of each box: width 16383 for fewer than 5 boxes, else
// 65535 / count; the box keeps width / 5 clear on each side.
struct BoxSlot {
  int32_t width = 0;
  int32_t margin = 0;
};
BoxSlot BoxPlotSlot(int32_t count);

// "Frequency Plot: <name>"; "No Data" without a valid value.
ViewOutcome RecordFrequencyPlot(const ViewSeries& series);
// "Time:<first name>" with ".." for several series (title given: the
// single-series graph's "Graph: <name>"). Refuses ten or more series. The
// ranges are brought to the first series' calendar (error 1838 when one
// cannot be). graph_type: the program's time-graph type, style = type + 1.
ViewOutcome RecordTimeGraph(const std::vector<ViewSeries>& series, int graph_type = 0,
                            const std::string& title = "");
// "Box Plots": a box per series in slots across the plot. "No Data" when no
// series has a valid value. The progress box "Generating Box Plots" shows
// "Scanning Data", then "Drawing Plots", each counting the series.
ViewOutcome RecordBoxPlots(const std::vector<ViewSeries>& series);
// "Box Plot: <name>": the one box in the slot from 16383 to 32766.
ViewOutcome RecordBoxPlot(const ViewSeries& series);

// Autocorrelations to the lag about the mean, with the partial ones and
// the bands +-2 sqrt((1 + 2 sum_{j<k} r_j^2) / m) and +-2 sqrt(1 / m).
struct AutocorrelationFigures {
  int32_t lags = 0;
  int32_t used = 0;          // m: the valid values taken
  std::vector<double> acf;   // lags 0..L, acf[0] = 1
  std::vector<double> pacf;  // lags 0..L
  std::vector<double> band;  // lags 0..L, band[0] = 0
  double partial_band = 0;
};
AutocorrelationFigures ComputeAutocorrelationFigures(const ViewSeries& series, int32_t lags);
// "Autocorrelations of <name>"; "No Data" without a valid value.
ViewOutcome RecordAutocorrelations(const ViewSeries& series, int32_t lags = 0);

// The "Descriptive Statistics" report (the table is initialised here): a
// row per series with valid values (name, count, mean, standard error,
// minimum, maximum); series without any get no row. Returns the rows.
int32_t DescriptiveStatisticsReport(ReportTable& table, const std::vector<ViewSeries>& series);
