/*
 * Connects window messages, menu commands, files, the printer and two dialogs to the text editor
 * engine and its document model. A window gets its text from InitNew or LoadFromFile, both of
 * which call OnContentReady once the content stands. Keys and mouse go straight to the model,
 * while scrolling and focus changes call the engine between AcquireEditorDC and ReleaseEditorDC.
 * Commands that change or search the text end in RefreshDisplay. Font settings are read anew at
 * each use, so printing and the font notice follow the current values.
 */
#include "framework/win32/textdoc.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/base/hooks.h"
#include "core/base/paths.h"
#include "framework/win32/application.h"
#include "framework/model/filetypes.h"
#include "framework/win32/dialog.h"
#include "framework/win32/filedialogs.h"
#include "framework/win32/printer.h"
#include "framework/win32/state.h"
#include "framework/win32/toolbar.h"
#include "framework/win32/winpaths.h"

namespace {
// Raised only by InitNew and never lowered, so closing a window does not free its number for a
// later title.
int g_window_counter = 0;
SearchMemory g_search_memory;  // the dialogs' options, for the run

// The "SimpleText" buttons: Open, Save, Print, Select All.
EToolButton g_simple_text[] = {
    {111, 111, 1, 0, 0, 0, 0, 0, 0},
    {121, 121, 2, 0, 0, 0, 0, 0, 0},
    {131, 131, 3, 0, 0, 0, 0, 0, 0},
    {151, 151, 4, 0, 0, 0, 0, 0, 0},
    {0, 0, -1, 0, 0, 0, 0, 0, 0},
};

// Null while there is no application object, so each caller brings its own default: Courier New at
// 10 points, a tab width of 3, buffered output.
Settings* Prefs() { return EApplication::Get() ? &EApplication::Get()->Prefs() : nullptr; }

// The editor font of the settings: EDITFACE (empty: Courier New) and
// EDITSIZE (0: 10 points).
TextEditorParams EditorParams() {
  TextEditorParams p;
  const Settings* s = Prefs();
  p.face = s && !s->edit_face.empty() ? s->edit_face : "Courier New";
  p.point_size = s && s->edit_size > 0 ? s->edit_size : 10;
  return p;
}

// "SearchDialog": the text to find (1004), "Case Sensitive?" (1005) and the
// direction: "File beginning" (1006), "Forward" (1007), "Backward" (1008).
class SearchDialogClass : public EDialog {
 public:
  // Controls are addressed by their id less 1000: control 4 here is 1004 in the dialog.
  explicit SearchDialogClass(TextDocumentModel* doc) : EDialog("SearchDialog", 8), doc_(doc) {}
  void OnInit() override {
    const TextDocumentModel::SearchFields f = doc_->OpenSearchDialog(&g_search_memory);
    SetControlText(4, f.text);
    SetCheck(5, f.case_sensitive);
    // The group starts at control 6 and has 3 buttons, so direction 2 checks control 8, the
    // mapping that OnAccept reverses.
    DialogSetRadioGroup(this, 6, 3, f.direction);
    // From 0 to -1 selects the whole text, so that typing replaces the last search.
    SetEditSelection(4, 0, -1);
    SetFocusControl(4);
  }
  void OnAccept() override {
    TextDocumentModel::SearchFields f;
    f.text = GetControlText(4, texteditor::kSearchLength);
    f.case_sensitive = GetCheck(5);
    // Forward is what remains when neither 6 nor 8 is checked, so the direction is 1 even if no
    // button is set.
    f.direction = GetCheck(6) ? 0 : GetCheck(8) ? 2 : 1;
    doc_->AcceptSearchDialog(f, &g_search_memory);
  }

 private:
  TextDocumentModel* doc_;
};

// "ReplaceDialog": the text to find (1004), the replacement (1006), "Prompt
// on replace" (1007), "Entire File" (1008) and "Hilighted Block" (1009),
// offered only when a block is marked.
class ReplaceDialogClass : public EDialog {
 public:
  explicit ReplaceDialogClass(TextDocumentModel* doc) : EDialog("ReplaceDialog", 9), doc_(doc) {}
  void OnInit() override {
    // Kept in a member because OnAccept needs block_choice again, which no control holds.
    fields_ = doc_->OpenReplaceDialog(&g_search_memory);
    SetControlText(4, fields_.find);
    SetControlText(6, fields_.with);
    SetCheck(7, fields_.prompt);
    DialogSetRadioGroup(this, 8, 2, fields_.within_block ? 1 : 0);
    if (!fields_.block_choice) ShowControl(9, false);
    SetEditSelection(4, 0, -1);
    SetFocusControl(4);
  }
  void OnAccept() override {
    fields_.find = GetControlText(4, texteditor::kSearchLength);
    fields_.with = GetControlText(6, texteditor::kSearchLength);
    fields_.prompt = GetCheck(7);
    // Tests block_choice again, so a hidden button 9 can't limit the replacement to a block that
    // was not offered.
    fields_.within_block = fields_.block_choice && GetCheck(9);
    doc_->AcceptReplaceDialog(fields_, &g_search_memory);
  }

 private:
  TextDocumentModel* doc_;
  TextDocumentModel::ReplaceFields fields_;
};

}  // namespace

// The base takes ownership of the surface before the body runs. Bind then gives the surface its
// window, and must come before the first AcquireEditorDC.
ETextDocument::ETextDocument() : EUndoDocument(std::make_unique<GdiTextSurface>(), EditorParams()) {
  Buttons().SetButtons(g_simple_text);
  Gdi().Bind(Window(), this);
  TextEditor& e = Editor();
  e.AcquireEditorDC();
  e.ReadCfmt();
  e.ReleaseEditorDC();
  const Settings* s = Prefs();
  e.SetTabWidth(s ? s->indent : 3);
  // Nothing is painted before the window is shown.
  if (Window()) ValidateRect(Window(), nullptr);
}

ETextDocument::~ETextDocument() {
  // The history's texts go while the model can still free them.
  ClearAll();
}

int ETextDocument::WindowCounter() { return g_window_counter; }

void ETextDocument::OnStatusText(const std::string& text) { SetStatusText(text.c_str()); }

void ETextDocument::OnPathChanged(const std::string& path) { SetPathTitle(path, true); }

bool ETextDocument::BufferOutput() const {
  const Settings* s = Prefs();
  return !s || s->buffer_out != 0;
}

int ETextDocument::InitNew() {
  // The title uses the counter before it is raised, so the first window gets 0. Titles longer than
  // 63 characters are cut. Without a format the title is left alone, but the window still counts.
  if (const char* format = UntitledNameFormat()) {
    char title[64];
    std::snprintf(title, sizeof title, format, g_window_counter);
    SetTitle(title, false);
  }
  ++g_window_counter;
  Editor().ScrollToLine(0);
  OnContentReady();
  // Makes the first Save go through SaveAs, as there is no path yet.
  SetUntitled(true);
  return 1;
}

// The stream stays the caller's: OpenFile closes it after this returns.
void ETextDocument::LoadFromFile(std::FILE* stream, const std::string& path) {
  LoadFromStream(stream, path);
  OnContentReady();
  if (EApplication* app = EApplication::Get()) app->AddRecentFile(path, filetype::kText);
}

// With the default list {2} this gives {2, 0}. The closing 0 also keeps front() valid in the
// callers when a subclass returns an empty list.
std::vector<int32_t> ETextDocument::FileTypeCodes() const {
  std::vector<int32_t> list;
  for (int code : FileTypeList()) list.push_back(code);
  list.push_back(0);
  return list;
}

int ETextDocument::OpenFile() {
  // Opened for update when the file allows it, else for reading: then the
  // window is read-only.
  const std::vector<int32_t> types = FileTypeCodes();
  std::FILE* f = nullptr;
  const int result = BrowseFileAndOpen(&f, nullptr, "Open Text File", types.data(), types.front(), 0x1);
  if (result <= 0 || !f) return 0;
  LoadFromFile(f, CurrentFileName());
  std::fclose(f);
  // Loading doesn't count as an edit, so closing straight afterwards raises no question about
  // saving.
  SetModified(false);
  // A result of 1 means the file could be opened for reading only; a higher one allows editing.
  SetReadOnly(result == 1);
  return 1;
}

bool ETextDocument::Save() {
  if (Untitled()) return SaveAs();
  return SaveFile();
}

bool ETextDocument::SaveAs() {
  // The dialog only checks the file: it is written whole through a new file
  // that replaces it, so a failed write leaves it as it was.
  const std::vector<int32_t> types = FileTypeCodes();
  if (BrowseFileAndOpen(nullptr, nullptr, "Save As", types.data(), types.front(), 0x2) <= 0) return false;
  const std::string path = CurrentFileName();
  // The question comes only when there is a selection and a hook to ask with; otherwise the whole
  // text is written.
  const bool selected_only =
      HasSelection() && Hooks().ask_yes_no && Hooks().ask_yes_no("Selected Text Only?", true) == 1;
  if (!SaveFileAs(path, selected_only)) return false;
  // A file holding just the selection is not this document's file, so it stays off the recent
  // list.
  if (!selected_only)
    if (EApplication* app = EApplication::Get()) app->AddRecentFile(path, filetype::kText);
  return true;
}

void ETextDocument::Print() {
  ApplPrinter* printer = ApplicationPrinter();
  if (!printer || !printer->BeginJob(Title().c_str(), HasSelection() ? 1 : 0, 0)) return;
  TextPosition start = 0, end = TextEndPosition();
  // The whole text is the default range; the selection replaces it only if the user chose that in
  // the print job.
  if (printer->SelectionChosen()) start = GetSelectionStart(), end = GetSelectionEnd();
  const TextEditorParams p = EditorParams();
  printer->SetFont(p.face.c_str(), p.point_size);
  printer->StartPage();
  // Whole lines, as saving writes them.
  std::string line;
  VisitRangeLines(start, end, [&](const char* text, size_t n) {
    line.assign(text, n);
    line += '\n';
    printer->PrintText(line.c_str(), static_cast<int64_t>(line.size()));
  });
  printer->EndPage();
  printer->EndJob();
  printer->PrintAbortMessage();
}

int ETextDocument::Merge() {
  const std::vector<int32_t> types = FileTypeCodes();
  std::FILE* f = nullptr;
  if (BrowseFileAndOpen(&f, nullptr, "File To Merge", types.data(), types.front(), 0) <= 0 || !f) return 0;
  // The file goes in as one step, so that Undo takes it out again.
  TextDocumentModel scratch;
  // Read into a separate model first, so the window's own text and history are untouched until the
  // single insertion below.
  scratch.ReadStreamIntoText(f);
  std::fclose(f);
  InsertTextEdit("Merge", scratch.CopyRangeText(0, scratch.TextEndPosition()));
  RefreshDisplay(true);
  Gdi().Invalidate();
  return 1;
}

// AskSaveOnClose is consulted only for a modified text, so a subclass can suppress the question by
// returning false.
bool ETextDocument::CloseWindow() { return CloseAsking(IsModified() && AskSaveOnClose()); }

// Windows has one caret per message queue, so it is made on gaining focus and destroyed on losing
// it. The fonts are released along with it, and made again on return if stale.
void ETextDocument::OnFocus(bool gained) {
  TextEditor& e = Editor();
  e.AcquireEditorDC();
  if (gained) {
    e.CreateCaretForRow(e.RowHeight(0));
    if (e.FontsStale()) e.CreateFonts();
  } else {
    e.DestroyCaret();
    e.ReleaseFonts();
  }
  e.ReleaseEditorDC();
}

void ETextDocument::OnActivate() {
  deactivated_ = false;
  // No repaint is asked for here: the states are set before the bar is bound, and binding a new
  // list invalidates the whole bar.
  UpdateToolbar(false);
  Editor().SetStatusStale(true);
  RefreshDisplay(false);
  Editor().AfterEditorCommand();
  OnActiveChanged(true);
}

void ETextDocument::OnDeactivate() {
  // The bar holds a pointer to this window's button list and must let go of it while another
  // window is active.
  TheToolBar()->Unbind();
  deactivated_ = true;
  OnActiveChanged(false);
}

void ETextDocument::Paint() { Editor().RefreshAfterResize(); }

// Key-down messages carry virtual keys and pass true; WM_CHAR carries characters and passes false
// with the low byte only. Other key messages do nothing but still count as handled. The model's
// OnKey has to be named with its class, since this override hides it.
bool ETextDocument::OnKey(UINT message, WPARAM key, bool is_key_down) {
  const bool control = GetKeyState(VK_CONTROL) < 0;
  if (message == WM_KEYDOWN)
    TextDocumentModel::OnKey(static_cast<int>(key), true, control);
  else if (message == WM_CHAR)
    TextDocumentModel::OnKey(static_cast<int>(key & 0xFF), false, control);
  return true;
}

bool ETextDocument::OnMouse(int kind, WPARAM flags, int x, int y) {
  TextDocumentModel::OnMouse(kind, static_cast<unsigned>(flags), x, y);
  return true;
}

void ETextDocument::OnVScroll(int code, int position) {
  TextEditor& e = Editor();
  e.AcquireEditorDC();
  switch (code) {
    case SB_LINEUP: e.ScrollLineUp(); break;
    case SB_LINEDOWN: e.ScrollLineDown(); break;
    case SB_PAGEUP: e.ScrollPageUp(); break;
    case SB_PAGEDOWN: e.ScrollPageDown(); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      e.ScrollToLine(static_cast<int32_t>(int64_t{e.LineCount()} * position / 100));
      break;
    default: break;
  }
  RefreshDisplay(false);
  e.ReleaseEditorDC();
}

void ETextDocument::OnHScroll(int code, int position) {
  TextEditor& e = Editor();
  e.AcquireEditorDC();
  switch (code) {
    case SB_LINELEFT: e.ScrollLeft(); break;
    case SB_LINERIGHT: e.ScrollRight(); break;
    case SB_PAGELEFT: e.ScrollPageLeft(); break;
    case SB_PAGERIGHT: e.ScrollPageRight(); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: e.ScrollToPercent(position); break;
    default: break;
  }
  RefreshDisplay(false);
  e.ReleaseEditorDC();
}

void ETextDocument::UpdateMenus() {
  EApplication* app = EApplication::Get();
  if (!app) return;
  const bool selected = HasSelection();
  // These three act on the selection and are off without one; Paste depends on the clipboard
  // instead.
  for (int id : {cmd::kCut, cmd::kCopy, cmd::kDelete}) app->EnableCommand(id, selected);
  app->EnableCommand(cmd::kPaste, CanPaste());
  for (int id : {cmd::kFind, cmd::kFindNext, cmd::kReplace, cmd::kNew, cmd::kOpen, cmd::kClose, cmd::kSave,
                 cmd::kSaveAs, cmd::kPrint, cmd::kSelectAll, cmd::kMerge})
    app->EnableCommand(id, true);
}

bool ETextDocument::OnSetCursor() {
  // A system cursor is shared, so it needs no freeing.
  SetCursor(LoadCursor(nullptr, IDC_IBEAM));
  return true;
}

void ETextDocument::DoToolbarButton(int button) {
  // A subclass sees the button first and can give the codes 1 to 4 another meaning by returning
  // true.
  if (OnToolbarCommand(button)) return;
  switch (button) {
    case 1: {
      ETextDocument* doc = CreateDocument<ETextDocument>();
      if (!doc) return;
      // Open fills a new window and leaves this one alone; if the prompt is cancelled or fails,
      // the empty window is destroyed again.
      if (doc->OpenFile())
        doc->Activate();
      else
        doc->DestroySelf();
      break;
    }
    case 2: Save(); break;
    case 3: Print(); break;
    case 4: SelectAll(); break;
    default: break;
  }
}

void ETextDocument::Find() {
  SearchDialogClass dialog(this);
  if (!dialog.RunModal()) return;
  // The accepted dialog has already passed its fields to the model, so the first search is the
  // same call as Find Next.
  Editor().FindAgain();
  RefreshDisplay(true);
}

void ETextDocument::FindNext() {
  Editor().FindAgain();
  RefreshDisplay(true);
}

void ETextDocument::Replace() {
  ReplaceDialogClass dialog(this);
  if (!dialog.RunModal()) return;
  ReplaceAllEdit();
  RefreshDisplay(true);
}

void ETextDocument::UpdateToolbar(bool repaint) {
  UpdateToolbarButtons();
  // The hook above sets the button states first; only those marked as changed are then repainted.
  if (repaint) TheToolBar()->InvalidateChangedButtons();
}

int ETextDocument::OnNotify(int code, intptr_t) {
  if (code == notice::kEditorFontChanged) {
    // The notice carries no font, so the new face and size are read from the settings.
    const TextEditorParams p = EditorParams();
    Editor().SetEditorFont(p.face, p.point_size);
  }
  return 0;
}
