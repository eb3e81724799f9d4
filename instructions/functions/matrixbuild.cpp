// Matrix functions that build, cut, patch and glue arrays.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/typecodes.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprtypes.h"
#include "core/lang/opcodes.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "numerics/linalg/dense.h"
#include "instructions/functions/builtins.h"
#include "instructions/functions/builtins_support.h"
#include "instructions/functions/matrixfuncs.h"
#include "instructions/functions/matrixlayer.h"

namespace {
using builtins::Arg;

// Calls f(i, j) for every stored element of the result.
template <class F>
void ForEachStored(const MatrixOperand& r, F&& f) {
  // For a symmetric result the row index starts at j, so just the lower triangle is visited. A 3x3
  // symmetric array gives (0,0), (1,0), (2,0), (1,1), (2,1), (2,2), while a rectangular one gives
  // all nine pairs, column by column.
  for (int64_t j = 0; j < r.columns; ++j)
    for (int64_t i = r.aggregate == kShapeSymmetric ? j : 0; i < r.rows; ++i) f(i, j);
}
template <class F>
void FillStored(const MatrixOperand& r, F&& value) {
  // Each value is stored as soon as it is computed. A callback that reads an operand therefore
  // needs that operand's storage kept apart from r, unless it reads just the element it is about
  // to replace.
  ForEachStored(r, [&](int64_t i, int64_t j) { *OperandElement(r, i, j) = value(i, j); });
}

// The values of an operand read column by column, copied (safe to read after
// the result is written).
std::vector<double> ColumnMajorValues(const MatrixOperand& a) {
  // The count covers the full rows x columns, so a symmetric 3x3 operand yields 9 values here, not
  // the 6 it stores. The product is taken in 64 bits.
  const int64_t n = int64_t(a.rows) * a.columns;
  std::vector<double> v(static_cast<size_t>(n));
  for (int64_t k = 0; k < n; ++k) v[static_cast<size_t>(k)] = ColumnMajorValue(a, k);
  return v;
}

// Zero is refused as well as negative sizes, unlike in %VECTOSYMM, which accepts an order of 0.
void CheckDimension(int64_t n, int32_t code) {
  if (n <= 0) RaiseError(608, MatrixErrorName(code));
}

// The array held at element (i, j) of an array of arrays.
const ArrayDescriptor* BlockAt(const MatrixOperand& grid, int64_t i, int64_t j) {
  // Returns a pointer into the grid, not a copy, so the block lives no longer than the grid does.
  return ArrayElementAt(grid.array, OperandElementIndex(grid, i, j));
}
// The block must be dimensioned and hold reals before a view of it is built, because callers read
// its elements as doubles. The const_cast just satisfies the parameter type of MakeMatrixOperand;
// the callers here read through the view and do not write.
MatrixOperand BlockOperand(const ArrayDescriptor* block) {
  CheckArrayDimensioned(block);
  if (block->elementType != kTypeReal) RaiseTypeMismatch(TypeCompose(block->elementType, block->shape), 0x22);
  MatrixOperand m;
  MakeMatrixOperand(const_cast<ArrayDescriptor*>(block), &m);
  return m;
}
// The element type of the operand must itself be an array type. BlockAt interprets each element as
// an array descriptor, so a plain array of reals has to stop here.
void CheckArrayOfArrays(const MatrixOperand& a) {
  if (!(AggregateAttributes(TypeAggregate(static_cast<TypeCode>(a.base_type))) & kAggIsArray))
    RaiseTypeMismatch(TypeCompose(static_cast<TypeCode>(a.base_type), static_cast<uint16_t>(a.aggregate)), 0x222);
}

// %IDENTITY %ZEROS %FILL %UNITV: scalars in, a new array out (the form of
// the destination where there is one).
void Construct(int32_t code, const int64_t* next) {
  // Each case reads its arguments, checks them and describes the result; the shared tail then pops
  // the cells, obtains the storage and fills it. The request has to come last because the
  // arguments sit in evaluator cells that the result will reuse.
  MatrixOperand r;
  double fill = 0.0;
  int64_t unit = -1;
  // Two is the count for %UNITV, whose case leaves it alone; the other cases set their own.
  int nargs = 2;
  switch (code) {
    case fn::IDENTITY: {
      nargs = 1;
      const int32_t n = Arg(0, 1).i;
      CheckDimension(n, code);
      // A shape of 0 in the request names no particular form, which leaves room for the
      // destination's form.
      r = MatrixRequest(0, n, n);
      break;
    }
    case fn::ZEROS: case fn::FILL: {
      nargs = code == fn::FILL ? 3 : 2;
      const int32_t m = Arg(0, nargs).i, n = Arg(1, nargs).i;
      CheckDimension(m, code);
      CheckDimension(n, code);
      // %ZEROS skips this read and keeps the initial 0.0, so both functions can share the final
      // fill.
      if (code == fn::FILL) fill = Arg(2, 3).d;
      r = MatrixRequest(0, m, n);
      break;
    }
    default: {  // %UNITV
      const int32_t n = Arg(0, 2).i, i = Arg(1, 2).i;
      CheckDimension(n, code);
      // The same subscript is passed as both ends of the range, so the test amounts to 1 <= i <=
      // n.
      CheckIndexRange("Subscript", i, i, n, code);
      unit = i - 1;
      r = MatrixRequest(0, n, 1);
      break;
    }
  }
  // Popping one cell fewer than the number of arguments leaves a single cell for the value of the
  // call.
  EvalPopCells(nargs - 1);
  ChooseMatrixResult(&r, nullptr, nullptr, next);
  // The fills go through the stored elements, so an identity placed in a symmetric destination
  // writes its lower triangle and no more. For %UNITV one index is 0 throughout, so i + j is the
  // position in the vector: with n = 4 and i = 3, unit is 2 and the third element gets the 1.
  if (code == fn::IDENTITY) FillStored(r, [](int64_t i, int64_t j) { return i == j ? 1.0 : 0.0; });
  else if (code == fn::UNITV) FillStored(r, [&](int64_t i, int64_t j) { return i + j == unit ? 1.0 : 0.0; });
  else FillStored(r, [&](int64_t, int64_t) { return fill; });
}

// %CONST and %MSCALAR fill the destination of the assignment in its shape.
void FillDestination(int32_t code, const int64_t* next) {
  // The scalar is copied out first because its cell also receives the result; with one argument
  // there is nothing to pop.
  const double x = Arg(0, 1).d;
  MatrixOperand r;
  // An aggregate of -1 asks for no shape or size of its own. The scalar argument gives no
  // dimensions, so they have to come from the destination.
  r.aggregate = -1;
  // Without a destination there is no size to use, hence the error. The fills below rely on
  // RaiseError not returning.
  if (ChooseMatrixResult(&r, nullptr, nullptr, next) == nullptr) RaiseError(604, MatrixErrorName(code));
  // %MSCALAR puts x where row and column agree and 0 elsewhere; x = 5 in a 2x2 destination gives
  // 5, 0, 0, 5.
  if (code == fn::CONST) FillStored(r, [&](int64_t, int64_t) { return x; });
  else FillStored(r, [&](int64_t i, int64_t j) { return i == j ? x : 0.0; });
}

// %DIAG %VECTORECT %VECTOSYMM: arrays from the elements of a vector.
void FromVector(int32_t code, const int64_t* next) {
  const int nargs = code == fn::DIAG ? 1 : 2;
  MatrixOperand v = OperandOfCell(Arg(0, nargs));
  CheckOperandShape(v, 1, code);
  const int64_t length = VectorLength(v);
  MatrixOperand r;
  if (code == fn::DIAG) {
    r = MatrixRequest(0, length, length);
  } else if (code == fn::VECTORECT) {
    const int32_t rows = Arg(1, 2).i;
    // The row count must divide the length exactly: 6 elements with 2 rows make a 2x3 array, while
    // 4 rows leave a remainder of 2 and raise 617. Testing rows < 1 first keeps the modulo away
    // from zero.
    if (rows < 1 || length % rows != 0)
      RaiseError(617, "Subscript", rows, static_cast<int32_t>(length), MatrixErrorName(code));
    r = MatrixRequest(kShapeRectangular, rows, length / rows);
  } else {
    const int32_t n = Arg(1, 2).i;
    if (n < 0) RaiseError(608, MatrixErrorName(code));
    // A symmetric array of order n takes n(n+1)/2 elements, so n = 3 needs 6. The vector may be
    // longer, in which case the surplus is ignored. With n = 0 nothing is needed and the range
    // check is skipped.
    const int64_t need = int64_t(n) * (n + 1) / 2;
    if (need > 0) CheckIndexRange("Subscript", 1, need, length, code);
    r = MatrixRequest(kShapeSymmetric, n, n);
  }
  // The vector is copied before the result is chosen, so the fills below do not depend on its
  // storage staying unchanged.
  std::vector<double> values(static_cast<size_t>(length));
  for (int64_t k = 0; k < length; ++k) values[static_cast<size_t>(k)] = VectorValue(v, k);
  v.guard = true;
  EvalPopCells(nargs - 1);
  ChooseMatrixResult(&r, &v, nullptr, next);
  if (code == fn::DIAG) {
    FillStored(r, [&](int64_t i, int64_t j) { return i == j ? values[static_cast<size_t>(i)] : 0.0; });
  } else if (code == fn::VECTORECT) {
    // The vector runs down the columns: with 2 rows, element (1, 2) comes from values[1 + 2 * 2],
    // the sixth value.
    FillStored(r, [&](int64_t i, int64_t j) { return values[static_cast<size_t>(i + j * r.rows)]; });
  } else {
    // Here the vector runs along the rows of the lower triangle, so (2, 1) comes from values[3 +
    // 1]. The formula holds for i >= j, the pairs FillStored visits in a symmetric array.
    FillStored(r, [&](int64_t i, int64_t j) { return values[static_cast<size_t>(i * (i + 1) / 2 + j)]; });
  }
}

// %XDIAG %XROW %XCOL %XSUBMAT %XSUBVEC %VEC: new arrays cut from A.
void Extract(int32_t code, const int64_t* next) {
  // The argument count must be settled before the first Arg call, since Arg locates an argument by
  // its number and the total.
  int nargs = 1;
  switch (code) {
    case fn::XROW: case fn::XCOL: nargs = 2; break;
    case fn::XSUBVEC: nargs = 3; break;
    case fn::XSUBMAT: nargs = 5; break;
    default: break;
  }
  MatrixOperand a = OperandOfCell(Arg(0, nargs));
  // r0 and c0 are the zero-based corner of the cut. A row cut leaves c0 at 0 and a column cut
  // leaves r0 at 0, which lets rows, columns and submatrices share one copying loop at the end.
  int64_t r0 = 0, c0 = 0;
  MatrixOperand r;
  switch (code) {
    // The diagonal of a matrix that is not square stops at the shorter side: a 3x5 operand gives 3
    // elements.
    case fn::XDIAG: r = MatrixRequest(kShapeRectangular, std::min(a.rows, a.columns), 1); break;
    case fn::XROW: {
      const int32_t row = Arg(1, 2).i;
      CheckIndexRange("Row", row, row, a.rows, code);
      r0 = row - 1;
      r = MatrixRequest(kShapeRectangular, 1, a.columns);
      break;
    }
    case fn::XCOL: {
      const int32_t column = Arg(1, 2).i;
      CheckIndexRange("Column", column, column, a.columns, code);
      c0 = column - 1;
      r = MatrixRequest(kShapeRectangular, a.rows, 1);
      break;
    }
    case fn::XSUBMAT: {
      const int32_t i1 = Arg(1, 5).i, i2 = Arg(2, 5).i, j1 = Arg(3, 5).i, j2 = Arg(4, 5).i;
      CheckIndexRange("Row", i1, i2, a.rows, code);
      CheckIndexRange("Column", j1, j2, a.columns, code);
      r0 = i1 - 1;
      c0 = j1 - 1;
      // Both ends are included, so rows 2 to 4 make 3 rows. Widening the first term keeps the
      // arithmetic in 64 bits.
      r = MatrixRequest(kShapeRectangular, int64_t(i2) - i1 + 1, int64_t(j2) - j1 + 1);
      break;
    }
    case fn::XSUBVEC: {
      CheckOperandShape(a, 1, code);
      const int32_t i1 = Arg(1, 3).i, i2 = Arg(2, 3).i;
      CheckIndexRange("Subscript", i1, i2, VectorLength(a), code);
      r0 = i1 - 1;
      r = MatrixRequest(kShapeRectangular, int64_t(i2) - i1 + 1, 1);
      break;
    }
    // The length is the stored count, so a symmetric 3x3 matrix gives its 6 packed elements and
    // not 9.
    default: r = MatrixRequest(kShapeRectangular, OperandStoredCount(a), 1); break;  // %VEC
  }
  // The result is written while the operand is still being read, and mostly at different
  // positions, so the operand is marked before the storage is chosen.
  a.guard = true;
  EvalPopCells(nargs - 1);
  ChooseMatrixResult(&r, &a, nullptr, next);
  // The three cases that write through out asked for a rectangular array of one column, so k alone
  // addresses the element.
  auto* out = static_cast<double*>(r.data);
  switch (code) {
    case fn::XDIAG:
      for (int64_t k = 0; k < r.rows; ++k) out[k] = OperandValue(a, k, k);
      break;
    case fn::XSUBVEC:
      for (int64_t k = 0; k < r.rows; ++k) out[k] = VectorValue(a, r0 + k);
      break;
    case fn::VEC:
      // Symmetric and vector operands are copied in storage order as one run. Others are read
      // element by element, because a rectangular operand can be marked transposed and then its
      // memory order is not its column order.
      if (a.aggregate == kShapeSymmetric || a.aggregate == kShapeVector) {
        std::memcpy(out, a.data, size_t(r.rows) * sizeof(double));
      } else {
        for (int64_t k = 0; k < r.rows; ++k) out[k] = ColumnMajorValue(a, k);
      }
      break;
    default:
      FillStored(r, [&](int64_t i, int64_t j) { return OperandValue(a, r0 + i, c0 + j); });
      break;
  }
}

// %PSUBMAT %PSUBVEC %MATPOKE write into A (or v) itself, which is the value.
void LeaveFirstArgument(int nargs, const MatrixOperand& a) {
  // Once the later arguments are popped, the cell of the first one is on top. It is rewritten to
  // refer to the array itself, with its own shape, so the call yields the modified array and not a
  // copy.
  EvalPopCells(nargs - 1);
  EvalCell& c = EvalCellAt(0);
  c.p = a.array;
  c.type = TypeCompose(kTypeReal, a.array->shape);
}

void Replace(int32_t code, const int64_t*) {
  // No result is requested in this handler: the writes go straight into the first argument's
  // storage, which is why the code words that follow are not consulted.
  const int nargs = code == fn::PSUBMAT ? 4 : 3;
  MatrixOperand a = OperandOfCell(Arg(0, nargs));
  if (code == fn::PSUBMAT) {
    const int32_t r = Arg(1, 4).i, c = Arg(2, 4).i;
    const MatrixOperand b = OperandOfCell(Arg(3, 4));
    // The last row touched is r + b.rows - 1: three rows placed at row 2 cover rows 2 to 4. Both
    // ranges are checked before the first write, so a patch that does not fit leaves A as it was.
    CheckIndexRange("Row", r, int64_t(r) + b.rows - 1, a.rows, code);
    CheckIndexRange("Col", c, int64_t(c) + b.columns - 1, a.columns, code);
    // B is copied first because it may be A or share its storage; reading it during the writes
    // could pick up elements already replaced.
    const std::vector<double> values = ColumnMajorValues(b);
    for (int64_t j = 0; j < b.columns; ++j)
      for (int64_t i = 0; i < b.rows; ++i)
        *OperandElement(a, r - 1 + i, c - 1 + j) = values[static_cast<size_t>(i + j * b.rows)];
  } else if (code == fn::PSUBVEC) {
    CheckOperandShape(a, 1, code);
    const int32_t i = Arg(1, 3).i;
    const MatrixOperand w = OperandOfCell(Arg(2, 3));
    const std::vector<double> values = ColumnMajorValues(w);
    // The source may have any shape here; its elements are taken column by column and their number
    // sets the range to be replaced.
    const auto n = static_cast<int64_t>(values.size());
    CheckIndexRange("Subscript", i, int64_t(i) + n - 1, VectorLength(a), code);
    for (int64_t k = 0; k < n; ++k) {
      // The target may be a column or a row, so the position goes into whichever index varies.
      const int64_t at = i - 1 + k;
      *(a.columns == 1 ? OperandElement(a, at, 0) : OperandElement(a, 0, at)) = values[static_cast<size_t>(k)];
    }
  } else {  // %MATPOKE
    const MatrixOperand p = OperandOfCell(Arg(1, 3));
    const MatrixOperand x = OperandOfCell(Arg(2, 3));
    if (p.rows != 2) RaiseError(603, p.rows, p.columns, MatrixErrorName(code), "2xN");
    if (int64_t(x.rows) * x.columns != p.columns)
      RaiseError(603, x.rows, x.columns, MatrixErrorName(code), "index,x same size");
    // The zero-based targets are kept as consecutive pairs, row at 2k and column at 2k + 1. Every
    // pair is checked before anything is written, so an invalid one cannot leave A partly changed.
    std::vector<int64_t> at(static_cast<size_t>(p.columns) * 2);
    for (int64_t k = 0; k < p.columns; ++k) {
      const int32_t i = IntegerElement(p, OperandElementIndex(p, 0, k));
      const int32_t j = IntegerElement(p, OperandElementIndex(p, 1, k));
      if (i < 1 || i > a.rows || j < 1 || j > a.columns) RaiseError(615);
      at[static_cast<size_t>(2 * k)] = i - 1;
      at[static_cast<size_t>(2 * k + 1)] = j - 1;
    }
    const std::vector<double> values = ColumnMajorValues(x);
    // Pairs are applied in order, so if a position is listed twice the later value remains.
    for (int64_t k = 0; k < p.columns; ++k)
      *OperandElement(a, at[static_cast<size_t>(2 * k)], at[static_cast<size_t>(2 * k + 1)]) =
          values[static_cast<size_t>(k)];
  }
  LeaveFirstArgument(nargs, a);
}

// %MATPEEK(A, P): the elements at the listed (row, column) pairs.
void Peek(int32_t code, const int64_t* next) {
  MatrixOperand a = OperandOfCell(Arg(0, 2));
  const MatrixOperand p = OperandOfCell(Arg(1, 2));
  if (p.rows != 2) RaiseError(603, p.rows, p.columns, MatrixErrorName(code), "2xN");
  // The picked values are gathered in a buffer before the result storage is chosen, so placing the
  // result cannot disturb elements still to be read.
  std::vector<double> values(static_cast<size_t>(p.columns));
  for (int64_t k = 0; k < p.columns; ++k) {
    const int32_t i = IntegerElement(p, OperandElementIndex(p, 0, k));
    const int32_t j = IntegerElement(p, OperandElementIndex(p, 1, k));
    // Subscripts are 1-based; this test has to precede the read below, which subtracts 1 from
    // each.
    if (i < 1 || i > a.rows || j < 1 || j > a.columns) RaiseError(615);
    values[static_cast<size_t>(k)] = OperandValue(a, i - 1, j - 1);
  }
  MatrixOperand r = MatrixRequest(kShapeRectangular, p.columns, 1);
  a.guard = true;
  EvalPopCells(1);
  ChooseMatrixResult(&r, &a, nullptr, next);
  // An empty list of pairs makes values.data() possibly null, so the copy is skipped.
  if (!values.empty()) std::memcpy(r.data, values.data(), values.size() * sizeof(double));
}

// %COMPRESS(A, v): the rows of A whose element of v is valid and not 0.
void Compress(int32_t code, const int64_t* next) {
  MatrixOperand a = OperandOfCell(Arg(0, 2));
  MatrixOperand v = OperandOfCell(Arg(1, 2));
  // Either orientation of v is accepted, provided one dimension is at most 1 and there is one
  // element for each row of A. The shape test comes first, so VectorLength is asked just of
  // operands that passed it.
  if ((v.rows > 1 && v.columns > 1) || VectorLength(v) != a.rows)
    RaiseError(602, a.rows, a.columns, v.rows, v.columns, MatrixErrorName(code));
  // The kept row numbers are collected first because the result's row count depends on them. For v
  // = (1, 0, missing, 2) the list is 0, 3 and the result has 2 rows; it may also be empty.
  std::vector<int64_t> kept;
  for (int64_t i = 0; i < a.rows; ++i) {
    const double x = VectorValue(v, i);
    if (IsValidValue(x) && x != 0.0) kept.push_back(i);
  }
  MatrixOperand r = MatrixRequest(kShapeRectangular, static_cast<int64_t>(kept.size()), a.columns);
  a.guard = v.guard = true;
  EvalPopCells(1);
  ChooseMatrixResult(&r, &a, &v, next);
  // Row i of the result comes from row kept[i] of A, with the original order preserved.
  FillStored(r, [&](int64_t i, int64_t j) { return OperandValue(a, kept[static_cast<size_t>(i)], j); });
}

// %PATCHMAT(A, B) and %PATCHZERO(A): A with its missing elements replaced.
void Patch(int32_t code, const int64_t* next) {
  const int nargs = code == fn::PATCHMAT ? 2 : 1;
  MatrixOperand a = OperandOfCell(Arg(0, nargs));
  MatrixOperand b;
  if (nargs == 2) {
    b = OperandOfCell(Arg(1, 2));
    CheckConformable(a, &b, 1, code);
    b.guard = true;
  }
  // The result starts as a copy of A's description, so it has A's size and form. Neither is
  // guarded, because each element of A is read just before the same position is written, which
  // makes working in place correct. B stays guarded.
  MatrixOperand r = a;
  r.guard = false;
  a.guard = false;
  EvalPopCells(nargs - 1);
  ChooseMatrixResult(&r, &a, nargs == 2 ? &b : nullptr, next);
  FillStored(r, [&](int64_t i, int64_t j) {
    const double x = OperandValue(a, i, j);
    // Valid elements pass through unchanged. For %PATCHMAT, a position missing in both operands
    // stays missing, since B's element is taken as it is.
    if (IsValidValue(x)) return x;
    return nargs == 2 ? OperandValue(b, i, j) : 0.0;
  });
}

// %BLOCKDIAG(V) and %BLOCKGLUE(B) assemble one matrix from arrays of arrays.
void Blocks(int32_t code, const int64_t* next) {
  MatrixOperand grid = OperandOfCell(Arg(0, 1));
  CheckArrayOfArrays(grid);
  // These are views that refer to the blocks' own storage, not copies. Entry k of top and left
  // gives the zero-based corner for entry k of blocks, so the three lists must grow together.
  std::vector<MatrixOperand> blocks;
  std::vector<int64_t> top, left;  // where each block goes
  int64_t rows = 0, columns = 0;
  if (code == fn::BLOCKDIAG) {
    CheckOperandShape(grid, 1, code);
    const int64_t n = VectorLength(grid);
    for (int64_t k = 0; k < n; ++k) {
      blocks.push_back(BlockOperand(grid.columns == 1 ? BlockAt(grid, k, 0) : BlockAt(grid, 0, k)));
      // The corner is recorded before the totals grow. Blocks of 2x2 and 1x3 start at (0, 0) and
      // (2, 2) and make a 3x5 result.
      top.push_back(rows);
      left.push_back(columns);
      rows += blocks.back().rows;
      columns += blocks.back().columns;
    }
  } else {
    if (grid.aggregate == kShapeSymmetric) RaiseError(607, MatrixErrorName(code), "RECTANGULAR");
    // The first column of the grid fixes the height of each block row and the first row fixes the
    // width of each block column. All blocks are then measured against these, so the pieces meet
    // without gaps or overlap.
    std::vector<int64_t> heights(static_cast<size_t>(grid.rows)), widths(static_cast<size_t>(grid.columns));
    for (int64_t i = 0; i < grid.rows; ++i) heights[static_cast<size_t>(i)] = BlockOperand(BlockAt(grid, i, 0)).rows;
    for (int64_t j = 0; j < grid.columns; ++j) widths[static_cast<size_t>(j)] = BlockOperand(BlockAt(grid, 0, j)).columns;
    int64_t offset_column = 0;
    for (int64_t j = 0; j < grid.columns; ++j) {
      int64_t offset_row = 0;
      for (int64_t i = 0; i < grid.rows; ++i) {
        const MatrixOperand b = BlockOperand(BlockAt(grid, i, j));
        if (b.rows != heights[static_cast<size_t>(i)] || b.columns != widths[static_cast<size_t>(j)]) RaiseError(615);
        blocks.push_back(b);
        top.push_back(offset_row);
        left.push_back(offset_column);
        // Rows accumulate within one block column and restart at 0 for the next, while the column
        // offset advances once the whole block column is done.
        offset_row += b.rows;
      }
      offset_column += widths[static_cast<size_t>(j)];
    }
    for (int64_t h : heights) rows += h;
    columns = offset_column;
  }
  // The blocks may be arrays the destination shows: never written straight into it.
  MatrixOperand r = MatrixRequest(kShapeRectangular, rows, columns);
  // In contrast to the other functions, the mark is on the result request and not on an operand,
  // since the blocks are not passed to ChooseMatrixResult.
  r.guard = true;
  ChooseMatrixResult(&r, nullptr, nullptr, next);
  // %BLOCKDIAG writes the diagonal blocks alone, so the rest of the result must be zeroed
  // beforehand.
  VecFill(static_cast<double*>(r.data), static_cast<int32_t>(OperandStoredCount(r)), 0.0);
  for (size_t k = 0; k < blocks.size(); ++k) {
    const MatrixOperand& b = blocks[k];
    for (int64_t j = 0; j < b.columns; ++j)
      for (int64_t i = 0; i < b.rows; ++i) *OperandElement(r, top[k] + i, left[k] + j) = OperandValue(b, i, j);
  }
}

// %BLOCKSPLIT(A, sizes): only into a RECTANGULAR array of arrays.
void BlockSplit(int32_t code, const int64_t* next) {
  const MatrixOperand a = OperandOfCell(Arg(0, 2));
  const MatrixOperand sizes = OperandOfCell(Arg(1, 2));
  EvalPopCells(1);
  ArrayDescriptor* d = StoreDestination(next);
  // The result is itself an array of arrays, so a destination of exactly that type must exist;
  // there is no fallback to a temporary.
  if (d == nullptr || d->shape != kShapeRectangular || d->elementType != TypeCompose(kTypeReal, kShapeRectangular))
    RaiseError(604, MatrixErrorName(code));
  const int64_t k = OperandStoredCount(sizes);
  // Running totals with one extra entry: sizes 2, 1, 3 give 0, 2, 3, 6, and block b covers
  // offset[b] up to but not including offset[b + 1]. A size of 0 is allowed and yields an empty
  // block.
  std::vector<int64_t> offset(static_cast<size_t>(k) + 1, 0);
  for (int64_t b = 0; b < k; ++b) {
    const int32_t s = IntegerElement(sizes, b);
    if (s < 0) RaiseError(608, MatrixErrorName(code));
    offset[static_cast<size_t>(b) + 1] = offset[static_cast<size_t>(b)] + s;
  }
  const int64_t total = offset[static_cast<size_t>(k)];
  // The same sizes cut both rows and columns, so A has to be square with an order equal to their
  // sum.
  if (a.rows != total || a.columns != total)
    RaiseError(602, a.rows, a.columns, static_cast<int32_t>(total), static_cast<int32_t>(total), MatrixErrorName(code));
  // A may be one of the destination's blocks: read it before anything moves.
  const double* values = DenseCopy(a);
  DimensionArray(d, static_cast<int32_t>(k), static_cast<int32_t>(k), nullptr);
  std::vector<double> block;
  for (int64_t bj = 0; bj < k; ++bj)
    for (int64_t bi = 0; bi < k; ++bi) {
      const int64_t r0 = offset[static_cast<size_t>(bi)], c0 = offset[static_cast<size_t>(bj)];
      const int64_t h = offset[static_cast<size_t>(bi) + 1] - r0, w = offset[static_cast<size_t>(bj) + 1] - c0;
      // The buffer is reused for each block and holds it column by column with step h, whereas the
      // copy of A has step total.
      block.assign(static_cast<size_t>(h * w), 0.0);
      for (int64_t j = 0; j < w; ++j)
        for (int64_t i = 0; i < h; ++i) block[static_cast<size_t>(i + j * h)] = values[(r0 + i) + (c0 + j) * total];
      // Blocks are numbered down the columns of the k x k grid, so bi + bj * k matches the order
      // of the two outer loops.
      SetArrayElementValues(d, bi + bj * k, block.data(), static_cast<int32_t>(h), static_cast<int32_t>(w));
    }
  // The destination has been filled directly, so the following code word is skipped. The second
  // pop removes A's cell as well, and the destination array is then recorded in the cell beneath.
  EvalSkipCodeWords(1);
  EvalPopCells(1);
  EvalCell& c = EvalCellAt(0);
  c.p = d;
  c.type = TypeCompose(d->elementType, kShapeRectangular);
}

// %XT(A, t): the values of an array of series at entry t.
void SeriesAt(int32_t, const int64_t* next) {
  MatrixOperand a = OperandOfCell(Arg(0, 2));
  const int32_t t = Arg(1, 2).i;
  const int64_t n = OperandStoredCount(a);
  std::vector<double> values(static_cast<size_t>(n));
  for (int64_t k = 0; k < n; ++k) {
    // Each element is a series record, so the step from one to the next is the array's element
    // size and not that of a double.
    auto* rec = reinterpret_cast<SeriesRecord*>(static_cast<std::byte*>(a.data) + k * a.array->elementSize);
    values[static_cast<size_t>(k)] = SeriesValueAt(rec, t);
  }
  // The result has A's shape with one real for each series. The values were read into a buffer
  // beforehand, since the records are not laid out like the result.
  MatrixOperand r = a;
  r.guard = false;
  a.guard = true;
  EvalPopCells(1);
  ChooseMatrixResult(&r, &a, nullptr, next);
  if (n > 0) std::memcpy(r.data, values.data(), size_t(n) * sizeof(double));
}

// %PT(A, t, B): B's elements into the series of A at entry t; the value is B.
void SeriesPut(int32_t code, const int64_t*) {
  const MatrixOperand a = OperandOfCell(Arg(0, 3));
  const int32_t t = Arg(1, 3).i;
  const MatrixOperand b = OperandOfCell(Arg(2, 3));
  ArrayGetDataOfSize(b.array, a.array->rows, a.array->columns);
  // Both arrays must be symmetric or neither. The loop walks the stored elements of A and reads B
  // at the same (i, j), so with a symmetric A the upper triangle of a rectangular B would be
  // dropped.
  if ((a.aggregate == kShapeSymmetric) != (b.aggregate == kShapeSymmetric))
    RaiseError(603, b.rows, b.columns, MatrixErrorName(code), "Same Size and Type");
  ForEachStored(a, [&](int64_t i, int64_t j) {
    auto* rec = reinterpret_cast<SeriesRecord*>(static_cast<std::byte*>(a.data) +
                                                OperandElementIndex(a, i, j) * a.array->elementSize);
    // The range covers the single entry t. The series has to be prepared for writing before its
    // element address is requested; a null address means that series is passed over without an
    // error.
    EntryRange range;
    range.first = range.last = t;
    SeriesPrepareWrite(rec, &range);
    if (void* at = SeriesElementAddr(rec, t)) {
      const double x = OperandValue(b, i, j);
      std::memcpy(at, &x, sizeof x);
    }
  });
  // Of the three cells the one that held A remains, and it is rewritten to refer to B.
  EvalPopCells(2);
  EvalCell& c = EvalCellAt(0);
  c.p = b.array;
  c.type = TypeCompose(kTypeReal, b.array->shape);
}

}  // namespace

// One handler serves several codes and tells them apart by the code it receives. Several handlers
// treat any code they do not name as their last case: Construct takes it for %UNITV, Extract for
// %VEC, Replace for %MATPOKE. Adding a code to a list therefore also needs a branch in the
// handler.
void RegisterMatrixBuilders() {
  for (int32_t code : {fn::IDENTITY, fn::ZEROS, fn::FILL, fn::UNITV}) RegisterBuiltinHandler(code, Construct);
  RegisterBuiltinHandler(fn::CONST, FillDestination);
  RegisterBuiltinHandler(fn::MSCALAR, FillDestination);
  for (int32_t code : {fn::DIAG, fn::VECTORECT, fn::VECTOSYMM}) RegisterBuiltinHandler(code, FromVector);
  for (int32_t code : {fn::XDIAG, fn::XROW, fn::XCOL, fn::XSUBMAT, fn::XSUBVEC, fn::VEC})
    RegisterBuiltinHandler(code, Extract);
  for (int32_t code : {fn::PSUBMAT, fn::PSUBVEC, fn::MATPOKE}) RegisterBuiltinHandler(code, Replace);
  RegisterBuiltinHandler(fn::MATPEEK, Peek);
  RegisterBuiltinHandler(fn::COMPRESS, Compress);
  RegisterBuiltinHandler(fn::PATCHMAT, Patch);
  RegisterBuiltinHandler(fn::PATCHZERO, Patch);
  RegisterBuiltinHandler(fn::BLOCKDIAG, Blocks);
  RegisterBuiltinHandler(fn::BLOCKGLUE, Blocks);
  RegisterBuiltinHandler(fn::BLOCKSPLIT, BlockSplit);
  RegisterBuiltinHandler(fn::XT, SeriesAt);
  RegisterBuiltinHandler(fn::PT, SeriesPut);
}
