/*
 * Checks how data fields are cut out of a file, classed, and turned into numbers, dates, entries
 * and array values. One shared token buffer carries a field from the scanner or SetFieldToken to
 * the classifying and parsing calls, so each of these works on the token set last. The reader's
 * settings, such as its unit, missing-value code and calendar, are shared as well, and tests
 * without the input fixture clear them by hand. The later tests follow the position in the file:
 * which line is current, how many bytes are used, and what remains after a read.
 */
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "core/workspace/arrays.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/workspace/symbols.h"
#include "core/base/typecodes.h"
#include "tests/core/input_fixture.h"

namespace {

// The text goes through the shared token, so a call replaces whatever token was there before.
int Classify(const std::string& text) {
  SetFieldToken(text.data(), text.size());
  return ClassifyFieldToken();
}

TEST(FieldTokens, ClassificationTable) {
  // Some neighbouring cases mark the limits. A whole number outside the 32-bit range becomes REAL,
  // a number too large for a double is a LITERAL, and one too small is still REAL. A dot with up
  // to two characters is NA, with three letters it is not. Mixed date separators make a LITERAL.
  // Unquoted blanks are EMPTY, quoted ones are BLANKS.
  struct Case {
    const char* text;
    int cls;
  } cases[] = {
      {"12", 1},           {"-7", 1},          {"+3", 1},            {"12.5", 2},         {"1.5D3", 2},
      {"2.5e-3", 2},       {".5", 2},          {"1990:4", 5},        {"1990Q4", 5},       {"1990q4", 5},
      {"1990M12", 5},      {"1990-4", 5},      {"1990/4", 5},        {"1990P2", 5},       {"1990:4:15", 6},
      {"1990/4/15", 6},    {"1990:4-15", 7},   {"1990X4", 7},        {"'1990:4'", 5},     {"'1990:4", 5},
      {"\"1990:4\"", 5},   {"^1990", 1},       {"'1990'", 1},        {"'1990:4:15'", 6},  {"NA", 3},
      {"na", 3},           {"Na", 3},          {"N/A", 3},           {".", 3},            {".X", 3},
      {".XY", 3},          {".XYZ", 7},        {"'NA'", 3},          {"'.'", 3},          {"'.A'", 3},
      {"nA", 7},           {"", 9},            {"   ", 9},            {"' '", 8},
      {"ABC", 7},          {"12abc", 7},       {"'text'", 7},        {"nan", 7},          {"inf", 7},
      {"0x1A", 7},         {"1e999", 7},       {"99999999999", 2},   {"1990:99999999999", 7},
      // Plain numbers are classed without the patterns; these sit at the
      // edges of that path.
      {"-0", 1},           {"2147483647", 1},  {"-2147483648", 1},   {"2147483648", 2},   {"-2147483649", 2},
      {"5.", 2},           {"-.5e-3", 2},      {"1E+05", 2},         {"1e-400", 2},       {"1e", 7},
      {"1e+", 7},          {"+-5", 7},         {"-inf", 7},          {"+nan", 7},         {".e5", 3},
      {"0000000000000000000001", 1},           {"1.5d3", 2},         {"-", 7},            {"+", 7},
      {"e5", 7},           {"E", 7},           {"Nope", 7},          {"N/A/B", 7},        {"x1990:4", 7},
      // A quoted token classes as the text inside its quotes.
      {"\"1.5\"", 2},      {"'3.25'", 2},      {"\" 12 \"", 1},      {"\"1999-11-30\"", 6}, {"^1999:11", 5},
      {"\"N/A\"", 3},      {"\"12abc\"", 7},   {"\"\"", 8},          {"\"  \"", 8},       {"\"'1990'\"", 4},
  };
  // The brackets make blank and empty texts visible in a failure message.
  for (const Case& c : cases) EXPECT_EQ(Classify(c.text), c.cls) << "[" << c.text << "]";
  EXPECT_STREQ(GetTokenClassName(1), "INTEGER");
  EXPECT_STREQ(GetTokenClassName(2), "REAL");
  EXPECT_STREQ(GetTokenClassName(3), "NA");
  // Three classes share one name, so the name alone does not tell the kinds of date apart.
  for (int d : {4, 5, 6}) EXPECT_STREQ(GetTokenClassName(d), "DATE");
  EXPECT_STREQ(GetTokenClassName(7), "LITERAL");
  EXPECT_STREQ(GetTokenClassName(8), "BLANKS");
  EXPECT_STREQ(GetTokenClassName(9), "EMPTY");
  EXPECT_STREQ(GetTokenClassName(0), "UNKNOWN");
  EXPECT_STREQ(GetTokenClassName(10), "UNKNOWN");
}

TEST(FieldTokens, NumbersAndDates) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"12", 12}, {"1.5D3", 1500}, {"-2.5e1", -25}, {"7abc", 7}, {"\" 1.5\"", 1.5}, {"'-2D1'", -20}};
  // Parsing is more lenient than classing: 7abc gives 7 from its leading digits, although a text
  // like 12abc classes as a LITERAL. A D exponent counts as an E, so 1.5D3 is 1500.
  for (const Case& c : cases) {
    SetFieldToken(c.text, std::strlen(c.text));
    EXPECT_EQ(ParseFieldNumber(), c.value) << c.text;
  }
  // A value kept from the classification is used only for the very token it
  // was read from.
  SetFieldToken("7", 1);
  ASSERT_EQ(ClassifyFieldToken(), kTokenInteger);
  SetFieldToken("7.25", 4);
  EXPECT_EQ(ParseFieldNumber(), 7.25);
  SetFieldToken("-0", 2);
  ClassifyFieldToken();
  // Zero and minus zero compare equal, so only the sign bit shows that the sign survived being
  // classed as an integer.
  EXPECT_TRUE(std::signbit(ParseFieldNumber()));
  // Values are the correctly rounded ones, classified first or not.
  std::mt19937_64 gen(59);
  for (int i = 0; i < 2000; ++i) {
    char text[40];
    // The shift leaves 53 random bits, as many as a double holds exactly, and the scaling spreads
    // them over exponents from -150 to 49. The seed is fixed, so a failing text comes up again.
    const double x = std::ldexp(static_cast<double>(gen() >> 11), static_cast<int>(gen() % 200) - 150);
    const int n = std::snprintf(text, sizeof text, "%.*g", static_cast<int>(gen() % 17) + 1, i % 2 ? -x : x);
    SetFieldToken(text, static_cast<size_t>(n));
    // Every third value is parsed without being classed first, which covers both ways to the
    // number.
    if (i % 3) ClassifyFieldToken();
    const double v = ParseFieldNumber();
    EXPECT_EQ(v, std::strtod(text, nullptr)) << text;
  }
  for (const char* bad : {"NA", "abc", "1e999", "", "nan"}) {
    SetFieldToken(bad, std::strlen(bad));
    EXPECT_TRUE(IsMissing(ParseFieldNumber())) << bad;
  }
  const double code = -999;
  // The reader keeps a pointer to this local, so it must be set back to null before the function
  // ends.
  DataReader().na_code = &code;
  SetFieldToken("-999", 4);
  EXPECT_TRUE(IsMissing(ParseFieldNumber()));
  SetFieldToken("-998", 4);
  EXPECT_EQ(ParseFieldNumber(), -998);
  DataReader().na_code = nullptr;

  DateRecord d;
  char sep = 0;
  SetFieldToken("'1990:4:15'", 11);
  ASSERT_TRUE(ParseFieldDate(&d, &sep));
  EXPECT_EQ(d.year, 1990);
  EXPECT_EQ(d.period, 4);
  EXPECT_EQ(d.day, 15);
  EXPECT_EQ(sep, ':');
  SetFieldToken("1990Q3", 6);
  ASSERT_TRUE(ParseFieldDate(&d, &sep));
  // The letter between the parts is returned as the separator, just as a colon is.
  EXPECT_EQ(d.period, 3);
  EXPECT_EQ(sep, 'Q');
  // A year quoted twice is the one-part date left: period 1. Quoted once it
  // is a number, as it is unquoted.
  SetFieldToken("\"'2001'\"", 8);
  ASSERT_TRUE(ParseFieldDate(&d));
  EXPECT_EQ(d.year, 2001);
  EXPECT_EQ(d.period, 1);
  for (const char* year : {"2001", "'2001'"}) {
    SetFieldToken(year, std::strlen(year));
    EXPECT_FALSE(ParseFieldDate(&d)) << year;
  }

  // Entries of the reader's calendar: quarterly from 1990:1.
  CalendarScheme quarterly;
  quarterly.kind = kFreqPerYear;
  quarterly.param = 4;
  quarterly.base = 0;
  quarterly.start_year = 1990;
  quarterly.start_period = 1;
  // Without a calendar a date cannot be placed, whatever the token holds.
  EXPECT_EQ(ParseFieldEntry(), kEntryNone);
  DataReader().calendar = &quarterly;
  SetFieldToken("1991:2", 6);
  // One year of four quarters plus quarter 2 makes entry 6.
  EXPECT_EQ(ParseFieldEntry(), 6);
  SetFieldToken("1991:05:15", 10);
  // A full date is placed by the period it falls in: May 1991 lies in the second quarter, so this
  // is entry 6 again.
  EXPECT_EQ(ParseFieldEntry(), 6);
  SetFieldToken("abc", 3);
  EXPECT_EQ(ParseFieldEntry(), kEntryNone);
  // The calendar is a local too, and the reader must not keep pointing at it.
  DataReader().calendar = nullptr;
}

TEST(FieldTokens, TrimQuoteCopyAndLimit) {
  SetFieldToken("'  label '' ", 12);
  // Blanks and quotes go from both ends, even the doubled quote at the end, so quoting again gives
  // exactly one pair.
  EXPECT_STREQ(TrimFieldToken(), "label");
  QuoteFieldToken();
  EXPECT_STREQ(FieldToken, "'label'");
  char out[4];
  CopyFieldToken(out, 3);
  // The limit of 3 leaves out the terminator, which is why the buffer has 4 characters.
  EXPECT_STREQ(out, "lab");
  // Over-long texts are reported and cut, never written past the token.
  const std::string long_text(300, 'w');
  // False reports the cut; the token still holds the first kFieldTokenMax characters.
  EXPECT_FALSE(SetFieldToken(long_text.data(), long_text.size()));
  EXPECT_EQ(std::strlen(FieldToken), kFieldTokenMax);
  QuoteFieldToken();
  EXPECT_EQ(std::strlen(FieldToken), kFieldTokenMax);
  // On a full token the closing quote takes the last place, so that the text stays quoted without
  // growing.
  EXPECT_EQ(FieldToken[kFieldTokenMax - 1], '\'');
  // An opening quote with only blanks behind it, and no closing one, fills the token to its limit
  // and still counts as BLANKS.
  EXPECT_EQ(Classify(std::string(kFieldTokenMax, ' ').replace(0, 1, "'")), 8);
}

TEST(StringValues, StorageIsKeptOrReplaced) {
  MemPushTemp();  // the temporary copies go with this level
  StringRecord r;
  InitStringRecord(&r);
  EXPECT_EQ(std::string(CopyStringToTemp(&r)), "");
  SetStringValue(&r, "a longer text");
  const char* first = r.text;
  // The capacity counts the 13 characters of the text and not the terminator.
  EXPECT_EQ(r.capacity, 13);
  SetStringValue(&r, "short");
  // A shorter text goes into the storage already there: the pointer and the capacity stay the
  // same.
  EXPECT_EQ(r.text, first);
  EXPECT_EQ(r.capacity, 13);
  EXPECT_EQ(std::string(CopyStringToTemp(&r)), "short");
  SetStringValue(&r, nullptr);
  EXPECT_STREQ(r.text, "");
  const std::string big(100000, 's');
  SetStringValue(&r, big.c_str());
  EXPECT_EQ(r.capacity, 100000);
  EXPECT_EQ(std::string(CopyStringToTemp(&r)), big);
  // A length beyond the 32-bit capacity is refused before anything is read.
  const ErrorMode old = SetErrorMode(kErrorQuiet);
  // The length given is far more than the one character behind the pointer, so the check has to
  // come before any copying.
  EXPECT_EQ(ErrorOf([&] { SetStringValue(&r, "x", static_cast<size_t>(INT32_MAX) + 5); }), 1504);
  SetErrorMode(old);
  // The refused call leaves the earlier text in place.
  EXPECT_EQ(std::string(CopyStringToTemp(&r)), big);
  FreeStringRecord(&r);
  EXPECT_EQ(r.text, nullptr);
  EXPECT_EQ(r.capacity, 0);
  MemPopTemp();
}

class FieldScan : public InputTest {
 protected:
  // The unit has to be set in the reader before its stream is bound. The pushed input stays in
  // place afterwards, so a test that scans again calls ResetAll first.
  std::vector<std::string> ScanAll(const std::string& text) {
    IOUnit* u = PushText(text);
    DataReader().unit = u;
    BindReadUnitStream();
    std::vector<std::string> out;
    while (NextInputField()) out.emplace_back(FieldToken);
    return out;
  }
};

TEST_F(FieldScan, FieldsAcrossLines) {
  using V = std::vector<std::string>;
  // A comma with blanks around it is one separator and yields no empty field.
  EXPECT_EQ(ScanAll("1 , 2\n1 2\n"), (V{"1", "2", "1", "2"}));
  ResetAll();
  // Two commas in a row hold an empty field, and so does a comma at the start of a line. The comma
  // that ends a line adds none, and empty lines give nothing.
  EXPECT_EQ(ScanAll("1,,3\n\n\n,4,\n5\t6"), (V{"1", "", "3", "", "4", "5", "6"}));
  ResetAll();
  // Blanks and commas inside quotes do not end a field, and text joined to the closing quote still
  // belongs to it. The quotes stay in the token.
  EXPECT_EQ(ScanAll("'a b, c'x \"q\" ^caret^\n"), (V{"'a b, c'x", "\"q\"", "^caret^"}));
}

TEST_F(FieldScan, OverlongFieldIsCutAndReported) {
  const std::string text = std::string(300, 'L') + " next\n";
  const auto fields = ScanAll(text);
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0], std::string(kFieldTokenMax, 'L'));
  // What was cut off the long field is dropped rather than handed out as a field of its own.
  EXPECT_EQ(fields[1], "next");
  // The report does not end the scan, as the field after the long one was still read.
  EXPECT_EQ(LastErrorNumber(), 1836);
}

TEST_F(InputTest, ReadArrayFromInputShapes) {
  WriteFile("fix.prg",
            "FIX RECT A(2,3)\n"
            "1 2 3\n"
            "4 NA 6\n"
            "FIX SYM S(3)\n"
            "1\n2 3\n4 5 6\n"
            "FIX INTEGER VECTOR V(3)\n"
            "7 8\n9 10\n"
            "NEXT\n"
            "FIX VECTOR W(4)\n"
            "1 2\n");
  PushFile("PROG", Path("fix.prg"), kInputInteractive | kInputEcho);
  // As the FIX handler: read the instruction's line, its newline left pending.
  auto next_instruction = [] {
    InputUnreadChar('\n');
    EXPECT_EQ(SkipToNextStatement(), 'F');
    // Stops at the newline, which stays pending, so that the values are read from the line after
    // the instruction.
    while (InputGetChar() != '\n') {
    }
  };
  next_instruction();
  double rect[6];
  ASSERT_TRUE(ReadArrayFromInput(0x22, 2, 3, rect));
  // The values are typed by rows but stored by columns: the 4 that starts the second row lands at
  // index 1, and its NA at index 3.
  EXPECT_EQ(rect[0], 1);
  EXPECT_EQ(rect[1], 4);
  EXPECT_EQ(rect[2], 2);
  EXPECT_TRUE(IsMissing(rect[3]));
  EXPECT_EQ(rect[4], 3);
  EXPECT_EQ(rect[5], 6);
  EXPECT_EQ(ReadingDeviceFlag, 0);
  // The source opened for the values must be gone again, leaving just the program.
  EXPECT_EQ(GetInputDepth(), 1);

  next_instruction();
  double sym[6];
  ASSERT_TRUE(ReadArrayFromInput(0x32, 3, 3, sym));
  // Three rows of a symmetric array hold 1 + 2 + 3 = 6 values, stored in the order in which they
  // are typed.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(sym[i], i + 1);

  next_instruction();
  int32_t vec[3];
  ASSERT_TRUE(ReadArrayFromInput(0x11, 3, 1, vec));
  EXPECT_EQ(vec[0], 7);
  // Three values were asked for, so the 10 after the 9 is not used.
  EXPECT_EQ(vec[2], 9);
  // The rest of the last values line is dropped; the pending newline of the
  // instruction's line comes back, and reading goes on after the values.
  EXPECT_EQ(SkipToNextStatement(), 'N');
  EXPECT_EQ(ResolvedIOUnit(CurrentInputUnit())->line, 11);
  // Leaves the NEXT line, so that the loop below runs through the last instruction to its newline.
  InputSkipLine(false);

  while (InputGetChar() != '\n') {
  }
  double w[4];
  // Four values are wanted and the file ends after two. The result is false, and the input source
  // is still taken off.
  EXPECT_FALSE(ReadArrayFromInput(0x12, 4, 1, w));  // short input
  EXPECT_EQ(GetInputDepth(), 1);
}

TEST_F(InputTest, ReadArrayOfArraysElementByElement) {
  WriteFile("aa.prg", "1 2\n3 4 5\n6 7 8\n9\n");
  PushFile("PROG", Path("aa.prg"));
  ArrayDescriptor outer;
  InitArrayDescriptor(&outer, 0x22, kShapeVector, kPoolPermanent);
  DimensionArray(&outer, 2, 1, nullptr);
  // Each element needs its own size before reading, because the size decides how many values it
  // takes.
  for (int k = 1; k <= 2; ++k) DimensionArray(static_cast<ArrayDescriptor*>(GetVectorElement(&outer, k)), 2, 2, nullptr);
  ASSERT_TRUE(ReadArrayFromInput(&outer, 0x122));
  // Stored by columns. The first element ends with the 4 in the middle of a line, and the second
  // goes on with the 5 on that same line, so the rest of a line is not dropped between elements.
  const double want[2][4] = {{1, 3, 2, 4}, {5, 7, 6, 8}};
  for (int k = 1; k <= 2; ++k) {
    const auto* e = static_cast<ArrayDescriptor*>(GetVectorElement(&outer, k));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<double*>(e->data)[i], want[k - 1][i]) << k << "," << i;
  }
  EXPECT_EQ(GetInputDepth(), 1);
  FreeArrayStorage(&outer);
}

TEST_F(InputTest, StringVariablesAreStringRecords) {
  // The string type's operations have to be installed before a string variable is made, as size,
  // creation and freeing go through them.
  InstallStringObjectOps();
  EXPECT_EQ(VarStorageSize(kTypeString), static_cast<int32_t>(sizeof(StringRecord)));
  auto* s = static_cast<StringRecord*>(NewVariableObject(kTypeString, kPoolPermanent));
  EXPECT_EQ(s->capacity, 0);
  SetStringValue(s, "text");
  EXPECT_STREQ(s->text, "text");
  GetVarObjectOps(kTypeString)->free(s);
  // Freeing through the operations gives up the text but leaves the record itself readable.
  EXPECT_EQ(s->text, nullptr);
}

TEST_F(InputTest, IntegerArrayRefusesNonIntegers) {
  WriteFile("i.prg", "1 2.5\n");
  PushFile("PROG", Path("i.prg"));
  int32_t v[2];
  // The 2.5 is refused with an error and not rounded to fit.
  EXPECT_EQ(ErrorOf([&] { ReadArrayFromInput(0x11, 2, 1, v); }), 1840);
}

}  // namespace

namespace {
class TableScan : public FieldScan {};
}  // namespace

TEST_F(TableScan, TabsEndFieldsOnlyInTables) {
  using V = std::vector<std::string>;
  // Two tabs hold an empty cell; a blank beside a tab is no field of its own.
  DataReader().tab_separates = true;
  EXPECT_EQ(ScanAll("a\t\tc\r\n1 \t 2\n\"x\ty\"\t3\n"), (V{"a", "", "c", "1", "2", "\"x\ty\"", "3"}));
  // The reset also sets tab_separates back to its default, so in the next scan the two tabs act
  // like blanks and leave no empty field.
  ResetAll();
  EXPECT_EQ(ScanAll("a\t\tc\r\n1 \t 2\n"), (V{"a", "c", "1", "2"}));
}

TEST_F(TableScan, LineOperations) {
  IOUnit* u = PushText("  \n\n x, y ,z\nrest of line, \"kept\"\nlast");
  DataReader().unit = u;
  BindReadUnitStream();
  SeekFirstDataLine();
  // The two blank lines are passed over first, and counting then consumes the fields of the line
  // it counts.
  EXPECT_EQ(CountLineFields(), 3);
  EXPECT_EQ(CountLineFields(), 0);  // the line is used up
  SkipToNextLine();
  ASSERT_TRUE(ReadLineField());
  EXPECT_STREQ(FieldToken, "rest of line, \"kept\"");
  // ReadLineField has already moved on to the next line, so no skip is needed before this read.
  ASSERT_TRUE(ReadField(false));
  EXPECT_STREQ(FieldToken, "last");
  EXPECT_FALSE(ReadField(false));
  // The end of the file is seen by the skip after the last line's.
  SkipToNextLine();
  EXPECT_FALSE(ReadField(false));
  SkipToNextLine();
  EXPECT_TRUE(DataReader().end_of_file);
  EXPECT_FALSE(ReadLineField());
}

// The scanner reads plain files straight from the stream and counts lines
// and bytes itself: a position taken anywhere must be the one the command
// reader would give, returns counted, so that going back to it reads the
// same again.
TEST_F(TableScan, PositionsMatchTheFile) {
  const std::string text = "a, b\r\n\r\n  12 ,x\r\n\"q,r\" 3\nlast";
  IOUnit* u = PushText(text);
  DataReader().unit = u;
  DataReader().tab_separates = true;
  BindReadUnitStream();
  EXPECT_EQ(CountLineFields(), 2);
  SkipToNextLine();
  int64_t offset;
  int32_t line;
  GetInputPosition(&offset, &line);
  EXPECT_EQ(line, 2);
  // The five characters a, b and their separators come with a return and a newline: "a, b" is 4
  // bytes, and the line end brings it to 6.
  EXPECT_EQ(offset, 6);
  EXPECT_EQ(SkipEmptyLines(2), 1);
  GetInputPosition(&offset, &line);
  EXPECT_EQ(line, 3);
  // The empty line is itself a return and a newline, which takes the offset from 6 to 8.
  EXPECT_EQ(offset, 8);
  ASSERT_TRUE(ReadField(false));
  EXPECT_STREQ(FieldToken, "12");
  EXPECT_EQ(ClassifyFieldToken(), kTokenInteger);
  EXPECT_EQ(ParseFieldNumber(), 12);
  ASSERT_TRUE(ReadField(false));
  EXPECT_STREQ(FieldToken, "x");
  EXPECT_TRUE(DataReader().end_of_line);
  // Back to the start of the line: the same fields again.
  SeekInputPosition(offset, line);
  ASSERT_TRUE(ReadField(false));
  EXPECT_STREQ(FieldToken, "12");
  // Only the first field has been read again, so this also has to pass over the unread x.
  SkipToNextLine();
  GetInputPosition(&offset, &line);
  EXPECT_EQ(line, 4);
  EXPECT_EQ(offset, static_cast<int64_t>(text.find('"')));
  // The command reader takes over mid-line and counts on from the scanner.
  ASSERT_TRUE(ReadField(false));
  EXPECT_STREQ(FieldToken, "\"q,r\"");
  ASSERT_TRUE(ReadLineField());
  EXPECT_STREQ(FieldToken, "3");
  GetInputPosition(&offset, &line);
  EXPECT_EQ(line, 5);
  EXPECT_EQ(offset, static_cast<int64_t>(text.rfind('\n') + 1));
  ASSERT_TRUE(ReadField(false));
  EXPECT_STREQ(FieldToken, "last");
  EXPECT_FALSE(ReadField(false));
}

TEST_F(TableScan, TextTestCountsControlCharacters) {
  const struct {
    // The texts with zero bytes are built with an explicit length, since a plain literal would end
    // at its first zero.
    std::string bytes;
    bool text;
  } cases[] = {
      {"A,B\r\n1,2\t3\n", true},
      {std::string("MOL4\0\0\0\1\2\3", 10), false},
      {std::string("a\0b\0c\0d\0e\0", 10), true},  // five control characters pass
      {std::string("a\0b\0c\0d\0e\0f\0", 12), false},
      {"", true},
  };
  for (const auto& c : cases) {
    ResetAll();
    PushText(c.bytes);
    // The limit lies between five and six: the second case has six control characters in its ten
    // bytes and fails. An empty file counts as text.
    EXPECT_EQ(LooksLikeTextFile(), c.text) << c.bytes.size();
  }
}
