// One selection model for every list and table: cells (an item index in a
// list, a row and column in a table), the click and extension rules that
// turn mouse clicks and Shift/Control into cell operations, and the bracket
// around every change that lets the painting layer repaint only the cells
// whose state changed. Concrete selections: a rectangle of table cells
// (ERectSelect), a free pattern of cells (EScatteredSelect) and the items of
// an EList (EListCellSelect, for lists and whole table rows). ENavigator lets
// a window look at keys first; EKeyBufferNavigator keeps type-ahead text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/model/elist.h"
#include "framework/model/scrolling.h"
#include "framework/model/toolbuttons.h"

inline bool SameCellRef(CellRef a, CellRef b) { return a.row == b.row && a.column == b.column; }

// Key preview: a window's navigator sees keys before the list or table.
class ENavigator {
 public:
  // Answers of ClassifyKey.
  static constexpr int kTaken = 0, kResets = 1, kNotMine = 2;
  virtual ~ENavigator() = default;
  virtual void ResetNavigator() {}
  // key is a character (is_key_down false) or a virtual key.
  virtual int ClassifyKey(int /*key*/, bool /*is_key_down*/) { return kNotMine; }
  // The item the navigator chose for the last key it took.
  virtual int32_t NavigatorTarget() { return 0; }
};

// Type-ahead text: at most 30 characters.
class EKeyBufferNavigator : public virtual ENavigator {
 public:
  static constexpr size_t kMaxTypeAhead = 30;
  void ResetNavigator() override { buffer_.clear(); }
  // False for a leading blank and characters outside 32..159; Backspace (8)
  // removes the last one; a 31st character is accepted and ignored.
  bool AddTypeAheadChar(int ch);
  // The rule of the type-ahead windows: a type-ahead key, upper-cased, goes
  // to the buffer while `allowed` (kTaken, or kResets when refused); every
  // other key, and every key while not allowed, is kNotMine.
  int ClassifyTypeAhead(int key, bool is_key_down, bool allowed);
  const std::string& TypeAhead() const { return buffer_; }

 private:
  std::string buffer_;
};

// The cell interface: three cells (anchor, previous, current) and the
// operations a concrete selection answers.
class ESelectCells {
 public:
  virtual ~ESelectCells() = default;
  // c lies between a and b, ends included, in either order, on both coordinates.
  virtual bool IsBetween(CellRef a, CellRef b, CellRef c);
  virtual void GetFocusCell(CellRef* /*out*/) {}
  virtual bool SameCell(CellRef a, CellRef b) { return SameCellRef(a, b); }
  virtual bool IsCellSelected(CellRef /*cell*/) { return false; }
  virtual void SetAllCells(bool /*selected*/) {}
  virtual void SetCellRange(CellRef /*a*/, CellRef /*b*/, bool /*selected*/) {}
  // Flips one cell; its new state.
  virtual bool ToggleCell(CellRef /*cell*/) { return false; }

  CellRef anchor, previous, current;
};

// Clicks and extensions, and the bracket around each change.
class EMultipleChoice : public virtual ESelectCells, public virtual ENavigator {
 public:
  // Anchor states.
  static constexpr int kNoAnchor = 0, kAnchorSet = 1, kExtending = 2;

  // Remembers every cell's state before a change.
  virtual void Snapshot() {}
  // Repaints the cells whose state differs from the snapshot.
  virtual void RepaintChanged() {}
  // Something became selected, or nothing is any more.
  virtual void SelectionPresenceChanged() {}
  virtual int32_t SelectedCount() { return 0; }
  // The keyboard's state for KeySelect.
  virtual bool ShiftHeld() { return false; }
  virtual bool ControlHeld() { return false; }

  void BeginSelectionChange();
  void EndSelectionChange();
  bool HasSelection() { return SelectedCount() > 0; }
  // A click with the mouse's key flags; no_toggle makes a click only set the anchor.
  void MouseSelect(unsigned key_flags, bool no_toggle);
  // After a key moved the focus: Shift extends from the anchor.
  void KeySelect();
  // The focus cell becomes the anchor when there is none.
  void AnchorAtFocus();
  void Click(bool clear, bool no_toggle);
  void Extend(bool clear);
  // One change that selects or clears every cell; clearing forgets the anchor.
  void SelectEverything(bool selected);
  int AnchorState() const { return anchor_state_; }
  void ForgetAnchor() { anchor_state_ = kNoAnchor; }

 private:
  uint8_t extension_mode_ = 1;
  uint8_t anchor_state_ = kNoAnchor;
  bool has_selection_ = false;
  bool had_selection_ = false;
};

// Selection change of a cell since the snapshot (as EList::SelectionChange).
constexpr int kCellUnchanged = 0, kCellNewlySelected = 1, kCellNewlyDeselected = 2;

// A rectangle of table cells. It holds one rectangle: clearing a range only
// moves a corner that lies inside it, never splits it.
class ERectSelect : public virtual EMultipleChoice {
 public:
  void Snapshot() override;
  // Rows of the rectangle; 0 when empty.
  int32_t SelectedCount() override;
  void GetFocusCell(CellRef* out) override { GetFocus(out); }
  void SetAllCells(bool selected) override;
  void SetCellRange(CellRef a, CellRef b, bool selected) override;
  bool ToggleCell(CellRef cell) override;
  bool IsCellSelected(CellRef cell) override;
  int ChangeState(int32_t row, int32_t column);
  // The owner: every cell (first and last), the focus cell.
  virtual void GetExtent(CellRef* /*first*/, CellRef* /*last*/) {}
  virtual void GetFocus(CellRef* /*out*/) {}

  bool Empty() const { return empty_; }
  CellRef From() const { return from_; }
  CellRef To() const { return to_; }

 private:
  CellRef from_, to_;
  CellRef snap_from_, snap_to_{-1, -1};
  bool empty_ = true;
};

// A free pattern of cells in a rows x columns grid; mode 1 keeps one cell a
// row (a drag selects the diagonal between its corners), mode 2 one cell a
// column. The pattern counts its selected cells.
class EScatteredSelect : public virtual EMultipleChoice {
 public:
  static constexpr int kFree = 0, kOnePerRow = 1, kOnePerColumn = 2;
  void SetGridSize(int32_t rows, int32_t columns);
  void SetPatternMode(int mode) { mode_ = mode == kOnePerRow || mode == kOnePerColumn ? mode : kFree; }
  int PatternMode() const { return mode_; }

  void Snapshot() override;
  int32_t SelectedCount() override { return count_; }
  void GetFocusCell(CellRef* out) override { GetFocus(out); }
  void SetAllCells(bool selected) override;
  // a is the anchor, b the current cell.
  void SetCellRange(CellRef a, CellRef b, bool selected) override;
  bool ToggleCell(CellRef cell) override;
  bool IsCellSelected(CellRef cell) override;
  int ChangeState(int32_t row, int32_t column);
  virtual void GetFocus(CellRef* /*out*/) {}

 private:
  uint8_t* At(int32_t row, int32_t column);
  void Set(int32_t row, int32_t column, bool selected);

  std::vector<uint8_t> grid_;  // (row, column) at row + column * rows: bit 0 now, bit 1 at the snapshot
  int32_t rows_ = 0, columns_ = 0;
  int32_t count_ = 0;
  int mode_ = kFree;
};

// The items of an EList as the cells (a cell's row is the item index):
// lists and whole table rows.
class EListCellSelect : public virtual EMultipleChoice {
 public:
  void SetSelectList(EList* list) { list_ = list; }
  EList* SelectList() const { return list_; }
  void Snapshot() override {
    if (list_) list_->MarkPainted();
  }
  int32_t SelectedCount() override { return list_ ? list_->GetSelectedCount() : 0; }
  bool IsBetween(CellRef a, CellRef b, CellRef c) override;
  bool SameCell(CellRef a, CellRef b) override { return a.row == b.row; }
  void SetAllCells(bool selected) override {
    if (list_) list_->SetAll(selected);
  }
  void SetCellRange(CellRef a, CellRef b, bool selected) override {
    if (list_) list_->SetRange(a.row, b.row, selected);
  }
  bool ToggleCell(CellRef cell) override;
  bool IsCellSelected(CellRef cell) override { return list_ && list_->IsSelected(cell.row); }

 private:
  EList* list_ = nullptr;
};
