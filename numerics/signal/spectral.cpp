#include "numerics/signal/spectral.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;

// Position p of the extended sequence i = 0 .. n + 2m - 1, which starts m
// places before position 0.
inline int64_t Wrap(int64_t i, int64_t n, int32_t m) {
  int64_t p = i - m;
  if (p < 0) p += n;
  else if (p >= n) p -= n;
  return p;
}

struct Term {
  double re, im, weight;
};

// Flat weights: every window of w = 2m + 1 consecutive terms of the extended
// sequence is the suffix sum of one block of w plus the prefix sum of the
// next, so each window is a sum of nearby terms only (no running total that
// carries the rounding of distant large ordinates) at a few operations per
// entry.
void FlatAverage(const Complex* x, int64_t n, int32_t m, const uint8_t* allowed, Complex* out) {
  const int64_t w = 2 * int64_t(m) + 1;
  auto term = [&](int64_t i) {
    const int64_t p = Wrap(i, n, m);
    const bool counts = allowed ? allowed[p] != 0 : p != 0;
    return counts ? Term{x[p].re, x[p].im, 1.0} : Term{0.0, 0.0, 0.0};
  };
  std::vector<Term> suffix(static_cast<size_t>(w));
  // Output k covers extended terms k .. k + w - 1.
  for (int64_t block = 0; block < n; block += w) {
    const int64_t len = std::min<int64_t>(w, n - block);
    Term s{0.0, 0.0, 0.0};
    for (int64_t i = w - 1; i >= 0; --i) {
      const Term t = term(block + i);
      s.re += t.re;
      s.im += t.im;
      s.weight += t.weight;
      suffix[static_cast<size_t>(i)] = s;
    }
    // Prefix of the next block: terms block + w .. block + w + i - 1.
    Term prefix{0.0, 0.0, 0.0};
    for (int64_t i = 0; i < len; ++i) {
      const Term& a = suffix[static_cast<size_t>(i)];
      const double re = a.re + prefix.re, im = a.im + prefix.im, weight = a.weight + prefix.weight;
      out[block + i] = weight != 0.0 ? Complex{re / weight, im / weight} : Complex{re, im};
      const Term t = term(block + w + i);
      prefix.re += t.re;
      prefix.im += t.im;
      prefix.weight += t.weight;
    }
  }
}

}  // namespace

void SpectralWindowWeights(int shape, int32_t m, double* c) {
  c[0] = 1.0;
  for (int32_t j = 1; j <= m; ++j) {
    const double r = static_cast<double>(j) / m;
    switch (shape) {
      case kWindowTent:
      case kWindowTriangular: c[j] = 1.0 - r; break;
      case kWindowQuadratic: c[j] = 1.0 - r * r; break;
      default: c[j] = 1.0; break;
    }
  }
}

double WindowEquivalentDf(const double* c, int32_t m) {
  double sum = c[0], squares = c[0] * c[0];
  for (int32_t j = 1; j <= m; ++j) {
    sum += 2.0 * c[j];
    squares += 2.0 * c[j] * c[j];
  }
  return sum * sum / squares;
}

void CircularWindowAverage(const Complex* x, int64_t n, const double* c, int32_t m, const uint8_t* allowed,
                           Complex* out) {
  if (n <= 0) return;
  bool flat = true;
  for (int32_t j = 0; j <= m && flat; ++j) flat = c[j] == 1.0;
  if (flat) {
    FlatAverage(x, n, m, allowed, out);
    return;
  }
  for (int64_t k = 0; k < n; ++k) {
    double re = 0.0, im = 0.0, weight = 0.0;
    for (int64_t j = -m; j <= m; ++j) {
      const int64_t p = Wrap(k + j + m, n, m);
      if (allowed ? allowed[p] == 0 : p == 0) continue;
      const double cj = c[j < 0 ? -j : j];
      re += cj * x[p].re;
      im += cj * x[p].im;
      weight += cj;
    }
    out[k] = weight != 0.0 ? Complex{re / weight, im / weight} : Complex{re, im};
  }
}

void TaperRamp(int shape, int32_t k, double* a) {
  for (int32_t i = 0; i < k; ++i)
    a[i] = shape == kTaperCosine ? (1.0 - std::cos((i + 1) * kPi / k)) / 2.0 : static_cast<double>(i + 1) / k;
}

double TaperKappa(int shape, double r) {
  if (shape == kTaperCosine) {
    const double d = 1.0 - 1.25 * r;
    return (1.0 - 1.453125 * r) / (d * d);
  }
  const double d = 1.0 - 4.0 / 3.0 * r;
  return (1.0 - 1.6 * r) / (d * d);
}
