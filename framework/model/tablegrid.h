// The table grid: one row of column headers, an optional column of row
// headers, rows of one height, columns of their own widths, one focus cell,
// keyboard and mouse navigation. The grid owns no data: dimensions, cells,
// headers and widths come from virtual operations its owner overrides, and
// every loop runs over the visible page only, so a table of a million rows
// costs what one of a hundred does.
//
// The two scroll axes are the window's (BindTable); the horizontal one pages
// by column widths through the grid. Drawing goes through a GridPainter.
#pragma once
#include <cstdint>
#include <string>

#include "framework/model/dragdrop.h"
#include "framework/model/gridpaint.h"
#include "framework/model/scrolling.h"

// Cell kinds of GetCell: a read-only-looking cell on the button face, a
// normal cell, a blank cell; anything else draws nothing.
namespace cellkind {
constexpr int kReadOnlyLook = 0, kNormal = 1, kBlank = 254, kNothing = 255;
}
// Mouse event kinds (as the window procedures deliver them).
namespace mousekind {
constexpr int kMove = 0, kPress = 1, kDoubleClick = 2, kRelease = 3;
}

// What GetCell fills: the text (at most 255 characters), whether the cell is
// selected, its alignment (cellalign::) and decimals.
struct TableCellText {
  std::string text;
  bool selected = false;
  int alignment = cellalign::kLeft;
  int decimals = 0;
  void Clear() {
    text.clear();
    selected = false;
    alignment = cellalign::kLeft;
    decimals = 0;
  }
};

class TableGrid : public virtual EDragDrop, private AxisMeasure {
 public:
  // Enter directions.
  static constexpr int kEnterStays = 0, kEnterDown = 1, kEnterRight = 2;

  TableGrid() = default;
  ~TableGrid() override = default;
  TableGrid(const TableGrid&) = delete;
  TableGrid& operator=(const TableGrid&) = delete;

  // The window's axes and painter; the horizontal axis is measured by the
  // grid's columns from then on.
  void BindTable(ViewAxis* horizontal, ViewAxis* vertical, GridPainter* painter);
  ViewAxis& H() const { return *h_; }
  ViewAxis& V() const { return *v_; }
  GridPainter& Painter() const { return *painter_; }

  // ---- Owner's data and hooks ----
  // Measures the font (the line height is 0 until then).
  virtual void AttachTable();
  // After every layout: the in-place editor makes its box here.
  virtual void PrepareEditing() {}
  // Opens the focus cell in an editor (never called by the grid itself).
  virtual void StartEditing() {}
  virtual int32_t TitleLineCount() { return 0; }
  virtual int32_t TopMargin() { return top_margin_; }
  virtual void GetDimensions(int32_t* rows, int32_t* columns) { *rows = *columns = 0; }
  // The kind (cellkind::); fills cell.
  virtual int GetCell(int32_t /*row*/, int32_t /*column*/, TableCellText* cell) {
    cell->Clear();
    return cellkind::kBlank;
  }
  // The header cell's width in pixels (the body's comes from ColumnWidth).
  virtual int32_t GetColumnHeader(int32_t /*column*/, std::string* text, int* alignment) {
    text->clear();
    *alignment = cellalign::kRight;
    return 0;
  }
  virtual int32_t ColumnWidth(int32_t /*column*/) { return 0; }
  virtual void GetRowHeader(int32_t /*row*/, std::string* text, int* alignment) {
    text->clear();
    *alignment = cellalign::kRight;
  }
  virtual int32_t RowHeaderWidth(int32_t /*row*/) { return 0; }
  // A cell's selection changed since the last repaint.
  virtual bool IsCellChanged(int32_t /*row*/, int32_t /*column*/) { return false; }
  virtual int CellStyle(bool selected, int kind);
  virtual void AdjustFocusRect(PixelBox* /*box*/) {}
  // False keeps the grid from drawing that cell.
  virtual bool MayDrawCell(const PixelBox& /*cell*/) { return true; }
  // True: the owner handled the navigation code.
  virtual bool PreviewNavigation(int /*code*/) { return false; }
  // True: the owner handled Escape.
  virtual bool OnEscapeKey() { return false; }
  virtual void BeforeKeyMove() {}
  virtual void AfterKeyMove() {}
  // False vetoes a move of the focus.
  virtual bool MayMoveFocus(int32_t /*row*/, int32_t /*column*/) { return true; }
  // True: the owner consumed the mouse event.
  virtual bool PreviewMouse(int /*kind*/, unsigned /*key_flags*/, int /*x*/, int /*y*/) { return false; }
  // Clears the pending flag and validates the box with the window system.
  virtual void ValidateArea(const PixelBox& box);

  // ---- Layout ----
  // Lays the table out in a client rectangle.
  void SetTableRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Asks for the dimensions again and fits both axes to them.
  void UpdateRanges();
  int32_t LineHeight() const { return line_height_; }
  int32_t CellMargin() const { return cell_margin_; }
  int32_t RowHeight() const { return lines_per_row_ * line_height_; }
  void SetLinesPerRow(int32_t n) { lines_per_row_ = n > 0 ? n : 1; }
  void SetTopMargin(int32_t pixels) { top_margin_ = pixels; }
  int32_t TitleHeight() { return TitleLineCount() * line_height_; }
  const PixelBox& TableRect() const { return table_; }
  int EnterDirection() const { return enter_direction_; }
  void SetEnterDirection(int d) { enter_direction_ = d; }
  int32_t TextWidthWithMargin(int32_t count, char ch);

  // ---- Columns ----
  // The last whole column from c rightwards within the data area.
  int32_t LastColumnFrom(int32_t c);
  int32_t CountColumnsFrom(int32_t c) { return LastColumnFrom(c) - c + 1; }
  // The first column from which whole columns end at c (c + 1 when c alone
  // is wider than the area).
  int32_t FirstColumnEndingAt(int32_t c);
  int32_t CountColumnsBefore(int32_t c) { return c - FirstColumnEndingAt(c - 1); }
  // Pixels between the left edges of columns a and b (negative when a > b).
  int32_t ColumnDistance(int32_t a, int32_t b);

  // ---- Cells ----
  int32_t FocusRow() const { return v_->FocusItem(); }
  int32_t FocusColumn() const { return h_->FocusItem(); }
  // The cell's pixels; false when it is not on screen (whole_only: not
  // wholly on screen).
  bool CellRect(int32_t row, int32_t column, bool whole_only, PixelBox* out);
  // False when the point hits no cell.
  bool CellFromPoint(int32_t x, int32_t y, int32_t* row, int32_t* column);
  // Moves the focus cell and scrolls it into view; false when vetoed.
  bool MoveFocusTo(int32_t row, int32_t column, bool by_press);

  // ---- Painting ----
  void DrawRect(const PixelBox& box);
  // Erases the box and leaves it for the next DrawPendingRect.
  void EraseAndMarkRect(const PixelBox& box);
  void DrawPendingRect();
  void RedrawPendingNow();
  // Everything again.
  void RepaintAll();
  void RedrawCell(int32_t row, int32_t column, int style);
  // No text: the box is only filled.
  void DrawCellText(const PixelBox& cell, int style, int alignment, int decimals, const char* text);
  void RepaintChangedCells();
  bool PendingFlag() const { return pending_; }
  // The focus mark around the focus cell when it is wholly visible; drawn by
  // inversion, so DrawFocusMarkNow twice removes it.
  bool FocusMarkVisible();
  void DrawFocusMarkNow();

  // ---- Input ----
  // A mapped navigation key (navkey::); true when handled.
  bool NavigationKey(int code);
  // True when handled.
  bool TableMouse(int kind, unsigned key_flags, int x, int y);
  // A scroll-bar code (scrollcode::) of one axis; the uncovered strip is drawn.
  void OnScrollCode(bool horizontal, int code, int32_t thumb);

 private:
  int32_t PageBefore(int32_t position) override { return CountColumnsBefore(position); }
  int32_t PageAfter(int32_t position) override { return CountColumnsFrom(position); }
  int32_t Distance(int32_t from, int32_t to) override { return ColumnDistance(from, to); }
  void EnsureFocusVisible(int32_t old_row, int32_t old_column);
  void DrawScrolledStrips();
  void PaintCell(int32_t row, int32_t column, const PixelBox& cell, TableCellText* scratch, bool by_change);

  ViewAxis* h_ = nullptr;
  ViewAxis* v_ = nullptr;
  GridPainter* painter_ = nullptr;
  int32_t line_height_ = 0;
  int32_t lines_per_row_ = 1;
  int32_t cell_margin_ = 0;
  int32_t top_margin_ = 0;
  PixelBox table_;
  PixelBox pending_rect_;
  bool pending_ = false;
  int enter_direction_ = kEnterStays;
};
