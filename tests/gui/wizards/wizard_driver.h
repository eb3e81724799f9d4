// Driving a wizard dialog from the test thread: opened by its menu command,
// controls addressed by index (id 1000 + index), alerts answered.
#pragma once
#include <string>

#include "app/win32/interactive.h"
#include "tests/gui/gtest_winelib.h"
#include "wizards/model/insertion.h"

#include "tests/gui/interactive/driver.h"

namespace idrive {
constexpr int kPasteAndExecute = 10401;

// The alert's text, then its OK; empty when none came.
inline std::string AnswerAlert() {
  HWND box = WaitDialog("Alert");
  if (!box) return "";
  const std::string text = BoxText(box);
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
  WaitFor([&] { return !IsWindow(box); });
  return text;
}

// A wizard opened by its menu command.
inline HWND OpenWizard(int id, const std::string& caption) {
  PostMessageA(Frame(), WM_COMMAND, static_cast<WPARAM>(id), 0);
  return WaitDialog(caption);
}

inline void SetText(HWND dialog, int index, const std::string& text) {
  SendMessageA(GetDlgItem(dialog, 1000 + index), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

inline std::string GetText(HWND dialog, int index) { return Caption(GetDlgItem(dialog, 1000 + index)); }

// A choice picked as the user picks it: the selection and its notification.
inline void Choose(HWND dialog, int index, int item) {
  HWND combo = GetDlgItem(dialog, 1000 + index);
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1000 + index, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

inline void ChooseName(HWND dialog, int index, const std::string& name) {
  HWND combo = GetDlgItem(dialog, 1000 + index);
  const LRESULT item = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(name.c_str()));
  Choose(dialog, index, static_cast<int>(item));
}

inline bool Shown(HWND dialog, int index) { return IsWindowVisible(GetDlgItem(dialog, 1000 + index)) != 0; }

inline void Press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

inline bool Closed(HWND dialog) { return WaitFor([&] { return !IsWindow(dialog); }); }

// A spinner's arrow (step 1 up, -1 down), as the up-down control reports it.
inline void Spin(HWND dialog, int index, int step) {
  struct {
    NMHDR header;
    int position;
    int delta;
  } n{{GetDlgItem(dialog, 1000 + index), static_cast<UINT_PTR>(1000 + index), 0U - 722U}, 0, -step};
  SendMessageA(dialog, WM_NOTIFY, static_cast<WPARAM>(1000 + index), reinterpret_cast<LPARAM>(&n));
}


inline void SetPasteAndExecute(bool on) {
  if (PasteAndExecute() != on) SendMessageA(Frame(), WM_COMMAND, kPasteAndExecute, 0);
  ASSERT_EQ(PasteAndExecute(), on);
  EXPECT_EQ((MenuState(kPasteAndExecute) & MF_CHECKED) != 0, on);
}

// The test program: the windowed program runs its own start-up on the main
// thread, the tests run on a second one and close the frame when done.
inline DWORD g_wizard_tests_failed = 0;
inline DWORD WINAPI RunWizardTestThread(void*) {
  WaitFor([] { return EApplication::Get() && Frame() && IO().input && Idle(); });
  g_wizard_tests_failed = RUN_ALL_TESTS();
  if (MOLVTextDocument* doc = Input()) doc->SetModified(false);
  PostMessageA(Frame(), WM_CLOSE, 0, 0);
  return 0;
}
inline int RunWizardTests(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  g_program_thread = GetCurrentThreadId();
  HANDLE driver = CreateThread(nullptr, 0, RunWizardTestThread, nullptr, 0, nullptr);
  RunWindowedProgram(GetModuleHandleA(nullptr), "", SW_SHOWNORMAL);
  WaitForSingleObject(driver, INFINITE);
  return static_cast<int>(g_wizard_tests_failed);
}
}  // namespace idrive

namespace wizdrive {
using namespace idrive;
}  // namespace wizdrive
