// Row accessors, weighted cross products and least squares from rows.
#include "numerics/regression/rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/calendar/calendar.h"
#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/workspace/ranges.h"
#include "numerics/linalg/ddouble.h"
#include "numerics/linalg/dense.h"
#include "tests/error_of.h"
#include "tests/numerics/regression_fixture.h"

namespace {

// -log10 of the relative error, capped at 15; -log10|est| where the true value is 0.
double Lre(double est, double truth) {
  // A true value of 0 has no relative error, so the absolute size of the estimate stands in for
  // it. An estimate of 2.002 against a truth of 2 gives err = 0.001, which scores 3 digits.
  const double err = truth == 0.0 ? std::fabs(est) : std::fabs(est - truth) / std::fabs(truth);
  // An exact match never reaches the logarithm of 0; it takes the cap directly.
  if (err == 0.0) return 15.0;
  return std::min(15.0, -std::log10(err));
}

// One data set with its reference answers. The constant is not among the stored columns: intercept
// says whether to add it in front, so the coefficient vectors hold stored + 1 values when it is
// set, with the constant first.
struct NistSet {
  std::string name;
  int32_t rows = 0, stored = 0;
  bool intercept = false;
  Vec y;
  std::vector<Vec> cols;  // stored columns
  Vec cert_b, cert_se, exact_b;
};

// Reads tagged lines in order. A SET line opens a data set and the CERT and EXACT lines after it
// append one coefficient each to the latest set, so they must follow their SET line and keep
// coefficient order. A file that cannot be opened yields an empty list, which the caller's check
// on the number of sets catches.
std::vector<NistSet> LoadNist() {
  std::ifstream in(std::string(MOLV_TEST_DATA_DIR) + "/nist_linear.txt");
  std::vector<NistSet> sets;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "SET") {
      NistSet set;
      int icpt = 0;
      s >> set.name >> set.rows >> set.stored >> icpt;
      set.intercept = icpt != 0;
      set.cols.assign(set.stored, Vec());
      // The data rows carry no tag. They are consumed here from the same stream, so the outer loop
      // resumes at the first tagged line after them; a wrong row count in the SET line would shift
      // everything that follows.
      for (int32_t r = 0; r < set.rows; ++r) {
        std::getline(in, line);
        std::istringstream row(line);
        std::string tok;
        row >> tok;
        // The response comes first on each row, then the stored regressors in column order.
        set.y.push_back(std::strtod(tok.c_str(), nullptr));
        for (int32_t j = 0; j < set.stored; ++j) {
          row >> tok;
          set.cols[j].push_back(std::strtod(tok.c_str(), nullptr));
        }
      }
      sets.push_back(std::move(set));
    } else if (tag == "CERT") {
      std::string b, se;
      s >> b >> se;
      sets.back().cert_b.push_back(std::strtod(b.c_str(), nullptr));
      sets.back().cert_se.push_back(std::strtod(se.c_str(), nullptr));
    } else if (tag == "EXACT") {
      std::string b;
      s >> b;
      sets.back().exact_b.push_back(std::strtod(b.c_str(), nullptr));
    }
  }
  return sets;
}

TEST(LeastSquaresFromRows, NistLinearSetsCertifiedDigits) {
  std::vector<NistSet> sets = LoadNist();
  ASSERT_EQ(sets.size(), 11u);
  for (NistSet& set : sets) {
    SCOPED_TRACE(set.name);
    std::vector<EntryValues> views;
    // An empty view stands for a column of ones, so the constant needs no storage.
    if (set.intercept) views.push_back(EntryValues{});  // the constant
    for (Vec& c : set.cols) views.push_back(View(c));
    const int32_t k = static_cast<int32_t>(views.size());
    RowAccessor acc;
    EntryRange range = Range(1, set.rows);
    RowAccessorInitSeries(&acc, k, views.data(), &range);
    Vec H(PackedSize(k)), c(k), b(k), diag(k), row(k);
    LeastSquaresExtras ex;
    ASSERT_TRUE(SolveLeastSquaresFromRows(H.data(), c.data(), b.data(), diag.data(), &acc, View(set.y), k, row.data(),
                                          &range, &ex));
    // Full rank is required even for the badly conditioned sets: a column dropped as collinear
    // would leave a 0 coefficient.
    EXPECT_EQ(ex.rank, k);
    EXPECT_EQ(ex.count, set.rows);
    // RSS from the returned b, summed exactly enough not to matter.
    DDouble rss;
    // The residuals are formed in double-double arithmetic from the returned b, so rounding in
    // this check does not blur the digits measured for the standard errors.
    for (int32_t t = 0; t < set.rows; ++t) {
      DDouble e{set.y[t], 0.0};
      for (int32_t j = 0; j < k; ++j) {
        // With an intercept the views run one ahead of the stored columns: view 1 is cols[0]. The
        // empty view 0 supplies 1.0.
        const double x = views[j] ? set.cols[j - (set.intercept ? 1 : 0)][t] : 1.0;
        e = DdSub(e, DdTwoProd(b[j], x));
      }
      rss = DdAdd(rss, DdMul(e, e));
    }
    // The divisor is the residual degrees of freedom, and k already counts the constant. H is the
    // inverse cross-product matrix, so s2 times its diagonal gives the coefficient variances.
    const double s2 = rss.Value() / (set.rows - k);
    for (int32_t j = 0; j < k; ++j) {
      SCOPED_TRACE(j);
      const double se = std::sqrt(s2 * H[PackedIndex(j, j)]);
      // Filip is a tenth-degree polynomial fit and extremely ill-conditioned. It is held to 7.5
      // digits against the certified coefficients and its standard errors are not compared, but
      // against exact_b it must reach the same 12 digits as the other sets.
      if (set.name == "Filip") {
        EXPECT_GE(Lre(b[j], set.cert_b[j]), 7.5);
        EXPECT_GE(Lre(b[j], set.exact_b[j]), 12.0);
      } else {
        EXPECT_GE(Lre(b[j], set.cert_b[j]), 10.0);
        EXPECT_GE(Lre(se, set.cert_se[j]), 10.0);
        EXPECT_GE(Lre(b[j], set.exact_b[j]), 12.0);
      }
    }
  }
}

// One block of every quarter: the constant and four dummies are collinear,
// the last dummy drops and its coefficient is 0.
TEST(LeastSquaresFromRows, ExactCollinearityDropsLastPivot) {
  const int32_t T = 12;
  Vec y(T);
  std::vector<Vec> d(4, Vec(T, 0.0));
  // Twelve entries make three full cycles of four quarters. Each entry sets exactly one dummy, so
  // the four dummies add up to the constant column.
  for (int32_t t = 0; t < T; ++t) {
    d[t % 4][t] = 1.0;
    y[t] = 1.0 + 0.5 * (t % 4) + 0.01 * t * t;
  }
  // Column order decides which column goes: the constant and the first three dummies are
  // independent, and the fourth dummy is the first one they already explain.
  std::vector<EntryValues> views{EntryValues{}, View(d[0]), View(d[1]), View(d[2]), View(d[3])};
  RowAccessor acc;
  EntryRange range = Range(1, T);
  RowAccessorInitSeries(&acc, 5, views.data(), nullptr);
  Vec H(PackedSize(5)), c(5), b(5), row(5);
  LeastSquaresExtras ex;
  SolveLeastSquaresFromRows(H.data(), c.data(), b.data(), nullptr, &acc, View(y), 5, row.data(), &range, &ex);
  EXPECT_EQ(ex.rank, 4);
  EXPECT_EQ(b[4], 0.0);
  // The dropped column also has a zero row in the inverse, so it contributes no variance or
  // covariance.
  for (int32_t j = 0; j < 5; ++j) EXPECT_EQ(H[PackedIndex(4, j)], 0.0);
  // Constant = the quarter-4 mean; dummies = differences from it.
  double m[4] = {0, 0, 0, 0};
  // Each quarter occurs three times in the twelve entries, hence the division by 3.
  for (int32_t t = 0; t < T; ++t) m[t % 4] += y[t] / 3.0;
  EXPECT_NEAR(b[0], m[3], 1e-13);
  for (int32_t q = 0; q < 3; ++q) EXPECT_NEAR(b[q + 1], m[q] - m[3], 1e-13);
  double rss = 0.0;
  // Four free coefficients fit each quarter's mean exactly, so the residual sum of squares is the
  // variation within quarters.
  for (int32_t t = 0; t < T; ++t) rss += (y[t] - m[t % 4]) * (y[t] - m[t % 4]);
  EXPECT_NEAR(ex.rss, rss, 1e-13 * rss);
}

TEST(LeastSquaresFromRows, VarianceSeriesMatchesWeightedLm) {
  const ReferenceMatrix& X = RegRef("wls_x");
  // The reference matrix is stored by columns: the first X.rows values are the first regressor and
  // the rest the second.
  Vec x1(X.v.begin(), X.v.begin() + X.rows), x2(X.v.begin() + X.rows, X.v.end());
  Vec y = RegRef("wls_y").v, v = RegRef("wls_v").v;
  const int32_t T = X.rows;
  std::vector<EntryValues> views{EntryValues{}, View(x1), View(x2)};
  RowAccessor acc;
  EntryRange range = Range(1, T);
  range.spread = View(v);
  RowAccessorInitSeries(&acc, 3, views.data(), &range);
  Vec H(6), c(3), b(3), row(3);
  LeastSquaresExtras ex;
  SolveLeastSquaresFromRows(H.data(), c.data(), b.data(), nullptr, &acc, View(y), 3, row.data(), &range, &ex);
  const ReferenceMatrix& coef = RegRef("wls_coef");
  const ReferenceMatrix& unscaled = RegRef("wls_unscaled");
  for (int32_t j = 0; j < 3; ++j) {
    EXPECT_NEAR(b[j], coef.v[j], 1e-13 * std::fabs(coef.v[j]));
    // All nine pairs are compared, so both triangles of the full reference matrix are read against
    // the one packed copy of each element.
    for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(H[PackedIndex(i, j)], unscaled(i, j), 1e-13 * std::fabs(unscaled(i, j)));
  }
  EXPECT_NEAR(ex.rss, RegRef("wls_rss").v[0], 1e-12 * RegRef("wls_rss").v[0]);
}


// A 4-entry data set with a mask that drops entry 2.
struct Small {
  // The values of v are powers of two, so dividing by them adds no rounding to the expected sums.
  Vec x{1.0, 2.0, 4.0, 7.0}, z{2.0, -1.0, 0.5, 3.0}, y{1.0, 3.0, 2.0, 5.0}, v{1.0, 2.0, 4.0, 0.5};
  std::vector<uint8_t> maskBytes{1, 0, 1, 1};
  std::vector<EntryValues> views;
  EntryRange range = Range(1, 4);
  RowAccessor acc;
  Small() {
    views = {EntryValues{}, View(x), View(z)};
    // The mask has to be in the range before the accessor is set up, because the accessor takes it
    // from there. It points into maskBytes, so later changes to those bytes take effect without
    // another setup.
    range.mask = EntryMask{maskBytes.data(), 1, 4};
    RowAccessorInitSeries(&acc, 3, views.data(), &range);
  }
  // Entries are numbered from 1, vectors from 0. The mask is not consulted, so callers choose the
  // admitted entries themselves.
  Vec Row(int32_t t) const { return {1.0, x[t - 1], z[t - 1]}; }
};

TEST(Accumulators, MomentsCrossProductsAndWeights) {
  Small s;
  Vec row(3), out(6), mean(3);
  // Plain sums over entries 1, 3, 4 (entry 2 masked out).
  EXPECT_EQ(McovAccumulate(out.data(), nullptr, &s.acc, 3, row.data(), &s.range, 0), 3);
  Vec want(6, 0.0);
  for (int32_t t : {1, 3, 4}) {
    Vec r = s.Row(t);
    PackedAddOuterProduct(want.data(), r.data(), 3);
  }
  for (int a = 0; a < 6; ++a) EXPECT_DOUBLE_EQ(out[a], want[a]);
  // Centred and divided: the covariance (divisor n) of the admitted rows.
  McovAccumulate(out.data(), mean.data(), &s.acc, 3, row.data(), &s.range, kMcovCentre | kMcovDivide);
  EXPECT_DOUBLE_EQ(mean[1], (1.0 + 4.0 + 7.0) / 3.0);
  // The constant column equals its own mean, so its variance is exactly 0.
  EXPECT_EQ(out[PackedIndex(0, 0)], 0.0);
  // The mean is 4 and the deviations are -3, 0 and 3, so the variance is 18 / 3 = 6.
  EXPECT_DOUBLE_EQ(out[PackedIndex(1, 1)], 6.0);  // var of 1, 4, 7
  // A variance series scales the moment rows by 1/sqrt(v) and divides cross products by v.
  s.range.spread = View(s.v);
  McovAccumulate(out.data(), nullptr, &s.acc, 3, row.data(), &s.range, 0);
  EXPECT_DOUBLE_EQ(out[PackedIndex(1, 0)], 1.0 / 1.0 + 4.0 / 4.0 + 7.0 / 0.5);
  Vec g(3);
  EXPECT_EQ(CrossProductWithSeries(g.data(), &s.acc, 3, row.data(), &s.range, View(s.y)), 3);
  // The terms are 2, 0.25 and 30: the variance series divides each product once, not each factor.
  EXPECT_DOUBLE_EQ(g[2], 2.0 * 1.0 / 1.0 + 0.5 * 2.0 / 4.0 + 3.0 * 5.0 / 0.5);
  EXPECT_DOUBLE_EQ(WeightedSumSquares(View(s.y), &s.range), 1.0 + 4.0 / 4.0 + 25.0 / 0.5);
  // Two accessors: p x q, column-major, only entries both accept.
  RowAccessor one;
  std::vector<EntryValues> yv{View(s.y)};
  RowAccessorInitSeries(&one, 1, yv.data(), nullptr);
  Vec A(3), r1(1);
  EXPECT_EQ(CrossProductTwoAccessors(A.data(), &s.acc, 3, row.data(), &one, 1, r1.data(), &s.range), 3);
  // With one column on the right, A is 3 x 1 and its third element is the same weighted sum as
  // g[2].
  EXPECT_DOUBLE_EQ(A[2], g[2]);
  // A weight series without a variance series multiplies the moment rows by w.
  s.range.spread = EntryValues{};
  s.range.weight = View(s.v);
  McovAccumulate(out.data(), nullptr, &s.acc, 3, row.data(), &s.range, 0);
  // The weight multiplies both factors of a cross product and so enters squared: weights 1, 4 and
  // 0.5 give 1 + 16 + 0.25 for the constant.
  EXPECT_DOUBLE_EQ(out[PackedIndex(0, 0)], 1.0 + 16.0 + 0.25);
}

TEST(Accumulators, EmptySampleCountsZeroAndCentringIsAnError) {
  Small s;
  // Assigning the same number of bytes keeps the vector's storage, so the mask pointers held by
  // the range and the accessor stay valid and now reject every entry.
  s.maskBytes.assign(4, 0);
  // The outputs start at 9 so that the zeros expected below show they were written even though no
  // entry was admitted.
  Vec row(3), out(6, 9.0), mean(3, 9.0), g(3, 9.0);
  EXPECT_EQ(McovAccumulate(out.data(), nullptr, &s.acc, 3, row.data(), &s.range, kMcovDivide), 0);
  EXPECT_EQ(out, Vec(6, 0.0));
  EXPECT_EQ(CrossProductWithSeries(g.data(), &s.acc, 3, row.data(), &s.range, View(s.y)), 0);
  EXPECT_EQ(g, Vec(3, 0.0));
  // Dividing an empty sum leaves zeros, but a mean of no entries does not exist, so centring
  // raises error 510 instead.
  EXPECT_EQ(QuietErrorOf([&] {
              McovAccumulate(out.data(), mean.data(), &s.acc, 3, row.data(), &s.range, kMcovCentre);
            }),
            510);
}

// Row functions may transform a row or reject the entry.
bool KeepPositiveSecond(int32_t, double* row, int32_t, void* data) {
  // The call is counted before the decision, so rejected entries count too.
  ++*static_cast<int*>(data);
  row[0] *= 10.0;
  return row[1] > 1.5;
}

TEST(RowAccessorTest, ElementsMaskAndRowFunction) {
  Small s;
  Vec row(3);
  EXPECT_FALSE(RowAccessorFetch(&s.acc, 2, row.data()));  // masked
  ASSERT_TRUE(RowAccessorFetch(&s.acc, 3, row.data()));
  EXPECT_EQ(row, (Vec{1.0, 4.0, 0.5}));
  // Entries the views do not cover read as missing.
  RowAccessor plain;
  RowAccessorInitSeries(&plain, 3, s.views.data(), nullptr);
  // Entry 9 lies past the four stored values. The fetch still succeeds: the constant reads 1 and
  // the series read missing, so success alone does not mean the row is complete.
  ASSERT_TRUE(RowAccessorFetch(&plain, 9, row.data()));
  EXPECT_EQ(row[0], 1.0);
  EXPECT_TRUE(IsMissing(row[1]));
  int calls = 0;
  plain.rowFunction = KeepPositiveSecond;
  plain.rowData = &calls;
  EXPECT_FALSE(RowAccessorFetch(&plain, 1, row.data()));
  ASSERT_TRUE(RowAccessorFetch(&plain, 3, row.data()));
  EXPECT_EQ(row[0], 10.0);
  EXPECT_EQ(calls, 2);
  // The rejection reaches the accumulators (x = 1 fails, 2, 4, 7 pass).
  Vec out(6);
  // Entry 2 is counted although s.range masks it. This accessor was set up without a range and
  // carries no mask, and the accumulator admits what the accessor accepts.
  EXPECT_EQ(McovAccumulate(out.data(), nullptr, &plain, 3, row.data(), &s.range, 0), 3);
}

TEST(RowAccessorTest, DifferencesAndIndividualMeans) {
  // Two individuals of three periods.
  Vec x{1.0, 4.0, 10.0, 2.0, 2.5, 3.0};
  std::vector<EntryValues> views{View(x), EntryValues{}};
  // The third value less the second: 10 - 4 = 6. The constant in the next check differences to 0.
  EXPECT_EQ(SeriesDifferenceElement(3, 0, views.data(), nullptr), 6.0);
  EXPECT_EQ(SeriesDifferenceElement(3, 1, views.data(), nullptr), 0.0);
  std::vector<uint8_t> mask{1, 1, 0, 1, 1, 1};
  EntryMask m{mask.data(), 1, 6};
  CurrentCalendar.structure = kCalendarPanel;
  // With three periods per individual, entries 1 to 3 form the first individual and 4 to 6 the
  // second.
  CurrentCalendar.per = 3;
  EXPECT_DOUBLE_EQ(IndividualMeanElement(2, 0, views.data(), nullptr), 5.0);
  // The mask removes entry 3, leaving (1 + 4) / 2 = 2.5. The second individual is untouched, and
  // its mean (2 + 2.5 + 3) / 3 happens to be 2.5 as well.
  EXPECT_DOUBLE_EQ(IndividualMeanElement(1, 0, views.data(), &m), 2.5);
  EXPECT_DOUBLE_EQ(IndividualMeanElement(6, 0, views.data(), &m), 2.5);
  EXPECT_EQ(IndividualMeanElement(6, 1, views.data(), &m), 1.0);
  // The calendar is global state, so it must be restored for later tests. Without a panel, the
  // next check averages all six entries as one individual.
  ResetCurrentCalendar();
  EXPECT_DOUBLE_EQ(IndividualMeanElement(6, 0, views.data(), nullptr), 22.5 / 6.0);
}

TEST(SeriesSummaries, MomentsAndExtremes) {
  const double M = MissingValue;
  Vec x{2.0, M, 4.0, 9.0, 6.0};
  std::vector<uint8_t> mask{1, 1, 1, 0, 1};
  EntryRange range = Range(1, 5);
  range.mask = EntryMask{mask.data(), 1, 5};
  double out[3];
  EXPECT_EQ(SeriesMoments(View(x), &range, 3, true, out), 3);  // 2, 4, 6
  // Entry 2 is missing and entry 4 is masked. The central moments divide by the count: (4 + 0 + 4)
  // / 3, and the third cancels as -8 + 0 + 8.
  EXPECT_DOUBLE_EQ(out[0], 4.0);
  EXPECT_DOUBLE_EQ(out[1], 8.0 / 3.0);
  EXPECT_DOUBLE_EQ(out[2], 0.0);
  EXPECT_EQ(SeriesMoments(View(x), &range, 3, false, out), 3);
  // Without centring these are raw moments: (4 + 16 + 36) / 3 and (8 + 64 + 216) / 3.
  EXPECT_DOUBLE_EQ(out[1], 56.0 / 3.0);
  EXPECT_DOUBLE_EQ(out[2], 288.0 / 3.0);
  double lo = 0, hi = 0;
  ASSERT_TRUE(SeriesMinMax(View(x), &range, &lo, &hi));
  EXPECT_EQ(lo, 2.0);
  // The masked 9 must not become the maximum.
  EXPECT_EQ(hi, 6.0);
  // Identical values: the value and zero central moments; only missing: count 0, zeros.
  Vec same(4, 3.25), none(3, M);
  EntryRange r4 = Range(1, 4), r3 = Range(1, 3);
  EXPECT_EQ(SeriesMoments(View(same), &r4, 3, true, out), 4);
  EXPECT_EQ(out[0], 3.25);
  EXPECT_EQ(out[1], 0.0);
  EXPECT_EQ(SeriesMoments(View(none), &r3, 2, true, out), 0);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_FALSE(SeriesMinMax(View(none), &r3, &lo, &hi));
}

}  // namespace

// The normal equations of a shared design solved for several right-hand
// sides at once: each side as if alone, with its own residual sum of squares,
// and the dropped pivot of a collinear design left at 0 in every side.
TEST(ExtendedNormalEquations, SeveralRightHandSidesShareOneFactor) {
  const int32_t T = 12;
  Vec y1(T), y2(T), d(T, 0.0), e(T, 0.0);
  for (int32_t t = 0; t < T; ++t) {
    d[t] = t % 2 == 0 ? 1.0 : 0.0;
    e[t] = 1.0 - d[t];  // with the constant: collinear
    y1[t] = std::sin(0.3 * t) + 0.1 * t;
    y2[t] = std::cos(0.7 * t);
  }
  std::vector<EntryValues> views{EntryValues{}, View(d), View(e), View(y1), View(y2)};
  RowAccessor acc;
  EntryRange range = Range(1, T);
  RowAccessorInitSeries(&acc, 5, views.data(), nullptr);
  Vec hi(PackedSize(5)), lo(PackedSize(5)), row(5);
  // The two right-hand sides ride along as ordinary columns, so one pass yields the design's cross
  // products, those with each side and each side's own square. Each element is a high part plus a
  // low part that holds the rounding remainder.
  ExtendedCrossProducts(hi.data(), lo.data(), nullptr, nullptr, nullptr, &acc, EntryValues{}, 5, row.data(), &range);
  // The design is the first three columns; the sides are columns 4 and 5.
  Vec c_hi(6), c_lo(6), yy_hi(2), yy_lo(2);
  for (int32_t k = 0; k < 2; ++k) {
    for (int32_t r = 0; r < 3; ++r) {
      // Side k is row 3 + k of the packed matrix, and its first three elements are its products
      // with the design. The design itself is the leading 3 x 3 block, so hi and lo can be passed
      // to the solver as they are.
      c_hi[3 * k + r] = hi[PackedIndex(3 + k, r)];
      c_lo[3 * k + r] = lo[PackedIndex(3 + k, r)];
    }
    yy_hi[k] = hi[PackedIndex(3 + k, 3 + k)];
    yy_lo[k] = lo[PackedIndex(3 + k, 3 + k)];
  }
  Vec both(6), inverse(PackedSize(3)), rss(2);
  EXPECT_EQ(SolveExtendedNormalEquations(hi.data(), lo.data(), 3, c_hi.data(), c_lo.data(), 2, inverse.data(),
                                         both.data(), yy_hi.data(), yy_lo.data(), rss.data()),
            2);
  for (int32_t k = 0; k < 2; ++k) {
    Vec alone(3), alone_inverse(PackedSize(3));
    double alone_rss = 0.0;
    // Each side is solved again from the same hi and lo, so the comparison relies on the joint
    // solve leaving its inputs unchanged.
    SolveExtendedNormalEquations(hi.data(), lo.data(), 3, &c_hi[3 * k], &c_lo[3 * k], 1, alone_inverse.data(),
                                 alone.data(), &yy_hi[k], &yy_lo[k], &alone_rss);
    // Equality is exact here: sharing a factor must not alter even the last bit of a side's
    // answer.
    for (int32_t r = 0; r < 3; ++r) EXPECT_EQ(both[3 * k + r], alone[r]);
    EXPECT_EQ(both[3 * k + 2], 0.0);
    EXPECT_EQ(rss[k], alone_rss);
    EXPECT_EQ(inverse, alone_inverse);
    // The fit is the mean of each half.
    const Vec& y = k == 0 ? y1 : y2;
    double m[2] = {0, 0}, sum = 0;
    for (int32_t t = 0; t < T; ++t) m[t % 2] += y[t] / (T / 2);
    for (int32_t t = 0; t < T; ++t) sum += (y[t] - m[t % 2]) * (y[t] - m[t % 2]);
    // With the second dummy dropped, the constant is the mean of the odd t and the coefficient of
    // d is the even mean less the odd one.
    EXPECT_NEAR(both[3 * k], m[1], 1e-14);
    EXPECT_NEAR(both[3 * k + 1], m[0] - m[1], 1e-14);
    EXPECT_NEAR(rss[k], sum, 1e-13 * sum);
  }
}
