#include <gtest/gtest.h>

#include <string>

#include "estimation/tests/cdf.h"
#include "tests/estimation/estimation_fixture.h"

namespace {

using WaldOutputTest = EstimationTest;

// The last regression: small-sample form, 20 degrees of freedom. Levels from
// R 4.2.2: 1-pf(4,1,20), 1-pf(2,2,20), 1-pchisq(4,2), 1-pchisq(4,1).
void StoreRegression(double seesq, uint8_t form = kFormSmallSample) {
  ResultsBlock b;
  b.nreg = 0;
  AllocateResultsArrays(&b, 0);
  b.kind = 63;
  b.statisticForm = form;
  b.seesq = seesq;
  b.ndf = 20;
  SaveLastRegression(&b);
}

std::string Printed(const WaldTestResult& test, std::vector<std::string>* messages = nullptr) {
  SinkCapture capture;
  CapturedOutput out;
  PrintTestStatistics(test);
  if (messages != nullptr) *messages = capture.messages();
  return out.Text();
}

TEST_F(WaldOutputTest, FormsOfTheTest) {
  StoreRegression(2.0);
  WaldTestResult one;
  one.statistic = 8.0;  // F = 8 / (1 x 2) = 4
  one.sign = -1;
  one.restrictions = one.rank = 1;
  EXPECT_EQ(Printed(one), "t(20)=  -2.000000 or F(1,20)=   4.000000 with Significance Level 0.05926554\n\n");
  EXPECT_DOUBLE_EQ(ReservedReal("%CDSTAT"), 4.0);
  WaldTestResult two = one;
  two.restrictions = two.rank = 2;
  two.title = "Joint test";
  EXPECT_EQ(Printed(two), "\nJoint test\nF(2,20)=      2.00000 with Significance Level 0.16150558\n\n");
  // The asymptotic form, by FORM=CHI or SCALE off, still scales Q by seesq:
  // the stored covariance is unscaled.
  two.form = 2;
  two.title = nullptr;
  EXPECT_EQ(Printed(two), "Chi-Squared(2)=      4.000000 or F(2,*)=      2.00000 with Significance Level 0.13533528\n\n");
  EXPECT_DOUBLE_EQ(ReservedReal("%CDSTAT"), 4.0);
  one.scale = false;
  EXPECT_EQ(Printed(one), "Chi-Squared(1)=      4.000000 with Significance Level 0.04550026\n\n");
  EXPECT_EQ(ReservedInteger("%NDFTEST"), 1);
}

TEST_F(WaldOutputTest, RankWarningsAndAZeroVariance) {
  StoreRegression(2.0);
  WaldTestResult t;
  t.statistic = 8.0;
  t.restrictions = 3;
  t.rank = 2;
  std::vector<std::string> messages;
  Printed(t, &messages);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "The restrictions have rank 2, not 3");
  EXPECT_EQ(ReservedInteger("%NDFTEST"), 2);
  // Rank 0: the title and the warning only.
  t.rank = 0;
  t.title = "Nothing to test";
  EXPECT_EQ(Printed(t, &messages), "\nNothing to test\n");
  EXPECT_EQ(messages.size(), 1u);
  StoreRegression(0.0);
  t.rank = t.restrictions;
  t.title = nullptr;
  EXPECT_EQ(Printed(t, &messages), "");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "The variance is zero: no statistic can be computed");
}

// A covariance stored in the asymptotic form is used as it stands: FORM=F
// divides Q by the rank alone, and a zero seesq does not matter.
TEST_F(WaldOutputTest, AsymptoticCovarianceIsNotScaled) {
  StoreRegression(0.0, kFormAsymptotic);
  WaldTestResult t;
  t.statistic = 8.0;
  t.restrictions = t.rank = 2;
  t.form = 1;
  EXPECT_EQ(Printed(t), "F(2,20)=      4.00000 with Significance Level 0.03457161\n\n");
  t.form = 0;
  EXPECT_EQ(Printed(t), "Chi-Squared(2)=      8.000000 or F(2,*)=      4.00000 with Significance Level 0.01831564\n\n");
}

}  // namespace
