#include "numerics/special/distributions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/missing.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/special/special.h"
#include "numerics/special/special_util.h"

using molv_special::AnyMissing;
using molv_special::CleanResult;
using molv_special::kPi;

namespace {

constexpr double kShrink = 0.9090909090909091;
constexpr double kLogSqrtTwoPi = 0.9189385332046728;
// A bracket search gives up after this many steps; the factor 1.1 covers
// every double by then, so only an unreachable target stops it.
constexpr int kMaxBracketSteps = 10000;

// Brackets the root of G(x) = target from the start x0 by stepping the far
// end out geometrically, then refines it with the safeguarded Newton method.
// All the functions inverted here have their roots on the positive half-line;
// a start that is not positive (a poor normal approximation) is moved there,
// since a factor cannot carry zero or a negative number across to it.
double BracketAndSolve(NewtonCallback cb, void* user, double x0, double target, bool decreasing) {
  const bool moved = AnyMissing(x0) || x0 <= 0.0;
  if (moved) x0 = 1e-3;
  double g, d;
  cb(x0, &g, &d, user);
  if (AnyMissing(g)) return MissingValue;
  const bool up = decreasing ? g >= target : !(g > target);
  double near = x0;
  double far = up ? x0 * 1.1 : x0 * kShrink;
  for (int step = 0; step < kMaxBracketSteps; ++step) {
    cb(far, &g, &d, user);
    if (AnyMissing(g)) break;
    const bool beyond = up == decreasing ? g > target : g < target;
    if (!beyond) break;
    if (up ? far > 1e300 : far < 1e-300) break;
    near = far;
    far *= up ? 1.1 : kShrink;
  }
  // From a moved start the root can lie many decades below it, where the
  // Newton tolerance (relative to the bracket width) would be far too coarse:
  // bracket it by the last step alone.
  return SafeguardedNewton(cb, moved ? near : x0, far, target, user);
}

struct TwoParams {
  double a, b;
};

}  // namespace

// ---------------------------------------------------------------- chi-squared

double ChiSquaredSignificance(double x, double df) {
  if (AnyMissing(x, df) || x < 0.0 || df <= 0.0) return MissingValue;
  return IncompleteGammaQ(df / 2.0, x / 2.0);
}

double ChiSquaredDensity(double x, double df) {
  if (AnyMissing(x, df) || x <= 0.0 || df <= 0.0) return MissingValue;
  return CleanResult(std::exp((df / 2.0 - 1.0) * std::log(x) - (df / 2.0) * std::log(2.0) -
                              LogGamma(df / 2.0) - x / 2.0));
}

double ChiSquaredStart(double p, double df) {
  const double z = InverseNormalCdf(1.0 - p);
  const double d = 2.0 / (9.0 * df);
  const double g = z * std::sqrt(d) + 1.0 - d;
  return g >= 0.0 ? df * g * g * g : 0.1;
}

namespace {

void ChiSquaredCallback(double x, double* value, double* derivative, void* user) {
  const double df = *static_cast<double*>(user);
  *value = ChiSquaredSignificance(x, df);
  *derivative = -std::exp((df / 2.0 - 1.0) * std::log(x) + (df / 2.0) * std::log(0.5) -
                          LogGamma(df / 2.0) - x / 2.0);
}

}  // namespace

double InverseChiSquared(double p, double df) {
  if (AnyMissing(p, df)) return MissingValue;
  if (p > 3e-12 && p < 0.999999999997 && df > 0.0) {
    return BracketAndSolve(ChiSquaredCallback, &df, ChiSquaredStart(p, df), p, true);
  }
  if (p >= 0.0 && p <= 3e-12) return 0.0;
  return MissingValue;
}

// ------------------------------------------------------ noncentral chi-squared

namespace {

double g_noncentral_density = MissingValue;

}  // namespace

double NoncentralChiSquared(double x, int32_t n, double theta) {
  g_noncentral_density = MissingValue;
  if (AnyMissing(x, theta) || theta < 0.0 || x < 0.0 || n < 0) return MissingValue;
  const double lambda = theta / 2.0;
  const double elam = std::exp(-lambda);
  if (x == 0.0) {
    // Density at the origin: infinite for one degree of freedom, the
    // chi-squared(2) term alone for two or none (continuous part), 0 above.
    if (n == 2) g_noncentral_density = 0.5 * elam;
    else if (n == 0) g_noncentral_density = 0.5 * lambda * elam;
    else if (n > 2) g_noncentral_density = 0.0;
    return 0.0;
  }
  const double errmax = 1e-8 / elam;
  double lnrtop, rtop, chi2;
  int32_t i;
  if (n % 2 == 1) {
    i = 1;
    lnrtop = -(std::log(x) + x) / 2.0 - 0.22579135264472744;
    rtop = std::exp(lnrtop);
    double tail;
    NormalCdfAndTail(std::sqrt(x), nullptr, &tail);
    chi2 = 1.0 - 2.0 * tail;
  } else {
    i = 2;
    lnrtop = -x / 2.0;
    rtop = std::exp(lnrtop);
    chi2 = 1.0 - rtop;
  }
  auto update = [&](double m) {
    if (lnrtop < -50.0) {
      lnrtop += std::log(x / m);
      rtop = std::exp(lnrtop);
    } else {
      rtop = rtop * x / m;
    }
    chi2 -= rtop;
  };
  double u, v, dsum, sum;
  int32_t j;
  double k;
  if (n == 0) {
    j = 1;
    k = 2.0;
    u = lambda;
    v = 1.0 / elam - 1.0 - lambda;
    dsum = lambda * rtop;
    sum = lambda * chi2 + 1.0;
  } else {
    j = 0;
    u = 1.0;
    v = 1.0 / elam - 1.0;
    while (i < n - 1) {
      update(i);
      i += 2;
    }
    k = n;
    dsum = rtop;
    sum = chi2;
  }
  bool done = false;
  while (j < 500 && !done) {
    ++j;
    u = u * lambda / j;
    update(k);
    k += 2.0;
    v -= u;
    dsum += u * rtop;
    const double t = u * chi2;
    sum += t;
    done = chi2 * v < errmax && t < errmax;
  }
  g_noncentral_density = 0.5 * elam * dsum;
  return elam * sum;
}

double NoncentralChiSquaredDensity(double x, int32_t df, double noncentrality) {
  NoncentralChiSquared(x, df, noncentrality);
  return g_noncentral_density;
}

namespace {

struct NoncentralParams {
  int32_t n;
  double theta;
};

void NoncentralCallback(double x, double* value, double* derivative, void* user) {
  const auto* q = static_cast<NoncentralParams*>(user);
  *value = NoncentralChiSquared(x, q->n, q->theta);
  *derivative = g_noncentral_density;
}

}  // namespace

double InverseNoncentralChiSquared(double p, int32_t n, double theta) {
  if (AnyMissing(p, theta) || !(theta >= 0.0) || !(p >= 0.0 && p < 1.0) || n < 0) {
    return MissingValue;
  }
  // Below the mass at zero (and at p = 0) the quantile is the origin.
  if (p == 0.0 || (n == 0 && p <= std::exp(-theta / 2.0))) return 0.0;
  NoncentralParams params{n, theta};
  const double x0 = std::sqrt(2.0 * n) * InverseNormalCdf(p) + n + theta;
  return BracketAndSolve(NoncentralCallback, &params, x0, p, false);
}

// -------------------------------------------------------------------------- F

double FTestSignificance(double x, double d1, double d2) {
  if (AnyMissing(x, d1) || x < 0.0 || d1 <= 0.0) return MissingValue;
  if (AnyMissing(d2)) return ChiSquaredSignificance(d1 * x, d1);
  if (d2 <= 0.0) return MissingValue;
  return IncompleteBeta(d2 / 2.0, d1 / 2.0, d2 / (d2 + d1 * x));
}

namespace {

void FCallback(double x, double* value, double* derivative, void* user) {
  const auto* q = static_cast<TwoParams*>(user);
  const double d1 = q->a, d2 = q->b;
  *value = FTestSignificance(x, d1, d2);
  const double c = (d1 / 2.0) * std::log(d1) + (d2 / 2.0) * std::log(d2) - LogBeta(d1 / 2.0, d2 / 2.0);
  *derivative = -std::exp((d1 / 2.0 - 1.0) * std::log(x) + c - ((d1 + d2) / 2.0) * std::log(d2 + d1 * x));
}

}  // namespace

double InverseFTest(double p, double d1, double d2) {
  if (AnyMissing(p, d1, d2)) return MissingValue;
  if (p <= 0.0) return 0.0;
  if (p >= 1.0 || d1 <= 0.0 || d2 <= 0.0) return MissingValue;
  TwoParams params{d1, d2};
  return BracketAndSolve(FCallback, &params, d1 * ChiSquaredStart(p, d1), p, true);
}

// -------------------------------------------------------------------------- t

double TTestSignificance(double t, double df) {
  if (AnyMissing(t, df) || df <= 0.0) return MissingValue;
  return IncompleteBeta(df / 2.0, 0.5, df / (df + t * t));
}

double StudentTDensity(double t, double df) {
  if (AnyMissing(t, df) || df <= 0.0) return MissingValue;
  return std::exp(-0.5 * std::log(df) - LogBeta(0.5, df / 2.0) -
                  ((df + 1.0) / 2.0) * std::log(1.0 + t * t / df));
}

namespace {

void TCallback(double t, double* value, double* derivative, void* user) {
  const double df = *static_cast<double*>(user);
  *value = TTestSignificance(t, df);
  *derivative = -2.0 * std::exp(-0.5 * std::log(df) - LogBeta(0.5, df / 2.0) -
                                ((df + 1.0) / 2.0) * std::log(1.0 + t * t / df));
}

}  // namespace

double InverseStudentT(double p, double df) {
  if (AnyMissing(p, df)) return MissingValue;
  if (p > 3e-12 && p < 0.999999999997 && df > 0.0) {
    return BracketAndSolve(TCallback, &df, InverseNormalCdf(1.0 - p / 2.0), p, true);
  }
  if (p >= 0.0 && p <= 3e-12) return 0.0;
  return MissingValue;
}

double InverseTCdf(double p, double df) {
  if (AnyMissing(p, df)) return MissingValue;
  if (p == 0.5) return 0.0;
  if (p > 0.5) return InverseStudentT(2.0 - 2.0 * p, df);
  const double t = InverseStudentT(2.0 * p, df);
  return AnyMissing(t) ? MissingValue : -t;
}

double NoncentralTCdf(double t, double df, double delta) {
  if (AnyMissing(t, df, delta) || df <= 0.0) return MissingValue;
  const double del = t < 0.0 ? -delta : delta;
  const double x = t * t / (t * t + df);
  double tnc = 0.0;
  if (x > 0.0) {
    const double lambda = del * del;
    double p = 0.5 * std::exp(-lambda / 2.0);
    double q = 0.7978845608028653 * p * del;
    double a = 0.5;
    const double b = df / 2.0;
    const double rxb = std::pow(1.0 - x, b);
    const double albeta = LogBeta(0.5, b);
    double xodd = IncompleteBeta(0.5, b, x);
    double godd = 2.0 * rxb * std::exp(a * std::log(x) - albeta);
    double xeven = 1.0 - rxb;
    double geven = b * x * rxb;
    tnc = p * xodd + q * xeven;
    for (int en = 1; en <= 100; ++en) {
      a += 1.0;
      xodd -= godd;
      xeven -= geven;
      godd *= x * (a + b - 1.0) / a;
      geven *= x * (a + b - 0.5) / (a + 0.5);
      p *= lambda / (2.0 * en);
      q *= lambda / (2.0 * en + 1.0);
      tnc += p * xodd + q * xeven;
    }
  }
  tnc += 1.0 - NormalCdf(del);
  return t < 0.0 ? 1.0 - tnc : tnc;
}

double NoncentralTLogDensity(double t, double df, double delta) {
  if (AnyMissing(t, df, delta) || df <= 0.0) return MissingValue;
  if (t != 0.0) {
    const double a = NoncentralTCdf(t * std::sqrt((df + 2.0) / df), df + 2.0, delta);
    const double b = NoncentralTCdf(t, df, delta);
    return CleanResult(std::log(df) - std::log(std::fabs(t)) + std::log(std::fabs(a - b)));
  }
  return LogGamma((df + 1.0) / 2.0) - LogGamma(df / 2.0) -
         (std::log(df) + std::log(kPi) + delta * delta) / 2.0;
}

double NoncentralTDensity(double t, double df, double delta) {
  const double l = NoncentralTLogDensity(t, df, delta);
  return AnyMissing(l) ? MissingValue : std::exp(l);
}

// ------------------------------------------------------- counts, beta, logistic

double PoissonCdf(double mean, int32_t k) {
  if (AnyMissing(mean) || mean < 0.0 || k < 0) return MissingValue;
  return IncompleteGammaQ(k + 1.0, mean);
}

double NegBinomialProbability(double k, double r, double p) {
  if (AnyMissing(k, r, p) || k < 0.0 || r < 0.0 || p <= 0.0 || p >= 1.0) return MissingValue;
  const double c = BinomialCoefficient(k + r - 1.0, k);
  if (AnyMissing(c)) return MissingValue;
  return c * std::pow(p, r) * std::pow(1.0 - p, k);
}

double NegBinomialLogDensity(double k, double r, double p) {
  if (AnyMissing(k, r, p) || k < 0.0 || r < 0.0 || p <= 0.0 || p >= 1.0) return MissingValue;
  const double c = LogBinomialCoefficient(k + r - 1.0, k);
  if (AnyMissing(c)) return MissingValue;
  return c + r * std::log(p) + k * std::log(1.0 - p);
}

double LogBetaDensity(double x, double a, double b) {
  if (AnyMissing(x, a, b) || a <= 0.0 || b <= 0.0 || x <= 0.0 || x >= 1.0) return MissingValue;
  return (a - 1.0) * std::log(x) + (b - 1.0) * std::log(1.0 - x) - LogBeta(a, b);
}

double LogLogisticCdf(double x) {
  if (AnyMissing(x)) return MissingValue;
  if (x >= 400.0) return 0.0;
  // log(1/(1 + e^-x)); for negative x written as x - log(1 + e^x) so that
  // nothing cancels and nothing underflows however far out x is.
  if (x >= 0.0) return -std::log1p(std::exp(-x));
  return x - std::log1p(std::exp(x));
}

double LogisticCdf(double x, double c) {
  if (AnyMissing(x, c)) return MissingValue;
  if (x > 400.0) return 1.0;
  if (x < -400.0) return 0.0;
  return CleanResult(1.0 / (c * std::exp(-x) + 1.0));
}

// ------------------------------------------------------------------------ GED

namespace {

double g_ged_density = MissingValue;

}  // namespace

double GedCdf(double x, double c) {
  g_ged_density = MissingValue;
  if (AnyMissing(x, c) || c <= 0.0) return MissingValue;
  const double r = 2.0 / c;
  const double lam = std::sqrt(std::pow(2.0, -c) * std::exp(LogGamma(c / 2.0)) /
                               std::exp(LogGamma(3.0 * c / 2.0)));
  const double z = x / lam;
  const double cc = std::pow(std::fabs(z), r) / 2.0;
  g_ged_density = CleanResult(std::exp(-cc) /
                              (std::pow(2.0, c / 2.0 + 1.0) * lam * std::exp(LogGamma(c / 2.0 + 1.0))));
  if (x == 0.0) return 0.5;
  const double f = 0.5 + 0.5 * IncompleteGammaP(c / 2.0, cc);
  return CleanResult(x > 0.0 ? f : 1.0 - f);
}

namespace {

void GedCallback(double x, double* value, double* derivative, void* user) {
  const double c = *static_cast<double*>(user);
  *value = GedCdf(x, c);
  *derivative = g_ged_density;
}

}  // namespace

double InverseGed(double p, double c) {
  if (AnyMissing(p, c) || p <= 0.0 || p >= 1.0 || c <= 0.0) return MissingValue;
  if (p == 0.5) return 0.0;
  const double q = p > 1.0 - p ? p : 1.0 - p;
  const double x = BracketAndSolve(GedCallback, &c, InverseNormalStart(q), q, false);
  if (AnyMissing(x)) return MissingValue;
  return p < 0.5 ? -x : x;
}

// ----------------------------------------------------------------- GP and GEV

double GpCdf(double x, double k, double m, double s) {
  if (AnyMissing(x, k, m, s) || s <= 0.0) return MissingValue;
  if (x <= m) return 0.0;
  const double z = (x - m) / s;
  if (k == 0.0) return 1.0 - std::exp(-z);
  const double e = 1.0 - k * z;
  if (e <= 0.0) return 1.0;
  return CleanResult(1.0 - std::pow(e, 1.0 / k));
}

double GpLogDensity(double x, double k, double m, double s) {
  if (AnyMissing(x, k, m, s) || s <= 0.0 || x <= m) return MissingValue;
  const double z = (x - m) / s;
  if (k == 0.0) return -std::log(s) - z;
  const double e = 1.0 - k * z;
  if (e <= 0.0) return MissingValue;
  return -std::log(s) + (1.0 / k - 1.0) * std::log(e);
}

double InverseGp(double p, double k, double m, double s) {
  if (AnyMissing(p, k, m, s) || p < 0.0 || p >= 1.0 || s <= 0.0) return MissingValue;
  if (k != 0.0) return CleanResult(m + (s / k) * (1.0 - std::pow(1.0 - p, k)));
  return m - s * std::log1p(-p);
}

double GevCdf(double x, double k, double m, double s) {
  if (AnyMissing(x, k, m, s) || s <= 0.0) return MissingValue;
  const double z = (x - m) / s;
  if (k == 0.0) return std::exp(-std::exp(-z));
  const double d = 1.0 - k * z;
  if (d <= 0.0) return k > 0.0 ? 1.0 : 0.0;
  return std::exp(-std::pow(d, 1.0 / k));
}

double GevLogDensity(double x, double k, double m, double s) {
  if (AnyMissing(x, k, m, s) || s <= 0.0) return MissingValue;
  const double z = (x - m) / s;
  if (k != 0.0) {
    const double d = 1.0 - k * z;
    if (d <= 0.0) return MissingValue;
    return CleanResult((1.0 / k - 1.0) * std::log(d) - std::pow(d, 1.0 / k) - std::log(s));
  }
  return CleanResult(-std::exp(-z) - z - std::log(s));
}

double InverseGev(double p, double k, double m, double s) {
  if (AnyMissing(p, k, m, s) || p <= 0.0 || p > 1.0 || s <= 0.0) return MissingValue;
  if (p == 1.0) return k > 0.0 ? m + s / k : MissingValue;
  if (k != 0.0) return CleanResult(m + (s / k) * (1.0 - std::pow(-std::log(p), k)));
  return m - s * std::log(-std::log(p));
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
  const double h = (nu - 2.0) / nu;
  return CleanResult(LogGamma((nu + n) / 2.0) + (nu / 2.0) * std::log(nu) - LogGamma(nu / 2.0) -
                     (n / 2.0) * std::log(kPi) - logdet / 2.0 - (n / 2.0) * std::log(h) -
                     ((n + nu) / 2.0) * std::log(q / h + nu));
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

// K0 = log(sin y / y) (log(sinh a / a) for y = -a), g = K0'(y)/y and g'.
void NyblomTerms(double y, double* k0, double* g, double* gp) {
  if (y > 0.0) {
    *k0 = std::log(std::sin(y) / y);
    *g = (y * std::cos(y) - std::sin(y)) / (y * y * std::sin(y));
    const double s = std::sin(y);
    *gp = 2.0 / (y * y * y) + (-y / (s * s) - 1.0 / std::tan(y)) / (y * y);
  } else {
    const double a = -y;
    *k0 = std::log(std::sinh(a) / a);
    *g = 1.0 / (a * a) - 1.0 / (a * std::tanh(a));
    const double sh = std::sinh(a);
    *gp = (1.0 / std::tanh(a) + a / (sh * sh)) / (a * a) - 2.0 / (a * a * a);
  }
}

}  // namespace

double NyblomTailProbability(double x, int32_t P) {
  if (AnyMissing(x) || P < 1 || x < 0.0) return MissingValue;
  const double c = -2.0 * x / P;
  const double half_p = P / 2.0;
  // At the mean P/6 (c = -1/3) the Lugannani-Rice formula is 0/0 and close to
  // it both it and the Newton terms cancel; there its limit
  // 1/2 - k3 / (6 sqrt(2 pi) k2^1.5), with k2 = P/45 and k3 = 8P/945, is used.
  auto limit_at_mean = [P]() {
    const double k2 = P / 45.0, k3 = 8.0 * P / 945.0;
    return 0.5 - k3 / (6.0 * 2.5066282746310002 * std::pow(k2, 1.5));
  };
  if (std::fabs(c + 1.0 / 3.0) <= 1e-6 / 3.0) return limit_at_mean();
  double y = std::min(3.0, -8.0 - 20.0 * c);
  bool at_mean = false;
  for (int iter = 0; iter < 20; ++iter) {
    if (std::fabs(y) < 1e-10) {
      if (std::fabs(-0.33333333333333 - c) <= 1e-12 * std::fabs(c)) {
        at_mean = true;
        break;
      }
      y = -0.33333333333333 > c ? -0.1 : 0.1;
      continue;
    }
    double k0, g, gp;
    NyblomTerms(y, &k0, &g, &gp);
    double step = (g - c) / gp;
    if (y > 0.0) {
      if (y - step > kPi) step = (y - kPi) / 2.0;
      y -= step;
    } else {
      if (y + step > kPi) step = (kPi - y) / 2.0;
      y += step;
    }
  }
  if (at_mean || std::fabs(y) < 1e-10) return limit_at_mean();
  double k0, g, gp;
  NyblomTerms(y, &k0, &g, &gp);
  const double theta = (y > 0.0 ? 1.0 : -1.0) * y * y / 2.0;
  const double kk = -half_p * k0;
  const double k2 = -half_p * gp / y;
  const double w = (theta > 0.0 ? 1.0 : -1.0) * std::sqrt(2.0 * (theta * x - kk));
  const double u = theta * std::sqrt(k2);
  double tail;
  NormalCdfAndTail(w, nullptr, &tail);
  const double upper = w >= 0.0 ? tail : 1.0 - tail;
  return CleanResult(upper + (1.0 / u - 1.0 / w) * NormalDensity(w));
}
