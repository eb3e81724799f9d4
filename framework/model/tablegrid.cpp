/*
 * Lays out, paints and steers a scrolling table of cells. Two axes hold the scroll position, range
 * and focus for columns and rows, a painter does the drawing, and virtual calls such as GetCell
 * and ColumnWidth supply the contents. BindTable must come first, then AttachTable to measure the
 * font, then SetTableRect to divide the window. Scrolling an axis leaves a strip to be painted,
 * which DrawScrolledStrips collects and sends through EraseAndMarkRect and DrawRect, so code that
 * scrolls has to call it afterwards.
 */
#include "framework/model/tablegrid.h"

#include <algorithm>

#include "framework/model/selection.h"

void TableGrid::BindTable(ViewAxis* horizontal, ViewAxis* vertical, GridPainter* painter) {
  h_ = horizontal;
  v_ = vertical;
  painter_ = painter;
  // Only the horizontal axis needs the grid to measure for it, as columns differ in width. Rows
  // share one height, which SetTableRect hands to the vertical axis.
  h_->SetMeasure(this);
}

void TableGrid::AttachTable() {
  painter_->MeasureFont(&line_height_, &cell_margin_);
}

int TableGrid::CellStyle(bool selected, int kind) {
  // Blank is tested before selected, so a blank cell inside a selection keeps the button face.
  if (kind == cellkind::kBlank) return cellstyle::kButtonFace;
  if (selected) return cellstyle::kHighlight;
  return kind == cellkind::kNormal ? cellstyle::kWindow : cellstyle::kButtonFace;
}

void TableGrid::ValidateArea(const PixelBox& box) {
  pending_ = false;
  painter_->ValidateBox(box);
}

int32_t TableGrid::TextWidthWithMargin(int32_t count, char ch) { return painter_->TextWidth(count, ch) + cell_margin_; }

// ---- Layout ----------------------------------------------------------------------

void TableGrid::SetTableRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  top += TopMargin();
  table_ = {left, top, right, bottom};
  h_->SetScrollArea(left + RowHeaderWidth(0), top, right, bottom);
  // Before the font is measured there are no rows to lay out.
  const int32_t rh = RowHeight();
  // The header takes one row height, and only whole rows count. With top 0, bottom 105 and row
  // height 20, (105 - 20) / 20 gives 4 rows and a row area from 20 to 100; the last 5 pixels stay
  // outside it. The maximum covers a window too low for even the header.
  const int32_t rows_per_page = rh > 0 ? std::max<int32_t>((bottom - (top + rh)) / rh, 0) : 0;
  v_->SetItemPixels(rh);
  v_->SetScrollArea(left, top + rh, right, top + rh + rows_per_page * rh);
  v_->SetStep(1);
  v_->SetPageSize(rows_per_page);
  EraseAndMarkRect(table_);
  UpdateRanges();
  PrepareEditing();
}

void TableGrid::UpdateRanges() {
  int32_t rows = 0, columns = 0;
  GetDimensions(&rows, &columns);
  // The range ends are set first because counting the columns of a page stops at the horizontal
  // one. An empty table gets -1. The positions and the focus are adjusted last, once the new
  // limits are known.
  v_->SetRangeEnd(rows - 1);
  h_->SetRangeEnd(columns - 1);
  h_->SetPageSize(CountColumnsFrom(h_->Position()));
  v_->FitMaximumToRangeEnd();
  h_->FitMaximumToRangeEnd();
  v_->ScrollTo(v_->Position());
  h_->ScrollTo(h_->Position());
  v_->ClampFocus();
  h_->ClampFocus();
  DrawScrolledStrips();
}

// ---- Columns ---------------------------------------------------------------------

int32_t TableGrid::LastColumnFrom(int32_t c) {
  // Returns the last column that fits whole when c is leftmost. In an area 100 pixels wide with
  // columns of 40, the sums from column 0 are 40, 80 and 120, so the answer is 1. If c itself
  // doesn't fit, the answer is c - 1.
  const PixelBox& area = h_->Area();
  int32_t right = area.left, i = c;
  for (; i <= h_->RangeEnd(); ++i) {
    right += ColumnWidth(i);
    if (right > area.right) break;
  }
  return i - 1;
}

int32_t TableGrid::FirstColumnEndingAt(int32_t c) {
  // The mirror of LastColumnFrom: the leftmost column from which c still fits whole. With the same
  // widths and c = 2 the sum passes 100 at column 0, so the answer is 1. A column wider than the
  // area gives c + 1, which EnsureFocusVisible has to catch.
  const PixelBox& area = h_->Area();
  const int32_t width = area.right - area.left;
  int32_t sum = 0, i = c;
  for (; i >= h_->Minimum(); --i) {
    // Only the columns there are have widths.
    if (i <= h_->RangeEnd()) sum += ColumnWidth(i);
    if (sum > width) break;
  }
  return i + 1;
}

int32_t TableGrid::ColumnDistance(int32_t a, int32_t b) {
  // Pixels from the left edge of a to that of b, negative when b lies to the left. With widths 10,
  // 20 and 30, going from 0 to 2 gives 30 and from 2 to 0 gives -30. Indexes outside the table add
  // nothing.
  int32_t sum = 0;
  const int32_t last = std::min(std::max(a, b), h_->RangeEnd() + 1);
  for (int32_t i = std::max(std::min(a, b), 0); i < last; ++i) sum += ColumnWidth(i);
  return a > b ? -sum : sum;
}

// ---- Cells -----------------------------------------------------------------------

bool TableGrid::CellRect(int32_t row, int32_t column, bool whole_only, PixelBox* out) {
  const int32_t rh = RowHeight();
  const int32_t top_row = v_->Position(), top_column = h_->Position();
  if (rh <= 0 || row < top_row || row >= top_row + v_->PageSize() || row > v_->RangeEnd()) return false;
  // Without whole_only, the column cut off at the right edge counts too. Rows need no such
  // allowance, because SetTableRect trims their area to whole rows.
  const int32_t shown = CountColumnsFrom(top_column) + (whole_only ? 0 : 1);
  if (column < top_column || column >= top_column + shown || column > h_->RangeEnd()) return false;
  const int32_t x = h_->Area().left + ColumnDistance(top_column, column);
  const int32_t y = v_->Area().top + (row - top_row) * rh;
  *out = {x, y, x + ColumnWidth(column), y + rh};
  return true;
}

bool TableGrid::CellFromPoint(int32_t x, int32_t y, int32_t* row, int32_t* column) {
  *row = *column = -1;
  const int32_t rh = RowHeight();
  if (rh <= 0) return false;
  // The division rounds toward zero, so a point less than one row above the area would count as
  // the top row. TableMouse therefore asks only about points inside both areas.
  const int32_t r = (y - v_->Area().top) / rh + v_->Position();
  if (r < v_->Minimum() || r > v_->RangeEnd()) return false;
  int32_t dx = x - h_->Area().left;
  if (dx < 0) return false;
  for (int32_t c = h_->Position(); c <= h_->RangeEnd(); ++c) {
    // Takes widths off until the rest turns negative: 50 pixels in, with columns of 40, leaves 10
    // and then -30, which is the second column shown.
    dx -= ColumnWidth(c);
    if (dx < 0) {
      *row = r;
      *column = c;
      return true;
    }
  }
  return false;
}

bool TableGrid::MoveFocusTo(int32_t row, int32_t column, bool /*by_press*/) {
  const int32_t old_row = FocusRow(), old_column = FocusColumn();
  if (!MayMoveFocus(row, column)) return false;
  // The mark is hidden while the focus still names the old cell, and shown again only after the
  // strips are painted, which would otherwise cover it. The old cell goes to EnsureFocusVisible,
  // which chooses the scroll distance from it. A refused move has touched nothing by this point.
  painter_->HideFocusMark();
  v_->SetFocusItem(row);
  h_->SetFocusItem(column);
  EnsureFocusVisible(old_row, old_column);
  DrawScrolledStrips();
  painter_->ShowFocusMark();
  return true;
}

namespace {
// The new top of an axis after the focus moved from `old` to `now` out of
// view: relative moves from a visible item scroll by one item or one page,
// anything else brings the item to the top.
int32_t TopAfterMove(int32_t top, int32_t old, int32_t now, int32_t shown, bool old_visible, int32_t one_forward,
                     int32_t page_forward, int32_t page_back) {
  // For rows with top 10 and 5 shown, a move from 14 to 15 makes the top 11, from 12 to 17 makes
  // it 15, and from 12 back to 8 makes it 5. A longer jump, or one from a cell out of view, puts
  // the new item at the top.
  const int32_t d = now - old;
  if (old_visible && d == 1) return one_forward;
  if (old_visible && d >= 2 && d <= shown) return top + page_forward;
  if (old_visible && d == -1) return now;
  if (old_visible && d <= -2 && -d <= shown) return top - page_back;
  return now;
}
}  // namespace

void TableGrid::EnsureFocusVisible(int32_t old_row, int32_t old_column) {
  const int32_t row = FocusRow(), column = FocusColumn();
  // An empty table has no cell to show.
  if (row > v_->RangeEnd() || column > h_->RangeEnd()) return;
  const int32_t top_row = v_->Position(), top_column = h_->Position();
  const int32_t page = v_->PageSize(), shown = CountColumnsFrom(top_column);
  // Both tests read the current position, so they hold after a ScrollTo as well. The number of
  // columns is counted anew since it changes with the leftmost column.
  auto row_visible = [&](int32_t r) { return r >= v_->Position() && r < v_->Position() + page; };
  auto column_visible = [&](int32_t c) { return c >= h_->Position() && c < h_->Position() + CountColumnsFrom(h_->Position()); };
  const bool rv = row_visible(row), cv = column_visible(column);
  if (rv && cv) return;
  if (rv) {
    // One step to the right may have to push out several narrow columns to fit a wide one, hence
    // FirstColumnEndingAt in place of the top plus one.
    h_->ScrollTo(TopAfterMove(top_column, old_column, column, shown, column_visible(old_column),
                              FirstColumnEndingAt(column), shown, CountColumnsBefore(top_column)));
    // Uneven widths can leave the column out of view after a page move, and one wider than the
    // area is passed by; it is then put leftmost.
    if (!column_visible(column)) h_->ScrollTo(column);
    return;
  }
  if (cv) {
    v_->ScrollTo(TopAfterMove(top_row, old_row, row, page, row_visible(old_row), top_row + 1, page, page));
    if (!row_visible(row)) v_->ScrollTo(row);
    return;
  }
  // Neither: both tops are set at once and the whole table is drawn again.
  const int32_t first_columns = CountColumnsFrom(h_->Minimum());
  // A cell on the first page brings the view back to the start; others go to the top as far as the
  // maximum allows. With 10 rows a page and a maximum of 90, row 4 gives top 0 and row 95 gives
  // top 90.
  h_->SetTop(column < h_->Minimum() + first_columns ? h_->Minimum() : std::min(column, h_->Maximum()));
  v_->SetTop(row < v_->Minimum() + page ? v_->Minimum() : std::min(row, v_->Maximum()));
  PixelBox strip;
  // The strips are taken and dropped, because the full repaint covers them and they would be
  // painted a second time later.
  h_->TakePendingStrip(&strip);
  v_->TakePendingStrip(&strip);
  RepaintAll();
}

// ---- Painting --------------------------------------------------------------------

void TableGrid::DrawCellText(const PixelBox& cell, int style, int alignment, int decimals, const char* text) {
  if (!MayDrawCell(cell)) return;
  if (!text) {
    painter_->FillBox(cell, style);
    return;
  }
  // Half the margin goes on each side, matching the whole margin that TextWidthWithMargin adds to
  // a column. The painter gets the full cell as well as the inner box.
  const int32_t half = cell_margin_ / 2;
  const PixelBox inside{cell.left + half, cell.top, cell.right - half, cell.bottom};
  painter_->PaintText(inside, cell, style, alignment, decimals, text);
}

void TableGrid::PaintCell(int32_t row, int32_t column, const PixelBox& cell, TableCellText* scratch, bool by_change) {
  scratch->Clear();
  const int kind = GetCell(row, column, scratch);
  // Other kinds, such as kNothing, are left as the background already there.
  if (kind != cellkind::kReadOnlyLook && kind != cellkind::kNormal && kind != cellkind::kBlank) return;
  int style;
  // For a changed cell the selection is tested first, so a selected blank cell is highlighted
  // here, unlike in CellStyle.
  if (by_change)
    style = scratch->selected ? cellstyle::kHighlight : kind == cellkind::kNormal ? cellstyle::kWindow : cellstyle::kButtonFace;
  else
    style = CellStyle(scratch->selected, kind);
  DrawCellText(cell, style, scratch->alignment, scratch->decimals, kind == cellkind::kBlank ? nullptr : scratch->text.c_str());
}

void TableGrid::DrawRect(const PixelBox& box) {
  painter_->BeginDrawing(box);
  painter_->EraseBox(box);
  const int32_t rh = RowHeight();
  if (rh > 0) {
    const PixelBox& varea = v_->Area();
    const PixelBox& harea = h_->Area();
    // The rows that touch the box.
    const int32_t top_row = v_->Position();
    // With an area 80 pixels high, rows of 20 and top row 5, the last row is 8, or the table's
    // last if that comes earlier.
    const int32_t last_row = std::min(v_->RangeEnd(), top_row + (varea.bottom - varea.top) / rh - 1);
    const int32_t first = std::max(top_row, top_row + (box.top - varea.top) / rh);
    // The bottom edge is exclusive, hence the -1: a box ending 40 pixels into the area with rows
    // of 20 touches rows 0 and 1, not 2.
    const int32_t last = std::min(last_row, top_row + (box.bottom - 1 - varea.top) / rh);
    std::string text;
    int alignment = 0;
    TableCellText cell;
    const int32_t header_width = RowHeaderWidth(0);
    if (header_width > 0) {
      int32_t y = varea.top;
      for (int32_t row = top_row; row <= last_row; ++row, y += rh) {
        const PixelBox c{table_.left, y, table_.left + header_width, y + rh};
        if (!BoxesOverlap(c, box)) continue;
        GetRowHeader(row, &text, &alignment);
        DrawCellText(c, cellstyle::kButtonFace, alignment, 0, text.c_str());
      }
      const int32_t y_end = varea.top + std::max(last_row - top_row + 1, 0) * rh;
      if (y_end < varea.bottom)
        painter_->FillBox({table_.left, y_end, table_.left + header_width, varea.bottom}, cellstyle::kButtonFace);
    }
    int32_t x = harea.left;
    for (int32_t column = h_->Position(); column <= h_->RangeEnd() && x < harea.right; ++column) {
      const int32_t header = GetColumnHeader(column, &text, &alignment);
      const PixelBox hc{x, table_.top, x + header, table_.top + rh};
      if (BoxesOverlap(hc, box)) DrawCellText(hc, cellstyle::kButtonFace, cellalign::kCentre, 0, text.c_str());
      // Columns left of the box are still walked, since x is known only by adding up the widths
      // before it.
      const int32_t width = ColumnWidth(column);
      if (x < box.right && x + width > box.left) {
        for (int32_t row = first; row <= last; ++row) {
          const int32_t y = varea.top + (row - top_row) * rh;
          const PixelBox c{x, y, x + width, y + rh};
          if (BoxesOverlap(c, box)) PaintCell(row, column, c, &cell, false);
        }
      }
      x += width;
    }
    if (x < harea.right) painter_->FillBox({x, table_.top, harea.right, table_.top + rh}, cellstyle::kButtonFace);
  }
  // Also reached when there is no row height, so the pending mark is cleared in that case too.
  ValidateArea(box);
  painter_->EndDrawing();
}

void TableGrid::EraseAndMarkRect(const PixelBox& box) {
  painter_->HideFocusMark();
  painter_->EraseBox(box);
  // There is room for one pending box, and a new mark replaces the old one.
  pending_rect_ = box;
  pending_ = true;
}

void TableGrid::DrawPendingRect() {
  if (pending_) DrawRect(pending_rect_);
}

void TableGrid::RedrawPendingNow() {
  // Sets the flag again so that the last marked box is painted even if it has been drawn since.
  pending_ = true;
  DrawPendingRect();
}

void TableGrid::RepaintAll() {
  EraseAndMarkRect(table_);
  DrawPendingRect();
}

void TableGrid::DrawScrolledStrips() {
  PixelBox strip;
  // Each strip is painted before the next is marked, because the second mark would overwrite the
  // first.
  for (ViewAxis* axis : {h_, v_}) {
    if (axis->TakePendingStrip(&strip)) {
      EraseAndMarkRect(strip);
      DrawPendingRect();
    }
  }
}

void TableGrid::RedrawCell(int32_t row, int32_t column, int style) {
  PixelBox c;
  // A cell cut off at the edge is skipped. The style is the caller's choice and the cell's own
  // selection doesn't alter it.
  if (!CellRect(row, column, true, &c)) return;
  TableCellText cell;
  GetCell(row, column, &cell);
  painter_->BeginDrawing(table_);
  DrawCellText(c, style, cell.alignment, cell.decimals, cell.text.c_str());
  painter_->EndDrawing();
}

void TableGrid::RepaintChangedCells() {
  const int32_t rh = RowHeight();
  if (rh <= 0) return;
  const PixelBox& varea = v_->Area();
  const PixelBox& harea = h_->Area();
  const int32_t top_row = v_->Position();
  const int32_t last_row = std::min(v_->RangeEnd(), top_row + (varea.bottom - varea.top) / rh - 1);
  bool drawing = false;
  TableCellText cell;
  int32_t x = harea.left;
  for (int32_t column = h_->Position(); column <= h_->RangeEnd() && x < harea.right; ++column) {
    const int32_t width = ColumnWidth(column);
    for (int32_t row = top_row; row <= last_row; ++row) {
      if (!IsCellChanged(row, column)) continue;
      // Drawing starts at the first changed cell, so a call that finds none doesn't touch the
      // painter. Cells are painted over without erasing, and the partly visible last column is
      // included.
      if (!drawing) {
        painter_->BeginDrawing(table_);
        drawing = true;
      }
      const int32_t y = varea.top + (row - top_row) * rh;
      PaintCell(row, column, {x, y, x + width, y + rh}, &cell, true);
    }
    x += width;
  }
  if (drawing) painter_->EndDrawing();
}

bool TableGrid::FocusMarkVisible() {
  PixelBox c;
  return CellRect(FocusRow(), FocusColumn(), true, &c);
}

void TableGrid::DrawFocusMarkNow() {
  PixelBox c;
  if (!CellRect(FocusRow(), FocusColumn(), true, &c)) return;
  AdjustFocusRect(&c);
  painter_->DrawFocusBox(c);
}

// ---- Input -----------------------------------------------------------------------

bool TableGrid::NavigationKey(int code) {
  if (code != 0 && PreviewNavigation(code)) return true;
  // With neither direction set, Return keeps its code and moves nothing below, yet still counts as
  // handled.
  if (code == navkey::kReturn) {
    if (enter_direction_ == kEnterDown) code = navkey::kDown;
    if (enter_direction_ == kEnterRight) code = navkey::kRight;
  }
  if (code == navkey::kEscape && OnEscapeKey()) return true;
  if (code == 0) return false;
  int32_t row = FocusRow(), column = FocusColumn();
  const bool across = enter_direction_ == kEnterRight;
  switch (code) {
    case navkey::kUp: --row; break;
    case navkey::kDown: ++row; break;
    case navkey::kLeft: --column; break;
    case navkey::kRight: ++column; break;
    case navkey::kPageUp: row -= v_->PageSize(); break;
    case navkey::kPageDown: row += v_->PageSize(); break;
    // Home and End run along the row when Enter goes right, otherwise along the column; the other
    // coordinate stays.
    case navkey::kHome: (across ? column : row) = 0; break;
    case navkey::kEnd:
      if (across)
        column = h_->RangeEnd();
      else
        row = v_->RangeEnd();
      break;
    default: break;
  }
  // The minimum is applied last, so an empty table with range end -1 and minimum 0 gives 0, not
  // -1.
  row = std::max(std::min(row, v_->RangeEnd()), v_->Minimum());
  column = std::max(std::min(column, h_->RangeEnd()), h_->Minimum());
  BeforeKeyMove();
  MoveFocusTo(row, column, false);
  AfterKeyMove();
  return true;
}

bool TableGrid::TableMouse(int kind, unsigned key_flags, int x, int y) {
  if (PreviewMouse(kind, key_flags, x, y)) return false;
  const PixelBox& ha = h_->Area();
  const PixelBox& va = v_->Area();
  const bool left = x < ha.left, right = x >= ha.right, above = y < va.top, below = y >= va.bottom;
  const bool inside_x = !left && !right, inside_y = !above && !below;
  if (DragSeesEvent(kind, x, y)) return false;
  const int32_t old_row = FocusRow(), old_column = FocusColumn();
  bool moved_area = false;
  if (inside_x && inside_y &&
      (kind == mousekind::kPress || kind == mousekind::kMove || (kind == mousekind::kDoubleClick && DoubleClickMoves()))) {
    int32_t row, column;
    // A point past the last row or column leaves the focus alone, but the click still goes on to
    // the rule at the end.
    if (CellFromPoint(x, y, &row, &column)) MoveFocusTo(row, column, kind == mousekind::kPress);
    moved_area = true;
  } else if (kind == mousekind::kMove && (inside_x || inside_y) && !(inside_x && inside_y)) {
    // Autoscroll while the button is held outside the grid.
    int32_t row = old_row, column = old_column;
    // Each move event shifts the focus by at most one cell, and only while that axis can still
    // scroll. A pointer outside both ways, at a corner, does nothing.
    if (inside_y && left && h_->Position() > h_->Minimum()) --column;
    if (inside_y && right && h_->Position() < h_->Maximum()) ++column;
    if (inside_x && above && v_->Position() > v_->Minimum()) --row;
    if (inside_x && below && v_->Position() < v_->Maximum()) ++row;
    MoveFocusTo(row, column, false);
    moved_area = true;
  } else if (kind == mousekind::kRelease) {
    return DragRelease(x, y, key_flags);
  }
  if (!moved_area) return false;
  const bool unchanged = FocusRow() == old_row && FocusColumn() == old_column;
  // A double click counts as one only if the focus was already on that cell; otherwise it is
  // handled like a click that moved.
  if (kind == mousekind::kDoubleClick && unchanged) {
    SetLastClickKind(kClickDouble);
    return true;
  }
  if (kind == mousekind::kMove && unchanged) return true;
  SetLastClickKind(kClickNone);
  TableCellText cell;
  // The comma makes GetCell fill the cell before its selected flag is read. The focus has moved by
  // now, so this is the cell under the press.
  const bool on_selection = kind == mousekind::kPress && (GetCell(FocusRow(), FocusColumn(), &cell), cell.selected);
  ApplyClickRule(kind, key_flags, x, y, on_selection);
  return true;
}

void TableGrid::OnScrollCode(bool horizontal, int code, int32_t thumb) {
  ViewAxis& axis = horizontal ? *h_ : *v_;
  // Strips are painted only if the axis reports that the code had an effect.
  if (axis.HandleScrollCode(code, thumb)) DrawScrolledStrips();
}
