#include "core/base/errors.h"
#include "core/base/pump.h"
#include "framework/win32/state.h"

namespace {
FrameworkState g_state;
int32_t g_pending_unwind = 0;
int32_t g_pending_error = 0;
}  // namespace

FrameworkState& Framework() { return g_state; }

void BeginWaitCursor() {
  if (g_state.busy) return;
  g_state.kept_cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  g_state.busy = true;
}

void EndWaitCursor() {
  if (!g_state.busy) return;
  SetCursor(g_state.kept_cursor);
  g_state.busy = false;
}

bool IsBusy() { return g_state.busy && !g_state.suspended; }

bool SuspendWaitCursor() {
  if (!g_state.busy || g_state.suspended) return false;
  g_state.suspended = true;
  return true;
}

void ResumeWaitCursor(bool was_suspended) {
  if (!was_suspended) return;
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  g_state.suspended = false;
}

void RequestUnwind(int32_t code) {
  if (!g_pending_unwind && !g_pending_error) g_pending_unwind = code;
}

void RequestError(int32_t number) {
  if (!g_pending_unwind && !g_pending_error) g_pending_error = number;
}

void RaisePendingRequest() {
  if (const int32_t number = g_pending_error) {
    g_pending_error = 0;
    RaiseError(number);
  }
  if (const int32_t code = g_pending_unwind) {
    g_pending_unwind = 0;
    throw InterpreterUnwind{code};
  }
}

void DispatchWaitingMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Left for the message loop that owns the run.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  RaisePendingRequest();
}

// Under Wine each look at the queue costs a round trip to the server and
// the X display (about 0.25 ms): a hot loop looks every 20 ms at most.
void InstallWindowPump() {
  SetMessageDispatcher(DispatchWaitingMessages);
  SetMinimumPumpInterval(20);
}

void CatchAtProcedureBoundary() {
  try {
    throw;
  } catch (const InterpreterUnwind& u) {
    RequestUnwind(u.code);
    // A modal dialog that was running has been left; whatever it disabled
    // takes input again.
    if (HWND frame = GetAncestor(g_state.owner, GA_ROOTOWNER)) EnableWindow(frame, TRUE);
  } catch (...) {
    MOLV_PROGRAM_BUG();
  }
}
