// The derivative evaluator: a twin of the expression machine for the numeric core of the
// language, carrying a gradient block of n doubles beside every stack cell. Values come
// from the same operators and function handlers as the machine's, so both agree.
#include "instructions/functions/derivative.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/calendar/calendar.h"
#include "core/base/errors.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprhost.h"
#include "core/lang/exprtypes.h"
#include "core/lang/functable.h"
#include "core/lang/opcodes.h"
#include "core/base/missing.h"
#include "core/lang/operators.h"
#include "core/workspace/series.h"
#include "instructions/functions/builtins.h"
#include "numerics/special/distributions.h"
#include "numerics/special/special.h"

namespace {
// Upper bound on the gradient area, counted in doubles: 1 << 22 is 4,194,304, or 32 MiB at eight
// bytes each. RunExpressionWithGradient checks the request against it before it allocates.
constexpr int kMaxGradientDoubles = 1 << 22;
constexpr double kInvSqrt2Pi = 0.3989422804014327;

// g_n and g_vars describe the current run and are set at its start. Every block helper takes its
// length from g_n, so the helpers give meaningful results only after that point. g_vars is
// borrowed: the caller's array of addresses must stay alive for the whole run.
int g_n = 0;
const double* const* g_vars = nullptr;
std::vector<double> g_area;    // one block per stack cell, by absolute cell index
std::vector<double> g_result;  // the gradient of the last result

// The + 1 gives cell index -1 a block of its own, so a helper called at that index stays inside
// the area. With n = 3, cell 0 starts at double 3 and cell 2 at double 9. This offset is also why
// the area is sized with kEvalStackSize + 2 blocks.
inline double* BlockAt(int cell) { return g_area.data() + static_cast<size_t>(cell + 1) * g_n; }
// Addresses are relative to the stack top at the moment of the call, so pushes and pops shift
// them. Popping a cell leaves its block intact, and TopBlock(1) and TopBlock(2) are how operands
// that were just popped are still read.
inline double* TopBlock(int up = 0) { return BlockAt(EvalStackTop() + up); }

// The standard normal density, not the cumulative function, in spite of the capital letter.
double Phi(double x) { return std::exp(-x * x / 2) * kInvSqrt2Pi; }

// Operand words after each supported opcode; -1 marks one that is refused.
int OperandWords(int64_t opcode) {
  // These counts must equal the number of words by which the main loop advances ip for the same
  // opcode. If the two disagree, ScanBlock reads operands as opcodes. A new opcode therefore needs
  // an entry here and a matching case in the loop.
  switch (opcode) {
    case op::PushRealConstant: case op::PushGlobal: case op::PushLocalAddress: return 2;
    case op::PushIntegerConstant: case op::IntegerToReal: case op::RetypeAsInteger: case op::PushLocalValue:
      return 1;
    case op::End: case op::Discard: case op::PushCurrentEntry: case op::CheckDefined: case op::Pop:
    case op::CopyUnderTop: case op::CopyBlock: case op::NoPrologue: case op::LagToEntry:
    case op::AssignInteger: case op::AssignReal:
    case op::FetchInteger: case op::FetchReal: case op::VectorElement: case op::RectElement:
    case op::SymmetricElement: case op::SeriesElement:
    case op::AddInteger: case op::SubInteger: case op::MulInteger: case op::DivInteger: case op::PowInteger:
    case op::NegInteger:
    case op::AddReal: case op::SubReal: case op::MulReal: case op::DivReal: case op::PowReal:
    case op::NegReal:
    case op::EqInteger: case op::GeInteger: case op::GtInteger: case op::NeInteger: case op::LeInteger:
    case op::LtInteger: case op::AndInteger: case op::NotInteger: case op::OrInteger: case op::XorInteger:
    case op::EqReal: case op::GeReal: case op::GtReal: case op::NeReal: case op::LeReal: case op::LtReal:
    case op::AndReal: case op::NotReal: case op::OrReal: case op::XorReal:
    case fn::FLOAT: case fn::FIX: case fn::CAL: case fn::MAX: case fn::MIN: case op::DateYmdToEntry:
    case op::DateToEntry:
    case fn::SIN: case fn::COS: case fn::TAN: case fn::LOG: case fn::EXP: case fn::ABS: case fn::SQRT:
    case fn::COT: case fn::SEC: case fn::CSC: case fn::ACOS: case fn::ASIN:
    case fn::ATAN: case fn::COSH: case fn::SINH: case fn::TANH: case fn::IDIV:
    case fn::DENSITY: case fn::CDF: case fn::ZTEST: case fn::INVNORMAL: case fn::MILLS: case fn::DMILLS:
    case fn::GAMMA: case fn::LNGAMMA: case fn::DIGAMMA: case fn::FACTORIAL:
    case fn::ANNUITY: case fn::PAYMENT: case fn::BOXCOX: case fn::LOGCDF: case fn::TDENSITY: case fn::TTEST:
    case fn::INVTTEST: case fn::CHISQR: case fn::CHISQRNC: case fn::CHISQRDENSITY: case fn::CHISQRNCDENSITY:
    case fn::INVCHISQR: case fn::POISSON: case fn::LNBETA: case fn::BETAINC: case fn::GAMMAINC:
    case fn::NEGBIN: case fn::LOGNEGBIN: case fn::SERIESENTRY: case fn::LOGDENSITY: case fn::LOGTDENSITY:
      return 0;
    default:
      return -1;
  }
}

// Names the built-in function when the code belongs to one, and otherwise reports the bare opcode
// number. Being noreturn, it relies on RaiseError not coming back.
[[noreturn]] void Refuse(int64_t opcode) {
  if (const BuiltinFunction* f = BuiltinFunctionByCode(static_cast<int32_t>(opcode))) RaiseError(627, f->name);
  RaiseError(627, ("operation " + std::to_string(opcode)).c_str());
}

// Walks the whole block before anything runs, so an unsupported opcode is refused before any
// assignment has been carried out. The main loop has no bound check of its own and depends on the
// End found here. The walk is linear because none of the accepted opcodes jumps, and words after
// the first End are neither checked nor executed.
void ScanBlock(const int64_t* block) {
  const int64_t length = block[kCodeLength];
  int64_t p = kCodeStart;
  while (p < length) {
    const int64_t opcode = block[p++];
    if (opcode == op::End) return;
    const int words = OperandWords(opcode);
    if (words < 0) Refuse(opcode);
    p += words;
  }
  RaiseError(627, "a block without an end");
}

// Call it after EvalPushCell, since TopBlock follows the new top. The clearing is needed because
// the block may still hold the gradient of a cell that was popped earlier.
void PushBlock() { std::fill_n(TopBlock(), g_n, 0.0); }

// Runs the machine's handler for a function code; its value lands in the first argument.
void RunHandler(int64_t opcode) {
  // After the call the top is the first argument's cell, so TopBlock(0), TopBlock(1) and
  // TopBlock(2) are the gradients of the first, second and third arguments. The combining
  // functions count on this layout.
  EvalHandler h = BuiltinHandler(static_cast<int32_t>(opcode));
  if (!h) Refuse(opcode);
  h(static_cast<int32_t>(opcode), nullptr);
}

// Copies the arguments before the handler overwrites the first one's cell. With n = 3, argument 0
// is at offset -2 and argument 2 at offset 0. Both the REAL and the INTEGER member are taken, and
// a formula must use the one that fits the cell's type: POISSON, for instance, reads its second
// argument from i.
struct ReadArgs {
  double x[4] = {0, 0, 0, 0};
  int32_t i[4] = {0, 0, 0, 0};
  ReadArgs(int n) {
    for (int k = 0; k < n; ++k) {
      const EvalCell& c = EvalCellAt(k - (n - 1));
      x[k] = c.d;
      i[k] = c.i;
    }
  }
};

// Element references as the machine makes them: an element outside an array is
// an error, an entry outside a series a null reference.
void ElementReference(int64_t opcode) {
  const int subscripts = (opcode == op::RectElement || opcode == op::SymmetricElement) ? 2 : 1;
  // The base cell lies below the subscripts, so this reference stays good after they are popped.
  // The subscripts themselves are read first. For a two-subscript element the base is at -2, the
  // row at -1 and the column at 0.
  EvalCell& base = EvalCellAt(-subscripts);
  const int i = EvalCellAt(-subscripts + 1).i;
  const int j = subscripts == 2 ? EvalCellAt(0).i : 1;
  EvalPopCells(subscripts);
  void* addr = nullptr;
  int element_type = et::kReal;
  if (opcode == op::SeriesElement) {
    addr = HostSeriesElement(base.p, i);
  } else {
    HostArrayInfo info;
    if (!HostArrayGet(base.p, &info)) RaiseError(615);
    addr = EvalArrayElementChecked(base.p, i, j, subscripts);
    element_type = info.element_type;
  }
  base.p = addr;
  // An aggregate element keeps its own type, while any other gets the reference bit so that a
  // later fetch knows it holds an address. A null address becomes type 0, which DereferenceReal
  // turns into a missing value.
  base.type = addr ? ((et::Aggregate(element_type) != 0) ? element_type : element_type | et::kReferenceBit) : 0;
}

// This is where derivatives start. The address being read is compared with each variable's
// address, and a match sets that component to 1: with variables b0, b1, b2, fetching b1 gives (0,
// 1, 0). Matching is by address and not by value, so an equal number stored elsewhere counts as a
// constant. If one address is listed twice, both components become 1. A null reference yields a
// missing value with type 0 and a zero gradient.
void DereferenceReal() {
  EvalCell& c = EvalCellAt(0);
  double* g = TopBlock();
  std::fill_n(g, g_n, 0.0);
  if (c.p == nullptr || c.type == 0) {
    c.type = 0;
    c.d = MissingValue;
    return;
  }
  const double* addr = static_cast<const double*>(c.p);
  for (int k = 0; k < g_n; ++k)
    if (g_vars[k] == addr) g[k] = 1.0;
  std::memcpy(&c.d, addr, sizeof(double));
  c.type = et::kReal;
}

// d(value)/d(argument) for the one-argument functions; x the argument, v the value.
double UnaryFactor(int64_t opcode, double x, double v) {
  // Some factors reuse the value v instead of evaluating the function again. An inverse function
  // has the reciprocal of the density at its result, so INVNORMAL with v = 0 gives 1 / 0.39894 =
  // 2.5066. GAMMA and FACTORIAL multiply v by the derivative of their logarithm.
  switch (opcode) {
    case fn::SIN: return std::cos(x);
    case fn::COS: return -std::sin(x);
    case fn::TAN: return 1.0 / (std::cos(x) * std::cos(x));
    case fn::COT: return -1.0 / (std::sin(x) * std::sin(x));
    case fn::SEC: return std::tan(x) / std::cos(x);
    case fn::CSC: return -std::cos(x) / (std::sin(x) * std::sin(x));
    case fn::ACOS: return -1.0 / std::sqrt(1 - x * x);
    case fn::ASIN: return 1.0 / std::sqrt(1 - x * x);
    case fn::ATAN: return 1.0 / (1 + x * x);
    case fn::COSH: return std::sinh(x);
    case fn::SINH: return std::cosh(x);
    case fn::TANH: return 1.0 / (std::cosh(x) * std::cosh(x));
    case fn::LOG: return 1.0 / x;
    case fn::EXP: return std::exp(x);
    case fn::ABS: return x > 0 ? 1.0 : -1.0;
    case fn::SQRT: return 0.5 / std::sqrt(x);
    case fn::DENSITY: return -x * Phi(x);
    case fn::CDF: return Phi(x);
    // The value is the two-sided level 2(1 - Phi(|x|)).
    case fn::ZTEST: return x > 0 ? -2 * Phi(x) : x < 0 ? 2 * Phi(x) : 0.0;
    case fn::INVNORMAL: return 1.0 / Phi(v);
    case fn::MILLS: { double l, d; NormalInverseMills(x, &l, &d); return d; }
    case fn::DMILLS: {
      double l, d;
      NormalInverseMills(x, &l, &d);
      // Differentiates d = -l(l + x), the slope of the ratio l, once more by the product rule,
      // with l' = d: -2ld - l - xd.
      return -2 * l * d - d * x - l;
    }
    case fn::GAMMA: return Digamma(x) * v;
    case fn::LNGAMMA: return Digamma(x);
    case fn::DIGAMMA: return Trigamma(x);
    case fn::FACTORIAL: return Digamma(x + 1) * v;
    default: return 0.0;
  }
}

// Partial derivatives of the functions of several arguments (a: arguments, v: value).
void Partials(int64_t opcode, const ReadArgs& a, double v, double* d) {
  // Fills only the entries that have a formula here. The caller passes d cleared to zero, so an
  // entry left alone contributes nothing unless NumericalPartials sets it afterwards.
  const double* x = a.x;
  switch (opcode) {
    case fn::BOXCOX: {  // %BOXCOX(x, l)
      const double l = x[1];
      d[0] = l == 1.0 ? 1.0 : std::pow(x[0], l - 1);
      const double lx = std::log(x[0]);
      // At l = 0 the general form would be 0 / 0, so its limit is used. For x = 4, l = 1 the value
      // v is 3, d[0] is 1 and d[1] is 4 ln 4 - 3 = 2.545.
      d[1] = l == 0.0 ? lx * lx / 2 : (lx * std::pow(x[0], l) - v) / l;
      break;
    }
    case fn::LOGCDF: {  // %LOGCDF(var, x)
      const double z = x[1] / std::sqrt(x[0]);
      double m;  // phi(z) / Phi(z), also where Phi(z) underflows
      NormalInverseMills(z, &m, nullptr);
      d[0] = -0.5 * m * z / x[0];
      d[1] = m / std::sqrt(x[0]);
      break;
    }
    case fn::TDENSITY: {  // %TDENSITY(x, nu)
      const double t = x[0], nu = x[1], q = 1 + t * t / nu;
      d[0] = -(nu + 1) * t * v / (nu * q);
      d[1] = v * (-std::log(q) / 2 - 1 / (2 * nu) - Digamma(nu / 2) / 2 + Digamma((nu + 1) / 2) / 2 +
                  (nu + 1) * t * t / (2 * nu * nu * q));
      break;
    }
    case fn::TTEST: {  // %TTEST(t, nu): two-sided level, falling in |t|
      const double f = 2 * StudentTDensity(x[0], x[1]);
      d[0] = x[0] > 0 ? -f : x[0] < 0 ? f : 0.0;
      break;
    }
    // The level is two-sided, so a small rise in it moves each tail by half as much. That gives
    // the 0.5, and the sign is negative because a higher level means a smaller critical value.
    case fn::INVTTEST: d[0] = -0.5 / StudentTDensity(v, x[1]); break;
    case fn::CHISQR:
      d[0] = -0.5 * std::exp((x[1] / 2 - 1) * std::log(x[0] / 2) - x[0] / 2 - LogGamma(x[1] / 2));
      break;
    case fn::CHISQRDENSITY: {
      const double nu = x[1];
      d[0] = ((nu / 2 - 1) / x[0] - 0.5) * v;
      d[1] = (-0.3465735902799726 - Digamma(nu / 2) / 2 + std::log(x[0]) / 2) * v;
      break;
    }
    case fn::INVCHISQR: d[0] = -1.0 / ChiSquaredDensity(v, x[1]); break;
    // The derivative of a cumulative Poisson probability in its mean is minus the probability of
    // exactly k events. For k = 0 and mean 2 that is -exp(-2) = -0.1353. The count k is an INTEGER
    // and gets no partial.
    case fn::POISSON: d[0] = -std::exp(a.i[1] * std::log(x[0]) - x[0] - LogGamma(a.i[1] + 1.0)); break;
    case fn::LNBETA: {
      const double s = Digamma(x[0] + x[1]);
      d[0] = Digamma(x[0]) - s;
      d[1] = Digamma(x[1]) - s;
      break;
    }
    case fn::BETAINC:
      d[0] = std::exp((x[1] - 1) * std::log(x[0]) + (x[2] - 1) * std::log(1 - x[0]) - LogBeta(x[1], x[2]));
      break;
    case fn::GAMMAINC: d[0] = std::exp((x[1] - 1) * std::log(x[0]) - x[0] - LogGamma(x[1])); break;
    // The three expressions are partials of the log probability, which LOGNEGBIN uses as they are.
    // NEGBIN multiplies them by its own value, since dv = v d(log v).
    case fn::NEGBIN: case fn::LOGNEGBIN: {
      const double k = x[0], r = x[1], p = x[2];
      d[0] = Digamma(k + r) - Digamma(k + 1) + std::log(1 - p);
      d[1] = Digamma(k + r) - Digamma(r) + std::log(p);
      d[2] = r / p - k / (1 - p);
      if (opcode == fn::NEGBIN)
        for (int j = 0; j < 3; ++j) d[j] *= v;
      break;
    }
    case fn::ANNUITY: {  // %ANNUITY(a, r, n) = s a F, s = -1 for n < 0
      // Check with a = 100, r = 0.1, n = 1: Z and F are both 0.90909, so the value is 90.909. Then
      // d[1] = -909.09 + 826.45 = -82.64, which agrees with the derivative of 100 / (1 + r).
      const double am = x[0], r = x[1], n = x[2], s = n < 0 ? -1.0 : 1.0;
      const double Z = std::pow(1 + r, -n), F = (1 - Z) / r;
      d[0] = s * F;
      d[1] = s * (-am * F / r + am * n * Z / ((1 + r) * r));
      d[2] = s * std::log(1 + r) * am * Z / r;
      break;
    }
    case fn::PAYMENT: {  // %PAYMENT(a, r, n) = a r / (1 - Z)
      const double am = x[0], r = x[1], n = x[2];
      const double Z = std::pow(1 + r, -n), P = am * r / (1 - Z);
      d[0] = r / (1 - Z);
      d[1] = (1 - n * r * Z / ((1 + r) * (1 - Z))) * am / (1 - Z);
      d[2] = -std::log(1 + r) * P * Z / (1 - Z);
      break;
    }
    case fn::LOGDENSITY: {  // %LOGDENSITY(v, x) on REAL cells
      d[0] = -0.5 / x[0] + x[1] * x[1] / (2 * x[0] * x[0]);
      d[1] = -x[1] / x[0];
      break;
    }
    default: break;  // the INTEGER-argument functions: zero
  }
}

// Value of a library function for the numerical partials below.
double LibraryValue(int64_t opcode, const double* x, const int32_t* i) {
  // The cases pass arguments in the library's order, which is not always that of the language:
  // BETAINC and GAMMAINC have x first in the expression but last in the routine.
  switch (opcode) {
    case fn::TTEST: return TTestSignificance(x[0], x[1]);
    case fn::INVTTEST: return InverseStudentT(x[0], x[1]);
    case fn::CHISQR: return ChiSquaredSignificance(x[0], x[1]);
    case fn::INVCHISQR: return InverseChiSquared(x[0], x[1]);
    case fn::CHISQRNC: return NoncentralChiSquared(x[0], i[1], x[2]);
    case fn::CHISQRNCDENSITY: return NoncentralChiSquaredDensity(x[0], i[1], x[2]);
    case fn::BETAINC: return IncompleteBeta(x[1], x[2], x[0]);
    case fn::GAMMAINC: return IncompleteGammaP(x[1], x[0]);
    case fn::LOGTDENSITY: {
      double S = x[0];
      return MvStudentTLogDensity(&S, &x[1], 1, x[2]);
    }
    default: return 0.0;
  }
}

// Partials with respect to the REAL shape arguments (degrees of freedom, beta and gamma
// parameters) that have no handy closed form: central differences of the library routine.
void NumericalPartials(int64_t opcode, const ReadArgs& a, double* d) {
  // Lists the argument positions to difference, complementing the closed forms in Partials.
  // CHISQRNC and CHISQRNCDENSITY skip position 1, an INTEGER, whose partial stays zero.
  std::vector<int> which;
  switch (opcode) {
    case fn::TTEST: case fn::INVTTEST: case fn::CHISQR: case fn::INVCHISQR: which = {1}; break;
    case fn::CHISQRNC: case fn::CHISQRNCDENSITY: which = {0, 2}; break;
    case fn::BETAINC: which = {1, 2}; break;
    case fn::GAMMAINC: which = {1}; break;
    case fn::LOGTDENSITY: which = {0, 1, 2}; break;
    default: return;
  }
  for (int k : which) {
    double x[4];
    std::copy(a.x, a.x + 4, x);
    // The step is relative for large arguments and never below 1e-6. For 10 degrees of freedom h
    // is 1e-5, so the routine is evaluated at 10.00001 and 9.99999 and the difference is divided
    // by 2e-5. Each pass starts from a fresh copy, so only one argument moves at a time.
    const double h = 1e-6 * std::max(1.0, std::fabs(x[k]));
    x[k] = a.x[k] + h;
    const double up = LibraryValue(opcode, x, a.i);
    x[k] = a.x[k] - h;
    const double down = LibraryValue(opcode, x, a.i);
    d[k] = (up - down) / (2 * h);
  }
}

// The count decides which cells ReadArgs copies and which rule combines the gradients. Anything
// not listed is taken as a one-argument function, so a new function of several arguments must be
// added here as well as to OperandWords.
int Arity(int64_t opcode) {
  switch (opcode) {
    case fn::ANNUITY: case fn::PAYMENT: case fn::CHISQRNC: case fn::CHISQRNCDENSITY: case fn::BETAINC:
    case fn::NEGBIN: case fn::LOGNEGBIN: case fn::LOGTDENSITY: return 3;
    case fn::LOGDENSITY: return 2;
    case fn::BOXCOX: case fn::LOGCDF: case fn::TDENSITY: case fn::TTEST: case fn::INVTTEST: case fn::CHISQR:
    case fn::CHISQRDENSITY: case fn::INVCHISQR: case fn::POISSON: case fn::LNBETA: case fn::GAMMAINC:
    case fn::MAX: case fn::MIN: case fn::CAL: case fn::IDIV: return 2;
    default: return 1;
  }
}

}  // namespace

void ZeroGradient() { std::fill_n(TopBlock(), g_n, 0.0); }
void ScaleGradient(double a) {
  double* g = TopBlock();
  for (int k = 0; k < g_n; ++k) g[k] *= a;
}
// Expects the right operand to be popped already: its block is then the one just above the top,
// and the result overwrites the left operand's block. For x * y at x = 3, y = 5 the factors are
// (5, 3), and the gradients (1, 0) and (0, 1) combine to (5, 3).
void CombineGradients2(double a, double b) {
  double* g = TopBlock();
  const double* g1 = TopBlock(1);
  for (int k = 0; k < g_n; ++k) g[k] = a * g[k] + b * g1[k];
}
void CombineGradients3(double a, double b, double c) {
  double* g = TopBlock();
  const double* g1 = TopBlock(1);
  const double* g2 = TopBlock(2);
  for (int k = 0; k < g_n; ++k) g[k] = a * g[k] + b * g1[k] + c * g2[k];
}

// Points into storage owned here. The next run refills it and may move it, so copy the values if
// they must outlast that.
const double* GradientResult() { return g_result.data(); }

// Returns the type of the result, or 0 when there is none. The value is left in the cell just
// above the caller's stack top and its gradient in GradientResult. A negative n is treated as 0,
// which evaluates the expression with empty gradients.
int RunExpressionWithGradient(int64_t* block, const double* const* vars, int n) {
  if (n < 0) n = 0;
  const int64_t doubles = static_cast<int64_t>(kEvalStackSize + 2) * n;
  if (doubles > kMaxGradientDoubles) RaiseError(628, kEvalStackSize, n);
  ScanBlock(block);
  g_n = n;
  g_vars = vars;
  // The area only grows and is not cleared between runs. Old contents do no harm because each push
  // of a cell writes its block.
  if (g_area.size() < static_cast<size_t>(doubles)) g_area.resize(static_cast<size_t>(doubles));
  // At least one element is kept, so GradientResult has storage to point to even when n is 0.
  g_result.assign(static_cast<size_t>(std::max(n, 1)), 0.0);

  const int saved_top = EvalStackTop();
  const int64_t state = block[kCodeRunState];
  RunStateLevel level(block);

  // Since armed stays true, the destructor resets the top on the normal return as well as when an
  // error unwinds the run. The caller thus finds its own stack depth again either way.
  struct TopRestore {
    int top;
    bool armed = true;
    ~TopRestore() {
      if (armed) SetEvalStackTop(top);
    }
  } restore{saved_top};

  const int64_t* ip = block + kCodeStart;
  int result = 0;
  for (;;) {
    const int64_t opcode = *ip++;
    switch (opcode) {
      case op::End:
        result = EvalStackTop() > saved_top ? EvalCellAt(0).type : 0;
        goto done;
      case op::CopyBlock: case op::NoPrologue: break;
      // Drops what this run has pushed and leaves the caller's cells below saved_top alone.
      case op::Discard: SetEvalStackTop(saved_top); break;
      case op::PushRealConstant: {
        EvalCell& c = EvalPushCell();
        // The constant sits bit for bit in the first of its two operand words, hence the copy
        // instead of a numeric conversion. Both words are then skipped.
        std::memcpy(&c.d, ip, sizeof(double));
        c.type = et::kReal;
        ip += 2;
        PushBlock();
        break;
      }
      case op::PushIntegerConstant: {
        EvalCell& c = EvalPushCell();
        c.i = static_cast<int32_t>(*ip++);
        c.type = et::kInteger;
        PushBlock();
        break;
      }
      case op::PushGlobal: {
        EvalCell& c = EvalPushCell();
        c.p = reinterpret_cast<void*>(static_cast<intptr_t>(ip[0]));
        c.type = static_cast<int32_t>(ip[1]);
        ip += 2;
        PushBlock();
        break;
      }
      case op::PushLocalAddress: {
        int64_t* frame = HostLocalFrame();
        if (!frame) RaiseError(615);
        EvalCell& c = EvalPushCell();
        // Pushes the address of the frame slot itself, whereas PushLocalValue pushes an address
        // stored in the frame. With operand 4 this case yields &frame[4], and the other takes the
        // pointer from frame[5] and its type from frame[6].
        c.p = &frame[ip[0]];
        c.type = static_cast<int32_t>(ip[1]);
        ip += 2;
        PushBlock();
        break;
      }
      case op::PushLocalValue: {  // a procedure's parameter, as the machine pushes it
        int64_t* frame = HostLocalFrame();
        if (!frame) RaiseError(615);
        EvalCell& c = EvalPushCell();
        c.p = reinterpret_cast<void*>(static_cast<intptr_t>(frame[ip[0] + 1]));
        c.type = static_cast<int32_t>(frame[ip[0] + 2]);
        ip += 1;
        PushBlock();
        break;
      }
      case op::PushCurrentEntry: {
        EvalCell& c = EvalPushCell();
        c.i = CurrentEntry;
        c.type = et::kInteger;
        PushBlock();
        break;
      }
      case op::CheckDefined:
        // ip already points at the next opcode, which is only looked at here and not consumed. A
        // null reference directly before End is let through.
        if (EvalCellAt(0).p == nullptr && *ip != fn::DEFINED && *ip != op::End) RaiseError(615);
        break;
      case op::Pop: EvalPopCells(1); break;
      case op::CopyUnderTop: {
        const EvalCell b = EvalCellAt(0), a = EvalCellAt(-1);
        // The cells a, b become a, a, b. The gradient of b must be saved first because the copy of
        // a's block lands on top of it.
        std::vector<double> gb(TopBlock(), TopBlock() + g_n);
        EvalPushCell() = b;
        EvalCellAt(-1) = a;
        std::copy(TopBlock(-2), TopBlock(-2) + g_n, TopBlock(-1));
        std::copy(gb.begin(), gb.end(), TopBlock());
        break;
      }
      case op::FetchInteger: {
        EvalCell& c = EvalCellAt(0);
        if (c.p == nullptr || c.type == 0) c.type = 0, c.i = 0;
        else c.i = *static_cast<const int32_t*>(c.p), c.type = et::kInteger;
        ZeroGradient();
        break;
      }
      case op::FetchReal: DereferenceReal(); break;
      case op::VectorElement: case op::RectElement: case op::SymmetricElement:
        ElementReference(opcode); break;
      case op::SeriesElement:
        // A base of type 0 ends the whole evaluation with result type 0, instead of carrying a
        // missing value on through the remaining operations.
        if (EvalCellAt(-1).type == 0) {
          EvalPopCells(1);
          EvalCellAt(0).type = 0;
          result = 0;
          goto done;
        }
        ElementReference(opcode);
        break;
      case fn::SERIESENTRY: {
        const int32_t number = EvalCellAt(-1).i, t = EvalCellAt(0).i;
        EvalPopCells(1);
        EvalCell& c = EvalCellAt(0);
        // The lag check is switched off just for this lookup and put back before the value is
        // read. An unknown series number gives a null reference, and so a missing value.
        const uint8_t saved = PanelLagCheck;
        PanelLagCheck = 0;
        void* s = HostSeriesByNumber(number);
        c.p = s ? HostSeriesElement(s, t) : nullptr;
        PanelLagCheck = saved;
        c.type = c.p ? (et::kReal | et::kReferenceBit) : 0;
        DereferenceReal();
        break;
      }
      case op::IntegerToReal: {
        // The operand is an offset from the top, so a left operand can be converted after the
        // right one has been pushed. Cell and gradient block must use the same offset.
        const int64_t k = *ip++;
        EvalCell& c = EvalCellAt(static_cast<int>(k));
        if (c.type == 0) c.d = MissingValue;
        else c.d = static_cast<double>(c.i), c.type = et::kReal;
        std::fill_n(TopBlock(static_cast<int>(k)), g_n, 0.0);
        break;
      }
      case op::RetypeAsInteger: ++ip; EvalCellAt(0).type = et::kInteger; break;
      case op::LagToEntry: EvalCellAt(0).i = ops::ISub(CurrentEntry, EvalCellAt(0).i); break;
      case op::AssignInteger: {
        EvalCell& t = EvalCellAt(-1);
        if (!t.p) RaiseError(613);
        *static_cast<int32_t*>(t.p) = EvalCellAt(0).i;
        t.i = EvalCellAt(0).i;
        t.type = et::kInteger;
        EvalPopCells(1);
        ZeroGradient();
        break;
      }
      case op::AssignReal: {
        EvalCell& t = EvalCellAt(-1);
        if (!t.p) RaiseError(613);
        const double v = EvalCellAt(0).d;
        std::memcpy(t.p, &v, sizeof v);
        t.d = v;
        t.type = et::kReal;
        EvalPopCells(1);
        // The value's gradient moves down with it into the target's cell, so an assignment used
        // inside a larger expression still carries its derivative.
        std::copy(TopBlock(1), TopBlock(1) + g_n, TopBlock());
        break;
      }

      // INTEGER operations: the value as the machine, a zero gradient.
      case op::AddInteger: case op::SubInteger: case op::MulInteger: case op::DivInteger: case op::PowInteger:
      case op::NegInteger:
      case op::EqInteger: case op::GeInteger: case op::GtInteger: case op::NeInteger: case op::LeInteger:
      case op::LtInteger: case op::AndInteger: case op::NotInteger: case op::OrInteger: case op::XorInteger: {
        const bool unary = opcode == op::NegInteger || opcode == op::NotInteger;
        // Both operands are copied before the pop because the result is written over the left
        // one's cell. A unary operation has a single cell, so nothing is popped.
        const int32_t r = EvalCellAt(0).i, l = unary ? 0 : EvalCellAt(-1).i;
        if (!unary) EvalPopCells(1);
        EvalCell& c = EvalCellAt(0);
        bool fits = true;
        switch (opcode) {
          case op::AddInteger: fits = ops::IAddFits(l, r, &c.i); break;
          case op::SubInteger: fits = ops::ISubFits(l, r, &c.i); break;
          case op::MulInteger: fits = ops::IMulFits(l, r, &c.i); break;
          case op::DivInteger:
            if (r == 0) ReportWarning(1511), c.i = 0;
            else fits = ops::IDivFits(l, r, &c.i);
            break;
          case op::PowInteger:
            // When the next instruction converts this very result to REAL, the power is computed
            // in REAL at once and the conversion, two words long, is skipped. This lets 2^40 come
            // out as 1099511627776 without having to fit an INTEGER, and 2^(-1) as 0.5.
            if (ip[0] == op::IntegerToReal && ip[1] == 0) {
              c.d = std::pow(static_cast<double>(l), static_cast<double>(r));
              c.type = et::kReal;
              ip += 2;
            } else {
              fits = ops::IPowFits(l, r, &c.i);
            }
            break;
          case op::NegInteger: fits = ops::INegFits(r, &c.i); break;
          case op::NotInteger: c.i = r == 0; break;
          case op::AndInteger: c.i = (l != 0 && r != 0); break;
          case op::OrInteger: c.i = (l != 0 || r != 0); break;
          case op::XorInteger: c.i = ((l != 0) != (r != 0)); break;
          default: {
            const ops::Cmp kind = ops::ComparisonOf(opcode);
            c.i = ops::ICompare(kind, l, r);
          }
        }
        // A unary operation passes r as its first operand too, since l is only a placeholder 0
        // there.
        if (!fits) ops::RaiseIntegerOverflow(opcode, unary ? r : l, r);
        ZeroGradient();
        break;
      }
      // REAL comparisons and logic: zero gradient.
      case op::EqReal: case op::GeReal: case op::GtReal: case op::NeReal: case op::LeReal: case op::LtReal:
      case op::AndReal: case op::NotReal: case op::OrReal: case op::XorReal: {
        if (opcode == op::NotReal) {
          EvalCellAt(0).d = ops::RNot(EvalCellAt(0).d);
        } else {
          const double r = EvalCellAt(0).d, l = EvalCellAt(-1).d;
          EvalPopCells(1);
          double& v = EvalCellAt(0).d;
          switch (opcode) {
            case op::AndReal: v = ops::RAnd(l, r); break;
            case op::OrReal: v = ops::ROr(l, r); break;
            case op::XorReal: v = ops::RXor(l, r); break;
            default: {
              const ops::Cmp kind = ops::ComparisonOf(opcode);
              v = ops::RCompare(kind, l, r);
            }
          }
        }
        ZeroGradient();
        break;
      }

      // REAL arithmetic.
      case op::AddReal: case op::SubReal: case op::MulReal: case op::DivReal: case op::PowReal: {
        // The pop has to come before the combining step, which looks for the right operand's
        // gradient just above the top. For 6 / 3 the factors are 1/3 on the left gradient and -6/9
        // on the right one.
        const double r = EvalCellAt(0).d, l = EvalCellAt(-1).d;
        EvalPopCells(1);
        double& v = EvalCellAt(0).d;
        switch (opcode) {
          case op::AddReal: v = ops::RAdd(l, r); CombineGradients2(1, 1); break;
          case op::SubReal: v = ops::RSub(l, r); CombineGradients2(1, -1); break;
          case op::MulReal: v = ops::RMul(l, r); CombineGradients2(r, l); break;
          case op::DivReal: v = ops::RDiv(l, r); CombineGradients2(1 / r, -l / (r * r)); break;
          case op::PowReal: {
            v = ops::RPow(l, r);
            const double p = std::pow(l, r);
            // d/dl of l^r is r l^(r-1), written so that l = 0 with r >= 1 stays finite.
            const double dl = r == 0 ? 0.0 : r * std::pow(l, r - 1);
            const double dr = l > 0 ? std::log(l) * p : (p == 0 ? 0.0 : std::log(l) * p);
            // A side that does not move adds no term: the log(l) l^r of a
            // constant exponent is not finite at a negative l, and would
            // spoil the r l^(r-1) that is the whole derivative there.
            double* g = TopBlock();
            const double* g_r = TopBlock(1);
            for (int k = 0; k < g_n; ++k)
              g[k] = (g[k] != 0.0 ? dl * g[k] : 0.0) + (g_r[k] != 0.0 ? dr * g_r[k] : 0.0);
            break;
          }
        }
        break;
      }
      case op::NegReal: EvalCellAt(0).d = ops::RNeg(EvalCellAt(0).d); ScaleGradient(-1); break;

      // Dates to entries, as the machine: zero gradient.
      case op::DateToEntry: {
        const int32_t y = EvalCellAt(-1).i, p = EvalCellAt(0).i;
        EvalPopCells(1);
        EvalCellAt(0).i = DateToEntryFromYear(CurrentCalendar, y, p);
        ZeroGradient();
        break;
      }
      case op::DateYmdToEntry: {
        const int32_t y = EvalCellAt(-2).i, m = EvalCellAt(-1).i, d = EvalCellAt(0).i;
        EvalPopCells(2);
        EvalCellAt(0).i = DateToEntryYMD(CurrentCalendar, y, m, d);
        ZeroGradient();
        break;
      }

      // Functions whose value has a zero gradient.
      case fn::FLOAT: case fn::FIX: case fn::CAL: case fn::MAX: case fn::MIN: case fn::IDIV: {
        RunHandler(opcode);
        ZeroGradient();
        break;
      }

      default: {
        // ScanBlock has stopped unsupported opcodes, so only function codes arrive here. The order
        // matters: arguments are read first, then the handler runs and replaces the first of them,
        // then its value v is picked up for the formulas that need it.
        const int n_args = Arity(opcode);
        // The log densities are differentiated on REAL cells only, not on arrays.
        if (opcode == fn::LOGDENSITY || opcode == fn::LOGTDENSITY)
          for (int k = 0; k < n_args; ++k)
            if ((EvalCellAt(k - (n_args - 1)).type & 0xFFF) != et::kReal) Refuse(opcode);
        const ReadArgs args(n_args);
        RunHandler(opcode);
        const double v = EvalCellAt(0).d;
        if (n_args == 1) {
          ScaleGradient(UnaryFactor(opcode, args.x[0], v));
        } else {
          double d[3] = {0, 0, 0};
          Partials(opcode, args, v, d);
          NumericalPartials(opcode, args, d);
          if (n_args == 2) CombineGradients2(d[0], d[1]);
          else CombineGradients3(d[0], d[1], d[2]);
        }
        break;
      }
    }
  }

done:
  if (EvalStackTop() > saved_top) {
    // The result goes to the cell just above the caller's top, its gradient with it.
    if (EvalStackTop() != saved_top + 1) {
      const EvalCell r = EvalCellAt(0);
      // The gradient is copied while the top still marks the result, because TopBlock would point
      // elsewhere after the change. With saved_top = 4 and the top at 7, block 7 goes to block 5.
      std::copy(TopBlock(), TopBlock() + g_n, BlockAt(saved_top + 1));
      SetEvalStackTop(saved_top + 1);
      EvalCellAt(0) = r;
    }
    std::copy(BlockAt(saved_top + 1), BlockAt(saved_top + 1) + g_n, g_result.begin());
  } else {
    result = 0;
  }
  if (level.open()) {
    level.Close();
  } else if (state == 1 && HostTempWasUsed()) {
    block[kCodeRunState] = 2;
  }
  return result;
}
