/*
 * Turns a list of names, or one name from the pick dialog, into opened series windows, and lists
 * the names that can be picked.
 */
#include "app/model/editseries.h"

#include "core/base/errors.h"
#include "core/base/hooks.h"
#include "core/base/names.h"
#include "core/base/output.h"
#include "dataio/editing/dedit.h"

void EditFileSeries(const std::vector<std::string>& names, bool modal, const EditSeriesWindows& windows) {
  if (!DeditFileOpen()) RaiseError(1829);
  std::vector<std::string> chosen = names;
  if (chosen.empty()) {
    std::string picked;
    if (!windows.pick_series || !windows.pick_series(&picked)) return;
    chosen.push_back(picked);
  }
  for (std::string name : chosen) {
    // For a name of blanks only, find_last_not_of gives npos and npos + 1 is 0, so the name
    // becomes empty and is refused below.
    name.erase(name.find_last_not_of(' ') + 1);
    char checked[kNameLength + 1] = {};
    const bool fits = name.size() <= kNameLength;
    // copy writes no terminator; the zeroed extra character of the buffer supplies it.
    if (fits) name.copy(checked, kNameLength);
    if (!fits || name.empty() || !IsValidSeriesName(checked)) {
      if (Hooks().show_alert) Hooks().show_alert(FormatToString("%s is not a valid name", name).c_str());
      continue;
    }
    if (windows.open_series) windows.open_series(checked, modal);
  }
}

std::vector<std::string> FileSeriesNames() {
  std::vector<std::string> out;
  for (DeditSeriesEntry* e : WorkingEntries()) {
    if (e->deleted) continue;
    std::string name = e->name();
    name.erase(name.find_last_not_of(' ') + 1);
    out.push_back(name);
  }
  return out;
}
