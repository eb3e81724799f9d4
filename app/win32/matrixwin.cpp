/*
 * Shows a matrix sheet in a table window, for viewing, editing or selecting cells, and connects
 * the sheet to the framework's toolbar, menus, clipboard, export and printing. OpenMatrixWindow
 * picks the window kind from the sheet's selection mode and hands the sheet over to it; the window
 * then asks the sheet for values, texts and widths and passes edits back. A modal window holds one
 * count of the interpreter's pause from OnContentReady until OnClosing, which first writes a named
 * selection. The program waits in the paused loop after the last window of a request series is
 * open.
 */
#include "app/win32/matrixwin.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "app/win32/interactive.h"
#include "app/win32/textwindow.h"
#include "app/windowinstr.h"
#include "core/program/toplevel.h"
#include "core/base/missing.h"
#include "framework/model/selection.h"
#include "framework/model/tableselect.h"
#include "framework/win32/application.h"
#include "framework/win32/exportdoc.h"
#include "framework/win32/state.h"
#include "framework/win32/toolbar.h"

namespace {
// The third entry of a row is the code that DoToolbarButton receives.
EToolButton g_buttons[] = {
    {131, 131, matrixbutton::kPrint, 0, 0, 0, 0, 0, 0},
    {121, 121, matrixbutton::kSave, 0, 0, 0, 0, 0, 0},
    {101, 101, matrixbutton::kUndo, 0, 0, 0, 0, 0, 0},
    {1003, 1003, matrixbutton::kMissingValue, 0, 0, 0, 0, 0, 0},
    {151, 151, matrixbutton::kSelectAll, 0, 0, 0, 0, 0, 0},
    {1004, 1004, matrixbutton::kFindMaximum, 0, 0, 0, 0, 0, 0},
    {1005, 1005, matrixbutton::kFindMinimum, 0, 0, 0, 0, 0, 0},
    {0, 0, -1, 0, 0, 0, 0, 0, 0},
};

void EnableCommands(std::initializer_list<int> ids, bool enable) {
  if (EApplication* app = EApplication::Get())
    for (int id : ids) app->EnableCommand(id, enable);
}

// Takes the sheet by reference because the constructor needs the style while it still holds the
// sheet in its parameter.
unsigned StyleOf(const MatrixSheet& sheet) {
  return sheet.Editable() ? 0u : tablestyle::kReadOnly;
}

// The editor and viewer select a rectangle; the selection windows whole
// rows, or cells (one a row, one a column, or any).
using MatrixDisplay = SheetRectSelect<MatrixSpread>;
using MatrixSelect = SheetRowSelect<MatrixSpread>;
using MatrixSelectScattered = SheetCellSelect<MatrixSpread>;
}  // namespace

// The base is initialised before the members, so it gets the raw pointer and the style while the
// parameter still owns the sheet. Only then does sheet_ take ownership; the sheet object itself
// does not move, so the base's pointer stays good.
MatrixSpread::MatrixSpread(std::unique_ptr<MatrixSheet> sheet, bool modal, const std::string& selection_name)
    : SheetCells(sheet.get(), modal, StyleOf(*sheet), dragoption::kSelectOnClick),
      sheet_(std::move(sheet)),
      modal_(modal),
      selection_name_(selection_name) {
  Buttons().SetButtons(g_buttons);
}

MatrixSpread::~MatrixSpread() = default;

// An index outside the title lines, negative ones included, gives an empty text.
void MatrixSpread::GetTitleLine(int32_t index, std::string* text) {
  const auto& lines = sheet_->TitleLines();
  if (index >= 0 && index < static_cast<int32_t>(lines.size()))
    *text = lines[static_cast<size_t>(index)];
  else
    text->clear();
}

int MatrixSpread::GetCellValue(int32_t row, int32_t column, double* value) {
  return sheet_->CellValue(row, column, value) == kSheetCellBlank ? cellkind::kBlank : cellkind::kNormal;
}

// Stores the value in the focus cell; on a sheet that is not editable it does nothing. The Missing
// Value button comes through here too.
void MatrixSpread::EditFocusCell(double value) {
  if (!sheet_->Editable()) return;
  sheet_->StoreValue(FocusRow(), FocusColumn(), value);
  CellStored();
  // The edit bar shows the cell's new text.
  MoveEditTo(FocusRow(), FocusColumn(), false);
}

// Follows every change of the sheet's values, by edit, undo or redo: the undo and redo entries may
// have changed, and the cells are repainted if the window exists.
void MatrixSpread::CellStored() {
  InvalidateMenus();
  if (Window()) RepaintAll();
}

// The focus stays where it is when the sheet finds no such cell.
void MatrixSpread::FindExtreme(bool largest) {
  SheetCell cell;
  if (sheet_->FindExtreme(largest, &cell)) MoveFocusTo(cell.row, cell.column, false);
}

void MatrixSpread::DoToolbarButton(int code) {
  switch (code) {
    case matrixbutton::kPrint: Print(); break;
    // The save button exports the table to a file; storing the matrix itself is Save's work.
    case matrixbutton::kSave: Export(); break;
    case matrixbutton::kUndo: Undo(); break;
    case matrixbutton::kMissingValue: EditFocusCell(MissingValue); break;
    case matrixbutton::kSelectAll: SelectAll(); break;
    case matrixbutton::kFindMaximum: FindExtreme(true); break;
    case matrixbutton::kFindMinimum: FindExtreme(false); break;
    case kDoneButtonCode: Close(); break;
    default: break;
  }
}

void MatrixSpread::OnActivate() {
  ETwoDDisplayDocument::OnActivate();
  // Bound now, so that the binding's layout (which enables every button)
  // comes before Missing Value's state and keeps it.
  TheToolBar()->BindButtons(&Buttons());
  // Matches the test in EditFocusCell, so the button is offered only where it would have an
  // effect.
  Buttons().SetEnabled(matrixbutton::kMissingValue, sheet_->Editable());
  TheToolBar()->InvalidateChangedButtons();
}

// Commands in neither list keep the state they already have.
void MatrixSpread::UpdateMenus() {
  EnableCommands({10010, 10008}, true);
  EnableCommands({10007, 10006, 10021, 10023, 10025, 10026, 10027, 10031, 10032, 10033}, false);
}

// The menus are refreshed only after the sheet was stored; a failed save leaves them and the
// window as they were.
bool MatrixSpread::Save() {
  if (!sheet_->Save()) return false;
  InvalidateMenus();
  return true;
}

void MatrixSpread::Copy() {
  BeginWaitCursor();
  CopyTableToClipboard(*this);
  EndWaitCursor();
}

int MatrixSpread::Export() {
  BeginWaitCursor();
  ExportTableToFile(*this, "Export Matrix");
  EndWaitCursor();
  return 1;
}

// When the sheet has nothing to undo, neither the menus nor the cells are refreshed.
void MatrixSpread::Undo() {
  SheetCell cell;
  if (sheet_->Undo(&cell)) CellStored();
}

void MatrixSpread::Redo() {
  SheetCell cell;
  if (sheet_->Redo(&cell)) CellStored();
}

// The name is filled in either case; the result tells whether the step is available.
bool MatrixSpread::GetUndoName(std::string* name) {
  *name = sheet_->UndoName();
  return sheet_->CanUndo();
}

bool MatrixSpread::GetRedoName(std::string* name) {
  *name = sheet_->RedoName();
  return sheet_->CanRedo();
}

// Each modal window adds one to PauseCount, and paused_ keeps a second call from adding another.
// With three modal windows open the count is 3, and closing two leaves 1, so the program still
// waits.
void MatrixSpread::OnContentReady() {
  if (modal_ && !paused_) {
    paused_ = true;
    PauseInterpreter();
  }
}

// The selection is written before the pause is given back, so that the program finds it when it
// goes on. An empty name means that there is nothing to write.
void MatrixSpread::OnClosing() {
  if (!selection_name_.empty()) {
    GiveSelection();
    sheet_->WriteSelectionByName(selection_name_);
  }
  // Gives back exactly the one count this window took; a window that never paused must not lower
  // the count of the others.
  if (paused_) {
    paused_ = false;
    ResumeInterpreter();
  }
}

int MatrixSpread::OnNotify(int code, intptr_t) {
  if (code == notice::kCloseUnitWindows) Close();
  return 0;
}

// Every column has the sheet's one width, and the header's own alignment is not passed on.
void MatrixSpread::GetColumnHeader(int32_t column, std::string* text, int32_t* width, char* kind) {
  int alignment = 0;
  *text = sheet_->ColumnHeader(column, &alignment);
  *width = sheet_->ColumnWidth();
  *kind = '0';
}

// A blank cell gives empty text and kEmpty, so it is exported as empty rather than as a number.
int MatrixSpread::GetExportCell(int32_t row, int32_t column, std::string* text, double* value) {
  *value = 0.0;
  if (sheet_->CellValue(row, column, value) == kSheetCellBlank) {
    text->clear();
    return exportcell::kEmpty;
  }
  *text = sheet_->CellText(row, column);
  return exportcell::kReal;
}

bool MatrixSpread::GetPrintCell(int32_t row, int32_t column, std::string* text, int32_t* width, char* kind,
                                int* alignment, int* decimals) {
  // Rows and columns count from 0; false tells the caller that there is no such cell, and the
  // outputs are then untouched.
  if (row < 0 || row >= sheet_->Rows() || column < 0 || column >= sheet_->Columns()) return false;
  *text = sheet_->CellText(row, column);
  *width = sheet_->ColumnWidth();
  *kind = '0';
  *alignment = cellalign::kRight;
  *decimals = 0;
  return true;
}

// Takes over the request's sheet. A selection window is modal whatever the request says, because
// the program needs the user's selection before it can go on; a plain window follows the request
// and gets no selection name, so closing it writes nothing.
void OpenMatrixWindow(MatrixWindowRequest request) {
  // Moving the owning pointer below leaves the sheet object in place; after the move the window
  // owns it.
  MatrixSheet& sheet = *request.sheet;
  const bool modal = request.modal, last = request.last;
  MatrixSpread* window = nullptr;
  switch (sheet.SelectionMode()) {
    case SheetSelection::kNone:
      window = CreateDocument<MatrixDisplay>(std::move(request.sheet), modal, std::string());
      break;
    case SheetSelection::kRows:
      window = CreateDocument<MatrixSelect>(std::move(request.sheet), true, request.selection_name);
      break;
    default:
      window = CreateDocument<MatrixSelectScattered>(std::move(request.sheet), true, request.selection_name);
      break;
  }
  if (window) {
    window->SetPathTitle(request.title, true);
    window->Activate();
    // The pause begins once the window is on screen, so the user has something to close that ends
    // it.
    window->OnContentReady();
  }
  // Once the instruction's windows are open the program waits here, the
  // windows usable, until every modal window is closed.
  if (last && InterpreterPaused() && PauseCount > 0) RunPausedLoopNow();
}

// False, with no window opened, when no viewer request can be made for the name.
bool OpenMatrixViewer(const std::string& name) {
  MatrixWindowRequest request;
  if (!MatrixViewerRequest(name, &request)) return false;
  OpenMatrixWindow(std::move(request));
  return true;
}

// The matrix instructions open their windows through this hook, so it must be set before they run.
void InstallMatrixWindows() { WindowHooks().open_matrix_window = OpenMatrixWindow; }
