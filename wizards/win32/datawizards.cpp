// The Data menu's two reading wizards: the series selected in the data-file
// window read with DATA(FORMAT=MOLV), and a text, spreadsheet or dBase file
// read through the import engine's preview.
#include "wizards/win32/datawizards.h"

#include <iterator>
#include <string>
#include <vector>

#include "app/model/datedialog.h"
#include "app/win32/datafiledoc.h"
#include "core/calendar/calendar.h"
#include "dataio/engine/importfile.h"
#include "dataio/engine/importpreview.h"
#include "framework/model/filetypes.h"
#include "framework/win32/filedialogs.h"
#include "wizards/model/datawizards.h"
#include "wizards/model/workspace.h"
#include "wizards/win32/wizarddialog.h"
#include "wizards/win32/wizarddialogs.h"

namespace {
// The picked entries of the window's file, in list order.
std::vector<DataFileSeries> SelectedFileSeries(MOLVDataDocument* window) {
  std::vector<DataFileSeries> out;
  const DataFileCatalog& catalog = window->Catalog();
  for (int32_t i = 0; i < window->GetCount() && i < catalog.Count(); ++i) {
    if (!window->IsSelected(i)) continue;
    const DataFileSeriesInfo& info = catalog.Listed(i).info;
    DataFileSeries s{info.name, info.calendar, info.count};
    // Values that start later in their calendar: entry 1 is the first value.
    if (info.offset != 0) MoveCalendarStart(&s.calendar, info.offset + 1);
    out.push_back(std::move(s));
  }
  return out;
}
// The file prompt's types in their order (OtherDataType), with the import
// reader of each (0: none reads it).
struct OtherType {
  int32_t file_type;
  int import_code;
};
constexpr OtherType kOtherTypes[] = {{2, kImportPrn},          {105, kImportExcel}, {102, kImportLotus},
                                     {110, kImportPrn},        {103, kImportCommaText}, {106, kImportDBase},
                                     {107, 0}};

// The file's name without its folder and extension: what "Series Name"
// proposes.
std::string BaseName(const std::string& path) {
  std::string name = path.substr(path.find_last_of("/\\") + 1);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}
}  // namespace

bool RunMolvDataWizard() {
  MOLVDataDocument* window = CurrentDataFileWindow();
  if (!window) {
    WizardAlert("Open the file with File-Open MOLVData\nSelect the series you want to read\nThen choose this wizard");
    return false;
  }
  const std::vector<DataFileSeries> series = SelectedFileSeries(window);
  if (series.empty()) {
    WizardAlert("In the MOLVData window, select the series you want to read\nThen choose this wizard");
    return false;
  }
  CalendarScheme proposed;
  int32_t count = 0;
  std::string message;
  if (!ProposeDataCalendar(series, &proposed, &count, &message)) {
    WizardAlert(message);
    return false;
  }
  CalendarScheme chosen = proposed;
  if (!RunDateDialog("Data", &chosen, true)) return false;
  const WizardOutcome outcome = MolvDataText(window->Path(), series, proposed, count, chosen);
  if (!outcome.accepted) {
    WizardAlert(outcome.refusal.message);
    return false;
  }
  InsertIntoInputWindow(outcome.text);
  return true;
}

bool RunOtherDataWizard() {
  static int32_t remembered = kOtherTypes[0].file_type;
  int32_t types[std::size(kOtherTypes) + 1] = {};
  for (size_t k = 0; k < std::size(kOtherTypes); ++k) types[k] = kOtherTypes[k].file_type;
  if (BrowseFileAndOpen(nullptr, nullptr, "Select Data File", types, remembered, 0) < 0) return false;
  const std::string path = CurrentFileName();
  remembered = GetLastFileDialogType();
  size_t chosen = 0;
  while (chosen < std::size(kOtherTypes) && kOtherTypes[chosen].file_type != remembered) ++chosen;
  if (chosen == std::size(kOtherTypes) || kOtherTypes[chosen].import_code == 0) return false;
  const auto type = static_cast<OtherDataType>(chosen);

  const std::string base = BaseName(path);
  ImportSeriesNamer namer(
      [&base](int32_t series, std::string* name, std::vector<std::string>* list) {
        return RunGetNameDialog(series, base, name, list);
      },
      WizardAlert);
  ImportPreviewHooks hooks;
  // The window's Import offers no organisation for dBase, whose records fix it.
  if (ImportOrganisationDialog dialog = InstalledImportOrganisationDialog();
      dialog && kOtherTypes[chosen].import_code != kImportDBase)
    hooks.organisation = dialog;
  // The data-file window's import asks the same: its dates, or Undated.
  hooks.dates = RunImportDateDialog;
  hooks.name = [&namer](const std::string& name, int32_t series) { return namer.Name(name, series); };
  ImportPreview read;
  int result = kPreviewFailed;
  std::string message;
  if (!RunQuietly([&] { result = ImportPreviewRead(kOtherTypes[chosen].import_code, path, hooks, &read); },
                  &message)) {
    // A reader's own error says what is wrong with the file.
    if (!message.empty()) WizardAlert(message);
    return false;
  }
  if (result == kPreviewPlainText) WizardAlert("Can't process this is a text file.\nDid you select the file format?");
  if (result != kPreviewRead) return false;
  OtherDataPreview preview;
  preview.calendar = read.calendar;
  preview.last_entry = read.last_entry;
  preview.by_rows = read.by_rows;
  preview.labels_found = namer.LabelsFound();
  preview.skips = read.skip_lines;
  preview.names = namer.Names();
  const WizardOutcome outcome = OtherDataText(path, type, preview);
  if (!outcome.accepted) {
    WizardAlert(outcome.refusal.message);
    return false;
  }
  if (outcome.text.empty()) return false;
  InsertIntoInputWindow(outcome.text);
  return true;
}
