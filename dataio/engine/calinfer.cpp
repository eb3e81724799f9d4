#include "dataio/engine/calinfer.h"

#include <cstring>
#include <string>
#include <string_view>

#include "core/base/errors.h"
#include "core/io/fieldtokens.h"
#include "dataio/engine/engineflags.h"
#include "dataio/engine/importengine.h"

namespace {

bool IsStructured(const CalendarScheme& c) {
  return (c.structure == kCalendarPanel || c.structure == kCalendarIntraday) && c.per >= 1;
}

// The token as a label of the target's panel or intraday calendar.
bool ParseStructuredLabel(DateRecord* date, int32_t* sub) {
  const CalendarScheme& target = Import().target;
  if (!IsStructured(target) || !std::strstr(FieldToken, "//")) return false;
  std::string text(FieldToken);
  while (!text.empty() && (text.back() == ' ' || text.back() == '"' || text.back() == '\'')) text.pop_back();
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '"' || text[start] == '\'')) ++start;
  DateRecord d;
  int32_t k = 1;
  // Individuals go on; positions within a period stop at the entries a period.
  if (ParseDateLabel(std::string_view(text).substr(start), target, &d, &k) != 1 || k < 1 ||
      (target.structure == kCalendarIntraday && k > target.per))
    return false;
  // Undated calendars count their entries: the date part is that number.
  if (!IsDatedScheme(target)) d = DateRecord{d.ordinal, 0, 0, d.ordinal};
  *date = d;
  *sub = k;
  return true;
}

enum class ItemDate { kNone, kDate, kImpossible };

ItemDate ParseItemDate(DateRecord* date, int32_t* sub) {
  const ReaderCallbacks& r = Import().reader;
  *date = DateRecord{};
  *sub = 1;
  if (ParseStructuredLabel(date, sub)) {
    Import().scan.structured = true;
    return ItemDate::kDate;
  }
  if (!r.parse_date) return ItemDate::kNone;
  // A date that does not exist would be read as another one. By observation
  // it is left out of the inference: when its column turns out to hold the
  // dates, reading its row refuses it with its line.
  const int cls = r.classify ? r.classify() : ClassifyFieldToken();
  if (cls >= kTokenDate1 && cls <= kTokenDate3 && !FieldDateIsPossible()) {
    if (DataEngine().by_variable) RaiseError(1813, FieldToken, DataReader().line);
    return ItemDate::kImpossible;
  }
  return r.parse_date(date) ? ItemDate::kDate : ItemDate::kNone;
}

[[noreturn]] void BadDateCell() {
  const ReaderCallbacks& r = Import().reader;
  const int cls = r.classify ? r.classify() : ClassifyFieldToken();
  RaiseError(1813, (cls == kTokenBlanks || cls == kTokenEmpty) ? "Empty Cell" : FieldToken, DataReader().line);
}

void RecordDate(const DateRecord& date, int32_t sub) {
  ImportState& s = Import();
  DateScan& scan = s.scan;
  if (date.year <= 0) return;
  if (scan.count == 0) scan.first = date;
  if (scan.count > 0 && !scan.went_back && !IsLaterTableDate(date, 1, scan.previous, 1, UndatedCalendar())) {
    scan.went_back = true;
    scan.last_increasing = scan.previous;
  }
  if (DataEngine().by_variable) s.packed_subs.push_back(sub);
  if (date.day > 0) {
    scan.same_day = scan.same_day == 0 || scan.same_day == date.day ? date.day : -1;
    scan.early_days = scan.early_days && date.day <= 3;
    scan.late_days =
        scan.late_days && date.period >= 1 && date.period <= 12 &&
        date.day > MonthLength(FourDigitYear(date.year), date.period) - 4;
    if (date.period >= 1 && date.period <= 12) scan.months |= 1u << (date.period - 1);
    const DateRecord& p = scan.previous;
    const bool next_day = scan.count > 0 && p.year == date.year && p.period == date.period && date.day == p.day + 1;
    scan.run = next_day ? scan.run + 1 : 1;
    if (scan.run > scan.longest_run) scan.longest_run = scan.run;
  }
  if (date.period > scan.max_period) {
    scan.max_period = date.period;
    scan.max_period_cell = FieldToken;
    scan.max_period_line = DataReader().line;
  }
  if (date.day > scan.max_day) scan.max_day = date.day;
  scan.previous = date;
  ++scan.count;
  if (DataEngine().by_variable) s.packed_dates.push_back(PackTableDate(date));
}

// Dates that the packed list cannot hold are refused with the cell; by
// variable so is a date without a year, which would leave its observation
// without a date.
void CheckPackable(const DateRecord& date) {
  if ((date.year <= 0 && DataEngine().by_variable) || date.day < 0 || date.day > kPackedMaxDay || date.period < 0 || date.period > kPackedMaxPeriod ||
      date.year > kPackedMaxYear)
    RaiseError(1813, FieldToken, DataReader().line);
}

}  // namespace

bool TargetPeriodDate(DateRecord* date) {
  const ImportState& s = Import();
  if (!s.scan.target_periods || date->day != 0) return true;
  const CalendarScheme& t = s.target;
  const int64_t first = DateToEntryFromYear(t, date->year, 1);
  const int64_t next = DateToEntryFromYear(t, date->year + 1, 1);
  if (date->period < 1 || date->period > next - first) return false;
  int32_t sub = 1;
  EntryToDate(static_cast<int32_t>(first + date->period - 1), t, date, &sub);
  return true;
}

uint32_t PackTableDate(const DateRecord& d) {
  return static_cast<uint32_t>(d.day) | (static_cast<uint32_t>(d.period) << 8) |
         (static_cast<uint32_t>(d.year) << 18);
}

DateRecord UnpackTableDate(uint32_t word) {
  DateRecord d;
  d.day = static_cast<int32_t>(word & 0xFFu);
  d.period = static_cast<int32_t>((word >> 8) & 0x3FFu);
  d.year = static_cast<int32_t>(word >> 18);
  return d;
}

bool IsTableDateItem() {
  const int cls = ClassifyFieldToken();
  if (cls >= kTokenDate1 && cls <= kTokenDate3) return true;
  DateRecord date;
  int32_t sub = 1;
  return ParseStructuredLabel(&date, &sub);
}

bool ParseStructuredTableLabel(DateRecord* date, int32_t* sub) { return ParseStructuredLabel(date, sub); }

bool IsLaterTableDate(const DateRecord& a, int32_t a_sub, const DateRecord& b, int32_t b_sub,
                      const CalendarScheme& c) {
  auto later = [](const DateRecord& x, const DateRecord& y) {
    const int32_t xy = FourDigitYear(x.year), yy = FourDigitYear(y.year);
    if (xy != yy) return xy > yy;
    if (x.period != y.period) return x.period > y.period;
    return x.day > y.day;
  };
  const bool same_date = !later(a, b) && !later(b, a);
  if (IsStructured(c) && c.structure == kCalendarPanel && a_sub != b_sub) return a_sub > b_sub;
  if (IsStructured(c) && c.structure == kCalendarIntraday && same_date) return a_sub > b_sub;
  return later(a, b);
}

bool RecordColumnDates(int64_t count, bool (*load)(int64_t row)) {
  if (count <= 0 || !load(0) || !RecordFirstDate()) return false;
  for (int64_t row = 1; row < count; ++row) {
    if (!load(row)) return false;
    RecordNextDate();
  }
  return true;
}

bool RecordFirstDate() {
  ImportState& s = Import();
  s.packed_dates.clear();
  s.packed_subs.clear();
  s.packed_cursor = 0;
  s.scan = DateScan{};
  DateRecord date;
  int32_t sub = 1;
  const ItemDate got = ParseItemDate(&date, &sub);
  if (got == ItemDate::kNone) return false;
  if (got == ItemDate::kDate) {
    CheckPackable(date);
    s.scan.first = date;
    RecordDate(date, sub);
  }
  return true;
}

void RecordNextDate() {
  DateRecord date;
  int32_t sub = 1;
  const ItemDate got = ParseItemDate(&date, &sub);
  // By variable the list must hold one date for every observation.
  if (got == ItemDate::kNone && DataEngine().by_variable) BadDateCell();
  if (got != ItemDate::kDate) return;
  CheckPackable(date);
  RecordDate(date, sub);
}

void InferSourceCalendar() {
  ImportState& s = Import();
  s.scan.target_periods = false;
  const DateScan& scan = s.scan;
  CalendarScheme c;
  if (!DataEngine().dates || scan.count == 0) {
    c = UndatedCalendar();
    s.source = c;
    return;
  }
  // Labels that name individuals or positions are the workspace calendar's own.
  if (scan.structured) {
    s.source = s.target;
    return;
  }
  DateRecord start = scan.first;
  c.base = 0;
  c.start_year = start.year;
  c.start_period = start.period;
  c.start_day = start.day;
  const int32_t n = scan.count;
  if (scan.max_day > 0) {
    const int64_t first = DayNumberFromDate(scan.first.year, scan.first.period, scan.first.day);
    const int64_t last = DayNumberFromDate(scan.previous.year, scan.previous.period, scan.previous.day);
    const double f = n > 1 ? static_cast<double>(last - first) / (n - 1) : 1.0;
    if (f < 7) {
      c.kind = scan.longest_run >= 6 ? kFreqEveryNDays : kFreqDaysPerWeek;
      c.param = scan.longest_run >= 6 ? 1 : 5;
    } else if (f <= 10) {
      c.kind = kFreqEveryNDays;
      c.param = 7;
    } else if (f <= 20) {
      c.kind = kFreqEveryNDays;
      c.param = 14;
    } else {
      c.kind = kFreqPerYear;
      c.param = f <= 40 ? 12 : f <= 120 ? 4 : f <= 200 ? 2 : 1;
      // Months, quarters or years dated by a day sit at one place in their
      // periods: the same day (or the first or last days) of months that
      // fall alike in each period. Days that do not (2001-01-05,
      // 2001-03-17; 2001-01-01 and 9999-12-31) are days: each value is
      // read at its own day, not spread over the period around it.
      const bool same_place = scan.same_day > 0 || scan.early_days || scan.late_days;
      const int32_t step = 12 / c.param;
      uint32_t alike = 0;  // the months that fall alike with the first one in a period
      for (int32_t m = (scan.first.period - 1) % step; m < 12; m += step) alike |= 1u << m;
      if (!same_place || (scan.months & ~alike) != 0) {
        c.kind = kFreqEveryNDays;
        c.param = 1;
      }
    }
    if (c.kind == kFreqPerYear) {
      NormalizeDateToCalendar(&start, c);
      c.start_year = start.year;
      c.start_period = start.period;
      c.start_day = 0;
    } else {
      c.base = static_cast<int32_t>(first);
    }
  } else if (scan.max_period > 12 && IsDayKind(s.target.kind) && IsDatedScheme(s.target) && !IsStructured(s.target)) {
    // Periods past twelve under a workspace counted in days are its own
    // weeks (or days) of a year, 2001:1 to 2001:52: read as the entries the
    // workspace gives those labels, not as a year of 52 equal parts that
    // drifts a day or so from the weeks each year. A week the workspace's
    // year does not have is refused with its line.
    s.scan.target_periods = true;
    c = s.target;
    DateRecord first = scan.first;
    if (TargetPeriodDate(&first)) c.base = static_cast<int32_t>(DayNumberFromDate(first.year, first.period, first.day));
    if (DataEngine().by_variable) {
      for (const uint32_t word : s.packed_dates) {
        DateRecord d = UnpackTableDate(word);
        if (!TargetPeriodDate(&d)) {
          const std::string cell = std::to_string(d.year) + ":" + std::to_string(d.period);
          RaiseError(1813, cell.c_str(), scan.max_period_line);
        }
      }
    }
  } else if (scan.max_period > 1) {
    c.kind = kFreqPerYear;
    const int32_t largest = scan.max_period;
    const bool target_per_year = s.target.kind == kFreqPerYear && s.target.param >= 1;
    if (largest < start.period + n - 1) {
      // The dates start a new year after their largest period. A count that
      // is no common frequency and not the workspace's own (2004:5 among
      // quarterly dates, 1987:14 among monthly ones) names periods the
      // workspace's year does not have: the table is read at the
      // workspace's frequency, and those dates are refused with their lines
      // instead of being converted from a year of five or fourteen periods.
      const bool common = largest == 1 || largest == 2 || largest == 4 || largest == 12;
      c.param = common || !target_per_year || s.target.param == largest ? largest : s.target.param;
    } else if (target_per_year && s.target.param >= largest)
      c.param = s.target.param;
    else
      c.param = largest >= 5 ? 12 : largest >= 3 ? 4 : largest == 2 ? 2 : 1;
    // A period the year does not have would land in the next year. By
    // observation its row refuses it when read (the values before it are
    // stored, as with a day that does not exist); by variable every
    // observation's date is known now.
    if (largest > c.param && DataEngine().by_variable) RaiseError(1813, scan.max_period_cell, scan.max_period_line);
  } else {
    c.kind = kFreqPerYear;
    c.param = 1;
    c.start_period = 1;
  }
  s.source = c;
}
