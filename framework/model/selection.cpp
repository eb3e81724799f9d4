/*
 * Applies clicks, Shift extensions and type-ahead keys to a selection whose cells are stored by
 * one of the concrete classes. Each change made by Click, Extend or SelectEverything runs between
 * BeginSelectionChange and EndSelectionChange: the first takes a snapshot, the cell operations
 * follow, and the second repaints what differs. The cells anchor, previous and current carry an
 * extension from one call to the next. The rectangle, the grid and the list differ only in how
 * they answer the cell operations.
 */
#include "framework/model/selection.h"

#include <algorithm>
#include <cctype>

namespace {
bool Between(int32_t a, int32_t b, int32_t c) { return c >= std::min(a, b) && c <= std::max(a, b); }
}  // namespace

// ---- Type-ahead ----------------------------------------------------------------

bool EKeyBufferNavigator::AddTypeAheadChar(int ch) {
  if (ch == ' ' && buffer_.empty()) return false;
  // Backspace counts as taken even when the buffer is already empty.
  if (ch == 8) {
    if (!buffer_.empty()) buffer_.pop_back();
    return true;
  }
  if (ch < 32 || ch > 159) return false;
  if (buffer_.size() < kMaxTypeAhead) buffer_.push_back(static_cast<char>(ch));
  return true;
}

int EKeyBufferNavigator::ClassifyTypeAhead(int key, bool is_key_down, bool allowed) {
  if (!allowed || !IsTypeAheadKey(static_cast<unsigned>(key), is_key_down)) return kNotMine;
  // Only codes below 128 go through toupper; higher ones reach the buffer unchanged.
  const int ch = key < 128 ? std::toupper(key) : key;
  return AddTypeAheadChar(ch) ? kTaken : kResets;
}

// ---- Cells, clicks and extensions ------------------------------------------------

bool ESelectCells::IsBetween(CellRef a, CellRef b, CellRef c) {
  return Between(a.row, b.row, c.row) && Between(a.column, b.column, c.column);
}

void EMultipleChoice::BeginSelectionChange() {
  // The snapshot and the count must both be taken before any cell changes, or EndSelectionChange
  // has nothing true to compare with.
  Snapshot();
  had_selection_ = SelectedCount() > 0;
}

void EMultipleChoice::EndSelectionChange() {
  RepaintChanged();
  has_selection_ = SelectedCount() > 0;
  // Reported only when the selection goes from none to some or back, not when its size changes.
  if (has_selection_ != had_selection_) SelectionPresenceChanged();
}

void EMultipleChoice::MouseSelect(unsigned key_flags, bool no_toggle) {
  ResetNavigator();
  // Without Control the old selection is dropped; Control with Shift adds a range to it.
  const bool clear = ControlUpInMouseFlags(key_flags);
  if (ShiftInMouseFlags(key_flags))
    Extend(clear);
  else
    Click(clear, no_toggle);
}

void EMultipleChoice::KeySelect() {
  ResetNavigator();
  // Without Shift the cells and the anchor stay as they are.
  if (ShiftHeld()) Extend(!ControlHeld());
}

void EMultipleChoice::AnchorAtFocus() {
  if (anchor_state_ != kNoAnchor) return;
  GetFocusCell(&anchor);
  previous = anchor;
  anchor_state_ = kAnchorSet;
}

void EMultipleChoice::Click(bool clear, bool no_toggle) {
  BeginSelectionChange();
  // Clearing comes before the toggle, so in a free pattern a click on a selected cell leaves it
  // selected alone. It also happens when no_toggle is set.
  if (clear) SetAllCells(false);
  GetFocusCell(&current);
  if (!no_toggle) ToggleCell(current);
  anchor = previous = current;
  anchor_state_ = kAnchorSet;
  EndSelectionChange();
  extension_mode_ = 1;
}

void EMultipleChoice::Extend(bool clear) {
  ResetNavigator();
  BeginSelectionChange();
  if (clear) SetAllCells(false);
  // The anchor cell keeps its last value, or row 0, column 0 at first, and the extension starts
  // there.
  if (anchor_state_ == kNoAnchor) anchor_state_ = kAnchorSet;
  GetFocusCell(&current);
  if (anchor_state_ == kAnchorSet) {
    SetCellRange(anchor, current, true);
    // From now on previous marks the far end of the range, which the next extension needs to tell
    // growing from shrinking.
    anchor_state_ = kExtending;
  } else if (IsBetween(anchor, current, previous)) {
    // The range grew.
    SetCellRange(anchor, current, true);
  } else {
    // It shrank or crossed the anchor: the old side goes first.
    SetCellRange(anchor, previous, false);
    // With anchor row 2 and previous row 5, moving to row 3 clears 2 to 5 and selects 2 to 3. Both
    // happen in one bracket, so rows that end as they began need no repainting.
    SetCellRange(anchor, current, true);
  }
  previous = current;
  EndSelectionChange();
}

void EMultipleChoice::SelectEverything(bool selected) {
  BeginSelectionChange();
  SetAllCells(selected);
  if (!selected) anchor_state_ = kNoAnchor;
  EndSelectionChange();
}

// ---- Rectangle -----------------------------------------------------------------

void ERectSelect::Snapshot() {
  if (empty_) {
    snap_from_ = {0, 0};
    // An end before its start contains no cell, so ChangeState finds nothing selected in the
    // snapshot.
    snap_to_ = {-1, -1};
  } else {
    snap_from_ = from_;
    snap_to_ = to_;
  }
}

int32_t ERectSelect::SelectedCount() {
  if (empty_ || to_.row < from_.row || to_.column < from_.column) return 0;
  return to_.row - from_.row + 1;
}

void ERectSelect::SetAllCells(bool selected) {
  CellRef first, last;
  GetExtent(&first, &last);
  SetCellRange(first, last, selected);
  // Moving corners in SetCellRange need not leave an empty rectangle, so a full clear sets the
  // flag itself.
  if (!selected) empty_ = true;
}

void ERectSelect::SetCellRange(CellRef a, CellRef b, bool selected) {
  const CellRef lo{std::min(a.column, b.column), std::min(a.row, b.row)};
  const CellRef hi{std::max(a.column, b.column), std::max(a.row, b.row)};
  // Selecting replaces the old rectangle instead of joining it.
  if (selected) {
    from_ = lo;
    to_ = hi;
    empty_ = false;
    return;
  }
  if (empty_) return;
  // Clearing starts from the snapshot's corners, so it relies on a Snapshot taken for the current
  // change.
  from_ = snap_from_;
  to_ = snap_to_;
  if (CellInRect(lo, hi, from_)) from_ = hi;
  if (CellInRect(lo, hi, to_)) to_ = lo;
  if (to_.row < from_.row || to_.column < from_.column) empty_ = true;
}

bool ERectSelect::ToggleCell(CellRef cell) {
  const bool now = !IsCellSelected(cell);
  SetCellRange(cell, cell, now);
  return now;
}

bool ERectSelect::IsCellSelected(CellRef cell) { return !empty_ && CellInRect(from_, to_, cell); }

int ERectSelect::ChangeState(int32_t row, int32_t column) {
  const CellRef cell{column, row};
  const bool now = IsCellSelected(cell);
  const bool before = CellInRect(snap_from_, snap_to_, cell);
  return now && !before ? kCellNewlySelected : before && !now ? kCellNewlyDeselected : kCellUnchanged;
}

// ---- Free pattern --------------------------------------------------------------

void EScatteredSelect::SetGridSize(int32_t rows, int32_t columns) {
  rows_ = std::max(rows, 0);
  columns_ = std::max(columns, 0);
  // Resizing drops the whole pattern, snapshot bits included. The factors are widened first so
  // that the product cannot overflow 32 bits.
  grid_.assign(static_cast<size_t>(rows_) * static_cast<size_t>(columns_), 0);
  count_ = 0;
}

uint8_t* EScatteredSelect::At(int32_t row, int32_t column) {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return nullptr;
  return &grid_[static_cast<size_t>(row) + static_cast<size_t>(column) * static_cast<size_t>(rows_)];
}

void EScatteredSelect::Set(int32_t row, int32_t column, bool selected) {
  uint8_t* c = At(row, column);
  // Skipping cells already in the wanted state keeps count_ exact.
  if (!c || ((*c & 1) != 0) == selected) return;
  *c = static_cast<uint8_t>(selected ? (*c | 1) : (*c & ~1));
  count_ += selected ? 1 : -1;
}

void EScatteredSelect::Snapshot() {
  for (uint8_t& c : grid_) c = static_cast<uint8_t>((c & 1) ? (c | 2) : (c & ~2));
}

void EScatteredSelect::SetAllCells(bool selected) {
  // The one-per-row and one-per-column patterns ignore this, so a click with clear leaves their
  // other cells selected.
  if (mode_ != kFree) return;
  for (int32_t c = 0; c < columns_; ++c)
    for (int32_t r = 0; r < rows_; ++r) Set(r, c, selected);
}

void EScatteredSelect::SetCellRange(CellRef a, CellRef b, bool selected) {
  // Corners are cut to the grid, but the diagonal below still uses the uncut ones to keep its
  // slope.
  const int32_t r1 = std::max(std::min(a.row, b.row), 0), r2 = std::min(std::max(a.row, b.row), rows_ - 1);
  const int32_t c1 = std::max(std::min(a.column, b.column), 0), c2 = std::min(std::max(a.column, b.column), columns_ - 1);
  if (mode_ == kFree) {
    for (int32_t c = c1; c <= c2; ++c)
      for (int32_t r = r1; r <= r2; ++r) Set(r, c, selected);
    return;
  }
  if (!selected) return;
  if (mode_ == kOnePerRow) {
    // The diagonal between the two corners.
    const bool above = a.row <= b.row, left = a.column <= b.column;
    // d is the column offset from b at the top row, chosen so that it reaches 0 at b's row. With a
    // at row 1, column 1 and b at row 3, column 5, it starts at -2 and rows 1 to 3 get columns 3,
    // 4 and 5.
    int32_t step, d;
    if (above && left) {
      step = 1, d = a.row - b.row;
    } else if (!above && !left) {
      step = 1, d = 0;
    } else if (!above && left) {
      step = -1, d = 0;
    } else {
      step = -1, d = b.row - a.row;
    }
    for (int32_t r = std::min(a.row, b.row); r <= std::max(a.row, b.row); ++r, d += step) {
      if (r < r1 || r > r2) continue;
      // In a box taller than wide, the rows left over stay in a's column.
      const int32_t keep = std::clamp(b.column + d, c1, c2);
      for (int32_t c = 0; c < columns_; ++c) Set(r, c, c == keep);
    }
    return;
  }
  int32_t row = r1;
  for (int32_t c = c1; c <= c2; ++c) {
    for (int32_t r = 0; r < rows_; ++r) Set(r, c, r == row);
    // Runs down from the top row and stays on the last: rows 2 to 3 over four columns give 2, 3,
    // 3, 3.
    if (row < r2) ++row;
  }
}

bool EScatteredSelect::ToggleCell(CellRef cell) {
  uint8_t* c = At(cell.row, cell.column);
  if (!c) return false;
  const bool now = (*c & 1) == 0;
  Set(cell.row, cell.column, now);
  return now;
}

bool EScatteredSelect::IsCellSelected(CellRef cell) {
  const uint8_t* c = At(cell.row, cell.column);
  return c && (*c & 1);
}

int EScatteredSelect::ChangeState(int32_t row, int32_t column) {
  const uint8_t* c = At(row, column);
  if (!c) return kCellUnchanged;
  const int bits = *c & 3;
  // Bit 0 alone means selected since the snapshot, bit 1 alone means deselected since; 0 and 3
  // mean no change.
  return bits == 1 ? kCellNewlySelected : bits == 2 ? kCellNewlyDeselected : kCellUnchanged;
}

// ---- List items ----------------------------------------------------------------

bool EListCellSelect::IsBetween(CellRef a, CellRef b, CellRef c) { return Between(a.row, b.row, c.row); }

bool EListCellSelect::ToggleCell(CellRef cell) {
  // Checked here because the row may come from a focus cell outside the list.
  if (!list_ || cell.row < 0 || cell.row >= list_->GetCount()) return false;
  const bool now = !list_->IsSelected(cell.row);
  list_->SetRange(cell.row, cell.row, now);
  return now;
}
