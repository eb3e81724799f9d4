// The list view over an EList: clicks and keys moving the selection with the
// focus, Shift extending, select-on-click with Space and Escape, the held
// button above the list, Enter as a double click, type-ahead, and drawing
// that stops at the last item.
#include "framework/model/listview.h"

#include <gtest/gtest.h>

#include "tests/framework/model/grid_fakes.h"

namespace {

const char* const kNames[] = {"GDP", "CPI", "M1", "RATE", "UNEMP", "WAGES", "HOURS", "PRICES"};

// Eight items, five rows of 10 pixels on the page.
struct FakeList : ESelectListView, EKeyBufferNavigator {
  explicit FakeList(int n = 8, unsigned options = 0) {
    for (int i = 0; i < n; ++i) items.Append(reinterpret_cast<EList::Value>(kNames[i]));
    BindList(&v, &painter);
    SetList(&items);
    SetOptions(options);
    SetListRect(0, 0, 200, 50);
    Reset();
  }
  bool ShiftHeld() override { return shift; }
  // Type-ahead: the first item that begins with the typed text.
  int ClassifyKey(int key, bool down) override { return ClassifyTypeAhead(key, down, true); }
  int32_t NavigatorTarget() override {
    for (int32_t i = 0; i < items.GetCount(); ++i)
      if (std::string(kNames[i]).rfind(TypeAhead(), 0) == 0) return i;
    return v.FocusItem();
  }
  void ResetNavigator() override { EKeyBufferNavigator::ResetNavigator(); }
  void Press(int32_t item, unsigned keys = 0) {
    ListMouse(mousekind::kPress, keys, 5, item * 10 + 5);
    ListMouse(mousekind::kRelease, keys, 5, item * 10 + 5);
  }
  std::string Selected() {
    std::string s;
    for (int32_t i = 0; i < items.GetCount(); ++i)
      if (items.IsSelected(i)) s += std::to_string(i);
    return s;
  }
  EList items;
  ViewAxis v{false};
  FakePainter painter;
  bool shift = false;
};

TEST(ListView, SelectionFollowsTheFocusAndShiftExtends) {
  FakeList l;
  EXPECT_EQ(l.Selected(), "0");  // the reset clicks the focus item
  l.Press(3);
  EXPECT_EQ(l.Selected(), "3");
  EXPECT_TRUE(l.ListKey(true, 40, navkey::kDown));
  EXPECT_EQ(l.Selected(), "4");
  l.shift = true;
  l.ListKey(true, 40, navkey::kDown);
  l.ListKey(true, 40, navkey::kDown);
  EXPECT_EQ(l.Selected(), "456");
  EXPECT_EQ(l.v.Position(), 2);  // the focus stays on the page
  l.shift = false;
  // Without select-on-click a click, Shift or not, selects its item alone.
  l.Press(0, kMouseFlagShift);  // the page's first row: item 2
  EXPECT_EQ(l.Selected(), "2");
  // With it, Shift+click extends from the anchor.
  FakeList multi(8, 0x01);
  multi.Press(1);
  multi.Press(3, kMouseFlagShift);
  EXPECT_EQ(multi.Selected(), "123");
}

TEST(ListView, HeldButtonAboveTheListMovesUpOneItemAtATime) {
  FakeList l;
  l.v.SetFocusItem(2);
  l.ListMouse(mousekind::kMove, 0, 5, -5);
  EXPECT_EQ(l.v.FocusItem(), 1);
  l.ListMouse(mousekind::kMove, 0, 5, -5);
  l.ListMouse(mousekind::kMove, 0, 5, -5);
  EXPECT_EQ(l.v.FocusItem(), 0);
}

TEST(ListView, SelectOnClickSpaceEscapeAndEnter) {
  FakeList l(8, 0x01 | 0x02);
  l.Press(1);
  EXPECT_EQ(l.Selected(), "1");
  l.ListKey(true, 40, navkey::kDown);
  EXPECT_EQ(l.Selected(), "1");  // keys move the focus only
  EXPECT_TRUE(l.ListKey(true, ' ', navkey::kSpace));
  EXPECT_EQ(l.Selected(), "12");
  EXPECT_TRUE(l.ListKey(true, 27, navkey::kEscape));
  EXPECT_EQ(l.Selected(), "");
  EXPECT_EQ(l.AnchorState(), EMultipleChoice::kNoAnchor);
  EXPECT_TRUE(l.ListKey(true, 13, navkey::kReturn));
  EXPECT_EQ(l.LastClickKind(), EDragDrop::kClickDouble);
  FakeList plain;
  EXPECT_FALSE(plain.ListKey(true, 13, navkey::kReturn));
  EXPECT_EQ(plain.LastClickKind(), EDragDrop::kClickEnter);
}

TEST(ListView, TypeAheadMovesTheFocus) {
  FakeList l;
  EXPECT_TRUE(l.ListKey(false, 'w', 0));
  EXPECT_EQ(l.v.FocusItem(), 5);  // WAGES
  EXPECT_TRUE(l.ListKey(false, 'r', 0));
  EXPECT_EQ(l.v.FocusItem(), 5);  // "WR": no item, the focus stays
  EXPECT_TRUE(l.ListKey(true, 8, 0));  // Backspace
  l.ResetNavigator();
  l.ListKey(false, 'p', 0);
  EXPECT_EQ(l.v.FocusItem(), 7);
  EXPECT_EQ(l.v.Position(), 3);
}

TEST(ListView, DrawingStopsAtTheLastItem) {
  FakeList l(3);
  l.painter.texts.clear();
  l.Refresh();
  EXPECT_EQ(l.painter.texts, (std::vector<std::string>{"GDP*", "CPI", "M1"}));
  // Only the changed items are drawn again after a click.
  l.painter.texts.clear();
  l.Press(2);
  EXPECT_EQ(l.painter.texts, (std::vector<std::string>{"GDP", "M1*"}));
}

}  // namespace
