/*
 * Checks the built-in functions of an expression language end to end: an expression is written as
 * text, compiled to code words, run on the evaluator, and its result cell compared with a known
 * value, an error number or a numerical derivative. The base fixture starts the interpreter's
 * tables once and gives each test silent sinks and three real variables whose storage the tests
 * write directly. Compiled code reads that storage when it runs, so one compilation serves many
 * runs with changed values; the finite differences and the sampling rely on this. A derived
 * fixture seeds the random generator and turns repeated runs into sample moments. Results sit in
 * shared evaluator state, so they are read or copied before the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprcompile.h"
#include "core/lang/exprhost.h"
#include "core/lang/exprlex.h"
#include "core/lang/exprtypes.h"
#include "core/lang/functable.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"
#include "instructions/functions/builtins.h"
#include "instructions/functions/derivative.h"
#include "numerics/random/random.h"

namespace {

bool Quiet(int, void*, const char*) { return true; }
void QuietMessage(const char*) {}

class Builtins : public ::testing::Test {
 protected:
  // Once for every suite of this fixture and those derived from it.
  static void SetUpTestSuite() {
    // The function-local static runs its lambda on the first call and never again, so the derived
    // fixture, whose suite setup calls this same function, does not start memory a second time.
    // Memory comes first because the tables are set up after it.
    static const bool started = [] {
      MemInitialize(32768);
      // A re-initialisation frees what an earlier suite's workspace held.
      SeriesStateReset();
      SeriesTableInit();
      RegisterBuiltinFunctions();
      return true;
    }();
    (void)started;
  }
  // Gives each test a fresh start: temporary memory is released and the evaluation stack emptied,
  // so an expression that unwound halfway in an earlier test leaves nothing behind. The variables
  // are looked up again and given their starting values, since tests overwrite them.
  void SetUp() override {
    MemFreeTemp();
    DefineReservedNames();
    ResetEvalStack();
    old_sink_ = SetOutputSink(&Quiet, nullptr);
    old_messages_ = SetMessageSink(&QuietMessage);
    // Type code 2 is REAL. The pointer goes to the variable's own storage, so writing through it
    // changes what compiled code reads, with no need to recompile.
    x_ = static_cast<double*>(FindOrCreateVariable("X", 2));
    y_ = static_cast<double*>(FindOrCreateVariable("Y", 2));
    z_ = static_cast<double*>(FindOrCreateVariable("Z", 2));
    *x_ = 1.5;
    *y_ = 0.5;
    *z_ = 3.0;
  }
  // Puts back the sinks that SetUp replaced, so code running after the test does not keep writing
  // to the silent ones.
  void TearDown() override {
    SetOutputSink(old_sink_);
    SetMessageSink(old_messages_);
    MemFreeTemp();
  }
  // Turns one expression into code words. The input object is not passed to the compiler; it takes
  // effect by existing, so it has to stay alive across the call. A failed compilation is recorded
  // but does not stop the test, and the code is returned all the same. The caller gets its own
  // vector, which a later compilation leaves alone.
  std::vector<int64_t> Compile(const std::string& text) {
    ExprTextInput input(text + "\n");
    EXPECT_EQ(CompileExpression(11, kCtxLast), 1) << text;
    return CurrentExpressionCode();
  }
  // Compiles and runs in one step and returns a copy of the result cell. Just the cell is copied:
  // for a string or an array it holds a pointer, so the text or elements should be read before
  // another run or a release of temporary memory.
  EvalCell Run(const std::string& text, int* type = nullptr) {
    // Kept in a member so the code outlives this call; each Run replaces it.
    code_ = Compile(text);
    const int t = RunExpression(code_.data());
    if (type) *type = t;
    return *EvalResultCell();
  }
  // Runs an expression that is expected to fail and gives its error number. Errors arrive as a
  // thrown InterpreterUnwind; 0 means that nothing was raised.
  int Error(const std::string& text) {
    try {
      Run(text);
    } catch (const InterpreterUnwind& u) {
      return u.code;
    }
    return 0;
  }
  // The gradient counterpart of Error for code that is already compiled. The count passed on is
  // fixed at 2, so vars must have at least two entries.
  int GradientError(std::vector<int64_t>& code, const double* const* vars) {
    try {
      RunExpressionWithGradient(code.data(), vars, 2);
    } catch (const InterpreterUnwind& u) {
      return u.code;
    }
    return 0;
  }
  // Reruns compiled code at the present variable values. It reads the real member of the cell
  // without looking at the type, so the expression has to yield a REAL.
  double RunReal(std::vector<int64_t>& code) {
    RunExpression(code.data());
    return EvalResultCell()->d;
  }

  double *x_, *y_, *z_;
  std::vector<int64_t> code_;
  OutputSink old_sink_;
  MessageSink old_messages_ = nullptr;
};

// Renders a scalar result as text so that values of different types can share one table of
// expectations. Reals keep ten significant digits, which is the precision the expected strings are
// written to. Strings get double quotes and labels single quotes, so a result of the wrong type
// does not match by accident.
std::string Show(const EvalCell& c, int type) {
  char buf[96];
  // The low twelve bits select the type. An array type such as 0x123 matches no case and prints as
  // a question mark.
  switch (type & 0xFFF) {
    case 1: return std::to_string(c.i);
    case 2:
      if (!IsValidValue(c.d)) return "NA";
      std::snprintf(buf, sizeof buf, "%.10g", c.d);
      return buf;
    case 3:
      std::snprintf(buf, sizeof buf, "(%.6g,%.6g)", c.c.re, c.c.im);
      return buf;
    case 4: {
      // A label is a fixed field of 16 characters with no terminator to rely on, so the length is
      // given explicitly and the padding of blanks or zero bytes is stripped afterwards. Joining
      // two ten-letter strings therefore shows just the first 16 letters.
      std::string s(c.label, 16);
      while (!s.empty() && (s.back() == ' ' || s.back() == 0)) s.pop_back();
      return "'" + s + "'";
    }
    case 5: return std::string("\"") + c.s + "\"";
    default: return "?";
  }
}

// Every function the machine computes, with valid and invalid arguments.
TEST_F(Builtins, FunctionValuesAndInvalidArguments) {
  // Integer cases fix the rounding direction. %MOD(-7,3) is -1 and %IDIV(-7,2) is -3, both
  // truncating toward zero, while %CLOCK wraps into 1 to 3: -7 + 9 = 2, and 3 stays 3 instead of
  // becoming 0. %FRAC(-1.25) is 0.75, measured up from -2.
  struct Case {
    // The symmetric-index cases count along the rows of a packed lower triangle: (1,1), (2,1),
    // (2,2), (3,1), (3,2). Position 5 is thus row 3, column 2, and %SYMMPOS(2,3) gives 5 as well,
    // so the order of the two indices does not matter.
    const char* text;
    // Expected text exactly as Show prints it. Among the calendar cases, %EASTER(2024) is 9
    // because Easter fell on March 31, nine days after March 22. %CLOSESTWEEKDAY stays inside the
    // month: Saturday June 1 moves forward to Monday 3, and Sunday June 30 moves back to Friday
    // 28.
    const char* value;
  } cases[] = {
      {"FLOAT(3)", "3"}, {"FIX(-2.7)", "-2"}, {"FIX(%NA)", "0"}, {"FIX(1e20)", "0"},
      {"SIN(0.5)", "0.4794255386"}, {"COS(0.5)", "0.8775825619"}, {"TAN(0.5)", "0.5463024898"},
      {"SIN(%NA)", "NA"}, {"LOG(2.0)", "0.6931471806"}, {"LOG(0.0)", "NA"}, {"LOG(-1.0)", "NA"},
      {"EXP(1.0)", "2.718281828"}, {"ABS(-2.5)", "2.5"}, {"SQRT(4)", "2"}, {"SQRT(-1.0)", "NA"},
      {"SQRT(0.0)", "0"}, {"%SIGN(0.0)", "0"}, {"%SIGN(-3.0)", "-1"}, {"%TSIGN(-3.0,0.0)", "0"},
      {"%TSIGN(-3.0,-0.5)", "-3"}, {"%TSIGN(%NA,1.0)", "NA"}, {"%COT(1.0)", "0.6420926159"},
      {"%SEC(1.0)", "1.850815718"}, {"%CSC(1.0)", "1.188395106"}, {"%ACOS(0.5)", "1.047197551"},
      {"%ACOS(1.5)", "NA"}, {"%ASIN(-1.5)", "NA"}, {"%ASIN(0.5)", "0.5235987756"}, {"%ATAN(1.0)", "0.7853981634"},
      {"%COSH(1.0)", "1.543080635"}, {"%SINH(1.0)", "1.175201194"}, {"%TANH(1.0)", "0.761594156"},
      {"%CLOCK(-7,3)", "2"}, {"%CLOCK(7,3)", "1"}, {"%CLOCK(3,3)", "3"}, {"%CLOCK(5,0)", "0"},
      {"%MOD(-7,3)", "-1"}, {"%MOD(7,-3)", "1"}, {"%MOD(5,0)", "0"}, {"%IDIV(-7,2)", "-3"}, {"%IDIV(7,0)", "0"},
      {"%IMAX(-2,3)", "3"}, {"%IMIN(-2,3)", "-2"}, {"%IABS(-4)", "4"}, {"%MAX(1.0,2.0)", "2"},
      {"%MIN(1.0,%NA)", "NA"}, {"%ROUND(2.5,0)", "3"}, {"%ROUND(-2.5,0)", "-3"}, {"%ROUND(0.125,2)", "0.13"},
      {"%ROUND(%NA,2)", "NA"}, {"%FRAC(-1.25)", "0.75"}, {"%NOPREC(1e-13)", "1"}, {"%NOPREC(1e-3)", "0"},
      {"%OVCHECK(2e50)", "NA"}, {"%OVCHECK(1e50)", "1e+50"}, {"%ANNUITY(100.0,0.05,10.0)", "772.1734929"},
      {"%ANNUITY(100.0,0.0,10.0)", "NA"}, {"%PAYMENT(1000.0,0.05,10.0)", "129.504575"},
      {"%PAYMENT(%NA,0.05,10.0)", "NA"}, {"%BOXCOX(2.0,0.0)", "0.6931471806"}, {"%BOXCOX(4.0,0.5)", "2"},
      {"%DENSITY(0.0)", "0.3989422804"}, {"%CDF(1.96)", "0.9750021049"}, {"%LOGCDF(4.0,0.0)", "-0.6931471806"},
      {"%LOGCDF(-1.0,0.0)", "NA"}, {"%ZTEST(1.96)", "0.0499957903"}, {"%ZTEST(-1.96)", "0.0499957903"},
      {"%INVNORMAL(0.975)", "1.959963985"}, {"%GAMMA(5.0)", "24"}, {"%LNGAMMA(10.0)", "12.80182748"},
      {"%DIGAMMA(1.0)", "-0.5772156649"}, {"%TRIGAMMA(1.0)", "1.644934067"}, {"%FACTORIAL(5.0)", "120"},
      {"%LNLOGISTIC(0.0)", "-0.6931471806"}, {"%FTEST(3.0,2.0,20.0)", "0.07253815029"},
      {"%FTEST(%NA,2.0,20.0)", "NA"}, {"%TDENSITY(0.0,1.0)", "0.3183098862"}, {"%TTEST(2.0,10.0)", "0.07338803477"},
      {"%INVTTEST(0.05,10.0)", "2.228138852"}, {"%INVTCDF(0.975,10.0)", "2.228138852"},
      {"%CHISQR(3.841458821,1.0)", "0.04999999999"}, {"%CHISQRDENSITY(2.0,2.0)", "0.1839397206"},
      {"%INVCHISQR(0.05,1.0)", "3.841458821"}, {"%POISSON(2.0,2)", "0.6766764162"},
      {"%LNBETA(2.0,3.0)", "-2.48490665"}, {"%BETAINC(0.5,2.0,3.0)", "0.6875"}, {"%GAMMAINC(1.0,1.0)", "0.6321205588"},
      {"%BINOMIAL(5.0,2.0)", "10"}, {"%INVFTEST(0.05,2.0,20.0)", "3.492828477"},
      {"%CABS(%CMPLX(3.0,4.0))", "5"}, {"%REAL(%CMPLX(3.0,4.0))", "3"}, {"%IMAG(%CMPLX(3.0,4.0))", "4"},
      {"%ARG(%CMPLX(0.0,1.0))", "1.570796327"}, {"%CONJG(%CMPLX(3.0,4.0))", "(3,-4)"},
      {"%CEXP(%CMPLX(0.0,0.0))", "(1,0)"}, {"%CSQRT(%CMPLX(-4.0,0.0))", "(0,2)"}, {"%UNIT(%NA)", "(0,0)"},
      {"%UNIT2(2,4)", "(6.12323e-17,1)"}, {"%UNIT2(2,0)", "(1,0)"}, {"%ZLAG(2,%NA)", "(1,0)"},
      {"%FREQSIZE(100)", "128"}, {"%SYMMROW(5)", "3"}, {"%SYMMCOL(5)", "2"}, {"%SYMMPOS(2,3)", "5"},
      {"%DOW(2024,3,31)", "7"}, {"%EASTER(2024)", "9"}, {"%FLOATINGDATE(2024,11,4,4)", "28"},
      {"%CLOSESTWEEKDAY(2024,6,1)", "3"}, {"%CLOSESTWEEKDAY(2024,6,30)", "28"}, {"%MOLVVERSION()", "7"},
      {"%STRLEN(\"hello\")", "5"}, {"%MID(\"hello\",4,10)", "\"lo\""}, {"%MID(\"hello\",6,1)", "\"\""},
      {"%MID(\"hello\",-2,0)", "\"lo\""}, {"%LEFT(\"hello\",2)", "\"he\""}, {"%LEFT(\"hello\",-1)", "\"hello\""},
      {"%RIGHT(\"hello\",3)", "\"llo\""}, {"%RIGHT(\"hello\",9)", "\"hello\""}, {"%STRREP(\"ab\",3)", "\"ababab\""},
      {"%STRREP(\"ab\",-2)", "\"\""}, {"%STRLEN(%STRREP(\"abc\",100000))", "300000"},
      {"%STRUPPER(\"aBc\")", "\"ABC\""}, {"%STRLOWER(\"aBc\")", "\"abc\""}, {"%STRCMP(\"a\",\"z\")", "-1"},
      {"%STRCMP(\"b\",\"b\")", "0"}, {"%STRCMPNC(\"B\",\"a\")", "1"}, {"%CONCAT(\"ab\",\"cd\")", "'abcd'"},
      {"%CONCAT(\"abcdefghij\",\"klmnopqrst\")", "'abcdefghijklmnop'"}, {"%STRING(-42)", "'-42'"},
      {"%L(-32765)", "''"}, {"%VALUE(\" 2.5e1 \")", "25"}, {"%VALUE(\"12x\")", "12"},
      {"%VALUE(\"abc\")", "0"}, {"%STRVAL(3.14159,\"*.##\")", "\"3.14\""},
      {"%GEDCDF(0.0,2.0)", "0.5"}, {"%LOGISTIC(0.0,1.0)", "0.5"}, {"%NYBLOMTEST(0.5,1)", "0.03983321757"},
      {"%GPCDF(0.0,0.1,0.0,1.0)", "0"}, {"%GEVCDF(0.0,0.0,0.0,1.0)", "0.3678794412"},
      {"%INVGEV(%GEVCDF(0.7,0.2,0.1,2.0),0.2,0.1,2.0)", "0.7"}, {"%INVGP(%GPCDF(0.7,0.2,0.1,2.0),0.2,0.1,2.0)", "0.7"},
      {"%INVGED(%GEDCDF(0.7,1.5),1.5)", "0.7"}, {"%LOGGPDENSITY(1.0,0.0,0.0,1.0)", "-1"},
      {"%LOGGEVDENSITY(0.0,0.0,0.0,1.0)", "-1"}, {"%LOGBETADENSITY(0.5,2.0,2.0)", "0.4054651081"},
      {"%CHISQRNC(5.0,3,0.0)", "0.8282028557"}, {"%CHISQRNCDENSITY(5.0,3,2.0)", "0.1004419818"},
      {"%INVCHISQRNC(%CHISQRNC(4.0,3,2.0),3,2.0)", "4"}, {"%TDENSITYNC(0.0,5.0,0.0)", "0.3796066898"},
      {"%TCDFNC(0.0,5.0,0.0)", "0.5"}, {"%BESSELJ(0,0.0)", "1"}, {"%MILLS(0.0)", "0.7978845608"},
      {"%DMILLS(0.0)", "-0.6366197724"}, {"%LOGNEGBIN(0.0,1.0,0.5)", "-0.6931471806"},
      {"%NEGBIN(0.0,1.0,0.5)", "0.5"}, {"%LOGDENSITY(1.0,0.0)", "-0.9189385332"},
      {"%LOGDENSITY(4.0,2.0)", "-2.112085714"}, {"%LOGDENSITY(||1,0|0,1||,||0,0||)", "-1.837877066"}, {"%LOGDENSITY(%NA,2.0)", "NA"}, {"%LOGDENSITY(-1.0,2.0)", "NA"},
      {"%LOGTDENSITY(1.0,%NA,5.0)", "NA"}, {"%TDENSITY(%NA,3.0)", "NA"}, {"%RANLOGKERNEL()", "0"},
  };
  for (const Case& c : cases) {
    int type = 0;
    EvalCell r;
    // Caught per case, so one expression that raises an error is reported and the remaining rows
    // still run. The continue matters, because r has no result to compare then.
    try {
      r = Run(c.text, &type);
    } catch (const InterpreterUnwind& u) {
      ADD_FAILURE() << c.text << " raised " << u.code;
      continue;
    }
    EXPECT_EQ(Show(r, type), c.value) << c.text;
  }
}

// Every REAL function computed here gives NA when any one of its REAL arguments is NA.
TEST_F(Builtins, MissingArgumentsGiveMissingValues) {
  // Counts the calls really made. The filters below skip many functions, and without this count a
  // table that matched nothing would pass.
  int checked = 0;
  for (const BuiltinFunction& f : FunctionTable()) {
    // Functions without a handler in this module are not computed here and are left out.
    if (!BuiltinHandler(f.code)) continue;
    const int32_t* sig = SignatureList(f.signature);
    // The first signature entry is the result type. Functions that do not return a REAL are
    // skipped, and so are those whose argument list is open, as there is no fixed list to fill in.
    if (sig[0] != 2 || sig[1] == kSigOpen) continue;
    std::vector<int> args;  // left to right
    // The signature stores the arguments last to first; inserting at the front restores the order
    // in which they are written.
    for (const int32_t* p = sig + 1; *p != kSigEnd; ++p) args.insert(args.begin(), *p);
    if (args.empty()) continue;
    for (size_t k = 0; k < args.size(); ++k) {
      if (args[k] != 2) continue;
      std::string text = std::string(f.name) + "(";
      for (size_t j = 0; j < args.size(); ++j) {
        if (j) text += ",";
        // Builds a call with one NA and harmless values elsewhere. For arguments REAL, INTEGER,
        // REAL this yields (%NA,2,0.5) and then (0.5,2,%NA). The question mark stands for a type
        // with no simple literal, and such a call is dropped below.
        text += j == k ? "%NA" : args[j] == 2 ? "0.5" : args[j] == 1 ? "2" : "?";
      }
      text += ")";
      if (text.find('?') != std::string::npos) continue;
      int type = 0;
      const EvalCell r = Run(text, &type);
      EXPECT_EQ(Show(r, type), "NA") << text;
      ++checked;
    }
  }
  // A lower bound, not an exact count, so adding functions to the table does not break the test.
  EXPECT_GT(checked, 60);
}

// Arguments outside a function's range give NA too.
TEST_F(Builtins, OutOfRangeArgumentsGiveMissingValues) {
  // These calls must return normally: an error raised by one of them would end the test, since
  // nothing here catches it. The last text overflows a double while being read.
  for (const char* text :
       {"LOG(0.0)", "SQRT(-4.0)", "%ACOS(2.0)", "%ASIN(-2.0)", "%LOGCDF(-1.0,1.0)", "%PAYMENT(100.0,-0.1,5.0)",
        "%BOXCOX(-1.0,0.0)", "%OVCHECK(1e60)", "%LNGAMMA(0.0)", "%GAMMA(-1.0)", "%INVNORMAL(1.5)",
        "%INVCHISQR(2.0,3.0)", "%INVTTEST(-0.5,3.0)", "%CHISQR(1.0,-2.0)", "%TTEST(1.0,-2.0)",
        "%FTEST(1.0,-1.0,3.0)", "%BETAINC(0.5,-2.0,3.0)", "%GAMMAINC(1.0,-1.0)", "%LNBETA(-1.0,2.0)",
        "%NEGBIN(1.0,2.0,1.5)", "%INVGED(1.5,1.0)", "%INVGP(1.5,0.1,0.0,1.0)", "%INVGEV(-0.5,0.1,0.0,1.0)",
        "%VALUE(\"1e999\")"}) {
    int type = 0;
    const EvalCell r = Run(text, &type);
    // The unquoted NA is printed for REAL results alone, so this checks the result type along with
    // the value.
    EXPECT_EQ(Show(r, type), "NA") << text;
  }
}

// Each expression must raise the given number; Error would return 0 if it ran through.
TEST_F(Builtins, NumberedErrors) {
  EXPECT_EQ(Error("%STRVAL(1.5,\"abc\")"), 1204);
  EXPECT_EQ(Error("%REGSTART()"), 626);
  // The result would have 300,000,000 characters, whereas the value table accepts 300,000.
  EXPECT_EQ(Error("%STRLEN(%STRREP(\"abc\",100000000))"), 629);
  // The matrix [[1, 2], [2, 4]] is singular: 1*4 - 2*2 = 0.
  EXPECT_EQ(Error("%CXINV(||%CMPLX(1.0,0.0),%CMPLX(2.0,0.0)|%CMPLX(2.0,0.0),%CMPLX(4.0,0.0)||)"), 614);
  EXPECT_EQ(Error("%DOT(||1,2,3||,||1,2||)"), 602);
  EXPECT_EQ(Error("%RANCOMBO(3,5)"), 630);
  EXPECT_EQ(Error("%BESTREP(||1.5||,0)"), 630);
  EXPECT_EQ(Error("%RANPERMUTE(-1)"), 630);
  EXPECT_EQ(Error("%LOGDENSITY(\"a\",1.0)"), 630);
  // The arguments have valid types but unequal sizes, a 2 by 2 matrix with three values, so this
  // gives the size error 602 and not the type error 630 of the line above.
  EXPECT_EQ(Error("%LOGDENSITY(||1,0|0,1||,||1,2,3||)"), 602);
  // Integer arguments are accepted where reals are usual. The value is -log(2 pi)/2, the standard
  // normal log density at 0.
  EXPECT_DOUBLE_EQ(Run("%LOGDENSITY(1,0)").d, -0.9189385332046728);
}

TEST_F(Builtins, ArrayReductions) {
  EXPECT_DOUBLE_EQ(Run("%DOT(||1,2,3||,||4,5,6||)").d, 32.0);
  EXPECT_DOUBLE_EQ(Run("%NORMSQR(||1,2,3||)").d, 14.0);
  // x'Ax with x = (1, 2): 2*1 + 2*(1*1*2) + 3*4 = 18.
  EXPECT_DOUBLE_EQ(Run("%QFORM(||2,1|1,3||,||1,2||)").d, 2 + 2 * 2 + 12.0);
  // The first array holds the diagonal weights and the second is squared: 1*9 + 2*16 = 41.
  EXPECT_DOUBLE_EQ(Run("%QFORMD(||1,2||,||3,4||)").d, 9 + 32.0);
  // The largest plain difference is 1; the result is 0.5 because |2 - 3| is divided by 2, the
  // entry of the first array.
  EXPECT_DOUBLE_EQ(Run("%TESTDIFF(||2,0.5||,||3,0.75||)").d, 0.5);
  EXPECT_EQ(Run("%ROWS(||1,2,3|4,5,6||)").i, 2);
  EXPECT_EQ(Run("%COLS(||1,2,3|4,5,6||)").i, 3);
  EXPECT_DOUBLE_EQ(Run("%SCALAR(||7,2||)").d, 7.0);
  EXPECT_DOUBLE_EQ(Run("%VALID(||1,%NA||)").d, 0.0);
  EXPECT_DOUBLE_EQ(Run("%VALID(||1,2||)").d, 1.0);
  // All the weight is on the third branch, so the draw has one possible outcome and needs no fixed
  // seed.
  EXPECT_EQ(Run("%RANBRANCH(||0,0,1||)").i, 3);
  EXPECT_EQ(Run("%ROWS(%RANPERMUTE(5))").i, 5);
  // Both ends of the range can occur, so either value passes.
  const int r = Run("%RANINTEGER(3,4)").i;
  EXPECT_TRUE(r == 3 || r == 4);
}

// Two unit weights make a chi-squared(2): P(Q <= x) = 1 - exp(-x/2); a symmetric matrix
// gives its eigenvalues (3 and 1 here) as the weights. The inversion is good to 1e-10 here.
TEST_F(Builtins, QuadFormDistributions) {
  // Stores one element through the array's own addressing. For the symmetric arrays below, just
  // the elements on and below the diagonal are written.
  auto put = [](void* a, int i, int j, double d) { std::memcpy(HostArrayElement(a, i, j), &d, sizeof d); };
  void* w = FindOrCreateVariable("QW", 0x12);
  HostDimensionArray(w, 2, 1);
  void* s = FindOrCreateVariable("QS", 0x32);
  HostDimensionArray(s, 2, 2);
  void* e = FindOrCreateVariable("QE", 0x32);
  HostDimensionArray(e, 2, 2);
  put(w, 1, 1, 1.0);
  put(w, 2, 1, 1.0);
  put(e, 1, 1, 1.0);
  put(e, 2, 1, 0.0);
  put(e, 2, 2, 1.0);
  put(s, 1, 1, 2.0);
  put(s, 2, 1, 1.0);
  put(s, 2, 2, 2.0);
  EXPECT_NEAR(Run("%QFORMDPDF(QW,3.0)").d, 1 - std::exp(-1.5), 1e-10);
  // The identity has eigenvalues 1 and 1, so the matrix form must give the same probability as the
  // two unit weights.
  EXPECT_NEAR(Run("%QFORMPDF(QE,3.0)").d, 1 - std::exp(-1.5), 1e-10);
  const double from_matrix = Run("%QFORMPDF(QS,4.0)").d;
  // The second weight is still 1, so the weights are now 3 and 1, the eigenvalues of QS, and both
  // routes describe the same distribution.
  put(w, 1, 1, 3.0);
  EXPECT_NEAR(from_matrix, Run("%QFORMDPDF(QW,4.0)").d, 1e-9);
  int type = 0;
  for (const char* text : {"%QFORMDPDF(QW,%NA)", "%QFORMPDF(QS,%NA)"}) {
    const EvalCell r = Run(text, &type);
    // The type is checked first, because the real member means nothing if the result is of another
    // type.
    EXPECT_EQ(type & 0xFFF, 2) << text;
    EXPECT_FALSE(IsValidValue(r.d)) << text;
  }
  // A missing weight, as opposed to a missing point, must also give a missing result.
  put(w, 2, 1, MissingValue);
  EXPECT_FALSE(IsValidValue(Run("%QFORMDPDF(QW,1.0)").d));
  // A tiny weight is a form like any other: 1e-5 z^2 <= 1 is all but certain.
  put(w, 1, 1, 1e-5);
  put(w, 2, 1, 0.0);
  // The condition amounts to |z| <= 316, so the exact probability is 1 to well within the
  // tolerance.
  EXPECT_NEAR(Run("%QFORMDPDF(QW,1.0)").d, 1.0, 1e-12);
}

TEST_F(Builtins, ComplexEigenDecompositionGivesValuesAndVectors) {
  // [[2, i], [-i, 2]] has eigenvalues 1 and 3.
  int type = 0;
  const EvalCell r =
      Run("%CXEIGDECOMP(||%CMPLX(2.0,0.0),%CMPLX(0.0,1.0)|%CMPLX(0.0,-1.0),%CMPLX(2.0,0.0)||)", &type);
  // The full type is compared here, without the mask used elsewhere: the result is an array whose
  // elements are themselves complex arrays.
  EXPECT_EQ(type, 0x123);
  HostArrayInfo info;
  // An assertion and not an expectation, since the rest of the test follows pointers taken from
  // this array.
  ASSERT_TRUE(HostArrayGet(r.p, &info));
  EXPECT_EQ(info.rows, 2);
  // The outer array has the eigenvalues in row 1 and the eigenvectors in row 2, so each is fetched
  // first and then indexed itself. The eigenvalues are expected in ascending order.
  void* values = HostArrayElement(r.p, 1, 1);
  void* vectors = HostArrayElement(r.p, 2, 1);
  const Complex* l1 = static_cast<const Complex*>(HostArrayElement(values, 1, 1));
  const Complex* l2 = static_cast<const Complex*>(HostArrayElement(values, 2, 1));
  EXPECT_NEAR(l1->re, 1.0, 1e-12);
  EXPECT_NEAR(l2->re, 3.0, 1e-12);
  // A v = lambda v for the first column.
  const Complex v1 = *static_cast<const Complex*>(HostArrayElement(vectors, 1, 1));
  const Complex v2 = *static_cast<const Complex*>(HostArrayElement(vectors, 2, 1));
  // row 1: 2 v1 + i v2 = v1
  EXPECT_NEAR(2 * v1.re - v2.im, v1.re, 1e-12);
  // Multiplying v2 by i turns (re, im) into (-im, re), which is why the real equation uses -v2.im
  // and this one +v2.re. The equation is homogeneous, so it holds however the eigenvector is
  // scaled.
  EXPECT_NEAR(2 * v1.im + v2.re, v1.im, 1e-12);
}

// ---------------------------------------------------------------- derivatives

struct GradCase {
  // Expression in X, Y and Z. It need not use all three; the derivative for an absent variable
  // must then be 0.
  const char* text;
  // Point at which the gradient is taken. It has to lie inside the function's domain with room for
  // the difference step, and away from kinks, which is why ABS is tried at -0.3 and 0.3 here and
  // not at 0.
  double x, y, z;
};

// Runs the same code in two evaluators. The gradient evaluator's value must equal the ordinary
// one, and each partial derivative must agree with a central difference made from ordinary runs.
TEST_F(Builtins, GradientAgreesWithCentralDifferencesAndValueWithMachine) {
  const GradCase cases[] = {
      {"X+Y-Z", 1.5, 0.5, 3}, {"X*Y", 1.5, -0.5, 3}, {"X/Y", 1.5, 0.7, 3}, {"X**Y", 1.5, 0.7, 3},
      {"X^3", 1.5, 0.7, 3}, {"-X*Z", 0.3, 0.7, 3}, {"SIN(X)*COS(Y)", 0.3, 0.7, 3}, {"TAN(X)", 0.3, 0.7, 3},
      {"%COT(X)+%SEC(Y)+%CSC(Z)", 0.3, 0.7, 2}, {"%ACOS(X)+%ASIN(Y)+%ATAN(Z)", 0.3, 0.7, 2},
      {"%COSH(X)+%SINH(Y)+%TANH(Z)", 0.3, 0.7, 2}, {"LOG(X)+EXP(Y)+SQRT(Z)", 0.3, 0.7, 2},
      {"ABS(X)", -0.3, 0.7, 2}, {"ABS(X)", 0.3, 0.7, 2}, {"%DENSITY(X)", 0.3, 0.7, 2}, {"%CDF(X)", -0.3, 0.7, 2},
      {"%ZTEST(X)", 0.4, 0.7, 2}, {"%ZTEST(X)", -0.4, 0.7, 2}, {"%INVNORMAL(Y)", 0.4, 0.7, 2},
      {"%MILLS(X)", 0.4, 0.7, 2}, {"%MILLS(X)", -1.4, 0.7, 2}, {"%DMILLS(X)", 0.4, 0.7, 2},
      {"%GAMMA(X)", 2.4, 0.7, 2}, {"%LNGAMMA(X)", 2.4, 0.7, 2}, {"%DIGAMMA(X)", 2.4, 0.7, 2},
      {"%FACTORIAL(X)", 2.4, 0.7, 2}, {"%BOXCOX(X,Y)", 2.4, 0.7, 2}, {"%BOXCOX(X,Y)", 2.4, 1.0, 2},
      {"%BOXCOX(X,Y)", 2.4, 0.0, 2}, {"%LOGCDF(X,Y)", 2.4, 0.7, 2}, {"%TDENSITY(X,Z)", 0.4, 0.7, 5},
      {"%TTEST(X,Z)", 0.4, 0.7, 5}, {"%TTEST(X,Z)", -0.4, 0.7, 5}, {"%INVTTEST(Y,Z)", 0.4, 0.3, 5},
      {"%CHISQR(X,Z)", 2.4, 0.3, 5}, {"%CHISQRDENSITY(X,Z)", 2.4, 0.3, 5}, {"%INVCHISQR(Y,Z)", 2.4, 0.3, 5},
      {"%POISSON(X,3)", 2.4, 0.3, 5}, {"%LNBETA(X,Z)", 2.4, 0.3, 5}, {"%BETAINC(Y,X,Z)", 2.4, 0.3, 5},
      {"%GAMMAINC(X,Z)", 2.4, 0.3, 5}, {"%NEGBIN(X,Z,Y)", 2.0, 0.3, 5}, {"%LOGNEGBIN(X,Z,Y)", 2.0, 0.3, 5},
      {"%ANNUITY(X,Y,Z)", 100, 0.05, 10}, {"%ANNUITY(X,Y,Z)", 100, 0.05, -10}, {"%PAYMENT(X,Y,Z)", 100, 0.05, 10},
      {"%MAX(X,2.0)+%MIN(Y,Z)*0.0", 1, 0.5, 3}, {"FLOAT(FIX(X))+X", 1.7, 0.5, 3},
      {"%IF(0,X,Y)*0.0+X", 1.7, 0.5, 3}, {"%LOGDENSITY(Z,X)", 0.4, 0.5, 2}, {"%LOGTDENSITY(Z,X,Y)", 0.4, 5, 2},
      {"X*FLOAT(2000:2+2000:1:3+%CAL(2001,1))", 0.4, 5, 2},
  };
  for (const GradCase& c : cases) {
    std::vector<int64_t> code;
    {
      // The inner block ends the life of the text input before the expression runs; the code has
      // been copied out by then.
      ExprTextInput input(std::string(c.text) + "\n");
      if (CompileExpression(11, kCtxLast) != 1) ADD_FAILURE() << c.text;
      code = CurrentExpressionCode();
    }
    *x_ = c.x, *y_ = c.y, *z_ = c.z;
    // Differentiation is with respect to addresses: a load from one of these locations counts as a
    // variable, and the gradient comes back in the order of this table.
    const double* vars[3] = {x_, y_, z_};
    double value = 0;
    double grad[3] = {0, 0, 0};
    try {
      RunExpressionWithGradient(code.data(), vars, 3);
      // Value and gradient are saved at once, because the runs below write to the same result
      // cell.
      value = EvalResultCell()->d;
      std::memcpy(grad, GradientResult(), sizeof grad);
    } catch (const InterpreterUnwind& u) {
      // Tests whether the text starts with %IF. That function has no derivative, so error 627 is
      // the expected outcome and there are no numbers to compare.
      if (std::string(c.text).rfind("%IF", 0) == 0) {
        EXPECT_EQ(u.code, 627);
        continue;
      }
      std::string words;
      // The code words are put in the failure message to show which instruction was not handled.
      for (int64_t w : code) words += " " + std::to_string(w);
      ADD_FAILURE() << c.text << " raised " << u.code << ":" << words;
      continue;
    }
    const double machine = RunReal(code);
    // Compares bits, not numbers: the two evaluators must do the same arithmetic down to the last
    // digit and to the sign of a zero.
    EXPECT_EQ(std::memcmp(&machine, &value, sizeof value), 0) << c.text << ": " << machine << " vs " << value;
    double* v[3] = {x_, y_, z_};
    for (int k = 0; k < 3; ++k) {
      const double saved = *v[k];
      // The step grows with the variable: at X = 1.5 it is 1.5e-5 and at X = 100 it is 1e-3, while
      // values below 1 in size use 1e-5. A fixed tiny step would drown in rounding at large
      // values.
      const double h = 1e-5 * std::max(1.0, std::fabs(saved));
      *v[k] = saved + h;
      const double up = RunReal(code);
      *v[k] = saved - h;
      const double down = RunReal(code);
      *v[k] = saved;
      const double fd = (up - down) / (2 * h);
      // The tolerance is absolute for derivatives up to 1 in size and relative above that.
      EXPECT_NEAR(grad[k], fd, 1e-6 * std::max(1.0, std::fabs(fd))) << c.text << " d/d" << "XYZ"[k];
    }
  }
}

TEST_F(Builtins, DerivativeEdgeCases) {
  // Derivative with respect to X alone. X may be set after compiling because the code fetches it
  // at run time; Y is not in the one-entry table and so counts as a constant.
  auto grad1 = [&](const char* text, double x) {
    auto code = Compile(text);
    *x_ = x;
    const double* vars[1] = {x_};
    RunExpressionWithGradient(code.data(), vars, 1);
    return GradientResult()[0];
  };
  EXPECT_DOUBLE_EQ(grad1("X*X", 3), 6.0);
  EXPECT_DOUBLE_EQ(grad1("SQRT(X)", 4), 0.25);
  EXPECT_DOUBLE_EQ(grad1("LOG(X)", 2), 0.5);
  // At the kink the derivative is taken from the negative side.
  EXPECT_DOUBLE_EQ(grad1("ABS(X)", 0), -1.0);
  EXPECT_DOUBLE_EQ(grad1("%MAX(X,2.0)", 5), 0.0);
  EXPECT_DOUBLE_EQ(grad1("Y*2.0", 5), 0.0);
  EXPECT_DOUBLE_EQ(grad1("3.0", 5), 0.0);
  // The denominator is exactly 0; the run finishes without an error and the gradient is not a
  // finite number.
  EXPECT_FALSE(std::isfinite(grad1("Y/(X-X)", 5)));
  // An assignment passes the assigned value's gradient on.
  EXPECT_DOUBLE_EQ(grad1("Y=X*X", 2), 4.0);
}

// Array elements are variables when their addresses are in the table; the others are
// constants. Covers the element references, the stack copy of assignments and lags.
TEST_F(Builtins, GradientThroughArrayElements) {
  void* v = FindOrCreateVariable("V", 0x12);
  HostDimensionArray(v, 3, 1);
  for (int i = 1; i <= 3; ++i) {
    // The elements become 1.5, 3 and 4.5.
    const double d = i * 1.5;
    std::memcpy(HostArrayElement(v, i, 1), &d, sizeof d);
  }
  // V(2) is variable 0 and X is variable 1. V(1) and V(3) are absent from the table and therefore
  // constants.
  const double* vars[2] = {static_cast<const double*>(HostArrayElement(v, 2, 1)), x_};
  *x_ = 2.0;
  // An element outside the array is an error in both evaluators.
  auto outside = Compile("V(3)*V(2)+V(4)*0.0");
  EXPECT_EQ(GradientError(outside, vars), 624);
  EXPECT_EQ(Error("V(4)"), 624);
  // For the first text with V(2) = 3 and X = 2, the value is 3*3*2 + 1.5 = 19.5, the derivative by
  // V(2) is 2*3*2 = 12 and the derivative by X is 9. In the last text X does not occur, so its
  // derivative is 0.
  for (const char* text : {"V(2)*V(2)*X+V(1)", "SIN(V(2))*0.0+V(2)/X", "Y=V(2)*X", "V(3)*V(2)"}) {
    auto code = Compile(text);
    RunExpressionWithGradient(code.data(), vars, 2);
    const double value = EvalResultCell()->d;
    const double g0 = GradientResult()[0], g1 = GradientResult()[1];
    const double machine = RunReal(code);
    // The checks are skipped where the ordinary run gives a missing value, as there is nothing to
    // compare with.
    if (IsValidValue(machine)) { EXPECT_DOUBLE_EQ(value, machine) << text; }
    double* e = static_cast<double*>(HostArrayElement(v, 2, 1));
    // The element is restored after the two shifted runs, so the X differences and the next text
    // start from the same point.
    const double saved = *e;
    *e = saved + 1e-6;
    const double up = RunReal(code);
    *e = saved - 1e-6;
    const double down = RunReal(code);
    *e = saved;
    if (IsValidValue(up)) { EXPECT_NEAR(g0, (up - down) / 2e-6, 1e-5) << text; }
    *x_ = 2.0 + 1e-6;
    const double xu = RunReal(code);
    *x_ = 2.0 - 1e-6;
    const double xd = RunReal(code);
    *x_ = 2.0;
    if (IsValidValue(xu)) { EXPECT_NEAR(g1, (xu - xd) / 2e-6, 1e-5) << text; }
  }
}

TEST_F(Builtins, DerivativeRefusesWhatItCannotDifferentiate) {
  const double* vars[1] = {x_};
  for (const char* text : {"%STRLEN(\"ab\")*X", "%IF(X,1.0,2.0)", "%TRIGAMMA(X)", "%CABS(%CMPLX(X,1.0))"}) {
    auto code = Compile(text);
    // The stack height is noted so that the check below can show that a refused gradient unwinds
    // what it had pushed and leaves the evaluator usable.
    const int top = EvalStackTop();
    int raised = 0;
    try {
      RunExpressionWithGradient(code.data(), vars, 1);
    } catch (const InterpreterUnwind& u) {
      raised = u.code;
    }
    EXPECT_EQ(raised, 627) << text;
    EXPECT_EQ(EvalStackTop(), top);
  }
  auto code = Compile("X*X");
  // Repeated addresses are enough here, since the limit concerns the number of derivatives asked
  // for and not the distinct variables.
  std::vector<const double*> many(100000, x_);
  int raised = 0;
  try {
    RunExpressionWithGradient(code.data(), many.data(), static_cast<int>(many.size()));
  } catch (const InterpreterUnwind& u) {
    raised = u.code;
  }
  EXPECT_EQ(raised, 628);
  // Many derivatives within the limit work: the area grows.
  std::vector<const double*> some(2000, y_);
  // One X among 2000 entries for Y: the derivative of X*X at 3 must land at index 1234 and nowhere
  // near index 0.
  some[1234] = x_;
  *x_ = 3;
  RunExpressionWithGradient(code.data(), some.data(), static_cast<int>(some.size()));
  EXPECT_DOUBLE_EQ(GradientResult()[1234], 6.0);
  EXPECT_DOUBLE_EQ(GradientResult()[0], 0.0);
}

// Random-array and posterior draws at fixed seeds: their sample moments
// against the distributions' own, and the grid draw's distribution function.
class Draws : public Builtins {
 protected:
  void SetUp() override {
    // The base setup comes first, then the seed, so each test starts from the same random sequence
    // whichever tests ran before it. The statistical bounds below therefore give the same outcome
    // on each run.
    Builtins::SetUp();
    SeedRandomGenerator(20261214);
  }
  // Compiles once into the member that Draw reruns, which saves a compilation per sample. It must
  // be called before Draw.
  void CompileDraw(const std::string& text) { code_ = Compile(text); }
  // Runs the compiled expression; the array result's elements column by column.
  std::vector<double> Draw() {
    // Releases the previous draw's temporary array, so thousands of draws do not pile up. This
    // does no harm to earlier samples, whose numbers were copied into vectors.
    MemFreeTemp();
    RunExpression(code_.data());
    const EvalCell& c = *EvalResultCell();
    // A scalar draw becomes a list of one element, so Moments treats scalars and arrays alike.
    if (!et::IsArray(c.type)) return {c.d};
    HostArrayInfo info;
    HostArrayGet(c.p, &info);
    // The number of columns to read depends on the shape. A symmetric matrix is read as a full
    // square, so a 2 by 2 result gives four numbers, with the off-diagonal element appearing
    // twice.
    const int cols = info.shape == et::kAggVector ? 1 : info.shape == et::kAggSymmetric ? info.rows : info.columns;
    std::vector<double> v;
    for (int j = 1; j <= cols; ++j)
      for (int i = 1; i <= info.rows; ++i) {
        double d;
        std::memcpy(&d, HostArrayElement(c.p, i, j), sizeof d);
        v.push_back(d);
      }
    return v;
  }
  // A SYMMETRIC (or VECTOR) variable with the values, rows of the lower triangle.
  void Symmetric(const char* name, int n, std::initializer_list<double> lower) {
    void* a = FindOrCreateVariable(name, et::kSymmetric);
    HostDimensionArray(a, n, n);
    // Walks the list in step with the triangle: for n = 2, {2, 0.5, 1} fills (1,1), (2,1) and
    // (2,2). The list must hold n(n+1)/2 values.
    auto it = lower.begin();
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= i; ++j, ++it) std::memcpy(HostArrayElement(a, i, j), &*it, sizeof(double));
  }
  void Vector(const char* name, std::initializer_list<double> values) {
    void* a = FindOrCreateVariable(name, et::kVector);
    // The variable may exist already with another length, so it is dimensioned anew for each list.
    HostDimensionArray(a, static_cast<int>(values.size()), 1);
    int i = 1;
    for (double v : values) std::memcpy(HostArrayElement(a, i++, 1), &v, sizeof v);
  }
  // Means and covariances (column-major) of `count` draws.
  void Moments(int count, std::vector<double>* mean, std::vector<double>* cov) {
    // The draws are kept because the covariances need the finished means, which takes a second
    // pass. At least two draws are required, since the divisor is count - 1.
    std::vector<std::vector<double>> draws;
    for (int k = 0; k < count; ++k) draws.push_back(Draw());
    const size_t n = draws[0].size();
    mean->assign(n, 0.0);
    cov->assign(n * n, 0.0);
    for (const auto& d : draws)
      for (size_t i = 0; i < n; ++i) (*mean)[i] += d[i] / count;
    for (const auto& d : draws)
      for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) (*cov)[i * n + j] += (d[i] - (*mean)[i]) * (d[j] - (*mean)[j]) / (count - 1);
  }

};

// Sample size behind the tolerances. A mean is allowed four standard errors: with variance 12 that
// is 4*sqrt(12/20000), about 0.098.
constexpr int kDraws = 20000;

TEST_F(Draws, WishartHasMeanNuTimesIdentityAndItsVariances) {
  CompileDraw("%RANWISHART(2,6.0)");
  std::vector<double> mean, cov;
  Moments(kDraws, &mean, &cov);
  // Elements (1,1), (2,1), (1,2), (2,2): E = nu I, Var(W_ii) = 2 nu, Var(W_12) = nu.
  const double nu = 6.0;
  const double want[4] = {nu, 0.0, 0.0, nu}, var[4] = {2 * nu, nu, nu, 2 * nu};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(mean[k], want[k], 4 * std::sqrt(var[k] / kDraws)) << k;
    // Index k*4 + k picks the variance of element k from the 4 by 4 covariance matrix. Its
    // tolerance is relative, 0.72 for a variance of 12.
    EXPECT_NEAR(cov[k * 4 + k], var[k], 0.06 * var[k]) << k;
  }
}

TEST_F(Draws, StudentTHasVarianceNuOverNuLessTwo) {
  CompileDraw("%RANT(5.0)");
  std::vector<double> mean, cov;
  Moments(kDraws, &mean, &cov);
  EXPECT_NEAR(mean[0], 0.0, 4 * std::sqrt(5.0 / 3.0 / kDraws));
  // The tails are heavy: with 5 degrees of freedom the kurtosis is 9, so the sample variance has a
  // standard error of about 0.033 even at this sample size.
  EXPECT_NEAR(cov[0], 5.0 / 3.0, 0.08);
}

TEST_F(Draws, PosteriorFromTwoSourcesHasThePooledMeanAndPrecision) {
  // H = H1 + H2 = [[3, 1], [1, 2]], v = H1 b1 + H2 b2 = (2, 0.5) + (1, 2) = (3, 2.5);
  // mean H^-1 v = (0.7, 0.9), covariance H^-1 = [[0.4, -0.2], [-0.2, 0.6]].
  Symmetric("H1", 2, {2.0, 0.5, 1.0});
  Symmetric("H2", 2, {1.0, 0.5, 1.0});
  Vector("B1", {1.0, 0.0});
  Vector("B2", {0.0, 2.0});
  CompileDraw("%RANMVPOST(H1,B1,H2,B2)");
  std::vector<double> mean, cov;
  Moments(kDraws, &mean, &cov);
  const double m[2] = {0.7, 0.9}, c[4] = {0.4, -0.2, -0.2, 0.6};
  // In a 2 by 2 matrix stored as four numbers, index i*3 gives the diagonal entries 0 and 3.
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(mean[i], m[i], 4 * std::sqrt(c[i * 3] / kDraws)) << i;
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(cov[k], c[k], 0.03) << k;
}

TEST_F(Draws, PosteriorFromCrossProductsAddsTheData) {
  // Regressor block XX = [[4, 1], [1, 2]], X'y = (2, 3), h = 0.5, prior H = I,
  // mean b = (1, -1): H_post = [[3, 0.5], [0.5, 2]], v = (1 + 1, -1 + 1.5) = (2, 0.5).
  Symmetric("C", 3, {4.0, 1.0, 2.0, 2.0, 3.0, 9.0});
  Symmetric("HP", 2, {1.0, 0.0, 1.0});
  Vector("BP", {1.0, -1.0});
  CompileDraw("%RANMVPOSTCMOM(C,0.5,HP,BP)");
  std::vector<double> mean, cov;
  Moments(kDraws, &mean, &cov);
  const double det = 3.0 * 2.0 - 0.25;
  // Inverse of the posterior precision, with determinant 5.75. The mean follows as (2*2 -
  // 0.5*0.5)/5.75 = 0.652 and (-0.5*2 + 3*0.5)/5.75 = 0.087. The last element of C, 9, plays no
  // part in the expected values.
  const double inv[4] = {2.0 / det, -0.5 / det, -0.5 / det, 3.0 / det};
  const double m[2] = {inv[0] * 2.0 + inv[1] * 0.5, inv[2] * 2.0 + inv[3] * 0.5};
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(mean[i], m[i], 4 * std::sqrt(inv[i * 3] / kDraws)) << i;
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(cov[k], inv[k], 0.02) << k;
}

TEST_F(Draws, GridDrawFollowsTheTriangle) {
  Vector("GX", {0.0, 1.0, 2.0});
  // Density heights at the grid points, joined by straight lines; this triangle has area 1.
  Vector("GF", {0.0, 1.0, 0.0});
  CompileDraw("%RANGRID(GX,GF)");
  std::vector<double> x;
  for (int k = 0; k < 5000; ++k) x.push_back(Draw()[0]);
  // The comparison below uses ranks, so the sample must be in ascending order.
  std::sort(x.begin(), x.end());
  // Exact distribution function of the triangle: F(0.5) = 0.125, F(1.5) = 0.875, and both branches
  // give 0.5 at the peak.
  const auto F = [](double v) { return v < 1.0 ? v * v / 2.0 : 1.0 - (2.0 - v) * (2.0 - v) / 2.0; };
  double D = 0.0;
  const double n = static_cast<double>(x.size());
  // The empirical distribution jumps from i/n to (i+1)/n at each sample point, so the largest gap
  // can occur on either side of the jump and both are measured.
  for (size_t i = 0; i < x.size(); ++i) D = std::max({D, std::fabs(F(x[i]) - i / n), std::fabs((i + 1) / n - F(x[i]))});
  EXPECT_LT(D, 1.36 / std::sqrt(n));  // the 5% critical value
  EXPECT_GE(x.front(), 0.0);
  EXPECT_LE(x.back(), 2.0);
}

TEST_F(Draws, GridDrawSkipsIntervalsWithoutMass) {
  Vector("GX", {0.0, 1.0, 2.0, 3.0});
  // The density falls from 1 to 0 on the first interval, is zero on the second and rises back to 1
  // on the third. The outer intervals have equal mass and the middle one has none.
  Vector("GF", {1.0, 0.0, 0.0, 1.0});
  CompileDraw("%RANGRID(GX,GF)");
  int low = 0;
  for (int k = 0; k < 2000; ++k) {
    const double v = Draw()[0];
    EXPECT_FALSE(v > 1.0 && v < 2.0) << v;
    low += v <= 1.0;
  }
  // Half of the draws should fall in the first interval. The count has variance 2000*0.25 = 500,
  // so four standard deviations allow about 89 either way.
  EXPECT_NEAR(low, 1000, 4 * std::sqrt(500.0));
}

}  // namespace
