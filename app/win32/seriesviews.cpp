#include "app/win32/seriesviews.h"

// Placeholders until the views are drawn.
void FrequencyPlotView(const ViewSeries&) {}
void TimeGraphView(const std::vector<ViewSeries>&) {}
void BoxPlotsView(const std::vector<ViewSeries>&) {}
void StatisticsView(const std::vector<ViewSeries>&) {}
void AutocorrelationsView(const ViewSeries&, int) {}
