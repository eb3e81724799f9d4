// The painter of lists and tables on a window's display: the device context,
// the table font, clipping and the focus mark of EDisplay.
#pragma once
#include "framework/model/gridpaint.h"
#include "framework/win32/display.h"

inline RECT ToRect(const PixelBox& b) { return RECT{b.left, b.top, b.right, b.bottom}; }
inline PixelBox ToBox(const RECT& r) { return PixelBox{r.left, r.top, r.right, r.bottom}; }

class EDisplayPainter : public GridPainter {
 public:
  explicit EDisplayPainter(EDisplay* display) : display_(display) {}

  // Drawings nest: the outermost call takes the device context, the table font and the clip, while
  // an inner call just counts, so its own clip rectangle has no effect.
  void BeginDrawing(const PixelBox& clip) override {
    if (depth_++ > 0) return;
    display_->AcquireDC();
    font_ = display_->SelectFont();
    // The mark goes before the clip is set, so that the clip does not cut a mark lying partly
    // outside it; EndDrawing clears the clip before showing the mark for the same reason.
    display_->HideFocusMark();
    display_->SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
  }
  void EndDrawing() override {
    // An unmatched call is ignored. At depth 2 the first call drops to 1 and returns; the second
    // undoes BeginDrawing, releasing the context last because the steps before it still use it.
    if (depth_ == 0 || --depth_ > 0) return;
    display_->ClearClipRect();
    display_->RestoreFont(font_);
    font_ = nullptr;
    display_->ShowFocusMark();
    display_->ReleaseDC();
  }
  void EraseBox(const PixelBox& b) override { display_->FillBackground(b.left, b.top, b.right, b.bottom); }
  // A cell with empty text, so that the fill takes its style through the same call as PaintText.
  void FillBox(const PixelBox& b, int style) override {
    const RECT r = ToRect(b);
    display_->DrawTextInCell(0, r, r, style, 0, 0, "");
  }
  void PaintText(const PixelBox& text_box, const PixelBox& cell, int style, int alignment, int decimals,
                const char* text) override {
    // Outside a drawing the font still has to be the table's.
    HFONT font = display_->SelectFont();
    display_->DrawTextInCell(0, ToRect(text_box), ToRect(cell), style, alignment, decimals, text);
    display_->RestoreFont(font);
  }
  void ValidateBox(const PixelBox& b) override {
    if (display_->DisplayWindow()) display_->ValidateOrInvalidate(ToRect(b), true);
  }
  void DrawFocusBox(const PixelBox& b) override { display_->DrawFocusRect(ToRect(b)); }
  void HideFocusMark() override { display_->HideFocusMark(); }
  void ShowFocusMark() override { display_->ShowFocusMark(); }
  int32_t TextWidth(int32_t count, char ch) override { return display_->RepeatedCharWidth(count, ch); }
  void MeasureFont(int32_t* line_height, int32_t* cell_margin) override {
    SIZE cell{};
    display_->GetCharCell(&cell);
    *cell_margin = cell.cx;
    *line_height = cell.cy;
  }

 private:
  EDisplay* display_;
  HFONT font_ = nullptr;
  int depth_ = 0;
};
