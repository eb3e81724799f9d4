// Programs that compare runs of the same lines: supplementary cards typed at
// top level and compiled, and a program after the interpreter reset and in a
// fresh run. One suite, so that the session starts once.
#include <gtest/gtest.h>

#include <string>

#include "tests/program_fixture.h"

namespace {

// ---- Cards -------------------------------------------------------------------------
// An instruction's supplementary cards read alike typed at top level and
// compiled, in a loop or in a procedure: each row's lines run in the three
// places after the same set-up and must print the same.
struct CardCase {
  // Passed to SCOPED_TRACE, so a failure report names the row. No run depends on it.
  const char* name;
  // Joined right after kData in each of the three runs, so it stays at top level even when the
  // lines themselves are compiled. It may be empty when the data alone is enough. The pieces are
  // joined without separators, so the last line needs its own newline, or the first instruction
  // would run on from it.
  const char* setup;  // run at top level first
  // Put unchanged between DO and END DO, or between PROCEDURE and END, so it must end with a
  // newline too. An instruction that prints nothing itself needs a DISPLAY or PRINT after it:
  // without one, the runs could agree although the cards were read differently.
  const char* lines;  // the instruction and its cards, and what shows their effect
};

// Forty entries computed from T alone, with no random draws, so each run starts from the same
// numbers. Y comes last because it reads X and Z. Its own SIN(T*1.7) term keeps it from being an
// exact combination of a constant, X and Z, so regressions on those leave residuals to print.
constexpr const char* kData =
    "ALLOCATE 40\n"
    "SET X = SIN(T*0.3)\n"
    "SET Z = COS(T*0.2)\n"
    "SET Y = 1.0 + 0.5*X + 0.25*Z + 0.1*SIN(T*1.7)\n";

// Each row is complete together with kData: a row cannot count on objects made by another, and
// names such as EF, W or EAR are used again. Some pairs give the same values in two ways: test has
// 2 3 and 0.5 0.25 on its cards, test_vector holds them in WHICH and VALS. In smpl_reg and inquire
// W is missing at T=5, so the lag W{1} is missing at entry 6 and present again at 7, which is why
// V(6) and V(7) are shown. The nnl row sets SEED in its set-up so that all three runs draw alike.
const CardCase kCardCases[] = {
    {"linreg",
     "",
     "LINREG Y\n"
     "# CONSTANT X{0 TO 1} Z\n"},
    {"linreg_vector",
     "DECLARE VECTOR[INTEGER] REGS(3)\n"
     "COMPUTE REGS(1) = 0, REGS(2) = X, REGS(3) = Z\n",
     "LINREG Y\n"
     "# REGS\n"},
    {"test",
     "LINREG(NOPRINT) Y\n"
     "# CONSTANT X Z\n",
     "TEST\n"
     "# 2 3\n"
     "# 0.5 0.25\n"
     "DISPLAY %CDSTAT %SIGNIF\n"},
    {"test_vector",
     "LINREG(NOPRINT) Y\n"
     "# CONSTANT X Z\n"
     "DECLARE VECTOR[INTEGER] WHICH(2)\n"
     "DECLARE VECTOR VALS(2)\n"
     "COMPUTE WHICH(1) = 2, WHICH(2) = 3, VALS(1) = 0.5, VALS(2) = 0.25\n",
     "TEST\n"
     "# WHICH\n"
     "# VALS\n"
     "DISPLAY %CDSTAT %SIGNIF\n"},
    {"restrict",
     "LINREG(NOPRINT) Y\n"
     "# CONSTANT X Z\n",
     "RESTRICT 1\n"
     "# 2 3\n"
     "# 1 2 0\n"
     "DISPLAY %CDSTAT\n"},
    {"exclude",
     "LINREG(NOPRINT) Y\n"
     "# CONSTANT X Z\n",
     "EXCLUDE\n"
     "# Z\n"
     "DISPLAY %CDSTAT\n"},
    {"summarize",
     "LINREG(NOPRINT) Y\n"
     "# CONSTANT X{0 TO 2} Z\n",
     "SUMMARIZE\n"
     "# X{0 TO 2}\n"},
    {"filter",
     "",
     "FILTER X / XF\n"
     "# 0 1 2\n"
     "# 0.5 0.3 0.2\n"
     "PRINT 1 6 XF\n"},
    {"labels",
     "",
     "LABELS X Z\n"
     "# \"XLAB\" \"ZLAB\"\n"
     "DISPLAY %LABEL(X) %LABEL(Z)\n"},
    {"equation",
     "",
     "EQUATION(COEFFS=||0.5,0.25||) EQ1 Y\n"
     "# X Z\n"
     "DISPLAY %EQNCOEFFS(EQ1)\n"},
    {"associate",
     "EQUATION EQ2 Y\n"
     "# CONSTANT X\n",
     "ASSOCIATE EQ2\n"
     "# 1.5 2.5\n"
     "DISPLAY %EQNCOEFFS(EQ2)\n"},
    {"smpl_reg",
     "SET W = %IF(T==5,%NA,X)\n",
     "SMPL(REG)\n"
     "# W{1}\n"
     "STATISTICS Y\n"},
    {"enter_real",
     "DECLARE REAL R1 R2\n",
     "ENTER R1 R2\n"
     "# 1.5 2.5\n"
     "DISPLAY R1 R2\n"},
    {"enter_complex",
     "DECLARE COMPLEX C1 C2\n",
     "ENTER C1 C2\n"
     "# 1 2\n"
     "DISPLAY C1 C2\n"},
    {"enter_vector",
     "DECLARE VECTOR V3(3)\n",
     "ENTER V3\n"
     "# 1 2 3\n"
     "DISPLAY V3\n"},
    {"vcv",
     "LINREG(NOPRINT) Y / R1\n"
     "# CONSTANT X\n"
     "LINREG(NOPRINT) Z / R2\n"
     "# CONSTANT X\n",
     "VCV\n"
     "# R1 R2\n"},
    {"sweep",
     "",
     "SWEEP\n"
     "# Y Z\n"
     "# CONSTANT X\n"},
    {"sur",
     "LINREG(NOPRINT,DEFINE=E1) Y\n"
     "# CONSTANT X\n"
     "LINREG(NOPRINT,DEFINE=E2) Z\n"
     "# CONSTANT X{1}\n",
     "SUR 2\n"
     "# E1\n"
     "# E2\n"},
    {"boxjenk_reg",
     "",
     "BOXJENK(AR=1,REGRESSORS) Y\n"
     "# CONSTANT X\n"},
    {"garch",
     "SET R = 0.3*X + 0.5*SIN(T*T)\n",
     "GARCH(REGRESSORS,NOPRINT) / R\n"
     "# CONSTANT X\n"
     "DISPLAY %NOBS\n"},
    {"forecast",
     "LINREG(NOPRINT,DEFINE=EF) Y 2 30\n"
     "# CONSTANT Y{1}\n",
     "FORECAST 1 5 31\n"
     "# EF FY\n"
     "PRINT 31 35 FY\n"},
    {"steps",
     "LINREG(NOPRINT,DEFINE=EF) Y 2 30\n"
     "# CONSTANT Y{1}\n",
     "STEPS 1 5 26\n"
     "# EF SF 26 SE\n"
     "PRINT 26 30 SF SE\n"},
    {"impulse",
     "EQUATION(COEFFS=||0.8||,VARIANCE=9.0) EAR Y\n"
     "# Y{1}\n",
     "IMPULSE 1 3\n"
     "# EAR IRA\n"},
    {"theil",
     "LINREG(NOPRINT,DEFINE=EF) Y 2 30\n"
     "# CONSTANT Y{1}\n",
     "THEIL(SETUP) 1 3 40\n"
     "# EF\n"
     "THEIL 31\n"
     "THEIL(DUMP)\n"},
    {"rto",
     "FREQUENCY 2 40\n",
     "RTO 1 40\n"
     "# X\n"
     "# 1\n"
     "CPRINT 1 5 1\n"},
    {"rto_new",
     "FREQUENCY 2 40\n",
     "RTO 1 40\n"
     "# X\n"
     "# ZNEW\n"
     "CPRINT 1 5 ZNEW\n"},
    {"cto",
     "FREQUENCY 2 40\n"
     "RTO 1 40\n"
     "# X Z\n"
     "# 1 2\n",
     "CTO 1 40\n"
     "# 1 2\n"
     "# XB ZB\n"
     "PRINT 1 5 XB ZB\n"},
    {"nnl",
     "SET X1 = T/40.0\n"
     "SET Z1 = 0.3+0.4*X1\n"
     "SEED 4711\n",
     "NNL(NOTRACE,ITERS=50,SAVE=MEM) 1 20\n"
     "# X1\n"
     "# Z1\n"
     "NNTEST 1 4 MEM\n"
     "# X1\n"
     "# YHAT\n"
     "PRINT 1 4 YHAT\n"},
    {"specify_circular",
     "SET W = X*Z\n",
     "SYSTEM 1 TO 3\n"
     "VARIABLES Y Z W\n"
     "LAGS 1\n"
     "DET CONSTANT\n"
     "SPECIFY(TYPE=CIRCULAR)\n"
     "# 0.3 0.2 0.4 Y Z W 0.9 0.8\n"
     "END(SYSTEM)\n"
     "DISPLAY %PRIOR\n"},
    {"make",
     "",
     "MAKE M 1 4 NR NC\n"
     "# CONSTANT X Z\n"
     "DISPLAY M NR NC\n"},
    {"encode",
     "",
     "SET XE = 0.0\n"
     "ENCODE ||0.5,0.5|| 1 40 XE\n"
     "# X Z\n"
     "DISPLAY XE(1) XE(40)\n"},
    {"frml_equation",
     "LINREG(NOPRINT,DEFINE=EQF) Y\n"
     "# CONSTANT X Z\n",
     "FRML(EQUATION=EQF) FF\n"
     "SET YF = FF(T)\n"
     "PRINT 1 3 YF\n"},
    {"cmom",
     "",
     "CMOM(PRINT)\n"
     "# CONSTANT X Z Y\n"
     "LINREG(CMOM) Y\n"
     "# CONSTANT X Z\n"},
    {"mcov",
     "LINREG(NOPRINT) Y / RES\n"
     "# CONSTANT X Z\n",
     "MCOV(LAGS=2,LWINDOW=BARTLETT,PRINT) / RES\n"
     "# CONSTANT X Z\n"},
    {"stwise",
     "",
     "STWISE(METHOD=BACKWARD) Y\n"
     "# CONSTANT X Z X{1}\n"},
    {"rreg",
     "",
     "RREG Y / RES\n"
     "# CONSTANT X Z\n"},
    {"ar1",
     "",
     "AR1 Y\n"
     "# CONSTANT X Z\n"},
    {"ldv",
     "SET YC = %IF(Y<1.0,1.0,Y)\n",
     "LDV(CENSOR=LOWER,LOWER=1.0) YC\n"
     "# CONSTANT X Z\n"},
    {"instruments",
     "INSTRUMENTS CONSTANT Z X{1}\n",
     "LINREG(INST) Y\n"
     "# CONSTANT X\n"},
    {"inquire",
     "SET W = %IF(T==5,%NA,X)\n",
     "INQUIRE(REGRESSORS,VALID=V) S E\n"
     "# Y W{1}\n"
     "DISPLAY S E V(6) V(7)\n"},
    {"pfo",
     "CALENDAR(PANEL=10)\n"
     "ALLOCATE 4//10\n"
     "SET X = T\n",
     "PFO(TRANSPOSE,BLOCK=10) XT\n"
     "# X\n"
     "PRINT 1 3 XT\n"},
    {"smodify",
     "EQUATION(COE=||3.0||,VAR=2.0) E3 Y\n"
     "# X\n"
     "DECLARE SYMMETRIC SV1\n"
     "COMPUTE SV1 = ||4.0||\n"
     "DECLARE EQUATION O1\n",
     "SMODIFY 1 SV1\n"
     "# E3 O1\n"
     "DISPLAY %EQNCOEFFS(O1) %EQNVARIANCE(O1)\n"},
    {"smodify_cards",
     "EQUATION(COE=||3.0||,VAR=2.0) E3 Y\n"
     "# X\n"
     "DECLARE SYMMETRIC SV1\n"
     "COMPUTE SV1 = ||4.0||\n"
     "DECLARE EQUATION O2\n"
     "LIST IND = 1 TO 1\n",
     "SMODIFY 1 SV1\n"
     "CARDS E3 O2\n"
     "DISPLAY %EQNCOEFFS(O2) %EQNVARIANCE(O2)\n"},
    {"boxjenk_inputs",
     "",
     "BOXJENK(AR=1,INPUTS=1,MET=EVA) Y\n"
     "# X 2 1 0\n"},
    {"errors",
     "EQUATION(COEFFS=||0.8||,VARIANCE=9.0) EAR Y\n"
     "# Y{1}\n",
     "ERRORS 1 3\n"
     "# EAR ERA\n"
     "PRINT 1 3 ERA\n"},
    {"simulate",
     "EQUATION(COEFFS=||0.8||,VARIANCE=9.0) EAR Y\n"
     "# Y{1}\n"
     "DECLARE SYMMETRIC ZERO(1,1)\n"
     "COMPUTE ZERO(1,1) = 0.0\n",
     "SIMULATE 1 3 31 ZERO\n"
     "# EAR SA\n"
     "PRINT 31 33 SA\n"},
    {"history",
     "LINREG(DEFINE=EH,NOPRINT) Y 2 30 RH\n"
     "# Y{1}\n",
     "HISTORY 1 4 10\n"
     "# EH HB\n"
     "PRINT 10 13 HB\n"},
    {"specify_general",
     "",
     "SYSTEM 1 TO 2\n"
     "VARIABLES Y Z\n"
     "LAGS 1\n"
     "DET CONSTANT\n"
     "SPECIFY(TYPE=GENERAL)\n"
     "# 1.0 0.25 0.75 1.0\n"
     "END(SYSTEM)\n"
     "DISPLAY %PRIOR\n"},
};

// ---- The reset ---------------------------------------------------------------------
// The interpreter reset leaves nothing behind that a later instruction could
// use: each row's set-up leaves state kept from one instruction to the next
// (objects it names, lists, stores), END(RESET) follows, and the use must then
// print what it prints in a fresh run.
struct ResetCase {
  // Only labels the failure messages, through SCOPED_TRACE.
  const char* name;
  // Runs only in the program that has the reset. What it prints is not compared, since the check
  // looks at the output from the reset marker on. It needs a final newline because DISPLAY follows
  // directly.
  const char* setup;
  // This is the whole program in the fresh run, so it has to allocate and set any series it needs
  // by itself. What it leaves out on purpose is the state under test. It may end in an error,
  // provided that it does so in both runs.
  const char* use;
};

// THEIL set up on an equation and run once.
constexpr const char* kTheilSetUp =
    "ALLOCATE 20\n"
    "SET Y = SIN(T)\n"
    "LINREG(NOPRINT,DEFINE=ARY) Y 2 20\n"
    "# CONSTANT Y{1}\n"
    "THEIL(SETUP) 1 3 20\n"
    "# ARY\n"
    "THEIL 10\n";

// A VAR with the Kalman arrays it makes, estimated.
constexpr const char* kSystemSetUp =
    "ALLOCATE 30\n"
    "SET Y = SIN(T)\n"
    "SET Z = COS(T)\n"
    "SYSTEM 1 TO 2\n"
    "VARIABLES Y Z\n"
    "LAGS 1\n"
    "DET CONSTANT\n"
    "KFSET(LIKELIHOOD=LK) XK1 XK2\n"
    "END(SYSTEM)\n"
    "ESTIMATE(NOPRINT) 2 20\n";

// Each use leans on exactly the thing its set-up made and the reset should have dropped. In smpl
// the set-up narrows the range to entries 3 to 5; if that survived, STATISTICS X would cover 3
// entries instead of 10. In modify the use calls VREPLACE with no MODIFY before it, and in
// instruments it runs LINREG(INST) with no INSTRUMENTS. A new row should likewise not restore the
// state in its use, or it would prove nothing.
const ResetCase kResetCases[] = {
    {"theil",
     kTheilSetUp,
     "THEIL 12\n"},
    {"theil_dump",
     kTheilSetUp,
     "THEIL(DUMP)\n"},
    {"theil_reserved",
     kTheilSetUp,
     "DISPLAY %THEIL\n"},
    {"system",
     kSystemSetUp,
     "ALLOCATE 30\n"
     "SET Y = SIN(T)\n"
     "ESTIMATE\n"},
    {"system_kalman",
     kSystemSetUp,
     "ALLOCATE 30\n"
     "KALMAN\n"},
    {"modify",
     "ALLOCATE 20\n"
     "SET Y = T\n"
     "EQUATION(COEFFS=||1.0,0.5||) EQ Y\n"
     "# CONSTANT Y{1}\n"
     "MODIFY EQ\n",
     "ALLOCATE 20\n"
     "SET Y = T\n"
     "VREPLACE Y BY Y\n"},
    {"instruments",
     "ALLOCATE 20\n"
     "SET X = T\n"
     "INSTRUMENTS CONSTANT X\n",
     "ALLOCATE 20\n"
     "SET Y = SIN(T)\n"
     "SET X = COS(T)\n"
     "LINREG(INST) Y\n"
     "# CONSTANT X\n"},
    {"nonlin",
     "NONLIN B0 B1\n",
     "ALLOCATE 10\n"
     "SET Y = T\n"
     "FRML F = 1.0\n"
     "NLLS(FRML=F) Y\n"},
    {"last_regression",
     "ALLOCATE 20\n"
     "SET Y = SIN(T)\n"
     "SET X = COS(T)\n"
     "LINREG(NOPRINT) Y\n"
     "# CONSTANT X\n",
     "TEST\n"
     "# 1\n"
     "# 0.0\n"},
    {"last_regression_forecast",
     "ALLOCATE 20\n"
     "SET Y = SIN(T)\n"
     "SET X = COS(T)\n"
     "LINREG(NOPRINT) Y\n"
     "# CONSTANT X\n",
     "ALLOCATE 30\n"
     "UFORECAST F 21 25\n"},
    {"cmom",
     "ALLOCATE 20\n"
     "SET Y = SIN(T)\n"
     "SET X = COS(T)\n"
     "CMOM\n"
     "# CONSTANT X Y\n",
     "ALLOCATE 20\n"
     "SET Y = SIN(T)\n"
     "SET X = COS(T)\n"
     "LINREG(CMOM) Y\n"
     "# CONSTANT X\n"},
    {"card_list",
     "DECLARE INTEGER IND\n"
     "LIST IND = 1 TO 2\n",
     "ALLOCATE 10\n"
     "SET Y = T\n"
     "EQUATION(COE=||3.0||,VAR=2.0) E3 Y\n"
     "# Y{1}\n"
     "DECLARE SYMMETRIC SV1\n"
     "COMPUTE SV1 = ||4.0||\n"
     "DECLARE EQUATION O2\n"
     "SMODIFY 1 SV1\n"
     "CARDS E3 O2\n"},
    {"frequency",
     "FREQUENCY 2 8\n",
     "CPRINT 1 8 1\n"},
    {"smpl",
     "ALLOCATE 10\n"
     "SMPL 3 5\n",
     "ALLOCATE 10\n"
     "SET X = T\n"
     "STATISTICS X\n"},
    {"encode",
     "ALLOCATE 10\n"
     "SET X = T\n"
     "ENC ||1.0|| 1 4\n"
     "# X\n",
     "ALLOCATE 10\n"
     "SET A = T\n"
     "SET B = 2*T\n"
     "ENC(CLEAR)\n"
     "DISPLAY A(2) B(2)\n"},
};

// Both tests compare whole outputs as text, so they go through RunQuiet, which takes away the one
// line that can differ for reasons outside the program.
class ProgramRunsTest : public ProgramRunTest {
 protected:
  ProgramRunsTest() : ProgramRunTest("programruns") {}
  // What the program prints after its first line, ENV NOECHO (echoed or not
  // as the session's echo setting was).
  std::string RunQuiet(const std::string& text, int* status) {
    // Eleven characters with the newline. The same string is sent as the first line and looked for
    // in the output, so the two cannot drift apart.
    const std::string first = "ENV NOECHO\n";
    // The status is handed through untouched; the callers judge it.
    const std::string out = Run(first + text, status);
    // The line is cut only when the output starts with exactly that text. An output shorter than
    // the eleven characters compares unequal and is returned whole, so substr is never asked for a
    // position past the end.
    return out.compare(0, first.size(), first) == 0 ? out.substr(first.size()) : out;
  }
};

// The run at top level is the reference, and the loop and the procedure are each compared with it,
// so a difference shows which compiled form departs.
TEST_F(ProgramRunsTest, CompiledCardsReadAsTypedOnes) {
  for (const CardCase& c : kCardCases) {
    SCOPED_TRACE(c.name);
    // The conversion to std::string is needed for the joining, as two character pointers cannot be
    // added. All three programs share this head, so they differ only in what surrounds the lines.
    const std::string head = std::string(kData) + c.setup;
    // Starts as a value that the check for 0 rejects, so a run that did not set it would not pass
    // as a success.
    int status = -1;
    const std::string top = RunQuiet(head + c.lines, &status);
    // An ASSERT, because a reference that failed is no use: the compiled runs could fail with the
    // same message and look right. It ends the whole test, so the rows after a failing one are not
    // tried.
    ASSERT_EQ(status, 0) << top;
    // The loop goes round once, so the lines print once, as at top level. K9 and P9 below are
    // names that no row uses; a new row must keep clear of them.
    EXPECT_EQ(RunQuiet(head + "DO K9=1,1\n" + c.lines + "END DO\n", &status), top) << "in a DO loop";
    // Equal output is not enough, the run must also have ended without an error. The status is
    // overwritten by each run, so it is checked before the next one.
    EXPECT_EQ(status, 0);
    // The lines are compiled when the procedure is defined but run only at EXECUTE. Any output
    // from the definition itself would make the comparison fail.
    EXPECT_EQ(RunQuiet(head + "PROCEDURE P9\n" + c.lines + "END\nEXECUTE P9\n", &status), top) << "in a procedure";
    EXPECT_EQ(status, 0);
  }
}

// Runs the use alone, then after set-up and reset in one program, and wants the same status and
// the same final output from both.
TEST_F(ProgramRunsTest, AfterTheResetAsInAFreshRun) {
  for (const ResetCase& c : kResetCases) {
    SCOPED_TRACE(c.name);
    // Two variables, since the fresh run may itself end in an error and its status is then the
    // expected one.
    int fresh_status = -1, status = -1;
    const std::string fresh = RunQuiet(c.use, &fresh_status);
    // DISPLAY stands before END(RESET), while the first program is still running. Its line marks
    // where the output of the set-up ends.
    const std::string after = RunQuiet(std::string(c.setup) + "DISPLAY \"reset\"\nEND(RESET)\n" + c.use, &status);
    // Compared with the fresh run and not with 0, because a use whose state is gone may rightly
    // fail.
    EXPECT_EQ(status, fresh_status);
    // The marker is part of the expected text, so a line printed between it and the use, by the
    // reset or by leftover state, fails the row as well.
    const std::string tail = "reset\n" + fresh;
    // The size is tested first because the subtraction is unsigned and would wrap if the output
    // were shorter than the tail. With 50 characters of output and a tail of 20, the comparison
    // starts at position 30 and runs to the end.
    EXPECT_TRUE(after.size() >= tail.size() && after.compare(after.size() - tail.size(), tail.size(), tail) == 0)
        << "after the reset:\n" << after << "\nin a fresh run:\n" << fresh;
  }
}

}  // namespace
