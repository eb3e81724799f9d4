// Answering the system's dialogs in gui tests: a timer finds each dialog of
// the thread by its caption and acts on it once, in order; a dialog left
// open after 20 s is cancelled and fails the test.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tests/gui/gtest_winelib.h"

#include "framework/win32/application.h"

struct DialogStep {
  std::string caption;
  int must_have_control = 0;  // 601: the abort box (the print dialog's caption)
  std::function<void(HWND)> act;
};

namespace dialog_answers {
inline std::vector<DialogStep> g_steps;
inline size_t g_next_step = 0;
inline std::vector<std::string> g_seen;

struct Search {
  const DialogStep* step;
  HWND found;
};

inline BOOL CALLBACK MatchDialog(HWND hwnd, LPARAM data) {
  auto* s = reinterpret_cast<Search*>(data);
  char caption[128] = "";
  GetWindowTextA(hwnd, caption, sizeof caption);
  if (!IsWindowVisible(hwnd) || s->step->caption != caption) return TRUE;
  // The abort box has the print dialog's caption: its device field tells.
  const bool has = GetDlgItem(hwnd, 601) != nullptr;
  if ((s->step->must_have_control == 601) != has) return TRUE;
  s->found = hwnd;
  return FALSE;
}

inline HWND FindDialog(const DialogStep& step) {
  Search search{&step, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), MatchDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

inline BOOL CALLBACK CancelShown(HWND hwnd, LPARAM) {
  EApplication* app = EApplication::Get();
  if (!IsWindowVisible(hwnd) || (app && hwnd == app->Frame())) return TRUE;
  char caption[128] = "";
  GetWindowTextA(hwnd, caption, sizeof caption);
  ADD_FAILURE() << "\"" << caption << "\" left open: cancelled";
  PostMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

inline void CALLBACK CancelStuckDialogs(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), CancelShown, 0);
}

inline void CALLBACK AnswerDialogs(HWND, UINT, UINT_PTR, DWORD) {
  if (g_next_step >= g_steps.size()) return;
  const DialogStep& step = g_steps[g_next_step];
  if (HWND dialog = FindDialog(step)) {
    ++g_next_step;
    g_seen.push_back(step.caption);
    step.act(dialog);
  }
}
}  // namespace dialog_answers

// Runs work with the steps answering the dialogs it opens.
inline void WithDialogs(std::vector<DialogStep> steps, const std::function<void()>& work) {
  using namespace dialog_answers;
  g_steps = std::move(steps);
  g_next_step = 0;
  g_seen.clear();
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, AnswerDialogs);
  const UINT_PTR guard = SetTimer(nullptr, 0, 20000, CancelStuckDialogs);
  work();
  KillTimer(nullptr, timer);
  KillTimer(nullptr, guard);
  g_steps.clear();
}
// The captions of the dialogs the last WithDialogs answered, in order.
inline const std::vector<std::string>& DialogsSeen() { return dialog_answers::g_seen; }

inline void Press(HWND dialog, int id) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
inline DialogStep PressIn(const std::string& caption, int id) {
  return {caption, 0, [id](HWND d) { Press(d, id); }};
}
inline std::string ControlText(HWND dialog, int id) {
  char text[256] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// The file name field of the Open and Save dialogs (explorer style), and
// their type list.
constexpr int kFileTypes = 0x470, kFileNameCombo = 0x47c, kFileNameEdit = 0x480;
// Types the name into the file dialog, picks the type list's item and accepts.
inline DialogStep ChooseFile(const std::string& caption, const std::string& name, int type_index = -1) {
  return {caption, 0, [name, type_index](HWND d) {
            if (type_index >= 0) {
              SendDlgItemMessageA(d, kFileTypes, CB_SETCURSEL, static_cast<WPARAM>(type_index), 0);
              // The dialog takes the type when the choice is made (CBN_SELENDOK).
              SendMessageA(d, WM_COMMAND, MAKEWPARAM(kFileTypes, CBN_SELENDOK),
                           reinterpret_cast<LPARAM>(GetDlgItem(d, kFileTypes)));
            }
            const int field = GetDlgItem(d, kFileNameCombo) ? kFileNameCombo : kFileNameEdit;
            SetDlgItemTextA(d, field, name.c_str());
            Press(d, IDOK);
          }};
}

// The "New Series Date" dialog set to annual from the year, then OK.
inline void AnswerAnnualStart(HWND date, const char* year) {
  SendMessageA(GetDlgItem(date, 1008), BM_CLICK, 0, 0);
  SetDlgItemTextA(date, 1013, year);
  Press(date, IDOK);
}
