/*
 * Checks the formatting engine and the line buffer behind it. FormatToString shows the conversions
 * alone, while OutputPrintf gathers text into a line that goes on to a sink, a string or an I/O
 * unit. The sink is shared state, so tests that install one put the previous one back. The last
 * test covers the translation between pictures such as ###.## and real formats.
 */
#include "core/base/output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/base/complex.h"
#include "core/base/errors.h"
#include "core/io/iounits.h"
#include "core/base/missing.h"
#include "core/base/pump.h"

namespace {

// Records what the sink receives; setting answer to false makes the sink refuse.
struct Capture {
  std::vector<std::string> lines;
  bool answer = true;
};
// The data pointer is the one given to SetOutputSink. A new page is stored as the marker <page>,
// so its place among the lines can be compared too.
bool CaptureSink(int message, void* data, const char* text) {
  auto* c = static_cast<Capture*>(data);
  c->lines.push_back(message == kSinkNewPage ? "<page>" : text);
  return c->answer;
}

class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override { old_ = SetOutputSink(CaptureSink, &capture_); }
  // The sink must be restored before the fixture goes, since it points at capture_. Clearing the
  // pending break keeps a refusal in one test from interrupting the next.
  void TearDown() override {
    SetOutputSink(old_);
    ClearPendingBreak();
  }
  Capture capture_;
  OutputSink old_;
};

// A real may overrun its width by a little before the form changes: at %10.3lf, 12345678.900 takes
// 12 characters and is kept, while 123456789.000 would take 13 and becomes 1.235e+08. A %Y takes a
// nested format and that format's arguments from the same list, so in <%Y|%s> the outer %s
// receives "after" once the inner formats have used 7 and "in".
TEST(OutputEngine, Conversions) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {FormatToString("%s%18t%s\n", "abcde", "X"), "abcde             X\n"},
      {FormatToString("%s%18t%s\n", "abcdefghijklmnopqrst", "X"), "abcdefghijklmnopqrstX\n"},
      {FormatToString("[%10.3lf]", MissingValue), "[    NA    ]"},
      {FormatToString("[%lf]", MissingValue), "[NA]"},
      {FormatToString("[%-9.3lf]", MissingValue), "[   NA    ]"},
      {FormatToString("[%10.3lf]", 12345678.9), "[12345678.900]"},
      {FormatToString("[%10.3lf]", 123456789.0), "[ 1.235e+08]"},
      {FormatToString("[%10.3lf]", -1234567.5), "[-1234567.500]"},
      {FormatToString("[%10.3lf]", -12345678.5), "[-1.235e+07]"},
      {FormatToString("[%10.3lg]", 12.5), "[    12.500]"},
      {FormatToString("[%10.3lg]", 0.0001), "[ 1.000e-04]"},
      {FormatToString("[%10.3lG]", 0.0001), "[ 1.000E-04]"},
      {FormatToString("[%lf]", 123456789.0), "[123456789.000000]"},  // no width: stays f
      {FormatToString("[%10.3lf]", 0.0), "[     0.000]"},
      {FormatToString("[%^10s]", "abcd"), "[   abcd   ]"},
      {FormatToString("[%^9s]", "abcd"), "[  abcd   ]"},
      {FormatToString("[%^10.2lf]", 3.14159), "[   3.14   ]"},
      {FormatToString("<%Y>", "%d-%d", 3, 4), "<3-4>"},
      {FormatToString("<%Y|%s>", "%d:%Y", 7, "(%s)", "in", "after"), "<7:(in)|after>"},
      {FormatToString("%8.2Zf", Complex{1.5, -2}), "(    1.50,   -2.00)"},
      {FormatToString("%Zf", Complex{1.5, -2}), "(1.500000,-2.000000)"},
      {FormatToString("%8.2Zf", Complex{MissingValue, 1}), "(   NA   ,    1.00)"},
      {FormatToString("%5T|%3R-|", 0), "     |---|"},
      {FormatToString("ab%6r.|%3r.", 0), "ab....|"},
      {FormatToString("%*d|%-*d|", 4, 7, 3, 8), "   7|8  |"},
      {FormatToString("%+d %05d %ld %hd", 5, 42, 5000000000LL, 70000), "+5 00042 5000000000 4464"},
      {FormatToString("%x %lX %o %lu", -1, 255, 8, -1), "ffffffff FF 10 4294967295"},
      {FormatToString("%c%c %.2s %5.1s|", 'o', 'k', "abcdef", "xyz"), "ok ab     x|"},
      {FormatToString("100%% %d", 1), "100% 1"},
      {FormatToString("%lf %e", 1.0, 2.0), "1.000000 2.000000e+00"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// Numbers are written without the C library's printf; where the engine adds no
// rule of its own (no width for f and g, any width for e, d and i) the text
// must be the C library's to the last character, ties and extremes included.
TEST(OutputEngine, NumbersMatchTheCLibrary) {
  // The values include exact ties (0.125, 2.5), negative zero, the smallest subnormal and the
  // largest finite double.
  const double values[] = {0.0,     -0.0,    0.125,    2.5,      -3.5,       1.0 / 3,   2.0 / 3e-7, 1e22,
                           1e-5,    9.9999e-5, 99999.5, 0.000123456, 123456789.0, -2.5e10, 1e308, 5e-324,
                           1.7976931348623157e308, 4.35, 0.05, 1e15 + 0.3};
  const char* real_formats[] = {"%f",  "%.0f", "%.2f", "%.17f", "%.340f", "%e",   "%.0e",    "%.3E",
                                "%g",  "%.1g", "%.5g", "%.17G", "%+.3f",  "%+e",  "%20.4e", "%-14.2e|",
                                "%lg", "%.0g"};
  for (double v : values) {
    for (const char* f : real_formats) {
      // The longest text is the largest double under %.340f: 309 digits, the point and 340
      // decimals make 650 characters.
      char want[1200];
      std::snprintf(want, sizeof want, f, v);
      EXPECT_EQ(FormatToString(f, v), want) << f << " " << v;
    }
  }
  // The lowest value is written as a subtraction because 9223372036854775808 does not fit a long
  // long literal.
  const long long integers[] = {0, -1, 7, 2147483647, -2147483648LL, 9223372036854775807LL, -9223372036854775807LL - 1};
  // The engine's length letter is one character: its %ld is the C library's %lld.
  const char* integer_formats[][2] = {{"%ld", "%lld"}, {"%+ld", "%+lld"}, {"%12ld", "%12lld"},
                                      {"%-12ld|", "%-12lld|"}, {"%+25ld", "%+25lld"}};
  for (long long v : integers) {
    for (const auto& f : integer_formats) {
      char want[64];
      std::snprintf(want, sizeof want, f[1], v);
      EXPECT_EQ(FormatToString(f[0], v), want) << f[0] << " " << v;
    }
  }
  // The picture-less DISPLAY forms.
  EXPECT_EQ(FormatRealValue(0.5, 13, 5, 'g'), "      0.50000");
  // With 'g' the size of the value picks the form: 0.5 stays fixed, 1e-4 turns scientific, and
  // both keep five decimals.
  EXPECT_EQ(FormatRealValue(1e-4, 13, 5, 'g'), "  1.00000e-04");
  EXPECT_EQ(FormatRealValue(MissingValue, 13, 5, 'g'), "     NA      ");
  // -2.25 is an exact tie in binary, and it rounds to the even digit.
  EXPECT_EQ(FormatRealValue(-2.25, 0, 1, 'f'), "-2.2");
  // Negative decimals mean the default of six.
  EXPECT_EQ(FormatRealValue(1.0, 0, -1, 'f'), "1.000000");
  EXPECT_EQ(FormatIntegerValue(-42, 6), "   -42");
  // A width that is too small never cuts digits.
  EXPECT_EQ(FormatIntegerValue(123456, 3), "123456");
}

// A conversion that cannot use its argument is printed as written. Integers are not widened to
// reals, so %10.2lf given 3 stays literal, and a %*d whose width argument is a string does too.
TEST(OutputEngine, MismatchedOrMissingArgumentsPrintLiterally) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {FormatToString("%d and %s", "text", "ok"), "%d and ok"},  // the wrong argument is skipped
      {FormatToString("%ld %s"), "%ld %s"},
      {FormatToString("[%10.2lf]", 3), "[%10.2lf]"},
      {FormatToString("%n %Lf %q", 1, 2.0), "%n %Lf %q"},
      {FormatToString("%Y", 5), "%Y"},
      {FormatToString("%*d", "w", 3), "%*d"},
      {FormatToString("tail %"), "tail %"},
      {FormatToString("%Zf", 1.0), "%Zf"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(OutputEngine, FormatToBufferCutsToFit) {
  char buf[5];
  FormatToBuffer(buf, sizeof buf, "%s", "abcdefgh");
  EXPECT_STREQ(buf, "abcd");
  // The result "a  9" fills the five bytes exactly, with the terminator last.
  FormatToBuffer(buf, sizeof buf, "a%3t%d", 9);
  EXPECT_STREQ(buf, "a  9");
}

TEST_F(OutputTest, LinesGoToTheSinkWithoutTrailingBlanks) {
  OutputPrintf("abc   \n");
  OutputPrintf("x = %d", 1);
  // The unfinished line "x = 1" is still held, so the column is 5 and the %10t in the next call
  // counts from the start of that same line.
  EXPECT_EQ(OutputColumn(), 5);
  OutputPrintf("%10t|\n");
  OutputPutChar('z');
  OutputPutChar('\n');
  OutputPrintf("keep   ");
  // Flushing sends the unfinished line without a newline and with its trailing blanks, which a
  // newline would have removed.
  FlushOutputLine();
  OutputNewPage();
  const std::vector<std::string> want = {"abc\n", "x = 1     |\n", "z\n", "keep   ", "<page>"};
  EXPECT_EQ(capture_.lines, want);
}

TEST_F(OutputTest, LongTextReachesTheSinkWholeInPieces) {
  const std::string text(600, 'a');
  OutputPrintf("%s|%s\n", text, "end");
  std::string joined;
  // Where the text is split is left open; the pieces must fit the line limit and join up to the
  // 605 characters written.
  for (const auto& l : capture_.lines) {
    EXPECT_LE(l.size(), static_cast<size_t>(kOutputLineMax));
    joined += l;
  }
  EXPECT_EQ(joined, text + "|end\n");
  EXPECT_GE(capture_.lines.size(), 3u);
}

TEST_F(OutputTest, StringModeCollectsSeveralFormats) {
  std::string s;
  BeginStringOutput(&s);
  EnginePrintf("%s", "ab");
  // The column carries over between calls: "ab" ends at 2, so %6t adds four blanks. After the
  // newline it starts again from 0.
  EnginePrintf("%6t%d\n", 1);
  EnginePrintf("c%4t|");
  EndStringOutput();
  EXPECT_EQ(s, "ab    1\nc   |");
  EXPECT_TRUE(capture_.lines.empty());
  // FormatToString in the middle of a line leaves the line alone.
  OutputPrintf("abc");
  EXPECT_EQ(FormatToString("%d", 5), "5");
  OutputPrintf("%6t.\n");
  EXPECT_EQ(capture_.lines.back(), "abc   .\n");
}

TEST_F(OutputTest, RefusingSinkIsUserInterrupt) {
  capture_.answer = false;
  int32_t code = 0;
  // A silent message sink keeps the text of the expected error out of the test log.
  const MessageSink old = SetMessageSink([](const char*) {});
  try {
    // The refusal surfaces as an exception thrown out of OutputPrintf itself, with code 1506.
    OutputPrintf("line\n");
  } catch (const InterpreterUnwind& u) {
    code = u.code;
  }
  SetMessageSink(old);
  EXPECT_EQ(code, 1506);
}

TEST(UnitOutput, EachUnitKeepsItsOwnLine) {
  IOUnit* a = FindIOUnit("OUTTESTA", kFindCreate);
  IOUnit* b = FindIOUnit("OUTTESTB", kFindCreate);
  std::string to_a, to_b;
  SetIOUnitCallbacks(a, MemoryRawWriter, nullptr, &to_a);
  SetIOUnitCallbacks(b, MemoryRawWriter, nullptr, &to_b);
  const OutputSink old = CurrentOutputSink();
  SetOutputUnit(a);
  OutputPrintf("x = ");
  // Unit a still holds the open line "x = " here. Writing to b must neither flush that line nor
  // add to it, so the later "1\n" completes it.
  UnitPrintf(b, "%d\n", 5);
  UnitPrintf(b, "partial");
  OutputPrintf("1\n");
  // Naming the unit that is already current works as ordinary output, trailing blanks dropped.
  UnitPrintf(a, "%s   \n", "same unit");
  SetOutputSink(old);
  EXPECT_EQ(to_a, "x = 1\nsame unit\n");
  EXPECT_EQ(to_b, "5\npartial");
  // The callbacks point at the local strings, so they are cleared before the units are deleted.
  SetIOUnitCallbacks(a, nullptr, nullptr, nullptr);
  SetIOUnitCallbacks(b, nullptr, nullptr, nullptr);
  DeleteIOUnit(a);
  DeleteIOUnit(b);
}

// The width counts the whole picture, point included: ###.## is 3 + 1 + 2 = 6. A star before the
// point leaves the width open, reported as -1, and a refused picture leaves the text unchanged.
TEST(Pictures, PictureToFormat) {
  struct Case {
    const char* picture;
    bool ok;
    const char* format;
    int width, decimals;
  } cases[] = {
      {"*", true, "%lf", 0, 0},          {"####", true, "%4.0lf", 4, 0}, {"*.##", true, "%.2lf", -1, 2},
      {"###.##", true, "%6.2lf", 6, 2},  {".##", true, "%3.2lf", 3, 2},  {"*##", false, "*##", 0, 0},
      {"#x#", false, "#x#", 0, 0},       {"#.#.#", false, "#.#.#", 0, 0},
  };
  for (const auto& c : cases) {
    std::string text = c.picture;
    int w = 0, d = 0;
    EXPECT_EQ(PictureToFormat(text, &w, &d), c.ok) << c.picture;
    EXPECT_EQ(text, c.format) << c.picture;
    if (c.ok) {
      EXPECT_EQ(w, c.width) << c.picture;
      EXPECT_EQ(d, c.decimals) << c.picture;
    }
  }
  // The widest field a line holds, and one character more: refused whole,
  // not read as a picture without its decimals.
  std::string widest = std::string(252, '#') + ".##";
  int w = 0, d = 0;
  EXPECT_TRUE(PictureToFormat(widest, &w, &d));
  EXPECT_EQ(widest, "%255.2lf");
  const std::string wider = std::string(253, '#') + ".##";
  std::string text = wider;
  EXPECT_FALSE(PictureToFormat(text, &w, &d));
  EXPECT_EQ(text, wider);
  // The decimals and the point come out of the width: 10 - 3 - 1 leaves six places in front.
  EXPECT_EQ(FormatToPicture("%10.3lf"), "######.###");
  EXPECT_EQ(FormatToPicture("%5lf"), "#####");
  EXPECT_EQ(FormatToPicture("%.2lf"), "*.##");
  EXPECT_EQ(FormatToPicture("%lf"), "*");
  EXPECT_EQ(FormatWidthArgument("%12.3lf"), 12);
  EXPECT_EQ(FormatWidthArgument("%.3lf"), -1);
  EXPECT_EQ(MergeRealFormat("%10.3lf", "%12.5lg"), "%12.5lf");
  // The merged format keeps the conversion letter of the first one. The width is not simply the
  // larger of the two, as 15 and 14 give 14 here.
  EXPECT_EQ(MergeRealFormat("%15.7lg", "%14.7lf"), "%14.7lg");
  EXPECT_EQ(MergeRealFormat("%10.3lf", "%.5lf"), "%14.5lf");
  EXPECT_EQ(MergeRealFormat("%lf", "%.5lf"), "%lf");
}

}  // namespace
