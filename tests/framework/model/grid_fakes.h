// A painter that records what a list or table drew, and a table over a fixed
// set of column widths, for the model tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/model/gridpaint.h"
#include "framework/model/tablegrid.h"

struct FakePainter : GridPainter {
  int32_t line_height = 10, margin = 8, char_width = 6;
  std::vector<std::string> texts;  // drawn texts in order
  int fills = 0, erases = 0, validations = 0, focus_draws = 0;
  bool mark_shown = false;
  // The trailing "*" lets a test tell a highlighted text from a plain one by comparing strings;
  // the boxes and the other arguments are dropped.
  void PaintText(const PixelBox&, const PixelBox&, int style, int, int, const char* text) override {
    texts.push_back(std::string(text) + (style == cellstyle::kHighlight ? "*" : ""));
  }
  void FillBox(const PixelBox&, int) override { ++fills; }
  void EraseBox(const PixelBox&) override { ++erases; }
  void ValidateBox(const PixelBox&) override { ++validations; }
  void DrawFocusBox(const PixelBox&) override { ++focus_draws; }
  void HideFocusMark() override { mark_shown = false; }
  void ShowFocusMark() override { mark_shown = true; }
  // The width depends on the count alone, so three characters take 18 pixels whatever they are.
  int32_t TextWidth(int32_t count, char) override { return count * char_width; }
  void MeasureFont(int32_t* lh, int32_t* m) override {
    *lh = line_height;
    *m = margin;
  }
};

// Cells "r,c" of kind 1; every GetCell is counted.
class WidthsTable : public virtual TableGrid {
 public:
  explicit WidthsTable(int32_t rows = 30, std::vector<int32_t> widths = {100, 100, 100})
      : rows_(rows), widths_(std::move(widths)) {
    // The axes and the painter are members, already built when the constructor body runs, so their
    // addresses can be bound here. Virtual calls made during this constructor reach this class's
    // overrides, not those of a class derived from it.
    BindTable(&h_axis, &v_axis, &painter);
    AttachTable();
  }
  void GetDimensions(int32_t* rows, int32_t* columns) override {
    *rows = rows_;
    *columns = static_cast<int32_t>(widths_.size());
  }
  // The column indexes the vector directly, so it must lie between 0 and the number of widths less
  // one.
  int32_t ColumnWidth(int32_t c) override { return widths_[static_cast<size_t>(c)]; }
  int32_t GetColumnHeader(int32_t c, std::string* text, int* alignment) override {
    *text = "C" + std::to_string(c);
    *alignment = cellalign::kCentre;
    return ColumnWidth(c);
  }
  int GetCell(int32_t row, int32_t column, TableCellText* cell) override {
    ++cell_reads;
    cell->text = std::to_string(row) + "," + std::to_string(column);
    // Only the text and the selected flag are set; other fields of the cell keep what the caller
    // left in them.
    cell->selected = IsSelectedCell(row, column);
    return cellkind::kNormal;
  }
  // A derived table overrides this to supply a selection; by default no cell is selected.
  virtual bool IsSelectedCell(int32_t, int32_t) { return false; }
  // Changes only the stored count, which the grid sees the next time it calls GetDimensions.
  void SetRows(int32_t rows) { rows_ = rows; }

  ViewAxis h_axis{true}, v_axis{false};
  FakePainter painter;
  int64_t cell_reads = 0;

 private:
  int32_t rows_;
  std::vector<int32_t> widths_;
};
