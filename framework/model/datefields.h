// Date fields of dialogs: a date typed into a field read as an entry of a
// calendar, and the spin-button step of such a field.
#pragma once
#include <cstdint>

#include "core/calendar/calendar.h"
#include "framework/model/dialogcontrols.h"

// The bound that means "no bound", and the entry of an empty field.
inline constexpr int32_t kNoDateBound = kEntryNotGiven;

// Reads the field (at most 19 characters) as a date label of the calendar:
// a date with a period part is its entry, a plain number the entry of that
// number. 1 with *out the entry; -1 with *out kNoDateBound for an empty
// field that is not required; 0 after "Illegal Date", "Date Too Small" or
// "Date Too Large" (the field focused with its text selected).
int GetDialogDateField(DialogControls& dialog, int index, const CalendarScheme& calendar, int32_t lowest,
                       int32_t highest, int32_t* out, bool required);

// Adds step to the field's entry (the default entry when the field is
// empty), clamps it to lowest and highest (kNoDateBound: none) and writes it
// back: as a date label, or as a plain number when a plain number was typed.
// False after "Bad Date Field" for a text that is no date, or holds no number.
bool StepDateField(DialogControls& dialog, int index, int32_t step, const CalendarScheme& calendar, int32_t lowest,
                   int32_t highest, int32_t default_entry);
