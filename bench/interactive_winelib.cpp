// Times line execution in the interactive program, run by hand under the gui
// session (bench/time_programs.py --windowed runs it):
//   molv_interactive_bench.exe PROGRAM [BUFFEROUT]
// The program's own start-up runs on the main thread; a second thread puts
// the program file's text into the input window, marks it all and presses
// Enter, as a user runs a block. Printed: "SECONDS x" from Enter to the
// program waiting again (start-up excluded) and "LINES n", the output
// window's lines then.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/win32/molvappl.h"
#include "app/win32/textwindow.h"
#include "tests/gui/interactive/driving.h"

namespace {
std::string g_text;
int g_buffer_out = 1;
int g_status = 1;

MOLVAppl* App() { return static_cast<MOLVAppl*>(EApplication::Get()); }

DWORD WINAPI Drive(void*) {
  if (!WaitFor([] { return App() && App()->Frame() && IO().input && Idle(); })) {
    std::fprintf(stderr, "the program did not start\n");
    ExitProcess(1);
  }
  App()->Prefs().buffer_out = static_cast<int16_t>(g_buffer_out);
  auto* in = static_cast<MOLVTextDocument*>(IO().input);
  in->InsertTextEdit("Typing", g_text);
  const int32_t last = in->Editor().LineCount() - 1;
  in->SelectRange(textpos::Make(0, 0), textpos::Make(last, static_cast<int32_t>(in->Editor().LineText(last).size())));
  const auto start = std::chrono::steady_clock::now();
  SendMessageA(in->Window(), WM_CHAR, '\r', 0);
  // A slow run gets half an hour (Idle waits a minute at a time).
  bool done = false;
  for (int minute = 0; minute < 30 && !done; ++minute) done = Idle();
  if (done) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto* out = static_cast<MOLVTextDocument*>(IO().output);
    std::printf("SECONDS %.6f\nLINES %d\n", seconds, out ? static_cast<int>(out->Editor().LineCount()) : 0);
    g_status = 0;
  } else {
    // The frame would not close under a running instruction.
    std::fprintf(stderr, "the block did not finish in time\n");
    ExitProcess(1);
  }
  std::fflush(stdout);
  for (HWND w = GetWindow(App()->MdiClient(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (auto* doc = dynamic_cast<MOLVTextDocument*>(App()->FindByWindow(w))) doc->SetModified(false);
  PostMessageA(App()->Frame(), WM_CLOSE, 0, 0);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: molv_interactive_bench.exe PROGRAM [BUFFEROUT]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::stringstream s;
  s << in.rdbuf();
  g_text = s.str();
  while (!g_text.empty() && (g_text.back() == '\n' || g_text.back() == '\r')) g_text.pop_back();
  if (argc > 2) g_buffer_out = std::atoi(argv[2]);
  HANDLE driver = CreateThread(nullptr, 0, Drive, nullptr, 0, nullptr);
  RunWindowedProgram(GetModuleHandleA(nullptr), "", SW_SHOWNORMAL);
  WaitForSingleObject(driver, INFINITE);
  return g_status;
}
