// The array operators of the expression machine: elementwise and with a
// scalar, concatenation, the matrix product and power, transposition, the
// array store and the changes of form, and the complex array operators.
#include <cmath>
#include <cstring>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/pump.h"
#include "core/base/typecodes.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprtypes.h"
#include "core/lang/opcodes.h"
#include "core/lang/operators.h"
#include "instructions/functions/builtins.h"
#include "instructions/functions/builtins_support.h"
#include "instructions/functions/matrixlayer.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"

namespace {
using builtins::Arg;

double* TempDoubles(int64_t n) { return static_cast<double*>(MemAllocTemp(n > 0 ? n : 1, sizeof(double))); }

// + - .* ./ of two REAL arrays.
void Elementwise(int32_t code, const int64_t* next) {
  // These are descriptions of the operands taken off the stack, still usable after the pop below.
  // The handler sets no result cell itself: ChooseMatrixResult does that and settles where the
  // result is stored.
  MatrixOperand a = OperandOfCell(Arg(0, 2)), b = OperandOfCell(Arg(1, 2));
  CheckConformable(a, &b, 0, code);
  const bool one_symmetric = (a.aggregate == kShapeSymmetric) != (b.aggregate == kShapeSymmetric);
  const bool one_vector = (a.aggregate == kShapeVector) != (b.aggregate == kShapeVector);
  MatrixOperand request = a;
  request.guard = false;
  // A packed triangle and a full matrix, or a vector and a matrix, meet in a plain rectangular
  // result.
  if (one_symmetric || one_vector) {
    request.aggregate = kShapeRectangular;
    request.transposed = false;
  }
  // An operand stored in another order or form than the result is marked, since writing the result
  // over it would spoil elements still to be read.
  a.guard = a.transposed || a.aggregate != request.aggregate;
  b.guard = b.transposed || b.aggregate != request.aggregate;
  EvalPopCells(1);
  ChooseMatrixResult(&request, &a, &b, next);
  auto combine = [code](double x, double y) {
    switch (code) {
      case op::AddMatrix: return x + y;
      case op::SubMatrix: return x - y;
      case op::ElementMul: return x * y;
      default: return x / y;
    }
  };
  // Stored positions do not correspond here: a 2 by 2 symmetric array stores 3 elements and a
  // rectangular one 4, and a transposed array runs the other way. Both operands are therefore read
  // by row and column.
  if (one_symmetric || a.transposed != b.transposed) {
    for (int64_t j = 0; j < request.columns; ++j)
      for (int64_t i = 0; i < request.rows; ++i)
        *OperandElement(request, i, j) = combine(OperandValue(a, i, j), OperandValue(b, i, j));
    return;
  }
  // The same storage order: the stored elements in turn.
  const auto* x = static_cast<const double*>(a.data);
  const auto* y = static_cast<const double*>(b.data);
  auto* z = static_cast<double*>(request.data);
  const auto n = static_cast<int32_t>(OperandStoredCount(request));
  switch (code) {
    case op::AddMatrix: VecAdd(x, y, z, n); break;
    case op::SubMatrix: VecSub(x, y, z, n); break;
    case op::ElementMul: VecMulElementwise(x, y, z, n); break;
    default: VecDivElementwise(x, y, z, n); break;
  }
}

// An array with a REAL scalar, element by element in storage order.
void WithScalar(int32_t code, const int64_t* next) {
  const bool scalar_first = code == op::AddRealMatrix || code == op::SubRealMatrix || code == op::MulRealMatrix;
  MatrixOperand a = OperandOfCell(Arg(scalar_first ? 1 : 0, 2));
  const double s = Arg(scalar_first ? 0 : 1, 2).d;
  // The result takes the shape and transposed mark of the array, so the loops below can run
  // through the storage without regard to rows and columns.
  MatrixOperand request = a;
  request.guard = false;
  EvalPopCells(1);
  ChooseMatrixResult(&request, &a, nullptr, next);
  const auto* x = static_cast<const double*>(a.data);
  auto* z = static_cast<double*>(request.data);
  const int64_t n = OperandStoredCount(a);
  switch (code) {
    case op::AddMatrixReal: case op::AddRealMatrix:
      for (int64_t k = 0; k < n; ++k) z[k] = x[k] + s;
      break;
    case op::SubMatrixReal:
      for (int64_t k = 0; k < n; ++k) z[k] = x[k] + -s;
      break;
    case op::SubRealMatrix:
      for (int64_t k = 0; k < n; ++k) z[k] = s - x[k];
      break;
    case op::MulRealMatrix: case op::MulMatrixReal:
      for (int64_t k = 0; k < n; ++k) z[k] = x[k] * s;
      break;
    case op::DivMatrixReal: {
      // The reciprocal is taken once, so an element can differ from x/s in the last digit. With s
      // = 0 it is infinite, and an element 0 becomes NaN.
      const double r = 1.0 / s;
      for (int64_t k = 0; k < n; ++k) z[k] = x[k] * r;
      break;
    }
    default:
      for (int64_t k = 0; k < n; ++k) z[k] = std::pow(x[k], s);
      break;
  }
}

// ~ ~~ ~\ : always a new RECTANGULAR array.
void Concatenate(int32_t code, const int64_t* next) {
  MatrixOperand a = OperandOfCell(Arg(0, 2)), b = OperandOfCell(Arg(1, 2));
  MatrixOperand request;
  request.aggregate = kShapeRectangular;
  request.guard = true;
  int64_t bi = 0, bj = 0;  // where B's first element goes
  if (code == op::JoinColumns) {
    CheckConformable(a, &b, 3, code);
    request.rows = a.rows;
    request.columns = a.columns + b.columns;
    bj = a.columns;
  } else if (code == op::JoinRows) {
    CheckConformable(a, &b, 4, code);
    request.rows = a.rows + b.rows;
    request.columns = a.columns;
    bi = a.rows;
  } else {
    // The diagonal join asks for no matching extents: 2 by 2 with 1 by 3 gives 3 by 5, the second
    // array starting at row 2, column 2, counted from 0.
    request.rows = a.rows + b.rows;
    request.columns = a.columns + b.columns;
    bi = a.rows;
    bj = a.columns;
  }
  a.guard = b.guard = true;
  EvalPopCells(1);
  ChooseMatrixResult(&request, &a, &b, next);
  // The two copies below do not reach the off-diagonal corners, so these are zeroed first; the
  // column and row joins fill the whole result.
  if (code == op::JoinDiagonal) VecZero(static_cast<double*>(request.data), static_cast<int32_t>(OperandStoredCount(request)));
  for (int64_t j = 0; j < a.columns; ++j)
    for (int64_t i = 0; i < a.rows; ++i) *OperandElement(request, i, j) = OperandValue(a, i, j);
  for (int64_t j = 0; j < b.columns; ++j)
    for (int64_t i = 0; i < b.rows; ++i) *OperandElement(request, bi + i, bj + j) = OperandValue(b, i, j);
}

void Product(int32_t code, const int64_t* next) {
  MatrixOperand a = OperandOfCell(Arg(0, 2)), b = OperandOfCell(Arg(1, 2));
  CheckConformable(a, &b, 2, code);
  // A'A and AA' of one stored matrix are symmetric.
  const bool symmetric = a.data == b.data && a.transposed != b.transposed && a.aggregate != kShapeSymmetric;
  MatrixOperand request;
  request.aggregate = symmetric ? kShapeSymmetric : kShapeRectangular;
  // The extents are those after transposition, so a 5 by 2 matrix A gives A'A of 2 by 2, with 3
  // stored elements.
  request.rows = a.rows;
  request.columns = b.columns;
  // An element of the product needs a whole row of a and a whole column of b, so neither may be
  // overwritten on the way.
  a.guard = b.guard = true;
  EvalPopCells(1);
  ChooseMatrixResult(&request, &a, &b, next);
  MatrixProductInto(a, b, &request);
}

// A ^ n for an INTEGER n: the identity, the inverse, or repeated products.
void Power(int32_t code, const int64_t* next) {
  MatrixOperand a = OperandOfCell(Arg(0, 2));
  int64_t n = Arg(1, 2).i;  // 64 bits: -INT32_MIN stays exact
  CheckOperandShape(a, 0, code);
  // The mark of a transposed base is carried over to the request; powers of the stored elements
  // are then enough, because (A')^n = (A^n)'.
  MatrixOperand request = a;
  request.guard = false;
  a.guard = true;
  EvalPopCells(1);
  ChooseMatrixResult(&request, &a, nullptr, next);
  const int32_t dim = a.rows;
  const bool packed = a.aggregate == kShapeSymmetric;
  const int64_t count = OperandStoredCount(a);
  auto* out = static_cast<double*>(request.data);
  if (n == 0) {
    if (packed) PackedIdentity(out, dim);
    else DenseIdentity(out, dim);
    return;
  }
  const double* base = static_cast<const double*>(a.data);
  if (n < 0) {
    // For n = -1 the inverse is the answer and is formed in the result itself; otherwise it is the
    // base of further products and needs storage of its own.
    double* inverse = n == -1 ? out : TempDoubles(count);
    std::memcpy(inverse, base, size_t(count) * sizeof(double));
    if (packed) {
      // A symmetric array of deficient rank gives only a warning, and the work goes on with what
      // the routine left; a singular rectangular one raises the error.
      if (PackedCholeskyInvert(inverse, dim, 2, nullptr, nullptr) < dim) ReportWarning(614);
    } else {
      std::vector<int32_t> perm(size_t(dim) + 1);
      std::vector<double> work(2 * size_t(dim) + 2);
      if (GaussJordanInvert(inverse, dim, perm.data(), work.data(), nullptr) != 0) RaiseError(614);
    }
    if (n == -1) return;
    base = inverse;
    n = -n;
  }
  // The products alternate between the result and a buffer, started so that
  // the last one lands in the result.
  const int64_t products = n - 1;
  // n = 4 takes 3 products: start in the buffer, then result, buffer, result. With n = 1 there are
  // none, no buffer is taken and the copy below is already the answer.
  double* buffer = products > 0 ? TempDoubles(count) : nullptr;
  double* current = products % 2 == 0 ? out : buffer;
  double* other = products % 2 == 0 ? buffer : out;
  std::memcpy(current, base, size_t(count) * sizeof(double));
  for (int64_t k = 0; k < products; ++k) {
    PumpMessagesPeriodically(0);  // a huge power can be interrupted
    // Powers of one symmetric matrix commute, so each product is symmetric and its lower triangle
    // is enough.
    if (packed) PackedProductLower(current, base, other, dim);
    else DenseMatMul(current, base, other, dim, dim, dim);
    std::swap(current, other);
  }
}

// TR: a mark, not a copy; a SYMMETRIC array is its own transpose.
void Transpose(int32_t, const int64_t* next) {
  EvalCell& c = EvalCellAt(0);
  auto* a = static_cast<ArrayDescriptor*>(c.p);
  CheckArrayDimensioned(a);
  if (a->shape != kShapeSymmetric) {
    // Flipping the mark on an array that is not the expression's own would transpose it for its
    // other users, so a clone is flipped instead. A second TR clears the mark again.
    if (!IsOwnWorkArray(a)) a = CloneArray(a, true);
    a->transposed ^= 1;
    // When the expression ends here, a marked array is written out as a plain rectangular one, so
    // that the mark does not leave the expression.
    if (next != nullptr && next[0] == op::End && a->transposed) {
      ArrayDescriptor* plain = NewWorkArray(TypeCompose(a->elementType, kShapeRectangular));
      CopyArrayValues(plain, a);
      a = plain;
    }
  }
  c.p = a;
  c.type = TypeCompose(a->elementType, a->shape);
}

// = between arrays.
void Store(int32_t, const int64_t*) {
  // The target lies below the source; after the pop it is left on top as the value of the
  // assignment.
  const EvalCell& target = EvalCellAt(-1);
  if (target.p == nullptr) RaiseError(613);
  MatrixOperand source = OperandOfCell(EvalCellAt(0));
  CopyOperandToArray(static_cast<ArrayDescriptor*>(target.p), source);
  EvalPopCells(1);
}

// Changes of form of the array in cell n (the operand word).
void ChangeForm(int32_t code, const int64_t* next) {
  // The operand word counts from the top of the stack, so the array may lie deeper; its cell is
  // changed in place and nothing is popped.
  EvalCell& c = EvalCellAt(static_cast<int>(next[0]));
  auto* a = static_cast<ArrayDescriptor*>(c.p);
  CheckArrayDimensioned(a);
  const uint16_t wanted = code == op::ToSymmetric ? kShapeSymmetric
                          : code == op::ToRectangular ? kShapeRectangular
                                                      : kShapeVector;
  // An array already in the wanted form passes through without a copy; others are converted into a
  // new array, so the source keeps its form.
  if (a->shape != wanted || a->transposed) {
    ArrayDescriptor* out = NewWorkArray(TypeCompose(a->elementType, wanted));
    CopyArrayValues(out, a);
    a = out;
  }
  c.p = a;
  c.type = TypeCompose(a->elementType, wanted);
}

// ---- COMPLEX arrays: always a new RECTANGULAR[COMPLEX] work array ----

Complex ComplexAt(const MatrixOperand& a, int64_t i, int64_t j) {
  Complex z;
  std::memcpy(&z, static_cast<const Complex*>(a.data) + OperandElementIndex(a, i, j), sizeof z);
  return z;
}

// The result is a new array that does not share storage with an operand, hence no guard marks
// here. The operand view is made after dimensioning, so that it describes the final extents.
MatrixOperand NewComplexResult(int32_t rows, int32_t columns) {
  ArrayDescriptor* r = NewWorkArray(TypeCompose(kTypeComplex, kShapeRectangular));
  DimensionArray(r, rows, columns, nullptr);
  MatrixOperand m;
  MakeMatrixOperand(r, &m);
  return m;
}

void SetComplexAt(const MatrixOperand& m, int64_t i, int64_t j, Complex z) {
  std::memcpy(static_cast<Complex*>(m.data) + OperandElementIndex(m, i, j), &z, sizeof z);
}

void ComplexOperator(int32_t code, const int64_t*) {
  MatrixOperand result;
  if (code == op::MulComplexComplexMatrix || code == op::MulComplexMatrixComplex ||
      code == op::DivComplexMatrixComplex) {
    const bool scalar_first = code == op::MulComplexComplexMatrix;
    const MatrixOperand a = OperandOfCell(Arg(scalar_first ? 1 : 0, 2));
    Complex s = Arg(scalar_first ? 0 : 1, 2).c;
    if (code == op::DivComplexMatrixComplex) {
      const double m = s.re * s.re + s.im * s.im;
      // Division becomes a product with the reciprocal: s = 3 + 4i has m = 25 and turns into 0.12
      // - 0.16i. A zero divisor turns s into 0, so finite elements come out as 0, not infinite.
      s = m == 0.0 ? Complex{0.0, 0.0} : Complex{s.re / m, -s.im / m};
    }
    result = NewComplexResult(a.rows, a.columns);
    for (int64_t j = 0; j < a.columns; ++j)
      for (int64_t i = 0; i < a.rows; ++i) SetComplexAt(result, i, j, ops::CMul(ComplexAt(a, i, j), s));
  } else {
    const MatrixOperand a = OperandOfCell(Arg(0, 2));
    MatrixOperand b = OperandOfCell(Arg(1, 2));
    if (code == op::MulComplexMatrix) {
      CheckConformable(a, &b, 2, code);
      result = NewComplexResult(a.rows, b.columns);
      for (int64_t j = 0; j < b.columns; ++j)
        for (int64_t i = 0; i < a.rows; ++i) {
          Complex sum{0.0, 0.0};
          for (int64_t k = 0; k < a.columns; ++k) sum = ops::CAdd(sum, ops::CMul(ComplexAt(a, i, k), ComplexAt(b, k, j)));
          SetComplexAt(result, i, j, sum);
        }
    } else {
      CheckConformable(a, &b, 0, code);
      const bool subtract = code == op::SubComplexMatrix;
      result = NewComplexResult(a.rows, a.columns);
      for (int64_t j = 0; j < a.columns; ++j)
        for (int64_t i = 0; i < a.rows; ++i) {
          const Complex x = ComplexAt(a, i, j), y = ComplexAt(b, i, j);
          SetComplexAt(result, i, j, subtract ? ops::CSub(x, y) : ops::CAdd(x, y));
        }
    }
  }
  // The operands have been read in full by now, so one cell is dropped and the one that remains
  // takes the result.
  EvalPopCells(1);
  EvalCell& c = EvalCellAt(0);
  c.p = result.array;
  c.type = TypeCompose(kTypeComplex, kShapeRectangular);
}

}  // namespace

// Shared handlers tell their operators apart by the code, and their last branch catches whatever
// is not named: division in Elementwise, powers in WithScalar, the diagonal join in Concatenate,
// addition in ComplexOperator. A code added to a list here needs its own case there.
void RegisterArrayOperators() {
  for (int32_t code : {op::AddMatrix, op::SubMatrix, op::ElementMul, op::ElementDiv})
    RegisterEvalHandler(code, Elementwise);
  for (int32_t code : {op::AddMatrixReal, op::AddRealMatrix, op::SubMatrixReal, op::SubRealMatrix, op::MulRealMatrix,
                       op::MulMatrixReal, op::DivMatrixReal, op::ElementPow})
    RegisterEvalHandler(code, WithScalar);
  for (int32_t code : {op::JoinColumns, op::JoinRows, op::JoinDiagonal}) RegisterEvalHandler(code, Concatenate);
  RegisterEvalHandler(op::MulMatrix, Product);
  RegisterEvalHandler(op::PowMatrixInteger, Power);
  RegisterEvalHandler(op::AssignArray, Store);
  for (int32_t code : {op::ToSymmetric, op::ToRectangular, op::ToVector}) RegisterEvalHandler(code, ChangeForm);
  for (int32_t code : {op::AddComplexMatrix, op::SubComplexMatrix, op::MulComplexComplexMatrix,
                       op::MulComplexMatrixComplex, op::MulComplexMatrix, op::DivComplexMatrixComplex})
    RegisterEvalHandler(code, ComplexOperator);
  RegisterBuiltinHandler(fn::TR, Transpose);
}
