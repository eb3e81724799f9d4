/*
 * Implements the editor's text surface on GDI: device context, ten font slots, clipping, text
 * runs, caret, scroll bars, message boxes and clipboard. Drawing happens between Acquire and
 * Release, which nest and share one context; font selection, clipping, colours and DrawRun do
 * nothing while none is held. MakeFont fills a slot that SelectFont later puts into the context,
 * and SetOrigin stores the offsets that DrawRun adds. Without a bound window and display, the
 * screen's context serves for measuring.
 */
#include "framework/win32/gdisurface.h"

#include <cstring>

#include "framework/win32/display.h"
#include "framework/win32/state.h"

namespace {
// The defaults stand when the enumeration finds no such face; MakeFont then picks the pitch
// itself.
struct FaceFound {
  bool found = false;
  BYTE charset = DEFAULT_CHARSET;
  BYTE pitch_and_family = 0;
};

// Returning 0 ends the enumeration, so the first match decides the character set and pitch.
int CALLBACK NoteFace(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM data) {
  auto* f = reinterpret_cast<FaceFound*>(data);
  f->found = true;
  f->charset = font->lfCharSet;
  f->pitch_and_family = font->lfPitchAndFamily;
  return 0;
}

// Surface colours hold red in the high byte, a COLORREF holds it in the low one: 0xFF8000 becomes
// 0x0080FF.
COLORREF Rgb(uint32_t c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }
uint32_t FromColorref(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
}  // namespace

GdiTextSurface::~GdiTextSurface() {
  for (HFONT& f : fonts_) {
    if (f) DeleteObject(f);
    f = nullptr;
  }
  if (clip_) DeleteObject(clip_);
}

// Call this while no context is held: Release hands the context back through the display bound at
// that moment.
void GdiTextSurface::Bind(HWND window, EDisplay* display) {
  window_ = window;
  display_ = display;
}

// Only the outermost call fetches a context and sets its background; inner calls just raise the
// depth. The screen_dc_ flag remembers the source, so that Release gives the context back the same
// way.
void GdiTextSurface::Acquire() {
  if (depth_++ > 0) return;
  screen_dc_ = !(window_ && display_);
  dc_ = screen_dc_ ? GetDC(nullptr) : display_->AcquireDC();
  SetBkMode(dc_, OPAQUE);
  SetBkColor(dc_, GetSysColor(COLOR_WINDOW));
}

// An extra call at depth 0 is ignored. The clip is removed while dc_ is still valid, because the
// window's context is shared and would otherwise keep clipping other drawing.
void GdiTextSurface::Release() {
  if (depth_ == 0 || --depth_ > 0) return;
  ClearClip();
  if (screen_dc_)
    ::ReleaseDC(nullptr, dc_);
  else
    display_->ReleaseDC();
  dc_ = nullptr;
}

int32_t GdiTextSurface::PixelsPerInch() {
  Acquire();
  const int32_t ppi = GetDeviceCaps(dc_, LOGPIXELSY);
  Release();
  return ppi;
}

// Creates and measures the new font before touching the slot, so on failure the slot's old font
// and *m stay as they were. It acquires the context itself and works with or without an outer
// Acquire.
bool GdiTextSurface::MakeFont(int entry, const EditorFontRequest& r, EditorFontMetrics* m) {
  if (entry < 0 || entry >= 10) return false;
  Acquire();
  // The face's character set and pitch as the device lists them; a face it
  // does not know gets a fixed-pitch face of the system's choice.
  FaceFound face;
  LOGFONTA query{};
  query.lfCharSet = DEFAULT_CHARSET;
  std::strncpy(query.lfFaceName, r.face.c_str(), LF_FACESIZE - 1);
  EnumFontFamiliesExA(dc_, &query, NoteFace, reinterpret_cast<LPARAM>(&face), 0);
  BYTE pitch = face.found ? face.pitch_and_family : static_cast<BYTE>(FIXED_PITCH | FF_MODERN);
  // The family sits in the upper four bits, so a value below 16 names a pitch but no family, and
  // the requested byte replaces it. The fallback FIXED_PITCH | FF_MODERN is 0x31 and is kept.
  if (pitch < 16 && r.family) pitch = r.family;
  // A negative height asks for the character height, without internal leading; a positive one
  // would mean the whole cell.
  HFONT font = CreateFontA(-r.pixel_height, 0, 0, 0, r.bold ? FW_BOLD : FW_NORMAL, r.italic, r.underline, r.strikeout,
                           face.charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, pitch, r.face.c_str());
  bool ok = font != nullptr;
  HGDIOBJ old = ok ? SelectObject(dc_, font) : nullptr;
  TEXTMETRICA tm{};
  ok = ok && old && GetTextMetricsA(dc_, &tm) && tm.tmAscent > 0;
  INT widths[256] = {};
  ok = ok && GetCharWidthA(dc_, 0, 255, widths);
  // The font must leave the context before it can be deleted on failure.
  if (old) SelectObject(dc_, old);
  Release();
  if (!ok) {
    if (font) DeleteObject(font);
    return false;
  }
  if (fonts_[entry]) DeleteObject(fonts_[entry]);
  fonts_[entry] = font;
  m->height = tm.tmHeight;
  m->ascent = tm.tmAscent;
  m->external_leading = tm.tmExternalLeading;
  m->average_width = tm.tmAveCharWidth;
  m->family = tm.tmPitchAndFamily;
  // GDI counts the overhang of synthesized bold or italic in each width; a width of 9 with an
  // overhang of 1 advances by 8.
  for (int i = 0; i < 256; ++i) m->widths[i] = widths[i] - tm.tmOverhang;
  return true;
}

void GdiTextSurface::DeleteFont(int entry) {
  if (entry < 0 || entry >= 10 || !fonts_[entry]) return;
  // GDI does not delete a font that is still selected, so a held context gets the stock font
  // first.
  if (dc_) SelectObject(dc_, GetStockObject(SYSTEM_FONT));
  DeleteObject(fonts_[entry]);
  fonts_[entry] = nullptr;
}

void GdiTextSurface::SelectFont(int entry) {
  if (!dc_) return;
  // An index out of range or an empty slot falls back to the system font, so text can still be
  // drawn.
  HGDIOBJ font = entry >= 0 && entry < 10 && fonts_[entry] ? fonts_[entry] : GetStockObject(SYSTEM_FONT);
  SelectObject(dc_, font);
}

SurfaceRect GdiTextSurface::ClientRect() {
  RECT r{};
  if (window_) GetClientRect(window_, &r);
  return {r.left, r.top, r.right, r.bottom};
}

uint32_t GdiTextSurface::SystemColour(SurfaceColour which) {
  switch (which) {
    case SurfaceColour::kHighlight: return FromColorref(GetSysColor(COLOR_HIGHLIGHT));
    case SurfaceColour::kHighlightText: return FromColorref(GetSysColor(COLOR_HIGHLIGHTTEXT));
    default: return FromColorref(GetSysColor(COLOR_WINDOW));
  }
}

void GdiTextSurface::SetOrigin(int32_t text_left, int32_t text_top, int32_t horizontal_origin) {
  // Kept here rather than in the device context: the window's own context
  // is shared with the caret and the framework's drawing.
  text_left_ = text_left, text_top_ = text_top, origin_ = horizontal_origin;
}

// The rectangle is in window coordinates: the SetOrigin offsets are not added here, unlike in
// DrawRun. SelectClipRgn copies the region, so clip_ mainly records that a clip is in force.
void GdiTextSurface::SetClip(const SurfaceRect& r) {
  if (!dc_) return;
  if (clip_) DeleteObject(clip_);
  clip_ = CreateRectRgn(r.left, r.top, r.right, r.bottom);
  SelectClipRgn(dc_, clip_);
}

void GdiTextSurface::ClearClip() {
  if (dc_ && clip_) SelectClipRgn(dc_, nullptr);
  if (clip_) DeleteObject(clip_);
  clip_ = nullptr;
}

void GdiTextSurface::SetColours(uint32_t text, uint32_t background) {
  if (!dc_) return;
  SetTextColor(dc_, Rgb(text));
  SetBkColor(dc_, Rgb(background));
}

// Coordinates are in text space and are shifted into the window: with text_left_ 10 and origin_
// 30, x 50 lands at 30. ETO_OPAQUE fills the whole rectangle with the background colour, so a run
// also erases what was under it.
void GdiTextSurface::DrawRun(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x, int32_t y,
                             const char* text, int32_t count) {
  if (!dc_) return;
  const int32_t dx = text_left_ - origin_, dy = text_top_;
  RECT r{left + dx, top + dy, right + dx, bottom + dy};
  if (count == 1 && text[0] == '\f') {
    // A page break: a dotted line across the window.
    ExtTextOutA(dc_, x + dx, y + dy, ETO_OPAQUE, &r, "", 0, nullptr);
    // Every second pixel is set on the middle row: a run from 0 to 16 gets its dots on row 8.
    const int mid = (r.top + r.bottom) / 2;
    for (int px = r.left; px < r.right; px += 2) SetPixel(dc_, px, mid, GetTextColor(dc_));
    return;
  }
  ExtTextOutA(dc_, x + dx, y + dy, ETO_OPAQUE, &r, text, static_cast<UINT>(count), nullptr);
}

void GdiTextSurface::Invalidate() {
  if (window_) InvalidateRect(window_, nullptr, TRUE);
}

void GdiTextSurface::CreateCaret(int32_t width, int32_t height) {
  // The caret is shared by the windows of a thread; caret_owned_ keeps the other caret methods
  // from acting on one this surface did not create.
  if (window_) caret_owned_ = ::CreateCaret(window_, nullptr, width, height);
}

void GdiTextSurface::DestroyCaret() {
  if (caret_owned_) ::DestroyCaret();
  caret_owned_ = false;
}

void GdiTextSurface::ShowCaret() {
  if (caret_owned_) ::ShowCaret(window_);
}

void GdiTextSurface::HideCaret() {
  if (caret_owned_) ::HideCaret(window_);
}

void GdiTextSurface::SetCaretPosition(int32_t x, int32_t y) {
  if (caret_owned_) SetCaretPos(x, y);
}

// Both ranges run from 0 to 100, so SetScrollPosition expects positions on that scale, whatever
// the text's length.
void GdiTextSurface::SetUpScrollBars(bool horizontal, bool vertical) {
  if (!window_) return;
  if (vertical) SetScrollRange(window_, SB_VERT, 0, 100, FALSE);
  if (horizontal) {
    SetScrollRange(window_, SB_HORZ, 0, 100, FALSE);
    ShowScrollBar(window_, SB_HORZ, TRUE);
  }
}

void GdiTextSurface::SetScrollPosition(bool vertical, int32_t position) {
  if (window_) SetScrollPos(window_, vertical ? SB_VERT : SB_HORZ, position, TRUE);
}

// The high bit of the key state means pressed, which makes the signed result negative.
bool GdiTextSurface::ShiftDown() { return GetKeyState(VK_SHIFT) < 0; }

bool GdiTextSurface::HasFocus() { return window_ && GetFocus() == window_; }

bool GdiTextSurface::MouseMessageWaiting() {
  MSG msg;
  // PM_NOREMOVE leaves the message queued, so the normal message loop still receives it.
  return PeekMessageA(&msg, window_, WM_MOUSEMOVE, 0x20D, PM_NOREMOVE) != 0;
}

BoxAnswer GdiTextSurface::ShowMessageBox(const std::string& text, const std::string& caption, BoxButtons buttons) {
  const UINT type = buttons == BoxButtons::kYesNoCancel ? MB_YESNOCANCEL : MB_OK;
  const int answer =
      MessageBoxA(Framework().owner, text.c_str(), caption.empty() ? nullptr : caption.c_str(), type);
  switch (answer) {
    case IDYES: return BoxAnswer::kYes;
    case IDNO: return BoxAnswer::kNo;
    // A box with only an OK button reports kOk even when it is dismissed by cancelling.
    case IDCANCEL: return buttons == BoxButtons::kOk ? BoxAnswer::kOk : BoxAnswer::kCancel;
    default: return BoxAnswer::kOk;
  }
}

void GdiTextSurface::Beep() { MessageBeep(MB_OK); }

// One cursor is remembered, so pairs must not nest: a second BeginWait would store the wait cursor
// as the one to restore.
void GdiTextSurface::BeginWait() { kept_cursor_ = SetCursor(LoadCursor(nullptr, IDC_WAIT)); }

void GdiTextSurface::EndWait() { SetCursor(kept_cursor_); }

// The clipboard is emptied before the allocation, so kNoMemory leaves it empty, while kInUse
// leaves it unchanged. Each path after a successful open closes it again.
ClipboardStatus GdiTextSurface::PutClipboardText(const std::string& text) {
  if (!OpenClipboard(window_)) return ClipboardStatus::kInUse;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
  char* bytes = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
  if (!bytes) {
    if (block) GlobalFree(block);
    CloseClipboard();
    return ClipboardStatus::kNoMemory;
  }
  std::memcpy(bytes, text.data(), text.size());
  bytes[text.size()] = '\0';
  GlobalUnlock(block);
  // The system takes over the block once it accepts it, so it is not freed here; it must be
  // unlocked first.
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
  return ClipboardStatus::kOk;
}

// The block belongs to the clipboard: it is copied and unlocked but not freed, and the copy must
// finish before CloseClipboard. *text changes only when kOk is returned.
ClipboardStatus GdiTextSurface::GetClipboardText(std::string* text) {
  if (!OpenClipboard(window_)) return ClipboardStatus::kInUse;
  HANDLE block = IsClipboardFormatAvailable(CF_TEXT) ? GetClipboardData(CF_TEXT) : nullptr;
  if (!block) {
    CloseClipboard();
    return ClipboardStatus::kNoText;
  }
  const char* bytes = static_cast<const char*>(GlobalLock(block));
  if (!bytes) {
    CloseClipboard();
    return ClipboardStatus::kNoMemory;
  }
  // The text ends at its terminator, or at the block's end when it has none.
  const size_t size = GlobalSize(block);
  const void* end = std::memchr(bytes, '\0', size);
  text->assign(bytes, end ? static_cast<size_t>(static_cast<const char*>(end) - bytes) : size);
  GlobalUnlock(block);
  CloseClipboard();
  return ClipboardStatus::kOk;
}

// This query works without opening the clipboard, so it cannot fail because another program holds
// it.
bool GdiTextSurface::ClipboardHasText() { return IsClipboardFormatAvailable(CF_TEXT) != 0; }
