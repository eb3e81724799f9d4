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
// Oldest first; at most kRecentReportCount. The ring lives for the whole
// run: no reset empties it.
const std::deque<RecentReport>& RecentReports();
void ClearRecentReports();

// Restoring kept reports, newest first, each once: every report kept makes
// itself the next to restore.
// True while a kept report is left to restore.
bool ReportRingHasEntry();
// The kept report to restore (null when none is left); the next call gives
// the one kept before it.
const RecentReport* TakeReportToRestore();
// Told whenever ReportRingHasEntry may have changed (the menu item's state).
using ReportRingListener = void (*)();
void SetReportRingListener(ReportRingListener listener);
