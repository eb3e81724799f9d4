// The regression test wizard: the choice of restriction kind (an in-memory
// dialog), then the exclusion test's list or the restriction table.
#include "framework/model/celledit.h"
#include "framework/model/dlgtemplate.h"
#include "framework/win32/dialogtable.h"
#include "wizards/model/regtests.h"
#include "wizards/win32/modelwizards.h"

namespace {

// "Regression Restrictions": the three kinds as radio buttons 4 to 6.
class RestrictionDialogClass : public EDialog {
 public:
  RestrictionDialogClass(std::vector<uint8_t> bytes, int count) : EDialog(bytes, count) {}
  // Controls are numbered from 1 in the order they are added: OK is 1, Cancel 2, the question 3,
  // so the first kind lands on 4, which kFirstRadio must match. Adding a control ahead of the
  // radio buttons shifts them.
  static std::vector<uint8_t> Template(int* count) {
    DialogTemplateBuilder b(SystemFontMetrics());
    b.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "OK");
    b.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "Cancel");
    b.AddControl(dlg::kStatic, 0, 0, "What type of restriction?");
    for (const std::string& name : RestrictionKindNames()) b.AddControl(dlg::kRadioButton, 0, 0, name);
    *count = b.LayoutButtonRow();
    return b.BuildTemplate("Regression Restrictions");
  }
  void OnInit() override {
    DialogSetRadioGroup(this, kFirstRadio, 3, choice_);
    SetFocusControl(kFirstRadio);
  }
  bool OnCommand(int index, UINT, int code) override {
    // A click on control 5 gives 5 - 4 = 1, the second kind. The group is set again from choice_,
    // so the buttons and the stored choice agree.
    if (index >= kFirstRadio && index < kFirstRadio + 3 && code == BN_CLICKED) {
      choice_ = index - kFirstRadio;
      DialogSetRadioGroup(this, kFirstRadio, 3, choice_);
    }
    return true;
  }
  int Choice() const { return choice_; }

 private:
  static constexpr int kFirstRadio = 4;
  // Doubles as the offset of the checked button and as the restriction kind that Choice() is
  // compared with, so the kind constants must follow the order of RestrictionKindNames().
  int choice_ = kRestrictExclusion;
};

class ExclusionDialogClass : public WizardDialogClass {
 public:
  explicit ExclusionDialogClass(const RegressionTestTarget& target)
      : WizardDialogClass("EXCLUSIONDIALOG", exclusion_ids::kControls), target_(target) {}
  void OnInit() override {
    HWND list = ControlWindow(exclusion_ids::kList);
    for (const std::string& label : target_.labels)
      SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
    SetFocusControl(exclusion_ids::kList);
  }
  WizardOutcome Accept() override {
    return AcceptExclusion(ListBoxSelection(ControlWindow(exclusion_ids::kList)), Text(exclusion_ids::kTitle));
  }

 private:
  // Held by reference: the target must outlive the dialog, as the local in RunRegressionTestWizard
  // does.
  const RegressionTestTarget& target_;
};

// The restriction table: cells typed in place, a number or a missing value.
class RestrictionGrid : public ETableEditSelect {
 public:
  // Neither the table nor the labels are owned or copied, so both have to outlive the grid.
  RestrictionGrid(RestrictionTable* table, const std::vector<std::string>& labels) : table_(table), labels_(labels) {}
  void GetDimensions(int32_t* rows, int32_t* columns) override {
    *rows = table_->Rows();
    *columns = table_->Columns();
  }
  int GetCell(int32_t row, int32_t column, TableCellText* cell) override {
    cell->Clear();
    cell->text = table_->CellText(row, column);
    cell->alignment = cellalign::kRight;
    // The selection test takes the column first, the reverse of this method's own parameter order.
    cell->selected = IsCellSelected({column, row});
    return cellkind::kNormal;
  }
  int32_t ColumnWidth(int32_t) override { return TextWidthWithMargin(15, '0'); }
  int32_t GetColumnHeader(int32_t column, std::string* text, int* alignment) override {
    *text = table_->ColumnHeader(column, labels_);
    *alignment = cellalign::kCentre;
    return ColumnWidth(column);
  }
  void GetRowHeader(int32_t row, std::string* text, int* alignment) override {
    *text = table_->RowHeader(row);
    *alignment = cellalign::kLeft;
  }
  int32_t RowHeaderWidth(int32_t) override { return TextWidthWithMargin(10, '0'); }
  // Parses into pending_ and leaves the table alone; StoreText does the writing. Text that doesn't
  // parse goes to RejectCellText and false is returned.
  bool AcceptText(const std::string& text) override {
    if (ParseNumericCellText(text, &pending_)) return true;
    RejectCellText();
    return false;
  }
  // Ignores its argument and writes the number AcceptText left in pending_, so it relies on a
  // successful AcceptText for the same cell.
  void StoreText(const std::string&) override { table_->SetCell(EditRow(), EditColumn(), pending_); }

 private:
  RestrictionTable* table_;
  const std::vector<std::string>& labels_;
  double pending_ = 0;
};

class ConstantRestrictionDialogClass : public WizardDialogClass {
 public:
  ConstantRestrictionDialogClass(const RegressionTestTarget& target, bool general)
      : WizardDialogClass("CONSTANTDIALOG", restriction_ids::kControls),
        table_(static_cast<int>(target.labels.size()), general),
        grid_(&table_, target.labels) {}
  void OnInit() override {
    AttachTable(restriction_ids::kTable, &grid_);
    DialogTableInit(this, restriction_ids::kTable);
    SetFocusControl(restriction_ids::kTable);
  }
  WizardOutcome Accept() override { return AcceptRestrictions(table_, Text(restriction_ids::kTitle)); }
  // Accept reads table_, not the cell editor, so an open edit has to reach the table before the
  // base class validates.
  bool Validate() override {
    // A cell still being typed counts; a bad one keeps the dialog open.
    if (!grid_.CommitModifiedCell()) return false;
    return WizardDialogClass::Validate();
  }

 private:
  // Declared ahead of grid_, which is built with a pointer to it and so must be destroyed first.
  RestrictionTable table_;
  RestrictionGrid grid_;
};

}  // namespace

// Runs up to two dialogs in turn: the kind, then the one for that kind. Returns false when there
// is no usable regression or the first dialog is cancelled; otherwise the second dialog's result
// is returned. The general flag is true for kRestrictGeneral and false for the remaining kind.
bool RunRegressionTestWizard() {
  const RegressionTestTarget target = LastRegressionTestTarget();
  if (!target.usable) {
    WizardAlert(kNoRegressionForTests);
    return false;
  }
  int count = 0;
  // Has to run before the constructor below, since it also fills in count.
  const std::vector<uint8_t> bytes = RestrictionDialogClass::Template(&count);
  RestrictionDialogClass choice(bytes, count);
  if (!choice.RunModal()) return false;
  if (choice.Choice() == kRestrictExclusion) return ExclusionDialogClass(target).RunModal();
  return ConstantRestrictionDialogClass(target, choice.Choice() == kRestrictGeneral).RunModal();
}
