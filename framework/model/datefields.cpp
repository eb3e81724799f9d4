#include "framework/model/datefields.h"

#include <string>

namespace {
bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

// The entry a field's text names: a date with a period part (or an
// individual or position) by the calendar, a plain number as itself. False
// for a text that names none.
bool EntryOfField(const std::string& text, const CalendarScheme& calendar, int32_t* entry, bool* plain) {
  DateRecord date;
  int32_t sub = 1;
  if (ParseDateLabel(text, calendar, &date, &sub) != 1) return false;
  *plain = DateLabelNumberCount(text, calendar) < 2 && text.find("//") == std::string::npos;
  if (*plain) {
    *entry = date.ordinal;
    return true;
  }
  return DateLabelToEntry(text, calendar, entry);
}
}  // namespace

int GetDialogDateField(DialogControls& dialog, int index, const CalendarScheme& calendar, int32_t lowest,
                       int32_t highest, int32_t* out, bool required) {
  const std::string text = dialog.ControlText(index, 19);
  if (IsBlank(text) && !required) {
    *out = kNoDateBound;
    return -1;
  }
  int32_t entry = 0;
  bool plain = false;
  const char* message = "Illegal Date";
  if (EntryOfField(text, calendar, &entry, &plain)) {
    if ((lowest == kNoDateBound || entry >= lowest) && (highest == kNoDateBound || entry <= highest)) {
      *out = entry;
      return 1;
    }
    message = lowest != kNoDateBound && entry < lowest ? "Date Too Small" : "Date Too Large";
  }
  dialog.ReportField(index, message);
  return 0;
}

bool StepDateField(DialogControls& dialog, int index, int32_t step, const CalendarScheme& calendar, int32_t lowest,
                   int32_t highest, int32_t default_entry) {
  const std::string text = dialog.ControlText(index, 79);
  int64_t entry = default_entry;
  bool plain = false;
  if (!IsBlank(text)) {
    int32_t typed = 0;
    if (!EntryOfField(text, calendar, &typed, &plain)) {
      dialog.ReportField(index, "Bad Date Field");
      return false;
    }
    entry = typed;
  }
  entry += step;
  if (lowest != kNoDateBound && entry < lowest)
    entry = lowest;
  else if (highest != kNoDateBound && entry > highest)
    entry = highest;
  // Far beyond any bound the entry stays within what a label can show.
  if (entry > INT32_MAX) entry = INT32_MAX;
  if (entry < INT32_MIN + 2) entry = INT32_MIN + 2;
  dialog.SetControlText(index, FormatDateLabel(static_cast<int32_t>(entry), calendar, !plain));
  return true;
}
