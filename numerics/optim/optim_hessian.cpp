#include "numerics/optim/optim_hessian.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "core/base/missing.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"

namespace {

constexpr double kProbeRelative = 1e-4;
constexpr int32_t kHalvings = 30;

struct Differencer {
  OptObjectiveFn objective;
  void* user;
  const double* x;
  std::vector<double> trial;

  // f at x + di e_i + dj e_j (j < 0: along i alone).
  double At(int32_t i, double di, int32_t j, double dj) {
    trial[size_t(i)] = x[i] + di;
    if (j >= 0) trial[size_t(j)] = x[j] + dj;
    const double v = objective(trial.data(), user);
    trial[size_t(i)] = x[i];
    if (j >= 0) trial[size_t(j)] = x[j];
    return IsValidValue(v) && std::isfinite(v) ? v : MissingValue;
  }
};

// A step the arithmetic represents exactly: (x + h) - x.
double Exact(double x, double h) {
  const volatile double up = x + h;
  return up - x;
}

// f at x +- h e_i and x +- h/2 e_i, halving h while one cannot be
// evaluated; false when no step serves.
struct Axis {
  double h = 0, up = 0, down = 0, upHalf = 0, downHalf = 0;
};
bool Evaluate(Differencer& d, int32_t i, double h, Axis* out) {
  for (int32_t k = 0; k < kHalvings; ++k, h /= 2) {
    h = Exact(d.x[i], h);
    const double half = Exact(d.x[i], h / 2);
    if (!(half > 0)) break;
    Axis a;
    a.h = h;
    a.up = d.At(i, h, -1, 0);
    a.down = d.At(i, -h, -1, 0);
    if (!IsValidValue(a.up) || !IsValidValue(a.down)) continue;
    a.upHalf = d.At(i, half, -1, 0);
    a.downHalf = d.At(i, -half, -1, 0);
    if (!IsValidValue(a.upHalf) || !IsValidValue(a.downHalf)) continue;
    *out = a;
    return true;
  }
  return false;
}

// The second difference at h and at h/2, extrapolated: (4 D(h/2) - D(h)) / 3
// has an error of order h^4 where each alone has one of order h^2.
double Diagonal(const Axis& a, double f0) {
  const double full = (a.up - 2 * f0 + a.down) / (a.h * a.h);
  const double half = (a.upHalf - 2 * f0 + a.downHalf) / (a.h * a.h / 4);
  return (4 * half - full) / 3;
}

// The mixed second difference from f at x +- (s_i e_i + s_j e_j) and the
// axes' own values: (f(++) + f(--) - f(+i) - f(-i) - f(+j) - f(-j) + 2 f0)
// / (2 s_i s_j), at the full steps and the half ones, extrapolated.
double Mixed(Differencer& d, int32_t i, const Axis& ai, int32_t j, const Axis& aj, double f0) {
  double at[2];
  for (int32_t k = 0; k < 2; ++k) {
    const double si = k == 0 ? ai.h : Exact(d.x[i], ai.h / 2), sj = k == 0 ? aj.h : Exact(d.x[j], aj.h / 2);
    const double pp = d.At(i, si, j, sj), mm = d.At(i, -si, j, -sj);
    if (!IsValidValue(pp) || !IsValidValue(mm)) return MissingValue;
    const double axes = k == 0 ? ai.up + ai.down + aj.up + aj.down : ai.upHalf + ai.downHalf + aj.upHalf + aj.downHalf;
    at[k] = (pp + mm - axes + 2 * f0) / (2 * si * sj);
  }
  return (4 * at[1] - at[0]) / 3;
}

// The four-point mixed difference ((f(++) - f(+-)) - (f(-+) - f(--))) /
// (4 h_i h_j), halving the steps while a corner cannot be evaluated: for a
// pair whose diagonal corners leave the domain.
double MixedFourPoint(Differencer& d, int32_t i, double hi, int32_t j, double hj) {
  for (int32_t k = 0; k < kHalvings; ++k, hi /= 2, hj /= 2) {
    hi = Exact(d.x[i], hi);
    hj = Exact(d.x[j], hj);
    if (!(hi > 0) || !(hj > 0)) break;
    const double pp = d.At(i, hi, j, hj), pm = d.At(i, hi, j, -hj);
    const double mp = d.At(i, -hi, j, hj), mm = d.At(i, -hi, j, -hj);
    if (!IsValidValue(pp) || !IsValidValue(pm) || !IsValidValue(mp) || !IsValidValue(mm)) continue;
    return ((pp - pm) - (mp - mm)) / (4 * hi * hj);
  }
  return MissingValue;
}

}  // namespace

bool CentralDifferenceHessian(OptObjectiveFn objective, void* user, const double* x, int32_t n,
                              const double* metric, double* hessian) {
  if (n <= 0) return true;
  Differencer d{objective, user, x, std::vector<double>(x, x + n)};
  const double f0 = d.At(0, 0.0, -1, 0);
  bool ok = IsValidValue(f0);
  // The step as a fraction c of the standard error: the extrapolated
  // difference's error is of order c^4 and the rounding's of order
  // eps |f| / c^2, balanced near c = 2 (eps |f|)^(1/6).
  const double fraction =
      ok ? std::clamp(2 * std::pow(DBL_EPSILON * std::max(std::fabs(f0), 1.0), 1.0 / 6), 1e-3, 1e-1) : 0.0;
  std::vector<Axis> axes(static_cast<size_t>(n));
  for (int32_t i = 0; i < n && ok; ++i) {
    const double guess = metric != nullptr ? metric[PackedIndex(i, i)] : MissingValue;
    double h = IsValidValue(guess) && guess > 0 && std::isfinite(guess)
                   ? fraction * std::sqrt(guess)
                   : kProbeRelative * std::max(std::fabs(x[i]), 1.0);
    if (!(h > 0) || !std::isfinite(h)) h = kProbeRelative * std::max(std::fabs(x[i]), 1.0);
    Axis& a = axes[size_t(i)];
    ok = Evaluate(d, i, h, &a);
    if (!ok) break;
    double second = Diagonal(a, f0);
    if (second > 0 && std::isfinite(second)) {
      // Taken again at the step the curvature found asks for, when the
      // probe was far from it.
      const double wanted = fraction / std::sqrt(second);
      Axis again;
      if ((wanted > 4 * a.h || wanted < a.h / 4) && Evaluate(d, i, wanted, &again)) {
        a = again;
        second = Diagonal(a, f0);
      }
    }
    ok = std::isfinite(second);
    hessian[PackedIndex(i, i)] = second;
  }
  for (int32_t i = 1; i < n && ok; ++i)
    for (int32_t j = 0; j < i && ok; ++j) {
      double mixed = Mixed(d, i, axes[size_t(i)], j, axes[size_t(j)], f0);
      if (!IsValidValue(mixed)) mixed = MixedFourPoint(d, i, axes[size_t(i)].h, j, axes[size_t(j)].h);
      ok = IsValidValue(mixed) && std::isfinite(mixed);
      hessian[PackedIndex(i, j)] = mixed;
    }
  objective(x, user);
  return ok;
}

bool CentralDifferenceCovariance(OptObjectiveFn objective, void* user, const double* x, int32_t n,
                                 const double* metric, double* covariance) {
  const auto size = static_cast<int32_t>(PackedSize(n));
  std::vector<double> hessian(static_cast<size_t>(size));
  if (CentralDifferenceHessian(objective, user, x, n, metric, hessian.data()) &&
      PackedCholeskyInvert(hessian.data(), n, 2, nullptr, nullptr) == n) {
    VecCopy(hessian.data(), covariance, size);
    return true;
  }
  VecFill(covariance, size, MissingValue);
  return false;
}
