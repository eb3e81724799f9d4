// The statistics instructions of group 7: TABLE, STATISTICS, EXTREMUM and
// MVSTATS, run through the group's dispatcher.
#pragma once

struct ReportTable;

void RunTableSeries();
void RunStatistics();
void RunExtremum();
void RunMovingStatistics();
// The six columns of TABLE's report (and the descriptive statistics of the
// windows): Series, Obs, Mean, Std Error, Minimum, Maximum.
void DefineSeriesSummaryColumns(ReportTable& table);
// Templates and options of the four (the dispatcher is attached by the group).
void RegisterSeriesStatisticsInstructions();
