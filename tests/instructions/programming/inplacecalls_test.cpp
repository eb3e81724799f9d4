// FUNCTION calls the machine runs in place give what the general path gives.
// Each function has a twin with a STRING local, which keeps its calls off the
// in-place path; both are called with INTEGER arguments for REAL parameters
// (converted exactly, up to the ends of the INTEGER range), mixed arguments,
// INTEGER parameters, and bodies that are or are not their value's
// expression alone.
#include <gtest/gtest.h>

#include <string>

#include "core/program/progcompile.h"
#include "tests/program_fixture.h"

namespace {

class InPlaceCallsTest : public ProgramRunTest {
 protected:
  InPlaceCallsTest() : ProgramRunTest("inplacecalls") {}
};

// The function's text and its twin's (named with a trailing G, with a STRING
// local); '@' in the TYPE line and the body stands for the function's name.
std::string Twins(const std::string& name, const std::string& params, const std::string& types,
                  const std::string& body) {
  auto named = [](std::string text, const std::string& f) {
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@')) text.replace(at, 1, f);
    return text;
  };
  std::string text;
  for (const std::string& f : {name, name + "G"}) {
    text += "FUNCTION " + f + " " + params + "\n";
    if (!types.empty()) text += "TYPE " + named(types, f) + "\n";
    if (f != name) text += "LOCAL STRING T\n";
    text += named(body, f) + "END\n";
  }
  return text;
}

TEST_F(InPlaceCallsTest, GiveWhatTheGeneralPathGives) {
  std::string program = "ENV NOECHO\n";
  program += Twins("G", "X", "", "COMPUTE @ = X*3-2\n");
  program += Twins("M", "X K", "INTEGER K", "COMPUTE @ = X*0.5 + K\n");
  program += Twins("IK", "K", "INTEGER @ K", "COMPUTE @ = K - 7\n");
  program += Twins("TWO", "X", "", "LOCAL REAL U\nCOMPUTE U = X/4\nCOMPUTE @ = U + X\n");
  program += Twins("SELF", "X", "", "COMPUTE @ = X + @\n");
  program +=
      "COMPUTE [INTEGER] BIG = 2147483647, SMALL = -2147483647-1, KI = 0, KIG = 0\n"
      "COMPUTE S = 0.0, SG = 0.0, SM = 0.0, SMG = 0.0, ST = 0.0, STG = 0.0\n"
      "DO I=1,2000\n"
      " COMPUTE S = S + G(I), SG = SG + GG(I)\n"
      " COMPUTE SM = SM + M(I,I), SMG = SMG + MG(I,I)\n"
      " COMPUTE KI = KI + IK(I), KIG = KIG + IKG(I)\n"
      " COMPUTE ST = ST + TWO(I), STG = STG + TWOG(I)\n"
      "END DO\n"
      "DISPLAY \"loop\" *.### S SG SM SMG ST STG\n"
      "DISPLAY \"ints\" KI KIG\n"
      "DISPLAY \"ends\" *.### G(BIG) GG(BIG) G(SMALL) GG(SMALL) M(BIG,SMALL) MG(BIG,SMALL)\n"
      "DISPLAY \"ends\" IK(BIG) IKG(BIG) IK(SMALL+7) IKG(SMALL+7)\n"
      "DISPLAY \"self\" SELF(1) SELFG(1)\n";
  int status = 0;
  const std::string out = Run(program, &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("loop 5999000.000 5999000.000 3001500.000 3001500.000 2501250.000 2501250.000\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("ints 1987000 1987000\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ends 6442450939.000 6442450939.000 -6442450946.000 -6442450946.000 -1073741824.500 "
                     "-1073741824.500\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("ends 2147483640 2147483640 -2147483648 -2147483648\n"), std::string::npos) << out;
  EXPECT_NE(out.find("self      NA      NA\n"), std::string::npos) << out;

  // The calls ran in place, bound by the last call (no call fell back to
  // binding its frame the general way); the twins did not.
  for (const char* name : {"G", "M", "IK", "TWO"}) {
    const auto* rec = Variable<ProcRecord>(name);
    ASSERT_NE(rec, nullptr) << name;
    EXPECT_TRUE(rec->plan.in_place) << name;
    EXPECT_TRUE(rec->in_place_bound) << name;
  }
  for (const char* name : {"GG", "MG", "IKG", "TWOG"}) {
    const auto* rec = Variable<ProcRecord>(name);
    ASSERT_NE(rec, nullptr) << name;
    EXPECT_FALSE(rec->plan.in_place) << name;
  }
  // A one-statement body is run as its value's expression, unless it reads
  // the value; a longer body runs statement by statement.
  EXPECT_NE(Variable<ProcRecord>("G")->plan.value_block, nullptr);
  EXPECT_NE(Variable<ProcRecord>("IK")->plan.value_block, nullptr);
  EXPECT_EQ(Variable<ProcRecord>("TWO")->plan.value_block, nullptr);
  EXPECT_EQ(Variable<ProcRecord>("SELF")->plan.value_block, nullptr);
}

// A frame bound in place is read through the arguments' own storage; a call
// whose argument is no plain copy (a parameter the caller left out, which has
// no type) binds the frame the general way and reads it through its slots,
// and the next plain call binds it in place again: each call gives its
// twin's value.
TEST_F(InPlaceCallsTest, ArgumentsThatAreNoPlainCopyBindTheGeneralWay) {
  std::string program = "ENV NOECHO\n";
  program += Twins("F", "X K", "INTEGER K", "COMPUTE @ = X*2 - K\n");
  program +=
      "COMPUTE S = 0.0, SG = 0.0, M = 0.0, MG = 0.0, V = 0.0, VG = 0.0, W = 0.0, WG = 0.0\n"
      "PROCEDURE P I A B\n"
      "TYPE REAL A B\n"
      "COMPUTE S = S + F(A, I), SG = SG + FG(A, I)\n"
      "COMPUTE M = M + %IF(F(B, I) > -1000, 1.0, 0.0), MG = MG + %IF(FG(B, I) > -1000, 1.0, 0.0)\n"
      "COMPUTE S = S + F(0.25, 2*I), SG = SG + FG(0.25, 2*I)\n"
      "END\n"
      "DO I=1,6\n"
      " @P I I\n"
      " @P I I 1.5\n"
      "END DO\n"
      "DISPLAY \"sums\" *.### S SG M MG\n"
      "PROCEDURE LAST A B\n"
      "TYPE REAL A B\n"
      "COMPUTE V = F(A, 1), VG = FG(A, 1), W = F(B, 2), WG = FG(B, 2)\n"
      "DISPLAY \"last\" V VG W WG\n"
      "END\n"
      "@LAST 3\n";
  int status = 0;
  const std::string out = Run(program, &status);
  EXPECT_EQ(status, 0) << out;
  // Each pass of P: (2I - I) + (0.5 - 2I) = 0.5 - I; 12 passes, I = 1..6 twice.
  EXPECT_NE(out.find("sums -36.000 -36.000 6.000 6.000\n"), std::string::npos) << out;
  EXPECT_NE(out.find("last       5.00000       5.00000      NA      NA\n"), std::string::npos) << out;
  const auto* rec = Variable<ProcRecord>("F");
  ASSERT_NE(rec, nullptr);
  ASSERT_TRUE(rec->plan.in_place);
  EXPECT_NE(rec->plan.direct_block, nullptr);
  EXPECT_FALSE(rec->in_place_bound);  // the last call's argument was left out
}

}  // namespace
