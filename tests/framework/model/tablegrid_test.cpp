// The table grid: column arithmetic, hit tests, focus moves with their
// scrolling, keys, the mouse with a rectangle selection, and painting that
// touches the visible page only.
#include "framework/model/tablegrid.h"

#include <gtest/gtest.h>

#include "framework/model/tableselect.h"
#include "tests/framework/model/grid_fakes.h"

namespace {

const std::vector<int32_t> kWidths = {100, 120, 90, 200, 50};

// 300 pixels wide at x = 10; rows of 10 pixels, 12 a page under the header row.
void Lay(TableGrid& t) { t.SetTableRect(10, 0, 310, 10 + 12 * 10 + 5); }

TEST(TableGrid, ColumnArithmeticAndHits) {
  WidthsTable t(100, kWidths);
  Lay(t);
  EXPECT_EQ(t.LastColumnFrom(0), 1);
  EXPECT_EQ(t.CountColumnsFrom(0), 2);
  EXPECT_EQ(t.FirstColumnEndingAt(3), 2);
  EXPECT_EQ(t.CountColumnsBefore(4), 2);
  EXPECT_EQ(t.ColumnDistance(3, 1), -210);
  // A column wider than the area: none fits from it, the next ends at it.
  WidthsTable wide(5, {100, 400, 50});
  Lay(wide);
  EXPECT_EQ(wide.CountColumnsFrom(1), 0);
  EXPECT_EQ(wide.FirstColumnEndingAt(1), 2);
  struct Hit {
    int32_t x, row, column;
  };
  for (const Hit& h : {Hit{10, 0, 0}, Hit{229, 0, 1}, Hit{230, 0, 2}, Hit{570, -1, -1}, Hit{9, -1, -1}}) {
    int32_t row, column;
    EXPECT_EQ(t.CellFromPoint(h.x, 15, &row, &column), h.column >= 0) << h.x;
    EXPECT_EQ(column, h.column) << h.x;
    EXPECT_EQ(row, h.row) << h.x;
  }
  int32_t row, column;
  EXPECT_TRUE(t.CellFromPoint(15, 10 + 11 * 10 + 9, &row, &column));
  EXPECT_EQ(row, 11);
  PixelBox box;
  EXPECT_TRUE(t.CellRect(11, 1, true, &box));
  EXPECT_EQ(box, (PixelBox{110, 120, 230, 130}));
  EXPECT_FALSE(t.CellRect(12, 1, true, &box));
  EXPECT_FALSE(t.CellRect(0, 2, true, &box));
  EXPECT_TRUE(t.CellRect(0, 2, false, &box));  // the partly visible column
}

TEST(TableGrid, KeysMoveTheFocusAndScroll) {
  WidthsTable t(100, kWidths);
  Lay(t);
  ASSERT_EQ(t.V().PageSize(), 12);
  t.MoveFocusTo(0, 1, false);
  ASSERT_EQ(t.H().Position(), 0);
  EXPECT_TRUE(t.NavigationKey(navkey::kRight));
  EXPECT_EQ(t.FocusColumn(), 2);
  EXPECT_EQ(t.H().Position(), 1);  // column 2 became the last whole column
  t.MoveFocusTo(0, 0, false);
  EXPECT_EQ(t.H().Position(), 0);
  EXPECT_TRUE(t.NavigationKey(navkey::kPageDown));
  EXPECT_EQ(t.FocusRow(), 12);
  EXPECT_EQ(t.V().Position(), 12);
  EXPECT_TRUE(t.NavigationKey(navkey::kDown));
  EXPECT_EQ(t.V().Position(), 12);
  EXPECT_TRUE(t.NavigationKey(navkey::kEnd));
  EXPECT_EQ(t.FocusRow(), 99);
  EXPECT_EQ(t.V().Position(), 88);
  EXPECT_TRUE(t.NavigationKey(navkey::kPageDown));  // clamped at the last row
  EXPECT_EQ(t.FocusRow(), 99);
  EXPECT_TRUE(t.NavigationKey(navkey::kHome));
  EXPECT_EQ(t.FocusRow(), 0);
  EXPECT_EQ(t.V().Position(), 0);
  t.SetEnterDirection(TableGrid::kEnterRight);
  EXPECT_TRUE(t.NavigationKey(navkey::kEnd));
  EXPECT_EQ(t.FocusColumn(), 4);
  EXPECT_EQ(t.FocusRow(), 0);
  EXPECT_TRUE(t.NavigationKey(navkey::kReturn));  // at the last column: stays
  EXPECT_EQ(t.FocusColumn(), 4);
  t.SetEnterDirection(TableGrid::kEnterDown);
  EXPECT_TRUE(t.NavigationKey(navkey::kReturn));
  EXPECT_EQ(t.FocusRow(), 1);
  EXPECT_FALSE(t.NavigationKey(0));
  // A jump out of both directions sets both tops and draws everything.
  t.MoveFocusTo(60, 0, false);
  EXPECT_EQ(t.V().Position(), 60);
  EXPECT_EQ(t.H().Position(), 0);
}

TEST(TableGrid, EmptyTableMissesEveryHit) {
  WidthsTable t(0, {});
  Lay(t);
  int32_t row, column;
  for (int32_t x : {10, 50, 300})
    for (int32_t y : {5, 15, 100}) EXPECT_FALSE(t.CellFromPoint(x, y, &row, &column));
  for (int key : {navkey::kDown, navkey::kEnd, navkey::kRight, navkey::kPageDown}) t.NavigationKey(key);
  EXPECT_EQ(t.FocusRow(), 0);
  EXPECT_EQ(t.FocusColumn(), 0);
  t.painter.texts.clear();
  t.RepaintAll();
  EXPECT_TRUE(t.painter.texts.empty());
  // Before the font is measured nothing is laid out (no division by 0).
  struct Unmeasured : WidthsTable {
    Unmeasured() : WidthsTable(10, {50}) { painter.line_height = 0; AttachTable(); }
  } u;
  Lay(u);
  EXPECT_EQ(u.V().PageSize(), 0);
  EXPECT_FALSE(u.CellFromPoint(20, 20, &row, &column));
}

TEST(TableGrid, PaintingTouchesTheVisiblePageOnly) {
  WidthsTable big(1000000, {60, 60, 60, 60, 60, 60, 60, 60, 60, 60});
  Lay(big);
  big.cell_reads = 0;
  big.RepaintAll();
  // Five columns fill the width, twelve rows the height.
  EXPECT_EQ(big.cell_reads, 5 * 12);
  EXPECT_EQ(big.painter.texts.front(), "C0");
  big.cell_reads = 0;
  big.NavigationKey(navkey::kEnd);
  EXPECT_EQ(big.V().Position(), 1000000 - 12);
  EXPECT_LE(big.cell_reads, 5 * 12);
  big.cell_reads = 0;
  big.NavigationKey(navkey::kPageUp);
  EXPECT_LE(big.cell_reads, 5 * 12);
  // A scroll by one row draws only the row that came into view.
  big.cell_reads = 0;
  big.OnScrollCode(false, scrollcode::kLineUp, 0);
  EXPECT_EQ(big.cell_reads, 5);
}

// A table with a rectangle selection, selecting on click.
struct RectTable : WidthsTable, ETableRectSelect {
  RectTable() : WidthsTable(20, {100, 100, 100}) { SetOptions(0x01); }
  bool IsSelectedCell(int32_t row, int32_t column) override { return IsCellSelected({column, row}); }
};

TEST(TableGrid, MouseSelectsRectanglesAndAutoscrolls) {
  RectTable t;
  Lay(t);
  // Row 3, column 0; then Shift on row 6, column 1.
  EXPECT_TRUE(t.TableMouse(mousekind::kPress, 0, 15, 10 + 3 * 10 + 2));
  EXPECT_TRUE(t.TableMouse(mousekind::kRelease, 0, 15, 10 + 3 * 10 + 2));
  t.painter.texts.clear();
  EXPECT_TRUE(t.TableMouse(mousekind::kPress, kMouseFlagShift, 115, 10 + 6 * 10 + 2));
  EXPECT_EQ(t.From().row, 3);
  EXPECT_EQ(t.To().row, 6);
  EXPECT_EQ(t.To().column, 1);
  // Only the cells that changed were drawn again, highlighted.
  EXPECT_EQ(t.painter.texts.size(), 7u);
  EXPECT_EQ(t.painter.texts.front(), "4,0*");
  // A drag extends from the anchor.
  t.TableMouse(mousekind::kPress, 0, 15, 12);
  t.TableMouse(mousekind::kMove, 0, 215, 32);
  EXPECT_EQ(t.From().row, 0);
  EXPECT_EQ(t.To().row, 2);
  EXPECT_EQ(t.To().column, 2);
  // Held below the grid: one row a move, scrolling once the focus leaves the page.
  for (int i = 0; i < 15; ++i) t.TableMouse(mousekind::kMove, 0, 215, 500);
  EXPECT_EQ(t.FocusRow(), 17);
  EXPECT_EQ(t.V().Position(), 6);
  t.TableMouse(mousekind::kRelease, 0, 215, 500);
  // Keys with Shift extend, without keep the selection.
  struct ShiftRect : RectTable {
    bool shift = false;
    bool ShiftHeld() override { return shift; }
  } k;
  Lay(k);
  k.TableMouse(mousekind::kPress, 0, 15, 12);
  k.shift = true;
  k.NavigationKey(navkey::kDown);
  k.NavigationKey(navkey::kRight);
  EXPECT_EQ(k.To().row, 1);
  EXPECT_EQ(k.To().column, 1);
  k.shift = false;
  k.NavigationKey(navkey::kDown);
  EXPECT_EQ(k.To().row, 1);
  EXPECT_EQ(k.FocusRow(), 2);
}

}  // namespace
