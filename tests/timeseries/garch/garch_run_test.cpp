// GARCH's refusals, run as programs.
#include <gtest/gtest.h>

#include <string>

#include "core/base/errors.h"
#include "tests/program_fixture.h"

namespace {

class GarchRunTest : public ProgramRunTest {
 protected:
  GarchRunTest() : ProgramRunTest("garch") {}
  int32_t Error(const std::string& text) {
    SetLastErrorNumber(0);
    int status = -1;
    ProgramRunTest::Run("ENV NOECHO\nALLOCATE 40\nSET Y = SIN(T*T)\nSET Z = COS(T*T)\n" + text, &status);
    return status == 0 ? 0 : LastErrorNumber();
  }
};

TEST_F(GarchRunTest, RefusalsBeforeAnythingRuns) {
  const struct {
    const char* program;
    int32_t error;
  } cases[] = {
      {"GARCH 1 40\n", 403},
      {"DECLARE SYMMETRIC HI(3,3)\nCOMPUTE HI = %IDENTITY(3)\nGARCH(HES=HI) 1 40 Y\n", 605},
      {"DECLARE SYMMETRIC PR(2,2)\nGARCH(PRE=PR,MET=EVA) 1 40 Y\n", 605},
      // The recursions need every entry of the range.
      {"SET Y 7 7 = %NA\nGARCH 1 40 Y\n", 1420},
      {"SMPL(SERIES=T<>9)\nGARCH 1 40 Y\n", 1420},
      {"GARCH(MV=ADC) 1 40 Y Z\n", 9001},
      {"GARCH(EXP) 1 40 Y Z\n", 9001},
      {"GARCH(MET=EVA) 1 40 Y\n", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Error(c.program), c.error) << c.program;
}

}  // namespace
