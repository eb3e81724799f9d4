// Imhof's inversion for the distribution of a quadratic form in normal variables.
#include "numerics/special/qform.h"

#include <cmath>
#include <vector>

#include "core/base/missing.h"
#include "numerics/special/distributions.h"
#include "numerics/linalg/eigen.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kSmallWeight = 1e-4;  // weights below this do not shape the truncation point
constexpr double kTruncationError = 1e-4;
// Successive Simpson estimates (three times the integral) agreeing to 3*pi*1e-4 give 1e-4
// in the probability.
constexpr double kSimpsonTolerance = 0.000942477796076938;
constexpr double kOneOverThreePi = 0.106103295394596894646;
constexpr int64_t kIntervalLimit = 200000;
constexpr int64_t kIntervalCap = int64_t{1} << 26;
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
    log_rho += std::log(1 + lu * lu);
  }
  theta = (theta - x * u) / 2;
  const double rho = std::exp(log_rho / 4);
  return std::sin(theta) / (u * rho);
}

double QuadFormUpperLimit(const double* lambda, int32_t n) {
  int32_t m = 0;
  double L = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (std::fabs(lambda[i]) > kSmallWeight) {
      ++m;
      L += std::log(std::fabs(lambda[i]));
    }
  }
  // With no weight of any size the integrand never decays: there is no finite end.
  if (m == 0) return MissingValue;
  const double k = m / 2.0;
  return std::exp(-(std::log(kTruncationError) + std::log(k * kPi) + L / 2) / k) + 5 / k;
}

double QuadFormSimpsonIntegral(double x, double U, const double* lambda, int32_t n) {
  // The phase turns at most (sum |lambda_i| + |x|) / 2 per unit of u. Until the grid has some
  // sixteen points per half turn, agreeing estimates can be aliasing, so they are not trusted and
  // the doubling goes on past the usual limit (up to a hard cap).
  double rate = std::fabs(x);
  for (int32_t i = 0; i < n; ++i) rate += std::fabs(lambda[i]);
  rate /= 2;
  const double resolved = U * rate * 16 / kPi;
  double H = QuadFormIntegrand(0, lambda, n, x) + QuadFormIntegrand(U, lambda, n, x);
  double odd = 0, c = 0, c_prev = 0;
  for (int64_t N = 2; N < kIntervalLimit || (N < kIntervalCap && N < resolved); N *= 2) {
    const double step = U / static_cast<double>(N);
    H += 2 * odd;  // the previous odd points are even points now
    odd = 0;
    for (int64_t i = 1; i < N; i += 2) odd += QuadFormIntegrand(static_cast<double>(i) * step, lambda, n, x);
    c = step * (4 * odd + H);
    if (N > 8 && N >= resolved && std::fabs(c - c_prev) < kSimpsonTolerance) break;
    c_prev = c;
  }
  return 0.5 - c * kOneOverThreePi;
}

double QuadFormCdfFromEigen(const double* lambda, int32_t n, double x) {
  if (!IsValidValue(x)) return MissingValue;
  for (int32_t i = 0; i < n; ++i)
    if (!IsValidValue(lambda[i])) return MissingValue;
  // With a single weight of size the integrand decays like u^-1.5: the truncation point lies
  // near 4e7/|lambda| and no feasible Simpson grid resolves the oscillation up to there. The
  // form is then a scaled chi-squared(1), shifted by the mean of the negligible weights.
  int32_t m = 0;
  double big = 0, shift = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (std::fabs(lambda[i]) > kSmallWeight) {
      ++m;
      big = lambda[i];
    } else {
      shift += lambda[i];
    }
  }
  if (m == 1) {
    const double r = (x - shift) / big;
    if (big > 0) return r <= 0 ? 0.0 : 1 - ChiSquaredSignificance(r, 1);
    return r <= 0 ? 1.0 : ChiSquaredSignificance(r, 1);
  }
  const double U = QuadFormUpperLimit(lambda, n);
  if (!IsValidValue(U)) return MissingValue;
  const double p = QuadFormSimpsonIntegral(x, U, lambda, n);
  return IsValidValue(p) ? p : MissingValue;
}

double QuadFormNormalCdf(const double* A, int32_t n, double x) {
  if (n <= 0) return MissingValue;
  const size_t nn = static_cast<size_t>(n);
  for (size_t k = 0; k < nn * (nn + 1) / 2; ++k)
    if (!IsValidValue(A[k])) return MissingValue;
  std::vector<double> Z(nn * nn), d(nn), e(nn);
  SymTridiagonalize(A, n, Z.data(), d.data(), e.data());
  if (SymTridiagQlEigen(n, Z.data(), d.data(), e.data()) != 0) return MissingValue;
  return QuadFormCdfFromEigen(d.data(), n, x);
}
