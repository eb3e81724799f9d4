/*
 * Sizes, indexes, copies, names and frees arrays, and fills them from input. DimensionArray is the
 * centre: it settles the stored rows and columns, allocates or borrows storage and has new
 * elements initialised by type, while FreeArrayStorage undoes this for permanent arrays that own
 * their block. Permanent arrays showing borrowed storage are entered in a shared list, so that
 * they can be detached before that storage is freed. Copies go through CopyArrayValues, which
 * picks an element converter, dimensions the target and then walks the two storage orders.
 */
#include "core/workspace/arrays.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/workspace/equations.h"
#include "core/base/errors.h"
#include "core/io/fieldtokens.h"
#include "core/io/iounits.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"
#include "core/base/typecodes.h"

namespace {

// Permanent arrays that show storage they do not own (OVERLAY, outside data),
// so that freeing that storage can detach them instead of leaving them
// pointing into freed memory.
struct ShownBlock {
  ArrayDescriptor* array;
  // The range is half open: end is the first byte past the shown storage, as the overlap test in
  // DetachArraysShowing expects.
  const std::byte* begin;
  const std::byte* end;
};
std::vector<ShownBlock>& ShownBlocks() {
  static std::vector<ShownBlock> blocks;
  return blocks;
}

// Entries are matched by descriptor address. DimensionArray calls this before noting new outside
// data, which keeps the list to one entry per array.
void ForgetShown(const ArrayDescriptor* array) {
  auto& v = ShownBlocks();
  v.erase(std::remove_if(v.begin(), v.end(), [&](const ShownBlock& b) { return b.array == array; }), v.end());
}

void NoteShown(ArrayDescriptor* array, const void* data, int64_t bytes) {
  // Only permanent arrays outlive an instruction; temporary ones die with
  // their level and are not tracked.
  if (!PoolIsPermanent(array->pool) || data == nullptr) return;
  const auto* b = static_cast<const std::byte*>(data);
  ShownBlocks().push_back(ShownBlock{array, b, b + bytes});
}

int64_t ElementCount(const ArrayDescriptor* a) { return CountArrayElements(a->rows, a->columns, a->shape); }

void CheckView(const ArrayDescriptor* a) {
  // A view of a series must not outlive the series' storage.
  assert(a->viewOf == nullptr || a->viewOf->generation == a->viewGeneration);
  (void)a;
}

// Elements of these types hold their whole value in their own bytes, so a byte copy duplicates
// them. Other types need a copy routine of their own or are refused by ChooseElementCopy.
bool IsObjectFree(uint16_t type) {
  return type == kTypeInteger || type == kTypeReal || type == kTypeComplex || type == kTypeLabel;
}

}  // namespace

// Half-open ranges overlap when each begins before the other ends: shown bytes 16 to 40 meet freed
// bytes 32 to 64, but 16 to 32 do not. An array that shows only a part of the range is still
// detached as a whole.
void DetachArraysShowing(const void* begin, const void* end) {
  const auto* b = static_cast<const std::byte*>(begin);
  const auto* e = static_cast<const std::byte*>(end);
  auto& v = ShownBlocks();
  for (auto it = v.begin(); it != v.end();) {
    if (it->begin < e && b < it->end) {
      // The array is left undimensioned: using it is the ordinary error.
      ArrayDescriptor* a = it->array;
      // ownedBlock needs no reset, because DimensionArray cleared it when it noted the array.
      a->data = nullptr;
      a->rows = 0;
      a->columns = 0;
      a->outsideData = 0;
      it = v.erase(it);
    } else {
      ++it;
    }
  }
}

void ForgetShownBlocks() { ShownBlocks().clear(); }

// A vector counts its larger dimension, so 1 x 5 and 5 x 1 both give 5. A symmetric array ignores
// columns: 4 rows give 4 * 5 / 2 = 10. The products are formed in 64 bits because two int32_t
// dimensions can exceed 32.
int64_t CountArrayElements(int32_t rows, int32_t columns, int shape) {
  switch (shape) {
    case kShapeVector: return (rows == 0 || columns == 0) ? 0 : std::max(rows, columns);
    case kShapeSymmetric: return int64_t(rows) * (int64_t(rows) + 1) / 2;
    default: return int64_t(rows) * columns;
  }
}

// Overwrites the descriptor without freeing anything it held, so it is meant for fresh memory. The
// name is wiped too and has to be set afterwards.
void InitArrayDescriptor(ArrayDescriptor* array, uint16_t elementType, int shape, uint8_t pool) {
  std::memset(array, 0, sizeof *array);
  array->elementType = elementType;
  array->shape = static_cast<uint16_t>(shape);
  array->elementSize = VarStorageSize(elementType);
  array->pool = pool;
}

// There are three outcomes: the array keeps its own block, gets a new one, or shows the outside
// address. Whatever can be refused is done before the descriptor changes. An array that is not
// permanent gets a new block at each call without an outside address, and its previous block is
// left to its pool.
void* DimensionArray(ArrayDescriptor* array, int32_t rows, int32_t columns, void* outside) {
  if (array == nullptr || rows < 0 || columns < 0) RaiseError(615);
  // Kept for error 1509, which reports the dimensions the caller gave and not the normalised ones.
  const int32_t asked_rows = rows, asked_columns = columns;
  const int64_t count = CountArrayElements(rows, columns, array->shape);
  // A vector of n elements is n x 1 (1 x n included); a symmetric array is
  // square. The shape then never names more elements than the storage holds.
  if (array->shape == kShapeVector) {
    rows = static_cast<int32_t>(count);
    columns = count > 0 ? 1 : 0;
  } else if (array->shape == kShapeSymmetric) {
    columns = rows;
  }
  const int64_t oldCount = ElementCount(array);
  const bool permanent = PoolIsPermanent(array->pool);
  // A permanent array dimensioned to the same element count keeps its block and its values in
  // storage order. Going from 2 x 3 to 3 x 2 therefore moves no element, although each value may
  // now answer to another (i, j).
  const bool reuseOwn = array->ownedBlock != nullptr && !array->outsideData && permanent && outside == nullptr &&
                        count == oldCount;
  // Values shown from outside survive a DIM of the same size as a copy of
  // their own: the array never writes into storage it does not own.
  const bool copyOutside = array->outsideData && array->data != nullptr && permanent && outside == nullptr &&
                           count == oldCount;
  // The new storage is taken before the array changes: a refused request
  // leaves it as it was.
  void* block = nullptr;
  if (outside == nullptr && !reuseOwn) {
    int64_t bytes = 0;
    // The byte count is checked here because count times element size can overflow even when count
    // itself fits in 64 bits.
    if (__builtin_mul_overflow(std::max<int64_t>(count, 1), int64_t(array->elementSize), &bytes) ||
        static_cast<uint64_t>(bytes) > SIZE_MAX / 2)
      RaiseError(1509, asked_rows, asked_columns);
    // At least one element is requested, so an array dimensioned 0 x 0 still has a data address
    // and passes CheckArrayDimensioned, unlike one that was never dimensioned.
    block = MemAllocByPool(std::max<int64_t>(count, 1), array->elementSize, array->pool);
    if (copyOutside) std::memcpy(block, array->data, size_t(count) * array->elementSize);
  }
  // This has to run before rows and columns change: FreeArrayStorage uses the old dimensions to
  // know how many elements to release and how long the block is.
  if (!reuseOwn && permanent && array->ownedBlock != nullptr) FreeArrayStorage(array);
  ForgetShown(array);
  array->rows = rows;
  array->columns = columns;
  if (outside == nullptr) {
    if (!reuseOwn) {
      array->data = block;
      array->ownedBlock = block;
      // Element names are built from the array's shape and rows, and the elements are reached
      // through data, so all of these are set by now.
      if (!copyOutside) InitArrayElements(array, count);
    }
    array->outsideData = 0;
    array->viewOf = nullptr;
  } else {
    array->data = outside;
    array->ownedBlock = nullptr;
    array->outsideData = 1;
    array->viewOf = nullptr;
    // Noted only after the new address is in place; for an array that is not permanent the call
    // does nothing.
    NoteShown(array, outside, count * array->elementSize);
  }
  // A mark left from before would make element access swap the indices of the new layout.
  array->transposed = 0;
  return array->data;
}

// Rows and columns keep their old values here; UndimensionArray is the call that clears them as
// well. For arrays of arrays the function calls itself for each element, so inner blocks go before
// the outer one.
void FreeArrayStorage(ArrayDescriptor* array) {
  if (array == nullptr) return;
  // Done even for an array that owns nothing, so that a later detach does not write into a
  // descriptor that has been let go.
  ForgetShown(array);
  if (array->ownedBlock == nullptr || !PoolIsPermanent(array->pool)) return;
  const int64_t n = ElementCount(array);
  auto* base = static_cast<std::byte*>(array->ownedBlock);
  // Borrowers and equations are dealt with while the block still holds its values, since the
  // equations take copies from it.
  DetachArraysShowing(base, base + n * array->elementSize);
  EquationsKeepCopiesOf(base, base + n * array->elementSize);
  const uint16_t et = array->elementType;
  const uint16_t agg = TypeAggregate(et);
  // Elements of the other types have nothing released here; their bytes simply go with the block.
  for (int64_t k = 0; k < n; ++k) {
    void* e = base + k * array->elementSize;
    if (AggregateAttributes(agg) & kAggIsArray)
      FreeArrayStorage(static_cast<ArrayDescriptor*>(e));
    else if (agg == kAggSeries)
      SeriesDelete(static_cast<SeriesRecord*>(e));
    else if (et == kTypeString) {
      const VarObjectOps* ops = GetVarObjectOps(et);
      if (ops != nullptr && ops->free != nullptr) ops->free(e);
    }
  }
  MemFreePerm(array->ownedBlock);
  array->ownedBlock = nullptr;
  array->data = nullptr;
}

// FreeArrayStorage returns early for an array showing outside data and for one that is not
// permanent, leaving data set. The resets below drop that address in those cases too.
void UndimensionArray(ArrayDescriptor* array) {
  if (array == nullptr) return;
  FreeArrayStorage(array);
  array->data = nullptr;
  array->ownedBlock = nullptr;
  array->rows = 0;
  array->columns = 0;
  array->outsideData = 0;
  array->transposed = 0;
  array->viewOf = nullptr;
}

// Treats the memory as raw: whatever the elements held before is overwritten, not released. The
// caller must have set data, shape and rows first.
void InitArrayElements(ArrayDescriptor* array, int64_t count) {
  const uint16_t et = array->elementType;
  const uint16_t agg = TypeAggregate(et);
  const int32_t size = array->elementSize;
  auto* base = static_cast<std::byte*>(array->data);
  if (et == kTypeReal) {
    // The common case in one tight pass: every element starts missing.
    std::fill_n(reinterpret_cast<double*>(base), count, MissingValue);
    return;
  }
  const bool nested = (AggregateAttributes(agg) & kAggIsArray) != 0;
  char name[33];
  for (int64_t k = 0; k < count; ++k) {
    void* e = base + k * size;
    if (nested) {
      auto* a = static_cast<ArrayDescriptor*>(e);
      // An inner array starts undimensioned, in the same pool as the outer one. It is initialised
      // before it is named because InitArrayDescriptor clears the name.
      InitArrayDescriptor(a, TypeBase(et), agg, array->pool);
      FormatArrayElementName(array, array->name, a->name, k);
    } else if (agg == kAggSeries) {
      auto* s = static_cast<SeriesRecord*>(e);
      s->generation = 0;
      SeriesInitRecord(s, TypeBase(et));
      FormatArrayElementName(array, array->name, name, k);
      SeriesSetName(s, name);
      // The name and the local mark are in the record before the series is registered.
      s->local = array->local;
      SeriesRegister(s, TypeBase(et));
    } else if (et == kTypeInteger) {
      *static_cast<int32_t*>(e) = 0;
    } else if (et == kTypeReal) {
      std::memcpy(e, &MissingValue, sizeof(double));
    } else if (et == kTypeComplex) {
      std::memset(e, 0, size);
    } else if (et == kTypeLabel) {
      std::memset(e, ' ', size);
    } else {
      // STRING, EQUATION, MODEL, PARMSET and FRML elements: their owners' ops.
      std::memset(e, 0, size);
      // A type may have no operations, or lack single ones, so each pointer is tested. The order
      // is initialise, name, register, so an object is registered with its name already set.
      const VarObjectOps* ops = GetVarObjectOps(et);
      if (ops != nullptr) {
        if (ops->init) ops->init(e, array->pool);
        if (ops->setName) {
          FormatArrayElementName(array, array->name, name, k);
          ops->setName(e, name);
        }
        if (ops->registerObject) ops->registerObject(e);
      }
    }
  }
}

// Turns a storage position back into subscripts, the inverse of the index formulas in the element
// getters.
void FormatArrayElementName(const ArrayDescriptor* array, const char* name, char* out, int64_t k) {
  if (array->shape == kShapeVector) {
    FormatToBuffer(out, 33, "%s(%d)", name, k + 1);
  } else if (array->shape == kShapeSymmetric) {
    // Solves i(i-1)/2 <= k for the largest row i, then corrects it in whole numbers. For k = 4 the
    // root of 37 is about 6.08, giving i = 3; row 3 starts at position 3, so the column is 4 - 3 +
    // 1 = 2 and the name ends in (3,2).
    int64_t i = static_cast<int64_t>(std::floor((std::sqrt(8.0 * double(k) + 5.0) - 1.0) / 2.0)) + 1;
    while (i > 1 && i * (i - 1) / 2 > k) --i;  // guard against rounding
    while ((i + 1) * i / 2 <= k) ++i;
    FormatToBuffer(out, 33, "%s(%d,%d)", name, i, k - i * (i - 1) / 2 + 1);
  } else {
    // Columns are stored one after another, so with 2 rows k = 3 becomes (2,2). The lower limit of
    // 1 keeps the division defined for an array without rows.
    const int64_t r = std::max<int64_t>(array->rows, 1);
    FormatToBuffer(out, 33, "%s(%d,%d)", name, k % r + 1, k / r + 1);
  }
}

void CheckArrayDimensioned(const ArrayDescriptor* array) {
  if (array == nullptr) RaiseError(615);
  if (array->data == nullptr) RaiseError(601, array->name);
  CheckView(array);
}

void* ArrayGetData(const ArrayDescriptor* array, int32_t* rows, int32_t* columns) {
  CheckArrayDimensioned(array);
  if (rows) *rows = array->rows;
  if (columns) *columns = array->columns;
  return array->data;
}

void* ArrayGetDataOfSize(const ArrayDescriptor* array, int32_t r, int32_t c) {
  CheckArrayDimensioned(array);
  if (c == 0) c = 1;
  if (r != array->rows || (array->columns != 0 && c != array->columns))
    RaiseError(605, r, c, array->rows, array->columns);
  return array->data;
}

// Only rows are compared: for a vector that is the element count, for a matrix just the number of
// rows.
void* ArrayGetDataAtLeast(const ArrayDescriptor* array, int32_t n) {
  CheckArrayDimensioned(array);
  if (array->rows < n) RaiseError(605, n, 1, array->rows, array->columns);
  return array->data;
}

// Rows alone bound the index because DimensionArray stores a vector of n elements as n x 1.
void* GetVectorElement(const ArrayDescriptor* array, int32_t i) {
  if (array == nullptr) RaiseError(615);
  if (i <= 0 || i > array->rows || array->data == nullptr) return nullptr;
  CheckView(array);
  return static_cast<std::byte*>(array->data) + int64_t(i - 1) * array->elementSize;
}

// The count is held to INT32_MAX, so elements of a larger array beyond that position cannot be
// reached as a list.
int32_t ListLength(const ArrayDescriptor* array) {
  if (array == nullptr || array->data == nullptr) return 0;
  return static_cast<int32_t>(std::min<int64_t>(CountArrayElements(array->rows, array->columns, array->shape), INT32_MAX));
}

// Shape plays no part: in a RECTANGULAR 2 x 2 array k = 2 is element (2,1), and a transposed mark
// is ignored.
void* GetListElement(const ArrayDescriptor* array, int32_t k) {
  if (k <= 0 || k > ListLength(array)) return nullptr;
  CheckView(array);
  return static_cast<std::byte*>(array->data) + int64_t(k - 1) * array->elementSize;
}

void* GetMatrixElement(const ArrayDescriptor* array, int32_t i, int32_t j) {
  if (array == nullptr) RaiseError(615);
  // The swap comes before the bounds test, so the indices are checked against the stored
  // dimensions. In a 3 x 2 array marked transposed, (1,3) is looked up as stored (3,1), at index
  // 2.
  if (array->transposed) std::swap(i, j);
  if (i <= 0 || i > array->rows || j <= 0 || j > array->columns || array->data == nullptr) return nullptr;
  CheckView(array);
  const int64_t index = int64_t(i - 1) + int64_t(j - 1) * array->rows;
  return static_cast<std::byte*>(array->data) + index * array->elementSize;
}

void* GetSymmetricElement(const ArrayDescriptor* array, int32_t i, int32_t j) {
  if (array == nullptr) RaiseError(615);
  if (i <= 0 || i > array->rows || j <= 0 || j > array->rows || array->data == nullptr) return nullptr;
  CheckView(array);
  const int64_t hi = std::max(i, j), lo = std::min(i, j);
  // Ordering the pair first makes (2,3) and (3,2) the same element: 3 * 2 / 2 + 1 = 4.
  const int64_t index = hi * (hi - 1) / 2 + (lo - 1);
  return static_cast<std::byte*>(array->data) + index * array->elementSize;
}

void* GetArrayElement(const ArrayDescriptor* array, int32_t i, int32_t j) {
  if (array == nullptr) RaiseError(615);
  switch (array->shape) {
    case kShapeVector: return GetVectorElement(array, i);
    case kShapeSymmetric: return GetSymmetricElement(array, i, j);
    default: return GetMatrixElement(array, i, j);
  }
}

// For five REAL elements of 8 bytes, the address of the third gives 40 - 16 = 24. An address one
// past the end or in the middle of an element gives -1.
int64_t ArrayBytesFrom(const ArrayDescriptor* array, const void* element) {
  if (array == nullptr || array->data == nullptr || element == nullptr || array->elementSize <= 0) return -1;
  const auto* begin = static_cast<const std::byte*>(array->data);
  const int64_t total = ElementCount(array) * array->elementSize;
  const auto* at = static_cast<const std::byte*>(element);
  if (at < begin || at >= begin + total || (at - begin) % array->elementSize != 0) return -1;
  return total - (at - begin);
}

// The clone belongs to the memory level current at the call and keeps the source's name, shape and
// transposed mark.
ArrayDescriptor* CloneArray(const ArrayDescriptor* source, bool shareData) {
  auto* a = static_cast<ArrayDescriptor*>(MemAllocTemp(1, sizeof(ArrayDescriptor)));
  const uint8_t level = static_cast<uint8_t>(MemCurrentLevel());
  if (source == nullptr) {
    InitArrayDescriptor(a, kTypeReal, kShapeRectangular, level);
    return a;
  }
  std::memcpy(static_cast<void*>(a), source, sizeof *a);
  a->pool = level;
  a->transposed = source->transposed;
  if (shareData) {
    // A shared clone keeps viewOf and its generation from the source, so the debug check on series
    // views still works through it. A clone with its own data drops them.
    a->ownedBlock = nullptr;
    a->outsideData = 1;
  } else {
    const int64_t n = ElementCount(source);
    void* block = MemAllocTemp(std::max<int64_t>(n, 1), source->elementSize);
    // Elements are copied as raw bytes, so anything an element points to is shared with the
    // source.
    if (source->data != nullptr) std::memcpy(block, source->data, size_t(n) * source->elementSize);
    a->data = source->data ? block : nullptr;
    a->ownedBlock = a->data;
    a->outsideData = 0;
    a->viewOf = nullptr;
  }
  return a;
}

namespace {

// Effective rows and columns: a VECTOR is n x 1 (1 x n when marked transposed),
// a SYMMETRIC array n x n, a RECTANGULAR one exchanged when marked transposed.
void EffectiveShape(const ArrayDescriptor* a, int32_t* rows, int32_t* columns) {
  // A vector of four is 4 x 1, or 1 x 4 when marked transposed; an empty vector is 0 x 0 either
  // way.
  switch (a->shape) {
    case kShapeVector: {
      const int32_t n = static_cast<int32_t>(ElementCount(a));
      *rows = a->transposed ? (n > 0 ? 1 : 0) : n;
      *columns = a->transposed ? n : (n > 0 ? 1 : 0);
      return;
    }
    case kShapeSymmetric: *rows = *columns = a->rows; return;
    default:
      *rows = a->transposed ? a->columns : a->rows;
      *columns = a->transposed ? a->rows : a->columns;
  }
}

// Storage index of element (i, j), 0-based, of the effective shape.
int64_t StoredIndex(const ArrayDescriptor* a, int64_t i, int64_t j) {
  // For a vector one of i and j is 0, so their sum is the position whichever way it lies. In a
  // transposed matrix stored with 3 rows, effective (0,2) is stored (2,0), at index 2 + 0 * 3 = 2.
  switch (a->shape) {
    case kShapeVector: return i + j;
    case kShapeSymmetric: return i >= j ? i * (i + 1) / 2 + j : j * (j + 1) / 2 + i;
    default: return a->transposed ? j + i * a->rows : i + j * a->rows;
  }
}

// Copies one element between element types: equal object-free types as bytes,
// numbers widened (INTEGER to REAL or COMPLEX, REAL to COMPLEX), STRING as
// text, array elements as whole arrays.
using ElementCopy = void (*)(void* to, const void* from, int32_t size);
void CopyBytes(void* to, const void* from, int32_t size) { std::memcpy(to, from, size_t(size)); }
void IntegerToReal(void* to, const void* from, int32_t) {
  int32_t i;
  std::memcpy(&i, from, 4);
  const double d = i;
  std::memcpy(to, &d, 8);
}
void IntegerToComplex(void* to, const void* from, int32_t) {
  int32_t i;
  std::memcpy(&i, from, 4);
  const double parts[2] = {double(i), 0.0};
  std::memcpy(to, parts, 16);
}
void RealToComplex(void* to, const void* from, int32_t) {
  double parts[2] = {0.0, 0.0};
  std::memcpy(&parts[0], from, 8);
  std::memcpy(to, parts, 16);
}
void CopyString(void* to, const void* from, int32_t) {
  if (to == from) return;
  const auto* source = static_cast<const StringRecord*>(from);
  SetStringValue(static_cast<StringRecord*>(to), source->text ? source->text : "");
}
void CopyArrayElement(void* to, const void* from, int32_t) {
  auto* target = static_cast<ArrayDescriptor*>(to);
  const auto* source = static_cast<const ArrayDescriptor*>(from);
  // CopyArrayValues would raise error 601 for an undimensioned source. Inside an array of arrays
  // that state is copied instead, by undimensioning the target element.
  if (source->data == nullptr) {
    UndimensionArray(target);
    return;
  }
  CopyArrayValues(target, source);
}

// The shapes only name the arrays in the mismatch message.
ElementCopy ChooseElementCopy(uint16_t to, uint16_t from, int to_shape, int from_shape) {
  // For arrays of arrays only the nesting is compared here. The inner element types are checked
  // when CopyArrayElement calls CopyArrayValues for each pair.
  if (AggregateAttributes(TypeAggregate(to)) & kAggIsArray) {
    if (AggregateAttributes(TypeAggregate(from)) & kAggIsArray) return &CopyArrayElement;
  } else if (to == from) {
    if (IsObjectFree(to)) return &CopyBytes;
    if (to == kTypeString) return &CopyString;
    char name[48] = "";
    // Equal types that are neither object-free nor STRING end here, and no converter is returned.
    RaiseError(631, TypeNameText(to, name));
  } else if (from == kTypeInteger && to == kTypeReal) {
    return &IntegerToReal;
  } else if (from == kTypeInteger && to == kTypeComplex) {
    return &IntegerToComplex;
  } else if (from == kTypeReal && to == kTypeComplex) {
    return &RealToComplex;
  }
  RaiseTypeMismatch(TypeCompose(from, from_shape), TypeCompose(to, to_shape));
}

}  // namespace

bool ArrayStorageOverlaps(const ArrayDescriptor* a, const ArrayDescriptor* b) {
  if (a == nullptr || b == nullptr || a->data == nullptr || b->data == nullptr) return false;
  const auto* a0 = static_cast<const std::byte*>(a->data);
  const auto* b0 = static_cast<const std::byte*>(b->data);
  const auto* a1 = a0 + ElementCount(a) * a->elementSize;
  const auto* b1 = b0 + ElementCount(b) * b->elementSize;
  return a0 < b1 && b0 < a1;
}

// The shape and type checks come before the target is dimensioned, so a refused pair leaves it
// unchanged. The copy then takes one of three routes: both storages in step, the packed lower
// triangle, or column by column. A SYMMETRIC 2 x 2 source holding 1, 2, 3 fills a RECTANGULAR
// target with 1, 2, 2, 3.
void CopyArrayValues(ArrayDescriptor* target, const ArrayDescriptor* source) {
  if (target == nullptr) RaiseError(615);
  CheckArrayDimensioned(source);
  if (target == source) return;
  int32_t rows, columns;
  EffectiveShape(source, &rows, &columns);
  // Tested on the effective shape, so a matrix with a single row or column is accepted into a
  // vector.
  if (target->shape == kShapeVector && rows > 1 && columns > 1) RaiseError(606, rows, columns);
  if (target->shape == kShapeSymmetric && source->shape != kShapeSymmetric && rows != columns)
    RaiseError(603, rows, columns, "a SYMMETRIC array", "NxN");
  const ElementCopy copy = ChooseElementCopy(target->elementType, source->elementType, target->shape, source->shape);
  // Storage the target is about to take over or free must not feed the copy.
  if (ArrayStorageOverlaps(target, source) && IsObjectFree(source->elementType)) source = CloneArray(source, false);
  DimensionArray(target, rows, columns, nullptr);
  const auto* from = static_cast<const std::byte*>(source->data);
  auto* to = static_cast<std::byte*>(target->data);
  const int32_t fs = source->elementSize, ts = target->elementSize;
  // The same storage order: every form but SYMMETRIC has it when the source is
  // not a transposed matrix (one row or one column reads the same either way).
  const bool same_order = (target->shape == kShapeSymmetric) == (source->shape == kShapeSymmetric) &&
                          (source->shape != kShapeRectangular || !source->transposed || rows <= 1 || columns <= 1);
  if (same_order) {
    const int64_t n = ElementCount(target);
    // Byte copies of equal types go over in one block; converters and objects need a call per
    // element, stepping each side by its own element size.
    if (copy == &CopyBytes && from != to) {
      std::memmove(to, from, size_t(n) * size_t(ts));
    } else if (from != to) {
      for (int64_t k = 0; k < n; ++k) copy(to + k * ts, from + k * fs, ts);
    }
    return;
  }
  // Reads only i >= j of the source. A RECTANGULAR 2 x 2 array stored as 1, 2, 3, 4 gives 1, 2, 4;
  // the 3 above the diagonal is dropped without being compared.
  if (target->shape == kShapeSymmetric) {
    // The lower triangle, row by row.
    int64_t k = 0;
    for (int64_t i = 0; i < rows; ++i)
      for (int64_t j = 0; j <= i; ++j, ++k) copy(to + k * ts, from + StoredIndex(source, i, j) * fs, ts);
    return;
  }
  // RECTANGULAR (or VECTOR) target, column by column.
  for (int64_t j = 0; j < columns; ++j)
    for (int64_t i = 0; i < rows; ++i) copy(to + (i + j * rows) * ts, from + StoredIndex(source, i, j) * fs, ts);
}

// Stops at the first missing element; an array without elements counts as valid.
bool AllArrayValuesValid(const ArrayDescriptor* array) {
  CheckArrayDimensioned(array);
  // Only REAL and COMPLEX elements can be missing.
  if (array->elementType != kTypeReal && array->elementType != kTypeComplex) return true;
  const int64_t n = ElementCount(array);
  const auto* p = static_cast<const std::byte*>(array->data);
  for (int64_t k = 0; k < n; ++k)
    if (!IsValidValue(reinterpret_cast<const double*>(p + k * array->elementSize))) return false;
  return true;
}

// The result is a temporary of the current memory level, so it must not be kept beyond that level.
ArrayDescriptor* ScalarAsArray(double value) {
  ArrayDescriptor* a = NewWorkArray(0x22);
  ObjectSetName(a, "Scalar");
  DimensionArray(a, 1, 1, nullptr);
  *static_cast<double*>(a->data) = value;
  return a;
}

namespace {
int64_t g_work_arrays_made = 0;
}
int64_t WorkArraysMade() { return g_work_arrays_made; }

// The type code is split into the element type and the shape. The array comes back undimensioned
// and without a name, and callers dimension it before use.
ArrayDescriptor* NewWorkArray(uint16_t type) {
  ++g_work_arrays_made;
  auto* a = static_cast<ArrayDescriptor*>(MemAllocTemp(1, sizeof(ArrayDescriptor)));
  InitArrayDescriptor(a, TypeBase(type), TypeAggregate(type), static_cast<uint8_t>(MemCurrentLevel()));
  return a;
}

// DimensionArray may free the array's old block, so values must not point into it. With null
// values a new block keeps its initial contents, while a reused one keeps its previous values.
void SetArrayValues(ArrayDescriptor* array, const void* values, int32_t rows, int32_t columns) {
  DimensionArray(array, rows, columns, nullptr);
  const int64_t n = ElementCount(array);
  if (values != nullptr && n > 0) std::memcpy(array->data, values, size_t(n) * array->elementSize);
}

// Reads the first 32 bytes of the object, so this works only for records whose name is their first
// field.
void ObjectGetName(const void* object, char* out) {
  std::memcpy(out, object, 32);
  out[32] = '\0';
}

// The whole field is cleared first, so name must not point into it. At most 32 characters are then
// copied, which leaves the last byte as the terminator for longer names.
void ObjectSetName(void* object, const char* name) {
  char* field = static_cast<char*>(object);
  std::memset(field, 0, 33);
  if (name != nullptr) std::strncpy(field, name, 32);
}

// ---- Arrays read from input ---------------------------------------------------

namespace {
// Reads values into plain storage from the current read unit.
bool ReadArrayValues(int base, int shape, int32_t rows, int32_t columns, void* data) {
  // Stores one field at a storage index. When the input ends it answers false, and the elements
  // read so far stay in the array.
  auto read_into = [&](int64_t index) {
    if (!NextInputField()) return false;
    const double v = ParseFieldNumber();
    if (base == kTypeReal) {
      static_cast<double*>(data)[index] = v;
      return true;
    }
    // Missing, out-of-range and fractional values are refused before the cast, since converting a
    // double that does not fit int32_t is undefined. 3.0 is accepted and 3.5 raises error 1840.
    if (!IsValidValue(v) || v < INT32_MIN || v > INT32_MAX || v != std::floor(v)) {
      TrimFieldToken();
      RaiseError(1840, "INTEGER", FieldToken);
    }
    static_cast<int32_t*>(data)[index] = static_cast<int32_t>(v);
    return true;
  };
  if (shape == kShapeRectangular) {
    // Input comes by rows but storage goes by columns: for a 2 x 3 array the fields 1 to 6 end up
    // stored as 1, 4, 2, 5, 3, 6.
    for (int64_t i = 0; i < rows; ++i)
      for (int64_t j = 0; j < columns; ++j)
        if (!read_into(i + j * rows)) return false;
    return true;
  }
  const int64_t count = CountArrayElements(rows, columns, shape);
  for (int64_t k = 0; k < count; ++k)
    if (!read_into(k)) return false;
  return true;
}

// Inner arrays must already be dimensioned, because their own rows and columns decide how many
// fields each one takes. The first inner array that fails ends the whole read.
bool ReadArrayObject(ArrayDescriptor* array) {
  const uint16_t et = array->elementType;
  if (AggregateAttributes(TypeAggregate(et)) & kAggIsArray) {
    const int64_t count = CountArrayElements(array->rows, array->columns, array->shape);
    auto* base = static_cast<std::byte*>(array->data);
    for (int64_t k = 0; k < count; ++k)
      if (!ReadArrayObject(reinterpret_cast<ArrayDescriptor*>(base + k * array->elementSize))) return false;
    return true;
  }
  const int base = TypeBase(et);
  // An array without data, or with elements other than INTEGER or REAL, answers false without
  // taking a field.
  if ((base != kTypeInteger && base != kTypeReal) || !array->data) return false;
  return ReadArrayValues(base, array->shape, array->rows, array->columns, array->data);
}

// Reads from the unit INPUT as the current read unit, pushed as an input
// level for the whole array so that no line is dropped between elements.
template <class F>
bool ReadFromInputUnit(F&& read) {
  IOUnit* const saved_unit = DataReader().unit;
  DataReader().unit = FindIOUnit("INPUT", kFindMustExist);
  BeginReadingIOUnit();
  // The destructor ends the input level and puts the former unit back on an early false as well as
  // when an error unwinds through the read. The level is ended first, while INPUT is still the
  // current unit.
  struct Restore {
    IOUnit* unit;
    ~Restore() {
      EndReadingIOUnit();
      DataReader().unit = unit;
    }
  } restore{saved_unit};
  return read();
}
}  // namespace

bool ReadArrayFromInput(uint16_t type_code, int32_t rows, int32_t columns, void* data) {
  const int base = TypeBase(type_code);
  const int shape = TypeAggregate(type_code);
  // Unsuitable types and shapes are turned away before the reader is switched to INPUT, so no
  // input is consumed for them.
  if ((base != kTypeInteger && base != kTypeReal) || shape < kShapeVector || shape > kShapeSymmetric || rows < 0 ||
      columns < 0)
    return false;
  return ReadFromInputUnit([&] { return ReadArrayValues(base, shape, rows, columns, data); });
}

bool ReadArrayFromInput(ArrayDescriptor* array, uint16_t type_code) {
  (void)type_code;  // the descriptor carries the shape and the element type
  return ReadFromInputUnit([&] { return ReadArrayObject(array); });
}
