// The input mix-in every framework window shares: it keeps the window handle
// and receives the window's mouse, scroll and key messages.
#pragma once
#include "framework/win32/winapi.h"

class EMouse {
 public:
  // Mouse kinds of OnMouse.
  static constexpr int kMove = 0;  // also a timer tick
  static constexpr int kButtonDown = 1;
  static constexpr int kDoubleClick = 2;
  static constexpr int kButtonUp = 3;
  // Key messages of OnKey.
  static constexpr UINT kKeyDown = WM_KEYDOWN;
  static constexpr UINT kChar = WM_CHAR;

  EMouse() = default;
  virtual ~EMouse() = default;
  EMouse(const EMouse&) = delete;
  EMouse& operator=(const EMouse&) = delete;

  virtual void AttachWindow() {}
  virtual bool OnMouse(int /*kind*/, WPARAM /*wparam*/, int /*x*/, int /*y*/) { return false; }
  virtual void OnHScroll(int /*code*/, int /*position*/) {}
  virtual void OnVScroll(int /*code*/, int /*position*/) {}
  virtual bool OnKey(UINT /*message*/, WPARAM /*key*/, bool /*is_key_down*/) { return false; }
  virtual void OnContentAttached() {}

  HWND Window() const { return window_; }
  void SetWindowHandle(HWND window) { window_ = window; }
  // The client rectangle narrowed by one pixel on the left and right.
  void GetInsetClientRect(RECT* rect) const;

 protected:
  HWND window_ = nullptr;
  unsigned char state_[4] = {0, 0, 0, 0};
};
