/*
 * Computes frame and dialog positions by plain arithmetic, without touching a window.
 */
#include "framework/model/layout.h"

namespace {
int FloorToMultiple(int value, int step) {
  const int q = value / step;
  // Division cuts toward zero, so negatives need one step more: -3 with step 8 gives -8, not 0.
  return (q * step > value ? q - 1 : q) * step;
}
}  // namespace

FrameLayout LayoutFrame(int width, int height, int button_height) {
  const int bar = button_height + 4;
  FrameLayout f;
  // One pixel wider than the frame on each side.
  f.toolbar = {-1, 0, width + 2, bar};
  f.status = {0, height - bar, width, bar};
  f.client = {0, bar, width, height - 2 * bar};
  return f;
}

void ToolbarButtonSize(int screen_width, int screen_height, int* width, int* height) {
  const bool large = screen_width > 640 || screen_height > 480;
  *width = large ? 30 : 28;
  *height = large ? 24 : 22;
}

void CentredDialogOrigin(int screen_width, int screen_height, int width, int height, int* x, int* y) {
  *x = FloorToMultiple((screen_width - width) / 2 + 4, 8);
  *y = (4 * screen_height - 5 * height) / 10;
  if (*y < 0) *y += screen_height / 10;
}
