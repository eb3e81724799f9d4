// The frame's toolbar: it shows the active document's buttons, sends a
// clicked button's command to the frame and shows tooltips in the "Bubble"
// popup. Each document class keeps a static table of button records.
#pragma once
#include <cstdint>

#include "framework/win32/mouse.h"

struct EToolButton {
  uint16_t up_bitmap;    // also the id of the tooltip string
  uint16_t down_bitmap;
  int32_t command;       // 0 a separator; negative ends the table
  uint8_t flags;         // bit 0 enabled, bit 1 pressed
  uint8_t drawn;         // 1 once drawn in its current state
  int32_t left, top, right, bottom;
};

// One per document: the document's button table (null when it has none).
class EToolButtonList {
 public:
  void SetButtons(EToolButton* table) { table_ = table; }
  EToolButton* Table() const { return table_; }
  void SetEnabled(int command, bool enabled);
  void SetPressed(int command, bool pressed);
  int Count() const;
  int FindCommand(int command) const;  // 1-based, 0 when absent
  bool IsEnabled(int index) const;
  bool IsPressed(int index) const;
  int CommandAt(int index) const;

 private:
  EToolButton* table_ = nullptr;
};

class EToolBar : public EMouse {
 public:
  // Binds the active document's buttons (null or a list without a table:
  // an empty bar) and lays them out when the list changed.
  void BindButtons(EToolButtonList* list);
  void Unbind();
  EToolButtonList* Bound() const { return bound_; }

 private:
  EToolButtonList* bound_ = nullptr;
  int count_ = 0;
  int pressed_ = 0;
  bool shown_down_ = false;
};

// The application's toolbar object (made at start-up).
EToolBar* TheToolBar();
