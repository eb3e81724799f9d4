/*
 * Stands in for a real window by keeping in memory all that the editor sends to its surface.
 * Drawing goes into a grid of character cells with a parallel grid of highlight marks, and
 * ScreenRow and RowHighlighted read the two back. Message boxes, the clipboard, the caret and
 * scroll positions are plain stored state, with answers and clipboard failures set beforehand.
 */
#include "framework/model/textsurface.h"

#include <algorithm>

FixedWidthSurface::FixedWidthSurface(int32_t width, int32_t height, int32_t client_width, int32_t client_height)
    : char_width(width), line_height(height), client{0, 0, client_width, client_height} {}

// Ignores the request and always succeeds, so bold or large fonts measure the same. A line height
// of 16 gives an ascent of 64 / 5 = 12.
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
  // Recorded before the check below, so runs can be collected without a screen being kept.
  if (record_runs) runs.push_back({left, top, right, bottom, x, y, std::string(text, static_cast<size_t>(count)),
                                   text_colour, background});
  if (!keep_screen || char_width <= 0 || line_height <= 0) return;
  // Cells from the window's left edge; a character cut by the edge falls in
  // cell -1, which is not shown.
  auto cell = [&](int32_t px) {
    const int32_t x = px - horizontal_origin;
    // Rounds down for negative values too, where plain division would round towards 0: with a
    // width of 8, -3 falls in cell -1 and -9 in cell -2.
    return x >= 0 ? x / char_width : -((-x + char_width - 1) / char_width);
  };
  // The end is rounded up and exclusive: top 16 and bottom 32 with a height of 16 touch row 1
  // only.
  const int32_t row_from = std::max(0, top / line_height), row_to = (bottom + line_height - 1) / line_height;
  const int32_t from = std::max(0, cell(left)), to = std::max(from, cell(right + char_width - 1));
  // Any background other than the window colour counts as highlight.
  const bool highlight = background != SystemColour(SurfaceColour::kWindow);
  auto put = [&](int32_t row, int32_t column, char c) {
    if (row < 0 || column < 0) return;
    // Both grids grow together, so a cell in one has its partner in the other.
    if (screen.size() <= static_cast<size_t>(row)) screen.resize(static_cast<size_t>(row) + 1), screen_highlight.resize(screen.size());
    std::string& r = screen[static_cast<size_t>(row)];
    std::string& h = screen_highlight[static_cast<size_t>(row)];
    if (r.size() <= static_cast<size_t>(column)) r.resize(static_cast<size_t>(column) + 1, ' '), h.resize(r.size(), ' ');
    r[static_cast<size_t>(column)] = c;
    h[static_cast<size_t>(column)] = highlight ? 'h' : ' ';
  };
  // The rectangle is blanked before the text is written, so a run without characters erases.
  for (int32_t row = row_from; row < row_to; ++row)
    for (int32_t column = from; column < to; ++column) put(row, column, ' ');
  for (int32_t i = 0; i < count; ++i) put(y / line_height, cell(x) + i, text[i]);
}

std::string FixedWidthSurface::ScreenRow(int32_t row, int32_t columns) const {
  if (row < 0 || static_cast<size_t>(row) >= screen.size()) return "";
  std::string r = screen[static_cast<size_t>(row)].substr(0, static_cast<size_t>(std::max(0, columns)));
  // For a row of blanks the search gives npos, and adding 1 wraps it to 0, which erases the whole
  // string.
  r.erase(r.find_last_not_of(' ') + 1);
  return r;
}

bool FixedWidthSurface::RowHighlighted(int32_t row) const {
  return row >= 0 && static_cast<size_t>(row) < screen_highlight.size() &&
         screen_highlight[static_cast<size_t>(row)].find('h') != std::string::npos;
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
  // Prepared answers are used up in order; once there are none, the box is answered with OK or
  // Yes.
  if (!answers.empty()) {
    const BoxAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  return buttons == BoxButtons::kOk ? BoxAnswer::kOk : BoxAnswer::kYes;
}

ClipboardStatus FixedWidthSurface::PutClipboardText(const std::string& text) {
  // A status other than kOk acts as a failing clipboard and leaves the stored text alone.
  if (clipboard_status != ClipboardStatus::kOk) return clipboard_status;
  clipboard = text;
  clipboard_has_text = true;
  return ClipboardStatus::kOk;
}

ClipboardStatus FixedWidthSurface::GetClipboardText(std::string* text) {
  if (clipboard_status != ClipboardStatus::kOk) return clipboard_status;
  // On failure *text is not touched.
  if (!clipboard_has_text) return ClipboardStatus::kNoText;
  *text = clipboard;
  return ClipboardStatus::kOk;
}
