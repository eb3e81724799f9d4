// Inferring a table's calendar from its dates.
#include "tests/dataio/engine/engine_fixture.h"

namespace {

using CalendarInferenceTest = EngineTest;

// Records the dates as a by-observation date column and infers the calendar.
CalendarScheme Infer(const std::vector<std::string>& dates, const CalendarScheme& target) {
  // Infer runs many times within one test, so the state is reset here and not just in SetUp, and
  // before the target is stored in it.
  ResetImportState();
  Import().target = target;
  // An empty list turns the date column off, so the loop below records nothing and inference runs
  // with no dates at all.
  DataEngine().dates = !dates.empty();
  MemoryCells::Install();
  CellRows rows;
  for (const std::string& d : dates) rows.push_back({d});
  MemoryCells::Rows() = rows;
  for (size_t r = 0; r < rows.size(); ++r) {
    // MoveTo sets the row and clears the end flags; NextItem then loads the date into the field
    // token. The record calls take no argument, so this has to come first.
    MemoryCells::MoveTo(r, 0);
    MemoryCells::NextItem();
    if (r == 0)
      EXPECT_TRUE(RecordFirstDate());
    else
      RecordNextDate();
  }
  InferSourceCalendar();
  return Import().source;
}

// Day labels from first up to and including last: Days(1, 29, 7) gives 2024:01:01, :08, :15, :22
// and :29.
std::vector<std::string> Days(int first, int last, int step, const char* month = "2024:01") {
  std::vector<std::string> out;
  for (int d = first; d <= last; d += step) out.push_back(FormatToString("%s:%02d", month, d));
  return out;
}

TEST_F(CalendarInferenceTest, DatesGiveTheirCalendar) {
  // The same three dates 1990:1 to 1990:3 are tried against each of these targets and must give
  // 12, 6 and 4 periods a year, so the target matters when the dates never reach a year's end.
  const CalendarScheme monthly = PerYear(12, 1990, 1), annual = PerYear(1, 1990, 1), six = PerYear(6, 1990, 1);
  std::vector<std::string> thirteen;
  for (int m = 1; m <= 12; ++m) thirteen.push_back("1990:" + std::to_string(m));
  thirteen.push_back("1991:1");
  struct Case {
    const char* what;
    std::vector<std::string> dates;
    CalendarScheme target;
    int16_t kind;
    int32_t param, year, period, day;
  };
  // 1 January 2024 is a Monday, which makes Days(1, 5, 1) a Monday to Friday run.
  const int32_t jan1 = static_cast<int32_t>(DayNumberFromDate(2024, 1, 1));
  const Case cases[] = {
      {"quarters", {"1990:1", "1990:2", "1990:3", "1990:4", "1991:1"}, monthly, kFreqPerYear, 4, 1990, 1, 0},
      {"thirteen months", thirteen, annual, kFreqPerYear, 12, 1990, 1, 0},
      {"three periods, monthly target", {"1990:1", "1990:2", "1990:3"}, monthly, kFreqPerYear, 12, 1990, 1, 0},
      {"three periods, 6 a year target", {"1990:1", "1990:2", "1990:3"}, six, kFreqPerYear, 6, 1990, 1, 0},
      {"three periods, annual target", {"1990:1", "1990:2", "1990:3"}, annual, kFreqPerYear, 4, 1990, 1, 0},
      // A quoted year is a number: only a year quoted twice is a one-part date.
      {"years only", {"\"'1990'\"", "\"'1991'\"", "\"'1992'\""}, monthly, kFreqPerYear, 1, 1990, 1, 0},
      {"Monday to Friday", Days(1, 5, 1), monthly, kFreqDaysPerWeek, 5, 2024, 1, 1},
      {"seven days", Days(1, 7, 1), monthly, kFreqEveryNDays, 1, 2024, 1, 1},
      {"weekly", Days(1, 29, 7), monthly, kFreqEveryNDays, 7, 2024, 1, 1},
      {"fortnightly", Days(2, 30, 14), monthly, kFreqEveryNDays, 14, 2024, 1, 2},
      {"month ends", {"1990:01:31", "1990:02:28", "1990:03:31", "1990:04:30"}, annual, kFreqPerYear, 12, 1990, 1, 0},
      {"quarter ends", {"1990:03:31", "1990:06:30", "1990:09:30", "1990:12:31"}, monthly, kFreqPerYear, 4, 1990, 1, 0},
      {"half-year ends", {"1990:06:30", "1990:12:31", "1991:06:30"}, monthly, kFreqPerYear, 2, 1990, 1, 0},
      {"year ends", {"1990:12:31", "1991:12:31"}, monthly, kFreqPerYear, 1, 1990, 1, 0},
      {"no dates", {}, monthly, kFreqUndated0, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CalendarScheme s = Infer(c.dates, c.target);
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.param, c.param);
    EXPECT_EQ(s.start_year, c.year);
    EXPECT_EQ(s.start_period, c.period);
    EXPECT_EQ(s.start_day, c.day);
    EXPECT_EQ(s.structure, kCalendarPlain);
    // Holds only while every day-based case starts in January 2024: the fortnightly one starts on
    // day 2, so its base is jan1 + 1.
    if (IsDayKind(s.kind)) {
      EXPECT_EQ(s.base, jan1 + c.day - 1);
    }
    if (c.kind == kFreqUndated0) {
      EXPECT_EQ(s.base, 1);
    }
  }
  // Messages pile up over the loop, so this one check covers every case.
  EXPECT_TRUE(Messages().empty());
}

TEST_F(CalendarInferenceTest, PackedDatesKeepEveryField) {
  // An ordinary date, each field at its packed maximum, where a spill into a neighbouring field
  // would show, and a small date whose day is 0.
  for (const DateRecord& d : {DateRecord{1990, 12, 31, 0}, DateRecord{kPackedMaxYear, kPackedMaxPeriod, kPackedMaxDay, 0},
                              DateRecord{1, 1, 0, 0}}) {
    const DateRecord back = UnpackTableDate(PackTableDate(d));
    EXPECT_EQ(back.year, d.year);
    EXPECT_EQ(back.period, d.period);
    EXPECT_EQ(back.day, d.day);
  }
}

}  // namespace
