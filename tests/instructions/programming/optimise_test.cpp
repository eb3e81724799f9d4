/*
 * Runs short programs through the interpreter and checks what they leave behind: optimizer trace
 * text, parameter set entries, a model record, the shared optimizer settings and the active card
 * list. The tests pass program text to the fixture's Run, then read workspace variables by name or
 * search the returned output. Searches that draw random numbers are seeded before the run, and the
 * settings test puts the shared settings back at its end.
 */
#include "instructions/programming/optimise.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/lang/evaluator.h"
#include "core/lang/models.h"
#include "core/lang/parmsets.h"
#include "core/program/lagcards.h"
#include "core/workspace/symbols.h"
#include "numerics/optim/optim.h"
#include "numerics/random/random.h"
#include "tests/core/workspace_fixture.h"
#include "tests/program_fixture.h"

namespace {

// Programs run without echo; each must end with status 0.
class OptimiseTest : public ProgramRunTest {
 protected:
  OptimiseTest() : ProgramRunTest("optimise") {}
  // Hides the two-argument Run of the base class. The status starts at -1, so a run that stores
  // none fails the check as well; the check does not throw, so the output still reaches the
  // caller.
  std::string Run(const std::string& text) {
    int status = -1;
    std::string out = ProgramRunTest::Run("ENV NOECHO\n" + text, &status);
    EXPECT_EQ(status, 0);
    return out;
  }
};

// Returns the first capture group of each match, in text order, so back() is the last one printed.
// A pattern without a group would give empty strings.
std::vector<std::string> Matches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> out;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1].str());
  return out;
}

TEST_F(OptimiseTest, PreliminaryGeneticGenerationsThenBfgsFromTheirBest) {
  SeedRandomGenerator(1);
  const std::string out =
      Run("NONLIN X Y\nCOMPUTE X = 0.0, Y = 0.0\n"
          "FIND(PIT=5,PME=GEN,MET=BFG,TRA) MIN (X-3)^2+(Y+1)^2\nEND\n");
  const size_t first_bfgs = out.find("Non-Linear Optimization, Iteration 1.");
  ASSERT_NE(first_bfgs, std::string::npos) << out;
  // Splitting at the first BFGS iteration keeps the two passes apart, so their function values can
  // be searched separately.
  const std::string genetic = out.substr(0, first_bfgs);
  const std::vector<std::string> generations = Matches(genetic, R"(Genetic Optimization, Generation (\d+)\.)");
  ASSERT_FALSE(generations.empty()) << out;
  EXPECT_EQ(generations.back(), "5");
  EXPECT_EQ(out.find("Genetic Optimization", first_bfgs), std::string::npos);
  // BFGS starts where the genetic pass ended.
  const std::vector<std::string> best = Matches(genetic, R"(New Function = (\S+))");
  const std::vector<std::string> start = Matches(out.substr(first_bfgs), R"(Old Function = (\S+))");
  ASSERT_FALSE(best.empty());
  ASSERT_FALSE(start.empty());
  // This compares printed text, not numbers, so both passes must also write the value in the same
  // format.
  EXPECT_EQ(best.back(), start.front());
  EXPECT_NE(out.find("Estimation by BFGS"), std::string::npos);
  EXPECT_NE(out.find("Convergence in"), std::string::npos);
}

TEST_F(OptimiseTest, GeneticSearchFindsTheMinimumWhateverTheSeed) {
  for (int32_t seed = 1; seed <= 20; ++seed) {
    SeedRandomGenerator(seed);
    const std::string out =
        Run("NONLIN X Y\nCOMPUTE X = 0.0, Y = 0.0\nFIND(MET=GEN,ITE=300,NOPRINT) MIN (X-3)^2+(Y+1)^2\nEND\n"
            "DISPLAY ##.#### X Y %CONVERGED\n");
    // The minimum lies at X=3, Y=-1, and the closing 1 is %CONVERGED. Only the tail of the output
    // is compared; the size check before it keeps the unsigned subtraction from wrapping.
    const std::string expected = " 3.0000 -1.0000       1\n";
    ASSERT_GE(out.size(), expected.size());
    EXPECT_EQ(out.substr(out.size() - expected.size()), expected) << "seed " << seed;
  }
}

TEST_F(OptimiseTest, NonlinEntriesByForm) {
  Run("NONLIN(PARMSET=Q) X X>=0 C=X*2 Y Y<=1\nDECLARE VECTOR V(2)\nNONLIN(PARMSET=Q,ADD) V V==0\n");
  auto* q = Variable<Parmset>("Q");
  ASSERT_NE(q, nullptr);
  // The first NONLIN gives five entries, and ADD appends V and V==0 instead of replacing them.
  ASSERT_EQ(ParmsetEntryCount(q), 7);
  const int32_t kinds[] = {kParmFree,     kParmGreaterEqual, kParmComputed,  kParmFree,
                           kParmLessEqual, kParmFree,        kParmArrayEqual};
  const char* names[] = {"X", "X>=0", "C=X*2", "Y", "Y<=1", "V", "V==0"};
  for (int32_t i = 0; i < 7; ++i) {
    EXPECT_EQ(ParmsetEntryAt(q, i)->kind, kinds[i]) << i;
    EXPECT_STREQ(ParmsetEntryAt(q, i)->name, names[i]);
  }
  // The constraint's code yields left - right.
  *Variable<double>("X") = 5.0;
  *Variable<double>("Y") = 3.0;
  // With X=5, X>=0 yields 5-0=5; with Y=3, Y<=1 yields 3-1=2. Both results come through the same
  // cell, so the first is read before the second expression runs.
  RunExpression(ParmsetEntryCode(q, 1));
  EXPECT_EQ(EvalResultCell()->d, 5.0);
  RunExpression(ParmsetEntryCode(q, 4));
  EXPECT_EQ(EvalResultCell()->d, 2.0);
  ParmsetExpansion e;
  // X and Y count one each and V(2) counts two; the constraints and the computed C add none.
  EXPECT_EQ(CountParmsetParameters(q, &e), 4);
  EXPECT_EQ(e.m, 4);
}

TEST_F(OptimiseTest, GroupBuildsAModelOfItsPairs) {
  Run("ALLOCATE 5\nSET GDP = T\nLINREG(NOPRINT,DEFINE=E) GDP\n# CONSTANT GDP{1}\nFRML FA = GDP*2\n"
      "DECLARE SYMMETRIC CV(2,2)\nGROUP(CV=CV) M E>>EHAT FA E\n");
  auto* m = Variable<ModelRecord>("M");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->count, 3);
  // E is the equation defined by LINREG and has formula 0, while FA comes from FRML and has 1.
  // Only a pair written with >> names a series, hence the null for FA.
  EXPECT_EQ(m->entries[0].formula, 0);
  EXPECT_EQ(m->entries[0].series, Variable<SeriesRecord>("EHAT"));
  EXPECT_EQ(m->entries[1].formula, 1);
  EXPECT_EQ(m->entries[1].series, nullptr);
  EXPECT_EQ(m->entries[2].formula, 0);
  EXPECT_NE(m->covariance, nullptr);
}

TEST_F(OptimiseTest, NlparChangesWhatItIsGiven) {
  // The settings outlive a single program, so they are copied here and restored last. The checks
  // below are all EXPECTs, so a failed one does not skip the restore.
  const NonlinOptSettings saved = GlobalNonlinOptSettings();
  GlobalNonlinOptSettings() = NonlinOptSettings{};
  Run("NLPAR(CRITERION=VALUE,MUTATE=BEST,EXACTLINE,POPULATION=3,JIGGLE=5,ALPHA=0.01)\nNLPAR\n");
  NonlinOptSettings& s = GlobalNonlinOptSettings();
  EXPECT_EQ(s.value_criterion, 1);
  EXPECT_EQ(s.genetic_rule, kGeneticBestBase);
  EXPECT_EQ(s.exact_line, 1);
  EXPECT_EQ(s.population_multiplier, 3);
  EXPECT_EQ(s.jiggle, 5);
  EXPECT_EQ(s.alpha, 0.01);
  // Neither NLPAR named these two, so they still hold their defaults; the second, without options,
  // changed nothing.
  EXPECT_EQ(s.convergence, 0.00001);
  EXPECT_EQ(s.subiteration_limit, 30);
  Run("NLPAR(CRITERION=COEFFS,NOEXACTLINE,CVCRIT=1E-7,DELTA=0.2,CROSS=0.4,SCALE=0.6,SUBITERATIONS=12,MARQUARDT)\n");
  EXPECT_EQ(s.value_criterion, 0);
  EXPECT_EQ(s.exact_line, 0);
  EXPECT_EQ(s.convergence, 1e-7);
  EXPECT_EQ(s.delta, 0.2);
  EXPECT_EQ(s.crossover, 0.4);
  EXPECT_EQ(s.genetic_scale, 0.6);
  EXPECT_EQ(s.subiteration_limit, 12);
  EXPECT_EQ(s.marquardt, 1);
  // MUTATE is absent from the last NLPAR, so the rule set by the first one stays.
  EXPECT_EQ(s.genetic_rule, kGeneticBestBase);
  GlobalNonlinOptSettings() = saved;
}

TEST_F(OptimiseTest, ListCardsSetTheIndexOrFail) {
  Run("LIST J = 2 5 TO 7\n");
  auto* j = Variable<int32_t>("J");
  ASSERT_NE(j, nullptr);
  ASSERT_TRUE(CardListActive());
  // 5 TO 7 expands to three cards, which with the 2 makes four, numbered from 0.
  ASSERT_EQ(CardListCount(), 4);
  const int32_t expected[] = {2, 5, 6, 7};
  for (int32_t k = 0; k < 4; ++k) {
    SelectListCard(k);
    EXPECT_EQ(*j, expected[k]);
  }
  // Index 4 is one past the last card and raises 707. Once the list is inactive, even index 0
  // fails, with 706.
  EXPECT_EQ(ErrorCode([] { SelectListCard(4); }), 707);
  DeactivateCardList();
  EXPECT_EQ(ErrorCode([] { SelectListCard(0); }), 706);
}

}  // namespace
