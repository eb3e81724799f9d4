// The display mix-in (device context, table font, clipping, focus mark,
// moving pixels) and the scroll axes bound to a window's scroll bars. The
// axis arithmetic is framework/model/scrolling.
#pragma once
#include <cstdint>
#include <functional>

#include "framework/model/scrolling.h"
#include "framework/win32/winapi.h"

// Set while a framework window answers WM_PAINT: drawing then uses the
// paint context instead of GetDC.
void BeginFrameworkPaint(HDC dc);
void EndFrameworkPaint();
bool IsFrameworkPainting();

// The table font of lists and tables: 8-point bold variable-pitch sans serif.
HFONT CreateTableFont(HDC dc);

// Key-down codes to navigation keys (navkey::), scroll-bar codes to
// scroll codes (scrollcode::); 0 for anything else.
int MapNavigationKey(WPARAM key);
int MapScrollCode(int code);

// A WM_MOUSEWHEEL's delta as vertical scroll-bar codes (SB_LINEUP or
// SB_LINEDOWN, SB_PAGEUP or SB_PAGEDOWN) given to `scroll` once a step:
// the system's lines per notch (SPI_GETWHEELSCROLLLINES).
void ScrollByWheel(int32_t delta, const std::function<void(int code)>& scroll);

class EDisplay {
 public:
  EDisplay() = default;
  virtual ~EDisplay();
  EDisplay(const EDisplay&) = delete;
  EDisplay& operator=(const EDisplay&) = delete;

  virtual void ScrollRect(const RECT& rect, int dx, int dy);
  virtual bool HasFocusMark() { return false; }
  virtual void EraseFocusMark() {}
  virtual void DrawFocusMark() {}
  virtual void SetScrolling(bool on) { scrolling_ = on; }
  virtual bool IsScrolling() { return scrolling_; }

  void SetWindow(HWND window) { display_window_ = window; }
  HWND DisplayWindow() const { return display_window_; }
  HDC AcquireDC();
  void ReleaseDC();
  HDC DC() const { return dc_; }

  // The table font: made and selected by the outermost call, null deeper.
  HFONT SelectFont();
  void RestoreFont(HFONT font);
  // Cell width and line height of the table font.
  void GetCharCell(SIZE* cell);
  int RepeatedCharWidth(int count, char c);

  void SetClipRect(int left, int top, int right, int bottom);
  void ClearClipRect();
  void DrawFocusRect(const RECT& rect);
  void InvertFrame(int left, int top, int right, int bottom);
  void FillBackground(int left, int top, int right, int bottom);
  void ValidateOrInvalidate(const RECT& rect, bool validate);
  void HideFocusMark();
  void ShowFocusMark();
  // Colour styles 0 window, 1 button face, 2 highlight, 3 window with the
  // active-border colour; alignment 0 left, 1 right, 2 centred, 5 decimal
  // point with `decimals` digits after it.
  void DrawTextInCell(int clip_offset, const RECT& text_rect, const RECT& cell, int style, int alignment, int decimals,
                      const char* text);

  const RECT& PendingRect() const { return pending_; }
  void SetPendingRect(const RECT& r) { pending_ = r; }

 private:
  HDC dc_ = nullptr;
  HDC saved_dc_ = nullptr;
  HRGN clip_ = nullptr;
  HWND display_window_ = nullptr;
  int depth_ = 0;
  int font_depth_ = 0;
  bool clipping_ = false;
  int focus_mark_ = 2;  // 2 neither shown nor hidden yet, 1 shown, 0 hidden
  RECT pending_{};
  bool scrolling_ = false;
  TEXTMETRICA metrics_{};
  char face_[LF_FACESIZE] = "";
};

// Shows an axis on the window's scroll bar (SB_HORZ or SB_VERT); a bar that
// already shows these settings is left alone.
void ShowScrollBarSettings(HWND window, int bar, const ScrollBarSettings& s);

// An axis of the model bound to a window's scroll bar.
template <class Axis>
class EBarAxis : public Axis {
 public:
  using Axis::Axis;
  void BindAxis(HWND window, int bar) {
    bar_window_ = window;
    bar_ = bar;
  }
  HWND BarWindow() const { return bar_window_; }
  void UpdateScrollBar() override {
    if (!bar_window_) return;
    if (held_ > 0) {
      stale_ = true;
      return;
    }
    ShowScrollBarSettings(bar_window_, bar_, this->BarSettings());
  }
  // A layout sets an axis several times over: while held, the bar is shown
  // once, when the last hold ends (each showing costs Wine a redraw of the
  // window's frame).
  void HoldScrollBar() { ++held_; }
  void ReleaseScrollBar() {
    if (held_ > 0 && --held_ == 0 && stale_) {
      stale_ = false;
      UpdateScrollBar();
    }
  }
  // A WM_HSCROLL or WM_VSCROLL code; true when the position changed.
  bool HandleBarCode(int code, int32_t thumb) { return this->HandleScrollCode(MapScrollCode(code), thumb); }

 private:
  HWND bar_window_ = nullptr;
  int bar_ = SB_VERT;
  int held_ = 0;
  bool stale_ = false;
};

using EScrollObject = EBarAxis<ScrollAxis>;
using EFocusObject = EBarAxis<FocusAxis>;

// A view axis: scrolling moves the scroll area's pixels on the display and
// leaves the uncovered strip pending for repaint.
class EViewScroll : public EBarAxis<ViewAxis>, public virtual EDisplay {
 public:
  explicit EViewScroll(bool horizontal) : EBarAxis<ViewAxis>(horizontal) {}
  bool OnKeyNavigation(WPARAM key) { return OnNavigationKey(MapNavigationKey(key)); }

 protected:
  void ScrollPixels(const PixelBox& area, int32_t dx, int32_t dy) override;
  void SetPendingRepaint(const PixelBox& box) override;
};

class HViewScroll : public EViewScroll {
 public:
  HViewScroll() : EViewScroll(true) {}
  void BindWindow(HWND window) {
    if (window) BindAxis(window, SB_HORZ);
  }
};

class VViewScroll : public EViewScroll {
 public:
  VViewScroll() : EViewScroll(false) {}
  void BindWindow(HWND window) {
    if (window) BindAxis(window, SB_VERT);
  }
};
