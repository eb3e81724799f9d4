/*
 * Reads the field text as a plain number or a calendar entry, steps and clamps it in 64 bits, and
 * formats it in the notation it was read in.
 */
#include "app/model/datefield.h"

#include <cstdlib>

#include "core/calendar/calendar.h"

bool StepDateText(const std::string& text, int32_t step, const CalendarScheme& calendar, int32_t lowest,
                  int32_t highest, int32_t fallback, std::string* out) {
  const std::string field = text.substr(0, 79);
  const size_t a = field.find_first_not_of(" \t");
  int64_t entry = fallback;
  bool dated = true;
  if (a != std::string::npos) {
    const size_t b = field.find_last_not_of(" \t");
    const std::string word = field.substr(a, b - a + 1);
    char* end = nullptr;
    const long number = std::strtol(word.c_str(), &end, 10);
    // The number must fill the whole word: in "1990:1" strtol stops at the colon, so the word is
    // read as a date label.
    if (end != word.c_str() && *end == '\0') {
      entry = number;
      dated = false;
    } else {
      int32_t k = 0;
      if (!DateLabelToEntry(word, calendar, &k)) return false;
      entry = k;
    }
  }
  entry += step;
  // The lower bound is tested first, so it wins if lowest exceeds highest.
  if (lowest != kEntryNotGiven && entry < lowest)
    entry = lowest;
  else if (highest != kEntryNotGiven && entry > highest)
    entry = highest;
  if (entry < INT32_MIN) entry = INT32_MIN;
  if (entry > INT32_MAX) entry = INT32_MAX;
  *out = FormatDateLabel(static_cast<int32_t>(entry), calendar, dated);
  return true;
}
