/*
 * Wraps GDI drawing for the framework's windows and turns key, scroll-bar and wheel input into the
 * codes the framework scrolls by. Drawing code brackets its work with AcquireDC and ReleaseDC,
 * which nest and share one DC: the paint's own during a framework paint, otherwise one from GetDC.
 * Font and clip are set on that DC, so a caller that needs them to last must hold the DC around
 * them. Scrolling moves pixels and invalidates the strip it uncovers, which a later paint fills.
 */
#include "framework/win32/display.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
// Shared by all displays, so framework paints must not nest: a second begin replaces the DC and
// its end leaves null.
HDC g_paint_dc = nullptr;

struct CellColours {
  int background, text;
};
CellColours ColoursOf(int style) {
  switch (style) {
    case 1: return {COLOR_BTNFACE, COLOR_BTNTEXT};
    case 2: return {COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT};
    case 3: return {COLOR_WINDOW, COLOR_ACTIVEBORDER};
    default: return {COLOR_WINDOW, COLOR_WINDOWTEXT};
  }
}

int TextWidth(HDC dc, const char* text, int n) {
  SIZE size{};
  GetTextExtentPoint32A(dc, text, n, &size);
  return size.cx;
}
}  // namespace

void BeginFrameworkPaint(HDC dc) { g_paint_dc = dc; }
void EndFrameworkPaint() { g_paint_dc = nullptr; }
bool IsFrameworkPainting() { return g_paint_dc != nullptr; }

int MapNavigationKey(WPARAM key) {
  switch (key) {
    case VK_UP: return navkey::kUp;
    case VK_DOWN: return navkey::kDown;
    case VK_LEFT: return navkey::kLeft;
    case VK_RIGHT: return navkey::kRight;
    case VK_PRIOR: return navkey::kPageUp;
    case VK_NEXT: return navkey::kPageDown;
    case VK_HOME: return navkey::kHome;
    case VK_END: return navkey::kEnd;
    case VK_RETURN: return navkey::kReturn;
    case VK_ESCAPE: return navkey::kEscape;
    case VK_SPACE: return navkey::kSpace;
    default: return 0;
  }
}

int MapScrollCode(int code) {
  switch (code) {
    case SB_LINEUP: return scrollcode::kLineUp;
    case SB_LINEDOWN: return scrollcode::kLineDown;
    case SB_PAGEUP: return scrollcode::kPageUp;
    case SB_PAGEDOWN: return scrollcode::kPageDown;
    // Both thumb codes map to one, so the view can follow the thumb during a drag as well as at
    // its end.
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return scrollcode::kThumb;
    case SB_TOP: return scrollcode::kTop;
    case SB_BOTTOM: return scrollcode::kBottom;
    default: return 0;
  }
}

void ScrollByWheel(int32_t delta, const std::function<void(int code)>& scroll) {
  // One wheel at a time turns: one count of what waits for a whole notch.
  static WheelTurns turns;
  UINT lines = 3;
  if (!SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 3;
  const WheelTurns::Steps steps = turns.Turn(delta, lines);
  const int code = steps.pages ? (steps.count > 0 ? SB_PAGEUP : SB_PAGEDOWN) : (steps.count > 0 ? SB_LINEUP : SB_LINEDOWN);
  for (int32_t i = 0; i < std::abs(steps.count); ++i) scroll(code);
}

EDisplay::~EDisplay() {
  if (clip_) DeleteObject(clip_);
}

// Only the outermost call picks a DC; nested calls raise the depth and get the same one. Each call
// needs its ReleaseDC. The outermost pair must lie wholly inside or wholly outside a framework
// paint, since the release tests g_paint_dc again to decide whether the DC goes back to the
// system.
HDC EDisplay::AcquireDC() {
  if (depth_++ == 0) {
    saved_dc_ = dc_;
    dc_ = g_paint_dc ? g_paint_dc : GetDC(display_window_);
  }
  return dc_;
}

void EDisplay::ReleaseDC() {
  if (depth_ == 0) return;
  if (--depth_ == 0) {
    if (!g_paint_dc && dc_) ::ReleaseDC(display_window_, dc_);
    dc_ = saved_dc_;
    saved_dc_ = nullptr;
  }
}

HFONT CreateTableFont(HDC dc) {
  // A negative height asks for the character height without internal leading: at 96 dots per inch,
  // MulDiv(8, 96, 72) gives 11, so -11.
  const int height = -MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72);
  return CreateFontA(height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
}

// For the font to stay selected, the caller must already hold the DC, because the release below
// may hand it back. The outermost call also fills metrics_, which GetCharCell reads.
HFONT EDisplay::SelectFont() {
  if (font_depth_++ > 0) return nullptr;
  HDC dc = AcquireDC();
  HFONT font = CreateTableFont(dc);
  SelectObject(dc, font);
  GetTextMetricsA(dc, &metrics_);
  GetTextFaceA(dc, sizeof face_, face_);
  ReleaseDC();
  return font;
}

void EDisplay::RestoreFont(HFONT font) {
  if (font_depth_ == 0) return;
  if (--font_depth_ > 0) return;
  HDC dc = AcquireDC();
  // A stock font goes in first, because a font must not be deleted while it is selected into a DC.
  SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  ReleaseDC();
  if (font) DeleteObject(font);
}

void EDisplay::GetCharCell(SIZE* cell) {
  AcquireDC();
  HFONT font = SelectFont();
  // The mean of the average and the widest character, rounded up: 7 and 14 give (7 + 14 + 1) / 2 =
  // 11.
  cell->cx = (metrics_.tmAveCharWidth + metrics_.tmMaxCharWidth + 1) / 2;
  cell->cy = metrics_.tmHeight + metrics_.tmExternalLeading;
  RestoreFont(font);
  ReleaseDC();
}

int EDisplay::RepeatedCharWidth(int count, char c) {
  char run[256];
  count = std::clamp(count, 0, 255);
  std::memset(run, c, static_cast<size_t>(count));
  HDC dc = AcquireDC();
  HFONT font = SelectFont();
  const int width = TextWidth(dc, run, count);
  RestoreFont(font);
  ReleaseDC();
  return width;
}

void EDisplay::SetClipRect(int left, int top, int right, int bottom) {
  HDC dc = AcquireDC();
  if (clip_) DeleteObject(clip_);
  clip_ = CreateRectRgn(left, top, right, bottom);
  // The DC takes a copy of the region, so clip_ stays this object's to delete: at the next call,
  // in ClearClipRect or in the destructor.
  SelectClipRgn(dc, clip_);
  clipping_ = true;
  ReleaseDC();
}

void EDisplay::ClearClipRect() {
  if (!clipping_) return;
  HDC dc = AcquireDC();
  SelectClipRgn(dc, nullptr);
  ReleaseDC();
  DeleteObject(clip_);
  clip_ = nullptr;
  clipping_ = false;
}

void EDisplay::DrawFocusRect(const RECT& rect) {
  HDC dc = AcquireDC();
  ::DrawFocusRect(dc, &rect);
  ReleaseDC();
}

void EDisplay::InvertFrame(int left, int top, int right, int bottom) {
  HDC dc = AcquireDC();
  // XOR with this colour turns the window colour into the highlight colour and back, so a second
  // call with the same rectangle removes the frame.
  HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_WINDOW) ^ GetSysColor(COLOR_HIGHLIGHT));
  HGDIOBJ old = SelectObject(dc, brush);
  // The rectangle, then its inside: only the one-pixel frame stays inverted.
  PatBlt(dc, left, top, right - left, bottom - top, PATINVERT);
  PatBlt(dc, left + 1, top + 1, right - left - 2, bottom - top - 2, PATINVERT);
  SelectObject(dc, old);
  DeleteObject(brush);
  ReleaseDC();
}

void EDisplay::FillBackground(int left, int top, int right, int bottom) {
  HDC dc = AcquireDC();
  RECT r{left, top, right, bottom};
  FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
  ReleaseDC();
}

void EDisplay::ValidateOrInvalidate(const RECT& rect, bool validate) {
  if (validate)
    ValidateRect(display_window_, &rect);
  else
    InvalidateRect(display_window_, &rect, TRUE);
}

void EDisplay::HideFocusMark() {
  // The starting value 2 passes this test and the one in ShowFocusMark, so the first call of
  // either acts on a display that has a mark.
  if (!HasFocusMark() || focus_mark_ == 0) return;
  EraseFocusMark();
  focus_mark_ = 0;
}

void EDisplay::ShowFocusMark() {
  if (!HasFocusMark() || focus_mark_ == 1) return;
  DrawFocusMark();
  focus_mark_ = 1;
}

void EDisplay::DrawTextInCell(int clip_offset, const RECT& text_rect, const RECT& cell, int style, int alignment,
                              int decimals, const char* text) {
  HDC dc = AcquireDC();
  const CellColours colours = ColoursOf(style);
  SetBkColor(dc, GetSysColor(colours.background));
  SetTextColor(dc, GetSysColor(colours.text));
  const int n = static_cast<int>(std::strlen(text));
  const int width = TextWidth(dc, text, n);
  int x = text_rect.left;
  if (alignment == 1) {
    x = text_rect.right - width;
  } else if (alignment == 2) {
    x = (text_rect.left + text_rect.right - width) / 2;
  } else if (alignment == 5) {
    // Lines up the decimal points: with right edge 100, two decimals, digits 6 wide and a point 3
    // wide, "12.5" starts at 100 - 12 - 3 - 12 = 73 and its point at 85. Text without a point ends
    // at the right edge.
    const char* point = std::strchr(text, '.');
    if (!point) {
      x = text_rect.right - width;
    } else {
      const int digits = std::max(decimals, 0) * TextWidth(dc, "0", 1);
      const int before = TextWidth(dc, text, static_cast<int>(point - text));
      const int point_width = TextWidth(dc, ".", 1);
      x = text_rect.right - digits - point_width - before;
    }
  }
  // The opaque flag fills the whole cell with the background, the clipped one cuts long text at
  // its edges; clip_offset moves the text, not the cell.
  ExtTextOutA(dc, x - clip_offset, text_rect.top, ETO_OPAQUE | ETO_CLIPPED, &cell, text, static_cast<UINT>(n), nullptr);
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  ReleaseDC();
}

void EDisplay::ScrollRect(const RECT& rect, int dx, int dy) {
  HDC dc = AcquireDC();
  if (dx || dy) {
    // Drops the paint already waiting for this area, so that afterwards only the strip uncovered
    // by the move is invalid in it.
    ValidateRect(display_window_, &rect);
    HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
    ScrollDC(dc, dx, dy, &rect, &rect, uncovered, nullptr);
    InvalidateRgn(display_window_, uncovered, TRUE);
    DeleteObject(uncovered);
  } else {
    FillRect(dc, &rect, GetSysColorBrush(COLOR_WINDOW));
    InvalidateRect(display_window_, &rect, TRUE);
  }
  ReleaseDC();
}

void ShowScrollBarSettings(HWND window, int bar, const ScrollBarSettings& s) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMin = s.minimum;
  si.nMax = s.maximum;
  si.nPage = static_cast<UINT>(std::max(s.page, 0));
  si.nPos = s.position;
  // Reading the bar is cheap; setting it redraws the frame even when nothing
  // changed.
  SCROLLINFO now{};
  now.cbSize = sizeof now;
  now.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  // A hidden bar can hold the same numbers, so the early return also needs the bar's style bit.
  const LONG_PTR shown = GetWindowLongPtrA(window, GWL_STYLE) & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL);
  if (shown && GetScrollInfo(window, bar, &now) && now.nMin == si.nMin && now.nMax == si.nMax &&
      now.nPage == si.nPage && now.nPos == si.nPos)
    return;
  SetScrollInfo(window, bar, &si, TRUE);
}

void EViewScroll::ScrollPixels(const PixelBox& area, int32_t dx, int32_t dy) {
  SetScrolling(true);
  // The mark goes before the pixels move, or its image would travel with them.
  HideFocusMark();
  ScrollRect(RECT{area.left, area.top, area.right, area.bottom}, dx, dy);
}

void EViewScroll::SetPendingRepaint(const PixelBox& box) { SetPendingRect(RECT{box.left, box.top, box.right, box.bottom}); }
