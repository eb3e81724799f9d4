/*
 * Connects the table grid and its cell editor to real windows. The editor creates a subclassed
 * EDIT control, and optionally a Done button, as children of the table window, and the Box methods
 * act on that control. Keys typed in the box go first to the editor, which consumes them, passes
 * them on to the table window or leaves them to the standard EDIT procedure. The original control
 * procedures are kept once for all tables, while each box finds its own editor through its user
 * data.
 */
#include "framework/win32/table.h"

#include "framework/win32/application.h"
#include "framework/win32/state.h"

namespace {
// The standard procedures of the subclassed controls, saved once.
struct SavedProcedures {
  WNDPROC edit = nullptr;
  WNDPROC button = nullptr;
};
SavedProcedures& Saved() {
  static SavedProcedures saved;
  return saved;
}

// Null once BoxDestroy has cleared the user data, so callers test it before use.
ETableEdit* EditorOf(HWND box) { return reinterpret_cast<ETableEdit*>(GetWindowLongPtrA(box, GWLP_USERDATA)); }

LRESULT BoxProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  ETableEdit* editor = EditorOf(hwnd);
  switch (msg) {
    case WM_GETDLGCODE:
      // Keeps a surrounding dialog from taking Enter, Tab, Escape and the arrows before the box
      // sees them.
      return DLGC_WANTALLKEYS;
    case WM_KEYDOWN: {
      if (!editor) break;
      switch (editor->BoxKeyDown(MapNavigationKey(wparam))) {
        case TableCellEdit::kBoxConsumed: return 0;
        case TableCellEdit::kBoxToTable:
          // The table window moves the focus; the move commits the edit.
          SendMessageA(GetParent(hwnd), WM_KEYDOWN, wparam, lparam);
          return 0;
        default: break;
      }
      break;
    }
    case WM_CHAR:
      if (wparam == '\r') return 0;  // no beep, no line break
      break;
    case WM_LBUTTONDOWN:
      // The message still goes on to the EDIT procedure, which places the caret.
      if (editor) editor->BoxClicked();
      break;
    default:
      break;
  }
  return CallWindowProcA(Saved().edit, hwnd, msg, wparam, lparam);
}

LRESULT CALLBACK TableEditBoxProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return GuardedProc([&] { return BoxProc(hwnd, msg, wparam, lparam); });
}

// A press sends 99 to the frame, which hands it to the active document
// (Save, then Close); the button never shows a pushed state.
LRESULT CALLBACK TableDoneButtonProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // A quick second press arrives as a double-click message, so both count as a press.
  if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
    // Posted: Save and Close destroy the button's window.
    if (EApplication* app = EApplication::Get()) PostMessageA(app->Frame(), WM_USER, 99, 0);
    return 0;
  }
  return CallWindowProcA(Saved().button, hwnd, msg, wparam, lparam);
}
}  // namespace

// ---- ETable --------------------------------------------------------------------

ETable::ETable() { BindTable(static_cast<HViewScroll*>(this), static_cast<VViewScroll*>(this), &painter_); }

void ETable::AttachTableWindow(HWND window) {
  table_window_ = window;
  SetWindow(window);
  HViewScroll::BindWindow(window);
  VViewScroll::BindWindow(window);
  AttachTable();
}

bool ETable::OnKey(UINT message, WPARAM key, bool is_key_down) {
  // Only key presses can navigate; characters and releases are reported as not handled.
  return message == WM_KEYDOWN && is_key_down && NavigationKey(MapNavigationKey(key));
}

bool ETable::KeyShiftHeld() const { return GetKeyState(VK_SHIFT) < 0; }
bool ETable::KeyControlHeld() const { return GetKeyState(VK_CONTROL) < 0; }

// ---- ETableEdit ----------------------------------------------------------------

ETableEdit::~ETableEdit() { BoxDestroy(); }

bool ETableEdit::OnKey(UINT message, WPARAM key, bool is_key_down) {
  const bool down = message == WM_KEYDOWN && is_key_down;
  // The mapped navigation key is passed for a key press and 0 otherwise; the raw key goes along in
  // both cases.
  return TableKey(down, down ? MapNavigationKey(key) : 0, static_cast<int>(key));
}

void ETableEdit::BoxCreate(const PixelBox& bar, const PixelBox* done) {
  // A second call keeps the existing box, and nothing is made before AttachTableWindow has set the
  // window.
  if (box_ || !TableWindow()) return;
  // The in-place box starts hidden, without WS_VISIBLE, until BoxShow; the bar's box is visible at
  // once and has a border.
  const DWORD style = InPlace() ? WS_CHILD | ES_NOHIDESEL | ES_AUTOHSCROLL | ES_RIGHT
                                : WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_RIGHT;
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(TableWindow(), GWLP_HINSTANCE));
  box_ = CreateWindowExA(0, "edit", "", style, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top,
                         TableWindow(), reinterpret_cast<HMENU>(1), instance, nullptr);
  if (!box_) return;
  HDC dc = GetDC(box_);
  SendMessageA(box_, WM_SETFONT, reinterpret_cast<WPARAM>(CreateTableFont(dc)), FALSE);
  ::ReleaseDC(box_, dc);
  // Stored before the procedure is replaced, so BoxProc finds its editor from its first message.
  SetWindowLongPtrA(box_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  WNDPROC edit = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(box_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TableEditBoxProc)));
  // Controls of one class start with the same procedure, so the first one saved serves every later
  // box.
  if (!Saved().edit) Saved().edit = edit;
  if (done) {
    done_ = CreateWindowExA(0, "button", "Done", WS_CHILD | WS_VISIBLE, done->left, done->top, done->right - done->left,
                            done->bottom - done->top, TableWindow(), reinterpret_cast<HMENU>(1), instance, nullptr);
    if (done_) {
      WNDPROC button = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrA(done_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TableDoneButtonProc)));
      if (!Saved().button) Saved().button = button;
    }
  }
}

void ETableEdit::BoxDestroy() {
  // The window may already have gone with its parent, hence the IsWindow tests. The font is
  // fetched while the box still exists and deleted only after it, since a control does not own the
  // font set by WM_SETFONT.
  if (box_ && IsWindow(box_)) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(box_, WM_GETFONT, 0, 0));
    SetWindowLongPtrA(box_, GWLP_USERDATA, 0);
    DestroyWindow(box_);
    if (font) DeleteObject(font);
  }
  if (done_ && IsWindow(done_)) DestroyWindow(done_);
  box_ = done_ = nullptr;
}

void ETableEdit::BoxSetText(const std::string& text) {
  if (box_) SendMessageA(box_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string ETableEdit::BoxText() {
  // Holds 256 characters and the terminator; longer text is cut. Without a box the result is
  // empty.
  char text[257] = "";
  if (box_) GetWindowTextA(box_, text, sizeof text);
  return text;
}

bool ETableEdit::BoxModified() { return box_ && SendMessageA(box_, EM_GETMODIFY, 0, 0) != 0; }
void ETableEdit::BoxSetModified(bool on) {
  if (box_) SendMessageA(box_, EM_SETMODIFY, on ? TRUE : FALSE, 0);
}
void ETableEdit::BoxSelectAll() {
  if (box_) SendMessageA(box_, EM_SETSEL, 0, 0x7fff);
}
void ETableEdit::BoxShow(bool show) {
  if (box_) ShowWindow(box_, show ? SW_SHOW : SW_HIDE);
}
void ETableEdit::BoxMove(const PixelBox& b) {
  if (box_) MoveWindow(box_, b.left, b.top, b.right - b.left, b.bottom - b.top, FALSE);
}
void ETableEdit::BoxTakeFocus() {
  if (box_) SetFocus(box_);
}
void ETableEdit::BoxRepaint() {
  for (HWND w : {box_, done_})
    if (w && IsWindowVisible(w)) {
      InvalidateRect(w, nullptr, TRUE);
      UpdateWindow(w);
    }
}
void ETableEdit::BoxTypeChar(int ch) {
  // Sent rather than posted, so the character passes through BoxProc and is in the box on return;
  // a carriage return is dropped there.
  if (box_) SendMessageA(box_, WM_CHAR, static_cast<WPARAM>(ch), 0);
}
