// The arithmetic of a window's scroll axes, kept apart from the scroll bars
// and device contexts so that it can be checked without a window: positions
// in item units on multiples of a step, the focus item and its keyboard
// navigation, and which strip of a view must be repainted after a scroll.
#pragma once
#include <cstdint>

// Scroll codes after mapping the bar's notifications.
namespace scrollcode {
constexpr int kLineUp = 1, kLineDown = 2, kPageUp = 3, kPageDown = 4, kThumb = 5, kTop = 6, kBottom = 7;
}
// Navigation keys after mapping key-down messages.
namespace navkey {
constexpr int kUp = 1, kDown = 2, kLeft = 3, kRight = 4, kPageUp = 5, kPageDown = 6, kHome = 7, kEnd = 8,
              kReturn = 11, kEscape = 12, kSpace = 13;
}

// What the scroll bar shows: a disabled bar has the range 0 to 0.
struct ScrollBarSettings {
  int32_t minimum = 0, maximum = 0, page = 0, position = 0;
  bool enabled = false;
  bool operator==(const ScrollBarSettings&) const = default;
};

class ScrollAxis {
 public:
  virtual ~ScrollAxis() = default;

  int32_t Minimum() const { return minimum_; }
  int32_t Maximum() const { return maximum_; }
  int32_t RangeEnd() const { return range_end_; }
  int32_t Position() const { return position_; }
  int32_t Step() const { return step_; }
  int32_t PageSize() const { return page_; }

  virtual void SetAxisRange(int32_t maximum, int32_t minimum);
  virtual int32_t PageLengthBefore(int32_t /*position*/) const { return page_; }
  virtual int32_t PageLengthAfter(int32_t /*position*/) const { return page_; }
  virtual void SetPosition(int32_t position) { position_ = position; }
  virtual void ScrollTo(int32_t position) { ScrollToClamped(position); }
  // A mapped scroll code (scrollcode::); true when the position changed.
  virtual bool HandleScrollCode(int code, int32_t thumb);

  void SetMaximum(int32_t value);
  void SetMinimum(int32_t value);
  // The range end is the last item of the last whole step.
  void SetRangeEnd(int32_t index);
  // The maximum becomes the first step-aligned position whose page reaches
  // the range end.
  void FitMaximumToRangeEnd();
  void SetPageSize(int32_t n);
  // Steps below 1 would never move: they count as 1.
  void SetStep(int32_t step);
  void ScrollToClamped(int32_t position);
  // The position clamped into minimum..maximum, rounded down to a step below
  // the maximum.
  int32_t Clamp(int32_t position) const;

  ScrollBarSettings BarSettings() const;
  // Shows the axis on its scroll bar; nothing without one.
  virtual void UpdateScrollBar() {}

 protected:
  int32_t minimum_ = 0;
  int32_t maximum_ = 0;
  int32_t range_end_ = 0;
  int32_t position_ = 0;
  int32_t step_ = 1;
  int32_t page_ = 1;
};

// An axis with a focus item moved by the navigation keys.
class FocusAxis : public ScrollAxis {
 public:
  void SetAxisRange(int32_t maximum, int32_t minimum) override;
  virtual void SetFocusItem(int32_t item);
  virtual void DrawFocus() {}
  virtual void EraseFocus() {}
  void ClampFocus();
  int32_t FocusItem() const { return focus_; }
  int32_t PreviousFocus() const { return previous_focus_; }
  // False for keys that are not navigation keys.
  bool OnNavigationKey(int key);
  // Mode 0 puts the focus at the top of the page, 1 one item below it, 2
  // keeps it where the previous focus was on the page.
  void EnsureFocusVisible(int mode);

 protected:
  int32_t focus_ = 0;
  int32_t previous_focus_ = 0;
};

// A pixel rectangle (left, top, right, bottom).
struct PixelBox {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const PixelBox&) const = default;
};

// Items of different sizes (a table's columns): the pages and distances of
// an axis measured by its owner.
class AxisMeasure {
 public:
  virtual ~AxisMeasure() = default;
  virtual int32_t PageBefore(int32_t position) = 0;
  virtual int32_t PageAfter(int32_t position) = 0;
  virtual int32_t Distance(int32_t from, int32_t to) = 0;
};

// An axis whose items are drawn in a scroll area: scrolling moves the pixels
// and marks only the strip that became visible for repainting.
class ViewAxis : public FocusAxis {
 public:
  explicit ViewAxis(bool horizontal) : horizontal_(horizontal) {}
  void ScrollTo(int32_t position) override;
  int32_t PageLengthBefore(int32_t position) const override {
    return measure_ ? measure_->PageBefore(position) : FocusAxis::PageLengthBefore(position);
  }
  int32_t PageLengthAfter(int32_t position) const override {
    return measure_ ? measure_->PageAfter(position) : FocusAxis::PageLengthAfter(position);
  }
  // Null: items of ItemPixels() each, pages of PageSize().
  void SetMeasure(AxisMeasure* measure) { measure_ = measure; }
  // Sets the position without moving any pixels (the caller repaints).
  void SetTop(int32_t position) {
    SetPosition(Clamp(position));
    UpdateScrollBar();
  }
  // The strip the last scroll left for repainting; false when none waits.
  bool TakePendingStrip(PixelBox* out) {
    if (!strip_pending_) return false;
    *out = strip_;
    strip_pending_ = false;
    return true;
  }

  virtual void SetScrollArea(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void MarkWholeAreaPending(int32_t start);
  // The strip of the given width at the area's end (right or bottom) or start.
  PixelBox StripAfter(int32_t pixels) const;
  PixelBox StripBefore(int32_t pixels) const;
  // Pixels between two positions; items are ItemPixels() wide by default.
  virtual int32_t PixelDistance(int32_t from, int32_t to) const {
    return measure_ ? measure_->Distance(from, to) : (to - from) * item_pixels_;
  }
  void SetItemPixels(int32_t pixels) { item_pixels_ = pixels; }
  void SetScrollByContents(bool on) { scroll_by_contents_ = on; }

  const PixelBox& Area() const { return area_; }
  int32_t ItemPixels() const { return item_pixels_; }
  int32_t RepaintStart() const { return repaint_start_; }
  bool Horizontal() const { return horizontal_; }

 protected:
  // The display's side: move the area's pixels (the contents follow the
  // shift) and remember the rectangle that needs repainting.
  virtual void ScrollPixels(const PixelBox& /*area*/, int32_t /*dx*/, int32_t /*dy*/) {}
  virtual void SetPendingRepaint(const PixelBox& /*box*/) {}

 private:
  bool horizontal_;
  PixelBox area_;
  int32_t repaint_start_ = 0;
  int32_t item_pixels_ = 1;
  bool scroll_by_contents_ = true;
  AxisMeasure* measure_ = nullptr;
  PixelBox strip_;
  bool strip_pending_ = false;
};

// True when the interiors of the two rectangles overlap.
bool RectanglesOverlap(int32_t left1, int32_t top1, int32_t right1, int32_t bottom1, int32_t left2, int32_t top2,
                       int32_t right2, int32_t bottom2);

struct CellRef {
  int32_t column = 0, row = 0;
};
// True when the cell lies within the two corners, ends included.
bool CellInRect(CellRef top_left, CellRef bottom_right, CellRef cell);

// The mouse wheel as scroll steps. A wheel reports 120 a notch (a finer
// wheel less, the rest waiting for its next report; a turn the other way
// drops what waited); each notch scrolls the system's lines per notch, or a
// page when the system asks for whole pages.
class WheelTurns {
 public:
  static constexpr int32_t kNotch = 120;
  static constexpr uint32_t kPageScroll = 0xFFFFFFFF;  // lines per notch meaning a page
  struct Steps {
    int32_t count = 0;  // positive up (the wheel turned away from the user), negative down
    bool pages = false;
  };
  Steps Turn(int32_t delta, uint32_t lines_per_notch);

 private:
  int32_t pending_ = 0;
};
