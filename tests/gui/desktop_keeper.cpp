// Keeps the Wine desktop of a gui session open between programs. Wine closes
// the desktop (and its explorer.exe) a second after its last program ends, and
// the next program then waits about a second for a new one: with this program
// attached to it, every run of the session finds the desktop there.
// Writes its argument (a file name) once attached, then waits for messages
// until the session ends it (wineserver -k).
#include <cstdio>

#include "framework/win32/winapi.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int) {
  // A thread joins the desktop with its first window call.
  GetDesktopWindow();
  if (command_line && *command_line) {
    if (std::FILE* ready = std::fopen(command_line, "w")) {
      std::fputs("ready\n", ready);
      std::fclose(ready);
    }
  }
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}
