/*
 * Builds finite lag filters and applies them to series, and also does fractional differencing and
 * the removal of seasonal means and trend. The builders take their terms from the current
 * temporary memory level, so a filter lasts no longer than that level, and they set its lag bounds
 * before returning. Both filter applications read the source through one helper that turns
 * unreachable terms into missing values; the adjusting one collects the terms present and has
 * their weights reworked. The last two operations use no lag filter and release their own scratch
 * memory.
 */
#include "numerics/timeseries/lagfilter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/regression/rows.h"
#include "numerics/signal/fft.h"

LagFilter AllocLagFilter(int32_t count) {
  LagFilter f;
  // At least one element is allocated, so the pointers are usable for an empty filter, while count
  // keeps the value asked for. The bounds are left at 0 for the caller to set.
  const int32_t n = std::max(count, 1);
  f.lags = static_cast<int32_t*>(MemAllocTemp(n, sizeof(int32_t)));
  f.weights = static_cast<double*>(MemAllocTemp(n, sizeof(double)));
  std::fill(f.lags, f.lags + n, 0);
  std::fill(f.weights, f.weights + n, 0.0);
  f.count = count;
  return f;
}

void LagFilterSetBounds(LagFilter* f) {
  if (f->count < 1) {
    f->smallest = f->largest = 0;
    return;
  }
  f->smallest = *std::min_element(f->lags, f->lags + f->count);
  f->largest = *std::max_element(f->lags, f->lags + f->count);
}

LagFilter MakeDifferenceFilter(int32_t d, int32_t D, int32_t s) {
  d = std::max(d, 0);
  D = std::max(D, 0);
  // Terms that fall on the same lag are not merged, as happens with s = 1. For d = 1, D = 1, s = 4
  // the lags are 0, 4, 1, 5 with weights 1, -1, -1, 1, so the order is not ascending either.
  LagFilter f = AllocLagFilter((d + 1) * (D + 1));
  int32_t k = 0;
  double c = 1.0;
  for (int32_t i = 0; i <= d; ++i) {
    double e = 1.0;
    for (int32_t j = 0; j <= D; ++j) {
      f.lags[k] = i + s * j;
      f.weights[k] = c * e;
      ++k;
      // Steps to the next signed binomial coefficient without factorials: D = 2 gives 1, -2, 1.
      e = e * (j - D) / (j + 1);
    }
    c = c * (i - d) / (i + 1);
  }
  LagFilterSetBounds(&f);
  return f;
}

LagFilter EqualWeightFilter(int32_t span) {
  if (span <= 0) span = 1;
  LagFilter f = AllocLagFilter(span);
  for (int32_t i = 0; i < span; ++i) {
    f.lags[i] = i;
    f.weights[i] = 1.0 / span;
  }
  f.smallest = 0;
  f.largest = span - 1;
  return f;
}

namespace {
// The weights of one span of a centred average: an even span m becomes m + 1
// terms with half weight at the ends.
std::vector<double> CentredSpanWeights(int32_t m) {
  if (m <= 0) m = 1;
  if (m % 2 == 1) return std::vector<double>(m, 1.0);
  std::vector<double> w(m + 1, 1.0);
  // A span of 4 becomes 0.5, 1, 1, 1, 0.5: five terms that still total 4. The length is odd in
  // every case, which lets the average be centred.
  w.front() = w.back() = 0.5;
  return w;
}
}  // namespace

LagFilter CenteredMovingAverageFilter(int32_t m1, int32_t m2) {
  const std::vector<double> a = CentredSpanWeights(m1), b = CentredSpanWeights(m2);
  // Both lengths are odd, so n is odd too and h is a whole number of lags on each side.
  const int32_t n = static_cast<int32_t>(a.size() + b.size()) - 1;
  const int32_t h = (n - 1) / 2;
  LagFilter f = AllocLagFilter(n);
  double sum = 0.0;
  // Convolving the two spans relies on the weights AllocLagFilter has zeroed. Spans 4 and 1 give a
  // sum of 4 and final weights 1/8, 1/4, 1/4, 1/4, 1/8 at lags -2 to 2.
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < b.size(); ++j) f.weights[i + j] += a[i] * b[j];
  for (int32_t k = 0; k < n; ++k) sum += f.weights[k];
  for (int32_t k = 0; k < n; ++k) {
    f.lags[k] = k - h;
    f.weights[k] /= sum;
  }
  f.smallest = -h;
  f.largest = h;
  return f;
}

LagFilter HendersonFilter(int32_t span) {
  if (span < 1) span = 1;
  // The division is done in integers before floor sees it. A span of 13 gives n = 8 and h = 6, so
  // the factor (n - 1)^2 - j^2 reaches zero at j = 7, just past the last lag. A span of 1 gives n
  // = 2 and the single weight 1.
  const double n = std::floor((span + 3) / 2);
  const int32_t h = (span - 1) / 2;
  LagFilter f = AllocLagFilter(span);
  const double n2 = n * n;
  const double den = 8.0 * n * (n2 - 1.0) * (4.0 * n2 - 1.0) * (4.0 * n2 - 9.0) * (4.0 * n2 - 25.0);
  for (int32_t i = 0; i < span; ++i) {
    const double j = i - h, j2 = j * j;
    f.lags[i] = i - h;
    f.weights[i] = 315.0 * ((n - 1) * (n - 1) - j2) * (n2 - j2) * ((n + 1) * (n + 1) - j2) * (3.0 * n2 - 16.0 - 11.0 * j2) /
                   den;
  }
  f.smallest = -h;
  f.largest = span - 1 - h;
  return f;
}

LagFilter SpencerFilter(int32_t k) {
  static const double k15[8] = {-3, -6, -5, 3, 21, 46, 67, 74};
  static const double k21[11] = {-1, -3, -5, -5, -2, 6, 18, 33, 47, 57, 60};
  // Any k other than 21 falls back to the 15-term form.
  const bool short_form = k != 21;
  if (short_form) k = 15;
  const double* half = short_form ? k15 : k21;
  const double scale = short_form ? 320.0 : 350.0;
  const int32_t h = k / 2;
  LagFilter f = AllocLagFilter(k);
  for (int32_t i = 0; i < k; ++i) {
    f.lags[i] = i - h;
    // The tables hold one half and the centre; the other half is mirrored, so with k = 15 term 14
    // reads half[0]. The divisors 320 and 350 are the sums of the full sets, which makes the
    // weights sum to 1.
    f.weights[i] = half[i <= h ? i : k - 1 - i] / scale;
  }
  f.smallest = -h;
  f.largest = h;
  return f;
}

namespace {
// The source value of term (t, lag): missing outside storage or across an
// individual of a panel.
inline double SourceValue(const EntryValues& src, int64_t t, int32_t lag) {
  // The entry is computed in 64 bits and checked before use, so an extreme lag cannot wrap round
  // to a valid entry.
  const int64_t s = t - lag;
  if (s < INT32_MIN || s > INT32_MAX) return MissingValue;
  if (lag != 0 && !LagStaysInIndividual(static_cast<int32_t>(t), lag)) return MissingValue;
  return ViewValueAt(src, s);
}
}  // namespace

// Lags may reach before the range as long as src has storage there. Results are written as the
// loop goes, so with dst equal to src and positive lags later entries would read filtered values.
void ApplyLagFilter(const EntryValues& src, const EntryValues& dst, const EntryRange* range, const LagFilter& f) {
  for (int64_t t = range->first; t <= range->last; ++t) {
    double* out = dst.At(t);
    if (out == nullptr) continue;
    double sum = 0.0;
    // A missing start value stops the term loop before its first step, and a missing term ends it
    // early. A filter with no terms gives 0 at a used entry.
    if (!RangeUsesEntry(range, t)) sum = MissingValue;
    for (int32_t i = 0; i < f.count && IsValidValue(sum); ++i) {
      const double v = SourceValue(src, t, f.lags[i]);
      sum = IsValidValue(v) ? sum + f.weights[i] * v : MissingValue;
    }
    *out = sum;
  }
}

bool AdjustFilterWeights(const LagFilter& full, const int32_t* l, double* w, int32_t m, int32_t rule, double R) {
  if (m < 1) return false;
  switch (rule) {
    case kFilterEndRescale: {
      double total = 0.0, present = 0.0;
      for (int32_t k = 0; k < full.count; ++k) total += full.weights[k];
      for (int32_t i = 0; i < m; ++i) present += w[i];
      // A zero sum cannot be scaled to the full one. Otherwise weights 0.25, 0.5, 0.25 with the
      // last missing are multiplied by 1 / 0.75 and become 1/3 and 2/3.
      if (present == 0.0) return false;
      for (int32_t i = 0; i < m; ++i) w[i] *= total / present;
      return true;
    }
    case kFilterEndReplicate: {
      std::vector<double> add(m, 0.0);
      // Each lag of the full filter looks for its nearest present lags, and at counts the ties
      // that share its weight. With lags -1, 0, 1 and weights 0.25, 0.5, 0.25, losing lag 0 gives
      // -1 and 1 another 0.25 each.
      for (int32_t k = 0; k < full.count; ++k) {
        int64_t dmin = INT64_MAX;
        int32_t at = 0;
        for (int32_t i = 0; i < m; ++i) {
          const int64_t dist = std::llabs(int64_t(full.lags[k]) - l[i]);
          if (dist < dmin) {
            dmin = dist;
            at = 1;
          } else if (dist == dmin) {
            ++at;
          }
        }
        // Distance zero means the lag itself is present and keeps its weight.
        if (dmin == 0) continue;
        for (int32_t i = 0; i < m; ++i)
          if (std::llabs(int64_t(full.lags[k]) - l[i]) == dmin) add[i] += full.weights[k] / at;
      }
      for (int32_t i = 0; i < m; ++i) w[i] += add[i];
      return true;
    }
    case kFilterEndMse: {
      // Solves (I + D l l') w + mu = old w together with sum w = 1; the extra row and column
      // belong to the multiplier mu. A smaller R makes D larger and the lag penalty stronger.
      const int32_t n = m + 1;
      const double D = 4.0 / (std::numbers::pi * R * R);
      std::vector<double> A(size_t(n) * n, 0.0), b(n), scale(n), work(n);
      std::vector<int32_t> perm(n);
      // Column-major; the matrix is symmetric.
      for (int32_t i = 0; i < m; ++i) {
        for (int32_t j = 0; j < m; ++j) A[size_t(j) * n + i] = double(l[i]) * D * double(l[j]) + (i == j ? 1.0 : 0.0);
        A[size_t(m) * n + i] = 1.0;
        A[size_t(i) * n + m] = 1.0;
        b[i] = w[i];
      }
      b[m] = 1.0;
      int32_t parity = 0;
      if (!LuDecompose(A.data(), n, perm.data(), scale.data(), &parity)) return false;
      LuSolve(A.data(), b.data(), n, perm.data(), work.data(), false);
      for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(b[i])) return false;
      // The multiplier in b[m] is dropped. Weights are copied only after the whole solution proved
      // finite, so a failure leaves w as it was.
      for (int32_t i = 0; i < m; ++i) w[i] = b[i];
      return true;
    }
    default:
      return true;
  }
}

void ApplyLagFilterAdjusted(const EntryValues& src, const EntryValues& dst, const EntryRange* range,
                            const LagFilter& f, int32_t rule, double R) {
  std::vector<int32_t> lags(std::max(f.count, 1));
  std::vector<double> weights(std::max(f.count, 1));
  std::vector<double> values(std::max(f.count, 1));
  for (int64_t t = range->first; t <= range->last; ++t) {
    double* out = dst.At(t);
    if (out == nullptr) continue;
    if (!RangeUsesEntry(range, t)) {
      *out = MissingValue;
      continue;
    }
    int32_t m = 0;
    double sum = 0.0;
    for (int32_t i = 0; i < f.count; ++i) {
      const int64_t s = t - f.lags[i];
      // Unlike ApplyLagFilter, a source outside the range counts as absent even if src has storage
      // for it.
      if (s < range->first || s > range->last) continue;
      const double v = SourceValue(src, t, f.lags[i]);
      if (!IsValidValue(v)) continue;
      lags[m] = f.lags[i];
      weights[m] = f.weights[i];
      values[m] = v;
      sum += f.weights[i] * v;
      ++m;
    }
    if (m == 0) {
      *out = MissingValue;
      continue;
    }
    // With every term present, or under truncation, the sum already built stands and the weights
    // are not touched.
    if (m < f.count && rule != kFilterEndTruncate) {
      if (!AdjustFilterWeights(f, lags.data(), weights.data(), m, rule, R)) {
        *out = MissingValue;
        continue;
      }
      sum = 0.0;
      for (int32_t i = 0; i < m; ++i) sum += weights[i] * values[i];
    }
    *out = IsValidValue(sum) ? sum : MissingValue;
  }
}

namespace {
// Linear convolution of x with the coefficients pi (both of length N), the
// first N terms, by transforms of a length that leaves no wrap-around.
void ConvolveByTransform(const double* x, const double* pi, double* y, int32_t N) {
  // The full convolution has 2N - 1 terms, so a length of 2N keeps its tail from folding back onto
  // the first N. Doubling in 64 bits avoids overflow before the cap.
  const int64_t want = 2 * int64_t(N);
  const int32_t L = static_cast<int32_t>(FftLength(static_cast<int32_t>(std::min<int64_t>(want, INT32_MAX)), 0));
  MemPushTemp();
  auto* re = static_cast<double*>(MemAllocTemp(L, sizeof(double)));
  auto* im = static_cast<double*>(MemAllocTemp(L, sizeof(double)));
  auto* X = static_cast<Complex*>(MemAllocTemp(L, sizeof(Complex)));
  auto* P = static_cast<Complex*>(MemAllocTemp(L, sizeof(Complex)));
  auto transform = [&](const double* v, Complex* out) {
    std::fill(re, re + L, 0.0);
    std::fill(im, im + L, 0.0);
    std::copy(v, v + N, re);
    FftMixedRadix(re, im, out, L);
  };
  transform(x, X);
  transform(pi, P);
  // Inverse: the transform of the conjugate, conjugated and divided by L.
  for (int32_t k = 0; k < L; ++k) {
    // Stores the conjugate of the product, as the inverse below needs; the closing conjugation can
    // be left out because only real parts are read.
    re[k] = X[k].re * P[k].re - X[k].im * P[k].im;
    im[k] = -(X[k].re * P[k].im + X[k].im * P[k].re);
  }
  FftMixedRadix(re, im, X, L);
  for (int32_t k = 0; k < N; ++k) y[k] = X[k].re / L;
  MemPopTemp();
}
}  // namespace

void FractionalDifference(const EntryValues& src, const EntryValues& dst, const EntryRange* range, double d,
                          double pad) {
  if (range->last < range->first) return;
  const int32_t N = range->last - range->first + 1;
  MemPushTemp();
  auto* x = static_cast<double*>(MemAllocTemp(N, sizeof(double)));
  auto* y = static_cast<double*>(MemAllocTemp(N, sizeof(double)));
  for (int32_t k = 0; k < N; ++k) {
    const int64_t t = int64_t(range->first) + k;
    // All input is copied before any output is written, which is what allows dst to be src.
    x[k] = RangeUsesEntry(range, t) ? ViewValueAt(src, t) : pad;
  }
  // Beyond saving work, this keeps a missing value to its own entry; the direct sum would spread
  // it to later ones even though their weights on it are zero.
  if (d == 0.0) {
    std::copy(x, x + N, y);
  } else {
    auto* pi = static_cast<double*>(MemAllocTemp(N, sizeof(double)));
    pi[0] = 1.0;
    // For d = 0.4 the coefficients run 1, -0.4, -0.12, -0.064.
    for (int32_t k = 1; k < N; ++k) pi[k] = pi[k - 1] * (k - 1 - d) / k;
    // A missing value spoils every later term: sum directly from it on.
    int32_t first_missing = N;
    for (int32_t k = 0; k < N; ++k)
      if (!IsValidValue(x[k])) {
        first_missing = k;
        break;
      }
    constexpr int32_t kDirectLimit = 1024;
    // The transform mixes every input into every output, so a single missing value sends the whole
    // range to the direct sum, where entries before it stay valid. That sum takes on the order of
    // N squared steps, hence the limit for clean but long ranges.
    if (first_missing < N || N <= kDirectLimit) {
      for (int32_t t = 0; t < N; ++t) {
        double s = 0.0;
        for (int32_t k = 0; k <= t; ++k) {
          const double v = x[t - k];
          if (!IsValidValue(v)) {
            s = MissingValue;
            break;
          }
          s += pi[k] * v;
        }
        y[t] = s;
      }
    } else {
      ConvolveByTransform(x, pi, y, N);
    }
  }
  for (int32_t k = 0; k < N; ++k)
    if (double* out = dst.At(int64_t(range->first) + k)) *out = y[k];
  MemPopTemp();
}

void RemoveTrendAndSeasonal(const EntryValues& src, const EntryValues& dst, const EntryRange* range, int32_t period,
                            bool trend) {
  if (range->last < range->first) return;
  if (period < 1) period = 1;
  const int32_t p = period + (trend ? 1 : 0);
  // The dependent variable is added as the last column, so one packed cross-product matrix S holds
  // X'X, X'y and y'y. With period 4 and a trend, p = 5: X'X is the first 15 of 21 elements, X'y
  // the next 5 and y'y the last.
  const int32_t q = p + 1;
  MemPushTemp();
  auto* S = static_cast<double*>(MemAllocTemp(int64_t(q) * (q + 1) / 2, sizeof(double)));
  auto* row = static_cast<double*>(MemAllocTemp(q, sizeof(double)));
  std::fill(S, S + int64_t(q) * (q + 1) / 2, 0.0);
  auto fill_row = [&](int64_t r) {
    std::fill(row, row + p, 0.0);
    // There is a dummy for each position in the period and no constant, which would be collinear
    // with them. Offsets count from the start of the range, so masked or missing entries do not
    // shift the season.
    row[r % period] = 1.0;
    if (trend) row[period] = static_cast<double>(r);
  };
  for (int64_t t = range->first; t <= range->last; ++t) {
    const double v = ViewValueAt(src, t);
    if (!RangeUsesEntry(range, t) || !IsValidValue(v)) continue;
    fill_row(t - range->first);
    row[p] = v;
    PackedAddOuterProduct(S, row, q);
  }
  // b = (X'X)^-1 X'y from the leading block's inverse.
  auto* XtX = static_cast<double*>(MemAllocTemp(int64_t(p) * (p + 1) / 2, sizeof(double)));
  std::copy(S, S + int64_t(p) * (p + 1) / 2, XtX);
  PackedCholeskyInvert(XtX, p, 2, nullptr, nullptr);
  auto* b = static_cast<double*>(MemAllocTemp(p, sizeof(double)));
  const double* Xty = S + int64_t(p) * (p + 1) / 2;  // row p of the packed lower triangle
  // Only the lower triangle is stored, so an element above the diagonal is read from its mirror
  // image.
  auto at = [&](int32_t i, int32_t j) { return i >= j ? XtX[int64_t(i) * (i + 1) / 2 + j] : XtX[int64_t(j) * (j + 1) / 2 + i]; };
  for (int32_t i = 0; i < p; ++i) {
    double s = 0.0;
    for (int32_t j = 0; j < p; ++j) s += at(i, j) * Xty[j];
    b[i] = s;
  }
  for (int64_t t = range->first; t <= range->last; ++t) {
    double* out = dst.At(t);
    if (out == nullptr) continue;
    // The coefficients are final by now and v is read before *out is written, so dst may be src
    // here as well.
    const double v = ViewValueAt(src, t);
    if (!RangeUsesEntry(range, t) || !IsValidValue(v)) {
      *out = MissingValue;
      continue;
    }
    const int64_t r = t - range->first;
    double fit = b[r % period];
    if (trend) fit += static_cast<double>(r) * b[period];
    *out = v - fit;
  }
  MemPopTemp();
}
