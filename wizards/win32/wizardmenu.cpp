// The wizard items of the Wizards, Data and Statistics menus.
#include "app/model/datedialog.h"
#include "core/calendar/calendar.h"
#include "framework/win32/application.h"
#include "wizards/model/datawizards.h"
#include "wizards/model/insertion.h"
#include "wizards/win32/datawizards.h"
#include "wizards/win32/modelwizards.h"
#include "wizards/win32/wizarddialogs.h"

namespace {
constexpr int kPasteAndExecute = 10401;

// The Calendar wizard: the date dialog for the workspace, from the calendar
// it last chose (the workspace's at the first opening).
bool RunCalendarWizard() {
  static bool remembered_set = false;
  static CalendarScheme remembered;
  if (!remembered_set) {
    remembered = CurrentCalendar;
    remembered_set = true;
  }
  CalendarScheme chosen = remembered;
  std::string text;
  const bool ok = RunDateDialog("Workspace", &chosen, true);
  if (ok) {
    remembered = chosen;
    text = BuildCalendarLine(chosen);
  }
  InsertIntoInputWindow(text);
  return ok;
}

struct WizardItem {
  int id;
  bool (*run)();
};
constexpr WizardItem kWizards[] = {
    {10403, RunCalendarWizard}, {10406, RunTransformWizard}, {10407, RunCreateWizard}, {10408, RunDifferWizard},
    {10409, RunFilterWizard},   {10410, RunMVStatsWizard},   {10411, RunStatsWizard},  {10426, RunCrossWizard},
    {10427, RunVCVWizard},
    // Reading data: the data-file window's selection, another format.
    {10404, RunMolvDataWizard}, {10405, RunOtherDataWizard},
    // VAR, forecasts, graphs and DREV.
    {10419, RunVARWizard}, {10421, RunUForecastWizard}, {10428, RunVARForecastWizard}, {10422, RunGraphWizard},
    {10430, RunGRPARMWizard}, {10431, RunDREVWizard},
};

const WizardItem* FindWizard(int id) {
  for (const WizardItem& w : kWizards)
    if (w.id == id) return &w;
  return nullptr;
}
}  // namespace

bool WizardCommandBuilt(int id) {
  return id == kPasteAndExecute || FindWizard(id) != nullptr || FindModelWizard(id) != nullptr;
}

bool DoWizardCommand(int id) {
  if (id == kPasteAndExecute) {
    TogglePasteAndExecute();
    RefreshWizardMenus();
    return true;
  }
  const WizardItem* wizard = FindWizard(id);
  const WizardRun run = wizard ? wizard->run : FindModelWizard(id);
  if (!run) return false;
  // A command posted while an instruction runs does nothing.
  if (WizardsMayOpen()) run();
  return true;
}

void RefreshWizardMenus() {
  EApplication* app = EApplication::Get();
  if (!app) return;
  const bool open = WizardsMayOpen();
  for (const WizardItem& w : kWizards) app->EnableCommand(w.id, open);
  int models = 0;
  const int* model_ids = ModelWizardIds(&models);
  for (int i = 0; i < models; ++i) app->EnableCommand(model_ids[i], open);
  app->EnableCommand(kPasteAndExecute, true);
  app->CheckCommand(kPasteAndExecute, PasteAndExecute());
}
