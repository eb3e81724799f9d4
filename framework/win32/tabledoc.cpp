/*
 * Document windows built on the table grid: an editable table, a display with title lines, a
 * selectable list and a spreadsheet with import, export and a read-only report form. Each layer
 * handles its own keys, menus or cells and passes the rest to the layer below. SetUpTable has to
 * run once the window exists, since it attaches the grid and creates the edit bar. Copying goes
 * through the export interface, so one routine writes any document that supplies rows, columns and
 * cells.
 */
#include "framework/win32/tabledoc.h"

#include <algorithm>

#include "core/base/missing.h"
#include "framework/model/filetypes.h"
#include "framework/win32/application.h"
#include "framework/win32/filedialogs.h"
#include "framework/win32/state.h"

namespace {
EApplication* App() { return EApplication::Get(); }

// Does nothing when there is no application object.
void EnableCommands(std::initializer_list<int> ids, bool enable) {
  if (EApplication* app = App())
    for (int id : ids) app->EnableCommand(id, enable);
}
}  // namespace

// ---- ETableEditDocument --------------------------------------------------------

ETableEditDocument::ETableEditDocument(bool done_button) {
  // These windows edit in the bar above the table.
  SetInPlace(false);
  SetDoneButton(done_button);
}

void ETableEditDocument::DoToolbarButton(int code) {
  if (code != kDoneButtonCode) return;
  // A save that fails or is refused leaves the window open with its edits.
  if (Save()) Close();
}

// ---- ETwoDDisplayDocument ------------------------------------------------------

ETwoDDisplayDocument::ETwoDDisplayDocument(bool done_button, unsigned style, unsigned drag_options)
    : ETableEditDocument(done_button), style_(style) {
  // The style bits are translated into table settings once, here. When both Enter bits are set,
  // down wins over right.
  SetEditReadOnly((style & tablestyle::kReadOnly) != 0);
  if (style & tablestyle::kEnterDown)
    SetEnterDirection(kEnterDown);
  else if (style & tablestyle::kEnterRight)
    SetEnterDirection(kEnterRight);
  SetOptions(drag_options);
}

void ETwoDDisplayDocument::SetUpTable() {
  // Attaching comes first: BoxCreate makes no box while the table window is unset.
  AttachTableWindow(Window());
  // The space above the grid holds the title lines and, for an editable table, the edit bar; a
  // read-only table gets neither bar nor box.
  int32_t margin = TitleHeight();
  if (!IsTableReadOnly()) margin += BarHeight();
  SetTopMargin(margin);
  if (!IsTableReadOnly()) CreateEditWindow();
}

void ETwoDDisplayDocument::UpdateMenus() {
  EnableCommands({10010, 10005}, true);
  EnableCommands({10006, 10007, 10023, 10024, 10025, 10026, 10027, 10031, 10032, 10033}, false);
}

void ETwoDDisplayDocument::LayoutToClient() {
  RECT r;
  GetInsetClientRect(&r);
  SetTableRect(r.left, r.top, r.right, r.bottom);
}

void ETwoDDisplayDocument::Refresh() {
  std::string text;
  for (int32_t i = 0; i < TitleLineCount(); ++i) {
    GetTitleLine(i, &text);
    DrawTitleLine(i, text);
  }
  if (!IsTableReadOnly()) DrawEditBar();
  RepaintAll();
}

bool ETwoDDisplayDocument::OnKey(UINT message, WPARAM key, bool is_key_down) {
  // The key classifier is asked before the table. A taken key ends here; a resetting key clears
  // the navigator but is reported as not handled; anything else reaches the editor.
  switch (ClassifyKey(static_cast<int>(key), message == WM_KEYDOWN && is_key_down)) {
    case kTaken:
      NavigatorTarget();
      return true;
    case kResets:
      ResetNavigator();
      return false;
    default:
      return ETableEdit::OnKey(message, key, is_key_down);
  }
}

// Default for documents without numeric values: the cell is blank and the value is set to missing,
// so the caller never reads an unset number.
int ETwoDDisplayDocument::GetCellValue(int32_t, int32_t, double* value) {
  *value = MissingValue;
  return cellkind::kBlank;
}

void ETwoDDisplayDocument::DrawTitleLine(int32_t index, const std::string& text) {
  HDC dc = AcquireDC();
  HFONT font = SelectFont();
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  TextOutA(dc, 2, index * LineHeight() + 2, text.c_str(), static_cast<int>(text.size()));
  RestoreFont(font);
  ReleaseDC();
}

// ---- EHybridDocument -----------------------------------------------------------

EHybridDocument::EHybridDocument(bool done_button, unsigned style, unsigned drag_options)
    : ETwoDDisplayDocument(done_button, style, drag_options) {
  // The document serves as its own selection list.
  SetSelectList(this);
}

// True means the key is used up; false leaves it to the normal navigation. Escape and Return are
// therefore taken only when the document's settings allow it.
bool EHybridDocument::PreviewNavigation(int code) {
  switch (code) {
    case navkey::kSpace:
      Click(false, true);
      return true;
    case navkey::kEscape:
      if (EscapeKeepsSelection()) return false;
      SelectEverything(false);
      return true;
    case navkey::kReturn:
      if (!DoubleClickMoves()) return false;
      ActivateItem(FocusRow(), FocusColumn());
      return true;
    default:
      return false;
  }
}

bool EHybridDocument::OnMouse(int kind, WPARAM key_flags, int x, int y) {
  const bool handled = ETable::OnMouse(kind, key_flags, x, y);
  if (handled && LastClickKind() == kClickDouble) {
    // Cleared before activating, so the same double click cannot activate the item again on a
    // later mouse event.
    SetLastClickKind(kClickNone);
    ActivateItem(FocusRow(), FocusColumn());
  }
  return handled;
}

int32_t EHybridDocument::RowCount(bool selection_only) {
  // Asking for the selection with nothing selected means all rows: of 10 rows with 3 selected the
  // count is 3, with none selected 10. IsRowIncluded must follow the same rule, or the count and
  // the rows written would differ.
  return selection_only && GetSelectedCount() > 0 ? GetSelectedCount() : GetCount();
}

int32_t EHybridDocument::ColumnCount(bool) {
  int32_t rows = 0, columns = 0;
  GetDimensions(&rows, &columns);
  return columns;
}

bool EHybridDocument::IsRowIncluded(bool selection_only, int32_t row) {
  return !(selection_only && GetSelectedCount() > 0) || IsSelected(row);
}

void EHybridDocument::GetColumnHeader(int32_t column, std::string* text, int32_t* width, char* kind) {
  int alignment = 0;
  ETwoDDisplayDocument::GetColumnHeader(column, text, &alignment);
  *width = static_cast<int32_t>(text->size());
  *kind = 'N';
}

int EHybridDocument::GetExportCell(int32_t row, int32_t column, std::string* text, double* value) {
  TableCellText cell;
  // Only normal and read-only-look cells with some text are exported, and as text; the value stays
  // 0, so numbers travel in their displayed form.
  const int kind = GetCell(row, column, &cell);
  *value = 0;
  *text = cell.text;
  if (kind != cellkind::kNormal && kind != cellkind::kReadOnlyLook) return exportcell::kEmpty;
  return text->empty() ? exportcell::kEmpty : exportcell::kText;
}

// ---- ESpreadSheetDocument ------------------------------------------------------

ESpreadSheetDocument::ESpreadSheetDocument(unsigned style, unsigned drag_options, const ReportTable& table)
    : ETwoDDisplayDocument(false, style, drag_options), ESpreadSheetModel(table) {}

ESpreadSheetDocument::ESpreadSheetDocument(unsigned style, unsigned drag_options)
    : ETwoDDisplayDocument(false, style, drag_options) {}

void ESpreadSheetDocument::UpdateMenus() {
  EnableCommands({10005, 10023, 10024, 10025, 10027}, true);
  EnableCommands({10026, 10031, 10032, 10033}, false);
}

bool ESpreadSheetDocument::ImportData() {
  // Static, so the next import dialog starts with the file type chosen last, in whichever
  // spreadsheet that was.
  static int32_t last_type = 103;
  static const int32_t kTypes[] = {103, 104, 102, 105, 106, 0};
  if (BrowseFileAndOpen(nullptr, "", "Import Data", kTypes, last_type, 0) <= 0) return false;
  last_type = GetLastFileDialogType();
  BeginWaitCursor();
  const bool read = ImportFileInto(*this, CurrentFileName(), last_type);
  EndWaitCursor();
  // New rows and columns, new widths.
  UpdateRanges();
  // Runs even when the read failed, so whatever did reach the table is shown. The ranges are
  // updated first because the import may have changed the number of rows and columns.
  RepaintAll();
  InvalidateMenus();
  return read;
}

bool ESpreadSheetDocument::CopyToClipboard() { return CopyTableToClipboard(*this); }

// ---- EReport -------------------------------------------------------------------

EReport::EReport(const ReportTable& table, const std::string& title)
    : ESpreadSheetDocument(tablestyle::kReadOnly, dragoption::kSelectOnClick, table) {
  SetPathTitle(title, true);
}

void EReport::UpdateMenus() {
  // The order matters: the later calls win. The base enables 10023 and 10025, and this method
  // turns both off again for a report, while 10024 stays on.
  ESpreadSheetDocument::UpdateMenus();
  EnableCommands({10010, 10008, 10024}, true);
  EnableCommands({10025, 10023, 10031, 10032, 10033}, false);
}

// ---- Clipboard -----------------------------------------------------------------

bool CopyTableToClipboard(EExportDocument& doc) {
  // False only when there is no application or the clipboard cannot be opened; after that the
  // result is true.
  EApplication* app = App();
  if (!app || !app->OpenClipboardForApplication(true)) return false;
  BeginWaitCursor();
  // The writer calls back with each finished format: tab-separated goes out as plain text, the
  // others as binary data under their own clipboard kind. The clipboard must stay open until the
  // last callback.
  WriteTableClipboardFormats(doc, [app](int kind, const std::string& bytes) {
    if (kind == tablewriter::kTab)
      app->PutTextOnClipboard(bytes);
    else
      app->PutDataOnClipboard(kind == tablewriter::kDif ? clipkind::kDif : clipkind::kWk1, bytes);
  });
  app->CloseApplicationClipboard();
  EndWaitCursor();
  return true;
}
