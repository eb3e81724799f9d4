// Matrix functions that reduce arrays to numbers, map their elements, and
// form products and quadratic forms.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/typecodes.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprtypes.h"
#include "core/lang/opcodes.h"
#include "core/workspace/reserved.h"
#include "instructions/functions/builtins.h"
#include "instructions/functions/builtins_support.h"
#include "instructions/functions/matrixfuncs.h"
#include "instructions/functions/matrixlayer.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/signal/complexmath.h"

namespace {
using builtins::Arg;
using builtins::kNA;
using builtins::Result;
using builtins::Valid;

// Whether the two operands store their elements in the same order.
bool SameStorageOrder(const MatrixOperand& a, const MatrixOperand& b) {
  // A VECTOR and a plain RECTANGULAR array count as alike, as both run in column order. Differing
  // marks count as different even for a row and a column of equal length, which costs a slower
  // path but not a different result.
  return (a.aggregate == kShapeSymmetric) == (b.aggregate == kShapeSymmetric) && a.transposed == b.transposed;
}

// ---- Numbers from arrays ----

void Sizes(int32_t code, const int64_t*) {
  auto* array = static_cast<ArrayDescriptor*>(EvalCellAt(0).p);
  CheckArrayDimensioned(array);
  MatrixOperand m;
  MakeMatrixOperand(array, &m);
  // The effective shape is reported, so a transposed array stored 3 x 2 has 2 rows and 3 columns.
  Result(1, et::kInteger).i = code == fn::ROWS ? m.rows : m.columns;
}

void Totals(int32_t code, const int64_t*) {
  const MatrixOperand a = OperandOfCell(EvalCellAt(0));
  const auto* x = static_cast<const double*>(a.data);
  // Apart from the trace, these cases walk the storage. A SYMMETRIC array therefore contributes
  // each pair of mirrored elements once.
  const int64_t n = OperandStoredCount(a);
  switch (code) {
    // Takes the first stored element whatever the size of the array; an empty one gives a missing
    // value.
    case fn::SCALAR: Result(1, et::kReal).d = n > 0 ? x[0] : kNA; return;
    case fn::VALID: Result(1, et::kReal).d = OperandHasMissing(a) ? 0.0 : 1.0; return;
    // Missing elements are left out of both the sum and the count: 1, missing, 4 gives a sum of 5
    // and an average of 5 / 2 = 2.5. With no valid element the sum is 0 but the average is
    // missing.
    case fn::SUM: case fn::AVG: {
      double s = 0.0;
      int64_t valid = 0;
      for (int64_t k = 0; k < n; ++k)
        if (Valid(x[k])) s += x[k], ++valid;
      Result(1, et::kReal).d = code == fn::SUM ? s : valid > 0 ? s / static_cast<double>(valid) : kNA;
      return;
    }
    case fn::TRACE: {
      CheckOperandShape(a, 0, code);
      double s = 0.0;
      // The diagonal's place in storage depends on the form, hence the addressed read instead of a
      // walk over x.
      for (int64_t k = 0; k < a.rows; ++k) s += OperandValue(a, k, k);
      Result(1, et::kReal).d = s;
      return;
    }
    default: {  // the extremes: the first of equal ones wins
      const bool largest = code == fn::MAXVALUE || code == fn::MAXINDEX;
      // -1 means that no valid element has been met. The index result is at + 1, so it counts from
      // 1 in storage order and is 0 when nothing was valid: 3, 7, 7 gives a maximum index of 2,
      // because the comparison is strict.
      int64_t at = -1;
      for (int64_t k = 0; k < n; ++k) {
        if (!Valid(x[k])) continue;
        if (at < 0 || (largest ? x[k] > x[at] : x[k] < x[at])) at = k;
      }
      if (code == fn::MAXINDEX || code == fn::MININDEX) Result(1, et::kInteger).i = static_cast<int32_t>(at + 1);
      else Result(1, et::kReal).d = at < 0 ? kNA : x[at];
      return;
    }
  }
}

// %DET and %LOGDETXX.
void Determinants(int32_t code, const int64_t*) {
  const MatrixOperand a = OperandOfCell(EvalCellAt(0));
  CheckOperandShape(a, 0, code);
  const int32_t n = a.rows;
  double value = kNA;
  // One missing element makes the whole answer missing, without starting a factorisation.
  if (!OperandHasMissing(a)) {
    // Both cases factor a packed copy of the lower triangle. For the log determinant this holds
    // for a rectangular operand too, whose upper triangle is then not looked at.
    if (code == fn::LOGDETXX || a.aggregate == kShapeSymmetric) {
      double* s = PackedLowerCopy(a);
      double log_det = 0.0;
      const int32_t rank = PackedCholeskyInvert(s, n, 0, &log_det, nullptr);
      // A rank below n means there is no log determinant, so it comes back missing, while the
      // determinant itself is 0. At full rank the determinant is the exponential of the
      // accumulated log.
      if (code == fn::LOGDETXX) value = rank < n ? kNA : log_det;
      else value = rank < n ? 0.0 : std::exp(log_det);
    } else {
      // The elimination works in place, so it gets a copy. Only the determinant is used; the
      // inverse left in m is dropped.
      double* m = DenseCopy(a);
      std::vector<int32_t> perm(static_cast<size_t>(n) + 1);
      std::vector<double> work(2 * static_cast<size_t>(n) + 2);
      double det = 1.0;
      GaussJordanInvert(m, n, perm.data(), work.data(), &det);
      value = det;
    }
  }
  Result(1, et::kReal).d = Valid(value) ? value : kNA;
}

// Calls f(x, y) for the pairs of elements at the same place: the stored
// elements when both are stored alike, else every element of the shape.
template <class F>
void ForEachPair(const MatrixOperand& a, const MatrixOperand& b, F&& f) {
  // Symmetric pairs are kept off this fast path on purpose. Their packed storage holds mirrored
  // elements once, while the full loop visits both places: the squares of the 2 x 2 matrix 1, 2,
  // 2, 3 add up to 1 + 4 + 4 + 9 = 18, not 14.
  if (SameStorageOrder(a, b) && a.aggregate != kShapeSymmetric && b.aggregate != kShapeSymmetric) {
    const auto* x = static_cast<const double*>(a.data);
    const auto* y = static_cast<const double*>(b.data);
    const int64_t n = int64_t(a.rows) * a.columns;
    for (int64_t k = 0; k < n; ++k) f(x[k], y[k]);
    return;
  }
  for (int64_t j = 0; j < a.columns; ++j)
    for (int64_t i = 0; i < a.rows; ++i) f(OperandValue(a, i, j), OperandValue(b, i, j));
}

// %DOT %NORMSQR %TESTDIFF %QFORMD %COV %CORR.
void PairSums(int32_t code, const int64_t*) {
  const int nargs = code == fn::NORMSQR ? 1 : 2;
  const MatrixOperand a = OperandOfCell(Arg(0, nargs));
  // With one argument the operand is paired with itself, so the dot product below yields the sum
  // of squares.
  MatrixOperand b = nargs == 2 ? OperandOfCell(Arg(1, 2)) : a;
  // May give b the shape of a, so that a row and a column can be paired; this has to come before
  // any walk over the pairs.
  if (nargs == 2) CheckConformable(a, &b, 0, code);
  double value = 0.0;
  switch (code) {
    case fn::DOT: case fn::NORMSQR:
      ForEachPair(a, b, [&](double x, double y) {
        if (Valid(x) && Valid(y)) value += x * y;
      });
      break;
    // Finds the largest change from the first array to the second, relative where the first value
    // is at least 1 in size and absolute below that. From 4 to 5 counts as 0.25, from 0.5 to 0.7
    // as 0.2, so the two together give 0.25. Pairs with a missing side are skipped, and with no
    // pair left the result is 0.
    case fn::TESTDIFF:
      ForEachPair(a, b, [&](double x, double y) {
        if (!Valid(x) || !Valid(y)) return;
        const double d = std::fabs(y - x);
        value = std::max(value, std::fabs(x) >= 1.0 ? d / std::fabs(x) : d);
      });
      break;
    // The first array holds the weights and the second the values squared: weights 2, 3 with
    // values 1, 2 give 2 * 1 + 3 * 4 = 14.
    case fn::QFORMD: {
      // Over the stored elements.
      if (SameStorageOrder(a, b)) {
        const auto* d = static_cast<const double*>(a.data);
        const auto* x = static_cast<const double*>(b.data);
        const int64_t n = OperandStoredCount(a);
        for (int64_t k = 0; k < n; ++k)
          if (Valid(d[k]) && Valid(x[k])) value += d[k] * x[k] * x[k];
      } else {
        ForEachPair(a, b, [&](double d, double x) {
          if (Valid(d) && Valid(x)) value += d * x * x;
        });
      }
      break;
    }
    default: {  // %COV, %CORR
      const double n = static_cast<double>(OperandStoredCount(a));
      double sa = 0.0, sb = 0.0, sab = 0.0, saa = 0.0, sbb = 0.0;
      const auto* x = static_cast<const double*>(a.data);
      const auto* y = static_cast<const double*>(b.data);
      const int64_t count = OperandStoredCount(a), count_b = OperandStoredCount(b);
      for (int64_t k = 0; k < count; ++k) sa += x[k];
      for (int64_t k = 0; k < count_b; ++k) sb += y[k];
      auto add = [&](double u, double v) {
        sab += u * v;
        saa += u * u;
        sbb += v * v;
      };
      if (SameStorageOrder(a, b) && a.aggregate != kShapeSymmetric && b.aggregate != kShapeSymmetric) {
        for (int64_t k = 0; k < count; ++k) add(x[k], y[k]);
      } else {
        for (int64_t j = 0; j < a.columns; ++j)
          for (int64_t i = 0; i < a.rows; ++i) {
            const double u = OperandValue(a, i, j), v = OperandValue(b, i, j);
            if (Valid(u) && Valid(v)) add(u, v);
          }
      }
      // Moments are divided by n, not n - 1. For x = 1, 3 and y = 2, 6 the means are 2 and 4 and
      // the covariance is 20 / 2 - 8 = 2; the variances are 1 and 4, so the correlation is 2 /
      // sqrt(4) = 1.
      const double ma = sa / n, mb = sb / n;
      const double cov = sab / n - ma * mb;
      if (code == fn::COV) {
        value = cov;
      } else {
        const double va = saa / n - ma * ma, vb = sbb / n - mb * mb;
        // A constant series has zero variance, and rounding can even push it slightly below zero.
        // Either way the result is missing rather than a division by zero or the root of a
        // negative number.
        value = va > 0.0 && vb > 0.0 ? cov / std::sqrt(va * vb) : kNA;
      }
      break;
    }
  }
  Result(nargs, et::kReal).d = Valid(value) ? value : kNA;
}

// x'Ax and x'A^-1x.
void QuadraticForms(int32_t code, const int64_t*) {
  const MatrixOperand a = OperandOfCell(Arg(0, 2));
  const MatrixOperand x = OperandOfCell(Arg(1, 2));
  CheckOperandShape(a, 0, code);
  const int32_t n = a.rows;
  // The vector may be a row or a column, but its length must equal the order of A.
  if ((x.rows > 1 && x.columns > 1) || VectorLength(x) != n)
    RaiseError(602, a.rows, a.columns, x.rows, x.columns, MatrixErrorName(code));
  // The values are gathered into a contiguous array, so the kernels need not know the vector's
  // form or direction.
  std::vector<double> xv(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) xv[static_cast<size_t>(i)] = VectorValue(x, i);
  double v;
  if (code == fn::QFORM) {
    v = a.aggregate == kShapeSymmetric ? PackedQuadForm(static_cast<const double*>(a.data), xv.data(), n)
                                       : DenseQuadForm(DenseView(a), xv.data(), n);
  } else {
    int32_t rank = 0;
    // The inverse form gets a packed copy of the lower triangle, so A itself stays unchanged and
    // its upper half plays no part.
    v = PackedInverseQuadForm(PackedLowerCopy(a), xv.data(), n, &rank);
    // Publishes the rank found as a side effect, so a later expression can read it; the plain form
    // leaves this variable alone.
    SetReservedValue("%NDFTEST", rank);
  }
  Result(2, et::kReal).d = Valid(v) ? v : kNA;
}

// ---- Arrays element by element ----

void Elementary(int32_t code, const int64_t* next) {
  MatrixOperand a = OperandOfCell(EvalCellAt(0));
  // The request copies form, shape and mark from the operand, so both sides keep their elements in
  // the same order and one index serves for reading and writing.
  MatrixOperand r = a;
  // No guard is needed: z[k] depends on x[k] alone, so the result may be written right over the
  // operand.
  r.guard = false;
  ChooseMatrixResult(&r, &a, nullptr, next);
  const auto* x = static_cast<const double*>(a.data);
  auto* z = static_cast<double*>(r.data);
  const int64_t n = OperandStoredCount(a);
  // Elements go to the math library without a test; the log or square root of a negative number
  // comes back as a NaN and raises no error here.
  for (int64_t k = 0; k < n; ++k) {
    switch (code) {
      case fn::PCT_LOG: z[k] = std::log(x[k]); break;
      case fn::PCT_EXP: z[k] = std::exp(x[k]); break;
      case fn::PCT_ABS: z[k] = std::fabs(x[k]); break;
      default: z[k] = std::sqrt(x[k]); break;
    }
  }
}

// ---- Products ----

MatrixOperand TransposedView(MatrixOperand a) {
  // Only the copy of the descriptor changes, and the data stays shared: a 2 x 3 view becomes 3 x 2
  // with the mark flipped. A symmetric matrix is its own transpose and is returned as it is.
  if (a.aggregate == kShapeSymmetric) return a;
  a.transposed = !a.transposed;
  std::swap(a.rows, a.columns);
  return a;
}

// %INNERXX(A) = A'A and %OUTERXX(A) = AA', symmetric unless A is.
void CrossProducts(int32_t code, const int64_t* next) {
  MatrixOperand a = OperandOfCell(EvalCellAt(0));
  const MatrixOperand at = TransposedView(a);
  const bool inner = code == fn::INNERXX;
  // For a 5 x 2 operand the inner product is 2 x 2 and the outer one 5 x 5.
  const int32_t n = inner ? a.columns : a.rows;
  // A symmetric operand asks for a rectangular result, which sends the product to the general
  // dense path; the packed cross product kernels are chosen only for operands in the other forms.
  MatrixOperand r = MatrixRequest(a.aggregate == kShapeSymmetric ? kShapeRectangular : kShapeSymmetric, n, n);
  // The transposed view was taken before this mark and does not carry it. Guarding a is enough,
  // since both read the same storage and only a is handed to the choice of result.
  a.guard = true;
  ChooseMatrixResult(&r, &a, nullptr, next);
  if (inner) MatrixProductInto(at, a, &r);
  else MatrixProductInto(a, at, &r);
}

// %MQFORM(A, B) = B'AB and %MQFORMDIAG(A, B), its diagonal.
void Sandwiches(int32_t code, const int64_t* next) {
  MatrixOperand a = OperandOfCell(Arg(0, 2)), b = OperandOfCell(Arg(1, 2));
  CheckOperandShape(a, 0, code);
  CheckConformable(a, &b, 2, code);
  const int32_t k = a.rows, n = b.columns;
  const bool a_packed = a.aggregate == kShapeSymmetric, b_packed = b.aggregate == kShapeSymmetric;
  MatrixOperand r;
  if (code == fn::MQFORMDIAG) r = MatrixRequest(kShapeVector, n, 1);
  else r = MatrixRequest(a_packed ? kShapeSymmetric : kShapeRectangular, n, n);
  // The kernels go back to A and B after output has begun, so neither may share storage with the
  // result.
  a.guard = b.guard = true;
  // Leaves a single cell, as the choice of result expects; both operands are already held in
  // locals, so dropping the cell loses nothing.
  EvalPopCells(1);
  ChooseMatrixResult(&r, &a, &b, next);
  const auto* A = static_cast<const double*>(a.data);
  const auto* B = static_cast<const double*>(b.data);
  auto* out = static_cast<double*>(r.data);
  if (code == fn::MQFORMDIAG) {
    // When B is packed it is square, so k equals n and a single order describes both matrices. A
    // packed B beside a dense A is expanded first.
    if (a_packed && b_packed) PackedSandwichDiagonal(A, B, out, n);
    else if (a_packed) PackedCongruenceDiagonal(A, DenseView(b), out, k, n);
    else DenseCongruenceDiagonal(DenseView(a), DenseView(b), out, k, n);
    return;
  }
  // The same split by storage form for the full product. Only operands that the chosen kernel
  // cannot read directly are expanded by DenseView.
  if (a_packed && b_packed) {
    PackedSandwich(A, B, out, n);
  } else if (a_packed) {
    PackedCongruence(A, DenseView(b), out, TemporaryDoubles(k), k, n);
  } else if (b_packed) {
    PackedDenseSandwich(DenseView(a), B, out, n);
  } else {
    DenseCongruence(DenseView(a), DenseView(b), out, k, n);
  }
}

// %KRONEKER %KRONID %KRONMULT.
void Kronecker(int32_t code, const int64_t* next) {
  const int nargs = code == fn::KRONMULT ? 3 : 2;
  MatrixOperand a = OperandOfCell(Arg(0, nargs)), b = OperandOfCell(Arg(1, nargs));
  MatrixOperand c;
  MatrixOperand r;
  if (code == fn::KRONEKER) {
    // Each element of A is replaced by a block the size of B, so 2 x 2 with 3 x 1 gives 6 x 2. The
    // extents are multiplied in 64 bits.
    r = MatrixRequest(kShapeRectangular, int64_t(a.rows) * b.rows, int64_t(a.columns) * b.columns);
  } else if (code == fn::KRONID) {
    CheckOperandShape(a, 0, code);
    // Computes the product of (A (x) I) and B, so B's rows must split evenly into as many blocks
    // as A has rows. The zero case is separate because a remainder by zero is undefined.
    if (a.rows == 0 ? b.rows != 0 : b.rows % a.rows != 0)
      RaiseError(602, a.rows, a.columns, b.rows, b.columns, MatrixErrorName(code));
    r = MatrixRequest(kShapeRectangular, b.rows, b.columns);
  } else {
    c = OperandOfCell(Arg(2, 3));
    // The third operand must have one row for each column of the Kronecker product: with A 2 x 3
    // and B 4 x 5 it needs 3 * 5 = 15 rows.
    if (int64_t(c.rows) != int64_t(a.columns) * b.columns)
      RaiseError(602, a.rows * b.rows, a.columns * b.columns, c.rows, c.columns, MatrixErrorName(code));
    r = MatrixRequest(kShapeRectangular, int64_t(a.rows) * b.rows, c.columns);
    c.guard = true;
  }
  a.guard = b.guard = true;
  EvalPopCells(nargs - 1);
  ChooseMatrixResult(&r, &a, &b, next);
  if (code == fn::KRONEKER) {
    // A's indices pick the block and B's the place inside it: with 3 rows in B, k = 1 and l = 2
    // land in row 1 * 3 + 2 = 5.
    for (int64_t i = 0; i < a.columns; ++i)
      for (int64_t j = 0; j < b.columns; ++j)
        for (int64_t k = 0; k < a.rows; ++k)
          for (int64_t l = 0; l < b.rows; ++l)
            *OperandElement(r, k * b.rows + l, i * b.columns + j) = OperandValue(a, k, i) * OperandValue(b, l, j);
  } else if (code == fn::KRONID) {
    // m is the order of the implied identity. With n = 2 and 6 rows in B it is 3, and result row k
    // * 3 + l combines rows l and 3 + l of B, weighted by row k of A. The identity is never built.
    const int64_t n = a.rows, m = n > 0 ? b.rows / n : 0;
    for (int64_t col = 0; col < b.columns; ++col)
      for (int64_t k = 0; k < n; ++k)
        for (int64_t l = 0; l < m; ++l) {
          double s = 0.0;
          for (int64_t i = 0; i < n; ++i) s += OperandValue(a, k, i) * OperandValue(b, i * m + l, col);
          *OperandElement(r, k * m + l, col) = s;
        }
  } else {
    // Column c of C read as X (columns B x columns A): (A (x) B) vec X = vec(B X A').
    const int64_t ra = a.rows, ca = a.columns, rb = b.rows, cb = b.columns;
    // Holds B X for one column at a time and is filled afresh for each. With A 2 x 3 and B 4 x 5
    // it is 4 x 3, so the full 8 x 15 Kronecker matrix is never formed.
    std::vector<double> t(static_cast<size_t>(rb * ca));
    for (int64_t col = 0; col < c.columns; ++col) {
      // Row i * cb + j of the column is element (j, i) of X, so each inner sum is one element of B
      // X.
      for (int64_t i = 0; i < ca; ++i)
        for (int64_t l = 0; l < rb; ++l) {
          double s = 0.0;
          for (int64_t j = 0; j < cb; ++j) s += OperandValue(b, l, j) * OperandValue(c, i * cb + j, col);
          t[static_cast<size_t>(l + i * rb)] = s;
        }
      // Multiplies by A' from the right and writes the product back by columns: element (l, k)
      // goes to row k * rb + l. It needs the whole of t, so the two steps cannot be merged.
      for (int64_t k = 0; k < ra; ++k)
        for (int64_t l = 0; l < rb; ++l) {
          double s = 0.0;
          for (int64_t i = 0; i < ca; ++i) s += t[static_cast<size_t>(l + i * rb)] * OperandValue(a, k, i);
          *OperandElement(r, k * rb + l, col) = s;
        }
    }
  }
}

// %STEREO(v): the stereographic projection onto the sphere of dimension n.
void Stereo(int32_t code, const int64_t* next) {
  MatrixOperand v = OperandOfCell(EvalCellAt(0));
  // Accepts a row or a column; the result is a column one element longer either way.
  CheckOperandShape(v, 1, code);
  const int64_t n = VectorLength(v);
  std::vector<double> x(static_cast<size_t>(n));
  double s = 0.0;
  for (int64_t k = 0; k < n; ++k) {
    x[static_cast<size_t>(k)] = VectorValue(v, k);
    s += x[static_cast<size_t>(k)] * x[static_cast<size_t>(k)];
  }
  // The rectangular (n + 1) x 1 request can also be stored straight into a VECTOR destination.
  MatrixOperand r = MatrixRequest(kShapeRectangular, n + 1, 1);
  v.guard = true;
  ChooseMatrixResult(&r, &v, nullptr, next);
  auto* out = static_cast<double*>(r.data);
  // For v = (1, 2) the squared length s is 5, which gives 2/6, 4/6 and a last element of 4/6;
  // their squares add up to 1. The divisor is at least 1, so the zero vector is no special case
  // and maps to (0, ..., 0, -1).
  for (int64_t k = 0; k < n; ++k) out[k] = 2.0 * x[static_cast<size_t>(k)] / (s + 1.0);
  out[n] = (s - 1.0) / (s + 1.0);
}

// %CVTOCORR(V) and %CORRTOCV(C, v).
void Correlations(int32_t code, const int64_t* next) {
  const int nargs = code == fn::CORRTOCV ? 2 : 1;
  MatrixOperand a = OperandOfCell(Arg(0, nargs));
  CheckOperandShape(a, 0, code);
  const int32_t n = a.rows;
  // The standard deviations are computed before the result is chosen, so the loop below does not
  // depend on a diagonal that might be overwritten.
  std::vector<double> scale(static_cast<size_t>(n));
  MatrixOperand v;
  if (code == fn::CORRTOCV) {
    v = OperandOfCell(Arg(1, 2));
    // Requires as many rows in v as A has columns, so v must be a column; its elements are
    // variances, not standard deviations.
    CheckConformable(a, &v, 2, code);
    for (int32_t i = 0; i < n; ++i) scale[static_cast<size_t>(i)] = std::sqrt(OperandValue(v, i, 0));
  } else {
    for (int32_t i = 0; i < n; ++i) scale[static_cast<size_t>(i)] = std::sqrt(OperandValue(a, i, i));
  }
  MatrixOperand r = MatrixRequest(kShapeSymmetric, n, n);
  a.guard = v.guard = true;
  EvalPopCells(nargs - 1);
  ChooseMatrixResult(&r, &a, nargs == 2 ? &v : nullptr, next);
  // Only the lower triangle is read and written, so an operand that is not symmetric contributes
  // just that half.
  for (int64_t i = 0; i < n; ++i)
    for (int64_t j = 0; j <= i; ++j) {
      const double si = scale[static_cast<size_t>(i)], sj = scale[static_cast<size_t>(j)];
      double x;
      // With variances 4 and 9 and covariance 2, the correlation is 2 / (2 * 3) = 1/3, and the way
      // back gives 2 * 3 * 1/3 = 2. When forming correlations the diagonal is set to exactly 1
      // instead of being divided, which keeps rounding out of it.
      if (code == fn::CORRTOCV) x = si * sj * OperandValue(a, i, j);
      else x = i == j ? 1.0 : OperandValue(a, i, j) / (si * sj);
      *OperandElement(r, i, j) = x;
    }
}

// ---- Complex matrices ----

Complex ComplexAt(const MatrixOperand& a, int64_t i, int64_t j) {
  Complex z;
  // The element index is counted in whole complex numbers, so the same addressing rules serve REAL
  // and complex arrays.
  std::memcpy(&z, static_cast<const Complex*>(a.data) + OperandElementIndex(a, i, j), sizeof z);
  return z;
}

void ComplexInverse(int32_t code, const int64_t*) {
  const MatrixOperand a = OperandOfCell(EvalCellAt(0));
  // The result is a fresh complex work array, because ChooseMatrixResult deals in REAL arrays
  // only. A store that follows is not consumed and runs on its own.
  ArrayDescriptor* r = NewWorkArray(TypeCompose(kTypeComplex, kShapeRectangular));
  if (code == fn::CXINV) {
    CheckOperandShape(a, 0, code);
    const int32_t n = a.rows;
    DimensionArray(r, n, n, nullptr);
    auto* m = static_cast<Complex*>(r->data);
    // Copies the effective matrix out through ComplexAt, so the inversion in place leaves the
    // operand intact and transposed operands need no special case.
    for (int64_t j = 0; j < n; ++j)
      for (int64_t i = 0; i < n; ++i) m[i + j * n] = ComplexAt(a, i, j);
    // The columns read as rows are A'; the inverse of A' read back by columns is A's inverse.
    std::vector<int32_t> perm(static_cast<size_t>(n) + 1);
    std::vector<Complex> work(static_cast<size_t>(n) * 2 + 2);
    // A nonzero answer from the inversion ends in error 614 before the result reaches the cell.
    if (ComplexMatrixInvert(m, n, perm.data(), work.data()) != 0) RaiseError(614);
  } else {
    DimensionArray(r, a.columns, a.rows, nullptr);
    auto* m = static_cast<Complex*>(r->data);
    for (int64_t j = 0; j < a.columns; ++j)
      for (int64_t i = 0; i < a.rows; ++i) {
        const Complex z = ComplexAt(a, i, j);
        // Builds the conjugate transpose: with 2 x 3 input, 1 + 2i at (0, 1) ends up as 1 - 2i at
        // (1, 0) of a 3 x 2 result.
        m[j + i * a.columns] = Complex{z.re, -z.im};
      }
  }
  // The cell is replaced only after the operand has been read in full, since it is what refers to
  // the operand's array.
  EvalCell& c = EvalCellAt(0);
  c.p = r;
  c.type = TypeCompose(kTypeComplex, kShapeRectangular);
}

}  // namespace

// Several codes share a handler, which tells them apart by the code it is given. Some handlers
// treat one group as the default case: the extremes in Totals, covariance and correlation in
// PairSums, the square root in Elementary. A code registered there without its own case would
// silently be computed as that default.
void RegisterMatrixReductions() {
  RegisterBuiltinHandler(fn::ROWS, Sizes);
  RegisterBuiltinHandler(fn::COLS, Sizes);
  for (int32_t code : {fn::SCALAR, fn::VALID, fn::SUM, fn::AVG, fn::TRACE, fn::MAXVALUE, fn::MAXINDEX, fn::MINVALUE,
                       fn::MININDEX})
    RegisterBuiltinHandler(code, Totals);
  RegisterBuiltinHandler(fn::DET, Determinants);
  RegisterBuiltinHandler(fn::LOGDETXX, Determinants);
  for (int32_t code : {fn::DOT, fn::NORMSQR, fn::TESTDIFF, fn::QFORMD, fn::COV, fn::CORR})
    RegisterBuiltinHandler(code, PairSums);
  RegisterBuiltinHandler(fn::QFORM, QuadraticForms);
  RegisterBuiltinHandler(fn::QFORMINV, QuadraticForms);
  for (int32_t code : {fn::PCT_LOG, fn::PCT_EXP, fn::PCT_ABS, fn::PCT_SQRT}) RegisterBuiltinHandler(code, Elementary);
  RegisterBuiltinHandler(fn::INNERXX, CrossProducts);
  RegisterBuiltinHandler(fn::OUTERXX, CrossProducts);
  RegisterBuiltinHandler(fn::MQFORM, Sandwiches);
  RegisterBuiltinHandler(fn::MQFORMDIAG, Sandwiches);
  for (int32_t code : {fn::KRONEKER, fn::KRONID, fn::KRONMULT}) RegisterBuiltinHandler(code, Kronecker);
  RegisterBuiltinHandler(fn::STEREO, Stereo);
  RegisterBuiltinHandler(fn::CVTOCORR, Correlations);
  RegisterBuiltinHandler(fn::CORRTOCV, Correlations);
  RegisterBuiltinHandler(fn::CXINV, ComplexInverse);
  RegisterBuiltinHandler(fn::CXADJ, ComplexInverse);
}
