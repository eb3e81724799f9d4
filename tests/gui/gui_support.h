// What several gui test files share.
#pragma once
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/win32/dialog.h"
#include "tests/framework/model/value_dialog.h"

// The tests' template dialog in the system font.
inline std::vector<uint8_t> ValueDialogTemplate() { return ValueDialogBuilder(SystemFontMetrics()).BuildTemplate("Value"); }

inline std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
