// Whether every label of an open dialog can be read: each static text,
// button, check box, radio button and group box caption is measured in the
// control's own font against the room the control gives its text, and
// against the part of the control its dialog shows. The room is where the
// controls draw their text: a check box's or radio button's starts after its
// 13-pixel box and half a "0"; a push button keeps 3 pixels on each side
// free for its edge and focus mark; a group box's caption sits 7 pixels in
// from either side; a wrapping static must hold its wrapped lines.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

namespace labelfit {

inline std::string WindowText(HWND w) {
  char text[512] = "";
  GetWindowTextA(w, text, sizeof text);
  return text;
}

inline bool IsClass(HWND w, const char* name) {
  char cls[64] = "";
  GetClassNameA(w, cls, sizeof cls);
  return lstrcmpiA(cls, name) == 0;
}

// The part of the control's client area that its ancestors up to the dialog
// show, in the control's client coordinates.
inline RECT ShownPart(HWND control, HWND dialog) {
  RECT shown;
  GetClientRect(control, &shown);
  MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&shown), 2);
  for (HWND p = GetParent(control); p; p = GetParent(p)) {
    RECT client;
    GetClientRect(p, &client);
    MapWindowPoints(p, nullptr, reinterpret_cast<POINT*>(&client), 2);
    IntersectRect(&shown, &shown, &client);
    if (p == dialog) break;
  }
  MapWindowPoints(nullptr, control, reinterpret_cast<POINT*>(&shown), 2);
  return shown;
}

// A label as its control draws it.
struct Label {
  RECT room{};       // where the control may draw its text
  RECT drawn{};      // where the text goes: its lines wrapped to the room's width when it wraps
  LONG one_line = 0; // the text's width on one line
  bool wraps = false;
};

// False for controls without a label (edit fields, lists, pictures,
// frames, empty texts).
inline bool Measure(HWND control, Label* label) {
  const LONG style = GetWindowLongA(control, GWL_STYLE);
  const std::string text = WindowText(control);
  if (text.empty()) return false;
  UINT flags = 0;
  int leading = 0, margin = 0;
  int align = 0;  // 0 left, 1 centre, 2 right
  if (IsClass(control, "Static")) {
    const LONG kind = style & SS_TYPEMASK;
    if (kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT) {
      label->wraps = true;
      align = kind == SS_CENTER ? 1 : kind == SS_RIGHT ? 2 : 0;
    } else if (kind != SS_SIMPLE && kind != SS_LEFTNOWORDWRAP) {
      return false;
    }
    if (style & SS_NOPREFIX) flags |= DT_NOPREFIX;
  } else if (IsClass(control, "Button")) {
    switch (style & BS_TYPEMASK) {
      case BS_PUSHBUTTON:
      case BS_DEFPUSHBUTTON:
        margin = 3;
        align = 1;
        break;
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE:
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
        leading = -1;  // the box and half a "0", measured below
        break;
      case BS_GROUPBOX:
        margin = 7;
        break;
      default:
        return false;
    }
    label->wraps = (style & BS_MULTILINE) != 0;
  } else {
    return false;
  }
  HDC dc = GetDC(control);
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
  HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
  if (leading < 0) {
    INT zero = 0;
    GetCharWidthA(dc, '0', '0', &zero);
    leading = 13 + zero / 2;
  }
  RECT room;
  GetClientRect(control, &room);
  room.left += leading + margin;
  room.right -= margin;
  RECT line = {0, 0, 0, 0};
  DrawTextA(dc, text.c_str(), -1, &line, flags | DT_CALCRECT | DT_SINGLELINE);
  label->one_line = line.right - line.left;
  RECT drawn = room;
  if (label->wraps) {
    drawn.bottom = drawn.top;
    DrawTextA(dc, text.c_str(), -1, &drawn, flags | DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
  } else {
    // A single line, as high as the room (buttons centre it in their height).
    drawn.right = drawn.left + label->one_line;
  }
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  const LONG width = drawn.right - drawn.left;
  if (align == 1) drawn.left = room.left + (room.right - room.left - width) / 2;
  if (align == 2) drawn.left = room.right - width;
  drawn.right = drawn.left + width;
  label->room = room;
  label->drawn = drawn;
  return true;
}

struct Walk {
  HWND dialog;
  std::vector<std::string> cut;
};

inline BOOL CALLBACK CheckControl(HWND control, LPARAM p) {
  auto* w = reinterpret_cast<Walk*>(p);
  Label label;
  if (!Measure(control, &label)) return TRUE;
  RECT room = label.room;
  const RECT shown = ShownPart(control, w->dialog);
  IntersectRect(&room, &room, &shown);
  const RECT& need = label.drawn;
  const bool fits = need.left >= room.left && need.right <= room.right &&
                    (!label.wraps || (need.top >= room.top && need.bottom <= room.bottom));
  if (fits) return TRUE;
  // What to give the control: its width in the dialog's units for the text
  // on one line with the control's own margins.
  RECT unit = {0, 0, 4, 8};
  MapDialogRect(w->dialog, &unit);
  RECT client;
  GetClientRect(control, &client);
  const LONG margins = (client.right - client.left) - (label.room.right - label.room.left);
  const LONG units = ((label.one_line + margins) * 4 + unit.right - 1) / (unit.right > 0 ? unit.right : 1);
  char line[768];
  std::snprintf(line, sizeof line,
                "\"%s\" control %d \"%s\": %ld pixels wide on one line, %ld of them shown (%ld high); the control "
                "needs %ld dialog units",
                WindowText(w->dialog).c_str(), GetDlgCtrlID(control), WindowText(control).c_str(),
                static_cast<long>(label.one_line), static_cast<long>(room.right - room.left),
                static_cast<long>(room.bottom - room.top), static_cast<long>(units));
  w->cut.push_back(line);
  return TRUE;
}

// A line for each label of the dialog (and of the controls inside its
// controls, such as the pages of folder tabs) that cannot be read whole,
// naming the dialog, the control's id and its text.
inline std::vector<std::string> CutLabels(HWND dialog) {
  Walk walk{dialog, {}};
  EnumChildWindows(dialog, CheckControl, reinterpret_cast<LPARAM>(&walk));
  return walk.cut;
}

}  // namespace labelfit
