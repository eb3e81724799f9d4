// The windowed program's entry.
#include "app/win32/molvappl.h"
#include "core/base/workers.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int show_command) {
  // Bulk work stays on this thread: a thread started outside Wine's own calls
  // would have no Windows thread block.
  SetWorkerThreads(1);
  return RunWindowedProgram(instance, command_line, show_command);
}
