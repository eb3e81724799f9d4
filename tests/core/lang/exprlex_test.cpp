#include "core/lang/exprlex.h"

#include <gtest/gtest.h>

#include <cstdint>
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
      {"999999999999999.", "999999999999999.", true},
      {".000000000000001", ".000000000000001", true},
      {"0.000000000000001", "0.000000000000001", true},
      {"8.12345678901234", "8.12345678901234", true},
      {"9007199254740.993", "9007199254740.993", true},
      {"0.0", "0.0", true},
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

// Decimals of every length and point position read as strtod reads them,
// to the last bit: short ones take a quicker way than long ones.
TEST(ExprLex, DecimalsOfEveryShapeReadAsStrtod) {
  uint64_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 6364136223846793005ull + 1442695040888963407ull, seed >> 33; };
  for (int k = 0; k < 20000; ++k) {
    const int digits = 1 + static_cast<int>(next() % 19);
    std::string text;
    for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + next() % 10);
    text.insert(next() % (text.size() + 1), ".");
    ExprTextInput input(text + " ");
    const ScannedNumber n = ScanNumber();
    const double want = std::strtod(text.c_str(), nullptr);
    ASSERT_TRUE(n.is_real) << text;
    ASSERT_EQ(std::memcmp(&n.real, &want, sizeof want), 0) << text << " " << n.real << " " << want;
  }
}

}  // namespace
