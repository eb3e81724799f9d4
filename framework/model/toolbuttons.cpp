/*
 * Works on button tables that the caller owns and that end at a negative command. State changes go
 * through SetFlag, which marks a button undrawn only when its flags really change; layout and hit
 * testing run over a count given by the caller. The hit test's result, a 1-based index, 0 or -1,
 * is what ToolPress and TooltipTracker take as input, and their return values tell the window what
 * to draw or show.
 */
#include "framework/model/toolbuttons.h"

namespace {
EToolButton* Find(EToolButton* table, int command) {
  // Separators share command 0, so it names no single button.
  if (!table || command == 0) return nullptr;
  for (EToolButton* b = table; b->command >= 0; ++b)
    if (b->command == command) return b;
  return nullptr;
}

void SetFlag(EToolButton* b, uint8_t bit, bool on) {
  if (!b) return;
  const uint8_t flags = on ? (b->flags | bit) : (b->flags & ~bit);
  if (flags != b->flags) {
    b->flags = flags;
    b->drawn = 0;
  }
}
}  // namespace

void EToolButtonList::SetEnabled(int command, bool enabled) {
  SetFlag(Find(table_, command), toolbutton::kEnabled, enabled);
}
void EToolButtonList::SetPressed(int command, bool pressed) {
  SetFlag(Find(table_, command), toolbutton::kPressed, pressed);
}

int EToolButtonList::Count() const {
  int n = 0;
  if (table_)
    while (table_[n].command >= 0) ++n;
  return n;
}

int EToolButtonList::FindCommand(int command) const {
  EToolButton* b = Find(table_, command);
  return b ? static_cast<int>(b - table_) + 1 : 0;
}

bool EToolButtonList::IsEnabled(int index) const { return (At(index).flags & toolbutton::kEnabled) != 0; }
bool EToolButtonList::IsPressed(int index) const { return (At(index).flags & toolbutton::kPressed) != 0; }
int EToolButtonList::CommandAt(int index) const { return At(index).command; }

void LayoutToolButtons(EToolButton* table, int count, int button_width, int button_height) {
  int x = 1;
  for (int i = 0; i < count; ++i) {
    EToolButton& b = table[i];
    const bool real = b.command > 0;
    // Whole pixels only: with a button width of 25 a separator takes 8, so a button after one
    // button and a separator starts at 1 + 25 + 8 = 34.
    const int width = real ? button_width : button_width / 3;
    b.left = x;
    b.right = x + width;
    b.top = 2;
    b.bottom = button_height;
    b.flags = real ? toolbutton::kEnabled : 0;
    b.drawn = 0;
    x += width;
  }
}

int HitTestToolButtons(const EToolButton* table, int count, int x, int y, int client_width, int client_height) {
  if (x < 0 || y < 0 || x >= client_width || y >= client_height) return -1;
  for (int i = 0; i < count; ++i) {
    const EToolButton& b = table[i];
    if (b.command > 0 && (b.flags & toolbutton::kEnabled) && x >= b.left && x < b.right && y >= b.top &&
        y < b.bottom)
      return i + 1;
  }
  return 0;
}

ToolPress::Draw ToolPress::Down(int hit) {
  released_ = 0;
  shown_down_ = hit > 0;
  pressed_ = hit > 0 ? hit : 0;
  return shown_down_ ? kDrawDown : kNothing;
}

ToolPress::Draw ToolPress::Move(int hit) {
  if (pressed_ <= 0) return kNothing;
  const bool over = hit == pressed_;
  if (over == shown_down_) return kNothing;
  shown_down_ = over;
  return over ? kDrawDown : kDrawUp;
}

ToolPress::Draw ToolPress::Up(int hit) {
  if (pressed_ <= 0) return kNothing;
  // The release's own position decides: a button up may come without the
  // move that brought the pointer there.
  const bool was_down = shown_down_;
  shown_down_ = hit == pressed_;
  released_ = shown_down_ ? pressed_ : 0;
  // After a move off the button it is already drawn up, so a release outside draws nothing.
  const Draw draw = was_down || shown_down_ ? kDrawUp : kNothing;
  pressed_ = 0;
  return draw;
}

// The difference is taken as signed so that a wrapped clock still works: from 0xFFFFFF00 to
// 0x00000300 is 1024 ms, a rest.
TooltipTracker::Action TooltipTracker::Step(uint32_t time, int hit) {
  // Message times of different sources may come slightly out of order: an
  // earlier time is no rest (and the clock may wrap).
  const bool rested = static_cast<int32_t>(time - last_) > static_cast<int32_t>(kRestMs);
  if (hit < 0) {
    if (!tracking_) return kNone;
    End();
    return kEnd;
  }
  if (!tracking_) {
    if (hit == 0) return kNone;
    tracking_ = true;
    last_ = time;
    tip_ = hit;
    return kStartTimer;
  }
  if (hit == tip_) {
    if (hit == 0) {
      if (!rested) return kNone;
      End();
      return kEnd;
    }
    // last_ is left alone while the hit stays the same, so the rest counts from arrival on the
    // button, even if the pointer moves within it.
    if (shown_ || !rested) return kNone;
    shown_ = true;
    return kShow;
  }
  tip_ = hit;
  last_ = time;
  if (hit > 0) return shown_ ? kShow : kNone;
  // Between buttons: a shown tip hides; the rest there is timed from now.
  return shown_ ? kHide : kNone;
}
