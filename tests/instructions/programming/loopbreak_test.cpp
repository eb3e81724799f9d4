#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "core/base/errors.h"
#include "core/base/pump.h"
#include "tests/program_fixture.h"

namespace {

// The first tick raises the user break, as Ctrl+C does; a loop still running
// at the third tick never polls for it, and the test ends there.
volatile std::sig_atomic_t g_ticks = 0;
extern "C" void OnTick(int) {
  const std::sig_atomic_t ticks = g_ticks + 1;
  g_ticks = ticks;
  if (ticks == 1) {
    SetPendingBreak();
  } else if (ticks >= 3) {
    static const char text[] = "the loop did not stop on the user break\n";
    (void)!::write(2, text, sizeof text - 1);
    ::_exit(1);
  }
}

class LoopBreakTest : public ProgramRunTest {
 protected:
  LoopBreakTest() : ProgramRunTest("loopbreak") {}
  void TearDown() override {
    StartTicks(0);
    std::signal(SIGALRM, SIG_DFL);
    ClearPendingBreak();
    ProgramRunTest::TearDown();
  }
  static void StartTicks(long microseconds) {
    itimerval t{};
    t.it_value.tv_usec = t.it_interval.tv_usec = microseconds;
    setitimer(ITIMER_REAL, &t, nullptr);
  }
};

// Loops of nothing but jumps stop on a user break with error 1506.
TEST_F(LoopBreakTest, BreakStopsALoopWithAnEmptyBody) {
  for (const char* program : {"LOOP\nEND LOOP\nDISPLAY \"after\"\n", "BEGIN\n:AGAIN\nBRANCH AGAIN\nEND\n"}) {
    SCOPED_TRACE(program);
    g_ticks = 0;
    std::signal(SIGALRM, OnTick);
    StartTicks(300000);
    int status = 0;
    const std::string out = Run(program, &status);
    StartTicks(0);
    EXPECT_EQ(g_ticks, 1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(LastErrorNumber(), 1506);
    EXPECT_NE(out.find("Interrupted by user"), std::string::npos) << out;
  }
}

}  // namespace
