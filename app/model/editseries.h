// EDIT on the working list of the DEDIT file: one series edit window per
// name given, or for the series picked in the "Edit Series" dialog. The
// windows themselves are the windowed program's (EditSeriesWindows).
#pragma once
#include <string>
#include <vector>

struct EditSeriesWindows {
  // The "Edit Series" dialog over FileSeriesNames(): true and the name on OK.
  bool (*pick_series)(std::string* name) = nullptr;
  // Opens a window on the series (a valid, upper-case name); modal windows
  // keep the run paused until they close.
  void (*open_series)(const std::string& name, bool modal) = nullptr;
};

// Error 1829 when no data file is open for editing. Without names the user
// picks one (Cancel: nothing). Each name given must be a series name ("%s
// is not a valid name" through the alert hook, and the next name follows).
void EditFileSeries(const std::vector<std::string>& names, bool modal, const EditSeriesWindows& windows);

// The names of the working list's series that are not deleted, in order,
// without trailing blanks.
std::vector<std::string> FileSeriesNames();
