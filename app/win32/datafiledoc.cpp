/*
 * Shows the series of a data file as a list window and carries out its commands, from opening and
 * renaming to import, export, drag and drop and printing. The session reads and writes the file;
 * the catalogue holds the listed rows and a deletion that stays pending until it is committed. A
 * method that alters the file first calls CommitPending and then works through Change, which traps
 * errors and reads the list again. The generation noted at a full refresh shows when something
 * else has changed the file since. Copied series travel between windows in a temporary data file.
 */
#include "app/win32/datafiledoc.h"

#include "app/model/datafileexport.h"
#include "app/model/datafileimport.h"
#include "app/model/datedialog.h"
#include "app/model/serieslist.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "app/win32/molvappl.h"
#include "app/win32/serieslistwin.h"
#include "app/win32/serieswindow.h"
#include "core/base/errors.h"
#include "core/base/hooks.h"
#include "core/io/iounits.h"
#include "dataio/editing/dedit.h"
#include "dataio/engine/engineflags.h"
#include "dataio/engine/importpreview.h"
#include "framework/model/filetypes.h"
#include "framework/model/toolbuttons.h"
#include "framework/win32/application.h"
#include "framework/win32/dialog.h"
#include "framework/win32/exportdoc.h"
#include "framework/win32/filedialogs.h"
#include "framework/win32/state.h"

namespace {
// The toolbar "MOLVDataDoc".
EToolButton g_buttons[] = {
    {151, 0, datafile::kSelectAll, 0, 0, 0, 0, 0, 0},
    {171, 0, datafile::kChangeLayout, 0, 0, 0, 0, 0, 0},
    {211, 0, datafile::kNewSeries, 0, 0, 0, 0, 0, 0},
    {212, 0, datafile::kRename, 0, 0, 0, 0, 0, 0},
    {201, 0, datafile::kTimeGraph, 0, 0, 0, 0, 0, 0},
    {202, 0, datafile::kHistogram, 0, 0, 0, 0, 0, 0},
    {203, 0, datafile::kBoxPlots, 0, 0, 0, 0, 0, 0},
    {205, 0, datafile::kAutocorrelations, 0, 0, 0, 0, 0, 0},
    {204, 0, datafile::kStatistics, 0, 0, 0, 0, 0, 0},
    {0, 0, -1, 0, 0, 0, 0, 0, 0},
};

constexpr int kEditCut = 10023, kEditPaste = 10025, kEditClear = 10026;

// Set by OnActivate and cleared by the destructor, so it does not outlive the window it points to.
MOLVDataDocument* g_current = nullptr;
// The constructor adds each window and the destructor removes it. NameNewSeries searches the list
// to get from a session to its window.
std::vector<MOLVDataDocument*>& Windows() {
  static std::vector<MOLVDataDocument*> windows;
  return windows;
}
// The series clipboard: a data file of its own, removed at exit.
std::string g_clipboard;

// Without an installed hook the text is dropped.
void Alert(const std::string& text) {
  if (Hooks().show_alert) Hooks().show_alert(text.c_str());
}

void EnableCommands(std::initializer_list<int> ids, bool enable) {
  if (EApplication* app = EApplication::Get())
    for (int id : ids) app->EnableCommand(id, enable);
}

// Runs a step that may raise a numbered error; the raise gives the message.
template <class F>
bool Trapped(F&& f) {
  // The scope covers the whole run of f. Only InterpreterUnwind is caught, so other exceptions
  // pass through to the caller, and what f did before the raise is not undone.
  ErrorTrapScope trap;
  try {
    f();
    return true;
  } catch (const InterpreterUnwind&) {
    return false;
  }
}

std::string TemporaryDataFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string name = std::string(dir && *dir ? dir : "/tmp") + "/molvclipXXXXXX";
  // mkstemp replaces the six X in place and creates the file, so the name is taken from then on.
  // Only the name is wanted, hence the close. On failure the result is an empty string.
  const int fd = mkstemp(name.data());
  if (fd < 0) return {};
  close(fd);
  return name;
}

// The new series' name from the rename dialog of the window on the session.
bool NameNewSeries(DataFileSession* session, std::string* name, std::vector<std::string>* comments) {
  // The namer is given only a session, so the window is found by comparing addresses. Record 0
  // makes the rename dialog start with empty fields for a new series; a session without a window
  // gives false.
  for (MOLVDataDocument* w : Windows()) {
    if (&w->Session() != session) continue;
    return RunRenameDialog(w, 0, name, comments);
  }
  return false;
}

// ---- "List Which Series" --------------------------------------------------------------

class ListDialogClass : public EDialog {
 public:
  // Each check box must come directly before its text field: OnCommand ticks index - 1, so typing
  // in field 5 ticks 4 and typing in 7 ticks 6.
  static constexpr int kNames = 4, kPattern = 5, kComments = 6, kWords = 7, kSort = 8;
  // The dialog works on a copy of the filter, so cancelling leaves the catalogue's filter as it
  // was.
  explicit ListDialogClass(const SeriesListFilter& filter) : EDialog("MOLVDataContents", 8), filter_(filter) {}
  void OnInit() override {
    SetCheck(kNames, filter_.test_names);
    SetControlText(kPattern, filter_.name_pattern, 16);
    SetCheck(kComments, filter_.test_comments);
    SetControlText(kWords, filter_.comment_text, 255);
    SetCheck(kSort, filter_.sort_on_name);
  }
  // Emptying a field does not take its tick away; only text in it sets one.
  bool OnCommand(int index, UINT, int code) override {
    // Typing a name pattern or words ticks its test.
    if (code == EN_CHANGE && (index == kPattern || index == kWords) && !GetControlText(index).empty())
      SetCheck(index - 1, true);
    return true;
  }
  bool Validate() override {
    filter_.name_pattern = GetControlText(kPattern, 16);
    filter_.comment_text = GetControlText(kWords, 255);
    filter_.test_names = GetCheck(kNames);
    filter_.test_comments = GetCheck(kComments);
    filter_.sort_on_name = GetCheck(kSort);
    return true;
  }
  const SeriesListFilter& Filter() const { return filter_; }

 private:
  SeriesListFilter filter_;
};

// ---- "ExportDialog" -------------------------------------------------------------------

// The organisation of a table export: the engine's own settings, kept for
// the next use.
class ExportDialogClass : public EDialog {
 public:
  static constexpr int kDown = 5, kAcross = 6, kDates = 7;
  ExportDialogClass() : EDialog("ExportDialog", 7) {}
  void OnInit() override {
    const DataEngineFlags& f = DataEngine();
    SetCheck(kDown, !f.by_variable);
    SetCheck(kAcross, f.by_variable);
    SetCheck(kDates, f.dates);
  }
  // Down and Across show the two values of one flag, so reading Across is enough.
  bool Validate() override {
    DataEngine().by_variable = GetCheck(kAcross);
    DataEngine().dates = GetCheck(kDates);
    return true;
  }
};

// ---- "ImportDialog" -------------------------------------------------------------------

// The layout of a table being imported: what the reader found, shown; the
// orientation, header and footer lines and the columns to read, set.
class ImportDialogClass : public EDialog {
 public:
  static constexpr int kSize = 4, kDown = 6, kAcross = 7, kHeader = 8, kFooter = 10, kColumns = 12;
  // The layout is the caller's and must outlive the dialog.
  explicit ImportDialogClass(ImportLayout* layout) : EDialog("ImportDialog", 13), layout_(layout) {}
  void OnInit() override {
    DialogSetItemTextF(this, kSize, "File Has %ld Rows and %ld Columns", static_cast<long>(layout_->rows),
                       static_cast<long>(layout_->columns));
    SetCheck(kDown, !layout_->by_variable);
    SetCheck(kAcross, layout_->by_variable);
    SetControlText(kHeader, std::to_string(layout_->header_lines));
    SetControlText(kFooter, std::to_string(layout_->footer_lines));
    SetControlText(kColumns, std::to_string(layout_->columns_to_process));
  }
  bool Validate() override {
    // The three fields are checked before anything is stored, so a refused value leaves the
    // caller's layout untouched.
    double header = 0, footer = 0, columns = 0;
    if (DialogGetRealField(this, kHeader, &header, 0, 1e9, true) != 0) return false;
    if (DialogGetRealField(this, kFooter, &footer, 0, 1e9, true) != 0) return false;
    // At least one column has to be read. The upper limit of 1e9 fits in an int32_t, so the casts
    // below cannot overflow; they cut off a fraction.
    if (DialogGetRealField(this, kColumns, &columns, 1, 1e9, true) != 0) return false;
    layout_->by_variable = GetCheck(kAcross);
    layout_->header_lines = static_cast<int32_t>(header);
    layout_->footer_lines = static_cast<int32_t>(footer);
    layout_->columns_to_process = static_cast<int32_t>(columns);
    return true;
  }

 private:
  ImportLayout* layout_;
};

// The calendar of a table without dates: the date dialog titled for the
// file, proposing the annual calendar of year labels, else Undated.
bool ImportDates(CalendarScheme* calendar) { return RunImportDateDialog(calendar, IsDatedScheme(*calendar)); }

// ---- "RenameDialog" -------------------------------------------------------------------

class RenameDialogClass : public EDialog {
 public:
  static constexpr int kName = 4, kLine1 = 6, kLine2 = 8;
  RenameDialogClass(MOLVDataDocument* window, int32_t record)
      : EDialog("RenameDialog", 8), window_(window), record_(record) {}
  void OnInit() override {
    // Record 0 stands for a new series, which has no entry to show.
    if (record_ != 0) {
      const DataFileSeriesInfo e = window_->Session().Entry(record_);
      SetControlText(kName, e.name, 16);
      SetControlText(kLine1, e.comments[0], 80);
      SetControlText(kLine2, e.comments[1], 80);
    }
    // The whole name is selected so that typing replaces it.
    SetEditSelection(kName, 0, -1);
    SetFocusControl(kName);
  }
  bool Validate() override {
    if (DialogGetNameField(this, kName, &name_, true) != 0) return false;
    // A series may keep its own name, which allows a change of the comments alone; only another
    // record with that name is refused. For a new series, whose record is 0, any match is refused.
    const int32_t other = window_->Catalog().FindByName(name_);
    if (other != 0 && other != record_) {
      Alert("Series Already Exists");
      SetFocusControl(kName);
      SetEditSelection(kName, 0, -1);
      return false;
    }
    // The result has two lines even when both are empty.
    comments_ = {GetControlText(kLine1, 80), GetControlText(kLine2, 80)};
    return true;
  }
  const std::string& Name() const { return name_; }
  const std::vector<std::string>& Comments() const { return comments_; }

 private:
  MOLVDataDocument* window_;
  int32_t record_;
  std::string name_;
  std::vector<std::string> comments_;
};
}  // namespace

// ---- MOLVDataDocument -----------------------------------------------------------------

MOLVDataDocument::MOLVDataDocument() : EListDocument(dragoption::kDoubleClick | dragoption::kSelectOnClick) {
  Buttons().SetButtons(g_buttons);
  AddStop('O', 16, tab::kLeft);
  AddStop('0', 6, tab::kRight);
  AddStop('0', 23, tab::kLeft);
  AddStop('0', 80, tab::kLeft);
  Windows().push_back(this);
}

MOLVDataDocument::~MOLVDataDocument() {
  // Ends the hold that OpenPath may have taken on the file. It is called for windows without a
  // hold as well.
  ReleaseDataFile(this);
  std::erase(Windows(), this);
  if (g_current == this) g_current = nullptr;
}

// Runs f trapped and brings the list and menus up to date whether or not it raised. The result
// says only that no error was raised. Callers commit a pending deletion first, because the list is
// read anew here.
template <class F>
bool MOLVDataDocument::Change(F&& f) {
  const bool done = Trapped(f);
  // The file may have been replaced even when only its final sync failed.
  OnFileChanged();
  // The full refresh also notes the new generation, so the window does not take its own change for
  // someone else's.
  RefreshList(true);
  InvalidateMenus();
  return done;
}

// Writes an empty data file at the chosen path and then opens it the way an existing one is
// opened. The mode w+b empties a file already there. The result is 1 for success and 0 for a
// cancelled dialog or a failure.
int MOLVDataDocument::InitNew() {
  static const int32_t types[] = {datafile::kDocumentKind, 0};
  if (BrowseFileAndOpen(nullptr, nullptr, "New MOLV File", types, datafile::kDocumentKind, 0x2 | 0x4) < 0) return 0;
  const std::string path = CurrentFileName();
  std::FILE* f = std::fopen(path.c_str(), "w+b");
  if (!f) {
    Alert("File can't be opened");
    return 0;
  }
  DataFileHandle h;
  CreateDataFile(f, &h, 4);
  // The result is kept until the file is closed, so the stream is released on both outcomes and
  // the session opens a finished file.
  const bool written = FlushDataFile(&h);
  std::fclose(f);
  if (!written) {
    Alert(LookupMessageText(1808));
    return 0;
  }
  return OpenPath(path) ? 1 : 0;
}

int MOLVDataDocument::OpenFile() {
  static const int32_t types[] = {datafile::kDocumentKind, 0};
  // For update, unless the dialog's read-only box is ticked: result 1 then
  // (and for a file that cannot be opened for update).
  const int result = BrowseFileAndOpen(nullptr, nullptr, "Open MOLV File", types, datafile::kDocumentKind, 0x1 | 0x4);
  if (result < 0) return 0;
  // Must be set before OpenPath, which reads it to decide on read-only.
  open_read_only_ = result == 1;
  return OpenPath(CurrentFileName()) ? 1 : 0;
}

// A bare name is looked for in the data directory, while a name with a slash is used as it stands:
// "sales" goes to the data directory, "./sales" to the current one.
bool MOLVDataDocument::OpenNamed(const std::string& path) {
  std::string full = path;
  if (full.find('/') == std::string::npos) full = DataDirectoryPath(full);
  return OpenPath(full);
}

// A false result can come late, after the session is open and the title set, when the user cancels
// the list dialog. The functions that create windows then destroy the document.
bool MOLVDataDocument::OpenPath(const std::string& path) {
  // The probe tells a file that cannot be read from one with the wrong format, so that each gets
  // its own alert.
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  if (!probe) {
    Alert("File can't be opened");
    return false;
  }
  std::fclose(probe);
  // The session says what is wrong with a file; the window says it is none.
  const MessageSink old = SetMessageSink([](const char*) {});
  // A numbered error ends inside Trapped, so the line below puts the old message sink back on
  // success and failure alike.
  const bool opened = Trapped([&] { session_.Open(path); });
  SetMessageSink(old);
  if (!opened) {
    Alert("File is not MOLV format");
    return false;
  }
  // A file marked without write permission opens read-only even for a user
  // the system would let write it.
  struct stat st {};
  // 0222 covers the write bits of owner, group and others: mode 0444 gives true, 0644 false. If
  // stat fails, this test does not make the file read-only.
  const bool no_write_bits = stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
  // The file DEDIT edits is DEDIT's to change.
  if (open_read_only_ || access(path.c_str(), W_OK) != 0 || no_write_bits || DeditIsEditing(path)) {
    // The commands of this window test the document's flag; the session keeps one of its own, so
    // both are set.
    SetReadOnly(true);
    session_.SetReadOnly(true);
    Alert("File is Read-Only");
  }
  SetPathTitle(path, true);
  // Set before OnFileChanged, because the override in MOLVDataFileDocument assigns the unit from
  // the window's path.
  path_ = path;
  OnFileChanged();
  // The count, not the entries: the list reads the directory once, below.
  if (session_.SeriesCount() > 0 && !RunListDialog()) return false;
  RefreshList(true);
  SetModified(false);
  // Only a window that may write holds the file; the destructor releases it.
  if (!IsReadOnly()) HoldDataFile(this, path);
  return true;
}

// A full refresh reads the file's directory again. The other kind serves Delete, Undo and Redo,
// which change the catalogue but not the file. Both drop the selection and the typed text.
void MOLVDataDocument::RefreshList(bool full) {
  if (full) {
    Trapped([&] { catalog_.Refresh(true); });
    // Noted even if the read raised an error, so that the next activation does not try the same
    // read again.
    generation_ = session_.Generation();
  } else {
    catalog_.Refresh(false);
  }
  typed_.clear();
  SetCount(catalog_.Count(), false);
  // Selection goes by row, and after a refresh a row may show another series, so no row keeps its
  // mark.
  for (int32_t i = 0; i < catalog_.Count(); ++i) SetItemUnselected(i, i);
  ItemsChanged();
  RepaintIfAttached();
}

// Stores the accepted filter but does not apply it: the caller has to call RefreshList(true)
// afterwards.
bool MOLVDataDocument::RunListDialog() {
  ListDialogClass dialog(catalog_.Filter());
  if (!dialog.RunModal()) return false;
  catalog_.Filter() = dialog.Filter();
  return true;
}

// Writes a pending deletion to the file; true means that nothing was pending or that the commit
// raised no error. The list is read again after a commit, so rows and records picked before the
// call may no longer fit. Callers pick them afterwards, look them up by name or compare again.
bool MOLVDataDocument::CommitPending() {
  if (catalog_.PendingChange() == DataFileCatalog::kNone) return true;
  bool done = true;
  // Only a deletion in force alters the file, so only this branch traps errors and reports a
  // changed file.
  if (catalog_.PendingChange() == DataFileCatalog::kDeletion) {
    done = Trapped([&] { catalog_.Commit(); });
    OnFileChanged();
  } else {
    catalog_.Commit();
  }
  RefreshList(true);
  InvalidateMenus();
  return done;
}

bool MOLVDataDocument::GetItemText(int32_t item, std::string* text, bool* selected) {
  if (item < 0 || item >= catalog_.Count()) return false;
  *text = catalog_.LineText(item);
  *selected = IsSelected(item);
  return true;
}

// The value is a row of the list, not a record number.
void MOLVDataDocument::FormatItem(EList::Value value, std::string* text) {
  const int32_t i = static_cast<int32_t>(value);
  *text = i >= 0 && i < catalog_.Count() ? catalog_.LineText(i) : std::string();
}

void MOLVDataDocument::ActivateItem(int32_t item) {
  if (item < 0 || item >= catalog_.Count()) return;
  // The name is remembered because the commit can move rows and records. The series is then looked
  // up by name, and 0 means that it is gone.
  const std::string name = catalog_.Listed(item).info.name;
  if (!CommitPending()) return;
  const int32_t record = catalog_.FindByName(name);
  if (record != 0) OpenDataFileSeriesEditor(&session_, record, this);
}

bool MOLVDataDocument::OnKey(UINT message, WPARAM key, bool is_key_down) {
  // Type-ahead on a list sorted by name: the focus moves to the first name
  // not less than the typed text.
  if (catalog_.Filter().sort_on_name && message == WM_CHAR && IsTypeAheadKey(static_cast<unsigned>(key), false)) {
    // The text is gathered in upper case up to 30 characters. Further ones are dropped, though the
    // key still counts as handled.
    if (typed_.size() < 30) typed_ += static_cast<char>(std::toupper(static_cast<int>(key)));
    const int32_t target = catalog_.FindTyped(typed_);
    // Without a match the focus stays where it is.
    if (target >= 0) {
      V().SetFocusItem(target);
      V().EnsureFocusVisible(0);
      RepaintIfAttached();
    }
    return true;
  }
  if (message == WM_KEYDOWN) typed_.clear();
  return EListDocument::OnKey(message, key, is_key_down);
}

std::vector<int32_t> MOLVDataDocument::SelectedIndexes() {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < GetCount(); ++i)
    if (IsSelected(i)) out.push_back(i);
  return out;
}

std::vector<int32_t> MOLVDataDocument::SelectedRecords() {
  std::vector<int32_t> out;
  for (int32_t i : SelectedIndexes()) out.push_back(catalog_.Listed(i).info.record);
  return out;
}

// Nothing is written here: the catalogue marks the rows as deleted, Undo can bring them back, and
// the next CommitPending changes the file.
void MOLVDataDocument::Delete() {
  if (IsReadOnly()) return;
  const std::vector<int32_t> indexes = SelectedIndexes();
  if (indexes.empty()) return;
  // The catalogue holds one pending change, so an earlier deletion becomes final before the new
  // one is noted.
  if (!CommitPending()) return;
  // The commit may have read the list again: the selection is gone then.
  if (SelectedIndexes() != indexes) return;
  catalog_.Delete(indexes);
  RefreshList(false);
  InvalidateMenus();
}

void MOLVDataDocument::Cut() {
  if (IsReadOnly()) return;
  // Copying comes first because it reads the selected rows, which the deletion takes out of the
  // list.
  Copy();
  Delete();
}

// Works on a read-only file too, since it only reads from it. The clipboard is shared by the
// windows, so what is copied in one can be pasted in another.
void MOLVDataDocument::Copy() {
  const std::vector<int32_t> records = RecordsToWrite();
  // The old clipboard goes before the new one is written, so a failed copy leaves the clipboard
  // empty.
  DiscardSeriesClipboard();
  const std::string path = TemporaryDataFile();
  if (path.empty()) return;
  // The clipboard gets its name only after a complete write. A file left by a failed write is
  // removed.
  if (Trapped([&] { session_.WriteSeriesTo(path, records, "Copying"); }))
    g_clipboard = path;
  else
    std::remove(path.c_str());
  InvalidateMenus();
}

bool MOLVDataDocument::CanPaste() { return !g_clipboard.empty() && !IsReadOnly(); }

void MOLVDataDocument::Paste() {
  if (!CanPaste() || !CommitPending()) return;
  // The empty record list asks for all series of the clipboard file.
  Change([&] { session_.AppendSeriesFrom(g_clipboard, {}); });
}

// The deletion was not yet in the file, so taking it back changes only the catalogue and a partial
// refresh is enough.
void MOLVDataDocument::Undo() {
  catalog_.Undo();
  RefreshList(false);
  InvalidateMenus();
}

void MOLVDataDocument::Redo() {
  catalog_.Redo();
  RefreshList(false);
  InvalidateMenus();
}

// A pending deletion is either in force, and can be undone, or undone, and can be redone.
// GetUndoName and GetRedoName therefore cannot both succeed.
bool MOLVDataDocument::GetUndoName(std::string* name) {
  if (catalog_.PendingChange() != DataFileCatalog::kDeletion) return false;
  *name = "Deletion";
  return true;
}

bool MOLVDataDocument::GetRedoName(std::string* name) {
  if (catalog_.PendingChange() != DataFileCatalog::kUndone) return false;
  *name = "Deletion";
  return true;
}

// Without a selection the listed rows are meant, not the whole file: if the filter lists 12 of 40
// series, 12 are written.
std::vector<int32_t> MOLVDataDocument::RecordsToWrite() {
  std::vector<int32_t> records = SelectedRecords();
  if (records.empty())
    for (int32_t i = 0; i < catalog_.Count(); ++i) records.push_back(catalog_.Listed(i).info.record);
  return records;
}

// Writes a copy of the selected or listed series. The window goes on showing its own file.
bool MOLVDataDocument::SaveAs() {
  static const int32_t types[] = {datafile::kDocumentKind, 0};
  if (BrowseFileAndOpen(nullptr, nullptr, "Save As", types, datafile::kDocumentKind, 0x2 | 0x4) < 0) return false;
  const std::string target = CurrentFileName();
  const std::vector<int32_t> records = RecordsToWrite();
  return Trapped([&] { session_.WriteSeriesTo(target, records); });
}

int MOLVDataDocument::Export() {
  // Static, so the last type chosen is offered again, in other windows too.
  static int32_t last_type = kSeriesExportTypes[0];
  std::string target;
  if (!ChooseSeriesExportFile(&last_type, &target)) return 0;
  const std::vector<int32_t> records = RecordsToWrite();
  // Set only when the export returns, so a raised error counts as not written. The organisation
  // dialog is handed over as a callback for the export to run.
  bool written = false;
  Trapped([&] { written = ExportDataFileSeries(session_, records, target, last_type, RunExportOrganizationDialog); });
  return written ? 1 : 0;
}

int MOLVDataDocument::Merge() {
  if (IsReadOnly()) return 0;
  static int32_t last_type = kSeriesImportTypes[0];
  std::vector<int32_t> types(std::begin(kSeriesImportTypes), std::end(kSeriesImportTypes));
  // The file dialog takes a list that ends with a zero, which is why the types are copied into a
  // vector.
  types.push_back(0);
  if (BrowseFileAndOpen(nullptr, "", "Import Data", types.data(), last_type, 0x4) <= 0) return 0;
  last_type = GetLastFileDialogType();
  return ImportFile(CurrentFileName(), SeriesImportFormat(last_type)) ? 1 : 0;
}

bool MOLVDataDocument::ImportFile(const std::string& path, int format_code) {
  if (IsReadOnly() || !CommitPending()) return false;
  // The import calls these back when it needs the table's layout or its calendar from the user.
  ImportDialogs dialogs;
  dialogs.organize = RunImportFormatDialog;
  dialogs.dates = ImportDates;
  // Assigned only when the import returns, so a raised error leaves 0 and the result is false. An
  // import that stores no series gives false as well.
  int32_t stored = 0;
  Change([&] { stored = ImportIntoDataFile(session_, path, format_code, dialogs); });
  return stored > 0;
}

void MOLVDataDocument::UpdateMenus() {
  // The base class goes first so that the settings below prevail.
  EListDocument::UpdateMenus();
  EnableCommands({cmd::kNew, cmd::kOpen, 10007}, true);
  EnableCommands({cmd::kExport}, true);
  // The catalogue prints.
  EnableCommands({10006, 10031, 10032, 10033}, false);
  EnableCommands({cmd::kPrint}, true);
  EnableCommands({cmd::kMerge}, !IsReadOnly());
  EnableCommands({kEditPaste}, CanPaste());
  // Cut and Clear alter the file, so they need a selection and a file open for update.
  const bool selected = GetSelectedCount() > 0 && !IsReadOnly();
  EnableCommands({kEditCut, kEditClear}, selected);
}

void MOLVDataDocument::DoToolbarButton(int code) {
  switch (code) {
    case datafile::kSelectAll: SelectAll(); break;
    case datafile::kChangeLayout:
      // CommitPending refreshes only if something was pending, so the new filter needs this
      // refresh of its own.
      if (RunListDialog() && CommitPending()) RefreshList(true);
      break;
    case datafile::kNewSeries:
      // Record 0 opens the editor on a new series.
      if (!IsReadOnly() && CommitPending()) OpenDataFileSeriesEditor(&session_, 0, this);
      break;
    case datafile::kRename:
      if (!IsReadOnly()) RenameSelected();
      break;
    case datafile::kTimeGraph: TimeGraphView(SelectedSeries(false)); break;
    case datafile::kHistogram:
      // This view takes one series, so the vector holds at most one and the loop does nothing
      // without a selection. The other graphs get all selected series in one call.
      for (const ViewSeries& s : SelectedSeries(true)) FrequencyPlotView(s);
      break;
    case datafile::kBoxPlots: BoxPlotsView(SelectedSeries(false)); break;
    case datafile::kStatistics: StatisticsView(SelectedSeries(false)); break;
    case datafile::kAutocorrelations:
      for (const ViewSeries& s : SelectedSeries(true)) AutocorrelationsView(s);
      break;
    default: break;
  }
}

// If a read raises an error, the loop ends there and the series read so far are returned.
std::vector<ViewSeries> MOLVDataDocument::SelectedSeries(bool first_only) {
  std::vector<ViewSeries> out;
  Trapped([&] {
    for (int32_t i : SelectedIndexes()) {
      const DataFileSeriesInfo& e = catalog_.Listed(i).info;
      // The offset counts from 0 and the view's start from 1, so offset 0 becomes entry 1.
      out.push_back({e.name, e.calendar, e.offset + 1, session_.ReadSeries(e.record)});
      if (first_only) break;
    }
  });
  return out;
}

void MOLVDataDocument::RenameSelected() {
  if (!CommitPending()) return;
  std::vector<std::string> names;
  // Names are kept instead of records because each change may rewrite the file; the record is
  // looked up again for every series.
  for (int32_t i : SelectedIndexes()) names.push_back(catalog_.Listed(i).info.name);
  for (const std::string& old : names) {
    const int32_t record = session_.FindSeries(old);
    std::string name;
    std::vector<std::string> comments;
    // Cancelling one dialog ends the whole run, and the renames already made stay.
    if (record == 0 || !RunRenameDialog(this, record, &name, &comments)) break;
    if (!Change([&] { session_.SetNameAndComments(record, name, comments); })) break;
  }
  RefreshList(true);
}

bool MOLVDataDocument::CloseWindow() {
  // A pending deletion exists only in the catalogue and would be lost with the window, so closing
  // makes it final.
  CommitPending();
  return EListDocument::CloseWindow();
}

void MOLVDataDocument::OnActivate() {
  g_current = this;
  // A series editor may have saved into the file meanwhile.
  if (session_.IsOpen() && session_.Generation() != generation_) RefreshList(true);
  EListDocument::OnActivate();
}

int MOLVDataDocument::OnNotify(int code, intptr_t argument) {
  // The list is not read again while a deletion is pending or undone; the commit that settles it
  // does a full refresh. The notice goes on to the base class in either case.
  if (code == notice::kRefreshWhenStale && session_.IsOpen() && session_.Generation() != generation_ &&
      catalog_.PendingChange() == DataFileCatalog::kNone)
    RefreshList(true);
  return EListDocument::OnNotify(code, argument);
}

// The first step of a drop: it notes the source window, BeginDrop empties the buffers, DropItem
// collects the items and EndDrop writes them in one change. A window does not accept its own
// series.
bool MOLVDataDocument::AcceptsDrag(int kind, EDocument* source) {
  if (source == this || IsReadOnly()) return false;
  if (kind == datafile::kDragFileSeries) {
    drop_source_ = dynamic_cast<MOLVDataDocument*>(source);
    return drop_source_ != nullptr;
  }
  return kind == datafile::kDragWorkspaceSeries;
}

bool MOLVDataDocument::BeginDrop(int kind) {
  // Clears what an earlier drop may have left, for instance when EndDrop returned early because
  // its commit failed.
  dropped_records_.clear();
  dropped_series_.clear();
  return kind == datafile::kDragFileSeries ? drop_source_ != nullptr : true;
}

bool MOLVDataDocument::DropItem(int kind, int, int, intptr_t item) {
  if (kind == datafile::kDragFileSeries) {
    MOLVDataDocument* source = drop_source_;
    if (!source) return false;
    // The item is a row of the source window's list and is turned into a record number at once. A
    // row out of range is skipped without ending the drop.
    const int32_t i = static_cast<int32_t>(item);
    if (i >= 0 && i < source->Catalog().Count()) dropped_records_.push_back(source->Catalog().Listed(i).info.record);
  } else if (kind == datafile::kDragWorkspaceSeries && item) {
    // The series window's record: the values from the series' first valid
    // entry, on a calendar that starts there.
    const auto* s = reinterpret_cast<const SeriesDragRecord*>(item);
    // An empty series is passed over and the drop goes on with the next item.
    if (s->values == nullptr || s->count <= 0) return true;
    // The values are copied, so the drop does not depend on the series window's record after this
    // call.
    dropped_series_.push_back({s->name, s->calendar, 1, std::vector<double>(s->values, s->values + s->count), {}});
  }
  return true;
}

bool MOLVDataDocument::EndDrop(int kind, int) {
  if (!CommitPending()) return false;
  // An empty record list would ask for the whole file, as it does in Paste, so a drop without
  // records must not reach the call.
  if (kind == datafile::kDragFileSeries && drop_source_ && !dropped_records_.empty()) {
    // The series are read from the source's file by its path, not through the source's session.
    const std::string from = drop_source_->Path();
    Change([&] { session_.AppendSeriesFrom(from, dropped_records_); });
  } else if (kind == datafile::kDragWorkspaceSeries && !dropped_series_.empty()) {
    Change([&] { session_.StoreSeries(dropped_series_); });
  }
  dropped_records_.clear();
  dropped_series_.clear();
  drop_source_ = nullptr;
  return true;
}

void MOLVDataDocument::GetColumnHeader(int32_t column, std::string* text, int32_t* width, char* kind) {
  // A table is built for each call from the current catalogue, so export and print share one set
  // of columns.
  DataFileCatalogTable(catalog_, {}, {}).GetColumnHeader(column, text, width, kind);
}

int MOLVDataDocument::GetExportCell(int32_t row, int32_t column, std::string* text, double* value) {
  return DataFileCatalogTable(catalog_, {}, {}).GetExportCell(row, column, text, value);
}

// ---- Printing the catalogue -----------------------------------------------------------

void MOLVDataDocument::Print() {
  DataFileCatalogTable table(catalog_, SelectedIndexes(), GetTitleWithTag());
  PrintTableDocument(table);
}

// ---- MOLVDataFileDocument -------------------------------------------------------------

void MOLVDataFileDocument::OnFileChanged() {
  // DATA reads the file the window shows (the new file after a change).
  if (!Path().empty()) AssignIOUnitFile("DATA", Path().c_str(), kUnitBinary);
}

// ---- Free functions -------------------------------------------------------------------

MOLVDataDocument* CurrentDataFileWindow() { return g_current; }

// False means cancelled, and the layout is then unchanged.
bool RunImportFormatDialog(ImportLayout* layout) {
  ImportDialogClass dialog(layout);
  return dialog.RunModal();
}

namespace {
// "Import Format" over the table the preview found. As in the window's
// Import, fewer columns to process leave out the last series of a table
// read down the page, and never add any.
bool PreviewImportFormat(const PreviewLayout& found, PreviewLayout* chosen) {
  // The dialog edits a local layout, so cancelling leaves chosen untouched.
  ImportLayout layout;
  layout.rows = found.rows;
  layout.columns = found.columns;
  layout.by_variable = found.by_rows;
  layout.header_lines = found.header_lines;
  layout.footer_lines = found.footer_lines;
  layout.columns_to_process = found.columns;
  if (!RunImportFormatDialog(&layout)) return false;
  chosen->by_rows = layout.by_variable;
  chosen->header_lines = layout.header_lines;
  chosen->footer_lines = layout.footer_lines;
  // With 8 columns found, a request for 5 gives 5 and one for 20 gives 8. A table read across
  // keeps its 8 whatever was entered.
  chosen->columns = layout.by_variable ? found.columns : std::min(found.columns, layout.columns_to_process);
  return true;
}
}  // namespace

void InstallImportFormatDialog() { InstalledImportOrganisationDialog() = PreviewImportFormat; }

bool RunExportOrganizationDialog() {
  ExportDialogClass dialog;
  return dialog.RunModal();
}

// The name and comments are written only when the dialog is accepted. Record 0 asks for a new
// series.
bool RunRenameDialog(MOLVDataDocument* window, int32_t record, std::string* name,
                     std::vector<std::string>* comments) {
  if (!window) return false;
  RenameDialogClass dialog(window, record);
  if (!dialog.RunModal()) return false;
  *name = dialog.Name();
  *comments = dialog.Comments();
  return true;
}

// The result is null if the document cannot be created or the file is not opened, which includes a
// cancelled list dialog.
MOLVDataFileDocument* OpenDataFileWindow(const std::string& path, bool activate) {
  SetNewSeriesNamer(NameNewSeries);
  MOLVDataFileDocument* doc = CreateDocument<MOLVDataFileDocument>();
  if (!doc) return nullptr;
  if (!doc->OpenNamed(path)) {
    // The document was made by CreateDocument and is ended through DestroySelf, after which the
    // pointer must not be used.
    doc->DestroySelf();
    return nullptr;
  }
  if (activate)
    doc->Activate();
  else
    doc->ShowOnce();
  return doc;
}

MOLVDataFileDocument* NewDataFileWindow(bool open) {
  SetNewSeriesNamer(NameNewSeries);
  MOLVDataFileDocument* doc = CreateDocument<MOLVDataFileDocument>();
  if (!doc) return nullptr;
  // Both calls give 0 when the user cancels or the file fails, so the two cases end alike with no
  // window.
  if (!(open ? doc->OpenFile() : doc->InitNew())) {
    doc->DestroySelf();
    return nullptr;
  }
  doc->Activate();
  return doc;
}

// Deletes the temporary file and forgets its name, which turns CanPaste false. It may be called
// with nothing on the clipboard.
void DiscardSeriesClipboard() {
  if (!g_clipboard.empty()) std::remove(g_clipboard.c_str());
  g_clipboard.clear();
}

void InstallDataFileSeriesNamer() { SetNewSeriesNamer(NameNewSeries); }
