/*
 * Runs short programs through the interpreter and checks how they end: the run status, the last
 * error number and the printed text. Each case's program is appended to the shared preamble, so
 * the twelve entries of X and Y, the parameters and the formula F exist before the instruction
 * under test runs. Both tests also check after each run that the global PanelLagCheck is back at
 * 0, since a leftover value would carry into the next program.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/base/errors.h"
#include "core/workspace/arrays.h"
#include "core/workspace/series.h"
#include "tests/program_fixture.h"

namespace {

class NllsRunTest : public ProgramRunTest {
 protected:
  NllsRunTest() : ProgramRunTest("nlls") {}
  // The status of the run, and the last error in *error.
  int Status(const std::string& text, int32_t* error = nullptr) {
    // The error number outlives a run, so it is cleared first; otherwise a case that raises
    // nothing could match the number of the case before.
    SetLastErrorNumber(0);
    // Neither test expects -1, so a run that never sets its status fails the comparison.
    int status = -1;
    last_output_ = ProgramRunTest::Run("ENV NOECHO\n" + text, &status);
    if (error != nullptr) *error = LastErrorNumber();
    return status;
  }
  std::string last_output_;
};

// Twelve entries of y = 2 (1 - exp(-0.3 x)) + noise and a one-parameter
// set of each kind the cases need.
const char* const kData =
    "ALLOCATE 12\nSET X = T\nSET Y = 2*(1-EXP(-0.3*X))+0.01*SIN(T*T)\n"
    "NONLIN B1 B2\nFRML F Y = B1*(1-EXP(-B2*X))\nCOMPUTE B1 = 1.0, B2 = 0.1\n";

// Each program must end with status 1 and exactly the listed number. In the LQPROG rows the
// vectors are measured against the 1 x 2 matrix: three costs do not fit its two columns, and two
// bounds do not fit its one row.
TEST_F(NllsRunTest, ErrorsOfTheInstruction) {
  struct Case {
    const char* name;
    const char* program;
    int32_t error;
  } cases[] = {
      {"no formula", "NLLS Y\n", 210},
      {"instruments without a list", "NLLS(FRM=F,INS) Y\n", 1408},
      {"rejected at the start values", "NLLS(FRM=F,REJ=1) Y\n", 510},
      {"a formula missing everywhere", "FRML FN Y = B1*%NA\nNLLS(FRM=FN) Y\n", 510},
      {"ZUM of the wrong size", "INSTRUMENTS CONSTANT X\nNLLS(FRM=F,INS,ZUM=||0.0,0.0,0.0||) Y\n", 605},
      {"ITERATE of an undefined equation", "DECLARE EQUATION EU\nITERATE EU\n", 803},
      {"ITERATE with missing MA coefficients", "EQUATION(REG) EM Y 0 1\n# X\nITERATE EM\n", 804},
      {"LQPROG without A or Q", "LQPROG XS ||1.0||\n", 210},
      {"LQPROG with Q of another order",
       "DECLARE SYMMETRIC Q(3,3)\nCOMPUTE Q = %IDENTITY(3)\nLQPROG XS ||1.0,1.0|| ||1.0,1.0|| ||1.0|| Q\n", 603},
      {"LQPROG with c of the wrong size", "LQPROG XS ||1.0,1.0,1.0|| ||1.0,1.0|| ||1.0||\n", 605},
      {"LQPROG with b of the wrong size", "LQPROG XS ||1.0,1.0|| ||1.0,1.0|| ||1.0,2.0||\n", 605},
      {"LQPROG with EQU beyond the rows", "LQPROG(EQU=2) XS ||1.0,1.0|| ||1.0,1.0|| ||1.0||\n", 1501},
      {"LQPROG with a negative inequality bound", "LQPROG XS ||1.0,1.0|| ||1.0,1.0|| ||-1.0||\n", 1606},
  };
  for (const Case& k : cases) {
    int32_t error = 0;
    EXPECT_EQ(Status(std::string(kData) + k.program, &error), 1) << k.name << "\n" << last_output_;
    EXPECT_EQ(error, k.error) << k.name << "\n" << last_output_;
    // An error on the way out turns the panel lag check back.
    EXPECT_EQ(PanelLagCheck, 0) << k.name;
  }
}

// Zero iterations and an empty constraint matrix are legal and end with status 0. Only the data
// near 1E308 must fail, because squaring such residuals overflows a double.
TEST_F(NllsRunTest, HostileInputsEndCleanly) {
  struct Case {
    const char* name;
    const char* program;
    int status;
  } cases[] = {
      // No NaN may be published: the start values fail, with an error.
      {"data near the largest double", "SET Y = 1.0E308\nNLLS(FRM=F,NOPRINT) Y\n", 1},
      {"no iterations", "NLLS(FRM=F,ITE=0,NOPRINT) Y\nDISPLAY %CONVERGED %ITERS\n", 0},
      {"ITERATE with no iterations",
       "EQUATION(REG,COE=||0.0,0.0,0.0||) EM Y 0 1\n# X\nITERATE(ITE=0,NOPRINT) EM\n", 0},
      {"an empty A", "DECLARE RECTANGULAR A0(0,0)\nLQPROG(A=A0,Q=%IDENTITY(2),C=||1.0,-1.0||) XS\n", 0},
      {"LQPROG with no iterations", "LQPROG(ITE=0,NOPRINT) XS ||-1.0,-2.0|| ||1.0,1.0|| ||4.0||\n", 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(Status(std::string(kData) + k.program), k.status) << k.name << "\n" << last_output_;
    // The search is case sensitive, so both spellings are looked for.
    EXPECT_EQ(last_output_.find("NaN"), std::string::npos) << k.name;
    EXPECT_EQ(last_output_.find("nan"), std::string::npos) << k.name;
    EXPECT_EQ(PanelLagCheck, 0) << k.name;
  }
}

}  // namespace
