/*
 * Exercises the interpreter's links to its surroundings when no window system is there: the hook
 * table with its progress box, questions and menus, the message pump with its break flag, and the
 * path and file helpers. Questions draw on a queue of scripted answers, one line each, and fall
 * back on their defaults when it is empty. A break only sets a flag, which the next pump call
 * turns into error 1506 unless a break hook answers 0. Hooks, dispatcher, sink and flags are
 * global, so what one test leaves set would reach the next.
 */
#include "core/base/hooks.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <algorithm>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/workspace/reserved.h"
#include "core/workspace/symbols.h"
#include "core/base/output.h"
#include "core/io/inputstack.h"
#include "core/base/paths.h"
#include "core/base/pump.h"
#include "tests/core/workspace_fixture.h"
#include "tests/output_capture.h"

namespace {

std::vector<int32_t> g_bars;
int g_opened = 0, g_closed = 0;
void RecordBar(int32_t p) { g_bars.push_back(p); }
void Opened(const char*) { ++g_opened; }
void Closed() { ++g_closed; }

// Replaces three progress hooks with recorders, so a test sees the bar positions and counts box
// openings and closings. The headless reset comes first because it would otherwise overwrite the
// recorders.
class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetHooksToHeadless();
    ProgressReset();
    Hooks().set_progress_bar = RecordBar;
    Hooks().open_progress_box = Opened;
    Hooks().close_progress_box = Closed;
    g_bars.clear();
    g_opened = g_closed = 0;
  }
  void TearDown() override {
    ProgressReset();
    ResetHooksToHeadless();
  }
};

TEST_F(ProgressTest, NestedLevelMapsOntoOneParentStep) {
  ProgressBegin("Estimating");
  EXPECT_EQ(g_opened, 1);
  ProgressSetPosition(3);  // not shown yet: ignored
  EXPECT_TRUE(g_bars.empty());
  ProgressSetRange(0, 10);
  EXPECT_TRUE(ProgressBoxShown());
  ProgressSetPosition(5);
  // The bar runs up to 32767 whatever the range: 5 of 10 gives 32767 * 5 / 10 = 16383, with the
  // fraction dropped.
  EXPECT_EQ(g_bars.back(), 16383);
  // The new level fills the parent's step from 5 to 6, which is 32767 / 10 = 3276 wide. Position 2
  // of 4 adds half of that, 1638, and the clamped 99 adds all 3276.
  ProgressBegin(nullptr);
  ProgressSetRange(0, 4);
  ProgressSetPosition(2);
  EXPECT_EQ(g_bars.back(), 16383 + 1638);
  ProgressSetPosition(99);  // clamped to the level's high
  EXPECT_EQ(g_bars.back(), 16383 + 3276);
  // Popping the inner level leaves the box open; the outermost pop closes it and brings the level
  // to -1, meaning none is active.
  ProgressPop();
  EXPECT_EQ(ProgressLevel(), 0);
  EXPECT_EQ(g_closed, 0);
  ProgressPop();
  EXPECT_EQ(g_closed, 1);
  EXPECT_EQ(ProgressLevel(), -1);
}

TEST_F(ProgressTest, EmptyRangeAndDeepNestingAreSafe) {
  ProgressBegin("t");
  ProgressSetRange(5, 5);  // becomes 4..5
  ProgressSetPosition(5);
  EXPECT_EQ(g_bars.back(), 32767);
  // Nine levels are opened in all. The copy of the table shows whether storing the deep ones has
  // written over the hooks.
  const HookTable before = Hooks();
  for (int i = 0; i < 8; ++i) {
    ProgressBegin("deeper");
    ProgressSetRange(0, 1000);
    ProgressSetPosition(500);
  }
  EXPECT_EQ(ProgressLevel(), 8);
  EXPECT_EQ(Hooks().set_progress_bar, before.set_progress_bar);
  EXPECT_EQ(Hooks().show_alert, before.show_alert);
  for (int32_t b : g_bars) EXPECT_LE(b, 32767);
  ResetAfterError();  // resets the progress through the hook table
  EXPECT_EQ(ProgressLevel(), -1);
  EXPECT_EQ(g_closed, 1);
  SetResetPending(false);
}

TEST(HeadlessHooks, QuestionsTakeTheirDefault) {
  ResetHooksToHeadless();
  EXPECT_EQ(Hooks().ask_yes_no("Save Changes to DEDIT file?", true), 1);
  EXPECT_EQ(Hooks().ask_yes_no("Really?", false), 0);
  EXPECT_EQ(Hooks().ask_ok_cancel("Go on?"), 1);
  EXPECT_EQ(Hooks().ask_yes_no_cancel("Keep?", nullptr), 1);
  char name[16] = "x";
  EXPECT_FALSE(Hooks().prompt_unit_file("DATA", name, sizeof name, 3, 1));
  EXPECT_STREQ(name, "");
}

TEST(HeadlessHooks, ScriptedAnswersByKindOfBox) {
  ResetHooksToHeadless();
  // Each row holds an answer line, the kind of box, its default and the expected result. The same
  // word depends on the box: CANCEL is error 1862 for yes/no, 0 for OK/cancel and menus, and -1
  // for yes/no/cancel. Letter case and outer blanks do not count, and a blank line takes the
  // default.
  struct Case {
    const char* line;
    DialogKind kind;
    int32_t default_answer;
    int32_t answer;  // -99: error 1862
  } cases[] = {
      {"YES", DialogKind::kYesNo, 0, 1},          {" no ", DialogKind::kYesNo, 1, 0},
      {"1", DialogKind::kYesNo, 0, 1},            {"CANCEL", DialogKind::kYesNo, 1, -99},
      {"OK", DialogKind::kYesNo, 0, -99},         {"2", DialogKind::kYesNo, 0, -99},
      {"ok", DialogKind::kOkCancel, 0, 1},        {"Cancel", DialogKind::kOkCancel, 1, 0},
      {"YES", DialogKind::kOkCancel, 0, -99},     {"-1", DialogKind::kOkCancel, 1, -99},
      {"CANCEL", DialogKind::kYesNoCancel, 1, -1}, {"-1", DialogKind::kYesNoCancel, 1, -1},
      {"yes", DialogKind::kYesNoCancel, 0, 1},    {"maybe", DialogKind::kYesNoCancel, 1, -99},
      {"", DialogKind::kYesNoCancel, 1, 1},       {"   ", DialogKind::kOkCancel, 0, 0},
      {"CANCEL", DialogKind::kMenu, 3, 0},        {"0", DialogKind::kMenu, 3, 0},
      {"99999999999", DialogKind::kMenu, 0, -99}, {"7", DialogKind::kMenu, 0, -99},
  };
  const MessageSink old = SetMessageSink([](const char*) {});
  for (const Case& c : cases) {
    SetScriptedAnswers({c.line, "1"});
    int32_t got = -98;
    const int32_t code = ErrorCode([&] { got = TakeScriptedAnswer(c.kind, c.default_answer); });
    if (c.answer == -99) {
      EXPECT_EQ(code, 1862) << c.line;
    } else {
      EXPECT_EQ(code, 0) << c.line;
      EXPECT_EQ(got, c.answer) << c.line;
    }
    // Each question takes one line, right or wrong.
    EXPECT_EQ(ScriptedAnswersLeft(), 1u) << c.line;
  }
  SetResetPending(false);
  SetMessageSink(old);
  // Past the last line every box takes its default.
  SetScriptedAnswers({});
  EXPECT_EQ(TakeScriptedAnswer(DialogKind::kMenu, 0), 0);
  EXPECT_EQ(TakeScriptedAnswer(DialogKind::kYesNo, 1), 1);
}

TEST(HeadlessHooks, BoxesAndMenusAreLogged) {
  ResetHooksToHeadless();
  // The menu choice is stored in the global symbol %MENUCHOICE, so memory and the reserved names
  // must exist before a menu runs.
  MemInitialize(32768);
  DefineReservedNames();
  // NO answers the question, 2 the first menu run and 1 the second; the count of 0 at the end
  // shows that they were all used.
  SetScriptedAnswers({"NO", "2", "1"});
  OutputCapture out;
  OutputPrintf("partial");
  Hooks().show_alert("one\ntwo");
  EXPECT_EQ(Hooks().ask_yes_no_cancel("Quit?", "Window"), 0);
  InterpreterGuiHooks& gui = GuiHooks();
  gui.add_user_menu("File", 5);
  gui.add_user_menu_item(1, "Open");
  gui.add_user_menu_item(0, nullptr);
  gui.add_user_menu_item(2, "Close");
  gui.set_user_menu_item(2, nullptr, 1, 2);  // disabled, checked
  gui.set_user_menu_item(9, "Nothing", 2, 2);  // no such item: nothing
  gui.run_user_menus();                        // 2 is disabled: 0
  gui.set_user_menu_item(2, "Shut", 2, 1);
  gui.run_user_menus();
  EXPECT_EQ(*static_cast<int32_t*>(SymFind("%MENUCHOICE", nullptr, GlobalSymbolTable())->data), 1);
  gui.remove_user_menus(5);
  gui.run_user_menus();  // no menus: nothing shown, no answer taken
  FlushOutputLine();
  EXPECT_EQ(out.text,
            "partial\n[ALERT] one\n[ALERT] two\n[YESNOCANCEL] Quit?\n[ANSWER] 0\n"
            "[MENU] File\n[MENU] 1 Open\n[MENU] -\n[MENU] 2 Close (disabled) (checked)\n[ANSWER] 0\n"
            "[MENU] File\n[MENU] 1 Open\n[MENU] -\n[MENU] 2 Shut\n[ANSWER] 1\n");
  EXPECT_EQ(ScriptedAnswersLeft(), 0u);
  ResetHooksToHeadless();
}

int g_dispatched = 0;
void Dispatch() { ++g_dispatched; }
// As a break hook, the answer 0 lets the run go on without an error.
int16_t GoOn() { return 0; }

TEST(Pump, MinimumIntervalSpacesPeriodicDispatchesOnly) {
  SetMessageDispatcher(Dispatch);
  SetMinimumPumpInterval(60000);
  g_dispatched = 0;
  // Without the interval these 5000 calls would dispatch at each 500th, ten times.
  for (int i = 0; i < 5000; ++i) PumpMessagesPeriodically(0);
  EXPECT_EQ(g_dispatched, 1);  // the first, then none within the interval
  PumpMessagesPeriodically(1);
  EXPECT_EQ(g_dispatched, 2);
  // A line of output dispatches only once the interval has passed.
  PumpMessagesPeriodically(pumpmode::kOutputLine);
  EXPECT_EQ(g_dispatched, 2);
  SetMinimumPumpInterval(0);
  PumpMessagesPeriodically(pumpmode::kOutputLine);
  EXPECT_EQ(g_dispatched, 3);
  // Any 1000 calls in a row pass two multiples of 500, so the count goes from 3 to 5.
  for (int i = 0; i < 1000; ++i) PumpMessagesPeriodically(0);
  EXPECT_EQ(g_dispatched, 5);
  SetMessageDispatcher(nullptr);
}

TEST(Pump, BreakBecomesInterruptAndDispatchEvery500) {
  const MessageSink old = SetMessageSink([](const char*) {});
  SetMessageDispatcher(Dispatch);
  g_dispatched = 0;
  for (int i = 0; i < 1000; ++i) PumpMessagesPeriodically(0);
  EXPECT_EQ(g_dispatched, 2);
  PumpMessagesPeriodically(1);
  EXPECT_EQ(g_dispatched, 3);

  InstallBreakSignalHandler();
  // The handler runs before raise returns and only sets the flag; the error comes from the next
  // pump call, at a point where unwinding is possible.
  std::raise(SIGINT);
  EXPECT_TRUE(PendingBreak());
  EXPECT_EQ(ErrorCode([] { PumpMessagesPeriodically(0); }), 1506);
  EXPECT_FALSE(PendingBreak());

  SetBreakHook(GoOn);
  SetPendingBreak();
  EXPECT_EQ(ErrorCode([] { PumpMessagesPeriodically(0); }), 0);
  EXPECT_FALSE(PendingBreak());
  SetBreakHook(nullptr);
  SetMessageDispatcher(nullptr);
  std::signal(SIGINT, SIG_DFL);
  SetMessageSink(old);
}

// Makes a directory per test and process, holding two files that match *.prg, one that does not,
// and a subdirectory that matches, so that the listing has to tell files from directories.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("molvpath_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "Sub.PRG");
    for (const char* f : {"a.prg", "B.PRG", "c.txt"}) std::ofstream(dir_ / f) << "x";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST(Paths, SplitAndJoin) {
  // Mode 0 splits after a drive colon and mode 1 after the last slash, backslash or colon, which
  // stays with the first part, though a lone leading slash stays with the name. Mode 2 splits at
  // the last dot, which is dropped; a dot inside a directory name does not count, so dir.x/name
  // has no extension.
  struct Case {
    const char* path;
    int mode;
    const char* first;
    const char* second;
  } cases[] = {
      {"dir/sub/name.ext", 1, "dir/sub/", "name.ext"}, {"dir\\name", 1, "dir\\", "name"},
      {"name", 1, "", "name"},                          {"c:name", 1, "c:", "name"},
      {"/name", 1, "", "/name"},                        {"dir.x/name", 2, "dir.x/name", ""},
      {"a/b.tar.gz", 2, "a/b.tar", "gz"},               {"c:dir/x", 0, "c:", "dir/x"},
  };
  for (const auto& c : cases) {
    std::string a, b;
    SplitPath(c.path, &a, &b, c.mode);
    EXPECT_EQ(a, c.first) << c.path;
    EXPECT_EQ(b, c.second) << c.path;
  }
  std::string dir;
  EXPECT_EQ(SplitDirectoryFromPath("progs/run.prg", &dir), "run.prg");
  EXPECT_EQ(dir, "progs/");
  EXPECT_EQ(JoinDirectoryAndName("x.src", "procs", true), "procs/x.src");
  EXPECT_EQ(JoinDirectoryAndName("x.src", "procs/", true), "procs/x.src");
  // With true a name keeps a directory of its own; with false that directory is replaced by the
  // given one.
  EXPECT_EQ(JoinDirectoryAndName("other/x.src", "procs", true), "other/x.src");
  EXPECT_EQ(JoinDirectoryAndName("other\\x.src", "procs", false), "procs/x.src");
  EXPECT_EQ(JoinDirectoryAndName("x.src", "", false), "x.src");
  EXPECT_EQ(BaseNameOfPath("a/b/name.ext"), "name");
  EXPECT_EQ(ReplaceExtension("a/name.prg", "OUT"), "a/name.OUT");
  EXPECT_EQ(ReplaceExtension("a/name", ".out"), "a/name.out");
  EXPECT_EQ(JoinPath("d", "n", "e"), "d/n.e");
}

TEST_F(PathsTest, FindOpenAndList) {
  std::string found;
  const std::string a = (dir_ / "a.prg").string();
  EXPECT_TRUE(FindFileOnPath(a.c_str(), &found));
  EXPECT_EQ(found, a);
  SetProgramDirectory(dir_.string());
  EXPECT_TRUE(FindFileOnPath("c.txt", &found));
  EXPECT_EQ(found, (dir_ / "c.txt").string());
  EXPECT_FALSE(FindFileOnPath("nowhere/c.txt", &found));  // an own directory part is never moved
  EXPECT_FALSE(FindFileOnPath("absent.txt", &found));

  std::string backslashed = dir_.string() + "\\new.txt";
  std::FILE* f = OpenFileShared(backslashed.c_str(), 0x2);
  ASSERT_NE(f, nullptr);
  std::fputs("hello", f);
  std::fclose(f);
  f = OpenFileShared((dir_ / "new.txt").c_str(), 0x10 | 0x4);
  ASSERT_NE(f, nullptr);
  std::fputs("!", f);
  std::fclose(f);
  f = OpenFileShared((dir_ / "new.txt").c_str(), 0x1);
  char buf[16] = {};
  ASSERT_NE(f, nullptr);
  ASSERT_NE(std::fgets(buf, sizeof buf, f), nullptr);
  std::fclose(f);
  EXPECT_STREQ(buf, "hello!");
  EXPECT_EQ(OpenFileShared((dir_ / "missing.txt").c_str(), 0), nullptr);
  EXPECT_STREQ(LastOpenFailureText(), "Directory/Folder doesn't exist");

  std::vector<std::pair<std::string, int>> seen;
  std::string name;
  const std::string pattern = (dir_ / "*.prg").string();
  // The pattern starts a search and null continues it; the result is 1 for a file, 2 for a
  // directory and 0 at the end, which stops the loop. Letter case is ignored in the match.
  for (int kind = FindMatchingFile(pattern.c_str(), &name); kind; kind = FindMatchingFile(nullptr, &name))
    seen.emplace_back(name, kind);
  // The order of a directory listing is not fixed, so the names are sorted before comparing;
  // capitals come before small letters.
  std::sort(seen.begin(), seen.end());
  const std::vector<std::pair<std::string, int>> want = {{"B.PRG", 1}, {"Sub.PRG", 2}, {"a.prg", 1}};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(FindMatchingFile(nullptr, &name), 0);
}

}  // namespace
