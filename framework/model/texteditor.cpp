// The engine's line store, editing primitives, caret and movement commands.
#include "framework/model/texteditor.h"

#include <algorithm>
#include <climits>

using namespace texteditor;

namespace {
// Only blanks and tabs part words for WordLeft and WordRight; punctuation belongs to the word. The
// indent logic in NewLine, SplitLine and JoinLine does not use this test: it looks for ' ' alone.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

// Exactly one of the two surface arguments passed on is set: the caller's, or a FixedWidthSurface
// made here when the caller gave none.
TextEditor::TextEditor(TextSurface* surface, const TextEditorParams& params)
    : TextEditor(surface ? nullptr : std::make_unique<FixedWidthSurface>(), surface, params) {}

TextEditor::TextEditor(std::unique_ptr<TextSurface> surface, const TextEditorParams& params)
    : TextEditor(std::move(surface), nullptr, params) {}

// own_surface_ is declared before surface_, so it is already filled when surface_ falls back to
// it. A surface passed as a plain pointer is not owned and must outlive the engine, whose
// destructor still uses it.
TextEditor::TextEditor(std::unique_ptr<TextSurface> own, TextSurface* surface, const TextEditorParams& params)
    : own_surface_(std::move(own)),
      surface_(surface ? surface : own_surface_.get()),
      line_limit_(params.line_limit),
      horizontal_bar_(params.horizontal_bar),
      vertical_bar_(params.vertical_bar),
      inset_(params.inset) {
  capacity_ = kInitialCapacity;
  // One slot more than capacity_ is reserved here, as in GrowLineArrays.
  lines_.reserve(static_cast<size_t>(capacity_) + 1);
  // The text starts with one empty line and keeps at least one from then on; clamps to LineCount()
  // - 1 depend on that.
  lines_.emplace_back();
  EditorFont& f = fonts_[0];
  f.in_use = true;
  f.face = params.face.substr(0, 31);
  f.point_size = params.point_size;
  AcquireEditorDC();
  ReadCfmt();
  ReleaseEditorDC();
}

TextEditor::~TextEditor() {
  // An owned surface is still alive here, since members are destroyed only after this body has
  // run.
  if (caret_created_) surface_->DestroyCaret();
  ReleaseFonts();
}

std::string TextEditor::Text() const {
  std::string s;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i) s += '\n';
    s += lines_[i].text;
  }
  return s;
}

void TextEditor::SetTabWidth(int32_t blanks) { tab_width_ = std::max(1, blanks); }

// Turns a request into a line range around the caret's present line, so it has to be made while
// the caret stands where the change was. kRepaintFromAbove starts one line higher because after a
// split the line above the caret was changed too.
void TextEditor::RequestRepaint(int request) {
  switch (request) {
    case kRepaintAll: dirty_all_ = true; break;
    case kRepaintFromAbove: MarkLines(caret_line_ - 1, INT32_MAX); break;
    case kRepaintCaretLine:
    case 4: MarkLines(caret_line_, caret_line_); break;
    default: break;
  }
}

// Judges by the size of the marked range, not by the caret: a single marked line reports
// kRepaintCaretLine wherever the caret is.
int TextEditor::RepaintRequest() const {
  if (dirty_all_) return kRepaintAll;
  if (dirty_first_ > dirty_last_) return kRepaintNone;
  return dirty_first_ == dirty_last_ ? kRepaintCaretLine : kRepaintFromAbove;
}

void TextEditor::MarkLines(int32_t first, int32_t last) {
  first = std::max(first, 0);
  if (first > last) return;
  if (dirty_first_ > dirty_last_) {
    dirty_first_ = first, dirty_last_ = last;
    return;
  }
  dirty_first_ = std::min(dirty_first_, first);
  dirty_last_ = std::max(dirty_last_, last);
}

void TextEditor::MarkBlockLines() {
  if (block_.kind == kNoBlock) return;
  MarkLines(std::min(block_.start_line, block_.end_line), std::max(block_.start_line, block_.end_line));
}

void TextEditor::AlertBox(const char* text, const char* caption) {
  surface_->ShowMessageBox(text, caption, BoxButtons::kOk);
}

// ---- Per-character codes --------------------------------------------------------

void TextEditor::Expand(EditorLine& line) const {
  // An empty line is left alone: it has no characters to give codes to, and its code stays in
  // `uniform`.
  if (line.IsUniform() && !line.text.empty()) line.codes.assign(line.text.size(), static_cast<char>(line.uniform));
}

// Goes back to the single-code form once all codes are equal. A line whose codes were just emptied
// along with its text falls back to code 0.
void TextEditor::Compact(EditorLine& line) const {
  if (line.codes.empty()) return;
  if (line.text.empty()) {
    line.uniform = 0;
    line.codes.clear();
    return;
  }
  // A line holding a tab keeps its codes.
  if (line.text.find('\t') != std::string::npos) return;
  const char first = line.codes[0];
  if (line.codes.find_first_not_of(first) != std::string::npos) return;
  line.uniform = static_cast<uint8_t>(first);
  line.codes.clear();
  line.codes.shrink_to_fit();
}

// Gives the code that new text may inherit from a neighbour. A code outside the font table, or a
// font flagged kNoPropagate, yields font 0.
uint8_t TextEditor::Propagated(uint8_t code) const {
  if (code >= kFontTableSize || (fonts_[code].flags & kNoPropagate)) return 0;
  return code;
}

// Empty lines are skipped on the way up, so text after a blank paragraph still inherits from the
// last character before it; 0 when there is none.
uint8_t TextEditor::CodeOfLastBefore(int32_t line) const {
  for (int32_t l = line - 1; l >= 0; --l) {
    const EditorLine& ln = lines_[l];
    if (!ln.text.empty()) return Propagated(ln.CodeAt(ln.text.size() - 1));
  }
  return 0;
}

// Picks the code for text typed at a column. In "abc", column 2 takes the code of 'b' and column
// 5, beyond the end, that of 'c'. Column 0 looks back to the last character of the lines above.
uint8_t TextEditor::CodeBefore(int32_t line, int32_t column) const {
  const EditorLine& ln = lines_[line];
  const int32_t at = std::min<int32_t>(column, static_cast<int32_t>(ln.text.size()));
  if (at > 0) return Propagated(ln.CodeAt(static_cast<size_t>(at - 1)));
  if (column > 0) return 0;  // blanks after an empty line's end
  return CodeOfLastBefore(line);
}

// Keeps `codes` either empty or exactly as long as `text`. A line stays uniform if it was empty,
// when it simply takes the new code, or if the new code equals its own; otherwise its codes are
// written out first.
void TextEditor::InsertWithCode(EditorLine& ln, size_t at, const char* s, size_t n, uint8_t code) const {
  const bool stays_uniform = ln.IsUniform() && (ln.text.empty() || ln.uniform == code);
  // Everything that can fail comes before the first change.
  ln.text.reserve(ln.text.size() + n);
  if (!stays_uniform) {
    ln.codes.reserve(ln.text.size() + n);
    // Must come before the text insertion, while text.size() is still the old length; the new
    // characters get their codes separately below.
    if (ln.codes.empty()) ln.codes.assign(ln.text.size(), static_cast<char>(ln.uniform));
  }
  const bool was_empty = ln.text.empty();
  ln.text.insert(at, s, n);
  if (!ln.codes.empty())
    ln.codes.insert(at, n, static_cast<char>(code));
  else if (was_empty)
    ln.uniform = code;
}

void TextEditor::AppendWithCode(EditorLine& ln, const char* s, size_t n, uint8_t code) const {
  InsertWithCode(ln, ln.text.size(), s, n, code);
}

// `to` and `from` must be different lines, because growing `to` may move the buffer that is being
// read. A uniform source goes through InsertWithCode and can leave `to` uniform; otherwise both
// strings are reserved before either changes.
void TextEditor::AppendRange(EditorLine& to, const EditorLine& from, size_t pos, size_t n) const {
  if (n == 0) return;
  if (from.IsUniform()) {
    AppendWithCode(to, from.text.data() + pos, n, from.uniform);
    return;
  }
  to.text.reserve(to.text.size() + n);
  to.codes.reserve(to.text.size() + n);
  if (to.codes.empty()) to.codes.assign(to.text.size(), static_cast<char>(to.uniform));
  to.text.append(from.text, pos, n);
  to.codes.append(from.codes, pos, n);
}

// ---- Line storage ---------------------------------------------------------------

bool TextEditor::GrowLineArrays(int32_t wanted) {
  // Makes room only; no line is added. SplitLine and AppendEmptyLine call it before inserting, so
  // a refusal leaves the text untouched.
  if (line_limit_ > 0 && wanted > line_limit_) return false;
  if (wanted < capacity_) return true;
  int64_t grown = int64_t{capacity_} + capacity_ / 4;
  // From capacity 200, a request for 200 lines grows to 250. A larger request such as 400 wins
  // over the quarter and gives 401. The 64-bit type keeps the sum from overflowing before the
  // range test.
  grown = std::max<int64_t>(grown, int64_t{wanted} + 1);
  if (line_limit_ > 0) grown = std::min<int64_t>(grown, line_limit_);
  if (grown > INT32_MAX - 1) return false;
  try {
    lines_.reserve(static_cast<size_t>(grown) + 1);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  // Set only after the reservation succeeded, so a failed attempt leaves the old capacity in
  // force.
  capacity_ = static_cast<int32_t>(grown);
  return true;
}

// Moves the lines alone: the caret, the block and the modification count are left to the caller,
// and neither 'A' nor 'B' checks the line limit. A deletion that runs past the last line is cut
// off there.
void TextEditor::MoveLineSlots(int32_t line, int32_t n, char kind) {
  if (n <= 0) return;
  // The lines below move: their rows all change.
  MarkLines(line, INT32_MAX);
  if (kind == 'D') {
    const int32_t last = std::min(LineCount(), line + n);
    lines_.erase(lines_.begin() + line, lines_.begin() + last);
    if (lines_.empty()) lines_.emplace_back();
    return;
  }
  const int32_t at = kind == 'A' ? line + 1 : line;
  lines_.insert(lines_.begin() + at, static_cast<size_t>(n), EditorLine{});
}

void TextEditor::ShiftLineText(int32_t line, int32_t column, int32_t n, char kind) {
  EditorLine& ln = L(line);
  const int32_t len = static_cast<int32_t>(ln.text.size());
  if (n <= 0) return;
  MarkLines(line, line);
  if (kind == 'D') {
    column = std::clamp(column, 0, len);
    // Cuts the count to what the line still holds: deleting 5 at column 2 of "abcd" removes 2 and
    // leaves "ab".
    n = std::min(n, len - column);
    ln.text.erase(static_cast<size_t>(column), static_cast<size_t>(n));
    if (!ln.codes.empty()) ln.codes.erase(static_cast<size_t>(column), static_cast<size_t>(n));
  } else {
    const int32_t at = std::clamp(kind == 'A' ? column + 1 : column, 0, len);
    // At the end of the line no character follows the gap, so it takes the last character's code;
    // an empty line keeps its own.
    const uint8_t code = at < len ? ln.CodeAt(static_cast<size_t>(at)) : (len > 0 ? ln.CodeAt(len - 1) : ln.uniform);
    const std::string blanks(static_cast<size_t>(n), ' ');
    InsertWithCode(ln, static_cast<size_t>(at), blanks.data(), blanks.size(), code);
  }
  Compact(ln);
  CountModification();
}

// ---- Editing primitives ---------------------------------------------------------

bool TextEditor::TypeChar(char c) {
  if (c == '\0' || c == '\n') c = ' ';  // no line holds a NUL or a line feed
  // The block goes before `ln` and the column are taken, since deleting it can remove lines and
  // move the caret.
  if (block_.kind == kCharBlock) DeleteBlock();
  EditorLine& ln = L(caret_line_);
  const int32_t len = static_cast<int32_t>(ln.text.size());
  const int32_t col = std::clamp(caret_column_, 0, kMaxLineLength - 1);
  if (insert_mode_ && col < len) {
    // With 298 characters there is no room to insert, so the character is refused before anything
    // has changed.
    if (len >= kMaxLineLength) {
      surface_->Beep();
      return false;
    }
    InsertWithCode(ln, static_cast<size_t>(col), &c, 1, CodeBefore(caret_line_, col));
  } else if (col >= len) {
    // At or beyond the end: blanks fill the gap up to the caret.
    std::string add(static_cast<size_t>(col - len), ' ');
    // With "ab" and the caret at column 5, typing x adds three blanks and the x in one step,
    // giving "ab   x".
    add.push_back(c);
    AppendWithCode(ln, add.data(), add.size(), CodeBefore(caret_line_, col));
  } else {
    // Overwriting also takes the code of the character to the left, not the one being replaced.
    // Codes are written out only when that differs from the line's single code.
    const uint8_t code = CodeBefore(caret_line_, col);
    if (!ln.IsUniform() || ln.uniform != code) {
      ln.codes.reserve(ln.text.size());
      Expand(ln);
      ln.codes[static_cast<size_t>(col)] = static_cast<char>(code);
    }
    ln.text[static_cast<size_t>(col)] = c;
  }
  Compact(ln);
  // The caret stops at column 297, even after the character that fills the line to 298.
  if (col < kMaxLineLength - 1) caret_column_ = col + 1;
  RequestRepaint(kRepaintCaretLine);
  CountModification();
  return true;
}

// The new line repeats the current line's leading blanks. Tabs do not count as indent, and a line
// of blanks only gives its whole length.
bool TextEditor::NewLine() {
  const std::string& t = LineText(caret_line_);
  const size_t first = t.find_first_not_of(' ');
  const int32_t indent = static_cast<int32_t>(first == std::string::npos ? t.size() : first);
  return SplitLine(indent);
}

bool TextEditor::InsertTab() {
  // Without Shift this drops a marked character block first, so TypeChar finds none to delete and
  // the tab is inserted beside text that stays.
  ApplyShiftRule();
  return TypeChar('\t');
}

// Builds the lower half in `moved`, inserts it, and only then cuts the upper half, so a failed
// allocation leaves the text whole. With the caret at or past the end, the new line is empty and
// the caret stands at the indent beyond its end, where typing fills the gap.
bool TextEditor::SplitLine(int32_t indent) {
  if (!GrowLineArrays(LineCount() + 1)) {
    AlertBox("Max Line Exceeded!");
    return false;
  }
  EditorLine& ln = L(caret_line_);
  const int32_t len = static_cast<int32_t>(ln.text.size());
  const int32_t col = std::max(0, caret_column_);
  EditorLine moved;
  if (col < len) {
    // The indent is given up if it would bring the new line to 298 or more: 280 characters moving
    // down with an indent of 20 make 300, so they start at column 0.
    if (indent + (len - col) >= kMaxLineLength) indent = 0;
    const size_t leading = ln.text.find_first_not_of(' ', static_cast<size_t>(col));
    const int32_t blanks = static_cast<int32_t>(leading == std::string::npos ? len : leading) - col;
    // Blanks already at the caret count towards the indent. Splitting "    foo  bar" after "foo"
    // with indent 4 uses up both blanks and gives "    bar", not six blanks. If there are more
    // blanks than the indent, the rest stay.
    const int32_t consumed = std::min(indent, blanks);
    const uint8_t code = Propagated(ln.CodeAt(static_cast<size_t>(col)));
    const std::string pad(static_cast<size_t>(indent), ' ');
    moved.text.reserve(static_cast<size_t>(indent + len - col - consumed));
    AppendWithCode(moved, pad.data(), pad.size(), code);
    const size_t from = static_cast<size_t>(col + consumed);
    AppendRange(moved, ln, from, ln.text.size() - from);
    Compact(moved);
  }
  // Nothing below can fail: the slot is reserved and the new line is made.
  lines_.insert(lines_.begin() + caret_line_ + 1, std::move(moved));
  EditorLine& cut = L(caret_line_);
  if (col < static_cast<int32_t>(cut.text.size())) {
    // Shrinking a string needs no memory, so this cannot fail now that the lower half is in place.
    cut.text.resize(static_cast<size_t>(col));
    if (!cut.codes.empty()) cut.codes.resize(static_cast<size_t>(col));
    Compact(cut);
  }
  // Block ends below the split line move down with their text. The comparison needs the old caret
  // line, so it comes before the caret moves.
  if (block_.start_line > caret_line_) ++block_.start_line;
  if (block_.end_line > caret_line_) ++block_.end_line;
  const int32_t old_column = caret_column_;
  ++caret_line_;
  // A split inside the indent puts the caret at column 0: with indent 4, column 2 leads to 0 and
  // column 7 to 4.
  caret_column_ = old_column < indent ? 0 : indent;
  ++caret_row_;
  if (caret_row_ >= visible_rows_) {
    caret_row_ = visible_rows_ - 1;
    RequestRepaint(kRepaintAll);
  } else {
    RequestRepaint(kRepaintFromAbove);
  }
  first_visible_ = std::max(0, caret_line_ - caret_row_);
  caret_row_ = caret_line_ - first_visible_;
  LayoutRows();
  CountModification();
  return true;
}

// Appends the next line without its leading blanks, then removes it. The length test still counts
// those blanks, so 200 plus 99 characters are refused whatever the 99 begin with.
bool TextEditor::JoinLine() {
  if (caret_line_ >= LineCount() - 1) return false;
  const EditorLine& next = lines_[caret_line_ + 1];
  EditorLine& ln = L(caret_line_);
  if (ln.text.size() + next.text.size() > static_cast<size_t>(kMaxLineLength)) {
    AlertBox("Line Too Long! Can Not Join.");
    return false;
  }
  // In a line of blanks only, npos is cut to the line's size, so nothing is appended and the line
  // just disappears.
  const size_t from = std::min(next.text.find_first_not_of(' '), next.text.size());
  const size_t n = next.text.size() - from;
  AppendRange(ln, next, from, n);
  Compact(ln);
  const int32_t line = caret_line_, column = caret_column_, row = caret_row_;
  // DeleteLine works on the caret's line, so the caret visits the next line and is put back
  // afterwards. Its repaint request then also covers the joined line, and it counts the
  // modification.
  caret_line_ = line + 1;
  DeleteLine();
  caret_line_ = line, caret_column_ = column, caret_row_ = row;
  return true;
}

void TextEditor::DeleteLine() {
  const int32_t removed = caret_line_;
  MoveLineSlots(removed, 1, 'D');
  // Only when the last line was removed does the caret move, to the start of the new last line.
  // Otherwise it keeps its index and column and stands on the line that moved up.
  if (removed >= LineCount()) {
    caret_line_ = LineCount() - 1;
    caret_column_ = 0;
  }
  if (block_.start_line >= removed) block_.start_line = std::max(0, block_.start_line - 1);
  if (block_.end_line >= removed) block_.end_line = std::max(0, block_.end_line - 1);
  caret_row_ = caret_line_ - first_visible_;
  RequestRepaint(kRepaintFromAbove);
  CountModification();
}

// ---- Caret and positions --------------------------------------------------------

int32_t TextEditor::ClampColumn(int32_t column) const { return std::clamp(column, 0, kMaxLineLength - 1); }

void TextEditor::SetCaretAt(int32_t line, int32_t column) {
  caret_line_ = std::clamp(line, 0, LineCount() - 1);
  caret_column_ = ClampColumn(column);
  caret_row_ = caret_line_ - first_visible_;
}

// Replaces character for character, so the length and the codes stay as they are: "HEY" over
// "hello world" gives "HEYlo world". NUL and line feed become blanks, as in TypeChar.
void TextEditor::ReplaceLineStart(int32_t line, const std::string& text) {
  if (line < 0 || line >= LineCount()) return;
  EditorLine& ln = L(line);
  const size_t n = std::min(text.size(), ln.text.size());
  ln.text.replace(0, n, text, 0, n);
  for (size_t i = 0; i < n; ++i)
    if (ln.text[i] == '\0' || ln.text[i] == '\n') ln.text[i] = ' ';
  MarkLines(line, line);
  CountModification();
}

// The former line ends up in `other`, so a second call with the same object undoes the first.
void TextEditor::SwapLine(int32_t line, EditorLine* other) {
  std::swap(L(line), *other);
  MarkLines(line, line);
  CountModification();
}

bool TextEditor::AppendEmptyLine() {
  if (!GrowLineArrays(LineCount() + 1)) {
    AlertBox("Max Line Exceeded!");
    return false;
  }
  MoveLineSlots(LineCount() - 1, 1, 'A');
  RequestRepaint(kRepaintFromAbove);
  CountModification();
  return true;
}

void TextEditor::SetCaretColumn(int32_t column) { caret_column_ = ClampColumn(column); }

void TextEditor::SetBlock(int32_t start_line, int32_t start_column, int32_t end_line, int32_t end_column,
                          bool repaint) {
  if (start_column < 0) PositionOfOffset(start_line, &start_line, &start_column);
  if (end_column < 0) PositionOfOffset(end_line, &end_line, &end_column);
  // Marked twice, before and after the change, so that the old highlight is removed and the new
  // one drawn even when the two lie far apart.
  MarkBlockLines();
  block_.kind = kCharBlock;
  block_.start_line = start_line, block_.start_column = start_column;
  block_.end_line = end_line, block_.end_column = end_column;
  // The caret goes to the block's start, so the end must not follow it at the next repaint.
  block_.extend = false;
  MarkBlockLines();
  caret_line_ = std::clamp(start_line, 0, LineCount() - 1);
  caret_column_ = ClampColumn(start_column);
  caret_row_ = caret_line_ - first_visible_;
  if (repaint) {
    RequestRepaint(kRepaintAll);
    Repaint();
  }
}

void TextEditor::ClearBlock(bool repaint) {
  // Its highlight goes at the next repaint, wherever the caret is then.
  MarkBlockLines();
  // Cleared only after the marking, because MarkBlockLines does nothing once the kind is kNoBlock.
  block_.kind = kNoBlock;
  block_.extend = false;
  if (repaint) {
    RequestRepaint(kRepaintAll);
    Repaint();
  }
}

void TextEditor::AnchorBlockAtCaret() {
  MarkBlockLines();
  block_.kind = kCharBlock;
  block_.start_line = block_.end_line = caret_line_;
  block_.start_column = block_.end_column = caret_column_;
  block_.extend = true;
}

// Unlike SetCaretAt, this keeps the caret within the line's text. A line past the end means the
// end of the last line, whatever column was given.
void TextEditor::GoToPosition(int32_t line, int32_t column, bool repaint) {
  if (column < 0) PositionOfOffset(line, &line, &column);
  if (line > LineCount() - 1) {
    line = LineCount() - 1;
    column = LineLength(line);
  }
  line = std::max(line, 0);
  column = std::clamp(column, 0, LineLength(line));
  caret_line_ = line;
  caret_column_ = ClampColumn(column);
  if (line < first_visible_ || line >= first_visible_ + visible_rows_) {
    first_visible_ = std::max(0, line - visible_rows_ * 4 / 5);
    LayoutRows();
    RequestRepaint(kRepaintAll);
  }
  caret_row_ = caret_line_ - first_visible_;
  if (repaint) {
    RequestRepaint(kRepaintAll);
    Repaint();
  }
}

void TextEditor::ScrollIntoView() {
  if (caret_line_ < first_visible_ || caret_line_ >= first_visible_ + visible_rows_) {
    first_visible_ = std::max(0, caret_line_ - visible_rows_ / 2);
    LayoutRows();
    RequestRepaint(kRepaintAll);
  }
  caret_row_ = caret_line_ - first_visible_;
}

// The common last step of the movement commands, run even when the caret could not move, so that a
// block changed by the Shift rule is painted and a caret scrolled out of view comes back.
void TextEditor::GoToLine(int32_t line) {
  caret_line_ = std::clamp(line, 0, LineCount() - 1);
  ScrollIntoView();
  Repaint();
  UpdateScrollBars();
  // Rows can differ in height, so the caret is made again when its new row's height is not the one
  // it was made for.
  if (caret_created_ && caret_row_ >= 0 && caret_row_ < visible_rows_ && RowHeight(caret_row_) != caret_height_) {
    surface_->DestroyCaret();
    CreateCaretForRow(RowHeight(caret_row_));
  }
  PlaceCaret();
}

int64_t TextEditor::OffsetOfPosition(int32_t line, int32_t column) const {
  if (line >= LineCount()) line = LineCount() - 1;
  line = std::max(line, 0);
  int64_t offset = 0;
  for (int32_t l = 0; l < line; ++l) offset += LineLength(l) + 1;
  return offset + std::clamp(column, 0, LineLength(line));
}

void TextEditor::PositionOfOffset(int64_t offset, int32_t* line, int32_t* column) const {
  offset = std::max<int64_t>(offset, 0);
  for (int32_t l = 0; l < LineCount(); ++l) {
    const int64_t len = LineLength(l);
    if (offset <= len) {
      *line = l;
      *column = static_cast<int32_t>(offset);
      return;
    }
    offset -= len + 1;
  }
  *line = LineCount() - 1;
  *column = LineLength(*line);
}

// Has to run before the caret moves, since a new block is anchored where the caret stands. With
// Shift up only a character block is dropped; with Shift down a line block is replaced by a
// character block.
void TextEditor::ApplyShiftRule() {
  if (surface_->ShiftDown()) {
    if (block_.kind != kCharBlock)
      AnchorBlockAtCaret();
    else
      block_.extend = true;
  } else if (block_.kind == kCharBlock) {
    ClearBlock(false);
    RequestRepaint(kRepaintAll);
  }
}

// Takes a pixel position instead of a column, so the caret keeps its place on screen when
// characters differ in width. Callers measure x on the old line first.
void TextEditor::VerticalMove(int32_t line, int32_t x) {
  caret_line_ = std::clamp(line, 0, LineCount() - 1);
  caret_column_ = ColumnAtX(x, caret_line_);
  caret_row_ = caret_line_ - first_visible_;
}

void TextEditor::LineUp() {
  ApplyShiftRule();
  if (caret_line_ > 0) {
    const int32_t x = ColumnX(caret_column_, caret_line_, 0);
    if (caret_row_ <= 0 && first_visible_ > 0) {
      // On the top row the window scrolls by one line.
      first_visible_ = std::max(0, caret_line_ - 1);
      LayoutRows();
      RequestRepaint(kRepaintAll);
    }
    VerticalMove(caret_line_ - 1, x);
  }
  GoToLine(caret_line_);
}

void TextEditor::LineDown() {
  ApplyShiftRule();
  if (caret_line_ < LineCount() - 1) {
    const int32_t x = ColumnX(caret_column_, caret_line_, 0);
    if (caret_row_ >= visible_rows_ - 1 && caret_row_ < visible_rows_) {
      // On the bottom row the window scrolls so that the new line is the last one shown.
      first_visible_ = std::max(0, caret_line_ + 1 - (visible_rows_ - 1));
      LayoutRows();
      RequestRepaint(kRepaintAll);
    }
    VerticalMove(caret_line_ + 1, x);
  }
  GoToLine(caret_line_);
}

void TextEditor::CharLeft() {
  ApplyShiftRule();
  // Stops at column 0 without going to the line above; likewise CharRight runs on past the text to
  // column 297, not to the next line.
  if (caret_column_ > 0) --caret_column_;
  GoToLine(caret_line_);
}

void TextEditor::CharRight() {
  ApplyShiftRule();
  if (caret_column_ + 1 < kMaxLineLength) ++caret_column_;
  GoToLine(caret_line_);
}

void TextEditor::LineHome() {
  ApplyShiftRule();
  caret_column_ = 0;
  GoToLine(caret_line_);
}

void TextEditor::LineEnd() {
  ApplyShiftRule();
  // On an empty line the caret keeps its column. In a full line it stops at 297, on the last
  // character.
  if (LineLength(caret_line_) > 0) caret_column_ = std::min(LineLength(caret_line_), kMaxLineLength - 1);
  GoToLine(caret_line_);
}

void TextEditor::PageUp() {
  ApplyShiftRule();
  if (LineCount() > visible_rows_ && first_visible_ > 0) {
    const int32_t x = ColumnX(caret_column_, caret_line_, 0);
    // At least 1, so a window no taller than the overlap still moves. With 20 rows and an overlap
    // of 1 the step is 19.
    const int32_t step = std::max(1, visible_rows_ - page_overlap_);
    int32_t line = caret_line_ - step;
    first_visible_ -= step;
    if (first_visible_ < 0) {
      first_visible_ = 0;
      line = caret_row_;
    }
    LayoutRows();
    VerticalMove(line, x);
    RequestRepaint(kRepaintAll);
  }
  GoToLine(caret_line_);
}

void TextEditor::PageDown() {
  ApplyShiftRule();
  if (first_visible_ + visible_rows_ < LineCount()) {
    const int32_t x = ColumnX(caret_column_, caret_line_, 0);
    const int32_t step = std::max(1, visible_rows_ - page_overlap_);
    first_visible_ = std::min(first_visible_ + step, std::max(0, LineCount() - visible_rows_));
    LayoutRows();
    VerticalMove(std::min(caret_line_ + step, LineCount() - 1), x);
    RequestRepaint(kRepaintAll);
  }
  GoToLine(caret_line_);
}

void TextEditor::FileTop() {
  ApplyShiftRule();
  SetCaretAt(0, 0);
  GoToLine(0);
}

void TextEditor::FileEnd() {
  ApplyShiftRule();
  const int32_t last = LineCount() - 1;
  SetCaretAt(last, LineLength(last));
  GoToLine(last);
}

// Looks for a non-blank after a blank, starting one past the caret so that each call advances: in
// "foo  bar", column 0 leads to 5. On later lines the first non-blank counts, blank lines are
// passed over, and without a match the caret stays.
void TextEditor::WordRight() {
  ApplyShiftRule();
  const std::string& t = LineText(caret_line_);
  bool found = false;
  for (size_t i = static_cast<size_t>(caret_column_) + 1; i < t.size() && !found; ++i) {
    if (!IsBlank(t[i]) && IsBlank(t[i - 1])) {
      caret_column_ = static_cast<int32_t>(i);
      found = true;
    }
  }
  for (int32_t l = caret_line_ + 1; l < LineCount() && !found; ++l) {
    const size_t i = LineText(l).find_first_not_of(" \t");
    if (i != std::string::npos) {
      SetCaretAt(l, static_cast<int32_t>(i));
      found = true;
    }
  }
  GoToLine(caret_line_);
}

void TextEditor::WordLeft() {
  ApplyShiftRule();
  int32_t line = caret_line_;
  // Begins with the character left of the caret; a caret beyond the end begins at the line's last
  // character.
  int32_t start = std::min(caret_column_, LineLength(line)) - 1;
  for (;;) {
    const std::string& t = LineText(line);
    bool seen = false;
    int32_t column = -1;
    // Passes blanks first, then the word up to the blank before it. In "foo bar" from column 7 it
    // meets the blank at 3 and gives 4; from 4 it finds no blank before "foo", and the test below
    // makes that 0.
    for (int32_t i = start; i >= 0 && column < 0; --i) {
      if (!IsBlank(t[static_cast<size_t>(i)]))
        seen = true;
      else if (seen)
        column = i + 1;
    }
    if (column < 0 && seen) column = 0;
    // Ends the search at the start of the text when only blanks lie before the caret, so `line`
    // never drops below 0.
    if (column < 0 && line == 0) column = 0;
    if (column >= 0) {
      SetCaretAt(line, column);
      break;
    }
    --line;
    start = LineLength(line) - 1;
  }
  GoToLine(caret_line_);
}
