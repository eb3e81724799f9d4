/*
 * Checks how an entry (a 1-based period number) of one calendar scheme is carried to another, both
 * as a single entry and as a range, and how two schemes are merged or compared. Schemes are built
 * in code or read from a data file, passed to the conversion calls, and the results are compared
 * as entry numbers or as formatted labels. Expected failures are observed through the global last
 * error number together with the unwind exception. The cases build on one another: plain periods
 * per year first, then day bounds, then panel and intraday positions inside a period.
 */
#include "core/calendar/calconvert.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "tests/core/calendar/calendar_schemes.h"

namespace {

// Works on its own copy, so the scheme passed in stays plain and can serve as the base of several
// structured ones. The label digits are set last because they are derived from `per`.
CalendarScheme WithStructure(CalendarScheme s, int16_t structure, int32_t per) {
  s.structure = structure;
  s.per = per;
  SetLabelDigits(&s);
  return s;
}

// Returns the number of the error a call raises, or 0 when it returns normally. The number is
// cleared first, since one left by an earlier call would otherwise be reported. Only the
// interpreter's unwind is caught; another exception fails the test.
template <class F>
int RaisedError(F f) {
  SetLastErrorNumber(0);
  try {
    f();
  } catch (const InterpreterUnwind&) {
    return LastErrorNumber();
  }
  return 0;
}

// The label under `to` of entry `entry` of `from` converted with `first`.
std::string Converted(int32_t entry, const CalendarScheme& from, const CalendarScheme& to, bool first) {
  return FormatDateLabel(ConvertEntryBetweenCalendars(entry, from, to, first), to, true);
}

TEST(CalendarConversion, PeriodsPerYearThatDivide) {
  const CalendarScheme monthly = PerYear(12, 1990, 1);
  const CalendarScheme quarterly = PerYear(4, 1990, 1);
  // Monthly entry 2 is February 1990, inside the first quarter. Without `first` the quarter
  // holding the month is given; with it, the first quarter that starts no earlier than the month,
  // hence the second. January opens a quarter, so entry 1 stays in the first either way.
  EXPECT_EQ(Converted(2, monthly, quarterly, false), "1990:01");
  EXPECT_EQ(Converted(2, monthly, quarterly, true), "1990:02");
  EXPECT_EQ(Converted(3, monthly, quarterly, false), "1990:01");
  EXPECT_EQ(Converted(1, monthly, quarterly, true), "1990:01");
  EXPECT_EQ(Converted(12, monthly, quarterly, true), "1991:01");
  // Towards finer periods the flag picks an end: the second quarter runs from April to June.
  EXPECT_EQ(Converted(2, quarterly, monthly, true), "1990:04");
  EXPECT_EQ(Converted(2, quarterly, monthly, false), "1990:06");
  // Two-digit start years meet four-digit ones as 1900 + year; entries before the start.
  EXPECT_EQ(ConvertEntryBetweenCalendars(-1, monthly, PerYear(4, 90, 1), false), 0);
  // Entry 1 is January 1990, so 0 is December and -1 is November 1989, which lies in the fourth
  // quarter.
  EXPECT_EQ(Converted(-1, monthly, quarterly, false), "1989:04");
}

// These pairs have no whole-number ratio, so the conversion compares the days that periods cover:
// `first` asks for the first target period starting within or after the source, the other for the
// last one ending by its end.
TEST(CalendarConversion, ThroughPeriodBounds) {
  const CalendarScheme monthly = PerYear(12, 1990, 1);
  const CalendarScheme business = DayBased(kFreqDaysPerWeek, 5, 1990, 1, 1);
  const CalendarScheme daily = DayBased(kFreqEveryNDays, 1, 1990, 1, 1);
  const CalendarScheme weekly = DayBased(kFreqEveryNDays, 7, 1990, 1, 5);  // Fridays
  // March 1990 runs from a Thursday to a Saturday.
  EXPECT_EQ(Converted(3, monthly, business, true), "1990:03:01");
  // 31 March is a Saturday, which a five-day week does not have, so the last business day is the
  // 30th.
  EXPECT_EQ(Converted(3, monthly, business, false), "1990:03:30");
  EXPECT_EQ(Converted(3, monthly, daily, true), "1990:03:01");
  EXPECT_EQ(Converted(3, monthly, daily, false), "1990:03:31");
  // A week ending on a Friday covers the six days before it too.
  EXPECT_EQ(Converted(3, monthly, weekly, true), "1990:03:09");
  // The week ending on 30 March is the last one to end inside the month; the week ending on 2
  // March was passed over above because it began in February.
  EXPECT_EQ(Converted(3, monthly, weekly, false), "1990:03:30");
  // A day into months: the first month starting on or after it, the last ending by it.
  const int32_t march15 = DateToEntryYMD(daily, 1990, 3, 15);
  EXPECT_EQ(Converted(march15, daily, monthly, true), "1990:04");
  EXPECT_EQ(Converted(march15, daily, monthly, false), "1990:02");
  // A month that starts on the very day counts as starting on or after it.
  EXPECT_EQ(Converted(DateToEntryYMD(daily, 1990, 3, 1), daily, monthly, true), "1990:03");
  // Fifths of a year against months: the first fifth of 1990 ends on 15 March.
  const CalendarScheme fifths = PerYear(5, 1990, 1);
  // A fifth of 1990 is 365 / 5 = 73 days, and January and February take 59 of them, so the first
  // fifth covers 14 days of March. February is therefore the last whole month in it.
  EXPECT_EQ(Converted(1, fifths, monthly, true), "1990:01");
  EXPECT_EQ(Converted(1, fifths, monthly, false), "1990:02");
  // The first fifth starting on or after 1 March is the second, which starts on 15 March.
  EXPECT_EQ(Converted(3, monthly, fifths, true), "1990:02");
  EXPECT_EQ(DayToEntry(DayNumberFromDate(1990, 3, 15), fifths), 2);
  EXPECT_EQ(DayToEntry(DayNumberFromDate(1990, 3, 14), fifths), 1);
  EXPECT_EQ(DayToEntry(DayNumberFromDate(1990, 1, 6), business), 6);  // Saturday -> next Monday
}

// Lines starting with "S " define a scheme by name and eight numbers; lines starting with "C "
// hold a case as source, target, entry, flag and expected entry. Cases are kept as text until the
// whole file is read, so a case need not follow the schemes it names.
TEST(CalendarConversion, ThroughBoundsMatchesBruteForceOracle) {
  std::ifstream in(std::string(MOLV_TEST_DATA_DIR) + "/conversions.txt");
  ASSERT_TRUE(in.good());
  std::map<std::string, CalendarScheme> schemes;
  std::vector<std::string> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("S ", 0) == 0) {
      std::istringstream f(line.substr(2));
      std::string id;
      int32_t v[8];
      f >> id;
      for (int32_t& x : v) f >> x;
      CalendarScheme s;
      s.base = v[0];
      s.structure = static_cast<int16_t>(v[1]);
      s.per = v[2];
      s.kind = static_cast<int16_t>(v[3]);
      s.param = v[4];
      s.start_year = v[5];
      s.start_period = v[6];
      s.start_day = v[7];
      schemes[id] = s;
    } else if (line.rfind("C ", 0) == 0) {
      cases.push_back(line.substr(2));
    }
  }
  // The counts keep a shortened or wrongly parsed file from passing with few or no cases run.
  ASSERT_EQ(schemes.size(), 7u);
  ASSERT_GT(cases.size(), 2000u);
  for (const std::string& c : cases) {
    std::istringstream f(c);
    std::string from, to;
    int32_t entry, first, want;
    f >> from >> to >> entry >> first >> want;
    ASSERT_EQ(ConvertEntryBetweenCalendars(entry, schemes.at(from), schemes.at(to), first != 0), want) << c;
  }
}

TEST(CalendarConversion, StructuredSchemes) {
  const CalendarScheme business = DayBased(kFreqDaysPerWeek, 5, 2000, 1, 3);
  const CalendarScheme intraday = WithStructure(business, kCalendarIntraday, 12);
  // With 12 positions a day, business day 2 covers entries (2 - 1) * 12 + 1 = 13 to 2 * 12 = 24.
  EXPECT_EQ(ConvertEntryBetweenCalendars(2, business, intraday, true), 13);
  EXPECT_EQ(ConvertEntryBetweenCalendars(2, business, intraday, false), 24);
  // Positions survive between intraday schemes of the same size.
  EXPECT_EQ(ConvertEntryBetweenCalendars(17, intraday, intraday, true), 17);
  // Entry 17 is position 5 of day 2; the position is dropped when the target has none.
  EXPECT_EQ(ConvertEntryBetweenCalendars(17, intraday, business, true), 2);

  const CalendarScheme mpanel = WithStructure(PerYear(12, 1990, 1), kCalendarPanel, 24);
  const CalendarScheme qpanel = WithStructure(PerYear(4, 1990, 1), kCalendarPanel, 8);
  EXPECT_EQ(ConvertEntryBetweenCalendars(26, mpanel, qpanel, true), 10);  // individual 2, Feb 1990
  // The individual is kept and only the period is converted: February falls in quarter 1, or goes
  // on to quarter 2 with `first`. With 8 quarters per individual, that gives 8 + 1 = 9 or 8 + 2 =
  // 10.
  EXPECT_EQ(ConvertEntryBetweenCalendars(26, mpanel, qpanel, false), 9);

  const CalendarScheme upanel = WithStructure(UndatedCalendar(), kCalendarPanel, 10);
  // Entry 23 at 10 per individual is individual 3, period 3, which at 24 per individual becomes 2
  // * 24 + 3 = 51.
  EXPECT_EQ(ConvertEntryBetweenCalendars(23, upanel, mpanel, true), 51);  // individual 3, period 3

  // With an undated side there are no dates to match, so the entry number passes through
  // unchanged, even out of a panel.
  EXPECT_EQ(ConvertEntryBetweenCalendars(7, UndatedCalendar(), PerYear(12, 1990, 1), true), 7);
  EXPECT_EQ(ConvertEntryBetweenCalendars(7, mpanel, UndatedCalendar(), true), 7);
  // A panel entry has no place in a dated calendar without individuals, nor an intraday entry in a
  // panel; both raise 1838.
  EXPECT_EQ(RaisedError([&] { ConvertEntryBetweenCalendars(3, mpanel, PerYear(4, 1990, 1), true); }), 1838);
  EXPECT_EQ(RaisedError([&] { ConvertEntryBetweenCalendars(3, intraday, qpanel, true); }), 1838);
}

// Only the start is converted when both ends are given: entry 13 is January 1991, quarter 5, and
// the end follows at the same distance, 5 + (24 - 13) = 16, rather than at quarter 8.
TEST(CalendarConversion, RangesKeepTheirLength) {
  const CalendarScheme monthly = PerYear(12, 1990, 1);
  CalendarScheme quarterly = PerYear(4, 1990, 1);
  int32_t range[2] = {13, 24};
  ASSERT_TRUE(ConvertRangeToCalendar(true, &quarterly, monthly, range));
  EXPECT_EQ(range[0], 5);
  EXPECT_EQ(range[1], 16);
  EXPECT_EQ(quarterly.param, 4);

  // An end that is not given stays so, and the other is converted by itself: entry 24, December
  // 1991, lies in quarter 8.
  int32_t open[2] = {13, kEntryNotGiven};
  ConvertRangeToCalendar(true, &quarterly, monthly, open);
  EXPECT_EQ(open[0], 5);
  EXPECT_EQ(open[1], kEntryNotGiven);
  int32_t end_only[2] = {kEntryNotGiven, 24};
  ConvertRangeToCalendar(true, &quarterly, monthly, end_only);
  EXPECT_EQ(end_only[0], kEntryNotGiven);
  EXPECT_EQ(end_only[1], 8);

  // With false as first argument the target takes over the source's frequency and the range keeps
  // its numbers.
  CalendarScheme target = UndatedCalendar();
  int32_t same[2] = {13, 24};
  ASSERT_TRUE(ConvertRangeToCalendar(false, &target, monthly, same));
  EXPECT_EQ(target.kind, kFreqPerYear);
  EXPECT_EQ(target.param, 12);
  EXPECT_EQ(same[0], 13);

  // The two undated kinds differ in number but count as compatible, so the range is left as it is.
  CalendarScheme undated1 = UndatedCalendar();
  undated1.kind = kFreqUndated;
  int32_t u[2] = {3, 9};
  ASSERT_TRUE(ConvertRangeToCalendar(true, &undated1, UndatedCalendar(), u));
  EXPECT_EQ(u[0], 3);
  EXPECT_EQ(u[1], 9);

  struct Bad {
    CalendarScheme target, source;
  };
  const Bad bad[] = {
      {DayBased(kFreqEveryNDays, 1, 1990, 1, 1), monthly},  // different kinds, dated
      {WithStructure(monthly, kCalendarPanel, 12), monthly},
      {WithStructure(monthly, kCalendarPanel, 12), WithStructure(monthly, kCalendarPanel, 10)},
      {WithStructure(monthly, kCalendarIntraday, 12), WithStructure(monthly, kCalendarPanel, 12)},
  };
  for (size_t i = 0; i < std::size(bad); ++i) {
    // The call takes the target by pointer, so each case works on a copy of the constant table's
    // entry.
    CalendarScheme t = bad[i].target;
    int32_t r[2] = {1, 2};
    EXPECT_EQ(RaisedError([&] { ConvertRangeToCalendar(true, &t, bad[i].source, r); }), 1838) << "case " << i;
  }
}

TEST(CalendarConversion, CommonCalendarOfTwoSchemes) {
  struct Case {
    CalendarScheme a, b;
    int16_t kind;
    int32_t param;
  };
  const CalendarScheme monthly = PerYear(12, 1990, 1);
  CalendarScheme biyear = PerYear(1, 1990, 1);
  biyear.kind = kFreqEveryNYears;
  biyear.param = 2;
  CalendarScheme triyear = biyear;
  triyear.param = 3;
  // Within periods per year the result is the greatest common divisor (12 and 5 give 1); within
  // every N days or years it is the least common multiple (2 and 3 give 6). Across kinds the
  // coarser one wins, and business days against days meet in a 7-day week. An undated scheme
  // yields to the dated one.
  const Case cases[] = {
      {monthly, PerYear(4, 1990, 1), kFreqPerYear, 4},
      {PerYear(4, 1990, 1), monthly, kFreqPerYear, 4},
      {monthly, PerYear(5, 1990, 1), kFreqPerYear, 1},
      {DayBased(kFreqDaysPerWeek, 5, 2000, 1, 3), DayBased(kFreqDaysPerWeek, 7, 2000, 1, 3), kFreqDaysPerWeek, 1},
      {DayBased(kFreqEveryNDays, 2, 2000, 1, 3), DayBased(kFreqEveryNDays, 3, 2000, 1, 3), kFreqEveryNDays, 6},
      {DayBased(kFreqEveryNDays, 2, 2000, 1, 3), DayBased(kFreqEveryNDays, 4, 2000, 1, 3), kFreqEveryNDays, 4},
      {biyear, triyear, kFreqEveryNYears, 6},
      {monthly, biyear, kFreqEveryNYears, 2},
      {DayBased(kFreqEveryNDays, 1, 2000, 1, 3), monthly, kFreqPerYear, 12},
      {DayBased(kFreqDaysPerWeek, 5, 2000, 1, 3), DayBased(kFreqEveryNDays, 1, 2000, 1, 3), kFreqEveryNDays, 7},
      {UndatedCalendar(), monthly, kFreqPerYear, 12},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    CalendarScheme out;
    CommonCalendar(cases[i].a, cases[i].b, &out);
    EXPECT_EQ(out.kind, cases[i].kind) << "case " << i;
    EXPECT_EQ(out.param, cases[i].param) << "case " << i;
  }
  // The start is counted in the coarser periods: March 1990 lies in the first quarter.
  CalendarScheme out;
  CommonCalendar(PerYear(12, 1990, 3), PerYear(4, 1990, 1), &out);
  EXPECT_EQ(FormatDateLabel(1, out, true), "1990:01");
}

// The result is the share of the second period that the first covers, or 2 when the first lies
// wholly before the second and -2 when wholly after. March covers a third of the first quarter,
// while that quarter covers all of March. Swapping the arguments therefore changes the answer.
TEST(CalendarConversion, PeriodOverlap) {
  const CalendarScheme monthly = PerYear(12, 1990, 1);
  const CalendarScheme quarterly = PerYear(4, 1990, 1);
  // A record's `period` has meaning only with its scheme: `january` and `q1` hold the same
  // numbers.
  const DateRecord march{1990, 3, 1, 0}, april{1990, 4, 1, 0}, january{1990, 1, 1, 0}, q1{1990, 1, 1, 0},
      q2{1990, 2, 1, 0};
  EXPECT_DOUBLE_EQ(PeriodOverlap(1, march, monthly, 1, q1, quarterly), 1.0 / 3.0);
  EXPECT_EQ(PeriodOverlap(1, april, monthly, 1, q1, quarterly), -2.0);
  EXPECT_EQ(PeriodOverlap(1, january, monthly, 1, q2, quarterly), 2.0);
  EXPECT_DOUBLE_EQ(PeriodOverlap(1, q1, quarterly, 1, march, monthly), 1.0);

  const CalendarScheme daily = DayBased(kFreqEveryNDays, 1, 1990, 1, 1);
  EXPECT_DOUBLE_EQ(PeriodOverlap(1, DateRecord{1990, 3, 15, 0}, daily, 1, march, monthly), 1.0 / 31.0);

  CalendarScheme undated = UndatedCalendar();
  EXPECT_EQ(PeriodOverlap(1, DateRecord{0, 0, 0, 3}, undated, 1, DateRecord{0, 0, 0, 5}, undated), 2.0);
  EXPECT_EQ(PeriodOverlap(1, DateRecord{0, 0, 0, 5}, undated, 1, DateRecord{0, 0, 0, 5}, undated), 1.0);
  // Against an undated scheme the dated period is compared by its entry number.
  EXPECT_EQ(PeriodOverlap(1, march, monthly, 1, DateRecord{0, 0, 0, 2}, undated), -2.0);  // entry 3 after 2
  EXPECT_EQ(PeriodOverlap(1, DateRecord{0, 0, 0, 3}, undated, 1, march, monthly), 1.0);

  const CalendarScheme mpanel = WithStructure(monthly, kCalendarPanel, 24);
  const CalendarScheme business = DayBased(kFreqDaysPerWeek, 5, 2000, 1, 3);
  const CalendarScheme intraday = WithStructure(business, kCalendarIntraday, 12);
  // Individuals are compared before dates, so equal dates in different individuals do not overlap.
  EXPECT_EQ(PeriodOverlap(1, march, mpanel, 2, march, mpanel), 2.0);
  EXPECT_EQ(PeriodOverlap(3, march, mpanel, 2, march, mpanel), -2.0);
  EXPECT_DOUBLE_EQ(PeriodOverlap(2, march, mpanel, 2, q1, WithStructure(quarterly, kCalendarPanel, 8)), 1.0 / 3.0);
  // A panel and an intraday scheme cannot be put in order, which gives 0.
  EXPECT_EQ(PeriodOverlap(1, march, mpanel, 1, march, intraday), 0.0);
  EXPECT_EQ(PeriodOverlap(2, march, mpanel, 1, march, monthly), -2.0);  // later individuals follow
  EXPECT_DOUBLE_EQ(PeriodOverlap(1, march, mpanel, 1, march, monthly), 1.0);
  // A scheme without individuals is treated as individual 1, so it comes before individual 2.
  EXPECT_EQ(PeriodOverlap(1, march, monthly, 2, march, mpanel), 2.0);

  // Positions within one day.
  const DateRecord jan4{2000, 1, 4, 0};
  const CalendarScheme quarters = WithStructure(business, kCalendarIntraday, 4);
  const CalendarScheme sixths = WithStructure(business, kCalendarIntraday, 6);
  EXPECT_DOUBLE_EQ(PeriodOverlap(1, jan4, business, 3, jan4, intraday), 1.0);
  EXPECT_DOUBLE_EQ(PeriodOverlap(3, jan4, intraday, 3, jan4, intraday), 1.0);
  EXPECT_EQ(PeriodOverlap(2, jan4, intraday, 3, jan4, intraday), 2.0);
  // The first quarter of the day ends at 3/12 and the second sixth runs from 2/12 to 4/12, so half
  // of that sixth is covered.
  EXPECT_DOUBLE_EQ(PeriodOverlap(1, jan4, quarters, 2, jan4, sixths), 0.5);
  EXPECT_EQ(PeriodOverlap(1, DateRecord{2000, 1, 3, 0}, business, 3, jan4, intraday), 2.0);
}

}  // namespace
