/*
 * Both conversions copy Wine's answer into a std::string and give its buffer back to the process
 * heap; ModuleDirectory builds on the first of them.
 */
#include <string>
#include <vector>

#include "framework/win32/winpaths.h"
#include "framework/win32/winapi.h"

std::string UnixPathOf(const std::string& dos_path) {
  const int n = MultiByteToWideChar(CP_ACP, 0, dos_path.c_str(), -1, nullptr, 0);
  if (n <= 0) return dos_path;
  std::vector<WCHAR> wide(static_cast<size_t>(n));
  MultiByteToWideChar(CP_ACP, 0, dos_path.c_str(), -1, wide.data(), n);
  char* unix_name = wine_get_unix_file_name(wide.data());
  if (!unix_name) return dos_path;
  std::string out = unix_name;
  HeapFree(GetProcessHeap(), 0, unix_name);
  return out;
}

std::string DosPathOf(const std::string& unix_path) {
  WCHAR* dos = wine_get_dos_file_name(unix_path.c_str());
  if (!dos) return unix_path;
  const int n = WideCharToMultiByte(CP_ACP, 0, dos, -1, nullptr, 0, nullptr, nullptr);
  // n counts the terminator: a five-character path gives n = 6, and the last resize drops one. A
  // failed conversion starts at length 1 and so ends empty.
  std::string out(n > 0 ? static_cast<size_t>(n) : 1, '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, dos, -1, out.data(), n, nullptr, nullptr);
  HeapFree(GetProcessHeap(), 0, dos);
  out.resize(out.size() - 1);
  return out;
}

std::string ModuleDirectory() {
  char buffer[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  // A result that fills the buffer means the path was cut, so it is treated like a failure.
  if (n == 0 || n >= sizeof buffer) return "";
  std::string path = UnixPathOf(buffer);
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}
