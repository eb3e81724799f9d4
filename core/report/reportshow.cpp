/*
 * Offers a titled table to the installed window opener first; when that does not take it, a copy
 * goes into a bounded ring and is listed on the current output. A restore index walks back from
 * the newest kept copy, and the listener is told each time that index is set or moved.
 */
#include "core/report/reportshow.h"

#include "core/base/output.h"
#include "core/report/reportrender.h"

namespace {
ReportWindowOpener g_opener = nullptr;
ReportRingListener g_ring_listener = nullptr;
// Index into the ring of the next report to restore; -1: none.
int g_restore = -1;

void RingChanged() {
  if (g_ring_listener) g_ring_listener();
}

std::deque<RecentReport>& Ring() {
  static std::deque<RecentReport> ring;
  return ring;
}
}  // namespace

void SetReportWindowOpener(ReportWindowOpener opener) { g_opener = opener; }

void ShowReport(const ReportTable& table, const char* title) {
  if (title && *title && g_opener && g_opener(table, title)) return;
  auto& ring = Ring();
  if (ring.size() == kRecentReportCount) {
    // The oldest table is released before its record is popped, which holds the ring at its limit.
    ReportFree(ring.front().table);
    ring.pop_front();
  }
  ring.emplace_back();
  RecentReport& kept = ring.back();
  ReportCopy(kept.table, table);
  kept.title = title ? title : "";
  g_restore = static_cast<int>(ring.size()) - 1;
  RingChanged();
  // Without a window the titled report is listed like any other, under its title.
  if (title && *title) OutputPrintf("%s\n", title);
  ReportPrint(kept.table, static_cast<IOUnit*>(nullptr));
  OutputPrintf("\n");
}

const std::deque<RecentReport>& RecentReports() { return Ring(); }
void ClearRecentReports() {
  for (RecentReport& kept : Ring()) ReportFree(kept.table);
  Ring().clear();
  g_restore = -1;
  RingChanged();
}

bool ReportRingHasEntry() { return g_restore >= 0; }

const RecentReport* TakeReportToRestore() {
  if (g_restore < 0 || g_restore >= static_cast<int>(Ring().size())) return nullptr;
  // The address stays good until this entry is dropped: a deque changed at its ends leaves the
  // others in place.
  const RecentReport* kept = &Ring()[static_cast<size_t>(g_restore)];
  --g_restore;
  RingChanged();
  return kept;
}

void SetReportRingListener(ReportRingListener listener) { g_ring_listener = listener; }
