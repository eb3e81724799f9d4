// Lag lists, regressor and variable lists, number lists and descriptor-file
// name lists.
#include "wizards/model/lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/workspace/series.h"
#include "tests/program_fixture.h"

namespace {

using Lags = std::vector<int32_t>;

// A session gives the numbered errors their texts.
class WizardLagList : public ProgramRunTest {
 protected:
  WizardLagList() : ProgramRunTest("wizlags") {}
};

// TO works in either case, fills in both ends of its range and may cross zero, as -2 TO 1 does.
// Signs and extra spaces are allowed, the order typed is kept, and an empty text is a valid empty
// list.
TEST_F(WizardLagList, AcceptedLists) {
  struct Case {
    const char* text;
    Lags lags;
  };
  const Case cases[] = {
      {"1 TO 4 6 TO 8", {1, 2, 3, 4, 6, 7, 8}},
      {"1 to 3", {1, 2, 3}},
      {"  0  -2 +3 ", {0, -2, 3}},
      {"-2 To 1", {-2, -1, 0, 1}},
      {"", {}},
  };
  for (const Case& c : cases) {
    Lags lags;
    const ListError e = ExpandLagList(c.text, &lags);
    EXPECT_TRUE(e.ok()) << c.text << ": " << e.message;
    EXPECT_EQ(lags, c.lags) << c.text;
  }
  Lags tokens;
  // ParseLagList stops one step earlier than ExpandLagList: the range stays as the marker kLagTo
  // between its two ends.
  ASSERT_TRUE(ParseLagList("1 TO 4 6", &tokens).ok());
  EXPECT_EQ(tokens, (Lags{1, kLagTo, 4, 6}));
}

// Positions count characters from 0 and point at the token at fault: in "1 TO TO 3" the second TO
// is at 5. An unfinished triple is reported at its first number instead, and a backwards range at
// its TO. The last case asks for 6000+6001 = 12001 lags, over the limit of 10000, though each
// number is in range.
TEST_F(WizardLagList, RefusedWithPosition) {
  const std::string not_numeric =
      "Need numbers or 'TO' separated by spaces\nThis wizard will not accept variables or expressions";
  struct Case {
    const char* text;
    std::string message;
    int position;
  };
  const Case cases[] = {
      {"TO 3", "Improperly positioned TO", 0},
      {"1 TO TO 3", "Improperly positioned TO", 5},
      {"1 TO 4 TO 8", "Improperly positioned TO", 7},
      {"1 TO", "TO triple not finished", 0},
      {"x1", not_numeric, 0},
      {"1 2 X{1}", not_numeric, 4},
      {"5 TO 1", "List range runs backwards: 5 TO 1", 2},
      {"1.5", "Lags are whole numbers from -32765 to 32765", 0},
      {"3 99999999999", "Lags are whole numbers from -32765 to 32765", 2},
      {"1 TO 6000 -6000 TO 0", "Too many lags (at most 10000)", 16},
  };
  for (const Case& c : cases) {
    Lags lags;
    const ListError e = ExpandLagList(c.text, &lags);
    EXPECT_EQ(e.message, c.message) << c.text;
    EXPECT_EQ(e.position, c.position) << c.text;
  }
}

// Returns the record by value. The item lists below keep its address, so the caller's variable
// must live as long as the list.
SeriesRecord Named(const char* name) {
  SeriesRecord rec;
  SeriesInitRecord(&rec, 2);
  SeriesSetName(&rec, name);
  return rec;
}

// Three or more lags rising by one are written as a run, while two stay separate: 3 4 5 7 8 gives
// "3 to 5 7 8". The order of entry is kept, not sorted, and lag 0 by itself needs no braces.
TEST(WizardRegressItemList, ItemTextWritesRuns) {
  SeriesRecord x = Named("X");
  struct Case {
    Lags lags;
    const char* text;
  };
  const Case cases[] = {
      {{0}, "X"},           {{0, 1, 2}, "X{0 to 2}"}, {{1, 3}, "X{1 3}"},     {{4, 1, 2, 3}, "X{4 1 to 3}"},
      {{-1}, "X{-1}"},      {{1, 2, 3}, "X{1 to 3}"}, {{1, 2}, "X{1 2}"},     {{0, 5}, "X{0 5}"},
      {{2, 1}, "X{2 1}"},   {{1, 2, 0}, "X{1 2 0}"},  {{3, 4, 5, 7, 8}, "X{3 to 5 7 8}"},
  };
  for (const Case& c : cases) {
    RegressItemList list;
    for (const int32_t lag : c.lags) list.AddPair(&x, lag);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.ItemText(0), c.text);
  }
}

// A pair added singly joins the item its series already has, even with another series in between,
// so X stays ahead of Y. Adding the same pair twice has no effect.
TEST(WizardRegressItemList, PairsJoinTheirSeriesItem) {
  SeriesRecord x = Named("X"), y = Named("Y"), c = Named("CONSTANT");
  RegressItemList list;
  list.AddPair(&c, 0);
  list.AddPair(&x, 1);
  list.AddPair(&y, 0);
  list.AddPair(&x, 2);
  list.AddPair(&x, 1);  // already there
  EXPECT_EQ(list.FieldText(), "CONSTANT X{1 2} Y ");
  // Both numbers refer to the list before the removal: CONSTANT is 0 and Y is 2, which leaves X.
  list.RemoveItems({0, 2});
  EXPECT_EQ(list.FieldText(), "X{1 2} ");
  list.AddPair(&c, 0);
  EXPECT_EQ(list.FieldText(), "X{1 2} CONSTANT ");
  EXPECT_EQ(list.Pairs(), (std::vector<RegressItemList::Pair>{{&x, 1}, {&x, 2}, {&c, 0}}));
  // Pairs as the last regression keeps them: a series met again after
  // another one is an item of its own.
  list.FillFromPairs({{&c, 0}, {&x, 1}, {&x, 2}, {&y, 0}, {&x, 4}});
  EXPECT_EQ(list.FieldText(), "CONSTANT X{1 2} Y X{4} ");
}

// Spaces, commas, semicolons and line breaks all separate. Exponents are refused, and the position
// is where the bad number begins, 2 in each text, not the character that spoils it.
TEST(WizardNumberList, PlainNumbersOnly) {
  std::vector<double> v;
  EXPECT_TRUE(ParseNumberList(" 1 2,1;\n-0.5 .25", &v).ok());
  EXPECT_EQ(v, (std::vector<double>{1, 2, 1, -0.5, 0.25}));
  for (const char* bad : {"1 2e3", "1 X", "1 (2)", "1 --2", "1 ."}) {
    const ListError e = ParseNumberList(bad, &v);
    EXPECT_EQ(e.message, "Ill-Formatted Number. Note: you can't use expressions here") << bad;
    EXPECT_EQ(e.position, 2) << bad;
  }
}

// Names come back in capitals. In "A B;DOS" the error is at 2, the start of the name, not at the
// semicolon. The last text has 17 letters, one over the limit.
TEST(WizardNameList, DescriptorNames) {
  std::vector<std::string> names;
  EXPECT_TRUE(SplitNameList("gdp, cpi\r\nRate_1\tm$2", &names).ok());
  EXPECT_EQ(names, (std::vector<std::string>{"GDP", "CPI", "RATE_1", "M$2"}));
  struct Case {
    const char* text;
    const char* message;
    int position;
  };
  const Case cases[] = {
      {"A 1B", "Start Name with Letter", 2},
      {"A B;DOS", "Illegal Character in Name", 2},
      {"A \"B\"", "Illegal Character in Name", 2},
      {"ABCDEFGHIJKLMNOPQ", "A name has at most 16 characters", 0},
  };
  for (const Case& c : cases) {
    const ListError e = SplitNameList(c.text, &names);
    EXPECT_EQ(e.message, c.message) << c.text;
    EXPECT_EQ(e.position, c.position) << c.text;
  }
}

// Regressor and variable fields look their names up in the workspace.
class WizardListFields : public ProgramRunTest {
 protected:
  WizardListFields() : ProgramRunTest("wizlists") {}
  void SetUp() override {
    // The base SetUp has to come first, since Run needs its session. R is there to be refused as a
    // REAL, and H is an INTEGER that holds the series Y.
    ProgramRunTest::SetUp();
    int status = 0;
    const std::string out = Run(
        "END(RESET)\nALLOCATE 20\nSET X = T\nSET Y = 2*T\nCOMPUTE R = 1.0\nDECLARE INTEGER H\n"
        "COMPUTE H = Y\n",
        &status);
    ASSERT_EQ(status, 0) << out;
  }
};

// The later X{0} joins the X item, after its run of 1 to 3. Parsing into a used list replaces its
// contents. Error positions count from the start of the whole field, also for errors inside
// braces: the second TO of "Y X{1 TO TO 3}" is at 9.
TEST_F(WizardListFields, RegressorField) {
  RegressItemList list;
  ListError e = ParseRegressorText("Constant x{1 TO 3} Y\tX{0}", &list);
  ASSERT_TRUE(e.ok()) << e.message;
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.ItemText(1), "X{1 to 3 0}");
  EXPECT_EQ(list.FieldText(), "Constant X{1 to 3 0} Y ");

  ASSERT_TRUE(ParseRegressorText("X{1 TO 3} Y", &list).ok());
  EXPECT_EQ(list.FieldText(), "X{1 to 3} Y ");

  struct Case {
    const char* text;
    const char* message;
    int position;
  };
  const Case cases[] = {
      {"X{1 TO 3", "{ is Never Closed", 1},
      {"Y X{1 TO TO 3}", "Improperly positioned TO", 9},
      {"X{5 TO 1}", "List range runs backwards: 5 TO 1", 4},
      {"X QQ", "Identifier QQ Isn't Recognizable", 2},
      {"R", "R is a REAL, not a SERIES", 0},
      {"X+Y", "Illegal Character in Name", 1},
  };
  for (const Case& c : cases) {
    e = ParseRegressorText(c.text, &list);
    EXPECT_EQ(e.message, c.message) << c.text;
    EXPECT_EQ(e.position, c.position) << c.text;
  }
}

// A series named twice is kept once, at its first place. MoveUp takes item numbers, so {1} lifts X
// above Y.
TEST_F(WizardListFields, VariablesField) {
  DepvarList list;
  ASSERT_TRUE(ParseVariablesText("y;x Y\n x", &list).ok());
  EXPECT_EQ(list.FieldText(), "Y X ");
  list.MoveUp({1});
  EXPECT_EQ(list.FieldText(), "X Y ");
  // A series handle names the series it holds.
  ASSERT_TRUE(ParseVariablesText("H", &list).ok());
  EXPECT_EQ(list.FieldText(), "Y ");
  const ListError e = ParseVariablesText("X R", &list);
  EXPECT_EQ(e.message, "R is a REAL, not a SERIES");
  EXPECT_EQ(e.position, 2);
}

}  // namespace
