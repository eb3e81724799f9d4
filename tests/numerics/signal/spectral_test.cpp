/*
 * Checks circular window averaging, window weights and taper corrections against independent
 * values. The averaging tests feed the same fixed ordinates to CircularWindowAverage and to a slow
 * direct sum, then compare the results at each frequency. Weights, ramps and correction factors
 * are compared with closed-form numbers instead. A weight array holds one side of a symmetric
 * window, m + 1 entries with the centre first, so the weights must be filled before they are
 * passed to an average.
 */
#include "numerics/signal/spectral.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The window average by its definition, term by term.
std::vector<Complex> DefiningAverage(const std::vector<Complex>& x, const std::vector<double>& c, int m,
                                     const std::vector<uint8_t>* allowed) {
  const int n = static_cast<int>(x.size());
  std::vector<Complex> out(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    double re = 0.0, im = 0.0, w = 0.0;
    // With 2m = n both ends land on the same ordinate, which then counts twice in the sum and in
    // the weight: for n = 50, m = 25, k = 0, j = -25 and j = 25 both give p = 25.
    for (int j = -m; j <= m; ++j) {
      int p = k + j;
      // One correction each way is enough only while m does not exceed n.
      if (p < 0) p += n;
      if (p >= n) p -= n;
      // A mask replaces the rule for frequency zero: ordinate 0 is skipped by default only when no
      // mask is given.
      if (allowed ? (*allowed)[p] == 0 : p == 0) continue;
      re += c[std::abs(j)] * x[p].re;
      im += c[std::abs(j)] * x[p].im;
      w += c[std::abs(j)];
    }
    out[k] = w != 0.0 ? Complex{re / w, im / w} : Complex{re, im};
  }
  return out;
}

std::vector<Complex> Ordinates(int n) {
  std::vector<Complex> x(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) x[k] = Complex{1000.0 * std::sin(0.7 * k + 1.0) + 3.0 * k, std::cos(1.3 * k)};
  return x;
}

}  // namespace

TEST(SpectralWindow, WeightsAndEquivalentDegreesOfFreedom) {
  struct Case {
    int shape, m;
    std::vector<double> weights;
    double edf;
  };
  // The expected degrees of freedom are the squared sum of the weights over the sum of their
  // squares, both sides counted. For the tent with m = 3 that is 3^2 / (19/9) = 81/19.
  const Case cases[] = {
      {kWindowFlat, 3, {1, 1, 1, 1}, 7.0},
      {kWindowTent, 3, {1, 2.0 / 3, 1.0 / 3, 0}, 81.0 / 19},
      {kWindowTriangular, 2, {1, 0.5, 0}, 8.0 / 3},
      {kWindowQuadratic, 3, {1, 8.0 / 9, 5.0 / 9, 0}, 0.0},
      {kWindowTent, 0, {1}, 1.0},
      {kWindowQuadratic, 0, {1}, 1.0},
  };
  for (const Case& c : cases) {
    std::vector<double> w(static_cast<size_t>(c.m) + 1);
    SpectralWindowWeights(c.shape, c.m, w.data());
    for (int j = 0; j <= c.m; ++j) EXPECT_NEAR(w[j], c.weights[j], 1e-15) << c.shape << " " << j;
    // An edf of 0 in the table marks a row whose degrees of freedom are not compared.
    if (c.edf > 0.0) { EXPECT_NEAR(WindowEquivalentDf(w.data(), c.m), c.edf, 1e-14) << c.shape; }
  }
}

// Flat weights take the block-sum path: it must agree with the definition
// at every length and half-width, frequency zero left out or masked, and
// where a window wraps onto itself (2m = n).
TEST(SpectralWindow, FlatAverageMatchesTheDefinition) {
  for (int n : {1, 2, 3, 7, 50, 64}) {
    const std::vector<Complex> x = Ordinates(n);
    std::vector<uint8_t> mask(static_cast<size_t>(n));
    // Drops 1, 4, 7 and so on but keeps 0, so the masked runs do average over frequency zero.
    for (int k = 0; k < n; ++k) mask[k] = k % 3 != 1;
    for (int m : {0, 1, 3, 7, 24, n / 2}) {
      if (m >= n && n > 0 && m > 0) continue;
      const std::vector<double> c(static_cast<size_t>(m) + 1, 1.0);
      for (const std::vector<uint8_t>* allowed : {static_cast<const std::vector<uint8_t>*>(nullptr),
                                                   static_cast<const std::vector<uint8_t>*>(&mask)}) {
        std::vector<Complex> got(static_cast<size_t>(n));
        CircularWindowAverage(x.data(), n, c.data(), m, allowed ? allowed->data() : nullptr, got.data());
        const std::vector<Complex> want = DefiningAverage(x, c, m, allowed);
        for (int k = 0; k < n; ++k) {
          // Real parts reach the thousands while imaginary parts stay within 1, hence a relative
          // tolerance here and an absolute one below.
          EXPECT_NEAR(got[k].re, want[k].re, 1e-11 * (1.0 + std::fabs(want[k].re))) << n << " " << m << " " << k;
          EXPECT_NEAR(got[k].im, want[k].im, 1e-12) << n << " " << m << " " << k;
        }
      }
    }
  }
}

TEST(SpectralWindow, ShapedWeightsAndAZeroWeightSum) {
  const int n = 20, m = 4;
  const std::vector<Complex> x = Ordinates(n);
  std::vector<double> c(m + 1);
  SpectralWindowWeights(kWindowQuadratic, m, c.data());
  std::vector<Complex> got(n);
  CircularWindowAverage(x.data(), n, c.data(), m, nullptr, got.data());
  const std::vector<Complex> want = DefiningAverage(x, c, m, nullptr);
  for (int k = 0; k < n; ++k) EXPECT_NEAR(got[k].re, want[k].re, 1e-9) << k;
  // Width 3 of the tent weighs the neighbours 0: frequency zero, left out,
  // has nothing to average and gives 0; the rest keep their values.
  std::vector<double> tent(2);
  SpectralWindowWeights(kWindowTent, 1, tent.data());
  CircularWindowAverage(x.data(), n, tent.data(), 1, nullptr, got.data());
  EXPECT_EQ(got[0].re, 0.0);
  for (int k = 1; k < n; ++k) EXPECT_EQ(got[k].re, x[k].re) << k;
}

TEST(SpectralTaper, RampsAndVarianceCorrections) {
  double a[4];
  TaperRamp(kTaperTrapezoid, 4, a);
  EXPECT_EQ(a[0], 0.25);
  EXPECT_EQ(a[3], 1.0);
  TaperRamp(kTaperCosine, 4, a);
  EXPECT_NEAR(a[0], (1.0 - std::cos(M_PI / 4)) / 2, 1e-16);
  EXPECT_NEAR(a[1], 0.5, 1e-16);
  EXPECT_NEAR(a[3], 1.0, 1e-16);
  EXPECT_EQ(TaperKappa(kTaperCosine, 0.0), 1.0);
  // The proportion applies to each end. Mean a^4 is 1 - 8p/5 = 0.6 and mean a^2 is 1 - 4p/3 = 2/3,
  // so 0.6 / (4/9) = 1.35.
  EXPECT_NEAR(TaperKappa(kTaperTrapezoid, 0.25), 1.35, 1e-15);
  // 28 of 289 entries: the sunspot golden's taper.
  EXPECT_NEAR(TaperKappa(kTaperCosine, 28.0 / 289), 1.1123180683861367, 1e-15);
}
