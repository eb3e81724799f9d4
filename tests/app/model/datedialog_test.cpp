/*
 * Drives the date dialog's model against an in-memory dialog, so texts, checked buttons, shown
 * fields and refusals can be read back without a window. A test opens the model with OnInit, sends
 * button and edit commands through OnCommand, then calls Validate, which builds the calendar from
 * the typed fields, and OnAccept, which hands it over. The calendar remembered from the last
 * accepted dialog is process-wide state, so the fixture resets it around every test. The later
 * tests need no dialog model: they read and step a single date field under a quarterly calendar.
 */
#include "app/model/datedialog.h"

#include <gtest/gtest.h>

#include "framework/model/datefields.h"
#include "tests/core/calendar/calendar_schemes.h"
#include "tests/framework/model/fake_dialog.h"

namespace {
using namespace datedlg;

// The remembered calendar outlives a dialog, so it is cleared on both sides: before, against
// earlier tests, and after, for later ones. The member d is shared by all the dialogs that one
// test opens, so its texts and alert carry over from one Open to the next.
class DateDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRememberedDateCalendar(); }
  void TearDown() override { ResetRememberedDateCalendar(); }
  // A dialog opened on the remembered calendar.
  DateDialogModel Open() {
    // With false the calendar passed here gives way to the remembered one; the last test passes
    // true and gets its own calendar.
    DateDialogModel m("NEWS", CalendarScheme{}, false);
    m.OnInit(d);
    return m;
  }
  // Sets the texts without sending a command, so the model learns of them when Validate reads the
  // dialog.
  void Fields(const char* year, const char* period, const char* day) {
    d.text[kYear] = year;
    d.text[kPeriod] = period;
    d.text[kDay] = day;
  }
  // The control numbered one below a date field has to appear with it, so a field shown alone does
  // not count.
  bool DateShown(int field) const { return d.Shown(field) && d.Shown(field - 1); }
  FakeDialog d;
};

TEST_F(DateDialogTest, AFreshProcessOpensOnUndated) {
  DateDialogModel m = Open();
  EXPECT_EQ(d.text[kName], "NEWS");
  // CheckedOf takes the first and last button of a group; the three groups here are standard
  // frequency, kind and structure.
  EXPECT_EQ(d.CheckedOf(kMonthly, kOther), kOther);
  EXPECT_EQ(d.CheckedOf(kUndated, kYearsPerPeriod), kUndated);
  EXPECT_EQ(d.CheckedOf(kLinear, kIntraday), kLinear);
  // No field is asked for, which is why Validate passes below with nothing typed.
  for (int field : {kYear, kPeriod, kDay, kCount, kPer, kPerLabel}) EXPECT_FALSE(d.Shown(field)) << field;
  ASSERT_TRUE(m.Validate(d));
  EXPECT_EQ(m.Calendar().kind, kFreqUndated0);
  EXPECT_EQ(m.Calendar().base, 1);
  EXPECT_EQ(m.Calendar().param, 0);
}

// Which date fields each frequency asks for.
TEST_F(DateDialogTest, TheFrequencyChoosesTheDateFields) {
  // A null count means that the count field must be hidden; otherwise it is the text expected
  // after the click.
  struct Case {
    int button;
    bool year, period, day;
    const char* count;
  };
  const Case cases[] = {
      {kMonthly, true, true, false, "12"},   {kMonthly + 1, true, true, false, "4"},
      {kMonthly + 2, true, false, false, "1"}, {kMonthly + 3, true, true, true, "5"},
      {kMonthly + 4, true, true, true, "7"},  {kUndated + 1, false, false, false, nullptr},
      {kYearsPerPeriod, true, false, false, "7"},
  };
  for (const Case& c : cases) {
    DateDialogModel m = Open();
    // Typed anew before the click: a standard frequency has to replace it with its own count, as
    // 12 for kMonthly, while kYearsPerPeriod leaves the 7 standing.
    d.text[kCount] = "7";
    m.OnCommand(d, c.button);
    EXPECT_EQ(DateShown(kYear), c.year) << c.button;
    EXPECT_EQ(DateShown(kPeriod), c.period) << c.button;
    EXPECT_EQ(DateShown(kDay), c.day) << c.button;
    EXPECT_EQ(d.Shown(kCount), c.count != nullptr) << c.button;
    if (c.count) { EXPECT_EQ(d.text[kCount], c.count) << c.button; }
  }
}

// The limits depend on the calendar and on the fields before: a quarterly period runs from 1 to 4,
// so 5 and 0 are refused, and the day limit comes from year and month, so 29 fails for February
// 2003 but passes for the leap year 2004. A refused value of 0 stands for acceptance.
TEST_F(DateDialogTest, FieldsAreCheckedInOrderAgainstTheCalendar) {
  struct Case {
    int button;
    const char *year, *period, *day;
    int refused;
    const char* alert;
  };
  const Case cases[] = {
      {kMonthly + 1, "1990", "5", "", kPeriod, "Value is too Large"},
      {kMonthly + 1, "1990", "0", "", kPeriod, "Value is too Small"},
      {kMonthly + 1, "", "1", "", kYear, "Value must be provided"},
      {kMonthly + 1, "19x0", "1", "", kYear, "Ill-Formatted Number"},
      {kMonthly + 3, "2003", "2", "29", kDay, "Value is too Large"},
      {kMonthly + 3, "2004", "2", "29", 0, ""},
      {kMonthly + 3, "2004", "13", "1", kPeriod, "Value is too Large"},
      {kMonthly + 2, "1990", "77", "", 0, ""},  // an annual calendar reads no period
  };
  for (const Case& c : cases) {
    DateDialogModel m = Open();
    m.OnCommand(d, c.button);
    Fields(c.year, c.period, c.day);
    // The shared dialog still holds the refusal of the round before, which would spoil the rows
    // that expect acceptance.
    d.refused = 0;
    d.alert.clear();
    EXPECT_EQ(m.Validate(d), c.refused == 0) << c.button << " " << c.year << ":" << c.period << ":" << c.day;
    EXPECT_EQ(d.refused, c.refused) << c.button << " " << c.period;
    EXPECT_EQ(d.alert, c.alert) << c.button << " " << c.period;
  }
}

TEST_F(DateDialogTest, ACountTypedUnderAStandardFrequencyMakesItOther) {
  DateDialogModel m = Open();
  m.OnCommand(d, kMonthly);
  d.text[kCount] = "6";
  // The field's own id serves as the notice that its text was edited; 6 differs from the monthly
  // 12, so the standard choice falls to Other and the kind becomes periods per year.
  m.OnCommand(d, kCount);
  EXPECT_EQ(m.Standard(), stdfreq::kOther);
  EXPECT_EQ(m.Kind(), kFreqPerYear);
  EXPECT_EQ(m.Count(), 6);
  EXPECT_EQ(d.CheckedOf(kMonthly, kOther), kOther);
  // The kind buttons are numbered in step with the kind values, so the kind is added to the first
  // button's id.
  EXPECT_EQ(d.CheckedOf(kUndated, kYearsPerPeriod), kUndated + kFreqPerYear);
  EXPECT_EQ(d.text[kCount], "6");
  // The same count again changes nothing.
  m.OnCommand(d, kMonthly);
  d.text[kCount] = "12";
  m.OnCommand(d, kCount);
  EXPECT_EQ(m.Standard(), stdfreq::kMonthly);
}

TEST_F(DateDialogTest, TheStructureShowsEntriesPerIndividualOrDay) {
  DateDialogModel m = Open();
  m.OnCommand(d, kLinear + 1);
  EXPECT_TRUE(d.Shown(kPer));
  EXPECT_EQ(d.text[kPerLabel], "per individual");
  m.OnCommand(d, kIntraday);
  EXPECT_TRUE(d.Shown(kPerLabel));
  EXPECT_EQ(d.text[kPerLabel], "per day");
  m.OnCommand(d, kLinear);
  EXPECT_FALSE(d.Shown(kPer));
  EXPECT_FALSE(d.Shown(kPerLabel));
  // A panel of quarters, 12 a person.
  m.OnCommand(d, kLinear + 1);
  // Choosing a frequency after the structure must leave the structure alone: the calendar below is
  // still a panel.
  m.OnCommand(d, kMonthly + 1);
  Fields("1990", "3", "");
  // The date 1990:3 is valid, so the refusal falls on the entries per individual, which must be at
  // least 1.
  d.text[kPer] = "0";
  EXPECT_FALSE(m.Validate(d));
  EXPECT_EQ(d.refused, kPer);
  d.text[kPer] = "12";
  ASSERT_TRUE(m.Validate(d));
  EXPECT_EQ(m.Calendar().structure, kCalendarPanel);
  EXPECT_EQ(m.Calendar().per, 12);
  EXPECT_EQ(m.Calendar().start_period, 3);
}

TEST_F(DateDialogTest, OkIsRememberedAndCancelIsNot) {
  // Quarterly from 1980:2, a calendar unlike the dialog's, so that an unwanted write would show.
  CalendarScheme caller = PerYear(4, 1980, 2);
  {
    DateDialogModel m = Open();
    m.OnCommand(d, kMonthly + 4);
    Fields("2001", "2", "26");
    ASSERT_TRUE(m.Validate(d));
    // Cancel: the dialog's result goes nowhere.
  }
  // Validate alone changes the model's own calendar; the remembered one stays undated until
  // OnAccept.
  EXPECT_EQ(RememberedDateCalendar().kind, kFreqUndated0);
  EXPECT_EQ(caller.param, 4);

  DateDialogModel m = Open();
  m.OnCommand(d, kMonthly + 4);
  Fields("2001", "2", "26");
  ASSERT_TRUE(m.Validate(d));
  // Writes the calendar to the caller and to the remembered one, which is why both are compared
  // below.
  m.OnAccept(&caller);
  // For a frequency counted in days the base is the day number of the starting date.
  EXPECT_EQ(caller.base, DayNumberFromDate(2001, 2, 26));
  EXPECT_EQ(caller.kind, kFreqEveryNDays);
  EXPECT_EQ(caller.param, 7);
  EXPECT_EQ(caller.start_day, 26);
  EXPECT_EQ(RememberedDateCalendar().base, caller.base);

  // The next dialog starts there.
  FakeDialog again;
  DateDialogModel next("Y", CalendarScheme{}, false);
  next.OnInit(again);
  EXPECT_EQ(again.CheckedOf(kMonthly, kOther), kMonthly + stdfreq::kWeekly);
  EXPECT_EQ(again.text[kYear], "2001");
  EXPECT_EQ(again.text[kPeriod], "2");
  EXPECT_EQ(again.text[kDay], "26");
  // A given calendar wins over it.
  FakeDialog given;
  // The remembered calendar is weekly from 2001 by now, so annual from 1950 can come only from the
  // argument.
  DateDialogModel annual("Z", PerYear(1, 1950, 1), true);
  annual.OnInit(given);
  EXPECT_EQ(given.CheckedOf(kMonthly, kOther), kMonthly + stdfreq::kAnnual);
  EXPECT_EQ(given.text[kYear], "1950");
  // Asked with count(), since reading through [] would itself add an empty entry.
  EXPECT_EQ(given.text.count(kPeriod), 0u);
}

// ---- Date fields under a quarterly calendar from 1990:1 ----

TEST(DateFieldTest, ReadsDatesAndNumbersWithinBounds) {
  // Entry numbers count quarters from 1990:1 as entry 1, so 1991:3 is 4 + 3 = 7.
  const CalendarScheme q = PerYear(4, 1990, 1);
  // The result is 1 for a value read, 0 for a refusal with an alert, and -1 for an empty field
  // that is not required.
  struct Case {
    const char* text;
    int32_t lowest, highest;
    bool required;
    int result;
    int32_t entry;
    const char* alert;
  };
  // The bounds are inclusive: entry 7 passes a highest of 7 and fails 6. Text without a colon is a
  // plain entry number, so "1990" gives 1990 and not the first quarter of that year.
  const Case cases[] = {
      {"1991:3", kNoDateBound, 6, false, 0, 0, "Date Too Large"},
      {"1991:3", kNoDateBound, 7, false, 1, 7, ""},
      {"1991:3", 8, kNoDateBound, false, 0, 0, "Date Too Small"},
      {"", kNoDateBound, kNoDateBound, false, -1, kNoDateBound, ""},
      {"  ", kNoDateBound, kNoDateBound, true, 0, 0, "Illegal Date"},
      {"abc", kNoDateBound, kNoDateBound, false, 0, 0, "Illegal Date"},
      {"12", 1, 100, false, 1, 12, ""},
      {"1990", kNoDateBound, kNoDateBound, false, 1, 1990, ""},
      {"1990:1", kNoDateBound, 100, false, 1, 1, ""},
  };
  for (const Case& c : cases) {
    FakeDialog d;
    d.text[3] = c.text;
    int32_t entry = 0;
    EXPECT_EQ(GetDialogDateField(d, 3, q, c.lowest, c.highest, &entry, c.required), c.result) << c.text;
    // After a refusal the entry carries no meaning and is not compared.
    if (c.result != 0) { EXPECT_EQ(entry, c.entry) << c.text; }
    EXPECT_EQ(d.alert, c.alert) << c.text;
    EXPECT_EQ(d.refused, c.result == 0 ? 3 : 0) << c.text;
  }
}

TEST(DateFieldTest, StepsDatesAndNumbers) {
  const CalendarScheme q = PerYear(4, 1990, 1);
  struct Case {
    const char* text;
    int32_t step, lowest, highest;
    bool ok;
    const char* after;
  };
  // An empty field starts from the default 5, so one step gives entry 6, written 1991:02. A step
  // past a bound stops at it: 6 - 9 = -3 becomes 1, and 6 + 1 with a highest of 6 stays. Plain
  // numbers stay plain, and unreadable text is left as typed.
  const Case cases[] = {
      {"", 1, kNoDateBound, kNoDateBound, true, "1991:02"},
      {"1991:02", -9, 1, kNoDateBound, true, "1990:01"},
      {"1991:02", 1, kNoDateBound, 6, true, "1991:02"},
      {"1991:4", 1, kNoDateBound, kNoDateBound, true, "1992:01"},
      {"12", 1, kNoDateBound, kNoDateBound, true, "13"},
      {"x:y", 1, kNoDateBound, kNoDateBound, false, "x:y"},
      {"abc", 1, kNoDateBound, kNoDateBound, false, "abc"},
  };
  for (const Case& c : cases) {
    FakeDialog d;
    d.text[7] = c.text;
    EXPECT_EQ(StepDateField(d, 7, c.step, q, c.lowest, c.highest, 5), c.ok) << c.text;
    EXPECT_EQ(d.text[7], c.after) << c.text;
    EXPECT_EQ(d.alert, c.ok ? "" : "Bad Date Field") << c.text;
  }
}

}  // namespace
