/*
 * Runs the data-file editor: windows come from a replaceable maker function, commands work on the
 * data-file window last activated, and errors appear as message boxes. RunDataEditorProgram sets
 * the order: session, registry settings, start-up, command line, message loop, then saving. An
 * error raised by a command unwinds out of the framework's loop into RunMessageLoop, which
 * refreshes the current window and enters the loop again.
 */
#include "dataeditor/win32/dataappl.h"

#include <vector>

#include "app/session.h"
#include "app/win32/datedialog.h"
#include "app/win32/graphdoc.h"
#include "app/win32/serieswindow.h"
#include "core/base/errors.h"
#include "core/base/hooks.h"
#include "core/base/mem.h"
#include "core/io/iounits.h"
#include "dataeditor/model/menustates.h"
#include "dataeditor/win32/commands.h"
#include "dataeditor/win32/filedoc.h"
#include "dataio/editing/datasession.h"
#include "framework/win32/dialog.h"
#include "framework/win32/printer.h"
#include "framework/win32/state.h"
#include "framework/win32/winpaths.h"

namespace {
// Null until a driver or StartUp sets it; while it is null MakeFileWindow returns null and no
// window opens.
FileWindowMaker g_maker = nullptr;

class AboutClass : public EDialog {
 public:
  AboutClass() : EDialog("OskaneAbout", 2) {}
};

void Alert(const std::string& text) {
  // With no show_alert hook set, the text is dropped.
  if (Hooks().show_alert) Hooks().show_alert(text.c_str());
}

// Errors and warnings of the shared code reach the user as boxes.
void BoxMessageSink(const char* text) { Alert(text ? text : ""); }

}  // namespace

// Returns the maker it replaces, so that a caller can put it back afterwards.
FileWindowMaker SetFileWindowMaker(FileWindowMaker maker) {
  FileWindowMaker old = g_maker;
  g_maker = maker;
  return old;
}

bool MakeFileWindowInstalled() { return g_maker != nullptr; }

EditorFileWindow* MakeFileWindow(FileWindowHow how, const std::string& path) {
  return g_maker ? g_maker(how, path) : nullptr;
}

MOLVDataAppl::MOLVDataAppl(HINSTANCE instance, int show_command)
    : EApplication(instance, show_command, "MOLVData 7.00", "MOLVDATA") {}

MOLVDataAppl::~MOLVDataAppl() { DestroyApplicationPrinter(); }

void MOLVDataAppl::StartUp() {
  EApplication::StartUp();
  InstallApplicationPrinter();
  InstallGraphWindows();
  SetDateDialogRunner(RunDateDialogWindow);
  InstallSeriesEditWindows();
  if (IOUnit* printer = FindIOUnit("PRINTER", kFindIfHasFile))
    SetIOUnitCallbacks(printer, PrinterUnitHandler, nullptr, nullptr);
  SetMessageSink(BoxMessageSink);
  // A driver may have installed windows of its own.
  if (!MakeFileWindowInstalled()) SetFileWindowMaker(MakeEditorFileWindow);
  // No data-file window is open yet, so the states are worked out without an active document.
  ApplyMenuStates(true);
}

EditorFileWindow* MOLVDataAppl::CurrentWindow() {
  if (current_ && !Contains(current_->Document())) current_ = nullptr;
  return current_;
}

std::string MOLVDataAppl::SeriesFolder() { return Prefs().path; }

void MOLVDataAppl::ActivateDocument(DocumentNode* node) {
  EApplication::ActivateDocument(node);
  // A window of another kind, such as a graph, leaves current_ as it was, so commands still reach
  // the data-file window behind it.
  if (auto* window = dynamic_cast<EditorFileWindow*>(static_cast<EDocument*>(node))) current_ = window;
}

void MOLVDataAppl::OpenCommandLineFiles() {
  ReportUnknownOptions();
  for (const std::string& file : CommandLineFiles(Args().All())) OpenDocumentFile(file, datakind::kDataFile, true);
  // Each file above activated its own window as it opened, which would leave the last one in
  // front.
  if (auto* first = static_cast<EDocument*>(First())) first->Activate();
}

// The kind is ignored: every path opens as a data file. False means that no maker is set or that
// the window could not be opened.
bool MOLVDataAppl::OpenDocumentFile(const std::string& path, int, bool activate) {
  EditorFileWindow* window = MakeFileWindow(FileWindowHow::kPath, path);
  if (!window) return false;
  if (activate) window->Document()->Activate();
  return true;
}

bool MOLVDataAppl::OpenRecentFile(const std::string& path, int kind) {
  OpenDocumentFile(path, kind, true);
  AddRecentFile(path, kind);
  return true;
}

void MOLVDataAppl::OpenDroppedFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths)
    OpenDocumentFile(WithoutDoubleQuotes(path), datakind::kDataFile, true);
}

// Only InterpreterUnwind is caught; a normal return of the framework's loop ends this one too.
// FinishChange reads the list again, so the window shows whatever the command had stored before it
// failed.
bool MOLVDataAppl::RunMessageLoop() {
  for (;;) {
    try {
      return EApplication::RunMessageLoop();
    } catch (const InterpreterUnwind&) {
      // The error's box has been shown; what the command changed stays.
      if (EditorFileWindow* window = CurrentWindow()) window->FinishChange();
    }
  }
}

// Leaves the loop by exception only; the result is false whenever no request is pending.
bool MOLVDataAppl::ShouldLeaveLoop() {
  // An error a command raised inside a window procedure unwinds from here
  // to the loop's trap.
  RaisePendingRequest();
  return false;
}

void MOLVDataAppl::AfterCommand() {
  // Temporary memory is freed before the count rises, so a driver that sees the new count finds
  // this clean-up done.
  MemFreeTemp();
  ++commands_done_;
}

// True means the id was handled here, even if the prompt was cancelled, so DoCommand does not
// offer it to the other handlers.
bool MOLVDataAppl::DoFileCommand(int id) {
  if (id != dmenu::kOpen && id != dmenu::kNew) return false;
  EditorFileWindow* window = MakeFileWindow(id == dmenu::kOpen ? FileWindowHow::kPrompt : FileWindowHow::kNew, "");
  if (!window) return true;
  window->Document()->Activate();
  // The path is taken from the session because the prompt, not this code, chose it. A new file is
  // not added to the recent list.
  if (id == dmenu::kOpen) AddRecentFile(window->Session().Path(), datakind::kDataFile);
  return true;
}

// The first handler to return true ends the search, so an id claimed by the file or editor
// commands never reaches the framework.
bool MOLVDataAppl::DoCommand(int id) {
  if (DoFileCommand(id)) return true;
  if (DoEditorCommand(*this, id)) return true;
  return EApplication::DoCommand(id);
}

// With documents_only the active document is left out and just the presence of any document
// counts. Selection, read-only and scatter X are filled in only for a data-file window.
void MOLVDataAppl::ApplyMenuStates(bool documents_only) {
  EditorMenuInput in;
  in.any_open = First() != nullptr;
  EDocument* active = documents_only ? nullptr : GetActiveDocument();
  if (active) {
    auto* window = dynamic_cast<EditorFileWindow*>(active);
    in.active = window ? EditorActive::kDataFile : EditorActive::kOther;
    if (window) {
      in.selection = !window->SelectedRecords().empty();
      in.read_only = window->FileReadOnly();
      in.scatter_x = window->scatter_x != 0;
    }
  }
  for (const auto& [id, on] : EditorMenuStates(in)) {
    // Undo, Redo and the Edit items are the active document's own.
    if (active && id >= dmenu::kUndo && id <= dmenu::kReplace) continue;
    EnableCommand(id, on);
  }
}

void MOLVDataAppl::OnDocumentsPresent(bool) { ApplyMenuStates(true); }

void MOLVDataAppl::UpdateApplicationMenus() { ApplyMenuStates(false); }

void MOLVDataAppl::ShowAbout() {
  AboutClass about;
  about.RunModal();
}

// StartUp must come before OpenCommandLineFiles, since it installs the window maker, and the
// command line must be parsed before its files are read from Args().
int RunDataEditorProgram(HINSTANCE instance, const char* command_line, int show_command) {
  MOLVDataAppl app(instance, show_command);
  // Opens the message file and the shared code's state; no break signal.
  StartSession(nullptr, "", false);
  app.LoadRegistrySettings();
  app.StartUp();
  app.ParseCommandLine(command_line);
  app.OpenCommandLineFiles();
  app.RunMessageLoop();
  app.SaveRegistrySettings();
  app.SaveRecentFiles();
  DiscardSeriesClipboard();
  return 0;
}
