// Moving entries and ranges between calendar schemes.
#pragma once
#include <cstdint>

#include "core/calendar/calendar.h"

// The entry of the scheme whose period holds the day (dated schemes).
int32_t DayToEntry(int64_t day_number, const CalendarScheme& scheme);
// An entry of `from` as an entry of `to`: with `first` the first target period
// starting on or after the source period, else the last one ending on or
// before it. A panel on one side only is error 1838.
int32_t ConvertEntryBetweenCalendars(int32_t entry, const CalendarScheme& from, const CalendarScheme& to,
                                     bool first);
// Moves range[0..1] from `source` to `target` keeping its entry count; without
// `convert` the source scheme is copied into the target. Error 1838 when the
// schemes cannot be converted.
bool ConvertRangeToCalendar(bool convert, CalendarScheme* target, const CalendarScheme& source, int32_t range[2]);
// A scheme that both schemes' data can be brought to.
void CommonCalendar(const CalendarScheme& a, const CalendarScheme& b, CalendarScheme* out);
// Overlap of the day spans [as, ae) and [bs, be) as a share of B; +2 when A
// lies wholly before B, -2 wholly after.
double PeriodShare(double as, double ae, double bs, double be);
// +2 when A's period lies wholly before B's, -2 wholly after, else the share
// of B's period that A's covers (1 for equal undated entries). a and b are the
// sub-numbers of EntryToDate.
double PeriodOverlap(int32_t a, const DateRecord& date_a, const CalendarScheme& s, int32_t b,
                     const DateRecord& date_b, const CalendarScheme& t);
