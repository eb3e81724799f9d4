// GARCH's refusals, run as programs.
#include <gtest/gtest.h>

#include <string>

#include "core/base/errors.h"
#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "tests/program_fixture.h"

namespace {

class GarchRunTest : public ProgramRunTest {
 protected:
  GarchRunTest() : ProgramRunTest("garch") {}
  // The output of text run over two series of 40 entries.
  std::string Output(const std::string& text, int* status) {
    return ProgramRunTest::Run("ENV NOECHO\nALLOCATE 40\nSET Y = SIN(T*T)\nSET Z = COS(T*T)\n" + text, status);
  }
  int32_t Error(const std::string& text) {
    SetLastErrorNumber(0);
    int status = -1;
    Output(text, &status);
    return status == 0 ? 0 : LastErrorNumber();
  }
};

TEST_F(GarchRunTest, RefusalsBeforeAnythingRuns) {
  const struct {
    const char* program;
    int32_t error;
  } cases[] = {
      {"GARCH 1 40\n", 403},
      {"DECLARE SYMMETRIC HI(3,3)\nCOMPUTE HI = %IDENTITY(3)\nGARCH(HES=HI) 1 40 Y\n", 605},
      {"DECLARE SYMMETRIC PR(2,2)\nGARCH(PRE=PR,MET=EVA) 1 40 Y\n", 605},
      // The recursions need every entry of the range.
      {"SET Y 7 7 = %NA\nGARCH 1 40 Y\n", 1449},
      {"SMPL(SERIES=T<>9)\nGARCH 1 40 Y\n", 1449},
      {"GARCH(MV=ADC) 1 40 Y Z\n", 1442},
      {"GARCH(EXP) 1 40 Y Z\n", 1443},
      {"GARCH(MET=EVA) 1 40 Y\n", 0},
      // Mean regressors need to know their series.
      {"GARCH(REG,MET=EVA) 1 40 Y Z\n# CONSTANT\n", 1441},
      {"EQUATION E Y\n# CONSTANT\nGARCH(EQU=E,MET=EVA) 1 40 Y Z\n", 1447},
      {"EQUATION E Y\n# CONSTANT\nGARCH(EQU=E,REG,MET=EVA)\n# CONSTANT\n", 1448},
      {"EQUATION E Y\n# CONSTANT\nFRML F Z = 1.0\nGROUP M E F\nGARCH(MOD=M,MET=EVA)\n", 1444},
      {"EQUATION E Y\n# CONSTANT\nEQUATION F Z\n# CONSTANT Y{1}\nGROUP M E F\nGARCH(MOD=M,MET=EVA)\n", 0},
      // A moving-average term is a lagged residual; the variance cannot
      // explain itself.
      {"GARCH(REG,MET=EVA) 1 40 Y\n# CONSTANT %MVGAVGE\n", 1445},
      {"GARCH(XRE,MET=EVA) 1 40 Y\n# %GARCHV{1}\n", 1445},
      {"GARCH(REG,XRE,MET=EVA) 1 40 Y\n# CONSTANT %MVGAVGE{2} %GARCHV\n# Z\n", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Error(c.program), c.error) << c.program;
}

// A gap inside the range is named by its first entry, as GARCH's own
// requirement (a missing value, a SMPL, a missing lag of a regressor).
TEST_F(GarchRunTest, AGapNamesItsEntry) {
  const struct {
    const char* program;
    const char* entry;
  } cases[] = {
      {"SET Y 7 8 = %NA\nGARCH 1 40 Y\n", "7"},
      {"SMPL(SERIES=T<>9)\nGARCH 1 40 Y\n", "9"},
      {"SET Z 20 20 = %NA\nGARCH(REG) 1 40 Y\n# CONSTANT Z{2}\n", "22"},
  };
  for (const auto& c : cases) {
    int status = -1;
    const std::string out = Output(c.program, &status);
    EXPECT_NE(out.find(std::string("## GARCH needs consecutive entries: the range has a gap at entry ") + c.entry + "\n"),
              std::string::npos)
        << c.program << out;
  }
}

// Models the analytic forms do not cover run on numerical derivatives with a
// warning; the covered ones say nothing.
TEST_F(GarchRunTest, AnalyticDerivativesWarnWhereTheyDoNotApply) {
  const struct {
    const char* program;
    bool warns;
  } cases[] = {
      {"GARCH(ANA,NOPRINT) 1 40 Y\n", false},
      {"GARCH(ANA,NOPRINT,MV=BEKK) 1 40 Y Z\n", false},
      {"GARCH(ANA,NOPRINT,ASY) 1 40 Y\n", true},
      {"GARCH(ANA,NOPRINT,DIST=T) 1 40 Y\n", true},
      {"GARCH(ANA,NOPRINT,MV=DCC) 1 40 Y Z\n", true},
      {"GARCH(ANA,NOPRINT,REG) 1 40 Y\n# CONSTANT\n", true},
  };
  for (const auto& c : cases) {
    int status = -1;
    const std::string out = Output(c.program, &status);
    EXPECT_EQ(out.find("## Analytic derivatives") != std::string::npos, c.warns) << c.program << out;
  }
}

// A MODEL's equations get their coefficients and their own series' residuals.
TEST_F(GarchRunTest, ModelEquationsGetTheirEstimatesAndResiduals) {
  int status = -1;
  Output(
      "EQUATION E Y\n# CONSTANT\nEQUATION F Z\n# CONSTANT Y{1}\nGROUP M E F\n"
      "GARCH(MOD=M,MV=DIAGONAL,NOPRINT,RVECTORS=RV)\nCOMPUTE B = %BETA\n",
      &status);
  ASSERT_EQ(status, 0);
  auto* e = Variable<EquationRecord>("E");
  auto* f = Variable<EquationRecord>("F");
  const auto* b = Variable<ArrayDescriptor>("B");
  ASSERT_TRUE(e != nullptr && f != nullptr && b != nullptr);
  int32_t rows = 0, columns = 0;
  const auto* beta = static_cast<const double*>(ArrayGetData(b, &rows, &columns));
  EXPECT_EQ(EquationCoefficients(e)[0], beta[0]);
  EXPECT_EQ(EquationCoefficients(f)[0], beta[1]);
  EXPECT_EQ(EquationCoefficients(f)[1], beta[2]);
  // The range starts at 2 for Y{1}; each residual is its own series'.
  EntryRange range;
  ASSERT_TRUE(EquationGetResidualRange(f, &range));
  EXPECT_EQ(range.first, 2);
  const double y1 = SeriesValueAt(Variable<SeriesRecord>("Y"), 1);
  const double z2 = SeriesValueAt(Variable<SeriesRecord>("Z"), 2), y2 = SeriesValueAt(Variable<SeriesRecord>("Y"), 2);
  EXPECT_NEAR(SeriesValueAt(&f->residuals, 2), z2 - beta[1] - beta[2] * y1, 1e-14);
  EXPECT_NEAR(SeriesValueAt(&e->residuals, 2), y2 - beta[0], 1e-14);
}

}  // namespace
