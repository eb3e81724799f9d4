#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/model/foldertabs.h"

namespace {
// Three pages over controls 4-5, 6-8 and 9; 6 pixels a character.
FolderTabModel ThreePages() {
  return FolderTabModel({{"Editor", 4, 5}, {"Paths", 6, 8}, {"Graphs", 9, 9}});
}
int SixPixels(const std::string& s) { return static_cast<int>(s.size()) * 6; }

using Shown = std::vector<std::pair<int, bool>>;

TEST(FolderTabs, TabsAndHitTesting) {
  FolderTabModel m = ThreePages();
  m.LayoutTabs(SixPixels, 20);
  EXPECT_EQ(m.Tab(0), (TabRect{0, 0, 44, 20}));
  EXPECT_EQ(m.Tab(1), (TabRect{45, 0, 83, 20}));
  EXPECT_EQ(m.Tab(2), (TabRect{84, 0, 128, 20}));
  EXPECT_EQ(m.HitTest(0, 0), 0);
  EXPECT_EQ(m.HitTest(44, 5), -1);  // the gap between tabs
  EXPECT_EQ(m.HitTest(45, 19), 1);
  EXPECT_EQ(m.HitTest(50, 20), -1);  // the page area below the row
  // A disabled page has no tab: the next one moves into its place.
  m.SetEnabled(1, false);
  m.LayoutTabs(SixPixels, 20);
  EXPECT_EQ(m.Tab(1), TabRect{});
  EXPECT_EQ(m.Tab(2), (TabRect{45, 0, 89, 20}));
  EXPECT_EQ(m.HitTest(50, 5), 2);
  EXPECT_EQ(m.HitTest(0, 0), 0);
}

TEST(FolderTabs, SelectingPages) {
  FolderTabModel m = ThreePages();
  EXPECT_EQ(m.Current(), -1);
  Shown shown;
  auto record = [&](int i, bool show) { shown.emplace_back(i, show); };
  EXPECT_TRUE(m.Select(1, record));
  EXPECT_EQ(shown, (Shown{{4, false}, {5, false}, {9, false}, {8, true}, {7, true}, {6, true}}));
  EXPECT_EQ(m.Current(), 1);
  // The current page again: the others are hidden, nothing is shown.
  shown.clear();
  EXPECT_FALSE(m.Select(1, record));
  EXPECT_EQ(shown, (Shown{{4, false}, {5, false}, {9, false}}));
  EXPECT_EQ(m.Current(), 1);
  // A disabled page, and pages outside the set, leave none current with every control hidden.
  m.SetEnabled(2, false);
  for (int page : {2, -1, 3}) {
    EXPECT_TRUE(m.Select(1, record) || m.Current() == 1);
    shown.clear();
    EXPECT_FALSE(m.Select(page, record)) << page;
    EXPECT_EQ(m.Current(), -1) << page;
    for (const auto& [index, show] : shown) EXPECT_FALSE(show) << page << " " << index;
  }
}

TEST(FolderTabs, LongLabelsAreCut) {
  FolderTabModel m({{std::string(80, 'L'), 3, 3}});
  EXPECT_EQ(m.Page(0).label.size(), 63u);
}
}  // namespace
