#include "core/program/toplevel.h"

#include <gtest/gtest.h>

#include "core/base/mem.h"
#include "core/base/pump.h"
#include "tests/core/input_fixture.h"
#include "tests/output_capture.h"

namespace {

class TopLevelTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    MemInitialize(32768);
    InstallInputCallbacks();
  }
  void TearDown() override {
    SetMessageDispatcher(nullptr);
    ClearPendingBreak();
    InputTest::TearDown();
  }
  // Runs the text as a batch program; true when the run stopped on an error.
  bool RunBatch(const std::string& text) {
    IOUnit* input = PushFile("INPUT", WriteFile("prog.prg", text), kInputInteractive);
    (void)input;
    InteractiveFlag = 0;
    EXPECT_TRUE(PrepareInterpreterLoop());
    RunInterpreterLoop();
    return BatchStoppedOnError;
  }
};

// A user break that arrives while the rest of a failed line is dropped stops
// the run; it does not escape the interpreter loop.
TEST_F(TopLevelTest, BreakWhileDroppingAFailedLineStopsTheRun) {
  OutputCapture out;
  SetLastErrorNumber(0);
  SetMessageDispatcher([] {
    if (LastErrorNumber() != 0) SetPendingBreak();
  });
  EXPECT_TRUE(RunBatch("NOSUCHWORD " + std::string(3000, 'x') + "\nNOSUCHWORD\n"));
  EXPECT_EQ(LastErrorNumber(), 1506);
}

// A reset the pools cannot serve is reported and the run does not start.
TEST_F(TopLevelTest, ResetWithoutMemoryDoesNotStartTheRun) {
  OutputCapture out;
  MemFailRequestAt(1);
  EXPECT_FALSE(PrepareInterpreterLoop());
  MemFailRequestAt(0);
  EXPECT_EQ(LastErrorNumber(), 1504);
  EXPECT_TRUE(PrepareInterpreterLoop());
}

}  // namespace
