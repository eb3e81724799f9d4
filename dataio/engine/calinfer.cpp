#include "dataio/engine/calinfer.h"

#include "core/base/errors.h"
#include "core/io/fieldtokens.h"
#include "dataio/engine/engineflags.h"
#include "dataio/engine/importengine.h"

namespace {

enum class ItemDate { kNone, kDate, kImpossible };

ItemDate ParseItemDate(DateRecord* date) {
  const ReaderCallbacks& r = Import().reader;
  *date = DateRecord{};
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

void RecordDate(const DateRecord& date) {
  ImportState& s = Import();
  DateScan& scan = s.scan;
  if (date.year <= 0) return;
  if (scan.count == 0) scan.first = date;
  if (date.day > 0) {
    const DateRecord& p = scan.previous;
    const bool next_day = scan.count > 0 && p.year == date.year && p.period == date.period && date.day == p.day + 1;
    scan.run = next_day ? scan.run + 1 : 1;
    if (scan.run > scan.longest_run) scan.longest_run = scan.run;
  }
  if (date.period > scan.max_period) scan.max_period = date.period;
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

bool RecordFirstDate() {
  ImportState& s = Import();
  s.packed_dates.clear();
  s.packed_cursor = 0;
  s.scan = DateScan{};
  DateRecord date;
  const ItemDate got = ParseItemDate(&date);
  if (got == ItemDate::kNone) return false;
  if (got == ItemDate::kDate) {
    CheckPackable(date);
    s.scan.first = date;
    RecordDate(date);
  }
  return true;
}

void RecordNextDate() {
  DateRecord date;
  const ItemDate got = ParseItemDate(&date);
  // By variable the list must hold one date for every observation.
  if (got == ItemDate::kNone && DataEngine().by_variable) BadDateCell();
  if (got != ItemDate::kDate) return;
  CheckPackable(date);
  RecordDate(date);
}

void InferSourceCalendar() {
  ImportState& s = Import();
  const DateScan& scan = s.scan;
  CalendarScheme c;
  if (!DataEngine().dates || scan.count == 0) {
    c = UndatedCalendar();
    s.source = c;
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
    }
    if (c.kind == kFreqPerYear) {
      NormalizeDateToCalendar(&start, c);
      c.start_year = start.year;
      c.start_period = start.period;
      c.start_day = 0;
    } else {
      c.base = static_cast<int32_t>(first);
    }
  } else if (scan.max_period > 1) {
    c.kind = kFreqPerYear;
    const int32_t largest = scan.max_period;
    if (largest < start.period + n - 1)
      c.param = largest;
    else if (s.target.kind == kFreqPerYear && s.target.param >= largest)
      c.param = s.target.param;
    else
      c.param = largest >= 5 ? 12 : largest >= 3 ? 4 : largest == 2 ? 2 : 1;
  } else {
    c.kind = kFreqPerYear;
    c.param = 1;
    c.start_period = 1;
  }
  s.source = c;
}
