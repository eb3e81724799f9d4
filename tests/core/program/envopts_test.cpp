/*
 * Feeds option text to the environment-option reader as if it were typed input, then compares the
 * global settings, or the code carried by InterpreterUnwind, with what is expected. The settings
 * outlive a parse, so ResetAll runs between two parses in one test, and TearDown puts options and
 * error mode back before the base fixture closes.
 */
#include "core/program/envopts.h"

#include "tests/core/input_fixture.h"

namespace {
class EnvOptionsTest : public InputTest {
 protected:
  void TearDown() override {
    ResetEnvironmentOptions();
    SetErrorMode(kErrorQuiet);
    InputTest::TearDown();
  }
  int Parse(const std::string& text) {
    PushText(text + "\n");
    try {
      ReadEnvironmentOptionsFromInput();
    } catch (const InterpreterUnwind& u) {
      return u.code;
    }
    return 0;
  }
};

TEST_F(EnvOptionsTest, ColumnsAreClamped) {
  // 200 comes down to 135 and 40 goes up to 80, while 100 and 90 lie in range and stay.
  struct Case {
    const char* text;
    int32_t columns;
  } cases[] = {{"COL=200", 135}, {"COL=40", 80}, {"COLUMNS=100", 100}, {"col = 90", 90}};
  for (const auto& c : cases) {
    ResetAll();
    EXPECT_EQ(Parse(c.text), 0) << c.text;
    EXPECT_EQ(OutputColumns, c.columns) << c.text;
  }
}

TEST_F(EnvOptionsTest, SwitchesAndTheErrorMode) {
  EXPECT_EQ(Parse("NOECH TRA"), 0);
  EXPECT_FALSE(EchoFlag);
  EXPECT_EQ(CurrentErrorMode(), kErrorSilent);
  ResetAll();
  EXPECT_EQ(Parse("NOTRA, ECHO / SHO"), 0);
  EXPECT_TRUE(EchoFlag);
  EXPECT_EQ(CurrentErrorMode(), kErrorNormal);
  EXPECT_TRUE(ShowGraphsFlag);
  ResetAll();
  EXPECT_EQ(Parse("NOGSH"), 0);
  EXPECT_FALSE(ShowGraphsFlag);
}

TEST_F(EnvOptionsTest, TextValuesAndErrors) {
  EXPECT_EQ(Parse("GSA=\"my graphs;*.kpx\" GFO=HPGL"), 0);
  EXPECT_EQ(GraphFilePattern, "my graphs;*.kpx");
  EXPECT_EQ(GraphFileFormat, 205);
  ResetAll();
  EXPECT_EQ(Parse("FOO=1 GSA=plain.kpx"), 0);  // unknown options are ignored
  EXPECT_EQ(GraphFilePattern, "plain.kpx");
  ResetAll();
  EXPECT_EQ(Parse("GFO=XYZ"), 404);
  ResetAll();
  // A known option without its equals sign gives 105.
  EXPECT_EQ(Parse("COL 100"), 105);
}
}  // namespace
