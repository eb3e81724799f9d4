/*
 * Checks the growable array and its 64-bit word variant. The tests follow how the capacity grows
 * and whether elements survive growth, gaps, shifts and copies. Each runs once for every pool code
 * listed at the end, with the memory system started before it and ended after it, so a test frees
 * its arrays before it returns.
 */
#include "core/base/dynarray.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class DynArrayTest : public ::testing::TestWithParam<PoolCode> {
 protected:
  void SetUp() override { MemInitialize(32768); }
  void TearDown() override { MemTerminate(); }
};

TEST_P(DynArrayTest, GrowthFollowsIncrementThenDoubles) {
  DynArray* a = DynArrayCreate(8, GetParam());
  EXPECT_EQ(a->capacity, 0);
  EXPECT_EQ(a->increment, 100);
  const int counts[] = {1, 101, 201, 301, 401, 501};
  const int caps[] = {100, 200, 300, 400, 500, 1002};
  for (int k = 0; k < 6; ++k) {
    // Up to five times the increment the capacity rises one increment at a time; past that it
    // becomes twice the count asked for, so 501 gives 1002, not 600.
    DynArraySetCount(a, counts[k]);
    EXPECT_EQ(a->capacity, caps[k]) << counts[k];
    EXPECT_EQ(a->count, counts[k]);
  }
  DynArrayFree(a);
}

TEST_P(DynArrayTest, WordArrayKeepsContentsAcrossGrowth) {
  DynArray* w = IntArrayCreate(50, GetParam());
  for (int i = 0; i < 251; ++i) {
    // Bit 40 is set in each value, so an element cut to 32 bits would fail the check below.
    IntArrayAppend(w, int64_t{1} << 40 | i);
    if (i == 50) {
      EXPECT_EQ(w->capacity, 100);
    }
    if (i == 249) {
      EXPECT_EQ(w->capacity, 250);
    }
  }
  EXPECT_EQ(w->capacity, 502);
  for (int i = 0; i < 251; ++i) ASSERT_EQ(IntArrayAt(w, i), int64_t{1} << 40 | i);

  IntArrayClear(w);
  IntArrayAppendList(w, {1, 2, 3, 4});
  // The tail from index 1 moves up two places and the gap is not cleared: slots 1 and 2 still hold
  // 2 and 3.
  IntArrayInsertGap(w, 1, 2);
  EXPECT_EQ(IntArrayCount(w), 6);
  const int64_t after_gap[] = {1, 2, 3, 2, 3, 4};
  EXPECT_EQ(std::memcmp(IntArrayData(w), after_gap, sizeof after_gap), 0);
  EXPECT_EQ(IntArrayExchange(w, 0, 9), 1);
  IntArrayAppendArray(w, w);
  EXPECT_EQ(IntArrayCount(w), 12);
  EXPECT_EQ(IntArrayAt(w, 6), 9);
  // Nine bytes round up to two 8-byte words.
  IntArrayExtendBytes(w, 9);
  EXPECT_EQ(IntArrayCount(w), 14);
  IntArrayAppendFrom(w, 0, nullptr);
  EXPECT_EQ(IntArrayCount(w), 14);
  DynArrayFree(w);
}

TEST_P(DynArrayTest, BytesPushCopyAndShift) {
  DynArray* a = DynArrayCreate(4, GetParam());
  DynArrayAppendBytes(a, "abcde", 5);
  EXPECT_EQ(a->count, 2);

  DynArray* empty = DynArrayCreate(4, GetParam());
  DynArray* copy = DynArrayCopy(empty, nullptr, GetParam());
  EXPECT_EQ(copy->count, 0);

  DynArray* b = DynArrayCreate(4, GetParam());
  for (int v = 10; v < 15; ++v) DynArrayPushValue(b, v);
  DynArraySetCount(b, 6);
  DynArrayShift(b, 2, 1);
  const int32_t want[] = {10, 11, 12, 12, 13, 14};
  EXPECT_EQ(std::memcmp(b->data, want, sizeof want), 0);
  DynArrayShift(b, 3, -1);  // close the gap again
  const int32_t closed[] = {10, 11, 12, 13, 14};
  EXPECT_EQ(std::memcmp(b->data, closed, sizeof closed), 0);

  DynArray* c = DynArrayCopy(b, nullptr, GetParam());
  EXPECT_EQ(c->count, 6);
  EXPECT_EQ(c->increment, b->increment);
  EXPECT_EQ(*DynArrayAt<int32_t>(c, 4), 14);
  for (DynArray* x : {a, empty, copy, b, c}) DynArrayFree(x);
}

INSTANTIATE_TEST_SUITE_P(Pools, DynArrayTest, ::testing::Values(PoolCode{0x80}, PoolCode{0xFE}, PoolCode{0}));

}  // namespace
