/*
 * Checks the special functions at the edges of their domains and against identities and closed
 * forms that need no reference table. The tests share no state and call the routines directly,
 * with NA marking the results that must be missing. Some compare two routines with each other:
 * NormalCdfAndTail must equal AsymptoticNormalTail exactly where the series takes over, and the
 * inverse normal is fed back through the forward one. The last test drives the root finder with a
 * small callback whose roots are known.
 */
#include "numerics/special/special.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/base/missing.h"

namespace {

const double kNA = MissingValue;
// Accepts whatever IsValidValue rejects, so a test does not depend on which invalid value a
// routine returns.
bool NA(double v) { return !IsValidValue(v); }

}  // namespace

TEST(SpecialFunctions, GammaFamilyEdgeValues) {
  EXPECT_NEAR(LogGamma(1.0), 0.0, 1e-9);
  EXPECT_NEAR(LogGamma(2.0), 0.0, 1e-9);
  EXPECT_TRUE(NA(LogGamma(0.0)));
  EXPECT_TRUE(NA(LogGamma(-3.0)));
  EXPECT_TRUE(NA(LogGamma(kNA)));
  // The result would be about x (ln x - 1) = 1e308 * 708, beyond the largest double.
  EXPECT_TRUE(NA(LogGamma(1e308)));  // overflow
  // Gamma(-0.5) is -2 sqrt(pi), so the log is that of the magnitude and the sign is dropped.
  EXPECT_NEAR(LogGamma(-0.5), std::log(2.0 * std::sqrt(M_PI)), 1e-9);

  EXPECT_EQ(FactorialFromGamma(5.0), 120.0);
  EXPECT_EQ(FactorialFromGamma(0.0), 1.0);
  EXPECT_NEAR(FactorialFromGamma(0.5), std::tgamma(1.5), 1e-9);
  // 0.5! is about 0.886, which would round to 1: a fractional argument must not be snapped to a
  // whole number.
  EXPECT_NE(FactorialFromGamma(0.5), std::floor(FactorialFromGamma(0.5) + 0.5));
  EXPECT_TRUE(NA(FactorialFromGamma(-1.0)));

  EXPECT_TRUE(NA(BinomialCoefficient(5.0, -1.0)));
  EXPECT_TRUE(NA(BinomialCoefficient(2.0, 5.0)));
  EXPECT_TRUE(NA(BinomialCoefficient(kNA, 1.0)));
  EXPECT_NEAR(BinomialCoefficient(10.0, 3.0), 120.0, 1e-7);
  // Negative n: C(-1.5, 2) = (-1.5)(-2.5)/2, C(-2.5, 3) negative.
  EXPECT_NEAR(BinomialCoefficient(-1.5, 2.0), 1.875, 1e-9);
  // The product is -39.375 / 6 = -6.5625. Its sign is why the log form on the next line has no
  // value.
  EXPECT_NEAR(BinomialCoefficient(-2.5, 3.0), -2.5 * -3.5 * -4.5 / 6.0, 1e-9);
  EXPECT_TRUE(NA(LogBinomialCoefficient(-2.5, 3.0)));  // negative coefficient
  EXPECT_NEAR(LogBinomialCoefficient(10.0, 3.0), std::log(120.0), 1e-9);

  EXPECT_TRUE(NA(Digamma(0.0)));
  EXPECT_TRUE(NA(Trigamma(-1.0)));
  EXPECT_NEAR(Trigamma(1.0), M_PI * M_PI / 6.0, 1e-12);
}

// %GAMMA keeps the sign of Gamma for negative arguments.
TEST(SpecialFunctions, GammaFunctionKeepsSign) {
  const struct {
    double x;
  } cases[] = {{-0.5}, {-1.5}, {-2.5}, {-3.2}, {-10.7}, {0.3}, {4.5}};
  for (const auto& c : cases) {
    // The tolerance scales with the value, since Gamma(-10.7) is only about 2e-7 in magnitude and
    // a fixed 1e-9 would hide a large relative error.
    EXPECT_NEAR(GammaFunction(c.x), std::tgamma(c.x), 1e-9 * std::fabs(std::tgamma(c.x))) << c.x;
  }
  EXPECT_TRUE(NA(GammaFunction(-2.0)));
  EXPECT_TRUE(NA(GammaFunction(200.0)));  // overflow
  // Gamma(x + 1) for x in (-2, -1) is negative as well.
  EXPECT_NEAR(FactorialFromGamma(-1.5), std::tgamma(-0.5), 1e-9);
}

TEST(SpecialFunctions, IncompleteFunctionEdges) {
  EXPECT_EQ(IncompleteGammaP(2.0, 0.0), 0.0);
  // A negative x lies below the support and gives 0, while a zero shape on the next line is
  // outside the domain and gives a missing value.
  EXPECT_EQ(IncompleteGammaP(2.0, -1.0), 0.0);
  EXPECT_TRUE(NA(IncompleteGammaP(0.0, 1.0)));
  EXPECT_TRUE(NA(IncompleteGammaP(1.0, kNA)));
  EXPECT_NEAR(IncompleteGammaP(1.0, 2.0), 1.0 - std::exp(-2.0), 1e-12);
  EXPECT_EQ(IncompleteBeta(2.0, 3.0, 0.0), 0.0);
  EXPECT_EQ(IncompleteBeta(2.0, 3.0, 1.0), 1.0);
  EXPECT_TRUE(NA(IncompleteBeta(0.0, 3.0, 0.5)));
  EXPECT_TRUE(NA(IncompleteBeta(2.0, -1.0, 0.5)));
  EXPECT_TRUE(NA(IncompleteBeta(2.0, 3.0, kNA)));
  // I_x(1, b) = 1 - (1 - x)^b
  EXPECT_NEAR(IncompleteBeta(1.0, 4.0, 0.3), 1.0 - std::pow(0.7, 4.0), 1e-12);
}

TEST(SpecialFunctions, BesselEdges) {
  EXPECT_EQ(BesselI(2, 0.0), 0.0);
  EXPECT_EQ(BesselI(7, 0.0), 0.0);
  EXPECT_EQ(BesselI1(-5.0), -BesselI1(5.0));
  EXPECT_EQ(BesselI0(-5.0), BesselI0(5.0));
  // For whole orders I_n(-x) = (-1)^n I_n(x), so order 3 changes sign, and I_-n = I_n, so a
  // negative order does not.
  EXPECT_NEAR(BesselI(3, -2.0), -BesselI(3, 2.0), 1e-15);
  EXPECT_NEAR(BesselI(-3, 2.0), BesselI(3, 2.0), 1e-15);
  EXPECT_TRUE(NA(BesselI(2, kNA)));
  EXPECT_EQ(BesselI0(0.0), 1.0);
}

TEST(SpecialFunctions, NormalDistributionEdges) {
  double cdf, tail;
  NormalCdfAndTail(0.0, &cdf, &tail);
  EXPECT_DOUBLE_EQ(cdf, 0.5);
  EXPECT_DOUBLE_EQ(tail, 0.5);
  NormalCdfAndTail(-3.5, &cdf, &tail);
  // The tail is the area beyond x on its own side of zero. At -3.5 that is the lower area, about
  // 2.3e-4, and not 1 - cdf.
  EXPECT_EQ(cdf, tail);
  NormalCdfAndTail(kNA, &cdf, &tail);
  EXPECT_TRUE(NA(cdf) && NA(tail));

  // Just past 5 the asymptotic series answers.
  double acdf, atail, ratio;
  AsymptoticNormalTail(5.0001, &acdf, &atail, &ratio);
  NormalCdfAndTail(5.0001, &cdf, &tail);
  EXPECT_EQ(tail, atail);
  EXPECT_EQ(cdf, acdf);
  // Symmetry: Phi(x) + Phi(-x) = 1.
  for (double x : {0.3, 1.7, 2.9, 4.4}) EXPECT_NEAR(NormalCdf(x) + NormalCdf(-x), 1.0, 1e-15) << x;

  EXPECT_NEAR(InverseNormalCdf(0.5), 0.0, 1e-12);
  // Below 1e-16 the true quantile, down to the smallest doubles.
  EXPECT_NEAR(NormalCdf(InverseNormalCdf(1e-17)), 1e-17, 1e-29);
  EXPECT_NEAR(InverseNormalCdf(1e-300), -37.047096299361199, 1e-13);
  EXPECT_NEAR(InverseNormalCdf(1e-320), -38.269125343032651, 1e-10);
  EXPECT_TRUE(NA(InverseNormalCdf(1.0)));
  // The quantiles of 0 and 1 are infinite, so both ends are missing.
  EXPECT_TRUE(NA(InverseNormalCdf(0.0)));
  EXPECT_TRUE(NA(InverseNormalCdf(kNA)));
  // Just above 1/2 the starting value may fall below zero; the bracket
  // still closes.
  for (double p : {0.5 + 1e-12, 0.5 + 1e-7, 0.50001, 0.5 - 1e-9}) {
    EXPECT_NEAR(NormalCdf(InverseNormalCdf(p)), p, 1e-14) << p;
  }
  EXPECT_TRUE(NA(InverseNormalStart(0.0)));
}

TEST(SpecialFunctions, InverseMills) {
  double lambda, deriv;
  NormalInverseMills(0.4, &lambda, &deriv);
  EXPECT_NEAR(lambda, NormalDensity(0.4) / NormalCdf(0.4), 1e-15);
  EXPECT_NEAR(deriv, -lambda * (lambda + 0.4), 1e-15);
  // Beyond -5 the asymptotic ratio: close to -x for large negative x.
  double ratio;
  AsymptoticNormalTail(-6.0, nullptr, nullptr, &ratio);
  NormalInverseMills(-6.0, &lambda, nullptr);
  EXPECT_EQ(lambda, ratio);
  EXPECT_NEAR(lambda, 6.1584, 1e-3);
  // Valid numbers are put in first, so the missing values checked below must have been written by
  // the call.
  lambda = deriv = 0.0;
  NormalInverseMills(kNA, &lambda, &deriv);
  EXPECT_TRUE(NA(lambda) && NA(deriv));
  NormalInverseMills(1.0, nullptr, nullptr);  // no outputs asked: nothing written
}

namespace {

// Callback for SafeguardedNewton: it must set both the value and the derivative at x. The context
// pointer is unused, so the tests pass null.
void Cube(double x, double* v, double* d, void*) {
  *v = x * x * x;
  *d = 3.0 * x * x;
}

}  // namespace

// The arguments are the function, two ends that bracket the root, the target value and the
// context. The solver finds x with f(x) = target, here x^3 = 8.
TEST(SpecialFunctions, SafeguardedNewtonFindsRootEitherOrientation) {
  EXPECT_NEAR(SafeguardedNewton(Cube, 0.0, 3.0, 8.0, nullptr), 2.0, 1e-9);
  EXPECT_NEAR(SafeguardedNewton(Cube, 3.0, 0.0, 8.0, nullptr), 2.0, 1e-9);
  // A zero derivative at the start falls back to bisection.
  EXPECT_NEAR(SafeguardedNewton(Cube, -1.0, 1.0, 0.125, nullptr), 0.5, 1e-9);
}
