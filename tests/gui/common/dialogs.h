// Finding and answering a windowed program's dialogs from the test thread,
// shared by the drivers of the interactive program and the data-file editor:
// the program runs on its own thread (g_program_thread, set by the driver),
// the test looks its dialogs up by caption and clicks in them.
#pragma once
#include <string>

#include <windows.h>

#include "tests/gui/gtest_winelib.h"
#include "tests/gui/interactive/driving.h"

namespace guidialogs {
inline DWORD g_program_thread = 0;

inline std::string Caption(HWND w) {
  char text[256] = "";
  GetWindowTextA(w, text, sizeof text);
  return text;
}

// A dialog or message box of the program with this caption (empty: any).
struct DialogSearch {
  std::string caption;
  DWORD pid = 0;  // 0: the program's thread
  HWND found = nullptr;
};

inline BOOL CALLBACK MatchDialog(HWND w, LPARAM p) {
  auto* s = reinterpret_cast<DialogSearch*>(p);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  char cls[32] = "";
  GetClassNameA(w, cls, sizeof cls);
  if ((s->pid == 0 || pid == s->pid) && std::string(cls) == "#32770" && IsWindowVisible(w) &&
      (s->caption.empty() || Caption(w) == s->caption)) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

inline HWND FindDialog(const std::string& caption) {
  DialogSearch s{caption};
  EnumThreadWindows(g_program_thread, MatchDialog, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

inline HWND WaitDialog(const std::string& caption) {
  HWND w = nullptr;
  WaitFor([&] { return (w = FindDialog(caption)) != nullptr; });
  return w;
}

// The texts of a message box's static controls.
inline BOOL CALLBACK AddStaticText(HWND w, LPARAM p) {
  char cls[32] = "";
  GetClassNameA(w, cls, sizeof cls);
  if (std::string(cls) == "Static") *reinterpret_cast<std::string*>(p) += Caption(w);
  return TRUE;
}

inline std::string BoxText(HWND box) {
  std::string text;
  EnumChildWindows(box, AddStaticText, reinterpret_cast<LPARAM>(&text));
  return text;
}

inline void Click(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

}  // namespace guidialogs
