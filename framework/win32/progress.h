// The modeless progress box: title line, message line, bar and percentage.
// Its Cancel button (or close box) interrupts the running computation with
// error 1506, raised by the message pump after its dispatch.
#pragma once
#include <cstdint>

#include "framework/win32/dialog.h"

class ProgressDialog : public EDialog {
 public:
  ProgressDialog() : EDialog("ProgressBox", 6) {}
  int CancelId() override { return 1; }
  int OkId() override { return -9999; }
  int IdFromIndex(int index) override { return index == 1 ? 1 : index + 1000; }
  int IndexFromId(int id) override { return id == 1 ? 1 : id - 1000; }
  void OnInit() override;
  void OnModelessClosed() override;
  void SetPosition(int32_t position);
  void ShowBar(bool show);

 private:
  int32_t last_ = 0;
};

void OpenProgressBox(const char* title);
void CloseProgressBox();
void SetProgressMessage(const char* text);
void ShowProgressBar();
void HideProgressBar();
void SetProgressPosition(int32_t position);
// Fills the progress slots of the hook table.
void InstallProgressBoxHooks();
