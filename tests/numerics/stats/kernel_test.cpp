// Kernel densities, histograms, the bandwidth rule and nonparametric fits.
#include "numerics/stats/kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/workspace/ranges.h"
#include "tests/numerics/regression_fixture.h"

namespace {

// Checks density, histogram, bandwidth and regression routines against hand-worked fractions,
// stored reference fits, or a second way of computing the same number. The fixture holds one small
// unweighted sample and its entry range, which the density tests pass through the Density helper;
// the other tests build their own series. Ranges count entries from 1, so Range(1, 5) covers the
// whole five-element vector.
class KernelTest : public TempLevelTest {
 protected:
  Vec data{1, 2, 2.5, 4, 7};
  EntryRange range = Range(1, 5);
};

// Evaluates the density at the grid points and returns it by value. A derivative vector is first
// filled with 9.0, so an entry the routine fails to write shows up instead of passing as a zero.
// The weight view is a local that only has to live through the call, and null is passed when there
// are no weights.
Vec Density(Vec& x, EntryRange* r, const Vec& grid, int32_t kernel, double h, Vec* deriv = nullptr,
            Vec* weights = nullptr) {
  Vec d(grid.size());
  if (deriv) deriv->assign(grid.size(), 9.0);
  EntryValues wv = weights ? View(*weights) : EntryValues{};
  KernelDensityOnGrid(View(x), r, grid.data(), static_cast<int32_t>(grid.size()), kernel, h, d.data(),
                      deriv ? deriv->data() : nullptr, weights ? &wv : nullptr);
  return d;
}

TEST_F(KernelTest, DensityValuesAndNormalisation) {
  const Vec grid{0, 2, 3.5, 6};
  const Vec epa = Density(data, &range, grid, kKernelEpanechnikov, 1.5);
  // With K(u) = 0.75 (1 - u^2) the divisor is 5 * 1.5 = 7.5. At 0 only the value 1 is in reach: u
  // = 2/3, so 0.75 * 5/9 / 7.5 = 1/18. At 2 the values 1, 2 and 2.5 give 5/9 + 1 + 8/9 = 22/9,
  // hence 11/45.
  const Vec want{1.0 / 18, 11.0 / 45, 13.0 / 90, 1.0 / 18};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(epa[i], want[i], 1e-15);
  // The expected number is written to ten decimals, so the tolerance is half a unit in the last
  // one.
  EXPECT_NEAR(Density(data, &range, {0.0}, kKernelGaussian, 1.5)[0], 0.0792451535, 5e-11);
  // Every kernel integrates to 1 (trapezoids over a grid that holds all the mass).
  Vec wide;
  for (double g = -40; g <= 50; g += 0.005) wide.push_back(g);
  for (int32_t k = 1; k <= 6; ++k) {
    const Vec d = Density(data, &range, wide, k, 1.5);
    double integral = 0.0;
    for (size_t i = 1; i < d.size(); ++i) integral += 0.005 * 0.5 * (d[i] + d[i - 1]);
    EXPECT_NEAR(integral, 1.0, 1e-5) << k;
  }
  // A weight of 2 counts the value twice; the total weight normalises.
  Vec twice{1, 2, 2, 2.5, 4, 7}, w{1, 2, 1, 1, 1};
  EntryRange six = Range(1, 6);
  // The bandwidth is the same in both calls, so only the weighting can make them differ. The total
  // weight is 6 either way; the sums are grouped differently, hence a tolerance rather than
  // equality.
  const Vec a = Density(data, &range, grid, kKernelGaussian, 1.2, nullptr, &w);
  const Vec b = Density(twice, &six, grid, kKernelGaussian, 1.2);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 1e-15);
  // One value, flat kernel: 0.5/h within h of it, 0 outside.
  Vec one{3.0};
  EntryRange r1 = Range(1, 1);
  // The grid points lie 0.4, 0, 0.9 and 1.1 from the value. None is exactly h away, so this does
  // not settle whether the edge itself counts.
  const Vec flat = Density(one, &r1, {2.6, 3.0, 3.9, 4.1}, kKernelFlat, 1.0);
  EXPECT_EQ(flat, (Vec{0.5, 0.5, 0.5, 0.0}));
}

TEST_F(KernelTest, DerivativesAreCentralDifferences) {
  const Vec grid{-1, 0.7, 2.2, 3.3, 5};
  // The truncation error of a central difference shrinks with e^2, about 1e-10 here, while
  // rounding is divided by 2e; both stay well below the 1e-8 allowed. A much smaller e would let
  // rounding take over.
  const double e = 1e-5;
  for (int32_t k : {kKernelGaussian, kKernelLogistic}) {
    Vec deriv;
    Density(data, &range, grid, k, 0.9, &deriv);
    for (size_t i = 0; i < grid.size(); ++i) {
      const double up = Density(data, &range, {grid[i] + e}, k, 0.9)[0];
      const double down = Density(data, &range, {grid[i] - e}, k, 0.9)[0];
      EXPECT_NEAR(deriv[i], (up - down) / (2 * e), 1e-8) << k << " at " << grid[i];
    }
  }
  Vec deriv;
  Density(data, &range, grid, kKernelEpanechnikov, 0.9, &deriv);
  // For this kernel the derivative array comes back as zeros. The 9.0 prefill in Density makes
  // this prove that zeros were written.
  EXPECT_EQ(deriv, Vec(5, 0.0));
}

TEST_F(KernelTest, Histograms) {
  Vec x{0.5, 1, 1.5, 2, 3};
  EntryRange r = Range(1, 5);
  double* edges = nullptr;
  Vec d(2);
  const Vec grid{1, 2, 3};
  HistogramDensity(View(x), &r, grid.data(), 3, d.data(), &edges, nullptr, false, true);
  // With the grid taken as edges, three points make two bins. 1 and 1.5 fall in the first, 2 and 3
  // in the second, so a lower edge belongs to its bin and the topmost edge to the last one. 0.5
  // lies below the first edge and leaves the divisor too: 2/4, not 2/5.
  EXPECT_EQ(d, (Vec{0.5, 0.5}));
  HistogramDensity(View(x), &r, grid.data(), 3, d.data(), &edges, nullptr, true, true);
  EXPECT_EQ(d, (Vec{2, 2}));
  // Bins around the grid points: edges 0.5, 1.5, 2.5, 3.5.
  Vec d3(3);
  HistogramDensity(View(x), &r, grid.data(), 3, d3.data(), &edges, nullptr, true, false);
  EXPECT_EQ(Vec(edges, edges + 4), (Vec{0.5, 1.5, 2.5, 3.5}));
  EXPECT_EQ(d3, (Vec{2, 2, 1}));
  Vec w{1, 1, 3, 1, 0.5};
  EntryValues wv = View(w);
  HistogramDensity(View(x), &r, grid.data(), 3, d3.data(), &edges, &wv, false, false);
  // The middle bin holds 1.5 with weight 3 and 2 with weight 1; the total weight is 6.5 and the
  // bin width 1.
  EXPECT_DOUBLE_EQ(d3[1], 4.0 / 6.5);
}

TEST_F(KernelTest, BandwidthRule) {
  const double** sorted = nullptr;
  int32_t v = 0;
  Vec x{9, 1, 8, 2, 7, 3, 6, 4, 5};
  EntryRange r = Range(1, 9);
  // The quartiles of 1 to 9 are 3 and 7, which gives the spread of 4. The call also hands back an
  // ascending index of pointers to the values and the number of valid ones.
  EXPECT_DOUBLE_EQ(KernelBandwidthRule(View(x), &r, &sorted, &v), 0.5 * 4.0 * std::pow(9.0, -1.0 / 3.0));
  EXPECT_EQ(v, 9);
  EXPECT_EQ(*sorted[0], 1.0);
  EXPECT_EQ(*sorted[8], 9.0);
  // Quartiles equal: the 1% and 99% points; a constant series: 1.
  Vec spiky{5, 5, 5, 5, 1, 5, 5, 5, 5, 9};
  EntryRange r10 = Range(1, 10);
  // Sorted, the series is 1, eight fives, 9. The 1% point sits at position 0.09, so 1 + 0.09 * 4 =
  // 1.36; the 99% point at 8.91, so 5 + 0.91 * 4 = 8.64.
  EXPECT_NEAR(KernelBandwidthRule(View(spiky), &r10, &sorted, &v), (8.64 - 1.36) / 32.0 * std::pow(10.0, -1.0 / 3.0),
              1e-14);
  Vec flat(6, 2.5);
  EntryRange r6 = Range(1, 6);
  EXPECT_EQ(KernelBandwidthRule(View(flat), &r6, &sorted, &v), 1.0);
}

TEST_F(KernelTest, LocalLinearMatchesLoessAndReproducesLines) {
  Vec x = RegRef("loess_x").v, y = RegRef("loess_y").v;
  EntryRange r = Range(1, 12);
  const Vec grid{1, 3, 5.5, 8, 10};
  Vec fit(5);
  LocalLinearNeighbourFit(View(y), View(x), &r, fit.data(), grid.data(), 5, 0.5);
  const ReferenceMatrix& want = RegRef("loess_fit");
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(fit[i], want.v[i], 1e-12) << grid[i];
  // The data in another order and with a missing pair give the same fit.
  Vec xs{5.0, 0.5, 10.4, 1.2, 2.0, 2.9, 99.0, 3.1, 4.4, 6.3, 7.1, 8.8, 9.5};
  Vec ys(xs.size());
  // These twelve complete pairs must reproduce the fit from the stored series, so the x values and
  // this formula have to stay in step with the loess_x and loess_y reference data.
  for (size_t i = 0; i < xs.size(); ++i) ys[i] = std::sin(xs[i]) + 0.1 * xs[i] * xs[i];
  // The pair dropped is the one at x = 99.
  ys[6] = MissingValue;
  EntryRange r13 = Range(1, 13);
  Vec fit2(5);
  LocalLinearNeighbourFit(View(ys), View(xs), &r13, fit2.data(), grid.data(), 5, 0.5);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(fit2[i], fit[i], 1e-13);
  // Points on a line.
  Vec lx{0, 1, 2, 3, 5, 8}, ly(6);
  for (int i = 0; i < 6; ++i) ly[i] = 2.0 - 0.75 * lx[i];
  EntryRange r6 = Range(1, 6);
  const Vec lg{0, 0.5, 2.5, 4, 8};
  Vec lfit(5);
  LocalLinearNeighbourFit(View(ly), View(lx), &r6, lfit.data(), lg.data(), 5, 0.6);
  // A weighted least-squares line through collinear points is that line whatever the weights, so
  // this holds for uneven spacing and for grid points on or between the data.
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(lfit[i], 2.0 - 0.75 * lg[i], 1e-13);
  // A window of one point: zero denominator.
  LocalLinearNeighbourFit(View(ly), View(lx), &r6, lfit.data(), lg.data(), 1, 0.1);
  // The entry still held a fitted value from the previous call, so it must be overwritten with
  // missing, not left alone.
  EXPECT_TRUE(IsMissing(lfit[0]));
}

TEST_F(KernelTest, NadarayaWatson) {
  Vec x{1, 2, 3, 4, MissingValue}, y{2, 4, 3, MissingValue, 100};
  EntryRange r = Range(1, 5);
  const Vec grid{2.0, 20.0};
  Vec fit(2);
  NadarayaWatsonFit(View(y), View(x), &r, fit.data(), grid.data(), 2, kKernelEpanechnikov, 1.5, nullptr);
  // At 2: weights 1 - (1/1.5)^2 for x = 1 and 3, 1 for x = 2; x = 4 has no y.
  const double a = 1.0 - 1.0 / 2.25;
  // With a = 5/9 this is (61/9) / (19/9) = 61/19. The y of 100 has a missing x and would show at
  // once if it leaked in.
  EXPECT_NEAR(fit[0], (a * 2 + 4 + a * 3) / (2 * a + 1), 1e-15);
  // No x lies within 1.5 of 20, so the weights sum to zero and the fit is missing.
  EXPECT_TRUE(IsMissing(fit[1]));
  // Gaussian weights reach everywhere; a weight series multiplies them.
  Vec w{1, 0, 1, 1, 1};
  EntryValues wv = View(w);
  NadarayaWatsonFit(View(y), View(x), &r, fit.data(), grid.data(), 2, kKernelGaussian, 1.0, &wv);
  const double g1 = std::exp(-0.5), g3 = std::exp(-0.5);
  // The zero weight removes x = 2 and x = 4 still has no y, which leaves x = 1 and 3 at equal
  // distance: (2 + 3) / 2 = 2.5. The kernel's constant factor cancels in the ratio.
  EXPECT_NEAR(fit[0], (g1 * 2 + g3 * 3) / (g1 + g3), 1e-15);
}

}  // namespace
