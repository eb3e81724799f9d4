// LogGamma (the built-in %LNGAMMA) against mpmath 1.2.1 (lngamma_reference.csv,
// made by make_lngamma_reference.py beside it): near its zeros at 1 and 2 the
// value is small and its relative accuracy is what is tested, from both sides.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <string>
#include <vector>

#include "core/base/missing.h"
#include "numerics/special/special.h"

namespace {

struct Row {
  double x;
  double value;
  std::string text;
};

std::vector<Row> ReadRows() {
  std::vector<Row> rows;
  std::ifstream in(std::string(MOLV_TEST_DATA_DIR) + "/lngamma_reference.csv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line[0] == 'x') continue;
    const size_t comma = line.find(',');
    Row r;
    r.x = std::strtod(line.substr(0, comma).c_str(), nullptr);
    r.text = line.substr(comma + 1);
    r.value = std::strtod(r.text.c_str(), nullptr);
    rows.push_back(r);
  }
  return rows;
}

bool Near(double x, double centre, double within) { return std::fabs(x - centre) <= within; }

TEST(LogGammaReference, RelativeAccuracyNearOneAndTwoAndElsewhere) {
  const std::vector<Row> rows = ReadRows();
  ASSERT_GT(rows.size(), 80u);
  int below_one = 0, above_one = 0, below_two = 0, above_two = 0;
  for (const Row& r : rows) {
    const double got = LogGamma(r.x);
    ASSERT_TRUE(IsValidValue(got)) << std::setprecision(17) << r.x;
    // A few units in the last place of the value, however small it is.
    EXPECT_LE(std::fabs(got - r.value), 4 * DBL_EPSILON * std::fabs(r.value))
        << "LogGamma(" << std::setprecision(17) << r.x << ") = " << got << ", want " << r.text;
    if (Near(r.x, 1.0, 1e-3)) (r.x < 1.0 ? below_one : above_one)++;
    if (Near(r.x, 2.0, 1e-3)) (r.x < 2.0 ? below_two : above_two)++;
  }
  // Both sides of both zeros are in the table, down to a few ulps away.
  EXPECT_GE(below_one, 10);
  EXPECT_GE(above_one, 10);
  EXPECT_GE(below_two, 10);
  EXPECT_GE(above_two, 10);
}

TEST(LogGammaReference, ZerosPolesAndTheArgumentAsTyped) {
  EXPECT_EQ(LogGamma(1.0), 0.0);
  EXPECT_EQ(LogGamma(2.0), 0.0);
  EXPECT_FALSE(IsValidValue(LogGamma(0.0)));
  EXPECT_FALSE(IsValidValue(LogGamma(-3.0)));
  // 1.0+1.0E-10 is the double 1 + 1.00000008274e-10: its log-gamma, to the
  // last digit, is not that of the decimal 1 + 1e-10 (-5.7721566481928616e-11).
  EXPECT_NEAR(LogGamma(1.0 + 1.0e-10), -5.772157125783244e-11, 2e-26);
}

}  // namespace
