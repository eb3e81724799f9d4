// The series edit window on a quarterly series of 10^6 entries, run by hand
// under the gui session:
//   sh tests/gui/session.sh run DIR DIR/bin/molv_serieswindow_bench.exe
// The program runs its own start-up on the main thread; a second thread types
// lines into the input window and works the window as a user does. Same run,
// rounds interleaved, median of 5:
//   - EDIT(MOD) until the window shows (painted) against DATA(FORMAT=MOL)
//     reading the series headless; target at most 1.5;
//   - Page Down and Page Up, each painted, on that series against a series of
//     40 entries, in a window of a few rows; target at most 1.2;
//   - an edit saved by Done and then SAV against STORE and SAV of the same
//     values; target at most 1.3.
// MOLV_BENCH_PAGES=n times n rounds of pages alone (for a profiler);
// MOLV_BENCH_DONE=1 times Done alone on the long series against the short.
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/win32/interactive.h"
#include "app/win32/molvappl.h"
#include "app/win32/serieswindow.h"
#include "app/win32/textwindow.h"
#include "core/base/hooks.h"
#include "framework/win32/state.h"

namespace {
constexpr int kRounds = 5, kPages = 40;
std::vector<std::string> g_alerts;

HWND Frame() { return EApplication::Get()->Frame(); }
MOLVTextDocument* Input() { return static_cast<MOLVTextDocument*>(IO().input); }

// Spins (the clock must not wait on a sleep's granularity); 10 minutes at most.
bool WaitFor(const std::function<bool()>& condition) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  while (std::chrono::steady_clock::now() < until) {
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

// Types the line and presses Enter; without waiting, the Enter is sent and
// not waited for, so a line that pauses the run (EDIT(MOD)) does not hold
// this thread.
void Type(const std::string& line, bool wait) {
  // Where a run stuck stands.
  std::fprintf(stderr, "%s\n", line.c_str());
  for (unsigned char c : line) SendMessageA(Input()->Window(), WM_CHAR, c, 0);
  if (wait)
    SendMessageA(Input()->Window(), WM_CHAR, '\r', 0);
  else
    SendNotifyMessageA(Input()->Window(), WM_CHAR, '\r', 0);
}

void Enter(const std::string& line) {
  Type(line, true);
  Idle();
}

// The program thread's processor time: the window's own work, whatever the
// load of the machine (painting in the X server is not in it).
clockid_t g_program_clock;
double ProgramSeconds() {
  timespec t{};
  clock_gettime(g_program_clock, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Wall and program-thread seconds of the spans of one measure, a span a round.
struct Measure {
  std::vector<double> wall, cpu;
  std::chrono::steady_clock::time_point t0;
  double c0 = 0;
  void Start() {
    t0 = std::chrono::steady_clock::now();
    c0 = ProgramSeconds();
  }
  void Stop() {
    wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    cpu.push_back(ProgramSeconds() - c0);
  }
};

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void Report(const char* what, const Measure& a, const Measure& b, const char* against, double target) {
  const double aw = Median(a.wall), bw = Median(b.wall), ac = Median(a.cpu), bc = Median(b.cpu);
  std::printf("%s %.4f s, %s %.4f s: ratio %.2f", what, aw, against, bw, aw / bw);
  if (target > 0) std::printf(" (target %.1f)", target);
  std::printf("; program thread %.4f s against %.4f s: %.2f\n", ac, bc, ac / bc);
}

// The window open on the working list, shown and painted.
DeditEditDocument* Shown() {
  DeditEditDocument* doc = nullptr;
  WaitFor([&] {
    const std::vector<DeditEditDocument*>& open = OpenDeditWindows();
    if (open.empty()) return false;
    doc = open.front();
    return doc->Window() && IsWindowVisible(doc->Window()) && doc->EditBox();
  });
  RedrawWindow(doc->Window(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  return doc;
}

void Close(DeditEditDocument* doc) {
  PostMessageA(doc->Window(), WM_CLOSE, 0, 0);
  WaitFor([] { return OpenDeditWindows().empty(); });
  Idle();
}

// EDIT(MOD) of the series of the file until its window shows.
DeditEditDocument* OpenWindow(const std::string& file, const std::string& series, Measure* m) {
  Enter("DEDIT " + file);
  if (m) m->Start();
  Type("EDIT(MOD) " + series, false);
  DeditEditDocument* doc = Shown();
  if (m) m->Stop();
  return doc;
}

void Key(HWND box, int key) { SendMessageA(box, WM_KEYDOWN, static_cast<WPARAM>(key), 0); }

// Page Down and Page Up in turn, each painted before the next.
void Pages(DeditEditDocument* doc, Measure* m) {
  // A window of a few rows, so that a page of either series scrolls it (40
  // entries fill 10 rows): the measure compares like work.
  MoveWindow(doc->Window(), 0, 0, 700, 260, TRUE);
  RedrawWindow(doc->Window(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  const HWND box = doc->EditBox();
  m->Start();
  for (int i = 0; i < kPages; ++i) {
    Key(box, i % 2 ? VK_PRIOR : VK_NEXT);
    RedrawWindow(doc->Window(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  m->Stop();
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

DWORD WINAPI Run(void*) {
  WaitFor([] { return EApplication::Get() && Frame() && Input() && Idle(); });
  Hooks().show_alert = [](const char* text) { g_alerts.push_back(text ? text : ""); };
  Hooks().ask_yes_no_cancel = [](const char*, const char*) { return 0; };
  const std::string dir = "/tmp/molv_serieswindow_bench." + std::to_string(getpid());
  mkdir(dir.c_str(), 0755);
  const std::string long_file = Quoted(dir + "/long.mol"), short_file = Quoted(dir + "/short.mol");
  Enter("CALENDAR(Q) 1000 1");
  Enter("ALLOCATE 40");
  Enter("SET S = 0.25*T+1.5");
  Enter("DEDIT(NEW) " + short_file);
  Enter("STORE S");
  Enter("SAV");
  Enter("ALLOCATE 1000000");
  Enter("SET Q = 0.25*%MOD(T,1000)+1.5");
  Enter("DEDIT(NEW) " + long_file);
  Enter("STORE Q");
  Enter("SAV");
  Enter("QUI");

  Measure read, open, page_long, page_short, done, done_sav, store;
  // MOLV_BENCH_PAGES=n: only n rounds of pages on the long series, for a profiler.
  if (const char* pages = std::getenv("MOLV_BENCH_PAGES")) {
    DeditEditDocument* doc = OpenWindow(long_file, "Q", &open);
    for (int i = std::atoi(pages); i > 0; --i) Pages(doc, &page_long);
    Close(doc);
    Report("Page Down and Up on 10^6 entries", page_long, page_long, "itself", 0);
  }
  // MOLV_BENCH_DONE: Done alone, on the long series against the short one.
  if (std::getenv("MOLV_BENCH_DONE")) {
    Measure done_long, done_short;
    for (int round = 0; round < kRounds; ++round)
      for (Measure* m : {&done_long, &done_short}) {
        DeditEditDocument* doc = OpenWindow(m == &done_long ? long_file : short_file, m == &done_long ? "Q" : "S", nullptr);
        Key(doc->EditBox(), VK_HOME);
        for (unsigned char c : std::string("2.75")) SendMessageA(doc->EditBox(), WM_CHAR, c, 0);
        Key(doc->EditBox(), VK_RETURN);
        m->Start();
        PostMessageA(doc->DoneButton(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
        PostMessageA(doc->DoneButton(), WM_LBUTTONUP, 0, 0);
        WaitFor([] { return OpenDeditWindows().empty(); });
        Idle();
        m->Stop();
        Enter("QUI");
      }
    Report("Done on 10^6 entries", done_long, done_short, "on 40", 0);
  }
  const bool only = std::getenv("MOLV_BENCH_PAGES") || std::getenv("MOLV_BENCH_DONE");
  for (int round = 0; round < (only ? 0 : kRounds); ++round) {
    Enter("CLEAR Q");
    Enter("OPEN DATA " + long_file);
    read.Start();
    Enter("DATA(FORMAT=MOL) / Q");
    read.Stop();
    Enter("CLOSE DATA");

    DeditEditDocument* doc = OpenWindow(long_file, "Q", &open);
    Pages(doc, &page_long);
    // An edit, then Done and SAV.
    Key(doc->EditBox(), VK_HOME);
    for (unsigned char c : std::string("2.75")) SendMessageA(doc->EditBox(), WM_CHAR, c, 0);
    Key(doc->EditBox(), VK_RETURN);
    done_sav.Start();
    done.Start();
    PostMessageA(doc->DoneButton(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    PostMessageA(doc->DoneButton(), WM_LBUTTONUP, 0, 0);
    WaitFor([] { return OpenDeditWindows().empty(); });
    Idle();
    done.Stop();
    Enter("SAV");
    done_sav.Stop();
    Enter("QUI");

    // The same values stored headless.
    Enter("OPEN DATA " + long_file);
    Enter("DATA(FORMAT=MOL) / Q");
    Enter("CLOSE DATA");
    Enter("DEDIT " + long_file);
    store.Start();
    Enter("STORE Q");
    Enter("SAV");
    store.Stop();
    Enter("QUI");

    doc = OpenWindow(short_file, "S", nullptr);
    Pages(doc, &page_short);
    Close(doc);
    Enter("QUI");
  }
  if (!read.wall.empty()) {
  Report("EDIT(MOD) until shown", open, read, "DATA(FORMAT=MOL)", 1.5);
  Report("Page Down and Up on 10^6 entries", page_long, page_short, "on 40", 1.2);
  Report("Done and SAV", done_sav, store, "STORE and SAV", 1.3);
  Report("  of which Done", done, store, "STORE and SAV", 0);
  }
  for (const std::string& alert : g_alerts) std::printf("alert: %s\n", alert.c_str());
  std::fflush(stdout);
  Enter("CLEAR Q S");
  for (const char* name : {"long.mol", "short.mol"}) std::remove((dir + "/" + name).c_str());
  rmdir(dir.c_str());
  Input()->SetModified(false);
  if (auto* out = static_cast<MOLVTextDocument*>(IO().output)) out->SetModified(false);
  PostMessageA(Frame(), WM_CLOSE, 0, 0);
  return 0;
}
}  // namespace

int main() {
  pthread_getcpuclockid(pthread_self(), &g_program_clock);
  HANDLE driver = CreateThread(nullptr, 0, Run, nullptr, 0, nullptr);
  RunWindowedProgram(GetModuleHandleA(nullptr), "", SW_SHOWNORMAL);
  WaitForSingleObject(driver, INFINITE);
  return 0;
}
