// Calendar schemes, Gregorian day numbers, entry/date conversion and date labels.
//
// Day 1 is 1 January of year 1 in the proleptic Gregorian calendar. Entries
// are counted from 1; entries before the start are 0 or negative, and all
// entry arithmetic uses floor division so that they map to earlier dates.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

enum CalendarStructure : int16_t {
  kCalendarPlain = 0,
  kCalendarPanel = 1,     // the calendar repeats for each individual
  kCalendarIntraday = 2,  // each period holds several entries
};

enum FrequencyKind : int16_t {
  kFreqUndated0 = 0,  // 0 and 1 are both undated and treated alike
  kFreqUndated = 1,
  kFreqPerYear = 2,       // parameter: periods per year
  kFreqDaysPerWeek = 3,   // parameter: business days per week (1..7)
  kFreqEveryNDays = 4,    // parameter: N
  kFreqEveryNYears = 5,   // parameter: N
};

// The defaults are the undated scheme the interpreter reset leaves.
struct CalendarScheme {
  int32_t base = 1;  // day number of entry 1 (day kinds), number of entry 1 (undated), else 0
  int16_t structure = kCalendarPlain;
  int32_t per = 0;  // entries per individual (panel) or per period (intraday)
  int16_t kind = kFreqUndated0;
  int32_t param = 1;
  int16_t label_digits = 0;
  // Wider than the 16 bits the values need, so far-off entries never wrap.
  int32_t start_year = 1;
  int32_t start_period = 0;  // period, or month for day kinds
  int32_t start_day = 0;
};

struct DateRecord {
  int32_t year = 0;
  int32_t period = 0;  // period or month
  int32_t day = 0;     // 0 when the date names a period
  int32_t ordinal = 0; // entry number for undated data
};

// Range sentinels shared with the sample ranges: end not given, no usable entry.
inline constexpr int32_t kEntryNotGiven = -32766;
inline constexpr int32_t kEntryNone = -32765;

// The workspace's scheme.
extern CalendarScheme CurrentCalendar;
// What the interpreter reset leaves: undated, base 1, parameter 1, start year 1.
CalendarScheme UndatedCalendar();
void ResetCurrentCalendar();

bool IsUndatedKind(int kind);
bool IsDayKind(int kind);  // days per week or every N days
// The business days a week of a days-per-week scheme, a damaged count held to 1..7.
int DaysPerWeek(const CalendarScheme& scheme);
bool IsDatedScheme(const CalendarScheme& scheme);
// A year below 100 stands for 1900 + year where it meets four-digit years.
int32_t FourDigitYear(int32_t year);

// ---- Dates and days ----
int64_t DayNumberFromDate(int64_t year, int64_t month, int64_t day);
void DateFromDayNumber(int64_t n, DateRecord* date);
bool IsLeapYear(int64_t year);
int DaysInYear(int64_t year);
int MonthLength(int64_t year, int month);
// Month table for one year: SetFebruaryLength picks February, GetMonthLength reads it.
void SetFebruaryLength(int64_t year);
int GetMonthLength(int month);
void SplitDayOfYear(int day_of_year, int64_t year, int* month, int* day);
int DayOfYear(int64_t year, int month, int day);
// 1 (Monday) .. 7 (Sunday); a year below 100 is 1900 + year.
int DayOfWeek(int64_t year, int64_t month, int64_t day);
int WeekdayOfDayNumber(int64_t n);
// Local date "%02d/%02d/%04d" (month, day, year) and time "%02d:%02d".
void FormatCurrentDateTime(std::string* date, std::string* time);
// Days from 22 March to Easter Sunday of the year (Gregorian, any year).
int EasterOffset(int year);
int NthWeekdayOfMonth(int year, int month, int weekday, int n);
int NearestWeekday(int year, int month, int day, int weekday);
int ObservedWeekday(int year, int month, int day);

// ---- Entries and calendars ----
void EntryToDate(int32_t entry, const CalendarScheme& scheme, DateRecord* date, int32_t* sub);
void PeriodToDate(int32_t k, const CalendarScheme& scheme, DateRecord* date);
int32_t DateToEntry(const CalendarScheme& scheme, const DateRecord& date);
int32_t DateToEntryYMD(const CalendarScheme& scheme, int32_t year, int32_t month, int32_t day);
int32_t DateToEntryFromYear(const CalendarScheme& scheme, int32_t year, int32_t sub);
void NormalizeDateToCalendar(DateRecord* date, const CalendarScheme& scheme);
int32_t PeriodOfEntry(int32_t entry, const CalendarScheme& scheme);
int32_t CombineEntry(const CalendarScheme& scheme, int32_t k, int32_t base);
// Panels take (individual, period), intraday schemes (period, position).
int32_t CombineEntryOrdered(const CalendarScheme& scheme, int32_t first, int32_t second);
bool LagStaysInIndividual(int32_t entry, int32_t lag, const CalendarScheme& scheme);
// [start, end) of the date's period in day numbers; error 1503 for an unknown kind.
void PeriodBounds(const DateRecord& date, const CalendarScheme& scheme, double* start, double* end);
// The same days for entry k of a plain calendar counted in days (days a week,
// every N days) straight from the entry, without its date: false for other
// calendars, and for the entries whose dates take the way through the date.
bool EntryDaySpan(int32_t entry, const CalendarScheme& scheme, double* start, double* end);
double DaysInPeriod(int32_t entry, const CalendarScheme& scheme);
int CountWeekdayInPeriod(int32_t entry, int weekday, const CalendarScheme& scheme);
bool IsMonthMultiple(const CalendarScheme& scheme);
void MoveCalendarStart(CalendarScheme* scheme, int32_t entry);
void CalendarStartingAt(int32_t entry, const CalendarScheme& scheme, CalendarScheme* out);
// How a run of values from the entry on is stored with its place: the
// calendar to store and the entries of it before the first value. A plain
// dated calendar starts at the entry (none before); an intraday one at the
// entry's period, with the positions of that period before it; a panel keeps
// its start (the individuals and positions before the entry come before it),
// and an undated calendar is entry 1 on with the entries before it.
void StoredCalendarAt(int32_t entry, const CalendarScheme& scheme, CalendarScheme* out, int32_t* before);
void SetLabelDigits(CalendarScheme* scheme);
inline constexpr int32_t kCalendarVectorMagic = 52719;
void PackCalendarVector(int32_t out[9], const CalendarScheme& scheme);
// Refuses (false, scheme untouched) a vector without the magic number or one
// whose fields would make the arithmetic meaningless (a zero parameter, say).
bool UnpackCalendarVector(const int32_t in[9], CalendarScheme* scheme);

// ---- Labels ----
std::string FormatDateLabel(int32_t entry, const CalendarScheme& scheme, bool dated);
std::string FormatCalendarRange(const CalendarScheme& scheme, int32_t first, int32_t last, bool brief);
int GetDateLabelLength(const CalendarScheme& scheme, bool dated);
int GetFrequencyIndex(const CalendarScheme& scheme);
std::string FormatFrequencyName(const CalendarScheme& scheme, bool brief);
// 1 read, 0 a "//" label the scheme cannot take, -1 nothing readable.
int ParseDateLabel(std::string_view text, const CalendarScheme& scheme, DateRecord* date, int32_t* sub);
// How many numbers (0 to 3: year, period or month, day) the date part of a
// label holds; 0 also for a "//" label the scheme cannot take.
int DateLabelNumberCount(std::string_view text, const CalendarScheme& scheme);
// A date label or entry number to an entry of the scheme; false when unreadable.
bool DateLabelToEntry(std::string_view text, const CalendarScheme& scheme, int32_t* entry);
