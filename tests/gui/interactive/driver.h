// The driver of the interactive-mode gui tests: the program runs on the main
// thread, the tests on a second one, which types into the program windows,
// sends menu commands and reads back windows, menus and dialogs.
#pragma once
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/win32/interactive.h"
#include "app/win32/molvappl.h"
#include "app/win32/textwindow.h"
#include "framework/win32/state.h"
#include "framework/win32/winpaths.h"
#include "tests/gui/common/dialogs.h"
#include "tests/gui/gtest_winelib.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/interactive/driving.h"
#include "tests/gui/test_files.h"

namespace idrive {
using namespace guidialogs;

inline MOLVAppl* App() { return static_cast<MOLVAppl*>(EApplication::Get()); }
inline HWND Frame() { return App()->Frame(); }

inline std::vector<HWND> Children() {
  std::vector<HWND> out;
  for (HWND w = GetWindow(App()->MdiClient(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (!GetWindow(w, GW_OWNER)) out.push_back(w);
  return out;
}

inline std::vector<std::string> Captions() {
  std::vector<std::string> out;
  for (HWND w : Children()) out.push_back(Caption(w));
  return out;
}

inline MOLVTextDocument* Doc(HWND w) { return dynamic_cast<MOLVTextDocument*>(App()->FindByWindow(w)); }
inline MOLVTextDocument* Active() { return ActiveTextWindow(); }
inline MOLVTextDocument* Input() { return static_cast<MOLVTextDocument*>(IO().input); }
inline MOLVTextDocument* Output() { return static_cast<MOLVTextDocument*>(IO().output); }

inline std::vector<std::string> Lines(MOLVTextDocument* doc) {
  std::vector<std::string> out;
  for (int32_t l = 0; l < doc->Editor().LineCount(); ++l) out.push_back(doc->Editor().LineText(l));
  return out;
}

// Characters typed into a window; each is handled before the next.
inline void Type(MOLVTextDocument* doc, const std::string& text) {
  for (unsigned char c : text) SendMessageA(doc->Window(), WM_CHAR, c, 0);
}

// A line typed and run with Enter; returns when the program waits again.
inline void Enter(MOLVTextDocument* doc, const std::string& line) {
  Type(doc, line + "\r");
  ASSERT_TRUE(Idle()) << line;
}

inline void Command(int id) { SendMessageA(Frame(), WM_COMMAND, static_cast<WPARAM>(id), 0); }

inline UINT MenuState(int id) { return GetMenuState(GetMenu(Frame()), static_cast<UINT>(id), MF_BYCOMMAND); }

// The item's state as the user sees it on opening the menu: the program
// brings its menus up to date when they open (WM_INITMENU), not before.
inline UINT OpenedMenuState(int id) {
  SendMessageA(Frame(), WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(Frame())), 0);
  return MenuState(id);
}

inline std::string StatusText() {
  char text[128] = "";
  GetWindowTextA(App()->StatusLine(), text, sizeof text);
  return text;
}

inline std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(h))) text = p;
    GlobalUnlock(h);
  }
  CloseClipboard();
  return text;
}

// A new untitled program window as the only one, both input and output.
inline MOLVTextDocument* FreshWindow() {
  for (HWND w : Children()) {
    if (MOLVTextDocument* doc = Doc(w)) doc->SetModified(false);
    SendMessageA(w, WM_CLOSE, 0, 0);
  }
  if (!Idle() || !Children().empty()) return nullptr;
  Command(cmd::kNew);
  return WaitFor([] { return Active() != nullptr && Active() == Input(); }) ? Active() : nullptr;
}

inline bool HasLine(MOLVTextDocument* doc, const std::string& line) {
  for (const std::string& l : Lines(doc))
    if (l == line) return true;
  return false;
}

// The window lines are typed into, once the program waits.
inline MOLVTextDocument* InputWindow() { return Idle() ? Input() : nullptr; }

// The open documents of a kind, in the frame's child order.
template <class D>
std::vector<D*> DocumentsOf() {
  std::vector<D*> out;
  for (HWND w : Children())
    if (auto* d = dynamic_cast<D*>(App()->FindByWindow(w))) out.push_back(d);
  return out;
}

// Runs work on the program's thread (where its windows live) and returns
// when it is done.
inline void OnProgramThread(std::function<void()> work) { RunOnThreadOf(Frame(), std::move(work)); }
}  // namespace idrive
