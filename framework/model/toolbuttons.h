// The toolbar's portable part: the static button tables of the documents,
// their layout and hit testing, the press tracking of a click and the
// tooltip timing, all driven by plain values so that they run without a
// window system.
#pragma once
#include <cstdint>

struct EToolButton {
  uint16_t up_bitmap;    // also the id of the tooltip string
  uint16_t down_bitmap;
  int32_t command;       // 0 a separator; negative ends the table
  uint8_t flags;         // bit 0 enabled, bit 1 pressed
  uint8_t drawn;         // 1 once drawn in its current state
  int32_t left, top, right, bottom;
};

namespace toolbutton {
constexpr uint8_t kEnabled = 1;
constexpr uint8_t kPressed = 2;
}  // namespace toolbutton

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
  EToolButton& At(int index) const { return table_[index - 1]; }

 private:
  EToolButton* table_ = nullptr;
};

// Lays count buttons out in a row from x = 1: a real button is one button
// wide, a separator a third of that; top 2, bottom the button height. Real
// buttons come out enabled and up, and nothing is drawn yet.
void LayoutToolButtons(EToolButton* table, int count, int button_width, int button_height);

// The 1-based index of the enabled real button holding (x, y); 0 on the bar
// but on no such button; -1 outside the client area (width x height).
int HitTestToolButtons(const EToolButton* table, int count, int x, int y, int client_width, int client_height);

// A click on the bar: the button pressed at the button down, and whether it
// is shown down (the pointer over it). The release sends the command only
// when it comes over the button it started on.
class ToolPress {
 public:
  enum Draw { kNothing, kDrawUp, kDrawDown };
  // hit: the hit test of the position. Each returns how to draw Pressed().
  Draw Down(int hit);
  Draw Move(int hit);
  Draw Up(int hit);
  // After Up: the button whose command goes out, 0 for none.
  int Released() const { return released_; }
  int Pressed() const { return pressed_; }
  bool ShownDown() const { return shown_down_; }
  void Clear() { pressed_ = 0, released_ = 0, shown_down_ = false; }

 private:
  int pressed_ = 0;
  int released_ = 0;
  bool shown_down_ = false;
};

// When a tooltip shows: resting on a button for over a second shows its tip;
// once tips show, moving to another button moves the tip at once; between
// buttons the tip hides, and a further second there (or leaving the bar)
// ends the tracking. Events are (time in ms, hit test).
class TooltipTracker {
 public:
  static constexpr uint32_t kRestMs = 1000;
  enum Action { kNone, kStartTimer, kShow, kHide, kEnd };
  Action Step(uint32_t time, int hit);
  void End() { tracking_ = false, shown_ = false, tip_ = 0, last_ = 0; }
  bool Tracking() const { return tracking_; }
  bool Shown() const { return shown_; }
  int TipButton() const { return tip_; }

 private:
  bool tracking_ = false;
  bool shown_ = false;
  int tip_ = 0;
  uint32_t last_ = 0;
};

// Key and mouse-flag tests of lists and tables. The flags are the mouse
// messages' MK_ bits.
constexpr unsigned kMouseFlagShift = 0x0004;
constexpr unsigned kMouseFlagControl = 0x0008;
inline bool IsPrintableChar(unsigned code, bool is_key_down) { return !is_key_down && code >= 32 && code <= 159; }
inline bool IsTypeAheadKey(unsigned code, bool is_key_down) {
  return IsPrintableChar(code, is_key_down) || (is_key_down && code == 8);
}
inline bool ControlUpInMouseFlags(unsigned flags) { return (flags & kMouseFlagControl) == 0; }
inline bool ShiftInMouseFlags(unsigned flags) { return (flags & kMouseFlagShift) != 0; }
