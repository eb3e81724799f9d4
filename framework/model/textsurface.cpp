#include "framework/model/textsurface.h"

FixedWidthSurface::FixedWidthSurface(int32_t width, int32_t height, int32_t client_width, int32_t client_height)
    : char_width(width), line_height(height), client{0, 0, client_width, client_height} {}

bool FixedWidthSurface::MakeFont(int, const EditorFontRequest&, EditorFontMetrics* m) {
  m->height = line_height;
  m->ascent = line_height * 4 / 5;
  m->external_leading = 0;
  m->average_width = char_width;
  m->family = 0x31;
  for (int32_t& w : m->widths) w = char_width;
  return true;
}

uint32_t FixedWidthSurface::SystemColour(SurfaceColour which) {
  switch (which) {
    case SurfaceColour::kHighlight: return 0x800000;
    case SurfaceColour::kHighlightText: return 0xFFFFFF;
    default: return 0xFFFFFF;
  }
}

void FixedWidthSurface::SetOrigin(int32_t left, int32_t top, int32_t horizontal) {
  origin_left = left, origin_top = top, horizontal_origin = horizontal;
}

void FixedWidthSurface::SetColours(uint32_t text, uint32_t back) { text_colour = text, background = back; }

void FixedWidthSurface::DrawRun(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x, int32_t y,
                                const char* text, int32_t count) {
  if (record_runs) runs.push_back({left, top, right, bottom, x, y, std::string(text, static_cast<size_t>(count)),
                                   text_colour, background});
}

void FixedWidthSurface::CreateCaret(int32_t width, int32_t height) {
  caret_exists = true;
  caret_width = width, caret_height = height;
}

void FixedWidthSurface::SetScrollPosition(bool vertical, int32_t position) {
  (vertical ? vertical_position : horizontal_position) = position;
}

BoxAnswer FixedWidthSurface::ShowMessageBox(const std::string& text, const std::string& caption, BoxButtons buttons) {
  boxes.push_back({text, caption, buttons});
  if (!answers.empty()) {
    const BoxAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  return buttons == BoxButtons::kOk ? BoxAnswer::kOk : BoxAnswer::kYes;
}

ClipboardStatus FixedWidthSurface::PutClipboardText(const std::string& text) {
  if (clipboard_status != ClipboardStatus::kOk) return clipboard_status;
  clipboard = text;
  clipboard_has_text = true;
  return ClipboardStatus::kOk;
}

ClipboardStatus FixedWidthSurface::GetClipboardText(std::string* text) {
  if (clipboard_status != ClipboardStatus::kOk) return clipboard_status;
  if (!clipboard_has_text) return ClipboardStatus::kNoText;
  *text = clipboard;
  return ClipboardStatus::kOk;
}
