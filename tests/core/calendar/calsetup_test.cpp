/*
 * Turns calendar requests into calendar schemes and checks the result, then does the same for the
 * allocation limits that depend on a scheme. A request is filled with numeric parameters and
 * option flags, built on top of an undated scheme, and judged by the scheme's fields and by the
 * labels and names formatted from it. Errors and warnings are judged by their number, which is
 * kept in shared state and has to be cleared before a measured call.
 */
#include "core/calendar/calsetup.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "core/base/errors.h"

namespace {

// The count grows with the values because the builder reads the same number differently depending
// on how many were given. A list must fit the request's params array; the longest one used here
// has four values.
CalendarRequest Params(std::initializer_list<int32_t> values) {
  CalendarRequest r;
  for (int32_t v : values) r.params[r.param_count++] = v;
  return r;
}

// The number of the last message a call sent (error or warning), 0 for none.
template <class F>
int MessageOf(F f) {
  // Cleared first so that a number left by an earlier call is not taken for this one's. An error
  // unwinds out of f while a warning returns normally; both leave their number behind, so the
  // catch has nothing to do.
  SetLastErrorNumber(0);
  try {
    f();
  } catch (const InterpreterUnwind&) {
  }
  return LastErrorNumber();
}

CalendarScheme Built(const CalendarRequest& r) {
  // Each build starts from the same undated scheme, so no result depends on an earlier one. An
  // error unwinds through here and no scheme is returned, which is why expected errors are wrapped
  // in MessageOf.
  CalendarScheme s = UndatedCalendar();
  BuildCalendarScheme(r, &s);
  return s;
}

TEST(CalendarInstruction, DatedByPeriod) {
  CalendarRequest q = Params({1990, 2});
  q.q = true;
  CalendarScheme s = Built(q);
  EXPECT_EQ(s.kind, kFreqPerYear);
  EXPECT_EQ(s.param, 4);
  EXPECT_EQ(FormatDateLabel(1, s, true), "1990:02");
  EXPECT_EQ(FormatFrequencyName(s, false), "Quarterly");

  q.has_ppy = true;
  q.ppy = 6;
  EXPECT_EQ(Built(q).param, 4);  // Q wins over PPY

  CalendarRequest m = Params({1990, 3});
  m.m = true;
  // Entry 11 lies ten months after 1990:03, which is month 13 of 1990 and so 1991:01.
  EXPECT_EQ(FormatCalendarRange(Built(m), 1, 11, false), "Monthly Data From 1990:03 To 1991:01");

  EXPECT_EQ(Built(Params({1990, 1, 4})).param, 4);  // the third parameter is the periods per year
  CalendarRequest ppy = Params({1990, 1, 4});
  ppy.has_ppy = true;
  ppy.ppy = 6;
  // An explicit PPY of 6 wins over the third parameter's 4.
  EXPECT_EQ(Built(ppy).param, 6);
  ppy.ppy = 0;
  EXPECT_EQ(Built(ppy).param, 1);  // not positive: annual

  CalendarRequest annual = Params({1950});
  annual.a = true;
  s = Built(annual);
  EXPECT_EQ(s.param, 1);
  EXPECT_EQ(s.start_period, 1);
  // One parameter is enough with A: the period defaults to 1, and entry 3 is 1950 + 2 years.
  EXPECT_EQ(FormatDateLabel(3, s, true), "1952:01");

  CalendarRequest ypp = Params({1990});
  ypp.has_ypp = true;
  ypp.ypp = 5;
  s = Built(ypp);
  EXPECT_EQ(s.kind, kFreqEveryNYears);
  // Entries are five years apart, so entry 3 is 1990 + 2 * 5 = 2000.
  EXPECT_EQ(FormatDateLabel(3, s, true), "2000:01");
  EXPECT_EQ(FormatFrequencyName(s, false), "5-Year");

  // A start period beyond the year carries into the next one.
  CalendarRequest late = Params({1990, 6});
  late.q = true;
  // Quarter 6 of 1990 is 6 - 4 = 2 quarters into 1991.
  s = Built(late);
  EXPECT_EQ(s.start_year, 1991);
  EXPECT_EQ(s.start_period, 2);
  EXPECT_EQ(FormatDateLabel(1, s, true), "1991:02");
}

TEST(CalendarInstruction, DatedByDay) {
  CalendarRequest d = Params({2000, 1, 3});
  d.d = true;
  CalendarScheme s = Built(d);
  EXPECT_EQ(s.kind, kFreqDaysPerWeek);
  EXPECT_EQ(s.param, 5);
  EXPECT_EQ(s.base, DayNumberFromDate(2000, 1, 3));
  // 2000:01:03 is a Monday. With five days a week entries 1 to 5 run to Friday the 7th, and entry
  // 6 skips the weekend to Monday the 10th.
  EXPECT_EQ(FormatDateLabel(6, s, true), "2000:01:10");

  CalendarRequest six = Params({2000, 1, 3, 6});
  six.d = true;
  // With D the fourth parameter is the number of days per week; without it the same four numbers
  // mean a fixed step in days.
  EXPECT_EQ(Built(six).param, 6);
  EXPECT_EQ(Built(Params({2000, 1, 3, 6})).kind, kFreqEveryNDays);  // four parameters alone: every 6 days

  struct Case {
    bool w, b, seven;
    bool has_dpp;
    int32_t dpp;
    int32_t param;
    const char* name;
  };
  // All four options end up as one kind, a fixed step in days, and differ only in the step. Seven
  // days a week is therefore a step of 1, not a days-per-week calendar with 7.
  const Case cases[] = {
      {true, false, false, false, 0, 7, "Weekly"},
      {false, true, false, false, 0, 14, "BiWeekly"},
      {false, false, true, false, 0, 1, "Daily(7)"},
      {false, false, false, true, 3, 3, "3-Day"},
  };
  for (const Case& c : cases) {
    CalendarRequest r = Params({2000, 1, 7});
    r.w = c.w;
    r.b = c.b;
    r.seven = c.seven;
    r.has_dpp = c.has_dpp;
    r.dpp = c.dpp;
    s = Built(r);
    EXPECT_EQ(s.kind, kFreqEveryNDays) << c.name;
    EXPECT_EQ(s.param, c.param) << c.name;
    EXPECT_EQ(FormatFrequencyName(s, false), c.name);
  }

  CalendarRequest ppw = Params({2000, 1, 3});
  ppw.has_ppw = true;
  ppw.ppw = 6;
  s = Built(ppw);
  EXPECT_EQ(s.kind, kFreqDaysPerWeek);
  EXPECT_EQ(s.param, 6);

  // A month past December carries into the start date.
  CalendarRequest carried = Params({1999, 13, 3});
  carried.seven = true;
  // Month 13 of 1999 becomes January 2000, and the day stays 3.
  s = Built(carried);
  EXPECT_EQ(s.start_year, 2000);
  EXPECT_EQ(s.start_period, 1);
  EXPECT_EQ(FormatDateLabel(1, s, true), "2000:01:03");
}

TEST(CalendarInstruction, UndatedAndStructured) {
  CalendarScheme s = Built(CalendarRequest{});
  EXPECT_EQ(s.kind, kFreqUndated0);
  EXPECT_EQ(s.base, 1);
  EXPECT_EQ(s.param, 1);
  EXPECT_EQ(s.start_year, 1);
  EXPECT_EQ(s.structure, kCalendarPlain);

  CalendarRequest pan;
  pan.has_pan = true;
  pan.pan = 10;
  s = Built(pan);
  EXPECT_EQ(s.kind, kFreqUndated);
  EXPECT_EQ(s.structure, kCalendarPanel);
  EXPECT_EQ(s.label_digits, 2);
  // With 10 entries per individual, entry 23 is (23 - 1) / 10 = 2 full individuals plus 3 entries.
  // The period is padded to the two digits that 10 needs.
  EXPECT_EQ(FormatDateLabel(23, s, true), "3//03");
  EXPECT_EQ(FormatFrequencyName(s, false), "Panel(10) of Undated");

  CalendarRequest intraday = Params({2000, 1, 3});
  intraday.d = true;
  intraday.has_ppd = true;
  intraday.ppd = 24;
  s = Built(intraday);
  EXPECT_EQ(s.structure, kCalendarIntraday);
  // With 24 entries a day, entry 25 is the first one of the second day.
  EXPECT_EQ(FormatDateLabel(25, s, true), "2000:01:04//01");
  EXPECT_EQ(FormatFrequencyName(s, false), "24/Day of Daily(5)");

  CalendarRequest monthly_panel = Params({1990, 1});
  monthly_panel.m = true;
  monthly_panel.has_pan = true;
  monthly_panel.pan = 24;
  s = Built(monthly_panel);
  // Entry 30 is 24 + 6, so it is the sixth month of the second individual.
  EXPECT_EQ(FormatDateLabel(30, s, true), "2//1990:06");
}

TEST(CalendarInstruction, RestoredFromVector) {
  CalendarRequest m = Params({1990, 3});
  m.m = true;
  m.has_pan = true;
  m.pan = 5;
  const CalendarScheme original = Built(m);
  int32_t v[9];
  PackCalendarVector(v, original);
  CalendarRequest rec;
  rec.rec = v;
  rec.rec_rows = 9;
  rec.rec_cols = 1;
  const CalendarScheme back = Built(rec);
  // Entry 7 lies in the second individual of five entries, so equal labels need both the panel
  // length and the monthly start to survive the round trip.
  EXPECT_EQ(FormatDateLabel(7, back, true), FormatDateLabel(7, original, true));
  EXPECT_EQ(back.label_digits, 1);

  // A vector that is not a calendar leaves the current one alone.
  v[0] = 1;
  CalendarScheme s = original;
  BuildCalendarScheme(rec, &s);
  EXPECT_EQ(s.param, 12);
  EXPECT_EQ(s.per, 5);

  // A wrong shape is an error, whereas wrong contents in a vector of the right shape are passed
  // over silently.
  rec.rec_rows = 8;
  EXPECT_EQ(MessageOf([&] { Built(rec); }), 605);
}

TEST(CalendarInstruction, ErrorsAndWarnings) {
  struct Case {
    CalendarRequest request;
    int message;
  };
  CalendarRequest weekly_no_day = Params({1999, 12});
  weekly_no_day.w = true;
  CalendarRequest daily_one = Params({1999});
  daily_one.d = true;
  CalendarRequest dpp_only;
  dpp_only.has_dpp = true;
  dpp_only.dpp = 3;
  CalendarRequest eight_days = Params({2000, 1, 3});
  eight_days.has_ppw = true;
  eight_days.ppw = 8;
  CalendarRequest zero_days = Params({2000, 1, 3});
  zero_days.has_dpp = true;
  zero_days.dpp = 0;
  // Four parameters without D give the step in days, so the zero is refused just as a DPP of 0 is.
  CalendarRequest zero_fourth = Params({2000, 1, 3, 0});
  CalendarRequest empty_panel;
  empty_panel.has_pan = true;
  empty_panel.pan = 0;
  CalendarRequest annual_one = Params({1, 1});
  annual_one.a = true;
  CalendarRequest annual_start = Params({1});
  const Case cases[] = {
      {weekly_no_day, 1201}, {daily_one, 1201},  {dpp_only, 1201},     {eight_days, 1502},
      {zero_days, 1502},     {zero_fourth, 1502}, {empty_panel, 1502}, {annual_one, 1202},
      {annual_start, 1202},  {Params({1990, 1}), 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    CalendarScheme s = UndatedCalendar();
    // The scheme is made anew for each case, because a case that only warns does change it.
    EXPECT_EQ(MessageOf([&] { BuildCalendarScheme(cases[i].request, &s); }), cases[i].message) << "case " << i;
  }
  // A warning still sets the calendar.
  CalendarScheme s = UndatedCalendar();
  BuildCalendarScheme(annual_one, &s);
  EXPECT_EQ(s.kind, kFreqPerYear);
  // An error leaves the calendar as it was.
  s = UndatedCalendar();
  // MessageOf is used here only to catch the unwind, so that the scheme can be looked at
  // afterwards.
  MessageOf([&] { BuildCalendarScheme(weekly_no_day, &s); });
  EXPECT_EQ(s.kind, kFreqUndated0);
}

TEST(AllocationChecks, CountsLengthsAndEquations) {
  CalendarRequest a = Params({1900});
  a.a = true;
  const CalendarScheme annual = Built(a);
  const CalendarScheme undated = UndatedCalendar();
  struct Case {
    int n;
    int32_t p[4];
    const CalendarScheme* calendar;
    int message;
  };
  // With one parameter the value is the length; with two or more the count comes first and the
  // length second. The last two are the equations and the terms. Length 1800 is refused only with
  // the annual calendar from 1900, where 1799 still passes.
  const Case cases[] = {
      {2, {-1, 10, 0, 0}, &undated, 1502}, {2, {3, 0, 0, 0}, &undated, 1502},
      {1, {0, 0, 0, 0}, &undated, 1502},   {3, {3, 10, -1, 0}, &undated, 1502},
      {4, {3, 10, 2, 0}, &undated, 1502},  {2, {0, 1800, 0, 0}, &annual, 1203},
      {2, {0, 1799, 0, 0}, &annual, 0},    {2, {0, 1800, 0, 0}, &undated, 0},
      {4, {3, 10, 2, 5}, &undated, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(MessageOf([&] { CheckAllocationRequest(cases[i].n, cases[i].p, *cases[i].calendar); }),
              cases[i].message)
        << "case " << i;

  const int32_t one[4] = {250, 0, 0, 0};
  const AllocationRequest r = CheckAllocationRequest(1, one, undated);
  // A single parameter sets only the length, so the count is 0.
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(r.length, 250);
  const int32_t four[4] = {3, 10, 2, 5};
  const AllocationRequest e = CheckAllocationRequest(4, four, undated);
  EXPECT_EQ(e.equations, 2);
  EXPECT_EQ(e.max_terms, 5);

  EXPECT_EQ(MessageOf([] { CheckFrequencyAllocation(-1, 10); }), 1502);
  EXPECT_EQ(MessageOf([] { CheckFrequencyAllocation(2, 0); }), 1502);
  // A count of 0 is accepted, but a length of 0 is not.
  EXPECT_EQ(MessageOf([] { CheckFrequencyAllocation(0, 10); }), 0);

  int32_t start = 5, end = 20;
  // The start limit holds kEntryNotGiven and leaves 5 in place, while the end limit of 12 replaces
  // 20.
  ApplyInquireLimits(&start, &end, true, kEntryNotGiven, true, 12);
  EXPECT_EQ(start, 5);
  EXPECT_EQ(end, 12);
}

}  // namespace
