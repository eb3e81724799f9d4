/*
 * Joins a grid window to a model that holds the series being edited, for the working list, data
 * files and the workspace. TSEditDocument translates between grid cells and entry numbers; before
 * a command it ends the cell edit and moves the model to the focus cell, and afterwards it moves
 * the grid to wherever the model went. The derived documents supply the model, the way a series is
 * opened and the title. Modal working-list windows also pause the interpreter, which resumes as
 * they close. The file ends with the dialog that picks a series by name.
 */
#include "app/win32/serieswindow.h"

#include <algorithm>
#include <vector>

#include "app/model/editseries.h"
#include "app/win32/interactive.h"
#include "core/base/hooks.h"
#include "core/base/resethooks.h"
#include "dataio/editing/dedit.h"
#include "dataio/instructions/printcopy.h"
#include "framework/model/scrolling.h"
#include "framework/win32/application.h"
#include "framework/win32/printer.h"
#include "framework/win32/toolbar.h"

namespace {
// The toolbar "TimeSeriesEdit".
EToolButton g_buttons[] = {
    {1001, 0, tsbutton::kAddItem, 0, 0, 0, 0, 0, 0},
    {1002, 0, tsbutton::kDelete, 0, 0, 0, 0, 0, 0},
    {1003, 0, tsbutton::kMissing, 0, 0, 0, 0, 0, 0},
    {101, 0, tsbutton::kUndo, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1004, 0, tsbutton::kFindMaximum, 0, 0, 0, 0, 0, 0},
    {1005, 0, tsbutton::kFindMinimum, 0, 0, 0, 0, 0, 0},
    {201, 0, tsbutton::kGraph, 0, 0, 0, 0, 0, 0},
    {202, 0, tsbutton::kHistogram, 0, 0, 0, 0, 0, 0},
    {0, 0, -1, 0, 0, 0, 0, 0, 0},
};

// Strips blanks from both ends, but not tabs. For "  12.5 " the first kept position is 2 and the
// last is 5, so 5 - 2 + 1 = 4 characters remain. Text of blanks alone gives an empty string, which
// also keeps npos out of the arithmetic.
std::string Trimmed(const std::string& text) {
  const size_t a = text.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return text.substr(a, text.find_last_not_of(' ') - a + 1);
}

// The windows open on the working list, oldest first.
std::vector<DeditEditDocument*>& DeditWindows() {
  static std::vector<DeditEditDocument*> windows;
  return windows;
}

// A run paused by modal windows waits once, after all of EDIT's windows opened.
bool g_pause_pending = false;

void EditHandler(const std::vector<std::string>& names, bool modal) {
  EditSeriesWindows windows;
  windows.pick_series = PickFileSeries;
  windows.open_series = [](const std::string& name, bool is_modal) { OpenDeditSeries(name, is_modal); };
  // Lowered before the windows open, so that the test below sees only what this call opened.
  // OpenDeditSeries raises it for a modal window that did open; if none did, the handler returns
  // without waiting.
  g_pause_pending = false;
  EditFileSeries(names, modal, windows);
  if (g_pause_pending) {
    g_pause_pending = false;
    NotifyOutputIdle(true);
    RunPausedLoopNow();
  }
}
}  // namespace

// ---- TSEditDocument ------------------------------------------------------------------------

TSEditDocument::TSEditDocument(std::unique_ptr<TSEditModel> model, bool done_button)
    : ETwoDDisplayDocument(done_button, 0, dragoption::kSelectOnClick), model_(std::move(model)) {
  Buttons().SetButtons(g_buttons);
}

void TSEditDocument::SetUpTable() {
  // The model is set up first, because the base class asks for dimensions and headers that come
  // from it.
  model_->SetUpTable();
  ETwoDDisplayDocument::SetUpTable();
}

void TSEditDocument::LayoutToClient() {
  ETwoDDisplayDocument::LayoutToClient();
  // The width of one digit, averaged over fifteen. Both metrics are held at 1 or more, so the
  // model never gets a zero size.
  const int32_t zero = std::max<int32_t>(TextWidthWithMargin(15, '0') / 15, 1);
  model_->SetMetrics(zero, std::max<int32_t>(RowHeight(), 1));
  const PixelBox& t = TableRect();
  PixelBox grid = t;
  // The model is given the area of the data cells alone, without the row headers on the left and
  // the header line on top. The ranges are updated last, since the row length may have changed
  // with the layout.
  grid.left += RowHeaderWidth(0);
  grid.top += RowHeight();
  model_->LayoutToClient(grid);
  UpdateRanges();
}

void TSEditDocument::Refresh() {
  // Asked before the base class refreshes, as that call may open the table. FollowModel gets false
  // here because true would call Refresh again from inside itself.
  const bool first = !Opened();
  ETwoDDisplayDocument::Refresh();
  if (first) FollowModel(false);
}

void TSEditDocument::GetTitleLine(int32_t, std::string* text) { *text = model_->TitleLine(); }

// Turns a grid cell into an entry number. Grid row 0 starts at the row start of the first entry,
// which may lie before that entry when the series begins in mid-row. If that start is 9 and a row
// holds 4 entries, row 2, column 1 is 9 + 2 * 4 + 1 = 18.
int32_t TSEditDocument::IndexOf(int32_t row, int32_t column) const {
  return model_->RowStartOf(model_->First()) + row * model_->RowLength() + column;
}

// The reverse of IndexOf. With the same figures entry 18 has the row start 17, which gives row (17
// - 9) / 4 = 2 and column 18 - 17 = 1. The two must be changed together.
void TSEditDocument::CellOf(int32_t index, int32_t* row, int32_t* column) const {
  const int32_t base = model_->RowStartOf(model_->First());
  *row = (model_->RowStartOf(index) - base) / model_->RowLength();
  *column = index - model_->RowStartOf(index);
}

// With 4 entries a row, a grid starting at entry 1 and a last entry of 8, entry 9 falls in row 2,
// so there are 3 rows and the last one has room for a new entry.
void TSEditDocument::GetDimensions(int32_t* rows, int32_t* columns) {
  int32_t last_row = 0, column = 0;
  // The cell after the last entry can always be shown.
  CellOf(model_->Last() + 1, &last_row, &column);
  *rows = last_row + 1;
  *columns = model_->RowLength();
}

int TSEditDocument::GetCell(int32_t row, int32_t column, TableCellText* cell) {
  cell->Clear();
  cell->alignment = cellalign::kRight;
  std::string text;
  // Cells for which the model has no text, such as those around the ends of the data, are drawn
  // blank.
  if (column >= model_->RowLength() || !model_->CellText(IndexOf(row, column), &text)) return cellkind::kBlank;
  cell->text = Trimmed(text);
  cell->selected = false;
  return cellkind::kNormal;
}

int32_t TSEditDocument::GetColumnHeader(int32_t column, std::string* text, int* alignment) {
  *text = model_->ColumnHeader(column);
  *alignment = cellalign::kCentre;
  return ColumnWidth(column);
}

int32_t TSEditDocument::ColumnWidth(int32_t) { return TextWidthWithMargin(15, '0'); }

void TSEditDocument::GetRowHeader(int32_t row, std::string* text, int* alignment) {
  *text = model_->RowHeader(IndexOf(row, 0));
  *alignment = cellalign::kRight;
}

int32_t TSEditDocument::RowHeaderWidth(int32_t) { return TextWidthWithMargin(12, '0'); }

// Tests whether the text reads as a number and drops the value; StoreText passes the text itself
// to the model.
bool TSEditDocument::AcceptText(const std::string& text) {
  double value = 0;
  if (ParseNumericCellText(text, &value)) return true;
  RejectCellText();
  return false;
}

void TSEditDocument::StoreText(const std::string& text) {
  const int32_t index = IndexOf(EditRow(), EditColumn());
  // The model stores into its current entry, so it has to stand on the edited cell first.
  if (index != model_->Current()) model_->MoveTo(index);
  const std::string picture = model_->Picture();
  model_->StoreText(Trimmed(text));
  // A value of more digits widens the picture of every cell.
  if (picture != model_->Picture())
    RepaintAll();
  else
    RedrawCell(EditRow(), EditColumn(), cellstyle::kWindow);
  InvalidateMenus();
}

// The focus can move in the grid without the model being told. Commands call this first, so that
// they act on the entry the user sees as current.
void TSEditDocument::SyncCurrent() {
  const int32_t index = IndexOf(FocusRow(), FocusColumn());
  if (index != model_->Current()) model_->MoveTo(index);
}

// Brings the grid to the model's current entry. The ranges come first, because the model may have
// gained rows that the focus is about to enter. The focus is moved only if it differs, while the
// edit cell is placed in any case, since the edit was ended before the command.
void TSEditDocument::FollowModel(bool repaint_all) {
  UpdateRanges();
  int32_t row = 0, column = 0;
  CellOf(model_->Current(), &row, &column);
  if (FocusRow() != row || FocusColumn() != column) MoveFocusTo(row, column, false);
  MoveEditTo(row, column, true);
  if (repaint_all) Refresh();
  InvalidateMenus();
}

bool TSEditDocument::PreviewNavigation(int code) {
  switch (code) {
    case navkey::kUp:
    case navkey::kDown:
    case navkey::kLeft:
    case navkey::kRight:
    case navkey::kPageUp:
    case navkey::kPageDown:
    case navkey::kHome:
    case navkey::kEnd: {
      // True even though nothing moved: the key counts as handled, so the grid does not carry the
      // focus away from text that was refused.
      if (!EndCellEdit()) return true;
      SyncCurrent();
      const int32_t first = model_->First(), last = model_->Last();
      model_->NavigationKey(code);
      // The whole table is repainted only if the key changed the first or last entry; otherwise
      // moving the focus is enough.
      FollowModel(first != model_->First() || last != model_->Last());
      return true;
    }
    default:
      return false;
  }
}

void TSEditDocument::DoToolbarButton(int code) {
  // Done belongs to the window and not to the series, so the base class handles it and the model
  // is not asked.
  if (code == kDoneButtonCode) {
    ETwoDDisplayDocument::DoToolbarButton(code);
    return;
  }
  // If the typed text is refused, the command is dropped and the cell stays as it is. The commands
  // below follow the same rule.
  if (!EndCellEdit()) return;
  SyncCurrent();
  model_->DoToolbarButton(code);
  FollowModel(true);
}

void TSEditDocument::Undo() {
  if (!EndCellEdit()) return;
  model_->UndoEdit();
  FollowModel(true);
}

void TSEditDocument::Redo() {
  if (!EndCellEdit()) return;
  model_->RedoEdit();
  FollowModel(true);
}

bool TSEditDocument::GetUndoName(std::string* name) { return model_->GetUndoName(name); }
bool TSEditDocument::GetRedoName(std::string* name) { return model_->GetRedoName(name); }

void TSEditDocument::Print() {
  if (!EndCellEdit()) return;
  model_->Print(ApplicationPrinter());
}

bool TSEditDocument::Save() {
  if (!EndCellEdit()) return false;
  // The edit has ended by now, so the value typed last is part of what is saved.
  const bool saved = model_->Save();
  // The bar edits the current entry again.
  FollowModel(false);
  return saved;
}

bool TSEditDocument::CloseWindow() {
  if (!EndCellEdit()) return false;
  // Modified is asked after the edit has ended, so a value still in the cell counts as a change.
  return CloseAsking(model_->Modified());
}

void TSEditDocument::UpdateMenus() {
  ETwoDDisplayDocument::UpdateMenus();
  if (EApplication* app = EApplication::Get()) {
    app->EnableCommand(10008, false);
    app->EnableCommand(cmd::kUndo, model_->CanUndo());
    app->EnableCommand(cmd::kRedo, model_->CanRedo());
  }
}

// ---- DeditEditDocument ---------------------------------------------------------------------

DeditEditDocument::DeditEditDocument(bool modal)
    : TSEditDocument(std::make_unique<DeditEditModel>(), modal), modal_(modal) {
  DeditWindows().push_back(this);
}

DeditEditDocument::~DeditEditDocument() {
  auto& all = DeditWindows();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

bool DeditEditDocument::Open(const std::string& name) {
  if (!Dedit().Open(name)) return false;
  SetTitle(Dedit().Title(), true);
  SetModified(false);
  // The interpreter is paused only after the series has opened, so a failed open leaves nothing to
  // resume. The flag records that this window holds a pause.
  if (modal_) {
    PauseInterpreter();
    paused_ = true;
  }
  return true;
}

void DeditEditDocument::OnClosing() {
  Dedit().OnClosing();
  if (paused_) {
    // Lowered before resuming, so that one pause is resumed once even if closing is reported
    // again.
    paused_ = false;
    ResumeInterpreter();
  }
}

bool OpenDeditSeries(const std::string& name, bool modal) {
  DeditEditDocument* doc = CreateDocument<DeditEditDocument>(modal);
  if (!doc) return false;
  // A window that could not open its series is destroyed before it is shown, and it does not raise
  // the pending flag.
  if (!doc->Open(name)) {
    doc->DestroySelf();
    return false;
  }
  doc->Activate();
  if (modal) g_pause_pending = true;
  return true;
}

const std::vector<DeditEditDocument*>& OpenDeditWindows() { return DeditWindows(); }

void CloseDeditWindows() {
  // A copy: each close takes its window off the list.
  const std::vector<DeditEditDocument*> open = DeditWindows();
  for (DeditEditDocument* doc : open) {
    auto& all = DeditWindows();
    // Closing one window may take others off the list as well, so each pointer is looked up again
    // before it is used.
    if (std::find(all.begin(), all.end(), doc) != all.end()) doc->Close();
  }
}

void InstallSeriesEditWindows() {
  SetEditSeriesHandler(EditHandler);
  SetWorkingListClosingHook(CloseDeditWindows);
  // The reset ends every pause: a window still open no longer holds one.
  AddInterpreterResetHook([] {
    for (DeditEditDocument* doc : DeditWindows()) doc->ForgetPause();
  });
}

// ---- MOLVDataEditDocument -------------------------------------------------------------------

namespace {
NewSeriesNamer g_namer = nullptr;

class WindowDataEditModel : public DataEditModel {
 public:
  using DataEditModel::DataEditModel;

 protected:
  bool AskNewSeriesName(std::string* name, std::vector<std::string>* comments) override {
    // Without an installed namer the answer is false, the same as when the namer itself declines.
    return g_namer && g_namer(Session(), name, comments);
  }
};
}  // namespace

// Returns the previous namer, so a caller can put it back later. Null removes the namer.
NewSeriesNamer SetNewSeriesNamer(NewSeriesNamer namer) {
  const NewSeriesNamer old = g_namer;
  g_namer = namer;
  return old;
}

MOLVDataEditDocument::MOLVDataEditDocument(DataFileSession* session)
    : TSEditDocument(std::make_unique<WindowDataEditModel>(session), false) {}

bool MOLVDataEditDocument::Open(int32_t record) {
  if (!Data().Open(record)) return false;
  SetTitle(Data().Title(), true);
  return true;
}

bool MOLVDataEditDocument::Save() {
  // A failed save leaves the title alone.
  if (!TSEditDocument::Save()) return false;
  // A new series has its name now.
  SetTitle(Data().Title(), true);
  return true;
}

MOLVDataEditDocument* OpenDataFileSeriesEditor(DataFileSession* session, int32_t record, EDocument* owner) {
  MOLVDataEditDocument* doc = CreateDocument<MOLVDataEditDocument>(session);
  if (!doc) return nullptr;
  // The owner is set before the series is opened, so the window already has it if opening or
  // activating needs it.
  doc->SetOwner(owner);
  if (!doc->Open(record)) {
    doc->DestroySelf();
    return nullptr;
  }
  doc->Activate();
  return doc;
}

// ---- The "Edit Series" dialog --------------------------------------------------------------

EditSeriesClass::EditSeriesClass() : EDialog("EditSeriesDialog", 5) {
  // A double click picks.
  list_.SetOptions(dragoption::kDoubleClick);
}

void EditSeriesClass::OnInit() {
  names_ = FileSeriesNames();
  // The list items are pointers into the strings of names_, so names_ must not change while the
  // list is in use.
  for (const std::string& name : names_) items_.Append(reinterpret_cast<EList::Value>(name.c_str()));
  list_.SetList(&items_);
  AttachSelectList(kList, &list_);
  DialogListRefresh(this, kList);
  SetControlText(kName, "");
  SetEditSelection(kName, 0, -1);
  SetFocusControl(kName);
}

bool EditSeriesClass::OnCommand(int index, UINT, int) {
  if (index != kList) return true;
  if (const intptr_t item = DialogListFirstSelected(this, kList))
    SetControlText(kName, reinterpret_cast<const char*>(item));
  if (list_.LastClickKind() == EDragDrop::kClickDouble) {
    // Reset at once, so that a later command from the list is not taken for another double click.
    // The pick then goes through the name field and Validate, just as a typed name does.
    list_.SetLastClickKind(EDragDrop::kClickNone);
    if (Validate()) AcceptAndClose();
  }
  return true;
}

bool EditSeriesClass::Validate() {
  std::string name;
  // On a nonzero result chosen_ keeps its old value and the dialog stays open.
  if (DialogGetNameField(this, kName, &name, true) != 0) return false;
  chosen_ = name;
  return true;
}

bool PickFileSeries(std::string* name) {
  EditSeriesClass dialog;
  // On Cancel the caller's name is left untouched.
  if (!dialog.RunModal()) return false;
  *name = dialog.Chosen();
  return true;
}
