// Calendar schemes, Gregorian day numbers, entry/date conversion and date labels.
#include "core/calendar/calendar.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "core/base/errors.h"
#include "core/base/output.h"

// The member defaults are the undated scheme, so this needs no dynamic initialisation.
CalendarScheme CurrentCalendar;

namespace {

// Entries before the start are negative: C++ '/' truncates, these floor.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
// For a positive b the result lies in 0 to b - 1, also for negative a: FloorMod(-1, 7) is 6.
int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }
// Rounds up by flooring the negated value: CeilDiv(5, 3) is -FloorDiv(-5, 3) = 2.
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// Entry arithmetic runs in 64 bits and is cut here, so an overflow lands on the end of the INTEGER
// range instead of wrapping.
int32_t Clamp32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Element m holds the days of the first m months of a common year; users add the leap day
// themselves. The thirteenth element lets MonthLength subtract for December too.
const int kCumulativeDays[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
// Shared state behind GetMonthLength. SetFebruaryLength changes the February element, so it has to
// run for the wanted year before the lengths are read.
int g_month_table[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Weekday index, 0 = Monday, of the scheme's base day. A two-digit start year
// stands for 1900 + year when it meets the days of the week: the base keeps
// the year as written, its weekday is that of the same day in 1900 + year.
int BaseWeekdayIndex(const CalendarScheme& s) {
  int64_t day = s.base;
  if (s.start_year >= 0 && s.start_year < 100)
    day += DayNumberFromDate(s.start_year + 1900, 1, 1) - DayNumberFromDate(s.start_year, 1, 1);
  return WeekdayOfDayNumber(day) - 1;
}

// A parameter below 1 reads as 1, since the result is used as a divisor.
int32_t PositiveParam(const CalendarScheme& s) { return s.param >= 1 ? s.param : 1; }
// A panel or intraday scheme without a positive `per` is treated as plain, so code behind this
// test can divide by `per`.
bool IsStructured(const CalendarScheme& s) {
  return (s.structure == kCalendarPanel || s.structure == kCalendarIntraday) && s.per >= 1;
}

// The year difference date - start, with a two-digit year on one side and a
// four-digit year on the other read as 1900 + year.
int64_t YearDifference(int64_t year, int64_t start_year) {
  // Year 85 against start 1980 gives -1895 + 1900 = 5, and 1990 against start 85 gives 1905 - 1900
  // = 5. Two short or two long years need no correction.
  int64_t dy = year - start_year;
  const bool year_short = year >= 0 && year < 100;
  const bool start_short = start_year >= 0 && start_year < 100;
  if (year_short && start_year > 1000) dy += 1900;
  if (start_short && year > 1000) dy -= 1900;
  return dy;
}

// The period (1..p) of a day of the year; the year's own length keeps
// 31 December of a leap year inside the last period.
int PeriodOfDay(int64_t year, int month, int day, int32_t p) {
  // When p divides 12 the periods are whole months: for p = 4, May gives 4 / 3 + 1 = 2.
  if (12 % p == 0) return (month - 1) / (12 / p) + 1;
  // Other counts cut the year into equal shares. For p = 52, 31 December of a leap year is 365 *
  // 52 / 366, floored to 51, so period 52; dividing by 365 would give 53.
  const int64_t doy = DayNumberFromDate(year, month, day) - DayNumberFromDate(year, 1, 1);
  return static_cast<int>(FloorDiv(doy * p, DaysInYear(year))) + 1;
}

std::string TrimLeading(std::string s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

std::string ZeroPadded(int64_t value, int digits) {
  if (digits <= 0) return FormatToString("%ld", value);
  // The width goes into the format text so any printf engine can take it.
  const std::string format = "%0" + std::to_string(digits) + "ld";
  return FormatToString(format.c_str(), value);
}

// One "%ld" in the manner of sscanf: blanks skipped, sign, digits.
bool ScanLong(const char*& p, int64_t* value) {
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  // The look-ahead demands a digit after the sign, so a lone "-" fails here; strtoll then reads
  // again from p, sign included.
  const char* q = p;
  if (*q == '+' || *q == '-') ++q;
  if (*q < '0' || *q > '9') return false;
  // strtoll sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would look like a range error.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(p, &end, 10);
  // Moved before the range check, so even a refused number is consumed.
  p = end;
  // A number beyond INTEGER range reads as unreadable rather than wrapped.
  if (errno == ERANGE || v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
    return false;
  *value = v;
  return true;
}

// With takes_parameter set, `name` is a format whose "%ld" receives the scheme's parameter.
struct FrequencyRow {
  const char* brief;
  const char* name;
  bool takes_parameter;
};
// Indexed by the result of GetFrequencyIndex, 0 to 12, so the row order must follow that function.
const FrequencyRow kFrequencyRows[13] = {
    {"U", "Undated", false},    {"A", "Annual", false},     {"S", "Semi-Annual", false},
    {"Q", "Quarterly", false},  {"M", "Monthly", false},    {"i", "%ld/Year", true},
    {"D", "Daily(%ld)", true},  {"7", "Daily(7)", false},   {"W", "Weekly", false},
    {"B", "BiWeekly", false},   {"i", "%ld-Day", true},     {"i", "%ld-Year", true},
    {"i", "Irregular", false},
};

}  // namespace

CalendarScheme UndatedCalendar() { return CalendarScheme{}; }
void ResetCurrentCalendar() { CurrentCalendar = UndatedCalendar(); }

bool IsUndatedKind(int kind) { return kind == kFreqUndated0 || kind == kFreqUndated; }
int DaysPerWeek(const CalendarScheme& s) { return std::clamp<int32_t>(s.param, 1, 7); }
bool IsDayKind(int kind) { return kind == kFreqDaysPerWeek || kind == kFreqEveryNDays; }
// Relies on the dated kinds being numbered without a gap from kFreqPerYear to kFreqEveryNYears.
bool IsDatedScheme(const CalendarScheme& s) { return s.kind >= kFreqPerYear && s.kind <= kFreqEveryNYears; }
int32_t FourDigitYear(int32_t year) { return year >= 0 && year < 100 ? year + 1900 : year; }

// ---------------------------------------------------------------- days

bool IsLeapYear(int64_t y) { return (FloorMod(y, 4) == 0 && FloorMod(y, 100) != 0) || FloorMod(y, 400) == 0; }
int DaysInYear(int64_t y) { return IsLeapYear(y) ? 366 : 365; }
// A month outside 1 to 12 has length 0, which callers can test for.
int MonthLength(int64_t year, int month) {
  if (month < 1 || month > 12) return 0;
  if (month == 2) return IsLeapYear(year) ? 29 : 28;
  return kCumulativeDays[month] - kCumulativeDays[month - 1];
}

// Counts days in the Gregorian calendar extended both ways, with 1 January of year 1 as day 1. The
// day is not checked against the month, so one past its end runs into the next month.
int64_t DayNumberFromDate(int64_t year, int64_t month, int64_t day) {
  // A month outside 1..12 carries into the year.
  year += FloorDiv(month - 1, 12);
  // Month 13 becomes January of the next year and month 0 December of the previous one;
  // PeriodBounds relies on this for the end of the last period.
  month = FloorMod(month - 1, 12) + 1;
  const int64_t y = year - 1;
  // Days of the completed years, with their leap days. Flooring keeps the count right for year 0
  // and before.
  int64_t n = y * 365 + FloorDiv(y, 4) - FloorDiv(y, 100) + FloorDiv(y, 400);
  n += kCumulativeDays[month - 1];
  // The leap day of the current year counts from March on.
  if (month > 2 && IsLeapYear(year)) ++n;
  return n + day;
}

// The inverse of DayNumberFromDate: peels off 400-year, 100-year, 4-year and single-year blocks,
// then finds the month. The month is returned in `period`.
void DateFromDayNumber(int64_t n, DateRecord* date) {
  int64_t r = n - 1;
  // 400 years have 146097 days. Flooring leaves a remainder of 0 or more for days before year 1,
  // so the plain divisions below are enough.
  const int64_t n400 = FloorDiv(r, 146097);
  r = FloorMod(r, 146097);
  int64_t n100 = r / 36524;
  if (n100 == 4) n100 = 3;  // the last day of a 400-year cycle
  r -= n100 * 36524;
  // Four years with one leap day have 1461 days.
  const int64_t n4 = r / 1461;
  r -= n4 * 1461;
  int64_t n1 = r / 365;
  if (n1 == 4) n1 = 3;  // the last day of a leap year
  r -= n1 * 365;
  const int64_t year = n400 * 400 + n100 * 100 + n4 * 4 + n1 + 1;
  int month = 1;
  while (month < 12 && r >= kCumulativeDays[month] + (month >= 2 && IsLeapYear(year) ? 1 : 0)) ++month;
  // Day 60 of a common year has r = 59, which passes January (31) and February (59); March has 59
  // days before it, so the day is 1.
  const int64_t before = kCumulativeDays[month - 1] + (month > 2 && IsLeapYear(year) ? 1 : 0);
  date->year = Clamp32(year);
  date->period = month;
  date->day = static_cast<int32_t>(r - before + 1);
  date->ordinal = 0;
}

void SetFebruaryLength(int64_t year) { g_month_table[1] = IsLeapYear(year) ? 29 : 28; }
int GetMonthLength(int month) { return month >= 1 && month <= 12 ? g_month_table[month - 1] : 0; }

// Takes off whole months until the rest fits: day 60 is 29 February in a leap year and 1 March
// otherwise. Numbers past the year's end stay in December with a day above 31.
void SplitDayOfYear(int day_of_year, int64_t year, int* month, int* day) {
  int m = 1;
  int d = day_of_year;
  while (m < 12 && d > MonthLength(year, m)) {
    d -= MonthLength(year, m);
    ++m;
  }
  *month = m;
  *day = d;
}

int DayOfYear(int64_t year, int month, int day) {
  return static_cast<int>(DayNumberFromDate(year, month, day) - DayNumberFromDate(year, 1, 1) + 1);
}

// Gives 1 for Monday to 7 for Sunday; day number 1 is a Monday.
int WeekdayOfDayNumber(int64_t n) { return static_cast<int>(FloorMod(n - 1, 7)) + 1; }

// Two-digit years are read as 19xx before the day number is taken, since the weekdays of year 90
// and 1990 need not agree.
int DayOfWeek(int64_t year, int64_t month, int64_t day) {
  if (year >= 0 && year < 100) year += 1900;
  return WeekdayOfDayNumber(DayNumberFromDate(year, month, day));
}

void FormatCurrentDateTime(std::string* date, std::string* time) {
  // One reading of the clock serves both texts, so date and time belong to the same moment. Either
  // pointer may be null.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  if (date) *date = FormatToString("%02d/%02d/%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  if (time) *time = FormatToString("%02d:%02d", local.tm_hour, local.tm_min);
}

// Returns Easter Sunday as days after 22 March, its earliest date, so the result runs from 0 to
// 34.
int EasterOffset(int year) {
  // The Gregorian computus (anonymous algorithm), right for every year; the
  // short two-constant rule only holds for 1900-2099.
  const int64_t y = FourDigitYear(year);
  const int64_t a = FloorMod(y, 19);
  const int64_t b = FloorDiv(y, 100);
  const int64_t c = FloorMod(y, 100);
  const int64_t d = FloorDiv(b, 4);
  const int64_t e = FloorMod(b, 4);
  const int64_t f = FloorDiv(b + 8, 25);
  const int64_t g = FloorDiv(b - f + 1, 3);
  const int64_t h = FloorMod(19 * a + b - d - g + 15, 30);
  const int64_t i = c / 4;
  const int64_t k = c % 4;
  // The days from the full moon found through h to the following Sunday; adding 32 keeps the sum
  // from going below 0.
  const int64_t l = FloorMod(32 + 2 * e + 2 * i - h - k, 7);
  const int64_t m = (a + 11 * h + 22 * l) / 451;
  // For 2024, h = 4, l = 5 and m = 0 give 123: month 123 / 31 = 3 and day 123 % 31 + 1 = 31, so
  // the offset is 9.
  const int64_t month = (h + l - 7 * m + 114) / 31;
  const int64_t day = (h + l - 7 * m + 114) % 31 + 1;
  return static_cast<int>(DayNumberFromDate(y, month, day) - DayNumberFromDate(y, 3, 22));
}

int NthWeekdayOfMonth(int year, int month, int weekday, int n) {
  const int e = DayOfWeek(year, month, 1);
  // If the month starts on Friday (e = 5), the third Thursday is 4 + 3 * 7 - 5 + 1 = 21. When the
  // weekday is not before e, its first date falls in the opening week and one week less is added.
  // With n = 0 the result is 0 or less, the last such day before the month.
  return weekday + (n - (weekday >= e ? 1 : 0)) * 7 - e + 1;
}

int NearestWeekday(int year, int month, int day, int weekday) {
  const int wd = DayOfWeek(year, month, day);
  const int back = static_cast<int>(FloorMod(wd - weekday, 7));
  // Up to three days back is nearer than going forward; from four on, the following one is nearer.
  int result = back <= 3 ? day - back : day + (7 - back);
  const int length = MonthLength(FourDigitYear(year), month);
  // The answer stays inside the month even if another date is nearer: from day 1 with two days
  // back, -1 becomes 6.
  if (result < 1) result += 7;
  if (length > 0 && result > length) result -= 7;
  return result;
}

int ObservedWeekday(int year, int month, int day) {
  const int wd = DayOfWeek(year, month, day);
  // Saturday moves to Friday, but a Saturday on the 1st goes to Monday the 3rd so as not to leave
  // the month.
  if (wd == 6) return day == 1 ? day + 2 : day - 1;
  // Sunday moves to Monday, but on the last day of the month it goes back to Friday for the same
  // reason.
  if (wd == 7) return day == MonthLength(FourDigitYear(year), month) ? day - 2 : day + 1;
  return day;
}

// ---------------------------------------------------------------- entries

void EntryToDate(int32_t entry, const CalendarScheme& s, DateRecord* date, int32_t* sub) {
  int64_t e = static_cast<int64_t>(entry) - 1;
  int32_t which = 1;
  if (IsStructured(s)) {
    // Panels store all periods of one individual together, intraday schemes all positions of one
    // period. With per = 10, entry 25 is individual 3, period 5 in a panel, but period 3, position
    // 5 in an intraday scheme.
    if (s.structure == kCalendarPanel) {
      which = Clamp32(FloorDiv(e, s.per) + 1);
      e = FloorMod(e, s.per);
    } else {
      which = static_cast<int32_t>(FloorMod(e, s.per)) + 1;
      e = FloorDiv(e, s.per);
    }
  }
  // `sub` may be null; it is 1 for a plain scheme.
  if (sub) *sub = which;
  PeriodToDate(Clamp32(e + 1), s, date);
}

namespace {
// The day number of period f + 1 of a calendar counted in days.
int64_t DayOfDayPeriod(int64_t f, const CalendarScheme& s) {
  // Entries lie N days apart, the first on the base day itself.
  if (s.kind == kFreqEveryNDays) return s.base + PositiveParam(s) * f;
  const int64_t d = DaysPerWeek(s);
  const int64_t w = BaseWeekdayIndex(s);
  // Days of the week already used before the base day. A base on a day beyond the d counted ones
  // is cut to d, which moves entry 1 to the next Monday.
  const int64_t m = std::min(w, d);
  const int64_t g = FloorDiv(m + f, d);
  // Five days a week from a Friday (w = 4): entry 2 has f = 1, m = 4 and g = 1, giving base + 7 +
  // 4 + 1 - 4 - 5 = base + 3, the Monday.
  return s.base + 7 * g + m + f - w - d * g;
}
}  // namespace

void PeriodToDate(int32_t k, const CalendarScheme& s, DateRecord* date) {
  *date = DateRecord{};
  const int64_t f = static_cast<int64_t>(k) - 1;
  switch (s.kind) {
    case kFreqPerYear: {
      const int64_t p = PositiveParam(s);
      // Counts periods from period 1 of the start year. Quarterly from 1990:4, entry 3 has fp = 6
      // and g = 1, so 1991 and period 6 - 4 = 2.
      const int64_t fp = f + s.start_period;
      const int64_t g = FloorDiv(fp - 1, p);
      date->year = Clamp32(s.start_year + g);
      date->period = static_cast<int32_t>(fp - p * g);
      date->day = 1;
      break;
    }
    case kFreqDaysPerWeek:
    case kFreqEveryNDays:
      // For day kinds the record holds a full date, with the month in `period`.
      DateFromDayNumber(DayOfDayPeriod(f, s), date);
      break;
    case kFreqEveryNYears:
      date->year = Clamp32(s.start_year + PositiveParam(s) * f);
      date->period = 1;
      date->day = 1;
      break;
    default:  // undated
      date->ordinal = Clamp32(s.base + f);
      date->year = Clamp32(s.start_year + f);
      break;
  }
}

// The inverse of PeriodToDate. For per-year schemes `period` must already be a period number, not
// a month; NormalizeDateToCalendar makes it one.
int32_t DateToEntry(const CalendarScheme& s, const DateRecord& date) {
  // Only the ordinal matters here; year, period and day are ignored.
  if (!IsDatedScheme(s)) return Clamp32(static_cast<int64_t>(date.ordinal) - s.base + 1);
  const int64_t dy = YearDifference(date.year, s.start_year);
  switch (s.kind) {
    case kFreqPerYear:
      return Clamp32(dy * PositiveParam(s) + date.period - s.start_period + 1);
    case kFreqEveryNYears:
      // With five-year periods from 1990, 1994 falls in entry 1 and 1989 in entry 0.
      return Clamp32(FloorDiv(dy, PositiveParam(s)) + 1);
    case kFreqDaysPerWeek: {
      const int64_t d = DaysPerWeek(s);
      const int64_t w = BaseWeekdayIndex(s);
      // Counts from the Monday of the base week. The year is rebuilt from the start year so that
      // it is written in the same style, two or four digits, as the one behind the base.
      const int64_t n = DayNumberFromDate(s.start_year + dy, date.period, date.day) - s.base + w;
      const int64_t h = FloorMod(n, 7);
      const int64_t q = FloorDiv(n, 7);
      // Days beyond the d counted ones go to the next week's first entry: with d = 5 and a Monday
      // base, Saturday (n = 5) and the following Monday (n = 7) both give 6.
      return Clamp32(q * d + std::min(d, h) - std::min(d, w) + 1);
    }
    default: {  // every N days: the first entry on or after the day
      const int64_t n = DayNumberFromDate(s.start_year + dy, date.period, date.day) - s.base;
      // An entry is dated by the last of its N days, hence the rounding up: with N = 7, a day
      // three after the base belongs to entry 2.
      return Clamp32(CeilDiv(n, PositiveParam(s)) + 1);
    }
  }
}

void NormalizeDateToCalendar(DateRecord* date, const CalendarScheme& s) {
  // Day 0 marks a record whose `period` is already a period number, so a second call changes
  // nothing.
  if (s.kind != kFreqPerYear || date->day == 0) return;
  int64_t year = static_cast<int64_t>(date->year) + FloorDiv(date->period - 1, 12);
  const int month = static_cast<int>(FloorMod(date->period - 1, 12)) + 1;
  // The widened year decides on the leap day, while the record keeps its year as written.
  date->period = PeriodOfDay(FourDigitYear(Clamp32(year)), month, date->day, PositiveParam(s));
  date->year = Clamp32(year);
  date->day = 0;
}

int32_t DateToEntryYMD(const CalendarScheme& s, int32_t year, int32_t month, int32_t day) {
  DateRecord date;
  date.year = year;
  date.period = month;
  date.day = day;
  // An undated scheme reads the year argument as its observation number.
  date.ordinal = year;
  if (s.kind == kFreqPerYear) {
    // A zero day would make the normalising step return at once and leave the month standing as a
    // period number.
    if (date.day == 0) date.day = 1;
    NormalizeDateToCalendar(&date, s);
  }
  return DateToEntry(s, date);
}

int32_t DateToEntryFromYear(const CalendarScheme& s, int32_t year, int32_t sub) {
  DateRecord date;
  date.year = year;
  date.ordinal = year;
  // For day kinds `sub` counts entries from the one that 1 January falls to; for the others it is
  // the period within the year.
  if (IsDayKind(s.kind)) {
    date.period = 1;
    date.day = 1;
    return Clamp32(static_cast<int64_t>(DateToEntry(s, date)) + sub - 1);
  }
  date.period = sub;
  return DateToEntry(s, date);
}

int32_t PeriodOfEntry(int32_t entry, const CalendarScheme& s) {
  // For a panel this is the period within the individual, for an intraday scheme the position
  // within the period.
  if (IsStructured(s)) return static_cast<int32_t>(FloorMod(static_cast<int64_t>(entry) - 1, s.per)) + 1;
  if (!IsDatedScheme(s)) return entry;
  DateRecord date;
  EntryToDate(entry, s, &date, nullptr);
  return date.period;
}

// Undoes the split made by EntryToDate: with per = 10, k = 3 and base = 5 give entry 25. A plain
// scheme ignores k.
int32_t CombineEntry(const CalendarScheme& s, int32_t k, int32_t base) {
  if (!IsStructured(s)) return base;
  return Clamp32(static_cast<int64_t>(base) + (static_cast<int64_t>(k) - 1) * s.per);
}

int32_t CombineEntryOrdered(const CalendarScheme& s, int32_t first, int32_t second) {
  // (individual - 1) * per + period for panels, (period - 1) * per + position
  // for intraday schemes: the same sum with the arguments in their own order.
  return CombineEntry(s, first, second);
}

bool LagStaysInIndividual(int32_t entry, int32_t lag, const CalendarScheme& s) {
  if (s.structure != kCalendarPanel || s.per < 1) return true;
  // Only panels have a border to cross. With per = 10, entry 21 is the first of its individual, so
  // lag 1 gives -1 and fails; a negative lag is a lead and is checked against the upper end.
  const int64_t at = FloorMod(static_cast<int64_t>(entry) - 1, s.per) - lag;
  return at >= 0 && at <= s.per - 1;
}

// Gives the bounds that EntryToDate and PeriodBounds would, without building a date. On false
// nothing is written and the caller must take that longer way.
bool EntryDaySpan(int32_t entry, const CalendarScheme& s, double* start, double* end) {
  if (IsStructured(s) || (s.kind != kFreqDaysPerWeek && s.kind != kFreqEveryNDays)) return false;
  const int64_t day = DayOfDayPeriod(static_cast<int64_t>(entry) - 1, s);
  // Dates of the years 0-99 stand for 19xx, and years past 32 bits are cut:
  // those take the way through the date.
  static const int64_t first_two_digit = DayNumberFromDate(0, 1, 1), past_two_digit = DayNumberFromDate(100, 1, 1);
  constexpr int64_t kFar = int64_t{365} * 1000000000;
  if ((day >= first_two_digit && day < past_two_digit) || day > kFar || day < -kFar) return false;
  const double n = static_cast<double>(day);
  *start = s.kind == kFreqEveryNDays ? n - PositiveParam(s) + 1.0 : n;
  *end = n + 1.0;
  return true;
}

// Bounds are half open: `end` is the day number after the last day, so neighbouring periods share
// a bound.
void PeriodBounds(const DateRecord& date, const CalendarScheme& s, double* start, double* end) {
  const int64_t year = FourDigitYear(date.year);
  switch (s.kind) {
    case kFreqPerYear: {
      const int64_t p = PositiveParam(s);
      if (12 % p == 0) {
        const int64_t months = 12 / p;
        // Quarter 4 starts in month 10 and ends at month 13, which DayNumberFromDate carries to
        // January of the next year.
        const int64_t first = (static_cast<int64_t>(date.period) - 1) * months + 1;
        *start = static_cast<double>(DayNumberFromDate(year, first, 1));
        *end = static_cast<double>(DayNumberFromDate(year, first + months, 1));
      } else {
        // Periods that are no whole months get fractional bounds, for p = 52 about 7.02 days
        // apart. A period number beyond p carries into later years.
        const int64_t y = year + FloorDiv(static_cast<int64_t>(date.period) - 1, p);
        const int64_t k = FloorMod(static_cast<int64_t>(date.period) - 1, p);
        const double length = DaysInYear(y);
        const double first = static_cast<double>(DayNumberFromDate(y, 1, 1));
        *start = first + static_cast<double>(k) * length / static_cast<double>(p);
        *end = first + static_cast<double>(k + 1) * length / static_cast<double>(p);
      }
      return;
    }
    // Undated entries are measured in ordinals, each one unit long, and not in days.
    case kFreqUndated0:
    case kFreqUndated:
      *start = date.ordinal;
      *end = static_cast<double>(date.ordinal) + 1.0;
      return;
    case kFreqDaysPerWeek: {
      const double n = static_cast<double>(DayNumberFromDate(year, date.period, date.day));
      *start = n;
      *end = n + 1.0;
      return;
    }
    case kFreqEveryNDays: {
      // The date is the last day of its N, so with N = 7 the span covers n - 6 to n.
      const double n = static_cast<double>(DayNumberFromDate(year, date.period, date.day));
      *start = n - PositiveParam(s) + 1.0;
      *end = n + 1.0;
      return;
    }
    case kFreqEveryNYears:
      *start = static_cast<double>(DayNumberFromDate(year, 1, 1));
      *end = static_cast<double>(DayNumberFromDate(year + PositiveParam(s), 1, 1));
      return;
    default:
      RaiseError(1503, static_cast<int>(s.kind));
  }
}

double DaysInPeriod(int32_t entry, const CalendarScheme& s) {
  DateRecord date;
  EntryToDate(entry, s, &date, nullptr);
  double start = 0, end = 0;
  PeriodBounds(date, s, &start, &end);
  return end - start;
}

int CountWeekdayInPeriod(int32_t entry, int weekday, const CalendarScheme& s) {
  if (weekday < 0 || weekday > 7) return 0;
  // Sunday may be given as 0 or 7.
  if (weekday == 0) weekday = 7;
  DateRecord date;
  EntryToDate(entry, s, &date, nullptr);
  double start = 0, end = 0;
  PeriodBounds(date, s, &start, &end);
  // A day belongs to the period in which it begins, so rounding both bounds up counts a day cut by
  // a fractional bound once across neighbouring periods.
  const int64_t first = static_cast<int64_t>(std::ceil(start));
  const int64_t n = static_cast<int64_t>(std::ceil(end)) - first;
  if (n <= 0) return 0;
  const int64_t distance = FloorMod(weekday - WeekdayOfDayNumber(first), 7);
  // A month of 31 days starting on Monday has 4 full weeks and 3 days over: Wednesday, at distance
  // 2, occurs 5 times and Thursday, at distance 3, only 4.
  return static_cast<int>(n / 7 + (distance < n % 7 ? 1 : 0));
}

bool IsMonthMultiple(const CalendarScheme& s) {
  return s.kind == kFreqPerYear && s.param >= 1 && 12 % s.param == 0;
}

// Makes the date of `entry` the scheme's new start. The date is worked out first, because the
// fields written next are the ones it is derived from.
void MoveCalendarStart(CalendarScheme* s, int32_t entry) {
  DateRecord date;
  EntryToDate(entry, *s, &date, nullptr);
  s->start_year = date.year;
  s->start_period = date.period;
  s->start_day = date.day;
  if (!IsDatedScheme(*s))
    s->base = date.ordinal;
  else if (IsDayKind(s->kind))
    s->base = Clamp32(DayNumberFromDate(date.year, date.period, date.day));
  else
    s->base = 0;
}

void CalendarStartingAt(int32_t entry, const CalendarScheme& s, CalendarScheme* out) {
  *out = s;
  DateRecord date;
  EntryToDate(entry, s, &date, nullptr);
  // An undated scheme restarts its count at 1, where MoveCalendarStart would keep the entry's
  // ordinal.
  if (!IsDatedScheme(s)) {
    out->start_year = 1;
    out->base = 1;
    return;
  }
  out->start_year = date.year;
  out->start_period = date.period;
  out->start_day = date.day;
  if (IsDayKind(s.kind)) out->base = Clamp32(DayNumberFromDate(date.year, date.period, date.day));
}

// Splits a starting entry into a scheme and the number of entries in that scheme that come before
// it.
void StoredCalendarAt(int32_t entry, const CalendarScheme& s, CalendarScheme* out, int32_t* before) {
  *before = 0;
  // A dated panel keeps its start, because moving it would break the fixed `per` entries of each
  // individual.
  if (IsDatedScheme(s) && s.structure == kCalendarPanel && s.per >= 1) {
    *out = s;
    *before = entry > 1 ? entry - 1 : 0;
    return;
  }
  if (IsDatedScheme(s) && s.structure == kCalendarIntraday && s.per >= 1) {
    // The second remainder keeps the position at 0 or more for entries below 1. With per = 24,
    // entry 30 has position 5, so the calendar starts at entry 25 and `before` is 5.
    const int32_t position = static_cast<int32_t>(((int64_t{entry} - 1) % s.per + s.per) % s.per);
    CalendarStartingAt(static_cast<int32_t>(int64_t{entry} - position), s, out);
    *before = position;
    return;
  }
  CalendarStartingAt(entry, s, out);
  if (!IsDatedScheme(s)) *before = entry > 1 ? entry - 1 : 0;
}

void SetLabelDigits(CalendarScheme* s) {
  // The number of digits of `per`: 9 gives 1 and 10 gives 2. The small excess over 1 guards
  // against a logarithm that falls just below a whole number at powers of ten.
  if (IsStructured(*s))
    s->label_digits = static_cast<int16_t>(std::floor(std::log10(static_cast<double>(s->per)) + 1.00001));
  else
    s->label_digits = 0;
}

// The order of the nine values must match UnpackCalendarVector. The label digits are left out and
// derived again when unpacking.
void PackCalendarVector(int32_t out[9], const CalendarScheme& s) {
  out[0] = kCalendarVectorMagic;
  out[1] = s.base;
  out[2] = s.structure;
  out[3] = s.per;
  out[4] = s.kind;
  out[5] = s.param;
  out[6] = s.start_year;
  out[7] = s.start_period;
  out[8] = s.start_day;
}

bool UnpackCalendarVector(const int32_t in[9], CalendarScheme* s) {
  if (in[0] != kCalendarVectorMagic) return false;
  // A stored vector is user data: refuse what would divide by zero or index
  // past the week rather than build a scheme that misbehaves later.
  const int32_t structure = in[2], per = in[3], kind = in[4], param = in[5];
  if (structure < kCalendarPlain || structure > kCalendarIntraday) return false;
  if (structure != kCalendarPlain && per < 1) return false;
  if (kind < kFreqUndated0 || kind > kFreqEveryNYears) return false;
  if (kind >= kFreqPerYear && param < 1) return false;
  if (kind == kFreqDaysPerWeek && param > 7) return false;
  // Built in a local scheme, so a refused vector leaves `*s` untouched. The range checks above
  // also make the casts to 16 bits lossless.
  CalendarScheme r;
  r.base = in[1];
  r.structure = static_cast<int16_t>(structure);
  r.per = structure == kCalendarPlain ? 0 : per;
  r.kind = static_cast<int16_t>(kind);
  r.param = param;
  r.start_year = in[6];
  r.start_period = in[7];
  r.start_day = in[8];
  SetLabelDigits(&r);
  *s = r;
  return true;
}

// ---------------------------------------------------------------- labels

std::string FormatDateLabel(int32_t entry, const CalendarScheme& s, bool dated) {
  // Without dating the label is simply the entry number.
  if (!dated) return TrimLeading(FormatToString("%10ld", entry));
  DateRecord date;
  int32_t sub = 1;
  EntryToDate(entry, s, &date, &sub);
  std::string label;
  if (!IsDatedScheme(s)) {
    if (s.structure == kCalendarPanel && IsStructured(s))
      label = ZeroPadded(date.ordinal, s.label_digits);
    else
      label = TrimLeading(FormatToString("%10ld", date.ordinal));
  } else if (IsDayKind(s.kind)) {
    // Gives for instance 1990:05:17; other dated kinds stop after the period, as in 1990:02.
    label = TrimLeading(FormatToString("%4lu:%02lu:%02lu", date.year, date.period, date.day));
  } else {
    label = TrimLeading(FormatToString("%4lu:%02lu", date.year, date.period));
  }
  if (!IsStructured(s)) return label;
  // The individual stands before "//" and the intraday position after it, the places where
  // SplitDateLabel looks for them.
  if (s.structure == kCalendarPanel) return TrimLeading(FormatToString("%6ld//%s", sub, label));
  return TrimLeading(label + "//" + ZeroPadded(sub, s.label_digits));
}

std::string FormatCalendarRange(const CalendarScheme& s, int32_t first, int32_t last, bool brief) {
  const std::string name = FormatFrequencyName(s, brief);
  const std::string from = FormatDateLabel(first, s, true);
  const std::string to = FormatDateLabel(last, s, true);
  return FormatToString(brief ? "%s %s %s" : "%s Data From %s To %s", name, from, to);
}

int GetDateLabelLength(const CalendarScheme& s, bool dated) {
  // The label of entry 999 serves as a sample for the width, plus one column.
  if (dated && IsDatedScheme(s)) return static_cast<int>(FormatDateLabel(999, s, true).size()) + 1;
  return 7;
}

// Maps equal frequencies of different kinds to one row: one day per week and every 7 days both
// give 8, Weekly. Parameters without a name of their own go to the rows that print the number.
int GetFrequencyIndex(const CalendarScheme& s) {
  switch (s.kind) {
    case kFreqUndated0:
    case kFreqUndated:
      return 0;
    case kFreqPerYear:
      switch (s.param) {
        case 1: return 1;
        case 2: return 2;
        case 4: return 3;
        case 12: return 4;
        default: return 5;
      }
    case kFreqDaysPerWeek:
      return s.param == 1 ? 8 : 6;
    case kFreqEveryNDays:
      switch (s.param) {
        case 1: return 7;
        case 7: return 8;
        case 14: return 9;
        default: return 10;
      }
    case kFreqEveryNYears:
      return 11;
    default:
      return 12;
  }
}

std::string FormatFrequencyName(const CalendarScheme& s, bool brief) {
  const FrequencyRow& row = kFrequencyRows[GetFrequencyIndex(s)];
  // The brief form leaves out the panel or intraday structure.
  if (brief) return row.brief;
  const std::string name = row.takes_parameter ? FormatToString(row.name, s.param) : std::string(row.name);
  if (IsStructured(s)) {
    if (s.structure == kCalendarPanel) return FormatToString("Panel(%ld) of %s", s.per, name);
    return FormatToString("%ld/Day of %s", s.per, name);
  }
  return name;
}

namespace {
// The date part of a label and its individual (panel) or position
// (intraday) after "//"; false for a "//" the scheme cannot take.
bool SplitDateLabel(std::string_view text, const CalendarScheme& s, std::string* part, int32_t* sub) {
  *part = std::string(text);
  *sub = 1;
  // Without "//" the whole text is the date and `sub` stays 1. A number that cannot be read gives
  // 0 and still returns true.
  const size_t split = text.find("//");
  if (split == std::string_view::npos) return true;
  if (!IsStructured(s)) return false;
  std::string number;
  if (s.structure == kCalendarPanel) {
    number = std::string(text.substr(0, split));
    *part = std::string(text.substr(split + 2));
  } else {
    *part = std::string(text.substr(0, split));
    number = std::string(text.substr(split + 2));
  }
  const char* p = number.c_str();
  int64_t v = 0;
  *sub = ScanLong(p, &v) ? static_cast<int32_t>(v) : 0;
  return true;
}

// "%ld%c%ld%c%ld": year, any separator, period or month, any separator, day.
int ScanDateNumbers(const std::string& part, int64_t values[3]) {
  const char* p = part.c_str();
  int count = 0;
  while (count < 3) {
    if (count > 0) {
      if (*p == '\0') break;
      // Skipping it unseen lets "1990-5-17" read as 1990, 5 and 17; otherwise the hyphen would be
      // taken as a minus sign.
      ++p;  // the separator, whatever it is
    }
    if (!ScanLong(p, &values[count])) break;
    ++count;
  }
  return count;
}
}  // namespace

// A result of 0 means either that no number leads the date or that the scheme cannot take the
// "//".
int DateLabelNumberCount(std::string_view text, const CalendarScheme& s) {
  std::string part;
  int32_t sub = 1;
  if (!SplitDateLabel(text, s, &part, &sub)) return 0;
  int64_t values[3] = {0, 0, 0};
  return ScanDateNumbers(part, values);
}

// Returns 1 for a label it could read, 0 for a "//" the scheme cannot take and -1 when no number
// leads the date.
int ParseDateLabel(std::string_view text, const CalendarScheme& s, DateRecord* date, int32_t* sub) {
  *date = DateRecord{};
  std::string part;
  if (!SplitDateLabel(text, s, &part, sub)) return 0;
  int64_t values[3] = {0, 0, 0};
  const int count = ScanDateNumbers(part, values);
  if (count == 0) return -1;
  // ScanLong accepts INTEGER values only, so these casts lose nothing; numbers not given stay 0.
  date->year = static_cast<int32_t>(values[0]);
  date->period = static_cast<int32_t>(values[1]);
  date->day = static_cast<int32_t>(values[2]);
  // The first number is stored as the ordinal too, which is what an undated scheme reads.
  date->ordinal = static_cast<int32_t>(values[0]);
  // "1990" names the first period of 1990, not the one before it.
  if (IsDatedScheme(s) && date->period == 0) date->period = 1;
  if (IsDayKind(s.kind) && date->day == 0) date->day = 1;
  return 1;
}

bool DateLabelToEntry(std::string_view text, const CalendarScheme& s, int32_t* entry) {
  DateRecord date;
  int32_t sub = 1;
  // Both failure codes end here, before `*entry` is written.
  if (ParseDateLabel(text, s, &date, &sub) != 1) return false;
  // For a per-year scheme the second number counts periods, not months: "1990:2" in a quarterly
  // scheme is the second quarter.
  const int32_t k = DateToEntry(s, date);
  if (!IsStructured(s)) {
    *entry = k;
  } else if (s.structure == kCalendarPanel) {
    *entry = CombineEntryOrdered(s, sub, k);
  } else {
    *entry = CombineEntryOrdered(s, k, sub);
  }
  return true;
}
