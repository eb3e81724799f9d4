/*
 * Drives the character reader through scratch files and pushed-back text, and checks what a parser
 * would see: statements, names, pending newlines, continuation lines and comments. Most tests push
 * a text as the current input, then read it with calls whose order matters, since they share one
 * input position, one pushback stack and a few mode flags. The fixture resets that state around
 * each test, and tests that loop over cases reset it themselves. The last test compares reading in
 * runs with reading one character at a time.
 */
#include "tests/core/input_fixture.h"

#include "core/base/asciichars.h"
#include "core/base/output.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Reads one statement the way a parser does: up to the pending newline or a
// ';', with '$' continuation on.
std::string ReadStatement() {
  // The old setting is put back before returning, so callers may run with continuation on or off.
  const bool old = InputSetContinuation(true);
  std::string text;
  for (;;) {
    const int c = InputGetChar();
    if (c == '\n' || c == kEndOfInput) break;
    if (IsStatementEnd(c)) {
      // The terminator is given back so that the next skip can see where the statement ended. A
      // newline needs no such step, as the reader keeps returning it until the line is skipped.
      InputPushbackTerminator(c);
      break;
    }
    text += static_cast<char>(c);
  }
  InputSetContinuation(old);
  return text;
}

using Statements = std::vector<std::pair<std::string, int>>;

Statements ReadAllStatements() {
  Statements out;
  // The skip expects to start at the end of a statement. This newline plays that part for the
  // first line, which is then treated like the others.
  InputUnreadChar('\n');
  while (SkipToNextStatement() != kEndOfInput) {
    const int line = ResolvedIOUnit(CurrentInputUnit())->line;
    out.emplace_back(ReadStatement(), line);
  }
  return out;
}

TEST_F(InputTest, CrlfProgramThroughInputYieldsStatementsAndLines) {
  const std::string program =
      "* a comment line\r\n"
      "A 1; B 2\r\n"
      "/* a comment block\r\n"
      "  COMPUTE NOTHING\r\n"
      "*/ rest of the closing line\r\n"
      "C 3 $ dropped words\r\n"
      "  4\r\n"
      "\r\n"
      "   D 5 ;E 6\r\n"
      "F 7";  // no final newline
  WriteFile("prog.prg", program);
  RegisterStandardUnits();
  OpenIOUnitFile("PROG", Path("prog.prg").c_str(), 0);
  ASSERT_GT(OpenIOUnit("PROG", 0, 0)->status, 0);
  AliasIOUnit("INPUT", "PROG", false);
  PushInputUnit(FindIOUnit("INPUT", kFindMustExist), kInputInteractive | kInputEcho);

  // In the third statement one blank stands before the '$' and two begin the next line, which
  // makes three; the words after the '$' vanish with the line end. The blank before a ';' is kept,
  // as in the fourth. Line numbers count comment and empty lines too.
  const Statements expected = {{"A 1", 2}, {"B 2", 2}, {"C 3   4", 6}, {"D 5 ", 9}, {"E 6", 9}, {"F 7", 10}};
  EXPECT_EQ(ReadAllStatements(), expected);
  EXPECT_TRUE(InputAtEnd());
}

TEST_F(InputTest, UnterminatedCommentIsError132) {
  PushText("A\n/* open\nB\n");
  InputUnreadChar('\n');
  EXPECT_EQ(SkipToNextStatement(), 'A');
  ReadStatement();
  EXPECT_EQ(ErrorOf([] { SkipToNextStatement(); }), 132);
}

TEST_F(InputTest, SlashNotOpeningCommentIsReturned) {
  PushText("/X\n");
  InputUnreadChar('\n');
  EXPECT_EQ(SkipToNextStatement(), '/');
  // The '/' was only looked at by the skip, so the statement still begins with it.
  EXPECT_EQ(ReadStatement(), "/X");
}

TEST_F(InputTest, NewlineStaysPendingUntilSkipped) {
  PushText("AB\nC\n");
  EXPECT_EQ(InputGetChar(), 'A');
  EXPECT_EQ(InputGetChar(), 'B');
  for (int i = 0; i < 3; ++i) EXPECT_EQ(InputGetChar(), '\n');
  // Skipping the line is what finally uses up the newline; reading it three times did not.
  EXPECT_EQ(InputSkipLine(false), '\n');
  EXPECT_EQ(InputGetChar(), 'C');
}

TEST_F(InputTest, SemicolonComesBackAsNewlineFromSkipBlanks) {
  PushText("  ;X\n");
  EXPECT_EQ(InputSkipBlanks(), '\n');
  EXPECT_EQ(InputGetChar(), '\n');
}

TEST_F(InputTest, SymbolNames) {
  PushText("abcdefghijklmnopqrst+X$ X_1 $Y %pi\n");
  char name[17];
  ASSERT_TRUE(ReadSymbolName(name));
  // The buffer holds 16 characters and the terminator. The 20 letters are cut to 16 and put in
  // upper case, and the other four are consumed, since the '+' comes next.
  EXPECT_STREQ(name, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(InputGetChar(), '+');
  ASSERT_TRUE(ReadSymbolName(name));
  EXPECT_STREQ(name, "X$");
  EXPECT_EQ(InputSkipBlanks(), 'X');
  ASSERT_TRUE(ReadSymbolName(name));
  EXPECT_STREQ(name, "X_1");
  InputSkipBlanks();
  EXPECT_FALSE(ReadSymbolName(name));  // '$' cannot begin a name
  // A failed read consumes nothing, so the '$' is still there.
  EXPECT_EQ(InputGetChar(), '$');
  ASSERT_TRUE(ReadSymbolName(name));
  EXPECT_STREQ(name, "Y");
  InputSkipBlanks();
  ASSERT_TRUE(ReadSymbolName(name));
  EXPECT_STREQ(name, "%PI");
}

TEST_F(InputTest, DollarContinuesOnlyOutsideNamesAndStrings) {
  // The '$' in X$ and Y_$ belongs to a name and stays. A number or a closed string cannot take a
  // '$' in, so there it joins the next line: 12 and B become 12B.
  const std::pair<const char*, const char*> cases[] = {
      {"X$ = Y_$ + 1\nB\n", "X$ = Y_$ + 1"},
      {"\"a$b\" 'c$d' \"$\"\nB\n", "\"a$b\" 'c$d' \"$\""},
      {"A + $ gone\nB\n", "A + B"},
      {"A+$\nB\n", "A+B"},
      {"12$ after a number\nB\n", "12B"},
      {"\"s\" $ after a string\nB\n", "\"s\" B"},
      {"\"open $\nB\n", "\"open $"},  // an unclosed quote ends with its line
  };
  for (const auto& [text, statement] : cases) {
    // Clears what the previous case left unread, along with its pushed input.
    ResetAll();
    PushText(text);
    EXPECT_EQ(ReadStatement(), statement) << text;
  }
}

TEST_F(InputTest, PushedBackDollarKeepsItsReading) {
  PushText("X$ $\nB\n");
  InputSetContinuation(true);
  EXPECT_EQ(InputGetChar(), 'X');
  EXPECT_EQ(InputGetChar(), '$');
  InputUnreadChar('$');
  EXPECT_EQ(InputGetChar(), '$');  // still part of the name
  EXPECT_EQ(InputGetChar(), ' ');
  // A '$' first looked at with continuation off still continues the line
  // when it is read again with continuation on.
  InputSetContinuation(false);
  EXPECT_EQ(InputGetChar(), '$');
  InputUnreadChar('$');
  InputSetContinuation(true);
  EXPECT_EQ(InputGetChar(), 'B');
}

TEST_F(InputTest, PushbackOfTextsAndUpcase) {
  PushText("z\n");
  InputUnreadString("abc");
  EXPECT_EQ(InputGetChar(), 'a');
  EXPECT_EQ(InputGetChar(), 'b');
  EXPECT_EQ(InputGetChar(), 'c');
  InputSetUpcase(true);
  // Upper case is applied as a character is read, so the 'z' stored in the file comes out as 'Z'
  // under the new setting.
  EXPECT_EQ(InputPeekChar(), 'Z');
  EXPECT_EQ(InputGetChar(), 'Z');
  InputSetUpcase(false);
  // A long text pushed back whole (no fixed stack limit).
  const std::string big(5000, 'q');
  InputUnreadString((big + "!").c_str());
  std::string back;
  for (int i = 0; i < 5001; ++i) back += static_cast<char>(InputGetChar());
  EXPECT_EQ(back, big + "!");
  // A pending newline is never doubled.
  InputUnreadChar('\n');
  InputUnreadChar('\n');
  // The two pushed newlines count as one, so the second skip reaches the file's newline. Had they
  // been doubled, the last read would return a newline instead of the end.
  EXPECT_EQ(InputSkipLine(false), '\n');
  EXPECT_EQ(InputSkipLine(false), '\n');  // the file's own newline
  EXPECT_EQ(InputGetChar(), kEndOfInput);
}

TEST_F(InputTest, RawTextAndWordPrefix) {
  PushText("Hello, World\nrest\n");
  char prefix[4];
  PeekWordPrefix(3, prefix);
  EXPECT_STREQ(prefix, "HEL");
  char buf[6];
  // Peeking the prefix has consumed nothing, so the text starts with its own 'H'. True means that
  // the delimiter was met; it is consumed too, as the next text starts with the blank after it.
  EXPECT_TRUE(ReadRawTextUntil(',', buf, 5));
  EXPECT_STREQ(buf, "Hello");
  char rest[8];
  // With 0 as the delimiter the text runs to the line end, and the result is false.
  EXPECT_FALSE(ReadRawTextUntil(0, rest, 7));
  EXPECT_STREQ(rest, " World");
  PeekWordPrefix(3, prefix);  // at the line end: nothing
  EXPECT_STREQ(prefix, "");
}

TEST(CharInputPure, KeysAndSubstrings) {
  EXPECT_TRUE(SameFirstThree("DO", "DO"));
  // A shorter word must end where the other ends; being a prefix of it is not enough.
  EXPECT_FALSE(SameFirstThree("DO", "DOS"));
  EXPECT_TRUE(SameFirstThree("DISPLAY", "DIS"));
  const char table[][8] = {"ECHO", "NOECH", "DO"};
  // The last argument is the width of a table row, by which the search steps from key to key.
  EXPECT_EQ(FindThreeLetterKey("NOE", table, 3, sizeof table[0]), 1);
  EXPECT_EQ(FindThreeLetterKey("DO", table, 3, sizeof table[0]), 2);
  EXPECT_EQ(FindThreeLetterKey("XYZ", table, 3, sizeof table[0]), -1);
  char three[4];
  CopyThreeLetters(three, "FORMAT");
  EXPECT_STREQ(three, "FOR");
  CopyThreeLetters(three, "A");
  EXPECT_STREQ(three, "A");

  struct Case {
    long start, count;
    const char* want;
  } cases[] = {{-2, 10, "DE"}, {7, 1, ""}, {1, 2, "BC"}, {-9, 2, "AB"}, {0, -1, "ABCDE"}, {5, 1, ""}};
  // Starts count from 0, and a negative one counts back from the end: -2 gives "DE", while -9 is
  // held at the beginning. A negative count takes the rest, and a start at or past the end gives
  // an empty text.
  for (const Case& c : cases) EXPECT_EQ(CopySubstring("ABCDE", c.start, c.count), c.want) << c.start;
}

}  // namespace

namespace {
TEST_F(InputTest, TypeNamesFromTheStatement) {
  PushText("rect[integer] x\n");
  CommandReaderTypeSource source;
  EXPECT_EQ(ParseTypeName(source), 0x21);
  // Parsing stops right after the closing bracket and leaves the next word unread.
  EXPECT_EQ(InputSkipBlanks(), 'x');
}
}  // namespace

namespace {
// A look ahead for the next statement leaves the input as it was: the same
// statements follow, even when the pushback level it ran in is dropped (an
// error or a return pops a running block's level).
TEST_F(InputTest, PeekAtNextStatementAltersNothing) {
  const struct {
    const char* text;
    int first;
  } cases[] = {
      {"\n\n* comment\n/* block\n  X 1\n*/ closing line\n   dISPLAY \"a$b\" $\n 'c'\nB 2\n", 'd'},
      {"# 1 2\nC 3\n", '#'},
      {";  ; E 5\n", 'E'},
      {"\n/X\n", '/'},
      {"\n  \n", kEndOfInput},
  };
  for (const auto& c : cases) {
    ResetAll();
    PushText(c.text);
    // The statements read without any peek are the reference for both passes below.
    const Statements plain = ReadAllStatements();
    for (const bool drop_level : {false, true}) {
      ResetAll();
      PushText(c.text);
      const size_t base = PushbackBase();
      InputUnreadChar('\n');  // the statement just read, as a parser leaves it
      // Raising the base to the top gives the peek a level of its own.
      if (drop_level) SetPushbackBase(PushbackTop());
      EXPECT_EQ(PeekNextStatementStart(), c.first) << c.text;
      // Cutting the top back to the raised base throws away whatever the peek left in its level,
      // and only then is the old base restored. Input held only in that level would be missing
      // from the statements read next.
      if (drop_level) SetPushbackTop(PushbackBase()), SetPushbackBase(base);
      EXPECT_EQ(ReadAllStatements(), plain) << c.text << drop_level;
    }
  }
}

// A program's characters taken as runs out of the file's buffer (as the
// instruction word and expression readers take them) are the characters,
// echo, unechoed ring, counts and '$' readings of taking them one by one:
// names, numbers, quotes, continuations, carriage returns, and lines longer
// than the output line and the stream's buffer.
TEST_F(InputTest, RunsFromTheFileBufferReadAsOneByOne) {
  std::string text = "COMPUTE S = S + 12.25*TT\n X$ = Y_$ + 1 $ joined\nB\n\"a$b\" 'c$d' 12$ tail\nC\n";
  text += "crlf line\r\nsecond = 3\r\n";
  for (int k = 0; k < 900; ++k) text += " COMPUTE S" + std::to_string(k % 7) + " = S + 0." + std::to_string(k) + "\n";
  text += std::string(5000, 'x') + " = 1\n" + std::string(300, ' ') + "+ 2\nlast line, no newline";
  struct Result {
    std::string chars, echoed;
    std::vector<int64_t> offsets;
    std::string ring;
  };
  // Static so that the sink below can reach it without capturing anything. It points into the
  // result of the current pass, so the old sink must be back before that result goes away.
  static std::string* sink_text = nullptr;
  const auto read_all = [&](size_t take, uint8_t echo, bool upcase) {
    ResetAll();
    RestoreUnechoed(UnechoedRing{});
    Result r;
    sink_text = &r.echoed;
    const OutputSink old_sink = SetOutputSink([](int, void*, const char* t) { return *sink_text += t, true; }, nullptr);
    static uint8_t echo_mode;
    echo_mode = echo;
    SetEchoModeSource([] { return echo_mode; });
    InvalidateEchoMode();
    IOUnit* u = PushText(text);
    InputSetContinuation(true);
    // With holding on, the loop below would get the same newline again and again.
    InputSetNewlineHolding(false);
    InputSetUpcase(upcase);
    int runs = 0;
    // The bound ends the loop even if the reader stops advancing.
    for (int guard = 0; guard < 1 << 20; ++guard) {
      if (take > 0) {
        bool quiet;
        const std::string_view run = InputPeekPlainRun(&quiet);
        if (!run.empty()) {
          EXPECT_EQ(quiet, echo == kEchoQuiet);
        }
        size_t n = 0;
        while (n < take && n < run.size() && IsRunChar(run[n])) ++n;
        // The peeked run holds the file's bytes as they are, so upper case has to be applied here;
        // InputGetChar does it by itself.
        for (size_t k = 0; k < n; ++k) r.chars += static_cast<char>(InputUpcasing() ? AsciiToUpper(run[k]) : run[k]);
        InputTakePeeked(n);
        runs += n > 0;
      }
      // One character is read singly after each run. It is often the one that stopped the run,
      // such as a newline or a '$', and it keeps the loop moving when there was no run.
      const int c = InputGetChar();
      if (c == kEndOfInput || c == 0) break;
      r.chars += static_cast<char>(c);
      if (c == '\n') r.offsets.push_back(u->read_offset);
    }
    // Sends out the unfinished last line of the echo, which would otherwise be missing from the
    // comparison.
    FlushOutputLine();
    UnechoedRing ring;
    SaveUnechoed(ring);
    r.ring.assign(ring.chars, sizeof ring.chars);
    r.ring += std::to_string(ring.count);
    SetOutputSink(old_sink);
    SetEchoModeSource(nullptr);
    InvalidateEchoMode();
    // Guards against a pass in which no runs are offered and the comparison proves nothing; the
    // text has over 900 lines.
    EXPECT_TRUE(take == 0 || runs > 800) << take;  // the runs were taken
    return r;
  };
  for (const uint8_t echo : {kEchoOut, kEchoQuiet}) {
    for (const bool upcase : {false, true}) {
      const Result one_by_one = read_all(0, echo, upcase);
      EXPECT_NE(one_by_one.chars.find("X$ = Y_$ + 1 B\n"), std::string::npos);
      EXPECT_NE(one_by_one.chars.find(upcase ? "\"A$B\" 'C$D' 12C\n" : "\"a$b\" 'c$d' 12C\n"), std::string::npos);
      // Taking 1 or 3 characters leaves off in the middle of runs, while 100000 takes each run as
      // far as it goes.
      for (const size_t take : {size_t{1}, size_t{3}, size_t{100000}}) {
        const Result runs = read_all(take, echo, upcase);
        EXPECT_EQ(runs.chars, one_by_one.chars) << take << " " << int{echo} << upcase;
        EXPECT_EQ(runs.echoed, one_by_one.echoed) << take << " " << int{echo} << upcase;
        EXPECT_EQ(runs.offsets, one_by_one.offsets) << take << " " << int{echo} << upcase;
        EXPECT_EQ(runs.ring, one_by_one.ring) << take << " " << int{echo} << upcase;
      }
    }
  }
}
}  // namespace
