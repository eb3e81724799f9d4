/*
 * Turns autocovariances into starting AR and MA weights, written in place into the two filters.
 * The AR weights are solved first because the MA iteration works on autocovariances filtered by
 * them. When that iteration or the root test fails, the MA part loses a lag, which shifts the AR
 * equations, so both steps run again.
 */
#include "numerics/timeseries/armastart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/base/mem.h"
#include "numerics/signal/complexmath.h"
#include "numerics/linalg/factor.h"
#include "numerics/signal/poly.h"

namespace {

inline double Gamma(const double* gamma, int32_t lag) { return gamma[std::abs(lag)]; }

// Extended Yule-Walker: sum_j phi_j gamma(|a_i + m - a_j|) = gamma(a_i + m).
void SolveArCoefficients(LagFilter* ar, const double* gamma, int32_t m) {
  const int32_t p = ar->count;
  if (p <= 0) return;
  std::vector<double> M(static_cast<size_t>(p) * p), b(p), phi(p);
  for (int32_t i = 0; i < p; ++i) {
    b[i] = Gamma(gamma, ar->lags[i] + m);
    // Column-major, and in general not symmetric once m > 0: lags 1, 2 with m = 1 give rows
    // gamma_1 gamma_0 and gamma_2 gamma_1, with right side gamma_2, gamma_3.
    for (int32_t j = 0; j < p; ++j) M[i + static_cast<size_t>(j) * p] = Gamma(gamma, ar->lags[i] + m - ar->lags[j]);
  }
  bool ok = GaussSolveNoPivotChecked(M.data(), b.data(), phi.data(), p, 1e-12);
  for (int32_t i = 0; ok && i < p; ++i) ok = std::isfinite(phi[i]);
  // One bad weight zeroes them all, and the MA step then sees unfiltered autocovariances.
  for (int32_t i = 0; i < p; ++i) ar->weights[i] = ok ? phi[i] : 0.0;
}

// Autocovariances c_0..c_m of the AR-filtered series; returns false when the
// MA iteration diverged.
bool IterateMaCoefficients(const LagFilter* ar, LagFilter* ma, const double* gamma, int32_t limit) {
  const int32_t p = ar->count, q = ma->count, m = ma->largest;
  const int32_t* a = ar->lags;
  const double* phi = ar->weights;
  std::vector<double> c(m + 1);
  for (int32_t j = 0; j <= m; ++j) {
    double s = gamma[j];
    for (int32_t i = 0; i < p; ++i) s -= phi[i] * (Gamma(gamma, a[i] + j) + Gamma(gamma, a[i] - j));
    for (int32_t i = 0; i < p; ++i)
      for (int32_t l = 0; l < p; ++l) s += phi[i] * phi[l] * Gamma(gamma, a[i] - a[l] + j);
    c[j] = s;
  }
  double* theta = ma->weights;
  for (int32_t i = 0; i < q; ++i) theta[i] = 0.0;
  if (!(c[0] > 0)) return false;
  // w is the reciprocal of the noise variance c_0 / (1 + sum theta^2). With c_0 = 1.25, c_1 = 0.5
  // and the single lag 1, theta is 0.4, then w = 1.16 / 1.25 = 0.928 gives 0.464, heading for 0.5.
  double w = 1.0 / c[0];
  for (int32_t sweep = 0; sweep < limit; ++sweep) {
    double s = 1.0;
    for (int32_t ia = 0; ia < q; ++ia) {
      const int32_t ma_lag = ma->lags[ia];
      double t = c[ma_lag] * w;
      // Pairs of MA lags b, d with m_a + m_b = m_d, using this sweep's updates.
      for (int32_t ib = 0; ib < q; ++ib)
        for (int32_t id = 0; id < q; ++id)
          if (ma_lag + ma->lags[ib] == ma->lags[id]) t -= theta[ib] * theta[id];
      theta[ia] = t;
      s += t * t;
    }
    // Negated so that a NaN also counts as divergence.
    if (!(s <= 1000.0)) return false;
    w = s / c[0];
  }
  return true;
}

}  // namespace

bool ComputeArmaStartValues(LagFilter* ar, LagFilter* ma, const double* gamma, int32_t limit) {
  for (;;) {
    SolveArCoefficients(ar, gamma, ma->count > 0 ? ma->largest : 0);
    if (ma->count <= 0) return true;
    if (IterateMaCoefficients(ar, ma, gamma, limit) && LagPolyIsInvertible(ma, nullptr, nullptr, false)) return true;
    // Drop the largest remaining MA lag and start again.
    ma->weights[--ma->count] = 0.0;
    // Needs the MA lags in ascending order.
    ma->largest = ma->count > 0 ? ma->lags[ma->count - 1] : 0;
  }
}

bool LagPolyIsInvertible(const LagFilter* poly, double* coefficients, Complex* roots, bool negate) {
  int32_t n = 0;
  for (int32_t i = 0; i < poly->count; ++i) n = std::max(n, poly->lags[i]);
  if (!coefficients) coefficients = static_cast<double*>(MemAllocTemp(int64_t(n) + 1, sizeof(double)));
  for (int32_t i = 0; i <= n; ++i) coefficients[i] = i == 0 ? 1.0 : 0.0;
  // Repeated lags add up, and a lag of 0 adds to the constant 1.
  for (int32_t i = 0; i < poly->count; ++i)
    if (poly->lags[i] >= 0) coefficients[poly->lags[i]] += negate ? -poly->weights[i] : poly->weights[i];
  // Zero leading coefficients only put roots at infinity.
  while (n > 0 && coefficients[n] == 0.0) --n;
  if (n == 0) return true;
  if (!roots) roots = static_cast<Complex*>(MemAllocTemp(n, sizeof(Complex)));
  if (!PolyCompanionRoots(coefficients, n, roots)) return false;
  // Tests the last root alone, so it relies on PolyCompanionRoots putting the smallest modulus
  // there: 1 + 0.5z (root -2) passes, 1 + 2z (root -0.5) fails.
  return ComplexAbs(roots[n - 1].re, roots[n - 1].im) >= 0.99;
}
