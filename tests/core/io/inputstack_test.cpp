#include "core/base/pump.h"
#include "tests/core/input_fixture.h"

namespace {

int g_exits = 0;
void CountExit() { ++g_exits; }

TEST_F(InputTest, FifteenLevelsWorkTheSixteenthIsError1021) {
  RegisterStandardUnits();
  std::FILE* in = std::tmpfile();
  SetStandardStreams(in, stdout);
  PushInputUnit(FindIOUnit("KEYBOARD", kFindMustExist), kInputInteractive | kInputEcho);
  // Each file sources the next, as SOURCE does: named SOURCE(depth).
  // Built by appending: g++ 12 warns falsely (-Wrestrict) on "text" + string.
  auto text = [](const char* before, int n, const char* after) {
    std::string s = before;
    s += std::to_string(n);
    s += after;
    return s;
  };
  for (int i = 1; i <= 15; ++i) WriteFile(text("f", i, ".src"), text("X", i, "\n"));
  for (int i = 1; i < 15; ++i) {
    const std::string unit = text("SOURCE(", GetInputDepth(), ")");
    IOUnit* u = OpenSourceIOUnit(unit.c_str(), text("f", i, ".src").c_str(), dir_.c_str());
    ASSERT_GT(u->status, 0);
    EXPECT_EQ(ErrorOf([&] { PushInputUnit(u, kInputInteractive | kInputCloseOnPop); }), 0) << i;
  }
  EXPECT_EQ(GetInputDepth(), 15);
  EXPECT_EQ(GetCurrentSourceDirectory(), dir_.string() + "/");
  EXPECT_EQ(InputGetChar(), 'X');
  EXPECT_EQ(InputGetChar(), '1');
  EXPECT_EQ(InputGetChar(), '4');
  IOUnit* last = OpenSourceIOUnit("SOURCE(15)", "f15.src", dir_.c_str());
  EXPECT_EQ(ErrorOf([&] { PushInputUnit(last, kInputInteractive | kInputCloseOnPop); }), 1021);
  EXPECT_EQ(GetInputDepth(), 15);

  // Error recovery pops back to the keyboard level and closes the files.
  IOUnit* deep = FindIOUnit("SOURCE(14)", kFindMustExist);
  PopInputSources(false);
  EXPECT_EQ(GetInputDepth(), 1);
  EXPECT_EQ(deep->stream, nullptr);
  EXPECT_EQ(deep->line, 2);  // the rest of its line was dropped first
  EXPECT_EQ(CurrentInputUnit(), FindIOUnit("KEYBOARD", kFindMustExist));
  EXPECT_EQ(ResolvedIOUnit(FindIOUnit("INPUT", kFindMustExist)), FindIOUnit("KEYBOARD", kFindMustExist));
  std::fclose(in);
}

TEST_F(InputTest, ExhaustedSourceFileReturnsToLevelBelow) {
  WriteFile("main.prg", "AB\nCD\n");
  WriteFile("inc.src", "12\n34");  // no final newline
  PushFile("MAIN", Path("main.prg"), kInputInteractive | kInputEcho);
  EXPECT_EQ(InputGetChar(), 'A');
  InputUnreadChar('\n');  // pending newline of the level below
  IOUnit* inc = OpenSourceIOUnit("SOURCE(1)", "inc.src", dir_.c_str());
  PushInputUnit(inc, kInputInteractive | kInputCloseOnPop);
  EXPECT_EQ(ResolvedIOUnit(FindIOUnit("INPUT", kFindMustExist)), inc);
  std::string text;
  for (int c; (c = InputGetChar()) != 0;) {
    if (c == '\n') InputSkipLine(false);
    text += static_cast<char>(c);
  }
  EXPECT_EQ(text, "12\n34\n");  // the missing final newline is supplied
  EXPECT_EQ(GetInputDepth(), 1);
  EXPECT_EQ(inc->stream, nullptr);
  EXPECT_EQ(ResolvedIOUnit(FindIOUnit("INPUT", kFindMustExist)), FindIOUnit("MAIN", kFindMustExist));
  // The level below gets back what it had pushed back, then its own text.
  EXPECT_EQ(InputSkipLine(false), '\n');
  EXPECT_EQ(InputGetChar(), 'B');
}

TEST_F(InputTest, CrlfAndLfCountLinesAlike) {
  for (const char* eol : {"\n", "\r\n"}) {
    WriteFile("l.txt", std::string("a") + eol + "bb" + eol + eol + "c");
    IOUnit* u = PushFile("L", Path("l.txt"));
    std::string text;
    std::vector<int64_t> offsets;
    for (int c; (c = ReadInputChar()) != kEndOfInput;) {
      text += static_cast<char>(c);
      if (c == '\n') offsets.push_back(u->line_offset);
    }
    EXPECT_EQ(text, "a\nbb\n\nc\n") << (eol[0] == '\r' ? "CRLF" : "LF");
    EXPECT_EQ(u->line, 5);
    const int64_t w = eol[0] == '\r' ? 2 : 1;
    EXPECT_EQ(offsets[2], 1 + 2 + 3 * w);
    // Seeking back to a recorded line start reads from there.
    SeekInputPosition(offsets[0], 2);
    EXPECT_EQ(InputGetChar(), 'b');
    EXPECT_EQ(u->line, 2);
    // The offsets go on from the place sought.
    while (ReadInputChar() != '\n') {
    }
    EXPECT_EQ(u->line_offset, offsets[1]);
    PopInputSources(false);
    ResetInputStack();
  }
}

TEST_F(InputTest, EchoSeesEveryCharacterWithLineStart) {
  static std::string echoed;
  echoed.clear();
  ErrorEnv().echo_decider = [](int ch, bool at_start) {
    if (at_start) echoed += '|';
    echoed += static_cast<char>(ch);
    return false;
  };
  WriteFile("e.txt", "ab\ncd\n");
  PushFile("E", Path("e.txt"), kInputInteractive | kInputEcho);
  EXPECT_TRUE(InputEchoState());
  SkipRawLine();
  SkipRawLine();
  EXPECT_EQ(echoed, "|ab\n|cd\n");
  // A no-echo unit turns the level's echo off.
  AssignIOUnitFile("Q", Path("e.txt").c_str(), kUnitNoEcho);
  PushInputUnit(OpenIOUnit("Q", 0, 0), kInputEcho);
  EXPECT_FALSE(InputEchoState());
  PopInputSource();
  EXPECT_TRUE(InputEchoState());
}

TEST_F(InputTest, PoppingTheLastLevelAsksToExit) {
  g_exits = 0;
  SetProgramExitHook(CountExit);
  WriteFile("a.txt", "x\n");
  PushFile("A", Path("a.txt"), kInputInteractive);
  PopInputSource();
  EXPECT_EQ(g_exits, 1);
  EXPECT_EQ(GetInputDepth(), 0);
}

// A level popped in the middle of a line drops the rest of it: a user break
// that is pending or arrives meanwhile (the dispatcher runs at each new line)
// waits for the next poll, so the pop completes.
TEST_F(InputTest, BreakWaitsUntilAPoppedLevelIsGone) {
  WriteFile("main.prg", "MAIN\n");
  WriteFile("data.txt", "1 2 3\n4 5 6\n");
  PushFile("MAIN", Path("main.prg"), kInputInteractive);
  for (const bool pending_before : {true, false}) {
    SCOPED_TRACE(pending_before);
    IOUnit* data = PushFile("DATA", Path("data.txt"), kInputInteractive);
    EXPECT_EQ(InputGetChar(), '1');
    if (pending_before) SetPendingBreak();
    else SetMessageDispatcher([] { SetPendingBreak(); });
    EXPECT_EQ(ErrorOf([] { PopInputSource(); }), 0);
    SetMessageDispatcher(nullptr);
    EXPECT_EQ(GetInputDepth(), 1);
    EXPECT_EQ(data->line, 2);
    EXPECT_EQ(CurrentInputUnit(), FindIOUnit("MAIN", kFindMustExist));
    EXPECT_EQ(ErrorOf([] { PollUserBreak(); }), 1506);
  }
}

// A compiled block: header words {keep, start offset, length, -, line table
// offset}, then code words, then the line table as int32 pairs.
struct FakeBlock {
  int64_t words[16] = {};
  FakeBlock(int64_t first_word) {
    words[0] = 1;
    words[1] = 6;
    words[2] = 10;
    words[4] = 10;
    words[6] = first_word;
    int32_t* table = reinterpret_cast<int32_t*>(&words[10]);
    table[0] = 0, table[1] = 1, table[2] = -1;
  }
};

TEST_F(InputTest, CodeLevelsKeepPositionsAndAreFoundFromAbove) {
  WriteFile("a.txt", "x\n");
  PushFile("A", Path("a.txt"), kInputInteractive);
  FakeBlock outer(70), inner(80);
  PushInputCode(nullptr, outer.words);
  EXPECT_EQ(GetInterpreterMode(), kModeRunning);
  EXPECT_EQ(CurrentCode().position, &outer.words[6]);
  CurrentCode().position = &outer.words[7];
  PushInputCode(nullptr, inner.words);
  EXPECT_EQ(InputLevel(1)->position, &outer.words[7]);  // saved at the push
  EXPECT_EQ(InputLevel(2)->line_table[1], 1);
  InputUnreadChar('q');  // belongs to the inner level
  int64_t** found = FindEnclosingCodeLevel([](int64_t w) { return w == 0; });
  EXPECT_NE(found, nullptr);
  EXPECT_EQ(CurrentCode().begin, outer.words);
  EXPECT_EQ(PushbackTop(), PushbackBase());
  RestoreCodeLevels();
  EXPECT_EQ(CurrentCode().begin, inner.words);
  EXPECT_EQ(FindEnclosingCodeLevel([](int64_t w) { return w == 99; }), nullptr);
  RestoreCodeLevels();
  PopInputSource();
  EXPECT_EQ(CurrentCode().begin, outer.words);
  PopInputSource();
  EXPECT_EQ(GetInterpreterMode(), kModeTopLevel);
}

int g_freed = 0;
void CountFreed(void*) { ++g_freed; }

// Calls push code levels that are written into the stack only when someone
// looks; whether or not that happened, each pop must leave the code position,
// the mode, the pushback and the depth as a pop of a written level does.
TEST_F(InputTest, CodeLevelsPoppedBeforeAndAfterAnyoneLooks) {
  g_freed = 0;
  SetCodeBlockFreer(CountFreed);
  WriteFile("a.txt", "x\n");
  PushFile("A", Path("a.txt"), kInputInteractive);
  InputUnreadChar('a');  // the unit level's own pushback
  FakeBlock outer(70), middle(80), inner(90);
  inner.words[0] = 0;  // a finished block: freed when its level goes
  PushInputCode(nullptr, outer.words);
  CurrentCode().position = &outer.words[7];
  PushInputCode(nullptr, middle.words);
  EXPECT_EQ(PushbackTop(), PushbackBase());  // the unit's 'a' is out of reach
  InputUnreadChar('m');
  CurrentCode().position = &middle.words[8];
  PushInputCode(nullptr, inner.words);
  EXPECT_EQ(GetInputDepth(), 4);
  EXPECT_EQ(CurrentCode().begin, inner.words);

  // Popped unseen: back in the middle block where it called, with its pushback.
  PopInputSource();
  EXPECT_EQ(g_freed, 1);
  EXPECT_EQ(CurrentCode().begin, middle.words);
  EXPECT_EQ(CurrentCode().position, &middle.words[8]);
  EXPECT_EQ(GetInterpreterMode(), kModeRunning);
  EXPECT_EQ(InputGetChar(), 'm');

  // Pushed again, then looked at: every level below is written as it was called.
  PushInputCode(nullptr, inner.words);
  ASSERT_EQ(GetInputDepth(), 4);
  EXPECT_EQ(InputLevel(1)->position, &outer.words[7]);
  EXPECT_EQ(InputLevel(2)->position, &middle.words[8]);
  EXPECT_EQ(InputLevel(3)->begin, inner.words);
  // One more pushed after the look stays unwritten above the written ones.
  FakeBlock last(60);
  CurrentCode().position = &inner.words[9];
  PushInputCode(nullptr, last.words);
  PopInputSource();
  EXPECT_EQ(CurrentCode().position, &inner.words[9]);
  PopInputSource();
  EXPECT_EQ(g_freed, 2);
  EXPECT_EQ(CurrentCode().position, &middle.words[8]);
  PopInputSource();
  PopInputSource();
  EXPECT_EQ(GetInputDepth(), 1);
  EXPECT_EQ(GetInterpreterMode(), kModeTopLevel);
  EXPECT_EQ(InputGetChar(), 'a');

  // The bound counts unwritten levels: the sixteenth is error 1021 and the
  // error's reset pops them all.
  for (int k = 1; k < kMaxInputLevels; ++k) PushInputCode(nullptr, outer.words);
  EXPECT_EQ(ErrorOf([&] { PushInputCode(nullptr, outer.words); }), 1021);
  PopInputSources(false);
  EXPECT_EQ(GetInputDepth(), 1);
  SetCodeBlockFreer(nullptr);
}

}  // namespace

namespace {
TEST_F(InputTest, StandardUnitsBecomeCurrentAfterResolve) {
  RegisterStandardUnits();
  std::FILE* out = std::tmpfile();
  SetStandardStreams(stdin, out);
  PushInputUnit(FindIOUnit("KEYBOARD", kFindMustExist), kInputInteractive | kInputEcho);
  AliasIOUnit("OUTPUT", "SCREEN", false);
  ResolveIOUnitAliases(true);
  EXPECT_EQ(CurrentInputUnit(), FindIOUnit("INPUT", kFindMustExist));
  EXPECT_EQ(FindIOUnit("OUTPUT", kFindMustExist)->resolved, FindIOUnit("SCREEN", kFindMustExist));
  std::fclose(out);
  SetStandardStreams(stdin, stdout);
}

// OPEN, CLOSE and CHANGE resolve the units with INPUT made current while a
// SOURCE level reads: the end of the line just run must survive when INPUT
// names the same file, and a file INPUT is switched to starts on a new line.
TEST_F(InputTest, ResolveInsideSourceKeepsTheLineEnd) {
  RegisterStandardUnits();
  std::FILE* out = std::tmpfile();
  SetStandardStreams(stdin, out);
  AliasIOUnit("OUTPUT", "SCREEN", false);
  WriteFile("main.prg", "M\n");
  WriteFile("inc.src", "OP\nNEXT\n");
  WriteFile("other.txt", "X\n");
  PushFile("MAIN", Path("main.prg"), kInputInteractive);
  IOUnit* inc = OpenSourceIOUnit("SOURCE(1)", "inc.src", dir_.c_str());
  PushInputUnit(inc, kInputInteractive | kInputCloseOnPop);
  // A statement is read up to its newline, which is held for the next one.
  auto read_statement = [] {
    while (InputGetChar() != '\n') {
    }
  };
  read_statement();
  ResolveIOUnitAliases(true);
  EXPECT_EQ(CurrentInputUnit(), FindIOUnit("INPUT", kFindMustExist));
  EXPECT_EQ(InputSkipLine(false), '\n');
  EXPECT_EQ(InputGetChar(), 'N');
  read_statement();
  OpenIOUnitFile("OTHER", Path("other.txt").c_str(), 0);
  AliasIOUnit("INPUT", "OTHER", true);
  ResolveIOUnitAliases(true);
  EXPECT_EQ(InputSkipLine(false), '\n');
  EXPECT_EQ(InputGetChar(), 'X');
  std::fclose(out);
  SetStandardStreams(stdin, stdout);
}

TEST_F(InputTest, StartInputFromUnitReadsTheStream) {
  std::FILE* f = std::tmpfile();
  std::fputs("7 8\n", f);
  std::rewind(f);
  IOUnit unit;
  InitIOUnit(&unit);
  SetIOUnitName(&unit, "Data Import");
  SetIOUnitCallbacks(&unit, FileTextWriter, FileCharReader, nullptr);
  StartInputFromUnit(&unit, f);
  EXPECT_EQ(GetInputDepth(), 1);
  EXPECT_FALSE(InputEchoState());
  DataReader().unit = &unit;
  BindReadUnitStream();
  ASSERT_TRUE(NextInputField());
  EXPECT_STREQ(FieldToken, "7");
  ASSERT_TRUE(NextInputField());
  EXPECT_STREQ(FieldToken, "8");
  EXPECT_FALSE(NextInputField());
  EXPECT_TRUE(DataReader().end_of_file);
  ResetInputStack();
  std::fclose(f);
}
}  // namespace
