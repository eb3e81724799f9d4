// The statistics instructions of group 7: TABLE, STATISTICS, EXTREMUM and
// MVSTATS, run through the group's dispatcher.
#pragma once

void RunTableSeries();
void RunStatistics();
void RunExtremum();
void RunMovingStatistics();
// Templates and options of the four (the dispatcher is attached by the group).
void RegisterSeriesStatisticsInstructions();
