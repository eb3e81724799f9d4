// Driving the interactive program from a second thread of its process: the
// waits for a condition and for the program to wait for a line again.
#pragma once
#include <functional>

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
