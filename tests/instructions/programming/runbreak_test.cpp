// A user break reaches every kind of loop: the message pump's dispatcher sets
// the break flag after some dispatches, as a window's break button would, and
// the run must end on error 1506 instead of looping on.
#include <gtest/gtest.h>

#include <string>

#include "core/base/pump.h"
#include "core/io/inputstack.h"
#include "core/program/progcompile.h"
#include "tests/program_fixture.h"

namespace {

int g_dispatches = 0;
int g_break_after = 0;

void BreakingDispatcher() {
  if (++g_dispatches == g_break_after) SetPendingBreak();
}

class RunBreakTest : public ProgramRunTest {
 protected:
  RunBreakTest() : ProgramRunTest("runbreak") {}
  void SetUp() override {
    ProgramRunTest::SetUp();
    g_dispatches = 0;
    g_break_after = 20;
    saved_ = SetMessageDispatcher(BreakingDispatcher);
  }
  void TearDown() override {
    SetMessageDispatcher(saved_);
    ClearPendingBreak();
    ProgramRunTest::TearDown();
  }
  MessageDispatcherFn saved_ = nullptr;
};

TEST_F(RunBreakTest, EveryLoopStops) {
  struct Case {
    const char* name;
    const char* program;
  };
  // Each loop runs for ever (or far longer than a test may take) unless the
  // break stops it; the DO runs nothing but its step, the LOOP nothing but its
  // jump.
  const Case cases[] = {
      {"empty LOOP", "LOOP\nEND LOOP\n"},
      {"LOOP with a body", "COMPUTE N = 0\nLOOP\n COMPUTE N = N + 1\nEND LOOP\n"},
      {"empty DO", "DO I=1,2000000000\nEND DO\n"},
      {"DO of plain statements",
       "COMPUTE S = 0.0, [INTEGER] K = 0\nDO I=1,2000000000\n COMPUTE S = S + I*0.5\n COMPUTE K = K - I\nEND DO\n"},
      {"WHILE", "WHILE 1 {\n}\nEND\n"},
      {"UNTIL", "COMPUTE N = 0\nUNTIL N < 0 {\n COMPUTE N = N + 1\n}\nEND\n"},
      {"DOFOR in a LOOP", "LOOP\n DOFOR K = 1 2 3\n END DOFOR\nEND LOOP\n"},
      {"inside a FUNCTION",
       "FUNCTION SPIN X\nLOOP\nEND LOOP\nEND\nCOMPUTE Y = SPIN(1)\n"},
      {"calls in a loop",
       "FUNCTION ONE X\nCOMPUTE ONE = X\nEND\nPROCEDURE P A\nCOMPUTE Z = ONE(A)\nEND\nLOOP\n @P 1\nEND LOOP\n"},
      {"recursive calls",
       "PROCEDURE R D\nIF D > 0\n @R D-1\nEND\nLOOP\n @R 10\nEND LOOP\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_dispatches = 0;
    int status = 0;
    const std::string out = Run(std::string("ENV NOECHO\n") + c.program + "DISPLAY \"not reached\"\n", &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("## Interrupted by user"), std::string::npos) << out;
    EXPECT_EQ(out.find("not reached"), std::string::npos) << out;
    EXPECT_FALSE(PendingBreak());
  }
}

// A FUNCTION whose body the machine runs in place, left by a break or an
// error at any point of its calls: the function is idle again afterwards (no
// call counted as running, which would send every later call the slow way).
TEST_F(RunBreakTest, CallsRunInPlaceEndCleanly) {
  const char* const program =
      "ENV NOECHO\nFUNCTION ONE X\nCOMPUTE ONE = X\nEND\nFUNCTION TWO X\nLOCAL REAL T\nCOMPUTE T = X\n"
      "COMPUTE TWO = T + 1\nEND\nCOMPUTE S = 0.0\nLOOP\n COMPUTE S = S + ONE(1) + TWO(S)\nEND LOOP\n";
  for (int after = 20; after <= 33; ++after) {
    SCOPED_TRACE(after);
    g_dispatches = 0;
    g_break_after = after;
    int status = 0;
    const std::string out = Run(program, &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("## Interrupted by user"), std::string::npos) << out;
    for (const char* name : {"ONE", "TWO"}) {
      const auto* rec = Variable<ProcRecord>(name);
      ASSERT_NE(rec, nullptr) << out;
      EXPECT_EQ(rec->active, 0) << name;
    }
    // Nor a body's code level left behind, pushed or only noted.
    EXPECT_EQ(input_detail::g_noted.code, nullptr);
    ClearPendingBreak();
  }
  // An error inside the body, two calls deep: the same.
  int status = 0;
  const std::string out = Run(
      "FUNCTION BIG K\nTYPE INTEGER BIG K\nCOMPUTE BIG = K*K\nEND\nPROCEDURE P K\nTYPE INTEGER K\n"
      "COMPUTE [INTEGER] V = BIG(K)\nEND\n@P 3\n@P 100000\n",
      &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("Line 3 of BIG"), std::string::npos) << out;
  const auto* big = Variable<ProcRecord>("BIG");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->active, 0);
  EXPECT_EQ(input_detail::g_noted.code, nullptr);
  EXPECT_TRUE(big->plan.in_place);
}

// A break answered "go on" while a FUNCTION runs in place, by a hook that
// looks at the code being run (as a window showing the line would): the
// body's level, pushed for it, goes at the call's end and the run finishes
// with every call's value. The loop's two statements make the dispatches
// fall on each of the pass's ticks in turn.
int g_breaks_in_calls = 0;
void BreakEveryDispatch() { SetPendingBreak(); }
int16_t GoOnBreakHook() {
  if (input_detail::g_noted.code) ++g_breaks_in_calls;
  (void)CurrentCode();
  return 0;
}

TEST_F(RunBreakTest, BreaksAnsweredGoOnInsideCallsRunInPlace) {
  SetMessageDispatcher(BreakEveryDispatch);
  const BreakHookFn saved_hook = SetBreakHook(GoOnBreakHook);
  g_breaks_in_calls = 0;
  int status = 0;
  const std::string out = Run(
      "ENV NOECHO\nFUNCTION ONE X\nCOMPUTE ONE = X + 1\nEND\nCOMPUTE S = 0.0, [INTEGER] K = 0\n"
      "DO I=1,30000\n COMPUTE S = ONE(S)\n COMPUTE K = K + 1\nEND DO\nDISPLAY \"done\" S K\n",
      &status);
  SetBreakHook(saved_hook);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("done   30000.00000 30000"), std::string::npos) << out;
  EXPECT_GT(g_breaks_in_calls, 0);
  const auto* one = Variable<ProcRecord>("ONE");
  ASSERT_NE(one, nullptr);
  EXPECT_TRUE(one->plan.in_place);
  EXPECT_EQ(one->active, 0);
  EXPECT_EQ(input_detail::g_noted.code, nullptr);
}

}  // namespace
