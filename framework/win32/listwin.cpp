/*
 * Connects list views to window messages: keys and scroll codes go to the list view and its scroll
 * axes, and then either the pending items or the whole list are repainted. The line document adds
 * layout, a horizontal axis and the activation of an item. The list document walks its selection
 * for dragging and export.
 */
#include "framework/win32/listwin.h"

#include "framework/win32/application.h"

// ---- EScrollList -----------------------------------------------------------------

void EScrollList::AttachListWindow(HWND window) {
  SetWindow(window);
  VViewScroll::BindWindow(window);
  MeasureFont();
}

bool EScrollList::OnKey(UINT message, WPARAM key, bool is_key_down) {
  // Other key messages still reach ListKey, with down false and navigation code 0.
  const bool down = message == WM_KEYDOWN && is_key_down;
  return ListKey(down, static_cast<int>(key), down ? MapNavigationKey(key) : 0);
}

void EScrollList::OnVScroll(int code, int position) {
  if (VViewScroll::HandleBarCode(code, position)) RepaintPending();
}

// ---- DialogSelectList --------------------------------------------------------------

void DialogSelectList::PaintVisible(HDC dc, const RECT& update) {
  BeginFrameworkPaint(dc);
  DrawItems(ToBox(update), V().Position());
  EndFrameworkPaint();
}

bool DialogSelectList::OnKey(UINT message, WPARAM key, bool is_key_down) {
  const bool handled = EScrollList::OnKey(message, key, is_key_down);
  if (handled) Refresh();
  return handled;
}

void DialogSelectList::OnVScroll(int code, int position) {
  VViewScroll::HandleBarCode(code, position);
  Refresh();
  SetScrolling(false);
}

// ---- ELineDocument -----------------------------------------------------------------

void ELineDocument::LayoutToClient() {
  // With a client width of 200 and a left margin of 5 the list runs from 6 to 199, a page of 193
  // pixels.
  RECT r;
  GetInsetClientRect(&r);
  r.left += LeftMargin();
  SetListRect(r.left, r.top, r.right, r.bottom);
  HViewScroll::SetPageSize(r.right - r.left);
  HViewScroll::FitMaximumToRangeEnd();
  HViewScroll::SetScrollArea(r.left, r.top, r.right, r.bottom);
  ItemsChanged();
}

void ELineDocument::ItemsChanged() {
  ResetNavigator();
  // Before the window is attached the navigator alone is reset. Afterwards an empty list gives a
  // range end of -1.
  if (!(State() & kAttached)) return;
  V().SetRangeEnd(ItemCount() - 1);
  V().FitMaximumToRangeEnd();
  V().ClampFocus();
  Refresh();
}

bool ELineDocument::OnMouse(int kind, WPARAM key_flags, int x, int y) {
  const bool handled = EScrollList::OnMouse(kind, key_flags, x, y);
  if (handled && LastClickKind() == kClickDouble) {
    // Cleared before the item is activated, so that the same double click cannot activate it
    // again.
    SetLastClickKind(kClickNone);
    ActivateItem(V().FocusItem());
    if (EApplication* app = EApplication::Get()) app->RefreshMenusIfChanged();
  }
  return handled;
}

bool ELineDocument::OnKey(UINT message, WPARAM key, bool is_key_down) {
  EScrollList::OnKey(message, key, is_key_down);
  // A key can leave a double click behind as well, and then opens the focus item like the mouse
  // does.
  if (LastClickKind() == kClickDouble) {
    SetLastClickKind(kClickNone);
    ActivateItem(V().FocusItem());
    if (EApplication* app = EApplication::Get()) app->RefreshMenusIfChanged();
  } else {
    RepaintPending();
  }
  return true;
}

void ELineDocument::OnHScroll(int code, int position) {
  // The text moves under the fixed list area: the whole area is drawn again.
  if (HViewScroll::HandleBarCode(code, position)) Refresh();
}

void ELineDocument::SetHorizontalExtent(int32_t width) {
  if (LineHeight() == 0) MeasureFont();
  // A zero margin would divide by zero below. With a margin of 8 a width of 805 gives the range
  // end 100.
  const int32_t step = CellMargin() > 0 ? CellMargin() : 1;
  HViewScroll::SetStep(1);
  HViewScroll::SetItemPixels(step);
  HViewScroll::SetRangeEnd(width / step);
  HViewScroll::FitMaximumToRangeEnd();
}

// ---- EListDocument -----------------------------------------------------------------

EListDocument::EListDocument(unsigned drag_options) {
  SetList(this);
  SetOptions(drag_options);
}

void EListDocument::ScrollByZone(int32_t, int32_t y) {
  if (y < V().Area().top) V().ScrollTo(V().Position() - V().Step());
  if (y >= V().Area().bottom) V().ScrollTo(V().Position() + V().Step());
  RepaintPending();
}

bool EListDocument::GetDraggedItem(bool first, intptr_t* item) {
  // With rows 2 and 5 selected the calls give 2, then 5, then false; the cursor then stands at the
  // count, so further calls stay false until first is set.
  if (first) drag_cursor_ = -1;
  for (int32_t i = drag_cursor_ + 1; i < GetCount(); ++i) {
    if (IsSelected(i)) {
      drag_cursor_ = i;
      *item = GetItem(i);
      return true;
    }
  }
  drag_cursor_ = GetCount();
  return false;
}

int32_t EListDocument::RowCount(bool selection_only) {
  // An empty selection means all rows: 3 of 10 selected gives 3, none gives 10. IsRowIncluded
  // falls back in the same way, so the two agree.
  return selection_only && GetSelectedCount() > 0 ? GetSelectedCount() : GetCount();
}

bool EListDocument::IsRowIncluded(bool selection_only, int32_t row) {
  return !(selection_only && GetSelectedCount() > 0) || IsSelected(row);
}

void EListDocument::GetColumnHeader(int32_t, std::string* text, int32_t* width, char* kind) {
  *text = Title();
  *width = static_cast<int32_t>(text->size());
  *kind = 'N';
}

int EListDocument::GetExportCell(int32_t row, int32_t, std::string* text, double* value) {
  *value = 0;
  FormatItem(GetItem(row), text);
  return text->empty() ? exportcell::kEmpty : exportcell::kText;
}
