// The cross products of every distinct variable of a system over its
// sample, summed in double-double precision, and the normal equations of
// any equation solved from them.
#pragma once
#include <cstdint>
#include <vector>

#include "core/base/entryvec.h"
#include "core/program/lagcards.h"

struct EntryRange;

// What a prior adds to one equation's normal equations: d_p^2 to diagonal
// element p, and rhs_p to element p of X'y.
struct MomentPrior {
  std::vector<double> diagonal;
  std::vector<double> rhs;
};

class SystemMoments {
 public:
  // The distinct pairs among the given ones, in order of first appearance,
  // summed over the range (mask and spread honoured).
  void Accumulate(const std::vector<SeriesLagPair>& pairs, const EntryRange& range);
  // The same over given columns (views; an empty view is the constant).
  void AccumulateColumns(const std::vector<EntryValues>& columns, const EntryRange& range);
  int32_t Column(int32_t series, int32_t lag) const;
  std::vector<int32_t> Columns(const std::vector<SeriesLagPair>& pairs) const;
  double Value(int32_t a, int32_t b) const;
  // Regressors `columns` on each of the right-hand columns: coefficients
  // (columns.size() each) into b, the inverse (packed; may be null) and, for
  // one right-hand side, the residual sum of squares into rss (may be null).
  // Returns the rank.
  int32_t Solve(const std::vector<int32_t>& columns, const std::vector<int32_t>& rhs, const MomentPrior& prior,
                double* inverse, double* b, double* rss) const;

 private:
  std::vector<SeriesLagPair> pairs_;
  int32_t width_ = 0;
  std::vector<double> hi_, lo_;  // packed width_
};
