/*
 * Turns moments already computed elsewhere into test statistics, and finds fractiles directly from
 * a series. The moment part works in stages by sample size: each higher statistic needs more
 * values and a positive standard deviation, and its flag stays false otherwise.
 */
#include "numerics/stats/descstats.h"

#include <cmath>

#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/workspace/ranges.h"
#include "numerics/special/distributions.h"
#include "numerics/regression/rows.h"
#include "numerics/stats/sort.h"
#include "numerics/special/special.h"

namespace {
double TwoSidedNormal(double z) {
  double tail = 0.0;
  NormalCdfAndTail(z, nullptr, &tail);
  return 2.0 * tail;
}
}  // namespace

MomentStatistics StatisticsFromMoments(int32_t n, double mean, double m2, double m3, double m4) {
  MomentStatistics s;
  s.n = n;
  s.mean = mean;
  const double dn = n;
  s.variance = n >= 2 ? m2 * dn / (dn - 1.0) : 0.0;
  s.sd = std::sqrt(s.variance);
  s.seMean = n >= 1 ? s.sd / std::sqrt(dn) : MissingValue;
  // Without spread the ratios below would divide by zero, so the function stops here with both
  // flags false.
  if (!(s.sd > 0.0)) {
    s.t = s.tSignif = MissingValue;
    return s;
  }
  s.t = std::sqrt(dn) * mean / s.sd;
  s.tSignif = TTestSignificance(s.t, dn - 1.0);
  const double s2 = s.variance;
  if (n > 2) {
    const double c = (dn - 1.0) * (dn - 2.0);
    s.haveSkewness = true;
    s.skewness = dn * dn / c * m3 / (s2 * s.sd);
    s.skewnessSignif = TwoSidedNormal(s.skewness / std::sqrt(6.0 * dn / c));
  }
  if (n > 3) {
    const double c = (dn - 1.0) * (dn - 2.0) * (dn - 3.0);
    s.haveKurtosis = true;
    s.kurtosis = dn * dn / c * ((dn + 1.0) * m4 - 3.0 * (dn - 1.0) * m2 * m2) / (s2 * s2);
    s.kurtosisSignif = TwoSidedNormal(s.kurtosis / std::sqrt(24.0 * dn * (dn + 1.0) / c));
    // Skewness is already set, since n > 3 implies n > 2. With n = 24, skewness 0.5 and kurtosis 1
    // the two terms add 1 each, giving 2.
    s.jarqueBera = dn * (s.skewness * s.skewness / 6.0 + s.kurtosis * s.kurtosis / 24.0);
    s.jarqueBeraSignif = ChiSquaredSignificance(s.jarqueBera, 2.0);
  }
  return s;
}

int32_t SeriesFractiles(const EntryValues& x, const EntryRange* range, const double* p, int32_t count, double* out) {
  const int64_t N = range->last >= range->first ? int64_t(range->last) - range->first + 1 : 0;
  // With no mask and both ends in storage the values are read in place; otherwise the used, valid
  // ones are gathered into a temporary array first.
  if (N > 0 && !range->mask && x.Covers(range->first) && x.Covers(range->last))
    return FractilesOfValues(x.At(range->first), N, p, count, out);
  auto* values = static_cast<double*>(MemAllocTemp(N > 0 ? N : 1, sizeof(double)));
  int32_t v = 0;
  for (int64_t t = range->first; t <= range->last; ++t) {
    if (!RangeUsesEntry(range, t)) continue;
    const double value = ViewValueAt(x, t);
    if (IsValidValue(value)) values[v++] = value;
  }
  FractilesBySelection(values, v, p, count, out);
  return v;
}
