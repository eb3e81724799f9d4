#include "numerics/special/distributions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/base/missing.h"
#include "numerics/special/special.h"
#include "tests/numerics/reference_table.h"

namespace {

const double kNA = MissingValue;
bool NA(double v) { return !IsValidValue(v); }

}  // namespace

TEST(TestDistributions, ChiSquaredEdges) {
  EXPECT_EQ(ChiSquaredSignificance(0.0, 3.0), 1.0);
  EXPECT_TRUE(NA(ChiSquaredSignificance(-1.0, 3.0)));
  EXPECT_TRUE(NA(ChiSquaredSignificance(1.0, 0.0)));
  EXPECT_TRUE(NA(ChiSquaredSignificance(kNA, 3.0)));
  EXPECT_TRUE(NA(ChiSquaredDensity(0.0, 2.0)));
  // Level 0 keeps the critical value 0; any level inside (0, 1) has its true
  // value, however close to an end.
  EXPECT_EQ(InverseChiSquared(0.0, 5.0), 0.0);
  EXPECT_NEAR(ChiSquaredSignificance(InverseChiSquared(1e-13, 5.0), 5.0), 1e-13, 1e-25);
  const double near_one = 0.999999999998;
  EXPECT_NEAR(IncompleteGammaP(2.5, InverseChiSquared(near_one, 5.0) / 2), 1.0 - near_one, 1e-24);
  EXPECT_TRUE(NA(InverseChiSquared(1.0, 5.0)));
  EXPECT_TRUE(NA(InverseChiSquared(0.05, 0.0)));
  EXPECT_TRUE(NA(InverseChiSquared(-0.1, 5.0)));
  EXPECT_TRUE(NA(InverseChiSquared(kNA, 5.0)));
  EXPECT_NEAR(InverseChiSquared(0.05, 1.0), 3.841458820694124, 1e-8);
  EXPECT_EQ(ChiSquaredStart(0.999999, 1.0), 0.1);  // Wilson-Hilferty cube negative
}

TEST(TestDistributions, NoncentralChiSquaredEdges) {
  EXPECT_EQ(NoncentralChiSquared(0.0, 3, 2.0), 0.0);
  EXPECT_TRUE(NA(NoncentralChiSquared(-1.0, 3, 2.0)));
  EXPECT_TRUE(NA(NoncentralChiSquared(1.0, 3, -2.0)));
  EXPECT_TRUE(NA(NoncentralChiSquared(kNA, 3, 2.0)));
  EXPECT_TRUE(NA(NoncentralChiSquared(1.0, -3, 2.0)));
  EXPECT_TRUE(NA(NoncentralChiSquaredDensity(kNA, 3, 2.0)));
  // No noncentrality: the central distribution, odd and even start terms.
  for (int32_t n : {1, 2, 3, 4, 7}) {
    EXPECT_NEAR(NoncentralChiSquared(2.5, n, 0.0), 1.0 - ChiSquaredSignificance(2.5, n), 1e-10) << n;
    EXPECT_NEAR(NoncentralChiSquaredDensity(2.5, n, 0.0), ChiSquaredDensity(2.5, n), 1e-10) << n;
  }
  // n = 0 carries the point mass exp(-theta/2) at zero.
  EXPECT_NEAR(NoncentralChiSquared(1e-12, 0, 3.0), std::exp(-1.5), 1e-9);
  EXPECT_EQ(InverseNoncentralChiSquared(0.1, 0, 3.0), 0.0);
  EXPECT_TRUE(NA(InverseNoncentralChiSquared(1.0, 3, 2.0)));
  EXPECT_TRUE(NA(InverseNoncentralChiSquared(0.5, 3, -1.0)));
  EXPECT_EQ(InverseNoncentralChiSquared(0.0, 3, 2.0), 0.0);
}

// The normal starting value is negative or missing for small probabilities;
// the inverse must still end, at the right place.
TEST(TestDistributions, InverseNoncentralChiSquaredSmallProbabilities) {
  const struct {
    double p;
    int32_t n;
    double theta;
  } cases[] = {{1e-3, 1, 0.2}, {1e-6, 2, 0.0}, {1e-10, 1, 1.0}, {1e-20, 3, 0.5}, {1e-200, 1, 0.1}, {0.02, 0, 0.5}};
  for (const auto& c : cases) {
    const double x = InverseNoncentralChiSquared(c.p, c.n, c.theta);
    ASSERT_TRUE(IsValidValue(x)) << c.p;
    EXPECT_GE(x, 0.0);
    if (c.n == 0 && c.p <= std::exp(-c.theta / 2.0)) {
      EXPECT_EQ(x, 0.0);  // inside the mass at zero
    } else if (c.p > 1e-15) {
      EXPECT_NEAR(NoncentralChiSquared(x, c.n, c.theta), c.p, 1e-8 + 1e-6 * c.p) << c.p << " " << c.n;
    }
  }
}

TEST(TestDistributions, FAndTEdges) {
  EXPECT_DOUBLE_EQ(FTestSignificance(1.7, 3.0, kNA), ChiSquaredSignificance(3.0 * 1.7, 3.0));
  EXPECT_TRUE(NA(FTestSignificance(1.7, 3.0, 0.0)));
  EXPECT_TRUE(NA(FTestSignificance(-1.0, 3.0, 5.0)));
  EXPECT_TRUE(NA(FTestSignificance(1.0, 0.0, 5.0)));
  EXPECT_EQ(InverseFTest(0.0, 3.0, 5.0), 0.0);
  EXPECT_TRUE(NA(InverseFTest(1.0, 3.0, 5.0)));
  EXPECT_TRUE(NA(InverseFTest(0.05, 3.0, kNA)));
  EXPECT_TRUE(NA(InverseFTest(0.05, -3.0, 5.0)));

  EXPECT_EQ(TTestSignificance(0.0, 7.0), 1.0);
  EXPECT_TRUE(NA(TTestSignificance(1.0, 0.0)));
  EXPECT_EQ(InverseTCdf(0.5, 4.0), 0.0);
  EXPECT_NEAR(InverseTCdf(0.975, 10.0), 2.228138851986274, 1e-8);
  EXPECT_NEAR(InverseTCdf(0.025, 10.0), -InverseTCdf(0.975, 10.0), 1e-12);
  EXPECT_TRUE(NA(InverseTCdf(kNA, 10.0)));
  EXPECT_EQ(InverseStudentT(0.0, 4.0), 0.0);
  EXPECT_NEAR(TTestSignificance(InverseStudentT(1e-13, 4.0), 4.0), 1e-13, 1e-25);
  EXPECT_TRUE(NA(InverseStudentT(1.0, 4.0)));
  // Levels close to 1 put the normal start near zero; the two-tailed level
  // cannot resolve t below about 3e-8 (1 - t^2/df rounds to 1).
  const double t_small = InverseStudentT(0.999999999, 4.0);
  EXPECT_TRUE(t_small >= 0.0 && t_small < 1e-7) << t_small;
  EXPECT_NEAR(InverseStudentT(0.9999, 4.0), 1e-4 / (2.0 * StudentTDensity(0.0, 4.0)), 1e-9);
  EXPECT_TRUE(NA(StudentTDensity(0.0, -1.0)));

  // Noncentral t: at 0 it is 1 - Phi(delta); with delta 0 the central t.
  EXPECT_NEAR(NoncentralTCdf(0.0, 6.0, 1.3), 1.0 - NormalCdf(1.3), 1e-15);
  EXPECT_NEAR(NoncentralTCdf(1.4, 6.0, 0.0), 1.0 - TTestSignificance(1.4, 6.0) / 2.0, 1e-10);
  EXPECT_NEAR(NoncentralTCdf(-1.4, 6.0, 0.0), TTestSignificance(1.4, 6.0) / 2.0, 1e-10);
  EXPECT_NEAR(NoncentralTDensity(0.7, 6.0, 0.0), StudentTDensity(0.7, 6.0), 1e-9);
  EXPECT_NEAR(NoncentralTDensity(0.0, 6.0, 0.0), StudentTDensity(0.0, 6.0), 1e-9);
  EXPECT_TRUE(NA(NoncentralTDensity(kNA, 6.0, 0.0)));
  EXPECT_TRUE(NA(NoncentralTCdf(1.0, 0.0, 0.0)));
}

TEST(FurtherDistributions, CountsAndBeta) {
  for (int32_t k : {0, 1, 5}) EXPECT_EQ(PoissonCdf(0.0, k), 1.0);
  EXPECT_TRUE(NA(PoissonCdf(2.0, -1)));
  EXPECT_TRUE(NA(PoissonCdf(-2.0, 1)));
  EXPECT_TRUE(NA(NegBinomialProbability(2.0, 3.0, 1.0)));
  EXPECT_TRUE(NA(NegBinomialProbability(2.0, 3.0, 0.0)));
  EXPECT_TRUE(NA(NegBinomialLogDensity(-1.0, 3.0, 0.5)));
  EXPECT_NEAR(NegBinomialProbability(0.0, 2.5, 0.3), std::pow(0.3, 2.5), 1e-12);
  // A density close to 1: its logarithm to full relative accuracy (mpmath).
  EXPECT_NEAR(NegBinomialLogDensity(0.0, 0.001, 0.5), -6.93147180559945323846e-4, 1e-15 * 6.93e-4);
  EXPECT_TRUE(NA(LogBetaDensity(0.0, 2.0, 2.0)));
  EXPECT_TRUE(NA(LogBetaDensity(1.0, 2.0, 2.0)));
  EXPECT_TRUE(NA(LogBetaDensity(0.5, 0.0, 2.0)));
}

// The log of the logistic function holds its accuracy for large negative
// arguments: it tends to x, never to a missing value; far up it is -e^-x,
// and the logistic function far down e^x / c, not 0.
TEST(FurtherDistributions, LogisticFunctions) {
  EXPECT_DOUBLE_EQ(LogLogisticCdf(500.0), -std::exp(-500.0));
  EXPECT_DOUBLE_EQ(LogLogisticCdf(700.0), -std::exp(-700.0));
  EXPECT_EQ(LogLogisticCdf(-500.0), -500.0);
  EXPECT_EQ(LogLogisticCdf(-1e6), -1e6);
  for (double x : {-20.5, -30.0, -36.8, -40.0, -100.0}) {
    const double want = x - std::log1p(std::exp(x));
    EXPECT_NEAR(LogLogisticCdf(x), want, 1e-15 * std::fabs(want)) << x;
  }
  EXPECT_TRUE(NA(LogLogisticCdf(kNA)));
  EXPECT_EQ(LogisticCdf(500.0, 2.0), 1.0);
  EXPECT_DOUBLE_EQ(LogisticCdf(-500.0, 2.0), std::exp(-500.0) / 2);
  EXPECT_DOUBLE_EQ(LogisticCdf(-740.0, 1.0), std::exp(-740.0));
  EXPECT_DOUBLE_EQ(LogisticCdf(30.0, 1e300), 1 / (1 + 1e300 * std::exp(-30.0)));
  EXPECT_DOUBLE_EQ(LogisticCdf(0.0, 3.0), 0.25);
  EXPECT_TRUE(NA(LogisticCdf(0.0, kNA)));
}

TEST(FurtherDistributions, GedEdges) {
  for (double x : {-2.1, -0.3, 0.8, 3.3}) EXPECT_NEAR(GedCdf(x, 1.0), NormalCdf(x), 1e-12) << x;
  // Shape 2: unit-variance Laplace.
  EXPECT_NEAR(GedCdf(1.0, 2.0), 1.0 - 0.5 * std::exp(-std::sqrt(2.0)), 1e-12);
  EXPECT_EQ(GedCdf(0.0, 1.7), 0.5);
  EXPECT_EQ(InverseGed(0.5, 1.7), 0.0);
  EXPECT_TRUE(NA(GedCdf(1.0, 0.0)));
  EXPECT_TRUE(NA(InverseGed(0.0, 1.0)));
  EXPECT_TRUE(NA(InverseGed(1.0, 1.0)));
  // Close to 1/2 the normal start is tiny or negative.
  EXPECT_NEAR(GedCdf(InverseGed(0.5000001, 1.3), 1.3), 0.5000001, 1e-12);
}

TEST(FurtherDistributions, ParetoAndExtremeValue) {
  const double k = 0.3, m = 1.0, s = 2.0;
  EXPECT_EQ(GpCdf(0.5, k, m, s), 0.0);
  EXPECT_EQ(GpCdf(m, k, m, s), 0.0);
  EXPECT_EQ(GpCdf(m + s / k + 1.0, k, m, s), 1.0);  // beyond the upper end
  EXPECT_NEAR(GpCdf(2.0, 0.0, m, s), 1.0 - std::exp(-0.5), 1e-15);
  EXPECT_NEAR(GpCdf(InverseGp(0.37, k, m, s), k, m, s), 0.37, 1e-14);
  EXPECT_NEAR(GpCdf(InverseGp(0.37, 0.0, m, s), 0.0, m, s), 0.37, 1e-14);
  EXPECT_NEAR(std::exp(GpLogDensity(2.0, k, m, s)), std::pow(1.0 - k * 0.5, 1.0 / k - 1.0) / s, 1e-15);
  EXPECT_TRUE(NA(GpLogDensity(m, k, m, s)));
  EXPECT_TRUE(NA(GpCdf(2.0, k, m, 0.0)));
  EXPECT_TRUE(NA(InverseGp(1.0, k, m, s)));

  EXPECT_EQ(GevCdf(m + s / k + 0.1, k, m, s), 1.0);    // above the upper end (k > 0)
  EXPECT_EQ(GevCdf(m - s / 0.3 - 0.1, -0.3, m, s), 0.0);  // below the lower end (k < 0)
  EXPECT_DOUBLE_EQ(GevCdf(m, 0.0, m, s), std::exp(-1.0));
  EXPECT_DOUBLE_EQ(GevCdf(m, k, m, s), std::exp(-1.0));
  EXPECT_DOUBLE_EQ(InverseGev(1.0, k, m, s), m + s / k);
  EXPECT_TRUE(NA(InverseGev(1.0, 0.0, m, s)));
  EXPECT_TRUE(NA(InverseGev(1.0, -0.2, m, s)));
  EXPECT_TRUE(NA(InverseGev(0.0, k, m, s)));
  for (double kk : {-0.2, 0.0, 0.4}) {
    EXPECT_NEAR(GevCdf(InverseGev(0.81, kk, m, s), kk, m, s), 0.81, 1e-14) << kk;
    // The density integrates the distribution function: check by a
    // central difference.
    const double x = 1.7, h = 1e-5;
    const double slope = (GevCdf(x + h, kk, m, s) - GevCdf(x - h, kk, m, s)) / (2.0 * h);
    EXPECT_NEAR(std::exp(GevLogDensity(x, kk, m, s)), slope, 1e-9) << kk;
  }
  EXPECT_TRUE(NA(GevLogDensity(m + s / k + 0.1, k, m, s)));
}

namespace {

// R's values for the 3 x 3 case (r_reference.txt).
double RValue(const char* name, double arg = -1.0) {
  for (const auto& c : ReadReferenceTable("r_reference.txt")) {
    if (c.name == name && (arg < 0.0 || (!c.args.empty() && c.args[0] == arg))) return c.value;
  }
  ADD_FAILURE() << name;
  return 0.0;
}

std::vector<double> TestCovariance() { return {2.0, 0.3, 1.5, -0.4, 0.2, 0.9}; }
const double kU[3] = {0.7, -1.2, 0.4};

}  // namespace

TEST(MultivariateDensities, AgainstR) {
  auto S = TestCovariance();
  EXPECT_NEAR(MvNormalLogDensity(S.data(), kU, 3), RValue("MvNormalLogDensity"), 1e-12);
  // S was replaced by its inverse: S S^-1 = I for the original.
  const auto S0 = TestCovariance();
  auto full = [](const std::vector<double>& p, int i, int j) { return i >= j ? p[i * (i + 1) / 2 + j] : p[j * (j + 1) / 2 + i]; };
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double v = 0.0;
      for (int k = 0; k < 3; ++k) v += full(S0, i, k) * full(S, k, j);
      EXPECT_NEAR(v, i == j ? 1.0 : 0.0, 1e-14);
    }
  }
  for (double nu : {4.5, 12.0}) {
    S = TestCovariance();
    EXPECT_NEAR(MvStudentTLogDensity(S.data(), kU, 3, nu), RValue("MvStudentTLogDensity", nu), 1e-12) << nu;
  }
  const std::vector<double> W = {1.1, 0.2, 0.8, 0.1, -0.3, 1.7};
  S = TestCovariance();
  EXPECT_NEAR(MvNormalLogDensityCrossProduct(S.data(), W.data(), 3, 50.0),
              RValue("MvNormalLogDensityCrossProduct"), 1e-10);
  S = TestCovariance();
  EXPECT_NEAR(MvNormalConcentratedLogLik(S.data(), 3, 50.0), RValue("MvNormalConcentratedLogLik"), 1e-10);
}

TEST(MultivariateDensities, ScalarAndSingularCases) {
  double s = 2.0, u = 0.5;
  EXPECT_NEAR(MvNormalLogDensity(&s, &u, 1), std::log(NormalDensity(0.5 / std::sqrt(2.0)) / std::sqrt(2.0)), 1e-14);
  EXPECT_EQ(s, 2.0);  // a scalar S is left alone
  s = -1.0;
  EXPECT_TRUE(NA(MvNormalLogDensity(&s, &u, 1)));
  // GED with shape 1 is the normal.
  s = 2.0;
  EXPECT_NEAR(MvGedLogDensity(&s, &u, 1, 1.0), MvNormalLogDensity(&s, &u, 1), 1e-9);
  auto S = TestCovariance();
  auto S2 = TestCovariance();
  EXPECT_NEAR(MvGedLogDensity(S.data(), kU, 3, 1.0), MvNormalLogDensity(S2.data(), kU, 3), 1e-9);
  // Standardised t approaches the normal for large nu.
  S = TestCovariance();
  S2 = TestCovariance();
  EXPECT_NEAR(MvStudentTLogDensity(S.data(), kU, 3, 1e7), MvNormalLogDensity(S2.data(), kU, 3), 1e-5);

  // Rank 1 of 2 and indefinite: NA everywhere.
  const double u2[2] = {1.0, 2.0};
  for (const std::vector<double>& bad : {std::vector<double>{1.0, 2.0, 4.0}, std::vector<double>{1.0, 3.0, 1.0}}) {
    auto a = bad, b = bad, c = bad, d = bad, e = bad;
    EXPECT_TRUE(NA(MvNormalLogDensity(a.data(), u2, 2)));
    EXPECT_TRUE(NA(MvStudentTLogDensity(b.data(), u2, 2, 5.0)));
    EXPECT_TRUE(NA(MvGedLogDensity(c.data(), u2, 2, 1.5)));
    EXPECT_TRUE(NA(MvNormalLogDensityCrossProduct(d.data(), bad.data(), 2, 10.0)));
    EXPECT_TRUE(NA(MvNormalConcentratedLogLik(e.data(), 2, 10.0)));
  }
}

// Critical values of the stability test (Hansen 1992, Table 1): the
// saddlepoint tail at the 10%, 5% and 1% points.
TEST(FurtherDistributions, NyblomTailAtPublishedCriticalValues) {
  const struct {
    int32_t p;
    double cv10, cv5, cv1;
  } cases[] = {{1, 0.353, 0.470, 0.748}, {2, 0.610, 0.749, 1.07}, {3, 0.846, 1.01, 1.35}};
  for (const auto& c : cases) {
    EXPECT_NEAR(NyblomTailProbability(c.cv10, c.p), 0.10, 0.005) << c.p;
    EXPECT_NEAR(NyblomTailProbability(c.cv5, c.p), 0.05, 0.003) << c.p;
    EXPECT_NEAR(NyblomTailProbability(c.cv1, c.p), 0.01, 0.001) << c.p;
  }
  // At the mean P/6 the formula's limit is used, not 0/0; around it the
  // tail is continuous.
  const double at = NyblomTailProbability(2.0 / 6.0, 2);
  ASSERT_TRUE(IsValidValue(at));
  EXPECT_NEAR(at, NyblomTailProbability(2.0 / 6.0 + 1e-4, 2), 1e-3);
  EXPECT_NEAR(at, NyblomTailProbability(2.0 / 6.0 - 1e-4, 2), 1e-3);
  // A tail probability: decreasing in x, inside [0, 1], on both sides of the
  // mean.
  double last = 1.0;
  for (double x = 0.02; x < 3.0; x += 0.01) {
    const double v = NyblomTailProbability(x, 2);
    ASSERT_TRUE(v <= last && v >= 0.0) << x << " " << v;
    last = v;
  }
  EXPECT_TRUE(NA(NyblomTailProbability(kNA, 1)));
}

// For P = 2 the tail is the series 2 sum (-1)^(k+1) exp(-k^2 pi^2 x / 2) (the
// residues of the Laplace transform w / sinh w): exact, and it keeps its
// relative accuracy far out, where 1 - F had none left.
TEST(FurtherDistributions, NyblomTailAgainstTheSeriesForTwo) {
  for (double x : {0.5, 1.0, 2.5, 5.0, 9.0, 15.0, 30.0, 60.0}) {
    double want = 0.0;
    for (int k = 40; k >= 1; --k) want += (k % 2 == 1 ? 2.0 : -2.0) * std::exp(-k * k * M_PI * M_PI * x / 2);
    EXPECT_NEAR(NyblomTailProbability(x, 2), want, 1e-13 * want) << x;
  }
}

// Many components: a tail probability all the same (the series in parabolic
// cylinder functions broke down there), decreasing in x, about one half at
// the mean.
TEST(FurtherDistributions, NyblomTailForManyComponents) {
  for (int32_t P : {100, 300, 3000}) {
    const double mean = P / 6.0, sd = std::sqrt(P / 45.0);
    const double at_mean = NyblomTailProbability(mean, P);
    EXPECT_GT(at_mean, 0.4) << P;
    EXPECT_LT(at_mean, 0.6) << P;
    double last = 1.0;
    for (double z = -6; z < 60; z += 0.5) {
      const double v = NyblomTailProbability(mean + z * sd, P);
      ASSERT_TRUE(v <= last && v >= 0.0) << P << " " << z << " " << v;
      last = v;
    }
    EXPECT_LT(last, 1e-100) << P;
  }
}

// The multivariate GED density integrates to one and has covariance S, for
// every shape and dimension (checked on a grid in two dimensions).
TEST(MultivariateDensities, GedIsAUnitVarianceDensity) {
  for (double c : {0.6, 1.8}) {
    const double h = 0.05;
    double total = 0.0, second = 0.0, cross = 0.0;
    for (double a = -14.0; a < 14.0; a += h) {
      for (double b = -14.0; b < 14.0; b += h) {
        // S = [[1, 0.5], [0.5, 2]]
        double S[3] = {1.0, 0.5, 2.0};
        const double u[2] = {a, b};
        const double f = std::exp(MvGedLogDensity(S, u, 2, c)) * h * h;
        total += f;
        second += b * b * f;
        cross += a * b * f;
      }
    }
    EXPECT_NEAR(total, 1.0, 1e-4) << c;
    EXPECT_NEAR(second, 2.0, 1e-3) << c;
    EXPECT_NEAR(cross, 0.5, 1e-3) << c;
  }
}

// Every routine answers every argument, however wild, with a number or the
// missing value: nothing throws, nothing comes back as infinity or a stray NaN.
TEST(SpecialAndDistributions, AnyArgumentGivesANumberOrMissing) {
  const std::vector<double> wide = {kNA,    -HUGE_VAL, -1e308, -1e5, -37.5, -1.0, -1e-300, 0.0, 4e-320, 1e-300,
                                    1e-10,  0.5,       1.0,    2.5,  40.0,  1e5,  1e15,    1e300, HUGE_VAL};
  const std::vector<double> few = {kNA, -1.0, 0.0, 1e-300, 0.3, 1.0, 7.5, 1e6, 1e300};
  auto sane = [](double v) { return !std::isinf(v) && (IsValidValue(v) || std::memcmp(&v, &kNA, sizeof v) == 0); };
  int bad = 0;
  auto check = [&](const char* name, double v, std::initializer_list<double> args) {
    if (sane(v) || ++bad > 20) return;
    std::string s;
    for (double a : args) s += std::to_string(a) + " ";
    ADD_FAILURE() << name << "(" << s << ") = " << v;
  };
  for (double x : wide) {
    check("LogGamma", LogGamma(x), {x});
    check("GammaFunction", GammaFunction(x), {x});
    check("FactorialFromGamma", FactorialFromGamma(x), {x});
    check("Digamma", Digamma(x), {x});
    check("Trigamma", Trigamma(x), {x});
    check("NormalCdf", NormalCdf(x), {x});
    check("LogNormalCdf", LogNormalCdf(x), {x});
    check("NormalDensity", NormalDensity(x), {x});
    check("InverseNormalCdf", InverseNormalCdf(x), {x});
    double l = 0, d = 0;
    NormalInverseMills(x, &l, &d);
    check("NormalInverseMills", l, {x});
    check("NormalInverseMills'", d, {x});
    check("LogLogisticCdf", LogLogisticCdf(x), {x});
    for (int32_t n : {-3, 0, 1, 2, 7, 100, 2000}) check("BesselI", BesselI(n, x), {double(n), x});
    for (int32_t n : {-1, 0, 1, 3, 40}) {
      check("NyblomTailProbability", NyblomTailProbability(x, n), {x, double(n)});
      check("PoissonCdf", PoissonCdf(x, n), {x, double(n)});
    }
    for (double y : wide) {
      check("BinomialCoefficient", BinomialCoefficient(x, y), {x, y});
      check("LogBinomialCoefficient", LogBinomialCoefficient(x, y), {x, y});
      check("LogBeta", LogBeta(x, y), {x, y});
      check("IncompleteGammaP", IncompleteGammaP(x, y), {x, y});
      check("IncompleteGammaQ", IncompleteGammaQ(x, y), {x, y});
      check("ChiSquaredSignificance", ChiSquaredSignificance(x, y), {x, y});
      check("ChiSquaredDensity", ChiSquaredDensity(x, y), {x, y});
      check("InverseChiSquared", InverseChiSquared(x, y), {x, y});
      check("TTestSignificance", TTestSignificance(x, y), {x, y});
      check("StudentTDensity", StudentTDensity(x, y), {x, y});
      check("InverseStudentT", InverseStudentT(x, y), {x, y});
      check("InverseTCdf", InverseTCdf(x, y), {x, y});
      check("GedCdf", GedCdf(x, y), {x, y});
      check("InverseGed", InverseGed(x, y), {x, y});
      check("LogisticCdf", LogisticCdf(x, y), {x, y});
    }
  }
  for (double x : few) {
    for (double y : few) {
      for (double z : few) {
        check("IncompleteBeta", IncompleteBeta(x, y, z), {x, y, z});
        check("FTestSignificance", FTestSignificance(x, y, z), {x, y, z});
        check("InverseFTest", InverseFTest(x, y, z), {x, y, z});
        check("NoncentralTCdf", NoncentralTCdf(x, y, z), {x, y, z});
        check("NoncentralTDensity", NoncentralTDensity(x, y, z), {x, y, z});
        check("NegBinomialProbability", NegBinomialProbability(x, y, z), {x, y, z});
        check("NegBinomialLogDensity", NegBinomialLogDensity(x, y, z), {x, y, z});
        check("LogBetaDensity", LogBetaDensity(x, y, z), {x, y, z});
        for (int32_t n : {-1, 0, 1, 5}) {
          check("NoncentralChiSquared", NoncentralChiSquared(x, n, z), {x, double(n), z});
          check("NoncentralChiSquaredDensity", NoncentralChiSquaredDensity(x, n, z), {x, double(n), z});
          check("InverseNoncentralChiSquared", InverseNoncentralChiSquared(x, n, z), {x, double(n), z});
        }
        for (double w : few) {
          check("GpCdf", GpCdf(x, y, z, w), {x, y, z, w});
          check("GpLogDensity", GpLogDensity(x, y, z, w), {x, y, z, w});
          check("InverseGp", InverseGp(x, y, z, w), {x, y, z, w});
          check("GevCdf", GevCdf(x, y, z, w), {x, y, z, w});
          check("GevLogDensity", GevLogDensity(x, y, z, w), {x, y, z, w});
          check("InverseGev", InverseGev(x, y, z, w), {x, y, z, w});
        }
      }
    }
  }
  EXPECT_EQ(bad, 0);
}

// Every inverse over a grid of levels and degrees of freedom: its forward function gives the
// level back to 1e-12. Where the quantile lies beyond the double range (the inverse is missing
// or 0), the forward function at the largest or least double confirms it.
TEST(TestDistributions, InversesGiveTheLevelBack) {
  struct Inverse {
    const char* name;
    double (*inverse)(double p, double df);
    double (*forward)(double x, double df);
    bool upper;  // the level is the upper tail: larger levels give smaller quantiles
    bool symmetric;  // the quantile may be negative
    double max_df = HUGE_VAL;
  };
  const Inverse inverses[] = {
      {"chi-squared", InverseChiSquared, ChiSquaredSignificance, true, false},
      {"F(df, df)", [](double p, double df) { return InverseFTest(p, df, df); },
       [](double x, double df) { return FTestSignificance(x, df, df); }, true, false},
      {"F(df, 7)", [](double p, double df) { return InverseFTest(p, df, 7.0); },
       [](double x, double df) { return FTestSignificance(x, df, 7.0); }, true, false},
      {"F(3, df)", [](double p, double df) { return InverseFTest(p, 3.0, df); },
       [](double x, double df) { return FTestSignificance(x, 3.0, df); }, true, false},
      {"two-tailed t", InverseStudentT, TTestSignificance, true, false},
      {"t", InverseTCdf, [](double x, double df) { return NoncentralTCdf(x, df, 0.0); }, false, true},
      {"noncentral chi-squared(1, df)", [](double p, double nc) { return InverseNoncentralChiSquared(p, 1, nc); },
       [](double x, double nc) { return NoncentralChiSquared(x, 1, nc); }, false, false},
      {"noncentral chi-squared(5, df)", [](double p, double nc) { return InverseNoncentralChiSquared(p, 5, nc); },
       [](double x, double nc) { return NoncentralChiSquared(x, 5, nc); }, false, false},
      // Shapes as far as 1e4 put the quantiles of these levels below the least double.
      {"GED", InverseGed, GedCdf, false, true, 30.0},
  };
  const double levels[] = {1e-300, 1e-12, 0.001, 0.5, 0.999, 1 - 1e-12};
  const double dfs[] = {0.1, 0.5, 1.0, 3.0, 30.0, 1e4};
  for (const Inverse& f : inverses) {
    for (double df : dfs) {
      if (df > f.max_df) continue;
      for (double p : levels) {
        const double x = f.inverse(p, df);
        const std::string where = std::string(f.name) + " df " + std::to_string(df) + " p " + std::to_string(p);
        if (NA(x) || (x == 0.0 && !f.symmetric)) {
          // The quantile lies above the largest double, or below the least one (or -DBL_MAX).
          const bool high = f.symmetric ? p > 0.5 : NA(x);
          const double edge = high ? DBL_MAX : f.symmetric ? -DBL_MAX : std::numeric_limits<double>::denorm_min();
          const double at_edge = f.forward(edge, df);
          const bool beyond = high != f.upper ? at_edge <= p : at_edge >= p;
          EXPECT_TRUE(beyond) << where << ": quantile " << x << ", forward at the edge " << at_edge;
          continue;
        }
        const double back = f.forward(x, df);
        EXPECT_NEAR(back / p, 1.0, 1e-12) << where << ": quantile " << x << " gives " << back;
      }
    }
  }
}
