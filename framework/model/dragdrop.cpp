/*
 * Turns mouse events into a drag of the selection. A press clears the tracking, ApplyClickRule may
 * then arm it, and a move away from the press point starts the drag. The release hands the items
 * to the coordinator, or gives a press that waited its click. DragSeesEvent must get the press
 * before ApplyClickRule does, since it would disarm it.
 */
#include "framework/model/dragdrop.h"

namespace {
constexpr int kPress = 1, kMove = 0, kRelease = 3;
constexpr unsigned kShiftFlag = 0x0004;
}  // namespace

bool EDragDrop::DragSeesEvent(int kind, int x, int y) {
  if (kind == kPress) {
    ResetTracking();
    press_x_ = x;
    press_y_ = y;
    return false;
  }
  if (kind == kMove && armed_ && DragEnabled()) {
    if (MoveStartsDrag(x, y)) OnDragStarted();
    if (dragging_ && coordinator_) coordinator_->TrackDropTarget(DragKind(), this);
    // A press that waits on the selection moves nothing.
    return true;
  }
  if (kind == kRelease && dragging_) {
    FinishDrag();
    return true;
  }
  return false;
}

bool EDragDrop::DragRelease(int x, int y, unsigned key_flags) {
  if (dragging_) {
    FinishDrag();
  } else if (armed_) {
    ResetTracking();
    SelectOnReleaseClick(x, y, key_flags);
  }
  return true;
}

void EDragDrop::ApplyClickRule(int kind, unsigned key_flags, int x, int y, bool on_selection) {
  if (dragging_) return;
  if (kind == kPress && on_selection && DragEnabled()) {
    Arm(x, y);
    return;
  }
  // A move with the button held extends from the anchor, as Shift would.
  if (SelectsOnClick()) SelectOnPressClick(kind == kMove ? key_flags | kShiftFlag : key_flags);
}

void EDragDrop::FinishDrag() {
  const int kind = DragKind();
  ResetTracking();
  DropCoordinator* c = coordinator_;
  bool dropped = false;
  intptr_t item = 0;
  // The first item is fetched before the drop begins, so the loop has one to hand over; without an
  // item, or when the target refuses, the target is forgotten.
  if (c && GetDraggedItem(true, &item) && c->BeginDropOnTarget(kind)) {
    c->BeginWait();
    do {
      c->DropItemOnTarget(kind, item);
    } while (GetDraggedItem(false, &item));
    c->EndDropOnTarget(kind, 0);
    dropped = true;
    OnDragFinished(true);
    c->EndWait();
  } else if (c) {
    c->ForgetDropTarget();
  }
  if (!dropped) OnDragFinished(false);
  if (c) c->SetCursorKind(0);
}
