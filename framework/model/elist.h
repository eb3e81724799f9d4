// A growable list of items, each a pointer-wide value with a selected flag:
// the model behind every list window and list control. The flags keep, per
// item, whether it is selected now and whether it was when the list was last
// painted, so a repaint touches only the items whose selection changed.
#pragma once
#include <cstdint>
#include <functional>
#include <algorithm>
#include <memory>

class EList {
 public:
  using Value = intptr_t;
  // compare(a, b) < 0 puts a before b.
  using Compare = std::function<int(Value a, Value b)>;

  // Selection change of an item since the last MarkPainted.
  static constexpr int kUnchanged = 0, kNewlySelected = 1, kNewlyDeselected = 2;

  EList() = default;
  // n items whose values are 0 .. n-1.
  explicit EList(int32_t n);
  virtual ~EList() = default;
  EList(const EList&) = delete;
  EList& operator=(const EList&) = delete;

  // Told when ForgetSelection drops the selected count.
  virtual void OnSelectionForgotten() {}

  // Reserve, then set the count.
  void SetCount(int32_t count, bool keep);
  // Room for count items. Capacity grows in hundreds, at least doubling, so
  // filling a list item by item costs linear time. With keep the items are
  // kept; without, every flag is cleared and nothing is selected.
  void Reserve(int32_t count, bool keep);
  // Sets the count only (items past it keep what SetItem left there).
  void SetItemCount(int32_t n);
  int32_t GetCount() const { return count_; }
  int32_t GetSelectedCount() const { return selected_; }
  int32_t Capacity() const { return capacity_; }

  Value GetItem(int32_t i) const { return InRange(i, capacity_) ? items_[i].value : 0; }
  // Reserves i + 1 items but does not change the count.
  void SetItem(int32_t i, Value value);
  // As SetItem, and clears the selected bit without touching the selected count.
  void SetItemUnselected(int32_t i, Value value);
  // SetItem at the count, then the count grows by one.
  void Append(Value value);

  bool IsSelected(int32_t i) const { return InRange(i, count_) && (items_[i].flags & kSelected); }
  int SelectionChange(int32_t i) const;
  // Every item's painted state becomes its selected state; returns the count.
  int32_t MarkPainted();
  void SetAll(bool selected);
  // From the smaller to the larger index, stopping at the count.
  void SetRange(int32_t a, int32_t b, bool selected);

  // The scan over the selected items.
  int32_t BeginSelectedScan();
  // The next selected index after the cursor, or -1 with the cursor at the count.
  int32_t NextSelectedIndex();
  // The value of the next selected item, 0 when none is left.
  Value NextSelectedItem();
  int32_t FirstSelectedIndex();
  int32_t ScanCursor() const { return cursor_; }

  int32_t IndexOf(Value value) const;
  // Appends the value unselected unless it is there: false when it was.
  bool AddUnique(Value value);
  // Removes the first item holding value; later items move down. A scan
  // cursor at or after it steps back, so the scan goes on at the item that
  // took its place. False when absent.
  bool Remove(Value value);
  bool RemoveAt(int32_t i);
  // True when any selected item was removed.
  bool RemoveSelected();
  // The first selected item moves up one place and the other selected items
  // close ranks behind it; MoveSelectedDown is the mirror. True when anything moved.
  bool MoveSelectedUp();
  bool MoveSelectedDown();
  // Value and flags together; the selected count follows.
  void SwapItems(int32_t a, int32_t b);
  void CopyItem(int32_t dst, int32_t src);
  // The selected count drops to 0, then OnSelectionForgotten.
  void ForgetSelection();

  // Sorts the items by value (flags move with them); items that compare
  // equal keep their order. compare(a, b) is any callable on two values.
  template <class C>
  void SortItems(C compare) {
    std::stable_sort(items_.get(), items_.get() + count_,
                     [&compare](const Entry& a, const Entry& b) { return compare(a.value, b.value) < 0; });
    cursor_ = -1;
  }
  // First index whose item is not below the key, count - 1 when the key is
  // above every item, 0 for an empty list.
  int32_t SearchSorted(const Compare& compare, Value key) const;

 private:
  static constexpr uint8_t kSelected = 1, kPainted = 2;
  struct Entry {
    Value value;
    uint8_t flags;
  };
  static bool InRange(int32_t i, int32_t n) { return i >= 0 && i < n; }
  int32_t LastSelectedIndex() const;

  std::unique_ptr<Entry[]> items_;
  int32_t count_ = 0;
  int32_t selected_ = 0;
  int32_t cursor_ = -1;
  int32_t capacity_ = 0;
};
