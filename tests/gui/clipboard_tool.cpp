// The clipboard seen from another program of the gui session, as a second
// Wine process (or an X11 program through Wine) sees it:
//   molv_clipboard_tool.exe get FILE    writes the CF_TEXT bytes to FILE
//   molv_clipboard_tool.exe put FILE    puts FILE's bytes on the clipboard
// Exit status 0 when done, 1 when the clipboard or the file failed.
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/win32/winapi.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int) {
  const std::string line = command_line ? command_line : "";
  const size_t space = line.find(' ');
  if (space == std::string::npos) return 1;
  const std::string verb = line.substr(0, space), file = line.substr(space + 1);
  for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt) Sleep(100);
  int status = 1;
  if (verb == "get") {
    HANDLE block = GetClipboardData(CF_TEXT);
    const char* text = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    std::FILE* out = text ? std::fopen(file.c_str(), "wb") : nullptr;
    if (out) {
      std::fwrite(text, 1, std::strlen(text), out);
      status = std::fclose(out) == 0 ? 0 : 1;
    }
    if (text) GlobalUnlock(block);
  } else if (verb == "put") {
    std::string bytes;
    if (std::FILE* in = std::fopen(file.c_str(), "rb")) {
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, n);
      std::fclose(in);
      HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
      if (char* p = block ? static_cast<char*>(GlobalLock(block)) : nullptr) {
        std::memcpy(p, bytes.c_str(), bytes.size() + 1);
        GlobalUnlock(block);
        EmptyClipboard();
        status = SetClipboardData(CF_TEXT, block) ? 0 : 1;
      }
    }
  }
  CloseClipboard();
  return status;
}
