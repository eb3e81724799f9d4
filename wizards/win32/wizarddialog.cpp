/*
 * Carries a wizard's input from its dialog controls to text in the input window. Validate asks the
 * derived class's Accept for an outcome: a refusal becomes an alert and a focused field, while
 * accepted text waits in text_ until OnAccept inserts it, so OnAccept relies on a successful
 * Validate before it. Spinner notifications take their own path through OnCommand to
 * StepRangeField, which rewrites the date in the neighbouring control. The list-filling methods
 * all feed their combos through the NameItem callback.
 */
#include "wizards/win32/wizarddialog.h"

#include <commctrl.h>

#include "app/win32/interactive.h"
#include "app/win32/textwindow.h"
#include "core/base/hooks.h"
#include "core/calendar/calendar.h"
#include "framework/win32/state.h"
#include "wizards/model/insertion.h"
#include "wizards/model/lists.h"
#include "wizards/model/workspace.h"
#include "wizards/win32/wizarddialogs.h"

namespace {
// The up-down class has to be registered before a dialog containing such a control is created, so
// the constructor calls this. The static flag keeps it to one registration per process.
void RegisterSpinners() {
  static bool done = false;
  if (done) return;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&icc);
  done = true;
}

// The untyped pointer must address a vector of strings. False marks the end of the list: with
// three names, items 0 to 2 succeed and item 3 fails.
bool NameItem(int item, void* names, std::string* out) {
  const auto& list = *static_cast<const std::vector<std::string>*>(names);
  if (item < 0 || static_cast<size_t>(item) >= list.size()) return false;
  *out = list[static_cast<size_t>(item)];
  return true;
}
}  // namespace

bool WizardsMayOpen() {
  const IOWindow* in = IO().input;
  return InteractiveMode == 1 && in && !Framework().busy && !IO().line_pending && !IO().block_pending &&
         !InterpreterPaused() && in->run_state == runstate::kWaiting;
}

void InsertIntoInputWindow(const std::string& text) {
  auto* in = static_cast<MOLVTextDocument*>(IO().input);
  if (!in) return;
  const bool run = InsertWizardText(&in->Text(), text);
  // The inserted text is displayed before any of it runs.
  in->RefreshDisplay(true);
  if (run) in->ExecuteInputLines();
}

void WizardAlert(const std::string& text) {
  if (Hooks().show_alert) Hooks().show_alert(text.c_str());
}

WizardDialogClass::WizardDialogClass(const char* resource, int control_count) : EDialog(resource, control_count) {
  RegisterSpinners();
  // The run Paste AND Execute starts comes before the closed dialog's
  // controls (a combo of every series) are taken down.
  DestroyWhenIdle();
}

bool WizardDialogClass::Validate() {
  WizardOutcome outcome = Accept();
  if (!outcome.accepted) {
    ShowRefusal(outcome.refusal);
    return false;
  }
  // Reached only on acceptance, so a refusal leaves the earlier text_ untouched.
  text_ = std::move(outcome.text);
  return true;
}

void WizardDialogClass::OnAccept() { InsertIntoInputWindow(text_); }

void WizardDialogClass::ShowRefusal(const WizardRefusal& refusal) {
  WizardAlert(refusal.message);
  // A field of zero or less means the refusal concerns no single control, and the focus stays
  // where it is.
  if (refusal.field <= 0) return;
  if (HWND control = ControlWindow(refusal.field)) {
    if (refusal.select_start != -1) {
      // A combo box's edit takes its selection through CB_SETEDITSEL.
      char cls[16] = "";
      GetClassNameA(control, cls, sizeof cls);
      if (lstrcmpiA(cls, "ComboBox") == 0)
        SendMessageA(control, CB_SETEDITSEL, 0, MAKELPARAM(refusal.select_start, refusal.select_end));
      else
        SendMessageA(control, EM_SETSEL, static_cast<WPARAM>(refusal.select_start), refusal.select_end);
    }
    SetFocus(control);
  }
}

bool WizardDialogClass::OnCommand(int index, UINT message, int code) {
  // For WM_NOTIFY the code is the spinner's step. A notification from an unregistered index ends
  // here and never reaches OnControl.
  if (message == WM_NOTIFY) {
    for (const Spinner& s : spinners_)
      if (s.index == index) StepRangeField(index, s.is_start, code);
    return true;
  }
  OnControl(index, code);
  return true;
}

void WizardDialogClass::SetRangeItems(int start_spinner, int end_spinner, int series_list) {
  series_list_ = series_list;
  AddSpinners(start_spinner, end_spinner);
}

// Pairs accumulate across calls. An end_spinner of 0 registers a lone start spinner.
void WizardDialogClass::AddSpinners(int start_spinner, int end_spinner) {
  spinners_.push_back({start_spinner, true});
  if (end_spinner > 0) spinners_.push_back({end_spinner, false});
}

// The date field must sit at the index just before its spinner: spinner 7 edits control 6.
void WizardDialogClass::StepRangeField(int spinner, bool is_start, int step) {
  const int kind = SpinKind(spinner);
  SeriesRecord* series = nullptr;
  if (series_list_ && kind == kSpinSeriesRange) {
    const std::string name = Text(series_list_);
    std::string ignored;
    if (!name.empty()) series = LookupSeriesByName(name, &ignored);
  }
  int32_t first = kEntryNotGiven, last = kEntryNotGiven;
  // Both ends are reset together, so an override that fails after setting one cannot leave half a
  // range.
  if (!ReferenceRange(&first, &last)) first = last = kEntryNotGiven;
  const RangeSpin spin = RangeSpinFor(kind, is_start, series_list_ != 0, series, first, last);
  std::string out, message;
  if (StepDateText(Text(spinner - 1), step, CurrentCalendar, spin, &out, &message))
    SetControlText(spinner - 1, out);
  else
    WizardAlert(message);
}

bool WizardDialogClass::FillSeriesCombo(int index) {
  std::vector<std::string> names = ComboSeriesNames();
  FillComboFromCallback(index, NameItem, &names);
  // The result indexes names and is used directly as the combo position, so the combo must keep
  // the order of names.
  const int chosen = PreselectedComboIndex(names, SelectedSeriesNames());
  if (chosen < 0) return false;
  SetComboSelection(index, chosen);
  return true;
}

void WizardDialogClass::FillSeriesComboPlain(int index) {
  std::vector<std::string> names = ComboSeriesNames();
  FillComboFromCallback(index, NameItem, &names);
}

void WizardDialogClass::FillSeriesComboOrBlank(int index) {
  std::vector<std::string> names = ComboSeriesNamesOrBlank();
  FillComboFromCallback(index, NameItem, &names);
}

void WizardDialogClass::FillChoices(int index, const std::vector<std::string>& names, int selected) {
  // The callback takes a non-const pointer, hence the copy.
  std::vector<std::string> copy = names;
  FillComboFromCallback(index, NameItem, &copy);
  if (selected >= 0) SetComboSelection(index, selected);
}

void WizardDialogClass::ShowControls(const std::vector<int>& indexes, bool show) {
  for (int i : indexes) ShowControl(i, show);
}

void WizardDialogClass::EditVariablesField(int field) {
  DepvarList list;
  const ListError e = ParseVariablesText(Text(field), &list);
  if (!e.ok()) {
    // The selection's end is exclusive: an error at position 4 with length 3 selects from 4 to 7.
    ShowRefusal({e.message, field, e.position, e.position + e.length});
    return;
  }
  if (RunDepvarDialog(&list)) SetControlText(field, list.FieldText());
}

void WizardDialogClass::EditRegressorField(int field) {
  RegressItemList list;
  const ListError e = ParseRegressorText(Text(field), &list);
  if (!e.ok()) {
    ShowRefusal({e.message, field, e.position, e.position + e.length});
    return;
  }
  // The dialog edits the parsed list, not the field, so cancelling leaves the typed text as it
  // was.
  if (RunRegressorsDialog(&list)) SetControlText(field, list.FieldText());
}
