/*
 * Turns scroll codes and navigation keys into positions counted in items, and wheel reports into
 * step counts. Keys move the focus first and then pull the page after it; those moves and the
 * scroll codes go through the virtual ScrollTo, which clamps the target and, in a view, shifts the
 * pixels and leaves an area to repaint. Steps count from the minimum, so step and minimum must be
 * set before the range end, and range end and page before the maximum is fitted to them.
 */
#include "framework/model/scrolling.h"

#include <algorithm>

void ScrollAxis::SetAxisRange(int32_t maximum, int32_t minimum) {
  maximum_ = maximum;
  minimum_ = minimum;
  position_ = minimum;
  UpdateScrollBar();
}

void ScrollAxis::SetMaximum(int32_t value) {
  maximum_ = value;
  UpdateScrollBar();
}

void ScrollAxis::SetMinimum(int32_t value) {
  minimum_ = value;
  // Step boundaries start at the minimum, so the range end is rounded again: with step 4, moving
  // the minimum from 0 to 1 takes a range end of 11 to 12.
  SetRangeEnd(range_end_);
}

void ScrollAxis::SetRangeEnd(int32_t index) {
  // Floor division, so that an index below the minimum (an empty range)
  // still lands on a step boundary.
  const int32_t offset = index - minimum_;
  // With minimum 0 and step 4, index 10 gives 2 steps and a range end of 11; index -1 gives -1
  // step and a range end of -1, still an empty range.
  const int32_t steps = offset >= 0 ? offset / step_ : -((-offset + step_ - 1) / step_);
  range_end_ = steps * step_ + minimum_ + step_ - 1;
  UpdateScrollBar();
}

void ScrollAxis::FitMaximumToRangeEnd() {
  const int32_t first = range_end_ + 1 - PageLengthBefore(range_end_ + 1);
  int32_t top = minimum_;
  // Rounds up, since rounding down could leave the last items off the page. Range end 11, page 5,
  // step 4: the page would start at 7, so the maximum becomes 8.
  if (first > minimum_) top = minimum_ + (first - minimum_ + step_ - 1) / step_ * step_;
  maximum_ = top;
  UpdateScrollBar();
}

void ScrollAxis::SetPageSize(int32_t n) {
  page_ = n;
  UpdateScrollBar();
}

void ScrollAxis::SetStep(int32_t step) { step_ = std::max<int32_t>(step, 1); }

int32_t ScrollAxis::Clamp(int32_t position) const {
  // The minimum is applied last, so it wins when the maximum lies below it.
  position = std::max(std::min(position, maximum_), minimum_);
  // The maximum itself is not rounded, so the end stays reachable: for 0 to 10 in steps of 4, 7
  // becomes 4 but 12 becomes 10.
  if (position < maximum_) position = minimum_ + (position - minimum_) / step_ * step_;
  return position;
}

void ScrollAxis::ScrollToClamped(int32_t position) {
  SetPosition(Clamp(position));
  UpdateScrollBar();
}

bool ScrollAxis::HandleScrollCode(int code, int32_t thumb) {
  const int32_t before = position_;
  switch (code) {
    case scrollcode::kLineUp: ScrollTo(position_ - step_); break;
    case scrollcode::kLineDown: ScrollTo(position_ + step_); break;
    case scrollcode::kPageUp: ScrollTo(position_ - PageLengthBefore(position_)); break;
    case scrollcode::kPageDown: ScrollTo(position_ + PageLengthAfter(position_)); break;
    case scrollcode::kThumb: ScrollTo(thumb); break;
    case scrollcode::kTop: ScrollTo(minimum_); break;
    case scrollcode::kBottom: ScrollTo(maximum_); break;
    default: break;
  }
  return position_ != before;
}

ScrollBarSettings ScrollAxis::BarSettings() const {
  // The bar's upper end is the last item, not the last scroll position; the page size is passed
  // beside it.
  if (minimum_ < maximum_) return {minimum_, range_end_, page_, position_, true};
  return {};
}

// ---- Focus ---------------------------------------------------------------------

void FocusAxis::SetAxisRange(int32_t maximum, int32_t minimum) {
  ScrollAxis::SetAxisRange(maximum, minimum);
  focus_ = minimum;
}

void FocusAxis::SetFocusItem(int32_t item) {
  // Recorded even when the focus then stays put, because EnsureFocusVisible(2) reads it to find
  // the row to keep.
  previous_focus_ = focus_;
  item = std::max(std::min(item, range_end_), minimum_);
  if (item == focus_) return;
  // Must run while focus_ still names the old item.
  EraseFocus();
  focus_ = item;
  DrawFocus();
}

void FocusAxis::ClampFocus() { focus_ = std::max(std::min(focus_, range_end_), minimum_); }

bool FocusAxis::OnNavigationKey(int key) {
  switch (key) {
    case navkey::kUp: SetFocusItem(focus_ - 1); break;
    case navkey::kDown: SetFocusItem(focus_ + 1); break;
    case navkey::kPageUp: SetFocusItem(focus_ - PageLengthBefore(position_)); break;
    case navkey::kPageDown: SetFocusItem(focus_ + PageLengthAfter(position_)); break;
    case navkey::kHome:
      SetFocusItem(minimum_);
      EnsureFocusVisible(0);
      return true;
    case navkey::kEnd:
      SetFocusItem(range_end_);
      EnsureFocusVisible(1);
      return true;
    case navkey::kLeft:
    case navkey::kRight: return true;
    default: return false;
  }
  EnsureFocusVisible(2);
  return true;
}

void FocusAxis::EnsureFocusVisible(int mode) {
  const int32_t page = PageLengthAfter(position_);
  if (focus_ >= position_ && focus_ < position_ + page) return;
  int32_t margin = mode == 0 ? 0 : 1;
  if (mode == 2) {
    // Position 10, page 5, focus going from 14 to 15: the old row is 4, so the target is 11 and
    // the focus stays on the last row. An old focus outside the page falls back to a margin of 1.
    const int32_t row = previous_focus_ - position_;
    margin = row >= 0 && row < page ? row : 1;
  }
  int32_t target = std::max(std::min(focus_ - margin, maximum_), minimum_);
  // Pages can differ in length, so the one at the target may end before the focus; the focus then
  // goes to the top.
  if (focus_ >= target + PageLengthAfter(target)) target = focus_;
  ScrollTo(target);
}

// ---- View axes -----------------------------------------------------------------

void ViewAxis::SetScrollArea(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  area_ = {left, top, right, bottom};
}

void ViewAxis::MarkWholeAreaPending(int32_t start) {
  strip_ = area_;
  strip_pending_ = true;
  SetPendingRepaint(area_);
  repaint_start_ = start;
}

PixelBox ViewAxis::StripAfter(int32_t pixels) const {
  PixelBox b = area_;
  if (horizontal_)
    b.left = std::max(b.left, b.right - pixels);
  else
    b.top = std::max(b.top, b.bottom - pixels);
  return b;
}

PixelBox ViewAxis::StripBefore(int32_t pixels) const {
  PixelBox b = area_;
  if (horizontal_)
    b.right = std::min(b.right, b.left + pixels);
  else
    b.bottom = std::min(b.bottom, b.top + pixels);
  return b;
}

void ViewAxis::ScrollTo(int32_t position) {
  const int32_t old = position_;
  const int32_t target = Clamp(position);
  // The bar is still refreshed, as its thumb may have been dragged to a place that clamps back to
  // the current position.
  if (target == old) {
    UpdateScrollBar();
    return;
  }
  const bool forward = target > old;
  // The pixels always move (by more than the area they uncover all of it);
  // without scrolling by contents the area is redrawn in place.
  const int32_t pixels = PixelDistance(old, target);
  if (scroll_by_contents_)
    ScrollPixels(area_, horizontal_ ? -pixels : 0, horizontal_ ? 0 : -pixels);
  else
    ScrollPixels(area_, 0, 0);
  // When the old and new pages overlap only the strip that came into view
  // needs repainting.
  const bool overlap = forward ? target < old + PageLengthAfter(old) : old < target + PageLengthAfter(target);
  if (scroll_by_contents_ && overlap && forward) {
    strip_ = StripAfter(pixels);
    strip_pending_ = true;
    SetPendingRepaint(strip_);
    // Items of 20 pixels, page 5, scrolling from 4 to 6: the contents shift by -40, the last 40
    // pixels are the strip, and painting starts at item 9.
    repaint_start_ = old + PageLengthAfter(old);
  } else if (scroll_by_contents_ && overlap) {
    // Going back the distance is negative, hence the sign change for the strip's width.
    strip_ = StripBefore(-pixels);
    strip_pending_ = true;
    SetPendingRepaint(strip_);
    repaint_start_ = target;
  } else {
    MarkWholeAreaPending(target);
  }
  SetPosition(target);
  UpdateScrollBar();
}

bool RectanglesOverlap(int32_t left1, int32_t top1, int32_t right1, int32_t bottom1, int32_t left2, int32_t top2,
                       int32_t right2, int32_t bottom2) {
  return left1 < right2 && left2 < right1 && top1 < bottom2 && top2 < bottom1;
}

bool CellInRect(CellRef top_left, CellRef bottom_right, CellRef cell) {
  return cell.column >= top_left.column && cell.column <= bottom_right.column && cell.row >= top_left.row &&
         cell.row <= bottom_right.row;
}

WheelTurns::Steps WheelTurns::Turn(int32_t delta, uint32_t lines_per_notch) {
  if ((delta > 0 && pending_ < 0) || (delta < 0 && pending_ > 0)) pending_ = 0;
  pending_ += delta;
  // Division truncates toward zero, so the rest keeps its sign: 150 gives one notch and leaves 30,
  // and three reports of -40 give one notch down.
  const int32_t notches = pending_ / kNotch;
  pending_ -= notches * kNotch;
  Steps s;
  // Tested before the cap below, which would turn the page value into 100 lines.
  if (lines_per_notch == kPageScroll) {
    s.pages = true;
    s.count = notches;
  } else {
    // No system asks for more than a screen's worth a notch; the cap keeps a
    // wild setting from looping for long.
    s.count = notches * static_cast<int32_t>(std::min<uint32_t>(lines_per_notch, 100));
  }
  return s;
}
