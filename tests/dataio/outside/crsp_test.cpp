// DATA(FORMAT=CRSP) through a fake of the CRSP library: one security,
// PERMNO 12490, traded every weekday of 2020:1 to 2020:3 with a 2:1 split on
// 14 February. The library compounds returns and takes the last adjusted
// price of each period of the loaded calendar; the reader places them.
// Reference values: crsp_reference.py (numpy).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/missing.h"
#include "core/calendar/calendar.h"
#include "core/workspace/series.h"
#include "dataio/outside/crsp.h"
#include "tests/program_fixture.h"

namespace {

// Tests the CRSP reader against a fake table of library calls that makes up its own data. The
// fake's functions have no captures, so they talk to the tests through three globals: the path and
// the calendar number are recorded, and the data type is read. A test runs a short program, the
// reader calls the fake, and the fake folds daily figures into one value for each period of the
// calendar it was given. The tests then compare the series in the workspace with the expected
// numbers.
int32_t g_calendar = 0;
std::string g_path = "unset";
int32_t g_data_type = 4;

struct Day {
  DateRecord date;
  double adjusted, ret;
};

std::vector<Day> Days() {
  std::vector<Day> days;
  for (int64_t n = DayNumberFromDate(2020, 1, 1); n <= DayNumberFromDate(2020, 3, 31); ++n) {
    if (WeekdayOfDayNumber(n) > 5) continue;
    Day d;
    DateFromDayNumber(n, &d.date);
    // Weekday k, counted from 0, has the price 25 + 0.125k. January has 23 weekdays, so it ends at
    // k = 22 with 27.75; February ends at k = 42 with 30.25 and March at k = 64 with 33.
    d.adjusted = (50 + 0.25 * static_cast<double>(days.size())) / 2;
    // The first day has no day before it, so its return is fixed at 0.01. January therefore
    // compounds to 1.01 * 27.75 / 25 - 1 = 0.1211.
    d.ret = days.empty() ? 0.01 : d.adjusted / days.back().adjusted - 1;
    days.push_back(d);
  }
  return days;
}

void Append(CrspSeries* out, double v) {
  unsigned char b[8];
  // Type 4 gives 8-byte doubles and every other type 4-byte floats, so type 3 still delivers bytes
  // and only its tag is unknown.
  if (out->data_type == 4) {
    std::memcpy(b, &v, 8);
    out->bytes.insert(out->bytes.end(), b, b + 8);
  } else {
    const float f = static_cast<float>(v);
    std::memcpy(b, &f, 4);
    out->bytes.insert(out->bytes.end(), b, b + 4);
  }
}

const CrspCalls kFake = {
    [](const char* path) -> int32_t {
      g_path = path ? path : "(default)";
      return 3;
    },
    [](int32_t, int32_t calendar) {
      g_calendar = calendar;
      return true;
    },
    [](int32_t, int32_t permno, char kind, CrspSeries* out) {
      if (permno != 12490) return false;
      out->data_type = g_data_type;
      const std::vector<Day> days = Days();
      // Periods of the loaded calendar: months (101) or the year (300).
      auto period = [](const DateRecord& d) { return g_calendar == 300 ? 0 : d.period; };
      double product = 1, last = 0;
      for (size_t i = 0; i < days.size(); ++i) {
        product *= 1 + days[i].ret;
        last = days[i].adjusted;
        // The test for the last day comes first, so days[i + 1] is not read past the end, and the
        // last period is closed too.
        if (i + 1 == days.size() || period(days[i + 1].date) != period(days[i].date)) {
          // The date is taken once, from the last day of the first period: 31 January 2020 by
          // month, 31 March 2020 by year.
          if (out->count == 0) out->year = days[i].date.year, out->month = days[i].date.period, out->day = days[i].date.day;
          Append(out, kind == 'R' ? product - 1 : last);
          ++out->count;
          product = 1;
        }
      }
      return true;
    },
    [](int32_t) {},
};

class CrspTest : public ProgramRunTest {
 protected:
  CrspTest() : ProgramRunTest("crsp") {}
  void SetUp() override {
    ProgramRunTest::SetUp();
    // Globals outlive a test, and the annual test leaves the type at 3.
    g_data_type = 4;
    SetCrspCalls(&kFake);
  }
  void TearDown() override {
    SetCrspCalls(nullptr);
    ProgramRunTest::TearDown();
  }
  static double At(const char* name, int32_t entry) {
    SeriesRecord* s = SeriesFindOrCreateByName(name);
    return SeriesValueAt(s, entry);
  }
};

TEST_F(CrspTest, MonthlyReturnsAndAdjustedPricesOnCalendar101) {
  const std::string out = Run(
      "OPEN CRSP dsf.dat\nCALENDAR(M) 2019 12\nALLOCATE 2020:4\nDATA(FORMAT=CRSP) / R12490 P12490 X12490 R99\n");
  EXPECT_EQ(g_calendar, 101);
  EXPECT_EQ(std::filesystem::path(g_path).filename(), "dsf.dat");
  const double r[] = {0.12109999999999999, 0.090090090090089836, 0.090909090909091939};
  const double p[] = {27.75, 30.25, 33};
  EXPECT_FALSE(IsValidValue(At("R12490", 1))) << out;
  // The calendar starts in 2019:12, so January 2020 is entry 2 and month m sits in entry m + 2.
  for (int m = 0; m < 3; ++m) {
    EXPECT_NEAR(At("R12490", m + 2), r[m], 1e-15) << m;
    EXPECT_EQ(At("P12490", m + 2), p[m]) << m;
    EXPECT_EQ(At("X12490", m + 2), p[m]) << m;  // any other letter reads prices
  }
  EXPECT_NE(out.find("Series R99 is not in the data file"), std::string::npos) << out;
}

TEST_F(CrspTest, AnnualCalendar300FloatsAndUnsupportedCalendars) {
  g_data_type = 1;
  Run("OPEN CRSP dsf.dat\nCALENDAR(A) 2019\nALLOCATE 2021:1\nDATA(FORMAT=CRSP) / r12490 p12490\n");
  EXPECT_EQ(g_calendar, 300);
  // 1.01 * 33 / 25 - 1 = 0.3332, rounded to a float as the fake sends it, which lets the
  // comparison be exact.
  EXPECT_EQ(At("R12490", 2), static_cast<double>(static_cast<float>(0.33319999999999972)));
  EXPECT_EQ(At("P12490", 2), 33.0);
  EXPECT_FALSE(IsValidValue(At("P12490", 3)));
  // An unknown data type reads NA.
  g_data_type = 3;
  Run("DATA(FORMAT=CRSP) / P12490\n");
  EXPECT_FALSE(IsValidValue(At("P12490", 2)));
  int status = 0;
  const std::string out = Run("CALENDAR(PPY=6) 2020 1\nALLOCATE 2\nDATA(FORMAT=CRSP) / P12490\n", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("calendars cannot be converted"), std::string::npos) << out;
}

}  // namespace
