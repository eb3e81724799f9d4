// Calendar schemes built directly, for the calendar and conversion tests.
#pragma once
#include "core/calendar/calendar.h"

inline CalendarScheme PerYear(int32_t p, int32_t year, int32_t period) {
  CalendarScheme s;
  s.base = 0;
  s.kind = kFreqPerYear;
  s.param = p;
  s.start_year = year;
  s.start_period = period;
  return s;
}

inline CalendarScheme DayBased(int16_t kind, int32_t param, int32_t y, int32_t m, int32_t d) {
  CalendarScheme s;
  // The start is held twice, as a day number in `base` and as year, month and day, and the two
  // must agree; a per-year scheme keeps `base` at 0.
  s.base = static_cast<int32_t>(DayNumberFromDate(y, m, d));
  s.kind = kind;
  s.param = param;
  s.start_year = y;
  s.start_period = m;
  s.start_day = d;
  return s;
}
