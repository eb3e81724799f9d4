// The text editor engine's surface on a window: GDI fonts, ExtTextOut runs,
// the caret, the scroll bars, message boxes and the clipboard (CF_TEXT).
// It is made before its window exists (the engine measures its font on the
// screen's device then) and bound to the window afterwards.
#pragma once
#include "framework/model/textsurface.h"
#include "framework/win32/winapi.h"

class EDisplay;

class GdiTextSurface : public TextSurface {
 public:
  GdiTextSurface() = default;
  ~GdiTextSurface() override;

  // The window and its display mix-in, whose device context (the paint
  // context during WM_PAINT) the surface draws on.
  void Bind(HWND window, EDisplay* display);
  HWND Window() const { return window_; }

  void Acquire() override;
  void Release() override;
  int32_t PixelsPerInch() override;
  bool MakeFont(int entry, const EditorFontRequest& request, EditorFontMetrics* metrics) override;
  void DeleteFont(int entry) override;
  void SelectFont(int entry) override;
  SurfaceRect ClientRect() override;
  uint32_t SystemColour(SurfaceColour which) override;
  void SetOrigin(int32_t text_left, int32_t text_top, int32_t horizontal_origin) override;
  void SetClip(const SurfaceRect& client_rect) override;
  void ClearClip() override;
  void SetColours(uint32_t text, uint32_t background) override;
  void DrawRun(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x, int32_t y, const char* text,
               int32_t count) override;
  void Invalidate() override;
  void CreateCaret(int32_t width, int32_t height) override;
  void DestroyCaret() override;
  void ShowCaret() override;
  void HideCaret() override;
  void SetCaretPosition(int32_t x, int32_t y) override;
  void SetUpScrollBars(bool horizontal, bool vertical) override;
  void SetScrollPosition(bool vertical, int32_t position) override;
  bool ShiftDown() override;
  bool HasFocus() override;
  bool MouseMessageWaiting() override;
  BoxAnswer ShowMessageBox(const std::string& text, const std::string& caption, BoxButtons buttons) override;
  void Beep() override;
  void BeginWait() override;
  void EndWait() override;
  ClipboardStatus PutClipboardText(const std::string& text) override;
  ClipboardStatus GetClipboardText(std::string* text) override;
  bool ClipboardHasText() override;

 private:
  HWND window_ = nullptr;
  EDisplay* display_ = nullptr;
  HDC dc_ = nullptr;
  int depth_ = 0;
  bool screen_dc_ = false;
  HFONT fonts_[10] = {};
  int32_t text_left_ = 0, text_top_ = 0, origin_ = 0;
  HRGN clip_ = nullptr;
  bool caret_owned_ = false;
  int caret_hidden_ = 0;
  HCURSOR kept_cursor_ = nullptr;
};
