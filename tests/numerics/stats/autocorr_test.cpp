// Autocorrelations, Burg's method, cross correlations and the Ljung-Box
// statistic. R's values for a longer series are checked by the program
// golden correlate_reference (make_correlation_reference.R).
#include "numerics/stats/autocorr.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "tests/numerics/regression_fixture.h"

namespace {

class AutocorrTest : public TempLevelTest {};

TEST_F(AutocorrTest, MissingEntriesCountAsZeroButNotInTheDivisor) {
  Vec x{1, 3, MissingValue, 2, 5};
  EntryRange range = Range(1, 5);
  // Mean 2.75 over the four valid values; deviations -1.75, .25, 0, -.75, 2.25.
  const double ss = 1.75 * 1.75 + 0.25 * 0.25 + 0.75 * 0.75 + 2.25 * 2.25;
  Vec acf(3), cov(3);
  int32_t n = 0;
  ASSERT_EQ(ComputeAutocorrelations(View(x), &range, 2, true, acf.data(), nullptr, nullptr, false, &n), 1);
  EXPECT_EQ(n, 4);
  EXPECT_DOUBLE_EQ(acf[0], 1.0);
  EXPECT_NEAR(acf[1], (-1.75 * 0.25 - 0.75 * 2.25) / ss, 1e-15);
  EXPECT_NEAR(acf[2], (-1.75 * 0 + 0.25 * -0.75 + 0 * 2.25) / ss, 1e-15);
  // Autocovariances: lag 0 is c0 = ss / count.
  ASSERT_EQ(ComputeAutocorrelations(View(x), &range, 2, true, cov.data(), nullptr, nullptr, true, &n), 1);
  EXPECT_NEAR(cov[0], ss / 4, 1e-15);
  EXPECT_NEAR(cov[1], acf[1] * ss / 4, 1e-15);
  // The mask drops an entry like a missing value.
  Vec y{1, 3, 99, 2, 5};
  uint8_t keep[5] = {1, 1, 0, 1, 1};
  range.mask = EntryMask{keep, 1, 5};
  Vec masked(3);
  ComputeAutocorrelations(View(y), &range, 2, true, masked.data(), nullptr, nullptr, false, &n);
  EXPECT_EQ(n, 4);
  EXPECT_NEAR(masked[1], acf[1], 1e-15);
}

TEST_F(AutocorrTest, ConstantOrEmptySeriesHasNoCorrelations) {
  Vec x{4, 4, 4, 4};
  Vec none{MissingValue, MissingValue};
  EntryRange range = Range(1, 4);
  Vec acf(3, 9.0), pacf(3, 9.0);
  int32_t n = -1;
  EXPECT_EQ(ComputeAutocorrelations(View(x), &range, 2, true, acf.data(), pacf.data(), nullptr, false, &n), 0);
  EXPECT_EQ(acf, (Vec{1, 0, 0}));
  EXPECT_EQ(pacf, (Vec{1, 0, 0}));
  EntryRange two = Range(1, 2);
  EXPECT_EQ(ComputeAutocorrelations(View(none), &two, 1, true, acf.data(), nullptr, nullptr, false, &n), 0);
  EXPECT_EQ(n, 0);
  // Burg warns (1407) and gives no correlations either, also for a variance
  // that vanishes against the squared mean.
  const MessageSink old = SetMessageSink([](const char*) {});
  SetLastErrorNumber(0);
  EXPECT_EQ(BurgAutocorrelations(View(x), &range, 2, true, acf.data(), pacf.data(), nullptr, false, &n), 0);
  EXPECT_EQ(LastErrorNumber(), 1407);
  EXPECT_EQ(acf, (Vec{1, 0, 0}));
  Vec nearly{1e8, 1e8 + 1e-7, 1e8, 1e8 + 1e-7};
  SetLastErrorNumber(0);
  EXPECT_EQ(BurgAutocorrelations(View(nearly), &range, 2, true, acf.data(), nullptr, nullptr, false, &n), 0);
  EXPECT_EQ(LastErrorNumber(), 1407);
  SetMessageSink(old);
  EXPECT_TRUE(BurgVarianceUnusable(0.0, MissingValue));
  EXPECT_FALSE(BurgVarianceUnusable(10.0, 1e-9));
}

TEST_F(AutocorrTest, PartialAndInverseOfAnAutoregressionOfOrderOne) {
  // acf phi^k: the partial autocorrelations cut off after lag 1; the inverse
  // autocorrelation of an AR(1) fit is -phi / (1 + phi^2) at lag 1.
  const double phi = 0.6;
  Vec acf{1, phi, phi * phi, phi * phi * phi, std::pow(phi, 4)};
  Vec pacf(5);
  PartialAutocorrelations(acf.data(), 4, pacf.data());
  EXPECT_DOUBLE_EQ(pacf[0], 1.0);
  EXPECT_NEAR(pacf[1], phi, 1e-15);
  for (int k = 2; k <= 4; ++k) EXPECT_NEAR(pacf[k], 0.0, 1e-14) << k;
  Vec iacf(2);
  InverseAutocorrelations(acf.data(), 1, iacf.data(), false, 2.0);
  EXPECT_DOUBLE_EQ(iacf[0], 1.0);
  EXPECT_NEAR(iacf[1], -phi / (1 + phi * phi), 1e-15);
  // As covariances: the inverse process's variance is 1 / (c0 (1 - phi^2)).
  InverseAutocorrelations(acf.data(), 1, iacf.data(), true, 2.0);
  EXPECT_NEAR(iacf[0], (1 + phi * phi) / (2.0 * (1 - phi * phi)), 1e-14);
}

TEST_F(AutocorrTest, BurgCovarianceFlagScalesByTheVariance) {
  Vec x{1, 4, 2, 8, 5, 7, 3, 6, 9, 2};
  EntryRange range = Range(1, 10);
  Vec r(4), c(4);
  int32_t n = 0;
  ASSERT_EQ(BurgAutocorrelations(View(x), &range, 3, true, r.data(), nullptr, nullptr, false, &n), 1);
  ASSERT_EQ(BurgAutocorrelations(View(x), &range, 3, true, c.data(), nullptr, nullptr, true, &n), 1);
  const double variance = r[0];  // without the flag lag 0 holds the variance
  EXPECT_NEAR(variance, 6.81, 1e-13);  // mean 4.7, second central moment 68.1 / 10
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(c[k], r[k] * variance, 1e-14) << k;
  EXPECT_NEAR(c[0], variance, 1e-14);
}

TEST_F(AutocorrTest, LjungBoxStatisticAndItsLevel) {
  const double r[] = {0.5, 0.2};
  double signif = 0;
  const double q = LjungBoxQ(r, 1, 2, 10, 0, &signif);
  EXPECT_NEAR(q, 10.0 * 12.0 * (0.25 / 9 + 0.04 / 8), 1e-13);
  EXPECT_NEAR(signif, std::exp(-q / 2), 1e-12 * signif);  // chi-squared on 2 degrees of freedom
  EXPECT_EQ(LjungBoxQ(r, 1, 2, 10, 2, &signif), q);
  EXPECT_EQ(signif, 0.0);  // nothing left after the fitted parameters
  EXPECT_FALSE(IsValidValue(LjungBoxQ(r, 1, 2, 2, 0, &signif)));
  EXPECT_FALSE(IsValidValue(signif));
  // Negative lags count by their size.
  const double both[] = {0.2, 1.0, 0.2};
  EXPECT_NEAR(LjungBoxQ(both, -1, 1, 10, 0, &signif), 120.0 * (0.04 / 9 + 1.0 / 10 + 0.04 / 9), 1e-13);
}

TEST_F(AutocorrTest, BartlettErrors) {
  const double acf[] = {1, 0.5, 0.2, 0.1};
  double se[4];
  BartlettStandardErrors(acf, 3, 25, se);
  EXPECT_EQ(se[0], 0.0);
  EXPECT_NEAR(se[1], 0.2, 1e-15);
  EXPECT_NEAR(se[2], std::sqrt(1.5 / 25), 1e-15);
  EXPECT_NEAR(se[3], std::sqrt(1.58 / 25), 1e-15);
}

TEST_F(AutocorrTest, CrossCorrelationsOfASeriesWithItself) {
  Vec x{1, 4, 2, 8, 5, 7, 3, 6};
  EntryRange range = Range(1, 8);
  Vec acf(4), cc(7);
  int32_t n = 0, pairs = 0;
  ComputeAutocorrelations(View(x), &range, 3, true, acf.data(), nullptr, nullptr, false, &n);
  ASSERT_EQ(CrossCorrelations(View(x), View(x), &range, -3, 3, true, false, cc.data(), &pairs), 1);
  EXPECT_EQ(pairs, 8);
  for (int k = 0; k <= 3; ++k) {
    EXPECT_NEAR(cc[3 + k], acf[k], 1e-15) << k;
    EXPECT_NEAR(cc[3 - k], acf[k], 1e-15) << k;
  }
  // Covariances divide by the range length.
  Vec cov(1);
  CrossCorrelations(View(x), View(x), &range, 0, 0, true, true, cov.data(), &pairs);
  double ss = 0;
  for (double v : x) ss += (v - 4.5) * (v - 4.5);
  EXPECT_NEAR(cov[0], ss / 8, 1e-14);
  // A missing value is 0 in the products and is not a pair; a constant has
  // no correlation scale; a series without values no means.
  Vec y{2, 1, MissingValue, 3, 5, 4, 6, 7};
  CrossCorrelations(View(x), View(y), &range, 0, 0, true, false, cov.data(), &pairs);
  EXPECT_EQ(pairs, 7);
  Vec flat(8, 3.0), none(8, MissingValue);
  EXPECT_EQ(CrossCorrelations(View(x), View(flat), &range, 0, 0, true, false, cov.data(), &pairs), -1);
  EXPECT_EQ(CrossCorrelations(View(x), View(none), &range, 0, 0, true, false, cov.data(), &pairs), 0);
}

}  // namespace
