/*
 * Estimates serial and cross correlation for series that may have gaps. The sample, Burg and
 * cross-correlation routines first copy the range into arrays of deviations, where a gap is 0 and
 * so adds nothing to a lagged product. The sample route then derives the partial and inverse forms
 * from a Toeplitz matrix of the autocorrelations, while Burg's route grows them lag by lag from
 * prediction errors. Both work on correlations with 1 at lag 0, so any scaling to covariances has
 * to come last. Bartlett's errors and the Ljung-Box statistic take finished correlations as input.
 */
#include "numerics/stats/autocorr.h"

#include <cmath>
#include <cstring>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/pump.h"
#include "core/workspace/ranges.h"
#include "numerics/linalg/dense.h"
#include "numerics/special/distributions.h"
#include "numerics/linalg/factor.h"
#include "numerics/regression/rows.h"

namespace {

// An inverted range counts as empty: first 5, last 4 gives 0. The 64-bit difference cannot
// overflow for extreme bounds.
int64_t RangeLength(const EntryRange* range) {
  return range->last >= range->first ? int64_t(range->last) - range->first + 1 : 0;
}

double* Scratch(int64_t count) {
  auto* p = static_cast<double*>(MemAllocTemp(count > 0 ? count : 1, sizeof(double)));
  std::memset(p, 0, static_cast<size_t>(count > 0 ? count : 1) * sizeof(double));
  return p;
}

// 1 at lag 0 and 0 beyond, for each output given.
void UnitOutputs(int32_t maxlag, double* a, double* b, double* c) {
  for (double* out : {a, b, c}) {
    if (!out) continue;
    out[0] = 1.0;
    for (int32_t k = 1; k <= maxlag; ++k) out[k] = 0.0;
  }
}

// The value of entry first + p less the centre where it takes part, else 0.
// Returns the participating count.
int32_t CentredCopy(const EntryValues& x, const EntryRange* range, double centre, double* out, int64_t N) {
  int32_t n = 0;
  for (int64_t p = 0; p < N; ++p) {
    const int64_t t = range->first + p;
    // The zero is stored before either test so that position p keeps standing for entry first + p,
    // gap or not; the lagged products depend on that alignment.
    out[p] = 0.0;
    if (!RangeUsesEntry(range, t)) continue;
    const double v = ViewValueAt(x, t);
    if (!IsValidValue(v)) continue;
    out[p] = v - centre;
    ++n;
  }
  return n;
}

// Callers obtain lag k by passing one pointer advanced by k, and must then pass a count of N - k
// so that neither array is overrun.
double LaggedProduct(const double* a, const double* b, int64_t count) {
  double s = 0.0;
  for (int64_t p = 0; p < count; ++p) s += a[p] * b[p];
  return s;
}

// The m x m Toeplitz matrix of acf[0..m-1], packed lower triangle.
double* PackedToeplitz(const double* acf, int32_t m) {
  // Row i starts at i(i + 1)/2, so autocorrelations 1, 0.5, 0.25 are stored as 1, 0.5, 1, 0.25,
  // 0.5, 1.
  double* S = Scratch(int64_t(m) * (m + 1) / 2);
  for (int32_t i = 0; i < m; ++i)
    for (int32_t j = 0; j <= i; ++j) S[int64_t(i) * (i + 1) / 2 + j] = acf[i - j];
  return S;
}

}  // namespace

int ComputeAutocorrelations(const EntryValues& x, const EntryRange* range, int32_t maxlag, bool demean, double* acf,
                            double* pacf, double* iacf, bool covariance, int32_t* count) {
  UnitOutputs(maxlag, acf, pacf, iacf);
  const int64_t N = RangeLength(range);
  double mean = 0.0;
  if (demean) SeriesMoments(x, range, 1, true, &mean);
  double* d = Scratch(N);
  const int32_t n = CentredCopy(x, range, mean, d, N);
  *count = n;
  if (n == 0) return 0;
  const double ss = LaggedProduct(d, d, N);
  const double c0 = ss / n;
  // Written as a negated comparison so that a NaN also takes this exit, leaving the outputs at
  // their unit values.
  if (!(c0 > 0.0) || !std::isfinite(c0)) return 0;
  for (int32_t k = 1; k <= maxlag; ++k) {
    PumpMessagesPeriodically(0);
    // The divisor is the full sum of squares at every lag, which keeps the sequence positive
    // semidefinite for the Cholesky steps below. For values 1, 2, 3 the deviations are -1, 0, 1,
    // ss is 2, and lags 1 and 2 give 0 and -0.5.
    acf[k] = k < N ? LaggedProduct(d, d + k, N - k) / ss : 0.0;
  }
  if (pacf) PartialAutocorrelations(acf, maxlag, pacf);
  if (iacf) InverseAutocorrelations(acf, maxlag, iacf, covariance, c0);
  // Must follow the partial and inverse steps, which read acf as correlations.
  if (covariance)
    for (int32_t k = 0; k <= maxlag; ++k) acf[k] *= c0;
  return 1;
}

void PartialAutocorrelations(const double* acf, int32_t m, double* out) {
  out[0] = 1.0;
  if (m < 1) return;
  out[1] = acf[1];
  if (m < 2) return;
  // One factorisation serves all orders. The loop uses row k of the inverse Cholesky factor, which
  // depends on the leading k by k block alone; its product with acf[1..k], times its diagonal
  // element, is the last order-k coefficient. With acf 0.5 and 0.25 the sum at k = 2 cancels and
  // the partial value is 0.
  double* G = PackedToeplitz(acf, m);
  PackedCholeskyInvert(G, m, 1, nullptr, nullptr);
  for (int32_t k = 2; k <= m; ++k) {
    PumpMessagesPeriodically(0);
    const double* row = G + int64_t(k - 1) * k / 2;
    double s = 0.0;
    for (int32_t j = 1; j <= k; ++j) s += row[j - 1] * acf[j];
    out[k] = row[k - 1] * s;
  }
}

void InverseAutocorrelations(const double* acf, int32_t m, double* out, bool covariance, double c0) {
  double* phi = Scratch(m + 1);  // phi[1..m]
  if (m >= 1) {
    double* R = PackedToeplitz(acf, m);
    PackedCholeskyInvert(R, m, 2, nullptr, nullptr);
    PackedSymTimesVector(R, acf + 1, phi + 1, m);
  }
  // s = (-1, phi_1, ..., phi_m)
  auto s = [&](int32_t i) { return i == 0 ? -1.0 : phi[i]; };
  // Lagged products of the autoregressive coefficients led by -1. With m = 1 and phi 0.5 the sums
  // are 1.25 and -0.5, which become 1 and -0.4 once divided by out[0].
  for (int32_t j = 0; j <= m; ++j) {
    double sum = 0.0;
    for (int32_t t = 0; t + j <= m; ++t) sum += s(t) * s(t + j);
    out[j] = sum;
  }
  double v = c0;
  for (int32_t j = 1; j <= m; ++j) v *= 1.0 - phi[j] * phi[j];
  const double scale = covariance ? 1.0 / v : 1.0 / out[0];
  for (int32_t j = 0; j <= m; ++j) out[j] = std::isfinite(scale) ? out[j] * scale : MissingValue;
}

int BurgAutocorrelations(const EntryValues& x, const EntryRange* range, int32_t maxlag, bool demean, double* acf,
                         double* pacf, double* iacf, bool covariance, int32_t* count) {
  // The recursion reads earlier acf values and stores each reflection coefficient in pacf, so both
  // need storage even when the caller wants neither.
  if (!acf) acf = Scratch(maxlag + 1);
  if (!pacf) pacf = Scratch(maxlag + 1);
  UnitOutputs(maxlag, acf, pacf, iacf);
  double moments[2] = {0.0, 0.0};
  *count = SeriesMoments(x, range, 2, demean, moments);
  const double mean = moments[0], variance = moments[1];
  if (*count == 0 || BurgVarianceUnusable(mean, variance)) {
    ReportWarning(1407);
    return 0;
  }
  const int64_t N = RangeLength(range);
  double* f = Scratch(N);
  double* b = Scratch(N);
  CentredCopy(x, range, demean ? mean : 0.0, f, N);
  // b holds the other error series shifted by one, so that f[i] and b[i] are the pair one lag
  // apart.
  for (int64_t i = 0; i + 1 < N; ++i) b[i] = f[i + 1];
  double* a = Scratch(maxlag + 1);
  double* next = Scratch(maxlag + 1);
  double P = variance;
  for (int32_t t = 1; t <= maxlag; ++t) {
    PumpMessagesPeriodically(0);
    const int64_t len = N - t;
    double num = 0.0, den = 0.0;
    for (int64_t i = 0; i < len; ++i) {
      num += f[i] * b[i];
      den += f[i] * f[i] + b[i] * b[i];
    }
    // Since 2fb never exceeds f^2 + b^2 in size, k lies in [-1, 1] up to rounding. Pairs (1, 2)
    // and (2, 1) give 4/5 = 0.8. With no pairs left, as when t reaches N, k is 0.
    const double k = den > 0.0 ? 2.0 * num / den : 0.0;
    pacf[t] = k;
    next[t] = k;
    // The update needs the old a[t - j], hence the separate array. With a[1] = 0.5 and k = 0.2 the
    // new coefficients are 0.4 and 0.2; the next loop then gives acf[2] = 0.2 + 0.4 * 0.5 = 0.4,
    // relying on acf[0] still being 1.
    for (int32_t j = 1; j < t; ++j) next[j] = a[j] - k * a[t - j];
    double r = k;
    for (int32_t j = 1; j < t; ++j) r += next[j] * acf[t - j];
    acf[t] = r;
    for (int32_t j = 1; j <= t; ++j) a[j] = next[j];
    P *= 1.0 - k * k;
    // Ascending order matters: b[i] is built from b[i + 1] and f[i + 1] before the next pass
    // changes them.
    for (int64_t i = 0; i + 2 <= len; ++i) {
      f[i] -= k * b[i];
      b[i] = b[i + 1] - k * f[i + 1];
    }
  }
  if (iacf) {
    auto s = [&](int32_t i) { return i == 0 ? -1.0 : a[i]; };
    for (int32_t j = 0; j <= maxlag; ++j) {
      double sum = 0.0;
      for (int32_t i = 0; i + j <= maxlag; ++i) sum += s(i) * s(i + j);
      iacf[j] = sum;
    }
    const double lead = iacf[0];
    // P turns from the error variance into the scale for inverse covariances. As lead is at least
    // 1, its being nonzero still answers the return test.
    if (P != 0.0) P = lead / P;
    for (int32_t j = 0; j <= maxlag; ++j) iacf[j] /= lead;
  }
  if (covariance) {
    for (int32_t k = 0; k <= maxlag; ++k) acf[k] *= variance;
    if (iacf)
      for (int32_t k = 0; k <= maxlag; ++k) iacf[k] *= P;
  } else {
    acf[0] = variance;
  }
  return P != 0.0 ? 1 : 0;
}

bool BurgVarianceUnusable(double mean, double variance) {
  return !(variance > 0.0) || !std::isfinite(variance) || IsNegligibleRelative(variance, mean * mean);
}

void BartlettStandardErrors(const double* acf, int32_t maxlag, int32_t n, double* se) {
  se[0] = 0.0;
  double sum = 0.0;
  for (int32_t k = 1; k <= maxlag; ++k) {
    // Taken before acf[k] joins the sum, so only lower lags count. With n = 100 and acf[1] = 0.5,
    // se[1] is 0.1 and se[2] is sqrt(0.015), about 0.122.
    se[k] = n > 0 ? std::sqrt((1.0 + 2.0 * sum) / n) : MissingValue;
    sum += acf[k] * acf[k];
  }
}

double LjungBoxQ(const double* r, int32_t start, int32_t end, int32_t n, int32_t fitted, double* signif) {
  *signif = MissingValue;
  if (end >= n) return MissingValue;
  double sum = 0.0;
  for (int32_t k = start; k <= end; ++k) {
    const int64_t room = int64_t(n) - (k < 0 ? -int64_t(k) : k);
    // The test on end covers positive lags; this one catches negative lags of n or more in size.
    if (room <= 0) return MissingValue;
    const double v = r[k - start];
    if (!IsValidValue(v)) return MissingValue;
    sum += v * v / static_cast<double>(room);
  }
  const double q = static_cast<double>(n) * (static_cast<double>(n) + 2.0) * sum;
  const int64_t lags = int64_t(end) - start + 1;
  *signif = fitted < lags ? ChiSquaredSignificance(q, static_cast<double>(lags - fitted)) : 0.0;
  return q;
}

int CrossCorrelations(const EntryValues& x, const EntryValues& y, const EntryRange* range, int32_t first_lag,
                      int32_t last_lag, bool demean, bool covariance, double* out, int32_t* pairs) {
  *pairs = 0;
  for (int64_t k = first_lag; k <= last_lag; ++k) out[k - first_lag] = 0.0;
  double mx = 0.0, my = 0.0;
  // The means are computed even without demeaning, because the returned counts reveal a series
  // with no valid value.
  if (SeriesMoments(x, range, 1, true, &mx) == 0 || SeriesMoments(y, range, 1, true, &my) == 0) return 0;
  if (!demean) mx = my = 0.0;
  const int64_t N = RangeLength(range);
  double* u = Scratch(N);
  double* v = Scratch(N);
  CentredCopy(x, range, mx, u, N);
  CentredCopy(y, range, my, v, N);
  int32_t both = 0;
  for (int64_t p = 0; p < N; ++p) {
    const int64_t t = range->first + p;
    if (RangeUsesEntry(range, t) && IsValidValue(ViewValueAt(x, t)) && IsValidValue(ViewValueAt(y, t))) ++both;
  }
  *pairs = both;
  double scale = 1.0 / static_cast<double>(N);
  if (!covariance) {
    scale = 1.0 / (std::sqrt(LaggedProduct(u, u, N)) * std::sqrt(LaggedProduct(v, v, N)));
    if (!std::isfinite(scale)) return -1;
  }
  for (int64_t k = first_lag; k <= last_lag; ++k) {
    PumpMessagesPeriodically(0);
    const int64_t lag = k < 0 ? -k : k;
    double s = 0.0;
    // A negative lag advances y instead of x: k = -2 sums x(t) y(t + 2). Lags of N or more have no
    // overlap and stay 0.
    if (lag < N) s = k >= 0 ? LaggedProduct(u + lag, v, N - lag) : LaggedProduct(u, v + lag, N - lag);
    out[k - first_lag] = scale * s;
  }
  return 1;
}
