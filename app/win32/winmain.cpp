// The windowed program's entry.
#include <cstdio>
#include <new>

#include "app/win32/molvappl.h"
#include "core/base/workers.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int show_command) {
  // Bulk work stays on this thread: a thread started outside Wine's own calls
  // would have no Windows thread block.
  SetWorkerThreads(1);
  // Memory that runs out while the program starts (the message catalogue,
  // its tables): say so and fail rather than abort.
  try {
    return RunWindowedProgram(instance, command_line, show_command);
  } catch (const std::bad_alloc&) {
    std::fputs("molvw32: not enough memory\n", stderr);
    return 1;
  }
}
