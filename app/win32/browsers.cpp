/*
 * Runs the function and identifier lookups and the function wizard, all modal dialogs whose
 * outcome is text put into the input window. A category click filters the index entries again and
 * a name click shows the entry's details. Accepting then pastes the identifier's name or hands the
 * function's entry to the wizard. The wizard builds its template at run time from the entry's
 * argument names and joins the field texts into one call. Both ways end in PasteIntoInputWindow.
 */
#include "app/win32/browsers.h"

#include <vector>

#include "app/win32/interactive.h"
#include "app/win32/molvappl.h"
#include "app/win32/preferences.h"
#include "app/win32/textwindow.h"
#include "core/lang/exprcompile.h"
#include "core/lang/functable.h"
#include "framework/model/dlgtemplate.h"
#include "framework/model/selection.h"
#include "framework/win32/dialog.h"
#include "framework/win32/listwin.h"

using lookup::LookupIndex;

void PasteIntoInputWindow(const std::string& text) {
  // The cast is unchecked, so whatever is set as the input window must be a MOLVTextDocument.
  auto* input = static_cast<MOLVTextDocument*>(IO().input);
  if (input == nullptr) return;
  input->AppendOutputText(text);
  input->FlushPendingOutput(true);
}

namespace {
// Both lookup dialogs use these control numbers, so their resources must agree on them. Only the
// function lookup fills kCallForm.
constexpr int kCategoryList = 4, kNameList = 6, kCallForm = 7, kDescription = 8;

// The 14 categories: values 0 to 13.
class CategorySelectList : public DialogSelectList {
 public:
  // Only the pointer to the names is kept: the table must outlive the list and have kCategoryCount
  // entries.
  explicit CategorySelectList(const char* const* names) : items_(lookup::kCategoryCount), names_(names) {
    SetList(&items_);
  }
  void FormatItem(EList::Value value, std::string* text) override {
    *text = value >= 0 && value < lookup::kCategoryCount ? names_[value] : "";
  }

 private:
  EList items_;
  const char* const* names_;
};

// Entry numbers of the index; typed characters move the focus to the first
// name not below them.
class NameSelectList : public DialogSelectList, public EKeyBufferNavigator {
 public:
  explicit NameSelectList(const LookupIndex* index) : index_(index) { SetList(&items_); }
  // Row i of items_ shows entries_[i], and Current relies on that, so both are always refilled
  // together. The navigator is reset because its text was typed against the former names.
  void Fill(uint32_t mask) {
    entries_ = index_->Filter(mask);
    items_.SetCount(0, false);
    for (int32_t e : entries_) items_.Append(e);
    ResetNavigator();
  }
  void FormatItem(EList::Value value, std::string* text) override { *text = index_->Name(static_cast<int32_t>(value)); }
  int ClassifyKey(int key, bool is_key_down) override { return ClassifyTypeAhead(key, is_key_down, true); }
  int32_t NavigatorTarget() override { return index_->TypeAheadTarget(entries_, TypeAhead()); }
  // The entry of the focus item, -1 for an empty list.
  int32_t Current() const {
    // The focus item is a row, not an entry number. The range check also covers a negative row.
    const int32_t item = V().FocusItem();
    return item >= 0 && item < static_cast<int32_t>(entries_.size()) ? entries_[static_cast<size_t>(item)] : -1;
  }

 private:
  const LookupIndex* index_;
  EList items_;
  std::vector<int32_t> entries_;
};

class LookupDialog : public EDialog {
 public:
  LookupDialog(const char* resource, LookupIndex index, const char* const* categories)
      : EDialog(resource, 8), index_(std::move(index)), categories_(categories), names_(&index_) {}
  // The lists are attached before they are refreshed. No category has been clicked yet, so the
  // first fill passes mask 0 instead of a category's mask.
  void OnInit() override {
    AttachSelectList(kCategoryList, &categories_);
    AttachSelectList(kNameList, &names_);
    names_.Fill(0);
    DialogListRefresh(this, kCategoryList);
    DialogListRefresh(this, kNameList);
  }

 protected:
  void CategoryClicked() {
    names_.Fill(lookup::CategoryMask(static_cast<int>(DialogListFirstSelected(this, kCategoryList))));
    DialogListRefresh(this, kNameList);
  }
  // Declared before names_, which is built with its address. The dialog must therefore stay where
  // it was constructed.
  LookupIndex index_;
  CategorySelectList categories_;
  NameSelectList names_;
};

class FunctionPickDialog : public LookupDialog {
 public:
  FunctionPickDialog() : LookupDialog("FunctionPickDialog", LookupIndex::Functions(), lookup::kFunctionCategories) {}
  bool OnCommand(int index, UINT, int) override {
    if (index == kCategoryList) CategoryClicked();
    if (index == kNameList) {
      const int32_t e = names_.Current();
      SetControlText(kCallForm, e < 0 ? "" : index_.CallForm(e));
      SetControlText(kDescription, e < 0 ? "" : index_.Description(e));
    }
    return true;
  }
  // The wizard runs inside this call, so the reference to index_ stays good for as long as the
  // wizard needs it.
  void OnAccept() override {
    if (names_.Current() >= 0) ShowFunctionWizard(index_, names_.Current());
  }
};

class IdentifierPickDialog : public LookupDialog {
 public:
  IdentifierPickDialog()
      : LookupDialog("IdentifierPickDialog", LookupIndex::Identifiers(), lookup::kIdentifierCategories) {}
  bool OnCommand(int index, UINT, int) override {
    if (index == kCategoryList) CategoryClicked();
    // A category click changes the entry in focus too, so the description is read after
    // CategoryClicked has refilled the names. An empty list clears it.
    if (index == kCategoryList || index == kNameList) {
      const int32_t e = names_.Current();
      SetControlText(kDescription, e < 0 ? "" : index_.Description(e));
    }
    return true;
  }
  void OnAccept() override {
    if (names_.Current() >= 0) PasteIntoInputWindow(index_.Name(names_.Current()));
  }
};

// Row buttons 1 Paste, 2 Cancel, 3 Syntax Check; 4 the name; argument i
// has its label at 2i + 5 and its field at 2i + 6.
constexpr int kSyntaxCheck = 3;
// Argument 0 has its field at 6 and argument 2 at 10; the label's number is one less.
int FieldIndex(size_t argument) { return static_cast<int>(2 * argument + 6); }

// The order of the AddControl calls fixes the control numbers that FieldIndex and kSyntaxCheck
// count on: a control added before the arguments would shift every field.
std::vector<uint8_t> WizardTemplate(const std::string& name, const std::vector<std::string>& arguments,
                                    int* count) {
  DialogTemplateBuilder b(SystemFontMetrics());
  b.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "Paste");
  b.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "Cancel");
  b.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "Syntax Check");
  b.AddControl(dlg::kStatic, 0, 0, name);
  std::vector<int> labels;
  for (const std::string& a : arguments) {
    labels.push_back(b.AddControl(dlg::kStatic, dlg::kWideGap, 0, a) + 1);
    b.AddControl(dlg::kEdit, dlg::kBeside, 30, "");
  }
  // The zero closes the list of labels. For a function without arguments it is the only element.
  labels.push_back(0);
  b.EqualizeWidths(labels);
  *count = b.LayoutButtonRow();
  return b.BuildTemplate("Function Wizard");
}

class FunctionDialog : public EDialog {
 public:
  FunctionDialog(std::vector<uint8_t> bytes, int count, std::string name, std::vector<std::string> arguments,
                 int template_index)
      : EDialog(bytes, count), name_(std::move(name)), arguments_(std::move(arguments)),
        template_index_(template_index) {}
  // A function without arguments has no field that could take the focus.
  void OnInit() override {
    if (!arguments_.empty()) SetFocusControl(FieldIndex(0));
  }
  bool OnCommand(int index, UINT, int) override {
    if (index == kSyntaxCheck) SyntaxCheck();
    return true;
  }
  void OnAccept() override {
    // The fields are gathered in argument order, and an empty one is passed on as an empty string
    // so that the later ones keep their places.
    std::vector<std::string> fields;
    for (size_t i = 0; i < arguments_.size(); ++i) fields.push_back(GetControlText(FieldIndex(i), 255));
    PasteIntoInputWindow(lookup::CallText(name_, fields));
  }

 private:
  // The type the function's signature gives argument i (any for an open list).
  int ArgumentType(size_t i) const {
    const int n = SignatureArgumentCount(template_index_);
    // An argument beyond the signature's count gets the same type as one of an open list, which
    // also keeps the index below within the arguments.
    if (n < 0 || static_cast<int>(i) >= n) return 11;
    // The list holds the result, then the arguments from the last to the first.
    return SignatureList(template_index_)[1 + (n - 1 - static_cast<int>(i))] & 0xFFF;
  }
  // Stops at the first field that fails and leaves the focus there. When all pass, the focus stays
  // where it was.
  void SyntaxCheck() {
    for (size_t i = 0; i < arguments_.size(); ++i) {
      const std::string text = GetControlText(FieldIndex(i), 255);
      if (!CheckFormulaText(ArgumentType(i), text.c_str())) {
        SetFocusControl(FieldIndex(i));
        return;
      }
    }
  }
  std::string name_;
  std::vector<std::string> arguments_;
  int template_index_;
};
}  // namespace

// The template and the dialog get the same argument vector, so the field numbers match the
// controls. WizardTemplate sets count, which the dialog's constructor needs.
void ShowFunctionWizard(const LookupIndex& index, int32_t entry) {
  const std::vector<std::string> arguments = lookup::SplitArguments(index.Arguments(entry));
  int count = 0;
  std::vector<uint8_t> bytes = WizardTemplate(index.Name(entry), arguments, &count);
  FunctionDialog dialog(std::move(bytes), count, index.Name(entry), arguments, index.At(entry).template_index);
  dialog.RunModal();
}

void ShowFunctionLookup() {
  FunctionPickDialog dialog;
  dialog.RunModal();
}

void ShowIdentifierLookup() {
  IdentifierPickDialog dialog;
  dialog.RunModal();
}

// The state is read at the time of the call, so this has to be called again when the input window
// comes or goes.
void UpdateLookupCommands(EApplication* app) {
  if (app == nullptr) return;
  const bool input = IO().input != nullptr;
  app->EnableCommand(cmd::kFunctionLookup, input);
  app->EnableCommand(cmd::kIdentifierLookup, input);
}

// True means that the command belongs here, even if the user cancelled the dialog.
bool DoBrowserCommand(int id) {
  switch (id) {
    case cmd::kFunctionLookup: ShowFunctionLookup(); return true;
    case cmd::kIdentifierLookup: ShowIdentifierLookup(); return true;
    case cmd::kPreferences: ShowPreferences(); return true;
    default: return false;
  }
}
