// What several gui test files share.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/win32/dialog.h"
#include "framework/win32/winpaths.h"
#include "tests/framework/model/value_dialog.h"

// The tests' template dialog in the system font.
inline std::vector<uint8_t> ValueDialogTemplate() { return ValueDialogBuilder(SystemFontMetrics()).BuildTemplate("Value"); }

// A folder of the run for one test's files: gui-runs/NAME beside the test
// program's folder (batch runs change the current folder).
inline std::string GuiRunFolder(const std::string& name) {
  std::string bin = ModuleDirectory();  // ends with "bin/"
  bin.pop_back();
  const std::string base = bin.substr(0, bin.rfind('/') + 1) + "gui-runs";
  mkdir(base.c_str(), 0755);
  const std::string dir = base + "/" + name;
  mkdir(dir.c_str(), 0755);
  return dir;
}
