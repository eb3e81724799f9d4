// Process-wide state of the window framework: the wait cursor and busy flag,
// the owner of new dialogs and message boxes, and the unwind requests that a
// window procedure leaves for the message pump.
#pragma once
#include <cstdint>

#include "framework/win32/winapi.h"

struct FrameworkState {
  HBRUSH button_face_brush = nullptr;
  COLORREF button_face = 0;
  HWND progress_window = nullptr;
  class ProgressDialog* progress = nullptr;
  HCURSOR kept_cursor = nullptr;
  bool busy = false;
  bool suspended = false;
  bool suspended_by_progress = false;
  int button_width = 30;
  int button_height = 24;
  HWND owner = nullptr;  // owner of message boxes and new dialogs
  bool close_waiting = false;  // a close request that waits for the instruction's end
};
FrameworkState& Framework();

// The hourglass and the busy flag; no nesting count.
void BeginWaitCursor();
void EndWaitCursor();
bool IsBusy();
bool SuspendWaitCursor();
void ResumeWaitCursor(bool was_suspended);

// An unwind that a window or dialog procedure caught at its boundary, or a
// numbered error it asked for, is raised by the pump after its dispatch.
void RequestUnwind(int32_t code);   // the error was already raised: unwind only
void RequestError(int32_t number);  // raise the error (message, reset, unwind)
// Dispatches every waiting message of the thread, then raises what a
// procedure left pending.
void DispatchWaitingMessages();
void RaisePendingRequest();
// Makes the pump of long instructions dispatch window messages.
void InstallWindowPump();

// Runs a window or dialog procedure's work: an InterpreterUnwind becomes a
// pending request (modal state closed, the frame enabled again); anything
// else thrown is a program bug. No exception leaves a procedure.
template <class F>
LRESULT GuardedProc(F&& work) noexcept;
void CatchAtProcedureBoundary();

template <class F>
LRESULT GuardedProc(F&& work) noexcept {
  try {
    return work();
  } catch (...) {
    CatchAtProcedureBoundary();
    return 0;
  }
}
