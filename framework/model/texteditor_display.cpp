// The engine's screen side: fonts, window geometry, rows, painting, the
// caret, scrolling, pixels and columns, mouse selection and the status text.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/model/texteditor.h"

using namespace texteditor;

namespace {
// Stands for "no colour sent yet": AcquireEditorDC stores it so that the next SetPaintColours
// finds a difference and passes its colours to the surface.
constexpr uint32_t kNoColour = 0xFFFFFFFF;
// The caret is parked at this x and y when its line is not on a visible row.
constexpr int32_t kOffWindow = -100;
}  // namespace

// ---- Device and fonts -----------------------------------------------------------

void TextEditor::AcquireEditorDC() {
  // Calls nest, as when Repaint calls CreateFonts, so only the outermost one reaches the surface.
  // That one also drops the remembered colours and sends the origins again.
  if (dc_depth_++ > 0) return;
  surface_->Acquire();
  current_text_colour_ = current_background_ = kNoColour;
  SetOrigins();
}

void TextEditor::ReleaseEditorDC() {
  // A release without an acquire is ignored, and an inner one only counts down. After the last one
  // no font counts as selected, so the next PaintSpan selects its own again.
  if (dc_depth_ == 0 || --dc_depth_ > 0) return;
  surface_->Release();
  current_font_ = -1;
}

// Gives the surface the offsets that let DrawRun take x from the start of the line and y from the
// top of the text area. It has to follow each change of text_area_ or horizontal_origin_.
void TextEditor::SetOrigins() { surface_->SetOrigin(text_area_.left, text_area_.top, horizontal_origin_); }

// Makes the surface font for one table entry and copies its measured metrics into the table. On
// failure it returns false with created unset and the entry's earlier metrics untouched; entries
// flagged kNoPropagate count as success.
bool TextEditor::CreateOneFont(int entry) {
  EditorFont& f = fonts_[entry];
  if (f.flags & kNoPropagate) return true;  // not a font
  if (f.created) {
    // The surface lets go of its font first, because the entry about to be deleted may be the
    // selected one.
    surface_->SelectFont(-1);
    surface_->DeleteFont(entry);
    f.created = false;
    current_font_ = -1;
  }
  // A point is 1/72 inch: 10 points at 96 pixels per inch give 960 / 72 = 13 pixels, and a
  // superscript or subscript then gets 6. The 64-bit product keeps large sizes from overflowing.
  int32_t pixels = static_cast<int32_t>(int64_t{f.point_size} * pixels_per_inch_ / 72);
  if (f.flags & (kSuperscript | kSubscript)) pixels /= 2;
  EditorFontRequest request;
  request.face = f.face;
  request.pixel_height = pixels;
  request.bold = (f.flags & kBold) != 0;
  request.italic = (f.flags & kItalic) != 0;
  request.underline = (f.flags & kUnderline) != 0;
  request.strikeout = (f.flags & kStrikeout) != 0;
  request.family = f.family;
  EditorFontMetrics m;
  if (!surface_->MakeFont(entry, request, &m) || m.ascent <= 0 || m.height <= 0) return false;
  // A family of 0 means not yet known and is taken from the font the surface found; SetEditorFont
  // sets it back to 0 for a new face.
  if (f.family == 0) f.family = m.family;
  std::copy(std::begin(m.widths), std::end(m.widths), f.widths);
  f.line_height = m.height;
  f.ascent = m.ascent;
  f.external_leading = m.external_leading;
  f.average_width = std::max(1, m.average_width);
  if (f.flags & (kSuperscript | kSubscript)) {
    const double r = static_cast<double>(pixels) / m.height;
    if (f.flags & kSuperscript)
      f.ascent = static_cast<int32_t>(std::ceil(f.ascent * r));
    else
      f.ascent = static_cast<int32_t>(std::floor(f.ascent * r - (r - 1) * m.height));
  }
  f.created = true;
  return true;
}

// Reads resolution and colours, then makes the base font, entry 0, on which the window geometry
// rests. The order matters: CreateOneFont converts points with pixels_per_inch_, and MeasureWindow
// needs the metrics of entry 0.
void TextEditor::ReadCfmt() {
  pixels_per_inch_ = std::max(1, surface_->PixelsPerInch());
  background_colour_ = surface_->SystemColour(SurfaceColour::kWindow);
  highlight_colour_ = surface_->SystemColour(SurfaceColour::kHighlight);
  highlight_text_colour_ = surface_->SystemColour(SurfaceColour::kHighlightText);
  if (!CreateOneFont(0)) {
    // No font of that face: measure as a plain fixed-width font rather than
    // leave the window without metrics.
    EditorFont& f = fonts_[0];
    f.line_height = 16, f.ascent = 13, f.external_leading = 0, f.average_width = 8;
    std::fill(std::begin(f.widths), std::end(f.widths), 8);
  }
  surface_->SelectFont(0);
  current_font_ = 0;
  MeasureWindow();
  surface_->SetUpScrollBars(horizontal_bar_, vertical_bar_);
  surface_->SetScrollPosition(false, 0);
  horizontal_position_ = 0;
}

// Makes each font in use. A failure is reported and the loop goes on; fonts_stale_ is cleared even
// then, so that Repaint does not try again and raise the same message at each paint.
void TextEditor::CreateFonts() {
  AcquireEditorDC();
  for (int i = 0; i < kFontTableSize; ++i) {
    if (!fonts_[i].in_use || (fonts_[i].flags & kNoPropagate)) continue;
    if (!CreateOneFont(i)) {
      char text[96];
      std::snprintf(text, sizeof text, "Unable to Create Font: %s, Point Size: %d", fonts_[i].face.c_str(),
                    fonts_[i].point_size);
      AlertBox(text);
    }
  }
  fonts_stale_ = false;
  ReleaseEditorDC();
}

// Gives the surface fonts back but keeps the metrics in the table, so positions can still be
// worked out. The stale flag makes the next Repaint or RefreshAfterResize create the fonts again.
void TextEditor::ReleaseFonts() {
  AcquireEditorDC();
  surface_->SelectFont(-1);
  for (int i = 0; i < kFontTableSize; ++i) {
    if (fonts_[i].in_use && fonts_[i].created) surface_->DeleteFont(i);
    fonts_[i].created = false;
  }
  current_font_ = -1;
  fonts_stale_ = true;
  ReleaseEditorDC();
}

// Changes only the base entry, though all fonts are released and made anew. The window is measured
// afterwards because row heights, columns and the inset derive from that entry.
void TextEditor::SetEditorFont(const std::string& face, int32_t point_size) {
  ReleaseFonts();
  fonts_[0].face = face.substr(0, 31);
  fonts_[0].point_size = point_size;
  fonts_[0].family = 0;
  CreateFonts();
  MeasureWindow();
  surface_->Invalidate();
}

// ---- Geometry ---------------------------------------------------------------------

int32_t TextEditor::LineHeightPixels() const {
  // At least 1, since MeasureWindow divides by it.
  return std::max(1, fonts_[0].line_height + fonts_[0].external_leading);
}

// Derives the text area and its limits from the client rectangle and the base font, so it must run
// again after a change of either. With a client 640 wide, an average width of 8 and an inset, the
// text area runs from 4 to 636, text_width_ is 631, visible_columns_ is 79 and max_text_width_ is
// 4096.
void TextEditor::MeasureWindow() {
  const SurfaceRect client = surface_->ClientRect();
  const int32_t h = LineHeightPixels();
  const int32_t average = std::max(1, fonts_[0].average_width);
  text_area_ = client;
  if (inset_) {
    text_area_.left += average / 2;
    text_area_.right -= average / 2;
    text_area_.top += h / 2;
    text_area_.bottom -= h / 2;
  }
  text_width_ = text_area_.right - text_area_.left - 1;
  visible_columns_ = std::max(1, (client.right - client.left) / average - 1);
  visible_rows_ = std::max(1, (text_area_.bottom - text_area_.top) / h);
  max_text_width_ = average * 512;
  SetOrigins();
  // Replaces the estimate in visible_rows_ with the number of rows that really fit, as lines may
  // differ in height.
  LayoutRows();
}

// Returns the height a line needs and, if asked, the ascent of its baseline. A line outside the
// text is measured with the base font, which lets LayoutRows fill the window below the last line.
int32_t TextEditor::LineRowHeight(int32_t line, int32_t* ascent) const {
  const EditorFont& f0 = fonts_[0];
  if (line < 0 || line >= LineCount()) {
    if (ascent) *ascent = f0.ascent;
    return LineHeightPixels();
  }
  const EditorLine& ln = lines_[line];
  // Codes outside the table, unused entries and entries that are not fonts fall back to the base
  // font.
  auto font_of = [this](uint8_t code) -> const EditorFont& {
    return code < kFontTableSize && fonts_[code].in_use && !(fonts_[code].flags & kNoPropagate) ? fonts_[code]
                                                                                                 : fonts_[0];
  };
  if (ln.IsUniform()) {
    const EditorFont& f = font_of(ln.uniform);
    if (ascent) *ascent = f.ascent;
    return std::max(1, f.line_height + f.external_leading);
  }
  // A mixed line needs the largest ascent plus the largest part below the baseline, which may come
  // from different fonts. Ascent 13 of height 20 beside ascent 16 of height 20 gives 16 + 7 = 23.
  int32_t up = 0, down = 0;
  bool used[kFontTableSize] = {};
  // The cast to unsigned and the modulo keep the index inside the array even for codes above 127.
  for (char code : ln.codes) used[static_cast<uint8_t>(code) % kFontTableSize] = true;
  for (int i = 0; i < kFontTableSize; ++i) {
    if (!used[i]) continue;
    const EditorFont& f = font_of(static_cast<uint8_t>(i));
    up = std::max(up, f.ascent);
    down = std::max(down, f.line_height + f.external_leading - f.ascent);
  }
  if (ascent) *ascent = up;
  return std::max(1, up + down);
}

// Rebuilds the rows from first_visible_ down, with tops counted from the top of the text area. It
// must run after a change of first_visible_, of fonts or of line contents, because painting, caret
// and mouse all read rows_.
void TextEditor::LayoutRows() {
  rows_.clear();
  const int32_t height = text_area_.bottom - text_area_.top;
  int32_t top = 0;
  for (int32_t i = 0; i < kMaxRows; ++i) {
    const int32_t h = LineRowHeight(first_visible_ + i, nullptr);
    // The first row is kept even if it is taller than the window; later ones must fit whole. A
    // height of 100 with rows of 16 gives 6 rows, since a seventh would end at 112.
    if (i > 0 && top + h > height) break;
    rows_.push_back({top, h});
    top += h;
  }
  visible_rows_ = static_cast<int32_t>(rows_.size());
}

int32_t TextEditor::RowY(int32_t row) const {
  if (row >= 0 && row < static_cast<int32_t>(rows_.size())) return rows_[row].top;
  // Rows outside the layout are placed as if all had the base font's height.
  return row * LineHeightPixels();
}

int32_t TextEditor::RowHeight(int32_t row) const {
  if (row >= 0 && row < static_cast<int32_t>(rows_.size())) return rows_[row].height;
  return LineHeightPixels();
}

// Finds the row whose successor starts below y: with tops 0, 16 and 32, y = 20 gives row 1. A y
// above the text gives row 0 and one below it the last row.
int32_t TextEditor::RowAtY(int32_t y) const {
  for (size_t i = 1; i < rows_.size(); ++i)
    if (rows_[i].top > y) return static_cast<int32_t>(i) - 1;
  return std::max(0, visible_rows_ - 1);
}

int32_t TextEditor::CharWidth(uint8_t code, unsigned char c) const {
  const EditorFont& f = code < kFontTableSize && fonts_[code].in_use ? fonts_[code] : fonts_[0];
  return f.widths[c];
}

int32_t TextEditor::TabAdvance(int32_t x) const {
  // A tab stop is at least one pixel apart, whatever the blank's width.
  const int32_t b = std::max(1, tab_width_ * fonts_[0].widths[static_cast<unsigned char>(' ')]);
  // The distance to the next stop, never 0 for an x that is not negative. With stops 64 pixels
  // apart, x = 70 gives 58, and x = 64 gives a full 64.
  return b * (x / b + 1) - x;
}

// Sums the widths from column 0, since a tab's width depends on where it starts. Columns past the
// end of the text count as blanks of the base font. Mode 1 gives the middle of the character
// instead of its left edge: column 5 of a two-letter line with widths of 8 is at 40, or 44 in mode
// 1.
int32_t TextEditor::ColumnX(int32_t column, int32_t line, int mode) const {
  if (line < 0 || line >= LineCount()) return 0;
  const EditorLine& ln = lines_[line];
  const int32_t len = static_cast<int32_t>(ln.text.size());
  const int32_t blank = fonts_[0].widths[static_cast<unsigned char>(' ')];
  auto width_at = [&](int32_t i, int32_t x) {
    if (i >= len) return blank;
    const char c = ln.text[static_cast<size_t>(i)];
    return c == '\t' ? TabAdvance(x) : CharWidth(ln.CodeAt(static_cast<size_t>(i)), static_cast<unsigned char>(c));
  };
  int32_t x = 0;
  for (int32_t i = 0; i < column; ++i) x += width_at(i, x);
  if (mode == 1) x += width_at(column, x) / 2;
  return x;
}

// The reverse of ColumnX, rounding to the nearest character edge. With widths of 8, x = 11 gives
// column 1 and x = 12 gives column 2. It may answer a column beyond the text, but none above
// kMaxLineLength - 1.
int32_t TextEditor::ColumnAtX(int32_t x, int32_t line) const {
  if (x <= 0 || line < 0 || line >= LineCount()) return 0;
  const EditorLine& ln = lines_[line];
  const int32_t len = static_cast<int32_t>(ln.text.size());
  const int32_t blank = fonts_[0].widths[static_cast<unsigned char>(' ')];
  int32_t sum = 0;
  for (int32_t i = 0; i < kMaxLineLength - 1; ++i) {
    int32_t w = blank;
    if (i < len) {
      const char c = ln.text[static_cast<size_t>(i)];
      w = c == '\t' ? TabAdvance(sum) : CharWidth(ln.CodeAt(static_cast<size_t>(i)), static_cast<unsigned char>(c));
    }
    if (x < sum + w / 2) return i;
    sum += w;
  }
  return kMaxLineLength - 1;
}

// ---- Painting ---------------------------------------------------------------------

void TextEditor::SetPaintColours(bool highlight, uint32_t font_colour) {
  // Highlighted text takes the system's highlight colour and loses the colour of its own font.
  const uint32_t text = highlight ? highlight_text_colour_ : font_colour;
  const uint32_t back = highlight ? highlight_colour_ : background_colour_;
  if (text == current_text_colour_ && back == current_background_) return;
  surface_->SetColours(text, back);
  current_text_colour_ = text;
  current_background_ = back;
}

// Draws columns from up to but not including to, split into tabs, form feeds and runs of one font.
// *x is the running position from the start of the line; the caller starts it at 0 and paints the
// spans in order, which keeps tab stops right across them. The row must be in rows_ and the
// columns within the text.
void TextEditor::PaintSpan(int32_t row, int32_t line, int32_t from, int32_t to, int32_t* x, bool highlight) {
  const EditorLine& ln = lines_[line];
  const Row& r = rows_[static_cast<size_t>(row)];
  int32_t row_ascent = 0;
  LineRowHeight(line, &row_ascent);
  // In the same coordinates as *x, so it moves with horizontal scrolling; the 1 is what
  // MeasureWindow took off the width.
  const int32_t right_edge = horizontal_origin_ + text_width_ + 1;
  for (int32_t i = from; i < to;) {
    if (*x > right_edge) return;  // wholly right of the window
    const uint8_t code = ln.CodeAt(static_cast<size_t>(i));
    const EditorFont& f = code < kFontTableSize && fonts_[code].in_use ? fonts_[code] : fonts_[0];
    SetPaintColours(highlight, f.text_colour);
    const char c = ln.text[static_cast<size_t>(i)];
    if (c == '\t') {
      const int32_t w = TabAdvance(*x);
      // A run without characters just fills its rectangle with the current background, so a tab
      // inside a block shows highlighted.
      surface_->DrawRun(*x, r.top, *x + w, r.top + r.height, *x, r.top, "", 0);
      *x += w;
      ++i;
      continue;
    }
    if (c == '\f' && (i + 1 == to || ln.text[static_cast<size_t>(i) + 1] != '\f')) {
      // A lone form feed shows as a line across the window.
      const int32_t w = std::max(right_edge - *x, 0);
      surface_->DrawRun(*x, r.top, *x + w, r.top + r.height, *x, r.top, "\f", 1);
      *x += w;
      ++i;
      continue;
    }
    int32_t j = i, w = 0;
    // A run ends at a tab or a change of code, because each DrawRun uses one selected font.
    while (j < to && ln.text[static_cast<size_t>(j)] != '\t' && ln.CodeAt(static_cast<size_t>(j)) == code) {
      w += CharWidth(code, static_cast<unsigned char>(ln.text[static_cast<size_t>(j)]));
      ++j;
    }
    if (current_font_ != code) {
      surface_->SelectFont(code);
      current_font_ = code;
    }
    // In a mixed row the fonts share one baseline: with a row ascent of 20, a font of ascent 13
    // starts 7 pixels down.
    const int32_t y = ln.IsUniform() ? r.top : r.top + row_ascent - f.ascent;
    surface_->DrawRun(*x, r.top, *x + w, r.top + r.height, *x, y, ln.text.data() + i, j - i);
    *x += w;
    i = j;
  }
}

// Fills from the end of the text to the right edge, which also wipes what a longer line left
// there. If PaintSpan stopped beyond the edge, x is already past it and nothing is drawn.
void TextEditor::FillRowTail(int32_t row, int32_t x, bool highlight) {
  const Row& r = rows_[static_cast<size_t>(row)];
  const int32_t right_edge = horizontal_origin_ + text_width_ + 1;
  if (x >= right_edge) return;
  SetPaintColours(highlight, fonts_[0].text_colour);
  surface_->DrawRun(x, r.top, right_edge, r.top + r.height, x, r.top, "", 0);
}

void TextEditor::PaintRow(int32_t row) {
  if (row < 0 || row >= static_cast<int32_t>(rows_.size())) return;
  const int32_t line = first_visible_ + row;
  if (line >= LineCount()) {
    // A row below the last line is blanked across the whole width.
    FillRowTail(row, horizontal_origin_ - 1, false);
    return;
  }
  const int32_t len = LineLength(line);
  int32_t from = 0, to = 0;
  bool line_block = false;
  if (block_.kind == kLineBlock) {
    const int32_t a = std::min(block_.start_line, block_.end_line), b = std::max(block_.start_line, block_.end_line);
    if (line >= a && line <= b) line_block = true, from = 0, to = len;
  } else if (block_.kind == kCharBlock) {
    // Works on copies, so that a block drawn backwards keeps its own start and end while
    // DragSelect or Repaint still extends it.
    int32_t sl = block_.start_line, sc = block_.start_column, el = block_.end_line, ec = block_.end_column;
    if (el < sl || (el == sl && ec < sc)) std::swap(sl, el), std::swap(sc, ec);
    if (line >= sl && line <= el) {
      from = line == sl ? sc : 0;
      to = line == el ? ec : len;
      // Block columns may lie beyond the text, but PaintSpan indexes the text directly, so both
      // are held to its length.
      from = std::clamp(from, 0, len);
      to = std::clamp(std::max(to, from), 0, len);
    }
  }
  int32_t x = 0;
  PaintSpan(row, line, 0, from, &x, false);
  PaintSpan(row, line, from, to, &x, true);
  PaintSpan(row, line, to, len, &x, false);
  // Only a line block is highlighted up to the window's edge; a character block ends with its
  // text.
  FillRowTail(row, x, line_block);
}

void TextEditor::Repaint() {
  // The marks for dirty lines stay as they are, so the next call with painting enabled draws them.
  if (!painting_enabled_) return;
  AcquireEditorDC();
  // Fonts must exist before LayoutRows and the painting below use their metrics.
  if (fonts_stale_) CreateFonts();
  surface_->HideCaret();
  caret_column_ = ClampColumn(caret_column_);
  surface_->SetClip(text_area_);
  if (block_.extend && block_.kind != kNoBlock) {
    // The highlight changes between its old end and the caret.
    const int32_t old_end = block_.end_line;
    block_.end_line = caret_line_;
    block_.end_column = caret_column_;
    MarkLines(std::min(old_end, caret_line_), std::max(old_end, caret_line_));
  }
  // Edits or a scroll may have changed row heights, and the row range below depends on
  // visible_rows_.
  LayoutRows();
  caret_row_ = caret_line_ - first_visible_;
  // Rows that show other lines than at the last paint are all painted.
  if (first_visible_ != painted_first_ || horizontal_origin_ != painted_origin_) dirty_all_ = true;
  const int32_t first_row = dirty_all_ ? 0 : std::max(0, dirty_first_ - first_visible_);
  const int32_t last_row =
      dirty_all_ ? visible_rows_ - 1
                 : static_cast<int32_t>(std::min<int64_t>(int64_t{dirty_last_} - first_visible_, visible_rows_ - 1));
  for (int32_t r = first_row; r <= last_row; ++r) PaintRow(r);
  if (dirty_all_ || (dirty_first_ <= dirty_last_ && dirty_last_ >= first_visible_ + visible_rows_)) {
    // The strip below the last row.
    const int32_t bottom = rows_.empty() ? 0 : rows_.back().top + rows_.back().height;
    const int32_t height = text_area_.bottom - text_area_.top;
    if (bottom < height) {
      SetPaintColours(false, fonts_[0].text_colour);
      surface_->DrawRun(horizontal_origin_ - 1, bottom, horizontal_origin_ + text_width_ + 1, height + 1,
                        horizontal_origin_, bottom, "", 0);
    }
  }
  status_stale_ = true;
  surface_->ClearClip();
  PlaceCaret();
  if (caret_created_) surface_->ShowCaret();
  dirty_all_ = false;
  // A last line below the first marks the range as empty, so the next Repaint draws no rows unless
  // something is marked.
  dirty_first_ = 0, dirty_last_ = -1;
  painted_first_ = first_visible_;
  painted_origin_ = horizontal_origin_;
  ReleaseEditorDC();
}

void TextEditor::RefreshAfterResize() {
  AcquireEditorDC();
  if (fonts_stale_) CreateFonts();
  MeasureWindow();
  dirty_all_ = true;
  Repaint();
  // Without the focus the window keeps no fonts after painting; the next Repaint makes them again.
  if (!surface_->HasFocus()) ReleaseFonts();
  ReleaseEditorDC();
}

// ---- Caret ------------------------------------------------------------------------

void TextEditor::CreateCaretForRow(int32_t height) {
  // A height of 0 or less asks for the base line height. The caret is a quarter of the average
  // width, at least 1 pixel.
  if (height <= 0) height = LineHeightPixels();
  surface_->CreateCaret(std::max(1, fonts_[0].average_width / 4), height);
  caret_created_ = true;
  caret_height_ = height;
  PlaceCaret();
  surface_->ShowCaret();
}

void TextEditor::DestroyCaret() {
  if (caret_created_) surface_->DestroyCaret();
  caret_created_ = false;
}

void TextEditor::PlaceCaret() {
  // Worked out anew from the caret's line, as first_visible_ may have changed since.
  caret_row_ = caret_line_ - first_visible_;
  if (caret_row_ < 0 || caret_row_ >= visible_rows_) {
    surface_->SetCaretPosition(kOffWindow, kOffWindow);
    return;
  }
  // The caret is placed in window coordinates, unlike DrawRun, so the area's corner is added and
  // the scroll taken off: left 4, column at 40 and origin 16 give x = 28.
  const int32_t x = text_area_.left + ColumnX(caret_column_, caret_line_, 0) - horizontal_origin_;
  surface_->SetCaretPosition(x, text_area_.top + RowY(caret_row_));
}

// Needs a text of at least one line, since std::clamp requires an upper bound not below the lower.
int32_t TextEditor::ClampFirstVisible(int32_t first) const { return std::clamp(first, 0, LineCount() - 1); }

void TextEditor::KeepCaretVisible() {
  MeasureWindow();
  caret_row_ = caret_line_ - first_visible_;
  if (caret_row_ >= visible_rows_) {
    first_visible_ = std::max(0, caret_line_ - (visible_rows_ - 1));
    LayoutRows();
    RequestRepaint(kRepaintAll);
  } else if (caret_row_ < 0) {
    first_visible_ = caret_line_;
    LayoutRows();
    RequestRepaint(kRepaintAll);
  }
  caret_row_ = caret_line_ - first_visible_;
  const int32_t x = ColumnX(caret_column_, caret_line_, 0);
  if (x < horizontal_origin_ || x > horizontal_origin_ + text_width_) {
    // Sideways it moves in steps of half a window, which leaves text visible left of the caret.
    // With a width of 600 and x = 700, q is 2 and the origin 300, so the caret stands at 400.
    const int32_t half = std::max(1, text_width_ / 2);
    const int32_t q = x / half;
    int32_t origin = q == 0 ? 0 : (q - 1) * half;
    origin = std::clamp(origin, 0, std::max(0, max_text_width_ - text_width_));
    horizontal_origin_ = origin;
    SetOrigins();
    RequestRepaint(kRepaintAll);
  }
}

void TextEditor::AfterEditorCommand() {
  AcquireEditorDC();
  UpdateScrollBars();
  PlaceCaret();
  // Set here once a modification is counted, and not cleared when the count goes back to 0.
  if (modifications_ > 0) modified_seen_ = true;
  ReleaseEditorDC();
}

void TextEditor::UpdateScrollBars() {
  const int64_t divisor = LineCount() > 1 ? LineCount() - 1 : 1;
  const int32_t v = static_cast<int32_t>(std::min<int64_t>(100, int64_t{first_visible_} * 100 / divisor));
  const int32_t room = max_text_width_ - text_width_;
  int32_t h = 0;
  if (horizontal_origin_ > 0) h = horizontal_origin_ >= room ? 100 : horizontal_origin_ * 100 / max_text_width_;
  // The surface hears only of changes, judged by the position last sent.
  if (v != vertical_position_) {
    surface_->SetScrollPosition(true, v);
    vertical_position_ = v;
  }
  if (h != horizontal_position_) {
    surface_->SetScrollPosition(false, h);
    horizontal_position_ = h;
  }
}

// ---- Scrolling --------------------------------------------------------------------

void TextEditor::ScrollLineUp() {
  // Scrolling moves the view and not the caret's line; PlaceCaret parks the caret if its row
  // leaves the window.
  if (first_visible_ > 0) --first_visible_;
  RequestRepaint(kRepaintAll);
  Repaint();
}

void TextEditor::ScrollLineDown() {
  // The last step shows an empty window.
  if (first_visible_ < LineCount()) ++first_visible_;
  RequestRepaint(kRepaintAll);
  Repaint();
}

void TextEditor::ScrollPageUp() {
  const int32_t first = std::max(0, first_visible_ - visible_rows_);
  if (first == first_visible_) return;
  first_visible_ = first;
  RequestRepaint(kRepaintAll);
  Repaint();
}

void TextEditor::ScrollPageDown() {
  // Stops with the last line at the top of the window.
  const int32_t first = std::min(first_visible_ + visible_rows_, LineCount() - 1);
  if (first == first_visible_) return;
  first_visible_ = std::max(0, first);
  RequestRepaint(kRepaintAll);
  Repaint();
}

// Only marks the repaint. The rows are laid out at once so that RowY and RowAtY already fit the
// new first line.
void TextEditor::ScrollToLine(int32_t line) {
  first_visible_ = ClampFirstVisible(line);
  caret_row_ = caret_line_ - first_visible_;
  LayoutRows();
  RequestRepaint(kRepaintAll);
}

void TextEditor::ScrollLeft() {
  horizontal_origin_ = std::max(0, horizontal_origin_ - fonts_[0].widths[static_cast<unsigned char>(' ')]);
  // The surface must know the new origin before Repaint draws with it.
  SetOrigins();
  RequestRepaint(kRepaintAll);
  Repaint();
}

void TextEditor::ScrollRight() {
  // The range ends where the window's right edge meets max_text_width_; the outer max covers a
  // window wider than that.
  horizontal_origin_ = std::max(0, std::min(horizontal_origin_ + fonts_[0].widths[static_cast<unsigned char>(' ')],
                                            max_text_width_ - text_width_));
  SetOrigins();
  RequestRepaint(kRepaintAll);
  Repaint();
}

void TextEditor::ScrollPageLeft() {
  horizontal_origin_ = std::max(0, horizontal_origin_ - text_width_);
  SetOrigins();
  RequestRepaint(kRepaintAll);
  Repaint();
}

void TextEditor::ScrollPageRight() {
  horizontal_origin_ = std::max(0, std::min(horizontal_origin_ + text_width_, max_text_width_ - text_width_));
  SetOrigins();
  RequestRepaint(kRepaintAll);
  Repaint();
}

void TextEditor::ScrollToPercent(int32_t percent) {
  if (max_text_width_ < text_width_) return;
  // 100 percent is the last origin and not the full width: with 4096 and 600, 50 percent gives
  // 1748. Expects 0 to 100, and leaves the painting to the caller.
  horizontal_origin_ = static_cast<int32_t>(int64_t{percent} * (max_text_width_ - text_width_) / 100);
  SetOrigins();
  RequestRepaint(kRepaintAll);
}

// ---- Mouse ------------------------------------------------------------------------

void TextEditor::MouseToPosition(int32_t x, int32_t y) {
  mouse_x_ = x, mouse_y_ = y;
  // The later tests win, so beyond a corner the top or bottom edge counts and not the side.
  mouse_edge_ = ' ';
  if (x < text_area_.left) mouse_edge_ = 'L';
  if (x > text_area_.right) mouse_edge_ = 'R';
  if (y < text_area_.top) mouse_edge_ = 'T';
  if (y > text_area_.bottom) mouse_edge_ = 'B';
  mouse_line_ = std::min(first_visible_ + RowAtY(y - text_area_.top), LineCount() - 1);
  // Scrolling is added and the area's left edge taken off to get the x from the start of the line
  // that ColumnAtX expects.
  mouse_column_ = std::max(0, ColumnAtX(x + horizontal_origin_ - text_area_.left, mouse_line_));
}

// Follows the mouse with the block's end and the caret. With a button held beyond an edge it
// loops, scrolling one step each time, until a mouse message waits or the text ends on that side.
void TextEditor::DragSelect(unsigned buttons, int32_t x, int32_t y) {
  const bool button = (buttons & (kLeftButton | kRightButton | kMiddleButton)) != 0;
  // Must be read before MouseToPosition overwrites them; a new block starts at this earlier
  // position.
  const int32_t previous_line = mouse_line_, previous_column = mouse_column_;
  for (;;) {
    if (small_move_ && (std::abs(x - drag_x_) >= std::max(1, fonts_[0].average_width / 4) ||
                        std::abs(y - drag_y_) >= std::max(1, LineHeightPixels() / 8)))
      small_move_ = false;
    MouseToPosition(x, y);
    bool scrolled = false;
    if (button && mouse_edge_ != ' ') {
      // The scroll methods call Repaint themselves. Holding it back lets the block's end move
      // first, so that view and highlight are painted together further down.
      painting_enabled_ = false;
      switch (mouse_edge_) {
        case 'L': ScrollLeft(), --mouse_column_; break;
        case 'R': ScrollRight(), ++mouse_column_; break;
        case 'T': ScrollLineUp(), --mouse_line_; break;
        case 'B': ScrollLineDown(), ++mouse_line_; break;
        default: break;
      }
      painting_enabled_ = true;
      // The step past the edge may have left the text.
      mouse_line_ = std::clamp(mouse_line_, 0, LineCount() - 1);
      mouse_column_ = ClampColumn(mouse_column_);
      scrolled = true;
    }
    // A block that is no longer being extended is finished, so a new drag drops it first.
    if (button && block_.kind != kNoBlock && !block_.extend) ClearBlock(true);
    if (button && block_.kind == kNoBlock) {
      // A drag starts a block at where the mouse was before.
      block_.kind = (buttons & kRightButton) ? kLineBlock : kCharBlock;
      block_.start_line = block_.end_line = previous_line;
      block_.start_column = block_.end_column = previous_column;
      block_.extend = true;
      small_move_ = true;
      drag_x_ = x, drag_y_ = y;
    }
    if (block_.extend && (mouse_line_ != block_.end_line || mouse_column_ != block_.end_column || scrolled)) {
      const int32_t old_end = block_.end_line;
      block_.end_line = mouse_line_;
      block_.end_column = mouse_column_;
      caret_line_ = mouse_line_;
      caret_column_ = mouse_column_;
      caret_row_ = caret_line_ - first_visible_;
      if (scrolled) {
        RequestRepaint(kRepaintAll);
        Repaint();
      } else {
        AcquireEditorDC();
        LayoutRows();
        // Only lines between the old and the new end can change their highlight. PaintRow ignores
        // those outside the window.
        for (int32_t l = std::min(old_end, mouse_line_); l <= std::max(old_end, mouse_line_); ++l) PaintRow(l - first_visible_);
        PlaceCaret();
        ReleaseEditorDC();
      }
    }
    if (!button || mouse_edge_ == ' ' || surface_->MouseMessageWaiting()) break;
    // Holding the mouse beyond an edge keeps scrolling until the text ends there.
    if ((mouse_edge_ == 'T' && first_visible_ == 0) || (mouse_edge_ == 'B' && first_visible_ >= LineCount() - 1) ||
        (mouse_edge_ == 'L' && horizontal_origin_ == 0) ||
        (mouse_edge_ == 'R' && horizontal_origin_ >= max_text_width_ - text_width_))
      break;
  }
}

// Marks the word at the caret together with the blanks after it: in "one two" with the caret at
// column 1 the block is columns 0 to 4, and at column 5 it is 4 to 7. On blanks after a word it
// takes that word.
void TextEditor::SelectWord() {
  const std::string& t = LineText(caret_line_);
  const int32_t len = static_cast<int32_t>(t.size());
  auto blank = [&](int32_t i) { return t[static_cast<size_t>(i)] == ' ' || t[static_cast<size_t>(i)] == '\t'; };
  // The caret may stand beyond the end of the text.
  const int32_t col = std::min(caret_column_, len);
  // Left to just after the nearest blank that precedes a non-blank.
  int32_t start = 0;
  for (int32_t i = col - 1; i >= 0; --i) {
    if (blank(i) && i + 1 < len && !blank(i + 1)) {
      start = i + 1;
      break;
    }
  }
  bool word = false;
  for (int32_t i = start; i < col && i < len && !word; ++i) word = !blank(i);
  if (!word && (col >= len || blank(col))) {
    // On blanks with no word to the left: the word to the right.
    while (start < len && blank(start)) ++start;
    // Nothing but blanks up to the end of the line: an existing block and the caret stay as they
    // were.
    if (start >= len) return;
  }
  int32_t end = start;
  while (end < len && !blank(end)) ++end;
  while (end < len && blank(end)) ++end;
  // The old block's lines are marked before its bounds are overwritten, or its highlight would
  // stay on the screen.
  MarkBlockLines();
  block_.kind = kCharBlock;
  block_.start_line = block_.end_line = caret_line_;
  block_.start_column = start;
  block_.end_column = end;
  block_.extend = false;
  caret_column_ = ClampColumn(end);
  RequestRepaint(kRepaintCaretLine);
  Repaint();
}

std::string TextEditor::FormatStatusText() const {
  char text[64];
  std::snprintf(text, sizeof text, "Line %ld:Col %ld  %s  %s", static_cast<long>(caret_line_) + 1,
                static_cast<long>(caret_column_) + 1, insert_mode_ ? "Ins" : "", modifications_ > 0 ? "Modified" : "");
  return text;
}
