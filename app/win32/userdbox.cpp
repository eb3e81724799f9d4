#include "app/win32/userdbox.h"

#include <memory>
#include <string>

#include "app/model/userdialog.h"
#include "app/win32/sheetcells.h"
#include "app/windowinstr.h"
#include "core/base/errors.h"
#include "framework/model/elist.h"
#include "framework/model/tableselect.h"
#include "framework/win32/dialogtable.h"
#include "framework/win32/listwin.h"
#include "framework/win32/tabledoc.h"

using namespace udlg;

namespace {
// A list's items point at the control's entries.
class ChoiceListControl : public DialogSelectList {
 public:
  explicit ChoiceListControl(const UserControl& c) {
    for (const ChoiceEntry& e : c.entries) items_.Append(reinterpret_cast<EList::Value>(&e));
    SetList(&items_);
    // Several picks for a VECTOR of INTEGER (and DYN), one otherwise.
    SetOptions(c.multiple ? 0x21u : 0u);
  }
  void FormatItem(EList::Value value, std::string* text) override {
    *text = value ? reinterpret_cast<const ChoiceEntry*>(value)->text : std::string();
  }
  EList& Items() { return items_; }

 private:
  EList items_;
};

// A matrix control over its sheet: edited in place, or read-only with a
// selection of rows or cells that a click changes.
class DialogEditTable : public EDialogTable, public ETableEdit {};

class MatrixControl : public SheetCells<DialogEditTable> {
 public:
  explicit MatrixControl(MatrixSheet* sheet) : SheetCells(sheet) {
    SetOptions(dragoption::kSelectOnClick);
    if (sheet->SelectionMode() != SheetSelection::kNone) SetEditOptions(0x1);
  }
};

using MatrixEditControl = SheetRectSelect<MatrixControl>;
using MatrixRowsControl = SheetRowSelect<MatrixControl>;
using MatrixCellsControl = SheetCellSelect<MatrixControl>;

std::unique_ptr<MatrixControl> MakeMatrixControl(MatrixSheet* sheet) {
  switch (sheet->SelectionMode()) {
    case SheetSelection::kNone: return std::make_unique<MatrixEditControl>(sheet);
    case SheetSelection::kRows: return std::make_unique<MatrixRowsControl>(sheet);
    default: return std::make_unique<MatrixCellsControl>(sheet);
  }
}
}  // namespace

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
  std::vector<int32_t> GetListSelection(int index) override {
    std::vector<int32_t> picked;
    if (ChoiceListControl* list = List(index))
      for (int32_t k = 0; k < list->Items().GetCount(); ++k)
        if (list->Items().IsSelected(k)) picked.push_back(k);
    return picked;
  }
  void SetListSelection(int index, const std::vector<int32_t>& entries) override {
    ChoiceListControl* list = List(index);
    if (!list) return;
    list->Items().SetAll(false);
    for (int32_t k : entries) list->Items().SetRange(k, k, true);
    list->PaintChangedItems();
  }
  void EnableControl(int index, bool enabled) override { d_.EnableControl(index, enabled); }
  void SetFocus(int index) override {
    d_.SetFocusControl(index);
    d_.SetEditSelection(index, 0, 0x7FFF);
  }

  // The list and matrix objects, bound to their controls.
  void Bind(UserDialog& dialog) {
    objects_.resize(static_cast<size_t>(dialog.Count()) + 1);
    for (int i = 3; i <= dialog.Count(); ++i) {
      UserControl& c = dialog.Control(i);
      if (c.kind == kList) {
        auto list = std::make_unique<ChoiceListControl>(c);
        d_.AttachSelectList(i, list.get());
        DialogListRefresh(&d_, i);
        objects_[static_cast<size_t>(i)].list = std::move(list);
      } else if (c.kind == kMatrix && c.sheet) {
        auto table = MakeMatrixControl(c.sheet.get());
        d_.AttachTable(i, table.get());
        DialogTableInit(&d_, i);
        objects_[static_cast<size_t>(i)].table = std::move(table);
      }
    }
  }
  // The tables' selections go into their sheets before the sheets are collected.
  void GiveSelections() {
    for (Objects& o : objects_)
      if (o.table) o.table->GiveSelection();
  }
  // A pending cell edit of each edited table is stored; the first refused
  // one keeps the focus (its "Bad number" shown): its index, or 0.
  int CommitTables() {
    for (size_t i = 0; i < objects_.size(); ++i)
      if (objects_[i].table && !objects_[i].table->EditReadOnly() && !objects_[i].table->CommitModifiedCell())
        return static_cast<int>(i);
    return 0;
  }

 private:
  struct Objects {
    std::unique_ptr<ChoiceListControl> list;
    std::unique_ptr<MatrixControl> table;
  };
  ChoiceListControl* List(int index) {
    return index >= 0 && static_cast<size_t>(index) < objects_.size() ? objects_[static_cast<size_t>(index)].list.get()
                                                                       : nullptr;
  }

  EDialog& d_;
  std::vector<Objects> objects_;
};

UserDBoxClass::UserDBoxClass(UserDialog& dialog, const std::vector<uint8_t>& template_bytes)
    : EDialog(template_bytes, dialog.Count()), dialog_(dialog), view_(new View(*this)) {
  SetCaption(dialog.Caption());
}

UserDBoxClass::~UserDBoxClass() { delete view_; }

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

void UserDBoxClass::OnInit() {
  view_->Bind(dialog_);
  dialog_.Start(*view_);
}

bool UserDBoxClass::OnCommand(int index, UINT message, int code) {
  if (index < 3 || index > dialog_.Count()) return true;
  const int kind = dialog_.Control(index).kind;
  if (message == WM_NOTIFY) {
    if (kind == kSpin) dialog_.Command(*view_, index, code);
    return false;  // the up-down control keeps its own position
  }
  // Clicks and picks; typing in a field changes nothing until OK. Lists
  // and tables tell of a pick with code 0.
  const bool acts = ((kind == kCheckBox || kind == kRadio) && code == BN_CLICKED) ||
                    ((kind == kDropDown || kind == kCombo) && code == CBN_SELCHANGE) ||
                    ((kind == kList || kind == kMatrix) && code == 0);
  if (acts) {
    view_->GiveSelections();
    dialog_.Command(*view_, index);
  }
  return true;
}

bool UserDBoxClass::Validate() {
  if (dialog_.Validate(*view_) != 0) return false;
  if (const int refused = view_->CommitTables()) {
    SetFocusControl(refused);
    return false;
  }
  return true;
}

void UserDBoxClass::OnAccept() {
  view_->GiveSelections();
  dialog_.Collect(*view_);
}

int RunUserDialogWindow(UserDialog& dialog) {
  UserDBoxClass window(dialog, UserDBoxClass::BuildTemplate(dialog));
  return window.RunModal() ? 1 : 0;
}

void InstallUserDialogWindows() { WindowHooks().run_user_dialog = RunUserDialogWindow; }
