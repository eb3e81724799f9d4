// The regression, regression-test and time-series model wizards' dialogs
// and their menu commands.
#pragma once
#include <string>
#include <vector>

#include "wizards/win32/wizarddialog.h"

bool RunRegressionWizard();
bool RunDDVWizard();
bool RunPRegWizard();
bool RunEquationWizard();
bool RunRegressionTestWizard();
bool RunBoxJenkWizard();
bool RunGarchWizard();
bool RunESmoothWizard();
bool RunX11Wizard();

// The model wizards' menu commands: the wizard of the id, null for none.
using WizardRun = bool (*)();
WizardRun FindModelWizard(int id);
// Every id FindModelWizard knows, for the menu's graying.
const int* ModelWizardIds(int* count);

// The selected items of a multiple-selection list box, in order.
std::vector<int> ListBoxSelection(HWND list);

// A wizard with a regressor field: "..." edits the field's list in
// "Select Regressors" and writes it back.
class RegressionWizardDialogClass : public WizardDialogClass {
 public:
  using WizardDialogClass::WizardDialogClass;

 protected:
  void EditRegressorField(int field);
  // A check box or combo's notification that changes what is shown.
  static bool Changes(int code) { return code == BN_CLICKED || code == CBN_SELCHANGE; }
};
