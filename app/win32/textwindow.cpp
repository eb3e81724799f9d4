#include "app/win32/textwindow.h"

#include "app/session.h"

#include "app/win32/browsers.h"
#include "app/win32/interactive.h"
#include "app/win32/molvappl.h"
#include "core/base/paths.h"
#include "core/base/pump.h"
#include "core/program/toplevel.h"
#include "framework/win32/state.h"
#include "framework/win32/toolbar.h"
#include "wizards/win32/wizarddialogs.h"

namespace {
// Toolbar button commands of a program window.
namespace button {
constexpr int kOpen = 1, kSave = 2, kPrint = 3, kSelectAll = 4, kExecute = 5, kReadyMode = 6, kUseForInput = 7,
              kUseForOutput = 8, kSplit = 9, kSplitVertical = 10, kClear = 11, kPasteFunction = 12;
}

EToolButton g_program_buttons[] = {
    {111, 111, button::kOpen, 0, 0, 0, 0, 0, 0},
    {121, 121, button::kSave, 0, 0, 0, 0, 0, 0},
    {131, 131, button::kPrint, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {3007, 3007, button::kPasteFunction, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {3004, 3004, button::kUseForInput, 0, 0, 0, 0, 0, 0},
    {3005, 3005, button::kUseForOutput, 0, 0, 0, 0, 0, 0},
    {3008, 3008, button::kSplit, 0, 0, 0, 0, 0, 0},
    {3009, 3009, button::kSplitVertical, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {151, 151, button::kSelectAll, 0, 0, 0, 0, 0, 0},
    {3003, 161, button::kExecute, 0, 0, 0, 0, 0, 0},
    {3001, 3002, button::kReadyMode, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {3006, 3006, button::kClear, 0, 0, 0, 0, 0, 0},
    {0, 0, -1, 0, 0, 0, 0, 0, 0},
};

MOLVAppl* App() { return static_cast<MOLVAppl*>(EApplication::Get()); }
}  // namespace

MOLVTextDocument::MOLVTextDocument() { Buttons().SetButtons(g_program_buttons); }

void MOLVTextDocument::RoleChanged() {
  if (ActiveTextWindow() == this) UpdateToolbar(true);
  UpdateLookupCommands(App());
}

int MOLVTextDocument::OnNotify(int code, intptr_t argument) {
  if (code == notice::kOutputIdle) {
    FlushPendingOutput(argument != 0);
  } else if (code == notice::kCloseUnitWindows && unit_window_) {
    Close();
    return 0;
  }
  return ETextDocument::OnNotify(code, argument);
}

void MOLVTextDocument::UpdateToolbarButtons() {
  EToolButtonList& b = Buttons();
  b.SetPressed(button::kReadyMode, role != iorole::kReady);
  b.SetPressed(button::kExecute, IsBusy());
  b.SetEnabled(button::kReadyMode, role != iorole::kNone);
  const bool runs = role == iorole::kReady && run_state != runstate::kPaused;
  b.SetEnabled(button::kExecute, runs || IsBusy());
  b.SetEnabled(button::kClear, runs);
  b.SetEnabled(button::kPasteFunction, true);
}

bool MOLVTextDocument::OnToolbarCommand(int command) {
  if (IsBusy()) {
    // While an instruction runs only Stop acts: the next poll asks what next.
    if (command == button::kExecute) SetPendingBreak();
    return true;
  }
  switch (command) {
    case button::kOpen:
      if (MOLVAppl* app = App()) app->OpenTextWindow();
      return true;
    case button::kExecute: ExecuteInputLines(); return true;
    case button::kReadyMode:
      IO().ready = !IO().ready;
      if (role != iorole::kNone) role = IO().ready ? iorole::kReady : iorole::kLocalEdit;
      UpdateToolbar(true);
      return true;
    case button::kUseForInput: UseForInput(); return true;
    case button::kUseForOutput: UseForOutput(); return true;
    case button::kSplit: SplitIOWindows(true); return true;
    case button::kSplitVertical: SplitIOWindows(false); return true;
    case button::kClear: ClearProgram(); return true;
    // Without an input window (batch mode) the lookup pastes nothing.
    case button::kPasteFunction: ShowFunctionLookup(); return true;
    default: return false;
  }
}

bool MOLVTextDocument::ExecuteInputLines() {
  // A program file in the input window whose output window was closed: the
  // output goes to a new window, not into the program.
  if (this == IO().input) EnsureOutputWindow();
  if (!IO().Enter(this, InteractiveMode == 1, PauseCount)) return false;
  BeginWaitCursor();
  RefreshWizardMenus();
  UpdateToolbar(true);
  WakeMessageLoop();
  return true;
}

bool MOLVTextDocument::OnKeyCommand(int character, bool) {
  if (character == '\r') return ExecuteInputLines();
  if (character == 12) {
    IO().ToggleReady(this);
    UpdateToolbar(true);
    return true;
  }
  return false;
}

void MOLVTextDocument::UpdateApplicationMenus() {
  MOLVAppl* app = App();
  if (!app) return;
  app->EnableCommand(cmd::kMerge, true);
  app->RenameCommand(cmd::kMerge, "Merge...");
  for (int id : {cmd::kFind, cmd::kFindNext, cmd::kReplace}) app->EnableCommand(id, true);
  app->EnableCommand(cmd::kShowLastError, IO().error_seen && IO().input);
  app->EnableCommand(cmd::kLowerCase, true);
  for (int id = cmd::kFormatComments; id <= cmd::kUnindentLines; ++id) app->EnableCommand(id, HasSelection());
  app->EnableCommand(cmd::kUseForInput, true);
  app->EnableCommand(cmd::kUseForOutput, true);
  app->EnableCommand(cmd::kClearProgram, InteractiveMode == 1);
  UpdateLookupCommands(app);
  RefreshWizardMenus();
}

void MOLVTextDocument::OnActiveChanged(bool active) {
  if (active)
    SetActiveTextWindow(this);
  else if (ActiveTextWindow() == this)
    SetActiveTextWindow(nullptr);
}

void MOLVTextDocument::OnContentReady() {
  IO().ContentReady(this, InteractiveMode == 1);
  // A program file opened (File Open, a recent file, the command line) makes
  // its folder the current one: the files it names are found beside it.
  if (HoldsFile())
    if (MOLVAppl* app = App()) app->EnterProgramFolder(AbsoluteProgramPath(FilePath()));
  // Opened as the input window, it gets an output window of its own at once
  // (every caller shows the window next).
  if (this == IO().input && IO().NeedsOutputWindow()) {
    ShowOnce();
    EnsureOutputWindow();
  }
}

void MOLVTextDocument::OnClosing() {
  if (ActiveTextWindow() == this) SetActiveTextWindow(nullptr);
  // The workspace goes with the input window; the reset waits until the
  // window procedure has returned.
  if (IO().Closing(this) && InteractiveMode == 1) AbandonRun();
}
