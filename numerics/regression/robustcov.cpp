/*
 * Estimates the covariance of summed moment rows when they may be heteroskedastic, autocorrelated
 * or clustered. The settings are prepared first, from a lag window, the user's weights or a
 * cluster series, and the dispatcher then picks a form by their kind. The lag-window and cluster
 * forms build a table of moment rows once and sum weighted outer products of its rows or of
 * cluster totals; the residual-autocovariance form multiplies residual and regressor sums lag by
 * lag. Weights are stored with lag 0 in the middle, and symmetric weights give packed output.
 */
#include "numerics/regression/robustcov.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/base/errors.h"
#include "core/calendar/calendar.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/pump.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "numerics/linalg/dense.h"
#include "numerics/regression/momentrows.h"

namespace {

// Start of row i in a packed lower triangle: row 3 begins at 6, after rows of 1, 2 and 3 elements.
inline int64_t Row0(int32_t i) { return static_cast<int64_t>(i) * (i + 1) / 2; }

// The index is L + k or L - k, not the lag itself. A null table, as set up for zero lags, counts
// as a weight of 1.
inline double Weight(const CovarianceSettings* s, int32_t index) {
  return s->weights != nullptr ? s->weights[index] : 1.0;
}

bool Packed(const CovarianceSettings* s) { return s->symmetric != 0; }

// The moment rows of the range: f_t = row x u_t / v_t (when a residual or
// variance series exists), over sqrt(1 - h_t) for the DM2 window, less the
// offset and (with the flag) the centre.
void FormMomentRows(MomentRowTable* mr, const EntryValues* residuals, RegressionWork* work, int flags,
                    const EntryRange* range, bool leverage) {
  const int32_t n = work->n;
  mr->Reset(range, n);
  const bool centre = (flags & kRobustCentre) != 0 && work->centre != nullptr;
  for (int64_t t = range->first; t <= range->last; ++t) {
    double* f = mr->Row(t);
    // A rejected entry keeps its slot in the table, so the row k places back is still the row of
    // entry t - k and gaps do not shift the lags.
    if (!RowAccessorFetch(&work->accessor, t, f)) continue;
    mr->accepted[t - range->first] = 1;
    double scale = 1.0;
    // h is taken from the raw row, before the residual scales it: h = 0.19 gives a factor of 1 /
    // 0.9.
    if (leverage && work->weight != nullptr) scale = 1.0 / std::sqrt(1.0 - PackedQuadForm(work->weight, f, n));
    if (residuals != nullptr || range->spread) {
      const double u = residuals != nullptr ? ViewValueAt(*residuals, t) : 1.0;
      const double v = range->spread ? ViewValueAt(range->spread, t) : 1.0;
      scale *= u / v;
    }
    if (scale != 1.0) VecScale(f, n, scale);
    if (work->offset != nullptr) VecSub(f, work->offset, f, n);
    if (centre) VecSub(f, work->centre, f, n);
  }
}

}  // namespace

// ---- Lag windows --------------------------------------------------------------

double* MakeLagWindowWeights(int32_t L, double width, int32_t type, double damping) {
  if (L < 0) L = 0;
  // Lag k sits at L + k and its mirror at L - k, so L = 3 takes 7 weights with lag 0 at index 3.
  double* w = static_cast<double*>(MemAllocTemp(2 * static_cast<int64_t>(L) + 1, sizeof(double)));
  const bool fits_byte = type >= -128 && type <= 127;
  double previous = 0.0;
  for (int64_t i = 0; i <= L; ++i) {
    // Dividing by width + 1 leaves the last lag a positive weight: width 4 gives Bartlett weights
    // 1, 0.8, 0.6, 0.4 and 0.2.
    const double x = i / (width + 1.0);
    double v;
    if (!fits_byte || type >= 8) {
      v = previous;  // no window: every weight stays 0
    } else if (type == kWindowNeweyWest || type == kWindowBartlett) {
      v = 1.0 - x;
    } else if (type == kWindowDamped) {
      v = std::pow(1.0 - x, damping);
    } else if (type == kWindowParzen) {
      // The two pieces meet at x = 0.5, where both give 0.25. For a whole width equal to L, the
      // integer cut at L / 2 puts x below 0.5 in the first piece: with L = 4, lag 2 (x = 0.4) gets
      // 0.424 and lag 3 (x = 0.6) gets 0.128.
      v = i <= L / 2 ? 1.0 - 6.0 * x * x * (1.0 - x) : 2.0 * (1.0 - x) * (1.0 - x) * (1.0 - x);
    } else if (type == kWindowQuadSpectral) {
      if (x == 0.0) {
        // The formula below is 0 / 0 at lag 0; its limit is 1.
        v = 1.0;
      } else {
        const double z = 6.0 * std::numbers::pi * x / 5.0;
        v = 25.0 / (12.0 * std::numbers::pi * std::numbers::pi * x * x) * (std::sin(z) / z - std::cos(z));
      }
    } else {
      v = 1.0;
    }
    previous = v;
    w[L + i] = v;
    w[L - i] = v;
  }
  return w;
}

bool LagWeightsSymmetric(const double* weights, int32_t L) {
  if (weights == nullptr) return true;
  // The comparison is exact, and one unequal pair switches the forms to dense output: 0.5, 1, 0.5
  // is symmetric, 0.2, 1, 0.5 is not.
  for (int64_t k = 1; k <= L; ++k)
    if (weights[L - k] != weights[L + k]) return false;
  return true;
}

void SetupLagWindow(CovarianceSettings* settings, const double* lag, int32_t window, const double* user_weights,
                    int32_t user_weight_count, const double* damping, const EntryValues* cluster,
                    const EntryRange* range) {
  CovarianceSettings& s = *settings;
  s = CovarianceSettings{};
  // A lag count is a whole number of 0 or more; the quadratic spectral
  // window's value is a bandwidth and may be fractional. Anything else would
  // be read as some other count without a word.
  if (lag != nullptr) {
    // User weights and clusters take precedence over the window argument, so a fractional value is
    // accepted only when the quadratic spectral window will really be used.
    const bool bandwidth = user_weights == nullptr && cluster == nullptr && window == kWindowQuadSpectral;
    if (!IsValidValue(*lag) || *lag < 0 || (!bandwidth && *lag != std::floor(*lag))) {
      char text[32] = "NA";
      if (IsValidValue(*lag)) std::snprintf(text, sizeof text, "%.15g", *lag);
      RaiseError(136, "LAGS", text);
    }
  }
  s.damping = damping != nullptr ? std::fabs(*damping) : 0.0;
  s.width = lag != nullptr ? *lag : 0.0;
  s.symmetric = 1;
  if (cluster != nullptr) {
    // Sums over clusters: no lag window at all.
    s.window = kWindowCluster;
    s.kind = kCovCluster;
    s.cluster = *cluster;
    // The cluster form reads its rows through this mask, while the value table is built from the
    // same range, so both work from one set of entries.
    s.clusterBlock.mask = range->mask;
    s.clusterBlock.series = *cluster;
    s.values = BuildValueFrequencyTable(*cluster, range);
    return;
  }
  if (user_weights != nullptr) {
    s.window = kWindowUserWeights;
    // Seven weights give 3 lags with the centre at index 3. An even count leaves the last weight
    // unread: six give 2 lags and use indices 0 to 4.
    s.lags = user_weight_count > 0 ? (user_weight_count - 1) / 2 : 0;
    // The array is borrowed, not copied, and must outlive the settings.
    s.weights = user_weights;
    s.symmetric = LagWeightsSymmetric(user_weights, s.lags) ? 1 : 0;
  } else {
    s.window = static_cast<uint8_t>(window);
    const bool panel = CalendarIsPanel() && CurrentCalendar.per >= 1;
    int32_t entries = range->last >= range->first ? range->last - range->first + 1 : 0;
    if (panel) entries = std::min(entries, CurrentCalendar.per);
    if (window == kWindowQuadSpectral) {
      // This window does not cut off at its bandwidth, so every lag the entries allow is used and
      // width only shapes the weights.
      s.lags = std::max(entries - 1, 0);
    } else if (window == kWindowPanel) {
      s.lags = panel ? CurrentCalendar.per - 1 : 0;
    } else if (window == kWindowWhite || window == kWindowDm1 || window == kWindowDm2) {
      s.lags = 0;  // heteroskedasticity-consistent forms: no lags
    } else {
      // No lag reaches past the entries (the forms stop there anyway): a
      // larger count is cut to the most the entries hold, and the window's
      // weights are those of that count, the one the output names.
      const double most = std::max(entries - 1, 0);
      // With 10 entries and 12 lags asked for, width becomes 9, and the Bartlett weight at lag 1
      // is 1 - 1/10 rather than 1 - 1/13.
      if (s.width > most) s.width = most;
      s.lags = static_cast<int32_t>(s.width);
    }
    // A power of 0 makes every damped weight 1 and a power of 1 gives the Bartlett weights, so
    // both cases take the simpler window's code. A null damping argument counts as 0 and ends up
    // flat.
    if (window == kWindowDamped && s.damping == 0.0) s.window = kWindowFlat;
    if (window == kWindowDamped && s.damping == 1.0) s.window = kWindowBartlett;
    s.weights = s.lags > 0 ? MakeLagWindowWeights(s.lags, s.width, s.window, s.damping) : nullptr;
  }
  s.kind = kCovLagWindow;
}

// ---- The forms ------------------------------------------------------------------

int32_t WeightedCrossProductDispatch(double* out, const EntryValues* residuals, RegressionWork* work, int flags,
                                     const EntryRange* range) {
  switch (work->settings->kind) {
    case kCovLagWindow:
      return LagWindowCrossProduct(out, residuals, work, flags, range);
    case kCovCluster:
      return ClusterCrossProduct(out, residuals, work, flags, range);
    default:
      return ResidualAutocovCrossProduct(out, residuals, work, flags, range);
  }
}

void RegressionRowMean(const EntryValues* residuals, RegressionWork* work, const EntryRange* range) {
  double* centre = work->centre;
  if (centre == nullptr) return;
  MomentRowTable mr;
  work->centre = nullptr;  // the mean is of the uncentred rows
  // The offset is still subtracted here, so the centre is the mean of what remains after it. The
  // DM2 leverage factor is left out of the mean.
  FormMomentRows(&mr, residuals, work, 0, range, false);
  work->centre = centre;
  const int32_t n = work->n;
  VecZero(centre, n);
  int32_t count = 0;
  for (int64_t t = range->first; t <= range->last; ++t) {
    if (!mr.Accepted(t)) continue;
    VecAxpy(centre, mr.At(t), n, 1.0);
    ++count;
  }
  if (count > 0) VecScale(centre, n, 1.0 / count);
}

int32_t LagWindowCrossProduct(double* out, const EntryValues* residuals, RegressionWork* work, int flags,
                              const EntryRange* range) {
  const CovarianceSettings* s = work->settings;
  const int32_t n = work->n, L = s->lags;
  const bool packed = Packed(s);
  const int64_t size = BeginRobustForm(out, n, packed);
  // The mean is refreshed whenever a centre block exists, even without the centring flag; the flag
  // decides only whether it is subtracted from the rows.
  if (work->centre != nullptr) RegressionRowMean(residuals, work, range);
  MomentRowTable mr;
  FormMomentRows(&mr, residuals, work, flags, range, s->window == kWindowDm2);
  std::vector<double> h(n);
  const double w0 = Weight(s, L);
  int32_t count = 0;
  for (int64_t t = range->first; t <= range->last; ++t) {
    if (!mr.Accepted(t)) continue;
    const double* f = mr.At(t);
    if (packed) {
      PackedAddScaledOuterProduct(out, f, n, w0);
    } else {
      for (int64_t m = 0; m < n; ++m)
        for (int64_t l = 0; l < n; ++l) out[l + static_cast<int64_t>(m) * n] += w0 * f[l] * f[m];
    }
    ++count;
    const auto kmax = static_cast<int32_t>(std::min<int64_t>(L, t - range->first));
    for (int64_t k = 1; k <= kmax; ++k) {
      // Once one lag leaves the individual, longer lags from the same entry leave it too, so the
      // loop ends; a rejected entry below drops just its own pair.
      if (!LagStaysInIndividual(t, k)) break;
      if (!mr.Accepted(t - k)) continue;
      const double* hk = mr.At(t - k);
      if (packed) {
        const double wk = Weight(s, L - k);
        for (int64_t i = 0; i < n; ++i) h[i] = hk[i] * wk;
        // Adds h f' + f h', which covers the lag and its mirror in one pass. With f = (1, 2) and h
        // = (3, 4), element (1, 0) gains 3 x 2 + 1 x 4 = 10.
        for (int64_t l = 0; l < n; ++l) {
          double* o = out + Row0(l);
          for (int64_t m = 0; m <= l; ++m) o[m] += h[m] * f[l] + f[m] * h[l];
        }
      } else {
        // With unequal weights the two directions are kept apart: the L + k weight goes with the
        // current row down the rows of out, the L - k weight with the lagged row there.
        const double wm = Weight(s, L - k), wp = Weight(s, L + k);
        for (int64_t m = 0; m < n; ++m)
          for (int64_t l = 0; l < n; ++l)
            out[l + static_cast<int64_t>(m) * n] += wm * f[m] * hk[l] + wp * hk[m] * f[l];
      }
    }
  }
  if (s->window == kWindowDm1) {
    // Small-sample correction: 50 rows and 2 coefficients give 50 / 48. With the divide flag the
    // count cancels, leaving a division by count - m. The factor is missing when the rows do not
    // outnumber the coefficients.
    const double factor = count > work->m ? static_cast<double>(count) / (count - work->m) : MissingValue;
    VecScale(out, static_cast<int32_t>(size), factor);
  }
  DivideByCount(out, size, count, flags);
  return count;
}

// Each lag j contributes its weight times the sum of u(k) u(k - j) times the sum of x(k) x(k -
// j)', plus the mirror term. Row and residual products are summed separately, over the same
// accepted pairs. The variance series, the offset and the centre play no part here.
int32_t ResidualAutocovCrossProduct(double* out, const EntryValues* residuals, RegressionWork* work, int flags,
                                    const EntryRange* range) {
  const CovarianceSettings* s = work->settings;
  const int32_t n = work->n, L = s->lags;
  const bool packed = Packed(s);
  const int64_t size = BeginRobustForm(out, n, packed);
  // Rows without residuals: the residual products scale whole blocks.
  const int32_t len = range->last >= range->first ? range->last - range->first + 1 : 0;
  std::vector<double> rows(static_cast<size_t>(len) * n);
  std::vector<uint8_t> ok(len, 0);
  for (int64_t t = range->first; t <= range->last; ++t)
    ok[t - range->first] = RowAccessorFetch(&work->accessor, t, rows.data() + static_cast<size_t>(t - range->first) * n);
  auto row = [&](int32_t t) { return rows.data() + static_cast<size_t>(t - range->first) * n; };
  auto u = [&](int32_t t) { return residuals != nullptr ? ViewValueAt(*residuals, t) : 1.0; };
  double* B = work->lagBlock;
  int32_t count = 0;
  for (int64_t j = 0; j <= L; ++j) {
    for (int64_t a = 0; a < static_cast<int64_t>(n) * n; ++a) B[a] = 0.0;
    double d = 0.0;
    for (int64_t k = range->first + j; k <= range->last; ++k) {
      // A pair that crosses individuals is skipped; later ones still count.
      if (j >= 1 && !LagStaysInIndividual(k, j)) continue;
      if (!ok[k - range->first] || (j >= 1 && !ok[k - j - range->first])) continue;
      const double* r = row(k);
      if (j == 0) {
        // The lag 0 block is symmetric and can be built packed; at longer lags one block alone is
        // not symmetric, so it is kept dense and symmetrised when added.
        if (packed)
          PackedAddOuterProduct(B, r, n);
        else
          DenseAddOuterProduct(B, r, r, n, n);
        ++count;
      } else {
        DenseAddOuterProduct(B, r, row(k - j), n, n);
      }
      d += u(k) * u(k - j);
    }
    if (j == 0) {
      const double e = s->weights != nullptr ? d * Weight(s, L) : d;
      for (int64_t a = 0; a < size; ++a) out[a] = e * B[a];
    } else if (!packed) {
      AddScaledDensePair(out, B, d * Weight(s, L + j), d * Weight(s, L - j), n);
    } else {
      const double e = s->weights != nullptr ? d * Weight(s, L + j) : d;
      AddScaledSymmetrisedPacked(out, B, e, n);
    }
  }
  if (count > 0) {
    // Each term is a product of two sums over the entries. One division by count turns the
    // residual sum into an average: 100 rows with squared residuals adding to 200 scale the row
    // products by 2. The flag's second division averages the row products too.
    const double divisor = (flags & kRobustDivide) != 0 ? static_cast<double>(count) * count : count;
    VecScale(out, static_cast<int32_t>(size), 1.0 / divisor);
  }
  return count;
}

int32_t ClusterCrossProduct(double* out, const EntryValues* residuals, RegressionWork* work, int flags,
                            const EntryRange* range) {
  return ClusterForm(
      out, work->n, work, flags, range, [&] { RegressionRowMean(residuals, work, range); },
      [&](MomentRowTable* rows) { FormMomentRows(rows, residuals, work, flags, range, false); });
}

// True means skip, as for a row accessor's skip test. The block's current value selects the
// cluster and has to be set before a scan.
bool ClusterMemberTest(int32_t entry, const void* block) {
  const ClusterBlock* b = static_cast<const ClusterBlock*>(block);
  if (b->mask) {
    const uint8_t* m = b->mask.At(entry);
    if (m == nullptr || *m == 0) return true;
  }
  return !(ViewValueAt(b->series, entry) == b->current);
}

DynArray* BuildValueFrequencyTable(const EntryValues& series, const EntryRange* range) {
  std::vector<double> values;
  for (int64_t t = range->first; t <= range->last; ++t) {
    if (!RangeUsesEntry(range, t)) continue;
    const double v = ViewValueAt(series, t);
    if (IsValidValue(v)) values.push_back(v);
  }
  // Sorting brings equal values together for the run count below and gives the ascending order
  // that the cluster sums' binary search relies on: 3, 1, 3 becomes 1 once and 3 twice.
  std::sort(values.begin(), values.end());
  DynArray* table = DynArrayCreate(sizeof(ValueFrequency), static_cast<PoolCode>(MemCurrentLevel()));
  for (size_t i = 0; i < values.size();) {
    size_t j = i;
    while (j < values.size() && values[j] == values[i]) ++j;
    const ValueFrequency rec{values[i], 0.0, static_cast<int32_t>(j - i)};
    DynArrayPush(table, &rec);
    i = j;
  }
  return table;
}

void AddScaledSymmetrisedPacked(double* out, const double* S, double a, int32_t n) {
  for (int64_t i = 0; i < n; ++i)
    for (int64_t j = 0; j <= i; ++j)
      out[Row0(i) + j] += a * (S[i + static_cast<int64_t>(j) * n] + S[j + static_cast<int64_t>(i) * n]);
}

void AddScaledDensePair(double* out, const double* S, double a, double b, int32_t n) {
  for (int64_t j = 0; j < n; ++j)
    for (int64_t i = 0; i < n; ++i)
      out[i + static_cast<int64_t>(j) * n] += a * S[i + static_cast<int64_t>(j) * n] + b * S[j + static_cast<int64_t>(i) * n];
}

// ---- Shared pieces ------------------------------------------------------------------

void MomentRowTable::Reset(const EntryRange* range, int32_t row_width) {
  const int32_t len = range->last >= range->first ? range->last - range->first + 1 : 0;
  first = range->first;
  width = row_width;
  rows.assign(static_cast<size_t>(len) * row_width, 0.0);
  accepted.assign(len, 0);
}

int32_t ClusterSumsOuterProducts(const MomentRowTable& rows, const EntryRange* range, CovarianceSettings* s,
                                 double* out) {
  const int32_t b = rows.width;
  const int32_t groups = s->values != nullptr ? DynArrayCount(s->values) : 0;
  std::vector<double> keys(groups), sums(static_cast<size_t>(groups) * b, 0.0);
  for (int64_t g = 0; g < groups; ++g) keys[g] = DynArrayAt<ValueFrequency>(s->values, g)->value;
  int32_t count = 0;
  for (int64_t t = range->first; t <= range->last; ++t) {
    if (!rows.Accepted(t)) continue;
    const double value = ViewValueAt(s->clusterBlock.series, t);
    if (!IsValidValue(value)) continue;
    const auto it = std::lower_bound(keys.begin(), keys.end(), value);
    // A value outside the table belongs to no cluster, so its row is neither summed nor counted.
    if (it == keys.end() || *it != value) continue;
    VecAxpy(sums.data() + static_cast<size_t>(it - keys.begin()) * b, rows.At(t), b, 1.0);
    ++count;
  }
  // Products are taken only after the sums are complete, which brings in the cross terms within a
  // cluster: rows 1 and 2 in one cluster and 3 in another give 3^2 + 3^2 = 18, not 14.
  for (int64_t g = 0; g < groups; ++g) PackedAddOuterProduct(out, sums.data() + static_cast<size_t>(g) * b, b);
  if (groups > 0) s->clusterBlock.current = keys[groups - 1];
  return count;
}

int32_t ClusterForm(double* out, int32_t order, RegressionWork* work, int flags, const EntryRange* range,
                    const std::function<void()>& centre, const std::function<void(MomentRowTable*)>& form) {
  CovarianceSettings* s = work->settings;
  const int64_t size = BeginRobustForm(out, order, true);
  const RowSkipTest saved_skip = work->accessor.skip;
  const void* saved_data = work->accessor.skipData;
  // The centre must be ready before the moment rows are formed, since those may subtract it. It is
  // averaged under the range's own mask, so the accessor's skip test is swapped twice and put back
  // after the rows are built.
  if (work->centre != nullptr) {
    work->accessor.skip = range->mask ? RowAccessorMaskTest : nullptr;
    work->accessor.skipData = range->mask ? &range->mask : nullptr;
    centre();
  }
  // The rows of every entry the cluster block admits; each joins its
  // cluster's sum.
  work->accessor.skip = RowAccessorMaskTest;
  work->accessor.skipData = &s->clusterBlock.mask;
  MomentRowTable rows;
  form(&rows);
  work->accessor.skip = saved_skip;
  work->accessor.skipData = saved_data;
  const int32_t count = ClusterSumsOuterProducts(rows, range, s, out);
  DivideByCount(out, size, count, flags);
  return count;
}

int64_t BeginRobustForm(double* out, int32_t order, bool packed) {
  PumpMessagesPeriodically(1);
  const int64_t size = packed ? PackedSize(order) : static_cast<int64_t>(order) * order;
  for (int64_t a = 0; a < size; ++a) out[a] = 0.0;
  return size;
}

void DivideByCount(double* out, int64_t size, int32_t count, int flags) {
  if ((flags & kRobustDivide) != 0 && count > 0) VecScale(out, static_cast<int32_t>(size), 1.0 / count);
}
