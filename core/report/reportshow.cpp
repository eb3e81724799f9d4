#include "core/report/reportshow.h"

#include "core/base/output.h"
#include "core/report/reportrender.h"

namespace {
std::deque<RecentReport>& Ring() {
  static std::deque<RecentReport> ring;
  return ring;
}
}  // namespace

void ShowReport(const ReportTable& table, const char* title) {
  auto& ring = Ring();
  if (ring.size() == kRecentReportCount) {
    ReportFree(ring.front().table);
    ring.pop_front();
  }
  ring.emplace_back();
  RecentReport& kept = ring.back();
  ReportCopy(kept.table, table);
  kept.title = title ? title : "";
  // Without a window the titled report is listed like any other, under its title.
  if (title && *title) OutputPrintf("%s\n", title);
  ReportPrint(kept.table, static_cast<IOUnit*>(nullptr));
  OutputPrintf("\n");
}

const std::deque<RecentReport>& RecentReports() { return Ring(); }
void ClearRecentReports() {
  for (RecentReport& kept : Ring()) ReportFree(kept.table);
  Ring().clear();
}
