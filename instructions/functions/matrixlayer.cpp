/*
 * Turns array descriptors into operands with an effective shape, checks that shapes fit, decides
 * where a result is stored, and copies or multiplies operands whatever their form. A handler
 * typically reads its operands from the evaluation cells, checks them, pops all but one cell, asks
 * for a result and then writes through the data pointer it gets back. The choice of result depends
 * on that order, because the target of a following store is looked for just below the top cell.
 * Operands only point at array storage, so a guard mark on them is what keeps a result from being
 * written over values still to be read. Scratch copies come from temporary memory.
 */
#include "instructions/functions/matrixlayer.h"

#include <algorithm>
#include <cstring>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/typecodes.h"
#include "core/lang/exprtypes.h"
#include "core/lang/functable.h"
#include "core/lang/opcodes.h"
#include "numerics/linalg/dense.h"

namespace {

struct NamedCode {
  int32_t code;
  const char* name;
};
// The operators and functions whose array errors carry a name.
constexpr NamedCode kOperatorNames[] = {
    {op::AddMatrix, "+"}, {op::AddComplexMatrix, "+"}, {op::SubMatrix, "-"}, {op::SubComplexMatrix, "-"},
    {op::MulMatrix, "*"}, {op::MulComplexMatrix, "*"}, {op::ElementMul, ".*"}, {op::ElementDiv, "./"},
    {op::PowMatrixInteger, "^ or **"}, {op::JoinColumns, "~"}, {op::JoinRows, "~~"},
    {fn::BLOCKSPLIT, "%BLOCKSPLIT"}, {fn::BLOCKDIAG, "%BLOCKDIAG"}, {fn::BQFACTOR, "%BQFACTOR"},
    {fn::COMPRESS, "%COMPRESS"}, {fn::CONST, "%CONST"}, {fn::CORR, "%CORR"}, {fn::CORRTOCV, "%CORRTOCV"},
    {fn::COV, "%COVAR"}, {fn::CXINV, "%CXINV"}, {fn::DECOMP, "%DECOMP"}, {fn::DIAG, "%DIAG"}, {fn::DOT, "%DOT"},
    {fn::EIGDECOMP, "%EIGDECOMP"}, {fn::FILL, "%FILL"}, {fn::IDENTITY, "%IDENTITY"}, {fn::INV, "INV"},
    {fn::KRONID, "%KRONID"}, {fn::LOGDENSITY, "%LOGDENSITY"}, {fn::LOGDENSITYCV, "%LOGDENSITYCV"},
    {fn::LOGCONCDENSITY, "%LOGCONCDENSITYCV"}, {fn::MATPEEK, "%MATPEEK"}, {fn::MATPOKE, "%MATPOKE"},
    {fn::MQFORM, "%MQFORM"}, {fn::MQFORMDIAG, "%MQFORMDIAG"}, {fn::MSCALAR, "%MSCALAR"}, {fn::NORMSQR, "%NORMSQR"},
    {fn::PSDDIAG, "%PSDDIAG"}, {fn::PSDFACTOR, "%PSDFACTOR"}, {fn::PSDINIT, "%PSDINIT"}, {fn::PSUBMAT, "%PSUBMAT"},
    {fn::PSUBVEC, "%PSUBVEC"}, {fn::PT, "%PT"}, {fn::QFORM, "%QFORM"}, {fn::QFORMD, "%QFORMD"},
    {fn::QRDECOMP, "%QRDECOMP"}, {fn::RANBETA, "%RANBETA"}, {fn::RANCHISQR, "%RANCHISQR"}, {fn::RAN, "%RAN"},
    {fn::RANGAMMA, "%RANGAMMA"}, {fn::RANGRID, "%RANGRID"}, {fn::RANMAT, "%RANMAT"}, {fn::RANMVPOST, "%RANMVPOST"},
    {fn::RANMVPOSTCMOM, "%RANMVPOSTCMOM"}, {fn::RANMVKRON, "%RANMVKRON"}, {fn::RANT, "%RANT"},
    {fn::RANSPHERE, "%RANSPHERE"}, {fn::RANWISHART, "%RANWISHART"}, {fn::RANWISHARTF, "%RANWISHARTF"},
    {fn::RANWISHARTI, "%RANWISHARTI"}, {fn::SOLVE, "%SOLVE"}, {fn::TESTDIFF, "%TESTDIFF"}, {fn::TRACE, "%TRACE"},
    {fn::UNIFORM, "%UNIFORM"}, {fn::UNITV, "%UNITV"}, {fn::VECTORECT, "%VECTORECT"}, {fn::VECTOSYMM, "%VECTOSYMM"},
    {fn::WFRACTILES, "%WFRACTILES"}, {fn::XROW, "%XROW"}, {fn::XCOL, "%XCOL"}, {fn::XSUBVEC, "%XSUBVEC"},
    {fn::XSUBMAT, "%XSUBMAT"}, {fn::ZEROS, "%ZEROS"},
};
// The count is pinned, so adding or dropping a table entry fails to compile until this number is
// changed with it.
static_assert(std::size(kOperatorNames) == 73);

// MatrixErrorName recognises this text by its address, not by its characters. OperatorName must
// therefore return this very array; an equal literal elsewhere could defeat the fallback to the
// function's own name.
constexpr char kLeftOut[] = "Left out of table";

int64_t StoredCount(int aggregate, int32_t rows, int32_t columns) {
  switch (aggregate) {
    case 1: return (rows == 0 || columns == 0) ? 0 : std::max(rows, columns);
    case 3: return int64_t(rows) * (int64_t(rows) + 1) / 2;
    default: return int64_t(rows) * columns;
  }
}

// Only 0 is mapped; -1 passes through unchanged, so callers have to deal with it before they use
// the answer as a form.
int NormalAggregate(int aggregate) { return aggregate == 0 ? kShapeRectangular : aggregate; }

// Whether the destination may be dimensioned over the operand without losing
// what the handler still reads.
bool Collides(const ArrayDescriptor* d, const MatrixOperand* o) {
  // Returns true when the two share storage, that is, when writing to the destination could
  // destroy operand values. An operand without an array or without data has nothing to lose.
  if (o == nullptr || o->array == nullptr) return false;
  // The same descriptor collides whatever its data pointer says, because dimensioning it changes
  // the operand's own array.
  if (d == o->array) return true;
  if (d->data == nullptr || o->data == nullptr) return false;
  const auto* b0 = static_cast<const std::byte*>(o->data);
  const auto* b1 = b0 + StoredCount(o->aggregate, o->rows, o->columns) * o->array->elementSize;
  const auto* d0 = static_cast<const std::byte*>(d->data);
  const auto* d1 = d0 + CountArrayElements(d->rows, d->columns, d->shape) * d->elementSize;
  // Both ranges are half open, so neighbours do not collide: bytes 0..80 against 80..160 fail the
  // second test, since 80 < 80 is false.
  return d0 < b1 && b0 < d1;
}

// A work array descriptor over fresh temporary storage (not counted as a
// result: the layer's own scratch).
ArrayDescriptor* ScratchArray(int aggregate, int32_t rows, int32_t columns) {
  // The descriptor itself also lives in temporary memory, so it must not be kept beyond the
  // evaluation that asked for it.
  auto* a = static_cast<ArrayDescriptor*>(MemAllocTemp(1, sizeof(ArrayDescriptor)));
  InitArrayDescriptor(a, kTypeReal, aggregate, static_cast<uint8_t>(MemCurrentLevel()));
  DimensionArray(a, rows, columns, nullptr);
  return a;
}

}  // namespace

bool MakeMatrixOperand(ArrayDescriptor* array, MatrixOperand* out) {
  *out = MatrixOperand{};
  // The descriptive fields are filled before the storage test, so a caller that gets false can
  // still read the form, type and mark, with the shape left at 0 x 0.
  out->array = array;
  if (array == nullptr) return false;
  out->aggregate = array->shape;
  out->base_type = array->elementType;
  out->transposed = array->transposed != 0;
  out->memory_mode = array->pool;
  if (array->data == nullptr) return false;
  out->data = array->data;
  switch (array->shape) {
    case kShapeVector: {
      // The length is taken from the element count, and the mark then decides the direction: 5
      // elements read as 5 x 1, or as 1 x 5 when transposed. An empty vector becomes 0 x 0 rather
      // than 0 x 1.
      const int32_t n = static_cast<int32_t>(CountArrayElements(array->rows, array->columns, kShapeVector));
      out->rows = out->transposed ? (n > 0 ? 1 : 0) : n;
      out->columns = out->transposed ? n : (n > 0 ? 1 : 0);
      break;
    }
    // A symmetric matrix equals its transpose, so the mark has no effect on its shape.
    case kShapeSymmetric: out->rows = out->columns = array->rows; break;
    default:
      // The descriptor keeps the stored shape and the operand gets the effective one: stored 3 x 2
      // with the mark set reads as 2 x 3.
      out->rows = out->transposed ? array->columns : array->rows;
      out->columns = out->transposed ? array->rows : array->columns;
  }
  return true;
}

MatrixOperand OperandOfCell(const EvalCell& cell) {
  auto* array = static_cast<ArrayDescriptor*>(cell.p);
  // The check comes first, which is why the boolean answer of MakeMatrixOperand can be ignored
  // below.
  CheckArrayDimensioned(array);
  MatrixOperand m;
  MakeMatrixOperand(array, &m);
  return m;
}

double* OperandElementChecked(const MatrixOperand& a, int64_t i, int64_t j) {
  if (i < 0 || j < 0 || i >= a.rows || j >= a.columns) return nullptr;
  return OperandElement(a, i, j);
}

int64_t OperandStoredCount(const MatrixOperand& a) {
  // A transposed descriptor stores columns x rows: the same count.
  return StoredCount(a.aggregate, a.rows, a.columns);
}

bool IsOwnWorkArray(const ArrayDescriptor* array) {
  // All the conditions are needed: the pool must be temporary and belong to the current level or a
  // deeper one, and the data must be the block the array itself owns. An array that looks into
  // another's storage fails, since writing over it would change that other array.
  return array != nullptr && !PoolIsPermanent(array->pool) && array->pool >= MemCurrentLevel() &&
         !array->outsideData && array->data != nullptr && array->data == array->ownedBlock;
}

ArrayDescriptor* StoreDestination(const int64_t* next) {
  // The code word is tested before the cell, because cell -1 holds a store target only when an
  // array store comes next. It also requires that the handler has already popped its extra
  // arguments; otherwise cell -1 would be one of them.
  if (next == nullptr || next[0] != op::AssignArray) return nullptr;
  // The store's target cell lies below the handler's own result cell.
  const EvalCell& target = EvalCellAt(-1);
  if (target.p == nullptr || !et::IsArray(target.type) || (target.type & et::kReferenceBit)) return nullptr;
  return static_cast<ArrayDescriptor*>(target.p);
}

// Tries the places in order of cost: the store's destination, an operand's work array, a new
// array. Call it after the operands are read into locals and the surplus cells popped. Afterwards
// the request describes the real result, whose form can differ from the one asked for.
ArrayDescriptor* ChooseMatrixResult(MatrixOperand* request, const MatrixOperand* first, const MatrixOperand* second,
                                    const int64_t* next) {
  ArrayDescriptor* result = nullptr;
  bool into_destination = false;
  // 1. Straight into the array that the store after this operation assigns.
  if (!request->transposed && !request->guard) {
    ArrayDescriptor* d = StoreDestination(next);
    // Results written here are plain REAL values, so a destination of another type or with a
    // transposed mark is passed over and the store is left to run by itself.
    if (d != nullptr && d->elementType == kTypeReal && !d->transposed) {
      // A request of form 0 takes the destination's form where its shape fits.
      const bool vector_fits = d->shape == kShapeVector && (request->rows == 1 || request->columns == 1);
      // A rectangular 4 x 1 request may land in a VECTOR, as both keep the same four values in a
      // row. A VECTOR request does not fit a RECTANGULAR destination, and a SYMMETRIC one fits
      // only a SYMMETRIC destination.
      const bool form_fits =
          request->aggregate < 0 || request->aggregate == d->shape ||
          (request->aggregate == kShapeRectangular && vector_fits) ||
          (request->aggregate == 0 && (d->shape == kShapeRectangular || vector_fits ||
                                       (d->shape == kShapeSymmetric && request->rows == request->columns)));
      // An operand whose storage the destination shares may only be the very
      // storage the result is written over element for element: unguarded,
      // at the same address, in the result's layout and of the result's size
      // (arrays made by OVERLAY at an offset never qualify).
      bool free_of_operands = true;
      // A request of form -1 has no shape yet, so -1 here switches off the size comparison below.
      const int64_t wanted =
          request->aggregate < 0 ? -1 : StoredCount(NormalAggregate(request->aggregate), request->rows, request->columns);
      const int64_t have = CountArrayElements(d->rows, d->columns, d->shape);
      // Both operands are tested, and a single unsuitable overlap rules the destination out.
      // Operands that do not touch it are skipped.
      for (const MatrixOperand* o : {first, second}) {
        if (o == nullptr || o->array == nullptr || !Collides(d, o)) continue;
        const bool same_storage = !o->guard && d->data == o->data && o->array->elementSize == d->elementSize &&
                                  (wanted < 0 || wanted == have) &&
                                  (request->aggregate < 0 ||
                                   (o->aggregate == NormalAggregate(request->aggregate) && o->rows == request->rows &&
                                    o->columns == request->columns && !o->transposed));
        if (!same_storage) free_of_operands = false;
      }
      if (form_fits && free_of_operands) {
        // Form -1 accepts the destination as it stands, so it must already have storage; the other
        // forms redimension it, which must wait until the overlap tests have passed.
        if (request->aggregate < 0) {
          CheckArrayDimensioned(d);
        } else {
          DimensionArray(d, request->rows, request->columns, nullptr);
        }
        result = d;
        into_destination = true;
      }
    }
  }
  // This return comes before any change to the request, the cells or the code position, so the
  // caller can go on to make another request.
  if (result == nullptr && request->aggregate < 0) return nullptr;
  // 2, 3. Over a work array of this evaluation that nothing reads any more.
  if (result == nullptr) {
    const int wanted = NormalAggregate(request->aggregate);
    // The first operand is preferred when both qualify. Form, shape and mark must match exactly,
    // so that element k of the result lies where element k of the operand was read.
    for (const MatrixOperand* o : {first, second}) {
      if (o == nullptr || o->guard || !IsOwnWorkArray(o->array) || o->base_type != kTypeReal) continue;
      if (o->aggregate != wanted || o->rows != request->rows || o->columns != request->columns ||
          o->transposed != request->transposed)
        continue;
      result = o->array;
      break;
    }
  }
  // 4. A new work array.
  if (result == nullptr) {
    const int aggregate = NormalAggregate(request->aggregate);
    result = NewWorkArray(TypeCompose(kTypeReal, static_cast<uint16_t>(aggregate)));
    // The request holds the effective shape, so the stored one is swapped: a transposed 2 x 3
    // request is dimensioned 3 x 2 and then marked.
    if (request->transposed) {
      DimensionArray(result, request->columns, request->rows, nullptr);
      result->transposed = 1;
    } else {
      DimensionArray(result, request->rows, request->columns, nullptr);
    }
  }
  if (into_destination) {
    // The store is done: its opcode is skipped and its target cell dropped.
    EvalSkipCodeWords(1);
    EvalPopCells(1);
  }
  // MakeMatrixOperand resets every field, so the guard is saved and put back around it.
  const bool guard = request->guard;
  MakeMatrixOperand(result, request);
  request->guard = guard;
  // The cell is looked up only now, since a consumed store has moved the top down to the former
  // target cell. Its type follows the result's actual form, which may be VECTOR for a rectangular
  // request.
  EvalCell& top = EvalCellAt(0);
  top.p = result;
  top.type = TypeCompose(kTypeReal, result->shape);
  return result;
}

void CheckConformable(const MatrixOperand& a, MatrixOperand* b, int mode, int32_t code) {
  bool ok = false;
  switch (mode) {
    case 0:
      ok = a.rows == b->rows && a.columns == b->columns;
      // Only the shape of b is rewritten, not its data: with a 1 x 4 and b 4 x 1, b now reads as 1
      // x 4. This works because a single row and a single column are addressed with the same
      // offsets 0 to 3 in the vector and rectangular forms.
      if (!ok && a.rows == b->columns && a.columns == b->rows && (a.rows == 1 || a.columns == 1)) {
        // A column against a row: the second reads as the first's shape.
        b->rows = a.rows;
        b->columns = a.columns;
        ok = true;
      }
      break;
    case 1: ok = a.rows == b->rows && a.columns == b->columns; break;
    case 2: ok = a.columns == b->rows; break;
    case 3: ok = a.rows == b->rows; break;
    default: ok = a.columns == b->columns; break;
  }
  if (!ok) RaiseError(602, a.rows, a.columns, b->rows, b->columns, MatrixErrorName(code));
}

void CheckOperandShape(const MatrixOperand& a, int mode, int32_t code) {
  if (mode == 0 && a.rows != a.columns) RaiseError(603, a.rows, a.columns, MatrixErrorName(code), "NxN");
  if (mode == 1 && a.rows > 1 && a.columns > 1) RaiseError(603, a.rows, a.columns, MatrixErrorName(code), "Nx1 or 1xN");
  // This looks at the storage form, not the values: a RECTANGULAR matrix that happens to equal its
  // transpose is still refused, while 1 x 1 passes in any form.
  if (mode == 2 && a.aggregate != kShapeSymmetric && !(a.rows == 1 && a.columns == 1))
    RaiseError(607, MatrixErrorName(code), "SYMMETRIC");
}

const char* OperatorName(int32_t code) {
  for (const NamedCode& n : kOperatorNames)
    if (n.code == code) return n.name;
  return kLeftOut;
}

const char* MatrixErrorName(int32_t code) {
  const char* name = OperatorName(code);
  if (name != kLeftOut) return name;
  if (const BuiltinFunction* f = BuiltinFunctionByCode(code)) return f->name;
  return name;
}

// The operand is switched to the copy, so kernels that know only plain column storage can read it.
// An effective 2 x 3 operand is stored 3 x 2, and those stored extents are what the copy is given.
void UntransposeOperand(MatrixOperand* a) {
  if (a->aggregate != kShapeRectangular || !a->transposed || a->array == nullptr) return;
  ArrayDescriptor* copy = ScratchArray(kShapeRectangular, a->rows, a->columns);
  // The stored matrix is columns x rows of the effective one.
  TransposeCopy(static_cast<const double*>(a->data), static_cast<double*>(copy->data), a->columns, a->rows);
  // The name goes along so that later errors about the copy still name the user's array.
  std::memcpy(copy->name, a->array->name, sizeof copy->name);
  MakeMatrixOperand(copy, a);
  a->memory_mode = 0;
  a->guard = false;
}

// Only the underlying array is passed on, so changes made to the operand's own fields, such as a
// shape rewritten by CheckConformable, do not reach the copy.
void CopyOperandToArray(ArrayDescriptor* target, const MatrixOperand& source) { CopyArrayValues(target, source.array); }

const double* DenseView(const MatrixOperand& a) {
  // A vector needs no copy in either direction, since one row and one column have the same dense
  // order. The pointer may thus be the operand's live storage: do not write through it, and do not
  // let a result overlap it.
  if (a.aggregate == kShapeVector || (a.aggregate != kShapeSymmetric && !a.transposed))
    return static_cast<const double*>(a.data);
  auto* out = static_cast<double*>(MemAllocTemp(std::max<int64_t>(int64_t(a.rows) * a.columns, 1), sizeof(double)));
  if (a.aggregate == kShapeSymmetric)
    PackedToFullSymmetric(static_cast<const double*>(a.data), out, a.rows);
  else
    TransposeCopy(static_cast<const double*>(a.data), out, a.columns, a.rows);
  return out;
}

// The result must not overlap a or b, because elements of both are read again after the first one
// is written. Callers see to this with the guard mark.
void MatrixProductInto(const MatrixOperand& a, const MatrixOperand& b, MatrixOperand* result) {
  const int32_t m = a.rows, k = a.columns, n = b.columns;
  auto* c = static_cast<double*>(result->data);
  // A symmetric result from operands that are not symmetric assumes that a and b are two views of
  // one stored matrix. Just one of them is read, so a product of two different matrices must not
  // ask for this form.
  if (result->aggregate == kShapeSymmetric && a.aggregate != kShapeSymmetric) {
    // A'A or AA' of one stored matrix: the packed cross products.
    if (a.transposed)
      PackedColumnCrossProducts(static_cast<const double*>(b.data), static_cast<const double*>(b.data), c, b.rows, n);
    else
      PackedRowCrossProducts(static_cast<const double*>(a.data), static_cast<const double*>(a.data), c, m, k);
    return;
  }
  const bool a_plain = a.aggregate == kShapeVector || (a.aggregate == kShapeRectangular && !a.transposed);
  const bool b_plain = b.aggregate == kShapeVector || (b.aggregate == kShapeRectangular && !b.transposed);
  const bool c_plain = result->aggregate == kShapeVector || (result->aggregate != kShapeSymmetric && !result->transposed);
  if (c_plain) {
    // The dense kernels sum each element over k in order, as the definition does.
    if (a_plain && b_plain) {
      DenseMatMul(static_cast<const double*>(a.data), static_cast<const double*>(b.data), c, m, k, n);
    } else if (a.aggregate == kShapeRectangular && a.transposed && b_plain) {
      // The stored a is k x m, so each effective row is one of its contiguous columns and the
      // product becomes column by column dot products.
      DenseColumnsDotColumns(static_cast<const double*>(a.data), static_cast<const double*>(b.data), c, k, m, n);
    } else if (a_plain && b.aggregate == kShapeRectangular && b.transposed) {
      DenseMatMulTransB(static_cast<const double*>(a.data), static_cast<const double*>(b.data), c, m, k, n);
    } else {
      DenseMatMul(DenseView(a), DenseView(b), c, m, k, n);
    }
    return;
  }
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < m; ++i) {
      // Places (i, j) and (j, i) share one packed element, so the upper half would only compute
      // the same slot again.
      if (result->aggregate == kShapeSymmetric && j > i) continue;
      double s = 0.0;
      for (int32_t l = 0; l < k; ++l) s += OperandValue(a, i, l) * OperandValue(b, l, j);
      *OperandElement(*result, i, j) = s;
    }
}

double* TemporaryDoubles(int64_t count) {
  // At least one element is requested, so an empty matrix still asks for a block of nonzero size.
  return static_cast<double*>(MemAllocTemp(std::max<int64_t>(count, 1), sizeof(double)));
}

double* PackedLowerCopy(const MatrixOperand& a) {
  const int32_t n = a.rows;
  double* out = TemporaryDoubles(PackedSize(n));
  if (a.aggregate == kShapeSymmetric) {
    std::memcpy(out, a.data, size_t(PackedSize(n)) * sizeof(double));
    return out;
  }
  // Only places on or below the diagonal are read, so an operand that is not symmetric is
  // represented by its lower triangle. For n = 3 the order is (0,0), (1,0), (1,1), (2,0), (2,1),
  // (2,2).
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j <= i; ++j) out[PackedIndex(i, j)] = OperandValue(a, i, j);
  return out;
}

double* DenseCopy(const MatrixOperand& a) {
  const int64_t n = int64_t(a.rows) * a.columns;
  double* out = TemporaryDoubles(n);
  // DenseView may hand back the operand's own storage, so the values are copied again here;
  // callers can then factor the result in place without touching the operand.
  const double* view = DenseView(a);
  if (view != out) std::memcpy(out, view, size_t(n) * sizeof(double));
  return out;
}

void CheckIndexRange(const char* label, int64_t first, int64_t last, int64_t size, int32_t code) {
  // Bounds count from 1 and an empty range is refused: with size 5, 2..5 passes while 0..3, 4..6
  // and 3..2 fail. The clamping serves only to fit the numbers into the message.
  if (first < 1 || last > size || last < first)
    RaiseError(617, label, static_cast<int32_t>(std::clamp<int64_t>(first, INT32_MIN, INT32_MAX)),
               static_cast<int32_t>(std::clamp<int64_t>(last, INT32_MIN, INT32_MAX)), MatrixErrorName(code));
}

bool OperandHasMissing(const MatrixOperand& a) {
  // The elements are read as doubles, so the operand must be REAL. An empty one reports false.
  const auto* x = static_cast<const double*>(a.data);
  const int64_t n = OperandStoredCount(a);
  for (int64_t k = 0; k < n; ++k)
    if (!IsValidValue(x[k])) return true;
  return false;
}

int32_t IntegerElement(const MatrixOperand& a, int64_t k) {
  if (a.base_type == kTypeInteger) return static_cast<const int32_t*>(a.data)[k];
  const double d = static_cast<const double*>(a.data)[k];
  // Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. A missing value, or one
  // outside the open range, gives INT32_MIN, which callers must treat as no usable integer. The
  // range test precedes the cast because casting an out-of-range double is undefined.
  return IsValidValue(d) && d > INT32_MIN && d < INT32_MAX ? static_cast<int32_t>(d) : INT32_MIN;
}

ArrayDescriptor* ArrayElementAt(const ArrayDescriptor* array, int64_t k) {
  // The step is the array's own element size in bytes, and k is not checked against the count.
  return reinterpret_cast<ArrayDescriptor*>(static_cast<std::byte*>(array->data) + k * array->elementSize);
}

ArrayDescriptor* ArraysResult(int count, uint16_t base, const int64_t* next) {
  const uint16_t element_type = TypeCompose(base, kShapeRectangular);
  ArrayDescriptor* d = StoreDestination(next);
  // The element type must match exactly, base included. No overlap test is made here, so operands
  // that may be elements of the destination have to be read out beforehand.
  if (d != nullptr && d->shape == kShapeVector && d->elementType == element_type) {
    EvalSkipCodeWords(1);
    EvalPopCells(1);
  } else {
    d = NewWorkArray(TypeCompose(element_type, kShapeVector));
  }
  DimensionArray(d, count, 1, nullptr);
  EvalCell& top = EvalCellAt(0);
  top.p = d;
  top.type = TypeCompose(element_type, kShapeVector);
  return d;
}

void SetArrayElementValues(ArrayDescriptor* array, int64_t k, const void* values, int32_t rows, int32_t columns) {
  ArrayDescriptor* e = ArrayElementAt(array, k);
  DimensionArray(e, rows, columns, nullptr);
  // The byte count uses the element's own size, so one routine serves several base types; the
  // values must already be of that type and must not lie inside the element being filled.
  std::memcpy(e->data, values, size_t(int64_t(rows) * columns) * size_t(e->elementSize));
}
