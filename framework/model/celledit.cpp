/*
 * Runs the one edit box that serves a table's cells. A focus move goes through MoveEditTo, which
 * ends the current edit in EndCellEdit, where AcceptText can refuse and stop the move, and then
 * fills the box in LoadEditBox. An in-place edit can outlive its visibility: editing_ stays set
 * while placed_ is false, and RepositionEditBox shows the box again once its cell is back in view.
 * keys_leave_box_ decides whether the caret keys move the table's focus or the caret.
 */
#include "framework/model/celledit.h"

#include <cctype>

#include "core/base/hooks.h"
#include "core/base/missing.h"
#include "framework/model/fields.h"

bool ParseNumericCellText(const std::string& text, double* out) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  const std::string t = text.substr(b, e - b);
  // The text is trimmed first, so " na " counts as missing too.
  if (t == "." || (t.size() == 2 && std::toupper(static_cast<unsigned char>(t[0])) == 'N' &&
                   std::toupper(static_cast<unsigned char>(t[1])) == 'A')) {
    *out = MissingValue;
    return true;
  }
  if (t.empty()) return false;
  double v = 0;
  // Zero means success, and no bounds are imposed. out is left alone when the text is refused.
  if (ParseRealFieldText(t, &v, kNoFieldBound, kNoFieldBound, true) != 0) return false;
  *out = v;
  return true;
}

// A later bit overrides an earlier one: 0x3 ends up editable in place, and 0x5 editable in the bar
// with a Done button. Settings that no given bit touches keep their values.
void TableCellEdit::SetEditOptions(unsigned word) {
  if (word & 0x1) {
    read_only_ = true;
    in_place_ = false;
    done_button_ = false;
  }
  if (word & 0x2) {
    read_only_ = false;
    in_place_ = true;
  }
  if (word & 0x4) {
    read_only_ = false;
    done_button_ = true;
  }
}

void TableCellEdit::ShowEditAlert(const char* text) {
  if (Hooks().show_alert) Hooks().show_alert(text);
}

// The bar's size comes from the text metrics, so its rectangles are meaningful only after this has
// run.
void TableCellEdit::AttachTable() {
  TableGrid::AttachTable();
  bar_width_ = Painter().TextWidth(20, '0');
  bar_height_ = 2 * LineHeight();
}

void TableCellEdit::PrepareEditing() {
  if (!read_only_) CreateEditWindow();
}

void TableCellEdit::StartEditing() {
  if (!read_only_) MoveEditTo(0, 0, true);
}

// False keeps the table from painting over the box. box_rect_ holds the full cell, not the
// narrowed one, so its corner can be compared with the cell's directly.
bool TableCellEdit::MayDrawCell(const PixelBox& cell) {
  if (in_place_ && placed_ && cell.left == box_rect_.left && cell.top == box_rect_.top) {
    BoxRepaint();
    return false;
  }
  return true;
}

void TableCellEdit::ValidateArea(const PixelBox& box) {
  TableGrid::ValidateArea(box);
  RepositionEditBox();
}

void TableCellEdit::AdjustFocusRect(PixelBox* box) {
  if (!in_place_ || read_only_) return;
  box->left -= 1;
  box->top -= 1;
  box->right += 3;
  box->bottom += 1;
}

PixelBox TableCellEdit::Narrowed(const PixelBox& cell) const {
  const int32_t half = CellMargin() / 2;
  return {cell.left + half, cell.top, cell.right - half, cell.bottom};
}

bool TableCellEdit::MoveEditTo(int32_t row, int32_t column, bool keep) {
  if (read_only_) return true;
  // A refusal returns before edit_row_ and edit_column_ change, so the box still belongs to the
  // cell whose text was refused.
  if (!keep && !EndCellEdit()) return false;
  TableCellText cell;
  const int kind = GetCell(row, column, &cell);
  // The move itself is allowed; there is just nothing to edit in such a cell.
  if (kind == cellkind::kReadOnlyLook || kind == cellkind::kBlank) return true;
  edit_row_ = row;
  edit_column_ = column;
  LoadEditBox(cell.text);
  return true;
}

void TableCellEdit::LoadEditBox(const std::string& text) {
  if (!BoxExists()) CreateEditWindow();
  BoxSetText(text);
  BoxSetModified(false);
  BoxSelectAll();
  editing_ = true;
  if (in_place_) {
    BoxShow(false);
    PixelBox cell;
    // The cell is out of view. editing_ is already set, so RepositionEditBox can place the box
    // after a scroll.
    if (!CellRect(edit_row_, edit_column_, true, &cell)) {
      placed_ = false;
      return;
    }
    box_rect_ = cell;
    BoxMove(Narrowed(cell));
    BoxShow(true);
    box_focus_ = true;
    placed_ = true;
  }
  if (box_focus_) BoxTakeFocus();
  BoxRepaint();
  keys_leave_box_ = true;
  opened_ = true;
  modified_ = false;
  placed_ = true;
}

bool TableCellEdit::EndCellEdit() {
  modified_ = false;
  std::string text;
  if (placed_) {
    modified_ = BoxModified();
    if (modified_) {
      text = BoxText();
      // Cut before the check, so that AcceptText and StoreText see the same text: 300 characters
      // become 255.
      if (text.size() > 255) text.resize(255);
      if (!AcceptText(text)) return false;
    }
  }
  if (in_place_) BoxShow(false);
  box_focus_ = false;
  // Cleared before the cell is stored or redrawn; otherwise MayDrawCell would still refuse to
  // paint it.
  placed_ = false;
  editing_ = false;
  if (modified_) {
    StoreText(text);
    BoxSetModified(false);
  } else if (in_place_ && opened_) {
    RedrawCell(edit_row_, edit_column_, cellstyle::kWindow);
  }
  return true;
}

bool TableCellEdit::CommitModifiedCell() {
  // Moving to the same cell ends the edit and then reloads the box with the stored text.
  if (placed_ && BoxModified()) return MoveEditTo(edit_row_, edit_column_, false);
  return true;
}

bool TableCellEdit::RevertIfModified() {
  if (!placed_ || !BoxModified()) return false;
  // With keep set, EndCellEdit is skipped, so the typed text is dropped without being validated.
  MoveEditTo(edit_row_, edit_column_, true);
  return true;
}

void TableCellEdit::RejectCellText() {
  ShowEditAlert(kBadNumber);
  BoxSelectAll();
  box_focus_ = true;
  BoxTakeFocus();
}

void TableCellEdit::RepositionEditBox() {
  if (!in_place_ || read_only_) return;
  if (!BoxExists()) CreateEditWindow();
  if (!editing_) return;
  PixelBox cell;
  if (!CellRect(edit_row_, edit_column_, true, &cell)) {
    if (placed_) BoxShow(false);
    placed_ = false;
    return;
  }
  // Nothing has scrolled, so the box is not hidden and shown again needlessly.
  if (placed_ && cell.left == box_rect_.left && cell.top == box_rect_.top) return;
  box_rect_ = cell;
  BoxShow(false);
  BoxMove(Narrowed(cell));
  BoxShow(true);
  BoxRepaint();
  placed_ = true;
}

void TableCellEdit::CreateEditWindow() {
  if (BoxExists()) return;
  const PixelBox bar = GetEditBarRect();
  const PixelBox done = GetDoneButtonRect();
  BoxCreate(bar, done_button_ ? &done : nullptr);
}

void TableCellEdit::DestroyEditWindow() {
  if (BoxExists()) BoxDestroy();
  placed_ = editing_ = box_focus_ = false;
}

PixelBox TableCellEdit::GetEditBarRect() {
  const int32_t lh = LineHeight();
  // With a line height of 16 and a top margin of 40, top is 40 - 32 + 8 - 2 = 14 and the bottom 14
  // + 20 = 34.
  const int32_t top = TopMargin() - 2 * lh + lh / 2 - 2;
  return {5, top, 5 + bar_width_, top + lh + 4};
}

PixelBox TableCellEdit::GetDoneButtonRect() {
  const PixelBox bar = GetEditBarRect();
  // The button starts 15 pixels after the bar's right edge and is 80 wide.
  return {bar_width_ + 20, bar.top, bar_width_ + 100, bar.bottom};
}

void TableCellEdit::DrawEditBar() {
  if (read_only_) return;
  // opened_ is set only once a cell has been loaded, so if cell (0, 0) is blank each paint tries
  // again.
  if (!opened_) StartEditing();
  BoxRepaint();
}

void TableCellEdit::FocusEditBox() {
  if (box_focus_) BoxTakeFocus();
  keys_leave_box_ = true;
}

bool TableCellEdit::TableKey(bool is_key_down, int code, int ch) {
  // A character typed at the table starts or continues the edit in the box; after a load the whole
  // text is selected, so the first one replaces it.
  if (placed_ && !is_key_down) {
    BoxTypeChar(ch);
    box_focus_ = true;
    BoxTakeFocus();
    return true;
  }
  return is_key_down && NavigationKey(code);
}

int TableCellEdit::BoxKeyDown(int code) {
  switch (code) {
    case navkey::kUp:
    case navkey::kDown:
    case navkey::kPageUp:
    case navkey::kPageDown: return kBoxToTable;
    case navkey::kLeft:
    case navkey::kRight:
    case navkey::kHome:
    case navkey::kEnd:
    case navkey::kSpace: return keys_leave_box_ ? kBoxToTable : kBoxEdits;
    case navkey::kReturn:
      // A refused text stays in the box: the key is spent on the refusal.
      if (placed_ && BoxModified()) {
        MoveEditTo(edit_row_, edit_column_, false);
        return kBoxConsumed;
      }
      return kBoxToTable;
    // The first Escape undoes the typing; the next finds nothing modified and goes to the table.
    case navkey::kEscape: return RevertIfModified() ? kBoxConsumed : kBoxToTable;
    default: return kBoxEdits;
  }
}

void TableCellEdit::BoxClicked() {
  box_focus_ = true;
  BoxTakeFocus();
  // Holds until LoadEditBox or FocusEditBox gives the caret keys back to the table.
  keys_leave_box_ = false;
}
