#include "dataio/formats/fixedformat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/base/missing.h"
#include "core/report/cellwriters.h"

#include "tests/error_of.h"

namespace {

std::string g_trace;

bool Record(char code, int32_t width, int32_t decimals, const char* literal) {
  g_trace += code;
  if (code == 'H') g_trace += std::string("[") + literal + "]";
  else if (code != '/' && code != ':') g_trace += std::to_string(width) + (code == 'F' ? "." + std::to_string(decimals) : "");
  g_trace += ' ';
  return true;
}

// The items met for n data descriptors, then the end of the record.
std::string Walk(const std::string& format, int n) {
  CompileFormat(format, Record);
  g_trace.clear();
  for (int i = 0; i < n; ++i) NextDataDescriptor();
  g_trace += "| ";
  FinishRecord();
  return g_trace;
}

TEST(FixedFormat, CompileErrors) {
  const struct {
    const char* format;
    int32_t error;
  } cases[] = {
      {"F10.2", 1826},      {"(10X)", 1822},     {"(3Hab)", 1824},     {"(0Habc)", 1824},
      {"(F3.4)", 1825},     {"('x,F5.1)", 102},  {"(F256.1)", 1825},   {"(I3,(/))", 1822},
      {"(F5.1))", 1826},    {"((F5.1)", 1826},   {"(F5.1)(I2)", 1826}, {"(Q5)", 1825},
      {"(F5)", 1825},       {"(I)", 1825},       {"(BX,I2)", 1825},    {"(32768I2)", 1825},
      {"(32767(32767(32767X)),I1)", 1825}, {"(101(100(100X)),I1)", 1825}, {"(100(100X),I1)", 0},
      {"(3Habc,I2)", 0},       {"(BZ, 2I3 ,F5.2)", 0}, {"(i3,f5.1)", 0}, {"(F255.255)", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ErrorOf([&] { CompileFormat(c.format, Record); }), c.error) << c.format;
}

TEST(FixedFormat, RepeatsGroupsAndReversion) {
  // Reversion goes to the rightmost group, after a new record.
  EXPECT_EQ(Walk("(3F6.2)", 4), "F6.2 F6.2 F6.2 / F6.2 | / ");
  EXPECT_EQ(Walk("(I1,2(I2,X),I3)", 6), "I1 I2 X1 I2 X1 I3 / I2 X1 I2 | X1 / ");
  // A colon stops the items after the last value; without it they are done.
  EXPECT_EQ(Walk("(F8.2,' kg')", 1), "F8.2 | H[ kg] / ");
  EXPECT_EQ(Walk("(F8.2,:,' kg')", 1), "F8.2 | / ");
  EXPECT_EQ(Walk("(3Habc,A2)", 1), "H[abc] A2 | / ");
  EXPECT_EQ(Walk("(2(I1,/),BZ,I2)", 3), "I1 / I1 / B1 I2 | / ");
}

// What one value comes out as through a one-descriptor format (a record).
std::string Written(const std::string& format, double value) {
  StringOutputTarget out;
  BeginFixedFormatWrite(format, &out);
  if (IsValidValue(value))
    WriteFixedNumber(value, "REAL");
  else
    WriteFixedMissing();
  FinishFixedRecord();
  EndFixedFormatWrite();
  return out.text();
}

TEST(FixedFormat, WritesValuesInTheirFields) {
  const struct {
    const char* format;
    double value;
    const char* text;
  } cases[] = {
      {"(F8.3)", 2.5, "   2.500\n"},
      {"(F6.1)", -0.04, "  -0.0\n"},
      {"(I5)", -7.9, "   -7\n"},       // truncated towards zero
      {"(I5)", -0.5, "    0\n"},       // not "-0"
      {"(I3)", 1e20, "100000000000000000000\n"},  // too wide: written whole
      {"(E10.3)", 1234.5, " 1.234e+03\n"},
      {"(D10.2)", -0.001, " -1.00e-03\n"},
      {"(G10.4)", 1.0 / 3, "    0.3333\n"},
      {"(F7.2)", MissingValue, "  NA   \n"},  // centred
      {"(I2)", MissingValue, "NA\n"},
      {"(I1)", MissingValue, "NA\n"},       // never cut
      {"(2X,F4.1,' kg')", 1.25, "   1.2 kg\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Written(c.format, c.value), c.text) << c.format << " " << c.value;
}

// G fields against C's "%#w.dg" (musl's printf, tests/dataio/data/formats/
// make_g_edit_reference.py): carries into every decade and the switches
// between the fixed and exponent forms.
TEST(FixedFormat, GFieldsAsCPrintsThem) {
  std::ifstream in(MOLV_TEST_DATA_DIR "/formats/g_edit_reference.csv");
  ASSERT_TRUE(in) << "no reference";
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line[0] == 'w') continue;
    std::istringstream fields(line);
    std::string width, digits, value, text;
    std::getline(fields, width, ',');
    std::getline(fields, digits, ',');
    std::getline(fields, value, ',');
    std::getline(fields, text);
    const std::string format = "(G" + width + "." + digits + ")";
    EXPECT_EQ(Written(format, std::strtod(value.c_str(), nullptr)), text + "\n") << format << " " << value;
    ++rows;
  }
  EXPECT_GT(rows, 0);
}

TEST(FixedFormat, WriterRefusesWhatADescriptorCannotHold) {
  StringOutputTarget out;
  BeginFixedFormatWrite("(A4,F5.1)", &out);
  WriteFixedText("abcdef", "STRING");
  EXPECT_EQ(out.text(), "abcd");  // cut to the width
  EXPECT_EQ(ErrorOf([] { WriteFixedText("x", "DATE"); }), 1823);  // F takes no text
  ResetFormat();
  EXPECT_EQ(ErrorOf([] { WriteFixedNumber(1, "REAL"); }), 1823);  // A takes no number
  ResetFormat();
  EXPECT_EQ(ErrorOf([] { WriteFixedMissing(); }), 1823);
  EndFixedFormatWrite();
}

}  // namespace
