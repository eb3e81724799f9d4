// Date fields of dialogs: stepping a field's date by spin-button steps.
#pragma once
#include <cstdint>
#include <string>

struct CalendarScheme;

// The field's text moved by step entries: an empty text starts from
// fallback, a plain number steps as a number, a date as an entry of the
// calendar; the result is kept within lowest and highest (-32766: no bound)
// and written as a date (a plain number stays one). False, out untouched,
// for a text that is no date.
bool StepDateText(const std::string& text, int32_t step, const CalendarScheme& calendar, int32_t lowest,
                  int32_t highest, int32_t fallback, std::string* out);
