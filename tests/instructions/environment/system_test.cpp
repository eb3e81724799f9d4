/*
 * Checks the memory display, message and progress boxes, the release of arrays, shell commands and
 * stored option defaults, partly by direct calls and mostly by running program text. SystemTest's
 * Run returns the output and can give the status, and the workspace is then inspected as the run
 * left it. To watch a run or act in the middle of it, tests replace entries of the global hook
 * tables and must put the old ones back. The last test throws random statements at the same
 * instructions and asks only for an orderly end.
 */
#include "instructions/environment/system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/session.h"
#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/base/hooks.h"
#include "core/program/instable.h"
#include "core/io/iounits.h"
#include "core/base/mem.h"
#include "core/program/options.h"
#include "core/base/output.h"
#include "core/program/params.h"
#include "core/workspace/symbols.h"
#include "core/base/typecodes.h"
#include "tests/hook_recorder.h"
#include "tests/program_fixture.h"
#include "tests/output_capture.h"

namespace {

// Runs program text through the headless program (batch mode) and returns
// what it wrote; the workspace stays as the run left it.
class SystemTest : public ProgramRunTest {
 protected:
  SystemTest() : ProgramRunTest("system") {}
  void SetUp() override {
    ProgramRunTest::SetUp();
    // Empties the scripted answers, so none left by another test can answer a box here.
    SetScriptedAnswers({});
  }
  void TearDown() override {
    // Takes back the cap that ShowMemoryUnderAPoolCap sets, also when that test stops early at an
    // ASSERT.
    MemSetLimit(0);
    ProgramRunTest::TearDown();
  }
  // Looks a variable up by name after a run. The pointer leads into the live workspace, so it has
  // to be fetched again after the next Run.
  static ArrayDescriptor* Array(const char* name) { return Variable<ArrayDescriptor>(name); }
};

TEST(ShowMemory, FourLinesWithCountsPastTwoToTheThirtyOne) {
  OutputCapture out;
  // Both large figures are beyond 2147483647, the top of a signed 32-bit integer. The remainder
  // takes off the system's share too: 6000000000 - 3000000123 - 1000 = 2999998877.
  PrintMemoryUse(6000000000LL, 3000000123LL, 1000);
  FlushOutputLine();
  EXPECT_EQ(out.text,
            "Available to MOLV   6000000000 bytes\n"
            "In use by MOLV      3000000123 bytes\n"
            "In use by system         1000 bytes\n"
            "Remaining           2999998877 bytes\n"
            "\n");
}

TEST_F(SystemTest, ShowMemoryUnderAPoolCap) {
  MemSetLimit(50000000);
  const std::string out = Run("SHOW MEMORY\n");
  EXPECT_NE(out.find("Available to MOLV    50000000 bytes\n"), std::string::npos) << out;
  long used = 0;
  long remaining = 0;
  const size_t u = out.find("In use by MOLV");
  const size_t r = out.find("Remaining");
  ASSERT_NE(u, std::string::npos);
  ASSERT_NE(r, std::string::npos);
  // 14 and 9 are the lengths of the two labels, so each scan starts right behind its label and
  // skips the blanks.
  std::sscanf(out.c_str() + u + 14, "%ld", &used);
  std::sscanf(out.c_str() + r + 9, "%ld", &remaining);
  EXPECT_GT(used, 0);
  // Under a cap the two figures make up the whole of it, with nothing taken off for the system.
  EXPECT_EQ(used + remaining, 50000000);
}

TEST(MessageText, BreaksAtBackslashPairsOrNearestBlanks) {
  // The lengths are chosen to put blanks at exact offsets. Four backslashes in the source are two
  // in the text, and that pair becomes a blank and a line end. Texts of 81 or 300 characters
  // without a blank stay whole, as there is nowhere to cut.
  const std::string a78(78, 'A');
  const std::string c17(17, 'C');
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a\\\\b", "a \nb"},
      {"one\\\\two\\\\three", "one \ntwo \nthree"},
      // With a pair, nothing else breaks however long the text.
      {std::string(90, 'x') + " y\\\\z", std::string(90, 'x') + " y \nz"},
      // Blanks at 78 and 82, both two away from 80: forward wins.
      {a78 + " BBB " + c17, a78 + " BBB\n" + c17},
      {std::string(80, 'x'), std::string(80, 'x')},
      {std::string(81, 'x'), std::string(81, 'x')},
      {std::string(79, 'x') + " " + std::string(10, 'y'), std::string(79, 'x') + "\n" + std::string(10, 'y')},
      // No cut at 255 characters.
      {std::string(300, 'q'), std::string(300, 'q')},
  };
  for (const Case& c : cases) EXPECT_EQ(BreakMessageText(c.in), c.out) << c.in;
  // Past 160: the blank nearest to 160 first, then the one nearest to 80.
  const std::string s = std::string(60, 'a') + " " + std::string(60, 'b') + " " + std::string(60, 'c');
  // The text has 182 characters with blanks at 60 and 121. 121 is nearest to 160 and is cut first;
  // of the two, 60 is then nearest to 80, at 20 away against 41.
  EXPECT_EQ(BreakMessageText(s), std::string(60, 'a') + "\n" + std::string(60, 'b') + "\n" + std::string(60, 'c'));
}

TEST_F(SystemTest, ProgressBoxThroughTheHooks) {
  // Has to exist before the run to see its calls, and puts the old hooks back when the test ends.
  HookRecorder recorder;
  // The second box gives no text and gets "Working"; without PRO it sets no range, and the bare
  // INF inside it reaches no hook.
  Run("INF(ACT=DEF,PRO,LOW=1,UPP=10) \"Load\"\n"
      "INF(CUR=5) \"half\"\n"
      "INF(ACT=REM)\n"
      "INF(ACT=DEF)\n"
      "INF\n"
      "INF(ACT=REM)\n");
  // The run starts with the reset, which removes any user menus.
  const std::vector<std::string> want = {"remove 0", "begin Load",    "range 1 10", "message half",
                                         "position 5", "pop", "begin Working", "pop"};
  EXPECT_EQ(recorder.events, want);
  // Each begin was matched by a pop, so no box is left open.
  EXPECT_EQ(ProgressLevel(), -1);
}

TEST_F(SystemTest, ReleaseEmptiesResultArraysAndDetachesViews) {
  // V is laid over the start of its array, but W begins at the second element of %BETA. Finding
  // the views of freed storage therefore takes more than comparing start addresses.
  const std::string out = Run(
      "DIM %BETA(3) %XX(2) %BETASYS(2) %XXSYS(3) %CMOM(2)\n"
      "COMPUTE %BETA = ||1.0,2.0,3.0||\n"
      "FREQUENCY 2 8\n"
      "DECLARE VECTOR[COMPLEX] V\n"
      "OVERLAY %Z(1,2) WITH V(8)\n"
      "DECLARE VECTOR W\n"
      "OVERLAY %BETA(2) WITH W(2)\n"
      "REL(REG,FRE)\n");
  for (const char* name : {"%BETA", "%XX", "%BETASYS", "%XXSYS", "%Z"}) {
    const ArrayDescriptor* a = Array(name);
    ASSERT_NE(a, nullptr) << name;
    EXPECT_EQ(a->rows, 0) << name;
    EXPECT_EQ(a->columns, 0) << name;
    EXPECT_EQ(a->data, nullptr) << name;
  }
  // Arrays that showed the freed storage are undimensioned, not dangling.
  EXPECT_EQ(Array("V")->data, nullptr);
  EXPECT_EQ(Array("W")->data, nullptr);
  // CMO was not asked for.
  EXPECT_EQ(Array("%CMOM")->rows, 2);
  // CMO frees the array that REG and FRE left alone, so the first result came from the choice of
  // options.
  Run("DIM %CMOM(2)\nREL(CMO)\n");
  EXPECT_EQ(Array("%CMOM")->data, nullptr);
}

TEST_F(SystemTest, ReleasedArrayLeavesOverlaysUndimensioned) {
  // B shows the four elements of the 2 by 2 array as one vector, so freeing A takes all of its
  // storage away.
  Run("DECLARE RECTANGULAR A\nDIM A(2,2)\nDECLARE VECTOR B\nOVERLAY A(1,1) WITH B(4)\nREL A\n");
  EXPECT_EQ(Array("A")->data, nullptr);
  EXPECT_EQ(Array("B")->data, nullptr);
  EXPECT_EQ(Array("B")->rows, 0);
}

// An equation whose coefficients in use are an array's (as ASSOCIATE(PER)
// makes them) keeps a copy when REL frees the array. The DOS hook stands in
// for the association, mid-run.
EquationRecord* g_shared_eq = nullptr;
TEST_F(SystemTest, EquationSharingAReleasedArrayKeepsACopy) {
  const auto old = GuiHooks().run_shell_command;
  // The lambda captures nothing, so the equation is handed to the test through a global.
  GuiHooks().run_shell_command = [](const char*) -> int32_t {
    auto* eq = static_cast<EquationRecord*>(MemAllocPerm(1, sizeof(EquationRecord)));
    std::memset(static_cast<void*>(eq), 0, sizeof *eq);
    EquationInit(eq, kPoolPermanent);
    EquationResize(eq, 2);
    // Points straight at A's storage without copying, with the equation sized to A's two elements.
    // This is the tie that REL has to undo.
    eq->shared = static_cast<double*>(Array("A")->data);
    EquationRegister(eq);
    g_shared_eq = eq;
    return 0;
  };
  // DOS stands after COMPUTE and before REL, so the hook runs while A holds its values.
  Run("DECLARE VECTOR A\nDIM A(2)\nCOMPUTE A = ||1.5,2.5||\nDOS \"associate\"\nREL A\n");
  GuiHooks().run_shell_command = old;
  ASSERT_NE(g_shared_eq, nullptr);
  // The shared pointer is dropped, so the coefficients read next come from the equation's own
  // copy.
  EXPECT_EQ(g_shared_eq->shared, nullptr);
  EXPECT_EQ(EquationCoefficients(g_shared_eq)[0], 1.5);
  EXPECT_EQ(EquationCoefficients(g_shared_eq)[1], 2.5);
}

TEST_F(SystemTest, ShellKilledBySignalNamesItsStatus) {
  // A shell reports death by a signal as 128 plus its number, here 128 + 9. `$$` is the shell's
  // own process id, so it kills itself.
  EXPECT_EQ(RunShellCommand("kill -9 $$"), 137);
  EXPECT_EQ(RunShellCommand("exit 3"), 3);
  EXPECT_EQ(RunShellCommand("true"), 0);
  EXPECT_EQ(RunShellCommand(nullptr), 0);
  // The command reads /dev/null and gets none of the interpreter's files.
  std::FILE* held = std::tmpfile();
  ASSERT_NE(held, nullptr);
  const std::string probe = "[ ! -e /proc/$$/fd/" + std::to_string(fileno(held)) +
                            " ] && [ \"$(readlink /proc/$$/fd/0)\" = /dev/null ]";
  // Status 0 means that both conditions held: the shell has no descriptor with the number of the
  // held file, and its standard input is /dev/null.
  EXPECT_EQ(RunShellCommand(probe.c_str()), 0);
  std::fclose(held);

  // DOS reports the status the hook gives: the program text cannot hold '$'.
  const auto old = GuiHooks().run_shell_command;
  GuiHooks().run_shell_command = [](const char* text) {
    return RunShellCommand(std::string(text) == "KILL" ? "kill -9 $$" : text);
  };
  int status = 0;
  const std::string out = Run("DOS \"KILL\"\nDISPLAY \"on\"\n", &status);
  GuiHooks().run_shell_command = old;
  EXPECT_NE(out.find("## The command ended with status 137\n"), std::string::npos) << out;
  EXPECT_NE(out.find("on\n"), std::string::npos);
  // A command that fails is reported, but the program goes on to its next statement and ends
  // normally.
  EXPECT_EQ(status, 0);
}

TEST_F(SystemTest, RefusedDefaultChangesNothing) {
  int status = 0;
  Run("DECLARE INTEGER K\nDEF MES(STY=OKC,STA=K)\n", &status);
  EXPECT_EQ(status, 1);
  const std::string out = Run("MES \"x\"\n");
  // STY=OKC came before the part that was refused. A plain alert shows that it was not kept on its
  // own.
  EXPECT_NE(out.find("[ALERT] x\n"), std::string::npos) << out;
}

// A stand-in instruction with REAL and STRING options: their defaults are kept
// by value across the interpreter reset.
double g_seen_real = 0;
std::string g_seen_text;
// Registration takes the address of this list, so it lives at namespace scope and not in the test.
OptionList g_probe_options;
// Reads the options by index, so TOL has to come first and TIT second in the list the test
// registers.
void Probe() {
  g_seen_real = OptionReal(0, -1);
  g_seen_text = OptionPointer(1) ? static_cast<const char*>(OptionPointer(1)) : "(null)";
}

TEST_F(SystemTest, DefaultsAreKeptByValueAcrossTheReset) {
  constexpr int32_t kCode = 1003;  // a row with no handler in this build
  g_probe_options = {OptTyped("TOL", TemplateWord(kParamValue, kTypeReal)),
                     OptTyped("TIT", TemplateWord(kParamValue, kTypeString))};
  RegisterInstruction(kCode, nullptr, &g_probe_options, Probe);
  int status = 0;
  // The second DEF replaces the first: 0.5 / 2 = 0.25 and "ab" twice is "abab". X becomes 7 before
  // the reset, so a default kept as an expression could not give 0.25 when the bare LIN runs.
  Run("COMPUTE X = 0.5\n"
      "DEF LIN(TOL=X,TIT=\"first\")\n"
      "DEF LIN(TOL=X/2,TIT=%STRREP(\"ab\",2))\n"
      "COMPUTE X = 7.0\n"
      "END(RESET)\n"
      "LIN\n",
      &status);
  // The instruction table is global, so the row is emptied again before other tests use it.
  RegisterInstruction(kCode, nullptr, nullptr, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(g_seen_real, 0.25);
  EXPECT_EQ(g_seen_text, "abab");
}

}  // namespace

namespace {
// Mutated statements of these instructions, plain and inside a procedure, with
// random answers: each run ends normally or at a numbered error, never in a
// crash. DOS runs nothing here: its hook only answers a status.
TEST_F(SystemTest, MutatedStatementsEndCleanly) {
  const char* words[] = {"DEF", "SHO", "CNT", "REL", "DEB", "MES", "USE", "INF", "DOS", "SHOW", "MESSAGE"};
  const char* options[] = {"",          "(STY=YNC)", "(STA=K)", "(STY=YES,DEF=2,STA=K)", "(ACT=DEF,TIT=\"t\",ID=1)",
                           "(ACT=MOD,ENA=NO,CHE=YES)", "(ACT=RUN)", "(ACT=REM,ID=0)", "(PAU)", "(PAG,CLE)",
                           "(USE)", "(REG,FRE,CMO)", "(INS)", "(COM,SYM,ACT,EXE=1)", "(ACT=DEF,PRO,LOW=5,UPP=1)",
                           "(CUR=3)", "(ACT=REM)", "(DEF=0)", "(STY=", "(", "(XYZ)", "(NOSTY)", "(ID=-4)",
                           "(TIT=S)", "(PRO,CUR=%NA)", "(STY=7)"};
  const char* params[] = {"\"a\\\\b\"", "\"x y z\"", "S", "1<<\"A\"", "2>>\"B\"", "*", "A", "V", "GDP", "3", "-1",
                          "MEMORY", "SERIES", "FILES", "\"*.none\"", "\"\"", "%Z", "%BETA", "K", "0",
                          "MES(STY=YES)", "LIN(TOL=1)", "CAL(Q)", "SMPL(SER=1)", "USE(TIT=S)", "INF(LOW=K)",
                          "100000", "TO", "1 TO 3", "%RESIDS", "CONSTANT", "1.5", "||1,2||", "(", ")", ",", "\"*.*\""};
  const char* answers[] = {"YES", "NO", "OK", "CANCEL", "1", "2", "0", "-1", "", "junk", "10", "3"};
  // The seed is fixed unless the environment gives another, so a failing run can be repeated, and
  // the number of rounds can be raised the same way.
  std::mt19937 rng(std::getenv("SYSTEM_FUZZ_SEED") ? std::atoi(std::getenv("SYSTEM_FUZZ_SEED")) : 2929);
  const int iterations = std::getenv("SYSTEM_FUZZ_ITERATIONS") ? std::atoi(std::getenv("SYSTEM_FUZZ_ITERATIONS")) : 200;
  // The table has to come in by reference: passed by value it would decay to a pointer, and the
  // sizeof division would no longer give its length.
  auto pick = [&](const auto& table) { return table[rng() % (sizeof table / sizeof table[0])]; };

  const auto old_shell = GuiHooks().run_shell_command;
  // Answers -1, 44, 89 or 134 by the length of the text, and 0 for null, so DOS meets negative,
  // zero and positive statuses.
  GuiHooks().run_shell_command = [](const char* text) -> int32_t { return text ? static_cast<int32_t>(std::strlen(text) % 4) * 45 - 1 : 0; };
  std::FILE* keyboard = std::tmpfile();
  ASSERT_NE(keyboard, nullptr);
  std::fputs("DISPLAY 1\nMES \"typed\"\nUSE\n", keyboard);
  SetStandardStreams(keyboard, stdout);
  int ended_with_error = 0;
  for (int iter = 0; iter < iterations; ++iter) {
    std::string body;
    const int statements = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < statements; ++k) {
      // One line is a word with its options directly behind it and up to three parameters, drawn
      // without regard to whether they fit together.
      std::string line = std::string(pick(words)) + pick(options);
      const int n = static_cast<int>(rng() % 4);
      for (int j = 0; j < n; ++j) line += std::string(" ") + pick(params);
      body += line + "\n";
    }
    // Declares names that the tables use, such as K, V, A, S and GDP, so that mutated statements
    // can get past the lookup of names.
    std::string text =
        "DECLARE INTEGER K\nDECLARE VECTOR V\nDIM V(3)\nDECLARE RECTANGULAR A\nDIM A(2,2)\n"
        "ALLOCATE 3 5\nEQV 1\nGDP\nCOMPUTE S = \"some text\"\nFREQUENCY 2 4\n";
    // About one round in three puts the statements in a procedure and calls it, so they also run
    // from inside one.
    text += rng() % 3 == 0 ? "PROCEDURE P\n" + body + "END\n@P\n" : body;
    std::vector<std::string> lines;
    // Between none and four answers are queued, so a run may ask more questions than it has
    // answers for.
    for (int k = static_cast<int>(rng() % 5); k > 0; --k) lines.emplace_back(pick(answers));
    SetScriptedAnswers(lines);
    // The runs share this file, so each one starts again from its first line.
    std::rewind(keyboard);
    int status = 0;
    Run(text, &status);
    EXPECT_TRUE(status == 0 || status == 1) << text;
    // Status is 0 or 1, so the sum counts the rounds that ended with an error.
    ended_with_error += status;
  }
  // The real streams go back before the file is closed, so the program is not left with a closed
  // one.
  SetStandardStreams(stdin, stdout);
  std::fclose(keyboard);
  GuiHooks().run_shell_command = old_shell;
  // The mutations reach the instructions, not only the parser's errors.
  EXPECT_LT(ended_with_error, iterations);
}
}  // namespace
