// Built-in functions computed by the expression machine. Each handler takes its arguments
// from the stack (first argument lowest) and leaves the value in the first argument's cell.
#include "instructions/functions/builtins.h"
#include "instructions/functions/builtins_support.h"
#include "instructions/functions/matrixfuncs.h"
#include "instructions/functions/matrixlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/workspace/arrays.h"
#include "core/calendar/calendar.h"
#include "core/base/errors.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprhost.h"
#include "core/lang/exprtypes.h"
#include "core/base/missing.h"
#include "core/base/names.h"
#include "core/base/output.h"
#include "core/workspace/series.h"
#include "numerics/signal/complexmath.h"
#include "numerics/linalg/dense.h"
#include "numerics/special/distributions.h"
#include "numerics/random/random.h"
#include "numerics/special/special.h"

// Computes the scalar, complex, calendar and text built-ins of the expression language and binds
// their codes to handlers. RegisterBuiltinFunctions gives a whole family of codes one handler
// (Scalar, Library, ComplexFn, Calendar, Strings), which switches on the code, reads its arguments
// through Arg or EvalCellAt and finishes through one of the Return helpers. One-argument real
// functions come from a macro table instead, so that the handler and the plain double-to-double
// functions share one definition. Results also depend on shared settings: CurrentCalendar,
// DefaultComplexLength and DefaultLength. Codes registered here are kept in g_own as well, so that
// BuiltinHandler can look them up.
void RegisterMoreBuiltinFunctions();  // builtins_arrays.cpp
void RegisterDrawAndOrderFunctions();  // builtins_draws.cpp

namespace {
using builtins::Arg;
using builtins::kNA;
using builtins::Result;
using builtins::Valid;
constexpr double kTwoPi = 6.283185307179586;
// Longest text a string function builds; beyond it the result is refused rather than cut.
constexpr int64_t kMaxStringResult = 16 * 1024 * 1024;
// In these helpers n is the number of arguments the function takes, 0 for a function without any,
// and it must match the n used with Arg. The result overwrites the first argument's cell, so
// arguments have to be read before the call; passing the value as a parameter ensures that here.
void ReturnReal(int n, double v) { Result(n, et::kReal).d = v; }
void ReturnInt(int n, int32_t v) { Result(n, et::kInteger).i = v; }
void ReturnComplex(int n, Complex z) { Result(n, et::kComplex).c = z; }
// Labels are fixed 16-character fields without a terminator: the field is blanked first so that
// short text is padded, and longer text is cut at 16.
void ReturnLabel(int n, const char* text, size_t len) {
  EvalCell& c = Result(n, et::kLabel);
  std::memset(c.label, ' ', 16);
  std::memcpy(c.label, text, std::min<size_t>(len, 16));
}
// Copies the text into temporary host storage before the result cell is written, so text may point
// into an argument's own string. The extra byte holds the terminating NUL.
void ReturnString(int n, const char* text, size_t len) {
  // The size is tested before anything is allocated. The length reported with the error is capped
  // because that parameter is only 32 bits wide.
  if (static_cast<int64_t>(len) > kMaxStringResult) RaiseError(629, static_cast<int32_t>(std::min<size_t>(len, INT32_MAX)));
  char* s = static_cast<char*>(HostTempAlloc(len + 1));
  std::memcpy(s, text, len);
  s[len] = 0;
  Result(n, et::kString).s = s;
}
void ReturnPointer(int n, int type, void* p) { Result(n, type).p = p; }

// The text of a label without its trailing blanks or NULs.
size_t LabelLength(const char* label) {
  // Scans back from the end, so blanks inside the label count: "A B" followed by padding has
  // length 3, and an all-blank label has length 0.
  size_t n = 16;
  while (n > 0 && (label[n - 1] == ' ' || label[n - 1] == 0)) --n;
  return n;
}

// Uses floor rather than truncation, so the result is not negative for negative x: -1.25 gives
// -1.25 - (-2) = 0.75.
double FracOf(double x) { return x - std::floor(x); }

// %ROUND: halves away from zero.
double RoundTo(double x, int32_t n) {
  // A missing value is caught before the arithmetic, which would otherwise turn the missing code
  // into an ordinary-looking number.
  if (!Valid(x)) return kNA;
  const double p = std::pow(10.0, n);
  // Rounds the magnitude and restores the sign afterwards, which is what sends halves away from
  // zero: -2.5 with n = 0 becomes floor(3.0) = 3, then -3. A negative n rounds to the left of the
  // decimal point: 1250 with n = -2 gives 13 / 0.01 = 1300.
  const double r = std::floor(std::fabs(x) * p + 0.5) / p;
  return x < 0 ? -r : r;
}

// Present value of n payments of a at rate r, or with payment set, the level payment that repays
// a. With r = 0.1 and n = 2 the factor f is about 1.7355, so a = 100 gives 173.55 as a value and
// 57.62 as a payment. A rate of zero or below gives NA, which also keeps the division by r valid.
double Annuity(double a, double r, double n, bool payment) {
  if (!Valid(a) || !Valid(r) || !Valid(n) || r <= 0) return kNA;
  const double f = (1.0 - std::pow(1.0 + r, -n)) / r;
  if (payment) return a / f;
  // A negative n makes f negative, and the sign change turns the result into an accumulated value:
  // a = 100, r = 0.1, n = -2 gives f = -2.1 and a result of 210.
  return n < 0 ? -a * f : a * f;
}

// ---- Functions of one REAL argument to a REAL value, missing giving NA ----
// Their handler leaves the value and does nothing else, so a DO body run
// without the machine calls the same functions (RegisterRealOfRealHandler).
#define MOLV_REAL_OF_REAL(X) \
  X(SIN, [](double x) { return std::sin(x); }) \
  X(COS, [](double x) { return std::cos(x); }) \
  X(TAN, [](double x) { return std::tan(x); }) \
  X(LOG, [](double x) { return x > 0 ? std::log(x) : kNA; }) \
  X(EXP, [](double x) { return std::exp(x); }) \
  X(ABS, [](double x) { return std::fabs(x); }) \
  X(SQRT, [](double x) { return x >= 0 ? std::sqrt(x) : kNA; }) \
  X(SIGN, [](double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; }) \
  X(COT, [](double x) { return 1.0 / std::tan(x); }) \
  X(SEC, [](double x) { return 1.0 / std::cos(x); }) \
  X(CSC, [](double x) { return 1.0 / std::sin(x); }) \
  X(ACOS, [](double x) { return std::fabs(x) > 1 ? kNA : std::acos(x); }) \
  X(ASIN, [](double x) { return std::fabs(x) > 1 ? kNA : std::asin(x); }) \
  X(ATAN, [](double x) { return std::atan(x); }) \
  X(COSH, [](double x) { return std::cosh(x); }) \
  X(SINH, [](double x) { return std::sinh(x); }) \
  X(TANH, [](double x) { return std::tanh(x); }) \
  X(FRAC, FracOf) \
  X(NOPREC, [](double x) { return std::fabs(x) <= 1e-12 ? 1.0 : 0.0; }) \
  X(OVCHECK, [](double x) { return x > 1e50 || x < -1e50 ? kNA : x; }) \
  X(DENSITY, [](double x) { return std::exp(-x * x / 2) * 0.3989422804014327; }) \
  X(CDF, [](double x) { double c, t; NormalCdfAndTail(x, &c, &t); return c; }) \
  X(ZTEST, [](double x) { double c, t; NormalCdfAndTail(std::fabs(x), &c, &t); return 2 * t; }) \
  X(INVNORMAL, InverseNormalCdf) \
  X(MILLS, [](double x) { double l, d; NormalInverseMills(x, &l, &d); return l; }) \
  X(DMILLS, [](double x) { double l, d; NormalInverseMills(x, &l, &d); return d; }) \
  X(GAMMA, GammaFunction) \
  X(LNGAMMA, LogGamma) \
  X(DIGAMMA, Digamma) \
  X(TRIGAMMA, Trigamma) \
  X(LNLOGISTIC, LogLogisticCdf) \
  X(FACTORIAL, FactorialFromGamma)
// Wraps a table row in a named function that does the missing test once, so the row bodies need
// not repeat it. The row is taken as __VA_ARGS__ because a lambda body such as "double c, t;"
// contains commas that the preprocessor would treat as argument separators.
#define MOLV_VALUE_FUNCTION(code, ...) \
  double Value##code(double x) { return Valid(x) ? (__VA_ARGS__)(x) : kNA; }
// First of three expansions of the table: here it defines the functions, in ValueFunction it makes
// the switch cases, and in RegisterBuiltinFunctions it registers them. Adding a row therefore
// updates all three, provided fn has a constant of the same name.
MOLV_REAL_OF_REAL(MOLV_VALUE_FUNCTION)
#undef MOLV_VALUE_FUNCTION

RealOfReal ValueFunction(int32_t code) {
  // Generated from the same table, so a code has a case here exactly when it has a row there;
  // other codes give a null pointer.
  switch (code) {
#define MOLV_VALUE_CASE(code, ...) \
  case fn::code: return Value##code;
    MOLV_REAL_OF_REAL(MOLV_VALUE_CASE)
#undef MOLV_VALUE_CASE
    default: return nullptr;
  }
}

// Stack handler shared by the whole table. It looks the function up by code on each call, and the
// missing test happens inside the function it finds.
void RealOfRealValue(int32_t code, const int64_t*) {
  const RealOfReal value = ValueFunction(code);
  if (!value) RaiseError(622, "function");
  ReturnReal(1, value(EvalCellAt(0).d));
}

// ---- INTEGER functions and REAL functions of several arguments ----
void Scalar(int32_t code, const int64_t*) {
  // With a single argument, that argument is the cell at 0, so the Arg addressing used for several
  // arguments is not needed.
  auto x1 = [] { return EvalCellAt(0).d; };
  switch (code) {
    case fn::FLOAT: ReturnReal(1, static_cast<double>(EvalCellAt(0).i)); break;
    case fn::FIX: {
      const double x = x1();
      // Truncates toward zero, so -2.7 gives -2. The range test comes before the cast because
      // converting an out-of-range double to int32_t is undefined; a missing value or a magnitude
      // of 2^31 or more gives 0.
      ReturnInt(1, Valid(x) && std::fabs(x) < 2147483648.0 ? static_cast<int32_t>(std::trunc(x)) : 0);
      break;
    }
    case fn::TSIGN: {
      const double a = Arg(0, 2).d, b = Arg(1, 2).d;
      double v = kNA;
      // Magnitude of a with the sign of b: a = -3, b = 2 gives 3. A zero b gives 0 rather than
      // keeping a's magnitude.
      if (Valid(a) && Valid(b)) v = b == 0.0 ? 0.0 : (b > 0 ? std::fabs(a) : -std::fabs(a));
      ReturnReal(2, v);
      break;
    }
    case fn::CLOCK: case fn::MOD: case fn::IDIV: {
      // Widened to 64 bits so that the most negative integer divided by -1, or negated for CLOCK,
      // does not overflow in the arithmetic.
      const int64_t i = Arg(0, 2).i, n = Arg(1, 2).i;
      int64_t v = 0;
      // A zero divisor leaves the result at 0 for all three functions, since C++ integer division
      // by zero is undefined; only IDIV also reports a warning.
      if (n == 0) {
        if (code == fn::IDIV) ReportWarning(1511);
      } else if (code == fn::MOD) {
        // The remainder takes the sign of the dividend, so -7 and 3 give -1. CLOCK is the form to
        // use for a value that must stay within 1..n.
        v = i % n;
      } else if (code == fn::IDIV) {
        v = i / n;
      } else {
        const int64_t m = std::llabs(n);
        // Wraps i into 1..m instead of 0..m-1. With m = 12, i = 13 gives 12 % 12 + 1 = 1 and i =
        // 12 stays 12; at or below zero it counts back from m, so 0 gives 12 and -1 gives 11.
        v = i > 0 ? (i - 1) % m + 1 : m - ((-i) % m);
      }
      ReturnInt(2, static_cast<int32_t>(v));
      break;
    }
    case fn::IMAX: ReturnInt(2, std::max(Arg(0, 2).i, Arg(1, 2).i)); break;
    case fn::IMIN: ReturnInt(2, std::min(Arg(0, 2).i, Arg(1, 2).i)); break;
    case fn::IABS: {
      const int32_t i = EvalCellAt(0).i;
      // Negates in unsigned arithmetic because negating the most negative int32_t directly is
      // undefined; that one value comes back unchanged.
      ReturnInt(1, i < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(i)) : i);
      break;
    }
    case fn::MAX: case fn::MIN: {
      const double a = Arg(0, 2).d, b = Arg(1, 2).d;
      double v = kNA;
      // Both operands must be present: one missing value makes the result NA rather than selecting
      // the other.
      if (Valid(a) && Valid(b)) v = code == fn::MAX ? std::max(a, b) : std::min(a, b);
      ReturnReal(2, v);
      break;
    }
    case fn::ROUND: ReturnReal(2, RoundTo(Arg(0, 2).d, Arg(1, 2).i)); break;
    case fn::ANNUITY: case fn::PAYMENT:
      ReturnReal(3, Annuity(Arg(0, 3).d, Arg(1, 3).d, Arg(2, 3).d, code == fn::PAYMENT));
      break;
    case fn::BOXCOX: {
      const double x = Arg(0, 2).d, l = Arg(1, 2).d;
      double v = kNA;
      // At l = 0 the power formula would divide by zero, so its limit log(x) is used, with NA for
      // x not above zero. Otherwise x = 9, l = 0.5 gives (3 - 1) / 0.5 = 4.
      if (Valid(x) && Valid(l)) v = l == 0.0 ? (x > 0 ? std::log(x) : kNA) : (std::pow(x, l) - 1.0) / l;
      ReturnReal(2, Valid(v) ? v : kNA);
      break;
    }
    case fn::LOGCDF: {
      const double v = Arg(0, 2).d, x = Arg(1, 2).d;
      double r = kNA;
      // The first argument is a variance, so x is divided by its square root: v = 4, x = 2
      // evaluates the log CDF at 1. A variance of zero or below leaves NA.
      if (Valid(v) && Valid(x) && v > 0) r = LogNormalCdf(x / std::sqrt(v));
      ReturnReal(2, r);
      break;
    }
    default: RaiseError(622, "function");
  }
}

// Library routines of two, three and four REAL arguments; a missing argument gives NA.
void Library(int32_t code, const int64_t*) {
  // The argument count has to be settled before any Arg call, because it locates the arguments as
  // well as the result cell. Two is the default, so a new function with three or four arguments
  // needs a case in this switch.
  int n = 2;
  switch (code) {
    case fn::FTEST: case fn::TDENSITYNC: case fn::TCDFNC: case fn::INVFTEST: case fn::BETAINC:
    case fn::LOGBETADENSITY: case fn::NEGBIN: case fn::LOGNEGBIN: n = 3; break;
    case fn::CHISQRNC: case fn::CHISQRNCDENSITY: case fn::INVCHISQRNC: n = 3; break;
    case fn::GPCDF: case fn::LOGGPDENSITY: case fn::INVGP: case fn::GEVCDF: case fn::LOGGEVDENSITY:
    case fn::INVGEV: n = 4; break;
    default: break;
  }
  // INTEGER arguments by position: df of the noncentral chi-squared, k of %POISSON,
  // the order of %BESSELJ, k of %NYBLOMTEST.
  auto is_int = [&](int k) {
    // A position listed here is read from the integer member of the cell; any other position is
    // read as a double. A new function with an INTEGER argument must be added, or the wrong member
    // is read.
    return ((code == fn::CHISQRNC || code == fn::CHISQRNCDENSITY || code == fn::INVCHISQRNC) && k == 1) ||
           ((code == fn::POISSON || code == fn::NYBLOMTEST) && k == 1) ||
           (code == fn::BESSELJ && k == 0);
  };
  double a[4] = {0, 0, 0, 0};
  int32_t ia[4] = {0, 0, 0, 0};
  for (int k = 0; k < n; ++k) {
    if (is_int(k)) {
      ia[k] = Arg(k, n).i;
      // The integer is also stored as a double, so a[] is filled for all n positions whichever
      // kind the argument was.
      a[k] = ia[k];
    } else {
      a[k] = Arg(k, n).d;
      // Returns on the first missing real argument, still passing n so that the result lands in
      // the right cell. Integer arguments are not tested for missing.
      if (!Valid(a[k])) {
        ReturnReal(n, kNA);
        return;
      }
    }
  }
  double v = kNA;
  switch (code) {
    case fn::FTEST: v = FTestSignificance(a[0], a[1], a[2]); break;
    case fn::TDENSITY: v = StudentTDensity(a[0], a[1]); break;
    case fn::TTEST: v = TTestSignificance(a[0], a[1]); break;
    case fn::INVTTEST: v = InverseStudentT(a[0], a[1]); break;
    case fn::INVTCDF: v = InverseTCdf(a[0], a[1]); break;
    case fn::TDENSITYNC: v = NoncentralTDensity(a[0], a[1], a[2]); break;
    case fn::TCDFNC: v = NoncentralTCdf(a[0], a[1], a[2]); break;
    case fn::CHISQR: v = ChiSquaredSignificance(a[0], a[1]); break;
    case fn::CHISQRNC: v = NoncentralChiSquared(a[0], ia[1], a[2]); break;
    case fn::CHISQRDENSITY: v = ChiSquaredDensity(a[0], a[1]); break;
    case fn::CHISQRNCDENSITY: v = NoncentralChiSquaredDensity(a[0], ia[1], a[2]); break;
    case fn::INVCHISQR: v = InverseChiSquared(a[0], a[1]); break;
    case fn::INVCHISQRNC: v = InverseNoncentralChiSquared(a[0], ia[1], a[2]); break;
    case fn::POISSON: v = PoissonCdf(a[0], ia[1]); break;
    case fn::GEDCDF: v = GedCdf(a[0], a[1]); break;
    case fn::INVFTEST: v = InverseFTest(a[0], a[1], a[2]); break;
    case fn::INVGED: v = InverseGed(a[0], a[1]); break;
    case fn::LNBETA: v = LogBeta(a[0], a[1]); break;
    // The routine's parameter order differs from the order on the stack: the first argument is
    // passed last. GAMMAINC below swaps its two arguments in the same way.
    case fn::BETAINC: v = IncompleteBeta(a[1], a[2], a[0]); break;
    case fn::LOGBETADENSITY: v = LogBetaDensity(a[0], a[1], a[2]); break;
    case fn::GAMMAINC: v = IncompleteGammaP(a[1], a[0]); break;
    case fn::BESSELJ: v = BesselI(ia[0], a[1]); break;
    case fn::NEGBIN: v = NegBinomialProbability(a[0], a[1], a[2]); break;
    case fn::LOGNEGBIN: v = NegBinomialLogDensity(a[0], a[1], a[2]); break;
    case fn::LOGISTIC: v = LogisticCdf(a[0], a[1]); break;
    case fn::GPCDF: v = GpCdf(a[0], a[1], a[2], a[3]); break;
    case fn::LOGGPDENSITY: v = GpLogDensity(a[0], a[1], a[2], a[3]); break;
    case fn::INVGP: v = InverseGp(a[0], a[1], a[2], a[3]); break;
    case fn::GEVCDF: v = GevCdf(a[0], a[1], a[2], a[3]); break;
    case fn::LOGGEVDENSITY: v = GevLogDensity(a[0], a[1], a[2], a[3]); break;
    case fn::INVGEV: v = InverseGev(a[0], a[1], a[2], a[3]); break;
    case fn::NYBLOMTEST: v = NyblomTailProbability(a[0], ia[1]); break;
    case fn::BINOMIAL: v = BinomialCoefficient(a[0], a[1]); break;
    default: break;
  }
  // Tested again because a routine can yield an invalid value from arguments that were all
  // present; whatever Valid rejects is stored as the one missing code.
  ReturnReal(n, Valid(v) ? v : kNA);
}

// ---- Complex scalars ----
// The frequency-domain length is the one FREQUENCY set (DefaultComplexLength).

void ComplexFn(int32_t code, const int64_t*) {
  switch (code) {
    case fn::CMPLX: ReturnComplex(2, Complex{Arg(0, 2).d, Arg(1, 2).d}); break;
    case fn::REAL: ReturnReal(1, EvalCellAt(0).c.re); break;
    case fn::IMAG: ReturnReal(1, EvalCellAt(0).c.im); break;
    case fn::CEXP: { const Complex z = EvalCellAt(0).c; ReturnComplex(1, ComplexExp(z.re, z.im)); break; }
    case fn::CLOG: { const Complex z = EvalCellAt(0).c; ReturnComplex(1, ComplexLog(z.re, z.im)); break; }
    case fn::CABS: { const Complex z = EvalCellAt(0).c; ReturnReal(1, ComplexAbs(z.re, z.im)); break; }
    case fn::CSQRT: { const Complex z = EvalCellAt(0).c; ReturnComplex(1, ComplexSquareRoot(z.re, z.im)); break; }
    case fn::CONJG: { const Complex z = EvalCellAt(0).c; ReturnComplex(1, Complex{z.re, -z.im}); break; }
    case fn::ARG: { const Complex z = EvalCellAt(0).c; ReturnReal(1, ComplexArg(z.re, z.im)); break; }
    case fn::UNIT: {
      const double x = EvalCellAt(0).d;
      // A missing angle gives the complex value 0, which cannot be mistaken for a true result
      // because those have modulus 1.
      ReturnComplex(1, Valid(x) ? Complex{std::cos(x), std::sin(x)} : Complex{0, 0});
      break;
    }
    case fn::UNIT2: {
      const int32_t j = Arg(0, 2).i, n = Arg(1, 2).i;
      // Frequencies are numbered from 1, so j = 1 is angle zero. With n = 4, j = 2 the angle is a
      // quarter turn and the result is i; n = 0 falls back to angle zero, giving 1.
      const double a = n == 0 ? 0.0 : kTwoPi * (j - 1.0) / n;
      ReturnComplex(2, Complex{std::cos(a), std::sin(a)});
      break;
    }
    case fn::ZLAG: {
      const int32_t j = Arg(0, 2).i;
      const double lag = Arg(1, 2).d;
      // A missing or zero lag, or a frequency length that is zero, gives the neutral multiplier 1;
      // the length test also prevents a division by zero below.
      if (!Valid(lag) || lag == 0 || DefaultComplexLength == 0) {
        ReturnComplex(2, Complex{1, 0});
      } else {
        // The same angle as UNIT2 multiplied by the lag, with the sine negated to turn the other
        // way. With length 4, j = 2 and lag 1 the result is -i.
        const double a = lag * kTwoPi * (j - 1.0) / DefaultComplexLength;
        ReturnComplex(2, Complex{std::cos(a), -std::sin(a)});
      }
      break;
    }
    case fn::FREQSIZE: {
      const int32_t n = EvalCellAt(0).i;
      int64_t v = 1;
      // With 12 periods per year the size starts from 3, so the result is 3 times a power of two
      // and, from 12 upward, a multiple of 12. For n = 100 this gives 192, where other calendars
      // give 128.
      if (CurrentCalendar.kind == kFreqPerYear && CurrentCalendar.param == 12) {
        v = 3;
        while (v < n) v *= 2;
      } else {
        while (v < n) v *= 2;
      }
      // Doubling in 64 bits lets the loop pass the int32_t range and end for large n; the result
      // is then capped instead of wrapping.
      ReturnInt(1, static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)));
      break;
    }
    case fn::FREQEND: ReturnInt(0, DefaultComplexLength); break;
    default: break;
  }
}

// ---- Calendar ----
DateRecord DateOf(int32_t entry, int32_t* sub = nullptr) {
  DateRecord d;
  int32_t s = 0;
  EntryToDate(entry, CurrentCalendar, &d, &s);
  if (sub) *sub = s;
  return d;
}

void Calendar(int32_t code, const int64_t*) {
  const CalendarScheme& cal = CurrentCalendar;
  switch (code) {
    case fn::CPUTIME: ReturnInt(0, static_cast<int32_t>(std::time(nullptr))); break;
    case fn::MOLVVERSION: ReturnReal(0, 7.0); break;
    case fn::CAL: ReturnInt(2, DateToEntryFromYear(cal, Arg(0, 2).i, Arg(1, 2).i)); break;
    case fn::YEAR: ReturnInt(1, DateOf(EvalCellAt(0).i).year); break;
    case fn::MONTH: ReturnInt(1, DateOf(EvalCellAt(0).i).period); break;
    case fn::DAY: ReturnInt(1, DateOf(EvalCellAt(0).i).day); break;
    case fn::TODAY: {
      const std::time_t now = std::time(nullptr);
      std::tm tm{};
      localtime_r(&now, &tm);
      // struct tm counts years from 1900 and months from 0, hence the two offsets. The date is
      // local time, and the entry number depends on the calendar in force.
      ReturnInt(0, DateToEntryYMD(cal, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday));
      break;
    }
    case fn::WEEKDAY: {
      const DateRecord d = DateOf(EvalCellAt(0).i);
      // A nonzero day means the record is a full date in which period holds the month, so it can
      // go straight to DayOfWeek.
      if (d.day != 0) {
        ReturnInt(1, DayOfWeek(d.year, d.period, d.day));
        break;
      }
      // A period without a day: the weekday of its first day.
      double start = 0, end = 0;
      PeriodBounds(d, cal, &start, &end);
      DateRecord first;
      DateFromDayNumber(static_cast<int64_t>(start), &first);
      ReturnInt(1, DayOfWeek(first.year, first.period, first.day));
      break;
    }
    case fn::INDIV: {
      int32_t sub = 0;
      DateOf(EvalCellAt(0).i, &sub);
      ReturnInt(1, sub);
      break;
    }
    case fn::PERIOD: ReturnInt(1, PeriodOfEntry(EvalCellAt(0).i, cal)); break;
    case fn::JULIAN: {
      const DateRecord d = DateOf(EvalCellAt(0).i);
      double start = 0, end = 0;
      PeriodBounds(d, cal, &start, &end);
      // Takes a little off the end bound before truncating, so that a bound falling on a whole
      // number yields the day before it: an end of 100 gives 99.
      ReturnInt(1, static_cast<int32_t>(end - 1e-6));
      break;
    }
    case fn::DATELABEL: {
      const std::string s = FormatDateLabel(EvalCellAt(0).i, cal, true);
      ReturnLabel(1, s.data(), s.size());
      break;
    }
    case fn::CALENDAR: {
      int32_t words[9];
      PackCalendarVector(words, cal);
      void* v = HostNewWorkArray(et::kInteger, et::kAggVector);
      HostDimensionArray(v, 9, 1);
      // Array elements are addressed from 1 while words is indexed from 0. Each copy moves 4
      // bytes, the size of an int32_t element.
      for (int k = 0; k < 9; ++k) std::memcpy(HostArrayElement(v, k + 1, 1), &words[k], 4);
      ReturnPointer(0, et::kIntVector, v);
      break;
    }
    // Only a panel calendar has a per-individual length; any other structure gives 0.
    case fn::PANELOBS: ReturnInt(0, cal.structure == kCalendarPanel ? cal.per : 0); break;
    case fn::DATEANDTIME: {
      std::string date, time;
      FormatCurrentDateTime(&date, &time);
      const std::string s = date + " " + time;
      ReturnString(0, s.data(), s.size());
      break;
    }
    case fn::TRADEDAY: ReturnInt(2, CountWeekdayInPeriod(Arg(0, 2).i, Arg(1, 2).i, cal)); break;
    case fn::DAYCOUNT: ReturnInt(1, static_cast<int32_t>(DaysInPeriod(EvalCellAt(0).i, cal))); break;
    case fn::EASTER: ReturnInt(1, EasterOffset(EvalCellAt(0).i)); break;
    case fn::FLOATINGDATE: ReturnInt(4, NthWeekdayOfMonth(Arg(0, 4).i, Arg(1, 4).i, Arg(2, 4).i, Arg(3, 4).i)); break;
    case fn::CLOSESTDATE: ReturnInt(4, NearestWeekday(Arg(0, 4).i, Arg(1, 4).i, Arg(2, 4).i, Arg(3, 4).i)); break;
    case fn::CLOSESTWEEKDAY: ReturnInt(3, ObservedWeekday(Arg(0, 3).i, Arg(1, 3).i, Arg(2, 3).i)); break;
    case fn::DOW: ReturnInt(3, DayOfWeek(Arg(0, 3).i, Arg(1, 3).i, Arg(2, 3).i)); break;
    // The default length ALLOCATE set; unset (-32766) until something sets one.
    case fn::ALLOCEND: ReturnInt(0, DefaultLength); break;
    default: break;
  }
}

// ---- Strings and labels ----
// The substring rule: a negative start counts from the end; a count below 0 or past the
// end is cut to the rest; a start at or beyond the end gives the empty text.
void Substring(const char* s, int64_t start0, int64_t count, int nargs) {
  const int64_t len = static_cast<int64_t>(std::strlen(s));
  // A negative start is taken from the end and held at 0 if it goes past the front: in "abcde", -2
  // gives position 3 and the text "de", while -9 gives position 0.
  int64_t pos = start0 < 0 ? std::max<int64_t>(len + start0, 0) : start0;
  if (pos >= len) {
    ReturnString(nargs, "", 0);
    return;
  }
  // Runs after the start check, so len - pos is positive here. Comparing count with what remains,
  // rather than adding it to pos, avoids any overflow.
  if (count < 0 || count > len - pos) count = len - pos;
  ReturnString(nargs, s + pos, static_cast<size_t>(count));
}

void Strings(int32_t code, const int64_t*) {
  switch (code) {
    case fn::CONCAT: {
      const char* a = Arg(0, 2).label;
      const char* b = Arg(1, 2).label;
      // Room for two full 16-character labels. Joining in a separate buffer matters because the
      // result is written over the first argument's cell; the joined text is then cut to 16.
      char out[32];
      const size_t na = LabelLength(a), nb = LabelLength(b);
      std::memcpy(out, a, na);
      std::memcpy(out + na, b, nb);
      ReturnLabel(2, out, std::min<size_t>(na + nb, 16));
      break;
    }
    case fn::STRING: {
      // An int32_t needs at most 11 characters, sign included, so the number fits in a label
      // without being cut.
      const std::string s = std::to_string(EvalCellAt(0).i);
      ReturnLabel(1, s.data(), s.size());
      break;
    }
    case fn::LEFT: {
      const char* s = Arg(0, 2).s ? Arg(0, 2).s : "";
      Substring(s, 0, Arg(1, 2).i, 2);
      break;
    }
    case fn::RIGHT: {
      const char* s = Arg(0, 2).s ? Arg(0, 2).s : "";
      const int64_t len = static_cast<int64_t>(std::strlen(s)), n = Arg(1, 2).i;
      // A negative count, or one that covers the whole text, returns all of it; otherwise the
      // start is len - n. For "abcde" and 2 that is position 3, giving "de".
      if (n < 0 || n >= len) Substring(s, 0, -1, 2);
      else Substring(s, len - n, n, 2);
      break;
    }
    case fn::MID: {
      const char* s = Arg(0, 3).s ? Arg(0, 3).s : "";
      const int64_t start = Arg(1, 3).i, n = Arg(2, 3).i;
      // Positive starts count from 1 and are shifted to Substring's zero base; 0 therefore means
      // the same as 1, and negative starts still count from the end. "abcde" with 2 and 3 gives
      // "bcd". A count below 1 means the rest of the text.
      Substring(s, start > 0 ? start - 1 : start, n < 1 ? -1 : n, 3);
      break;
    }
    case fn::STRLEN: {
      const char* s = EvalCellAt(0).s ? EvalCellAt(0).s : "";
      ReturnInt(1, static_cast<int32_t>(std::min<size_t>(std::strlen(s), INT32_MAX)));
      break;
    }
    case fn::STRREP: {
      const char* s = Arg(0, 2).s ? Arg(0, 2).s : "";
      // A negative repeat count is treated as 0 and gives the empty text. The product is formed in
      // 64 bits.
      const int64_t n = std::max<int32_t>(Arg(1, 2).i, 0), len = static_cast<int64_t>(std::strlen(s));
      const int64_t total = n * len;
      // Checked before the reserve, so an oversized request is refused without first building the
      // text; ReturnString's own check would come too late for that.
      if (total > kMaxStringResult) RaiseError(629, static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));
      std::string out;
      out.reserve(static_cast<size_t>(total));
      for (int64_t k = 0; k < n; ++k) out.append(s, static_cast<size_t>(len));
      ReturnString(2, out.data(), out.size());
      break;
    }
    case fn::STRUPPER: case fn::STRLOWER: {
      std::string t = EvalCellAt(0).s ? EvalCellAt(0).s : "";
      // The cast to unsigned char is required: passing a negative char to toupper or tolower is
      // undefined. The loop works on a copy, leaving the argument's text unchanged.
      for (char& ch : t)
        ch = static_cast<char>(code == fn::STRUPPER ? std::toupper(static_cast<unsigned char>(ch))
                                                    : std::tolower(static_cast<unsigned char>(ch)));
      ReturnString(1, t.data(), t.size());
      break;
    }
    case fn::STRCMP: case fn::STRCMPNC: {
      const char* a = Arg(0, 2).s ? Arg(0, 2).s : "";
      const char* b = Arg(1, 2).s ? Arg(1, 2).s : "";
      const int c = code == fn::STRCMP ? StrCompare(a, b) : StrCompareNoCase(a, b);
      // Reduces the comparison to exactly -1, 0 or 1, so callers do not depend on the size of the
      // difference.
      ReturnInt(2, c < 0 ? -1 : c > 0 ? 1 : 0);
      break;
    }
    case fn::VALUE: {
      // The number the text begins with ("12x" is 12), as strtod reads the
      // first 255 characters; no number at all is 0, an overflow is missing.
      const char* s = EvalCellAt(0).s ? EvalCellAt(0).s : "";
      const std::string text(s, strnlen(s, 255));
      const double v = std::strtod(text.c_str(), nullptr);
      ReturnReal(1, std::isfinite(v) ? v : kNA);
      break;
    }
    case fn::STRVAL: {
      const double x = Arg(0, 2).d;
      std::string picture = Arg(1, 2).s ? Arg(1, 2).s : "";
      // Keeps the picture as the user wrote it for the error message, since picture itself is
      // handed to PictureToFormat and afterwards serves as the format.
      const std::string given = picture;
      int width = 0, decimals = 0;
      if (!PictureToFormat(picture, &width, &decimals)) RaiseError(1204, given.c_str());
      const std::string out = Valid(x) ? FormatToString(picture.c_str(), x) : std::string("NA");
      ReturnString(2, out.data(), out.size());
      break;
    }
    case fn::LABEL: {
      EvalCell& c = EvalCellAt(0);
      // The low 12 bits hold the type proper; flags such as the reference bit are tested
      // separately on the full value.
      const int t = c.type & 0xFFF;
      const char* name = "";
      // A null pointer or a cell with the reference bit set is not followed, and a type that is
      // neither a series nor an array has no name to read; these cases give a blank label.
      if (c.p && !(c.type & et::kReferenceBit)) {
        if (t == et::kSeries || t == et::kCSeries) name = SeriesGetName(static_cast<SeriesRecord*>(c.p));
        else if (et::IsArray(t)) name = static_cast<const ArrayDescriptor*>(c.p)->name;
      }
      ReturnLabel(1, name, std::strlen(name));
      break;
    }
    case fn::L: {
      const int32_t n = EvalCellAt(0).i;
      const char* name = "";
      // The "no series" number is ruled out before the lookup, and a number without a record also
      // gives a blank label.
      if (n != kSeriesNumberNone)
        if (SeriesRecord* rec = SeriesByNumber(n)) name = SeriesGetName(rec);
      ReturnLabel(1, name, std::strlen(name));
      break;
    }
    default: break;
  }
}
}  // namespace

namespace {
// Indexed directly by function code; a code that was not registered through RegisterBuiltinHandler
// stays null.
EvalHandler g_own[kLastOwnCode + 1] = {};
}

// Records the handler here and with the evaluator, so both agree. The index is not checked: code
// must lie between 0 and kLastOwnCode. Registering a code again replaces its earlier entry in
// g_own.
void RegisterBuiltinHandler(int32_t code, EvalHandler handler) {
  g_own[code] = handler;
  RegisterEvalHandler(code, handler);
}

// Accepts any code: one outside the table gives null, just like one inside it without a handler.
EvalHandler BuiltinHandler(int32_t code) { return code >= 0 && code <= kLastOwnCode ? g_own[code] : nullptr; }

// Fills the handler tables, so it has to run before an expression uses these functions. A code
// missing from the lists below is not bound to its handler even if the switch has a case for it.
void RegisterBuiltinFunctions() {
  for (int code : {fn::FLOAT, fn::FIX, fn::TSIGN, fn::CLOCK, fn::MOD, fn::IDIV, fn::IMAX, fn::IMIN, fn::IABS,
                   fn::MAX, fn::MIN, fn::ROUND, fn::ANNUITY, fn::PAYMENT, fn::BOXCOX, fn::LOGCDF})
    RegisterBuiltinHandler(code, Scalar);
// Registers a table row twice: as a stack handler, and together with its plain function so that
// the value can be computed without the stack.
#define MOLV_REGISTER_VALUE(code, ...) \
  RegisterBuiltinHandler(fn::code, RealOfRealValue); \
  RegisterRealOfRealHandler(fn::code, RealOfRealValue, Value##code);
  MOLV_REAL_OF_REAL(MOLV_REGISTER_VALUE)
#undef MOLV_REGISTER_VALUE
#undef MOLV_REAL_OF_REAL
  for (int code : {fn::FTEST, fn::TDENSITY, fn::TTEST, fn::INVTTEST, fn::INVTCDF, fn::TDENSITYNC, fn::TCDFNC,
                   fn::CHISQR, fn::CHISQRNC, fn::CHISQRDENSITY, fn::CHISQRNCDENSITY, fn::INVCHISQR,
                   fn::INVCHISQRNC, fn::POISSON, fn::GEDCDF, fn::INVFTEST, fn::INVGED, fn::LNBETA, fn::BETAINC,
                   fn::LOGBETADENSITY, fn::GAMMAINC, fn::BESSELJ, fn::NEGBIN, fn::LOGNEGBIN, fn::LOGISTIC,
                   fn::GPCDF, fn::LOGGPDENSITY, fn::INVGP, fn::GEVCDF, fn::LOGGEVDENSITY, fn::INVGEV,
                   fn::NYBLOMTEST, fn::BINOMIAL})
    RegisterBuiltinHandler(code, Library);
  // This loop and the next register whole ranges, so they depend on the order of the fn constants:
  // the complex codes must lie from CMPLX to FREQEND and the calendar codes from CPUTIME to
  // ALLOCEND. A constant inserted in a range goes to that handler, whose default case leaves no
  // result.
  for (int code = fn::CMPLX; code <= fn::FREQEND; ++code) RegisterBuiltinHandler(code, ComplexFn);
  for (int code = fn::CPUTIME; code <= fn::ALLOCEND; ++code) RegisterBuiltinHandler(code, Calendar);
  for (int code : {fn::CONCAT, fn::STRING, fn::LEFT, fn::RIGHT, fn::MID, fn::STRLEN, fn::STRREP, fn::STRUPPER,
                   fn::STRLOWER, fn::STRCMP, fn::STRCMPNC, fn::VALUE, fn::STRVAL, fn::LABEL, fn::L})
    RegisterBuiltinHandler(code, Strings);
  RegisterMoreBuiltinFunctions();
  RegisterArrayOperators();
  RegisterMatrixBuilders();
  RegisterMatrixReductions();
  RegisterMatrixFactorizations();
  RegisterPolynomialFunctions();
  RegisterDrawAndOrderFunctions();
  RegisterEquationFunctions();
}
