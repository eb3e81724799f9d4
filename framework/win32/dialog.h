// Dialogs from resources or in-memory templates, run modal or modeless, with
// controls addressed by 1-based index: 1 OK (id 1), 2 Cancel (id 2), index i
// of 3 or more has id 1000 + i.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/model/dialogcontrols.h"
#include "framework/model/dlgtemplate.h"
#include "framework/win32/winapi.h"

class EFolders;
class DialogSelectList;
class EDialogTable;
class EDialogControlObject;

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
  // A shown control is enabled too, a hidden one disabled.
  void ShowControl(int index, bool show);
  void EnableControl(int index, bool enable);
  void SetCheck(int index, bool checked);
  bool GetCheck(int index) const;
  void ToggleCheck(int index);
  void SetEditSelection(int index, int start, int end);
  // With a positive length only the text's first length bytes; a check box
  // or radio button is then fitted to its text. The change the control
  // reports meanwhile does not reach OnCommand: only the user edits.
  void SetControlText(int index, const std::string& text, int length = 0);
  // Line feeds become carriage return and line feed.
  void SetMultilineText(int index, const std::string& text);
  // Reads at most length characters (always terminated).
  std::string GetControlText(int index, size_t length = 255) const;
  // Into a buffer of length + 1 bytes: below 256 (and not direct) a
  // fixed-width field padded with zeros, else at most length characters
  // and a terminator.
  void GetControlText(int index, char* buffer, size_t length, bool direct) const;
  void GetControlTextDirect(int index, char* buffer, size_t length) const {
    GetControlText(index, buffer, length, true);
  }
  // Gives the control the focus and keeps initialisation from moving it.
  void SetFocusControl(int index);
  void SetCaption(const std::string& caption) { caption_ = caption; }

  // Combo boxes.
  void FillComboFromLines(int index, const std::string& text);
  // item_text(i, argument, out) for i = 0, 1, ... until it returns false;
  // returns the number of items added.
  using ComboItemText = bool (*)(int item, void* argument, std::string* out);
  int FillComboFromCallback(int index, ComboItemText item_text, void* argument);
  void FillComboFromCallbackQuiet(int index, ComboItemText item_text, void* argument) {
    FillComboFromCallback(index, item_text, argument);
  }
  // An editable combo box shows the text; a drop-down list selects the item
  // that reads the same.
  void SetComboText(int index, const std::string& text);
  void SetComboSelection(int index, int item);
  int GetComboSelection(int index) const;  // -1 when none
  void ResetCombo(int index);
  int ComboCount(int index) const;

  // Hooks callers invoke before filling or using a control; nothing to do here.
  void BeginListBoxFill(int) {}
  void BeginComboBoxFill(int) {}
  void PrepareControl(int) {}
  void PrepareDateField(int) {}

  // The object in the control window's user data, and setting that word.
  void* GetControlObject(int index) const;
  void SetControlUserData(int index, LONG_PTR value);

  // A list or table object bound to a "DialogList" or "DialogTable"
  // control: its display, axes and drag part work on the control, and it
  // gets the client rectangle inset by a pixel.
  void AttachSelectList(int index, DialogSelectList* list);
  void AttachTable(int index, EDialogTable* table);
  void* BoundObject(int index) const;

  // Folder tabs: the set is bound to its "FolderTabs" control, which takes
  // the controls of every enabled page as its children, hidden; no page is
  // current until ShowFolderPage.
  void AttachFolderTabs(int index, EFolders* tabs);
  void ShowFolderPage(int index, int page);
  int GetFolderTabSelection(int index) const;  // the current page, -1 for none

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
  virtual void OnPageShown(int page) {}
  virtual void OnTimer() {}
  // The device context of the paint under way is PaintDC().
  virtual void OnPaint() {}

 protected:
  INT_PTR Procedure(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  // A modal run from a resource ends by hiding the window and giving the
  // activation back; the hidden window is destroyed when the program's
  // message loop goes on waiting, after what OnAccept started (a wizard's
  // run); at once when a control is bound to an object, which must not
  // outlive it.
  void DestroyWhenIdle() { destroy_when_idle_ = true; }
  // Binds an object to the control of the class at index (false when the
  // control is another): the object table, and the input object in the
  // control's user data.
  bool BindControlObject(int index, const char* cls, void* object, EDialogControlObject* input);
  HDC PaintDC() const { return paint_dc_; }

 private:
  friend INT_PTR CALLBACK EDialogProc(HWND, UINT, WPARAM, LPARAM);
  const char* resource_name_ = nullptr;
  std::vector<uint8_t> template_bytes_;
  int control_count_;
  HWND window_ = nullptr;
  HWND remembered_owner_;
  std::vector<HWND> controls_;
  std::vector<void*> objects_;  // what is bound to each control, by index
  bool modal_ = false;
  bool accepted_ = false;
  bool destroy_when_idle_ = false;
  bool owner_disabled_ = false;
  bool RunModalLoop(HINSTANCE instance);
  int focus_control_ = 0;
  // The control whose text the program is setting: its notifications then
  // are not the user's edits.
  HWND setting_text_ = nullptr;
  std::string caption_;
  HDC paint_dc_ = nullptr;
};

// Takes down the hidden windows of the modal dialogs closed since the last
// call (EDialog::DestroyWhenIdle); the message loop calls it when it goes
// on waiting.
void DestroyClosedDialogs();

// The dialog's controls for the portable dialog logic.
class EDialogControls : public DialogControls {
 public:
  explicit EDialogControls(EDialog* dialog) : dialog_(dialog) {}
  std::string ControlText(int index, size_t length) override { return dialog_->GetControlText(index, length); }
  void SetControlText(int index, const std::string& text) override { dialog_->SetControlText(index, text); }
  void ShowControl(int index, bool show) override { dialog_->ShowControl(index, show); }
  void SetCheck(int index, bool checked) override { dialog_->SetCheck(index, checked); }
  void ReportField(int index, const char* message) override;

 private:
  EDialog* dialog_;
};

// The dialog's result when OK passes Validate; field errors go to the alert
// hook, select the field's text and keep the dialog open.
// 0 a number, 1 empty (and not required), -1 refused.
int DialogGetRealField(EDialog* dialog, int index, double* out, double min, double max, bool required);
int DialogGetNameField(EDialog* dialog, int index, std::string* out, bool required);
// A spin button's step: the field plus delta, clamped (kNoStepBound for
// none), the default when empty; a field that is no number is reported and
// left as it is. Returns true.
bool DialogStepIntegerField(EDialog* dialog, int index, long delta, long min, long max, long fallback);

// The bound list back at its top with its item count; the value of its first
// selected item (0 when nothing is selected); the bound table set up again
// for its data (ranges, layout, the first cell opened for editing).
void DialogListRefresh(EDialog* dialog, int index);
intptr_t DialogListFirstSelected(EDialog* dialog, int index);
void DialogTableInit(EDialog* dialog, int index);

// Formats with printf rules (at most 103 characters) and sets the text.
void DialogSetItemTextF(EDialog* dialog, int index, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Checks first + selected, unchecks the rest of the count buttons.
void DialogSetRadioGroup(EDialog* dialog, int first, int count, int selected);
// A check box or radio button as wide as its box and text: 16 by 12 dialog
// units, the text but its last character, 4 pixels; other controls unchanged.
void FitCheckBoxToText(HWND dialog, HWND control);

// The hook of the common dialogs (print, page set-up, fonts): centres the
// dialog on the screen as every framework dialog is; default handling else.
UINT_PTR CALLBACK CommonDialogHook(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// Text widths in the system font and the base unit of a dialog without a
// font of its own, for DialogTemplateBuilder.
DialogFontMetrics SystemFontMetrics();
