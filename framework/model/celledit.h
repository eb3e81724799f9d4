// Text editing of table cells: one edit box serves the whole table, either
// placed over the cell being edited (in place) or in a bar above the table.
// The owner decides whether typed text is acceptable (AcceptText) and stores
// it (StoreText); a refused text keeps the box open on its cell and vetoes the
// focus move that asked for the commit. The box itself is the window's: the
// Box... operations (the Win32 EDIT control, or a fake in tests).
#pragma once
#include <cstdint>
#include <string>

#include "framework/model/tablegrid.h"

// A numeric cell's text: the missing value when the trimmed text is "NA" (any
// case) or "."; otherwise a well-formed number (signs, digits, one point,
// blanks around; no exponent). False for anything else, the empty text too.
bool ParseNumericCellText(const std::string& text, double* out);

class TableCellEdit : public virtual TableGrid {
 public:
  // Keys in the box: BoxKeyDown's answers.
  static constexpr int kBoxEdits = 0, kBoxConsumed = 1, kBoxToTable = 2;
  // The message of a refused number.
  static constexpr const char* kBadNumber = "Bad number";

  // 0x1 read-only (no in-place box, no Done button); 0x2 editable in place;
  // 0x4 editable with a Done button; applied in that order.
  void SetEditOptions(unsigned word);
  void SetInPlace(bool on) { in_place_ = on; }
  void SetDoneButton(bool on) { done_button_ = on; }
  void SetEditReadOnly(bool on) { read_only_ = on; }
  bool EditReadOnly() const { return read_only_; }
  bool InPlace() const { return in_place_; }
  bool HasDoneButton() const { return done_button_; }

  // ---- The owner ----
  virtual bool AcceptText(const std::string& /*text*/) { return false; }
  virtual void StoreText(const std::string& /*text*/) {}

  // ---- The box (the window's side) ----
  virtual bool BoxExists() { return false; }
  // Makes the box (hidden in place, shown in the bar) and, when asked, the
  // Done button.
  virtual void BoxCreate(const PixelBox& /*bar*/, const PixelBox* /*done*/) {}
  virtual void BoxDestroy() {}
  virtual void BoxSetText(const std::string& /*text*/) {}
  virtual std::string BoxText() { return {}; }
  virtual bool BoxModified() { return false; }
  virtual void BoxSetModified(bool /*on*/) {}
  virtual void BoxSelectAll() {}
  virtual void BoxShow(bool /*show*/) {}
  virtual void BoxMove(const PixelBox& /*box*/) {}
  virtual void BoxTakeFocus() {}
  virtual void BoxRepaint() {}
  // A typed character replaces the box's selection.
  virtual void BoxTypeChar(int /*ch*/) {}
  virtual void ShowEditAlert(const char* text);

  // ---- Grid slots ----
  void AttachTable() override;
  void PrepareEditing() override;
  void StartEditing() override;
  bool MayMoveFocus(int32_t row, int32_t column) override { return MoveEditTo(row, column, false); }
  bool MayDrawCell(const PixelBox& cell) override;
  void ValidateArea(const PixelBox& box) override;
  bool OnEscapeKey() override { return RevertIfModified(); }
  void AdjustFocusRect(PixelBox* box) override;

  // ---- Editing ----
  // Opens a cell: unless keep, the current edit is ended first (a refusal
  // answers false). Blank and read-only-looking cells load nothing.
  bool MoveEditTo(int32_t row, int32_t column, bool keep);
  // A pending edit validated and stored; true when nothing was pending.
  bool CommitModifiedCell();
  bool EndCellEdit();
  // Escape: a modified text goes back to the cell's stored text.
  bool RevertIfModified();
  // What a refusing AcceptText calls: "Bad number", the text selected, the
  // box focused.
  void RejectCellText();
  void LoadEditBox(const std::string& text);
  // In place: follows the edit cell when the table scrolled.
  void RepositionEditBox();
  void CreateEditWindow();
  void DestroyEditWindow();
  // The bar's box and the Done button above the table.
  PixelBox GetEditBarRect();
  PixelBox GetDoneButtonRect();
  int32_t BarWidth() const { return bar_width_; }
  int32_t BarHeight() const { return bar_height_; }
  // Table windows repaint the bar with the table; the first paint opens cell (0, 0).
  void DrawEditBar();
  // The box takes the keyboard focus back when it had it.
  void FocusEditBox();

  // ---- Keys ----
  // A key at the table window: a key-down (code mapped, navkey::) or a
  // character. True when handled.
  bool TableKey(bool is_key_down, int code, int ch);
  // A key-down in the box: kBoxEdits (the box edits with it), kBoxConsumed,
  // or kBoxToTable (the table window moves the focus with it).
  int BoxKeyDown(int code);
  // The user clicked into the box: the caret keys work inside its text.
  void BoxClicked();

  int32_t EditRow() const { return edit_row_; }
  int32_t EditColumn() const { return edit_column_; }
  bool Placed() const { return placed_; }
  bool Opened() const { return opened_; }
  bool BoxHasFocus() const { return box_focus_; }
  bool KeysLeaveBox() const { return keys_leave_box_; }

 private:
  PixelBox Narrowed(const PixelBox& cell) const;

  PixelBox box_rect_;
  int32_t bar_width_ = 0;
  int32_t bar_height_ = 0;
  bool modified_ = false;
  bool box_focus_ = false;
  bool placed_ = false;
  bool opened_ = false;
  // A cell is loaded and its edit not ended: only then does the in-place box
  // follow the view.
  bool editing_ = false;
  bool in_place_ = true;
  bool done_button_ = false;
  bool read_only_ = false;
  bool keys_leave_box_ = true;
  int32_t edit_row_ = 0;
  int32_t edit_column_ = 0;
};
