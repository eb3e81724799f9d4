// Operators on strings, complex powers and the array operators the machine runs itself.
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

namespace ops {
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
// non-blank character, separated by one blank when the left text ended in blanks;
// at most 255 characters in a fresh 256-byte buffer.
void EvalStringAppend(EvalCell& left, const EvalCell& right, bool right_is_integer) {
  char number[16];
  const char* tail = right.s ? right.s : "";
  if (right_is_integer) {
    std::snprintf(number, sizeof number, "%ld", static_cast<long>(right.i));
    tail = number;
  }
  char* out = static_cast<char*>(HostTempAlloc(256));
  const char* head = left.s ? left.s : "";
  size_t n = std::min<size_t>(std::strlen(head), 255);
  std::memcpy(out, head, n);
  if (n > 0 && out[n - 1] == ' ') {
    while (n > 0 && out[n - 1] == ' ') --n;
    if (n < 255) out[n++] = ' ';
  }
  for (const char* p = tail; *p && n < 255; ++p) out[n++] = *p;
  out[n] = 0;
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

namespace {
// An array operand as a matrix: a VECTOR is a column, a SYMMETRIC array full.
struct Operand {
  const void* array;
  int rows, columns, element_type;
};
Operand GetOperand(const void* array) {
  HostCheckArrayDimensioned(array);
  HostArrayInfo info;
  HostArrayGet(array, &info);
  Operand o{array, info.rows, info.columns, info.element_type};
  if (info.shape == et::kAggVector) o.rows = info.rows * info.columns, o.columns = 1;
  else if (info.shape == et::kAggSymmetric) o.columns = info.rows;
  else if (info.transposed) std::swap(o.rows, o.columns);
  return o;
}
Complex ReadComplex(const Operand& o, int i, int j) {
  const void* e = HostArrayElement(o.array, i, j);
  if (o.element_type == et::kComplex) {
    Complex z;
    std::memcpy(&z, e, sizeof z);
    return z;
  }
  if (o.element_type == et::kInteger) return {static_cast<double>(*static_cast<const int32_t*>(e)), 0.0};
  double d;
  std::memcpy(&d, e, sizeof d);
  return {d, 0.0};
}
double ReadReal(const Operand& o, int i, int j) {
  const void* e = HostArrayElement(o.array, i, j);
  if (o.element_type == et::kInteger) return *static_cast<const int32_t*>(e);
  double d;
  std::memcpy(&d, e, sizeof d);
  return d;
}
[[noreturn]] void NotConformable(const Operand& a, const Operand& b, int32_t opcode) {
  RaiseError(602, a.rows, a.columns, b.rows, b.columns, EvalOpcodeName(opcode));
}
void* NewResult(int element_type, int rows, int columns) {
  void* r = HostNewWorkArray(element_type, et::kAggRect);
  HostDimensionArray(r, rows, columns);
  return r;
}
}  // namespace

void EvalArrayOperator(int32_t opcode) {
  EvalCell& left = EvalCellAt(-1);
  const EvalCell& right = EvalCellAt(0);
  const bool complex = opcode == op::AddComplexMatrix || opcode == op::SubComplexMatrix ||
                       opcode == op::MulComplexComplexMatrix || opcode == op::MulComplexMatrixComplex ||
                       opcode == op::MulComplexMatrix || opcode == op::DivComplexMatrixComplex;
  void* result = nullptr;
  if (opcode == op::MulComplexComplexMatrix || opcode == op::MulComplexMatrixComplex ||
      opcode == op::DivComplexMatrixComplex) {
    // A complex scalar with a complex array.
    const bool scalar_left = opcode == op::MulComplexComplexMatrix;
    Complex s = scalar_left ? left.c : right.c;
    const Operand a = GetOperand(scalar_left ? right.p : left.p);
    if (opcode == op::DivComplexMatrixComplex) {
      const double m = s.re * s.re + s.im * s.im;
      s = m == 0.0 ? Complex{0.0, 0.0} : Complex{s.re / m, -s.im / m};
    }
    result = NewResult(et::kComplex, a.rows, a.columns);
    for (int j = 1; j <= a.columns; ++j)
      for (int i = 1; i <= a.rows; ++i) {
        const Complex z = ops::CMul(ReadComplex(a, i, j), s);
        std::memcpy(HostArrayElement(result, i, j), &z, sizeof z);
      }
  } else {
    const Operand a = GetOperand(left.p);
    Operand b = GetOperand(right.p);
    if (opcode == op::MulMatrix || opcode == op::MulComplexMatrix) {
      if (a.columns != b.rows) NotConformable(a, b, opcode);
      result = NewResult(complex ? et::kComplex : et::kReal, a.rows, b.columns);
      for (int j = 1; j <= b.columns; ++j)
        for (int i = 1; i <= a.rows; ++i) {
          if (complex) {
            Complex sum{0.0, 0.0};
            for (int k = 1; k <= a.columns; ++k) sum = ops::CAdd(sum, ops::CMul(ReadComplex(a, i, k), ReadComplex(b, k, j)));
            std::memcpy(HostArrayElement(result, i, j), &sum, sizeof sum);
          } else {
            double sum = 0.0;
            for (int k = 1; k <= a.columns; ++k) sum = ops::RAdd(sum, ops::RMul(ReadReal(a, i, k), ReadReal(b, k, j)));
            std::memcpy(HostArrayElement(result, i, j), &sum, sizeof sum);
          }
        }
    } else {
      // Elementwise + and -: an n by 1 and a 1 by n operand also conform.
      const bool flipped = a.rows != b.rows && a.rows == b.columns && a.columns == b.rows && (a.rows == 1 || a.columns == 1);
      if (!flipped && (a.rows != b.rows || a.columns != b.columns)) NotConformable(a, b, opcode);
      const bool subtract = opcode == op::SubMatrix || opcode == op::SubComplexMatrix;
      result = NewResult(complex ? et::kComplex : et::kReal, a.rows, a.columns);
      for (int j = 1; j <= a.columns; ++j)
        for (int i = 1; i <= a.rows; ++i) {
          const int bi = flipped ? j : i, bj = flipped ? i : j;
          if (complex) {
            const Complex z = subtract ? ops::CSub(ReadComplex(a, i, j), ReadComplex(b, bi, bj))
                                       : ops::CAdd(ReadComplex(a, i, j), ReadComplex(b, bi, bj));
            std::memcpy(HostArrayElement(result, i, j), &z, sizeof z);
          } else {
            const double v = subtract ? ops::RSub(ReadReal(a, i, j), ReadReal(b, bi, bj)) : ops::RAdd(ReadReal(a, i, j), ReadReal(b, bi, bj));
            std::memcpy(HostArrayElement(result, i, j), &v, sizeof v);
          }
        }
    }
  }
  left.p = result;
  left.type = complex ? et::kComplexRect : et::kRect;
  EvalPopCells(1);
}
