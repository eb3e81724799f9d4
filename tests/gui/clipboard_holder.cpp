// Holds the clipboard open for a gui test, as another program may: opens it,
// sets the event "molv_clip_held", and closes it when the test sets the
// event "molv_clip_release" (or after a minute).
#include "framework/win32/winapi.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, "molv_clip_release");
  if (!release || !OpenClipboard(nullptr)) return 1;
  HANDLE held = CreateEventA(nullptr, TRUE, TRUE, "molv_clip_held");
  WaitForSingleObject(release, 60000);
  CloseClipboard();
  CloseHandle(held);
  CloseHandle(release);
  return 0;
}
