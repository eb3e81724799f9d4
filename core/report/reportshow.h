// The report-output service in its headless form: every report is listed to
// the output, and a copy is kept among the most recent reports.
#pragma once
#include <deque>

#include "core/report/report.h"

inline constexpr size_t kRecentReportCount = 10;

// A titled report goes to the window the opener makes for it (the windowed
// program's report windows); true when one was opened.
using ReportWindowOpener = bool (*)(const ReportTable& table, const char* title);
// Null: no windows (titled reports are listed like the others).
void SetReportWindowOpener(ReportWindowOpener opener);

// With a title and a window opener the table opens in a window of that
// title (the ring is not touched, nothing is listed). Otherwise the table is
// listed on the current output, the title (when given) on a line before it
// and a blank line after it, and a copy is kept.
void ShowReport(const ReportTable& table, const char* title);

struct RecentReport {
  ReportTable table;
  std::string title;
};
// Oldest first; at most kRecentReportCount.
const std::deque<RecentReport>& RecentReports();
void ClearRecentReports();
