// Operators on strings and complex powers, and the names of operators for messages.
#include "core/lang/operators.h"

#include <algorithm>
#include <complex>
#include <cstdio>
#include <cstring>

#include "core/base/errors.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprhost.h"
#include "core/lang/exprtypes.h"
#include "core/lang/opcodes.h"
#include "core/workspace/series.h"

namespace ops {
bool IPowFits(int32_t base, int32_t exponent, int32_t* r) {
  if (exponent < 0) {
    if (base == 1) *r = 1;
    else if (base == -1) *r = (exponent & 1) ? -1 : 1;
    else *r = 0;  // |base| >= 2: the exact power is below 1 in magnitude
    return true;
  }
  int32_t result = 1, b = base;
  for (uint32_t e = static_cast<uint32_t>(exponent);;) {
    if ((e & 1) && !IMulFits(result, b, &result)) return false;
    e >>= 1;
    if (e == 0) break;
    if (!IMulFits(b, b, &b)) return false;
  }
  *r = result;
  return true;
}

void RaiseIntegerOverflow(int64_t opcode, int32_t a, int32_t b) {
  const char* name = "negation";
  const char* sign = "-";
  switch (opcode) {
    case op::AddInteger: name = "addition", sign = "+"; break;
    case op::SubInteger: name = "subtraction", sign = "-"; break;
    case op::MulInteger: name = "multiplication", sign = "*"; break;
    case op::DivInteger: name = "division", sign = "/"; break;
    case op::PowInteger: name = "power", sign = "**"; break;
    default: break;
  }
  char operation[64];
  if (opcode == op::NegInteger)
    std::snprintf(operation, sizeof operation, "-(%ld)", static_cast<long>(a));
  else
    std::snprintf(operation, sizeof operation, "%s%ld%s%s%s%ld%s", a < 0 && opcode == op::PowInteger ? "(" : "",
                  static_cast<long>(a), a < 0 && opcode == op::PowInteger ? ")" : "", sign, b < 0 ? "(" : "",
                  static_cast<long>(b), b < 0 ? ")" : "");
  // A per-entry evaluation (SET, a sample, a formula at an entry) raises the panel check.
  char where[40] = "";
  if (PanelLagCheck) std::snprintf(where, sizeof where, " at entry %ld", static_cast<long>(CurrentEntry));
  RaiseError(632, name, operation, where);
}

Complex CPow(Complex a, Complex b) {
  if (a.re == 0.0 && a.im == 0.0) {
    if (b.re == 0.0 && b.im == 0.0) return {1.0, 0.0};
    return {0.0, 0.0};
  }
  const std::complex<double> r = std::exp(std::complex<double>(b.re, b.im) * std::log(std::complex<double>(a.re, a.im)));
  return {r.real(), r.imag()};
}
}  // namespace ops

int32_t EvalStringCompare(const char* a, const char* b) {
  const int c = std::strcmp(a ? a : "", b ? b : "");
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// STRING + INTEGER and STRING + STRING: the right text after the left one's last
// non-blank character, separated by one blank when the left text ended in blanks,
// in a fresh buffer. Nothing is cut: a text cut to a fixed length would pass on
// as another (a number picture without its decimals).
void EvalStringAppend(EvalCell& left, const EvalCell& right, bool right_is_integer) {
  char number[16];
  const char* tail = right.s ? right.s : "";
  if (right_is_integer) {
    std::snprintf(number, sizeof number, "%ld", static_cast<long>(right.i));
    tail = number;
  }
  const char* head = left.s ? left.s : "";
  size_t n = std::strlen(head);
  const size_t tail_length = std::strlen(tail);
  char* out = static_cast<char*>(HostTempAlloc(n + tail_length + 2));
  std::memcpy(out, head, n);
  if (n > 0 && out[n - 1] == ' ') {
    while (n > 0 && out[n - 1] == ' ') --n;
    out[n++] = ' ';
  }
  std::memcpy(out + n, tail, tail_length);
  out[n + tail_length] = 0;
  left.s = out;
  left.type = et::kString;
}

const char* EvalOpcodeName(int32_t opcode) {
  switch (opcode) {
    case op::AddMatrix: case op::AddComplexMatrix: return "+";
    case op::SubMatrix: case op::SubComplexMatrix: return "-";
    case op::MulMatrix: case op::MulComplexMatrix: return "*";
    case op::ElementMul: return ".*";
    case op::ElementDiv: return "./";
    case op::PowMatrixInteger: return "^ or **";
    case op::JoinColumns: return "~";
    case op::JoinRows: return "~~";
    case op::DateYmdToEntry: return "The date operator ::";
    case op::DateToEntry: return "The date operator :";
    case op::PanelDateToEntry: return "The panel date operator //";
    case op::CallUserFunction: return "User FUNCTION calls";
    default: break;
  }
  static char text[32];
  std::snprintf(text, sizeof text, "Operation %d", static_cast<int>(opcode));
  return text;
}
