// Report windows of the interactive program: a titled report opens in a
// MOLVReport, untitled ones are listed and kept in the ring of recent
// reports, which "Restore Report" reopens newest first.
#pragma once
#include "core/report/report.h"
#include "framework/win32/tabledoc.h"

// The report window's toolbar commands.
namespace reportbutton {
constexpr int kSave = 1, kPrint = 2, kSelectAll = 3;
}

// A report window with its own toolbar (Save, Print, Select All) that
// "Close All Reports" (notice 513) closes; EReport, which the data-file
// and series windows open for their statistics, stays open then.
class MOLVReport : public EReport {
 public:
  MOLVReport(const ReportTable& table, const std::string& title);
  void DoToolbarButton(int command) override;
  int OnNotify(int code, intptr_t argument) override;
};

// A titled report's window (the report-output service's opener).
bool OpenReportWindow(const ReportTable& table, const char* title);
// Restore Report: the kept report at the restore position in a window
// titled "Report"; false when none is left.
bool ReopenLastReport();
// The enabled state of Restore Report follows the ring from now on.
void InstallReportWindows();
