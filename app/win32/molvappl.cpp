/*
 * Starts the windowed program, then alternates between interactive mode and batch mode until one
 * of them ends with a quit. InteractiveMode names the running mode and QuitFlag ends its loop, so
 * switching modes only sets both and leaves the start of the other mode to the outer loop in
 * RunWindowedProgram. Program files from the command line and from drops become text windows in
 * interactive mode and run straight into their output files in batch mode. Menu commands pass
 * through a chain of handlers, each seeing only what the earlier ones declined. The hooks cleared
 * by the destructor link the portable code to these windows, so start-up has to come before any of
 * them is used.
 */
#include "app/win32/molvappl.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "app/model/textops.h"
#include "app/session.h"
#include "app/win32/browsers.h"
#include "app/win32/datafiledoc.h"
#include "app/win32/globalswin.h"
#include "app/win32/guihooks.h"
#include "app/win32/reportwin.h"
#include "app/win32/interactive.h"
#include "app/win32/textwindow.h"
#include "app/model/usermenus.h"
#include "app/win32/datedialog.h"
#include "app/win32/serieslistwin.h"
#include "app/win32/serieswindow.h"
#include "core/base/hooks.h"
#include "core/base/paths.h"
#include "core/io/iounits.h"
#include "core/report/reportshow.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"
#include "core/program/toplevel.h"
#include "dataio/editing/dedit.h"
#include "app/win32/graphdoc.h"
#include "framework/model/filetypes.h"
#include "app/win32/matrixwin.h"
#include "app/win32/userdbox.h"
#include "framework/win32/dialog.h"
#include "framework/win32/printer.h"
#include "framework/win32/state.h"
#include "framework/win32/tabledoc.h"
#include "framework/win32/winpaths.h"
#include "wizards/win32/wizarddialogs.h"

namespace {
// Items whose windows and dialogs are not built: they stay grayed.
bool Unbuilt(UINT id) {
  static constexpr int kUnbuilt[] = {cmd::kHelpUsing, cmd::kHelpSearch, cmd::kHelpContents};
  for (int u : kUnbuilt)
    if (id == static_cast<UINT>(u)) return true;
  // Built items among the wizards' ids.
  static constexpr int kBuiltAmongWizards[] = {cmd::kFunctionLookup, cmd::kIdentifierLookup, cmd::kShowAllSymbols,
                                                  cmd::kShowSeriesWindow};
  // These ids lie inside the wizard range, so they must be let through before the range test:
  // 10402, the series window, falls between 10401 and 10431 and would otherwise depend on
  // WizardCommandBuilt.
  for (int b : kBuiltAmongWizards)
    if (id == static_cast<UINT>(b)) return false;
  return id >= static_cast<UINT>(cmd::kFirstWizard) && id <= static_cast<UINT>(cmd::kLastWizard) &&
         !WizardCommandBuilt(static_cast<int>(id));
}

// The commands of a document, grayed while none is open.
constexpr int kDocumentCommands[] = {10005, 10006, 10007, 10008, 10009, 10010, 10021, 10022, 10023, 10024,
                                     10025, 10026, 10027, 10031, 10032, 10033, 10201, 10202, 10203, 10204,
                                     10205, 10206, 10207, 10302, 10303, 10105};

// Walks the whole menu tree by calling itself for each submenu. It only grays and never enables,
// so running it again on the same menu does no harm.
void GrayUnbuilt(HMENU menu) {
  const int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    // An item that opens a submenu has no command id of its own, so it is followed down instead of
    // being tested.
    if (HMENU sub = GetSubMenu(menu, i)) {
      GrayUnbuilt(sub);
      continue;
    }
    if (Unbuilt(GetMenuItemID(menu, i))) EnableMenuItem(menu, static_cast<UINT>(i), MF_BYPOSITION | MF_GRAYED);
  }
}

class AboutClass : public EDialog {
 public:
  AboutClass() : EDialog("OskaneAbout", 2) {}
};

// Without an installed alert hook the text is dropped silently.
void Alert(const std::string& text) {
  if (Hooks().show_alert) Hooks().show_alert(text.c_str());
}

// Drops every double quote, not just an enclosing pair, so "my files"/a.prg becomes my
// files/a.prg.
std::string WithoutQuotes(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '"') out += c;
  return out;
}
}  // namespace

MOLVAppl::MOLVAppl(HINSTANCE instance, int show_command)
    : EApplication(instance, show_command, "DodOZOD", "MOLV") {}

// The hooks are set back to null before the printer goes, so that a late report or change of
// globals no longer calls into the windows.
MOLVAppl::~MOLVAppl() {
  SetReportWindowOpener(nullptr);
  SetReportRingListener(nullptr);
  SetGlobalsChangedHook(nullptr);
  SetSeriesListChangedHook(nullptr);
  SetMatrixViewerOpener(nullptr);
  DestroyApplicationPrinter();
}

void MOLVAppl::StartUp() {
  // The framework goes first: the frame whose menu is grayed at the end has to exist by then.
  EApplication::StartUp();
  InstallApplicationPrinter();
  InstallGraphWindows();
  InstallUserDialogWindows();
  InstallMatrixWindows();
  SetDateDialogRunner(RunDateDialogWindow);
  InstallSeriesEditWindows();
  // The handler is attached only when the lookup finds the unit; otherwise start-up goes on
  // without it.
  if (IOUnit* printer = FindIOUnit("PRINTER", kFindIfHasFile))
    SetIOUnitCallbacks(printer, PrinterUnitHandler, nullptr, nullptr);
  RegisterWindowUnits();
  InstallInstructionHooks();
  InstallReportWindows();
  InstallGlobalsWindows();
  InstallSeriesWindow();
  // A matrix in the list of globals opens in the matrix viewer.
  SetMatrixViewerOpener([](const char* name, ArrayDescriptor*) { OpenMatrixViewer(name); });
  if (HMENU menu = Frame() ? GetMenu(Frame()) : nullptr) GrayUnbuilt(menu);
}

void MOLVAppl::SetUpBatchMenus() {
  InteractiveMode = 0;
  if (HMENU menu = Frame() ? GetMenu(Frame()) : nullptr) GrayUnbuilt(menu);
  CheckCommand(cmd::kBatchMode, true);
  UpdateLookupCommands(this);
  // Windows does not repaint a menu bar by itself after its items change.
  if (Frame()) DrawMenuBar(Frame());
}

void MOLVAppl::InstallWindowServices() {
  SetReportWindowOpener(OpenReportWindow);
  InstallImportFormatDialog();
}

// A name without a folder part changes nothing. Otherwise the preference keeps the folder as it
// was split off, while Win32 is given its DosPathOf form.
void MOLVAppl::SetDefaultFolderOf(const std::string& program) {
  std::string directory;
  SplitDirectoryFromPath(program, &directory);
  if (directory.empty()) return;
  Prefs().path = directory;
  SetCurrentDirectoryA(DosPathOf(directory).c_str());
}

void MOLVAppl::EnterProgramFolder(const std::string& program) {
  std::string directory;
  SplitDirectoryFromPath(program, &directory);
  // The process's folder changes first, and if that fails the default folder stays as it was, so
  // the two do not drift apart.
  if (directory.empty() || chdir(directory.c_str()) != 0) return;
  SetDefaultFolderOf(program);
}

bool MOLVAppl::RunProgramFileBatch(const std::string& typed_path) {
  // The program's folder becomes the default directory and, once the program
  // opens, the current folder: the files it names without a folder are the
  // ones beside it (data it opens, graphs and files it writes).
  const std::string path = AbsoluteProgramPath(typed_path);
  // Opened and closed at once, only to learn whether the program can be read. A failure therefore
  // returns before any folder or setting has changed.
  std::FILE* f = OpenFileShared(path.c_str(), 0);
  if (!f) return false;
  std::fclose(f);
  SetBatchExtension(Prefs().batch);
  if (OutputIsProgramFile(path)) {
    // Opening the output would empty the program.
    Alert(BatchOutputName(path) + " is the program file itself: " + path + " is not run");
    // True here means that the file has been dealt with, not that it ran: on false
    // OpenDroppedFiles would add a second alert, "Can't Open".
    return true;
  }
  // From here on names without a folder resolve beside the program. The path itself is absolute
  // and survives the change.
  EnterProgramFolder(path);
  BeginWaitCursor();
  StartGraphRun();
  RunProgramFile(path);
  // The run's output is complete: its printer job ends.
  EndPrinterUnitJob();
  EndWaitCursor();
  // A quit raised by the program ends that run only; left set, the flag would end the message loop
  // as well.
  QuitFlag = 0;
  CloseIfWaiting();
  return true;
}

// True means that a window now holds the file. An unknown kind, a failed load and a program run in
// batch mode all give false.
bool MOLVAppl::OpenDocumentFile(const std::string& path, int kind, bool activate) {
  CurrentFileName() = path;
  if (kind == kind::kGraphFile) {
    EGraphDoc* doc = CreateDocument<EGraphDoc>();
    if (!doc) return false;
    if (!doc->LoadFile(path)) {
      // The window was created before the load, so a failed load has to close it again.
      doc->CloseWindow();
      return false;
    }
    if (activate) doc->Activate();
    return true;
  }
  if (kind == kind::kDataFile) return OpenDataFileWindow(path, activate) != nullptr;
  if (kind != kind::kProgramText) return false;
  std::FILE* f = OpenFileShared(path.c_str(), 0);
  if (!f) {
    Alert("Can't Open " + path);
    return false;
  }
  if (InteractiveMode != 1) {
    // The handle served only as a test of the file; RunProgramFileBatch opens the path for itself.
    std::fclose(f);
    RunProgramFileBatch(path);
    // The program may well have run, but no window was opened, and that is what the result
    // reports.
    return false;
  }
  MOLVTextDocument* doc = CreateDocument<MOLVTextDocument>();
  if (!doc) {
    std::fclose(f);
    return false;
  }
  doc->LoadFromFile(f, path);
  std::fclose(f);
  // The text just loaded equals the file on disk, so the window starts as unmodified.
  doc->SetModified(false);
  if (activate)
    doc->Activate();
  else
    doc->ShowOnce();
  return true;
}

bool MOLVAppl::OpenProgramFile(const std::string& path, bool activate) {
  // Whole before the folder changes: the window, its saves and the recent
  // files keep a path that holds wherever the program goes next.
  const std::string file = AbsoluteProgramPath(WithoutQuotes(path));
  // With /work as the current folder, sub/a.prg has already become /work/sub/a.prg. Resolved after
  // this step it would come out as /work/sub/sub/a.prg.
  EnterProgramFolder(file);
  return OpenDocumentFile(file, kind::kProgramText, activate);
}

bool MOLVAppl::OpenRecentFile(const std::string& path, int kind) {
  // The result is not used, because a program run in batch mode gives false even after a good run.
  // The file is entered in the recent list either way.
  OpenDocumentFile(path, kind, true);
  AddRecentFile(path, kind);
  return true;
}

void MOLVAppl::OpenDroppedFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    // The mode is read again for each file. Opening a window raises its own alert on failure,
    // whereas the batch run only returns false, so the alert for it is given here.
    if (InteractiveMode == 1)
      OpenProgramFile(path, true);
    else if (!RunProgramFileBatch(path))
      Alert("Can't Open " + path);
  }
}

void MOLVAppl::SwitchMode() {
  InteractiveMode = InteractiveMode == 1 ? 0 : 1;
  // The new mode does not start here: the flag makes the running loop return, and
  // RunWindowedProgram then enters the mode chosen above.
  QuitFlag = 1;
  // A loop asleep waiting for a message would not notice the flag until the next event.
  WakeMessageLoop();
  if (InteractiveMode == 0) {
    // What was read or run is abandoned at once, and no window keeps a role.
    AbandonRun();
    DropWindowRoles();
  }
}

bool MOLVAppl::DoCommand(int id) {
  // Open and Batch Mode are taken before the framework sees the id, so its own handling of them,
  // if it has one, does not run.
  if (id == cmd::kOpen) {
    OpenTextWindow();
    return true;
  }
  if (id == cmd::kBatchMode) {
    SwitchMode();
    return true;
  }
  if (id >= UserMenuTable::kFirstCommand && id <= UserMenuTable::kLastCommand) {
    // The choice counts from zero: the command kFirstCommand + 2 gives choice 2.
    SetMenuChoice(id - UserMenuTable::kFirstCommand);
    return true;
  }
  if (EApplication::DoCommand(id)) return true;
  if (DoBrowserCommand(id)) return true;
  if (DoWizardCommand(id)) return true;
  textops::Operation op;
  if (textops::OperationOfCommand(id, &op)) {
    // Without an active text window the operation does nothing, yet the command still counts as
    // handled.
    if (MOLVTextDocument* doc = ActiveTextWindow())
      textops::ApplyLineOperation(*doc, op, Prefs().indent, Prefs().comment_width);
    return true;
  }
  switch (id) {
    case cmd::kNew: NewTextWindow(); return true;
    case cmd::kClearProgram: ClearProgram(); return true;
    case cmd::kShowLastError: ShowLastError(); return true;
    case cmd::kUseForInput: UseForInput(); return true;
    case cmd::kUseForOutput: UseForOutput(); return true;
    case cmd::kOpenGraph:
      if (EGraphDoc* doc = CreateDocument<EGraphDoc>()) {
        if (doc->OpenFile())
          doc->Activate();
        else
          doc->CloseWindow();
      }
      return true;
    case cmd::kNewDataFile: NewDataFileWindow(false); return true;
    case cmd::kOpenDataFile: NewDataFileWindow(true); return true;
    case cmd::kCloseAllGraphs: NotifyAllDocuments(notice::kCloseGraphWindows, 0); return true;
    case cmd::kCloseAllReports: NotifyAllDocuments(notice::kCloseUnitWindows, 0); return true;
    case cmd::kRestoreReport: ReopenLastReport(); return true;
    case cmd::kShowAllSymbols: ShowAllSymbols(); return true;
    case cmd::kShowSeriesWindow: ShowSeriesWindow(); return true;
    default: return false;
  }
}

bool MOLVAppl::NewTextWindow() { return MakeTextWindow(false); }

bool MOLVAppl::OpenTextWindow() { return MakeTextWindow(true); }

bool MOLVAppl::MakeTextWindow(bool open) {
  MOLVTextDocument* doc = CreateDocument<MOLVTextDocument>();
  if (!doc) return false;
  // The document must exist before it can prompt for a file or start empty, so a false result from
  // either destroys it again.
  if (!(open ? doc->OpenFile() : doc->InitNew())) {
    doc->DestroySelf();
    return false;
  }
  doc->Activate();
  return true;
}

void MOLVAppl::OnDocumentsPresent(bool present) {
  // The active document enables what it offers; with none, its commands gray.
  if (present) return;
  // The sweep grays everything first; New and Open are switched back on below because they need no
  // document.
  for (int id : kDocumentCommands) EnableCommand(id, false);
  // Empty names reset both items, so the menu does not go on naming an edit of a document that has
  // closed.
  RenameCommand(cmd::kUndo, EMenu::MakeUndoText("", false).c_str());
  RenameCommand(cmd::kRedo, EMenu::MakeRedoText("", false).c_str());
  EnableCommand(cmd::kNew, true);
  EnableCommand(cmd::kOpen, true);
  SetActiveTextWindow(nullptr);
  UpdateLookupCommands(this);
  RefreshWizardMenus();
}

void MOLVAppl::UpdateApplicationMenus() {
  // The first two line operations are named here, and the loop below covers 10204 to 10207. It
  // relies on those four ids staying consecutive.
  for (int id : {cmd::kShowLastError, cmd::kLowerCase, cmd::kFormatComments, cmd::kUseForInput, cmd::kUseForOutput,
                 cmd::kClearProgram})
    EnableCommand(id, false);
  // The other line operations have no text window to work on either.
  for (int id = cmd::kCommentLines; id <= cmd::kUnindentLines; ++id) EnableCommand(id, false);
  UpdateLookupCommands(this);
  RefreshWizardMenus();
}

// Input waiting for the interpreter ends the message loop, so that it can be read.
bool MOLVAppl::ShouldLeaveLoop() { return InputPending(); }

void MOLVAppl::AfterCommand() { NotifyAllDocuments(notice::kRefreshWhenStale, 0); }

void MOLVAppl::ShowAbout() {
  AboutClass about;
  about.RunModal();
}

bool MOLVAppl::EnterBatchMode() {
  DropWindowRoles();
  InteractiveFlag = 0;
  RunMessageLoop();
  // Cleared after the loop so that the next mode does not end as soon as it starts.
  QuitFlag = 0;
  // SwitchMode has already set InteractiveMode to 1 when it ends the loop, which gives false and
  // lets the outer loop go on. A plain quit leaves 0, and the true result ends the program.
  return InteractiveMode == 0;
}

int RunWindowedProgram(HINSTANCE instance, const char* command_line, int show_command) {
  MOLVAppl app(instance, show_command);
  // The break comes from the window system, not from Ctrl+C.
  StartSession(nullptr, "", false);
  app.LoadRegistrySettings();
  // The saved procedure folder comes first, so that a /PROC option read further down replaces it.
  if (!app.Prefs().proc.empty()) SetProcedureDirectory(app.Prefs().proc);
  SetBatchExtension(app.Prefs().batch);
  app.StartUp();
  app.ParseCommandLine(command_line);
  const std::vector<CommandLineArg>& args = app.Args().All();
  std::string proc;
  // Programs run in their own folders: the procedure folder is the one seen
  // from where the program started.
  if (CommandLineOptionValue(args, "PROC", &proc)) SetProcedureDirectory(proc.empty() ? proc : AbsoluteProgramPath(proc));
  const std::vector<std::string> files = CommandLineFiles(args);
  if (CommandLineHasOption(args, "RUN")) {
    // An unattended run asks nothing: a word it cannot read ends it.
    const std::vector<std::string> unknown = CommandLineUnknownOptions(args);
    for (const std::string& word : unknown) std::fprintf(stderr, "molvw32: unknown option %s\n", word.c_str());
    if (!unknown.empty()) return 1;
    int status = 0;
    // Only the first file is run. With /RUN and no file the status stays 0.
    if (!files.empty()) {
      // The program's folder is where its file prompts start; the run makes
      // it the current folder.
      app.SetDefaultFolderOf(AbsoluteProgramPath(files.front()));
      InteractiveMode = 0;
      status = RunProgramFile(files.front());
    }
    EndPrinterUnitJob();
    return status;
  }
  app.InstallWindowServices();
  app.ReportUnknownOptions();
  // A program started minimised starts in batch mode.
  InteractiveMode = app.Frame() && IsIconic(app.Frame()) ? 0 : 1;
  if (InteractiveMode == 1) {
    bool opened = false;
    // The call stands left of the || on purpose: the other way round, the first success would keep
    // the remaining files from being opened.
    for (const std::string& file : files) opened = app.OpenProgramFile(file, false) || opened;
    // The files' windows take the place of the untitled one.
    if (!files.empty()) app.SkipFirstUntitledWindow();
    if (opened)
      if (auto* first = static_cast<EDocument*>(app.First())) first->Activate();
  }
  for (;;) {
    // Set on each pass, since SwitchMode changes the mode without touching the check mark.
    app.CheckCommand(cmd::kBatchMode, InteractiveMode == 0);
    if (InteractiveMode == 1) {
      if (EnterInteractiveMode(&app) == 1) break;
    } else if (app.EnterBatchMode()) {
      break;
    }
    // Only the first interactive mode keeps the command line's exception.
    app.TakeUntitledWindowSkip();
  }
  // Reached only when a mode ends with a quit. The /RUN branch has returned long before, so an
  // unattended run neither asks about edits nor saves the recent files.
  OfferDeditSave();
  DiscardSeriesClipboard();
  app.SaveRecentFiles();
  return 0;
}
