// The Win32 form of the dialogs programs build with DBOX: the definition's
// controls laid out by the dialog template builder and run by EDialog, with
// the portable model (app/model/userdialog.h) doing the work.
#pragma once
#include <vector>

#include "framework/win32/dialog.h"

class UserDialog;

class UserDBoxClass : public EDialog {
 public:
  UserDBoxClass(UserDialog& dialog, const std::vector<uint8_t>& template_bytes);
  ~UserDBoxClass() override;
  // The template of the definition's controls, OK and Cancel in a row at the bottom.
  static std::vector<uint8_t> BuildTemplate(UserDialog& dialog);

  void OnInit() override;
  bool OnCommand(int index, UINT message, int code) override;
  bool Validate() override;
  void OnAccept() override;

 private:
  class View;
  UserDialog& dialog_;
  View* view_;
};

// Runs the defined dialog modally: 1 OK, 0 Cancel.
int RunUserDialogWindow(UserDialog& dialog);
// Makes DBOX(ACT=RUN) open its dialog as a window.
void InstallUserDialogWindows();
