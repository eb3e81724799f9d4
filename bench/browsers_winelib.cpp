// Opening "Function Lookup" (the index of 341 names built and sorted, the
// lists filled) against opening the About box; target: at most 2. Each
// dialog is closed as soon as it is activated, so both times are open and
// close. Runs under the gui session (tests/gui/session.sh run DIR
// bin/molv_browsers_bench.exe). Prints the two times and their ratio, best
// of 20.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/session.h"
#include "app/win32/browsers.h"
#include "app/win32/molvappl.h"

namespace {
HHOOK g_hook = nullptr;

LRESULT CALLBACK CloseWhenActivated(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE) {
    auto* w = reinterpret_cast<HWND>(wparam);
    char cls[16] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (std::string(cls) == "#32770") PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
  }
  return CallNextHookEx(g_hook, code, wparam, lparam);
}

template <typename F>
double Best(F open) {
  double best = 1e9;
  for (int round = 0; round < 20; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    open();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}
}  // namespace

int main() {
  MOLVAppl app(GetModuleHandleA(nullptr), SW_SHOWNORMAL);
  StartSession(nullptr, "", false);
  app.StartUp();
  g_hook = SetWindowsHookExA(WH_CBT, CloseWhenActivated, nullptr, GetCurrentThreadId());
  const double about = Best([&] { app.ShowAbout(); });
  const double lookup = Best([] { ShowFunctionLookup(); });
  UnhookWindowsHookEx(g_hook);
  std::printf("About box      %.4f s\nFunction Lookup %.4f s\nratio          %.2f (target at most 2)\n", about,
              lookup, lookup / about);
  return 0;
}
