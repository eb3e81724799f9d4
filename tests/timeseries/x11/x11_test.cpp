// X11's kernels: the trading-day regression against R's lm, the holiday
// variable against the calendar rules, the weight tables against the closed
// form Henderson curve, and the extreme-value weights' limits.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/base/mem.h"
#include "core/calendar/calendar.h"
#include "numerics/timeseries/lagfilter.h"
#include "timeseries/x11/x11.h"

namespace {

X11State Monthly(int32_t year, int32_t count, bool multiplicative = true) {
  X11State s;
  s.multiplicative = multiplicative;
  s.periods = 12;
  s.startYear = year;
  s.startPeriod = 1;
  s.first = 1;
  s.last = count;
  return s;
}

// Trading-day factors of the daily weights 1.2 1.1 1 1 1.1 0.9 0.7 (Monday
// first) times a small smooth disturbance; make_x11_reference.R fits
// lm(y ~ X - 1) to the same X and y.
TEST(X11TradingDay, RegressionMatchesLinearModel) {
  X11State s = Monthly(1990, 144);
  s.tdSigma = 10;
  const double w[7] = {1.2, 1.1, 1, 1, 1.1, 0.9, 0.7};
  std::vector<double> factors(144), irregular(144);
  X11TradingDayFactors(s, w, factors.data(), 144);
  for (int32_t t = 1; t <= 144; ++t) irregular[size_t(t - 1)] = factors[size_t(t - 1)] * (1 + 0.004 * std::sin(2.1 * t));
  const X11TdRegression r = X11TradingDayRegression(&s, irregular.data(), 1);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.n, 144);
  const double b[7] = {0.201442097148, 0.096012024763, 0.013476914551, -0.019512958826,
                       0.114322891889, -0.106763618995, -0.298977350530};
  const double inverse[7] = {0.0545874145335, 0.0520860981758, 0.0528483147712, 0.0528636801555,
                             0.0528060408273, 0.0515553417523, 0.0536086543423};
  for (int32_t d = 0; d < 7; ++d) {
    EXPECT_NEAR(r.coefficient[d], b[d], 1e-9) << d;
    EXPECT_NEAR(r.inverseDiagonal[d], inverse[d], 1e-9) << d;
    EXPECT_NEAR(s.dayWeight[d], 1 + b[d], 1e-9) << d;
  }
  EXPECT_NEAR(r.regression, 5.01468305347, 1e-9);
  EXPECT_NEAR(r.residual, 1.05651566486, 1e-9);
  EXPECT_NEAR(r.f, 109.168007694, 1e-7);
  EXPECT_TRUE(r.significant);
}

TEST(X11TradingDay, FebruaryFactorsIgnoreTheWeights) {
  const double w[7] = {3, 0.5, 1, 2, 1, 0.25, 0.1};
  for (int32_t year : {1900, 1990, 2100}) {  // none of them a leap year
    X11State s = Monthly(year, 2);
    double f[2];
    X11TradingDayFactors(s, w, f, 2);
    EXPECT_DOUBLE_EQ(f[1], 28 / 28.25) << year;
    EXPECT_EQ(X11MonthType(s, 1), 14) << year;
  }
  X11State leap = Monthly(2000, 2);
  EXPECT_EQ(X11MonthType(leap, 1), 15 + DayOfWeek(2000, 2, 1) - 1);
  // January 1990 began on a Monday: a 31-day month of type 7.
  EXPECT_EQ(X11MonthType(Monthly(1990, 1), 0), 7);
}

// The short rule's Easter: days from 22 March.
int32_t EasterByTheShortRule(int32_t y) {
  int32_t pfm = ((204 - 11 * (y % 19)) % 30) + 21;
  if (pfm > 48) pfm -= 1;
  return pfm - ((y + y / 4 + pfm + 1) % 7) - 15;
}

TEST(X11Holidays, VariableFollowsTheCalendar) {
  // January 1800 onward: 600 years of months.
  const X11State s = Monthly(1800, 12 * 600);
  for (int32_t year = 1800; year < 2400; ++year) {
    const int32_t jan = (year - 1800) * 12;
    const double easter = X11HolidayVariable(s, jan + 2);
    EXPECT_EQ(easter, X11HolidayVariable(s, jan + 3));
    EXPECT_EQ(easter, EasterOffset(year));
    if (year >= 1901 && year <= 2099) {
      EXPECT_EQ(easter, EasterByTheShortRule(year)) << year;
    }
    const double labor = X11HolidayVariable(s, jan + 7);
    EXPECT_EQ(DayOfWeek(year, 9, int32_t(labor)), 1) << year;
    EXPECT_GE(labor, 1);
    EXPECT_LE(labor, 7);
    const double thanks = X11HolidayVariable(s, jan + 10);
    EXPECT_EQ(DayOfWeek(year, 11, int32_t(thanks) + 21), 4) << year;
    EXPECT_EQ(X11HolidayVariable(s, jan + 11), thanks);
    EXPECT_EQ(X11HolidayVariable(s, jan + 5), 0);
    // The 28-year cycle holds inside 1901-2099.
    if (year >= 1901 && year + 28 <= 2099) {
      EXPECT_EQ(labor, X11HolidayVariable(s, jan + 12 * 28 + 7)) << year;
      EXPECT_EQ(thanks, X11HolidayVariable(s, jan + 12 * 28 + 10)) << year;
    }
  }
  EXPECT_EQ(X11HolidayVariable(s, (2000 - 1800) * 12 + 2), 32);  // 23 April 2000
  EXPECT_EQ(X11HolidayVariable(s, 18 * 12 + 3), 0);              // 22 March 1818
}

class X11Tables : public ::testing::Test {
 protected:
  void SetUp() override { MemInitialize(32768); }
  void TearDown() override { MemTerminate(); }
};

TEST_F(X11Tables, HendersonRowsSumToOneAndCentresMatchTheClosedForm) {
  for (int32_t terms : {5, 9, 13, 23}) {
    const X11FilterTable t = X11HendersonTable(terms);
    ASSERT_EQ(t.width, terms);
    for (int32_t r = 0; r <= t.endRows; ++r) {
      double sum = 0;
      for (int32_t j = 0; j < t.width; ++j) sum += t.rows[r * t.width + j];
      EXPECT_NEAR(sum, 1.0, 0.004) << terms << " row " << r;
    }
    if (terms == 23) continue;  // its listed centre row is kept as published
    const LagFilter h = HendersonFilter(terms);
    const double* centre = t.rows + t.endRows * t.width;
    for (int32_t j = 0; j < terms; ++j) EXPECT_NEAR(centre[j], h.weights[j], 0.0015) << terms << " " << j;
  }
}

TEST_F(X11Tables, FilterEndsMirrorAndALineSurvivesTheCentre) {
  // A line through the 5-term Henderson curve (rows normalised) stays a line
  // in the middle; the end rows act on the reversed series at the far end.
  const X11FilterTable t = X11HendersonTable(5);
  std::vector<double> v(12), out(12);
  for (int32_t i = 0; i < 12; ++i) v[size_t(i)] = 3 + 0.5 * i;
  X11ApplyFilter(t, v.data(), 12, out.data(), true);
  for (int32_t i = 2; i < 10; ++i) EXPECT_NEAR(out[size_t(i)], v[size_t(i)], 1e-12) << i;
  std::vector<double> reversed(v.rbegin(), v.rend()), back(12);
  X11ApplyFilter(t, reversed.data(), 12, back.data(), true);
  EXPECT_NEAR(out[0], back[11], 1e-12);
  EXPECT_NEAR(out[11], back[0], 1e-12);
}

TEST(X11Weights, LimitsGiveGradedOrZeroOneWeights) {
  X11State s = Monthly(1990, 72, false);
  std::vector<double> x(72), w(72);
  for (int32_t i = 0; i < 72; ++i) x[size_t(i)] = (i % 2 ? 1 : -1) * (1 + 0.01 * (i % 7));
  x[30] = 2.0;  // about 1.9 sigma
  x[40] = 20.0;
  X11ExtremeWeights(s, x.data(), 0, 71, w.data());
  EXPECT_EQ(w[40], 0.0);
  EXPECT_GT(w[30], 0.0);
  EXPECT_LT(w[30], 1.0);
  EXPECT_EQ(w[0], 1.0);
  s.highSigma = 1.5;  // upper at the lower limit: in or out only
  X11ExtremeWeights(s, x.data(), 0, 71, w.data());
  for (double v : w) EXPECT_TRUE(v == 0.0 || v == 1.0);
  EXPECT_EQ(w[40], 0.0);
  s.graduate = false;
  X11ExtremeWeights(s, x.data(), 0, 71, w.data());
  for (double v : w) EXPECT_EQ(v, 1.0);
}

}  // namespace

namespace {

TEST_F(X11Tables, IrregularToTrendRatioPicksTheHendersonLength) {
  X11State s = Monthly(1990, 96, false);
  std::vector<double> smooth(96), noisy(96), trend(96);
  for (int32_t i = 0; i < 96; ++i) {
    smooth[size_t(i)] = 100 + 0.5 * i + 0.001 * std::sin(1.3 * i);
    noisy[size_t(i)] = 100 + 0.01 * i + 5 * std::sin(2.9 * i);
  }
  EXPECT_EQ(X11HendersonTrend(s, smooth.data(), trend.data(), 0, 95, true), 9);
  EXPECT_EQ(X11HendersonTrend(s, noisy.data(), trend.data(), 0, 95, false), 13);
  EXPECT_EQ(X11HendersonTrend(s, noisy.data(), trend.data(), 0, 95, true), 23);
  // The chosen curve keeps a line, ends included, to the tables' rounding.
  X11HendersonTrend(s, smooth.data(), trend.data(), 0, 95, true);
  for (int32_t i = 0; i < 96; ++i) EXPECT_NEAR(trend[size_t(i)], smooth[size_t(i)], 0.2) << i;
}

TEST(X11Seasonal, TwoYearsGiveTheMeanAndFactorsAreCentred) {
  // 36 months: over [6, 29] every month has two years, so each gets the mean
  // of its two SI values, and the centred factors average to zero.
  X11State s = Monthly(1990, 36, false);
  std::vector<double> si(36, 0.0), out(36, 0.0);
  for (int32_t i = 6; i <= 29; ++i) si[size_t(i)] = (i % 12) + (i < 18 ? 0.5 : -0.5);
  X11SeasonalFactors(s, si.data(), out.data(), 6, 29, 1);
  for (int32_t i = 6; i + 12 <= 29; ++i) EXPECT_DOUBLE_EQ(out[size_t(i)], out[size_t(i + 12)]) << i;
  double sum = 0;
  for (int32_t i = 6; i < 18; ++i) sum += out[size_t(i)];
  EXPECT_NEAR(sum, 0.0, 1e-12);
  EXPECT_NEAR(out[7] - out[6], 1.0, 1e-12);
}

}  // namespace
