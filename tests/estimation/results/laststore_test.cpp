/*
 * Exercises the global store of the last regression: what a save copies, when its arrays move, and
 * how the reserved arrays such as %BETA follow it. A results block goes in through
 * SaveLastRegression, or through PublishResultsBlock, whose flags choose the steps to carry out,
 * and comes back through RestoreLastRegression into a separate block. Reserved arrays can point
 * straight into the store's memory, so the order of saving, detaching and publishing matters.
 * Saved copies are references that the store must recognise before it loads them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/workspace/equations.h"
#include "estimation/results/laststore.h"
#include "estimation/results/stdoutput.h"
#include "instructions/environment/environment.h"
#include "instructions/shared/regressors.h"
#include "tests/estimation/estimation_fixture.h"

namespace {

class LastStoreTest : public EstimationTest {
 protected:
  // The minimum capacity is a global setting that one test raises to 50; left in place it would
  // change the capacities seen by later tests.
  void TearDown() override {
    AllocationRegSetting = 0;
    EstimationTest::TearDown();
  }
};

TEST_F(LastStoreTest, ABlockWithoutCoefficientsSavesAndRestores) {
  ResultsBlock empty = Block(0);
  SaveLastRegression(&empty);
  ResultsBlock back;
  RestoreLastRegression(&back);
  EXPECT_EQ(back.kind, 63);
  EXPECT_EQ(back.nreg, 0);
  EXPECT_EQ(back.capacity, 0);
  EXPECT_EQ(PackedSize(back.capacity), 0);
}

TEST_F(LastStoreTest, ArraysGrowButNeverShrinkAndKeepTheMinimumCapacity) {
  // The third argument is the first coefficient and the rest count up from it: ten holds 1 to 10
  // and three holds 100 to 102.
  ResultsBlock ten = Block(10), three = Block(3, 63, 100.0), twelve = Block(12);
  SaveLastRegression(&ten);
  // Keeping the address shows that the smaller save reuses the storage instead of allocating
  // again.
  const double* arrays = LastRegression().coefficients;
  SaveLastRegression(&three);
  EXPECT_EQ(LastRegression().coefficients, arrays);
  EXPECT_EQ(LastRegression().capacity, 10);
  EXPECT_EQ(LastRegression().nreg, 3);
  EXPECT_EQ(LastRegression().coefficients[2], 102.0);
  EXPECT_EQ(LastRegression().coefficients[3], 4.0);  // left from the save of ten
  SaveLastRegression(&twelve);
  EXPECT_EQ(LastRegression().capacity, 12);
  // Thirteen terms outgrow the capacity of 12, and the new capacity is then the setting's 50
  // rather than 13.
  AllocationRegSetting = 50;
  ResultsBlock thirteen = Block(13);
  SaveLastRegression(&thirteen);
  EXPECT_EQ(LastRegression().capacity, 50);
  EXPECT_EQ(LastRegression().coefficients[12], 13.0);
}

// The second block starts at 50, so finding 1.0 in the store proves that the kind changed while
// the coefficients of the full save stayed.
TEST_F(LastStoreTest, AKindOneSaveCopiesNoArrays) {
  ResultsBlock full = Block(3), estimate = Block(3, 1, 50.0);
  SaveLastRegression(&full);
  SaveLastRegression(&estimate);
  EXPECT_EQ(LastRegression().kind, 1);
  EXPECT_EQ(LastRegression().coefficients[0], 1.0);
  EXPECT_STREQ(LastRegression().labels, "B1");
}

TEST_F(LastStoreTest, ASystemsEquationStaysKindOneYetShowsItsOwnFigures) {
  // After a larger regression, the system's last equation of 3 terms: %BETA
  // and %STDERRS are both of it; without a covariance its standard errors are
  // missing, never those of the regression before.
  ResultsBlock earlier = Block(5, 63, 100.0);
  PublishResultsBlock(&earlier, false, kPublishSave | kPublishArrays | kPublishStdErrors);
  for (bool covariance : {true, false}) {
    SCOPED_TRACE(covariance);
    ResultsBlock equation = Block(3, 1, 7.0);
    equation.hasCovariance = covariance ? 1 : 0;
    equation.statisticForm = kFormAsymptotic;
    // kPublishEquation takes the place of kPublishArrays here: the arrays must show this
    // equation's 7, 8, 9 although its kind is 1, which on a plain save copies no arrays.
    PublishResultsBlock(&equation, false, kPublishSave | kPublishStdErrors | kPublishEquation);
    EXPECT_EQ(LastRegression().kind, 1);
    const ArrayDescriptor* beta = Reserved("%BETA");
    ASSERT_EQ(beta->rows, 3);
    EXPECT_EQ(static_cast<const double*>(beta->data)[2], 9.0);
    EXPECT_EQ(Reserved("%BETASYS")->rows, 3);
    const ArrayDescriptor* se = Reserved("%STDERRS");
    ASSERT_EQ(se->rows, 3);
    const double last = static_cast<const double*>(se->data)[2];
    const double stored = LastRegression().standardErrors[2];  // the store holds what %STDERRS shows
    if (covariance) {
      EXPECT_DOUBLE_EQ(last, std::sqrt(3.0));
      EXPECT_EQ(stored, last);
    } else {
      EXPECT_FALSE(IsValidValue(last));
      EXPECT_FALSE(IsValidValue(stored));
    }
  }
}

TEST_F(LastStoreTest, TheStoreKeepsNoViewsAndItsSampleListGivesTheMask) {
  ResultsBlock b = Block(2);
  RangeAllocMask(&b.range);
  b.range.mask[5] = 0;
  b.residuals = AllocEntryValues(1, 20);
  // The mask, the residuals and this local array belong to the caller. A store that kept pointers
  // to them would dangle once the caller's block is gone.
  double weights[3] = {1, 1, 1};
  b.covarianceSettings.weights = weights;
  SaveLastRegression(&b);
  const ResultsBlock& s = LastRegression();
  EXPECT_FALSE(s.range.mask);
  EXPECT_FALSE(s.residuals);
  EXPECT_EQ(s.covarianceSettings.weights, nullptr);
  EXPECT_EQ(s.sampleList, nullptr);
  // Without a sample list the restored range has no mask; with one, it masks.
  ResultsBlock back;
  RestoreLastRegression(&back);
  EXPECT_FALSE(back.range.mask);
  SetLastRegressionSample(&b.range);
  RestoreLastRegression(&back);
  ASSERT_TRUE(back.range.mask);
  // One of the 20 entries is masked out, which leaves 19.
  EXPECT_EQ(RangeCountEntries(&back.range), 19);
  EXPECT_FALSE(RangeUsesEntry(&back.range, 5));
  // A later save keeps the sample list until the publish step replaces it.
  ResultsBlock other = Block(4);
  SaveLastRegression(&other);
  EXPECT_NE(LastRegression().sampleList, nullptr);
}

TEST_F(LastStoreTest, ReservedArraysNeverShowFreedStorage) {
  ResultsBlock two = Block(2);
  PublishResultsBlock(&two, false, kPublishSave | kPublishArrays);
  ArrayDescriptor* beta = Reserved("%BETA");
  // %BETA is an alias of the store's coefficients, not a copy, so whatever moves or frees them
  // must also deal with the descriptor.
  ASSERT_EQ(beta->data, LastRegression().coefficients);
  EXPECT_EQ(beta->rows, 2);
  EXPECT_EQ(Reserved("%XX")->rows, 2);
  // A larger save moves the arrays: the old aliases are detached first.
  ResultsBlock nine = Block(9);
  SaveLastRegression(&nine);
  EXPECT_EQ(beta->data, nullptr);
  // Without kPublishSave this only points the reserved arrays at the nine coefficients already
  // stored.
  PublishResultsBlock(&nine, false, kPublishArrays);
  EXPECT_EQ(beta->rows, 9);
  EXPECT_EQ(static_cast<double*>(beta->data)[8], 9.0);
  ReleaseLastRegressionStore();  // as REL(REG) asks for it
  EXPECT_EQ(LastRegression().kind, 0);
  EXPECT_EQ(Reserved("%BETA")->rows, 0);
  EXPECT_EQ(Reserved("%XX")->rows, 0);
}

// A copy is an array of doubles in which only the first three elements are filled. They are far
// too few to hold a regression, so they identify one that is kept elsewhere, and loading depends
// on that still being there.
TEST_F(LastStoreTest, SavedCopiesComeBackWholeAndMadeUpOnesAreRefused) {
  ResultsBlock first = Block(2);
  RangeAllocMask(&first.range);
  first.range.mask[7] = 0;
  PublishResultsBlock(&first, false, kPublishSave | kPublishSample);
  double saved[kRegSaveLength], again[kRegSaveLength];
  SaveLastRegressionCopy(saved);
  SaveLastRegressionCopy(again);
  // Saving twice with no regression in between gives the same identification.
  EXPECT_EQ(std::vector<double>(saved, saved + 3), std::vector<double>(again, again + 3));
  for (int i = 3; i < kRegSaveLength; ++i) EXPECT_EQ(saved[i], 0.0);

  ResultsBlock second = Block(5, 63, 40.0);
  PublishResultsBlock(&second, false, kPublishSave | kPublishSample);
  SaveLastRegressionCopy(again);
  EXPECT_NE(again[1], saved[1]);
  ASSERT_TRUE(LoadLastRegressionCopy(saved));
  EXPECT_EQ(LastRegression().nreg, 2);
  EXPECT_EQ(LastRegression().coefficients[1], 2.0);
  ASSERT_NE(LastRegression().sampleList, nullptr);
  ResultsBlock back;
  RestoreLastRegression(&back);
  // The sample comes back along with the coefficients: entry 7 is masked again, as in the first
  // regression.
  EXPECT_FALSE(RangeUsesEntry(&back.range, 7));
  EXPECT_EQ(Reserved("%BETA")->rows, 2);

  // Elements 0 to 2 carry the identification and 50 lies in the zero part, so a change of 1 in
  // either region must be refused.
  for (int field : {0, 1, 2, 50}) {
    double wrong[kRegSaveLength];
    std::copy(saved, saved + kRegSaveLength, wrong);
    wrong[field] += 1.0;
    EXPECT_FALSE(LoadLastRegressionCopy(wrong)) << field;
  }
  // The interpreter reset forgets the copies.
  ForgetLastRegression();
  // The same array loaded successfully above; it is refused now because the regression it refers
  // to has been forgotten.
  EXPECT_FALSE(LoadLastRegressionCopy(saved));
}

TEST_F(LastStoreTest, IndexTermsAreCopiedInAndOut) {
  SeriesRecord* x = MakeSeries("X", 1, {1, 2, 3});
  EquationRecord* eq = EquationCreateTemp();
  const EquationTerm terms[2] = {{ConstantSeries(), 0}, {x, 2}};
  const double coefficients[2] = {0.5, -0.25};
  EquationSetTerms(eq, 2, terms, coefficients);
  ResultsBlock b = Block(1, 7);
  SaveLastRegression(&b);
  SaveLastRegressionIndex(eq);
  ResultsBlock back;
  RestoreLastRegression(&back);
  ASSERT_EQ(back.indexTermCount, 2);
  // The restored block has its own array of terms, so a later save into the store cannot change
  // it.
  EXPECT_NE(back.indexTerms, LastRegression().indexTerms);
  // A term is given with a series record but is stored with the series number.
  EXPECT_EQ(back.indexTerms[1].series, SeriesGetNumber(x));
  EXPECT_EQ(back.indexTerms[1].lag, 2);
  EXPECT_EQ(back.indexCoefficients[1], -0.25);
}

TEST_F(LastStoreTest, TheInstructionsReadTheStoreThroughTheirView) {
  // An empty store reads as kind 0, which lets a reader tell that there is no regression yet.
  EXPECT_EQ(ReadLastRegression().kind, 0);
  ResultsBlock b = Block(3);
  b.range.first = 4;
  b.range.last = 17;
  // Must come before the save, because the view below reads the standard errors and t statistics
  // from the store.
  ComputeStandardErrors(&b);
  SaveLastRegression(&b);
  const LastRegressionView view = ReadLastRegression();
  EXPECT_EQ(view.kind, 63);
  EXPECT_EQ(view.count, 3);
  EXPECT_EQ(view.first, 4);
  EXPECT_EQ(view.last, 17);
  // Labels lie end to end in slots of fixed size, so the third one starts two slots in.
  EXPECT_STREQ(view.labels + 2 * kRegressorLabelSize, "B3");
  EXPECT_DOUBLE_EQ(view.standardErrors[2], std::sqrt(3.0));
  EXPECT_DOUBLE_EQ(view.tStatistics[2], 3.0 / std::sqrt(3.0));
}

}  // namespace
