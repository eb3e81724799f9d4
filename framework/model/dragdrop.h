// The drag mix-in's options and tracking state (the tracking itself needs the
// owner list or table and the application's drop coordination).
#pragma once
#include <cstdint>

class EDragDrop {
 public:
  // Bits 1, 0, 2, 3 and 5 set the five options in that order; bit 4 clear
  // makes clicks extend the selection. The tracking state is cleared.
  void SetOptions(uint32_t flags) {
    static constexpr int kBits[5] = {1, 0, 2, 3, 5};
    for (int i = 0; i < 5; ++i) options_[i] = (flags >> kBits[i]) & 1;
    clicks_extend_ = (flags & 0x10) == 0;
    ResetTracking();
  }
  bool Option(int i) const { return options_[i] != 0; }
  bool ClicksExtend() const { return clicks_extend_; }

  // A press on a draggable selection arms a drag; a move away from the press
  // point starts it.
  void Arm(int x, int y) {
    armed_ = true;
    dragging_ = false;
    press_x_ = x;
    press_y_ = y;
  }
  // True the first time the move starts the drag.
  bool MoveStartsDrag(int x, int y) {
    if (!armed_ || dragging_ || (x == press_x_ && y == press_y_)) return false;
    dragging_ = true;
    return true;
  }
  bool Armed() const { return armed_; }
  bool Dragging() const { return dragging_; }
  void ResetTracking() {
    armed_ = dragging_ = false;
    press_x_ = press_y_ = 0;
  }

 private:
  uint8_t options_[5] = {0, 0, 0, 0, 0};
  bool clicks_extend_ = true;
  bool armed_ = false;
  bool dragging_ = false;
  int press_x_ = 0, press_y_ = 0;
};
