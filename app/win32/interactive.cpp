#include "app/win32/interactive.h"

#include <string>

#include "app/win32/graphdoc.h"
#include "app/win32/molvappl.h"
#include "app/win32/serieslistwin.h"
#include "app/win32/textwindow.h"
#include "core/base/errors.h"
#include "core/base/output.h"
#include "core/io/inputstack.h"
#include "core/io/iounits.h"
#include "core/program/toplevel.h"
#include "framework/win32/printer.h"
#include "framework/win32/state.h"
#include "wizards/win32/wizarddialogs.h"

uint8_t InteractiveMode = 1;

namespace {
IOWindowState g_io;
MOLVTextDocument* g_active = nullptr;
bool g_paused = false;
// A reset asked for by a window procedure: the loop that reads or pauses
// ends and the pump raises the unwind.
bool g_abandon = false;

MOLVAppl* App() { return static_cast<MOLVAppl*>(EApplication::Get()); }

MOLVTextDocument* AsWindow(IOWindow* w) { return static_cast<MOLVTextDocument*>(w); }

// Runs the framework's message loop; false at WM_QUIT.
bool RunLoop() {
  MOLVAppl* app = App();
  return app ? app->RunMessageLoop() : false;
}

void RunPausedLoop() {
  if (!RunLoop()) QuitFlag = 1;
  if (g_paused) {
    g_paused = false;
    if (g_io.input) SetRunState(g_io.input, runstate::kWaiting);
  }
  g_abandon = false;
  RaisePendingRequest();
}
}  // namespace

IOWindowState& IO() { return g_io; }
MOLVTextDocument* ActiveTextWindow() { return g_active; }
void SetActiveTextWindow(MOLVTextDocument* window) { g_active = window; }

void NotifyOutputIdle(bool final) {
  if (MOLVAppl* app = App()) app->NotifyAllDocuments(notice::kOutputIdle, final ? 1 : 0);
}

void SetRunState(IOWindow* window, int state) {
  if (!window) return;
  window->run_state = state;
  window->RoleChanged();
  RefreshWizardMenus();
}

bool InputPending() {
  if (QuitFlag || g_abandon) return true;
  if (g_paused) return PauseCount <= 0;
  return g_io.line_pending || g_io.block_pending;
}

void WakeMessageLoop() {
  // A sent message does not end the loop's wait: a posted one does, and the
  // loop then asks whether it should end.
  if (MOLVAppl* app = App(); app && app->Frame()) PostMessageA(app->Frame(), WM_NULL, 0, 0);
}

void AbandonRun() {
  g_abandon = true;
  RequestUnwind(kUnwindForAbandon);
  WakeMessageLoop();
}

bool AbandonPending() { return g_abandon; }

int WindowKeyboardRead(void*, int) {
  bool reset = ResetPending();
  for (;;) {
    ClearResetPending();
    const int c = g_io.NextChar(reset);
    reset = false;
    if (c != IOWindowState::kNothingPending) {
      if (IOUnit* unit = CurrentInputUnit()) ResolvedIOUnit(unit)->line = textpos::LineOf(g_io.executing_line);
      return c;
    }
    // Nothing queued: the output so far is shown and the user gets the windows.
    NotifyOutputIdle(true);
    // What the lines printed is a whole job: it goes to the printer now.
    EndPrinterUnitJob();
    EndWaitCursor();
    if (MOLVAppl* app = App()) {
      // The frame closed during the run: its close, with the documents'
      // questions, comes now; a refusal keeps the program waiting.
      app->CloseIfWaiting();
      app->AfterCommand();
      // What the lines changed (an error seen) shows in the menus.
      app->RefreshMenusIfChanged();
    }
    if (g_io.input) {
      AsWindow(g_io.input)->ShowOnce();
      SetRunState(g_io.input, runstate::kWaiting);
    }
    const bool more = RunLoop();
    g_abandon = false;
    RaisePendingRequest();
    if (!more) return kEndOfInput;
    // The run ends (quit, or the other mode): an empty line lets the loop see it.
    if (QuitFlag) return '\n';
  }
}

bool WindowScreenWrite(int message, void* data, const char* text, size_t) {
  if (message != 5 || !text) return true;
  IOWindow* window = static_cast<MOLVTextDocument*>(data);
  if (!window && !g_io.output) {
    // Text with nowhere to go opens a window for it (interactive mode only:
    // in batch mode the text of SCREEN is not kept).
    if (InteractiveMode != 1) return true;
    if (MOLVAppl* app = App()) app->NewTextWindow();
    if (!g_io.output) return true;
  }
  g_io.Write(window, text);
  return true;
}

void RegisterWindowUnits() {
  if (IOUnit* screen = FindIOUnit("SCREEN", kFindMustExist)) SetIOUnitCallbacks(screen, WindowScreenWrite, nullptr, nullptr);
  if (IOUnit* keyboard = FindIOUnit("KEYBOARD", kFindMustExist)) {
    FILE* placeholder = keyboard->stream;
    SetIOUnitCallbacks(keyboard, nullptr, WindowKeyboardRead, nullptr);
    keyboard->stream = placeholder;
  }
  SetPausedLoop(RunPausedLoop);
  SetProgramExitHook(RequestProgramExit);
}

void RequestProgramExit() {
  MOLVAppl* app = App();
  // A program file's run (batch mode, or a drop) only stops.
  if (InteractiveMode != 1 || !InteractiveFlag || !app) {
    QuitFlag = 1;
    return;
  }
  if (app->CloseDocument(nullptr)) app->Quit();
}

void PauseInterpreter() {
  ++PauseCount;
  if (!g_paused) {
    // Windows take input again while the program waits.
    EndWaitCursor();
    if (g_io.input) SetRunState(g_io.input, runstate::kPaused);
  }
  g_paused = true;
  NotifyOutputIdle(false);
}

void ResumeInterpreter() {
  if (PauseCount > 0) --PauseCount;
  WakeMessageLoop();
}

bool InterpreterPaused() { return g_paused; }

void RunPausedLoopNow() { RunPausedLoop(); }

void UseForInput() {
  if (g_io.UseForInput(g_active, InteractiveMode == 1) && g_active) g_active->UpdateToolbar(true);
}

void UseForOutput() { g_io.UseForOutput(g_active, InteractiveMode == 1); }

void SplitIOWindows(bool horizontal) {
  MOLVAppl* app = App();
  if (!app || InteractiveMode != 1) return;
  IOWindow* active = g_active;
  if (!g_io.input && !active) return;
  MOLVTextDocument* made = nullptr;
  if (g_io.NeedsNewOutput(active)) {
    // The new window must not take the input role from ContentReady.
    if (!g_io.input) g_io.input = active;
    made = CreateDocument<MOLVTextDocument>();
    if (!made) return;
    if (!made->InitNew()) {
      made->DestroySelf();
      return;
    }
    made->Activate();
  }
  g_io.Split(active, made);
  if (g_io.input) AsWindow(g_io.input)->Activate();
  app->TileWindows(horizontal);
}

void EnsureOutputWindow() {
  MOLVAppl* app = App();
  if (!app || InteractiveMode != 1 || !g_io.NeedsOutputWindow()) return;
  MOLVTextDocument* in = AsWindow(g_io.input);
  MOLVTextDocument* made = CreateDocument<MOLVTextDocument>();
  if (!made) return;
  // Its content makes it the output window.
  if (!made->InitNew() || g_io.output != made) {
    made->DestroySelf();
    return;
  }
  made->ShowOnce();
  in->Activate();
  app->TileWindows(true);
}

void ClearProgram() {
  if (InteractiveMode != 1) return;
  AbandonRun();
}

void ShowLastError() {
  if (!g_io.input) return;
  TextDocumentModel& text = g_io.input->Text();
  text.SetInsertionPoint(g_io.LastErrorPosition());
  text.RefreshDisplay(true);
}

void DropWindowRoles() { g_io.DropRoles(); }

uint8_t EnterInteractiveMode(MOLVAppl* app) {
  AliasIOUnit("INPUT", "KEYBOARD", false);
  AliasIOUnit("OUTPUT", "SCREEN", false);
  InteractiveFlag = 1;
  SetIOBatchMode(false);
  ResetInputStack();
  if (IOUnit* keyboard = FindIOUnit("KEYBOARD", kFindMustExist)) keyboard->at_end = false;
  PushInputUnit(FindIOUnit("INPUT", kFindMustExist), kInputInteractive);
  ResolveIOUnitAliases(true);
  SetOutputUnit(FindIOUnit("OUTPUT", kFindMustExist));
  g_io.line_pending = g_io.block_pending = false;
  StartGraphRun();
  if (PrepareInterpreterLoop()) {
    const bool skip_untitled = app->TakeUntitledWindowSkip();
    if (app->Prefs().new_window && !skip_untitled) app->NewTextWindow();
    if (app->Prefs().series) ShowSeriesWindow();
    app->RefreshMenusIfChanged();
    RunInterpreterLoop();
  }
  QuitFlag = 0;
  return InteractiveMode;
}
