/*
 * Turns series into graph windows or report windows. The graph views hand a recording function to
 * ShowGraph, which runs it, deals with errors and refusals, and opens a window on the recorded
 * bytes. Statistics fill a report table instead and open it through OpenViewReport. Recording uses
 * shared state, so one view is finished or discarded before the next begins.
 */
#include "app/win32/seriesviews.h"

#include <functional>

#include "app/model/tsedit.h"
#include "app/win32/graphdoc.h"
#include "core/base/hooks.h"
#include "core/report/report.h"
#include "framework/win32/tabledoc.h"
#include "graphics/record/recorder.h"

namespace {

void Alert(const std::string& text) {
  if (Hooks().show_alert) Hooks().show_alert(text.c_str());
}

// Records the view (an error ends only the view, its message in a box) and
// shows it in a graph window of its title.
void ShowGraph(const std::function<ViewOutcome()>& record) {
  ViewOutcome outcome;
  if (!RunShowingMessages([&] { outcome = record(); })) {
    // An error can leave half a picture behind, which must not end up in the next graph.
    DiscardRecording();
    return;
  }
  if (!outcome.recorded) {
    // A refusal without a message ends silently.
    if (!outcome.message.empty()) Alert(outcome.message);
    return;
  }
  OpenGraphWindow(outcome.title);
  // The window is opened under its title first and then given the recorded bytes.
  FinishGraphWindow(RecordingBytes());
}

void PlotEditedSeries(const ViewSeries& series, bool histogram) {
  if (histogram)
    FrequencyPlotView(series);
  else
    TimeGraphView({series});
}

}  // namespace

void FrequencyPlotView(const ViewSeries& series) {
  ShowGraph([&] { return RecordFrequencyPlot(series); });
}

void TimeGraphView(const std::vector<ViewSeries>& series) {
  ShowGraph([&] { return RecordTimeGraph(series); });
}

void SeriesGraphView(const ViewSeries& series) {
  ShowGraph([&] { return RecordTimeGraph({series}, 0, "Graph: " + series.name); });
}

void BoxPlotsView(const std::vector<ViewSeries>& series) {
  ShowGraph([&] { return RecordBoxPlots(series); });
}

void BoxPlotView(const ViewSeries& series) {
  ShowGraph([&] { return RecordBoxPlot(series); });
}

void AutocorrelationsView(const ViewSeries& series, int lags) {
  ShowGraph([&] { return RecordAutocorrelations(series, lags); });
}

bool OpenViewReport(const ReportTable& table, const std::string& title) {
  EReport* report = CreateDocument<EReport>(table, title);
  if (!report) return false;
  report->Activate();
  return true;
}

void StatisticsView(const std::vector<ViewSeries>& series) {
  ReportTable table;
  DescriptiveStatisticsReport(table, series);
  OpenViewReport(table, "Descriptive Statistics");
  // The table is freed here whether or not the window could be made.
  ReportFree(table);
}

void InstallSeriesViews() { SetSeriesPlotter(PlotEditedSeries); }
