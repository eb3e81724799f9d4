/*
 * Raises errors under a trap and checks what each leaves behind: the printed lines, the code that
 * arrives, the last error number, the resets and the pending flags. A sink collects the output
 * line by line in g_lines, while two flags tell the error code whether compiled code is running
 * and whether input is echoed. These globals outlive a test, so the fixture gives them known
 * values before each one.
 */
#include "core/base/errors.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/io/inputstack.h"
#include "core/base/output.h"
#include "core/base/pump.h"

namespace {

std::vector<std::string> g_lines;
bool g_sink_answer = true;
// The return value answers the printer: false reports an interrupt, which leaves a pending break
// behind.
bool LineSink(int message, void*, const char* text) {
  if (message == kSinkWriteLine) g_lines.push_back(text);
  return g_sink_answer;
}

int g_resets = 0;
void CountReset() { ++g_resets; }
bool g_running = false;
bool Running() { return g_running; }
bool g_echoed = false;
bool Echoed() { return g_echoed; }
void Location() { OutputPrintf("The Error Occurred At Location %04ld of %s\n", 12, "LOOP/BLOCK"); }

class ErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep apart the message files of tests that run at the same
    // time.
    dir_ = std::filesystem::temp_directory_path() / ("molverr" + std::to_string(getpid()) + "_" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    old_sink_ = SetOutputSink(LineSink, nullptr);
    g_lines.clear();
    g_sink_answer = true;
    g_resets = 0;
    g_running = g_echoed = false;
    AddErrorResetCallback(CountReset);
    ErrorEnv().running_compiled_code = Running;
    ErrorEnv().input_echoed = Echoed;
    ErrorEnv().show_error_location = Location;
    SetErrorMode(kErrorNormal);
    SetLastErrorNumber(0);
  }
  void TearDown() override {
    RemoveErrorResetCallback(CountReset);
    ErrorEnv() = ErrorEnvironment{};
    SetOutputSink(old_sink_);
    SetErrorMode(kErrorNormal);
    CloseMessageFile();
    SetMessageSink(nullptr);
    ClearPendingBreak();
    std::filesystem::remove_all(dir_);
  }
  std::string WriteFile(const char* name, const char* text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path) << text;
    return path;
  }
  std::filesystem::path dir_;
  OutputSink old_sink_;
};

// The raise three frames below the trap.
[[noreturn]] void Frame3() { RaiseError(1806, "DATA", "DEDIT"); }
[[noreturn]] void Frame2() { Frame3(); }
[[noreturn]] void Frame1() { Frame2(); }

// Runs f under a trap and returns the code the unwind carries, or 0 when f returns normally. The
// scope opens before the call so that the raise has a trap to land in, and it closes on either way
// out; other exceptions pass through.
template <class F>
int32_t Trap(F f) {
  ErrorTrapScope scope;
  try {
    f();
  } catch (const InterpreterUnwind& u) {
    return u.code;
  }
  return 0;
}

TEST_F(ErrorsTest, MessageFromFileReachesSinkAndCodeReachesTrap) {
  // Runs of blanks in the stored text shrink to one when the message is printed, and the two
  // arguments fill the %s marks in order.
  ASSERT_TRUE(OpenMessageFile(WriteFile("molverrs.msg", "1805.Other\n1806.Unit   %s  loops to %s\n").c_str()));
  EXPECT_EQ(Trap(Frame1), 1806);
  EXPECT_EQ(g_lines, std::vector<std::string>{"## Unit DATA loops to DEDIT\n"});
  EXPECT_EQ(LastErrorNumber(), 1806);
  EXPECT_EQ(g_resets, 1);
  EXPECT_TRUE(ResetPending());
  SetResetPending(false);
  EXPECT_EQ(ErrorTrapDepth(), 0);
}

TEST_F(ErrorsTest, WithoutMessageFileTextIsUnassigned) {
  EXPECT_FALSE(OpenMessageFile((dir_ / "absent.msg").c_str()));
  EXPECT_EQ(Trap(Frame1), 1806);
  EXPECT_EQ(g_lines, std::vector<std::string>{"## Unassigned 1806\n"});
}

TEST_F(ErrorsTest, ModesNormalQuietSilent) {
  g_running = true;
  // Normal: message, location lines, reset.
  EXPECT_EQ(Trap(Frame1), 1806);
  EXPECT_EQ(g_lines.size(), 2u);
  EXPECT_EQ(g_lines[1], "The Error Occurred At Location 0012 of LOOP/BLOCK\n");
  EXPECT_EQ(g_resets, 1);
  // Quiet: the message only.
  g_lines.clear();
  SetErrorMode(kErrorQuiet);
  EXPECT_EQ(Trap(Frame1), 1806);
  EXPECT_EQ(g_lines, std::vector<std::string>{"## Unassigned 1806\n"});
  EXPECT_EQ(g_resets, 1);
  g_lines.clear();
  g_echoed = true;
  EXPECT_EQ(Trap([] { RaiseSyntaxError(103); }), 103);
  EXPECT_EQ(g_lines, std::vector<std::string>{"## Unassigned 103\n"});
  // Silent: nothing at all, the trap gets 1, the last error number stays.
  g_lines.clear();
  SetErrorMode(kErrorSilent);
  SetLastErrorNumber(77);
  EXPECT_EQ(Trap(Frame1), 1);
  EXPECT_EQ(Trap([] { RaiseSyntaxError(103); }), 1);
  EXPECT_TRUE(g_lines.empty());
  EXPECT_EQ(LastErrorNumber(), 77);
  EXPECT_EQ(g_resets, 1);
  // A warning in silent mode still shows where compiled code stands, and
  // counts as the last error.
  ReportWarning(1805);
  EXPECT_EQ(g_lines, std::vector<std::string>{"The Error Occurred At Location 0012 of LOOP/BLOCK\n"});
  EXPECT_EQ(LastErrorNumber(), 1805);
}

TEST_F(ErrorsTest, CompileOrRunErrorFollowsTheRunningCode) {
  EXPECT_EQ(Trap([] { RaiseCompileOrRunError(122, "REAL", "INTEGER"); }), 122);
  EXPECT_EQ(g_lines.size(), 2u);  // message, then ">>>><<<<"
  g_lines.clear();
  g_running = true;
  EXPECT_EQ(Trap([] { RaiseCompileOrRunError(122, "REAL", "INTEGER"); }), 122);
  EXPECT_EQ(g_lines.back(), "The Error Occurred At Location 0012 of LOOP/BLOCK\n");
}

TEST_F(ErrorsTest, MessageFileRules) {
  // The entries cover the reader's rules: an empty line is passed over, blanks may precede a
  // number, a carriage return is dropped, and a line without a number ends the reading, so entry 4
  // is not found.
  ASSERT_TRUE(OpenMessageFile(
      WriteFile("m.msg", "1.one\n\n2.two   words  %s\r\n  3.three\n2.second two\nnot a number\n4.four\n").c_str()));
  EXPECT_EQ(LookupMessageText(1), "one");
  EXPECT_EQ(LookupMessageText(3), "three");
  EXPECT_EQ(LookupMessageText(2), "two   words  %s");  // first entry wins
  EXPECT_EQ(LookupMessageText(4), "Unassigned 4");     // after the bad line
  SendErrorMessage(2, std::vector<FmtArg>{FmtArg("X")});
  EXPECT_EQ(g_lines, std::vector<std::string>{"## two words X\n"});
  EXPECT_EQ(LastErrorNumber(), 2);
}

TEST_F(ErrorsTest, CompileErrorShowsRecentInput) {
  // The newline starts the recent input afresh, so x = 1 is not shown with the error.
  for (char c : std::string("x = 1\nSET y = (")) EchoCallback(c, false);
  EXPECT_EQ(Trap([] { RaiseSyntaxError(103); }), 103);
  const std::vector<std::string> want = {"## Unassigned 103\n", ">>>>SET y = (<<<<\n"};
  EXPECT_EQ(g_lines, want);
  // Echoed input: the echoed line is closed before the message.
  g_lines.clear();
  g_echoed = true;
  // This unfinished line plays the part of echoed input. The error closes it with <<<<, prints its
  // message and opens the next line with >>>>, which the closing parenthesis then completes.
  OutputPrintf("SET y = (");
  EXPECT_EQ(Trap([] { RaiseSyntaxError(103); }), 103);
  OutputPrintf(")\n");
  const std::vector<std::string> echoed = {"SET y = (<<<<\n", "## Unassigned 103\n", ">>>>)\n"};
  EXPECT_EQ(g_lines, echoed);
  // At most 19 characters, the newest last.
  for (char c : std::string("abcdefghijklmnopqrstuvwxyz")) EchoCallback(c, false);
  g_lines.clear();
  g_echoed = false;
  ShowRecentInput();
  EXPECT_EQ(g_lines.back(), ">>>>hijklmnopqrstuvwxyz<<<<\n");
}

TEST_F(ErrorsTest, InterruptWhilePrintingAnErrorOnlySetsTheFlag) {
  // The error still arrives with its own code 1806: an interrupt raised from inside the printing
  // would replace the error being reported, so it waits as a flag until the next pump turns it
  // into 1506.
  g_sink_answer = false;
  EXPECT_EQ(Trap(Frame1), 1806);
  EXPECT_TRUE(PendingBreak());
  // Must be true again before the pump, or printing the 1506 message would set the flag once more.
  g_sink_answer = true;
  EXPECT_EQ(Trap([] { PumpMessagesPeriodically(1); }), 1506);
  EXPECT_FALSE(PendingBreak());
  EXPECT_EQ(LastErrorNumber(), 1506);
}

TEST_F(ErrorsTest, AbortAndUnwindCarryOne) {
  // Aborting resets but prints nothing; the two plain unwinds do neither, so the count stays at 1.
  EXPECT_EQ(Trap([] { AbortInstruction(); }), 1);
  EXPECT_EQ(g_resets, 1);
  EXPECT_EQ(Trap([] { UnwindToTrap(); }), 1);
  EXPECT_EQ(g_resets, 1);
  EXPECT_EQ(Trap([] { UnwindWithCode(42); }), 42);
  EXPECT_TRUE(g_lines.empty());
}

TEST(ProgramBugTest, PrintsAndExitsWithTwo) {
  // The call ends the process, so the test library runs it in a child and matches the text against
  // its standard error.
  EXPECT_EXIT(ProgramBug("engine.cpp", 433), ::testing::ExitedWithCode(2), "Program Bug:engine.cpp Line 433");
}

}  // namespace
