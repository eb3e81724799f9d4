// Scalar special functions: log-gamma and relatives, incomplete gamma and
// beta, modified Bessel functions, the standard normal distribution and a
// safeguarded Newton root finder. All are computed to full double precision
// (Boost.Math, or methods of the same accuracy). Invalid or missing arguments
// give the missing value; nothing here raises.
#pragma once
#include <cstdint>

// log |Gamma(x)|; missing at 0, at negative integers and for missing x.
double LogGamma(double x);
// Gamma(x) with its sign (negative on (-1, 0), (-3, -2), ...).
double GammaFunction(double x);
// Gamma(x + 1); exact for integral x while x! fits in a double.
double FactorialFromGamma(double x);
// C(n, k); exact for integral n and k while it fits in a double.
double BinomialCoefficient(double n, double k);
double LogBinomialCoefficient(double n, double k);
// log |B(a, b)| = LogGamma(a) + LogGamma(b) - LogGamma(a + b).
double LogBeta(double a, double b);
double Digamma(double x);
double Trigamma(double x);

// Regularised lower incomplete gamma P(a, x) and its complement Q(a, x).
double IncompleteGammaP(double a, double x);
double IncompleteGammaQ(double a, double x);
// Regularised incomplete beta I_x(a, b).
double IncompleteBeta(double a, double b, double x);

// Modified Bessel functions of the first kind.
double BesselI0(double x);
double BesselI1(double x);
double BesselI(int32_t n, double x);

// Standard normal.
double NormalDensity(double x);
// Phi(x) and the tail P(Z > |x|); either output may be null.
void NormalCdfAndTail(double x, double* cdf, double* tail);
double NormalCdf(double x);
// log Phi(x), also where Phi(x) itself underflows.
double LogNormalCdf(double x);
// As NormalCdfAndTail, and ratio = phi(x) / P(Z > |x|), the inverse Mills
// ratio at -|x|. Any output may be null.
void AsymptoticNormalTail(double x, double* cdf, double* tail, double* ratio);
double InverseNormalCdf(double p);
// Abramowitz-Stegun 26.2.23 starting value, 0 < q < 1.
double InverseNormalStart(double q);
// lambda = phi(x) / Phi(x) and its derivative -lambda (lambda + x).
void NormalInverseMills(double x, double* lambda, double* derivative);

// F must be monotone on [lo, hi]; the callback writes F(x) and F'(x). The
// root is refined to the precision of x.
using NewtonCallback = void (*)(double x, double* value, double* derivative, void* user);
double SafeguardedNewton(NewtonCallback f, double lo, double hi, double target, void* user);
