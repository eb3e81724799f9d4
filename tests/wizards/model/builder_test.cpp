// The instruction-text builder: options, parameters, the "/" rules, the
// continuation of long lines, entry ranges, numbers and quoted outside text.
#include "wizards/model/builder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the instruction text the builder writes, mostly by comparing whole strings, since blanks,
// commas and line ends are part of the result. Item lists go in as options and parameters and come
// back as one instruction, continued with $ where it grows long. The helpers that prepare items,
// for entry ranges, numbers and quoted text, are tested on their own. Numbered pads its number to
// two digits, which keeps the names equally long and the break point easy to count.
std::string Numbered(const char* stem, int i) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%02d", stem, i);
  return name;
}

TEST(WizardBuilder, OptionsAndParameters) {
  struct Case {
    const char* name;
    ItemArray options, params;
    const char* text;
  };
  // A "/" stays only when a further parameter needs the place before it, as in "X / XC". It is
  // dropped at the end of the list and before "=".
  const Case cases[] = {
      {"SET", {}, {"GX", "/", "=", "(X/X{1}-1)"}, "SET GX = (X/X{1}-1)\n"},
      {"DIFF", {"CENTER"}, {"X", "/", "XC"}, "DIFF(CENTER) X / XC\n"},
      {"DIFF", {}, {"X", "/"}, "DIFF X\n"},
      {"DIFF", {"DIFFS=2"}, {"X", "1990:01", "*", "D2"}, "DIFF(DIFFS=2) X 1990:01 * D2\n"},
      {"VCV", {"SMPL=X>0", "NOPRINT"}, {"/"}, "VCV(SMPL=X>0,NOPRINT)\n"},
      {"CALENDAR", {}, {}, "CALENDAR\n"},
      // A parameter ending in blanks keeps one before the next.
      {"SET", {}, {"A  \t", "=", "1"}, "SET A = 1\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WizardInstructionText(c.name, &c.options, &c.params), c.text) << c.text;
  }
  EXPECT_EQ(WizardInstructionText("STATS", nullptr, nullptr), "STATS\n");
}

TEST(WizardBuilder, LongLinesContinue) {
  ItemArray names;
  for (int i = 1; i <= 14; ++i) names.push_back(Numbered("SERIES", i));
  // The "#" and twelve names of 9 characters with their blanks make 109; a thirteenth would make
  // 118, so the line breaks there, well short of the 255 limit.
  EXPECT_EQ(WizardInstructionText("#", nullptr, &names),
            "# SERIES01 SERIES02 SERIES03 SERIES04 SERIES05 SERIES06 SERIES07 SERIES08 SERIES09 SERIES10 SERIES11 "
            "SERIES12 $\n SERIES13 SERIES14\n");

  const ItemArray options{"WIDTH=4",
                          "MEANS=MOVINGMEAN1",
                          "VARIANCES=MOVINGVARIANCE1",
                          "MINIMUMS=MOVINGMINIMUM1",
                          "MAXIMUMS=MOVINGMAXIMUM1",
                          "MEDIANS=MOVINGMEDIAN1"};
  const ItemArray params{"X", "/"};
  // Inside the option list the $ follows the comma directly, while between parameters a blank
  // comes first. The trailing "/" is dropped here as well.
  EXPECT_EQ(WizardInstructionText("MVStats", &options, &params),
            "MVStats(WIDTH=4,MEANS=MOVINGMEAN1,VARIANCES=MOVINGVARIANCE1,MINIMUMS=MOVINGMINIMUM1,"
            "MAXIMUMS=MOVINGMAXIMUM1,$\n MEDIANS=MOVINGMEDIAN1) X\n");
}

// Long items are never cut: a line is continued before any item that would
// take it past 255 characters, and every line stays within that, also when
// an option closes its list right at the limit and a parameter follows
// (the ")" and the " $" after it both count).
TEST(WizardBuilder, NoLineIsLongerThanTheInterpreterReads) {
  auto expect_lines_fit = [](const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
      const size_t end = text.find('\n', start);
      // Also requires the text to end in a newline. Without this stop, npos + 1 would wrap to 0
      // and the loop would start over for ever.
      ASSERT_NE(end, std::string::npos);
      EXPECT_LE(end - start, kWizardLineLimit) << text.substr(start, end - start);
      start = end + 1;
    }
  };
  const std::string long_item(240, 'A');
  // The second option is exactly kWizardItemLimit long, as "SPREAD=" takes 7 of its characters.
  const ItemArray options{"SMPL=" + std::string(200, 'B'), "SPREAD=" + std::string(kWizardItemLimit - 7, 'C')};
  const ItemArray params{"X", long_item, "Y", long_item};
  const std::string text = WizardInstructionText("VCV", &options, &params);
  expect_lines_fit(text);
  size_t items = 0;
  for (const std::string& item : {options[0], options[1], long_item}) {
    // An item is found only if no continuation was put inside it, so the count of 3 shows that
    // each kind came through whole.
    items += text.find(item) != std::string::npos;
  }
  EXPECT_EQ(items, 3u);
  const ItemArray one_param{"X"};
  // n is the length of the whole option, "SMPL=" included. On one line, "STATS(", the option, ")"
  // and " $" take n + 9 characters, so steps of one try the lengths around the limit one by one.
  for (size_t n = 230; n <= kWizardItemLimit; ++n) {
    const ItemArray one_option{"SMPL=" + std::string(n - 5, 'B')};
    SCOPED_TRACE(n);
    expect_lines_fit(WizardInstructionText("STATS", &one_option, &one_param));
    expect_lines_fit(WizardInstructionText("STATS", &one_option, nullptr));
  }
}

TEST(WizardBuilder, EntryRanges) {
  CalendarScheme monthly;
  monthly.kind = kFreqPerYear;
  monthly.param = 12;
  monthly.base = 0;
  monthly.start_year = 1990;
  monthly.start_period = 1;
  struct Case {
    int32_t start, end;
    bool no_slash;
    ItemArray params;
  };
  // Entry 1 is 1990:01, so entry 25 is 24 months later, 1992:01, and entry 52 is 51 months later,
  // 1994:04. A single missing end becomes "*"; no_slash matters only when both are missing.
  const Case cases[] = {
      {kEntryNotGiven, kEntryNotGiven, false, {"/"}},
      {kEntryNotGiven, kEntryNotGiven, true, {}},
      {25, kEntryNotGiven, false, {"1992:01", "*"}},
      {kEntryNotGiven, 52, false, {"*", "1994:04"}},
      {2, 4, true, {"1990:02", "1990:04"}},
  };
  for (const Case& c : cases) {
    ItemArray params;
    WizardAddEntryRange(c.start, c.end, c.no_slash, monthly, &params);
    EXPECT_EQ(params, c.params) << c.start << " " << c.end;
  }
  ItemArray params;
  // Without dates the entries are written as plain numbers.
  WizardAddEntryRange(3, 7, false, UndatedCalendar(), &params);
  EXPECT_EQ(params, (ItemArray{"3", "7"}));
}

TEST(WizardBuilder, NumbersReadBackExactly) {
  EXPECT_EQ(WizardNumberText(1600), "1600");
  EXPECT_EQ(WizardNumberText(0.5), "0.5");
  EXPECT_EQ(WizardNumberText(0.3333333), "0.3333333");
  EXPECT_EQ(WizardNumberText(-0.25), "-0.25");
  // This sum is not the double nearest 0.3, so "0.3" would read back as another number; it takes
  // 17 digits, where the values above need only their short form.
  EXPECT_EQ(WizardNumberText(0.1 + 0.2), "0.30000000000000004");
}

TEST(WizardBuilder, OutsideTextIsQuotedOrRefused) {
  struct Case {
    const char* text;
    char preferred;
    bool ok;
    const char* quoted;
  };
  // The preferred quote gives way to the other one when the text contains it. Text with both kinds
  // is refused, and so are tabs and line breaks; a line break would put the rest of the text on a
  // program line of its own.
  const Case cases[] = {
      {"/data/q.mol", '"', true, "\"/data/q.mol\""},
      {"/data/it's.mol", '"', true, "\"/data/it's.mol\""},
      {"/data/a\"b.mol", '"', true, "'/data/a\"b.mol'"},
      {"say \"hi\"", '\'', true, "'say \"hi\"'"},
      {"it's", '\'', true, "\"it's\""},
      {"a'b\"c", '"', false, ""},
      {"a\nDOS rm", '"', false, ""},
      {"tab\there", '"', false, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(QuoteOutsideText(c.text, c.preferred, &out), c.ok) << c.text;
    if (c.ok) { EXPECT_EQ(out, c.quoted); }
  }
}

}  // namespace
