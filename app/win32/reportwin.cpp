/*
 * Shows finished report tables in windows of their own and keeps the Restore Report command in
 * step with the ring of recent reports. Titled and restored reports share one path: a MOLVReport
 * is created on the table, then activated.
 */
#include "app/win32/reportwin.h"

#include "app/win32/molvappl.h"
#include "app/win32/textwindow.h"
#include "core/report/reportshow.h"
#include "framework/win32/state.h"

namespace {
EToolButton g_buttons[] = {
    {121, 0, reportbutton::kSave, 0, 0, 0, 0, 0, 0},
    {131, 0, reportbutton::kPrint, 0, 0, 0, 0, 0, 0},
    {151, 0, reportbutton::kSelectAll, 0, 0, 0, 0, 0, 0},
    {0, 0, -1, 0, 0, 0, 0, 0, 0},
};

void RefreshRestoreItem() {
  if (EApplication* app = EApplication::Get()) app->EnableCommand(cmd::kRestoreReport, ReportRingHasEntry());
}

bool OpenReport(const ReportTable& table, const std::string& title) {
  MOLVReport* report = CreateDocument<MOLVReport>(table, title);
  if (!report) return false;
  report->Activate();
  return true;
}
}  // namespace

MOLVReport::MOLVReport(const ReportTable& table, const std::string& title) : EReport(table, title) {
  Buttons().SetButtons(g_buttons);
}

void MOLVReport::DoToolbarButton(int command) {
  switch (command) {
    case reportbutton::kSave: ExportReport(); break;
    case reportbutton::kPrint: Print(); break;
    case reportbutton::kSelectAll: SelectAll(); break;
    default: break;
  }
}

int MOLVReport::OnNotify(int code, intptr_t) {
  if (code == notice::kCloseUnitWindows) Close();
  return 0;
}

bool OpenReportWindow(const ReportTable& table, const char* title) { return OpenReport(table, title ? title : ""); }

// An empty ring gives null, which ends the call before a window is made. False can therefore also
// mean that the window could not be created.
bool ReopenLastReport() {
  const RecentReport* kept = TakeReportToRestore();
  return kept && OpenReport(kept->table, "Report");
}

void InstallReportWindows() {
  // The listener hears of later changes, so the direct call sets the command for what the ring
  // holds already.
  SetReportRingListener(RefreshRestoreItem);
  RefreshRestoreItem();
}
