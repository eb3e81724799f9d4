/*
 * Exercises the name helpers and the small string routines on literal inputs. Padded names fill 16
 * characters with blanks, so comparison ignores trailing blanks and whatever follows the sixteenth
 * character. Table-driven tests stream the inputs into the failure text, which identifies the row
 * that broke.
 */
#include "core/base/names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Names, PaddedComparisonIgnoresCaseAndTrailingBlanks) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"abc", "ABC             ", true}, {"ABC", "ABCD", false},  {"", "                ", true},
      {"X", "X  Y", false},                {"ABCDEFGHIJKLMNOPQ", "abcdefghijklmnopZ", true},  // 16 significant
      {"S               ", "s", true},     {"s", "S              T", false},  {"ab c", "AB", false},
      {"ABCDEFGHIJKLMNOP", "abcdefghijklmnop", true},
  };
  for (const auto& c : cases) EXPECT_EQ(NameEqual(c.a, c.b), c.equal) << c.a << "|" << c.b;
}

TEST(Names, PadUnpadAndSuffix) {
  char field[17] = {};
  NamePadUpper(field, "gdp");
  EXPECT_EQ(std::string(field, 16), "GDP             ");
  NameAppendSuffix(field, "_sa", true);
  EXPECT_EQ(std::string(field, 16), "GDP_SA          ");
  NamePad(field, "ABCDEFGHIJKLMN");
  // The name already takes 14 of the 16 characters, so the suffix is cut to XY.
  NameAppendSuffix(field, "XYZ", false);
  EXPECT_EQ(std::string(field, 16), "ABCDEFGHIJKLMNXY");
  char plain[17];
  NameUnpad(plain, "AB  ");
  EXPECT_STREQ(plain, "AB");
  NameWithNumber(plain, "R", 12);
  EXPECT_STREQ(plain, "R12");
  // The digits take precedence over the name: 7 leaves room for 15 of its characters and 12 for
  // 14, so the result stays at 16.
  NameWithNumber(plain, "ABCDEFGHIJKLMNOP", 7);
  EXPECT_STREQ(plain, "ABCDEFGHIJKLMNO7");
  NameWithNumber(plain, "ABCDEFGHIJKLMNOP", 12);
  EXPECT_STREQ(plain, "ABCDEFGHIJKLMN12");
  NumberToName(field, -42);
  EXPECT_EQ(std::string(field, 16), "-42             ");
}

TEST(Names, SyntaxChecks) {
  struct Case {
    const char* in;
    bool workspace, series;
    const char* upper;
  } cases[] = {
      {"%x1", true, true, "%X1"},   {"x$_9    ", true, true, "X$_9    "}, {"x y", false, false, nullptr},
      {"1x", false, false, nullptr}, {"x%", false, true, "X%"},            {"", false, false, nullptr},
      {"a%b", false, true, "A%B"},
  };
  for (const auto& c : cases) {
    // Each check gets its own copy, because IsValidSeriesName upper-cases its argument in place
    // and the table holds literals.
    char a[32], b[32];
    std::strcpy(a, c.in);
    std::strcpy(b, c.in);
    EXPECT_EQ(CheckNameSyntax(a), c.workspace) << c.in;
    EXPECT_EQ(IsValidSeriesName(b), c.series) << c.in;
    if (c.series) {
      EXPECT_STREQ(b, c.upper);
    }
  }
}

TEST(Names, WildcardMatching) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"GDPQ", "GDP*", true}, {"GDPQ", "G?PQ", true}, {"GDPQ", "GDP", false}, {"gdp", "GDP", true},
      {"GDP", "GDP?", true}, {"GDP", "*", true},     {"GDPQ  ", "gdpq ", true},
  };
  // GDP matches GDP?, so a question mark may also stand where the name has already ended.
  for (const auto& c : cases) EXPECT_EQ(NameMatchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

TEST(Names, WrapText) {
  char out[64];
  EXPECT_EQ(WrapText("Total\\\\Sales", out, 3), 2);
  EXPECT_STREQ(out, "Total\nSales");
  // The length argument is no hard maximum: the last line, "ccccccccc x", has 11 characters
  // although 10 is passed.
  EXPECT_EQ(WrapText("aaaaaaaaa bbbbbbbbb ccccccccc x", out, 10), 3);
  EXPECT_STREQ(out, "aaaaaaaaa\nbbbbbbbbb\nccccccccc x");
  EXPECT_EQ(WrapText("short", out, 10), 1);
  EXPECT_EQ(WrapText("nobreakanywhereinthistext", out, 10), 1);
  EXPECT_STREQ(out, "nobreakanywhereinthistext");
}

TEST(Strings, SmallOperations) {
  char buf[300];
  std::strcpy(buf, "A  ");
  // The two trailing blanks shrink to one before the word; without a trailing blank, as in the
  // next case, the word is joined on directly.
  StrAppendWord(buf, "B");
  EXPECT_STREQ(buf, "A B");
  std::strcpy(buf, "A");
  StrAppendWord(buf, "B");
  EXPECT_STREQ(buf, "AB");
  std::string long_word(300, 'w');
  // The buffer holds AB, so 2 + 300 characters are cut to 255 plus the terminator.
  StrAppendWord(buf, long_word.c_str());
  EXPECT_EQ(std::strlen(buf), 255u);

  StrCopy(buf, nullptr);
  EXPECT_STREQ(buf, "");
  StrCopyTrim(buf, " \t ab c \t", 0);
  EXPECT_STREQ(buf, "ab c");
  // The limit applies before the trim: the first five characters are " ab  ", and the leading
  // blank stays.
  StrCopyTrimRight(buf, " ab   cd", 5);
  EXPECT_STREQ(buf, " ab");
  StrCopyN(buf, "abcdef", 3);
  EXPECT_STREQ(buf, "abc");
  StrRemoveQuotes(buf, "\"a\"b\"");
  EXPECT_STREQ(buf, "ab");
  StrSubstituteStar("*_X*", "ab", buf);
  EXPECT_STREQ(buf, "ab_Xab");
  StrRepeat(buf, "-=", 3);
  EXPECT_STREQ(buf, "-=-=-=");
  EXPECT_STREQ(StrFind("Hello World", "WORLD", true), "World");
  EXPECT_EQ(StrFind("Hello World", "WORLD", false), nullptr);
  EXPECT_LT(StrCompare("ABC", "abc"), 0);
  EXPECT_EQ(StrCompareNoCase("ABC", "abc"), 0);
  EXPECT_TRUE(IsBlankString(nullptr));
  EXPECT_TRUE(IsBlankString("   "));
  EXPECT_FALSE(IsBlankString(" x "));
  EXPECT_EQ(StrLength(nullptr), 0u);
  // The result is the difference of the first unequal characters, here -1, and not merely a sign.
  EXPECT_EQ(NameCompare("ABC", "ABD"), 'C' - 'D');
  EXPECT_EQ(NameCompare("ABC", "ABC"), 0);
}

}  // namespace
