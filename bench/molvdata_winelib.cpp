// Opening a data file of 10,000 series in the data-file editor's window
// against DEDIT and CATALOG on it in the headless interpreter; target: at
// most 1.2. The same for a file of 100 series, shown for reference (a small
// file must not open slower). Both run in this process: the window through the program's own
// window maker (its list filled and laid out), the interpreter through a
// batch run of a two-line program. Runs under the gui session
// (tests/gui/session.sh run DIR bin/molv_molvdata_bench.exe). Prints the
// two times and their ratio, median of 5.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "dataeditor/formats/microtsp.h"
#include "dataeditor/win32/dataappl.h"
#include "dataio/editing/dedit.h"
#include "dataio/native/datafile.h"
#include "dataio/native/nativeio.h"
#include "framework/win32/document.h"

namespace {
constexpr int kSeries = 10000, kFewSeries = 100, kValues = 200;

void MakeFile(const std::string& path, int series) {
  std::vector<ImportedSeries> list(static_cast<size_t>(series));
  for (int i = 0; i < series; ++i) {
    ImportedSeries& s = list[static_cast<size_t>(i)];
    s.name = "S" + std::to_string(i);
    s.calendar.kind = kFreqPerYear;
    s.calendar.param = 4;
    s.calendar.start_year = 1950;
    s.calendar.start_period = 1;
    for (int v = 0; v < kValues; ++v) s.values.push_back(i + v * 0.25);
    s.comments = {"Series number " + std::to_string(i)};
  }
  std::FILE* f = std::fopen(path.c_str(), "w+b");
  InstallImportedSeriesSource(&list);
  DataFileHandle handle;
  handle.stream = f;
  WriteSeriesBySeries(series, NativeSeriesWriter(), &handle);
  std::fclose(f);
}

// "List Which Series" comes up as the window opens: accepted at once.
HHOOK g_hook = nullptr;
LRESULT CALLBACK AcceptWhenActivated(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE) {
    auto* w = reinterpret_cast<HWND>(wparam);
    char cls[16] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (std::string(cls) == "#32770") PostMessageA(w, WM_COMMAND, IDOK, 0);
  }
  return CallNextHookEx(g_hook, code, wparam, lparam);
}

template <typename F>
double Median(F run) {
  std::vector<double> t;
  for (int round = 0; round < 5; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(t.begin(), t.end());
  return t[2];
}
}  // namespace

int main() {
  MOLVDataAppl app(GetModuleHandleA(nullptr), SW_SHOWNORMAL);
  StartSession(nullptr, "", false);
  app.StartUp();
  const std::string dir = "/tmp/molvdata-bench";
  std::system(("mkdir -p " + dir).c_str());
  // Medians of the headless program and of the window on each file.
  struct Times {
    double headless, window;
  };
  auto measure = [&](const std::string& name, int series) {
    const std::string file = dir + "/" + name + ".mol", program = dir + "/" + name + ".prg";
    MakeFile(file, series);
    std::ofstream(program) << "DEDIT " << file << "\nCATALOG(FULL)\n";
    Times t{};
    t.headless = Median([&] { RunProgramFile(program); });
    // The runs leave DEDIT on the file, which a window would then open
    // read-only (behind a message box); a program run alone ends with it
    // closed.
    if (DeditFileOpen()) DeditClose();
    g_hook = SetWindowsHookExA(WH_CBT, AcceptWhenActivated, nullptr, GetCurrentThreadId());
    t.window = Median([&] {
      EditorFileWindow* w = MakeFileWindow(FileWindowHow::kPath, file);
      if (!w) {
        std::fprintf(stderr, "the window did not open\n");
        std::exit(1);
      }
      w->Document()->Activate();
      UpdateWindow(w->Document()->Window());
      w->Document()->CloseWindow();
    });
    UnhookWindowsHookEx(g_hook);
    return t;
  };
  const Times big = measure("big", kSeries);
  const Times few = measure("few", kFewSeries);
  std::printf("DEDIT and CATALOG  %.4f s\nwindow opened      %.4f s\nratio              %.2f (target at most 1.2)\n",
              big.headless, big.window, big.window / big.headless);
  std::printf("100 series: DEDIT and CATALOG %.4f s, window opened %.4f s\n", few.headless, few.window);
  return 0;
}
