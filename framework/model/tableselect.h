// Selections bound to a table grid: a rectangle (spreadsheet and report
// windows, dialog tables), a free pattern (user-dialog and matrix tables) and
// whole rows through an EList (the series and global-variable windows). Each
// takes the table's focus cell as the selection's focus, repaints the cells
// whose state changed, anchors before a key moves the focus and extends with
// Shift after it, and applies the click rule of the selection to clicks.
#pragma once
#include "framework/model/selection.h"
#include "framework/model/tablegrid.h"

// The parts every binding shares.
template <class Selection>
class ETableSelectBinding : public virtual TableGrid, public Selection {
 public:
  void GetFocus(CellRef* out) { *out = {FocusColumn(), FocusRow()}; }
  void RepaintChanged() override { RepaintChangedCells(); }
  void BeforeKeyMove() override { this->AnchorAtFocus(); }
  void AfterKeyMove() override { this->KeySelect(); }
  void SelectOnPressClick(unsigned key_flags) override { this->MouseSelect(key_flags, ClickOnlyAnchors()); }
  void SelectOnReleaseClick(int, int, unsigned key_flags) override { this->MouseSelect(key_flags, ClickOnlyAnchors()); }
};

class ETableRectSelect : public ETableSelectBinding<ERectSelect> {
 public:
  void GetExtent(CellRef* first, CellRef* last) override {
    *first = {H().Minimum(), V().Minimum()};
    *last = {H().RangeEnd(), V().RangeEnd()};
  }
  void GetFocus(CellRef* out) override { ETableSelectBinding::GetFocus(out); }
  bool IsCellChanged(int32_t row, int32_t column) override { return ChangeState(row, column) != kCellUnchanged; }
};

class ETableScatteredSelect : public ETableSelectBinding<EScatteredSelect> {
 public:
  explicit ETableScatteredSelect(int mode = kFree) { SetPatternMode(mode); }
  void GetFocus(CellRef* out) override { ETableSelectBinding::GetFocus(out); }
  bool IsCellChanged(int32_t row, int32_t column) override { return ChangeState(row, column) != kCellUnchanged; }
  // Space flips the focus cell and keeps the rest.
  bool PreviewNavigation(int code) override {
    if (code != navkey::kSpace) return false;
    Click(false, false);
    return true;
  }
};

// Rows are the list's items; a cell's row is the item.
class ETableLinearSelect : public ETableSelectBinding<EListCellSelect> {
 public:
  void GetFocusCell(CellRef* out) override { *out = {0, FocusRow()}; }
  bool IsCellChanged(int32_t row, int32_t /*column*/) override {
    return SelectList() && SelectList()->SelectionChange(row) != EList::kUnchanged;
  }
};
