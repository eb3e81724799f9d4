// The session's test printer: its port LPT1: spools to a file of the test,
// which Ghostscript reads back.
#pragma once
#include <sstream>
#include <string>
#include <vector>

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

// The text of each printed page, by Ghostscript's text extraction.
inline std::vector<std::vector<std::string>> PrintedPages(const std::string& ps, const std::string& dir) {
  Command("rm -f '" + dir + "'/page*.txt; gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile='" + dir +
          "/page%d.txt' '" + ps + "' 2>&1");
  std::vector<std::vector<std::string>> pages;
  for (int n = 1; Exists(dir + "/page" + std::to_string(n) + ".txt"); ++n) {
    std::istringstream in(ReadFile(dir + "/page" + std::to_string(n) + ".txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      // The driver draws blanks that the extraction reads as no-break spaces.
      for (size_t at; (at = line.find("\xC2\xA0")) != std::string::npos;) line.replace(at, 2, " ");
      const size_t first = line.find_first_not_of(" \t\r");
      if (first == std::string::npos) continue;
      lines.push_back(line.substr(first, line.find_last_not_of(" \t\r") + 1 - first));
    }
    pages.push_back(lines);
  }
  return pages;
}
