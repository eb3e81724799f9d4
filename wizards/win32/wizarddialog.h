// The Win32 side of the wizards: the base dialog every wizard derives from,
// and the writing of a wizard's text into the input window. What a wizard
// checks and writes is its portable model's (wizards/model); the dialog
// reads its controls into the model's state, shows a refusal on the field it
// names, and inserts the accepted text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/win32/dialog.h"
#include "wizards/model/outcome.h"

// Whether a wizard may open now: in interactive mode, with an input window
// that waits for a line (nothing runs, nothing queued).
bool WizardsMayOpen();
// The text into the input window as one "Wizard Insertion" step, marked, and
// run through the Enter key's path while Paste AND Execute is on.
void InsertIntoInputWindow(const std::string& text);
// The framework's alert box.
void WizardAlert(const std::string& text);

class WizardDialogClass : public EDialog {
 public:
  WizardDialogClass(const char* resource, int control_count);
  // Validate and OnAccept are the model's one function: Validate keeps its
  // text, OnAccept writes it.
  bool Validate() override;
  void OnAccept() override;
  bool OnCommand(int index, UINT message, int code) override;

 protected:
  // The model's check and text of the dialog's present contents.
  virtual WizardOutcome Accept() = 0;
  // A control's notification other than a range spinner's.
  virtual void OnControl(int index, int code) {}
  // The default kind (RangeSpinKind) of the spinner at this index.
  virtual int SpinKind(int spinner) { return 1; }
  // The reference range of the forecast and estimation kinds (false: none).
  virtual bool ReferenceRange(int32_t* first, int32_t* last) { return false; }

  // The range spinners (their date fields just before them) and the series
  // pick list whose range they default to (0: none).
  void SetRangeItems(int start_spinner, int end_spinner, int series_list);
  // A further pair of date spinners with the same defaults.
  void AddSpinners(int start_spinner, int end_spinner);
  void StepRangeField(int spinner, bool is_start, int step);

  // Series combos: the listed series, the first one selected in the series
  // window preselected, else the only one (true when one was selected);
  // without a selection; with an empty first item.
  bool FillSeriesCombo(int index);
  void FillSeriesComboPlain(int index);
  void FillSeriesComboOrBlank(int index);
  void FillChoices(int index, const std::vector<std::string>& names, int selected);
  void ShowControls(const std::vector<int>& indexes, bool show);

  std::string Text(int index) const { return GetControlText(index, 5000); }
  int Choice(int index) const { return GetComboSelection(index); }
  // The alert, then the field focused with its selection.
  void ShowRefusal(const WizardRefusal& refusal);
  // The "..." of a variables or regressor field: the field's list edited in
  // "Select Variables" or "Select Regressors", written back on OK.
  void EditVariablesField(int field);
  void EditRegressorField(int field);

 private:
  struct Spinner {
    int index;
    bool is_start;
  };
  std::vector<Spinner> spinners_;
  int series_list_ = 0;
  std::string text_;
};
