/*
 * Pins down which doubles count as missing and how the ordered reads and writes lay out their
 * bytes. The validity test feeds exact bit patterns through FromBits. The byte-order tests check
 * single bytes first, then write values and read them back.
 */
#include "core/base/missing.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {
double FromBits(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

TEST(MissingValue, FourPatternsAreMissingOthersValid) {
  EXPECT_FALSE(IsValidValue(MissingValue));
  EXPECT_FALSE(IsValidValue(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(IsValidValue(-std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(IsValidValue(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(IsValidValue(FromBits(0xFFF0000000000000ULL)));
  EXPECT_TRUE(IsValidValue(0.0));
  EXPECT_TRUE(IsValidValue(-0.0));
  EXPECT_TRUE(IsValidValue(DBL_MAX));
  // This is a NaN as well, but its bits differ from those of quiet_NaN, so it counts as valid: a
  // plain isnan check would give another answer.
  EXPECT_TRUE(IsValidValue(FromBits(0x7FF4000000000000ULL)));
}

TEST(ByteOrder, ReadAndWriteCodes) {
  const unsigned char bytes[4] = {1, 2, 3, 4};
  EXPECT_EQ(GetOrderedInt32(bytes, 1), 0x04030201u);
  EXPECT_EQ(GetOrderedInt32(bytes, 2), 0x01020304u);
  unsigned char out[2];
  PutInt16(out, 0, 0x1234);
  EXPECT_EQ(out[0], 0x34);
  EXPECT_EQ(out[1], 0x12);
  PutInt16(out, 1, 0x1234);
  EXPECT_EQ(out[0], 0x12);
  EXPECT_EQ(out[1], 0x34);
  // Order 0 keeps memory order on writes but reverses on reads.
  PutInt16(out, 0, 0x1234);
  EXPECT_EQ(GetOrderedInt16(out, 0), 0x3412);
}

TEST(ByteOrder, RoundTrips) {
  for (int order : {0, 1, 2, 4}) {
    unsigned char buf[8];
    // Write and read codes do not pair up by number: order 0 is read back with 1, orders 1 and 2
    // with 0, and order 4 with 4.
    const int read_order = (order == 0 || order == 4) ? (order == 4 ? 4 : 1) : 0;
    PutInt32(buf, order, 0xA1B2C3D4u);
    EXPECT_EQ(GetOrderedInt32(buf, read_order), 0xA1B2C3D4u) << order;
    PutDouble(buf, order, -1234.5e-7);
    EXPECT_EQ(GetOrderedDouble(buf, read_order), -1234.5e-7) << order;
  }
}
}  // namespace
