#include "app/win32/userdbox.h"

#include <string>

#include "app/model/userdialog.h"
#include "app/windowinstr.h"
#include "core/base/errors.h"

using namespace udlg;

// The model's view of the window: control numbers are EDialog's indexes.
class UserDBoxClass::View : public UserDialogView {
 public:
  explicit View(EDialog& dialog) : d_(dialog) {}
  bool GetCheck(int index) override { return d_.GetCheck(index); }
  void SetCheck(int index, bool checked) override { d_.SetCheck(index, checked); }
  // More than a field takes, so that the model sees an over-long text.
  std::string GetText(int index) override { return d_.GetControlText(index, 4096); }
  void SetText(int index, const std::string& text) override { d_.SetControlText(index, text); }
  void AddItem(int index, const std::string& text) override {
    if (HWND c = d_.ControlWindow(index)) SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  int GetSelectedItem(int index) override { return d_.GetComboSelection(index); }
  void SetSelectedItem(int index, int item) override { d_.SetComboSelection(index, item); }
  // Lists are not shown in windows yet (CanShow refuses them).
  std::vector<int32_t> GetListSelection(int) override { return {}; }
  void SetListSelection(int, const std::vector<int32_t>&) override {}
  void EnableControl(int index, bool enabled) override { d_.EnableControl(index, enabled); }
  void SetFocus(int index) override {
    d_.SetFocusControl(index);
    d_.SetEditSelection(index, 0, 0x7FFF);
  }

 private:
  EDialog& d_;
};

UserDBoxClass::UserDBoxClass(UserDialog& dialog, const std::vector<uint8_t>& template_bytes)
    : EDialog(template_bytes, dialog.Count()), dialog_(dialog), view_(new View(*this)) {
  SetCaption(dialog.Caption());
}

UserDBoxClass::~UserDBoxClass() { delete view_; }

bool UserDBoxClass::CanShow(UserDialog& dialog) {
  for (int i = 3; i <= dialog.Count(); ++i) {
    const int kind = dialog.Control(i).kind;
    if (kind == kList || kind == kMatrix) return false;
  }
  return true;
}

std::vector<uint8_t> UserDBoxClass::BuildTemplate(UserDialog& dialog) {
  DialogTemplateBuilder builder(SystemFontMetrics());
  for (int i = 1; i <= dialog.Count(); ++i) {
    const UserControl& c = dialog.Control(i);
    if (c.sized)
      builder.AddSizedControl(c.kind, c.flags, c.width, c.height);
    else
      builder.AddControl(c.kind, c.flags, c.width, c.text);
  }
  builder.LayoutButtonRow();
  return builder.BuildTemplate(dialog.Caption());
}

void UserDBoxClass::OnInit() { dialog_.Start(*view_); }

bool UserDBoxClass::OnCommand(int index, UINT message, int code) {
  if (index < 3 || index > dialog_.Count()) return true;
  const int kind = dialog_.Control(index).kind;
  if (message == WM_NOTIFY) {
    if (kind == kSpin) dialog_.Command(*view_, index, code);
    return false;  // the up-down control keeps its own position
  }
  // Clicks and picks; typing in a field changes nothing until OK.
  const bool acts = ((kind == kCheckBox || kind == kRadio) && code == BN_CLICKED) ||
                    ((kind == kDropDown || kind == kCombo) && code == CBN_SELCHANGE);
  if (acts) dialog_.Command(*view_, index);
  return true;
}

bool UserDBoxClass::Validate() { return dialog_.Validate(*view_) == 0; }

void UserDBoxClass::OnAccept() { dialog_.Collect(*view_); }

int RunUserDialogWindow(UserDialog& dialog) {
  if (!UserDBoxClass::CanShow(dialog)) RaiseError(9001, "A list or matrix in a DBOX window");
  UserDBoxClass window(dialog, UserDBoxClass::BuildTemplate(dialog));
  return window.RunModal() ? 1 : 0;
}

void InstallUserDialogWindows() { WindowHooks().run_user_dialog = RunUserDialogWindow; }
