// A vertically scrolling list of items, one row each (one or more text
// lines; tab-separated columns placed by column stops), with a focus item,
// mouse and keyboard selection through the selection mix-ins and type-ahead
// through the window's navigator. ESelectListView shows the items of an
// EList. The vertical axis and the painter are the window's (BindList).
#pragma once
#include <cstdint>
#include <string>

#include "framework/model/dragdrop.h"
#include "framework/model/elist.h"
#include "framework/model/gridpaint.h"
#include "framework/model/scrolling.h"
#include "framework/model/selection.h"
#include "framework/model/tabstops.h"

// The tab stops (ETabStops) place the tab-separated columns of an item's
// text; they are measured in the list font (count characters of the stop's
// kind and the cell margin) and laid out when the font is measured.
class ListView : public virtual EDragDrop, public virtual EMultipleChoice, public ETabStops {
 public:
  // Alignment GetColumnStop answers for a column without a stop.
  static constexpr int kNoStop = tab::kNoStop;

  void BindList(ViewAxis* vertical, GridPainter* painter) {
    v_ = vertical;
    painter_ = painter;
  }
  ViewAxis& V() const { return *v_; }
  GridPainter& Painter() const { return *painter_; }

  // ---- The owner ----
  // False ends the drawing of further items.
  virtual bool GetItemText(int32_t /*item*/, std::string* /*text*/, bool* /*selected*/) { return false; }
  virtual bool IsItemChanged(int32_t /*item*/) { return false; }
  // Pixels the text is shifted left (horizontal scrolling), kept free left
  // of the list, and of a header band above the items.
  virtual int32_t TextOffset() { return 0; }
  virtual int32_t LeftMargin() { return 0; }
  virtual int32_t HeaderHeight() { return 0; }
  virtual void GetHeaderText(std::string* text) { text->clear(); }
  // The column of tab-separated segment k: its left and right edges and
  // alignment, or kNoStop (by default the tab stops').
  virtual int GetColumnStop(int k, int32_t* left, int32_t* right) { return GetStop(k, left, right); }
  int32_t MeasureStop(int kind, int32_t size) override {
    return painter_ ? painter_->TextWidth(size, static_cast<char>(kind)) + cell_margin_ : 0;
  }
  // The focus moved to the item.
  virtual void OnFocusItem(int32_t item);

  // ---- Layout and geometry ----
  void MeasureFont();
  void SetListRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  int32_t LineHeight() const { return line_height_; }
  int32_t CellMargin() const { return cell_margin_; }
  void SetLinesPerItem(int32_t n) { lines_per_item_ = n > 0 ? n : 1; }
  int32_t RowPixels() const { return line_height_ * lines_per_item_; }
  int32_t ItemFromY(int32_t y) const;
  // False when the item is not on the page.
  bool ItemRect(int32_t item, PixelBox* out) const;
  int32_t TextWidthWithMargin(char ch, int32_t count) { return painter_->TextWidth(count, ch) + cell_margin_; }
  // The range end becomes count - 1 (fitted, the focus clamped) and the list repaints.
  void UpdateItemCount(int32_t count);
  // Back to the top, the focus item clicked.
  void ResetList(int32_t count);

  // ---- Painting ----
  void DrawItems(const PixelBox& box, int32_t first);
  void DrawTabbedText(const std::string& text, const PixelBox& box, int style);
  void RedrawItem(int32_t item);
  // The whole list area (with the header band when asked) waits for drawing.
  void SetDrawArea(bool with_header);
  void RepaintPending();
  void Refresh();
  void PaintChangedItems();
  bool IsFocusItemVisible() const;
  void DrawFocusMarkNow();

  // ---- Input ----
  bool ListMouse(int kind, unsigned key_flags, int x, int y);
  // A key-down (code mapped, navkey::) or a character (key the character).
  bool ListKey(bool is_key_down, int key, int code);

  // Selection slots of the list.
  void GetFocusCell(CellRef* out) override { *out = {0, v_->FocusItem()}; }
  bool SameCell(CellRef a, CellRef b) override { return a.row == b.row; }
  void RepaintChanged() override { PaintChangedItems(); }
  void SelectOnPressClick(unsigned key_flags) override { MouseSelect(key_flags, ClickOnlyAnchors()); }
  void SelectOnReleaseClick(int, int, unsigned key_flags) override { MouseSelect(key_flags, ClickOnlyAnchors()); }

 protected:
  ViewAxis* v_ = nullptr;
  GridPainter* painter_ = nullptr;
  int32_t line_height_ = 0;
  int32_t lines_per_item_ = 1;
  int32_t cell_margin_ = 0;
  PixelBox pending_;
  int32_t pending_top_ = 0;
  bool pending_flag_ = false;
};

// A list over the items of an EList: the list control of dialogs and the
// base of list windows. FormatItem turns an item's value into its text (by
// default the value points at a zero-terminated string).
class ESelectListView : public virtual ListView, public EListCellSelect {
 public:
  void SetList(EList* list) { SetSelectList(list); }
  EList* List() const { return SelectList(); }
  bool GetItemText(int32_t item, std::string* text, bool* selected) override;
  virtual void FormatItem(EList::Value value, std::string* text);
  bool IsItemChanged(int32_t item) override {
    return List() && List()->SelectionChange(item) != EList::kUnchanged;
  }
  void GetFocusCell(CellRef* out) override { ListView::GetFocusCell(out); }
  bool SameCell(CellRef a, CellRef b) override { return ListView::SameCell(a, b); }
  void RefreshCount() { UpdateItemCount(List() ? List()->GetCount() : 0); }
  void Reset() { ResetList(List() ? List()->GetCount() : 0); }
};
