/*
 * Checks how regression results are adjusted and stored around the estimation itself. A results
 * block built by the fixture is altered or read by the routine under test, then compared with
 * values worked out by hand. Series encodings and the current instrument list are held outside the
 * block, so the tests that set them also clear them before they end.
 */
#include <gtest/gtest.h>

#include <string>

#include "estimation/linear/support.h"
#include "instructions/equations/instruments.h"
#include "instructions/shared/regressors.h"
#include "tests/estimation/estimation_fixture.h"

namespace {

using SupportTest = EstimationTest;

TEST_F(SupportTest, EncodedRegressorsUnravelIntoTheirTerms) {
  SeriesRecord* x = MakeSeries("X", 1, {1, 2, 3});
  SeriesRecord* w = MakeSeries("W", 1, {1, 2, 3});
  SeriesRecord* z = MakeSeries("Z", 1, {1, 2, 3});
  SeriesRecord* r = MakeSeries("R", 1, {1, 2, 3});
  const int32_t nx = SeriesGetNumber(x), nw = SeriesGetNumber(w), nz = SeriesGetNumber(z);
  // Z stands for 2 X + 3 W{1}; the regressors are Constant, Z{1}, X{1} and a trailing R.
  const SeriesLagPair terms[2] = {{nx, 0}, {nw, 1}};
  const double weights[2] = {2.0, 3.0};
  // The encoding is tied to the number of Z, so a regressor on Z at any lag is to be expanded; it
  // stays in force until the encodings are cleared.
  SetSeriesEncoding(nz, terms, weights, 2);
  ResultsBlock b = Block(4);
  b.regressors[0] = {0, 0};
  b.regressors[1] = {nz, 1};
  b.regressors[2] = {nx, 1};
  b.regressors[3] = {SeriesGetNumber(r), 0};
  // b = (10, 20, 30, 40); V diagonal (1, 2, 3, 4) plus a covariance of Z{1} and X{1}.
  for (int32_t i = 0; i < 4; ++i) b.coefficients[i] = 10.0 * (i + 1);
  b.covariance[PackedIndex(2, 1)] = 0.5;
  UnravelEncodedRegressors(&b, 1);
  // Lags add up: Z{1} becomes X{1} and W{2}. X{1} merges with the regressor already there, so one
  // regressor goes and one comes, and the count stays 4.
  ASSERT_EQ(b.nreg, 4);
  const SeriesLagPair want[4] = {{0, 0}, {nx, 1}, {nw, 2}, {SeriesGetNumber(r), 0}};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(b.regressors[i].series, want[i].series) << i;
    EXPECT_EQ(b.regressors[i].lag, want[i].lag) << i;
  }
  // X{1} is shared: 2 x 20 + 30; W{2} carries 3 x 20; the trailing R stays last.
  EXPECT_DOUBLE_EQ(b.coefficients[1], 70.0);
  EXPECT_DOUBLE_EQ(b.coefficients[2], 60.0);
  EXPECT_DOUBLE_EQ(b.coefficients[3], 40.0);
  // Var(2 bz + bx) = 4 x 2 + 3 + 2 x 2 x 0.5; Cov(2 bz + bx, 3 bz) = 3 (2 x 2 + 0.5).
  EXPECT_DOUBLE_EQ(b.covariance[PackedIndex(1, 1)], 13.0);
  EXPECT_DOUBLE_EQ(b.covariance[PackedIndex(2, 1)], 13.5);
  // W{2} has the coefficient 3 bz, so its variance is 9 x 2.
  EXPECT_DOUBLE_EQ(b.covariance[PackedIndex(2, 2)], 18.0);
  EXPECT_DOUBLE_EQ(b.covariance[PackedIndex(3, 3)], 4.0);
  // Without an encoded regressor nothing changes.
  ResultsBlock plain = Block(2);
  double* before = plain.coefficients;
  UnravelEncodedRegressors(&plain, 0);
  // The same pointer, not just equal values, shows that the coefficient array was not replaced.
  EXPECT_EQ(plain.coefficients, before);
  ClearSeriesEncodings();
}

TEST_F(SupportTest, ResidualSeriesAreStoredAndUnnamedOnesNamed) {
  ResultsBlock b = Block(1);
  b.dependent = MakeSeries("GDP", 1, {1, 2, 3});
  b.range.first = 2;
  b.range.last = 3;
  EntryValues u = AllocEntryValues(2, 3);
  u[2] = 0.25;
  u[3] = -0.25;
  EnsureSeriesCount(SeriesCount() + 1);
  // Series numbers start at 0, so the series just added has the number count - 1.
  SeriesRecord* unnamed = SeriesByNumber(SeriesCount() - 1);
  SeriesRecord* named = MakeSeries("MINE", 1, {5, 5, 5, 5});
  StoreResidualSeries(&b, unnamed, u, &b.range);
  // An unnamed target takes its name from the dependent variable, here GDP.
  EXPECT_STREQ(SeriesGetName(unnamed), "R_GDP");
  EXPECT_EQ(SeriesValueAt(unnamed, 3), -0.25);
  EXPECT_EQ(SeriesValueAt(ResidsSeries(), 2), 0.25);
  StoreResidualSeries(&b, named, u, &b.range);
  EXPECT_STREQ(SeriesGetName(named), "MINE");
  EXPECT_TRUE(IsMissing(SeriesValueAt(named, 4)));  // cleared before the residuals go in
  // With no dependent variable to build a name from, a fixed one is used.
  b.dependent = nullptr;
  EnsureSeriesCount(SeriesCount() + 1);
  SeriesRecord* other = SeriesByNumber(SeriesCount() - 1);
  StoreResidualSeries(&b, other, u, &b.range);
  EXPECT_STREQ(SeriesGetName(other), "Residuals");
}

TEST_F(SupportTest, LinearlyDependentInstrumentsWarnWithTheirPivot) {
  SeriesRecord* z = MakeSeries("Z", 1, {1, 2, 3, 5, 8});
  SeriesRecord* z2 = MakeSeries("Z2", 1, {2, 4, 6, 10, 16});
  const SeriesLagPair list[3] = {{0, 0}, {SeriesGetNumber(z), 0}, {SeriesGetNumber(z2), 0}};
  SetCurrentInstruments(list, 3);
  RegressionWork work;
  // A count of 4 exceeds the three instruments in the list and is refused; 2 is accepted.
  EXPECT_EQ(ErrorCode([&] { InitInstrumentCrossProducts(&work, 4, true); }), 1409);
  InitInstrumentCrossProducts(&work, 2, true);
  EntryRange range = Range(1, 5);
  range.defaultsPending = false;
  SinkCapture messages;
  // Z2 is twice Z at every entry, so two of the three instruments are independent. The pivot in
  // the message counts from 1, which makes Z2 number 3.
  EXPECT_EQ(SetInstrumentWeightMatrix(&work, nullptr, &range), 2);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0], "The instruments are linearly dependent (pivot 3)");
  SetCurrentInstruments(nullptr, 0);
}

}  // namespace
