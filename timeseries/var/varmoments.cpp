/*
 * Accumulates the cross products of a set of columns over an entry range in double-double
 * precision, then solves least squares problems for chosen subsets of them without going back to
 * the data. Accumulate or AccumulateColumns has to run first; both fill the packed arrays hi_ and
 * lo_. Column and Columns turn series and lag into the positions that Value and Solve expect.
 */
#include "timeseries/var/varmoments.h"

#include <algorithm>

#include "core/base/errors.h"
#include "core/workspace/ranges.h"
#include "estimation/results/resultsblock.h"
#include "numerics/linalg/ddouble.h"
#include "numerics/linalg/dense.h"
#include "numerics/regression/rows.h"

void SystemMoments::Accumulate(const std::vector<SeriesLagPair>& pairs, const EntryRange& range) {
  pairs_.clear();
  // A pair listed twice gets one column, the first, so Column has a single answer: X1, Y1, X1
  // makes two columns.
  for (const SeriesLagPair& p : pairs)
    if (FindSeriesLagPair(pairs_.data(), static_cast<int32_t>(pairs_.size()), p.series, p.lag) < 0) pairs_.push_back(p);
  std::vector<EntryValues> views(pairs_.size());
  GetRegressorDataPointers(pairs_.data(), static_cast<int32_t>(pairs_.size()), views.data());
  AccumulateColumns(views, range);
}

void SystemMoments::AccumulateColumns(const std::vector<EntryValues>& columns, const EntryRange& range) {
  width_ = static_cast<int32_t>(columns.size());
  // Columns passed in directly may have no pairs to name them, so placeholders keep the sizes
  // equal and callers address such columns by position.
  if (pairs_.size() != columns.size()) pairs_.assign(columns.size(), SeriesLagPair{kRangeEmpty, 0});
  RowAccessor accessor;
  RowAccessorInitSeries(&accessor, width_, columns.data(), &range);
  hi_.assign(static_cast<size_t>(PackedSize(width_)), 0.0);
  lo_.assign(hi_.size(), 0.0);
  // At least one element, so that the row buffer exists even with no columns.
  std::vector<double> row(static_cast<size_t>(std::max(width_, 1)));
  ExtendedCrossProducts(hi_.data(), lo_.data(), nullptr, nullptr, nullptr, &accessor, EntryValues{}, width_,
                        row.data(), &range);
}

int32_t SystemMoments::Column(int32_t series, int32_t lag) const {
  const int32_t at = FindSeriesLagPair(pairs_.data(), static_cast<int32_t>(pairs_.size()), series, lag);
  if (at < 0) MOLV_PROGRAM_BUG();
  return at;
}

std::vector<int32_t> SystemMoments::Columns(const std::vector<SeriesLagPair>& pairs) const {
  std::vector<int32_t> out;
  for (const SeriesLagPair& p : pairs) out.push_back(Column(p.series, p.lag));
  return out;
}

double SystemMoments::Value(int32_t a, int32_t b) const {
  // One triangle is stored, so the larger index goes first and the order of a and b does not
  // matter.
  const int64_t at = PackedIndex(std::max(a, b), std::min(a, b));
  return hi_[static_cast<size_t>(at)] + lo_[static_cast<size_t>(at)];
}

int32_t SystemMoments::Solve(const std::vector<int32_t>& columns, const std::vector<int32_t>& rhs,
                             const MomentPrior& prior, double* inverse, double* b, double* rss) const {
  const auto K = static_cast<int32_t>(columns.size());
  const auto m = static_cast<int32_t>(rhs.size());
  auto at = [&](int32_t x, int32_t y) { return static_cast<size_t>(PackedIndex(std::max(x, y), std::min(x, y))); };
  std::vector<double> h_hi(static_cast<size_t>(PackedSize(K))), h_lo(h_hi.size());
  for (int32_t r = 0; r < K; ++r)
    for (int32_t c = 0; c <= r; ++c) {
      const size_t from = at(columns[static_cast<size_t>(r)], columns[static_cast<size_t>(c)]);
      DDouble v{hi_[from], lo_[from]};
      if (r == c && !prior.diagonal.empty()) {
        // The prior's diagonal entry is squared here: 0.5 adds 0.25. DdTwoProd keeps the rounding
        // error of the square in the low part.
        const double d = prior.diagonal[static_cast<size_t>(r)];
        v = DdAdd(v, DdTwoProd(d, d));
      }
      h_hi[static_cast<size_t>(PackedIndex(r, c))] = v.hi;
      h_lo[static_cast<size_t>(PackedIndex(r, c))] = v.lo;
    }
  std::vector<double> c_hi(static_cast<size_t>(K) * m), c_lo(c_hi.size()), yy_hi(static_cast<size_t>(m)),
      yy_lo(static_cast<size_t>(m));
  for (int32_t k = 0; k < m; ++k) {
    const int32_t y = rhs[static_cast<size_t>(k)];
    for (int32_t r = 0; r < K; ++r) {
      const size_t from = at(columns[static_cast<size_t>(r)], y);
      DDouble v{hi_[from], lo_[from]};
      // Unlike the diagonal, these values are added as they stand, and the same ones go to each
      // right-hand side.
      if (!prior.rhs.empty()) v = DdAdd(v, DDouble{prior.rhs[static_cast<size_t>(r)], 0.0});
      c_hi[static_cast<size_t>(k) * K + r] = v.hi;
      c_lo[static_cast<size_t>(k) * K + r] = v.lo;
    }
    yy_hi[static_cast<size_t>(k)] = hi_[at(y, y)];
    yy_lo[static_cast<size_t>(k)] = lo_[at(y, y)];
  }
  std::vector<double> rss_all(static_cast<size_t>(m));
  const int32_t rank = SolveExtendedNormalEquations(h_hi.data(), h_lo.data(), K, c_hi.data(), c_lo.data(), m, inverse,
                                                    b, yy_hi.data(), yy_lo.data(), rss_all.data());
  // With several right-hand sides, only the residual sum of squares of the first is returned. A
  // negative rank is reported as 0.
  if (rss != nullptr && m > 0) *rss = rss_all[0];
  return std::max(rank, 0);
}
