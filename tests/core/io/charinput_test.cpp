#include "tests/core/input_fixture.h"

#include <utility>
#include <vector>

namespace {

// Reads one statement the way a parser does: up to the pending newline or a
// ';', with '$' continuation on.
std::string ReadStatement() {
  const bool old = InputSetContinuation(true);
  std::string text;
  for (;;) {
    const int c = InputGetChar();
    if (c == '\n' || c == kEndOfInput) break;
    if (IsStatementEnd(c)) {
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
  EXPECT_EQ(ReadStatement(), "/X");
}

TEST_F(InputTest, NewlineStaysPendingUntilSkipped) {
  PushText("AB\nC\n");
  EXPECT_EQ(InputGetChar(), 'A');
  EXPECT_EQ(InputGetChar(), 'B');
  for (int i = 0; i < 3; ++i) EXPECT_EQ(InputGetChar(), '\n');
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
  EXPECT_STREQ(name, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(InputGetChar(), '+');
  ASSERT_TRUE(ReadSymbolName(name));
  EXPECT_STREQ(name, "X$");
  EXPECT_EQ(InputSkipBlanks(), 'X');
  ASSERT_TRUE(ReadSymbolName(name));
  EXPECT_STREQ(name, "X_1");
  InputSkipBlanks();
  EXPECT_FALSE(ReadSymbolName(name));  // '$' cannot begin a name
  EXPECT_EQ(InputGetChar(), '$');
  ASSERT_TRUE(ReadSymbolName(name));
  EXPECT_STREQ(name, "Y");
  InputSkipBlanks();
  ASSERT_TRUE(ReadSymbolName(name));
  EXPECT_STREQ(name, "%PI");
}

TEST_F(InputTest, DollarContinuesOnlyOutsideNamesAndStrings) {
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
  EXPECT_TRUE(ReadRawTextUntil(',', buf, 5));
  EXPECT_STREQ(buf, "Hello");
  char rest[8];
  EXPECT_FALSE(ReadRawTextUntil(0, rest, 7));
  EXPECT_STREQ(rest, " World");
  PeekWordPrefix(3, prefix);  // at the line end: nothing
  EXPECT_STREQ(prefix, "");
}

TEST(CharInputPure, KeysAndSubstrings) {
  EXPECT_TRUE(SameFirstThree("DO", "DO"));
  EXPECT_FALSE(SameFirstThree("DO", "DOS"));
  EXPECT_TRUE(SameFirstThree("DISPLAY", "DIS"));
  const char table[][8] = {"ECHO", "NOECH", "DO"};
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
  for (const Case& c : cases) EXPECT_EQ(CopySubstring("ABCDE", c.start, c.count), c.want) << c.start;
}

}  // namespace

namespace {
TEST_F(InputTest, TypeNamesFromTheStatement) {
  PushText("rect[integer] x\n");
  CommandReaderTypeSource source;
  EXPECT_EQ(ParseTypeName(source), 0x21);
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
    const Statements plain = ReadAllStatements();
    for (const bool drop_level : {false, true}) {
      ResetAll();
      PushText(c.text);
      const size_t base = PushbackBase();
      InputUnreadChar('\n');  // the statement just read, as a parser leaves it
      if (drop_level) SetPushbackBase(PushbackTop());
      EXPECT_EQ(PeekNextStatementStart(), c.first) << c.text;
      if (drop_level) SetPushbackTop(PushbackBase()), SetPushbackBase(base);
      EXPECT_EQ(ReadAllStatements(), plain) << c.text << drop_level;
    }
  }
}
}  // namespace
