// DLM set-up errors and a filter whose likelihood has a closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/program_fixture.h"

namespace {

// Runs DLM programs and checks their printed output. Faulty set-ups must fail with a message that
// names the matrix or option at fault, and a local level model must print the likelihood that a
// scalar Kalman recursion in the test arrives at.
class DlmRun : public ProgramRunTest {
 protected:
  DlmRun() : ProgramRunTest("dlm") {}
};

TEST_F(DlmRun, SetUpErrorsNameTheMatrix) {
  struct Case {
    const char* program;
    const char* message;
  };
  const Case cases[] = {
      {"DLM(A=||1.0,0.0,0.0|0.0,1.0,0.0||,C=1.0,Y=Y,SW=1.0) 1 20\n",
       "A 2 x 3 array does not fit DLM-A matrix, which needs NxN"},
      {"DLM(A=1.0,C=1.0,Y=Y,SW=||1.0,0.0|0.0,1.0||) 1 20\n", "DLM-SW matrix, which needs 1x1 to match A"},
      {"DLM(A=||1.0,0.0|0.0,1.0||,C=||1.0,1.0,1.0||,Y=Y,SW=||1.0,0.0|0.0,1.0||) 1 20\n",
       "DLM-C matrix, which needs 2x1 to match A and Y"},
      {"DLM(A=1.0,C=1.0,Y=Y,SW=1.0,TYP=CON) 1 20\n", "The control type needs B"},
      {"DLM(A=1.0,C=1.0,Y=Y,SW=1.0,SV=1.0,REJ=1.0,PAR=NP,MET=BFG) 1 20\n",
       "cannot be evaluated at the start values"},
      {"DLM(C=1.0,Y=Y,SV=1.0,G=||1.0||) 1 20\n", "G needs both A and SW"},
  };
  for (const Case& c : cases) {
    // Starts at the success value, so a run that never sets it fails the check too.
    int status = 0;
    const std::string out =
        Run(std::string("ALLOCATE 20\nSET Y = SIN(T)\nNONLIN(PARMSET=NP) B\nCOMPUTE B=1.0\n") + c.program, &status);
    EXPECT_NE(status, 0) << c.program;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.program << out;
  }
}

// A local level with known variances: the filter's likelihood by hand.
TEST_F(DlmRun, LocalLevelFilterLikelihood) {
  int status = 0;
  const std::string out = Run(
      "ALLOCATE 4\nSET Y 1 4 = T*T\n"
      "DLM(A=1.0,C=1.0,Y=Y,SV=1.0,SW=1.0,X0=0.0,SX0=1.0,LIK=L) 1 4\n"
      "DISPLAY *.############ %LOGL %NOBS L(1)\n",
      &status);
  ASSERT_EQ(status, 0) << out;
  // x0 ~ N(0, 1): f1 = 1 + 1 + 1 = 3 for y1 = 1; then the Kalman recursion.
  double x = 0, P = 1, loglik = 0, first = 0;
  const double y[] = {1, 4, 9, 16};
  for (int t = 0; t < 4; ++t) {
    // pp is the predicted variance (SW added), f the variance of the forecast error (SV added). At
    // t = 1, pp = 2, f = 3 and v = 1, so x and P both become 2/3; at t = 2, pp = 5/3 and f = 8/3.
    const double pp = P + 1, f = pp + 1, v = y[t] - x;
    loglik -= 0.5 * (std::log(2 * M_PI) + std::log(f) + v * v / f);
    // L(1) holds the first period's term alone, while %LOGL is the sum over all four.
    if (t == 0) first = loglik;
    x += pp / f * v;
    P = pp - pp * pp / f;
  }
  char expected[64];
  // Matched as one string, so the 12 decimals must agree with the picture in DISPLAY and single
  // blanks must separate the numbers.
  std::snprintf(expected, sizeof expected, "%.12f 4 %.12f", loglik, first);
  EXPECT_NE(out.find(expected), std::string::npos) << out << "\nexpected " << expected;
}

}  // namespace
