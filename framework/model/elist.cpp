/*
 * Keeps values and their flag bits in one growing array, with a running count of selected items,
 * so reading that count needs no pass over the list. Storing a value goes through Reserve; the
 * item count is separate from the capacity, so values can be stored ahead of it. The selected-item
 * functions share one scan cursor: BeginSelectedScan resets it, then NextSelectedIndex is called
 * until it gives -1. Removals shift the cursor, and moving the selection resets it.
 */
#include "framework/model/elist.h"

#include <algorithm>
#include <cstring>

#include "numerics/stats/sort.h"

EList::EList(int32_t n) {
  SetCount(n, false);
  for (int32_t i = 0; i < n; ++i) items_[i].value = i;
}

void EList::SetCount(int32_t count, bool keep) {
  Reserve(count, keep);
  count_ = std::max<int32_t>(count, 0);
}

void EList::Reserve(int32_t count, bool keep) {
  // Rounds up to whole hundreds in 64 bits, so neither the sum nor the doubling below overflows.
  // With a capacity of 300, asking for 301 gives 400 here, and doubling makes it 600.
  const int64_t wanted = (std::max<int64_t>(count, 0) + 99) / 100 * 100;
  if (wanted > capacity_) {
    const int64_t grown = std::max<int64_t>(wanted, int64_t{capacity_} * 2);
    const int32_t capacity = static_cast<int32_t>(std::min<int64_t>(grown, INT32_MAX / 100 * 100));
    std::unique_ptr<Entry[]> items(new Entry[static_cast<size_t>(capacity)]());
    if (keep && items_) {
      // Copies the full old capacity, not just the count, because SetItem may have stored values
      // past the count.
      std::copy(items_.get(), items_.get() + capacity_, items.get());
      // Items past the count carry no selection into the new array.
      for (int32_t i = count_; i < capacity_; ++i) items[i].flags = 0;
    }
    items_ = std::move(items);
    capacity_ = capacity;
  }
  if (!keep) {
    for (int32_t i = 0; i < capacity_; ++i) items_[i].flags = 0;
    selected_ = 0;
  }
}

void EList::SetItemCount(int32_t n) {
  Reserve(n, true);
  count_ = std::max<int32_t>(n, 0);
}

void EList::SetItem(int32_t i, Value value) {
  if (i < 0) return;
  Reserve(i + 1, true);
  items_[i].value = value;
}

void EList::SetItemUnselected(int32_t i, Value value) {
  if (i < 0) return;
  SetItem(i, value);
  items_[i].flags &= static_cast<uint8_t>(~kSelected);
}

void EList::Append(Value value) {
  SetItem(count_, value);
  // The slot may hold flags from earlier use; clearing them makes the new item unselected, so the
  // selected count needs no change.
  items_[count_].flags = 0;
  ++count_;
}

int EList::SelectionChange(int32_t i) const {
  if (!InRange(i, count_)) return kUnchanged;
  const uint8_t f = items_[i].flags & (kSelected | kPainted);
  // Both bits set means selected then and now, which is no change, just like neither bit set.
  return f == kSelected ? kNewlySelected : f == kPainted ? kNewlyDeselected : kUnchanged;
}

int32_t EList::MarkPainted() {
  for (int32_t i = 0; i < count_; ++i) {
    uint8_t& f = items_[i].flags;
    f = static_cast<uint8_t>((f & kSelected) ? (f | kPainted) : (f & ~kPainted));
  }
  return count_;
}

void EList::SetAll(bool selected) {
  if (count_ > 0) SetRange(0, count_ - 1, selected);
}

void EList::SetRange(int32_t a, int32_t b, bool selected) {
  const int32_t first = std::max(std::min(a, b), 0);
  const int32_t last = std::min(std::max(a, b), count_ - 1);
  for (int32_t i = first; i <= last; ++i) {
    uint8_t& f = items_[i].flags;
    if (selected) {
      if (!(f & kSelected)) ++selected_;
      f |= kSelected;
    } else {
      // With no selected items left to clear, the rest of the range need not be visited.
      if (selected_ == 0) return;
      if (f & kSelected) --selected_;
      f &= static_cast<uint8_t>(~kSelected);
    }
  }
}

int32_t EList::BeginSelectedScan() {
  cursor_ = -1;
  return selected_;
}

int32_t EList::NextSelectedIndex() {
  for (int32_t i = std::max(cursor_ + 1, 0); i < count_; ++i) {
    if (items_[i].flags & kSelected) {
      cursor_ = i;
      return i;
    }
  }
  cursor_ = count_;
  return -1;
}

EList::Value EList::NextSelectedItem() {
  const int32_t i = NextSelectedIndex();
  // A stored 0 looks the same as the end of the scan; lists that can hold 0 should be scanned with
  // NextSelectedIndex.
  return i < 0 ? 0 : items_[i].value;
}

int32_t EList::FirstSelectedIndex() {
  BeginSelectedScan();
  return NextSelectedIndex();
}

int32_t EList::IndexOf(Value value) const {
  for (int32_t i = 0; i < count_; ++i)
    if (items_[i].value == value) return i;
  return -1;
}

bool EList::AddUnique(Value value) {
  if (IndexOf(value) >= 0) return false;
  Append(value);
  return true;
}

bool EList::Remove(Value value) { return RemoveAt(IndexOf(value)); }

bool EList::RemoveAt(int32_t i) {
  if (!InRange(i, count_)) return false;
  if (items_[i].flags & kSelected) --selected_;
  std::copy(items_.get() + i + 1, items_.get() + count_, items_.get() + i);
  --count_;
  items_[count_].flags = 0;
  // If the scan stands at 3 and item 3 goes, the cursor becomes 2, so the next step looks at index
  // 3 again, where the old item 4 now is.
  if (cursor_ >= i) --cursor_;
  return true;
}

bool EList::RemoveSelected() {
  if (selected_ == 0) return false;
  int32_t kept = 0, cursor = cursor_;
  for (int32_t i = 0; i < count_; ++i) {
    if (items_[i].flags & kSelected) {
      // Compares with the unchanged cursor_, since i is an old index. With 1 and 3 selected and
      // the cursor at 3, the result is 1, and the scan resumes at 2, the old item 4.
      if (cursor_ >= i) --cursor;
      continue;
    }
    items_[kept++] = items_[i];
  }
  for (int32_t i = kept; i < count_; ++i) items_[i].flags = 0;
  count_ = kept;
  selected_ = 0;
  cursor_ = cursor;
  return true;
}

int32_t EList::LastSelectedIndex() const {
  for (int32_t i = count_ - 1; i >= 0; --i)
    if (items_[i].flags & kSelected) return i;
  return -1;
}

bool EList::MoveSelectedUp() {
  int32_t first = -1;
  for (int32_t i = 0; i < count_ && first < 0; ++i)
    if (items_[i].flags & kSelected) first = i;
  if (first <= 0) return false;
  // From the place above the first one, the selected items come first, the
  // others keep their order behind them.
  Entry* begin = items_.get() + first - 1;
  // With C and E selected, a b C d E becomes a C E b d: the range starts at b and ends after E.
  std::stable_partition(begin, items_.get() + LastSelectedIndex() + 1,
                        [](const Entry& e) { return (e.flags & kSelected) != 0; });
  cursor_ = -1;
  return true;
}

bool EList::MoveSelectedDown() {
  const int32_t last = LastSelectedIndex();
  if (last < 0 || last >= count_ - 1) return false;
  int32_t first = 0;
  while (!(items_[first].flags & kSelected)) ++first;
  // The range takes in the item just below the last selected one, which the check above guarantees
  // exists. With B and D selected, a B c D e becomes a c e B D.
  std::stable_partition(items_.get() + first, items_.get() + last + 2,
                        [](const Entry& e) { return (e.flags & kSelected) == 0; });
  cursor_ = -1;
  return true;
}

void EList::SwapItems(int32_t a, int32_t b) {
  if (!InRange(a, count_) || !InRange(b, count_)) return;
  std::swap(items_[a], items_[b]);
}

void EList::CopyItem(int32_t dst, int32_t src) {
  if (!InRange(dst, count_) || !InRange(src, count_) || dst == src) return;
  // Adjusted before the copy, while the flags being overwritten can still be read.
  selected_ += ((items_[src].flags & kSelected) ? 1 : 0) - ((items_[dst].flags & kSelected) ? 1 : 0);
  items_[dst] = items_[src];
}

void EList::ForgetSelection() {
  selected_ = 0;
  // Called after the count is cleared, so an override reading GetSelectedCount sees 0.
  OnSelectionForgotten();
}

int32_t EList::SearchSorted(const Compare& compare, Value key) const {
  // The key is wrapped in an Entry so the comparison can read both of its pointers as entries. The
  // list must already be sorted in the order compare defines.
  const Entry probe{key, 0};
  return BisectSortedList(items_.get(), count_, sizeof(Entry),
                          [&compare](const void* a, const void* b) {
                            return compare(static_cast<const Entry*>(a)->value, static_cast<const Entry*>(b)->value);
                          },
                          &probe);
}
