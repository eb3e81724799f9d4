// Imhof's inversion for the distribution of a quadratic form in normal variables.
#include "numerics/special/qform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/missing.h"
#include "numerics/special/distributions.h"
#include "numerics/linalg/eigen.h"
#include "numerics/special/quadrature.h"

namespace {
using molv_quadrature::AdaptiveIntegral;

constexpr double kPi = 3.14159265358979323846;

// Wynn's epsilon algorithm on a sequence of partial sums.
class EpsilonExtrapolation {
 public:
  double Next(double sum) {
    // A piece too small to matter: the sums have converged (and equal sums would break the
    // table's differences).
    const bool converged = !e_.empty() && std::fabs(sum - last_sum_) <= 1e-17;
    last_sum_ = sum;
    if (converged) return sum;
    e_.push_back(sum);
    double temp2 = 0;
    for (size_t j = e_.size() - 1; j > 0; --j) {
      const double temp1 = temp2;
      temp2 = e_[j - 1];
      const double diff = e_[j] - temp2;
      e_[j - 1] = std::fabs(diff) <= 1e-300 ? 1e300 : temp1 + 1 / diff;
    }
    return e_.size() % 2 == 1 ? e_[0] : e_[1];
  }

 private:
  std::vector<double> e_;
  double last_sum_ = 0;
};

constexpr double kPieceTolerance = 1e-14;   // absolute, per piece of the integral
constexpr double kSeriesTolerance = 1e-13;  // change of the extrapolated integral
constexpr int kMaxPieces = 4000;

// The integral of the Imhof integrand over [0, inf), weights scaled so that the largest is 1 in
// magnitude. The integrand settles to sin(b - omega u) / (c u^(1 + m/2)) with omega = |x|/2: it
// is integrated over pieces doubling in length up to a half period of that oscillation, then
// over half periods. The doubling pieces shrink at least geometrically once u is past the
// weights' scales, but before that (and where the weights nearly cancel in theta) they may
// stay level for a while: they are summed until three in a row are negligible. The half-period
// pieces alternate, and their partial sums are extrapolated.
double ImhofIntegral(double x, const double* lambda, int32_t n) {
  auto f = [&](double u) { return QuadFormIntegrand(u, lambda, n, x); };
  const double omega = std::fabs(x) / 2;
  const double half_period = omega > 0 ? kPi / omega : HUGE_VAL;
  double a = 0, b = std::min(1.0, half_period);
  bool halves = b == half_period;  // the pieces are half periods from here on
  double sum = 0, last = HUGE_VAL;
  int settled = 0;
  EpsilonExtrapolation extrapolation;
  for (int piece = 0; piece < kMaxPieces; ++piece) {
    const double part = AdaptiveIntegral(f, {a, b}, kPieceTolerance, 0.0);
    sum += part;
    if (!std::isfinite(sum)) return sum;
    if (!halves) {
      settled = std::fabs(part) <= kSeriesTolerance ? settled + 1 : 0;
      if (settled >= 3) return sum;
    } else {
      const double estimate = extrapolation.Next(sum);
      settled = std::fabs(estimate - last) <= kSeriesTolerance ? settled + 1 : 0;
      if (settled >= 3) return estimate;
      last = estimate;
    }
    a = b;
    halves = halves || a >= half_period;
    b = halves ? a + half_period : 2 * a;
  }
  return last == HUGE_VAL ? sum : last;
}
}  // namespace

double QuadFormIntegrand(double u, const double* lambda, int32_t n, double x) {
  if (u == 0) {
    double s = 0;
    for (int32_t i = 0; i < n; ++i) s += lambda[i];
    return (s - x) / 2;
  }
  double theta = 0, log_rho = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double lu = lambda[i] * u;
    theta += std::atan(lu);
    log_rho += std::log1p(lu * lu);
  }
  theta = (theta - x * u) / 2;
  const double rho = std::exp(log_rho / 4);
  return std::sin(theta) / (u * rho);
}

double QuadFormCdfFromEigen(const double* lambda, int32_t n, double x) {
  if (n <= 0 || !IsValidValue(x)) return MissingValue;
  double scale = 0;
  int32_t m = 0;
  double big = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (!IsValidValue(lambda[i])) return MissingValue;
    if (lambda[i] != 0) {
      ++m;
      big = lambda[i];
      scale = std::max(scale, std::fabs(lambda[i]));
    }
  }
  // Q = 0: a step at the origin.
  if (m == 0) return x >= 0 ? 1.0 : 0.0;
  // One weight: a scaled chi-squared(1), whose integrand would decay too slowly to integrate.
  if (m == 1) {
    const double r = x / big;
    if (big > 0) return r <= 0 ? 0.0 : 1 - ChiSquaredSignificance(r, 1);
    return r <= 0 ? 1.0 : ChiSquaredSignificance(r, 1);
  }
  // The distribution of Q / scale at x / scale is the same.
  std::vector<double> w(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) w[static_cast<size_t>(i)] = lambda[i] / scale;
  const double xs = x / scale;
  if (!std::isfinite(xs)) return x > 0 ? 1.0 : 0.0;
  const double p = 0.5 - ImhofIntegral(xs, w.data(), n) / kPi;
  if (!std::isfinite(p)) return MissingValue;
  return std::min(1.0, std::max(0.0, p));
}

double QuadFormNormalCdf(const double* A, int32_t n, double x) {
  if (n <= 0) return MissingValue;
  const size_t nn = static_cast<size_t>(n);
  for (size_t k = 0; k < nn * (nn + 1) / 2; ++k)
    if (!IsValidValue(A[k])) return MissingValue;
  std::vector<double> d(nn), e(nn);
  SymTridiagonalize(A, n, nullptr, d.data(), e.data());
  if (SymTridiagQlEigen(n, nullptr, d.data(), e.data()) != 0) return MissingValue;
  return QuadFormCdfFromEigen(d.data(), n, x);
}
