/*
 * Draws a scrolling list through a painter and turns mouse and key events into focus and selection
 * changes. The view object v_ holds position, page, range and focus, while this code maps items to
 * pixel rows. Changes are not drawn directly: a scroll leaves a strip, or SetDrawArea marks the
 * whole area, and RepaintPending passes the result to DrawItems. Subclasses supply item texts, as
 * ESelectListView does from its list. The list rectangle must be set before rows can be hit or
 * drawn.
 */
#include "framework/model/listview.h"

#include <algorithm>

#include "framework/model/tablegrid.h"

void ListView::OnFocusItem(int32_t item) {
  v_->SetFocusItem(item);
  // Without select-on-click the selection follows the focus.
  if (!SelectsOnClick()) Click(true, ClickOnlyAnchors());
}

void ListView::MeasureFont() {
  painter_->MeasureFont(&line_height_, &cell_margin_);
  LayoutStops();
}

void ListView::SetListRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // A line height of 0 means the font has not been measured yet, and the row height is needed
  // below.
  if (line_height_ == 0) MeasureFont();
  const int32_t ppi = RowPixels();
  v_->SetItemPixels(ppi);
  top += HeaderHeight();
  // Whole rows only: 100 pixels with 16-pixel rows give a page of 6 and an area 96 high. The
  // header has already been taken off the top.
  const int32_t page = ppi > 0 ? std::max<int32_t>((bottom - top) / ppi, 0) : 0;
  v_->SetPageSize(page);
  v_->SetScrollArea(left, top, right, top + page * ppi);
  v_->FitMaximumToRangeEnd();
}

int32_t ListView::ItemFromY(int32_t y) const {
  const int32_t ppi = RowPixels();
  // Does not limit the result to existing items; ListMouse does that with RangeEnd.
  return ppi > 0 ? v_->Position() + (y - v_->Area().top) / ppi : v_->Position();
}

bool ListView::ItemRect(int32_t item, PixelBox* out) const {
  const int32_t k = item - v_->Position();
  // Rows outside the current page have no rectangle, and *out is then left unchanged.
  if (k < 0 || k >= v_->PageSize()) return false;
  const PixelBox& a = v_->Area();
  const int32_t top = a.top + k * RowPixels();
  *out = {a.left, top, a.right, top + RowPixels()};
  return BoxesOverlap(*out, a);
}

void ListView::UpdateItemCount(int32_t count) {
  // A count of 0 gives a range end of -1. The maximum is fitted afterwards because it depends on
  // the range end.
  v_->SetRangeEnd(count - 1);
  v_->FitMaximumToRangeEnd();
  v_->ClampFocus();
  Refresh();
}

void ListView::ResetList(int32_t count) {
  v_->SetMinimum(0);
  v_->SetRangeEnd(count - 1);
  v_->FitMaximumToRangeEnd();
  v_->SetTop(0);
  // The selection is set before Refresh, so the redraw already shows it.
  Click(true, ClickOnlyAnchors());
  Refresh();
}

void ListView::DrawTabbedText(const std::string& text, const PixelBox& box, int style) {
  const int32_t offset = TextOffset();
  const int32_t default_tab = painter_->TextWidth(8, '0');
  int32_t y = box.top;
  size_t start = 0;
  int k = 0;
  // With <=, an empty text or one ending in a tab still gets its last, empty segment; the break
  // below ends the loop.
  while (start <= text.size()) {
    size_t end = text.find_first_of("\t\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string segment = text.substr(start, end - start);
    int32_t left = 0, right = 0;
    const int alignment = GetColumnStop(k, &left, &right);
    PixelBox cell;
    int align = cellalign::kLeft;
    // Past the defined stops, columns fall every eight '0' widths and run to the right edge of the
    // box.
    if (alignment == kNoStop) {
      cell = {box.left + k * default_tab, y, box.right, y + line_height_};
    } else {
      cell = {box.left + left - offset, y, box.left + right - offset, y + line_height_};
      align = alignment;
    }
    // An odd margin puts the extra pixel on the right: a margin of 9 leaves 4 on the left and 5 on
    // the right.
    const PixelBox inside{cell.left + cell_margin_ / 2, cell.top, cell.right - (cell_margin_ + 1) / 2, cell.bottom};
    if (!segment.empty()) painter_->PaintText(inside, cell, style, align, 0, segment.c_str());
    if (end >= text.size()) break;
    if (text[end] == '\n') {
      y += line_height_;
      k = 0;
    } else {
      ++k;
    }
    start = end + 1;
  }
}

void ListView::DrawItems(const PixelBox& box, int32_t first) {
  painter_->BeginDrawing(box);
  painter_->EraseBox(box);
  std::string text;
  const int32_t ppi = RowPixels();
  const PixelBox& a = v_->Area();
  if (ppi > 0) {
    const int32_t top = v_->Position();
    // Rows before first are skipped although the box was erased, so first must not lie below the
    // topmost item the box touches.
    for (int32_t item = std::max(first, top); item < top + v_->PageSize(); ++item) {
      const int32_t y = a.top + (item - top) * ppi;
      const PixelBox row{a.left, y, a.right, y + ppi};
      if (!BoxesOverlap(row, box)) continue;
      bool selected = false;
      text.clear();
      // The first item without text ends the list, and the rows after it stay erased.
      if (!GetItemText(item, &text, &selected)) break;
      const int style = selected ? cellstyle::kHighlight : cellstyle::kWindow;
      if (selected) painter_->FillBox(row, style);
      DrawTabbedText(text, row, style);
    }
  }
  if (HeaderHeight() > 0) {
    const PixelBox band{a.left, a.top - HeaderHeight(), a.right, a.top};
    if (BoxesOverlap(band, box)) {
      GetHeaderText(&text);
      painter_->FillBox(band, cellstyle::kButtonFace);
      DrawTabbedText(text, band, cellstyle::kButtonFace);
    }
  }
  painter_->ValidateBox(box);
  v_->ClampFocus();
  painter_->EndDrawing();
}

void ListView::RedrawItem(int32_t item) {
  PixelBox row;
  if (ItemRect(item, &row)) DrawItems(row, item);
}

void ListView::SetDrawArea(bool with_header) {
  // Only notes the area and its first item; nothing is drawn until RepaintPending.
  pending_ = v_->Area();
  if (with_header) pending_.top -= HeaderHeight();
  pending_top_ = v_->Position();
  pending_flag_ = true;
}

void ListView::RepaintPending() {
  PixelBox strip;
  // A strip left by scrolling takes the place of the area noted earlier.
  if (v_->TakePendingStrip(&strip)) {
    pending_ = strip;
    pending_top_ = v_->RepaintStart();
    pending_flag_ = true;
  }
  if (pending_flag_) {
    // If the noted first item is past the range or above the current top, the strip no longer
    // matches the list, so the whole area is noted instead.
    if (v_->RangeEnd() < pending_top_ || pending_top_ < v_->Position()) {
      SetDrawArea(false);
      if (v_->RangeEnd() < v_->Position()) v_->SetTop(v_->Maximum());
    }
    DrawItems(pending_, pending_top_);
  }
  pending_flag_ = false;
}

void ListView::Refresh() {
  SetDrawArea(true);
  RepaintPending();
}

void ListView::PaintChangedItems() {
  const int32_t top = v_->Position();
  // A short list ends before its page does, hence the smaller of the two limits.
  const int32_t last = std::min(top + v_->PageSize() - 1, v_->RangeEnd());
  for (int32_t item = top; item <= last; ++item)
    if (IsItemChanged(item)) RedrawItem(item);
}

bool ListView::IsFocusItemVisible() const {
  PixelBox row;
  return ItemRect(v_->FocusItem(), &row);
}

void ListView::DrawFocusMarkNow() {
  PixelBox row;
  if (ItemRect(v_->FocusItem(), &row)) painter_->DrawFocusBox(row);
}

bool ListView::ListMouse(int kind, unsigned key_flags, int x, int y) {
  ResetNavigator();
  const PixelBox& a = v_->Area();
  const bool inside_x = x >= a.left && x < a.right;
  const bool above = y < a.top, below = y >= a.bottom;
  if (AnchorState() == kNoAnchor) AnchorAtFocus();
  // An event the drag takes goes no further: focus and selection stay as they are.
  if (DragSeesEvent(kind, x, y)) {
    // A drag held above or below the list scrolls it.
    if (Dragging() && DragScrolls() && kind == mousekind::kMove) {
      if (above) v_->ScrollTo(v_->Position() - v_->Step());
      if (below) v_->ScrollTo(v_->Position() + v_->Step());
      RepaintPending();
    }
    return false;
  }
  const int32_t old = v_->FocusItem();
  int32_t target = old;
  if (inside_x && !above && !below &&
      (kind == mousekind::kPress || kind == mousekind::kMove || (kind == mousekind::kDoubleClick && DoubleClickMoves()))) {
    // A press in the empty space below the last item lands on that item: with 4 items, row 7 gives
    // item 3.
    target = std::min(ItemFromY(y), v_->RangeEnd());
  } else if (inside_x && (above || below) && kind == mousekind::kMove) {
    // Outside the list, each move event shifts the focus by one item and scrolls it into view.
    v_->SetFocusItem(old + (above ? -1 : 1));
    v_->EnsureFocusVisible(2);
    target = v_->FocusItem();
    RepaintPending();
  } else if (kind == mousekind::kRelease) {
    return DragRelease(x, y, key_flags);
  } else {
    return false;
  }
  // A double click on the focused item is recorded for the caller without touching the selection.
  if (kind == mousekind::kDoubleClick && target == old) {
    SetLastClickKind(kClickDouble);
    return true;
  }
  if (kind == mousekind::kMove && target == old) return true;
  SetLastClickKind(kClickNone);
  // Rows may be redrawn while the focus moves, so the mark is taken off first and put back
  // afterwards.
  painter_->HideFocusMark();
  OnFocusItem(target);
  painter_->ShowFocusMark();
  // The last argument is evaluated after OnFocusItem, so it sees the selection as that call left
  // it.
  ApplyClickRule(kind, key_flags, x, y, kind == mousekind::kPress && IsCellSelected({0, target}));
  return true;
}

bool ListView::ListKey(bool is_key_down, int key, int code) {
  switch (ClassifyKey(key, is_key_down)) {
    case kTaken:
      painter_->HideFocusMark();
      // Goes straight to the view rather than through OnFocusItem, so no click is applied to the
      // target.
      v_->SetFocusItem(NavigatorTarget());
      v_->EnsureFocusVisible(2);
      RepaintPending();
      painter_->ShowFocusMark();
      return true;
    case kResets:
      ResetNavigator();
      return false;
    default: break;
  }
  if (code == navkey::kEscape && EscapeKeepsSelection()) return false;
  // Space and Escape return here, before the navigation code, so the focus does not move. Without
  // select-on-click they continue below.
  if (SelectsOnClick()) {
    if (code == navkey::kSpace) {
      Click(false, false);
      return true;
    }
    if (code == navkey::kEscape) {
      SelectEverything(false);
      return true;
    }
  }
  if (AnchorState() == kNoAnchor) AnchorAtFocus();
  // Kept for comparison: a key that cannot move the focus, as at the end of the list, leaves the
  // selection alone.
  const int32_t before = v_->FocusItem();
  painter_->HideFocusMark();
  v_->OnNavigationKey(code);
  RepaintPending();
  painter_->ShowFocusMark();
  const bool moved = v_->FocusItem() != before;
  // Shift extends from the anchor; otherwise, without select-on-click, the
  // selection follows the focus as it does for a click.
  if (moved && ShiftHeld())
    KeySelect();
  else if (moved && !SelectsOnClick())
    Click(true, ClickOnlyAnchors());
  // Return stands for a double click when DoubleClickMoves is true and then counts as handled even
  // without movement. Otherwise it is recorded as kClickEnter.
  SetLastClickKind(code == navkey::kReturn ? (DoubleClickMoves() ? kClickDouble : kClickEnter) : kClickNone);
  return moved || (code == navkey::kReturn && DoubleClickMoves());
}

bool ESelectListView::GetItemText(int32_t item, std::string* text, bool* selected) {
  EList* list = List();
  // Returning false for a missing list or an index out of range is what stops the loop in
  // DrawItems.
  if (!list || item < 0 || item >= list->GetCount()) return false;
  FormatItem(list->GetItem(item), text);
  *selected = list->IsSelected(item);
  return true;
}

void ESelectListView::FormatItem(EList::Value value, std::string* text) {
  // Values are taken as pointers to zero-terminated text, with null shown as an empty row. A list
  // holding other values needs its own FormatItem.
  const char* s = reinterpret_cast<const char*>(value);
  *text = s ? s : "";
}
