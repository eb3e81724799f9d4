// The drag mix-in of lists and tables: its options, the tracking of a press
// that may become a drag of the selection, and the drag itself, which hands
// the dragged items to the target through the application's drop
// coordination (DropCoordinator).
#pragma once
#include <cstdint>

class EDragDrop;

// The application's side of a drop: the target is the window under the
// pointer, remembered from the last TrackDropTarget.
class DropCoordinator {
 public:
  virtual ~DropCoordinator() = default;
  // Finds the target under the pointer and sets the drop cursor; true when
  // a target takes the kind there.
  virtual bool TrackDropTarget(int kind, EDragDrop* source) = 0;
  virtual bool BeginDropOnTarget(int kind) = 0;
  virtual void DropItemOnTarget(int kind, intptr_t item) = 0;
  virtual void EndDropOnTarget(int kind, int flags) = 0;
  // A drop that did not happen: the target's feedback goes.
  virtual void ForgetDropTarget() {}
  virtual void SetCursorKind(int /*kind*/) {}
  virtual void BeginWait() {}
  virtual void EndWait() {}
};

class EDragDrop {
 public:
  // Kinds of the last click.
  static constexpr int kClickNone = 0, kClickEnter = 1, kClickDouble = 2;

  virtual ~EDragDrop() = default;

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
  // The options by meaning: 0x02 a double click moves the focus and Enter
  // activates; 0x01 a click selects; 0x04 the selection can be dragged;
  // 0x08 a drag outside a list scrolls it; 0x20 Escape keeps the selection;
  // 0x10 a click only sets the anchor.
  bool DoubleClickMoves() const { return Option(0); }
  bool SelectsOnClick() const { return Option(1); }
  bool DragEnabled() const { return Option(2); }
  bool DragScrolls() const { return Option(3); }
  bool EscapeKeepsSelection() const { return Option(4); }
  bool ClickOnlyAnchors() const { return !clicks_extend_; }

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
  int LastClickKind() const { return last_click_; }
  void SetLastClickKind(int kind) { last_click_ = kind; }

  // The owner's side. The drag carries items of DragKind(); the owner names
  // them one by one and hears when the drag ends.
  virtual int DragKind() { return 0; }
  virtual void OnDragStarted() {}
  // The first (first true) or next dragged item; false when none is left.
  virtual bool GetDraggedItem(bool /*first*/, intptr_t* /*item*/) { return false; }
  virtual void OnDragFinished(bool /*dropped*/) {}
  // The click rule on a press (select on click) and on a release that ended
  // a press which waited (position ignored by the lists and tables).
  virtual void SelectOnPressClick(unsigned /*key_flags*/) {}
  virtual void SelectOnReleaseClick(int /*x*/, int /*y*/, unsigned /*key_flags*/) {}

  // The mouse event before its owner: a press records the point; while a
  // press waits on the selection, moves start and track the drag; a release
  // ends it. True when the event was taken.
  bool DragSeesEvent(int kind, int x, int y);
  // A release the owner did not take: ends a drag, or gives a press that
  // waited its click. True (handled).
  bool DragRelease(int x, int y, unsigned key_flags);
  // The click rule after a press or move changed the focus: nothing during
  // a drag; a press on the selection waits for the release when dragging is
  // enabled; otherwise a click selects when the option says so (a move with
  // the button held as a Shift+click: a drag selects from the anchor).
  void ApplyClickRule(int kind, unsigned key_flags, int x, int y, bool on_selection);

  // The application's drop coordination (none: drags go nowhere).
  static void SetDropCoordinator(DropCoordinator* coordinator) { coordinator_ = coordinator; }
  static DropCoordinator* Coordinator() { return coordinator_; }

 private:
  void FinishDrag();

  static inline DropCoordinator* coordinator_ = nullptr;
  uint8_t options_[5] = {0, 0, 0, 0, 0};
  bool clicks_extend_ = true;
  bool armed_ = false;
  bool dragging_ = false;
  int press_x_ = 0, press_y_ = 0;
  int last_click_ = kClickNone;
};
