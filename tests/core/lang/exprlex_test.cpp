#include "core/lang/exprlex.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Numbers read by the scanner: INTEGER when they fit, else REAL with the
// value strtod gives the same text, to the last bit (overflow, underflow and
// denormals included).
TEST(ExprLex, NumbersReadAsStrtodReadsThem) {
  struct Case {
    const char* text;
    const char* as_c;  // the text strtod is given
    bool is_real;
  } cases[] = {
      {"0", "0", false},
      {"123456789", "123456789", false},
      {"000000012", "12", false},
      {"2147483647", "2147483647", false},
      {"2147483648", "2147483648", true},
      {"99999999999999999999", "99999999999999999999", true},
      {"0.5", "0.5", true},
      {".1", ".1", true},
      {"5.", "5.", true},
      {"0.1", "0.1", true},
      {"1.5D3", "1.5E3", true},
      {"2e-3", "2E-3", true},
      {"1E+308", "1E+308", true},
      {"1E309", "1E309", true},
      {"1E-400", "1E-400", true},
      {"4.9E-324", "4.9E-324", true},
      {"2.2250738585072011E-308", "2.2250738585072011E-308", true},
      {"9007199254740993", "9007199254740993", true},
      {"0.30000000000000001665", "0.30000000000000001665", true},
  };
  for (const Case& c : cases) {
    ExprTextInput input(std::string(c.text) + " ");
    const ScannedNumber n = ScanNumber();
    EXPECT_EQ(n.is_real, c.is_real) << c.text;
    const double want = std::strtod(c.as_c, nullptr);
    if (n.is_real) {
      EXPECT_EQ(std::memcmp(&n.real, &want, sizeof want), 0) << c.text << " " << n.real << " " << want;
    } else {
      EXPECT_EQ(n.integer, static_cast<int32_t>(std::strtoll(c.as_c, nullptr, 10))) << c.text;
    }
    EXPECT_EQ(input.Rest(), " ") << c.text;
  }
}

// Where a number stops: a point belongs to it unless a letter after it opens
// a dotted operator; the rest is left to be read, in order.
TEST(ExprLex, NumberStopsWhereTheNextTokenStarts) {
  struct Case {
    const char* text;
    double value;
    bool is_real;
    const char* rest;
  } cases[] = {
      {"1.EQ.2", 1, false, ".EQ.2"},
      {"7.AND.X", 7, false, ".AND.X"},
      {"1.E5+2", 1e5, true, "+2"},
      {"2.5*3", 2.5, true, "*3"},
      {"4.)", 4, true, ")"},
      {"3.E", 3, false, ".E"},
      {"12.25.5", 12.25, true, ".5"},
  };
  for (const Case& c : cases) {
    ExprTextInput input(c.text);
    const ScannedNumber n = ScanNumber(ExprGetChar());
    EXPECT_EQ(n.is_real, c.is_real) << c.text;
    EXPECT_EQ(n.is_real ? n.real : n.integer, c.value) << c.text;
    EXPECT_EQ(input.Rest(), c.rest) << c.text;
  }
}

}  // namespace
