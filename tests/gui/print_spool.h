// The session's test printer: its port LPT1: spools to a file of the test,
// which Ghostscript reads back.
#pragma once
#include <string>

#include "tests/gui/gtest_winelib.h"
#include "tests/gui/test_files.h"

// Points the printer's port at a new file of the test.
inline std::string SpoolTo(const std::string& dir) {
  const std::string path = dir + "/printed.ps";
  unlink(path.c_str());
  HKEY key = nullptr;
  RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Printing\\Spooler", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                  nullptr);
  RegSetValueExA(key, "LPT1:", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                 static_cast<DWORD>(path.size() + 1));
  RegCloseKey(key);
  return path;
}

// The pages of a PostScript file that hold something, by Ghostscript's bbox device.
inline int BoundingBoxPages(const std::string& ps) {
  const std::string out = Command("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox '" + ps + "' 2>&1");
  int pages = 0;
  for (size_t at = out.find("%%BoundingBox"); at != std::string::npos; at = out.find("%%BoundingBox", at + 1)) ++pages;
  return pages;
}
