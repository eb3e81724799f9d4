// Dialogs that programs build with DBOX: the definition (controls, each with
// the workspace variable it stores into, its initial state, its disable and
// verify expressions and its entries) and what the running dialog does with
// it, over any dialog that shows the controls: the Win32 dialog, the
// headless run from the answers file, or a test's fake.
//
// Controls are numbered from 1: 1 is OK, 2 Cancel, the program's controls
// follow in the order they were added.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/model/matrixsheet.h"
#include "dataio/instructions/choicelist.h"

struct ArrayDescriptor;

// Control kinds (the dialog template's kinds).
namespace udlg {
constexpr int kButton = 4;
constexpr int kCheckBox = 5;
constexpr int kRadio = 6;
constexpr int kStatic = 8;
constexpr int kText = 16;
constexpr int kCombo = 0x1000;
constexpr int kDropDown = 0x1100;
constexpr int kList = 0x1400;
constexpr int kMatrix = 0x1500;
constexpr int kSpin = 0x1600;
// Placement flags.
constexpr int kRowButton = 1;
constexpr int kGap = 2;
constexpr int kSameLine = 4;
constexpr int kAttach = 8;
constexpr int kFocus = 0x10;
// The word the headless listing shows for a kind.
const char* KindWord(int kind);
}  // namespace udlg

// A compiled REAL expression kept for runs after its instruction: the code
// block copied whole. Absent when not given or when it cannot be readied.
class KeptCode {
 public:
  KeptCode() = default;
  explicit KeptCode(const int64_t* block);
  bool present() const { return !words_.empty(); }
  int64_t* code() { return words_.empty() ? nullptr : words_.data(); }

 private:
  std::vector<int64_t> words_;
};

// The variable a control stores into: its storage and type; none (null,
// type 0) when the parameter was omitted.
struct BoundVariable {
  void* data = nullptr;
  uint16_t type = 0;
  bool present() const { return data != nullptr && type != 0; }
  bool IsArray() const;
  ArrayDescriptor* Array() const { return static_cast<ArrayDescriptor*>(data); }
};

struct UserControl {
  int kind = 0;
  int flags = 0;
  // Size for the template: AddControl(width in digits, text) for static
  // texts, check boxes, radio buttons and the buttons; AddSizedControl(columns,
  // rows) for the others.
  bool sized = false;
  int32_t width = 0, height = 0;
  std::string text;
  BoundVariable variable;
  int32_t def = 0;
  KeptCode disable, verify;
  bool show_current = false, date = false, optional = false;
  // Drop-down lists, combo boxes and lists.
  std::vector<ChoiceEntry> entries;
  int32_t longest = 0;
  bool multiple = false;  // a list of several picks (list options 0x21)
  // Radio buttons, set when the dialog starts: the group's first control and
  // size; in the first button, the selected position in the group (from 0).
  int32_t group_first = 0, group_size = 0, selected = 0;
  // Matrices: the table (its selection mode tells edit from pick), the
  // array edited, the selection variable and whether it preselects.
  std::unique_ptr<MatrixSheet> sheet;
  ArrayDescriptor* array = nullptr;
  ArrayDescriptor* selection = nullptr;
  bool preselect = false;
  // Spin buttons.
  int32_t low = 0, high = 0;
  // Set once a disable expression failed: its message is not shown again.
  bool disable_failed = false;
};

// The operations of a dialog that shows the controls, by control number.
class UserDialogView {
 public:
  virtual ~UserDialogView() = default;
  virtual bool GetCheck(int index) = 0;
  virtual void SetCheck(int index, bool checked) = 0;
  // Text and combo boxes: the whole text (which may be longer than a field takes).
  virtual std::string GetText(int index) = 0;
  virtual void SetText(int index, const std::string& text) = 0;
  // Drop-down lists and combo boxes: items added in order; the selected one
  // (from 0, -1 for none).
  virtual void AddItem(int index, const std::string& text) = 0;
  virtual int GetSelectedItem(int index) = 0;
  virtual void SetSelectedItem(int index, int item) = 0;
  // Lists: the selected entries, from 0, ascending.
  virtual std::vector<int32_t> GetListSelection(int index) = 0;
  virtual void SetListSelection(int index, const std::vector<int32_t>& entries) = 0;
  virtual void EnableControl(int index, bool enabled) = 0;
  // The control gets the focus (a text box with its whole text selected).
  virtual void SetFocus(int index) = 0;
};

// A dialog held in memory: what the headless runs and the tests drive.
class MemoryDialogView : public UserDialogView {
 public:
  struct State {
    bool checked = false;
    std::string text;
    std::vector<std::string> items;
    int selected_item = -1;
    std::vector<int32_t> list_selection;
    bool enabled = true;
  };
  explicit MemoryDialogView(int count) : states_(static_cast<size_t>(count) + 1) {}
  bool GetCheck(int index) override { return At(index).checked; }
  void SetCheck(int index, bool checked) override { At(index).checked = checked; }
  std::string GetText(int index) override { return At(index).text; }
  void SetText(int index, const std::string& text) override { At(index).text = text; }
  void AddItem(int index, const std::string& text) override { At(index).items.push_back(text); }
  int GetSelectedItem(int index) override { return At(index).selected_item; }
  void SetSelectedItem(int index, int item) override { At(index).selected_item = item; }
  std::vector<int32_t> GetListSelection(int index) override { return At(index).list_selection; }
  void SetListSelection(int index, const std::vector<int32_t>& entries) override { At(index).list_selection = entries; }
  void EnableControl(int index, bool enabled) override { At(index).enabled = enabled; }
  void SetFocus(int index) override { focus_ = index; }
  State& At(int index) { return states_.at(static_cast<size_t>(index)); }
  int Focus() const { return focus_; }

 private:
  std::vector<State> states_;
  int focus_ = 0;
};

class UserDialog {
 public:
  static constexpr const char* kDefaultCaption = "User Dialog";
  static constexpr size_t kFieldLimit = 255;

  // The OK and Cancel buttons are controls 1 and 2.
  UserDialog();
  ~UserDialog();
  UserDialog(const UserDialog&) = delete;
  // A variable as it was (what RestoreVariables puts back).
  struct Saved;
  UserDialog& operator=(const UserDialog&) = delete;

  void SetCaption(const std::string& caption);
  const std::string& Caption() const { return caption_; }
  // Appends the control; returns its number.
  int Add(UserControl control);
  int Count() const { return static_cast<int>(controls_.size()); }
  UserControl& Control(int index) { return *controls_.at(static_cast<size_t>(index - 1)); }

  // Remembers every bound variable (arrays with their dimensions) at the
  // start of a run; Restore puts them back (Cancel).
  void SaveVariables();
  void RestoreVariables();

  // The running dialog. Start: radio groups and initial states, then Refresh.
  void Start(UserDialogView& view);
  // A control was used: a check box toggles, a radio button is picked, a
  // spin button steps its text box by delta; then Refresh.
  void Command(UserDialogView& view, int index, int32_t delta = 0);
  // Collects the picks into their variables, then runs the disable expressions.
  void Refresh(UserDialogView& view);
  // Stores check boxes, radio groups, drop-down lists, lists and matrices.
  void Collect(UserDialogView& view);
  // OK pressed: the text and combo boxes in order; 0 when every one passed,
  // else the number of the refused control (it has the focus).
  int Validate(UserDialogView& view);
  // Reads a text or combo box into its variable: compiled as an expression
  // of the variable's type (STRING and LABEL literally), then the verify
  // expression. A refused field gets its variable's previous value back.
  // Messages go through the alert box.
  bool ValidateField(UserDialogView& view, int index);

 private:
  void StartRadioGroups(UserDialogView& view);
  void ShowVariable(UserDialogView& view, int index);
  void StepSpin(UserDialogView& view, int index, int32_t delta);

  std::string caption_ = kDefaultCaption;
  std::vector<std::unique_ptr<UserControl>> controls_;
  std::vector<Saved> saved_;
};

// The text a variable shows in a field: REAL "%lg", INTEGER "%ld" (a date of
// the current calendar with date), STRING and LABEL their text; other types
// nothing.
std::string VariableFieldText(const BoundVariable& variable, bool date);
