// Regressor lag lists: counting and expansion of series{lag list} codes, the pair
// collector, packed rows, and a typed supplementary card.
#include <gtest/gtest.h>

#include <vector>

#include "core/io/charinput.h"
#include "core/program/lagcards.h"
#include "tests/core/workspace_fixture.h"

namespace {
constexpr int32_t O = kLagOpen, C = kLagClose, TO = kLagTo;

class LagListTest : public WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    // The lists below name series 2 to 4, which these six cover; code 99 lies outside and is
    // refused with 503.
    EnsureSeriesCount(6);
  }
  // Counts first, because the caller owns the output and must size it. The eight spare pairs are
  // cut off again by the resize, so this helper doesn't show a write past the count; the guard
  // pair in EmptyGroupsStayWithinTheCount does.
  static std::vector<SeriesLagPair> Expand(const std::vector<int32_t>& codes) {
    const int32_t n = CountLagListPairs(codes.data(), static_cast<int32_t>(codes.size()));
    std::vector<SeriesLagPair> out(static_cast<size_t>(n < 0 ? 0 : n) + 8);
    ExpandLagList(out.data(), codes.data(), static_cast<int32_t>(codes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
  }
};

using Pairs = std::vector<std::pair<int32_t, int32_t>>;
// std::pair compares by value, so a whole expansion can be checked with one ==.
Pairs AsPairs(const std::vector<SeriesLagPair>& v) {
  Pairs p;
  for (const auto& x : v) p.emplace_back(x.series, x.lag);
  return p;
}

TEST_F(LagListTest, ExpandsTheListedForms) {
  // A bare series stands for lag 0, but a group replaces that pair: X{0 TO 2} gives lags 0, 1 and
  // 2. The range 1 TO 0 is empty and drops X, whereas 4 TO 1 comes out ascending as 1 to 4.
  // Outside braces TO spans series numbers, and code 0 becomes the pair (0,0).
  const int32_t X = 2, Y = 3, Z = 4;
  struct Case {
    std::vector<int32_t> codes;
    Pairs want;
  } cases[] = {
      {{Y, X, O, 0, TO, 2, C, Z}, {{Y, 0}, {X, 0}, {X, 1}, {X, 2}, {Z, 0}}},
      {{Y, X, O, 1, TO, 0, C}, {{Y, 0}}},
      {{X, O, 0, TO, 2, 4, C}, {{X, 0}, {X, 1}, {X, 2}, {X, 4}}},
      {{X, O, 4, TO, 1, C}, {{X, 1}, {X, 2}, {X, 3}, {X, 4}}},
      {{2, TO, 4}, {{2, 0}, {3, 0}, {4, 0}}},
      {{X, O, 0, TO, 3, C, Y, O, 1, C, 0}, {{X, 0}, {X, 1}, {X, 2}, {X, 3}, {Y, 1}, {0, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(AsPairs(Expand(c.codes)), c.want);
}

// The expansion takes back a series when its group opens: it must never write
// more pairs than the list stands for, even for empty groups.
TEST_F(LagListTest, EmptyGroupsStayWithinTheCount) {
  const int32_t X = 2, Y = 3;
  struct Case {
    std::vector<int32_t> codes;
    Pairs want;
  } cases[] = {
      {{Y, Y, O, C}, {{Y, 0}}},
      {{Y, X, O, 1, TO, 0, C}, {{Y, 0}}},
      {{X, O, C}, {}},
      {{X, O, C, Y, O, 1, TO, 0, C, X}, {{X, 0}}},
  };
  const SeriesLagPair guard{-7, -7};
  for (const Case& c : cases) {
    const auto size = static_cast<int32_t>(c.codes.size());
    const int32_t n = CountLagListPairs(c.codes.data(), size);
    ASSERT_EQ(n, static_cast<int32_t>(c.want.size()));
    // One slot beyond the count holds the guard. For Y Y{} the count is 1, so a second Y stored
    // before its empty group is seen would land on that slot.
    std::vector<SeriesLagPair> out(static_cast<size_t>(n) + 1, guard);
    ExpandLagList(out.data(), c.codes.data(), size);
    EXPECT_EQ(out.back().series, guard.series);
    out.pop_back();
    EXPECT_EQ(AsPairs(out), c.want);
  }
  // A range of lags no storage can hold is refused before anything is stored.
  std::vector<int32_t> huge{X, O, -2000000000, TO, 2000000000, C};
  // The range spans 4,000,000,001 lags, more than an int32_t count can express.
  EXPECT_EQ(ErrorCode([&] { CountLagListPairs(huge.data(), 6); }), 1504);
}

TEST_F(LagListTest, MisplacedBracesAndTo) {
  const int32_t X = 2;
  // 128 covers a brace that opens with no series before it and one that closes nothing; a group
  // left open gives 129, and a TO without an end gives 508.
  EXPECT_EQ(ErrorCode([] { std::vector<int32_t> c{O, 1, C}; CountLagListPairs(c.data(), 3); }), 128);
  EXPECT_EQ(ErrorCode([&] { std::vector<int32_t> c{X, O, 1}; CountLagListPairs(c.data(), 3); }), 129);
  EXPECT_EQ(ErrorCode([&] { std::vector<int32_t> c{X, TO}; CountLagListPairs(c.data(), 2); }), 508);
  EXPECT_EQ(ErrorCode([&] { std::vector<int32_t> c{X, C}; CountLagListPairs(c.data(), 2); }), 128);
  EXPECT_EQ(ErrorCode([] { std::vector<int32_t> c{99}; CountLagListPairs(c.data(), 1); }), 503);
}

TEST_F(LagListTest, CollectorKeepsFirstOrderWithoutRepeats) {
  // The collector keeps its pairs between calls, so it has to be emptied first. Repeats are
  // dropped both within one array and across calls, leaving (2,0), (3,1), (4,2).
  ResetPairCollector();
  const SeriesLagPair a[] = {{2, 0}, {3, 1}, {2, 0}};
  AddUniquePairs(a, 3);
  AddUniquePair(3, 1);
  AddUniquePair(4, 2);
  int32_t n = 0;
  const SeriesLagPair* got = GetCollectedPairs(&n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(got[2].series, 4);
  EXPECT_EQ(FindSeriesLagPair(got, n, 3, 1), 1);
  EXPECT_EQ(FindSeriesLagPair(got, n, 3, 2), -1);
}

TEST_F(LagListTest, PackedRowOfAPair) {
  // 3 x 3 symmetric, lower triangle row by row: (0,0)=1 (1,0)=2 (1,1)=3 (2,0)=4 (2,1)=5 (2,2)=6.
  const double packed[] = {1, 2, 3, 4, 5, 6};
  const SeriesLagPair pairs[] = {{2, 0}, {3, 0}, {4, 0}};
  // Pair (3,0) sits at position 1, which is appended to make the index 0, 2, 1. Row 1 is then read
  // at those columns; (1,2) lies above the diagonal, so its mirror (2,1) is taken from packed[4].
  std::vector<int32_t> index{0, 2};
  double out[4] = {};
  EXPECT_EQ(GetPackedRowForPair(packed, pairs, 3, out, 0, &index, true, 3, 0), 0);
  ASSERT_EQ(index.size(), 3u);
  EXPECT_EQ(out[0], 2);  // (1,0)
  EXPECT_EQ(out[1], 5);  // (2,1)
  EXPECT_EQ(out[2], 3);  // (1,1)
  EXPECT_LT(GetPackedRowForPair(packed, pairs, 3, out, 0, &index, false, 5, 0), 0);
}

TEST_F(LagListTest, TypedCardWithLagGroups) {
  // Four lags of series 2, one of series 3 and the constant as (0,0) make six pairs.
  InputUnreadString("\n# 2{0 TO 3} 3{1} CONSTANT\n");
  const int32_t n = ReadRegressorList(0);
  ASSERT_EQ(n, 6);
  std::vector<SeriesLagPair> pairs(6);
  GetRegressorPairs(pairs.data());
  EXPECT_EQ(AsPairs(pairs), (Pairs{{2, 0}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {0, 0}}));
}

TEST_F(LagListTest, TypedInstructionWithoutCardIs701) {
  // The next line does not start with #, so there is no card to read.
  InputUnreadString("\nDISPLAY 1\n");
  EXPECT_EQ(ErrorCode([] { ReadRegressorList(0); }), 701);
}
}  // namespace
