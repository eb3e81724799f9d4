// One calendar for a table of series: the series' calendars and ranges are
// merged into a common calendar, whose time is walked as keys; each key maps
// back to an entry of every series (or to none).
//
// Keys: year * periods + period for periods a year (every N years counts as
// one period a year), the Gregorian day number for day-based calendars, the
// entry's position for undated ones. The sub-index is the individual of a
// panel or the position within the day of an intraday calendar.
#pragma once
#include <cstdint>
#include <string>

#include "core/calendar/calendar.h"

struct TableKey {
  int64_t key = 0;
  int32_t sub = 1;
};

class TableCalendar {
 public:
  // The first series gives the calendar and the range of keys.
  void Start(const CalendarScheme& calendar, int32_t first, int32_t last);
  // Widens the calendar and range to take the series too; error 1838 when the
  // calendars cannot be brought together.
  void Merge(const CalendarScheme& calendar, int32_t first, int32_t last);

  // Walks the keys from the first to the last, existing or not.
  TableKey First() const { return {first_key_, first_sub_}; }
  bool Next(TableKey* k) const;  // false after the last
  bool Exists(const TableKey& k) const;
  int64_t CountKeys() const;

  // The entry of a series (calendar, entries first..last to write) that the
  // key stands for, or kEntryNone.
  int32_t EntryOf(const TableKey& k, const CalendarScheme& calendar, int32_t first, int32_t last) const;
  // True when EntryOf is key + *offset (then checked against first..last)
  // for every key: one calendar of plain positions or periods a year.
  bool EntryOffset(const CalendarScheme& calendar, int64_t* offset) const;
  std::string Label(const TableKey& k) const;
  // The common calendar as a scheme starting at the first key.
  CalendarScheme Scheme() const;

 private:
  enum Family { kPositions, kPeriods, kDays };
  struct Keys {
    int64_t first_key, last_key;
    int32_t first_sub, last_sub;
  };
  static Family FamilyOf(const CalendarScheme& c);
  static TableKey KeyOf(int32_t entry, const CalendarScheme& c);
  static Keys KeysOf(const CalendarScheme& c, int32_t first, int32_t last);
  void Rescale(Keys* keys, int64_t from, int64_t to) const;

  Family family_ = kPositions;
  int16_t structure_ = kCalendarPlain;
  int32_t per_ = 0;         // entries a day (intraday) or per individual (panel)
  int16_t kind_ = kFreqUndated;
  int64_t periods_ = 1;     // periods a year (periods family)
  int64_t step_ = 1;        // every N years or every N days (keys apart)
  int64_t origin_ = 0;      // a key that exists when step_ > 1
  int32_t days_a_week_ = 7; // days per week
  int64_t first_key_ = 0, last_key_ = -1;
  int32_t first_sub_ = 1, last_sub_ = 1;
};
