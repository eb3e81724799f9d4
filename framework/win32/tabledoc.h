// Table windows: MDI documents built on the table grid and its cell editor.
//
// ETableEditDocument  an editable table window (edits in a bar above the table)
// ETwoDDisplayDocument  adds title lines, the style word (read-only, the Enter
//                     direction), menus and key routing through the window's
//                     navigator; the base of the matrix, series-edit and
//                     user-dialog windows
// EHybridDocument     rows are the items of an EList, selected as whole rows
//                     (the series and global-variable windows)
// ESpreadSheetDocument  shows a report table it owns (ESpreadData) with a
//                     rectangle selection, and exports, copies and prints it
// EReport             a read-only report window: Copy, Select All, Export
//                     and Print
//
// A subclass supplies the data slots of the grid (GetDimensions, GetCell,
// GetColumnHeader, ColumnWidth ...) where its base does not.
#pragma once
#include <cstdint>
#include <string>

#include "framework/model/export.h"
#include "framework/model/spreadsheet.h"
#include "framework/model/tableselect.h"
#include "framework/win32/document.h"
#include "framework/win32/exportdoc.h"
#include "framework/win32/table.h"

// The style word of ETwoDDisplayDocument.
namespace tablestyle {
constexpr unsigned kReadOnly = 0x01, kEnterDown = 0x20, kEnterRight = 0x40;
}
// The drag options (EDragDrop::SetOptions).
namespace dragoption {
constexpr unsigned kDoubleClick = 0x02, kSelectOnClick = 0x01, kDrag = 0x04, kDragScrolls = 0x08,
                   kClickAnchorsOnly = 0x10, kEscapeKeeps = 0x20;
}
// The Done button's toolbar code.
constexpr int kDoneButtonCode = 99;

class ETableEditDocument : public EDocument, public ETableEdit {
 public:
  explicit ETableEditDocument(bool done_button);
  void OnVScroll(int code, int position) override { ETable::OnVScroll(code, position); }
  void OnHScroll(int code, int position) override { ETable::OnHScroll(code, position); }
  // 99 (the Done button): Save, then Close.
  void DoToolbarButton(int code) override;
  void OnActivate() override { FocusEditBox(); }
  void OnDeactivate() override {}
};

class ETwoDDisplayDocument : public ETableEditDocument, public virtual ENavigator {
 public:
  ETwoDDisplayDocument(bool done_button, unsigned style, unsigned drag_options);
  bool IsTableReadOnly() const { return (style_ & tablestyle::kReadOnly) != 0; }

  // The window is attached: the table measures its font, the top margin
  // takes the title lines and (unless read-only) the edit bar.
  void OnContentAttached() override { SetUpTable(); }
  virtual void SetUpTable();
  void UpdateMenus() override;
  void LayoutToClient() override;
  void Paint() override { Refresh(); }
  void OnDeactivate() override { HideFocusMark(); }
  virtual void Refresh();
  virtual void ActivateItem(int32_t /*row*/, int32_t /*column*/) {}
  // The navigator first, then the table.
  bool OnKey(UINT message, WPARAM key, bool is_key_down) override;
  virtual void GetTitleLine(int32_t /*index*/, std::string* text) { text->clear(); }
  // A cell's value and kind for owners that keep numbers (missing, blank by default).
  virtual int GetCellValue(int32_t row, int32_t column, double* value);
  // One title line at the left, 2 pixels in from the top of its line.
  void DrawTitleLine(int32_t index, const std::string& text);

 private:
  unsigned style_;
};

// Rows are the items of the document's EList, selected whole.
class EHybridDocument : public ETwoDDisplayDocument,
                        public EExportDocument,
                        public EList,
                        public ETableLinearSelect {
 public:
  EHybridDocument(bool done_button, unsigned style, unsigned drag_options);
  // Space anchors, Escape clears (unless the option keeps it), Enter with
  // the double-click option activates the focus row.
  bool PreviewNavigation(int code) override;
  bool OnMouse(int kind, WPARAM key_flags, int x, int y) override;
  bool ShiftHeld() override { return KeyShiftHeld(); }
  bool ControlHeld() override { return KeyControlHeld(); }
  void SelectionPresenceChanged() override { InvalidateMenus(); }
  void SelectAll() override { SelectEverything(true); }

  // Export and print answers from the table: the selected rows (or all),
  // every column, the cells' texts.
  bool HasExportSelection() override { return GetSelectedCount() > 0; }
  int32_t RowCount(bool selection_only) override;
  int32_t ColumnCount(bool selection_only) override;
  bool IsRowIncluded(bool selection_only, int32_t row) override;
  bool IsColumnIncluded(bool, int32_t) override { return true; }
  void GetColumnHeader(int32_t column, std::string* text, int32_t* width, char* kind) override;
  int32_t GetColumnHeader(int32_t column, std::string* text, int* alignment) override {
    return ETwoDDisplayDocument::GetColumnHeader(column, text, alignment);
  }
  int GetExportCell(int32_t row, int32_t column, std::string* text, double* value) override;
  std::string GetTitle() override { return GetTitleWithTag(); }
};

// A report table in a window.
class ESpreadSheetDocument : public ETwoDDisplayDocument, public ESpreadSheetModel {
 public:
  // The window shows a deep copy of the table.
  ESpreadSheetDocument(unsigned style, unsigned drag_options, const ReportTable& table);
  ESpreadSheetDocument(unsigned style, unsigned drag_options);

  void SelectAll() override { SelectEverything(true); }
  void UpdateMenus() override;
  void SelectionPresenceChanged() override { InvalidateMenus(); }
  bool ShiftHeld() override { return KeyShiftHeld(); }
  bool ControlHeld() override { return KeyControlHeld(); }
  std::string GetTitle() override { return GetTitleWithTag(); }

  // Copies the table (the selection when there is one) as text, DIF and WK1.
  bool CopyToClipboard();
  // File, Print: the table, or its selection.
  void Print() override { PrintTableDocument(*this); }
  // File, Merge: ImportData.
  int Merge() override { return ImportData() ? 1 : 0; }
  // The Open dialog "Import Data" over comma- and tab-delimited text, Lotus,
  // Excel and dBase files (the type of the last import first); the file's
  // table is read into the window's.
  bool ImportData();
};

// A read-only report window: a click selects; Copy and Select All.
class EReport : public ESpreadSheetDocument {
 public:
  EReport(const ReportTable& table, const std::string& title);
  void Copy() override { CopyReport(); }
  int Export() override { return ExportReport() ? 1 : 0; }
  bool CopyReport() { return CopyToClipboard(); }
  // The export titled "Export Report".
  bool ExportReport() { return ExportTableToFile(*this, "Export Report"); }
  void UpdateMenus() override;
};

// Puts the three formats of a copy on the clipboard: false (after the alert)
// when another program holds the clipboard.
bool CopyTableToClipboard(EExportDocument& doc);
