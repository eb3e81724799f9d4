// Growable arrays of equal-sized items in a memory pool, and the word
// operations that build compiled code and integer lists. Code words are
// int64_t, so a word array has 8-byte items.
//
// No operation checks an index against the count or the capacity; callers keep
// indices below the count. A temporary array (pool without bit 7) lives until
// the level at which each of its blocks was taken is released.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "core/base/mem.h"

struct DynArray {
  void* data;
  int32_t capacity;
  int32_t element_size;
  int32_t copy_length;  // bytes copied when one item is pushed or set
  int32_t count;
  int32_t increment;
  PoolCode pool;
};

DynArray* DynArrayCreate(int32_t element_size, PoolCode pool);
// Fresh block of capacity items; the increment becomes that capacity.
void* DynArrayAlloc(DynArray* a, int32_t capacity);
// Sets the count, growing the block: capacity + increment, or twice n once the
// array has outgrown five increments, or n when that is still short.
void* DynArraySetCount(DynArray* a, int32_t n);
void DynArrayReserve(DynArray* a, int32_t n);
inline int32_t DynArrayCount(const DynArray* a) { return a->count; }
inline void* DynArrayData(const DynArray* a) { return a->data; }
inline void* DynArrayItem(const DynArray* a, int32_t i) {
  return static_cast<char*>(a->data) + static_cast<int64_t>(i) * a->element_size;
}
template <class T>
T* DynArrayAt(const DynArray* a, int32_t i) {
  return static_cast<T*>(DynArrayItem(a, i));
}
// Appends one item given by value: stored in the copy length's width
// (1, 2, 4 or 8 bytes).
void* DynArrayPushValue(DynArray* a, int64_t value);
// Appends one item of copy-length bytes read from source.
void* DynArrayPush(DynArray* a, const void* source);
// Raises the count by length / element size rounded up and copies the bytes.
void* DynArrayAppendBytes(DynArray* a, const void* source, int64_t length);
void* DynArraySetBytes(DynArray* a, const void* source, int64_t length);
void DynArraySetItem(DynArray* a, int32_t i, const void* source);
void DynArrayWriteAt(DynArray* a, int32_t i, const void* buffer, int64_t length);
void DynArrayReadAt(const DynArray* a, int32_t i, void* buffer, int64_t length);
// Copies source into target (made in pool when null); returns the target.
DynArray* DynArrayCopy(const DynArray* source, DynArray* target, PoolCode pool);
// amount > 0 opens a gap at position; amount <= 0 moves the items from
// position to the end down by -amount. The count does not change.
void DynArrayShift(DynArray* a, int32_t position, int32_t amount);
// Gives back a permanent array's block and record; a temporary array is left
// to its level.
void DynArrayFree(DynArray* a);

// Word arrays: element size 8 (int64_t words).
using CodeWord = int64_t;
DynArray* IntArrayCreate(int32_t capacity, PoolCode pool);
inline void IntArrayClear(DynArray* a) { a->count = 0; }
inline CodeWord* IntArrayData(const DynArray* a) { return static_cast<CodeWord*>(a->data); }
inline int32_t IntArrayCount(const DynArray* a) { return a->count; }
inline CodeWord& IntArrayAt(const DynArray* a, int32_t i) { return static_cast<CodeWord*>(a->data)[i]; }
void IntArrayAppend(DynArray* a, CodeWord v);
int IntArrayAppendList(DynArray* a, std::initializer_list<CodeWord> words);
void IntArrayAppendFrom(DynArray* a, int32_t n, const CodeWord* source);
void IntArrayAppendArray(DynArray* a, const DynArray* other);
CodeWord IntArrayExchange(DynArray* a, int32_t i, CodeWord v);
void IntArrayStoreFrom(DynArray* a, int32_t start, int32_t n, const CodeWord* source);
// Raises the count by b and moves words a.. up by b; the gap keeps old values.
void IntArrayInsertGap(DynArray* a, int32_t position, int32_t b);
void IntArraySetCount(DynArray* a, int32_t n);
void IntArrayExtend(DynArray* a, int32_t n);
// Count + bytes rounded up to whole words.
void IntArrayExtendBytes(DynArray* a, int64_t bytes);
