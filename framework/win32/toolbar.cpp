/*
 * Runs the one toolbar window, drawing the button list of the bound document and turning clicks
 * into commands for the parent window. BindButtons lays out the list and stores the bar in the
 * window's extra bytes, where ToolbarProc finds it for each message. A press is followed in press_
 * under mouse capture, and a tip in tips_ through moves and a timer; starting a press ends the
 * tip. Both WM_PAINT and presses draw through DrawButton. The list is borrowed, so Unbind or
 * another bind must come before its owner goes.
 */
#include "framework/win32/toolbar.h"

#include <vector>

#include "framework/win32/application.h"
#include "framework/win32/state.h"

namespace {
// A 27 by 21 face at offset 1 leaves 2 pixels free at the right and bottom of the 30 by 24 frame,
// and at offset 2, when pressed, 1 pixel.
constexpr int kFaceWidth = 27, kFaceHeight = 21;
constexpr int kFrameWidth = 30, kFrameHeight = 24;
constexpr COLORREF kTransparentGrey = RGB(192, 192, 192);
constexpr UINT_PTR kTipTimer = 1;
constexpr UINT kTipTickMs = 10;
// Destination = pattern where the source is white (DSPDxax), and pattern
// where the source is black (PSDPxax).
constexpr DWORD kPatternThroughWhite = 0xE20746;
// Each code leaves the destination as it is at the other mask colour, so one mask serves to fill
// around a face or to fill its shape.
constexpr DWORD kPatternThroughBlack = 0xB8074A;

// The up and pressed frames, loaded with the window.
HBITMAP g_frames[2] = {nullptr, nullptr};

// Null until BindButtons stores a bar, and again after Unbind, hence the tests of bar in the
// handlers.
EToolBar* BarOf(HWND hwnd) { return reinterpret_cast<EToolBar*>(GetWindowLongPtrA(hwnd, 0)); }

HWND BubbleWindow() {
  EApplication* app = EApplication::Get();
  return app ? app->BubbleWindow() : nullptr;
}

HBRUSH ButtonFaceBrush() {
  // Callers must not delete the result: it is either the framework's brush or a shared system
  // brush.
  return Framework().button_face_brush ? Framework().button_face_brush : GetSysColorBrush(COLOR_BTNFACE);
}

// The face's mask: its transparent grey white, everything else black.
void MakeMask(HDC mask_dc, HDC face_dc, bool have_face) {
  // An all-white mask counts as wholly transparent, so a missing bitmap gives a blank button.
  if (!have_face) {
    PatBlt(mask_dc, 0, 0, kFaceWidth, kFaceHeight, WHITENESS);
    return;
  }
  // When a colour source is copied to a monochrome bitmap, pixels equal to its background colour
  // turn white and others black.
  SetBkColor(face_dc, kTransparentGrey);
  BitBlt(mask_dc, 0, 0, kFaceWidth, kFaceHeight, face_dc, 0, 0, SRCCOPY);
}

LRESULT ToolbarProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  EToolBar* bar = BarOf(hwnd);
  // Under capture the pointer can be left of or above the bar. The cast to short keeps 0xFFFF as
  // -1 instead of 65535.
  const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
  switch (msg) {
    case WM_CREATE: {
      HINSTANCE instance = reinterpret_cast<CREATESTRUCTA*>(lparam)->hInstance;
      g_frames[0] = LoadBitmapA(instance, "TOOL1");
      g_frames[1] = LoadBitmapA(instance, "TOOL2");
      return 0;
    }
    case WM_DESTROY:
      for (HBITMAP& frame : g_frames) {
        if (frame) DeleteObject(frame);
        frame = nullptr;
      }
      if (GetCapture() == hwnd) ReleaseCapture();
      if (bar) {
        // Unbind needs the window handle to stop the timer and clear the stored pointer, so the
        // handle is dropped after it.
        bar->Unbind();
        bar->SetWindowHandle(nullptr);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      DrawBarLines(dc, r);
      if (bar) bar->PaintButtons(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      if (bar && bar->HasButtons()) bar->OnPressMessage(msg, x, y);
      return 0;
    case WM_MOUSEMOVE:
      if (!bar || !bar->HasButtons()) return 0;
      // A press in progress holds the capture; tooltips wait for its end.
      if (GetCapture() == hwnd && !bar->TooltipTracking())
        bar->OnMouse(EMouse::kMove, wparam, x, y);
      else
        bar->OnTooltipEvent(static_cast<uint32_t>(GetMessageTime()), bar->HitTest(x, y));
      return 0;
    case WM_TIMER:
      // The pointer may have left the bar without a move message to it, or
      // another window may have come over it.
      if (bar && wparam == kTipTimer && bar->TooltipTracking()) {
        POINT p;
        GetCursorPos(&p);
        const bool over_bar = WindowFromPoint(p) == hwnd;
        ScreenToClient(hwnd, &p);
        bar->OnTooltipEvent(static_cast<uint32_t>(GetMessageTime()), over_bar ? bar->HitTest(p.x, p.y) : -1);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // A press that loses the capture (a box popping up) is abandoned.
      if (bar && reinterpret_cast<HWND>(lparam) != hwnd) bar->CancelPress();
      return 0;
    // WM_USER differs by receiver: here it ends the tip, in the parent it carries a command, and
    // in the bubble window it carries the tip's text.
    case WM_USER:
      if (bar) bar->EndTooltipTracking();
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}
}  // namespace

LRESULT CALLBACK ToolbarWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return GuardedProc([&] { return ToolbarProc(hwnd, msg, wparam, lparam); });
}

void DrawBarLines(HDC dc, const RECT& r) {
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
  HGDIOBJ old = SelectObject(dc, light);
  MoveToEx(dc, r.left, r.top, nullptr);
  LineTo(dc, r.right, r.top);
  SelectObject(dc, dark);
  // The bottom of a RECT lies outside it: for a bar 30 high the dark line is on row 29.
  MoveToEx(dc, r.left, r.bottom - 1, nullptr);
  LineTo(dc, r.right, r.bottom - 1);
  // A pen still selected in a DC can't be deleted, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(light);
  DeleteObject(dark);
}

void EToolBar::BindButtons(EToolButtonList* list) {
  EApplication* app = EApplication::Get();
  HWND window = app ? app->ToolbarWindow() : nullptr;
  SetWindowHandle(window);
  if (window) SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(this));
  // Cleared before the capture is released below, which sends WM_CAPTURECHANGED; CancelPress then
  // finds no press to draw in the old list.
  press_.Clear();
  // Binding the same list again drops a press but keeps the layout and any tip, and repaints
  // nothing.
  if (list == bound_) return;
  // The tip and a press belong to the old buttons.
  if (window && tips_.Tracking()) EndTooltipTracking();
  if (window && GetCapture() == window) ReleaseCapture();
  bound_ = list;
  count_ = list ? list->Count() : 0;
  if (HasButtons()) {
    // The document set its toggles' states before binding (OnActivate): the
    // layout keeps them.
    std::vector<bool> pressed;
    // Buttons count from 1 and the vector from 0, so button 3 is saved in pressed[2].
    for (int i = 1; i <= count_; ++i) pressed.push_back(bound_->IsPressed(i));
    LayoutToolButtons(bound_->Table(), count_, Framework().button_width, Framework().button_height);
    for (int i = 1; i <= count_; ++i)
      if (pressed[i - 1]) bound_->At(i).flags |= toolbutton::kPressed;
  }
  if (window) {
    InvalidateRect(window, nullptr, TRUE);
    ShowWindow(window, SW_SHOW);
  }
}

void EToolBar::Unbind() {
  // Noted before the list is dropped, as it decides whether the window needs cleaning up. The
  // fields are cleared first, so messages sent by ReleaseCapture find no buttons.
  const bool had_buttons = HasButtons();
  bound_ = nullptr;
  count_ = 0;
  press_.Clear();
  if (!had_buttons || !window_) return;
  if (tips_.Tracking()) EndTooltipTracking();
  if (GetCapture() == window_) ReleaseCapture();
  SetWindowLongPtrA(window_, 0, 0);
  InvalidateRect(window_, nullptr, TRUE);
}

void EToolBar::InvalidateChangedButtons() {
  if (!HasButtons() || !window_) return;
  // The face is drawn at the button size from the button's corner.
  for (int i = 1; i <= count_; ++i) {
    const EToolButton& b = Button(i);
    // A drawn of 0 marks a change not yet painted; PaintButtons sets it to 1.
    if (b.command <= 0 || b.drawn) continue;
    RECT r = {b.left, b.top, b.left + Framework().button_width, b.top + Framework().button_height};
    InvalidateRect(window_, &r, FALSE);
  }
}

void EToolBar::PaintButtons(HDC paint_dc) {
  if (!HasButtons()) return;
  // Every button is drawn: the update region clips what is not needed, and
  // a repaint of an uncovered bar while some change is pending still shows
  // all of them.
  paint_dc_ = paint_dc;
  for (int i = 1; i <= count_; ++i) {
    EToolButton& b = Button(i);
    if (b.command <= 0) continue;
    // A held button looks pressed only while press_ shows it down, and this look takes precedence
    // over its enabled state.
    const bool held = press_.ShownDown() && press_.Pressed() == i;
    DrawButton(i, held ? kDown : (b.flags & toolbutton::kEnabled) ? kUp : kDisabled);
    b.drawn = 1;
  }
  // The DC ends with EndPaint. Back at null, it makes DrawButton get its own DC for presses.
  paint_dc_ = nullptr;
}

// Composes frame and face in an off-screen bitmap and copies the result in one step, so no
// half-drawn button is seen. The state is the look of the moment; the kPressed flag is a toggle's
// lasting setting and picks the bitmap.
void EToolBar::DrawButton(int index, int state) {
  if (!HasButtons() || index < 1 || index > count_ || !window_) return;
  const EToolButton& b = Button(index);
  if (b.command <= 0) return;
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window_, GWLP_HINSTANCE));
  const bool pressed_face = (b.flags & toolbutton::kPressed) && b.down_bitmap;
  HBITMAP face = LoadBitmapA(instance, MAKEINTRESOURCEA(pressed_face ? b.down_bitmap : b.up_bitmap));

  HDC target = paint_dc_ ? paint_dc_ : GetDC(window_);
  HDC source_dc = CreateCompatibleDC(target);
  HDC mask_dc = CreateCompatibleDC(target);
  HDC work_dc = CreateCompatibleDC(target);
  HBITMAP mask = CreateBitmap(kFaceWidth, kFaceHeight, 1, 1, nullptr);
  // Made from the target, not from work_dc: a new memory DC holds a monochrome bitmap, and a
  // bitmap compatible with it would have no colours.
  HBITMAP work = CreateCompatibleBitmap(target, kFrameWidth, kFrameHeight);
  HGDIOBJ old_mask = SelectObject(mask_dc, mask);
  HGDIOBJ old_work = SelectObject(work_dc, work);

  // The frame first, then the face through the same source context.
  HBITMAP frame = g_frames[state == kDown ? 1 : 0];
  HGDIOBJ old_source = nullptr;
  if (frame) {
    old_source = SelectObject(source_dc, frame);
    BitBlt(work_dc, 0, 0, kFrameWidth, kFrameHeight, source_dc, 0, 0, SRCCOPY);
  } else {
    RECT all = {0, 0, kFrameWidth, kFrameHeight};
    FillRect(work_dc, &all, ButtonFaceBrush());
  }
  if (face) {
    HGDIOBJ previous = SelectObject(source_dc, face);
    // With a frame selected, previous is that frame and not the DC's first bitmap, so it is kept
    // only when there was no frame.
    if (!old_source) old_source = previous;
  }
  // Reads the face through source_dc, so it must run while the face is still selected there.
  MakeMask(mask_dc, source_dc, face != nullptr);

  // A monochrome source reads black as the text colour, white as the
  // background colour of the destination.
  SetTextColor(work_dc, RGB(0, 0, 0));
  SetBkColor(work_dc, RGB(255, 255, 255));
  // A disabled button keeps only the face's outline: the area is filled with the button colour,
  // then grey is painted where the mask is black.
  if (state == kDisabled) {
    RECT area = {1, 1, 1 + kFaceWidth, 1 + kFaceHeight};
    FillRect(work_dc, &area, ButtonFaceBrush());
    HBRUSH grey = CreateSolidBrush(GetSysColor(COLOR_GRAYTEXT));
    HGDIOBJ old_brush = SelectObject(work_dc, grey);
    BitBlt(work_dc, 1, 1, kFaceWidth, kFaceHeight, mask_dc, 0, 0, kPatternThroughBlack);
    SelectObject(work_dc, old_brush);
    DeleteObject(grey);
  } else {
    // A pressed face moves one pixel right and down.
    const int at = state == kDown ? 2 : 1;
    if (face) BitBlt(work_dc, at, at, kFaceWidth, kFaceHeight, source_dc, 0, 0, SRCCOPY);
    // The face's own grey is replaced by the button colour, so it blends in under any colour
    // scheme.
    HGDIOBJ old_brush = SelectObject(work_dc, ButtonFaceBrush());
    BitBlt(work_dc, at, at, kFaceWidth, kFaceHeight, mask_dc, 0, 0, kPatternThroughWhite);
    SelectObject(work_dc, old_brush);
  }
  // Sizes other than 30 by 24 are reached by scaling the finished picture.
  StretchBlt(target, b.left, b.top, Framework().button_width, Framework().button_height, work_dc, 0, 0, kFrameWidth,
             kFrameHeight, SRCCOPY);

  // Bitmaps must leave their DCs before they can be deleted. The face was loaded for this call and
  // is freed below; the frames stay until the window is destroyed.
  if (old_source) SelectObject(source_dc, old_source);
  SelectObject(mask_dc, old_mask);
  SelectObject(work_dc, old_work);
  DeleteDC(source_dc);
  DeleteDC(mask_dc);
  DeleteDC(work_dc);
  DeleteObject(mask);
  DeleteObject(work);
  if (face) DeleteObject(face);
  if (!paint_dc_) ReleaseDC(window_, target);
}

int EToolBar::HitTest(int x, int y) const {
  if (!window_) return -1;
  RECT c;
  GetClientRect(window_, &c);
  // The client area starts at 0,0, so its right and bottom are its width and height.
  return HitTestToolButtons(HasButtons() ? bound_->Table() : nullptr, HasButtons() ? count_ : 0, x, y, c.right,
                            c.bottom);
}

// The buffer must hold kTipLength + 1 characters. A tip shares its number with the bitmap shown,
// so a toggle can have another text while pressed; a missing string gives an empty tip.
void EToolBar::GetTooltipText(int index, char* buffer) const {
  buffer[0] = '\0';
  if (!HasButtons() || index < 1 || index > count_ || !window_) return;
  const EToolButton& b = Button(index);
  const bool pressed_face = (b.flags & toolbutton::kPressed) && b.down_bitmap;
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window_, GWLP_HINSTANCE));
  if (LoadStringA(instance, pressed_face ? b.down_bitmap : b.up_bitmap, buffer, kTipLength + 1) <= 0) buffer[0] = '\0';
}

bool EToolBar::OnMouse(int kind, WPARAM, int x, int y) {
  if (!HasButtons()) return false;
  const int hit = HitTest(x, y);
  // Taken before Up ends the press, since the button still has to be redrawn. Down starts a press,
  // so there the index is read again afterwards.
  int index = press_.Pressed();
  ToolPress::Draw draw = ToolPress::kNothing;
  switch (kind) {
    case kButtonDown:
      draw = press_.Down(hit);
      index = press_.Pressed();
      break;
    case kMove:
      draw = press_.Move(hit);
      break;
    case kButtonUp:
      draw = press_.Up(hit);
      break;
    default:
      return false;
  }
  if (draw == ToolPress::kDrawDown)
    DrawButton(index, kDown);
  else if (draw == ToolPress::kDrawUp && index > 0)
    DrawButton(index, (Button(index).flags & toolbutton::kEnabled) ? kUp : kDisabled);
  return true;
}

void EToolBar::OnPressMessage(UINT msg, int x, int y) {
  if (msg == WM_LBUTTONDOWN) {
    if (tips_.Tracking()) EndTooltipTracking();
    // With the capture, the release arrives even if the pointer has left the bar.
    SetCapture(window_);
    OnMouse(kButtonDown, 0, x, y);
    return;
  }
  // Without the capture the press was abandoned or never began here, so the release is ignored.
  if (GetCapture() != window_) return;
  // The release is taken before the capture goes, which would abandon it.
  OnMouse(kButtonUp, 0, x, y);
  // Sends WM_CAPTURECHANGED at once, so CancelPress is called inside this line, before Released is
  // read.
  ReleaseCapture();
  const int released = press_.Released();
  if (released <= 0) return;
  // The command goes out last: the frame's handling may rebind the bar.
  const int command = Button(released).command;
  // The command was copied out and the press forgotten first, because SendMessageA returns only
  // after the parent has handled it, perhaps with another list bound.
  press_.Clear();
  if (HWND frame = GetParent(window_)) SendMessageA(frame, WM_USER, static_cast<WPARAM>(command), 0);
}

void EToolBar::CancelPress() {
  if (press_.Pressed() <= 0) return;
  // A release at -1, -1 lies outside the bar, so the button is drawn up and no command is sent.
  OnMouse(kButtonUp, 0, -1, -1);
  press_.Clear();
}

void EToolBar::OnTooltipEvent(uint32_t time, int hit) {
  HWND bubble = BubbleWindow();
  // The tracker decides from the time and the button under the pointer; this method only carries
  // out the timer and window work.
  switch (tips_.Step(time, hit)) {
    case TooltipTracker::kStartTimer:
      SetTimer(window_, kTipTimer, kTipTickMs, nullptr);
      break;
    case TooltipTracker::kShow:
      ShowTooltip(tips_.TipButton());
      break;
    case TooltipTracker::kHide:
      if (bubble) ShowWindow(bubble, SW_HIDE);
      break;
    case TooltipTracker::kEnd:
      KillTimer(window_, kTipTimer);
      if (bubble) ShowWindow(bubble, SW_HIDE);
      break;
    case TooltipTracker::kNone:
      break;
  }
}

void EToolBar::ShowTooltip(int index) {
  // The text is put in a member, so the pointer sent to the bubble outlives the call, until the
  // next tip overwrites it.
  GetTooltipText(index, tip_text_);
  if (HWND bubble = BubbleWindow()) SendMessageA(bubble, WM_USER, 0, reinterpret_cast<LPARAM>(tip_text_));
}

// Can be called with no tip showing: stopping a timer that isn't there and hiding a hidden window
// change nothing.
void EToolBar::EndTooltipTracking() {
  if (window_) KillTimer(window_, kTipTimer);
  if (HWND bubble = BubbleWindow()) ShowWindow(bubble, SW_HIDE);
  tips_.End();
}

EToolBar* TheToolBar() {
  // Made on the first call and kept to the end of the program, so the pointer stored in the window
  // doesn't outlive it.
  static EToolBar bar;
  return &bar;
}

// GetKeyState sets the top bit of a short while the key is down, so a negative value means held.
bool IsControlUp() { return GetKeyState(VK_CONTROL) >= 0; }
bool IsShiftDown() { return GetKeyState(VK_SHIFT) < 0; }
