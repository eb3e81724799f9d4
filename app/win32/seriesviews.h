// The analysis views offered on selected series by the data-file window, the
// series window and the data-file editor program: frequency plot, time graph,
// box plots, descriptive statistics and autocorrelations. Each view opens a
// graph window or a report window of its own; a refusal is a message box.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/model/analysisviews.h"  // ViewSeries
#include "core/calendar/calendar.h"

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

// The series window's single-series views: "Graph: <name>" and "Box Plot:
// <name>".
void SeriesGraphView(const ViewSeries& series);
void BoxPlotView(const ViewSeries& series);
// A report window of the views (an EReport, which Close All Reports leaves
// open), activated; false when it could not be made.
bool OpenViewReport(const ReportTable& table, const std::string& title);
// The series editors' buttons 8 and 9 draw through these views.
void InstallSeriesViews();
