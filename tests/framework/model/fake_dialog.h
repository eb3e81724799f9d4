// Dialog controls as a table of texts, shown flags and checks, for the
// portable dialog logic; a refused field is noted with its message.
#pragma once
#include <map>
#include <string>

#include "framework/model/dialogcontrols.h"

class FakeDialog : public DialogControls {
 public:
  std::string ControlText(int index, size_t length) override { return text[index].substr(0, length); }
  void SetControlText(int index, const std::string& t) override { text[index] = t; }
  void ShowControl(int index, bool show) override { shown[index] = show; }
  void SetCheck(int index, bool on) override { checked[index] = on; }
  void ReportField(int index, const char* message) override {
    refused = index;
    alert = message ? message : "";
  }
  bool Shown(int index) const {
    const auto it = shown.find(index);
    return it == shown.end() || it->second;
  }
  bool Checked(int index) const {
    const auto it = checked.find(index);
    return it != checked.end() && it->second;
  }
  // The one checked button among first..last, 0 for none.
  int CheckedOf(int first, int last) const {
    int found = 0;
    for (int i = first; i <= last; ++i)
      if (Checked(i)) found = found ? -1 : i;
    return found;
  }

  std::map<int, std::string> text;
  std::map<int, bool> shown, checked;
  int refused = 0;
  std::string alert;
};
