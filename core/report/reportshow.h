// The report-output service in its headless form: every report is listed to
// the output, and a copy is kept among the most recent reports.
#pragma once
#include <deque>

#include "core/report/report.h"

inline constexpr size_t kRecentReportCount = 10;

// Lists the table on the current output, the title (when given) on a line
// before it and a blank line after it, and keeps a copy of the table.
void ShowReport(const ReportTable& table, const char* title);

struct RecentReport {
  ReportTable table;
  std::string title;
};
// Oldest first; at most kRecentReportCount.
const std::deque<RecentReport>& RecentReports();
void ClearRecentReports();
