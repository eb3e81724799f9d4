#include "numerics/special/special.h"

#include "numerics/special/mathpolicy.h"  // first: it adjusts the Boost configuration
#include <boost/math/special_functions/bessel.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/digamma.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/factorials.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <boost/math/special_functions/trigamma.hpp>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "core/base/missing.h"
#include "numerics/special/special_util.h"

using molv_special::AnyMissing;
using molv_special::CleanResult;
using molv_special::FastMathPolicy;
using molv_special::kPi;
using molv_special::MathPolicy;
using molv_special::BetaRatio;
using molv_special::QuadBetaRatio;

namespace bm = boost::math;

namespace {

constexpr double kLogSqrtTwoPi = 0.91893853320467274178;
constexpr double kInvSqrtTwoPi = 0.39894228040143267794;

bool IsIntegral(double x) { return std::floor(x) == x; }

// Largest n with n! finite in a double.
constexpr double kMaxFactorial = 170.0;

// C(n, k) for integers 0 <= k <= n, exact while it fits in 64 bits (then
// rounded once to a double); false when it does not fit.
bool ExactBinomial(double n, double k, double* out) {
  if (n >= 1.8e19) return false;
  const auto nn = static_cast<uint64_t>(n);
  const auto kk = static_cast<uint64_t>(std::min(k, n - k));
  uint64_t r = 1;
  for (uint64_t i = 1; i <= kk; ++i) {
    // r = C(nn - kk + i - 1, i - 1); r (nn - kk + i) / i is again an integer,
    // so i / gcd(r, i) divides nn - kk + i.
    uint64_t a = r, b = i;
    while (b != 0) {
      const uint64_t t = a % b;
      a = b;
      b = t;
    }
    const uint64_t m = (nn - kk + i) / (i / a);
    const uint64_t rr = r / a;
    if (m != 0 && rr > std::numeric_limits<uint64_t>::max() / m) return false;
    r = rr * m;
  }
  *out = static_cast<double>(r);
  return true;
}

// lgamma(x) - Stirling's approximation, for x >= 10: the series
// sum B_2k / (2k (2k - 1) x^(2k - 1)), eight terms (below 1e-18 at x = 10).
double StirlingCorrection(double x) {
  static const double c[8] = {1.0 / 12.0,          -1.0 / 360.0,      1.0 / 1260.0,
                              -1.0 / 1680.0,       1.0 / 1188.0,      -691.0 / 360360.0,
                              1.0 / 156.0,         -3617.0 / 122400.0};
  const double z = 1.0 / (x * x);
  double s = c[7];
  for (int k = 6; k >= 0; --k) s = s * z + c[k];
  return s / x;
}

// log B(a, b) for a, b > 0 to full relative precision: log of the beta
// function while that is a normal double, else the Stirling form with the
// large logarithms combined before they can cancel.
double LogBetaPositive(double a, double b) {
  const double direct = bm::beta(a, b, FastMathPolicy());
  if (std::isnormal(direct)) return std::log(direct);
  const double p = std::min(a, b), q = std::max(a, b);
  const double ratio = p / (p + q);
  if (p >= 10.0) {
    const double corr = StirlingCorrection(p) + StirlingCorrection(q) - StirlingCorrection(p + q);
    return -0.5 * std::log(q) + kLogSqrtTwoPi + corr + (p - 0.5) * std::log(ratio) +
           q * std::log1p(-ratio);
  }
  if (q >= 10.0) {
    const double corr = StirlingCorrection(q) - StirlingCorrection(p + q);
    return bm::lgamma(p, FastMathPolicy()) + corr + p - p * std::log(p + q) +
           (q - 0.5) * std::log1p(-ratio);
  }
  return bm::lgamma(p, FastMathPolicy()) + bm::lgamma(q, FastMathPolicy()) -
         bm::lgamma(p + q, FastMathPolicy());
}

// Veltkamp-Dekker: p + e = a b exactly.
void TwoProduct(double a, double b, double* p, double* e) {
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  *p = a * b;
  const double ta = kSplit * a, ah = ta - (ta - a), al = a - ah;
  const double tb = kSplit * b, bh = tb - (tb - b), bl = b - bh;
  *e = ((ah * bh - *p) + ah * bl + al * bh) + al * bl;
}

// P(Z > a) for a >= 0 to a few units in the last place. erfc is taken at
// u = a / sqrt(2) rounded; beyond u = 1 the rounding error d of u (relative
// 1e-16, but erfc falls by the factor exp(-2 u d)) is corrected to first
// order.
double UpperNormalTail(double a) {
  constexpr double kSqrt2Hi = 1.4142135623730951, kSqrt2Lo = -9.667293313452913e-17;
  constexpr double kSqrtHalf = 0.70710678118654752440;
  const double u = a * kSqrtHalf;
  double t = 0.5 * bm::erfc(u, FastMathPolicy());
  if (u > 1.0 && t > 0.0) {
    double p, e;
    TwoProduct(u, kSqrt2Hi, &p, &e);
    const double d = (((a - p) - e) - u * kSqrt2Lo) * kSqrtHalf;  // a / sqrt(2) - u
    t *= 1.0 - 2.0 * u * d;
  }
  return t;
}

// g(a) = a + 2/(a + 3/(a + 4/(a + ...))) for a >= 2 (modified Lentz): the
// normal tail is P(Z > a) = phi(a) / (a + 1/g(a)), so the inverse Mills ratio
// at -a is a + 1/g(a), without cancellation in its excess over a.
double MillsContinuedFraction(double a) {
  constexpr double kTiny = 1e-300;
  double f = a, c = a, d = 0.0;
  for (int i = 1; i < 1000; ++i) {
    const double an = i + 1.0;
    d = a + an * d;
    if (d == 0.0) d = kTiny;
    d = 1.0 / d;
    c = a + an / c;
    if (c == 0.0) c = kTiny;
    const double delta = c * d;
    f *= delta;
    if (std::fabs(delta - 1.0) < 1e-16) break;
  }
  return f;
}

}  // namespace

// ------------------------------------------------------------ gamma family

double LogGamma(double x) {
  if (AnyMissing(x) || x == 0.0) return MissingValue;
  if (x < 0.0 && IsIntegral(x)) return MissingValue;
  // Below 0 the reflection loses some ulps near the zeros of log|Gamma| (-2.457...,
  // -2.747 ...): carried in long double there.
  if (x < 0.0) return CleanResult(bm::lgamma(x, MathPolicy()));
  return CleanResult(bm::lgamma(x, FastMathPolicy()));
}

double GammaFunction(double x) {
  if (AnyMissing(x) || x == 0.0) return MissingValue;
  if (x < 0.0 && IsIntegral(x)) return MissingValue;
  return CleanResult(bm::tgamma(x, FastMathPolicy()));
}

double FactorialFromGamma(double x) {
  if (AnyMissing(x)) return MissingValue;
  if (IsIntegral(x)) {
    if (x < 0.0 || x > kMaxFactorial) return MissingValue;  // pole, overflow
    return bm::unchecked_factorial<double>(static_cast<unsigned>(x));
  }
  // Gamma(x + 1) = x Gamma(x): x + 1 itself would be rounded.
  return CleanResult(x * bm::tgamma(x, FastMathPolicy()));
}

namespace {

// The tests shared by the binomial coefficient and its logarithm; false
// means the result is NA.
bool BinomialArgumentsValid(double n, double k) {
  if (AnyMissing(n, k) || k < 0.0) return false;
  if (n - k < 0.0 && IsIntegral(n - k)) return false;
  if (n + 1.0 <= 0.0 && IsIntegral(n)) return false;  // Gamma(n + 1) has a pole
  return true;
}

}  // namespace

double BinomialCoefficient(double n, double k) {
  if (!BinomialArgumentsValid(n, k)) return MissingValue;
  if (IsIntegral(n) && IsIntegral(k)) {
    double exact;
    if (ExactBinomial(n, k, &exact)) return exact;
  }
  if (n + 1.0 > 0.0 && n - k + 1.0 > 0.0) {
    // 1 / ((n + 1) B(k + 1, n - k + 1)), all arguments positive.
    return CleanResult(1.0 / ((n + 1.0) * bm::beta(k + 1.0, n - k + 1.0, FastMathPolicy())));
  }
  // Negative arguments: Gamma carries the sign.
  const double a = bm::tgamma(n + 1.0, FastMathPolicy()), b = bm::tgamma(k + 1.0, FastMathPolicy()),
               c = bm::tgamma(n - k + 1.0, FastMathPolicy());
  if (std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && b != 0.0 && c != 0.0) {
    return CleanResult(a / (b * c));
  }
  int sa = 1, sc = 1;
  const double l = bm::lgamma(n + 1.0, &sa, FastMathPolicy()) - bm::lgamma(k + 1.0, FastMathPolicy()) -
                   bm::lgamma(n - k + 1.0, &sc, FastMathPolicy());
  const double r = CleanResult(std::exp(l));
  if (AnyMissing(r)) return MissingValue;
  return sa * sc < 0 ? -r : r;
}

double LogBinomialCoefficient(double n, double k) {
  if (!BinomialArgumentsValid(n, k)) return MissingValue;
  if (IsIntegral(n) && IsIntegral(k)) {
    double exact;
    if (ExactBinomial(n, k, &exact)) return std::log(exact);
  }
  if (n + 1.0 > 0.0 && n - k + 1.0 > 0.0) {
    return CleanResult(-std::log(n + 1.0) - LogBetaPositive(k + 1.0, n - k + 1.0));
  }
  int sa = 1, sc = 1;
  const double l = bm::lgamma(n + 1.0, &sa, FastMathPolicy()) - bm::lgamma(k + 1.0, FastMathPolicy()) -
                   bm::lgamma(n - k + 1.0, &sc, FastMathPolicy());
  if (sa * sc < 0) return MissingValue;  // a negative coefficient has no logarithm
  return CleanResult(l);
}

double LogBeta(double a, double b) {
  if (AnyMissing(a, b)) return MissingValue;
  if (a > 0.0 && b > 0.0) return CleanResult(LogBetaPositive(a, b));
  const double ga = LogGamma(a), gb = LogGamma(b), gab = LogGamma(a + b);
  if (AnyMissing(ga, gb, gab)) return MissingValue;
  return CleanResult(ga + gb - gab);
}

double Digamma(double x) {
  if (AnyMissing(x) || x <= 0.0) return MissingValue;
  return CleanResult(bm::digamma(x, FastMathPolicy()));
}

double Trigamma(double x) {
  if (AnyMissing(x) || x <= 0.0) return MissingValue;
  return CleanResult(bm::trigamma(x, FastMathPolicy()));
}

// ---------------------------------------------------- incomplete gamma, beta

namespace {

// Beyond this shape or argument the incomplete gamma function is taken in long double: its
// front factor x^a e^-x / Gamma(a) loses digits in proportion to a and x in double (some
// ulps already at 60). Below it double keeps the cost of a call low.
constexpr double kWideGamma = 50;

bool WideGamma(double a, double x) { return a >= kWideGamma || x >= kWideGamma; }

// Shapes of this order lose some tens of ulps even in long double (the front factor's power
// form multiplies its rounding by a), so they are carried in 113 bits. Above the upper end
// that would cost too much per call, and the error is left as it is.
constexpr double kQuadShapeLow = 1e5, kQuadShapeHigh = 2e6;

bool QuadShape(double a) { return a >= kQuadShapeLow && a <= kQuadShapeHigh; }

// The incomplete gamma function in 113 bits: a large shape with x more than about 14 standard
// deviations from it, where the library's front factor loses digits in long double. Nearer,
// long double keeps them, and 113 bits would cost a millisecond or more per call.
bool QuadGamma(double a, double x) { return QuadShape(a) && (x - a) * (x - a) >= 200 * a; }

}  // namespace

double IncompleteGammaP(double a, double x) {
  if (AnyMissing(a, x) || a <= 0.0) return MissingValue;
  if (x <= 0.0) return 0.0;
  if (QuadGamma(a, x)) return CleanResult(molv_special::QuadGammaRatio(a, x, false));
  if (WideGamma(a, x)) return CleanResult(static_cast<double>(bm::gamma_p(a, x, MathPolicy())));
  return CleanResult(bm::gamma_p(a, x, FastMathPolicy()));
}

double IncompleteGammaQ(double a, double x) {
  if (AnyMissing(a, x) || a <= 0.0) return MissingValue;
  if (x <= 0.0) return 1.0;
  if (QuadGamma(a, x)) return CleanResult(molv_special::QuadGammaRatio(a, x, true));
  if (WideGamma(a, x)) return CleanResult(static_cast<double>(bm::gamma_q(a, x, MathPolicy())));
  return CleanResult(bm::gamma_q(a, x, FastMathPolicy()));
}

namespace {

// Above this a + b the beta functions are taken in long double.
constexpr double kWideBeta = 128.0;
// And below: a shape up to kTinyShape beside one of kTinyBesideShape or more.
constexpr double kTinyShape = 0.01, kTinyBesideShape = 10.0;
// In 113 bits: one shape within QuadShape beside one up to this.
constexpr double kQuadBesideShape = 1e3;

template <class Real, class Policy>
double BetaRatioIn(Real a, Real b, Real num, Real rest, bool upper) {
  const Real sum = num + rest;
  // I_w(a, b) = 1 - I_(1-w)(b, a): the smaller of w and 1 - w goes to the library.
  bool swap = num > rest;
  if (swap) {
    std::swap(a, b);
    std::swap(num, rest);
    upper = !upper;
  }
  const Real w = num / sum;
  if (!upper) return CleanResult(static_cast<double>(bm::ibeta(a, b, w, Policy())));
  // The library's shortcut for the arcsine law I_w(1/2, 1/2) loses the digits of its
  // complement for small w; 1 - I_w is close to 1 there.
  if (a == Real(0.5) && b == Real(0.5)) return CleanResult(static_cast<double>(1 - bm::ibeta(a, b, w, Policy())));
  return CleanResult(static_cast<double>(bm::ibetac(a, b, w, Policy())));
}

// Above this least shape the library's series grow with the square root of the shapes
// (a second per call at 1e20) and lose digits in proportion to them (3e-8 at 1e13), while the
// log-odds log(w / (1 - w)) = log G_a - log G_b of two gamma variables is normal to within
// terms of order 1 / min(a, b).
constexpr double kHugeBeta = 1e10;

// I_w(a, b) or its complement for a, b >= kHugeBeta: the log-odds standardised by its mean
// psi(a) - psi(b) and variance psi'(a) + psi'(b), with Edgeworth's terms of orders a^-1/2 and
// a^-1 (the error is of order a^-3/2).
double HugeBetaRatio(double a, double b, long double num, long double rest, bool upper) {
  if (num <= 0) return upper ? 1.0 : 0.0;
  if (rest <= 0) return upper ? 0.0 : 1.0;
  // The polygamma functions' asymptotic series, to far below a^-3/2 here.
  auto log_psi = [](long double x) { return -0.5L / x - 1 / (12 * x * x); };  // psi(x) - log x
  auto psi1 = [](long double x) { return 1 / x + 0.5L / (x * x) + 1 / (6 * x * x * x); };
  auto psi2 = [](long double x) { return -1 / (x * x) - 1 / (x * x * x); };
  auto psi3 = [](long double x) { return 2 / (x * x * x) + 3 / (x * x * x * x); };
  const long double la = a, lb = b;
  const long double mean = std::log(la / lb) + log_psi(la) - log_psi(lb);
  const long double var = psi1(la) + psi1(lb), sd = std::sqrt(var);
  const double g1 = static_cast<double>((psi2(la) - psi2(lb)) / (var * sd));
  const double g2 = static_cast<double>((psi3(la) + psi3(lb)) / (var * var));
  const double z = static_cast<double>((std::log(num / rest) - mean) / sd);
  double cdf, tail;
  NormalCdfAndTail(z, &cdf, &tail);
  const double upper_z = z < 0 ? 1 - tail : tail;  // 1 - Phi(z)
  const double z2 = z * z;
  const double correction = NormalDensity(z) * (g1 / 6 * (z2 - 1) + g2 / 24 * z * (z2 - 3) +
                                                g1 * g1 / 72 * z * (z2 * z2 - 10 * z2 + 15));
  const double v = upper ? upper_z + correction : cdf - correction;
  return std::min(1.0, std::max(0.0, v));
}

}  // namespace

double molv_special::BetaRatio(double a, double b, long double num, long double rest, bool upper) {
  const double least = std::min(a, b), most = std::max(a, b);
  if (least >= kHugeBeta) return HugeBetaRatio(a, b, num, rest, upper);
  // One shape of 1e5 to 2e6 beside a moderate one: long double loses tens of ulps there.
  if (least <= kQuadBesideShape && QuadShape(most)) return CleanResult(QuadBetaRatio(a, b, num, rest, upper));
  // Parts beyond the double range (t^2 of a large t, d1 x of a large x) stay in long double.
  const long double big = std::max(num, rest), small = std::min(num, rest);
  const bool in_range = big <= 1e300L && (small == 0 || small >= 1e-300L);
  // A tiny shape beside a large one loses some ulps in double.
  const bool lopsided = least <= kTinyShape && most >= kTinyBesideShape;
  if (a + b <= kWideBeta && in_range && !lopsided) {
    return BetaRatioIn<double, FastMathPolicy>(a, b, static_cast<double>(num), static_cast<double>(rest), upper);
  }
  return BetaRatioIn<long double, MathPolicy>(a, b, num, rest, upper);
}

double molv_special::BetaDensity(double a, double b, long double num, long double rest) {
  const long double w = num / (num + rest);
  if (a + b <= kWideBeta) return CleanResult(bm::ibeta_derivative(a, b, static_cast<double>(w), FastMathPolicy()));
  return CleanResult(static_cast<double>(bm::ibeta_derivative<long double>(a, b, w, MathPolicy())));
}

double IncompleteBeta(double a, double b, double x) {
  if (AnyMissing(a, b, x) || a <= 0.0 || b <= 0.0) return MissingValue;
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  return BetaRatio(a, b, x, 1.0L - x, false);
}

// ------------------------------------------------------------------ Bessel

double BesselI0(double x) { return BesselI(0, x); }

double BesselI1(double x) { return BesselI(1, x); }

double BesselI(int32_t n, double x) {
  if (AnyMissing(x)) return MissingValue;
  // I(-n) = I(n) for integral order; I_n(-x) = (-1)^n I_n(x).
  const double order = n < 0 ? -static_cast<double>(n) : static_cast<double>(n);
  if (x == 0.0) return order == 0.0 ? 1.0 : 0.0;
  const double v = CleanResult(bm::cyl_bessel_i(order, std::fabs(x), FastMathPolicy()));
  if (AnyMissing(v)) return MissingValue;
  const bool odd = std::fmod(order, 2.0) == 1.0;
  return x < 0.0 && odd ? -v : v;
}

// ------------------------------------------------------------------ normal

double NormalDensity(double x) {
  if (AnyMissing(x)) return MissingValue;
  const double a = std::fabs(x);
  if (a < 5.0) return kInvSqrtTwoPi * std::exp(-0.5 * a * a);
  if (a > 1e3) return 0.0;
  // exp(-a^2/2) with a^2 split so that the rounding of a^2 does not get
  // multiplied by a^2 / 2: a1 keeps 16 fraction bits, so a1^2 is exact.
  const double a1 = std::ldexp(std::nearbyint(std::ldexp(a, 16)), -16), a2 = a - a1;
  return kInvSqrtTwoPi * std::exp(-0.5 * a1 * a1) * std::exp((-0.5 * a2 - a1) * a2);
}

void NormalCdfAndTail(double x, double* cdf, double* tail) {
  if (AnyMissing(x)) {
    if (cdf) *cdf = MissingValue;
    if (tail) *tail = MissingValue;
    return;
  }
  const double t = UpperNormalTail(std::fabs(x));
  if (tail) *tail = t;
  if (cdf) *cdf = x < 0.0 ? t : 1.0 - t;
}

double NormalCdf(double x) {
  if (AnyMissing(x)) return MissingValue;
  const double t = UpperNormalTail(std::fabs(x));
  return x < 0.0 ? t : 1.0 - t;
}

double LogNormalCdf(double x) {
  if (AnyMissing(x)) return MissingValue;
  if (x >= 0.0) return std::log1p(-UpperNormalTail(x));
  if (x > -30.0) return std::log(UpperNormalTail(-x));
  // log phi(a) - log(a + 1/g(a)): the tail itself would underflow from 38.5.
  const double a = -x;
  return CleanResult(-0.5 * a * a - kLogSqrtTwoPi - std::log(a + 1.0 / MillsContinuedFraction(a)));
}

void AsymptoticNormalTail(double x, double* cdf, double* tail, double* ratio) {
  if (AnyMissing(x)) {
    if (cdf) *cdf = MissingValue;
    if (tail) *tail = MissingValue;
    if (ratio) *ratio = MissingValue;
    return;
  }
  NormalCdfAndTail(x, cdf, tail);
  if (ratio) NormalInverseMills(-std::fabs(x), ratio, nullptr);
}

double InverseNormalStart(double q) {
  if (AnyMissing(q) || q <= 0.0 || q >= 1.0) return MissingValue;
  double s = -1.0;
  if (q > 0.5) {
    q = 1.0 - q;
    s = 1.0;
  }
  const double t = std::sqrt(-2.0 * std::log(q));
  return s * (t - (2.515517 + 0.802853 * t + 0.010328 * t * t) /
                      (1.0 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t));
}

double InverseNormalCdf(double p) {
  if (AnyMissing(p) || p <= 0.0 || p >= 1.0) return MissingValue;
  constexpr double kSqrt2 = 1.41421356237309504880;
  if (p == 0.5) return 0.0;
  // Phi^-1(p) = -sqrt(2) erfc^-1(2p); above 1/2 through 1 - p, which is exact.
  if (p < 0.5) return -kSqrt2 * bm::erfc_inv(2.0 * p, FastMathPolicy());
  return kSqrt2 * bm::erfc_inv(2.0 * (1.0 - p), FastMathPolicy());
}

void NormalInverseMills(double x, double* lambda, double* derivative) {
  if (AnyMissing(x)) {
    if (lambda) *lambda = MissingValue;
    if (derivative) *derivative = MissingValue;
    return;
  }
  double l, excess;  // lambda and lambda + x
  if (x >= -2.0) {
    l = NormalDensity(x) / NormalCdf(x);
    excess = l + x;
  } else {
    excess = 1.0 / MillsContinuedFraction(-x);
    l = -x + excess;
  }
  if (lambda) *lambda = l;
  if (derivative) *derivative = -l * excess;
}

// ------------------------------------------------------------ root finder

double SafeguardedNewton(NewtonCallback f, double lo, double hi, double target, void* user) {
  constexpr double kEps = std::numeric_limits<double>::epsilon();
  double fl, fh, df, fv;
  f(lo, &fl, &df, user);
  f(hi, &fh, &df, user);
  double xl, xh;
  if (fl < target) {
    xl = lo;
    xh = hi;
  } else {
    xl = hi;
    xh = lo;
  }
  double x = (lo + hi) / 2.0;
  f(x, &fv, &df, user);
  for (int iter = 0; iter < 300; ++iter) {
    double dx;
    const double r = fv - target;
    if (r == 0.0) return x;
    if (((x - xh) * df - r) * ((x - xl) * df - r) >= 0.0) {
      dx = (xh - xl) / 2.0;
      x = xl + dx;
      if (x == xl || x == xh) return x;
    } else {
      dx = r / df;
      const double old = x;
      x -= dx;
      if (x == old) return x;
    }
    // Converged to the precision of x, or the bracket has closed.
    if (std::fabs(dx) <= 2.0 * kEps * std::fabs(x) || std::fabs(xh - xl) <= 2.0 * kEps * std::fabs(x)) {
      return x;
    }
    f(x, &fv, &df, user);
    if (fv < target) {
      xl = x;
    } else {
      xh = x;
    }
  }
  return x;
}
