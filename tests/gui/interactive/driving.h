// Driving the interactive program from a second thread of its process: the
// waits for a condition and for the program to wait for a line again.
#pragma once
#include <functional>

#include <windows.h>

#include "app/win32/interactive.h"
#include "framework/win32/state.h"

// Waits for the condition (at most 60 s); false when it did not come.
inline bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 6000; ++i) {
    if (condition()) return true;
    Sleep(10);
  }
  return condition();
}

// The program waits for a line: nothing runs and the input window waits.
inline bool Idle() {
  return WaitFor([] {
    const IOWindow* in = IO().input;
    return !Framework().busy && !IO().line_pending && !IO().block_pending && !AbandonPending() &&
           (!in || in->run_state == runstate::kWaiting);
  });
}

// Runs work on the thread of the frame window (where the program's windows
// live) and returns when it is done.
inline WNDPROC g_frame_proc = nullptr;
inline constexpr UINT kRunWork = WM_APP + 0x3A7;
inline LRESULT CALLBACK RunWorkProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kRunWork) {
    (*reinterpret_cast<std::function<void()>*>(lp))();
    return 0;
  }
  return CallWindowProcA(g_frame_proc, w, msg, wp, lp);
}
inline void RunOnThreadOf(HWND frame, std::function<void()> work) {
  g_frame_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RunWorkProc)));
  SendMessageA(frame, kRunWork, 0, reinterpret_cast<LPARAM>(&work));
  SetWindowLongPtrA(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_frame_proc));
}
