// What the table tests and the screenshots share: the sales report, the
// dialog with a list and a table, a click on a cell, and a second program
// holding the clipboard.
#pragma once
#include "tests/gui/gtest_winelib.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/base/output.h"
#include "core/report/report.h"
#include "core/report/reportrender.h"
#include "framework/model/dlgtemplate.h"
#include "framework/model/tablegrid.h"
#include "framework/win32/dialog.h"
#include "tests/gui/gui_support.h"

inline std::string SalesRegion(int32_t row) { return "R" + std::to_string(row); }
inline double SalesValue(int32_t row, int32_t column) { return ((row * 7 + column * 13) % 1000) / 4.0; }
inline std::string SalesText(int32_t row, int32_t column) { return FormatToString("%.2lf", SalesValue(row, column)); }

// Rows r1..r2 and columns c1..c2 of the sales table (Region, Q1, Q2, Q3),
// from row and column 0 of the table.
inline void FillSales(ReportTable& t, int32_t r1, int32_t r2, int32_t c1, int32_t c2) {
  static const char* const kLabels[] = {"Region", "Q1", "Q2", "Q3"};
  for (int32_t c = c1; c <= c2; ++c) ReportDefineColumn(t, c - c1, c == 0 ? 8 : 9, c == 0 ? 'N' : '0', kLabels[c]);
  for (int32_t r = r1; r <= r2; ++r)
    for (int32_t c = c1; c <= c2; ++c) {
      if (c == 0)
        ReportSetText(t, r - r1, 0, ReportFlagLeft, kReportNoSpan, SalesRegion(r));
      else
        ReportSetReal(t, r - r1, c - c1, ReportFlagRight, SalesValue(r, c));
    }
  for (int32_t c = c1; c <= c2; ++c)
    if (c > 0) ReportSetColumnsFormat(t, c - c1, c - c1, "%.2lf");
}

// The bytes a writer gives for rows r1..r2 and columns c1..c2 of the sales
// table.
inline std::string WriterBytes(CellWriter writer, int32_t r1, int32_t r2, int32_t c1, int32_t c2) {
  ReportTable t;
  ReportInit(t);
  FillSales(t, r1, r2, c1, c2);
  StringOutputTarget out;
  ReportWriteTable(t, writer, out);
  ReportFree(t);
  return out.text();
}

// OK, Cancel, a list (3) and a table (4) beside it.
inline std::vector<uint8_t> ListAndTableTemplate() {
  DialogTemplateBuilder b(SystemFontMetrics());
  b.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "OK");
  b.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "Cancel");
  b.AddSizedControl(dlg::kItemList, 0, 10, 6);
  b.AddSizedControl(dlg::kTable, dlg::kBeside, 24, 6);
  b.LayoutButtonRow();
  return b.BuildTemplate("Series and bounds");
}

// Another program with the clipboard open for the life of the object.
class ClipboardHolder {
 public:
  ClipboardHolder() {
    release_ = CreateEventA(nullptr, TRUE, FALSE, "molv_clip_release");
    const std::string command = "'" + ModuleDirectory() + "molv_clipboard_tool.exe' hold >/dev/null 2>&1 &";
    if (std::system(command.c_str()) != 0) {
      error_ = "could not start " + command;
      return;
    }
    // A new Wine process takes a moment to start.
    for (int i = 0; i < 600 && !held_; ++i) {
      held_ = OpenEventA(SYNCHRONIZE, FALSE, "molv_clip_held");
      if (!held_) Sleep(100);
    }
    if (!held_) error_ = "the holder did not open the clipboard";
  }
  ~ClipboardHolder() {
    SetEvent(release_);
    // The holder closes the clipboard, then its event: once nobody holds the
    // event it is gone.
    if (held_) {
      CloseHandle(held_);
      for (int i = 0; i < 100; ++i) {
        HANDLE still = OpenEventA(SYNCHRONIZE, FALSE, "molv_clip_held");
        if (!still) break;
        CloseHandle(still);
        Sleep(100);
      }
    }
    CloseHandle(release_);
  }
  bool Holding() const { return held_ != nullptr; }
  const std::string& Error() const { return error_; }

 private:
  HANDLE release_ = nullptr;
  HANDLE held_ = nullptr;
  std::string error_;
};

// A click (press and release) at the centre of a cell of a table window.
inline void ClickCell(HWND window, TableGrid& table, int32_t row, int32_t column, WPARAM keys = 0) {
  PixelBox box;
  ASSERT_TRUE(table.CellRect(row, column, true, &box)) << row << "," << column;
  const LPARAM at = MAKELPARAM((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
  SendMessageA(window, WM_LBUTTONUP, keys, at);
}
