/*
 * Checks the calendar arithmetic from the bottom up: day numbers and weekdays, then entries and
 * dates under each kind of scheme, then labels, packing and parsing. Large tables from data files
 * supply the expected values, while short in-code cases cover the edges. Several tests go there
 * and back (date to number to date, entry to label to entry), so that a pair of functions must
 * agree with each other as well as with the table. Schemes from the file pass through one loader
 * that also sets their label digits, which formatting of panel and intraday labels relies on.
 */
#include "core/calendar/calendar.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "tests/core/calendar/calendar_schemes.h"

namespace {

std::string DataPath(const char* name) { return std::string(MOLV_TEST_DATA_DIR) + "/" + name; }

// The schemes of calendar_entries.txt, keyed by their names.
std::map<std::string, CalendarScheme> LoadSchemes() {
  std::map<std::string, CalendarScheme> schemes;
  std::ifstream in(DataPath("calendar_entries.txt"));
  std::string line;
  while (std::getline(in, line)) {
    // The same file also holds the entry and day rows, which a later test reads in a pass of its
    // own.
    if (line.rfind("S ", 0) != 0) continue;
    std::istringstream f(line.substr(2));
    std::string id;
    int32_t base, structure, per, kind, param, sy, sp, sd;
    // The fields are read as 32-bit numbers and narrowed afterwards, as two of them are 16-bit in
    // the scheme.
    f >> id >> base >> structure >> per >> kind >> param >> sy >> sp >> sd;
    CalendarScheme s;
    s.base = base;
    s.structure = static_cast<int16_t>(structure);
    s.per = per;
    s.kind = static_cast<int16_t>(kind);
    s.param = param;
    s.start_year = sy;
    s.start_period = sp;
    s.start_day = sd;
    // Must follow the assignment of `per`, from which the width of the position in a label is
    // worked out.
    SetLabelDigits(&s);
    schemes[id] = s;
  }
  return schemes;
}

// The number of the error a call raises, 0 when it returns.
template <class F>
int RaisedError(F f) {
  // Cleared first, so that a number left by an earlier call is not taken for this one's.
  SetLastErrorNumber(0);
  try {
    f();
  } catch (const InterpreterUnwind&) {
    return LastErrorNumber();
  }
  return 0;
}

TEST(CalendarDays, DayNumbersAndWeekdaysMatchOracle) {
  std::ifstream in(DataPath("daynumbers.txt"));
  ASSERT_TRUE(in.good());
  int64_t y, m, d, n, w;
  int rows = 0;
  // The loop ends at the first row that does not parse, as it does at the end of the file; the row
  // count checked afterwards tells the two apart.
  while (in >> y >> m >> d >> n >> w) {
    ++rows;
    ASSERT_EQ(DayNumberFromDate(y, m, d), n) << y << "-" << m << "-" << d;
    DateRecord back;
    DateFromDayNumber(n, &back);
    ASSERT_EQ(back.year, y) << n;
    ASSERT_EQ(back.period, m) << n;
    ASSERT_EQ(back.day, d) << n;
    ASSERT_EQ(WeekdayOfDayNumber(n), w) << n;
    // `DayOfWeek` reads a year below 100 as 1900 + year, so it can be compared with the table's
    // true weekday only from 100 on.
    if (y >= 100) {
      ASSERT_EQ(DayOfWeek(y, m, d), w) << y << "-" << m << "-" << d;
    }
  }
  EXPECT_GT(rows, 10000);
}

TEST(CalendarDays, EveryDayNumberRoundTrips) {
  // 1 January 1 to 31 December 9999, plus days before day 1 (floor arithmetic).
  for (int64_t n = -800000; n <= 3652059; ++n) {
    DateRecord date;
    DateFromDayNumber(n, &date);
    ASSERT_GE(date.day, 1);
    // The round trip alone is not enough: a date such as 30 February could still lead back to the
    // same number.
    ASSERT_LE(date.day, MonthLength(date.year, date.period));
    ASSERT_EQ(DayNumberFromDate(date.year, date.period, date.day), n);
  }
}

TEST(CalendarDays, TwoDigitYearsCarriesAndSplits) {
  // Day 1 is 1 January of year 1. The two numbers differ by 10957, which is 30 * 365 days plus the
  // 7 leap days from 1972 to 1996.
  EXPECT_EQ(DayNumberFromDate(1970, 1, 1), 719163);
  EXPECT_EQ(DayNumberFromDate(2000, 1, 1), 730120);
  EXPECT_EQ(DayOfWeek(2000, 1, 1), 6);
  EXPECT_EQ(DayOfWeek(99, 1, 1), DayOfWeek(1999, 1, 1));
  EXPECT_EQ(DayOfWeek(100, 1, 1), WeekdayOfDayNumber(DayNumberFromDate(100, 1, 1)));
  // Year 100 is taken as written, not as 2000, so the two weekdays differ.
  EXPECT_NE(DayOfWeek(100, 1, 1), DayOfWeek(2000, 1, 1));
  // Months outside 1 to 12 carry into the year: 13 is January of the next year, 0 December of the
  // one before, and 25 January two years on.
  EXPECT_EQ(DayNumberFromDate(1999, 13, 1), DayNumberFromDate(2000, 1, 1));
  EXPECT_EQ(DayNumberFromDate(2000, 0, 1), DayNumberFromDate(1999, 12, 1));
  EXPECT_EQ(DayNumberFromDate(2000, 25, 1), DayNumberFromDate(2002, 1, 1));
  struct Split {
    int doy;
    int year, month, day;
  };
  // Day 60 tells leap years apart: January and a 28-day February take 59 days, so in 1900 it is 1
  // March, while in 2000 it is still 29 February.
  for (const Split& c : {Split{60, 1900, 3, 1}, Split{60, 2000, 2, 29}, Split{1, 2001, 1, 1}, Split{365, 2001, 12, 31},
                         Split{366, 2000, 12, 31}}) {
    int month = 0, day = 0;
    SplitDayOfYear(c.doy, c.year, &month, &day);
    EXPECT_EQ(month, c.month) << c.doy << " " << c.year;
    EXPECT_EQ(day, c.day) << c.doy << " " << c.year;
  }
  // `GetMonthLength` takes no year: it answers for the year last given to `SetFebruaryLength`, so
  // the calls must come in this order. 1900 is no leap year, as a century must divide by 400.
  SetFebruaryLength(1900);
  EXPECT_EQ(GetMonthLength(2), 28);
  SetFebruaryLength(2000);
  EXPECT_EQ(GetMonthLength(2), 29);
  EXPECT_EQ(GetMonthLength(4), 30);
}

TEST(CalendarDays, EasterMatchesOracleForEveryGregorianYear) {
  std::ifstream in(DataPath("easter.txt"));
  ASSERT_TRUE(in.good());
  int year, offset, rows = 0;
  while (in >> year >> offset) {
    ++rows;
    ASSERT_EQ(EasterOffset(year), offset) << year;
  }
  EXPECT_GT(rows, 2000);
  // The offset counts days from 22 March, the earliest date of Easter: 22 + 9 = 31. A two-digit
  // year is read as 19xx here too.
  EXPECT_EQ(EasterOffset(2024), 9);  // 31 March
  EXPECT_EQ(EasterOffset(24), EasterOffset(1924));
  EXPECT_EQ(EasterOffset(1818), 0);   // 22 March, outside 1900-2099
  EXPECT_EQ(EasterOffset(2285), 0);
}

TEST(CalendarDays, WeekdayRules) {
  struct Case {
    int got, want;
  };
  // Each call gives a day of the month. Weekdays run from 1 for Monday to 7 for Sunday;
  // `NthWeekdayOfMonth` takes the weekday before the count, and `NearestWeekday` takes it after
  // the day.
  const Case cases[] = {
      {NthWeekdayOfMonth(2024, 11, 4, 4), 28},  // fourth Thursday
      {NthWeekdayOfMonth(2024, 9, 1, 1), 2},    // first Monday, month starting on a Sunday
      {NthWeekdayOfMonth(2024, 5, 3, 1), 1},    // first Wednesday, month starting on it
      {NthWeekdayOfMonth(2024, 5, 2, 2), 14},   // second Tuesday, before the 1st's weekday
      {NearestWeekday(2024, 7, 4, 1), 1},       // Thursday: Monday 3 back
      {NearestWeekday(2024, 7, 4, 7), 7},       // Sunday 4 back becomes 3 forward
      {NearestWeekday(2024, 8, 1, 1), 5},       // 3 back leaves the month: a week later
      {NearestWeekday(2024, 8, 31, 1), 26},     // 2 forward leaves the month: a week earlier
      {NearestWeekday(2024, 8, 14, 3), 14},     // the day itself
      {ObservedWeekday(2026, 7, 4), 3},         // Saturday -> Friday
      {ObservedWeekday(2027, 7, 4), 5},         // Sunday -> Monday
      {ObservedWeekday(2023, 7, 1), 3},         // Saturday the 1st -> Monday
      {ObservedWeekday(2024, 3, 31), 29},       // Sunday, last day -> Friday
      {ObservedWeekday(2024, 3, 27), 27},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

TEST(CalendarEntries, LabelsAndEntriesMatchOracleForEveryKind) {
  const auto schemes = LoadSchemes();
  ASSERT_EQ(schemes.size(), 19u);
  std::ifstream in(DataPath("calendar_entries.txt"));
  std::string line;
  int entries = 0, days = 0;
  // The tag in front decides the row: "E" rows hold an entry and its label, "D" rows a date and
  // its entry. Scheme rows match neither and are passed over.
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string tag, id;
    f >> tag >> id;
    if (tag == "E") {
      const CalendarScheme& s = schemes.at(id);
      int32_t entry;
      std::string label;
      f >> entry >> label;
      ++entries;
      ASSERT_EQ(FormatDateLabel(entry, s, true), label) << id << " entry " << entry;
      // Without dates wanted the label is the bare entry number, whatever the scheme.
      EXPECT_EQ(FormatDateLabel(entry, s, false), std::to_string(entry));
      int32_t back = 0;
      // The label must lead back to the entry it came from, so labels have to be unique within a
      // scheme.
      ASSERT_TRUE(DateLabelToEntry(label, s, &back)) << id << " " << label;
      ASSERT_EQ(back, entry) << id << " " << label;
    } else if (tag == "D") {
      const CalendarScheme& s = schemes.at(id);
      int32_t y, m, d, entry;
      f >> y >> m >> d >> entry;
      ++days;
      // Days are checked one way only, since several days can share an entry.
      ASSERT_EQ(DateToEntryYMD(s, y, m, d), entry) << id << " " << y << "-" << m << "-" << d;
    }
  }
  EXPECT_GT(entries, 3000);
  EXPECT_GT(days, 700);
}

TEST(CalendarEntries, FrequencyNamesMatchTable) {
  const auto schemes = LoadSchemes();
  std::ifstream in(DataPath("frequency_names.txt"));
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string id, brief, full;
    // Fields are split at tabs because the names may contain spaces, which `>>` would break at.
    std::getline(f, id, '\t');
    std::getline(f, brief, '\t');
    std::getline(f, full);
    ++rows;
    const CalendarScheme& s = schemes.at(id);
    EXPECT_EQ(FormatFrequencyName(s, true), brief) << id;
    EXPECT_EQ(FormatFrequencyName(s, false), full) << id;
  }
  EXPECT_EQ(rows, 17);
  CalendarScheme odd = UndatedCalendar();
  // A kind outside the known ones still gets a name rather than an error.
  odd.kind = 9;
  EXPECT_EQ(GetFrequencyIndex(odd), 12);
  EXPECT_EQ(FormatFrequencyName(odd, false), "Irregular");
  odd.kind = kFreqUndated;
  EXPECT_EQ(FormatFrequencyName(odd, false), "Undated");
}

TEST(CalendarEntries, EdgeCasesOfTheArithmetic) {
  const CalendarScheme monthly = PerYear(12, 1990, 3);
  DateRecord date;
  int32_t sub = 0;
  // Counting starts at March 1990 as entry 1, so December is 10 and January 1991 is 11. A scheme
  // without structure reports position 1.
  EntryToDate(11, monthly, &date, &sub);
  EXPECT_EQ(date.year, 1991);
  EXPECT_EQ(date.period, 1);
  EXPECT_EQ(sub, 1);
  // Going back from entry 1, February is 0, January -1 and December 1989 is -2.
  EXPECT_EQ(DateToEntry(monthly, DateRecord{1989, 12, 0, 0}), -2);
  // Two-digit years meet four-digit years as 1900 + year, on either side.
  EXPECT_EQ(DateToEntry(monthly, DateRecord{89, 12, 0, 0}), -2);
  EXPECT_EQ(DateToEntry(PerYear(12, 90, 3), DateRecord{1991, 1, 0, 0}), 11);

  const CalendarScheme five = DayBased(kFreqDaysPerWeek, 5, 2000, 1, 3);  // Monday
  EXPECT_EQ(FormatDateLabel(5, five, true), "2000:01:07");
  // Entry 5 is the first Friday; entry 6 skips the weekend to Monday 10 January. A date on that
  // weekend, such as Saturday the 8th, belongs to the Monday after it.
  EXPECT_EQ(FormatDateLabel(6, five, true), "2000:01:10");
  EXPECT_EQ(DateToEntryYMD(five, 2000, 1, 8), 6);

  // A two-digit start year keeps its days but takes the weekdays of 1900 +
  // year: 1 June 1998 is a Monday (1 June of the year 98 a Sunday).
  const CalendarScheme short_year = DayBased(kFreqDaysPerWeek, 5, 98, 6, 1);
  EXPECT_EQ(FormatDateLabel(1, short_year, true), "98:06:01");
  EXPECT_EQ(FormatDateLabel(5, short_year, true), "98:06:05");
  EXPECT_EQ(FormatDateLabel(6, short_year, true), "98:06:08");
  // 6 June 1998 is a Saturday and moves on to Monday the 8th, entry 6; Tuesday the 9th, given with
  // the full year, is entry 7.
  EXPECT_EQ(DateToEntryYMD(short_year, 98, 6, 6), 6);
  EXPECT_EQ(DateToEntryYMD(short_year, 1998, 6, 9), 7);

  const CalendarScheme weekly = DayBased(kFreqEveryNDays, 7, 2000, 1, 7);  // Friday
  // An entry stands for the seven days ending on its date, so Wednesday the 5th belongs to Friday
  // the 7th, and Saturday the 8th opens the next week.
  EXPECT_EQ(DateToEntryYMD(weekly, 2000, 1, 5), 1);
  EXPECT_EQ(DateToEntryYMD(weekly, 2000, 1, 8), 2);

  // Under a non-month periods-per-year scheme the year's own length is used,
  // so 31 December of a leap year is still in the year's last period.
  const CalendarScheme fifths = PerYear(5, 2000, 1);
  // A fifth of 2000 is 366 / 5 = 73.2 days; with 365 / 5 = 73 the last day, 365 days after the
  // first, would fall in a sixth period.
  EXPECT_EQ(DateToEntryYMD(fifths, 2000, 12, 31), 5);
  EXPECT_EQ(DateToEntryYMD(fifths, 2001, 1, 1), 6);
  EXPECT_EQ(DateToEntryYMD(PerYear(4, 2000, 1), 2000, 5, 31), 2);
  // One whole year of four quarters and then the third: 4 + 3 = 7.
  EXPECT_EQ(DateToEntryFromYear(PerYear(4, 2000, 1), 2001, 3), 7);
  EXPECT_EQ(DateToEntryFromYear(five, 2000, 2), 2);  // 1 January 2000 is a Saturday
  EXPECT_EQ(DateToEntryFromYear(UndatedCalendar(), 7, 1), 7);

  CalendarScheme panel = UndatedCalendar();
  panel.structure = kCalendarPanel;
  panel.per = 10;
  SetLabelDigits(&panel);
  EXPECT_EQ(panel.label_digits, 2);
  // Entry 23 at 10 per individual is 2 * 10 + 3, individual 3 and period 3, padded to the two
  // digits that 10 needs.
  EXPECT_EQ(FormatDateLabel(23, panel, true), "3//03");
  EXPECT_EQ(PeriodOfEntry(23, panel), 3);
  // Entries below 1 wrap downwards: entry 0 would be period 10 of the individual before, so -1 is
  // period 9.
  EXPECT_EQ(PeriodOfEntry(-1, panel), 9);
  EXPECT_EQ(CombineEntry(panel, 3, 3), 23);
  // Individual 3 holds entries 21 to 30. A lag of 2 reaches 21 and stays, a lag of 3 reaches 20
  // and leaves, and a lag of -8, a lead, reaches 31 and leaves as well.
  EXPECT_TRUE(LagStaysInIndividual(23, 2, panel));
  EXPECT_FALSE(LagStaysInIndividual(23, 3, panel));
  EXPECT_FALSE(LagStaysInIndividual(23, -8, panel));
  // Without a panel there is no boundary to cross.
  EXPECT_TRUE(LagStaysInIndividual(23, 3, UndatedCalendar()));
  EXPECT_EQ(PeriodOfEntry(11, monthly), 1);
  EXPECT_EQ(PeriodOfEntry(11, UndatedCalendar()), 11);

  const int digits[][2] = {{1, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {1000, 4}};
  for (const auto& c : digits) {
    panel.per = c[0];
    SetLabelDigits(&panel);
    EXPECT_EQ(panel.label_digits, c[1]) << c[0];
  }
}

TEST(CalendarEntries, PeriodBoundsAndWeekdayCounts) {
  struct Case {
    CalendarScheme s;
    int32_t entry;
    double start, end;
  };
  const double d1990 = static_cast<double>(DayNumberFromDate(1990, 1, 1));
  const double d2000 = static_cast<double>(DayNumberFromDate(2000, 1, 1));
  CalendarScheme undated = UndatedCalendar();
  undated.base = 5;
  // Bounds are day numbers with the end excluded, so the length is simply end minus start. March
  // 1990 runs from 59 days after 1 January up to 90, the start of April. Fifths of a year give
  // fractional bounds, and an undated entry covers one unit: base 5, entry 3 starts at 5 + 3 - 1 =
  // 7.
  const Case cases[] = {
      {PerYear(12, 1990, 3), 1, d1990 + 59, d1990 + 90},  // March 1990
      {PerYear(4, 1990, 1), 4, d1990 + 273, d1990 + 365},
      {PerYear(5, 2000, 1), 2, d2000 + 366.0 / 5, d2000 + 2 * 366.0 / 5},
      {PerYear(1, 1990, 1), 1, d1990, d1990 + 365},
      {DayBased(kFreqDaysPerWeek, 5, 2000, 1, 3), 1, d2000 + 2, d2000 + 3},
      {DayBased(kFreqEveryNDays, 7, 2000, 1, 7), 2, d2000 + 7, d2000 + 14},
      {undated, 3, 7, 8},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    DateRecord date;
    EntryToDate(cases[i].entry, cases[i].s, &date, nullptr);
    double start = 0, end = 0;
    PeriodBounds(date, cases[i].s, &start, &end);
    EXPECT_DOUBLE_EQ(start, cases[i].start) << "case " << i;
    EXPECT_DOUBLE_EQ(end, cases[i].end) << "case " << i;
    // The length is worked out from the entry alone and must match the bounds found through its
    // date.
    EXPECT_DOUBLE_EQ(DaysInPeriod(cases[i].entry, cases[i].s), cases[i].end - cases[i].start) << "case " << i;
  }
  CalendarScheme biyear = PerYear(1, 1990, 1);
  biyear.kind = kFreqEveryNYears;
  biyear.param = 2;
  EXPECT_DOUBLE_EQ(DaysInPeriod(2, biyear), 731);  // 1992 and 1993

  // March 1990 starts on a Thursday: five Thursdays, Fridays and Saturdays.
  const CalendarScheme monthly = PerYear(12, 1990, 3);
  const int counts[] = {4, 4, 4, 4, 5, 5, 5, 4};  // weekday 0 (Sunday) .. 7 (Sunday)
  // Sunday answers to both 0 and 7; numbers outside that range count as no days rather than
  // raising an error.
  for (int w = 0; w <= 7; ++w) EXPECT_EQ(CountWeekdayInPeriod(1, w, monthly), counts[w]) << w;
  EXPECT_EQ(CountWeekdayInPeriod(1, 8, monthly), 0);
  EXPECT_EQ(CountWeekdayInPeriod(1, -1, monthly), 0);

  CalendarScheme odd = UndatedCalendar();
  odd.kind = 9;
  DateRecord date;
  double s = 0, e = 0;
  // A kind without known periods has no bounds and raises 1503.
  EXPECT_EQ(RaisedError([&] { PeriodBounds(date, odd, &s, &e); }), 1503);
}

// The days of an entry of a calendar counted in days, taken straight from
// the entry, are those its date gives, across weeks, years, the years 0-99
// (which dates read as 19xx) and before year 1; other calendars decline.
TEST(CalendarEntries, EntryDaySpanIsThePeriodBoundsOfTheDate) {
  std::vector<CalendarScheme> schemes;
  // The starts are a Monday, a Wednesday and a Saturday, so the shorter weeks also meet a start on
  // a day they do not contain.
  for (int d = 1; d <= 7; ++d)
    for (int day : {1, 3, 6}) schemes.push_back(DayBased(kFreqDaysPerWeek, d, 1990, 1, day));
  for (int n : {1, 3, 7, 10}) schemes.push_back(DayBased(kFreqEveryNDays, n, 2000, 1, 3));
  // These starts lie close enough to the years 0 to 99 for the entries below to run through them:
  // 60000 single days are about 164 years, so from year 150 they reach back before year 1.
  schemes.push_back(DayBased(kFreqDaysPerWeek, 5, 150, 2, 28));
  schemes.push_back(DayBased(kFreqEveryNDays, 1, 150, 2, 28));
  schemes.push_back(DayBased(kFreqEveryNDays, 2, -3, 12, 30));
  int taken = 0, declined = 0;
  for (const CalendarScheme& s : schemes)
    for (int32_t entry = -60000; entry <= 60000; entry += 7) {
      double start = 0, end = 0;
      // False means that the short way does not apply to this entry; such entries are counted, not
      // compared.
      if (!EntryDaySpan(entry, s, &start, &end)) {
        ++declined;
        continue;
      }
      ++taken;
      DateRecord date;
      EntryToDate(entry, s, &date, nullptr);
      double want_start = 0, want_end = 0;
      PeriodBounds(date, s, &want_start, &want_end);
      // Compared exactly, without tolerance, as both ways should give whole day numbers.
      ASSERT_EQ(start, want_start) << s.kind << " " << s.param << " entry " << entry;
      ASSERT_EQ(end, want_end) << s.kind << " " << s.param << " entry " << entry;
    }
  // Without these counts the loop would also pass if each entry were declined, or if none were.
  EXPECT_GT(taken, 0);
  EXPECT_GT(declined, 0);  // the years 0-99
  double start = 0, end = 0;
  EXPECT_FALSE(EntryDaySpan(1, PerYear(12, 1990, 3), &start, &end));
}

TEST(CalendarEntries, MovingTheStartAndPacking) {
  CalendarScheme monthly = PerYear(12, 1990, 3);
  EXPECT_TRUE(IsMonthMultiple(monthly));
  EXPECT_FALSE(IsMonthMultiple(PerYear(5, 1990, 1)));
  // The old entry 11 becomes the new entry 1. A per-year scheme moves through its year and period
  // alone, so the base stays 0.
  MoveCalendarStart(&monthly, 11);
  EXPECT_EQ(FormatDateLabel(1, monthly, true), "1991:01");
  EXPECT_EQ(monthly.base, 0);

  CalendarScheme five = DayBased(kFreqDaysPerWeek, 5, 2000, 1, 3);
  CalendarScheme later;
  CalendarStartingAt(6, five, &later);
  // Entry 6 is Monday 10 January, past the weekend. Making a new scheme and moving the old one
  // must give the same base.
  EXPECT_EQ(later.base, DayNumberFromDate(2000, 1, 10));
  EXPECT_EQ(FormatDateLabel(1, later, true), "2000:01:10");
  MoveCalendarStart(&five, 6);
  EXPECT_EQ(five.base, later.base);

  CalendarScheme undated = UndatedCalendar();
  undated.base = 5;
  // The two calls differ for undated schemes: `CalendarStartingAt` begins again at 1, while
  // `MoveCalendarStart` keeps the original numbering, 5 + 4 - 1 = 8, which then shows in the
  // label.
  CalendarStartingAt(4, undated, &later);
  EXPECT_EQ(later.base, 1);
  EXPECT_EQ(later.start_year, 1);
  MoveCalendarStart(&undated, 4);
  EXPECT_EQ(undated.base, 8);
  EXPECT_EQ(FormatDateLabel(1, undated, true), "8");

  CalendarScheme panel = PerYear(4, 1990, 2);
  panel.structure = kCalendarPanel;
  panel.per = 12;
  int32_t v[9];
  PackCalendarVector(v, panel);
  // The order is a leading mark, base, structure, per, kind, param, then start year, period and
  // day. Unpacking relies on these positions.
  const int32_t want[9] = {52719, 0, 1, 12, 2, 4, 1990, 2, 0};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(v[k], want[k]) << k;
  CalendarScheme back = UndatedCalendar();
  ASSERT_TRUE(UnpackCalendarVector(v, &back));
  EXPECT_EQ(FormatDateLabel(14, back, true), "2//1990:03");
  // The vector has no slot for the label digits, so unpacking has to work them out again from the
  // 12 entries per individual.
  EXPECT_EQ(back.label_digits, 2);

  // Vectors that are not calendars, or would break the arithmetic, change nothing.
  const int32_t bad[][9] = {
      {52718, 0, 1, 12, 2, 4, 1990, 2, 0},  // no mark
      {52719, 0, 1, 0, 2, 4, 1990, 2, 0},   // panel of no entries
      {52719, 0, 0, 0, 2, 0, 1990, 2, 0},   // no periods per year
      {52719, 0, 0, 0, 3, 8, 1990, 2, 0},   // eight days a week
      {52719, 0, 0, 0, 7, 1, 1990, 2, 0},   // unknown kind
      {52719, 0, 3, 5, 2, 4, 1990, 2, 0},   // unknown structure
  };
  // Each vector breaks one rule and is otherwise well formed. The kind is checked after the
  // refusal because the caller goes on using its scheme as it was.
  for (const auto& b : bad) {
    CalendarScheme s = UndatedCalendar();
    EXPECT_FALSE(UnpackCalendarVector(b, &s));
    EXPECT_EQ(s.kind, kFreqUndated0);
  }
}

TEST(CalendarLabels, ParsingDateLabels) {
  const CalendarScheme annual = PerYear(1, 1980, 1);
  DateRecord date;
  int32_t sub = 0;
  // The result is 1 for a label that was read, 0 for a position given to a scheme that has none,
  // and -1 when no usable number is found.
  ASSERT_EQ(ParseDateLabel("1990", annual, &date, &sub), 1);
  EXPECT_EQ(date.year, 1990);
  EXPECT_EQ(date.period, 1);  // the entry of 1990, not the one before it
  EXPECT_EQ(sub, 1);
  int32_t entry = 0;
  ASSERT_TRUE(DateLabelToEntry("1990", annual, &entry));
  EXPECT_EQ(entry, 11);
  // In a scheme counted in days, two numbers are year and month, and the day is taken as the
  // first: 31 + 28 + 1 = 60.
  ASSERT_TRUE(DateLabelToEntry("1990:3", DayBased(kFreqEveryNDays, 1, 1990, 1, 1), &entry));
  EXPECT_EQ(entry, 60);  // 1 March

  // Blanks separate as well as colons do, and `ordinal` receives the first number, which is what
  // an undated scheme uses.
  ASSERT_EQ(ParseDateLabel("1990 7 12", PerYear(12, 1990, 1), &date, &sub), 1);
  EXPECT_EQ(date.period, 7);
  EXPECT_EQ(date.day, 12);
  EXPECT_EQ(date.ordinal, 1990);

  CalendarScheme panel = PerYear(12, 1990, 1);
  panel.structure = kCalendarPanel;
  panel.per = 24;
  ASSERT_EQ(ParseDateLabel("12//1990:02", panel, &date, &sub), 1);
  EXPECT_EQ(sub, 12);
  EXPECT_EQ(date.year, 1990);
  EXPECT_EQ(date.period, 2);
  // An unreadable individual does not fail the parse: the date is still read, and position 0,
  // which no real individual has, marks it.
  ASSERT_EQ(ParseDateLabel("x//1990:02", panel, &date, &sub), 1);
  EXPECT_EQ(sub, 0);

  CalendarScheme intraday = DayBased(kFreqDaysPerWeek, 5, 2000, 1, 3);
  intraday.structure = kCalendarIntraday;
  intraday.per = 12;
  ASSERT_EQ(ParseDateLabel("2000:1:4//7", intraday, &date, &sub), 1);
  EXPECT_EQ(date.day, 4);
  EXPECT_EQ(sub, 7);
  ASSERT_TRUE(DateLabelToEntry("2000:1:4//7", intraday, &entry));
  // 4 January is the second business day, so 12 positions come before it: 12 + 7 = 19.
  EXPECT_EQ(entry, 19);

  EXPECT_EQ(ParseDateLabel("1990:1//3", annual, &date, &sub), 0);
  EXPECT_EQ(ParseDateLabel("", annual, &date, &sub), -1);
  EXPECT_EQ(ParseDateLabel("abc", annual, &date, &sub), -1);
  // A number too large for 32 bits is refused instead of being cut down to some other year.
  EXPECT_EQ(ParseDateLabel("99999999999", annual, &date, &sub), -1);
  EXPECT_FALSE(DateLabelToEntry("abc", annual, &entry));
  ASSERT_EQ(ParseDateLabel("-5", UndatedCalendar(), &date, &sub), 1);
  EXPECT_EQ(date.ordinal, -5);
}

TEST(CalendarLabels, RangesAndLabelLengths) {
  const CalendarScheme monthly = PerYear(12, 1990, 3);
  // Twelve months from March 1990 end in February 1991, as both ends are included.
  EXPECT_EQ(FormatCalendarRange(monthly, 1, 12, false), "Monthly Data From 1990:03 To 1991:02");
  EXPECT_EQ(FormatCalendarRange(monthly, 1, 12, true), "M 1990:03 1991:02");
  EXPECT_EQ(FormatCalendarRange(UndatedCalendar(), 1, 40, false), "Undated Data From 1 To 40");
  // The length is one more than the label's characters: 7 in "1990:03" give 8, and 10 in a full
  // date give 11.
  EXPECT_EQ(GetDateLabelLength(monthly, true), 8);
  EXPECT_EQ(GetDateLabelLength(monthly, false), 7);
  EXPECT_EQ(GetDateLabelLength(DayBased(kFreqEveryNDays, 1, 2000, 1, 1), true), 11);
  EXPECT_EQ(GetDateLabelLength(UndatedCalendar(), true), 7);
}

// The values change with the clock, so only the lengths and the places of the separators can be
// checked.
TEST(CalendarLabels, CurrentDateTimeShapes) {
  std::string date, time;
  FormatCurrentDateTime(&date, &time);
  ASSERT_EQ(date.size(), 10u);
  EXPECT_EQ(date[2], '/');
  EXPECT_EQ(date[5], '/');
  ASSERT_EQ(time.size(), 5u);
  EXPECT_EQ(time[2], ':');
}

}  // namespace
