// What a list or table needs from its window to draw: erase and fill pixel
// boxes, draw a cell's text in a colour style, the focus mark, validation and
// the font's measures. The Win32 windows answer through their display;
// tests answer with fakes that record what was drawn.
#pragma once
#include <cstdint>

#include "framework/model/scrolling.h"

// Colour styles: window, button face, highlight.
namespace cellstyle {
constexpr int kWindow = 0, kButtonFace = 1, kHighlight = 2;
}
// Text alignments.
namespace cellalign {
constexpr int kLeft = 0, kRight = 1, kCentre = 2, kDecimal = 5;
}

inline bool BoxesOverlap(const PixelBox& a, const PixelBox& b) {
  return RectanglesOverlap(a.left, a.top, a.right, a.bottom, b.left, b.top, b.right, b.bottom);
}

class GridPainter {
 public:
  virtual ~GridPainter() = default;
  // Brackets a drawing: the device context and the font taken, the focus
  // mark hidden, clipped to the box; EndDrawing undoes it all.
  virtual void BeginDrawing(const PixelBox& /*clip*/) {}
  virtual void EndDrawing() {}
  // To the window colour.
  virtual void EraseBox(const PixelBox& /*box*/) {}
  virtual void FillBox(const PixelBox& /*box*/, int /*style*/) {}
  // The text opaque in the cell, placed in text_box by the alignment.
  virtual void PaintText(const PixelBox& /*text_box*/, const PixelBox& /*cell*/, int /*style*/, int /*alignment*/,
                        int /*decimals*/, const char* /*text*/) {}
  // The window system may forget the box's repaint.
  virtual void ValidateBox(const PixelBox& /*box*/) {}
  // The dotted focus rectangle, drawn by inversion (twice removes it).
  virtual void DrawFocusBox(const PixelBox& /*box*/) {}
  // The display's focus mark, shown once and hidden once.
  virtual void HideFocusMark() {}
  virtual void ShowFocusMark() {}
  // Width of count copies of ch in the font.
  virtual int32_t TextWidth(int32_t count, char /*ch*/) { return count * 8; }
  // Line height (height plus external leading) and the cell margin (average
  // plus maximum character width plus 1, halved) of the font.
  virtual void MeasureFont(int32_t* line_height, int32_t* cell_margin) {
    *line_height = 16;
    *cell_margin = 8;
  }
};
