// The data-file editor program's entry.
#include "core/base/workers.h"
#include "dataeditor/win32/dataappl.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int show_command) {
  // Bulk work stays on this thread: a thread started outside Wine's own calls
  // would have no Windows thread block.
  SetWorkerThreads(1);
  return RunDataEditorProgram(instance, command_line, show_command);
}
