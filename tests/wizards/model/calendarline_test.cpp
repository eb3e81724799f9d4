// The calendar line of every kind of scheme, as the date dialog fills one,
// and what it does when run: the entries get the labels of the scheme.
#include <gtest/gtest.h>

#include <string>

#include "core/calendar/calendar.h"
#include "wizards/model/datawizards.h"
#include "tests/wizards/wizard_fixture.h"

namespace {

// A scheme as the date dialog makes it: base 1 undated, 0 by periods or
// years, the start's day number by days.
CalendarScheme Scheme(int kind, int32_t count, int32_t year = 0, int32_t period = 0, int32_t day = 0,
                      int structure = kCalendarPlain, int32_t per = 1) {
  CalendarScheme s;
  s.kind = static_cast<int16_t>(kind);
  s.param = count;
  s.structure = static_cast<int16_t>(structure);
  s.per = per;
  s.start_year = year;
  s.start_period = period;
  s.start_day = day;
  s.base = IsDayKind(kind) ? static_cast<int32_t>(DayNumberFromDate(year, period, day)) : IsUndatedKind(kind) ? 1 : 0;
  return s;
}

class CalendarLine : public WizardWorkspaceTest {};

TEST_F(CalendarLine, EveryKindRunsAsItsScheme) {
  struct Case {
    CalendarScheme scheme;
    const char* line;
  };
  const Case cases[] = {
      {Scheme(kFreqPerYear, 4, 1991, 3), "CALENDAR(Q) 1991:3\n"},
      {Scheme(kFreqPerYear, 4, 1990, 1), "CALENDAR(Q) 1990\n"},
      {Scheme(kFreqPerYear, 12, 2001, 1), "CALENDAR(M) 2001\n"},
      {Scheme(kFreqPerYear, 1, 1950, 1), "CALENDAR(A) 1950\n"},
      {Scheme(kFreqPerYear, 6, 1990, 2), "CALENDAR(PPY=6) 1990:2\n"},
      {Scheme(kFreqEveryNYears, 5, 1990, 1), "CALENDAR(YPP=5) 1990\n"},
      {Scheme(kFreqEveryNDays, 7, 2001, 1, 3), "CALENDAR(W) 2001:1:3\n"},
      // One day a week counts Mondays: W (every 7 days) starts at the first.
      {Scheme(kFreqDaysPerWeek, 1, 2001, 1, 3), "CALENDAR(W) 2001:1:8\n"},
      {Scheme(kFreqDaysPerWeek, 1, 2001, 1, 1), "CALENDAR(W) 2001:1:1\n"},
      {Scheme(kFreqEveryNDays, 1, 2001, 1, 3), "CALENDAR(7) 2001:1:3\n"},
      {Scheme(kFreqDaysPerWeek, 7, 2001, 1, 3), "CALENDAR(7) 2001:1:3\n"},
      {Scheme(kFreqEveryNDays, 14, 2001, 1, 3), "CALENDAR(B) 2001:1:3\n"},
      {Scheme(kFreqEveryNDays, 3, 2001, 1, 3), "CALENDAR(DPP=3) 2001:1:3\n"},
      {Scheme(kFreqDaysPerWeek, 5, 2001, 1, 3), "CALENDAR(D) 2001:1:3\n"},
      {Scheme(kFreqDaysPerWeek, 6, 2001, 1, 3), "CALENDAR(PPW=6) 2001:1:3\n"},
      {Scheme(kFreqPerYear, 1, 1990, 1, 0, kCalendarPanel, 12), "CALENDAR(PANELOBS=12,A) 1990\n"},
      {Scheme(kFreqPerYear, 1, 1990, 1, 0, kCalendarPanel, 20), "CALENDAR(PANELOBS=20,A) 1990\n"},
      {Scheme(kFreqDaysPerWeek, 5, 2001, 1, 3, kCalendarIntraday, 4), "CALENDAR(PPD=4,D) 2001:1:3\n"},
      {Scheme(kFreqUndated, 1), "CALENDAR(I)\n"},
      {Scheme(kFreqUndated0, 1), "CALENDAR\n"},
  };
  for (const Case& c : cases) {
    const std::string line = BuildCalendarLine(c.scheme);
    EXPECT_EQ(line, c.line);
    RunOk("END(RESET)\n" + line);
    for (const int32_t entry : {1, 2, 25}) {
      EXPECT_EQ(FormatDateLabel(entry, CurrentCalendar, true), FormatDateLabel(entry, c.scheme, true))
          << c.line << " entry " << entry;
    }
  }
  RunOk("END(RESET)\nCALENDAR(I)\n");
  EXPECT_EQ(CurrentCalendar.kind, kFreqUndated);
}

}  // namespace
