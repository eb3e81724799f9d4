// The grid of a MatrixSheet on a table: dimensions, cells, headers, widths
// and the typed text of a cell, shared by the MEDIT windows and the matrix
// controls of DBOX dialogs. The owner adds a selection part and says which
// cells it selects.
#pragma once
#include <string>
#include <utility>

#include "app/model/matrixsheet.h"
#include "framework/model/celledit.h"
#include "framework/model/selection.h"

// The pattern a cell selection keeps for the sheet's selection mode.
inline int PatternModeOf(SheetSelection mode) {
  return mode == SheetSelection::kByRow      ? EScatteredSelect::kOnePerRow
         : mode == SheetSelection::kByColumn ? EScatteredSelect::kOnePerColumn
                                             : EScatteredSelect::kFree;
}

template <class Base>
class SheetCells : public Base {
 public:
  template <class... Args>
  explicit SheetCells(MatrixSheet* sheet, Args&&... args) : Base(std::forward<Args>(args)...), cells_(sheet) {}

  void GetDimensions(int32_t* rows, int32_t* columns) override {
    *rows = cells_->Rows();
    *columns = cells_->Columns();
  }
  int GetCell(int32_t row, int32_t column, TableCellText* cell) override {
    cell->Clear();
    cell->alignment = cellalign::kRight;
    double v = 0.0;
    if (cells_->CellValue(row, column, &v) == kSheetCellBlank) return cellkind::kBlank;
    cell->text = cells_->CellText(row, column);
    cell->selected = CellSelected(row, column);
    return cellkind::kNormal;
  }
  int32_t GetColumnHeader(int32_t column, std::string* text, int* alignment) override {
    *text = cells_->ColumnHeader(column, alignment);
    return ColumnWidth(column);
  }
  int32_t ColumnWidth(int32_t) override { return this->TextWidthWithMargin(cells_->ColumnWidth(), '0'); }
  void GetRowHeader(int32_t row, std::string* text, int* alignment) override {
    *text = cells_->RowHeader(row, alignment);
    *alignment = cellalign::kCentre;
  }
  int32_t RowHeaderWidth(int32_t) override { return this->TextWidthWithMargin(cells_->RowHeaderWidth(), 'M'); }
  // A missing value or a number; anything else is refused with "Bad number".
  bool AcceptText(const std::string& text) override {
    if (MatrixSheet::ParseCellText(text, &pending_)) return true;
    this->RejectCellText();
    return false;
  }
  void StoreText(const std::string&) override {
    cells_->StoreValue(this->EditRow(), this->EditColumn(), pending_);
    CellStored();
  }

  // The sheet's selection shown by the selection part (before the table shows),
  // and the selection part's cells put into the sheet (before it is written).
  void TakePreselection() {
    for (int32_t r = 0; r < cells_->Rows(); ++r)
      for (int32_t c = 0; c < cells_->Columns(); ++c)
        if (cells_->IsSelected(r, c)) SelectCell(r, c);
  }
  void GiveSelection() {
    for (int32_t r = 0; r < cells_->Rows(); ++r)
      for (int32_t c = 0; c < cells_->Columns(); ++c) cells_->Select(r, c, CellSelected(r, c));
  }

 protected:
  virtual bool CellSelected(int32_t /*row*/, int32_t /*column*/) { return false; }
  virtual void SelectCell(int32_t /*row*/, int32_t /*column*/) {}
  virtual void CellStored() {}

  MatrixSheet* cells_;
  double pending_ = 0.0;
};
