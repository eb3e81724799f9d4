// The small dialogs of the wizards: "Select Variables", "Select Regressors",
// "Set Lags" and "Series Name".
#include <cstdio>

#include "core/workspace/series.h"
#include "framework/win32/filedialogs.h"
#include "framework/win32/textdoc.h"
#include "wizards/model/lists.h"
#include "wizards/model/workspace.h"
#include "wizards/win32/listcontrol.h"
#include "wizards/win32/wizarddialogs.h"

namespace {
// Runs four small modal dialogs that edit a caller's data through pointers: two build lists of
// series, one expands typed text into lags, and one obtains a series name or a list of names. The
// two list dialogs change the caller's list at each button press and redraw their box from it. The
// other two write to the caller only when Validate accepts the input, so a refused entry leaves
// the caller's values alone. The regressor dialog opens the lag dialog itself when series are to
// be added with lags.
constexpr const char* kSelectSeriesFirst = "Select a series first";
constexpr const char* kSelectVariableToDrop = "Select variable to drop";

// Moves the selected indexes as MoveUp/MoveDown moved their items.
std::vector<int> Moved(std::vector<int> items, int step, int count) {
  // With count 3 and step -1, rows {1, 2} become {0, 1}, while row 0 would go to -1 and so stays
  // at 0. With step 1, row 2 would go to 3 and stays at 2.
  std::vector<int> out;
  for (int i : items) {
    const int j = i + step;
    out.push_back(j >= 0 && j < count ? j : i);
  }
  return out;
}

// Adds, drops and moves act on the caller's list at once, not on a copy. A caller that wants to
// discard the edits when the dialog returns false has to pass a list of its own.
class DepvarDialogClass : public EDialog {
 public:
  explicit DepvarDialogClass(DepvarList* list)
      : EDialog("DEPVARDIALOG", 10), list_(list), chosen_(this, 4), available_(this, 6) {}
  void OnInit() override {
    series_ = ListedSeries(false);
    std::vector<std::string> names;
    for (SeriesRecord* s : series_) names.emplace_back(SeriesGetName(s));
    available_.Fill(names);
    chosen_.Fill(list_->Names());
    SetFocusControl(6);
  }
  bool OnCommand(int index, UINT, int code) override {
    const bool dbl = code == LBN_DBLCLK;
    // Notification codes are small numbers that different control classes reuse, so each code is
    // tested together with the index of the control that sent it.
    if ((index == 7 && code == BN_CLICKED) || (index == 6 && dbl)) {
      if (!available_.Require(kSelectSeriesFirst)) return true;
      for (int i : available_.Selected()) list_->Add(series_[static_cast<size_t>(i)]);
      chosen_.Fill(list_->Names());
    } else if ((index == 8 && code == BN_CLICKED) || (index == 4 && dbl)) {
      if (!chosen_.Require(kSelectVariableToDrop)) return true;
      list_->RemoveItems(chosen_.Selected());
      chosen_.Fill(list_->Names());
    } else if ((index == 9 || index == 10) && code == BN_CLICKED) {
      // The selection has to be read before the refill below clears it; the same row numbers then
      // serve both the move and the new selection.
      const std::vector<int> selected = chosen_.Selected();
      if (index == 9)
        list_->MoveUp(selected);
      else
        list_->MoveDown(selected);
      // Selecting the moved rows again lets the user press the button repeatedly and carry the
      // same items along.
      chosen_.Fill(list_->Names(), Moved(selected, index == 9 ? -1 : 1, list_->Count()));
    }
    return true;
  }

 private:
  DepvarList* list_;
  ListControl chosen_, available_;
  std::vector<SeriesRecord*> series_;
};

// Like the dependent variable dialog it edits the caller's list directly, but each entry is a pair
// of series and lag, so one series can be entered at several lags.
class RegressorsDialogClass : public WizardDialogClass {
 public:
  explicit RegressorsDialogClass(RegressItemList* list)
      : WizardDialogClass("REGRESSORSDIALOG", 9), list_(list), chosen_(this, 4), available_(this, 6) {}
  void OnInit() override {
    // names_ supplies the text of row i and series_ its record, so both calls have to list the
    // same series in the same order.
    series_ = ListedSeries(true);
    names_ = ComboSeriesNames();
    available_.Fill(names_);
    ShowItems();
    SetFocusControl(6);
  }
  void OnControl(int index, int code) override {
    const bool dbl = code == LBN_DBLCLK;
    if ((index == 7 && code == BN_CLICKED) || (index == 6 && dbl)) {
      if (!available_.Require(kSelectSeriesFirst)) return;
      for (int i : available_.Selected()) list_->AddPair(series_[static_cast<size_t>(i)], 0);
    } else if (index == 8 && code == BN_CLICKED) {
      if (!available_.Require(kSelectSeriesFirst)) return;
      const std::vector<int> selected = available_.Selected();
      const std::string label = selected.size() == 1 ? names_[static_cast<size_t>(selected[0])] : "Selected Series";
      // Leaving the lag dialog without accepting adds nothing. An accepted one replaces lags_ as a
      // whole, so lags from an earlier press are not added again.
      if (!RunPickLagsDialog(label, &lags_)) return;
      // Series are the outer loop: series A and B with lags 1 and 2 are passed on as A 1, A 2, B
      // 1, B 2.
      for (int i : selected)
        for (int32_t lag : lags_) list_->AddPair(series_[static_cast<size_t>(i)], lag);
    } else if ((index == 9 && code == BN_CLICKED) || (index == 4 && dbl)) {
      if (!chosen_.Require(kSelectVariableToDrop)) return;
      list_->RemoveItems(chosen_.Selected());
    } else {
      // Other notifications, such as a plain click on a row, must not reach ShowItems, since its
      // refill would wipe out the selection the user is making.
      return;
    }
    ShowItems();
  }
  // The result is already in the caller's list, so there is no wizard text to hand over and
  // acceptance cannot be refused here.
  WizardOutcome Accept() override { return WizardOutcome::Accept(""); }
  void OnAccept() override {}

 private:
  void ShowItems() {
    std::vector<std::string> items;
    for (int i = 0; i < list_->Count(); ++i) items.push_back(list_->ItemText(i));
    chosen_.Fill(items);
  }
  RegressItemList* list_;
  ListControl chosen_, available_;
  std::vector<SeriesRecord*> series_;
  std::vector<std::string> names_;
  std::vector<int32_t> lags_;
};

class PickLagsDialogClass : public EDialog {
 public:
  PickLagsDialogClass(const std::string& label, std::vector<int32_t>* lags)
      : EDialog("PICKLAGSDIALOG", 7), label_(label), lags_(lags) {}
  void OnInit() override {
    SetControlText(4, label_);
    SetFocusControl(5);
  }
  bool Validate() override {
    // The text is expanded into a local list first, so a mistake halfway through it leaves the
    // caller's lags as they were.
    std::vector<int32_t> lags;
    const ListError e = ExpandLagList(GetControlText(5, 5000), &lags);
    if (!e.ok()) {
      WizardAlert(e.message);
      // Start and end are equal, which places the caret at the error without selecting any text.
      SetEditSelection(5, e.position, e.position);
      SetFocus(ControlWindow(5));
      return false;
    }
    *lags_ = std::move(lags);
    return true;
  }

 private:
  std::string label_;
  std::vector<int32_t>* lags_;
};

// Check box 5 decides which input counts: the single name in field 4 when it is off, the list of
// names in field 7 when it is on.
class GetNameDialogClass : public EDialog {
 public:
  GetNameDialogClass(int series_number, const std::string& base_name, std::string* name,
                     std::vector<std::string>* names)
      : EDialog("GETNAMEDIALOG", 7), number_(series_number), base_(base_name), name_(name), names_(names) {}
  void OnInit() override {
    SetControlText(3, "Name for Series " + std::to_string(number_));
    SetControlText(4, base_);
    // The range 0 to -1 selects the whole proposed name, so that typing replaces it.
    SetEditSelection(4, 0, -1);
    SetFocusControl(4);
  }
  bool OnCommand(int index, UINT, int code) override {
    if (index != 6 || code != BN_CLICKED) return true;
    std::FILE* f = nullptr;
    const int32_t types[] = {filetype::kText, 0};
    if (BrowseFileAndOpen(&f, nullptr, "Select Data File", types, filetype::kText, 0) < 0 || !f) return true;
    std::string text(5000, '\0');
    // The buffer is cut to the bytes actually read. A file longer than 5000 bytes contributes only
    // its first 5000.
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    SetMultilineText(7, text);
    // Loading a file turns the list option on, because Validate would otherwise ignore field 7 and
    // read the single name.
    SetCheck(5, true);
    return true;
  }
  bool Validate() override {
    if (!GetCheck(5)) {
      WizardRefusal refusal;
      std::string name;
      if (!ReadNameField(GetControlText(4), 4, true, &name, &refusal)) {
        WizardAlert(refusal.message);
        SetEditSelection(4, 0, -1);
        SetFocus(ControlWindow(4));
        return false;
      }
      *name_ = name;
      return true;
    }
    std::vector<std::string> names;
    const ListError e = SplitNameList(GetControlText(7, 5000), &names);
    // A text without any name parses without error but is refused too, since front() below needs
    // at least one element.
    if (!e.ok() || names.empty()) {
      WizardAlert(e.ok() ? "Value must be provided" : e.message);
      SetEditSelection(7, e.position, e.position + e.length);
      SetFocus(ControlWindow(7));
      return false;
    }
    *name_ = names.front();
    // A caller that passes null receives just the first name. That name is copied before the move,
    // after which the contents of names can no longer be relied on.
    if (names_) *names_ = std::move(names);
    return true;
  }

 private:
  int number_;
  std::string base_;
  std::string* name_;
  std::vector<std::string>* names_;
};
}  // namespace

bool RunDepvarDialog(DepvarList* list) { return DepvarDialogClass(list).RunModal(); }
bool RunRegressorsDialog(RegressItemList* list) { return RegressorsDialogClass(list).RunModal(); }
bool RunPickLagsDialog(const std::string& label, std::vector<int32_t>* lags) {
  return PickLagsDialogClass(label, lags).RunModal();
}
bool RunGetNameDialog(int series_number, const std::string& base_name, std::string* name,
                      std::vector<std::string>* names) {
  return GetNameDialogClass(series_number, base_name, name, names).RunModal();
}
