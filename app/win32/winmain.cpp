// The windowed program's entry.
#include "app/win32/molvappl.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int show_command) {
  return RunWindowedProgram(instance, command_line, show_command);
}
