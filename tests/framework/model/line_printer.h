// An 80-column character printer that keeps its lines (the base printer's
// character device), for tests of printed tables.
#pragma once
#include <string>
#include <vector>

#include "framework/model/printer.h"

class LinePrinter : public BasePrinter {
 public:
  bool Open(int) override { return printer_open_ = true; }
  bool StartDocument(const char*, int o) override {
    orientation = o;
    return true;
  }
  void PrintLine(const char* text, size_t length) override { current.append(text, length); }
  bool EndDeviceLine() override {
    lines.push_back(current);
    current.clear();
    return true;
  }
  std::vector<std::string> lines;
  std::string current;
  int orientation = 0;
};
