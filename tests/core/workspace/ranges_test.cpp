#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "core/base/missing.h"
#include "tests/core/workspace_fixture.h"

namespace {

using RangesTest = WorkspaceTest;

EntryRange Unset() {
  EntryRange r;
  RangeInitUnset(&r);
  return r;
}

std::vector<int32_t> ListOf(const int32_t* list) {
  std::vector<int32_t> v;
  for (;; ++list) {
    v.push_back(*list);
    if (*list == 0) break;
  }
  return v;
}

EntryRange Excluding(int32_t first, int32_t last, std::initializer_list<int32_t> excluded) {
  EntryRange r;
  r.first = first;
  r.last = last;
  EntryMask m = RangeAllocMask(&r);
  for (int32_t t : excluded) m[t] = 0;
  return r;
}

TEST_F(RangesTest, DefaultsFromSmplAndDefaultLength) {
  struct Case {
    const char* what;
    int32_t smplFirst, smplLast;  // 0: no SMPL
    int32_t first, last;          // kRangeUnset: not given
    int32_t wantFirst, wantLast;
  };
  const Case cases[] = {
      {"no SMPL, nothing given", 0, 0, kRangeUnset, kRangeUnset, 1, 100},
      {"no SMPL, start given", 0, 0, 30, kRangeUnset, 30, 100},
      {"SMPL, start given", 10, 50, 20, kRangeUnset, 20, 50},
      {"SMPL, nothing given", 10, 50, kRangeUnset, kRangeUnset, 10, 50},
      {"SMPL, both given", 10, 50, 2, 7, 2, 7},
  };
  for (const Case& c : cases) {
    SetDefaultLength(100);
    if (c.smplFirst != 0) {
      EntryRange s = Range(c.smplFirst, c.smplLast);
      SetSmplRange(&s);
    }
    EntryRange r = Unset();
    r.first = EntryParamOrUnset(c.first, c.first != kRangeUnset);
    r.last = EntryParamOrUnset(c.last, c.last != kRangeUnset);
    ApplyDefaultRange(&r);
    EXPECT_EQ(r.first, c.wantFirst) << c.what;
    EXPECT_EQ(r.last, c.wantLast) << c.what;
    EXPECT_EQ(r.firstDefaulted, c.first == kRangeUnset) << c.what;
    EXPECT_FALSE(r.defaultsPending);
  }
}

TEST_F(RangesTest, NoDefaultLengthYet) {
  EntryRange r = Unset();
  EXPECT_EQ(ErrorCode([&] { ApplyDefaultRange(&r); }), 513);
  // The first SMPL sets the default length.
  EntryRange s = Range(5, 60);
  SetSmplRange(&s);
  EXPECT_EQ(DefaultLength, 60);
  EXPECT_TRUE(IsSmplSet());
  EXPECT_EQ(CurrentSmpl().start, 5);
  EXPECT_EQ(CurrentSmpl().end, 60);
  // A first write sets it too.
  SeriesStateReset();
  SeriesTableInit();
  r = Range(kRangeUnset, 25);
  SeriesPrepareWrite(SeriesFindOrCreateByName("X"), &r);
  EXPECT_EQ(DefaultLength, 25);
  EXPECT_EQ(r.first, 1);
}

TEST_F(RangesTest, TrimToSeriesMovesOnlyDefaultedEnds) {
  SetDefaultLength(100);
  SeriesRecord* x = MakeSeries("X", 3, {3, 4, 5});
  EntryRange w = Range(38, 40);
  SeriesPrepareWrite(x, &w);  // entries 6..37 missing, 38..40 written below
  for (int t = 38; t <= 40; ++t) *static_cast<double*>(SeriesElementAddr(x, t)) = t;
  {
    EntryRange r = Unset();
    ApplyDefaultRange(&r);
    TrimRangeToSeries(&r, x, 0);
    EXPECT_EQ(r.first, 3);
    EXPECT_EQ(r.last, 40);
  }
  {
    EntryRange r = Unset();
    TrimRangeToSeries(&r, x, 0);  // defaults still pending
    EXPECT_EQ(r.first, 3);
    EXPECT_EQ(r.last, 40);
  }
  {
    EntryRange r = Unset();
    TrimRangeToSeries(&r, x, 2);  // X{2}: data at 5 .. 42
    EXPECT_EQ(r.first, 5);
    EXPECT_EQ(r.last, 42);
  }
  {
    // A lag that pushes the data to the largest entry: nothing usable, and no overflow.
    EntryRange r = Unset();
    TrimRangeToSeries(&r, x, INT32_MAX);
    EXPECT_EQ(r.first, kRangeEmpty);
    EntryRange s = Unset();
    TrimRangeToSeries(&s, x, INT32_MAX - 40);
    EXPECT_EQ(s.first, INT32_MAX - 37);
    EXPECT_EQ(s.last, INT32_MAX);
  }
  {
    EntryRange r = Range(1, 50);
    r.defaultsPending = false;
    TrimRangeToSeries(&r, x, 0);
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(r.last, 50);
  }
  {
    EntryRange r = Unset();
    TrimRangeToSeries(&r, SeriesFindOrCreateByName("EMPTY"), 0);
    EXPECT_EQ(r.first, kRangeEmpty);
    EXPECT_EQ(r.last, kRangeEmpty);
    EXPECT_TRUE(RangeIsInvalid(&r));
    EXPECT_EQ(ErrorCode([&] { RangeRequireEntries(&r); }), 510);
  }
  {
    EntryRange r = Unset();
    TrimRangeToSeries(&r, ConstantSeries(), 0);  // never missing: untouched
    EXPECT_EQ(r.first, kRangeUnset);
  }
  EntryRange r = Unset();
  EXPECT_EQ(ErrorCode([&] { TrimRangeToSeries(&r, nullptr, 0); }), 506);
}

TEST_F(RangesTest, PanelRangesAcrossIndividualsAreNotTrimmed) {
  SetLagStaysInIndividualHook([](int32_t entry, int32_t lag) {
    const int32_t pos = (entry - 1) % 10 - lag;
    return pos >= 0 && pos <= 9;
  });
  SetDefaultLength(30);
  SeriesRecord* x = MakeSeries("X", 1, {MissingValue, 2, 3});
  EntryRange w = Range(1, 30);
  SeriesPrepareWrite(x, &w);
  EntryRange r = Unset();
  TrimRangeToSeries(&r, x, 0);
  EXPECT_EQ(r.first, 1);  // spans three individuals
  EXPECT_EQ(r.last, 30);
  r = Range(kRangeUnset, 10);  // within the first individual
  TrimRangeToSeries(&r, x, 0);
  EXPECT_EQ(r.first, 2);
  // A lag never reaches into the previous individual.
  EXPECT_TRUE(IsMissingAt(x, 11, 1));
  EXPECT_FALSE(IsMissingAt(x, 3, 1));
}

TEST_F(RangesTest, RequireEntries) {
  SetDefaultLength(100);
  EntryRange r = Range(10, 5);
  r.defaultsPending = false;
  EXPECT_EQ(ErrorCode([&] { RangeRequireEntries(&r); }), 511);
  // Reversed by the defaults (SMPL 10..50, an explicit end of 5).
  EntryRange s = Range(10, 50);
  SetSmplRange(&s);
  r = Unset();
  r.last = 5;
  EXPECT_EQ(ErrorCode([&] { RangeRequireEntries(&r); }), 510);
  r = Unset();
  r.last = 5;
  ApplyDefaultRange(&r);  // resolved once already: still reversed by the defaults
  EXPECT_EQ(ErrorCode([&] { RangeRequireEntries(&r); }), 510);
  r = Excluding(1, 4, {1, 2, 3, 4});
  EXPECT_EQ(ErrorCode([&] { RangeRequireEntries(&r); }), 510);
  r = Excluding(1, 10, {2, 3});
  EXPECT_EQ(RangeRequireEntries(&r), 8);
}

TEST_F(RangesTest, IntervalListRoundTrip) {
  struct Case {
    std::initializer_list<int32_t> excluded;
    std::vector<int32_t> list;
  };
  const Case cases[] = {
      {{5, 7, 8, 9, 12}, {5, 7, -9, 12, 0}},
      {{20}, {20, 0}},                 // a single excluded entry at the last entry
      {{19, 20}, {19, -20, 0}},        // a run open at the end
      {{1, 2, 3}, {1, -3, 0}},         // a run from the first entry
      {{}, {0}},
  };
  SetDefaultLength(20);
  for (const Case& c : cases) {
    EntryRange r = Excluding(1, 20, c.excluded);
    int32_t* list = CompressMaskToIntervals(&r);
    EXPECT_EQ(ListOf(list), c.list);
    EntryRange back = Range(1, 20);
    ApplyIntervalsToMask(&back, list);
    for (int t = 1; t <= 20; ++t) EXPECT_EQ(back.mask[t], r.mask[t]) << t;
    // Through the SMPL setting.
    SetSmplRange(&r);
    EntryRange q = Unset();
    const int32_t* kept = GetSmplRange(&q);
    EXPECT_EQ(ListOf(kept), c.list);
    ClearSmplRange();
    MemFreePerm(list);
  }
  // Words outside a narrower range only bound the runs.
  const int32_t list[] = {2, -6, 9, 0};
  EntryRange r = Range(4, 10);
  ApplyIntervalsToMask(&r, list);
  EXPECT_EQ(RangeCountEntries(&r), 7 - 3 - 1);
  EXPECT_EQ(r.mask[4], 0);
  EXPECT_EQ(r.mask[7], 1);
  EXPECT_EQ(r.mask[9], 0);
  ApplyIntervalsToMask(&r, nullptr);
  EXPECT_FALSE(r.mask);
}

// The mask of a long series, a run of entries at a time, against the entry
// test: missing values at the ends of the storage and of the runs, other
// NaN and infinity patterns, lags and leads, ranges reaching past the storage.
TEST_F(RangesTest, MissingValueMasksOfLongSeriesMatchTheEntryTest) {
  std::vector<double> values(700);
  for (size_t k = 0; k < values.size(); ++k) values[k] = 0.5 * static_cast<double>(k) - 100.0;
  auto bits = [](uint64_t b) {
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
  };
  for (size_t k : {0, 255, 256, 257, 511, 600, 699}) values[k] = MissingValue;
  values[300] = bits(0x7FF8000000000000ULL);  // a quiet NaN: missing
  values[301] = bits(0xFFF0000000000000ULL);  // minus infinity: missing
  values[302] = bits(0x7FF4000000000001ULL);  // a NaN the missing test takes as a value
  SeriesRecord* x = SeriesFindOrCreateByName("X");
  EntryRange stored = Range(5, 704);
  EntryValues v = SeriesPrepareWrite(x, &stored).As<double>();
  for (int32_t t = 5; t <= 704; ++t) v[t] = values[static_cast<size_t>(t - 5)];
  for (int32_t lag : {0, 1, -3, 256, 300, -800}) {
    for (auto [first, last] : {std::pair{1, 720}, std::pair{5, 704}, std::pair{260, 265}, std::pair{700, 1000}}) {
      EntryRange r = Range(first, last);
      MaskOutMissingEntries(&r, x, lag);
      for (int32_t t = first; t <= last; ++t)
        ASSERT_EQ(RangeUsesEntry(&r, t), !IsMissingAt(x, t, lag)) << "lag " << lag << " entry " << t;
    }
  }
}

TEST_F(RangesTest, SmplExclusionsAndMissingValuesMakeTheMask) {
  SetDefaultLength(12);
  EntryRange s = Excluding(1, 12, {3, 4});
  SetSmplRange(&s);
  SeriesRecord* x = MakeSeries("X", 1, {1, 0, 3, 4, MissingValue, 6, 7, 8, 9, 10, 11, 12});

  EntryRange r = Unset();
  ApplyDefaultRange(&r);
  BuildMaskFromSeries(&r, nullptr);  // the SMPL's exclusions
  EXPECT_EQ(RangeCountEntries(&r), 10);
  MaskOutMissingEntries(&r, x, 0);
  EXPECT_EQ(RangeCountEntries(&r), 9);
  MaskOutMissingEntries(&r, x, 1);  // X{1} is missing at 1 and 6
  EXPECT_EQ(RangeCountEntries(&r), 7);
  EXPECT_FALSE(RangeUsesEntry(&r, 6));

  // A series as the sample: missing and zero entries are skipped.
  EntryRange q = Range(1, 12);
  BuildMaskFromSeries(&q, x);
  EXPECT_EQ(RangeCountEntries(&q), 10);
  EXPECT_FALSE(RangeUsesEntry(&q, 2));
  EXPECT_FALSE(RangeUsesEntry(&q, 5));

  // Masked-out ends are trimmed when they were defaulted.
  EntryRange t = Excluding(1, 12, {1, 2, 12});
  t.firstDefaulted = true;
  TrimRangeToMask(&t, true);
  EXPECT_EQ(t.first, 3);
  EXPECT_EQ(t.last, 12);
}

TEST_F(RangesTest, ExpressionMasksAndValues) {
  static const ExpressionRunner runner = {
      [](const int64_t* code) { return code[0] != 0; },
      [](const int64_t* code, double* v) {
        // code[1]: a value per entry, chosen by the test.
        const int32_t t = CurrentEntry;
        *v = code[1] == 1 ? (t % 3 == 0 ? 0.0 : 1.0) : (t == 2 ? MissingValue : t - 4.0);
        return true;
      }};
  SetExpressionRunner(&runner);
  SetDefaultLength(10);
  CurrentEntry = 77;
  const int64_t everyThird[] = {1, 1};
  EntryRange r = Range(1, 9);
  BuildMaskFromExpression(&r, everyThird);
  EXPECT_EQ(RangeCountEntries(&r), 6);
  EXPECT_EQ(CurrentEntry, 77);

  const int64_t shifted[] = {1, 2};
  for (int exclusion : {0, 1, 2, 3}) {
    EntryRange q = Range(1, 8);
    EntryValues v = EvaluateExpressionOverRange(&q, shifted, exclusion);
    ASSERT_TRUE(v);
    EXPECT_EQ(v[8], 4.0);
    const int want[] = {8, 7, 5, 4};  // values -3, NA, -1, 0, 1, 2, 3, 4
    EXPECT_EQ(RangeCountEntries(&q), want[exclusion]) << exclusion;
  }
  const int64_t notReady[] = {0, 1};
  EntryRange q = Range(1, 8);
  EXPECT_FALSE(EvaluateExpressionOverRange(&q, notReady, 1));
  BuildMaskFromExpression(&q, notReady);  // falls back to the SMPL: none
  EXPECT_FALSE(q.mask);
}

// An entry without a value (a lag before the data) drops that entry, never
// the expression; the panel lag check is up while the code runs.
TEST_F(RangesTest, ExpressionWithoutValueAtFirstEntry) {
  static uint8_t seen_check = 0;
  static const ExpressionRunner runner = {
      [](const int64_t*) { return true; },
      [](const int64_t*, double* v) {
        seen_check |= PanelLagCheck;
        if (CurrentEntry == 1) return false;
        *v = CurrentEntry;
        return true;
      }};
  SetExpressionRunner(&runner);
  const int64_t code[] = {1};
  PanelLagCheck = 0;
  EntryRange r = Range(1, 6);
  BuildMaskFromExpression(&r, code);
  EXPECT_EQ(RangeCountEntries(&r), 5);
  EXPECT_FALSE(RangeUsesEntry(&r, 1));
  EntryRange q = Range(1, 6);
  EntryValues v = EvaluateExpressionOverRange(&q, code, 3);
  ASSERT_TRUE(v);
  EXPECT_TRUE(IsMissing(v[1]));
  EXPECT_EQ(v[6], 6.0);
  EXPECT_EQ(RangeCountEntries(&q), 5);
  EXPECT_EQ(seen_check, 1);
  EXPECT_EQ(PanelLagCheck, 0);
}

TEST_F(RangesTest, OtherDefaultHelpers) {
  EntryRange r = Unset();
  ApplyDefaultRangeQuiet(&r);  // nothing known: stays unset, no error
  EXPECT_EQ(r.first, kRangeUnset);
  EXPECT_EQ(r.last, kRangeUnset);
  DefaultComplexLength = 64;
  r = Unset();
  ApplyComplexDefaultRange(&r);
  EXPECT_EQ(r.first, 1);
  EXPECT_EQ(r.last, 64);
  r = Unset();
  RangeFillUnset(&r, 3, 9);
  EXPECT_EQ(r.first, 3);
  EXPECT_EQ(r.last, 9);
  r = Range(7, 3);
  EXPECT_EQ(ErrorCode([&] { RangeAllocMask(&r); }), 511);

  SeriesRecord* x = MakeSeries("X", 1, {MissingValue, MissingValue, 3, 4, MissingValue});
  SeriesValidRange(x, &r);
  EXPECT_EQ(r.first, 3);
  EXPECT_EQ(r.last, 4);
  r = Unset();
  TrimRangeToDefinedRange(&r, x);
  EXPECT_EQ(r.first, 1);
  EXPECT_EQ(r.last, 5);
}

}  // namespace
