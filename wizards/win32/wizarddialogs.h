// The wizard dialogs, the small dialogs that edit their lists, and the menu
// commands that open them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "wizards/win32/wizarddialog.h"

class DepvarList;
class RegressItemList;

// Each runs its wizard modally; true on OK.
bool RunTransformWizard();
bool RunDifferWizard();
bool RunFilterWizard();
bool RunMVStatsWizard();
bool RunCreateWizard();
bool RunStatsWizard();
bool RunCrossWizard();
bool RunVCVWizard();
// The VAR, forecast, graph and DREV wizards (systemdialogs.cpp, graphdialogs.cpp).
bool RunVARWizard();
bool RunUForecastWizard();
bool RunVARForecastWizard();
bool RunDREVWizard();
bool RunGraphWizard();
bool RunGRPARMWizard();

// "Select Variables" and "Select Regressors" edit the list in place.
bool RunDepvarDialog(DepvarList* list);
bool RunRegressorsDialog(RegressItemList* list);
// "Set Lags": on OK the expanded lag list.
bool RunPickLagsDialog(const std::string& label, std::vector<int32_t>* lags);
// "Series Name": on OK the name; with "Use List from Below" the list's names
// go to *names and the first is the name.
bool RunGetNameDialog(int series_number, const std::string& base_name, std::string* name,
                      std::vector<std::string>* names);

// The menu: whether the id is a wizard item this program builds; the item's
// command (false when the id is none of them); the items' states.
bool WizardCommandBuilt(int id);
bool DoWizardCommand(int id);
void RefreshWizardMenus();
