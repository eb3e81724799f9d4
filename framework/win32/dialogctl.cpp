/*
 * Implements the control classes DialogList, DialogTable and FolderTabs, and the dialog's folder
 * pages. RegisterDialogControlClasses has to run before a dialog containing such a control is
 * created. Each window finds its object in GWLP_USERDATA, which is null from WM_CREATE until one
 * is bound, so the procedures test it before use. List and table share one procedure that turns
 * messages into object calls and reports to the dialog by WM_COMMAND. AttachFolderTabs makes the
 * page controls children of the tab window, which therefore receives their notifications and
 * passes them on; a click on a tab goes through ShowFolderPage.
 */
#include "framework/win32/dialogctl.h"

#include <string>

#include "framework/win32/dialog.h"
#include "framework/win32/display.h"
#include "framework/win32/state.h"

namespace {
constexpr UINT_PTR kCaptureTimer = 1;

// Relies on the DWLP_USER word of the dialog window holding its EDialog pointer; a null window
// gives null.
EDialog* DialogOf(HWND dialog_window) {
  return dialog_window ? reinterpret_cast<EDialog*>(GetWindowLongPtrA(dialog_window, DWLP_USER)) : nullptr;
}

bool HasClass(HWND window, const char* name) {
  char cls[32] = "";
  GetClassNameA(window, cls, sizeof cls);
  return lstrcmpiA(cls, name) == 0;
}

// The dialog a control belongs to: its parent, or the parent of the folder
// tabs whose page holds it.
HWND OwningDialog(HWND control) {
  HWND parent = GetParent(control);
  return parent && HasClass(parent, "FolderTabs") ? GetParent(parent) : parent;
}

// Either brush is shared, so callers must not delete it.
HBRUSH ButtonFaceBrush() {
  return Framework().button_face_brush ? Framework().button_face_brush : GetSysColorBrush(COLOR_BTNFACE);
}

// LineTo leaves out the end point, so callers give an end one pixel beyond the last one they want.
// The pen is deselected before it is deleted, as GDI requires.
void Line(HDC dc, int colour, int x0, int y0, int x1, int y1) {
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(colour));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Lays the tabs out in the dialog's font (selected into dc).
void LayoutTabs(EFolders* tabs, HDC dc) {
  tabs->LayoutTabs(
      [dc](const std::string& label) {
        SIZE size{};
        GetTextExtentPoint32A(dc, label.c_str(), static_cast<int>(label.size()), &size);
        return static_cast<int>(size.cx);
      },
      tabs->RowHeight());
}

// BeginPaint and EndPaint run even without a tab set; otherwise the update region would stay and
// WM_PAINT would keep coming.
void PaintFolderTabs(HWND hwnd, EFolders* tabs) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, ButtonFaceBrush());
  if (tabs) {
    HGDIOBJ old_font = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(GetParent(hwnd), WM_GETFONT, 0, 0)));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    // Laying out again with the font now selected keeps the rectangles used for hit-testing equal
    // to the ones drawn.
    LayoutTabs(tabs, dc);
    const int row = tabs->RowHeight();
    // The page area under the row of tabs.
    Line(dc, COLOR_BTNHIGHLIGHT, 0, client.bottom - 1, 0, row);
    Line(dc, COLOR_BTNHIGHLIGHT, 0, row, client.right - 1, row);
    Line(dc, COLOR_WINDOWFRAME, client.right - 1, row, client.right - 1, client.bottom - 1);
    // Ends at -1 so that pixel 0 is drawn too: in a client area 200 wide the line covers 199 down
    // to 0.
    Line(dc, COLOR_WINDOWFRAME, client.right - 1, client.bottom - 1, -1, client.bottom - 1);
    Line(dc, COLOR_BTNSHADOW, client.right - 2, row + 1, client.right - 2, client.bottom - 2);
    for (int p = 0; p < tabs->Count(); ++p) {
      if (!tabs->Enabled(p)) continue;
      const TabRect& t = tabs->Tab(p);
      const std::string& label = tabs->Page(p).label;
      TextOutA(dc, t.left + 4, t.top + 4, label.c_str(), static_cast<int>(label.size()));
      Line(dc, COLOR_BTNHIGHLIGHT, t.left, t.bottom, t.left, t.top);
      Line(dc, COLOR_BTNHIGHLIGHT, t.left, t.top, t.right - 1, t.top);
      Line(dc, COLOR_WINDOWFRAME, t.right - 1, t.top, t.right - 1, t.bottom);
      // The current tab opens into its page.
      if (p == tabs->Current()) Line(dc, COLOR_BTNFACE, t.left + 1, row, t.right - 1, row);
    }
    SelectObject(dc, old_font);
  }
  EndPaint(hwnd, &ps);
}

LRESULT FolderTabsProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* tabs = reinterpret_cast<EFolders*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_CREATE:
      // Tab moves through the page controls inside it.
      SetWindowLongA(hwnd, GWL_EXSTYLE, GetWindowLongA(hwnd, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      return 0;
    case WM_PAINT:
      PaintFolderTabs(hwnd, tabs);
      return 0;
    case WM_LBUTTONDOWN: {
      EDialog* dialog = DialogOf(GetParent(hwnd));
      if (!tabs || !dialog) return 0;
      // Client coordinates are signed 16-bit halves of lparam, hence the casts to short before
      // widening.
      const int page = tabs->HitTest(static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
      // A negative result means no tab was hit. A click on the current tab is dropped, so
      // OnPageShown is not run again for it.
      if (page >= 0 && page != tabs->Current()) {
        dialog->ShowFolderPage(tabs->ControlIndex(), page);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    }
    case WM_COMMAND: {
      EDialog* dialog = DialogOf(GetParent(hwnd));
      if (!dialog) return 0;
      // Page controls notify this window as their parent. The id is turned into the dialog's index
      // first, by default 1005 into 5, so OnCommand sees the same index as for a control directly
      // on the dialog.
      return dialog->OnCommand(dialog->IndexFromId(LOWORD(wparam)), WM_COMMAND, HIWORD(wparam));
    }
    // The dialog window is the one that moves the focus, so a request from a page control is
    // handed up to it.
    case WM_NEXTDLGCTL:
      SendMessageA(GetParent(hwnd), WM_NEXTDLGCTL, wparam, lparam);
      break;
    // Buttons and static texts ask their parent for colours. Answering here with the button face
    // makes them blend into the page.
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wparam);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      return reinterpret_cast<LRESULT>(ButtonFaceBrush());
    }
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

// Goes straight to the dialog, past a tab window in between. Notification code 0 equals
// BN_CLICKED, so it arrives like a button click.
void NotifyDialog(HWND control) {
  SendMessageA(OwningDialog(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), 0), reinterpret_cast<LPARAM>(control));
}

RECT InsetClient(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  InflateRect(&r, -1, -1);
  return r;
}

// "DialogList" (table false) and "DialogTable" (table true).
LRESULT BoundControlProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, bool table) {
  auto* object = reinterpret_cast<EDialogControlObject*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_CREATE:
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      return 0;
    case WM_SIZE:
      if (object) object->SetBounds(InsetClient(hwnd));
      return 0;
    case WM_PAINT: {
      if (!GetUpdateRect(hwnd, nullptr, FALSE)) return 0;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      FrameRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      // The list's inside is cleared to the window colour before its object paints; for a table
      // that fill is left out.
      if (!table) {
        const RECT inside = InsetClient(hwnd);
        FillRect(dc, &inside, GetSysColorBrush(COLOR_WINDOW));
      }
      if (object) object->PaintVisible(dc, ps.rcPaint);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_GETDLGCODE:
      // Keeps the dialog manager from taking Tab, Return and Escape, which is why the key handling
      // below has to deal with them itself.
      return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_CHAR: {
      if (msg == WM_CHAR && wparam == '\t') {
        // With lparam 0, wparam gives a direction: nonzero, here when Shift is down, moves to the
        // previous control and zero to the next.
        SendMessageA(OwningDialog(hwnd), WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0, 0);
        return 0;
      }
      if (object && object->OnKey(msg, wparam, msg == WM_KEYDOWN)) {
        // The object gets the key first. Only a list reports a handled key, and only a list turns
        // an unhandled Return or Escape into OK or Cancel.
        if (!table) NotifyDialog(hwnd);
      } else if (!table && msg == WM_KEYDOWN && (wparam == VK_RETURN || wparam == VK_ESCAPE)) {
        SendMessageA(OwningDialog(hwnd), WM_COMMAND, wparam == VK_RETURN ? IDOK : IDCANCEL, 0);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_TIMER: {
      int kind = EMouse::kMove;
      POINT p = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
        SetCapture(hwnd);
        SetFocus(hwnd);
        // While the button is held, a tick every 100 ms repeats the move handling, so the object
        // keeps getting positions even when the mouse rests outside the window.
        SetTimer(hwnd, kCaptureTimer, 100, nullptr);
        kind = msg == WM_LBUTTONDOWN ? EMouse::kButtonDown : EMouse::kDoubleClick;
      } else if (msg == WM_LBUTTONUP) {
        if (GetCapture() == hwnd) ReleaseCapture();
        KillTimer(hwnd, kCaptureTimer);
        kind = EMouse::kButtonUp;
      } else {
        // Moves and ticks count only during a drag begun here; plain hovering never reaches the
        // object.
        if (GetCapture() != hwnd) return 0;
        // A timer message carries no mouse data, so the position and the button and Shift flags
        // are rebuilt in the form a mouse move would have.
        if (msg == WM_TIMER) {
          GetCursorPos(&p);
          ScreenToClient(hwnd, &p);
          wparam = (GetKeyState(VK_LBUTTON) < 0 ? MK_LBUTTON : 0) | (GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0);
        }
      }
      // A table reports each mouse event its object handles, a list only a double click or the
      // button's release, so dragging through a list does not flood the dialog.
      if (object && object->OnMouse(kind, wparam, p.x, p.y) &&
          (table || kind == EMouse::kDoubleClick || kind == EMouse::kButtonUp))
        NotifyDialog(hwnd);
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
      if (msg == WM_HSCROLL && !table) break;
      const int code = LOWORD(wparam);
      int position = HIWORD(wparam);
      // The message holds just 16 bits of the thumb position: 70000 would arrive as 4464. The
      // scroll bar itself supplies the full value.
      if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_TRACKPOS;
        if (GetScrollInfo(hwnd, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, &si)) position = si.nTrackPos;
      }
      if (object) msg == WM_VSCROLL ? object->OnVScroll(code, position) : object->OnHScroll(code, position);
      SetFocus(hwnd);
      return 0;
    }
    case WM_MOUSEWHEEL:
      if (object) ScrollByWheel(GET_WHEEL_DELTA_WPARAM(wparam), [&](int code) { object->OnVScroll(code, 0); });
      if (table) SetFocus(hwnd);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

LRESULT CALLBACK FolderTabsWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return GuardedProc([&] { return FolderTabsProc(hwnd, msg, wparam, lparam); });
}
// A window procedure has no room for an extra argument, so list and table each get their own,
// differing only in the flag passed on.
LRESULT CALLBACK DialogListWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return GuardedProc([&] { return BoundControlProc(hwnd, msg, wparam, lparam, false); });
}
LRESULT CALLBACK DialogTableWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return GuardedProc([&] { return BoundControlProc(hwnd, msg, wparam, lparam, true); });
}
}  // namespace

// The names must stay the same as those the class tests compare with, or binding finds no control.
// CS_DBLCLKS is needed for WM_LBUTTONDBLCLK; FolderTabs goes without it, so a quick second click
// arrives there as another button press.
void RegisterDialogControlClasses(HINSTANCE instance) {
  struct ClassRow {
    const char* name;
    WNDPROC proc;
    UINT style;
    int background;
  };
  const ClassRow rows[] = {
      {"DialogList", DialogListWndProc, CS_DBLCLKS, COLOR_WINDOW},
      {"DialogTable", DialogTableWndProc, CS_DBLCLKS, COLOR_MENU},
      {"FolderTabs", FolderTabsWndProc, 0, COLOR_BTNFACE},
  };
  HICON icon = LoadIconA(instance, "StdApplic");
  for (const ClassRow& row : rows) {
    WNDCLASSA wc{};
    wc.style = row.style;
    wc.lpfnWndProc = row.proc;
    wc.cbWndExtra = 4;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // Windows takes a system colour index plus one in place of a brush handle: COLOR_WINDOW, 5, is
    // passed as 6. The added one keeps colour 0 from reading as no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(row.background + 1));
    wc.lpszClassName = row.name;
    RegisterClassA(&wc);
  }
}

// Works in a fixed order: bind the set, measure and lay out the tabs, then move the page controls
// into the tab window. The set is not copied, so it must outlive its use by the control.
void EDialog::AttachFolderTabs(int index, EFolders* tabs) {
  HWND control = ControlWindow(index);
  if (!control || !tabs) return;
  objects_[static_cast<size_t>(index)] = tabs;
  SetWindowLongPtrA(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(tabs));
  // The click handler has only the tab set at hand and takes from it the index to give
  // ShowFolderPage.
  tabs->control_index_ = index;
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window_, WM_GETFONT, 0, 0)));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  // Four pixels above and four below the text, matching the offset of 4 at which labels are
  // painted: a font 13 high gives 21. It must be set before LayoutTabs, which reads it.
  tabs->row_height_ = tm.tmHeight + 8;
  // Tabs are hit-tested before the first paint too.
  LayoutTabs(tabs, dc);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  // Runs from the last control to the first because SetParent puts a window on top of its new
  // siblings. The lowest index thus ends up first in the Z order, which Tab follows.
  for (int p = tabs->Count() - 1; p >= 0; --p) {
    if (!tabs->Enabled(p)) continue;
    for (int i = tabs->Page(p).last; i >= tabs->Page(p).first; --i) {
      HWND c = ControlWindow(i);
      if (!c || c == control) continue;
      RECT r;
      GetWindowRect(c, &r);
      // Converts from screen to tab window coordinates, so the control keeps its place on the
      // screen under the new parent. With the tab window's client area at x 120, a control at 140
      // goes to 20.
      MapWindowPoints(nullptr, control, reinterpret_cast<POINT*>(&r), 2);
      SetParent(c, control);
      SetWindowPos(c, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      ShowWindow(c, SW_HIDE);
    }
  }
  tabs->ClearCurrent();
}

namespace {
// The folder-tab set bound to a dialog's control, null when none.
EFolders* BoundTabs(HWND control, void* object) {
  return object && control && HasClass(control, "FolderTabs") ? static_cast<EFolders*>(object) : nullptr;
}
}  // namespace

// Select shows and hides controls through the callback, and OnPageShown follows only when it
// reports success. The index is checked before it is used on the object table.
void EDialog::ShowFolderPage(int index, int page) {
  if (index < 1 || index > control_count_) return;
  EFolders* tabs = BoundTabs(ControlWindow(index), objects_[static_cast<size_t>(index)]);
  if (!tabs) return;
  if (tabs->Select(page, [this](int i, bool show) { ShowControl(i, show); })) OnPageShown(page);
  if (HWND control = ControlWindow(index)) InvalidateRect(control, nullptr, TRUE);
}

// An index out of range, a control of another class and an unbound control give -1 as well.
int EDialog::GetFolderTabSelection(int index) const {
  if (index < 1 || index > control_count_) return -1;
  const EFolders* tabs = BoundTabs(ControlWindow(index), objects_[static_cast<size_t>(index)]);
  return tabs ? tabs->Current() : -1;
}
