/*
 * Runs ParseOptions over typed text against a small option list and reads the results back by
 * position in that list. A failure comes back as the code thrown with InterpreterUnwind. SetUp
 * prepares memory, series, reserved names and the expression compiler, since option values may be
 * expressions, and sets the instruction code under which aliases are looked up.
 */
#include "core/program/options.h"

#include <cstring>

#include "core/lang/evaluator.h"
#include "core/lang/exprcompile.h"
#include "core/base/mem.h"
#include "core/program/params.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "tests/core/input_fixture.h"

namespace {
class OptionsTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    MemInitialize(32768);
    SeriesStateReset();
    SeriesTableInit();
    DefineReservedNames();
    ResetEvalStack();
    ResetExpressionCompiler();
    // The tests address options by their place here, 0 for ROB to 4 for ITE, so reordering the
    // list changes what they check.
    list_ = {OptSwitch("ROB"), OptChoice("MET", {"BFGS", "SIMPLEX", "GAUSS"}, 2),
             OptTyped("UNI", 0x6005), OptTyped("W", 0x0002), OptTyped("ITE", 0x0001, 20)};
    CurrentInstructionCode = 1003;
  }
  void TearDown() override {
    MemFreeTemp();
    InputTest::TearDown();
  }
  // Parses the options at the start of text (the instruction word already read).
  int Parse(const std::string& text) {
    PushText(text + "\n");
    try {
      ParseOptions(&list_, kOptionsRun);
    } catch (const InterpreterUnwind& u) {
      return u.code;
    }
    return 0;
  }
  OptionList list_;
};

TEST_F(OptionsTest, SwitchesChoicesAndTypedValues) {
  ASSERT_EQ(Parse("(ROBUST,METHOD=GAUSS,UNIT=COPY,W=2.5) Y"), 0);
  EXPECT_EQ(OptionInt(0), 1);
  // Choices count from 1, so GAUSS, the third, gives 3.
  EXPECT_EQ(OptionInt(1), 3);
  EXPECT_STREQ(static_cast<const char*>(OptionPointer(2)), "COPY");
  EXPECT_DOUBLE_EQ(OptionReal(3, 0.0), 2.5);
  EXPECT_FALSE(OptionGiven(4));
  EXPECT_EQ(OptionInt(4), 20);  // the list default
  EXPECT_EQ(InputPeekChar(), ' ');
}

TEST_F(OptionsTest, NegationNumbersAndDefaults) {
  ASSERT_EQ(Parse("(NOROB,MET=1+1,ITE=7)"), 0);
  // A negated switch still counts as given, which sets it apart from one left out.
  EXPECT_TRUE(OptionGiven(0));
  EXPECT_EQ(OptionInt(0), 0);
  EXPECT_EQ(OptionInt(1), 2);
  EXPECT_EQ(OptionInt(4), 7);
  ResetAll();
  ASSERT_EQ(Parse(" (ROB) Y"), 0);  // after a blank the parenthesis is a parameter
  EXPECT_FALSE(OptionGiven(0));
  EXPECT_EQ(OptionInt(1), 2);
  ResetAll();
  ASSERT_EQ(Parse("(ROB=0)"), 0);
  EXPECT_EQ(OptionInt(0), 0);
}

TEST_F(OptionsTest, ErrorsByNumber) {
  struct Case {
    const char* text;
    int error;
  } cases[] = {{"X", 201},          {"(ROB MET=1)", 202}, {"(FOO)", 203},     {"(ROB,ROB)", 204},
               {"(NOMET=1)", 205},  {"(MET)", 208},       {"(ROB)X", 104},    {"(ROB", 202},
               {"(MET=NOSUCH)", 207}};
  for (const auto& c : cases) {
    ResetAll();
    EXPECT_EQ(Parse(c.text), c.error) << c.text;
  }
}

TEST_F(OptionsTest, AliasRenamesBeforeTheError) {
  list_ = {OptSwitch("W"), OptSwitch("D")};
  CurrentInstructionCode = 201;
  ASSERT_EQ(Parse("(WEEKLY)"), 0);
  EXPECT_TRUE(OptionGiven(0));
  ResetAll();
  // WEE is renamed to W before the check for repeats, so the two collide as one option given
  // twice.
  EXPECT_EQ(Parse("(W,WEE)"), 204);
}
}  // namespace
