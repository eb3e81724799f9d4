/*
 * Shows how far a long computation has come, in one modeless box reached through the hook table.
 * Opening creates the dialog and stores its object and window in the shared framework state; the
 * calls after it do nothing unless both are set. A cancel clears only the window and leaves error
 * 1506 pending, so the object stays until the box is closed.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/base/hooks.h"
#include "framework/win32/progress.h"
#include "framework/win32/state.h"

namespace {
// Percent, bar and frame must keep consecutive numbers, because ShowBar loops from kPercent to
// kBarFrame.
constexpr int kCancel = 1, kTitle = 2, kMessage = 3, kPercent = 4, kBar = 5, kBarFrame = 6;
constexpr int32_t kFullBar = 32767;

void PumpProgressBoxMessages() {
  HWND box = Framework().progress_window;
  MSG msg;
  // Takes at most one message per call, and only for the box and its children, so other windows
  // get no input here.
  if (box && PeekMessageA(&msg, box, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}
}  // namespace

void ProgressDialog::OnInit() {
  ShowBar(false);
  last_ = 0;
}

void ProgressDialog::ShowBar(bool show) {
  for (int i = kPercent; i <= kBarFrame; ++i) ShowControl(i, show);
  last_ = 0;
}

void ProgressDialog::OnModelessClosed() {
  // The box is gone; the computation is interrupted when the pump returns.
  Framework().progress_window = nullptr;
  RequestError(1506);
}

void ProgressDialog::SetPosition(int32_t p) {
  const int32_t q = last_;
  // Skips moves of less than half a percent: a step of 163 gives 32600 / 32767 = 0, a step of 164
  // gives 1.
  if ((p - q) * 200 / kFullBar == 0) return;
  if (HWND bar = ControlWindow(kBar)) {
    RECT r;
    GetClientRect(bar, &r);
    const int span = r.right - r.left;
    const int xq = r.left + static_cast<int>(int64_t{q} * span / kFullBar);
    const int xp = r.left + static_cast<int>(int64_t{p} * span / kFullBar);
    // Only the strip between the old and new ends is painted, in text colour going forward and
    // face colour going back. With a span of 200, moving from 0 to 16384 fills pixels 0 to 100.
    RECT seg = {std::min(xq, xp), r.top, std::max(xq, xp), r.bottom};
    HDC dc = GetDC(bar);
    HBRUSH brush = CreateSolidBrush(GetSysColor(p > q ? COLOR_BTNTEXT : COLOR_BTNFACE));
    FillRect(dc, &seg, brush);
    DeleteObject(brush);
    ReleaseDC(bar, dc);
    ValidateRect(bar, nullptr);
  }
  last_ = p;
  char text[16];
  std::snprintf(text, sizeof text, "%03d%%", static_cast<int>(std::lround(p * 100.0 / kFullBar)));
  SetControlText(kPercent, text);
  if (HWND percent = ControlWindow(kPercent)) {
    InvalidateRect(percent, nullptr, TRUE);
    UpdateWindow(percent);
  }
}

void OpenProgressBox(const char* title) {
  FrameworkState& s = Framework();
  if (s.progress) return;
  s.progress = new ProgressDialog();
  s.progress->OpenModeless();
  s.progress->SetControlText(kTitle, title ? title : "");
  s.progress_window = s.progress->Window();
  // True only if this call did the suspending, so closing resumes just that.
  s.suspended_by_progress = SuspendWaitCursor();
}

void CloseProgressBox() {
  FrameworkState& s = Framework();
  delete s.progress;
  s.progress = nullptr;
  s.progress_window = nullptr;
  ResumeWaitCursor(s.suspended_by_progress);
  s.suspended_by_progress = false;
}

void SetProgressMessage(const char* text) {
  if (ProgressLevel() < 0 || !Framework().progress || !Framework().progress_window) return;
  Framework().progress->SetControlText(kMessage, text ? text : "");
  PumpProgressBoxMessages();
}

void ShowProgressBar() {
  if (!Framework().progress || !Framework().progress_window) return;
  Framework().progress->ShowBar(true);
  PumpProgressBoxMessages();
}

void HideProgressBar() {
  if (Framework().progress && Framework().progress_window) Framework().progress->ShowBar(false);
}

void SetProgressPosition(int32_t position) {
  if (!Framework().progress || !Framework().progress_window) return;
  Framework().progress->SetPosition(position);
  PumpProgressBoxMessages();
}

void InstallProgressBoxHooks() {
  HookTable& h = Hooks();
  h.open_progress_box = OpenProgressBox;
  h.close_progress_box = CloseProgressBox;
  h.set_progress_message = SetProgressMessage;
  h.show_progress_bar = ShowProgressBar;
  h.hide_progress_bar = HideProgressBar;
  h.set_progress_bar = SetProgressPosition;
}
