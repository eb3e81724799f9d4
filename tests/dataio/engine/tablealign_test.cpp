// Bringing the calendars of a table's series onto one.
#include "dataio/engine/tablealign.h"

#include "tests/dataio/engine/engine_fixture.h"

namespace {

using TableCalendarTest = EngineTest;

// One side of a merge: a calendar and the range of its own entries, counted from 1 with both ends
// included. Under PerYear(1, 1990, 1), first 1 and last 2 are the years 1990 and 1991.
struct Series {
  CalendarScheme calendar;
  int32_t first, last;
};

// Start takes the calendar and range of a as they are, and Merge then widens them to take in b.
// The order of the arguments is therefore part of a case, and quarters with every 5 years stands
// in the table both ways round.
TableCalendar Common(const Series& a, const Series& b) {
  TableCalendar t;
  t.Start(a.calendar, a.first, a.last);
  t.Merge(b.calendar, b.first, b.last);
  return t;
}

// Finds the last key by walking, since Next reports only whether there was a further one. The body
// runs before the first Next so that First is looked at too. Keys that fail Exists are stepped
// over, and a table with no later key gives the label of First.
std::string LastLabel(const TableCalendar& t) {
  TableKey k = t.First(), last = k;
  do {
    if (t.Exists(k)) last = k;
  } while (t.Next(&k));
  return t.Label(last);
}

// The annual calendar supplies the start, then kind and param turn it into steps of n years: with
// n 5 and year 1990, entries 1, 2 and 3 are 1990, 1995 and 2000.
CalendarScheme EveryNYears(int32_t n, int32_t year) {
  CalendarScheme c = PerYear(1, year, 1);
  c.kind = kFreqEveryNYears;
  c.param = n;
  return c;
}

// Quarterly from 1990:01 with per entries for each individual. Panel(4) puts entries 1 to 4 under
// individual 1 and 5 to 8 under individual 2.
CalendarScheme Panel(int32_t per) {
  CalendarScheme c = PerYear(4, 1990, 1);
  c.structure = kCalendarPanel;
  c.per = per;
  return c;
}

TEST_F(TableCalendarTest, MergesGiveTheCommonCalendarAndItsKeys) {
  // 1 January 2024 is a Monday, so steps of seven days stay on Mondays.
  const CalendarScheme monday = DayBased(kFreqEveryNDays, 7, 2024, 1, 1);
  struct Case {
    const char* what;
    Series a, b;
    int16_t kind;
    int32_t param;
    // Keys of the whole merged span, not just of the dates the two series hold. Every 5 years from
    // 1990 and from 1992 share no longer step than one year, so 1990 to 2000 gives 11 keys though
    // only four of those years have an entry.
    int64_t count;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {"annual with semi-annual", {PerYear(1, 1990, 1), 1, 2}, {PerYear(2, 1990, 1), 1, 2}, kFreqPerYear, 2, 4,
       "1990:01", "1991:02"},
      {"quarterly with an earlier year", {PerYear(4, 1990, 1), 1, 4}, {PerYear(1, 1989, 1), 1, 1}, kFreqPerYear, 4,
       8, "1989:01", "1990:04"},
      {"every 5 years, offset by 2", {EveryNYears(5, 1990), 1, 3}, {EveryNYears(5, 1992), 1, 1}, kFreqPerYear, 1, 11,
       "1990:01", "2000:01"},
      {"every 2 and every 4 years", {EveryNYears(2, 1990), 1, 2}, {EveryNYears(4, 1990), 1, 2}, kFreqEveryNYears, 2,
       3, "1990:01", "1994:01"},
      {"every 5 years with quarters", {EveryNYears(5, 1990), 1, 3}, {PerYear(4, 1990, 1), 1, 4}, kFreqPerYear, 4, 44,
       "1990:01", "2000:04"},
      {"quarters with every 5 years", {PerYear(4, 1990, 1), 1, 4}, {EveryNYears(5, 1990), 1, 3}, kFreqPerYear, 4, 44,
       "1990:01", "2000:04"},
      {"five days a week with every day", {DayBased(kFreqDaysPerWeek, 5, 2024, 1, 1), 1, 6},
       {DayBased(kFreqEveryNDays, 1, 2024, 1, 6), 1, 2}, kFreqEveryNDays, 1, 8, "2024:01:01", "2024:01:08"},
      {"five and seven days a week", {DayBased(kFreqDaysPerWeek, 5, 2024, 1, 1), 1, 6},
       {DayBased(kFreqDaysPerWeek, 7, 2024, 1, 1), 1, 2}, kFreqDaysPerWeek, 7, 8, "2024:01:01", "2024:01:08"},
      {"weekly on Mondays and on Wednesdays", {monday, 1, 3}, {DayBased(kFreqEveryNDays, 7, 2024, 1, 3), 1, 2},
       kFreqEveryNDays, 1, 15, "2024:01:01", "2024:01:15"},
      {"weekly with one day a week", {monday, 1, 2}, {DayBased(kFreqDaysPerWeek, 1, 2024, 1, 8), 1, 2},
       kFreqEveryNDays, 7, 3, "2024:01:01", "2024:01:15"},
      {"undated", {UndatedCalendar(), 1, 3}, {UndatedCalendar(), 2, 5}, kFreqUndated, 1, 5, "000001", "000005"},
      {"panels", {Panel(4), 1, 8}, {Panel(4), 1, 4}, kFreqPerYear, 4, 8, "1//1990:01", "2//1990:04"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TableCalendar t = Common(c.a, c.b);
    const CalendarScheme s = t.Scheme();
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.param, c.param);
    EXPECT_EQ(t.CountKeys(), c.count);
    EXPECT_EQ(t.Label(t.First()), c.first);
    EXPECT_EQ(LastLabel(t), c.last);
  }
}

TEST_F(TableCalendarTest, KeysMapToTheEntriesOfEachSeries) {
  // Under every day, a five-day week has no weekend entries.
  const CalendarScheme week = DayBased(kFreqDaysPerWeek, 5, 2024, 1, 1);
  // Entries 1 to 6 of the five-day week are 1 to 5 January and Monday the 8th; the daily series
  // fills in the 6th and 7th. The merged table has eight daily keys.
  TableCalendar days = Common({week, 1, 6}, {DayBased(kFreqEveryNDays, 1, 2024, 1, 6), 1, 2});
  std::vector<int32_t> entries;
  TableKey k = days.First();
  do {
    // EntryOf is given the series' own calendar and range, so one walk over the common keys can
    // serve each series in turn.
    entries.push_back(days.EntryOf(k, week, 1, 6));
  } while (days.Next(&k));
  EXPECT_EQ(entries, (std::vector<int32_t>{1, 2, 3, 4, 5, kEntryNone, kEntryNone, 6}));

  // Every 5 years under annual: only its own years, and only inside first..last.
  const CalendarScheme five = EveryNYears(5, 1990);
  TableCalendar years = Common({PerYear(1, 1990, 1), 1, 11}, {five, 1, 3});
  entries.clear();
  k = years.First();
  do {
    // The range starts at 2, which makes 1990 come out as kEntryNone although it is entry 1 of
    // this calendar.
    entries.push_back(years.EntryOf(k, five, 2, 3));
  } while (years.Next(&k));
  const int32_t N = kEntryNone;
  // The eleven keys are 1990 to 2000: the sixth is 1995, entry 2, and the eleventh is 2000, entry
  // 3.
  EXPECT_EQ(entries, (std::vector<int32_t>{N, N, N, N, N, 2, N, N, N, N, 3}));

  // A panel's key is (position, individual).
  TableCalendar panel = Common({Panel(4), 1, 8}, {Panel(4), 1, 4});
  k = panel.First();
  // Keys run through all quarters of one individual before the next. Five steps from 1//1990:01
  // pass its other three quarters and 2//1990:01 and end on 2//1990:02.
  for (int i = 0; i < 5; ++i) panel.Next(&k);
  EXPECT_EQ(panel.Label(k), "2//1990:02");
  // One full individual of 4 entries plus the second quarter gives 6. The second series stops at
  // entry 4, so the same key has no entry there.
  EXPECT_EQ(panel.EntryOf(k, Panel(4), 1, 8), 6);
  EXPECT_EQ(panel.EntryOf(k, Panel(4), 1, 4), kEntryNone);
}

TEST_F(TableCalendarTest, MorePeriodsThatAreNoMultipleAreRefused) {
  // Neither count divides the other in 12 and 5 or in 4 and 6. The first pair is tried in both
  // orders because Start and Merge treat their calendars differently.
  for (const auto& [a, b] : {std::pair{PerYear(12, 1990, 1), PerYear(5, 1990, 1)},
                             std::pair{PerYear(5, 1990, 1), PerYear(12, 1990, 1)},
                             std::pair{PerYear(4, 1990, 1), PerYear(6, 1990, 1)}}) {
    TableCalendar t;
    t.Start(a, 1, 2);
    // Start stays outside the lambda, so the 1838 can only come from Merge.
    EXPECT_EQ(ErrorCode([&] { t.Merge(b, 1, 2); }), 1838);
  }
  EXPECT_EQ(Messages().back(), "The calendars cannot be converted into each other");
}

}  // namespace
