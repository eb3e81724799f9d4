// What several gui test files share.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/win32/dialog.h"
#include "tests/framework/model/value_dialog.h"

// The tests' template dialog in the system font.
inline std::vector<uint8_t> ValueDialogTemplate() { return ValueDialogBuilder(SystemFontMetrics()).BuildTemplate("Value"); }

// The folder the test program started in (a program run from the frame
// makes its own folder the current one).
inline const std::string kGuiHomeFolder = [] {
  char cwd[4096];
  return std::string(getcwd(cwd, sizeof cwd) ? cwd : ".");
}();

inline std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
