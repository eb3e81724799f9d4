/*
 * Runs the regression report printers on small result blocks and compares the captured text with
 * exact lines, column positions and separators. Several printers also set reserved variables such
 * as %RSS or %CONVERGED, so the tests read those back after the call. A CapturedOutput has to
 * exist before the printer runs, and a new one is made for each text to be compared. The matrix
 * tests also change the shared OutputColumns and put it back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/program/envopts.h"
#include "core/base/missing.h"
#include "estimation/results/stdoutput.h"
#include "numerics/optim/optim.h"
#include "tests/estimation/estimation_fixture.h"

namespace {

using StdOutputTest = EstimationTest;

// The search resumes one character after each match, so overlapping matches count: four newlines
// in a row contain "\n\n\n" twice.
int CountOf(const std::string& text, const std::string& piece) {
  int n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// Only text ended by a newline becomes a line; a remainder after the last newline is dropped.
// Empty lines are kept, so the indices used by the tests count them too.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

TEST_F(StdOutputTest, WideMatricesPrintInBlocksOfColumnsThatFitTheWidth) {
  // The page width is shared by the whole process, so it is saved here and restored once the text
  // is captured; otherwise later tests would print at this test's width.
  const int32_t saved = OutputColumns;
  OutputColumns = 80;
  ResultsBlock b = Block(40);
  CapturedOutput out;
  PrintSymmetricMatrix(b.labels, b.covariance, 40, nullptr, true);
  const std::string text = out.Text();
  OutputColumns = saved;
  // Labels of at most 3 characters: w = 4, (80 - 4) / 15 = 5 columns a block.
  EXPECT_EQ(CountOf(text, "\n\n\n"), 8);
  const std::vector<std::string> lines = Lines(text);
  EXPECT_EQ(lines[0], "           B1             B2             B3             B4             B5");
  EXPECT_EQ(lines[1].substr(0, 4), "B1  ");
  // Row 2, column 1 is the covariance 0; above the diagonal correlations.
  EXPECT_EQ(lines[2], "B2   0.00000000000  2.00000000000   0.0000000000   0.0000000000   0.0000000000");
}

TEST_F(StdOutputTest, TenCharacterLabelsLeaveFourColumnsAndLongLabelsTakeTwoHeaderLines) {
  const int32_t saved = OutputColumns;
  OutputColumns = 80;
  ResultsBlock b = Block(6);
  // These labels have 10 characters, so the label column takes 11 and 69 characters remain. At 15
  // a column that is 4 full columns, which leaves 2 of the 6 for a second block.
  for (int32_t i = 0; i < 6; ++i) std::snprintf(BlockLabel(&b, i), kRegressorLabelSize, "REGRESSOR%d", i);
  CapturedOutput out;
  PrintSymmetricMatrix(b.labels, b.covariance, 6, nullptr, false);
  EXPECT_EQ(CountOf(Lines(out.Text())[0], "REGRESSOR"), 4);  // (80 - 11) / 15
  // A label longer than 14 characters: even columns on one line, odd ones below.
  std::snprintf(BlockLabel(&b, 0), kRegressorLabelSize, "A_VERY_LONG_NAME{12}");
  CapturedOutput two;
  PrintSymmetricMatrix(b.labels, b.covariance, 2, nullptr, false);
  const std::vector<std::string> lines = Lines(two.Text());
  OutputColumns = saved;
  // The long label has 20 characters and ends at position 39. The second heading goes on the next
  // line and ends at position 48, so the two cannot run into each other.
  EXPECT_EQ(lines[0], std::string(19, ' ') + "A_VERY_LONG_NAME{12}");
  EXPECT_EQ(lines[1], std::string(38, ' ') + "REGRESSOR1");
  EXPECT_EQ(lines[2].substr(0, 22), "A_VERY_LONG_NAME{12} 1");
}

TEST_F(StdOutputTest, CoefficientTables) {
  ResultsBlock b = Block(3);
  b.ndf = 10;
  // A standard error negligible against its coefficient prints as zeros.
  b.coefficients[2] = 1.0e15;
  CoefficientTableRequest r;
  FillCoefficientTableRequest(&b, &r);
  {
    CapturedOutput out;
    PrintCoefficientTable(r);
    const std::vector<std::string> lines = Lines(out.Text());
    EXPECT_EQ(lines[2], std::string(79, '*'));
    EXPECT_EQ(lines[5].substr(0, 4), "3.  ");
    EXPECT_NE(lines[5].find("0.00000  0.00000000"), std::string::npos) << lines[5];
    // Printing also stores the standard errors in regressorRow. The negligible one is stored as
    // exactly 0, not just shown that way, while the second is the square root of its variance, 2.
    EXPECT_EQ(b.regressorRow[2], 0.0);
    EXPECT_DOUBLE_EQ(b.regressorRow[1], std::sqrt(2.0));
  }
  // Selected rows with the last set apart, without statistics.
  const int32_t order[2] = {2, 0};
  // The list holds positions from 0, but rows are numbered from 1: position 2 prints as "3." and
  // position 0 as "1.". Rows follow the order of the list, and the one trailing row comes after a
  // line of stars.
  r.indexList = order;
  r.count = 2;
  r.trailingRows = 1;
  r.withStatistics = 0;
  {
    CapturedOutput out;
    PrintCoefficientTable(r);
    const std::vector<std::string> lines = Lines(out.Text());
    EXPECT_EQ(lines[1], "   Variable                     Coeff");
    EXPECT_EQ(lines[3].substr(0, 6), "3.  B3");
    EXPECT_EQ(lines[4], std::string(41, '*'));
    EXPECT_EQ(lines[5].substr(0, 6), "1.  B1");
  }
  // With no rows the message replaces the whole table, headings included, even though trailingRows
  // is still 1.
  r.count = 0;
  CapturedOutput none;
  PrintCoefficientTable(r);
  EXPECT_EQ(none.Text(), "\n NO ESTIMATED COEFFICIENTS\n\n");
}

TEST_F(StdOutputTest, WithoutOutputNothingPrintsButEveryVariableIsSet) {
  ResultsBlock b = Block(2);
  b.dependent = MakeSeries("Y", 1, {1});
  b.hasFitStatistics = 1;
  b.logLikelihood = MissingValue;
  b.varianceConcentrated = 1;
  b.range.first = 1;
  b.range.last = 6;
  RangeAllocMask(&b.range);
  // Entry 4 is masked out, and its 99s in both vectors would distort every statistic below if it
  // were read. Five valid entries remain, and two regressors leave 3 degrees of freedom.
  b.range.mask[4] = 0;
  EntryValues u = AllocEntryValues(1, 6), y = AllocEntryValues(1, 6);
  const double us[6] = {0.5, -0.5, 1.0, 99.0, -1.0, 0.0}, ys[6] = {1, 2, 4, 99, 3, 5};
  for (int32_t t = 1; t <= 6; ++t) u[t] = us[t - 1], y[t] = ys[t - 1];
  CapturedOutput out;
  PrintMethodHeader(&b, false, "Linear Regression", "Least Squares");
  PrintRegressionStatistics(&b, u, y, 0x15F);
  PublishResultsBlock(&b, true, 0x6F);
  EXPECT_EQ(out.Text(), "");
  EXPECT_EQ(ReservedInteger("%NOBS"), 5);
  EXPECT_EQ(ReservedInteger("%NMISS"), 1);
  EXPECT_EQ(ReservedInteger("%NDF"), 3);
  EXPECT_DOUBLE_EQ(ReservedReal("%RSS"), 2.5);
  EXPECT_DOUBLE_EQ(ReservedReal("%MEAN"), 3.0);
  // The squared deviations of y from its mean 3 add up to 10, so the result is 1 - 2.5 / 10.
  EXPECT_DOUBLE_EQ(ReservedReal("%RSQUARED"), 0.75);
  // Squared differences of the valid residuals over their sum of squares.
  EXPECT_DOUBLE_EQ(ReservedReal("%DURBIN"), (1.0 + 2.25 + 4.0 + 1.0) / 2.5);
  // The likelihood was set to missing above, so this value is computed from the residuals: the
  // variance is 2.5 / 5 = 0.5, and the factor 2.5 is half of the 5 observations.
  EXPECT_DOUBLE_EQ(ReservedReal("%LOGL"), -(std::log(0.5) + 1 + std::log(2 * M_PI)) * 2.5);
  EXPECT_EQ(Reserved("%STDERRS")->rows, 2);
}

TEST_F(StdOutputTest, TheRobustLineNamesTheWindow) {
  struct Case {
    uint8_t window;
    int32_t lags;
    uint8_t fit;
    const char* line;
  };
  // The cases fix which setting wins. Panel gives the clustered line even with 4 lags, White
  // changes from Eicker-White to a HAC line once lags are set, and window 0 with lags reads as
  // Flat. Without fit statistics the general misspecification line appears.
  const Case cases[] = {
      {kWindowCluster, 0, 1, "With Clustered Standard Error Calculations\n"},
      {kWindowPanel, 4, 1, "With Clustered Standard Error Calculations\n"},
      {kWindowDm1, 0, 1, "With DM(1) Standard Error Calculations\n"},
      {kWindowDm2, 0, 1, "With DM(2) Standard Error Calculations\n"},
      {kWindowWhite, 0, 1, "With Heteroscedasticity-Consistent (Eicker-White) Standard Errors\n"},
      {0, 0, 0, "With Heteroscedasticity/Misspecification Adjusted Standard Errors\n"},
      {kWindowQuadSpectral, 19, 1, "With Quadratic Spectral Standard Errors, Bandwidth    2.500\n"},
      {0, 4, 1, "HAC Standard Errors with Flat Window and 4 Lags\n"},
      {kWindowFlat, 4, 1, "HAC Standard Errors with Flat Window and 4 Lags\n"},
      {kWindowWhite, 2, 1, "HAC Standard Errors with White Window and 2 Lags\n"},
      {kWindowBartlett, 3, 1, "HAC Standard Errors with Newey-West/Bartlett Window and 3 Lags\n"},
      {kWindowUserWeights, 1, 1, "HAC Standard Errors with User Input Window and 1 Lags\n"},
  };
  for (const Case& c : cases) {
    ResultsBlock b;
    b.covarianceSettings.window = c.window;
    b.covarianceSettings.lags = c.lags;
    // Set for every case, but it shows only in the quadratic spectral line, which prints the
    // bandwidth instead of the 19 lags.
    b.covarianceSettings.width = 2.5;
    b.hasFitStatistics = c.fit;
    CapturedOutput out;
    PrintCovarianceKind(&b);
    EXPECT_EQ(out.Text(), c.line);
  }
}

TEST_F(StdOutputTest, ConvergenceLines) {
  NonlinOptContext c;
  NonlinOptInit(&c, 1, false);
  ResultsBlock b;
  c.iterations = 7;
  c.criterion = 0.000002;
  c.status = kOptConverged;
  {
    CapturedOutput out;
    PrintConvergenceStatus(&b, &c);
    EXPECT_EQ(out.Text(), "Convergence in     7 Iterations. Final criterion was 2.0E-06 <= 1.0E-05\n");
  }
  {
    // A criterion far below a fixed-point figure's last digit still shows.
    c.criterion = 1.23e-9;
    c.settings.convergence = 1e-8;
    CapturedOutput out;
    PrintConvergenceStatus(&b, &c);
    EXPECT_EQ(out.Text(), "Convergence in     7 Iterations. Final criterion was 1.2E-09 <= 1.0E-08\n");
    // Put back because the stalled case below expects 2.0E-06 as its last criterion.
    c.criterion = 0.000002;
  }
  c.status = kOptStalled;
  c.line.best_step = 0.0;
  CapturedOutput out;
  PrintConvergenceStatus(&b, &c);
  const std::string text = out.Text();
  // The first 61 characters cover both opening lines and the start of the third, which proves that
  // the stall message follows directly.
  EXPECT_EQ(text.substr(0, 61), "NO CONVERGENCE IN 7 ITERATIONS\nLAST CRITERION WAS 2.0E-06\nSUB");
  EXPECT_NE(text.find("SUBITERATIONS LIMIT EXCEEDED. ESTIMATION POSSIBLY HAS STALLED"), std::string::npos);
  SetConvergenceVariables(&c, nullptr, 0);
  EXPECT_EQ(ReservedInteger("%ITERS"), 7);
  EXPECT_EQ(ReservedInteger("%CONVERGED"), 0);
}

TEST_F(StdOutputTest, LogDeterminantAndSystemLikelihood) {
  double sigma[3] = {4.0, 1.0, 2.0};  // det 7
  // Sigma is a packed symmetric 2 x 2 matrix with diagonal 4 and 2 and off-diagonal 1, so the
  // determinant is 4 * 2 - 1 = 7.
  EXPECT_DOUBLE_EQ(SetSigmaAndLogDet(sigma, 2), std::log(7.0));
  // The constant is half of log(2 pi), taken once for each of the 2 x 10 = 20 residuals.
  EXPECT_DOUBLE_EQ(SystemGaussianLogL(std::log(7.0), 2, 10), -20 * 0.9189385332046728 - 5 * (2 + std::log(7.0)));
  double singular[3] = {1.0, 1.0, 1.0};
  // The determinant is 1 - 1 = 0, which has no logarithm. %LOGDET becomes missing as well, so the
  // value from the first matrix does not linger.
  EXPECT_TRUE(IsMissing(SetSigmaAndLogDet(singular, 2)));
  EXPECT_TRUE(IsMissing(ReservedReal("%LOGDET")));
}

TEST_F(StdOutputTest, HausmanTestNeedsDegrees) {
  ResultsBlock b;
  {
    CapturedOutput out;
    PrintHausmanTest(&b, 3.0, 0);
    EXPECT_EQ(out.Text(), "");
  }
  CapturedOutput out;
  // 3.84 is close to the 5% point of chi-squared with one degree of freedom, hence a level just
  // above 0.05.
  PrintHausmanTest(&b, 3.84, 1);
  EXPECT_EQ(out.Text(), "Hausman Test(1)                     3.840000\nSignificance Level                0.05004352\n");
  EXPECT_EQ(ReservedInteger("%NDFTEST"), 1);
}

}  // namespace
