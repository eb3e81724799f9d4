// The selection model: clicks and Shift/Control extensions over a rectangle
// and a free pattern (with its diagonal and column modes), the change bracket
// that repaints, and the type-ahead buffer.
#include "framework/model/selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr unsigned kShift = kMouseFlagShift, kControl = kMouseFlagControl;

// A selection whose focus cell the test moves; a grid of 10 x 10.
template <class S>
struct Driven : S {
  CellRef focus;
  int repaints = 0, presence = 0;
  void GetFocus(CellRef* out) override { *out = focus; }
  void GetExtent(CellRef* first, CellRef* last) { *first = {0, 0}, *last = {9, 9}; }
  void RepaintChanged() override { ++repaints; }
  void SelectionPresenceChanged() override { ++presence; }
  // A click at (row, column) with the mouse flags.
  void ClickAt(int32_t row, int32_t column, unsigned flags = 0, bool no_toggle = false) {
    focus = {column, row};
    this->MouseSelect(flags, no_toggle);
  }
};
struct Rect : Driven<ERectSelect> {
  void GetExtent(CellRef* first, CellRef* last) override { Driven::GetExtent(first, last); }
};
struct Pattern : Driven<EScatteredSelect> {
  explicit Pattern(int mode) {
    SetGridSize(10, 10);
    SetPatternMode(mode);
  }
};

std::string Cells(EScatteredSelect& s) {
  std::string out;
  for (int32_t r = 0; r < 10; ++r)
    for (int32_t c = 0; c < 10; ++c)
      if (s.IsCellSelected({c, r})) out += "(" + std::to_string(r) + "," + std::to_string(c) + ")";
  return out;
}

TEST(Selection, FreePatternDiagonalsAndColumnRows) {
  struct Case {
    int mode;
    CellRef from, to;  // {column, row}
    const char* cells;
  };
  const Case cases[] = {
      {EScatteredSelect::kOnePerRow, {0, 0}, {3, 3}, "(0,0)(1,1)(2,2)(3,3)"},
      {EScatteredSelect::kOnePerRow, {0, 3}, {3, 0}, "(0,3)(1,2)(2,1)(3,0)"},
      {EScatteredSelect::kOnePerColumn, {0, 1}, {4, 2}, "(1,0)(2,1)(2,2)(2,3)(2,4)"},
      {EScatteredSelect::kFree, {1, 1}, {2, 2}, "(1,1)(1,2)(2,1)(2,2)"},
  };
  for (const Case& c : cases) {
    Pattern p(c.mode);
    p.ClickAt(c.from.row, c.from.column);
    p.ClickAt(c.to.row, c.to.column, kShift);
    EXPECT_EQ(Cells(p), c.cells) << c.mode;
    // The pattern counts its cells, so menus and "Selection Only?" see it.
    EXPECT_EQ(p.SelectedCount(), static_cast<int32_t>(std::string(c.cells).size() / 5));
    EXPECT_TRUE(p.HasSelection());
  }
  // Clearing does nothing in the pattern modes.
  Pattern p(EScatteredSelect::kOnePerRow);
  p.ClickAt(2, 2);
  p.SelectEverything(false);
  EXPECT_EQ(Cells(p), "(2,2)");
}

TEST(Selection, ShiftDragBackAcrossTheAnchorLeavesNothingOfTheOldSide) {
  Pattern p(EScatteredSelect::kFree);
  p.ClickAt(5, 5);
  p.ClickAt(6, 6, kShift);
  p.ClickAt(7, 7, kShift);  // grew
  EXPECT_EQ(p.SelectedCount(), 9);
  p.ClickAt(3, 3, kShift | kControl);  // crossed, keeping nothing else (Control: no clearing first)
  EXPECT_EQ(Cells(p), "(3,3)(3,4)(3,5)(4,3)(4,4)(4,5)(5,3)(5,4)(5,5)");
  EXPECT_EQ(p.AnchorState(), EMultipleChoice::kExtending);
  // Each change was bracketed: one repaint per click.
  EXPECT_EQ(p.repaints, 4);
  EXPECT_EQ(p.presence, 1);
}

TEST(Selection, RectangleClicksWithControl) {
  Rect r;
  r.ClickAt(1, 1);
  r.ClickAt(4, 3, kShift);
  EXPECT_FALSE(r.Empty());
  EXPECT_EQ(r.SelectedCount(), 4);  // rows
  EXPECT_TRUE(r.IsCellSelected({3, 4}));
  // Control+click on a selected cell changes no cell but moves the anchor.
  r.ClickAt(2, 2, kControl);
  EXPECT_TRUE(r.IsCellSelected({1, 1}) && r.IsCellSelected({3, 4}));
  r.ClickAt(5, 5, kShift);
  EXPECT_TRUE(r.IsCellSelected({2, 2}) && r.IsCellSelected({5, 5}));
  EXPECT_FALSE(r.IsCellSelected({1, 1}));
  // Control+click on a second, unselected cell selects only that cell.
  r.ClickAt(8, 8, kControl);
  EXPECT_TRUE(r.IsCellSelected({8, 8}));
  EXPECT_FALSE(r.IsCellSelected({5, 5}));
  EXPECT_EQ(r.SelectedCount(), 1);
  // Clearing (r1, c1)..(k, c2) from (r1, c1)..(r2, c2) keeps (k, c2)..(r2, c2).
  r.ClickAt(0, 0);
  r.ClickAt(5, 3, kShift);
  r.BeginSelectionChange();
  r.SetCellRange({0, 0}, {3, 2}, false);
  EXPECT_EQ(r.From().row, 2);
  EXPECT_EQ(r.From().column, 3);
  EXPECT_EQ(r.To().row, 5);
  EXPECT_EQ(r.ChangeState(0, 0), kCellNewlyDeselected);
  EXPECT_EQ(r.ChangeState(4, 3), kCellUnchanged);
  r.EndSelectionChange();
  // A plain click clears, Shift with no click before extends from the focus.
  Rect fresh;
  fresh.focus = {2, 2};
  fresh.AnchorAtFocus();
  fresh.ClickAt(4, 4, kShift);
  EXPECT_TRUE(fresh.IsCellSelected({2, 2}) && fresh.IsCellSelected({4, 4}));
  fresh.SelectEverything(false);
  EXPECT_TRUE(fresh.Empty());
  EXPECT_EQ(fresh.AnchorState(), EMultipleChoice::kNoAnchor);
}

TEST(Selection, ListItemsAsCells) {
  struct ListSel : EListCellSelect {
    int32_t row = 0;
    void GetFocusCell(CellRef* out) override { *out = {0, row}; }
  } s;
  EList list(8);
  s.SetSelectList(&list);
  s.row = 2;
  s.MouseSelect(0, false);
  s.row = 5;
  s.MouseSelect(kShift, false);
  EXPECT_EQ(list.GetSelectedCount(), 4);
  s.row = 6;
  s.MouseSelect(kControl, false);
  EXPECT_EQ(list.GetSelectedCount(), 5);
  EXPECT_EQ(list.SelectionChange(6), EList::kNewlySelected);  // against the snapshot of the click
}

TEST(Selection, TypeAheadBuffer) {
  EKeyBufferNavigator n;
  EXPECT_FALSE(n.AddTypeAheadChar(' '));  // a leading blank
  EXPECT_TRUE(n.AddTypeAheadChar('A'));
  EXPECT_TRUE(n.AddTypeAheadChar(' '));
  EXPECT_FALSE(n.AddTypeAheadChar(7));
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(n.AddTypeAheadChar('x'));
  EXPECT_EQ(n.TypeAhead().size(), 30u);
  EXPECT_EQ(n.TypeAhead().substr(0, 3), "A x");
  EXPECT_TRUE(n.AddTypeAheadChar(8));  // Backspace
  EXPECT_EQ(n.TypeAhead().size(), 29u);
  n.ResetNavigator();
  EXPECT_TRUE(n.AddTypeAheadChar(8));  // nothing to remove, still taken
  EXPECT_EQ(n.ClassifyTypeAhead('q', false, true), ENavigator::kTaken);
  EXPECT_EQ(n.TypeAhead(), "Q");
  EXPECT_EQ(n.ClassifyTypeAhead(8, true, true), ENavigator::kTaken);  // Backspace key-down
  EXPECT_EQ(n.ClassifyTypeAhead(' ', false, true), ENavigator::kResets);
  EXPECT_EQ(n.ClassifyTypeAhead('q', false, false), ENavigator::kNotMine);
  EXPECT_EQ(n.ClassifyTypeAhead(40 /* VK_DOWN */, true, true), ENavigator::kNotMine);
}

}  // namespace
