// What a text window shows against what a whole repaint of it draws: an
// edit that painted less than it changed leaves rows that differ. Compared
// pixel for pixel in the same window, so the fonts do not matter.
#pragma once
#include <cstdint>
#include <string>

#include "tests/gui/capture.h"
#include "tests/gui/interactive/driver.h"

namespace idrive {

// The text area's rows first .. first + count - 1 as the window shows them
// now and after the window was repainted whole (the caret hidden for both);
// the number of pixels that differ, -1 when nothing could be captured.
inline int64_t PixelsOffAfterRepaint(MOLVTextDocument* doc, int32_t first, int32_t count) {
  int64_t off = -1;
  OnProgramThread([&] {
    HWND w = doc->Window();
    TextEditor& e = doc->Editor();
    const SurfaceRect& area = e.TextArea();
    const int32_t last = first + count - 1;
    const int top = area.top + e.RowY(first);
    const int height = e.RowY(last) + e.RowHeight(last) - e.RowY(first);
    const int width = area.right - area.left;
    HideCaret(w);
    auto capture = [&] {
      HDC dc = GetDC(w);
      RgbImage image = CaptureDC(dc, area.left, top, width, height);
      ReleaseDC(w, dc);
      return image;
    };
    const RgbImage shown = capture();
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
    const RgbImage repainted = capture();
    ShowCaret(w);
    if (shown.width == 0 || shown.width != repainted.width || shown.height != repainted.height) return;
    off = 0;
    for (int y = 0; y < shown.height; ++y)
      for (int x = 0; x < shown.width; ++x)
        off += shown.At(x, y)[0] != repainted.At(x, y)[0] || shown.At(x, y)[1] != repainted.At(x, y)[1] ||
               shown.At(x, y)[2] != repainted.At(x, y)[2];
  });
  return off;
}

// The caret's row shows its line as the window draws it.
inline int64_t CaretRowPixelsOff(MOLVTextDocument* doc) {
  return PixelsOffAfterRepaint(doc, doc->Editor().CaretRow(), 1);
}

// Every row shows its line.
inline int64_t WindowPixelsOff(MOLVTextDocument* doc) {
  return PixelsOffAfterRepaint(doc, 0, doc->Editor().VisibleRows());
}
}  // namespace idrive
