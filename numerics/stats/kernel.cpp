/*
 * Smooths scattered observations: densities by kernel or histogram, a bandwidth rule, and two
 * local regressions on a grid. The density routines sort the valid values once and use binary
 * search to sum only those within the kernel's reach of a point. The bandwidth rule hands back its
 * sorted index, in the form that the single-point Gaussian density expects. The kernel regression
 * rescans the range for each grid point, whereas the nearest-neighbour fit slides one window along
 * sorted x. Bandwidths are divisors throughout and must be positive.
 */
#include "numerics/stats/kernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/workspace/ranges.h"
#include "numerics/regression/rows.h"
#include "numerics/stats/sort.h"

namespace {

// Without a weight series each observation counts 1, so a sum of weights is then a plain count.
inline double WeightAt(const EntryValues* w, int64_t t) { return w != nullptr ? ViewValueAt(*w, t) : 1.0; }

// The kernel without constant factors that the normalisation supplies
// (Epanechnikov without 0.75, Gaussian without 1/sqrt(2 pi)); for the
// regression fit these are the weights themselves.
double KernelValue(int32_t kernel, double u) {
  const double a = std::fabs(u);
  switch (kernel) {
    case kKernelEpanechnikov:
      return a < 1.0 ? 1.0 - u * u : 0.0;
    case kKernelTriangular:
      return a < 1.0 ? 1.0 - a : 0.0;
    case kKernelGaussian:
      return std::exp(-0.5 * u * u);
    case kKernelLogistic: {
      const double e = std::exp(-a);  // e^u / (1 + e^u)^2, symmetric, without overflow
      return e / ((1.0 + e) * (1.0 + e));
    }
    case kKernelParzen:
      // The two cubic pieces meet at a = 0.5, where both equal 1/3, and the second falls to 0 at a
      // = 1.
      if (a < 0.5) return 4.0 / 3.0 - 8.0 * u * u * (1.0 - a);
      if (a < 1.0) return 8.0 / 3.0 * (1.0 - a) * (1.0 - a) * (1.0 - a);
      return 0.0;
    default:
      return a < 1.0 ? 0.5 : 0.0;
  }
}

// The range's values and admission bytes copied to positions 0..N-1, so that
// the sorting routines index them without forming addresses outside storage.
struct RangeCopy {
  int32_t first = 0, N = 0;
  double* values = nullptr;
  uint8_t* admit = nullptr;
};
// Position p of both arrays stands for entry first + p. The values are copied without a validity
// test; admit covers the mask and, when also_valid is given, the validity of that second series,
// so a pair is dropped if its partner is missing.
RangeCopy CopyRange(const EntryValues& x, const EntryRange* range, const EntryValues* also_valid) {
  RangeCopy c;
  c.first = range->first;
  c.N = range->last >= range->first ? range->last - range->first + 1 : 0;
  c.values = static_cast<double*>(MemAllocTemp(c.N > 0 ? c.N : 1, sizeof(double)));
  c.admit = static_cast<uint8_t*>(MemAllocTemp(c.N > 0 ? c.N : 1, 1));
  for (int64_t p = 0; p < c.N; ++p) {
    const int32_t t = c.first + p;
    c.values[p] = ViewValueAt(x, t);
    c.admit[p] = RangeUsesEntry(range, t) && (also_valid == nullptr || IsValidValue(ViewValueAt(*also_valid, t)));
  }
  return c;
}

}  // namespace

namespace {
// Half-width in bandwidths beyond which a kernel is exactly 0 (for the
// Gaussian and logistic kernels the exponential underflows there).
double KernelReach(int32_t kernel) {
  switch (kernel) {
    case kKernelGaussian: return 40.0;
    case kKernelLogistic: return 750.0;
    default: return 1.0;
  }
}

// The Gaussian kernel's sums over the values from lo to hi, in that order:
// D of w K(u) and E of w u K(u), u = (v - g) / h.
template <typename It, typename Value, typename Weight>
void GaussianSums(It lo, It hi, Value value, Weight weight, double g, double h, double* D, double* E) {
  // D leads to the density and E to its derivative: differentiating exp(-u^2 / 2) with respect to
  // g gives u K / h, and the caller supplies the 1 / h.
  for (It p = lo; p < hi; ++p) {
    const double u = (value(p) - g) / h;
    const double K = std::exp(-0.5 * u * u);
    *D += weight(p) * K;
    *E += weight(p) * u * K;
  }
}
}  // namespace

void KernelDensityOnGrid(const EntryValues& x, const EntryRange* range, const double* grid, int32_t n, int32_t kernel,
                         double h, double* density, double* derivative, const EntryValues* weights) {
  const double root2pi = std::sqrt(2.0 * std::numbers::pi);
  // The admitted valid values with their weights, sorted, so that each grid
  // point sums only the values its kernel reaches.
  struct Point {
    double v, w;
  };
  const int64_t N = range->last >= range->first ? int64_t(range->last) - range->first + 1 : 0;
  auto* points = static_cast<Point*>(MemAllocTemp(N > 0 ? N : 1, sizeof(Point)));
  int64_t m = 0;
  double T = 0.0;
  for (int64_t t = range->first; t <= range->last; ++t) {
    if (!RangeUsesEntry(range, t)) continue;
    const double v = ViewValueAt(x, t);
    if (!IsValidValue(v)) continue;
    const double w = WeightAt(weights, t);
    // The weight travels with its value, because sorting destroys the link to the entry number.
    points[m++] = Point{v, w};
    T += w;
  }
  std::sort(points, points + m, [](const Point& a, const Point& b) { return a.v < b.v; });
  const double reach = KernelReach(kernel) * h;
  for (int64_t i = 0; i < n; ++i) {
    const double g = grid[i];
    double D = 0.0, E = 0.0;
    const Point* end = points + m;
    // Only values in [g - reach, g + reach] are visited. With a compact kernel, h = 2 and g = 10
    // that is 8 to 12; the end points may be included because the kernel is 0 there. The search
    // relies on the sort above.
    const Point* lo = std::lower_bound(static_cast<const Point*>(points), end, g - reach,
                                       [](const Point& a, double b) { return a.v < b; });
    const Point* hi = std::upper_bound(lo, end, g + reach, [](double b, const Point& a) { return b < a.v; });
    if (kernel == kKernelGaussian) {
      GaussianSums(lo, hi, [](const Point* p) { return p->v; }, [](const Point* p) { return p->w; }, g, h, &D, &E);
    } else {
      for (const Point* p = lo; p < hi; ++p) {
        const double u = (p->v - g) / h;
        const double K = KernelValue(kernel, u);
        D += p->w * K;
        if (kernel == kKernelLogistic) E += p->w * std::tanh(0.5 * u) * K;  // (2c/(1 + c) - 1) K, c = e^u
      }
    }
    const double th = h * T;
    // The derivative is worked out for the Gaussian and logistic kernels; for the others this 0 is
    // what gets stored.
    double d, dd = 0.0;
    switch (kernel) {
      case kKernelGaussian:
        d = D / (th * root2pi);
        dd = E / (h * th * root2pi);
        break;
      case kKernelLogistic:
        d = D / th;
        dd = E / (h * th);
        break;
      case kKernelEpanechnikov:
        // Restores the factor 0.75 that KernelValue leaves out, as dividing by 4/3 is multiplying
        // by 0.75.
        d = D / (T * h * 4.0 / 3.0);
        break;
      default:
        d = D / th;
        break;
    }
    density[i] = d;
    if (derivative != nullptr) derivative[i] = dd;
  }
}

void HistogramDensity(const EntryValues& x, const EntryRange* range, const double* grid, int32_t n, double* density,
                      double** edges_out, const EntryValues* weights, bool raw_counts, bool grid_is_edges) {
  const int32_t ne = grid_is_edges ? n : n + 1;
  const int32_t bins = ne - 1;
  double* edges = static_cast<double*>(MemAllocTemp(ne > 0 ? ne : 1, sizeof(double)));
  *edges_out = edges;
  if (grid_is_edges) {
    std::memcpy(edges, grid, static_cast<size_t>(std::max(n, 0)) * sizeof(double));
  } else if (n >= 2) {
    // Edges lie midway between grid points, and the outer two extend half the neighbouring gap
    // beyond the ends. Grid 1, 2, 4 gives edges 0.5, 1.5, 3, 5.
    edges[0] = 1.5 * grid[0] - 0.5 * grid[1];
    for (int64_t i = 1; i < n; ++i) edges[i] = 0.5 * (grid[i - 1] + grid[i]);
    edges[n] = 1.5 * grid[n - 1] - 0.5 * grid[n - 2];
  }
  for (int64_t i = 0; i < bins; ++i) density[i] = 0.0;
  if (bins < 1) return;
  double total = 0.0;
  for (int64_t t = range->first; t <= range->last; ++t) {
    if (!RangeUsesEntry(range, t)) continue;
    const double v = ViewValueAt(x, t);
    if (!IsValidValue(v) || !(edges[0] <= v)) continue;
    // The last edge at or below the value, never the last edge itself.
    int32_t bin = static_cast<int32_t>(std::upper_bound(edges, edges + ne, v) - edges) - 1;
    // Bins are closed on the left: with edges 0, 1, 2 the value 1 falls in bin 1. The value 2
    // would get index 2, one past the last bin, and is brought back to bin 1, as is anything
    // larger.
    if (bin > bins - 1) bin = bins - 1;
    const double w = WeightAt(weights, t);
    density[bin] += w;
    total += w;
  }
  if (raw_counts) return;
  // Dividing by width as well as total weight makes the bar areas, not their heights, sum to 1.
  for (int64_t i = 0; i < bins; ++i) density[i] /= (edges[i + 1] - edges[i]) * total;
}

double KernelBandwidthRule(const EntryValues& x, const EntryRange* range, const double*** sorted, int32_t* valid) {
  const RangeCopy c = CopyRange(x, range, nullptr);
  const double** index = static_cast<const double**>(MemAllocTemp(c.N > 0 ? c.N : 1, sizeof(const double*)));
  int32_t s = 0, v = 0;
  // The index holds pointers into the copied values, so what the caller receives stays usable only
  // as long as that temporary copy does.
  BuildSortedValidIndex(c.values, 0, c.N - 1, c.admit, true, index, &s, &v);
  *sorted = index;
  *valid = v;
  const double q01 = FractileFromSortedIndex(index, v, 0.01), q25 = FractileFromSortedIndex(index, v, 0.25);
  const double q75 = FractileFromSortedIndex(index, v, 0.75), q99 = FractileFromSortedIndex(index, v, 0.99);
  const double scale = v > 0 ? std::pow(static_cast<double>(v), -1.0 / 3.0) : 0.0;
  // Half the interquartile range times v^(-1/3): quartiles 2 and 6 with 1000 values give 0.5 * 4 *
  // 0.1 = 0.2. When ties make the quartiles equal, the 1% to 99% spread is tried, and failing that
  // the bandwidth is 1.
  if (q75 > q25) return 0.5 * (q75 - q25) * scale;
  if (q99 > q01) return (q99 - q01) / 32.0 * scale;
  return 1.0;
}

// Needs valid > 0, as it divides by it, and pointers in ascending order of the values they point
// to, as KernelBandwidthRule returns them. Each value has weight 1, so valid itself is the total
// weight.
double GaussianDensityFromSorted(const double* const* sorted, int32_t valid, double at, double h) {
  const double root2pi = std::sqrt(2.0 * std::numbers::pi);
  const double reach = KernelReach(kKernelGaussian) * h;
  const double* const* end = sorted + valid;
  const double* const* lo =
      std::lower_bound(sorted, end, at - reach, [](const double* a, double b) { return *a < b; });
  const double* const* hi = std::upper_bound(lo, end, at + reach, [](double b, const double* a) { return b < *a; });
  double D = 0.0, E = 0.0;
  GaussianSums(lo, hi, [](const double* const* p) { return **p; }, [](const double* const*) { return 1.0; }, at, h, &D,
               &E);
  return D / (h * static_cast<double>(valid) * root2pi);
}

void NadarayaWatsonFit(const EntryValues& y, const EntryValues& x, const EntryRange* range, double* fitted,
                       const double* grid, int32_t n, int32_t kernel, double h, const EntryValues* weights) {
  for (int64_t i = 0; i < n; ++i) {
    double S = 0.0, T = 0.0;
    for (int64_t t = range->first; t <= range->last; ++t) {
      if (!RangeUsesEntry(range, t)) continue;
      const double xv = ViewValueAt(x, t), yv = ViewValueAt(y, t);
      if (!IsValidValue(xv) || !IsValidValue(yv)) continue;
      // Any constant factor of the kernel cancels in S / T, so the unnormalised values suffice.
      const double a = KernelValue(kernel, (xv - grid[i]) / h) * WeightAt(weights, t);
      S += a * yv;
      T += a;
    }
    // A compact kernel may reach no observation at this grid point; the fit is then missing.
    fitted[i] = T != 0.0 ? S / T : MissingValue;
  }
}

void LocalLinearNeighbourFit(const EntryValues& y, const EntryValues& x, const EntryRange* range, double* fitted,
                             const double* grid, int32_t n, double fraction) {
  // Passing y here keeps only entries where both series are valid, so the window below counts
  // complete pairs.
  const RangeCopy c = CopyRange(x, range, &y);
  const double** index = static_cast<const double**>(MemAllocTemp(c.N > 0 ? c.N : 1, sizeof(const double*)));
  int32_t s = 0, v = 0;
  BuildSortedValidIndex(c.values, 0, c.N - 1, c.admit, true, index, &s, &v);
  if (v < 1) {
    for (int64_t i = 0; i < n; ++i) fitted[i] = MissingValue;
    return;
  }
  auto xs = [&](int32_t p) { return *index[p]; };
  // Subtracting the base of the copy from an index pointer recovers the position, and with it the
  // entry whose y belongs to this x.
  auto ys = [&](int32_t p) { return ViewValueAt(y, c.first + static_cast<int32_t>(index[p] - c.values)); };
  int32_t b = static_cast<int32_t>(std::trunc(v * fraction));
  // The window holds at least one and at most all v pairs: 50 pairs and a fraction of 0.3 give 15.
  b = std::clamp(b, 1, v);
  int32_t lo = 0, hi = b - 1;
  for (int64_t i = 0; i < n; ++i) {
    const double g = grid[i];
    // Moves the window right while the next x is nearer to g than the leftmost one; a tie stays
    // put. With x = 1, 2, 3, 4, b = 2 and g = 3 it moves from {1, 2} to {2, 3} and stops. The
    // window never moves back, so the grid must be ascending.
    while (hi < v - 1 && g - xs(lo) > xs(hi + 1) - g) {
      ++lo;
      ++hi;
    }
    const double d = std::max(xs(hi) - g, g - xs(lo));
    double S0 = 0, S1 = 0, S2 = 0, T0 = 0, T1 = 0;
    for (int64_t p = lo; p <= hi; ++p) {
      const double xv = xs(p), yv = ys(p);
      double w = 1.0;
      // Tricube weights fall from 1 at g to 0 at the farthest neighbour. When d is 0 each x in the
      // window equals g, and the weights stay 1 to avoid dividing by zero.
      if (d != 0.0) {
        const double r = std::fabs(xv - g) / d;
        const double q = 1.0 - r * r * r;
        w = q * q * q;
      }
      S0 += w;
      S1 += w * xv;
      S2 += w * xv * xv;
      T0 += w * yv;
      T1 += w * xv * yv;
    }
    const double den = S2 * S0 - S1 * S1;
    // Intercept plus slope times g from the weighted normal equations. Points (1, 2) and (3, 6)
    // with unit weights and g = 2 give den = 4 and a fit of (80 - 80 + 8 * 2) / 4 = 4.
    fitted[i] = den != 0.0 ? (S2 * T0 - S1 * T1 + (T1 * S0 - T0 * S1) * g) / den : MissingValue;
  }
}
