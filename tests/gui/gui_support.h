// What several gui test files share.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/win32/molvappl.h"
#include "framework/win32/application.h"
#include "framework/win32/dialog.h"
#include "framework/win32/winpaths.h"
#include "tests/framework/model/value_dialog.h"

// The tests' template dialog in the system font.
inline std::vector<uint8_t> ValueDialogTemplate() { return ValueDialogBuilder(SystemFontMetrics()).BuildTemplate("Value"); }

inline std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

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

// A drop of files (DOS paths) as WM_DROPFILES carries it.
inline HGLOBAL MakeDrop(const std::vector<std::string>& dos_paths) {
  std::string list;
  for (const std::string& p : dos_paths) list += p + '\0';
  list += '\0';
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size());
  auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = FALSE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size());
  GlobalUnlock(block);
  return block;
}

// Runs a program file in the windowed program as a batch run (which makes
// the program's folder the current one) and goes back to the current folder.
inline bool RunProgramInFrame(const std::string& program) {
  char home[PATH_MAX];
  if (!getcwd(home, sizeof home)) return false;
  const bool ran = static_cast<MOLVAppl*>(EApplication::Get())->RunProgramFileBatch(program);
  return chdir(home) == 0 && ran;
}
