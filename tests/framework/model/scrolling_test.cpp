#include <gtest/gtest.h>

#include <vector>

#include "framework/model/dragdrop.h"
#include "framework/model/scrolling.h"

namespace {
// An axis of 10-pixel rows in a 100-pixel area that records what the display
// is asked to do.
class RecordingView : public ViewAxis {
 public:
  RecordingView(bool horizontal = false) : ViewAxis(horizontal) {
    SetItemPixels(10);
    SetScrollArea(0, 0, 100, 100);
  }
  int bar_updates = 0;
  int erased = 0, drawn = 0;
  std::vector<int32_t> shifts;  // dx or dy of each pixel move
  std::vector<PixelBox> pending;
  void UpdateScrollBar() override { ++bar_updates; }
  void EraseFocus() override { ++erased; }
  void DrawFocus() override { ++drawn; }

 protected:
  void ScrollPixels(const PixelBox&, int32_t dx, int32_t dy) override { shifts.push_back(Horizontal() ? dx : dy); }
  void SetPendingRepaint(const PixelBox& box) override { pending.push_back(box); }
};

// Rows 0..99, a page of 10 rows, scrolling up to 90.
void ListOf100(RecordingView* v) {
  v->SetPageSize(10);
  v->SetRangeEnd(99);
  v->SetAxisRange(90, 0);
}

TEST(ScrollAxis, ClampsAndRoundsToSteps) {
  ScrollAxis a;
  a.SetStep(10);
  a.SetAxisRange(100, 0);
  struct Case {
    int32_t to, want;
  } cases[] = {{57, 50}, {100, 100}, {99, 90}, {130, 100}, {-5, 0}, {10, 10}};
  for (const Case& c : cases) {
    a.ScrollToClamped(c.to);
    EXPECT_EQ(a.Position(), c.want) << c.to;
  }
  // A maximum below the minimum leaves the minimum.
  a.SetAxisRange(-20, 5);
  a.ScrollToClamped(3);
  EXPECT_EQ(a.Position(), 5);
}

TEST(ScrollAxis, RangeEndRoundsUpToWholeStep) {
  ScrollAxis a;
  a.SetStep(10);
  a.SetAxisRange(0, 5);
  a.SetRangeEnd(5);
  EXPECT_EQ(a.RangeEnd(), 14);
  a.SetRangeEnd(27);
  EXPECT_EQ(a.RangeEnd(), 34);
  a.SetRangeEnd(34);
  EXPECT_EQ(a.RangeEnd(), 34);
  // A new minimum re-rounds the range end.
  a.SetMinimum(0);
  EXPECT_EQ(a.RangeEnd(), 39);
}

TEST(ScrollAxis, FitMaximumKeepsTheLastPageFull) {
  ScrollAxis a;
  a.SetPageSize(10);
  a.SetRangeEnd(99);
  a.FitMaximumToRangeEnd();
  EXPECT_EQ(a.Maximum(), 90);
  // Pages that are not whole steps: the first step whose page reaches the end.
  a.SetStep(10);
  a.SetPageSize(25);
  a.FitMaximumToRangeEnd();
  EXPECT_EQ(a.Maximum(), 80);
  // Everything on one page: no scrolling, and the bar is disabled.
  a.SetPageSize(200);
  a.FitMaximumToRangeEnd();
  EXPECT_EQ(a.Maximum(), 0);
  EXPECT_FALSE(a.BarSettings().enabled);
  EXPECT_EQ(a.BarSettings(), ScrollBarSettings{});
}

TEST(ScrollAxis, BarShowsRangeEndAndPage) {
  ScrollAxis a;
  a.SetPageSize(10);
  a.SetRangeEnd(99);
  a.SetAxisRange(90, 0);
  a.ScrollToClamped(42);
  EXPECT_EQ(a.BarSettings(), (ScrollBarSettings{0, 99, 10, 42, true}));
}

TEST(ScrollAxis, ScrollCodes) {
  struct Case {
    int code;
    int32_t thumb, want;
    bool changed;
  } cases[] = {
      {scrollcode::kLineUp, 0, 39, true},   {scrollcode::kLineDown, 0, 41, true},
      {scrollcode::kPageUp, 0, 30, true},   {scrollcode::kPageDown, 0, 50, true},
      {scrollcode::kThumb, 77, 77, true},   {scrollcode::kTop, 0, 0, true},
      {scrollcode::kBottom, 0, 90, true},   {scrollcode::kThumb, 40, 40, false},
      {0, 0, 40, false},
  };
  for (const Case& c : cases) {
    RecordingView v;
    ListOf100(&v);
    v.ScrollTo(40);
    EXPECT_EQ(v.HandleScrollCode(c.code, c.thumb), c.changed) << c.code;
    EXPECT_EQ(v.Position(), c.want) << c.code;
  }
}

TEST(ViewAxis, RepaintsOnlyTheUncoveredStrip) {
  RecordingView v;
  ListOf100(&v);
  v.ScrollTo(3);  // forward by three rows: the bottom 30 pixels come into view
  ASSERT_EQ(v.shifts, std::vector<int32_t>{-30});
  ASSERT_EQ(v.pending.size(), 1u);
  EXPECT_EQ(v.pending[0], (PixelBox{0, 70, 100, 100}));
  EXPECT_EQ(v.RepaintStart(), 10);
  v.ScrollTo(1);  // back by two: the top 20 pixels
  EXPECT_EQ(v.shifts.back(), 20);
  EXPECT_EQ(v.pending.back(), (PixelBox{0, 0, 100, 20}));
  EXPECT_EQ(v.RepaintStart(), 1);
  // A page or more away: the whole area is repainted.
  v.ScrollTo(11);
  EXPECT_EQ(v.shifts.back(), -100);
  EXPECT_EQ(v.pending.back(), (PixelBox{0, 0, 100, 100}));
  EXPECT_EQ(v.Position(), 11);
  EXPECT_EQ(v.RepaintStart(), 11);
  // Without scrolling by contents nothing moves and the whole area is redrawn.
  v.SetScrollByContents(false);
  v.ScrollTo(12);
  EXPECT_EQ(v.shifts.back(), 0);
  EXPECT_EQ(v.pending.back(), (PixelBox{0, 0, 100, 100}));
  // Unchanged: only the bar.
  const int updates = v.bar_updates;
  const size_t repaints = v.pending.size();
  v.ScrollTo(12);
  EXPECT_EQ(v.bar_updates, updates + 1);
  EXPECT_EQ(v.pending.size(), repaints);

  RecordingView h(true);
  ListOf100(&h);
  h.ScrollTo(2);
  EXPECT_EQ(h.shifts, std::vector<int32_t>{-20});
  EXPECT_EQ(h.pending[0], (PixelBox{80, 0, 100, 100}));
}

TEST(FocusAxis, NavigationScrollsOnlyWhenTheFocusLeavesThePage) {
  RecordingView v;
  ListOf100(&v);
  // Down from the last visible row: one row of scrolling, the focus keeps its
  // row on the page.
  v.SetFocusItem(9);
  EXPECT_TRUE(v.OnNavigationKey(navkey::kDown));
  EXPECT_EQ(v.FocusItem(), 10);
  EXPECT_EQ(v.Position(), 1);
  EXPECT_EQ(v.shifts, std::vector<int32_t>{-10});
  // Home on a page that already shows the first row does not scroll.
  RecordingView w;
  ListOf100(&w);
  w.SetFocusItem(5);
  EXPECT_TRUE(w.OnNavigationKey(navkey::kHome));
  EXPECT_EQ(w.FocusItem(), 0);
  EXPECT_EQ(w.Position(), 0);
  EXPECT_TRUE(w.shifts.empty());
  EXPECT_TRUE(w.pending.empty());
  // End shows the last page (the maximum holds the page below the top).
  EXPECT_TRUE(w.OnNavigationKey(navkey::kEnd));
  EXPECT_EQ(w.FocusItem(), 99);
  EXPECT_EQ(w.Position(), 90);
  EXPECT_TRUE(w.OnNavigationKey(navkey::kPageUp));
  EXPECT_EQ(w.FocusItem(), 89);
  EXPECT_EQ(w.Position(), 80);  // the previous focus was on row 9 of the page
  // Home from far away puts the first row at the top.
  EXPECT_TRUE(w.OnNavigationKey(navkey::kHome));
  EXPECT_EQ(w.Position(), 0);
  // Left and right are taken without moving; other keys are not.
  EXPECT_TRUE(w.OnNavigationKey(navkey::kLeft));
  EXPECT_TRUE(w.OnNavigationKey(navkey::kRight));
  EXPECT_FALSE(w.OnNavigationKey(navkey::kReturn));
  EXPECT_FALSE(w.OnNavigationKey(0));
  EXPECT_EQ(w.FocusItem(), 0);
}

TEST(FocusAxis, FocusStaysInRangeAndRedrawsOnlyOnChange) {
  RecordingView v;
  ListOf100(&v);
  v.SetFocusItem(-4);
  EXPECT_EQ(v.FocusItem(), 0);
  EXPECT_EQ(v.drawn, 0);  // the focus did not move
  v.SetFocusItem(500);
  EXPECT_EQ(v.FocusItem(), 99);
  EXPECT_EQ(v.PreviousFocus(), 0);
  EXPECT_EQ(v.erased, 1);
  EXPECT_EQ(v.drawn, 1);
  // A new range puts the focus at its start.
  v.SetAxisRange(40, 10);
  EXPECT_EQ(v.FocusItem(), 10);
  EXPECT_EQ(v.Position(), 10);
  EXPECT_TRUE(v.OnNavigationKey(navkey::kUp));
  EXPECT_EQ(v.FocusItem(), 10);
}

TEST(Geometry, OverlapAndCellsInRectangles) {
  EXPECT_TRUE(RectanglesOverlap(0, 0, 10, 10, 5, 5, 15, 15));
  EXPECT_FALSE(RectanglesOverlap(0, 0, 10, 10, 10, 0, 20, 10));  // touching edges
  EXPECT_FALSE(RectanglesOverlap(0, 0, 10, 10, 0, 10, 10, 20));
  EXPECT_TRUE(RectanglesOverlap(0, 0, 10, 10, 2, 2, 3, 3));  // inside
  EXPECT_TRUE(CellInRect({1, 2}, {3, 4}, {1, 4}));
  EXPECT_TRUE(CellInRect({1, 2}, {3, 4}, {3, 2}));
  EXPECT_FALSE(CellInRect({1, 2}, {3, 4}, {4, 3}));
  EXPECT_FALSE(CellInRect({1, 2}, {3, 4}, {2, 1}));
}
TEST(DragDrop, OptionBitsAndTracking) {
  EDragDrop d;
  d.SetOptions(0x02 | 0x20);  // bits 1 and 5: the first and the last option
  EXPECT_TRUE(d.Option(0));
  EXPECT_FALSE(d.Option(1));
  EXPECT_TRUE(d.Option(4));
  EXPECT_TRUE(d.ClicksExtend());
  d.SetOptions(0x01 | 0x10);
  EXPECT_FALSE(d.Option(0));
  EXPECT_TRUE(d.Option(1));
  EXPECT_FALSE(d.ClicksExtend());
  d.Arm(5, 5);
  EXPECT_FALSE(d.MoveStartsDrag(5, 5));  // not away from the press point
  EXPECT_TRUE(d.MoveStartsDrag(9, 5));
  EXPECT_FALSE(d.MoveStartsDrag(12, 5));  // told once
  EXPECT_TRUE(d.Dragging());
  d.SetOptions(0);
  EXPECT_FALSE(d.Armed() || d.Dragging());
}

// Reports of the wheel in turn, each with the steps it scrolls: a notch of
// 120 scrolls the lines per notch; finer reports add up to a notch; a turn
// the other way drops what waited.
TEST(WheelTurns, NotchesScrollTheSystemsLinesEach) {
  struct Case {
    const char* what;
    uint32_t lines;
    std::vector<int32_t> deltas, steps;
    bool pages;
  } cases[] = {
      {"a notch away", 3, {120}, {3}, false},
      {"a notch towards the user", 3, {-120}, {-3}, false},
      {"two notches in one report", 3, {-240}, {-6}, false},
      {"a fine wheel", 3, {40, 40, 40, 40}, {0, 0, 3, 0}, false},
      {"a turn back", 3, {60, -60, -60}, {0, 0, -3}, false},
      {"one line a notch", 1, {-120}, {-1}, false},
      {"wheel scrolling off", 0, {-120}, {0}, false},
      {"a page a notch", WheelTurns::kPageScroll, {-120, 240}, {-1, 2}, true},
  };
  for (const Case& c : cases) {
    WheelTurns turns;
    for (size_t i = 0; i < c.deltas.size(); ++i) {
      const WheelTurns::Steps s = turns.Turn(c.deltas[i], c.lines);
      EXPECT_EQ(s.count, c.steps[i]) << c.what << ", report " << i;
      if (s.count != 0) {
        EXPECT_EQ(s.pages, c.pages) << c.what;
      }
    }
  }
}
}  // namespace
