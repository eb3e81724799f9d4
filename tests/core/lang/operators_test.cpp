// The one-value REAL operators give, bit for bit, what the checked ones give,
// over the values where the shortcut could go wrong: missing values, both
// infinities (missing too), NaNs that count as valid, overflow, signed zeros
// and denormals.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "core/lang/operators.h"

namespace {

double FromBits(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

uint64_t Bits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

TEST(OneValueOperators, MatchTheCheckedOnes) {
  const double values[] = {
      0.0, -0.0, 1.5, -2.25, 1e308, -1e308, DBL_MAX, DBL_MIN, 4.9e-324, MissingValue,
      FromBits(0x7FF0000000000000ULL),  // +infinity: missing
      FromBits(0xFFF0000000000000ULL),  // -infinity: missing
      FromBits(0x7FF4000000000001ULL),  // a NaN that counts as valid
      FromBits(0xFFF9000000000000ULL),  // likewise
  };
  for (double a : values) {
    for (double b : values) {
      SCOPED_TRACE(testing::Message() << std::hex << Bits(a) << " " << Bits(b));
      EXPECT_EQ(Bits(ops::RAddOne(a, b)), Bits(ops::RAdd(a, b)));
      EXPECT_EQ(Bits(ops::RSubOne(a, b)), Bits(ops::RSub(a, b)));
      EXPECT_EQ(Bits(ops::RMulOne(a, b)), Bits(ops::RMul(a, b)));
    }
  }
}

}  // namespace
