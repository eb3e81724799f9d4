// Polynomial functions: a polynomial is a REAL vector of coefficients by
// ascending power, its degree the length less one.
#include <cstring>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/typecodes.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprtypes.h"
#include "core/lang/opcodes.h"
#include "instructions/functions/builtins.h"
#include "instructions/functions/builtins_support.h"
#include "instructions/functions/matrixfuncs.h"
#include "instructions/functions/matrixlayer.h"
#include "numerics/signal/poly.h"

namespace {
using builtins::Arg;
using builtins::Result;

struct Coefficients {
  MatrixOperand operand;
  std::vector<double> values;  // at least one: an empty vector is the zero polynomial
  int32_t degree() const { return static_cast<int32_t>(values.size()) - 1; }
};

// Copies the operand's values into a separate vector, so later steps can place a result without
// reading the argument again. A vector of length zero becomes the single coefficient 0.0, which
// keeps degree() at zero or above.
Coefficients Read(const EvalCell& cell) {
  Coefficients c;
  c.operand = OperandOfCell(cell);
  const int64_t n = VectorLength(c.operand);
  c.values.resize(static_cast<size_t>(n > 0 ? n : 1), 0.0);
  for (int64_t k = 0; k < n; ++k) c.values[static_cast<size_t>(k)] = VectorValue(c.operand, k);
  return c;
}

// The degree without zero top coefficients (the roots of a lower degree).
int32_t TrueDegree(const Coefficients& c) {
  // For the coefficients 6, -5, 1, 0 the degree drops from 3 to 2. The loop stops at d = 0, so an
  // all-zero vector counts as a constant.
  int32_t d = c.degree();
  while (d > 0 && c.values[static_cast<size_t>(d)] == 0.0) --d;
  return d;
}

// A REAL VECTOR result of the coefficients, placed by the array rules.
void PlaceVector(const double* values, int64_t n, int nargs, MatrixOperand* a, MatrixOperand* b, const int64_t* next) {
  MatrixOperand r;
  r.aggregate = kShapeVector;
  r.rows = static_cast<int32_t>(n);
  r.columns = 1;
  if (a) a->guard = true;
  if (b) b->guard = true;
  // Leaves one of the nargs argument cells for the result: POLYDIV pops two cells, the other
  // arithmetic codes one, and POLYROOTS none.
  EvalPopCells(nargs - 1);
  ChooseMatrixResult(&r, a, b, next);
  // Nothing here sets r.data before ChooseMatrixResult runs, so the copy has to come after it.
  if (n > 0) std::memcpy(r.data, values, size_t(n) * sizeof(double));
}

// %POLYADD %POLYSUB %POLYMULT %POLYDIV.
void Arithmetic(int32_t code, const int64_t* next) {
  // POLYDIV alone has a third argument, an integer that is handed on to PolySeriesDivide. It is
  // the default case below because Arithmetic is registered for just these four codes.
  const int nargs = code == fn::POLYDIV ? 3 : 2;
  Coefficients a = Read(Arg(0, nargs)), b = Read(Arg(1, nargs));
  const double* x = a.values.data();
  const double* y = b.values.data();
  DensePolynomial p;
  switch (code) {
    case fn::POLYADD: p = PolyAdd(x, a.degree(), y, b.degree(), nullptr); break;
    case fn::POLYSUB: p = PolySubtract(x, a.degree(), y, b.degree(), nullptr); break;
    case fn::POLYMULT: p = PolyMultiply(x, a.degree(), y, b.degree(), nullptr); break;
    default: p = PolySeriesDivide(x, a.degree(), y, b.degree(), nullptr, Arg(2, 3).i); break;
  }
  PlaceVector(p.coefficients, int64_t(p.degree) + 1, nargs, &a.operand, &b.operand, next);
}

void Value(int32_t, const int64_t*) {
  const Coefficients a = Read(Arg(0, 2));
  const double x = Arg(1, 2).d;
  const double v = PolyValue(a.values.data(), a.degree(), x);
  Result(2, et::kReal).d = IsValidValue(v) ? v : MissingValue;
}

void Roots(int32_t code, const int64_t* next) {
  Coefficients a = Read(EvalCellAt(0));
  const int32_t n = TrueDegree(a);
  if (code == fn::POLYROOTS) {
    // The spare element keeps the buffer from being empty when n is 0.
    std::vector<double> roots(static_cast<size_t>(n) + 1);
    // The result has as many rows as PolyRealRoots reports, not n. A constant skips the solver and
    // gives an empty vector.
    const int32_t count = n > 0 ? PolyRealRoots(a.values.data(), n, roots.data()) : 0;
    PlaceVector(roots.data(), count, 1, &a.operand, nullptr, next);
    return;
  }
  std::vector<Complex> roots(static_cast<size_t>(n) + 1);
  if (n > 0) PolyComplexRoots(a.values.data(), n, roots.data());
  // The complex roots go into a new work array of n rows, which then replaces the single argument
  // in its own cell, so nothing is popped.
  ArrayDescriptor* out = NewWorkArray(TypeCompose(kTypeComplex, kShapeVector));
  DimensionArray(out, n, 1, nullptr);
  if (n > 0) std::memcpy(out->data, roots.data(), size_t(n) * sizeof(Complex));
  EvalCell& c = EvalCellAt(0);
  c.p = out;
  c.type = TypeCompose(kTypeComplex, kShapeVector);
}

}  // namespace

void RegisterPolynomialFunctions() {
  for (int32_t code : {fn::POLYADD, fn::POLYSUB, fn::POLYMULT, fn::POLYDIV}) RegisterBuiltinHandler(code, Arithmetic);
  RegisterBuiltinHandler(fn::POLYVALUE, Value);
  RegisterBuiltinHandler(fn::POLYCXROOTS, Roots);
  RegisterBuiltinHandler(fn::POLYROOTS, Roots);
}
