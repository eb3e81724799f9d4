#include "numerics/special/special.h"

#include <cmath>
#include <cstdlib>

#include "core/base/missing.h"
#include "numerics/special/special_util.h"

using molv_special::AnyMissing;
using molv_special::CleanResult;
using molv_special::kPi;

namespace {

bool IsIntegral(double x) { return std::floor(x) == x; }

// Sign of Gamma at a negative non-integral argument: negative when floor(x)
// is odd.
bool GammaIsNegative(double x) {
  if (x >= 0.0) return false;
  const double f = std::floor(x);
  return std::fmod(-f, 2.0) == 1.0;
}

}  // namespace

double LogGamma(double x) {
  if (AnyMissing(x) || x == 0.0) return MissingValue;
  if (x < 0.0 && IsIntegral(x)) return MissingValue;
  static const double c[6] = {76.18009172947146,     -86.50532032941678,
                              24.01409824083091,     -1.231739572450155,
                              0.001208650973866179, -5.395239384953e-06};
  const double z = x > 0.0 ? x : 1.0 - x;
  double s = 1.000000000190015;
  for (int j = 0; j < 6; ++j) s += c[j] / (z + j);
  const double g = std::log(2.5066282746310007) + std::log(s) + (z - 0.5) * std::log(z + 4.5) -
                   (z + 4.5);
  if (x > 0.0) return CleanResult(g);
  return CleanResult(1.1447298858494002 - g - std::log(std::fabs(std::sin(kPi * z))));
}

double GammaFunction(double x) {
  const double l = LogGamma(x);
  if (AnyMissing(l)) return MissingValue;
  const double g = CleanResult(std::exp(l));
  if (AnyMissing(g)) return MissingValue;
  return GammaIsNegative(x) ? -g : g;
}

double FactorialFromGamma(double x) {
  if (AnyMissing(x)) return MissingValue;
  const double l = LogGamma(x + 1.0);
  if (AnyMissing(l)) return MissingValue;
  double r = CleanResult(std::exp(l));
  if (AnyMissing(r)) return MissingValue;
  if (IsIntegral(x)) r = std::floor(r + 0.5);
  return GammaIsNegative(x + 1.0) ? -r : r;
}

namespace {

// Shared tests of the binomial coefficient; false means the result is NA.
bool BinomialParts(double n, double k, double* log_value, bool* negative) {
  if (AnyMissing(n, k) || k < 0.0) return false;
  if (n - k < 0.0 && IsIntegral(n - k)) return false;
  const double a = LogGamma(n + 1.0), b = LogGamma(k + 1.0), c = LogGamma(n - k + 1.0);
  if (AnyMissing(a, b, c)) return false;
  bool flag = false;
  if (n < 0.0) flag = (-n - 2.0 * std::floor(-n / 2.0)) > 1.0;
  const double nk = n - k;
  if (nk < 0.0 && (-nk - 2.0 * std::floor(-nk / 2.0)) > 1.0) flag = !flag;
  *log_value = a - b - c;
  *negative = flag;
  return true;
}

}  // namespace

double BinomialCoefficient(double n, double k) {
  double l;
  bool negative;
  if (!BinomialParts(n, k, &l, &negative)) return MissingValue;
  const double r = CleanResult(std::exp(l));
  if (AnyMissing(r)) return MissingValue;
  return negative ? -r : r;
}

double LogBinomialCoefficient(double n, double k) {
  double l;
  bool negative;
  if (!BinomialParts(n, k, &l, &negative) || negative) return MissingValue;
  return l;
}

double LogBeta(double a, double b) { return LogGamma(a) + LogGamma(b) - LogGamma(a + b); }

double Digamma(double x) {
  if (AnyMissing(x) || x <= 0.0) return MissingValue;
  double sum = 0.0;
  while (x < 30.0) {
    sum -= 1.0 / x;
    x += 1.0;
  }
  const double z = 1.0 / x;
  return sum + std::log(x) + z * (z * (z * z * (1.0 / 120.0 - z * z / 252.0) - 1.0 / 12.0) - 0.5);
}

double Trigamma(double x) {
  if (AnyMissing(x) || x <= 0.0) return MissingValue;
  double sum = 0.0;
  while (x < 30.0) {
    sum += 1.0 / (x * x);
    x += 1.0;
  }
  const double z = 1.0 / x;
  return sum + z * (1.0 + z * (0.5 + z * (1.0 / 6.0 + z * z * (-1.0 / 30.0 + z * z / 42.0))));
}

double IncompleteGammaSeries(double a, double x) {
  if (x <= 0.0) return 0.0;
  double ap = a, term = 1.0 / a, sum = term;
  for (int n = 0; n < 300; ++n) {
    ap += 1.0;
    term *= x / ap;
    sum += term;
    if (std::fabs(term) < std::fabs(sum) * 3e-12) break;
  }
  return std::exp(std::log(sum) - x + a * std::log(x) - LogGamma(a));
}

double IncompleteGammaContinuedFraction(double a, double x) {
  double a0 = 1.0, a1 = x, b0 = 0.0, b1 = 1.0, fac = 1.0, gold = 0.0, g = 0.0;
  for (int n = 1; n <= 300; ++n) {
    const double an = n, ana = an - a;
    a0 = (a1 + a0 * ana) * fac;
    b0 = (b1 + b0 * ana) * fac;
    const double anf = an * fac;
    a1 = x * a0 + anf * a1;
    b1 = x * b0 + anf * b1;
    if (a1 != 0.0) {
      g = b1 / a1;
      if (std::fabs((g - gold) / g) < 3e-12 || n == 300) break;
      fac = 1.0 / a1;
      gold = g;
    }
  }
  return std::exp(std::log(g) - x + a * std::log(x) - LogGamma(a));
}

double IncompleteGammaP(double a, double x) {
  if (AnyMissing(a, x) || a <= 0.0) return MissingValue;
  if (x <= 0.0) return 0.0;
  if (x < a + 1.0) return IncompleteGammaSeries(a, x);
  return 1.0 - IncompleteGammaContinuedFraction(a, x);
}

double IncompleteGammaQ(double a, double x) {
  if (x < a + 1.0) return 1.0 - IncompleteGammaSeries(a, x);
  return IncompleteGammaContinuedFraction(a, x);
}

double IncompleteBetaContinuedFraction(double a, double b, double x) {
  double am = 1.0, bm = 1.0, az = 1.0;
  double bz = 1.0 - (a + b) * x / (a + 1.0);
  for (int m = 1; m <= 300; ++m) {
    const double em = m, tem = em + em;
    double d = em * (b - em) * x / ((a - 1.0 + tem) * (a + tem));
    const double ap = az + d * am;
    const double bp = bz + d * bm;
    d = -(a + em) * (a + b + em) * x / ((a + tem) * (a + 1.0 + tem));
    const double app = ap + d * az;
    const double bpp = bp + d * bz;
    const double aold = az;
    az = app / bpp;
    if (std::fabs(az - aold) < 3e-12 * std::fabs(az)) break;
    am = ap / bpp;
    bm = bp / bpp;
    bz = 1.0;
  }
  return az;
}

double IncompleteBeta(double a, double b, double x) {
  if (AnyMissing(a, b, x) || a <= 0.0 || b <= 0.0) return MissingValue;
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  const double e = LogGamma(a + b) - LogGamma(a) - LogGamma(b) + a * std::log(x) +
                   b * std::log(1.0 - x);
  const double f = e < -700.0 ? 0.0 : std::exp(e);
  if (x < (a + 1.0) / (a + b + 2.0)) return f * IncompleteBetaContinuedFraction(a, b, x) / a;
  return 1.0 - f * IncompleteBetaContinuedFraction(b, a, 1.0 - x) / b;
}

double BesselI0(double x) {
  if (AnyMissing(x)) return MissingValue;
  const double ax = std::fabs(x);
  if (ax < 3.75) {
    const double t = x / 3.75, y = t * t;
    return 1.0 + y * (3.5156229 + y * (3.0899424 + y * (1.2067492 + y * (0.2659732 +
                 y * (0.0360768 + y * 0.0045813)))));
  }
  const double y = 3.75 / ax;
  return CleanResult(
      (std::exp(ax) / std::sqrt(ax)) *
      (0.39894228 + y * (0.01328592 + y * (0.00225319 + y * (-0.00157565 + y * (0.00916281 +
       y * (-0.02057706 + y * (0.02635537 + y * (-0.01647633 + y * 0.00392377)))))))));
}

double BesselI1(double x) {
  if (AnyMissing(x)) return MissingValue;
  const double ax = std::fabs(x);
  double ans;
  if (ax < 3.75) {
    const double t = x / 3.75, y = t * t;
    ans = ax * (0.5 + y * (0.87890594 + y * (0.51498869 + y * (0.15084934 + y * (0.02658733 +
                y * (0.00301532 + y * 0.00032411))))));
  } else {
    const double y = 3.75 / ax;
    ans = 0.02282967 + y * (-0.02895312 + y * (0.01787654 - y * 0.00420059));
    ans = 0.39894228 + y * (-0.03988024 + y * (-0.00362018 + y * (0.00163801 +
          y * (-0.01031555 + y * ans))));
    ans = CleanResult(ans * (std::exp(ax) / std::sqrt(ax)));
    if (AnyMissing(ans)) return MissingValue;
  }
  return x < 0.0 ? -ans : ans;
}

double BesselI(int32_t n, double x) {
  if (AnyMissing(x)) return MissingValue;
  // I(-n) = I(n) for integral order.
  if (n < 0) n = n == INT32_MIN ? INT32_MAX : -n;
  if (n == 0) return BesselI0(x);
  if (n == 1) return BesselI1(x);
  if (x == 0.0) return 0.0;
  const double tox = 2.0 / x;
  const int64_t m = 2 * (static_cast<int64_t>(n) + static_cast<int64_t>(std::sqrt(40.0 * n)));
  double bip = 0.0, bi = 1.0, ans = 0.0;
  for (int64_t j = m; j > 0; --j) {
    const double t = bip + static_cast<double>(j) * tox * bi;
    bip = bi;
    bi = t;
    if (std::fabs(bi) > 1e10) {
      ans *= 1e-10;
      bi *= 1e-10;
      bip *= 1e-10;
    }
    if (j == n) ans = bip;
  }
  const double i0 = BesselI0(x);
  if (AnyMissing(i0)) return MissingValue;
  return CleanResult(ans * i0 / bi);
}

double NormalDensity(double x) {
  if (AnyMissing(x)) return MissingValue;
  return 0.3989422804014327 * std::exp(-x * x / 2.0);
}

namespace {

const double kNormalCdfTable[6][9] = {
    {1.128379167095505, 0.1467748274315713, 0.04138931677248204, 0.001524276413866016,
     6.446735060792293e-05, 0.4634091373807411, 0.09115003944230762, 0.009202810998465876,
     0.0004136556475649603},
    {1.12837912669688, 0.1949125962696683, 0.0469980814601723, 0.003082508364992733,
     7.651316154476071e-05, 0.5060698780167828, 0.1103416852437253, 0.01271350476113128,
     0.0006928192331778744},
    {1.128371635082972, 0.2981586595269047, 0.0602876790645683, 0.006914597650101938,
     0.0001387059651150738, 0.5975417132703849, 0.1526621642929055, 0.02100955049706933,
     0.001505108228833368},
    {1.129704595038684, -1.51319489972272, -0.1593923058333961, -0.06401595848661756,
     -0.001273817615960935, -1.004064414692161, -0.581138858096514, -0.1216814234304269,
     -0.01485418261729646},
    {1.00084541432073, -0.2843923062891304, 0.1092108192926445, -0.01527772637419641,
     0.002148934244216602, -0.422165311688229, 0.07366383700493244, -0.007019333235639463,
     0.0003288077506867711},
    {1.001359061637748, -0.2494807113671172, 0.09184372393217913, -0.01146786063777893,
     0.001511101856100138, -0.3856472903078299, 0.04915134772845926, -0.001814017076333239,
     -3.473349241860678e-05},
};

// Cody's erfc approximation, 0.46875 < u <= 4 (highest power first).
const double kCodyP[8] = {300.4592610201616,  451.9189537118729,  339.3208167343437,
                          152.9892850469404,  43.162227222056735, 7.2117582508830935,
                          0.564195517478974,  -1.368648573827167e-07};
const double kCodyQ[8] = {300.4592609569833, 790.9509253278981,  931.3540948506096,
                          638.9802644656312, 277.58544474398764, 77.00015293522948,
                          12.782727319629423, 1.0};

double Horner(const double* c, int count, double u) {
  double s = c[count - 1];
  for (int k = count - 2; k >= 0; --k) s = s * u + c[k];
  return s;
}

}  // namespace

void AsymptoticNormalTail(double x, double* cdf, double* tail, double* ratio) {
  const double a = std::fabs(x);
  const double phi = 0.3989422804014327 * std::exp(-a * a / 2.0);
  double s = 1.0, term = 1.0;
  for (int i = 1; i <= 100; ++i) {
    const double next = term * (2.0 * i - 1.0) / (a * a);
    if (next < 3e-12 || next > term) break;
    term = next;
    s += (i % 2 == 1) ? -term : term;
  }
  const double t = phi * s / a;
  if (tail) *tail = t;
  if (ratio) *ratio = a / s;
  if (cdf) *cdf = x >= 0.0 ? 1.0 - t : t;
}

void NormalCdfAndTail(double x, double* cdf, double* tail) {
  if (AnyMissing(x)) {
    if (cdf) *cdf = MissingValue;
    if (tail) *tail = MissingValue;
    return;
  }
  if (std::fabs(x) > 5.0) {
    AsymptoticNormalTail(x, cdf, tail, nullptr);
    return;
  }
  const double u = std::fabs(x) * 0.707106781186548;
  const double v = u * u;
  double q;
  if (v < 4.0) {
    const double* c = kNormalCdfTable[static_cast<int>(std::floor(v))];
    q = u * (c[0] + v * (c[1] + v * (c[2] + v * (c[3] + v * c[4])))) /
        (1.0 + v * (c[5] + v * (c[6] + v * (c[7] + v * c[8]))));
  } else {
    const double* c = kNormalCdfTable[u < 2.6 ? 4 : 5];
    const double r = (1.0 + u * (c[5] + u * (c[6] + u * (c[7] + u * c[8])))) /
                     (c[0] + u * (c[1] + u * (c[2] + u * (c[3] + u * c[4]))));
    const double r2 = r * r, r4 = r2 * r2;
    q = 1.0 - r4 * r4;
  }
  double phi = x >= 0.0 ? (1.0 + q) / 2.0 : (1.0 - q) / 2.0;
  double t;
  if (u <= 0.47) {
    t = (1.0 - q) / 2.0;
  } else {
    t = std::exp(-u * u) * Horner(kCodyP, 8, u) / Horner(kCodyQ, 8, u) / 2.0;
    if (x < -3.0) phi = t;
  }
  if (cdf) *cdf = phi;
  if (tail) *tail = t;
}

double NormalCdf(double x) {
  double c;
  NormalCdfAndTail(x, &c, nullptr);
  return c;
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

namespace {

void NormalCdfCallback(double x, double* value, double* derivative, void*) {
  *value = NormalCdf(x);
  *derivative = NormalDensity(x);
}

}  // namespace

double InverseNormalCdf(double p) {
  if (AnyMissing(p) || p <= 1e-16 || p >= 1.0) return MissingValue;
  const double q = p >= 0.5 ? p : 1.0 - p;
  const double x0 = InverseNormalStart(q);
  double lo, hi;
  if (NormalCdf(x0) < q) {
    lo = x0;
    // A start at or below zero (q just above 1/2) cannot grow by a factor.
    hi = x0 > 0.0 ? 1.1 * x0 : 1e-5;
    while (NormalCdf(hi) < q) hi *= 1.1;
  } else {
    hi = x0;
    if (x0 < 1e-5) {
      lo = -1e-5;
    } else {
      lo = x0 * 0.9090909090909091;
      while (NormalCdf(lo) > q) lo *= 0.9090909090909091;
    }
  }
  const double root = SafeguardedNewton(NormalCdfCallback, lo, hi, q, nullptr);
  return p >= 0.5 ? root : -root;
}

void NormalInverseMills(double x, double* lambda, double* derivative) {
  if (AnyMissing(x)) {
    if (lambda) *lambda = MissingValue;
    if (derivative) *derivative = MissingValue;
    return;
  }
  double l;
  if (x >= -5.0) {
    l = NormalDensity(x) / NormalCdf(x);
  } else {
    AsymptoticNormalTail(x, nullptr, nullptr, &l);
  }
  if (lambda) *lambda = l;
  if (derivative) *derivative = -l * (l + x);
}

double SafeguardedNewton(NewtonCallback f, double lo, double hi, double target, void* user) {
  const double tol = 1e-10 * std::fabs(hi - lo);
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
    if (((x - xh) * df - r) * ((x - xl) * df - r) >= 0.0) {
      dx = (xh - xl) / 2.0;
      x = xl + dx;
      if (x == xl) return x;
    } else {
      dx = r / df;
      const double old = x;
      x -= dx;
      if (x == old) return x;
    }
    if (std::fabs(dx) < tol) return x;
    f(x, &fv, &df, user);
    if (fv < target) {
      xl = x;
    } else {
      xh = x;
    }
  }
  return x;
}
