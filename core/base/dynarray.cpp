/*
 * Keeps arrays of equal-sized items in a memory pool, with the word operations built on the
 * general ones. Whatever adds items goes through DynArraySetCount, which stores the new count
 * first and then has DynArrayReserve enlarge the block if the capacity is short. Growth may move
 * the block, so an item's address holds only until the next call that raises the count. The pool
 * code given at creation decides where the record and its blocks come from and whether
 * DynArrayFree gives them back.
 */
#include "core/base/dynarray.h"

#include <cstring>

#include "core/base/errors.h"

namespace {
void* AllocBlock(const DynArray* a, int64_t items) {
  void* p = PoolIsPermanent(a->pool) ? MemAllocPerm(items, a->element_size) : MemAllocTemp(items, a->element_size);
  if (a->pool == kPoolLocked) MemLockPerm(p);
  return p;
}
// Callers add in 64 bits and pass the sum here, so a count past INT32_MAX is caught before the
// cast could wrap it.
int32_t CheckedCount(int64_t n) {
  if (n < 0 || n > INT32_MAX) RaiseOutOfMemory(INT64_MAX);
  return static_cast<int32_t>(n);
}
}  // namespace

// Only the record is made; data stays null until the first growth, which takes 100 items, or more
// if the count asks for more.
DynArray* DynArrayCreate(int32_t element_size, PoolCode pool) {
  auto* a = static_cast<DynArray*>(PoolIsPermanent(pool) ? MemAllocPerm(1, sizeof(DynArray))
                                                         : MemAllocTemp(1, sizeof(DynArray)));
  if (pool == kPoolLocked) MemLockPerm(a);
  a->data = nullptr;
  a->capacity = 0;
  a->element_size = element_size;
  a->copy_length = element_size;
  a->count = 0;
  a->increment = 100;
  a->pool = pool;
  return a;
}

void* DynArrayAlloc(DynArray* a, int32_t capacity) {
  a->increment = a->capacity = capacity;
  a->count = 0;
  a->data = AllocBlock(a, capacity);
  return a->data;
}

// A null data pointer forces an allocation whatever the capacity says. An outgrown temporary block
// is not freed here; it stays until its level is released.
void DynArrayReserve(DynArray* a, int32_t n) {
  if (a->data && a->capacity >= n) return;
  if (a->data && PoolIsPermanent(a->pool)) {
    // Grown in place where the block can be: no copy, no new pages for what is there.
    a->data = MemReallocPerm(a->data, n, a->element_size);
    a->capacity = n;
    return;
  }
  void* block = AllocBlock(a, n);
  if (a->data) {
    // Copies the old capacity, not the count: DynArraySetCount has already raised the count beyond
    // what the old block holds.
    std::memcpy(block, a->data, static_cast<size_t>(a->capacity) * a->element_size);
    if (PoolIsPermanent(a->pool)) MemFreePerm(a->data);
  }
  a->data = block;
  a->capacity = n;
}

// Lowering the count keeps the block and its capacity. Items gained by raising it are not cleared.
void* DynArraySetCount(DynArray* a, int32_t n) {
  a->count = n;
  if (n > a->capacity) {
    int64_t cap = static_cast<int64_t>(a->capacity) + a->increment;
    // With increment 100 the capacity goes 100, 200, 300, 400, 500; at count 501 the sum is 600,
    // more than 5 * 100, so the block jumps to 1002.
    if (5 * static_cast<int64_t>(a->increment) < cap)
      cap = 2 * static_cast<int64_t>(n);
    else if (cap < n)
      cap = n;
    DynArrayReserve(a, CheckedCount(cap));
  }
  return a->data;
}

void* DynArrayPushValue(DynArray* a, int64_t value) {
  DynArraySetCount(a, CheckedCount(static_cast<int64_t>(a->count) + 1));
  void* item = DynArrayItem(a, a->count - 1);
  switch (a->copy_length) {
    case 1: *static_cast<uint8_t*>(item) = static_cast<uint8_t>(value); break;
    case 2: { auto v = static_cast<int16_t>(value); std::memcpy(item, &v, 2); break; }
    case 4: { auto v = static_cast<int32_t>(value); std::memcpy(item, &v, 4); break; }
    // At most 8 bytes come from value; the rest of a wider item keeps what the block held.
    default: std::memcpy(item, &value, a->copy_length < 8 ? a->copy_length : 8); break;
  }
  return item;
}

// The source is read after the growth, so it must still be valid if a's block moves.
void* DynArrayPush(DynArray* a, const void* source) {
  DynArraySetCount(a, CheckedCount(static_cast<int64_t>(a->count) + 1));
  void* item = DynArrayItem(a, a->count - 1);
  std::memcpy(item, source, a->copy_length);
  return item;
}

void* DynArrayAppendBytes(DynArray* a, const void* source, int64_t length) {
  const int32_t old = a->count;
  // Rounds up to whole items: 20 bytes with 8-byte items take 3, and the last 4 bytes of the third
  // are left unwritten.
  const int64_t items = (length + a->element_size - 1) / a->element_size;
  DynArraySetCount(a, CheckedCount(old + items));
  void* at = DynArrayItem(a, old);
  if (length > 0) std::memcpy(at, source, static_cast<size_t>(length));
  return at;
}

void* DynArraySetBytes(DynArray* a, const void* source, int64_t length) {
  a->count = 0;
  return DynArrayAppendBytes(a, source, length);
}

void DynArraySetItem(DynArray* a, int32_t i, const void* source) {
  std::memcpy(DynArrayItem(a, i), source, a->copy_length);
}

void DynArrayWriteAt(DynArray* a, int32_t i, const void* buffer, int64_t length) {
  if (length > 0) std::memcpy(DynArrayItem(a, i), buffer, static_cast<size_t>(length));
}

void DynArrayReadAt(const DynArray* a, int32_t i, void* buffer, int64_t length) {
  if (length > 0) std::memcpy(buffer, DynArrayItem(a, i), static_cast<size_t>(length));
}

// The pool matters only when target is null. A given target needs the source's element size, since
// its block is sized by its own and filled by the source's.
DynArray* DynArrayCopy(const DynArray* source, DynArray* target, PoolCode pool) {
  if (!target) target = DynArrayCreate(source->element_size, pool);
  target->increment = source->increment;
  DynArraySetCount(target, source->count);
  if (source->count > 0)
    std::memcpy(target->data, source->data, static_cast<size_t>(source->count) * source->element_size);
  return target;
}

void DynArrayShift(DynArray* a, int32_t position, int32_t amount) {
  const int64_t es = a->element_size;
  char* base = static_cast<char*>(a->data);
  if (amount > 0) {
    // The caller raised the count already; items at and beyond it are not written.
    const int64_t moved = static_cast<int64_t>(a->count) - position - amount;
    // With the count already raised to 10, position 3 and amount 2, items 3 to 7 move to 5 to 9.
    if (moved > 0) std::memmove(base + (position + amount) * es, base + position * es, moved * es);
  } else {
    const int64_t moved = static_cast<int64_t>(a->count) - position;
    if (moved > 0 && amount < 0) std::memmove(base + (position + amount) * es, base + position * es, moved * es);
  }
}

void DynArrayFree(DynArray* a) {
  if (!a || !PoolIsPermanent(a->pool)) return;
  // The block goes first, because its address is stored in the record.
  MemFreePerm(a->data);
  MemFreePerm(a);
}

DynArray* IntArrayCreate(int32_t capacity, PoolCode pool) {
  DynArray* a = DynArrayCreate(sizeof(CodeWord), pool);
  DynArrayAlloc(a, capacity);
  return a;
}

void IntArrayAppend(DynArray* a, CodeWord v) {
  DynArraySetCount(a, CheckedCount(static_cast<int64_t>(a->count) + 1));
  IntArrayData(a)[a->count - 1] = v;
}

int IntArrayAppendList(DynArray* a, std::initializer_list<CodeWord> words) {
  IntArrayAppendFrom(a, static_cast<int32_t>(words.size()), words.begin());
  return 1;
}

void IntArrayAppendFrom(DynArray* a, int32_t n, const CodeWord* source) {
  if (n <= 0) return;
  const int32_t old = a->count;
  DynArraySetCount(a, CheckedCount(static_cast<int64_t>(old) + n));
  std::memcpy(IntArrayData(a) + old, source, static_cast<size_t>(n) * sizeof(CodeWord));
}

void IntArrayAppendArray(DynArray* a, const DynArray* other) {
  // other may be a itself: copy from the block that exists after growth.
  const int32_t n = other->count;
  if (n <= 0) return;
  const int32_t old = a->count;
  // When other is a itself, this call changes other->count too, which is why n is read beforehand.
  DynArraySetCount(a, CheckedCount(static_cast<int64_t>(old) + n));
  std::memmove(IntArrayData(a) + old, IntArrayData(other), static_cast<size_t>(n) * sizeof(CodeWord));
}

CodeWord IntArrayExchange(DynArray* a, int32_t i, CodeWord v) {
  CodeWord old = IntArrayData(a)[i];
  IntArrayData(a)[i] = v;
  return old;
}

void IntArrayStoreFrom(DynArray* a, int32_t start, int32_t n, const CodeWord* source) {
  if (n > 0) std::memcpy(IntArrayData(a) + start, source, static_cast<size_t>(n) * sizeof(CodeWord));
}

// Unlike DynArrayShift, this raises the count itself, so the old count tells how many words to
// move; a gap at the end moves none.
void IntArrayInsertGap(DynArray* a, int32_t position, int32_t b) {
  const int32_t old = a->count;
  DynArraySetCount(a, CheckedCount(static_cast<int64_t>(old) + b));
  if (old > position && b > 0)
    std::memmove(IntArrayData(a) + position + b, IntArrayData(a) + position,
                 static_cast<size_t>(old - position) * sizeof(CodeWord));
}

void IntArraySetCount(DynArray* a, int32_t n) { DynArraySetCount(a, n); }
void IntArrayExtend(DynArray* a, int32_t n) { DynArraySetCount(a, CheckedCount(static_cast<int64_t>(a->count) + n)); }
void IntArrayExtendBytes(DynArray* a, int64_t bytes) {
  DynArraySetCount(a, CheckedCount(a->count + (bytes + 7) / 8));
}
