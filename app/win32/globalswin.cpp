/*
 * Shows the interpreter's global names in a table window and runs SELECT's modal picking dialog. A
 * definition or deletion calls GlobalsChanged, which marks the open lists stale; the idle notice
 * then reopens that gate and refills a list if it is visible. The flag g_told is shared by all the
 * lists, while stale_ belongs to each one. The dialog is built from a template in memory, shrunk
 * to whole rows once its font is known, and its picks are read from an EList that SelectItems
 * owns.
 */
#include "app/win32/globalswin.h"

#include <vector>

#include "app/model/selectdialog.h"
#include "app/win32/interactive.h"
#include "app/win32/molvappl.h"
#include "core/base/hooks.h"
#include "core/base/typecodes.h"
#include "core/workspace/arrays.h"
#include "core/workspace/symbols.h"
#include "framework/win32/dialog.h"
#include "framework/win32/exportdoc.h"
#include "framework/win32/listwin.h"
#include "framework/win32/state.h"

namespace {
MatrixViewerOpener g_matrix_opener = nullptr;
// Every list has been told since the last idle point: later definitions
// need not tell them again (a program defining many names stays fast).
bool g_told = false;

// Hook run when a global name is defined or deleted. Of a burst of 1000 definitions between two
// idle points only the first walks the documents; the other 999 return at the flag, which
// MOLVHashList clears in its constructor and at the idle notice.
void GlobalsChanged() {
  if (g_told) return;
  g_told = true;
  if (EApplication* app = EApplication::Get()) app->NotifyAllDocuments(notice::kGlobalsChanged, 0);
}

void EnableCommands(std::initializer_list<int> ids, bool enable) {
  if (EApplication* app = EApplication::Get())
    for (int id : ids) app->EnableCommand(id, enable);
}

void Alert(const char* text) {
  if (Hooks().show_alert) Hooks().show_alert(text);
}

// Guards the cast to ArrayDescriptor in ActivateItem: scalars and arrays of other element types
// must not reach the matrix viewer.
bool IsRealArray(uint16_t type) {
  return type == TypeCompose(kTypeReal, kAggVector) || type == TypeCompose(kTypeReal, kAggRectangular) ||
         type == TypeCompose(kTypeReal, kAggSymmetric);
}
}  // namespace

// ---- The list of global variables -------------------------------------------------------

MOLVHashList::MOLVHashList()
    : EHybridDocument(false, tablestyle::kReadOnly, dragoption::kDoubleClick | dragoption::kSelectOnClick) {
  SetPathTitle(kTitle, false);
  // Filled at the first idle point once shown; names defined before then
  // need not tell it.
  g_told = false;
}

void MOLVHashList::GetDimensions(int32_t* rows, int32_t* columns) {
  *rows = rows_.Count();
  *columns = GlobalsRows::kColumns;
}

// The row is a position in the list. GetItem turns it into the value that GlobalsRows uses to find
// the entry, so the two must not be interchanged.
int MOLVHashList::GetCell(int32_t row, int32_t column, TableCellText* cell) {
  cell->Clear();
  if (row < 0 || row >= GetCount() || column < 0 || column >= GlobalsRows::kColumns) return cellkind::kNothing;
  cell->text = rows_.CellText(GetItem(row), column);
  // Column 2 is set to the right here and in GetPrintCell; change both together so that screen and
  // print agree.
  cell->alignment = column == 2 ? cellalign::kRight : cellalign::kLeft;
  cell->selected = IsSelected(row);
  return cellkind::kNormal;
}

int32_t MOLVHashList::GetColumnHeader(int32_t column, std::string* text, int* alignment) {
  *text = GlobalsRows::ColumnHeader(column);
  *alignment = cellalign::kCentre;
  return ColumnWidth(column);
}

// Unlike the overload above, which returns the width measured for the window, this one gives the
// nominal width from GlobalsRows.
void MOLVHashList::GetColumnHeader(int32_t column, std::string* text, int32_t* width, char* kind) {
  *text = GlobalsRows::ColumnHeader(column);
  *width = GlobalsRows::ColumnWidth(column);
  *kind = GlobalsRows::ColumnKind(column);
}

int32_t MOLVHashList::ColumnWidth(int32_t column) {
  if (column < 0 || column >= GlobalsRows::kColumns) return 0;
  // Zero marks a column not measured yet. Until the font is known the width is worked out afresh
  // on each call, so an early guess is not kept.
  if (widths_[column] > 0) return widths_[column];
  const int32_t width = TextWidthWithMargin(GlobalsRows::ColumnWidth(column), GlobalsRows::ColumnKind(column));
  // Kept once the font is known.
  if (LineHeight() > 0) widths_[column] = width;
  return width;
}

bool MOLVHashList::GetPrintCell(int32_t row, int32_t column, std::string* text, int32_t* width, char* kind,
                                int* alignment, int* decimals) {
  // A column out of range returns false and leaves the outputs untouched. The row is not checked
  // here, so callers must pass a listed one.
  if (column < 0 || column >= GlobalsRows::kColumns) return false;
  *text = rows_.CellText(GetItem(row), column);
  *width = GlobalsRows::ColumnWidth(column);
  *kind = GlobalsRows::ColumnKind(column);
  *alignment = column == 2 ? cellalign::kRight : cellalign::kLeft;
  *decimals = 0;
  return true;
}

int MOLVHashList::OnNotify(int code, intptr_t) {
  if (code == notice::kGlobalsChanged) {
    stale_ = true;
  } else if (code == notice::kRefreshWhenStale) {
    // Cleared even when this list is hidden or up to date, so that the next definition is
    // announced again. A hidden list keeps stale_ and is refilled at the first idle notice that
    // finds it visible.
    g_told = false;
    if (stale_ && Window() && IsWindowVisible(Window())) {
      RefillGlobalsList();
      stale_ = false;
    }
  }
  return 0;
}

// The rows come first because GetDimensions reports their count. The menus follow because Delete
// depends on the selection, which a refill can change.
void MOLVHashList::RefillGlobalsList() {
  rows_.Refill(*this);
  UpdateRanges();
  RepaintAll();
  InvalidateMenus();
}

// The base class sets its state first and the calls below override it. Delete comes last, so the
// selection alone decides it.
void MOLVHashList::UpdateMenus() {
  ETwoDDisplayDocument::UpdateMenus();
  EnableCommands({10006, 10007, 10009, 10021, 10023, 10025, 10027, 10031, 10032, 10033}, false);
  EnableCommands({10008, 10010}, true);
  EnableCommands({cmd::kDelete}, GetSelectedCount() > 0);
}

void MOLVHashList::ActivateItem(int32_t row, int32_t) {
  const GlobalEntry* entry = rows_.Entry(GetItem(row));
  SymbolEntry now;
  // The name is looked up again because the row may be older than the symbol table: until the next
  // refill a listed name can have been deleted or given another type.
  if (!entry || !g_matrix_opener || !SymFind(entry->name, &now, GlobalSymbolTable())) return;
  if (now.kind != kSymVariable || !IsRealArray(now.type) || !now.data) return;
  auto* array = static_cast<ArrayDescriptor*>(now.data);
  // An array not yet dimensioned has nothing to show.
  if (array->rows <= 0 || array->columns <= 0 || !array->data) return;
  // The viewer gets the variable's own descriptor, not a copy made here.
  g_matrix_opener(entry->name, array);
}

void MOLVHashList::DeleteSelected() {
  if (GetSelectedCount() == 0) return;
  // The entries are gathered before anything is deleted, so the scan never runs over a list that
  // is changing.
  std::vector<intptr_t> entries;
  BeginSelectedScan();
  for (int32_t i = NextSelectedIndex(); i >= 0; i = NextSelectedIndex()) entries.push_back(GetItem(i));
  const GlobalsRows::DeleteOutcome outcome = rows_.Delete(entries);
  // One message, however many of the selected names were reserved; the other names are still
  // deleted.
  if (outcome.reserved > 0) Alert("Reserved names cannot be deleted");
  RefillGlobalsList();
  // Set after the refill, so a notice raised by the deletion itself does not cause a second refill
  // at idle.
  stale_ = false;
}

void MOLVHashList::Print() { PrintTableDocument(*this); }

int MOLVHashList::Export() { return ExportTableToFile(*this, "Export") ? 1 : 0; }

MOLVHashList* ShowAllSymbols() {
  MOLVHashList* list = CreateDocument<MOLVHashList>();
  if (list) list->Activate();
  return list;
}

void SetMatrixViewerOpener(MatrixViewerOpener opener) { g_matrix_opener = opener; }

// ---- SELECT's "Selection" dialog --------------------------------------------------------
namespace {
// The item list: one item at a time unless several may be picked; a double
// click accepts the dialog.
class SelectItemList : public DialogSelectList {
 public:
  SelectItemList(EList* items, bool multiple, EDialog* dialog)
      : DialogSelectList(items), multiple_(multiple), dialog_(dialog) {
    // One item: the selection follows the focus. Several: a click selects,
    // Control adds, Shift extends.
    if (multiple) SetOptions(dragoption::kSelectOnClick);
  }
  // With single choice a toggle always ends with the row selected: from row 3, toggling row 5
  // leaves only 5, and toggling 5 again keeps it.
  bool ToggleCell(CellRef cell) override {
    if (multiple_ || !List()) return DialogSelectList::ToggleCell(cell);
    List()->SetAll(false);
    List()->SetRange(cell.row, cell.row, true);
    return true;
  }
  // With single choice a range collapses to its end b: dragging from row 2 to row 6 selects only
  // 6. Requests to deselect go to the base class.
  void SetCellRange(CellRef a, CellRef b, bool selected) override {
    if (multiple_ || !selected || !List()) return DialogSelectList::SetCellRange(a, b, selected);
    List()->SetAll(false);
    List()->SetRange(b.row, b.row, true);
  }
  bool OnMouse(int kind, WPARAM key_flags, int x, int y) override {
    // The base class handles the mouse first, so the clicked row is already selected when a double
    // click accepts the dialog.
    const bool handled = DialogSelectList::OnMouse(kind, key_flags, x, y);
    if (handled && LastClickKind() == kClickDouble) {
      // Reset before closing, so that a later mouse message does not take the same double click
      // for a new one.
      SetLastClickKind(kClickNone);
      dialog_->AcceptAndClose();
    }
    return handled;
  }

 private:
  bool multiple_;
  EDialog* dialog_;
};

class SelectItemClass : public EDialog {
 public:
  SelectItemClass(const std::vector<uint8_t>& bytes, EList* items, bool multiple, int rows)
      : EDialog(bytes, SelectionDialogBuilder::kListControl), list_(items, multiple, this), rows_(rows) {}
  void OnInit() override {
    // Attached before fitting, because FitListToRows gives up while the row height is still zero.
    AttachSelectList(SelectionDialogBuilder::kListControl, &list_);
    FitListToRows();
    DialogListRefresh(this, SelectionDialogBuilder::kListControl);
    SetFocusControl(SelectionDialogBuilder::kListControl);
  }

 private:
  // The template sizes the list in dialog units; its items are a line of
  // its own font: the list becomes exactly rows items high, and what lies
  // below it (the buttons) moves up with the dialog's bottom edge.
  void FitListToRows() {
    HWND control = ControlWindow(SelectionDialogBuilder::kListControl);
    if (!control || list_.RowPixels() <= 0) return;
    RECT r;
    GetWindowRect(control, &r);
    RECT client;
    GetClientRect(control, &client);
    const int frame = (r.bottom - r.top) - (client.bottom - client.top);
    // The 2 is one pixel above and one below the rows, matching the InflateRect at the end. With 8
    // rows of 16 pixels and a frame of 4 the height is 134; a list 150 high then gives a delta of
    // 16.
    const int height = rows_ * list_.RowPixels() + 2 + frame;
    const int delta = (r.bottom - r.top) - height;
    // The list is only ever shrunk; a template already too small is left alone.
    if (delta <= 0) return;
    // Kept in screen coordinates before r is converted, since the children's rectangles are
    // compared in screen coordinates below.
    const LONG list_bottom = r.bottom;
    MapWindowPoints(nullptr, Window(), reinterpret_cast<POINT*>(&r), 2);
    SetWindowPos(control, nullptr, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER);
    for (HWND child = GetWindow(Window(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      RECT c;
      GetWindowRect(child, &c);
      if (child == control || c.top < list_bottom) continue;
      MapWindowPoints(nullptr, Window(), reinterpret_cast<POINT*>(&c), 2);
      SetWindowPos(child, nullptr, c.left, c.top - delta, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    RECT d;
    GetWindowRect(Window(), &d);
    SetWindowPos(Window(), nullptr, 0, 0, d.right - d.left, d.bottom - d.top - delta, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(control, &client);
    InflateRect(&client, -1, -1);
    list_.SetBounds(client);
  }

  SelectItemList list_;
  int rows_;
};

bool SelectItems(const char* prompt, const std::vector<std::string>& labels, bool multiple,
                 std::vector<int32_t>* chosen) {
  EList items;
  for (const std::string& label : labels) items.Append(reinterpret_cast<EList::Value>(label.c_str()));
  SelectionDialogBuilder builder(SystemFontMetrics(), prompt ? prompt : "", labels);
  const std::vector<uint8_t> bytes = builder.Build();
  NotifyOutputIdle(false);
  SelectItemClass dialog(bytes, &items, multiple, builder.ListRows());
  const bool was = SuspendWaitCursor();
  // The wait cursor is off only while the dialog runs; its earlier state is put back whether the
  // user accepts or cancels.
  const bool ok = dialog.RunModal();
  ResumeWaitCursor(was);
  // On Cancel PickedItems is not called, so chosen stays as the caller left it.
  return ok && PickedItems(items, chosen);
}
}  // namespace

void InstallGlobalsWindows() {
  SetGlobalsChangedHook(GlobalsChanged);
  GuiHooks().select_items = SelectItems;
}
