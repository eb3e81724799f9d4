#include "numerics/special/distributions.h"

#include "numerics/special/mathpolicy.h"  // first: it adjusts the Boost configuration
#include <boost/math/distributions/non_central_chi_squared.hpp>
#include <boost/math/distributions/non_central_t.hpp>
#include <boost/math/special_functions/bessel.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "core/base/missing.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/special/quadrature.h"
#include "numerics/special/special.h"
#include "numerics/special/special_util.h"

using molv_special::AnyMissing;
using molv_special::CleanResult;
using molv_special::kPi;
using molv_special::BetaDensity;
using molv_special::BetaRatio;
using molv_special::FastMathPolicy;
using molv_special::MathPolicy;

namespace bm = boost::math;

namespace {

constexpr double kLogSqrtTwoPi = 0.9189385332046728;

// One tail of a continuous distribution on x > 0, P(X <= x) or P(X > x) as
// asked, and the density at x.
using TailFunction = double (*)(double x, bool upper, double* density, const void* user);

// The quantile x > 0 with P(X <= x) = lower and P(X > x) = upper (the caller
// gives both, each exact), from a start x0 that may be poor. The smaller tail
// is matched through its logarithm, so that a tail of 1e-300 keeps its digits:
// a bracket is stepped out from x0 and Newton steps, falling back to
// geometric bisection, close it to the precision of x. 0 when the quantile
// underflows, infinity when it overflows, NaN when the tail is not computable.
// Every inverse uses it, directly or to polish a library estimate (some of
// which are far off in the extreme tails).
double SolveQuantile(TailFunction tail, const void* user, double lower, double upper, double x0) {
  const bool use_upper = upper < lower;
  const double target = use_upper ? upper : lower, log_target = std::log(target);
  // g(x) = +-log(tail(x) / target), increasing in x, and its derivative. The log of the ratio
  // keeps its digits near the root, where log tail - log target would keep only those of an
  // ulp of log target (5e-14 at a level of 1e-300).
  auto g = [&](double x, double* slope) {
    double density = 0;
    const double t = tail(x, use_upper, &density, user);
    *slope = density / t;
    const double ratio = t / target;
    const double log_ratio = ratio > 0 && std::isfinite(ratio) ? std::log(ratio) : std::log(t) - log_target;
    return use_upper ? -log_ratio : log_ratio;
  };
  auto converged = [](double step, double x) { return std::fabs(step) <= 2 * DBL_EPSILON * x; };
  if (!(x0 > 0) || !std::isfinite(x0)) x0 = 1;
  double slope;
  double x = x0, gx = g(x, &slope);
  if (std::isnan(gx)) return NAN;
  double lo = 0, hi = HUGE_VAL;  // g(lo) < 0 < g(hi) once found
  // Newton from a good start needs no bracket: a step of a few ulps ends it.
  for (int iter = 0; iter < 3 && gx != 0 && slope > 0 && std::isfinite(slope); ++iter) {
    (gx < 0 ? lo : hi) = x;
    const double step = -gx / slope, next = x + step;
    if (converged(step, x)) return next;
    if (!(next > 0) || !std::isfinite(next) || std::fabs(step) > x) break;
    double s;
    const double gn = g(next, &s);
    if (std::isnan(gn) || std::fabs(gn) >= std::fabs(gx)) break;
    x = next, gx = gn, slope = s;
  }
  if (gx == 0) return x;
  (gx < 0 ? lo : hi) = x;
  // Step the missing end of the bracket out geometrically.
  for (double factor = 2; !(lo > 0 && std::isfinite(hi)); factor = std::min(factor * factor, 1e100)) {
    if (!std::isfinite(hi)) {
      if (lo == DBL_MAX) return HUGE_VAL;  // beyond the largest double
      const double y = lo < DBL_MAX / factor ? lo * factor : DBL_MAX;
      double s;
      const double gy = g(y, &s);
      if (std::isnan(gy)) return NAN;
      (gy < 0 ? lo : hi) = y;
      if (gy < 0) x = y, gx = gy, slope = s;
    } else {
      constexpr double kLeast = std::numeric_limits<double>::denorm_min();
      if (hi == kLeast) return 0;  // below the least double
      const double y = std::max(hi / factor, kLeast);
      double s;
      const double gy = g(y, &s);
      if (std::isnan(gy)) return NAN;
      (gy > 0 ? hi : lo) = y;
      if (gy > 0) x = y, gx = gy, slope = s;
    }
    if (gx == 0) return x;
  }
  // Newton inside the bracket, geometric bisection when a step leaves it.
  for (int iter = 0; iter < 200; ++iter) {
    double next = x - gx / slope;
    if (!(next > lo && next < hi)) next = std::sqrt(lo) * std::sqrt(hi);
    const double step = next - x;
    x = next;
    gx = g(x, &slope);
    if (std::isnan(gx) || gx == 0) return x;
    (gx < 0 ? lo : hi) = x;
    if (converged(step, x) || hi - lo <= 2 * DBL_EPSILON * x) return x;
  }
  return x;
}

}  // namespace

// ---------------------------------------------------------------- chi-squared

double ChiSquaredSignificance(double x, double df) {
  if (AnyMissing(x, df) || x < 0.0 || df <= 0.0) return MissingValue;
  return IncompleteGammaQ(df / 2.0, x / 2.0);
}

double ChiSquaredDensity(double x, double df) {
  if (AnyMissing(x, df) || x <= 0.0 || df <= 0.0) return MissingValue;
  // In long double: in double the front factor loses digits in proportion to df and x.
  return CleanResult(0.5 * static_cast<double>(bm::gamma_p_derivative<long double>(df / 2.0, x / 2.0, MathPolicy())));
}

double ChiSquaredStart(double p, double df) {
  const double z = InverseNormalCdf(1.0 - p);
  const double d = 2.0 / (9.0 * df);
  const double g = z * std::sqrt(d) + 1.0 - d;
  return g >= 0.0 ? df * g * g * g : 0.1;
}

namespace {

// Tails of the gamma distribution with shape *a (unit scale).
double GammaTail(double x, bool upper, double* density, const void* user) {
  const double a = *static_cast<const double*>(user);
  *density = bm::gamma_p_derivative(a, x, FastMathPolicy());
  return upper ? IncompleteGammaQ(a, x) : IncompleteGammaP(a, x);
}

// The library's inverses give the solver its start. Far outside these shapes they fail
// their own internal checks (and a poor start costs only a few steps of the bracket).
bool StartShape(double a) { return a >= 1e-8 && a <= 1e12; }

// x with P(a, x) = lower and Q(a, x) = upper, both given exactly.
double InverseGamma(double a, double lower, double upper) {
  const double start = !StartShape(a)   ? a
                       : upper < lower ? bm::gamma_q_inv(a, upper, FastMathPolicy())
                                       : bm::gamma_p_inv(a, lower, FastMathPolicy());
  return SolveQuantile(GammaTail, &a, lower, upper, start);
}

}  // namespace

double InverseChiSquared(double p, double df) {
  if (AnyMissing(p, df)) return MissingValue;
  // At level 0 the critical value is infinite; 0 is kept there.
  if (p == 0.0) return 0.0;
  if (p < 0.0 || p >= 1.0 || df <= 0.0) return MissingValue;
  return CleanResult(2.0 * InverseGamma(df / 2.0, 1.0 - p, p));
}

// ------------------------------------------------------ noncentral chi-squared

namespace {

// In double the Poisson weights underflow for large noncentrality, and for large degrees of
// freedom the gamma terms lose digits in proportion to them: there the library works in long
// double.
constexpr double kWideNoncentrality = 100.0;
constexpr double kWideNoncentralDf = 50.0;

// Beyond this noncentrality the library's sums around the Poisson mode take
// longer than any use warrants (and from about 1e10 they do not end): the
// distribution is given as missing there.
constexpr double kMaxNoncentrality = 1e8;

template <class Real, class Policy>
using NcChi2In = bm::non_central_chi_squared_distribution<Real, Policy>;

// Below this x the noncentral chi-squared distribution function is its first terms.
constexpr double kTinyNoncentralX = 1e-16;

double NcChi2Cdf(double n, double theta, double x, bool upper) {
  if (!upper && n > 0 && x < kTinyNoncentralX) {
    // The library returns 0 near the least doubles. There P(n/2 + j, y) = P(n/2, y) y^j /
    // ((n/2 + 1) ... (n/2 + j)) to within a factor 1 + O(y), and the Poisson mixture is
    // e^(-theta/2) P(n/2, y) times a series in theta y / 2.
    const double y = x / 2.0, a = n / 2.0;
    double sum = 1.0, term = 1.0;
    for (int j = 1; j < 60 && term > 1e-18 * sum; ++j) {
      term *= theta / 2.0 * y / (j * (a + j));
      sum += term;
    }
    const double log_y = std::log(x) - std::log(2.0);  // x / 2 of the least double is 0
    return std::exp(-theta / 2.0 + a * log_y - LogGamma(a + 1.0)) * sum;
  }
  if (theta > kWideNoncentrality || n > kWideNoncentralDf) {
    const NcChi2In<long double, MathPolicy> d(n, theta);
    return static_cast<double>(upper ? bm::cdf(bm::complement(d, static_cast<long double>(x))) : bm::cdf(d, static_cast<long double>(x)));
  }
  const NcChi2In<double, FastMathPolicy> d(n, theta);
  return upper ? bm::cdf(bm::complement(d, x)) : bm::cdf(d, x);
}

double NcChi2Density(double n, double theta, double x) {
  if (theta > kWideNoncentrality || n > kWideNoncentralDf) {
    return static_cast<double>(bm::pdf(NcChi2In<long double, MathPolicy>(n, theta), static_cast<long double>(x)));
  }
  return bm::pdf(NcChi2In<double, FastMathPolicy>(n, theta), x);
}

using NcChi2 = NcChi2In<double, FastMathPolicy>;

// Zero degrees of freedom: a Poisson mixture of chi-squared(2j), j >= 0, with
// mass exp(-theta/2) at the origin. Since chi-squared(2j) lies above
// chi-squared(2j + 2) by the Poisson(x/2) probability of j,
// F0(x) = F2(x) + exp(-(x + theta)/2) I0(sqrt(theta x)) = F2(x) + 2 f2(x), and
// the density of the continuous part is f0(x) = (theta / x) f4(x).
double NoncentralZeroDfCdf(double x, double theta) {
  if (theta == 0.0) return 1.0;
  return CleanResult(NcChi2Cdf(2.0, theta, x, false) + 2.0 * NcChi2Density(2.0, theta, x));
}

double NoncentralZeroDfDensity(double x, double theta) {
  if (theta == 0.0) return 0.0;
  return CleanResult(theta / x * NcChi2Density(4.0, theta, x));
}

}  // namespace

double NoncentralChiSquared(double x, int32_t n, double theta) {
  if (AnyMissing(x, theta) || theta < 0.0 || x < 0.0 || n < 0 || theta > kMaxNoncentrality) return MissingValue;
  // P(X <= 0) is the mass at the origin, which only zero degrees of freedom
  // have.
  if (x == 0.0) return n == 0 ? std::exp(-theta / 2.0) : 0.0;
  if (n == 0) return NoncentralZeroDfCdf(x, theta);
  if (theta == 0.0) return IncompleteGammaP(n / 2.0, x / 2.0);
  return CleanResult(NcChi2Cdf(n, theta, x, false));
}

double NoncentralChiSquaredDensity(double x, int32_t n, double theta) {
  if (AnyMissing(x, theta) || theta < 0.0 || x < 0.0 || n < 0 || theta > kMaxNoncentrality) return MissingValue;
  const double elam = std::exp(-theta / 2.0);
  if (x == 0.0) {
    // Limits at the origin: infinite for one degree of freedom, the
    // chi-squared(2) term alone for two, the continuous part for none, 0 above.
    if (n == 1) return MissingValue;
    if (n == 2) return 0.5 * elam;
    if (n == 0) return 0.25 * theta * elam;
    return 0.0;
  }
  if (n == 0) return NoncentralZeroDfDensity(x, theta);
  if (theta == 0.0) return ChiSquaredDensity(x, n);
  return CleanResult(NcChi2Density(n, theta, x));
}

namespace {

struct NcParams {
  int32_t n;
  double theta;
};

// Tails and density of the noncentral chi-squared with n > 0 or theta > 0;
// for none, the upper tail Q0 = Q2 - 2 f2, which cancels only by a factor of
// about sqrt(x / theta).
double NoncentralTail(double x, bool upper, double* density, const void* user) {
  const auto* q = static_cast<const NcParams*>(user);
  if (q->n == 0) {
    *density = NoncentralZeroDfDensity(x, q->theta);
    return upper ? NcChi2Cdf(2.0, q->theta, x, true) - 2.0 * NcChi2Density(2.0, q->theta, x)
                 : NoncentralZeroDfCdf(x, q->theta);
  }
  *density = NcChi2Density(q->n, q->theta, x);
  return NcChi2Cdf(q->n, q->theta, x, upper);
}

}  // namespace

double InverseNoncentralChiSquared(double p, int32_t n, double theta) {
  if (AnyMissing(p, theta) || !(theta >= 0.0) || !(p >= 0.0 && p < 1.0) || n < 0 || theta > kMaxNoncentrality) {
    return MissingValue;
  }
  // Below the mass at zero (and at p = 0) the quantile is the origin.
  if (p == 0.0 || (n == 0 && p <= std::exp(-theta / 2.0))) return 0.0;
  if (theta == 0.0) return CleanResult(2.0 * InverseGamma(n / 2.0, p, 1.0 - p));
  // Start from the library quantile (of two degrees of freedom, which lies
  // above, for none), taken through the smaller tail.
  const NcChi2 start_dist(n == 0 ? 2.0 : n, theta);
  const double start = p <= 0.5 ? bm::quantile(start_dist, p) : bm::quantile(bm::complement(start_dist, 1.0 - p));
  const NcParams q{n, theta};
  return CleanResult(SolveQuantile(NoncentralTail, &q, p, 1.0 - p, start));
}

// -------------------------------------------------------------------------- F

namespace {

struct FParams {
  double d1, d2;
};

// Tails of F(d1, d2) at x: w = d1 x / (d1 x + d2) is beta(d1/2, d2/2). density may be null.
double FTail(double x, bool upper, double* density, const void* user) {
  const auto* f = static_cast<const FParams*>(user);
  const long double y = static_cast<long double>(f->d1) * x, sum = f->d2 + y;
  if (density) *density = BetaDensity(f->d1 / 2.0, f->d2 / 2.0, y, f->d2) * static_cast<double>(f->d1 * f->d2 / (sum * sum));
  return BetaRatio(f->d1 / 2.0, f->d2 / 2.0, y, f->d2, upper);
}

}  // namespace

double FTestSignificance(double x, double d1, double d2) {
  if (AnyMissing(x, d1) || x < 0.0 || d1 <= 0.0) return MissingValue;
  if (AnyMissing(d2)) return ChiSquaredSignificance(d1 * x, d1);
  if (d2 <= 0.0) return MissingValue;
  if (x == 0.0) return 1.0;
  const FParams f{d1, d2};
  return FTail(x, true, nullptr, &f);
}

double InverseFTest(double p, double d1, double d2) {
  if (AnyMissing(p, d1, d2)) return MissingValue;
  if (p <= 0.0) return 0.0;
  if (p >= 1.0 || d1 <= 0.0 || d2 <= 0.0) return MissingValue;
  // Start from the beta inverse, for the variable that is small: 1 - w in the
  // upper tail, w below.
  const double a = d1 / 2.0, b = d2 / 2.0;
  double small = 0, large = 0, start = 1.0;
  if (!StartShape(a) || !StartShape(b)) {
    // 1 is the median's limit for large shapes, and as good as any other for tiny ones.
  } else if (p < 0.5) {
    small = bm::ibeta_inv(b, a, p, &large, FastMathPolicy());
    start = d2 * large / (d1 * small);
  } else {
    small = bm::ibetac_inv(a, b, p, &large, FastMathPolicy());
    start = d2 * small / (d1 * large);
  }
  const FParams f{d1, d2};
  return CleanResult(SolveQuantile(FTail, &f, 1.0 - p, p, start));
}

// -------------------------------------------------------------------------- t

namespace {

// Tails of |T| at t >= 0 for *df degrees of freedom: the two-tailed level is
// the upper one; t^2 / (df + t^2) is beta(1/2, df/2). One degree of freedom
// (Cauchy) in closed form. density may be null.
double AbsTTail(double t, bool upper, double* density, const void* user) {
  const double df = *static_cast<const double*>(user);
  if (density) *density = 2.0 * StudentTDensity(t, df);
  if (df == 1.0) return upper ? std::atan2(1.0, t) / (kPi / 2) : std::atan(t) / (kPi / 2);
  return BetaRatio(0.5, df / 2.0, static_cast<long double>(t) * t, df, upper);
}

}  // namespace

double TTestSignificance(double t, double df) {
  if (AnyMissing(t, df) || df <= 0.0) return MissingValue;
  return AbsTTail(std::fabs(t), true, nullptr, &df);
}

double StudentTDensity(double t, double df) {
  if (AnyMissing(t, df) || df <= 0.0) return MissingValue;
  // (1 + t^2/df)^(-(df + 1)/2) / (sqrt(df) B(df/2, 1/2))
  // log(1 + u^2), u = t / sqrt(df), in long double (its exponential magnifies the rounding by
  // the exponent, hundreds in the tails), also where u^2 overflows.
  const long double u = std::fabs(static_cast<long double>(t)) / std::sqrt(static_cast<long double>(df));
  const long double log_term = std::log1p(u * u);
  return CleanResult(static_cast<double>(std::exp(-(df + 1.0L) / 2.0L * log_term)) /
                     (std::sqrt(df) * bm::beta(df / 2.0, 0.5, FastMathPolicy())));
}

double InverseStudentT(double p, double df) {
  if (AnyMissing(p, df)) return MissingValue;
  // At level 0 the critical value is infinite; 0 is kept there.
  if (p == 0.0) return 0.0;
  if (p < 0.0 || p >= 1.0 || df <= 0.0) return MissingValue;
  // The Cauchy distribution: t = cot(pi p / 2), taken through the smaller of p and 1 - p.
  if (df == 1.0) return CleanResult(p <= 0.5 ? 1.0 / std::tan(kPi / 2.0 * p) : std::tan(kPi / 2.0 * (1.0 - p)));
  // z = df / (df + t^2) has lower tail p under beta(df/2, 1/2).
  double y = 0, start = 1.0;
  if (StartShape(df / 2.0)) {
    const double z = bm::ibeta_inv(df / 2.0, 0.5, p, &y, FastMathPolicy());
    start = std::sqrt(df * y / z);
  }
  return CleanResult(SolveQuantile(AbsTTail, &df, 1.0 - p, p, start));
}

double InverseTCdf(double p, double df) {
  if (AnyMissing(p, df)) return MissingValue;
  if (p == 0.5) return 0.0;
  if (p > 0.5) return InverseStudentT(2.0 - 2.0 * p, df);
  const double t = InverseStudentT(2.0 * p, df);
  if (AnyMissing(t)) return MissingValue;
  return t == 0.0 ? 0.0 : -t;
}

namespace {

using NcT = bm::non_central_t_distribution<double, FastMathPolicy>;
constexpr double kSeriesDelta = 1e4;

// With T = (Z + delta) / S, S = sqrt(V / df), integrating over Z leaves
// integrals over y >= 0 of a unit normal density centred at c times a
// function of y / |t|:
//   P(T <= t), t < 0:  integral of phi(y + delta) P(df/2, df y^2 / (2 t^2)),
//   density, t != 0:   df / |t| times the integral of
//                      phi(y - sign(t) delta) gamma_p_derivative(df/2 + 1, df y^2 / (2 t^2)).
// The integrands are positive and unimodal: nothing cancels however small the
// result. They are integrated piecewise, with breakpoints spread around the
// normal centre (scale 1) and around |t| (scale |t| / sqrt(df)), up to 40
// on either side of the normal centre, where the normal factor has vanished.
template <class F>
double IntegrateNoncentralT(const F& f, double centre, double t, double df) {
  // The other factor is at most 1: beyond 40 from the centre the integrand is below 1e-348.
  const double top = std::max(centre, 0.0) + 40.0, bottom = std::max(centre - 40.0, 0.0);
  const double spread = std::fabs(t) / std::sqrt(df);
  std::vector<double> cuts = {bottom, top};
  for (double k : {0.0, 1.0, 4.0, 16.0}) {
    for (double c : {centre - k, centre + k, std::fabs(t) - k * spread, std::fabs(t) + k * spread}) {
      if (c > bottom && c < top) cuts.push_back(c);
    }
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  return molv_quadrature::AdaptiveIntegral(f, cuts, 0.0, 1e-13);
}

// P(T <= t): for t < 0 the integral alone; for t > 0 the mass Phi(-delta) of
// Z + delta < 0 plus the integral of phi(y - delta) Q(df/2, df y^2 / (2 t^2)).
// The gamma factor needs no more than double gives (the quadrature's tolerance is 1e-13), and
// it is evaluated hundreds of times a call: in double while the shape is moderate.
double QuadratureGamma(double a, double x, bool upper) {
  if (a > 1e4 || !(x > 0.0)) return upper ? IncompleteGammaQ(a, x) : IncompleteGammaP(a, x);
  return upper ? bm::gamma_q(a, x, FastMathPolicy()) : bm::gamma_p(a, x, FastMathPolicy());
}

double NoncentralTCdfIntegral(double t, double df, double delta) {
  const double scale = df / (2.0 * t * t);
  if (t < 0.0) {
    auto f = [&](double y) { return NormalDensity(y + delta) * QuadratureGamma(df / 2.0, scale * y * y, false); };
    return IntegrateNoncentralT(f, -delta, t, df);
  }
  auto f = [&](double y) { return NormalDensity(y - delta) * QuadratureGamma(df / 2.0, scale * y * y, true); };
  return NormalCdf(-delta) + IntegrateNoncentralT(f, delta, t, df);
}

double NoncentralTDensityIntegral(double t, double df, double delta) {
  const double scale = df / (2.0 * t * t), centre = t < 0.0 ? -delta : delta;
  auto f = [&](double y) {
    return NormalDensity(y - centre) * bm::gamma_p_derivative(df / 2.0 + 1.0, scale * y * y, FastMathPolicy());
  };
  return df / std::fabs(t) * IntegrateNoncentralT(f, centre, t, df);
}

}  // namespace

double NoncentralTCdf(double t, double df, double delta) {
  if (AnyMissing(t, df, delta) || df <= 0.0) return MissingValue;
  if (delta == 0.0) {
    const double half = TTestSignificance(t, df) / 2.0;
    return t < 0.0 ? half : 1.0 - half;
  }
  if (t == 0.0) return NormalCdf(-delta);
  // The library's series is good where the result is not small: for t > 0 down
  // to 1e-6; below zero it reflects and takes a complement, good to about 1e-16
  // absolute. In the lower tails it cancels or stops early. Its terms grow with
  // delta (seconds a call at 1e6), the integral's do not; the integral is the
  // slower route (tens of microseconds).
  if (std::fabs(delta) <= kSeriesDelta) {
    const double series = bm::cdf(NcT(df, delta), t);
    if (series >= (t > 0.0 ? 1e-6 : 1e-2)) return series;
  }
  return CleanResult(NoncentralTCdfIntegral(t, df, delta));
}

double NoncentralTLogDensity(double t, double df, double delta) {
  if (AnyMissing(t, df, delta) || df <= 0.0) return MissingValue;
  const double d = NoncentralTDensity(t, df, delta);
  if (AnyMissing(d) || d <= 0.0) return MissingValue;
  return std::log(d);
}

double NoncentralTDensity(double t, double df, double delta) {
  if (AnyMissing(t, df, delta) || df <= 0.0) return MissingValue;
  if (delta == 0.0) return StudentTDensity(t, df);
  if (t == 0.0) {
    // Gamma((df + 1)/2) / (Gamma(df/2) sqrt(df pi)) exp(-delta^2/2)
    const double ratio = bm::tgamma_delta_ratio(df / 2.0, 0.5, FastMathPolicy());
    return CleanResult(NormalDensity(delta) * std::sqrt(2.0 / df) / ratio);
  }
  // The library's density is good for t > 0 where it is not small.
  if (t > 0.0 && delta <= kSeriesDelta) {
    const double d = bm::pdf(NcT(df, delta), t);
    if (d >= 1e-6) return d;
  }
  return CleanResult(NoncentralTDensityIntegral(t, df, delta));
}

// ------------------------------------------------------- counts, beta, logistic

double PoissonCdf(double mean, int32_t k) {
  if (AnyMissing(mean) || mean < 0.0 || k < 0) return MissingValue;
  return IncompleteGammaQ(k + 1.0, mean);
}

namespace {

bool NegBinomialArgumentsValid(double k, double r, double p) {
  // r = 0 makes C(k + r - 1, k) undefined (k - 1 - k is a negative integer).
  return !AnyMissing(k, r, p) && k >= 0.0 && r > 0.0 && p > 0.0 && p < 1.0;
}

// C(k + r - 1, k) p^r (1 - p)^k = p / (r + k) times the beta(r, k + 1) density
// at p.
double NegBinomialDensity(double k, double r, double p) {
  return p / (r + k) * BetaDensity(r, k + 1.0, p, 1.0L - p);
}

}  // namespace

double NegBinomialProbability(double k, double r, double p) {
  if (!NegBinomialArgumentsValid(k, r, p)) return MissingValue;
  return CleanResult(NegBinomialDensity(k, r, p));
}

double NegBinomialLogDensity(double k, double r, double p) {
  if (!NegBinomialArgumentsValid(k, r, p)) return MissingValue;
  // At k = 0 the density p^r may lie close to 1, where its logarithm would
  // keep only the absolute accuracy of the density.
  if (k == 0.0) return r * std::log(p);
  const double d = NegBinomialDensity(k, r, p);
  if (std::isnormal(d)) return std::log(d);
  // Beyond the range of a double: log C(k + r - 1, k) = -log(k + r) - log B(k + 1, r).
  return CleanResult(-std::log(k + r) - LogBeta(k + 1.0, r) + r * std::log(p) + k * std::log1p(-p));
}

double LogBetaDensity(double x, double a, double b) {
  if (AnyMissing(x, a, b) || a <= 0.0 || b <= 0.0 || x <= 0.0 || x >= 1.0) return MissingValue;
  const double d = BetaDensity(a, b, x, 1.0L - x);
  if (std::isnormal(d)) return std::log(d);
  return CleanResult((a - 1.0) * std::log(x) + (b - 1.0) * std::log1p(-x) - LogBeta(a, b));
}

double LogLogisticCdf(double x) {
  if (AnyMissing(x)) return MissingValue;
  // log(1/(1 + e^-x)); for negative x written as x - log(1 + e^x) so that
  // nothing cancels and nothing underflows however far out x is (no cut-off
  // to 0: -e^-x is a double far beyond x = 400).
  if (x >= 0.0) return -std::log1p(std::exp(-x));
  return x - std::log1p(std::exp(x));
}

double LogisticCdf(double x, double c) {
  if (AnyMissing(x, c)) return MissingValue;
  if (!(c > 0.0)) return CleanResult(1.0 / (c * std::exp(-x) + 1.0));
  // 1/(1 + q) with q = c e^-x, or q'/(1 + q') with q' = e^x / c where q > 1:
  // nothing overflows, and far in the lower tail the value is e^x / c, not 0.
  // The exponential is taken of x itself while it fits, so that the result
  // keeps its relative accuracy.
  const double log_c = std::log(c);
  if (log_c <= x) return 1.0 / (1.0 + (-x < 700.0 ? c * std::exp(-x) : std::exp(log_c - x)));
  const double q = x < 700.0 ? std::exp(x) / c : std::exp(x - log_c);
  return q / (1.0 + q);
}

// ------------------------------------------------------------------------ GED

namespace {

// The scale lam = sqrt(2^-c Gamma(c/2) / Gamma(3c/2)) that gives unit variance.
double GedScale(double c) {
  const double ratio = bm::tgamma_ratio(c / 2.0, 1.5 * c, FastMathPolicy());
  if (std::isnormal(ratio)) return std::sqrt(std::exp2(-c) * ratio);
  return std::exp((-c * std::log(2.0) + LogGamma(c / 2.0) - LogGamma(1.5 * c)) / 2.0);
}

// log lam, for large shapes where lam underflows.
double GedLogScale(double c) { return (-c * std::log(2.0) + LogGamma(c / 2.0) - LogGamma(1.5 * c)) / 2.0; }

}  // namespace

double GedCdf(double x, double c) {
  if (AnyMissing(x, c) || c <= 0.0) return MissingValue;
  if (x == 0.0) return 0.5;
  if (c == 1.0) return NormalCdf(x);
  // F(x) = 1/2 + sign(x) P(c/2, C)/2 with C = |x/lam|^(2/c) / 2: the lower
  // tail is Q(c/2, C)/2 itself, never 1 minus something.
  const double lam = GedScale(c), ratio = std::fabs(x) / lam;
  const double big_c = std::isnormal(lam) && std::isfinite(ratio)
                           ? std::pow(ratio, 2.0 / c) / 2.0
                           : std::exp(2.0 / c * (std::log(std::fabs(x)) - GedLogScale(c))) / 2.0;
  const double half_q = IncompleteGammaQ(c / 2.0, big_c) / 2.0;
  return CleanResult(x < 0.0 ? half_q : 1.0 - half_q);
}

double InverseGed(double p, double c) {
  if (AnyMissing(p, c) || p <= 0.0 || p >= 1.0 || c <= 0.0) return MissingValue;
  if (p == 0.5) return 0.0;
  if (c == 1.0) return InverseNormalCdf(p);
  // Q(c/2, C) = 2 min(p, 1 - p), then |x| = lam (2C)^(c/2).
  const double tail = p < 0.5 ? 2.0 * p : 2.0 * (1.0 - p);
  const double big_c = InverseGamma(c / 2.0, 1.0 - tail, tail);
  const double lam = GedScale(c);
  double x = lam * std::pow(2.0 * big_c, c / 2.0);
  if (!std::isnormal(lam) || !std::isfinite(x)) x = std::exp(GedLogScale(c) + c / 2.0 * std::log(2.0 * big_c));
  x = CleanResult(x);
  if (AnyMissing(x)) return MissingValue;
  return p < 0.5 ? -x : x;
}

// ----------------------------------------------------------------- GP and GEV
// With e = 1 - k z, e^(1/k) = exp(log1p(-k z) / k): exact as k tends to 0.

double GpCdf(double x, double k, double m, double s) {
  if (AnyMissing(x, k, m, s) || s <= 0.0) return MissingValue;
  if (x <= m) return 0.0;
  const double z = (x - m) / s;
  if (k == 0.0) return -std::expm1(-z);
  if (1.0 - k * z <= 0.0) return 1.0;
  return CleanResult(-std::expm1(std::log1p(-k * z) / k));
}

double GpLogDensity(double x, double k, double m, double s) {
  if (AnyMissing(x, k, m, s) || s <= 0.0 || x <= m) return MissingValue;
  const double z = (x - m) / s;
  if (k == 0.0) return CleanResult(-std::log(s) - z);
  if (1.0 - k * z <= 0.0) return MissingValue;
  return CleanResult(-std::log(s) + (1.0 / k - 1.0) * std::log1p(-k * z));
}

double InverseGp(double p, double k, double m, double s) {
  if (AnyMissing(p, k, m, s) || p < 0.0 || p >= 1.0 || s <= 0.0) return MissingValue;
  // m + (s/k)(1 - (1 - p)^k)
  if (k != 0.0) return CleanResult(m - (s / k) * std::expm1(k * std::log1p(-p)));
  return CleanResult(m - s * std::log1p(-p));
}

double GevCdf(double x, double k, double m, double s) {
  if (AnyMissing(x, k, m, s) || s <= 0.0) return MissingValue;
  const double z = (x - m) / s;
  if (k == 0.0) return std::exp(-std::exp(-z));
  if (1.0 - k * z <= 0.0) return k > 0.0 ? 1.0 : 0.0;
  return CleanResult(std::exp(-std::exp(std::log1p(-k * z) / k)));
}

double GevLogDensity(double x, double k, double m, double s) {
  if (AnyMissing(x, k, m, s) || s <= 0.0) return MissingValue;
  const double z = (x - m) / s;
  if (k != 0.0) {
    if (1.0 - k * z <= 0.0) return MissingValue;
    const double log_d = std::log1p(-k * z);
    return CleanResult((1.0 / k - 1.0) * log_d - std::exp(log_d / k) - std::log(s));
  }
  return CleanResult(-std::exp(-z) - z - std::log(s));
}

double InverseGev(double p, double k, double m, double s) {
  if (AnyMissing(p, k, m, s) || p <= 0.0 || p > 1.0 || s <= 0.0) return MissingValue;
  if (p == 1.0) return k > 0.0 ? CleanResult(m + s / k) : MissingValue;
  // m + (s/k)(1 - (-log p)^k)
  const double log_y = std::log(-std::log(p));
  if (k != 0.0) return CleanResult(m - (s / k) * std::expm1(k * log_y));
  return CleanResult(m - s * log_y);
}

// ------------------------------------------------- multivariate log densities

namespace {

// Replaces S by its inverse and gives log det S; false unless the Cholesky
// factorisation keeps every pivot.
bool PackedSpdInvert(double* S, int32_t n, double* logdet) {
  return PackedCholeskyInvert(S, n, 2, logdet, nullptr) == n && !AnyMissing(*logdet);
}

// Log det S and u' S^-1 u; false when S is not usable.
bool LogDetAndQuad(double* S, const double* u, int32_t n, double* logdet, double* quad) {
  if (n < 1) return false;
  if (n == 1) {
    if (AnyMissing(S[0]) || S[0] <= 0.0 || AnyMissing(u[0])) return false;
    *logdet = std::log(S[0]);
    *quad = u[0] * u[0] / S[0];
    return true;
  }
  if (!PackedSpdInvert(S, n, logdet)) return false;
  *quad = PackedQuadForm(S, u, n);
  return !AnyMissing(*quad);
}

}  // namespace

double MvNormalLogDensity(double* S, const double* u, int32_t n) {
  double logdet, q;
  if (!LogDetAndQuad(S, u, n, &logdet, &q)) return MissingValue;
  return -n * kLogSqrtTwoPi - (logdet + q) / 2.0;
}

double MvStudentTLogDensity(double* S, const double* u, int32_t n, double nu) {
  double logdet, q;
  if (AnyMissing(nu) || !LogDetAndQuad(S, u, n, &logdet, &q)) return MissingValue;
  // With h = (nu - 2)/nu, (nu/2) log nu - (n/2) log h - ((n + nu)/2) log(q/h + nu)
  // is -(n/2) log(nu - 2) - ((n + nu)/2) log1p(q/(nu - 2)): no large terms
  // that cancel as nu grows. Gamma((nu + n)/2) / Gamma(nu/2) likewise comes
  // as one ratio.
  const double half_nu = nu / 2.0, half_n = n / 2.0;
  double log_ratio = -std::log(bm::tgamma_delta_ratio(half_nu, half_n, FastMathPolicy()));
  if (!std::isfinite(log_ratio)) log_ratio = LogGamma(half_nu + half_n) - LogGamma(half_nu);
  return CleanResult(log_ratio - half_n * std::log(kPi) - logdet / 2.0 - half_n * std::log(nu - 2.0) -
                     (half_n + half_nu) * std::log1p(q / (nu - 2.0)));
}

double MvGedLogDensity(double* S, const double* u, int32_t n, double c) {
  double logdet, q;
  if (AnyMissing(c) || c <= 0.0 || !LogDetAndQuad(S, u, n, &logdet, &q)) return MissingValue;
  const double k = LogGamma(c * (n + 2) / 2.0) - LogGamma(c * n / 2.0) + c * std::log(2.0) -
                   std::log(static_cast<double>(n));
  // The scale exp(K) enters the density once per dimension: n K / 2 (with
  // K / 2 alone the density would not integrate to one for n > 1 unless
  // c = 1, where K = 0).
  const double a = -0.5 * std::pow(std::exp(k) * q, 1.0 / c) - logdet / 2.0 + n * k / 2.0;
  double b;
  if (n == 1) {
    b = std::log(2.0);
  } else {
    b = std::log(2.0 * kPi);
    for (int32_t i = 1; i <= n - 2; ++i) {
      b += LogGamma(i + 1.0) + std::log(kPi) - i * std::log(2.0) - 2.0 * LogGamma(i / 2.0 + 1.0);
    }
  }
  return CleanResult(a - (std::log(c / 2.0) + (n * c / 2.0) * std::log(2.0) +
                          LogGamma(n * c / 2.0) + b));
}

double MvNormalLogDensityCrossProduct(double* S, const double* W, int32_t n, double T) {
  if (n < 1 || AnyMissing(T)) return MissingValue;
  double logdet, q;
  if (n == 1) {
    if (AnyMissing(S[0], W[0]) || S[0] == 0.0) return MissingValue;
    logdet = std::log(S[0]);
    q = W[0] / S[0];
  } else {
    if (!PackedSpdInvert(S, n, &logdet)) return MissingValue;
    q = PackedSymmetricInnerProduct(S, W, n);
  }
  return CleanResult(-T * n * kLogSqrtTwoPi - (T / 2.0) * (logdet + q));
}

double MvNormalConcentratedLogLik(double* S, int32_t n, double T) {
  if (n < 1 || AnyMissing(T)) return MissingValue;
  double logdet;
  if (n == 1) {
    if (AnyMissing(S[0]) || S[0] <= 0.0) return MissingValue;
    logdet = std::log(S[0]);
  } else if (!PackedSpdInvert(S, n, &logdet)) {
    return MissingValue;
  }
  return -T * n * kLogSqrtTwoPi - (n + logdet) * T / 2.0;
}

// ------------------------------------------------------------------- Nyblom

namespace {

// X is the sum of P independent integrals of squared Brownian bridges, with
// Laplace transform L(s) = E e^(-sX) = (w / sinh w)^m, w = sqrt(2s), m = P/2,
// analytic but for the negative real axis from -pi^2/2. Both tails come from
// the inversion integral (1/2 pi i) int L(s) e^(sx) / s ds along a path that
// crosses the real axis at the saddle point c of log L(s) + sx and bends
// left as a parabola, s = c - beta u^2 + i u: with c > 0 it gives P(X <= x),
// with c < 0 (between the pole at 0 and -pi^2/2) minus P(X > x). Near
// steepest descent nothing cancels, so the smaller tail keeps its relative
// accuracy however small it is, for any P; the integrand is analytic in a
// strip about the path, so the trapezoid rule converges geometrically.

// log(w / sinh w) for Re w >= 0, written with log(1 - e^(-2w)), whose
// argument keeps a positive real part: the branch that is real on the real
// axis, all along the path.
std::complex<double> LogWOverSinhW(std::complex<double> w) {
  if (std::abs(w) < 1e-4) return -w * w / 6.0;
  return std::log(w) - (w - std::log(2.0) + std::log(1.0 - std::exp(-2.0 * w)));
}

// The saddle point c (K'(c) = -x with K = m log L) and K''(c), the variance
// of the tilted distribution (P/45 at c = 0).
void NyblomSaddle(double x, double m, double* c, double* K2) {
  if (x >= m / 3.0) {  // at or above the mean: c = -a^2/2, a in [0, pi)
    double lo = 0.0, hi = kPi;
    for (int k = 0; k < 200 && hi - lo > 4e-16 * hi; ++k) {
      const double a = (lo + hi) / 2;
      (m * (1.0 / (a * a) - 1.0 / (a * std::tan(a))) < x ? lo : hi) = a;
    }
    const double a = (lo + hi) / 2, sa = std::sin(a);
    *c = -a * a / 2;
    *K2 = a < 1e-4 ? m * 2.0 / 45.0 : m * (1 / (a * sa * sa) + 1 / (a * a * std::tan(a)) - 2 / (a * a * a)) / a;
    return;
  }
  // Below the mean: c = w^2/2 with m (coth(w)/w - 1/w^2) = x, w > 0.
  double lo = 0.0, hi = 1.0;
  auto g = [&](double w) { return m * (1.0 / (w * std::tanh(w)) - 1.0 / (w * w)); };
  while (g(hi) > x) hi *= 2;
  for (int k = 0; k < 200 && hi - lo > 4e-16 * hi; ++k) {
    const double w = (lo + hi) / 2;
    (g(w) > x ? lo : hi) = w;
  }
  const double w = (lo + hi) / 2, sh = std::sinh(w);
  *c = w * w / 2;
  *K2 = w < 1e-4 ? m * 2.0 / 45.0 : m * (1 / (w * sh * sh) + 1 / (w * w * std::tanh(w)) - 2 / (w * w * w)) / w;
}

double NyblomUpperTail(double x, int32_t P) {
  const double m = P / 2.0;
  double c, K2;
  NyblomSaddle(x, m, &c, &K2);
  // Close to the mean the saddle nears the pole at 0: the path keeps half a
  // standard deviation's worth away (both tails are large there).
  const double c_min = 0.5 / std::sqrt(m * 2.0 / 45.0);
  if (std::fabs(c) < c_min) {
    c = x >= m / 3.0 ? -std::min(c_min, kPi * kPi / 4) : c_min;
    if (c < 0) {
      const double a = std::sqrt(-2 * c), sa = std::sin(a);
      K2 = m * (1 / (a * sa * sa) + 1 / (a * a * std::tan(a)) - 2 / (a * a * a)) / a;
    } else {
      const double w = std::sqrt(2 * c), sh = std::sinh(w);
      K2 = m * (1 / (w * sh * sh) + 1 / (w * w * std::tanh(w)) - 2 / (w * w * w)) / w;
    }
  }
  // By Chernoff's bound the tail the integral gives is at most e^peak: past
  // these limits it is below the smallest double, or 1 - F rounds to 1.
  const double peak = m * LogWOverSinhW(std::sqrt(std::complex<double>(2 * c, 0.0))).real() + c * x;
  if (c < 0 && peak < -746.0) return 0.0;
  if (c > 0 && peak < -40.0) return 1.0;
  const double beta = std::min(0.5 / x, 0.125 / std::fabs(c));
  const double distance = c < 0 ? std::min(-c, c + kPi * kPi / 2) : c;  // to the nearest singularity
  const double h = std::min(0.25 / std::sqrt(K2), distance / 8);
  double sum = 0.0, first = 0.0;
  for (int k = 0; k < 1000000; ++k) {
    const double u = k * h;
    const std::complex<double> s(c - beta * u * u, u), ds(-2 * beta * u, 1.0);
    const std::complex<double> term = std::exp(m * LogWOverSinhW(std::sqrt(2.0 * s)) + s * x - peak) / s * ds;
    sum += (k == 0 ? 0.5 : 1.0) * term.imag();
    if (k == 0) first = std::abs(term);
    if (k > 8 && std::abs(term) <= 1e-18 * first) break;
  }
  const double integral = h * sum / kPi * std::exp(peak);
  return c < 0 ? -integral : 1.0 - integral;
}

}  // namespace

double NyblomTailProbability(double x, int32_t P) {
  if (AnyMissing(x) || P < 1 || x < 0.0) return MissingValue;
  if (x == 0.0) return 1.0;
  return CleanResult(std::min(1.0, std::max(0.0, NyblomUpperTail(x, P))));
}
