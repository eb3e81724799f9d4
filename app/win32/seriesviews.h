// The analysis views offered on selected series by the data-file window, the
// series window and the data-file editor program: frequency plot, time graph,
// box plots, descriptive statistics and autocorrelations. Each view opens a
// graph window or a report window of its own; a refusal is a message box.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/calendar/calendar.h"

// One series handed to a view: values[0] stands at entry `first` of the
// calendar (entry 1 is the calendar's start).
struct ViewSeries {
  std::string name;
  CalendarScheme calendar;
  int32_t first = 1;
  std::vector<double> values;
};

// "Frequency Plot: <name>".
void FrequencyPlotView(const ViewSeries& series);
// "Time:<first name>[..]"; ten or more series are refused.
void TimeGraphView(const std::vector<ViewSeries>& series);
// "Box Plots".
void BoxPlotsView(const std::vector<ViewSeries>& series);
// "Descriptive Statistics" report; series without valid values get no row.
void StatisticsView(const std::vector<ViewSeries>& series);
// "Autocorrelations of <name>"; lags 0 chooses n / 6, at most 30.
void AutocorrelationsView(const ViewSeries& series, int lags = 0);
