// A list box of a dialog (LBS_EXTENDEDSEL): its items and its selection.
#pragma once
#include <string>
#include <vector>

#include "framework/win32/dialog.h"
#include "wizards/win32/wizarddialog.h"

class ListControl {
 public:
  ListControl(EDialog* dialog, int index) : dialog_(dialog), index_(index) {}
  HWND Window() const { return dialog_->ControlWindow(index_); }
  void Fill(const std::vector<std::string>& items, const std::vector<int>& selected = {}) {
    SendMessageA(Window(), LB_RESETCONTENT, 0, 0);
    for (const std::string& s : items) SendMessageA(Window(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    for (int i : selected) SendMessageA(Window(), LB_SETSEL, TRUE, i);
  }
  std::vector<int> Selected() const {
    const LRESULT n = SendMessageA(Window(), LB_GETSELCOUNT, 0, 0);
    std::vector<int> items(n > 0 ? static_cast<size_t>(n) : 0);
    if (n > 0) SendMessageA(Window(), LB_GETSELITEMS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(items.data()));
    return items;
  }
  // An empty selection: the alert and the focus on the list.
  bool Require(const char* message) {
    if (!Selected().empty()) return true;
    WizardAlert(message);
    SetFocus(Window());
    return false;
  }

 private:
  EDialog* dialog_;
  int index_;
};

