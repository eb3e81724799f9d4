// Lists on windows: EScrollList draws the list view of framework/model/
// listview through the window's display and scrolls its vertical axis;
// DialogSelectList is the object of a "DialogList" control; ELineDocument is
// a list window (with a horizontal axis in cell margins), and EListDocument a
// list window over its own EList (the base of the data-file window).
#pragma once
#include <cstdint>
#include <string>

#include "framework/model/export.h"
#include "framework/model/listview.h"
#include "framework/win32/dialogctl.h"
#include "framework/win32/document.h"
#include "framework/win32/gridpainter.h"

class EScrollList : public virtual ListView,
                    public virtual EMouse,
                    public virtual EDisplay,
                    public virtual VViewScroll {
 public:
  EScrollList() { BindList(static_cast<VViewScroll*>(this), &painter_); }
  void AttachListWindow(HWND window);

  // The display's focus mark is the focus item's.
  bool HasFocusMark() override { return IsFocusItemVisible(); }
  void EraseFocusMark() override { DrawFocusMarkNow(); }
  void DrawFocusMark() override { DrawFocusMarkNow(); }
  bool ShiftHeld() override { return GetKeyState(VK_SHIFT) < 0; }
  bool ControlHeld() override { return GetKeyState(VK_CONTROL) < 0; }

  bool OnMouse(int kind, WPARAM key_flags, int x, int y) override {
    return ListMouse(kind, static_cast<unsigned>(key_flags), x, y);
  }
  bool OnKey(UINT message, WPARAM key, bool is_key_down) override;
  void OnVScroll(int code, int position) override;

 protected:
  EDisplayPainter painter_{this};
};

// The object of a "DialogList" control (EDialog::AttachSelectList): the items
// of an EList the dialog owns.
class DialogSelectList : public EDialogControlObject, public EScrollList, public ESelectListView {
 public:
  explicit DialogSelectList(EList* list = nullptr) { SetList(list); }
  void SetBounds(const RECT& inset) override { SetListRect(inset.left, inset.top, inset.right, inset.bottom); }
  void PaintVisible(HDC dc, const RECT& update) override;
  // After a handled key the visible items are drawn again.
  bool OnKey(UINT message, WPARAM key, bool is_key_down) override;
  void OnVScroll(int code, int position) override;
};

class ELineDocument : public ESelectDocument, public virtual EScrollList {
 public:
  void LayoutToClient() override;
  // The items were added or removed: the range follows, the list repaints.
  virtual void ItemsChanged();
  virtual int32_t ItemCount() { return 0; }
  void Paint() override { Refresh(); }
  bool OnMouse(int kind, WPARAM key_flags, int x, int y) override;
  bool OnKey(UINT message, WPARAM key, bool is_key_down) override;
  void OnVScroll(int code, int position) override { EScrollList::OnVScroll(code, position); }
  void OnHScroll(int code, int position) override;
  // A double click or Enter (with the double-click option) on the item.
  virtual void ActivateItem(int32_t /*item*/) {}
  int32_t TextOffset() override { return HViewScroll::Position() * CellMargin(); }
  // The horizontal range in pixels, stepped by the cell margin.
  void SetHorizontalExtent(int32_t width);
  void OnContentAttached() override { AttachListWindow(Window()); }
};

// A list window whose rows are the items of its own EList.
class EListDocument : public ELineDocument, public ESelectListView, public EList, public EExportDocument {
 public:
  explicit EListDocument(unsigned drag_options = 0);
  int32_t ItemCount() override { return GetCount(); }
  EList* SelectEntries() override { return this; }
  bool HasSelection() override { return GetSelectedCount() > 0; }
  void EntriesChanged() override { PaintChangedItems(); }
  void SelectAll() override { SelectEverything(true); }
  void SelectionPresenceChanged() override { InvalidateMenus(); }
  void GetFocusCell(CellRef* out) override { ListView::GetFocusCell(out); }
  bool SameCell(CellRef a, CellRef b) override { return ListView::SameCell(a, b); }
  bool ShiftHeld() override { return EScrollList::ShiftHeld(); }
  bool ControlHeld() override { return EScrollList::ControlHeld(); }
  // One step up when y is above the list area, one step down when below.
  void ScrollByZone(int32_t x, int32_t y);

  // The selected items, dragged (DragKind comes from the window).
  bool GetDraggedItem(bool first, intptr_t* item) override;

  // Export: one column of the items' texts, the title as its header.
  bool HasExportSelection() override { return GetSelectedCount() > 0; }
  int32_t RowCount(bool selection_only) override;
  int32_t ColumnCount(bool) override { return 1; }
  bool IsRowIncluded(bool selection_only, int32_t row) override;
  bool IsColumnIncluded(bool, int32_t column) override { return column == 0; }
  void GetColumnHeader(int32_t column, std::string* text, int32_t* width, char* kind) override;
  int GetExportCell(int32_t row, int32_t column, std::string* text, double* value) override;
  std::string GetTitle() override { return GetTitleWithTag(); }

 private:
  int32_t drag_cursor_ = -1;
};
