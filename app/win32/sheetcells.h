// The grid of a MatrixSheet on a table: dimensions, cells, headers, widths
// and the typed text of a cell, shared by the MEDIT windows and the matrix
// controls of DBOX dialogs. The owner adds a selection part and says which
// cells it selects.
#pragma once
#include <string>
#include <utility>

#include "app/model/matrixsheet.h"
#include "framework/model/celledit.h"
#include "framework/model/elist.h"
#include "framework/model/selection.h"
#include "framework/model/tableselect.h"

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
  // Every cell selected (Select All).
  virtual void SelectEveryCell() {}

  MatrixSheet* cells_;
  double pending_ = 0.0;
};

// The selection parts of an owner built on SheetCells (with its table):
// a rectangle (editors and viewers), whole rows, or a pattern of cells.
template <class Owner>
class SheetRectSelect : public Owner, public ETableRectSelect {
 public:
  template <class... Args>
  explicit SheetRectSelect(Args&&... args) : Owner(std::forward<Args>(args)...) {}
  bool ShiftHeld() override { return this->KeyShiftHeld(); }
  bool ControlHeld() override { return this->KeyControlHeld(); }

 protected:
  bool CellSelected(int32_t row, int32_t column) override { return IsCellSelected({column, row}); }
  void SelectEveryCell() override { SelectEverything(true); }
};

template <class Owner>
class SheetRowSelect : public Owner, public ETableLinearSelect {
 public:
  template <class... Args>
  explicit SheetRowSelect(Args&&... args) : Owner(std::forward<Args>(args)...), rows_(this->cells_->Rows()) {
    SetSelectList(&rows_);
    this->TakePreselection();
  }
  bool ShiftHeld() override { return this->KeyShiftHeld(); }
  bool ControlHeld() override { return this->KeyControlHeld(); }

 protected:
  bool CellSelected(int32_t row, int32_t) override { return rows_.IsSelected(row); }
  void SelectCell(int32_t row, int32_t) override { rows_.SetRange(row, row, true); }
  void SelectEveryCell() override { SelectEverything(true); }

 private:
  EList rows_;
};

template <class Owner>
class SheetCellSelect : public Owner, public ETableScatteredSelect {
 public:
  template <class... Args>
  explicit SheetCellSelect(Args&&... args) : Owner(std::forward<Args>(args)...) {
    SetPatternMode(PatternModeOf(this->cells_->SelectionMode()));
    SetGridSize(this->cells_->Rows(), this->cells_->Columns());
    this->TakePreselection();
  }
  bool ShiftHeld() override { return this->KeyShiftHeld(); }
  bool ControlHeld() override { return this->KeyControlHeld(); }

 protected:
  bool CellSelected(int32_t row, int32_t column) override { return IsCellSelected({column, row}); }
  void SelectCell(int32_t row, int32_t column) override { SetCellRange({column, row}, {column, row}, true); }
  void SelectEveryCell() override { SelectEverything(true); }
};
