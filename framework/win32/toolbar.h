// The frame's toolbar: it shows the active document's buttons, sends a
// clicked button's command to the frame and shows tooltips in the "Bubble"
// popup. Each document class keeps a static table of button records
// (framework/model/toolbuttons.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/model/toolbuttons.h"
#include "framework/win32/mouse.h"

class EToolBar : public EMouse {
 public:
  // States of DrawButton.
  static constexpr int kUp = 0;
  static constexpr int kDisabled = 1;
  static constexpr int kDown = 2;
  static constexpr size_t kTipLength = 50;

  // Binds the active document's buttons (null or a list without a table:
  // an empty bar) and lays them out when the list changed.
  void BindButtons(EToolButtonList* list);
  void Unbind();
  EToolButtonList* Bound() const { return bound_; }
  bool HasButtons() const { return bound_ && bound_->Table(); }

  void InvalidateChangedButtons();
  void PaintButtons(HDC paint_dc);
  void DrawButton(int index, int state);
  // The enabled button under (x, y), 0 on the bar off them, -1 off the bar.
  int HitTest(int x, int y) const;
  // The tip of the button's current face (its pressed face when pressed);
  // buffer holds kTipLength characters and the terminator.
  void GetTooltipText(int index, char* buffer) const;
  bool OnMouse(int kind, WPARAM wparam, int x, int y) override;

  // The window procedure's parts.
  void OnPressMessage(UINT msg, int x, int y);
  void CancelPress();  // draws the pressed button up; no command goes out
  void OnTooltipEvent(uint32_t time, int hit);
  void EndTooltipTracking();
  bool TooltipTracking() const { return tips_.Tracking(); }
  int TooltipButton() const { return tips_.TipButton(); }

 private:
  EToolButton& Button(int index) const { return bound_->At(index); }
  void ShowTooltip(int index);

  EToolButtonList* bound_ = nullptr;
  int count_ = 0;
  ToolPress press_;
  TooltipTracker tips_;
  HDC paint_dc_ = nullptr;
  char tip_text_[kTipLength + 1] = "";
};

// The application's toolbar object (made at start-up).
EToolBar* TheToolBar();

// The "Toolbar" window class's procedure; it keeps the bound EToolBar in
// its first window word.
LRESULT CALLBACK ToolbarWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// The one-pixel lines along the top and bottom of the toolbar and status line.
void DrawBarLines(HDC dc, const RECT& r);

// Keyboard state now (the mouse-flag tests are in the model).
bool IsControlUp();
bool IsShiftDown();
