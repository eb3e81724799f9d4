#include <unistd.h>

#include <cstdio>

#include "app/session.h"
#include "app/win32/datedialog.h"
#include "core/base/hooks.h"
#include "core/base/paths.h"
#include "core/io/iounits.h"
#include "core/program/toplevel.h"
#include "dataio/editing/dedit.h"
#include "app/win32/graphdoc.h"
#include "app/win32/molvappl.h"
#include "app/win32/textwindow.h"
#include "framework/model/filetypes.h"
#include "framework/win32/dialog.h"
#include "framework/win32/printer.h"
#include "framework/win32/state.h"
#include "framework/win32/winpaths.h"

namespace {
// Built in batch mode: these items stay enabled; the rest are grayed.
constexpr int kBuiltCommands[] = {cmd::kAbout, cmd::kDirectory, cmd::kExit,      cmd::kRecentFiles,   cmd::kPageSetup,
                                  cmd::kNew,   cmd::kOpen,      cmd::kOpenGraph, cmd::kCloseAllGraphs};
// The commands of a document, grayed while none is open.
constexpr int kDocumentCommands[] = {10005, 10006, 10007, 10008, 10009, 10010, 10021, 10022, 10023,
                                     10024, 10025, 10026, 10027, 10031, 10032, 10033};

// The command id of item i; a popup keeps the id it was made with (the
// recent-files popup is item 10003 turned popup), where GetMenuItemID gives -1.
UINT ItemId(HMENU menu, int i) {
  MENUITEMINFOA mii{};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_ID;
  return GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &mii) ? mii.wID : static_cast<UINT>(-1);
}

void GrayUnbuilt(HMENU menu) {
  const int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      // The recent files run: their popup keeps its entries enabled.
      if (ItemId(menu, i) == static_cast<UINT>(cmd::kRecentFiles)) continue;
      GrayUnbuilt(sub);
      continue;
    }
    const UINT id = GetMenuItemID(menu, i);
    bool built = false;
    for (int b : kBuiltCommands) built = built || id == static_cast<UINT>(b);
    EnableMenuItem(menu, static_cast<UINT>(i), MF_BYPOSITION | (built ? MF_ENABLED : MF_GRAYED));
  }
}

class AboutClass : public EDialog {
 public:
  AboutClass() : EDialog("OskaneAbout", 2) {}
};
}  // namespace

MOLVAppl::MOLVAppl(HINSTANCE instance, int show_command)
    : EApplication(instance, show_command, "DodOZOD", "MOLV") {}

MOLVAppl::~MOLVAppl() { DestroyApplicationPrinter(); }

void MOLVAppl::StartUp() {
  EApplication::StartUp();
  InstallApplicationPrinter();
  InstallGraphWindows();
  SetDateDialogRunner(RunDateDialogWindow);
  if (IOUnit* printer = FindIOUnit("PRINTER", kFindIfHasFile))
    SetIOUnitCallbacks(printer, PrinterUnitHandler, nullptr, nullptr);
}

void MOLVAppl::SetUpBatchMenus() {
  if (HMENU menu = Frame() ? GetMenu(Frame()) : nullptr) GrayUnbuilt(menu);
  CheckCommand(cmd::kBatchMode, true);
  EnableCommand(cmd::kBatchMode, false);
  if (Frame()) DrawMenuBar(Frame());
}

bool MOLVAppl::RunProgramFileBatch(const std::string& path) {
  // The program's folder becomes the default directory and, once the program
  // opens, the current folder: the files it names without a folder are the
  // ones beside it (data it opens, graphs and files it writes).
  std::string directory;
  SplitDirectoryFromPath(path, &directory);
  if (!directory.empty()) Prefs().path = directory;
  std::FILE* f = OpenFileShared(path.c_str(), 0);
  if (!f) return false;
  std::fclose(f);
  if (!directory.empty() && chdir(directory.c_str()) == 0) SetCurrentDirectoryA(DosPathOf(directory).c_str());
  SetBatchExtension(Prefs().batch);
  BeginWaitCursor();
  RunProgramFile(path);
  // The run's output is complete: its printer job ends.
  EndPrinterUnitJob();
  EndWaitCursor();
  QuitFlag = 0;
  if (Framework().close_waiting) {
    Framework().close_waiting = false;
    if (Frame()) PostMessageA(Frame(), WM_CLOSE, 0, 0);
  }
  return true;
}

bool MOLVAppl::OpenDocumentFile(const std::string& path, int kind, bool activate) {
  CurrentFileName() = path;
  if (kind == kind::kGraphFile) {
    EGraphDoc* doc = CreateDocument<EGraphDoc>();
    if (!doc) return false;
    if (!doc->LoadFile(path)) {
      doc->CloseWindow();
      return false;
    }
    if (activate) doc->Activate();
    return true;
  }
  if (kind != kind::kProgramText) {
    // Data-file windows are not built.
    return false;
  }
  if (!RunProgramFileBatch(path)) {
    const std::string text = "Can't Open " + path;
    if (Hooks().show_alert) Hooks().show_alert(text.c_str());
    return false;
  }
  return false;
}

bool MOLVAppl::OpenRecentFile(const std::string& path, int kind) {
  OpenDocumentFile(path, kind, true);
  AddRecentFile(path, kind);
  return true;
}

void MOLVAppl::DropFiles(HDROP drop) {
  DragAcceptFiles(Frame(), FALSE);
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  std::vector<std::string> paths;
  for (UINT i = 0; i < count; ++i) {
    const UINT n = DragQueryFileA(drop, i, nullptr, 0);
    std::string name(n + 1, '\0');
    DragQueryFileA(drop, i, name.data(), n + 1);
    name.resize(n);
    paths.push_back(UnixPathOf(name));
  }
  DragFinish(drop);
  for (const std::string& path : paths) RunProgramFileBatch(path);
  DragAcceptFiles(Frame(), TRUE);
}

bool MOLVAppl::DoCommand(int id) {
  // Batch mode is the only mode built: the switch stays off.
  if (id == cmd::kBatchMode) return true;
  if (id == cmd::kOpen) {
    OpenTextWindow();
    return true;
  }
  if (EApplication::DoCommand(id)) return true;
  switch (id) {
    case cmd::kNew:
      NewTextWindow();
      return true;
    case cmd::kOpenGraph:
      if (EGraphDoc* doc = CreateDocument<EGraphDoc>()) {
        if (doc->OpenFile())
          doc->Activate();
        else
          doc->CloseWindow();
      }
      return true;
    case cmd::kCloseAllGraphs:
      NotifyAllDocuments(notice::kCloseGraphWindows, 0);
      return true;
    default:
      return false;
  }
}

bool MOLVAppl::NewTextWindow() { return MakeTextWindow(false); }

bool MOLVAppl::OpenTextWindow() { return MakeTextWindow(true); }

bool MOLVAppl::MakeTextWindow(bool open) {
  MOLVTextDocument* doc = CreateDocument<MOLVTextDocument>();
  if (!doc) return false;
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
  for (int id : kDocumentCommands) EnableCommand(id, false);
  RenameCommand(cmd::kUndo, EMenu::MakeUndoText("", false).c_str());
  RenameCommand(cmd::kRedo, EMenu::MakeRedoText("", false).c_str());
  EnableCommand(cmd::kNew, true);
  EnableCommand(cmd::kOpen, true);
}

bool MOLVAppl::ShouldLeaveLoop() { return QuitFlag != 0; }

void MOLVAppl::ShowAbout() {
  AboutClass about;
  about.RunModal();
}

int RunWindowedProgram(HINSTANCE instance, const char* command_line, int show_command) {
  MOLVAppl app(instance, show_command);
  // The break comes from the window system, not from Ctrl+C.
  StartSession(nullptr, "", false);
  app.LoadRegistrySettings();
  if (!app.Prefs().proc.empty()) SetProcedureDirectory(app.Prefs().proc);
  SetBatchExtension(app.Prefs().batch);
  app.StartUp();
  app.ParseCommandLine(command_line);
  const std::vector<CommandLineArg>& args = app.Args().All();
  std::string proc;
  if (CommandLineProcOption(args, &proc)) SetProcedureDirectory(proc);
  const std::vector<std::string> files = CommandLineFiles(args);
  if (CommandLineHasRun(args)) {
    int status = 0;
    if (!files.empty()) {
      // The program's folder is where its file prompts start.
      std::string directory;
      SplitDirectoryFromPath(files.front(), &directory);
      if (!directory.empty()) app.Prefs().path = directory;
      status = RunProgramFile(files.front());
    }
    EndPrinterUnitJob();
    return status;
  }
  app.SetUpBatchMenus();
  InteractiveFlag = 0;
  app.RunMessageLoop();
  OfferDeditSave();
  app.SaveRecentFiles();
  return 0;
}
