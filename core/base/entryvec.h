// Entry-indexed storage views.
//
// Series storage, masks and scratch vectors are addressed by entry number
// (entries counted from 1). A view keeps the address of its first covered
// entry and that entry's number, so an address is only ever formed for an
// entry the storage really holds: no pointer is rebased below its block.
#pragma once
#include <cassert>
#include <cstdint>

template <class T>
struct EntryVector {
  T* base = nullptr;    // address of entry `first`
  int32_t first = 0;    // first entry held
  int32_t last = -1;    // last entry held (last < first: empty)

  bool Empty() const { return base == nullptr || last < first; }
  bool Covers(int64_t t) const { return base != nullptr && t >= first && t <= last; }
  explicit operator bool() const { return base != nullptr; }
  // Entry t, which the caller knows to be covered.
  T& operator[](int64_t t) const {
    assert(Covers(t));
    return base[t - first];
  }
  // Address of entry t, null when t is not covered.
  T* At(int64_t t) const { return Covers(t) ? base + (t - first) : nullptr; }
};

using EntryMask = EntryVector<uint8_t>;     // 1 = use the entry, 0 = skip it
using EntryValues = EntryVector<double>;
