// Sorted indexes, fractiles, ranks, the multi-key sort, heap sort and bisection.
#include "numerics/stats/sort.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "core/base/missing.h"
#include "tests/numerics/reference_data.h"

namespace {

using Vec = std::vector<double>;

// Result of one index build. The pointers refer into the caller's data vector, so that vector must
// outlive this and must not be resized. s counts the entries the mask admits and v the valid ones
// among them; both start at -1, so a count that was never written is noticed.
struct Sorted {
  std::vector<const double*> index;
  int32_t s = -1, v = -1;
};
// data[0] is unused: entries count from 1.
Sorted Build(const Vec& data, const std::vector<uint8_t>* mask, bool ascending) {
  Sorted r;
  // The vector has one unused leading element, so its last entry number is size - 1 and that is
  // also the number of index slots. A mask is addressed by the same entry numbers.
  const int32_t last = static_cast<int32_t>(data.size()) - 1;
  r.index.resize(last);
  BuildSortedValidIndex(data.data(), 1, last, mask ? mask->data() : nullptr, ascending, r.index.data(), &r.s,
                        &r.v);
  return r;
}
// Turns pointers back into entry numbers by their distance from the start of data. It covers the
// whole index, including the missing and excluded tail, so data must be the vector the index was
// built from.
std::vector<int> Entries(const Sorted& r, const Vec& data) {
  std::vector<int> e;
  for (const double* p : r.index) e.push_back(static_cast<int>(p - data.data()));
  return e;
}

TEST(SortedIndex, PartitionsValidMissingAndExcluded) {
  const double M = MissingValue;
  //             -  1  2    3  4  5  6
  const Vec data{0, 5, 9, M, 1, 3, 7};
  const std::vector<uint8_t> mask{0, 1, 0, 1, 1, 0, 1};  // entries 2 and 5 outside the sample
  const Sorted r = Build(data, &mask, true);
  EXPECT_EQ(r.s, 4);
  EXPECT_EQ(r.v, 3);
  // The valid entries 4, 1, 6 hold 1, 5, 7; then comes the missing entry 3. Excluded entries are
  // filled in from the back, so 2 takes the last slot and 5 the one before it.
  EXPECT_EQ(Entries(r, data), (std::vector<int>{4, 1, 6, 3, 5, 2}));
  // Without a mask: every entry admitted, the missing one last.
  const Sorted all = Build(data, nullptr, false);
  EXPECT_EQ(all.s, 6);
  EXPECT_EQ(all.v, 5);
  EXPECT_EQ(Entries(all, data), (std::vector<int>{2, 6, 1, 5, 4, 3}));
}

TEST(SortedIndex, MissingValuesAllMovedOut) {
  const double M = MissingValue;
  const Vec data{0, M, M, 2, M, 1, M, M};
  const Sorted r = Build(data, nullptr, true);
  EXPECT_EQ(r.v, 2);
  EXPECT_EQ(*r.index[0], 1.0);
  EXPECT_EQ(*r.index[1], 2.0);
  // All five missing entries must still be present behind the two valid ones, not just be left out
  // of the count.
  for (int i = 2; i < 7; ++i) EXPECT_TRUE(IsMissing(*r.index[i]));
  const Vec none{0, M, M};
  EXPECT_EQ(Build(none, nullptr, true).v, 0);
}

TEST(SortedIndex, TiesKeepEntryOrderBothWays) {
  std::mt19937_64 rng(4);
  std::uniform_int_distribution<int> u(0, 5);
  Vec data(200);
  // Six levels over 199 entries guarantee long ties.
  for (double& x : data) x = u(rng);
  for (bool ascending : {true, false}) {
    const Sorted r = Build(data, nullptr, ascending);
    ASSERT_EQ(r.v, 199);
    for (int i = 1; i < r.v; ++i) {
      const double a = *r.index[i - 1], b = *r.index[i];
      EXPECT_TRUE(ascending ? a <= b : a >= b);
      if (a == b) {
        // Pointers into one vector compare by entry number. Ties run forward in descending order
        // too, so a descending index is not an ascending one reversed.
        EXPECT_LT(r.index[i - 1], r.index[i]);
      }
    }
  }
}

// The arrangement as first defined: admitted pointers at the front, excluded
// ones from the back; each missing value swapped with the last valid one;
// then the valid part ordered by value, ties by address (entry order).
std::vector<const double*> ReferenceIndex(const Vec& data, int32_t first, int32_t last,
                                          const std::vector<uint8_t>* mask, bool ascending) {
  const int32_t N = last - first + 1;
  std::vector<const double*> index(N);
  int32_t front = 0, back = N - 1;
  // Excluded pointers fill the array from the end and therefore finish in reverse entry order.
  for (int32_t t = first; t <= last; ++t) (mask && !(*mask)[t] ? index[back--] : index[front++]) = &data[t];
  int32_t vend = front;
  // For the values M, 5, M, 7 the first M swaps with 7, giving entries 4, 2, 3, 1 with three left
  // to look at. Entry 2 is valid, entry 3 is missing and last, so the valid part ends at two. The
  // missing tail is then 3, 1: its order comes from the swaps, not from the entry numbers, and the
  // tested routine must match that as well.
  for (int32_t j = 0; j < vend; ++j) {
    if (IsValidValue(index[j])) continue;
    while (vend > j + 1 && !IsValidValue(index[vend - 1])) --vend;
    // Only entry j itself is left and it is missing, so the valid part ends just before it. There
    // is nothing to swap with.
    if (vend == j + 1) {
      vend = j;
      break;
    }
    std::swap(index[j], index[vend - 1]);
    --vend;
  }
  std::sort(index.begin(), index.begin() + vend, [&](const double* a, const double* b) {
    // 0.0 and -0.0 compare equal, so the address decides between them. Without this the result of
    // std::sort would be undetermined for ties.
    if (*a == *b) return a < b;
    return ascending ? *a < *b : *a > *b;
  });
  return index;
}

// Long ranges take the radix sort: every arrangement must be the one above,
// bit for bit (which of 0 and -0 comes first included), over ties, missing
// values, an SMPL mask, a range that starts past the first entry, extreme
// and subnormal magnitudes, and equal keys that leave most digits alike.
TEST(SortedIndex, LongRangesMatchTheComparisonSort) {
  const double M = MissingValue;
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double big = std::numeric_limits<double>::max();
  // The cases and the masks all draw from this one generator, so adding or moving a case changes
  // the data of those after it. The expected index is rebuilt from the same data, so no stored
  // result depends on the sequence.
  std::mt19937_64 rng(20261218);
  struct Case {
    const char* name;
    std::function<double(int)> value;
  };
  std::uniform_int_distribution<int> level(-3, 3);
  std::uniform_int_distribution<int> pick(0, 99);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-1074, 1023);
  const std::vector<Case> cases{
      {"few levels with signed zeros and gaps",
       [&](int) {
         // Of the 100 possible draws, 7 give a missing value and 13 a zero, positive for odd k and
         // negative for even k. The rest give levels from -1.5 to 1.5 in steps of a half.
         const int k = pick(rng);
         if (k < 7) return M;
         if (k < 20) return k % 2 ? 0.0 : -0.0;
         return level(rng) * 0.5;
       }},
      {"all magnitudes",
       [&](int) {
         const int k = pick(rng);
         if (k < 3) return k == 0 ? big : k == 1 ? -big : -tiny;
         if (k < 6) return k == 3 ? tiny : k == 4 ? 0.0 : -0.0;
         if (k < 8) return M;
         // The smallest exponents give subnormal numbers or zero. The order in which the two
         // arguments draw is up to the compiler, so the series can differ between builds without
         // affecting the comparison.
         return std::ldexp(unit(rng), exponent(rng));
       }},
      {"one value", [&](int) { return 2.5; }},
      {"near neighbours", [&](int t) { return 1.0 + (t % 700) * std::numeric_limits<double>::epsilon(); }},
      {"descending run", [&](int t) { return -1.0 * t; }},
  };
  for (const Case& c : cases) {
    // Starting at 37 checks that data and mask are addressed by entry number while the output
    // index starts at slot 0.
    for (int32_t first : {1, 37}) {
      const int32_t last = 9000;
      Vec data(last + 1);
      for (int t = 1; t <= last; ++t) data[t] = c.value(t);
      std::vector<uint8_t> mask(last + 1);
      // Keeps about 90% of the entries. With 7% of the values missing as well, roughly 7500 of
      // 9000 remain.
      for (int t = 0; t <= last; ++t) mask[t] = pick(rng) < 90;
      const std::vector<uint8_t>* masks[] = {nullptr, &mask};
      for (const std::vector<uint8_t>* m : masks) {
        for (bool ascending : {true, false}) {
          std::vector<const double*> index(last - first + 1);
          int32_t s = -1, v = -1;
          BuildSortedValidIndex(data.data(), first, last, m ? m->data() : nullptr, ascending, index.data(), &s,
                                &v);
          const std::vector<const double*> want = ReferenceIndex(data, first, last, m, ascending);
          // Guards the premise that this is still a long sort after masking and dropping missing
          // values. If the range or the mask is changed, this fails before the comparison loses
          // its point.
          ASSERT_GT(v, 4096) << c.name;
          // The vectors hold pointers, so equality means the same entries in the same slots, which
          // comparing values could not show for ties or signed zeros.
          EXPECT_TRUE(index == want) << c.name << ", first " << first << (m ? ", masked" : "")
                                      << (ascending ? ", ascending" : ", descending");
        }
      }
    }
  }
}

// A NaN that is not the missing value counts as valid and leaves no total
// order: the sort must still finish with every value indexed once.
TEST(SortedIndex, NanThatIsNotMissingStillSorts) {
  const uint64_t bits = 0x7FF4000000000001ULL;
  double nan;
  // Copying the bytes sets this exact pattern; the assertion below then confirms that it is not
  // the one used for missing values, or the test would exercise nothing.
  std::memcpy(&nan, &bits, sizeof nan);
  ASSERT_TRUE(IsValidValue(nan));
  Vec data{0, 3, nan, 1, 2, nan, 0};
  const Sorted r = Build(data, nullptr, true);
  EXPECT_EQ(r.v, 6);
  std::vector<int> e = Entries(r, data);
  // Comparisons with a NaN are false, so no order can be asserted. Sorting the entry numbers
  // checks only that the index is a permutation of the entries.
  std::sort(e.begin(), e.end());
  EXPECT_EQ(e, (std::vector<int>{1, 2, 3, 4, 5, 6}));

  // So must a long one (which the radix sort hands back).
  Vec many(10001);
  // Ten of the values are NaN. The others are distinct, since 10007 is prime and does not divide
  // 7919, and the product stays below 8e7, well within an int.
  for (int t = 1; t <= 10000; ++t) many[t] = t % 1000 == 500 ? nan : (t * 7919) % 10007;
  const Sorted rm = Build(many, nullptr, true);
  EXPECT_EQ(rm.v, 10000);
  std::vector<int> em = Entries(rm, many);
  std::sort(em.begin(), em.end());
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(em[i], i + 1);
}

// Our fractile guards against rounding (1e-10 on the position, no
// interpolation below 1e-11); otherwise it is R's type 7.
TEST(Fractiles, MatchRType7) {
  Vec data{0};
  const ReferenceMatrix& x = Ref("fractile_x");
  // The reference values go behind the unused first element, as Build expects.
  data.insert(data.end(), x.v.begin(), x.v.end());
  const Sorted r = Build(data, nullptr, true);
  const ReferenceMatrix& p = Ref("fractile_p");
  const ReferenceMatrix& q = Ref("fractile_q7");
  for (int i = 0; i < p.rows; ++i)
    EXPECT_NEAR(FractileFromSortedIndex(r.index.data(), r.v, p.v[i]), q.v[i], 1e-9) << p.v[i];
}

TEST(Fractiles, EdgeCases) {
  const Vec one{0, 4.5};
  const Sorted r1 = Build(one, nullptr, true);
  for (double p : {0.0, 0.3, 1.0}) EXPECT_EQ(FractileFromSortedIndex(r1.index.data(), 1, p), 4.5);
  const Vec four{0, 8, 2, 4, 6};
  const Sorted r4 = Build(four, nullptr, true);
  // Type 7 puts p at position (n - 1) p, counted from 0. Here that is 1.5, halfway between 4 and
  // 6.
  EXPECT_EQ(FractileFromSortedIndex(r4.index.data(), 4, 0.5), 5.0);
  EXPECT_EQ(FractileFromSortedIndex(r4.index.data(), 4, 1.0), 8.0);
  EXPECT_EQ(FractileFromSortedIndex(r4.index.data(), 4, 0.0), 2.0);
  // The count argument alone says how many values there are; with 0 the result is missing even
  // though the index is filled.
  EXPECT_TRUE(IsMissing(FractileFromSortedIndex(r4.index.data(), 0, 0.5)));
  // Out-of-range and missing p stay inside the index.
  EXPECT_EQ(FractileFromSortedIndex(r4.index.data(), 4, -3.0), 2.0);
  // A position computed from 1e300 does not fit an integer, so p has to be limited before it
  // becomes an index.
  EXPECT_EQ(FractileFromSortedIndex(r4.index.data(), 4, 1e300), 8.0);
  EXPECT_TRUE(IsMissing(FractileFromSortedIndex(r4.index.data(), 4, MissingValue)));
  const Vec cum{0.25, 0.5, 0.75, 1.0};
  // No cumulative weight reaches this p, so the search has to stop at the last value.
  EXPECT_EQ(WeightedFractileFromSortedIndex(r4.index.data(), cum.data(), 4, 1e300), 8.0);
  EXPECT_TRUE(IsMissing(WeightedFractileFromSortedIndex(r4.index.data(), cum.data(), 4, MissingValue)));
}

TEST(Ranks, AverageRanksForTiesAndMissingBeyondValid) {
  const Vec data{0, 3, 1, 3, 2};
  const Sorted r = Build(data, nullptr, true);
  Vec ranks(5, -1);
  RanksFromSortedIndex(r.index.data(), ranks.data(), data.data(), 4, r.v);
  // In order the values are 1, 2, 3, 3, and the two threes share (3 + 4) / 2 = 3.5. Ranks are
  // stored by entry number, so the unused slot 0 keeps its -1.
  EXPECT_EQ(ranks, (Vec{-1, 3.5, 1, 3.5, 2}));

  const ReferenceMatrix& x = Ref("fractile_x");
  Vec rdata{0};
  rdata.insert(rdata.end(), x.v.begin(), x.v.end());
  const Sorted rr = Build(rdata, nullptr, true);
  Vec rk(rdata.size());
  RanksFromSortedIndex(rr.index.data(), rk.data(), rdata.data(), rr.s, rr.v);
  for (int i = 0; i < x.rows; ++i) EXPECT_EQ(rk[i + 1], Ref("rank_average").v[i]) << i;

  const double M = MissingValue;
  const Vec gaps{0, 2, M, 1, 2};
  const std::vector<uint8_t> mask{0, 1, 1, 1, 0};
  const Sorted rg = Build(gaps, &mask, true);
  Vec gr(5, -1);
  // The count passed is the full 4, not the 3 admitted entries, so the missing and the excluded
  // entry are also visited and get a missing rank.
  RanksFromSortedIndex(rg.index.data(), gr.data(), gaps.data(), 4, rg.v);
  // Entry 4 holds a 2 as well but is outside the mask, so it makes no tie; otherwise this rank
  // would be 2.5.
  EXPECT_EQ(gr[1], 2.0);
  EXPECT_EQ(gr[3], 1.0);
  EXPECT_TRUE(IsMissing(gr[2]));
  EXPECT_TRUE(IsMissing(gr[4]));
}

TEST(WeightedFractiles, FirstPositionReachingP) {
  std::mt19937_64 rng(8);
  std::uniform_real_distribution<double> u(0.1, 2.0);
  for (int v : {1, 3, 9, 37, 250}) {
    Vec data{0}, weights{0};
    for (int i = 0; i < v; ++i) {
      // Rounding to whole numbers between 1 and 20 produces ties in the longer series. Weights are
      // stored by entry number, parallel to the data.
      data.push_back(std::round(u(rng) * 10));
      weights.push_back(u(rng));
    }
    const Sorted r = Build(data, nullptr, true);
    Vec cum(v);
    CumulativeWeightsFromSortedIndex(r.index.data(), data.data(), weights.data(), cum.data(), v);
    // The last cumulative weight must be exactly 1. A sum that rounded to just below it would
    // leave p = 1 without a position that reaches it.
    EXPECT_EQ(cum[v - 1], 1.0);
    for (double p : {0.0, 0.01, 0.1, 0.333, 0.5, 0.77, 0.999, 1.0}) {
      // The expected result is the first position whose cumulative weight is at least p, found
      // independently with the standard library. For p = 0 that is the first value.
      const int first = static_cast<int>(std::lower_bound(cum.begin(), cum.end(), p) - cum.begin());
      EXPECT_EQ(WeightedFractileFromSortedIndex(r.index.data(), cum.data(), v, p), *r.index[std::min(first, v - 1)])
          << v << " " << p;
    }
  }
  // Fewer than 10 values and p = 1: the last value.
  const Vec data{0, 3, 1, 2}, w{0, 1, 1, 1};
  const Sorted r = Build(data, nullptr, true);
  Vec cum(3);
  CumulativeWeightsFromSortedIndex(r.index.data(), data.data(), w.data(), cum.data(), 3);
  // The cumulative weights are 1/3, 2/3 and 1, so p = 1 is reached only at the third sorted value.
  EXPECT_EQ(WeightedFractileFromSortedIndex(r.index.data(), cum.data(), 3, 1.0), 3.0);
}

TEST(MultiKeySort, KeysAscendingDescendingAndIgnored) {
  // 5 rows, 2 columns (column-major).
  const Vec a{1, 2, 3, 4, 5,  //
              7, 3, 7, 3, 1};
  std::vector<int32_t> perm(5);
  const int32_t keys[] = {2, -1};
  SortIndexMultiKey(a.data(), 5, 2, 2, keys, perm.data());
  // Keys number the columns from 1 and a negative sign means descending, while the rows in the
  // result count from 0. Column 2 puts row 4 first, then rows 1 and 3 with a 3, then rows 0 and 2
  // with a 7. Within those pairs column 1 descending puts 3 before 1 and 2 before 0.
  EXPECT_EQ(perm, (std::vector<int32_t>{4, 3, 1, 2, 0}));
  const int32_t ignored[] = {0, 3, -3, 2};  // only key 2 counts; ties keep row order
  SortIndexMultiKey(a.data(), 5, 2, 4, ignored, perm.data());
  EXPECT_EQ(perm, (std::vector<int32_t>{4, 1, 3, 0, 2}));
  SortIndexMultiKey(a.data(), 5, 2, 0, keys, perm.data());
  // With no keys every row ties, so the original order comes back.
  EXPECT_EQ(perm, (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

TEST(HeapSort, SortsFourByteAndWiderElements) {
  std::mt19937_64 rng(12);
  std::vector<int32_t> ints(1500);
  for (auto& x : ints) x = static_cast<int32_t>(rng() % 100);
  std::vector<int32_t> want = ints;
  std::sort(want.begin(), want.end());
  HeapSortElements(ints.data(), static_cast<int32_t>(ints.size()), 4, [](const void* a, const void* b) {
    // The difference cannot overflow because the values lie between 0 and 99. Over the full
    // integer range a comparison by subtraction could.
    return *static_cast<const int32_t*>(a) - *static_cast<const int32_t*>(b);
  });
  EXPECT_EQ(ints, want);

  struct Rec {
    double key;
    int32_t tag;
  };
  std::vector<Rec> recs;
  for (int i = 0; i < 77; ++i) recs.push_back({static_cast<double>(rng() % 1000) / 7, i});
  // Heap sort does not keep the order of equal keys, so the checks ask only for non-decreasing
  // keys and leave the order of the tags open.
  HeapSortElements(recs.data(), static_cast<int32_t>(recs.size()), sizeof(Rec), [](const void* a, const void* b) {
    const double x = static_cast<const Rec*>(a)->key, y = static_cast<const Rec*>(b)->key;
    return x < y ? -1 : x > y ? 1 : 0;
  });
  for (size_t i = 1; i < recs.size(); ++i) EXPECT_LE(recs[i - 1].key, recs[i].key);
  std::vector<bool> seen(77);
  for (const Rec& r : recs) seen[r.tag] = true;
  // All 77 tags must turn up. A sort that copied one record over another could still leave the
  // keys in order.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 77);

  int32_t single = 5;
  // The comparison throws if it is called, so this passes only when a single element is left alone
  // without comparing.
  HeapSortElements(&single, 1, 4, [](const void*, const void*) -> int { throw 1; });
  EXPECT_EQ(single, 5);
}

TEST(Bisect, LowerBoundCappedAtLastItem) {
  const int32_t list[] = {10, 20, 30};
  // The key comes first and the list item second; swapping them would reverse the direction of the
  // search.
  auto cmp = [](const void* key, const void* item) {
    return *static_cast<const int32_t*>(key) - *static_cast<const int32_t*>(item);
  };
  const int32_t keys[] = {5, 10, 15, 20, 25, 30, 35};
  const int32_t want[] = {0, 0, 1, 1, 2, 2, 2};
  // 15 lies between 10 and 20 and gives 1. 35 is beyond the end and gives 2, the last item, not 3,
  // so the index does not say whether the key was found: a caller has to compare the item.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(BisectSortedList(list, 3, 4, cmp, &keys[i]), want[i]) << keys[i];
  EXPECT_EQ(BisectSortedList(list, 0, 4, cmp, &keys[3]), 0);
  std::vector<int32_t> big(1000);
  for (int i = 0; i < 1000; ++i) big[i] = 2 * i;
  // Odd keys fall between the even items, -1 lies before the first, and 1999 and 2000 lie past the
  // last item, 1998, where the cap applies.
  for (int32_t key = -1; key <= 2000; ++key) {
    const int32_t lb = static_cast<int32_t>(std::lower_bound(big.begin(), big.end(), key) - big.begin());
    ASSERT_EQ(BisectSortedList(big.data(), 1000, 4, cmp, &key), std::min(lb, 999)) << key;
  }
}

TEST(Swap, Elements) {
  int32_t a = 1, b = 2;
  SwapInt32(&a, &b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  char x[3] = {'a', 'b', 'c'}, y[3] = {'x', 'y', 'z'};
  // Three bytes is an odd length, so a swap that moved only whole words would miss some or
  // overrun.
  SwapBytes(x, y, 3);
  EXPECT_EQ(std::memcmp(x, "xyz", 3), 0);
  EXPECT_EQ(std::memcmp(y, "abc", 3), 0);
}

}  // namespace

// Fractiles by selection equal those of the sorted values, ties and ends included.
TEST(SortFractiles, SelectionMatchesSortedValues) {
  std::vector<double> values;
  for (int i = 0; i < 1000; ++i) values.push_back((i * 7919) % 101 * 0.5);  // every value 9 or 10 times
  // The expected values come from a separate sorted copy, because the selection receives the
  // values through a writable pointer and may rearrange them.
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  const double p[] = {0.0, 1.0, 0.01, 0.99, 0.05, 0.95, 0.1, 0.9, 0.25, 0.75, 0.5, 0.333, -1.0, 2.0};
  double out[14];
  FractilesBySelection(values.data(), 1000, p, 14, out);
  // The last two fractions lie outside 0 to 1, where both routines have to agree as well.
  for (int i = 0; i < 14; ++i) EXPECT_EQ(out[i], FractileFromSorted(sorted.data(), 1000, p[i])) << p[i];
  // R's quantile(type = 7) of 1, 4, 9, ..., 144.
  std::vector<double> squares;
  for (int t = 12; t >= 1; --t) squares.push_back(t * t);
  const double q[] = {0.25, 0.5, 0.99};
  FractilesBySelection(squares.data(), 12, q, 3, out);
  // The position is 11 * 0.25 = 2.75, between 9 and 16: 9 + 0.75 * 7 = 14.25. Likewise 0.99 gives
  // 10.89, between 121 and 144: 121 + 0.89 * 23 = 141.47.
  EXPECT_NEAR(out[0], 14.25, 1e-13);
  EXPECT_NEAR(out[1], 42.5, 1e-13);
  EXPECT_NEAR(out[2], 141.47, 1e-13);
  FractilesBySelection(squares.data(), 0, q, 1, out);
  EXPECT_FALSE(IsValidValue(out[0]));
}

// Fractiles of a large array through its buckets equal those by selection on
// a copy: spread values, values crowded into one bucket by an outlier, ties,
// missing values and the degenerate cases.
TEST(SortFractiles, BucketsMatchSelection) {
  std::mt19937_64 gen(3);
  std::normal_distribution<double> normal(-5.0, 2.0);
  const double p[] = {0.0, 1.0, 0.01, 0.99, 0.05, 0.95, 0.1, 0.9, 0.25, 0.75, 0.5, 0.123456};
  auto check = [&](const std::vector<double>& data) {
    // Selection gets the valid values only, while the bucket routine is handed the whole series
    // and must skip the missing ones itself and return the number of valid ones.
    std::vector<double> copy;
    for (double x : data)
      if (IsValidValue(x)) copy.push_back(x);
    double want[12], got[12];
    FractilesBySelection(copy.data(), static_cast<int32_t>(copy.size()), p, 12, want);
    const std::vector<double> before = data;
    EXPECT_EQ(FractilesOfValues(data.data(), static_cast<int64_t>(data.size()), p, 12, got),
              static_cast<int32_t>(copy.size()));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(got[i], want[i]) << p[i];
    // The input must be unchanged. Bytes are compared because a NaN never equals itself and
    // because == would not tell 0 from -0.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), data.begin(),
                           [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }));
  };
  std::vector<double> spread;
  // One entry in 50 is missing, so 196000 of the 200000 values count.
  for (int i = 0; i < 200000; ++i) spread.push_back(i % 50 == 7 ? MissingValue : normal(gen));
  check(spread);
  std::vector<double> crowded = spread;
  crowded[10] = 1e12;  // everything else lands in the first bucket
  check(crowded);
  std::vector<double> ties;
  for (int i = 0; i < 100000; ++i) ties.push_back((i * 37) % 5);
  check(ties);
  // The smallest and largest value coincide, so there is no range to divide into buckets.
  check(std::vector<double>(70000, 2.5));
  // The range from the smallest to the largest value, 2e308, overflows a double to infinity, so a
  // bucket width cannot simply be taken from the difference.
  check({1e308, -1e308, 0.0});
  double out[12];
  // A null pointer goes with a count of 0: nothing may be read, yet the outputs are still set to
  // missing.
  EXPECT_EQ(FractilesOfValues(nullptr, 0, p, 12, out), 0);
  EXPECT_FALSE(IsValidValue(out[0]));
}
