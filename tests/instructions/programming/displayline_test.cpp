/*
 * Checks how fields placed one at a time become finished display lines. Capture collects each
 * written line in g_lines, which SetUp empties. A test sets a position where it needs one, places
 * text, then calls Finish to flush the line and read the last one captured.
 */
#include "instructions/programming/displayline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::vector<std::string> g_lines;
void Capture(IOUnit*, const char* text) { g_lines.emplace_back(text); }

class DisplayLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_lines.clear();
    SetDisplayWriter(Capture);
    DisplayLineReset(true);
  }
  void TearDown() override { SetDisplayWriter(nullptr); }
  static std::string Finish() {
    DisplayLineFlush(false);
    DisplayLineReset(true);
    return g_lines.empty() ? std::string("<none>") : g_lines.back();
  }
};

TEST_F(DisplayLineTest, FieldsAreSeparatedByOneBlank) {
  DisplayPlaceText("1");
  DisplayPlaceText("2");
  DisplayPlaceText("3");
  EXPECT_EQ(Finish(), "1 2 3");
}

TEST_F(DisplayLineTest, AbsoluteAndAlignedPositions) {
  DisplaySetPosition(false, false, kAlignNone, 10);
  DisplayPlaceText("X");
  EXPECT_EQ(Finish(), std::string(9, ' ') + "X");
  // The field ends in column 9, just before position 10: seven blanks, then AB.
  DisplaySetPosition(false, false, kAlignRight, 10);
  DisplayPlaceText("AB");
  EXPECT_EQ(Finish(), std::string(7, ' ') + "AB");
  DisplaySetPosition(false, false, kAlignPoint, 20);
  DisplayPlaceText("123.45");
  EXPECT_EQ(Finish().find('.'), 19u);
}

TEST_F(DisplayLineTest, RepeatedRelativeSpacing) {
  // The spacing repeats for each field, so A, B and C stand in columns 16, 31 and 46.
  DisplaySetPosition(true, true, kAlignNone, 15);
  DisplayPlaceText("A");
  DisplayPlaceText("B");
  DisplayPlaceText("C");
  EXPECT_EQ(Finish(), std::string(15, ' ') + "A" + std::string(14, ' ') + "B" + std::string(14, ' ') + "C");
}

TEST_F(DisplayLineTest, FieldPastColumn255StartsANewLine) {
  const std::string field(100, 'x');
  DisplayPlaceText(field);
  DisplayPlaceText(field);
  DisplayPlaceText(field);
  // Two fields take 100 + 1 + 100 = 201 columns; a third would reach 302, so the first line is
  // written before Finish.
  EXPECT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0], field + " " + field);
  EXPECT_EQ(Finish(), field);
}
}  // namespace
