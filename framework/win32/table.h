// The table grid and its cell editor on a window: ETable draws the grid of
// framework/model/tablegrid through the window's display and scrolls the
// window's axes; ETableEdit adds the EDIT box (in place or in a bar above
// the table, with an optional "Done" button). Both share EMouse, EDisplay and
// the two axes with the window class that contains them (a document, or the
// object bound to a "DialogTable" control).
#pragma once
#include <string>

#include "framework/model/celledit.h"
#include "framework/model/tablegrid.h"
#include "framework/win32/display.h"
#include "framework/win32/gridpainter.h"
#include "framework/win32/mouse.h"

class ETable : public virtual TableGrid,
               public virtual EMouse,
               public virtual EDisplay,
               public virtual HViewScroll,
               public virtual VViewScroll {
 public:
  ETable();
  ~ETable() override = default;

  // The window the table draws in (the document, or the dialog control):
  // binds the display, the axes and the drag part, then measures the font.
  void AttachTableWindow(HWND window);
  HWND TableWindow() const { return table_window_; }

  // The display's focus mark is the table's.
  bool HasFocusMark() override { return FocusMarkVisible(); }
  void EraseFocusMark() override { DrawFocusMarkNow(); }
  void DrawFocusMark() override { DrawFocusMarkNow(); }

  // Input as the window procedures deliver it.
  bool OnMouse(int kind, WPARAM key_flags, int x, int y) override {
    return TableMouse(kind, static_cast<unsigned>(key_flags), x, y);
  }
  bool OnKey(UINT message, WPARAM key, bool is_key_down) override;
  void OnHScroll(int code, int position) override { OnScrollCode(true, MapScrollCode(code), position); }
  void OnVScroll(int code, int position) override { OnScrollCode(false, MapScrollCode(code), position); }
  // The Shift and Control keys of a key move.
  bool KeyShiftHeld() const;
  bool KeyControlHeld() const;

 protected:
  EDisplayPainter painter_{this};

 private:
  HWND table_window_ = nullptr;
};

// The editor's EDIT box: subclassed so that it sends the keys that leave it
// to the table window, and talks to the editor that made it (kept with the
// box), whichever table made a box last.
class ETableEdit : public virtual ETable, public virtual TableCellEdit {
 public:
  ~ETableEdit() override;
  bool OnKey(UINT message, WPARAM key, bool is_key_down) override;

  HWND EditBox() const { return box_; }
  HWND DoneButton() const { return done_; }

  bool BoxExists() override { return box_ != nullptr; }
  void BoxCreate(const PixelBox& bar, const PixelBox* done) override;
  void BoxDestroy() override;
  void BoxSetText(const std::string& text) override;
  std::string BoxText() override;
  bool BoxModified() override;
  void BoxSetModified(bool on) override;
  void BoxSelectAll() override;
  void BoxShow(bool show) override;
  void BoxMove(const PixelBox& box) override;
  void BoxTakeFocus() override;
  void BoxRepaint() override;
  void BoxTypeChar(int ch) override;

 private:
  HWND box_ = nullptr;
  HWND done_ = nullptr;
};
