// Dialogs from resources or in-memory templates, run modal or modeless, with
// controls addressed by 1-based index: 1 OK (id 1), 2 Cancel (id 2), index i
// of 3 or more has id 1000 + i.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/model/dlgtemplate.h"
#include "framework/win32/winapi.h"

class EDialog {
 public:
  EDialog(const char* resource_name, int control_count);
  // From template bytes (DialogTemplateBuilder::BuildTemplate).
  EDialog(const std::vector<uint8_t>& template_bytes, int control_count);
  virtual ~EDialog();
  EDialog(const EDialog&) = delete;
  EDialog& operator=(const EDialog&) = delete;

  bool RunModal();
  void OpenModeless();
  void Close();
  void Cancel();
  void AcceptAndClose();

  HWND Window() const { return window_; }
  HWND ControlWindow(int index) const;
  void ShowControl(int index, bool show);
  void EnableControl(int index, bool enable);
  void SetControlText(int index, const std::string& text);
  // Reads at most length characters (always terminated).
  std::string GetControlText(int index, size_t length = 255) const;
  void SetFocusControl(int index);
  void SetCaption(const std::string& caption) { caption_ = caption; }

  virtual int CancelId() { return IDCANCEL; }
  virtual int OkId() { return IDOK; }
  virtual int IdFromIndex(int index) { return index <= 2 ? index : 1000 + index; }
  virtual int IndexFromId(int id) { return id > 1000 ? id - 1000 : id; }
  virtual void OnInit() {}
  virtual bool OnCommand(int index, UINT message, int code) { return true; }
  virtual void OnUserMessage(WPARAM wparam, LPARAM lparam) {}
  virtual void OnAccept() {}
  virtual bool Validate() { return true; }
  virtual void OnModelessClosed() {}

 protected:
  INT_PTR Procedure(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

 private:
  friend INT_PTR CALLBACK EDialogProc(HWND, UINT, WPARAM, LPARAM);
  const char* resource_name_ = nullptr;
  std::vector<uint8_t> template_bytes_;
  int control_count_;
  HWND window_ = nullptr;
  HWND remembered_owner_;
  std::vector<HWND> controls_;
  bool modal_ = false;
  bool accepted_ = false;
  int focus_control_ = 0;
  std::string caption_;
};

// The dialog's result when OK passes Validate; field errors go to the alert
// hook, select the field's text and keep the dialog open.
// 0 a number, 1 empty (and not required), -1 refused.
int DialogGetRealField(EDialog* dialog, int index, double* out, double min, double max, bool required);
int DialogGetNameField(EDialog* dialog, int index, std::string* out, bool required);

// Text widths in the system font, for DialogTemplateBuilder.
DialogFontMetrics SystemFontMetrics();
