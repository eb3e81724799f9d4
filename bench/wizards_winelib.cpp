// The wizards in the windowed program, run by hand under the gui session:
//   sh tests/gui/session.sh run DIR DIR/bin/molv_wizards_bench.exe
// The program runs its own start-up on the main thread; a second thread
// drives it as a user does and times:
//   - opening the Transformations wizard (menu command to a shown dialog,
//     then Cancel) with 10 and with 5,000 series; target: the second within
//     3x the first and under 0.5 s;
//   - a SET written by the Transformations wizard (5,000 series listed) and
//     run by Paste AND Execute, against the same line typed and run with
//     Enter, the two taken in turn (same run, load average printed); target:
//     at most 1.1;
//   - a LINREG written by the Regressions wizard and run by Paste AND
//     Execute, against its two lines typed, each with Enter, the two taken in
//     turn (same run, load average printed); target: at most 1.1.
// Each clock starts with the program's windows drawn: from the wizard's OK,
// or the first key typed, to the program waiting for the next line. Prints
// the medians of 7 and the ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/win32/interactive.h"
#include "app/win32/molvappl.h"
#include "app/win32/textwindow.h"
#include "framework/win32/state.h"
#include "wizards/model/workspace.h"
#include "wizards/win32/wizarddialog.h"

namespace {
constexpr int kRounds = 7, kTransformations = 10406;
DWORD g_program_thread = 0;

HWND Frame() { return EApplication::Get()->Frame(); }
MOLVTextDocument* Input() { return static_cast<MOLVTextDocument*>(IO().input); }

bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 600000; ++i) {
    if (condition()) return true;
    Sleep(0);
  }
  return false;
}

bool Idle() {
  return WaitFor([] {
    const IOWindow* in = IO().input;
    return !Framework().busy && !IO().line_pending && !IO().block_pending && in && in->run_state == runstate::kWaiting;
  });
}

void Enter(const std::string& line) {
  for (unsigned char c : line + "\r") SendMessageA(Input()->Window(), WM_CHAR, c, 0);
  Idle();
}

struct DialogSearch {
  const char* caption;
  HWND found;
};

BOOL CALLBACK MatchDialog(HWND w, LPARAM p) {
  auto* search = reinterpret_cast<DialogSearch*>(p);
  char cls[32] = "", caption[64] = "";
  GetClassNameA(w, cls, sizeof cls);
  GetWindowTextA(w, caption, sizeof caption);
  if (std::string(cls) == "#32770" && IsWindowVisible(w) && std::string(caption) == search->caption) {
    search->found = w;
    return FALSE;
  }
  return TRUE;
}

HWND DialogWindow(const char* caption) {
  DialogSearch search{caption, nullptr};
  EnumThreadWindows(g_program_thread, MatchDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WizardWindow() { return DialogWindow("Basic Transformations"); }

HWND OpenWizard() {
  PostMessageA(Frame(), WM_COMMAND, kTransformations, 0);
  HWND w = nullptr;
  WaitFor([&] { return (w = WizardWindow()) != nullptr; });
  return w;
}

void Post(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void Press(HWND dialog, int id) {
  Post(dialog, id);
  WaitFor([&] { return !IsWindow(dialog); });
}

double Median(const std::function<double()>& once) {
  std::vector<double> times;
  for (int i = 0; i < kRounds; ++i) times.push_back(once());
  std::sort(times.begin(), times.end());
  return times[kRounds / 2];
}

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Paints and sent messages the program has pending are done before a clock
// starts: a user does not press OK or type before the window is drawn.
void Settle(HWND w) {
  RedrawWindow(w, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  SendMessageA(w, WM_NULL, 0, 0);
}

double OpenTime() {
  return Median([] {
    const auto t0 = std::chrono::steady_clock::now();
    HWND w = OpenWizard();
    const double t = Seconds(t0);
    Press(w, IDCANCEL);
    return t;
  });
}

// Whether the workspace has the series, asked on the program's thread (the
// frame's procedure runs the question) while the program waits for a line.
constexpr UINT kAskSeries = WM_APP + 0x3A8;
WNDPROC g_frame_proc = nullptr;
LRESULT CALLBACK AskSeriesProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != kAskSeries) return CallWindowProcA(g_frame_proc, w, msg, wp, lp);
  std::string message;
  return WizardsMayOpen() && LookupSeriesByName(reinterpret_cast<const char*>(lp), &message) != nullptr;
}
bool HasSeries(const std::string& name) {
  g_frame_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(Frame(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AskSeriesProc)));
  const bool found = SendMessageA(Frame(), kAskSeries, 0, reinterpret_cast<LPARAM>(name.c_str())) != 0;
  SetWindowLongPtrA(Frame(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_frame_proc));
  return found;
}

void MakeSeries(int count) {
  // The interpreter opens files by their Unix path (a drive path is not
  // found, and the unit then prompts for the file); one file per run.
  const std::string path = "/tmp/molv_wizards_bench_" + std::to_string(GetCurrentProcessId()) + ".src";
  {
    std::ofstream out(path);
    // The open time depends on the number of series, not their length: a
    // long allocation for 5,000 series only tests the memory.
    out << "ALLOCATE 1000\n";
    for (int i = 0; i < count; ++i) out << "SET S" << i << " = T\n";
  }
  Enter("SOURCE \"" + path + "\"");
  // The program can look idle between two lines of the file: a wizard
  // posted then does not open. Its last series says the file is done.
  std::string last = "S";
  last += std::to_string(count - 1);
  WaitFor([&last] { return HasSeries(last); });
  std::remove(path.c_str());
}

// ---- An instruction by Paste AND Execute against typing it ----
constexpr int kRegressions = 10412;

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five;
  in >> one >> five;
  return one + " " + five;
}

// A filled wizard's OK to the end of its run. Only the run is compared: the
// clock starts at OK. A closed wizard is hidden at once and its window
// taken down when the program next waits: the clock stops with the run
// (the text is inserted and queued before the dialog hides), the wait for
// the window to go comes after.
double TimedOK(HWND w) {
  Settle(w);
  Settle(Frame());
  const auto t1 = std::chrono::steady_clock::now();
  Post(w, IDOK);
  WaitFor([&] { return !IsWindowVisible(w); });
  Idle();
  const double t = Seconds(t1);
  WaitFor([&] { return !IsWindow(w); });
  return t;
}

// The instruction typed and by its wizard in turn, so that a change of load
// or of the output window's length weighs on both alike (same run, load
// average printed); the medians.
void CompareInTurn(const char* what, double (*typed_once)(), double (*wizard_once)()) {
  const std::string load_before = LoadAverage();
  std::vector<double> typed, wizard;
  for (int i = 0; i < kRounds; ++i) {
    typed.push_back(typed_once());
    wizard.push_back(wizard_once());
  }
  std::sort(typed.begin(), typed.end());
  std::sort(wizard.begin(), wizard.end());
  const double t = typed[kRounds / 2], p = wizard[kRounds / 2];
  std::printf("%s by Paste AND Execute %.4f s, typed and Enter %.4f s, ratio %.2f (target 1.1); load %s -> %s\n", what,
              p, t, p / t, load_before.c_str(), LoadAverage().c_str());
  std::fflush(stdout);
}

double LinregTyped() {
  Settle(Frame());
  const auto t0 = std::chrono::steady_clock::now();
  Enter("LINREG BY");
  Enter("# Constant BX");
  return Seconds(t0);
}

double LinregByWizard() {
  PostMessageA(Frame(), WM_COMMAND, kRegressions, 0);
  HWND w = nullptr;
  WaitFor([&] { return (w = DialogWindow("Univariate Regressions")) != nullptr; });
  HWND combo = GetDlgItem(w, 1005);
  const LRESULT item = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("BY"));
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  SendMessageA(w, WM_COMMAND, MAKEWPARAM(1005, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  SendMessageA(GetDlgItem(w, 1019), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Constant BX"));
  return TimedOK(w);
}

void LinregPasteAndExecute() {
  Enter("ALLOCATE 1000");
  Enter("SEED 5");
  Enter("SET BX = %RAN(1.0)");
  Enter("SET BY = 1+2*BX+%RAN(1.0)");
  CompareInTurn("LINREG", LinregTyped, LinregByWizard);
}

double SetTyped() {
  Settle(Frame());
  const auto t0 = std::chrono::steady_clock::now();
  Enter("SET GX = (S1/S1{1}-1)");
  return Seconds(t0);
}

double SetByWizard() {
  HWND w = OpenWizard();
  SendMessageA(GetDlgItem(w, 1004), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("GX"));
  SendMessageA(GetDlgItem(w, 1016), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("(S1/S1{1}-1)"));
  return TimedOK(w);
}

DWORD WINAPI Run(void*) {
  WaitFor([] { return EApplication::Get() && Frame() && Input() && Idle(); });
  LinregPasteAndExecute();
  MakeSeries(10);
  const double open10 = OpenTime();
  MakeSeries(5000);
  const double open5000 = OpenTime();
  std::printf("open Transformations: 10 series %.4f s, 5000 series %.4f s, ratio %.2f (target 3, under 0.5 s)\n",
              open10, open5000, open5000 / open10);
  std::fflush(stdout);

  CompareInTurn("SET", SetTyped, SetByWizard);
  Input()->SetModified(false);
  PostMessageA(Frame(), WM_CLOSE, 0, 0);
  return 0;
}
}  // namespace

int main() {
  g_program_thread = GetCurrentThreadId();
  HANDLE driver = CreateThread(nullptr, 0, Run, nullptr, 0, nullptr);
  RunWindowedProgram(GetModuleHandleA(nullptr), "", SW_SHOWNORMAL);
  WaitForSingleObject(driver, INFINITE);
  return 0;
}
