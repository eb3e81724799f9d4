// The item list of lists and list windows: growth, selection ranges and the
// scan over selected items, removal under the scan, moving selected items,
// sorting.
#include "framework/model/elist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

std::vector<EList::Value> Values(const EList& l) {
  std::vector<EList::Value> v;
  for (int32_t i = 0; i < l.GetCount(); ++i) v.push_back(l.GetItem(i));
  return v;
}

TEST(EList, GrowthKeepsItemsAndCountsInHundreds) {
  EList l;
  l.Reserve(101, true);
  EXPECT_EQ(l.Capacity(), 200);
  EXPECT_EQ(l.GetCount(), 0);
  EList three(3);
  three.SetItem(150, 7);  // reserves, keeps the count
  EXPECT_EQ(three.GetCount(), 3);
  EXPECT_EQ(three.GetItem(150), 7);
  EXPECT_EQ(Values(three), (std::vector<EList::Value>{0, 1, 2}));
  three.SetItemCount(151);
  EXPECT_EQ(three.GetItem(150), 7);
  // Growth at least doubles: 200,000 appended items take a dozen arrays.
  EList big;
  int grown = 0;
  for (int32_t i = 0, cap = 0; i < 200000; ++i) {
    big.Append(i);
    if (big.Capacity() != cap) ++grown, cap = big.Capacity();
  }
  EXPECT_LE(grown, 12);
  EXPECT_EQ(big.Capacity() % 100, 0);
  EXPECT_EQ(big.GetItem(199999), 199999);
}

TEST(EList, RangesAndTheScanOverSelectedItems) {
  EList l(10);
  l.SetRange(5, 2, true);
  EXPECT_EQ(l.GetSelectedCount(), 4);
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(l.IsSelected(i), i >= 2 && i <= 5) << i;
  EXPECT_EQ(l.SelectionChange(3), EList::kNewlySelected);
  l.MarkPainted();
  l.SetRange(5, 5, false);
  EXPECT_EQ(l.SelectionChange(5), EList::kNewlyDeselected);
  EXPECT_EQ(l.SelectionChange(4), EList::kUnchanged);
  EXPECT_EQ(l.GetSelectedCount(), 3);
  // Past the last selected item: -1, with the cursor at the count, twice.
  EXPECT_EQ(l.BeginSelectedScan(), 3);
  EXPECT_EQ(l.NextSelectedIndex(), 2);
  EXPECT_EQ(l.NextSelectedIndex(), 3);
  EXPECT_EQ(l.NextSelectedIndex(), 4);
  EXPECT_EQ(l.NextSelectedIndex(), -1);
  EXPECT_EQ(l.ScanCursor(), 10);
  EXPECT_EQ(l.NextSelectedIndex(), -1);
  EXPECT_EQ(l.ScanCursor(), 10);
  // Deselecting stops once nothing is selected; a range stops at the count.
  l.SetAll(false);
  EXPECT_EQ(l.GetSelectedCount(), 0);
  l.SetRange(8, 40, true);
  EXPECT_EQ(l.GetSelectedCount(), 2);
  EXPECT_EQ(l.FirstSelectedIndex(), 8);
  // Without keep, every flag goes.
  l.SetCount(10, false);
  EXPECT_EQ(l.GetSelectedCount(), 0);
  EXPECT_FALSE(l.IsSelected(8));
}

TEST(EList, RemovingUnderTheScanContinuesAtTheNextItem) {
  EList l(6);
  l.SetRange(1, 4, true);
  l.BeginSelectedScan();
  EXPECT_EQ(l.NextSelectedIndex(), 1);
  EXPECT_EQ(l.NextSelectedIndex(), 2);
  EXPECT_TRUE(l.Remove(2));                            // the item under the cursor
  EXPECT_EQ(l.GetItem(l.NextSelectedIndex()), 3);      // the one that took its place
  EXPECT_TRUE(l.Remove(0));                            // before the cursor
  EXPECT_EQ(l.GetItem(l.NextSelectedIndex()), 4);
  EXPECT_EQ(l.GetSelectedCount(), 3);
  EXPECT_FALSE(l.Remove(99));
  EXPECT_TRUE(l.RemoveSelected());
  EXPECT_EQ(Values(l), (std::vector<EList::Value>{5}));
  EXPECT_EQ(l.GetSelectedCount(), 0);
  EXPECT_FALSE(l.RemoveSelected());
  EXPECT_FALSE(l.AddUnique(5));
  EXPECT_TRUE(l.AddUnique(9));
  EXPECT_EQ(l.IndexOf(9), 1);
  EXPECT_FALSE(l.IsSelected(1));
}

TEST(EList, MovingSelectedItemsUpAndDown) {
  struct Case {
    std::vector<int32_t> selected;
    bool up;
    std::vector<EList::Value> expected;
    bool moved;
  };
  const Case cases[] = {
      {{3, 7}, true, {0, 1, 3, 7, 2, 4, 5, 6, 8, 9}, true},
      {{2, 6}, false, {0, 1, 3, 4, 5, 7, 2, 6, 8, 9}, true},
      {{0, 4}, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false},  // the first one is at the top
      {{5, 9}, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
      {{}, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
  };
  for (const Case& c : cases) {
    EList l(10);
    for (int32_t i : c.selected) l.SetRange(i, i, true);
    EXPECT_EQ(c.up ? l.MoveSelectedUp() : l.MoveSelectedDown(), c.moved);
    EXPECT_EQ(Values(l), c.expected);
    // The selection travels with the items.
    for (int32_t i = 0; i < 10; ++i)
      EXPECT_EQ(l.IsSelected(i), std::count(c.selected.begin(), c.selected.end(), l.GetItem(i)) == 1);
  }
}

TEST(EList, SortKeepsFlagsWithTheirItemsAndSearchFindsThem) {
  EList l;
  for (EList::Value v : {40, 10, 30, 20, 50}) l.Append(v);
  l.SetRange(2, 2, true);  // 30
  const auto compare = [](EList::Value a, EList::Value b) { return a < b ? -1 : a > b ? 1 : 0; };
  l.SortItems(compare);
  EXPECT_EQ(Values(l), (std::vector<EList::Value>{10, 20, 30, 40, 50}));
  EXPECT_TRUE(l.IsSelected(2));
  EXPECT_EQ(l.SearchSorted(compare, 30), 2);
  EXPECT_EQ(l.SearchSorted(compare, 25), 2);
  EXPECT_EQ(l.SearchSorted(compare, 5), 0);
  EXPECT_EQ(l.SearchSorted(compare, 99), 4);
  // Equal items keep their order.
  EList ties;
  for (EList::Value v : {21, 10, 22, 11, 23}) ties.Append(v);
  ties.SortItems([](EList::Value a, EList::Value b) { return static_cast<int>(a / 10 - b / 10); });
  EXPECT_EQ(Values(ties), (std::vector<EList::Value>{10, 11, 21, 22, 23}));
  // A large list against std::sort.
  std::mt19937 rng(7);
  std::vector<EList::Value> values(20000);
  for (auto& v : values) v = static_cast<EList::Value>(rng() % 5000);
  EList big;
  for (EList::Value v : values) big.Append(v);
  big.SortItems(compare);
  std::sort(values.begin(), values.end());
  EXPECT_EQ(Values(big), values);
}

TEST(EList, CopyAndSwapCarryTheSelection) {
  EList l(4);
  l.SetRange(0, 0, true);
  l.CopyItem(3, 0);
  EXPECT_EQ(l.GetItem(3), 0);
  EXPECT_EQ(l.GetSelectedCount(), 2);
  l.SwapItems(0, 1);
  EXPECT_TRUE(l.IsSelected(1));
  EXPECT_FALSE(l.IsSelected(0));
  struct Told : EList {
    int told = 0;
    void OnSelectionForgotten() override { ++told; }
  } t;
  t.SetCount(2, false);
  t.SetAll(true);
  t.ForgetSelection();
  EXPECT_EQ(t.GetSelectedCount(), 0);
  EXPECT_EQ(t.told, 1);
}

}  // namespace
