/*
 * Builds one calendar that covers several series and finds which entry of each series belongs on a
 * given line of it. Dates become integer keys, with a sub-index for the individual of a panel or
 * the slot within a day, so calendars are compared and widened by plain arithmetic. Start takes
 * the first series and Merge widens the result by each further one. Next and Exists then walk the
 * lines, EntryOf leads from a line back to a series, and Label and Scheme describe the result.
 * Finish merging before keeping any key, since Merge can change the periods a year that keys are
 * counted in.
 */
#include "dataio/engine/tablealign.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "core/base/errors.h"
#include "core/base/output.h"

namespace {

// Rounds towards minus infinity where C++ division rounds towards zero: -1 by 12 gives -1, and
// FloorMod gives 11. Remainders therefore stay in 0 to b - 1 for keys below zero as well.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

// A panel or intraday scheme with per below 1 counts as plain, so later code can rely on per being
// at least 1 whenever there is a structure.
int16_t StructureOf(const CalendarScheme& c) {
  return c.per >= 1 && (c.structure == kCalendarPanel || c.structure == kCalendarIntraday) ? c.structure
                                                                                         : int16_t{kCalendarPlain};
}
// Values below 1 count as 1, which keeps the divisors and steps taken from it above zero.
int64_t Param(const CalendarScheme& c) { return c.param >= 1 ? c.param : 1; }
int64_t PeriodsOf(const CalendarScheme& c) { return c.kind == kFreqPerYear ? Param(c) : 1; }
int64_t DayKey(const DateRecord& d) { return DayNumberFromDate(FourDigitYear(d.year), d.period, d.day); }

// Keys scaled from `from` to `to` periods a year: a start key goes to the
// first sub-period, an end key to the last.
int64_t RescaleStart(int64_t s, int64_t from, int64_t to) { return FloorDiv(to * (s - 1), from) + 1; }
// From 1 to 4 periods a year, the year 2000 has key 2001: as a start it becomes 8001 (2000:1), as
// an end 8004 (2000:4).
int64_t RescaleEnd(int64_t e, int64_t from, int64_t to) { return FloorDiv(to * e, from); }

}  // namespace

// Only calendars of one family have comparable keys: periods of a year, day numbers, or bare
// positions.
TableCalendar::Family TableCalendar::FamilyOf(const CalendarScheme& c) {
  switch (c.kind) {
    case kFreqPerYear:
    case kFreqEveryNYears: return kPeriods;
    case kFreqDaysPerWeek:
    case kFreqEveryNDays: return kDays;
    default: return kPositions;
  }
}

TableKey TableCalendar::KeyOf(int32_t entry, const CalendarScheme& c) {
  DateRecord d;
  int32_t sub = 1;
  EntryToDate(entry, c, &d, &sub);
  TableKey k;
  k.sub = StructureOf(c) == kCalendarPlain ? 1 : sub;
  switch (FamilyOf(c)) {
    case kPeriods:
      // Quarter 2000:2 gives 2000 * 4 + 2 = 8002. A calendar of every N years uses year + 1, the
      // key an annual calendar gives the same year, so the two can be merged directly.
      k.key = c.kind == kFreqPerYear ? int64_t{FourDigitYear(d.year)} * Param(c) + d.period
                                     : int64_t{FourDigitYear(d.year)} + 1;
      break;
    case kDays: k.key = DayKey(d); break;
    default: k.key = d.ordinal; break;
  }
  return k;
}

TableCalendar::Keys TableCalendar::KeysOf(const CalendarScheme& c, int32_t first, int32_t last) {
  // A last entry before the first is raised to it, so an empty range still yields the keys of one
  // entry.
  const TableKey a = KeyOf(first, c), b = KeyOf(std::max(first, last), c);
  Keys k{a.key, b.key, a.sub, b.sub};
  const int16_t st = StructureOf(c);
  if (st == kCalendarIntraday) {
    // The range may begin or end within a day, but the table shows whole days, so all slots are
    // taken.
    k.first_sub = 1;
    k.last_sub = c.per;
  } else if (st == kCalendarPanel && a.sub != b.sub) {
    // Several individuals: every position of an individual.
    k.first_key = KeyOf(1, c).key;
    k.last_key = KeyOf(c.per, c).key;
  }
  return k;
}

void TableCalendar::Rescale(Keys* keys, int64_t from, int64_t to) const {
  keys->first_key = RescaleStart(keys->first_key, from, to);
  keys->last_key = RescaleEnd(keys->last_key, from, to);
}

// Resets the state from one series; the range is of its entries, not of keys.
void TableCalendar::Start(const CalendarScheme& c, int32_t first, int32_t last) {
  family_ = FamilyOf(c);
  structure_ = StructureOf(c);
  per_ = structure_ == kCalendarPlain ? 0 : c.per;
  kind_ = family_ == kPositions ? int16_t{kFreqUndated} : c.kind;
  periods_ = PeriodsOf(c);
  step_ = (c.kind == kFreqEveryNYears || c.kind == kFreqEveryNDays) ? Param(c) : 1;
  days_a_week_ = c.kind == kFreqDaysPerWeek ? static_cast<int32_t>(std::min<int64_t>(Param(c), 7)) : 7;
  const Keys k = KeysOf(c, first, last);
  first_key_ = k.first_key;
  last_key_ = k.last_key;
  first_sub_ = k.first_sub;
  last_sub_ = k.last_sub;
  // origin_ stays a key on the step grid that Exists tests against, even when Merge later moves
  // first_key_ below it.
  origin_ = first_key_;
  if (kind_ == kFreqEveryNYears && step_ == 1) kind_ = kFreqPerYear;
}

// Widens the calendar to hold this series too. Error 1838 is raised when structures or families
// differ, or when neither number of periods a year divides the other: 4 and 12 merge to 12, while
// 4 and 6 cannot.
void TableCalendar::Merge(const CalendarScheme& c, int32_t first, int32_t last) {
  if (StructureOf(c) != structure_ || FamilyOf(c) != family_) RaiseError(1838);
  Keys k = KeysOf(c, first, last);
  const int64_t series_origin = k.first_key;
  if (family_ == kPeriods) {
    const int64_t p = PeriodsOf(c);
    int64_t origin = series_origin;
    if (p != periods_) {
      const int64_t hi = std::max(p, periods_), lo = std::min(p, periods_);
      if (hi % lo != 0) RaiseError(1838);
      if (periods_ < hi) {
        Keys own{first_key_, last_key_, first_sub_, last_sub_};
        Rescale(&own, periods_, hi);
        first_key_ = own.first_key;
        last_key_ = own.last_key;
        // The origin moves to the finer scale along with the range, otherwise its distance to
        // other keys would mix two units.
        origin_ = RescaleStart(origin_, periods_, hi);
        periods_ = hi;
      }
      if (p < hi) {
        Rescale(&k, p, hi);
        origin = RescaleStart(origin, p, hi);
      }
    }
    if (kind_ == kFreqEveryNYears && c.kind == kFreqEveryNYears) {
      // Every key of either series must exist: steps and offsets share the gcd.
      step_ = std::gcd(std::gcd(step_, Param(c)), std::abs(origin - origin_));
    } else {
      // A step survives only between two calendars of every N years; every 4 years from 2000 with
      // every 6 from 2002 gives gcd(4, 6, 2) = 2.
      step_ = 1;
    }
    if (step_ == 1) kind_ = kFreqPerYear;
  } else if (family_ == kDays) {
    const bool week = c.kind == kFreqDaysPerWeek;
    if (kind_ == kFreqDaysPerWeek && week) {
      // The larger number suffices because Exists keeps the first days of the week, so a 7-day
      // week contains a 5-day one.
      days_a_week_ = std::max<int32_t>(days_a_week_, static_cast<int32_t>(std::min<int64_t>(Param(c), 7)));
    } else if (kind_ == kFreqEveryNDays && !week) {
      step_ = std::gcd(std::gcd(step_, Param(c)), std::abs(series_origin - origin_));
    } else {
      // Days a week with every N days: the same days when 7 a week meets every
      // day, or one day a week (Mondays) meets every 7 days from a Monday.
      const int64_t d = week ? std::min<int64_t>(Param(c), 7) : days_a_week_;
      const int64_t n = week ? step_ : Param(c);
      const int64_t o = week ? origin_ : series_origin;
      const bool same = (d == 7 && n == 1) || (d == 1 && n == 7 && FloorMod(o + 6, 7) == 0);
      // Without an exact match the calendar falls back to every day, which holds the days of both.
      if (!same) {
        kind_ = kFreqEveryNDays;
        step_ = 1;
      }
    }
  }
  first_key_ = std::min(first_key_, k.first_key);
  last_key_ = std::max(last_key_, k.last_key);
  if (structure_ == kCalendarIntraday) {
    // Slots are matched by number: 8 a day with 24 a day gives 24, and EntryOf finds nothing in
    // the shorter series from slot 9 on.
    per_ = std::max(per_, c.per);
    first_sub_ = 1;
    last_sub_ = per_;
  } else {
    if (structure_ == kCalendarPanel) per_ = std::max(per_, c.per);
    first_sub_ = std::min(first_sub_, k.first_sub);
    last_sub_ = std::max(last_sub_, k.last_sub);
  }
}

// Steps k to the next line and returns false past the end. Intraday lines run through the slots of
// a day before the next day; panel lines run through the dates of one individual before the next
// individual. Keys off the calendar are visited too, so callers test Exists, as CountKeys does.
bool TableCalendar::Next(TableKey* k) const {
  if (structure_ == kCalendarIntraday) {
    if (++k->sub > last_sub_) {
      k->sub = first_sub_;
      ++k->key;
    }
    return k->key <= last_key_;
  }
  if (structure_ == kCalendarPanel) {
    if (++k->key > last_key_) {
      k->key = first_key_;
      ++k->sub;
    }
    return k->sub <= last_sub_;
  }
  ++k->key;
  return k->key <= last_key_;
}

bool TableCalendar::Exists(const TableKey& k) const {
  if (structure_ == kCalendarIntraday && (k.sub < 1 || k.sub > per_)) return false;
  // With 5 days a week, remainders 0 to 4 are kept, and 5 and 6 are left out.
  if (family_ == kDays && kind_ == kFreqDaysPerWeek) return FloorMod(k.key + 6, 7) < days_a_week_;
  if (step_ > 1) return FloorMod(k.key - origin_, step_) == 0;
  return true;
}

int64_t TableCalendar::CountKeys() const {
  if (last_key_ < first_key_) return 0;
  int64_t n = 0;
  TableKey k = First();
  do {
    if (Exists(k)) ++n;
  } while (Next(&k));
  return n;
}

// Returns the series' entry for a line, or kEntryNone when its own calendar lacks the date or the
// entry lies outside first to last.
int32_t TableCalendar::EntryOf(const TableKey& k, const CalendarScheme& c, int32_t first, int32_t last) const {
  int64_t pos = 0;
  switch (FamilyOf(c)) {
    case kPeriods: {
      const int64_t p = PeriodsOf(c);
      const int64_t ratio = periods_ / p;
      // A coarser series appears only on the first sub-period: a quarterly one in a monthly table
      // has 2000:2 at April (key 24004, own key 8002) and nothing at May.
      if (ratio < 1 || FloorMod(k.key - 1, ratio) != 0) return kEntryNone;
      const int64_t own = FloorDiv(k.key - 1, ratio) + 1;
      const int64_t start_year = FourDigitYear(c.start_year);
      if (c.kind == kFreqPerYear) {
        pos = own - (start_year * p + c.start_period) + 1;
      } else {
        // For every 4 years from 2000, 2008 is 8 years on and gives position 3, while 2006 leaves
        // remainder 2 and has no entry.
        const int64_t years = own - 1 - start_year;
        if (FloorMod(years, Param(c)) != 0) return kEntryNone;
        pos = FloorDiv(years, Param(c)) + 1;
      }
      break;
    }
    case kDays: {
      DateRecord d, back;
      DateFromDayNumber(k.key, &d);
      pos = DateToEntry(c, d);
      PeriodToDate(static_cast<int32_t>(pos), c, &back);
      if (DayKey(back) != k.key) return kEntryNone;  // not a day of the series' calendar
      break;
    }
    default: pos = k.key - c.base + 1; break;
  }
  int64_t entry = pos;
  switch (StructureOf(c)) {
    case kCalendarPanel:
      if (pos < 1 || pos > c.per) return kEntryNone;
      // Entries run individual by individual: with per 10, position 4 of individual 3 is entry 24.
      entry = (int64_t{k.sub} - 1) * c.per + pos;
      break;
    case kCalendarIntraday:
      if (k.sub < 1 || k.sub > c.per) return kEntryNone;
      entry = (pos - 1) * c.per + k.sub;
      break;
    default: break;
  }
  if (entry < first || entry > last) return kEntryNone;
  return static_cast<int32_t>(entry);
}

// A shortcut for plain calendars where entry = key + offset throughout. False means that EntryOf
// must be asked line by line; on success the caller still has to check the entry against the
// series' range.
bool TableCalendar::EntryOffset(const CalendarScheme& c, int64_t* offset) const {
  if (StructureOf(c) != kCalendarPlain) return false;
  switch (FamilyOf(c)) {
    case kPeriods:
      if (c.kind != kFreqPerYear || PeriodsOf(c) != periods_) return false;
      *offset = 1 - (FourDigitYear(c.start_year) * periods_ + c.start_period);
      return true;
    case kPositions: *offset = 1 - int64_t{c.base}; return true;
    default: return false;
  }
}

std::string TableCalendar::Label(const TableKey& k) const {
  std::string label;
  if (family_ == kPeriods) {
    // Periods count from 1, so 1 is taken off before dividing: with 12 a year, 24012 gives year
    // 2000 and period 12, not period 0 of 2001.
    label = FormatToString("%04lu:%02lu", static_cast<int32_t>(FloorDiv(k.key - 1, periods_)),
                           static_cast<int32_t>(FloorMod(k.key - 1, periods_) + 1));
  } else if (family_ == kDays) {
    DateRecord d;
    DateFromDayNumber(k.key, &d);
    label = FormatToString("%04lu:%02lu:%02lu", d.year, d.period, d.day);
  } else {
    label = FormatToString("%06lu", static_cast<int32_t>(k.key));
  }
  // Lines of a panel or of an intraday calendar differ by their sub-index too.
  if (structure_ == kCalendarPanel) return FormatToString("%d//%s", k.sub, label);
  if (structure_ == kCalendarIntraday) {
    std::string sub = std::to_string(k.sub);
    // Padded to the width of per_, so slot 5 of 24 reads 05 and labels of one day sort in order.
    const size_t digits = std::to_string(per_).size();
    if (sub.size() < digits) sub.insert(0, digits - sub.size(), '0');
    return label + "//" + sub;
  }
  return label;
}

// The scheme starts at first_key_, so its first entry is the first date of the table; the year is
// recovered by undoing the key formula of KeyOf.
CalendarScheme TableCalendar::Scheme() const {
  CalendarScheme c;
  c.structure = structure_;
  c.per = per_;
  c.kind = kind_;
  if (family_ == kPeriods) {
    c.base = 0;
    if (kind_ == kFreqEveryNYears) {
      c.param = static_cast<int32_t>(step_);
      c.start_year = static_cast<int32_t>(first_key_ - 1);
      c.start_period = 1;
    } else {
      c.param = static_cast<int32_t>(periods_);
      c.start_year = static_cast<int32_t>(FloorDiv(first_key_ - 1, periods_));
      c.start_period = static_cast<int32_t>(FloorMod(first_key_ - 1, periods_) + 1);
    }
  } else if (family_ == kDays) {
    DateRecord d;
    DateFromDayNumber(first_key_, &d);
    c.base = static_cast<int32_t>(first_key_);
    c.param = kind_ == kFreqDaysPerWeek ? days_a_week_ : static_cast<int32_t>(step_);
    c.start_year = d.year;
    c.start_period = d.period;
    c.start_day = d.day;
  } else {
    c.kind = kFreqUndated;
    c.base = static_cast<int32_t>(first_key_);
    c.param = 1;
  }
  SetLabelDigits(&c);
  return c;
}
