// The engine's marked block, the clipboard, inserting whole texts, and search
// and replace.
#include <algorithm>
#include <climits>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "framework/model/texteditor.h"

using namespace texteditor;

namespace {
// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char above 127 can hold.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The first occurrence of what in text at or after from whose start is at
// most last_start; npos when none.
size_t FindIn(const std::string& text, const std::string& what, size_t from, size_t last_start, bool fold) {
  // The size test also keeps the subtraction below from wrapping round.
  if (what.empty() || text.size() < what.size()) return std::string::npos;
  // A caller without a limit passes npos, which this cuts down to the last start at which what
  // still fits.
  last_start = std::min(last_start, text.size() - what.size());
  if (from > last_start) return std::string::npos;
  if (!fold) {
    const size_t at = text.find(what, from);
    // npos is the largest size_t, so a failed find also fails this test.
    return at <= last_start ? at : std::string::npos;
  }
  const auto begin = text.begin() + static_cast<std::ptrdiff_t>(from);
  // The range ends where an occurrence starting at last_start would end: with last_start 4 and 3
  // characters to find, it stops before index 7.
  const auto end = text.begin() + static_cast<std::ptrdiff_t>(last_start + what.size());
  // Only the text is folded, so what must already be in lower case; FindAgain sees to that.
  const auto it = std::search(begin, end, what.begin(), what.end(), [](char a, char b) { return Lower(a) == b; });
  return it == end ? std::string::npos : static_cast<size_t>(it - text.begin());
}

// The last occurrence whose start lies in first_start..last_start; npos when none.
size_t FindLastIn(const std::string& text, const std::string& what, size_t first_start, size_t last_start, bool fold) {
  if (what.empty() || text.size() < what.size()) return std::string::npos;
  last_start = std::min(last_start, text.size() - what.size());
  // Testing before decrementing lets the unsigned index reach 0 without wrapping. With last_start
  // 4 and first_start 2 it tries 4, 3 and 2; with first_start above last_start it tries nothing.
  for (size_t at = last_start + 1; at-- > first_start;) {
    bool same = true;
    for (size_t k = 0; k < what.size() && same; ++k) same = (fold ? Lower(text[at + k]) : text[at + k]) == what[k];
    if (same) return at;
  }
  return std::string::npos;
}
}  // namespace

// ---- The block --------------------------------------------------------------------

bool TextEditor::NormalizeBlock() {
  // Puts the block's ends in order and inside the text, changing block_ itself. False means there
  // is no block to work on, and the callers that edit or copy rely on this before they index lines
  // with it.
  EditorBlock& b = block_;
  if (b.kind == kNoBlock) return false;
  if (b.kind == kCharBlock) {
    // A character block whose ends coincide marks nothing and is dropped.
    if (b.start_line == b.end_line && b.start_column == b.end_column) {
      b.kind = kNoBlock;
      b.extend = false;
      return false;
    }
    if (b.end_line < b.start_line || (b.end_line == b.start_line && b.end_column < b.start_column)) {
      std::swap(b.start_line, b.end_line);
      std::swap(b.start_column, b.end_column);
    }
  } else if (b.end_line < b.start_line) {
    // A line block covers whole lines, so its columns need no swapping.
    std::swap(b.start_line, b.end_line);
  }
  const int32_t last = LineCount() - 1;
  b.start_line = std::max(b.start_line, 0);
  if (b.end_line > last) {
    b.end_line = last;
    b.end_column = LineLength(last);
  }
  if (b.start_line > last) b.start_line = last;
  // Clamping can bring both ends together, so a character block may be empty here although the
  // result is true; DeleteCharBlock allows for that.
  if (b.kind == kCharBlock) {
    b.start_column = std::clamp(b.start_column, 0, LineLength(b.start_line));
    b.end_column = std::clamp(b.end_column, 0, LineLength(b.end_line));
  }
  b.extend = false;
  return true;
}

bool TextEditor::DeleteBlock() {
  if (block_.kind == kLineBlock) return DeleteLineBlock(true);
  if (block_.kind == kCharBlock) return DeleteCharBlock(true);
  return false;
}

bool TextEditor::DeleteLineBlock(bool repaint) {
  // The only line of a text is not removed. The block is dropped instead, and false tells the
  // caller that nothing was deleted.
  if (LineCount() == 1) {
    ClearBlock(repaint);
    return false;
  }
  if (!NormalizeBlock()) return false;
  const int32_t first = block_.start_line;
  MoveLineSlots(first, block_.end_line - first + 1, 'D');
  CountModification();
  SetCaretAt(std::min(first, LineCount() - 1), 0);
  block_.kind = kNoBlock;
  ScrollIntoView();
  if (repaint) {
    RequestRepaint(kRepaintAll);
    Repaint();
  }
  return true;
}

bool TextEditor::DeleteCharBlock(bool repaint) {
  if (!NormalizeBlock()) return false;
  const EditorBlock b = block_;
  if (b.start_line != b.end_line) {
    const EditorLine& end = lines_[b.end_line];
    const size_t keep = static_cast<size_t>(b.start_column), from = static_cast<size_t>(b.end_column);
    // The start line keeps what precedes the block, the end line what follows it. Keeping 200
    // characters and joining 110 makes 310, over the limit of 298, so text and block stay as they
    // are.
    if (keep + (end.text.size() - from) > static_cast<size_t>(kMaxLineLength)) {
      // What stays of the two lines would not fit on one.
      AlertBox("Line Too Long! Can Not Join.");
      return false;
    }
    // The joined line is built aside because both of its parts are still read from lines_.
    EditorLine joined;
    AppendRange(joined, lines_[b.start_line], 0, keep);
    AppendRange(joined, end, from, end.text.size() - from);
    Compact(joined);
    lines_[b.start_line] = std::move(joined);
    MoveLineSlots(b.start_line + 1, b.end_line - b.start_line, 'D');
    CountModification();
  } else if (b.end_column > b.start_column) {
    // For a block left empty by the clamping this is skipped, but the block is still removed and
    // true returned.
    ShiftLineText(b.start_line, b.start_column, b.end_column - b.start_column, 'D');
  }
  SetCaretAt(b.start_line, b.start_column);
  block_.kind = kNoBlock;
  block_.extend = false;
  if (repaint) {
    ScrollIntoView();
    RequestRepaint(kRepaintAll);
    Repaint();
  }
  return true;
}

std::string TextEditor::CopyRangeText(int32_t start_line, int32_t start_column, int32_t end_line,
                                      int32_t end_column) const {
  // Accepts the two positions in either order. The end column is exclusive, and lines are joined
  // by CR LF with none after the last.
  if (end_line < start_line || (end_line == start_line && end_column < start_column)) {
    std::swap(start_line, end_line);
    std::swap(start_column, end_column);
  }
  const int32_t last = LineCount() - 1;
  start_line = std::clamp(start_line, 0, last);
  end_line = std::clamp(end_line, 0, last);
  const size_t from = static_cast<size_t>(std::clamp(start_column, 0, LineLength(start_line)));
  const size_t to = static_cast<size_t>(std::clamp(end_column, 0, LineLength(end_line)));
  if (start_line == end_line) return to > from ? LineText(start_line).substr(from, to - from) : std::string();
  size_t size = 0;
  // Counts whole lines plus two characters for each break, an upper bound that spares the appends
  // below a reallocation.
  for (int32_t l = start_line; l <= end_line; ++l) size += lines_[l].text.size() + 2;
  std::string s;
  s.reserve(size);
  s.append(LineText(start_line), from, std::string::npos);
  s += "\r\n";
  for (int32_t l = start_line + 1; l < end_line; ++l) {
    s += lines_[l].text;
    s += "\r\n";
  }
  s.append(LineText(end_line), 0, to);
  return s;
}

std::string TextEditor::CopyBlockText() const {
  // This method is const and cannot normalize the block, so it orders the lines itself. Unlike
  // CopyBlockToClipboard, it adds no line break at the end.
  if (block_.kind == kLineBlock) {
    const int32_t a = std::min(block_.start_line, block_.end_line), b = std::max(block_.start_line, block_.end_line);
    return CopyRangeText(a, 0, b, b < LineCount() ? LineLength(b) : 0);
  }
  if (block_.kind == kCharBlock)
    return CopyRangeText(block_.start_line, block_.start_column, block_.end_line, block_.end_column);
  return {};
}

bool TextEditor::CopyBlockToClipboard(int command) {
  if (!NormalizeBlock()) return false;
  // Works on a copy, so that a line block can be given columns without altering block_.
  EditorBlock b = block_;
  if (b.kind == kLineBlock) {
    b.start_column = 0;
    b.end_column = LineLength(b.end_line);
  }
  std::string text;
  try {
    text = CopyRangeText(b.start_line, b.start_column, b.end_line, b.end_column);
    // A block that reaches the end of its last line takes that line's break.
    if (b.end_column >= LineLength(b.end_line)) text += "\r\n";
  } catch (const std::bad_alloc&) {
    surface_->ShowMessageBox("Ran out of memory for Clipboard!", "Memory Error", BoxButtons::kOk);
    return false;
  }
  switch (surface_->PutClipboardText(text)) {
    case ClipboardStatus::kOk: break;
    case ClipboardStatus::kInUse:
      surface_->ShowMessageBox("Clipboard in use by another application", "Not Available", BoxButtons::kOk);
      return false;
    default:
      surface_->ShowMessageBox("Ran out of memory for Clipboard!", "Memory Error", BoxButtons::kOk);
      return false;
  }
  // The block is cut only once the clipboard has taken the text, so a failure above loses nothing.
  if (command == kCutCommand) {
    DeleteBlock();
    ClearBlock(false);
  }
  RequestRepaint(kRepaintAll);
  Repaint();
  return true;
}

bool TextEditor::PasteFromClipboard() {
  std::string text;
  // Every failure returns before the text, the caret or the block is touched.
  switch (surface_->GetClipboardText(&text)) {
    case ClipboardStatus::kOk: break;
    case ClipboardStatus::kInUse:
      surface_->ShowMessageBox("Clipboard in use by another application", "Not Available", BoxButtons::kOk);
      return false;
    case ClipboardStatus::kNoText:
      surface_->ShowMessageBox("Clipboard does not contain Text Formatted Data", "Not Available", BoxButtons::kOk);
      return false;
    default:
      surface_->ShowMessageBox("Ran out of memory for Clipboard data!", "Memory Error", BoxButtons::kOk);
      return false;
  }
  caret_column_ = std::clamp(caret_column_, 0, LineLength(caret_line_));
  // A false from DeleteBlock has two meanings. If the block is gone, there was nothing to delete
  // and the paste goes on; if it still stands, as when the joined line would be too long, the
  // paste is given up.
  if (HasBlock() && !DeleteBlock() && HasBlock()) return false;
  // The result is not needed: InsertTextAt reports an incomplete insertion itself, and what went
  // in still has to be shown.
  InsertText(text);
  caret_line_ = std::clamp(caret_line_, 0, LineCount() - 1);
  ScrollIntoView();
  ClearBlock(false);
  RequestRepaint(kRepaintAll);
  Repaint();
  return true;
}

// ---- Inserting a text -------------------------------------------------------------

bool TextEditor::InsertText(const char* text, size_t length) {
  return InsertTextAt(caret_line_, caret_column_, text, length);
}

// Counts the new lines, makes room for them, builds them aside and only then changes the caret
// line. False means the text went in only in part; the caret then stands after the part that did.
bool TextEditor::InsertTextAt(int32_t line, int32_t at_column, const char* text, size_t length) {
  line = std::clamp(line, 0, LineCount() - 1);
  insert_end_line_ = line;
  // This end position may be column 298, behind a full line's last character, whereas the caret
  // stops at 297. An empty text still sets both.
  insert_end_column_ = std::clamp(at_column, 0, LineLength(line));
  caret_line_ = line;
  caret_column_ = ClampColumn(insert_end_column_);
  caret_row_ = caret_line_ - first_visible_;
  if (length == 0) return true;
  const EditorLine& original = lines_[line];
  const size_t column = static_cast<size_t>(insert_end_column_);
  const size_t tail = original.text.size() - column;
  // Text inserted on the caret line takes a code derived from the character before it, or 0 at
  // column 0. Text on the added lines gets code 0.
  const uint8_t head_code = column > 0 ? Propagated(original.CodeAt(column - 1)) : 0;

  // One pass lays the text out into lines, counting them or (build) making
  // them: what follows the caret on the caret line goes in `head`, each
  // further line into `added`. Lines end at line feeds and where a line would
  // pass 298 characters (the caret line's tail counts while it is there).
  EditorLine head;
  std::vector<EditorLine> added;
  int64_t allowed = -1;  // splits permitted; -1 none counted yet
  // Returns the number of splits, or -1 - splits when the limit stopped it: -4 means 3 splits were
  // made, and -1 means none, which stays distinct from a complete 0. Using the same code for
  // counting and building keeps both passes in agreement.
  auto lay_out = [&](bool build, int64_t limit) -> int64_t {
    int64_t splits = 0;
    size_t current = column;  // length of the line being filled, the tail aside
    auto append = [&](const char* s, size_t n) {
      if (!build || n == 0) return;
      if (splits == 0)
        AppendWithCode(head, s, n, head_code);
      else
        AppendWithCode(added.back(), s, n, 0);
    };
    auto split = [&]() {
      ++splits;
      if (build) added.emplace_back();
      current = 0;
    };
    size_t at = 0;
    for (;;) {
      const void* lf = std::memchr(text + at, '\n', length - at);
      const size_t piece_end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - text) : length;
      size_t n = piece_end - at;
      // A CR is dropped only directly before a line feed; elsewhere it stays as a character.
      if (lf && n > 0 && text[piece_end - 1] == '\r') --n;
      const char* piece = text + at;
      size_t done = 0;
      bool ended_line = false;
      while (done < n) {
        const size_t remaining = n - done;
        // The caret line's tail stays at the end of the line being filled.
        const size_t room = static_cast<size_t>(kMaxLineLength) - tail;
        if (current + remaining <= room) {
          append(piece + done, remaining);
          current += remaining;
          break;
        }
        // What fits goes on this line, the rest on the next.
        if (limit >= 0 && splits >= limit) return -1 - splits;
        // A line about to be split may use all 298 characters, as the tail moves on. In the
        // example above, 160 characters do not fit beside the tail but do fit without it: all are
        // taken, and the split gives the tail a line of its own.
        const size_t take = std::min(remaining, static_cast<size_t>(kMaxLineLength) - current);
        append(piece + done, take);
        done += take;
        split();
        // If the split came exactly at the end of the piece, it also serves for the line feed that
        // follows; a second one would add an empty line.
        ended_line = done == n;
      }
      if (!lf) break;
      if (!ended_line) {
        if (limit >= 0 && splits >= limit) return -1 - splits;
        split();
      }
      at = piece_end + 1;
      // A text ending in a line feed stops here with its last line empty, and the tail becomes
      // that line.
      if (at >= length) break;
    }
    return splits;
  };

  int64_t splits = lay_out(false, -1);
  // The sum is made in 64 bits and capped, so a huge text cannot overflow the line count.
  if (!GrowLineArrays(static_cast<int32_t>(std::min<int64_t>(int64_t{LineCount()} + splits, INT32_MAX)))) {
    // Falls back to as many lines as the limit leaves: with a limit of 1000 and 990 lines present,
    // 10 splits. Without a limit, or if that fails too, only what fits on the caret line goes in.
    allowed = line_limit_ > 0 ? std::max<int64_t>(0, int64_t{line_limit_} - LineCount()) : 0;
    if (allowed > 0 && !GrowLineArrays(LineCount() + static_cast<int32_t>(allowed))) allowed = 0;
  }
  added.reserve(static_cast<size_t>(allowed >= 0 ? allowed : splits));
  const int64_t made = lay_out(true, allowed);
  const bool complete = made >= 0;
  splits = complete ? made : -1 - made;

  // No line holds a NUL (a file could not keep it): it becomes a blank.
  auto no_nul = [](EditorLine& l) {
    if (l.text.find('\0') != std::string::npos) std::replace(l.text.begin(), l.text.end(), '\0', ' ');
  };
  no_nul(head);
  for (EditorLine& l : added) no_nul(l);
  // Everything that can fail is done; the tail goes to the last line.
  EditorLine& caret_line = lines_[line];
  EditorLine* last = splits == 0 ? &head : &added.back();
  // Must be measured before the tail is appended, since the caret belongs between the new text and
  // the tail. Only on the caret line does the text before the insertion count as well.
  const size_t caret_column = last->text.size() + (splits == 0 ? column : 0);
  // The tail is copied before the caret line is cut at column below.
  AppendRange(*last, caret_line, column, tail);
  const size_t head_size = head.text.size();
  // Memory is reserved before the line is cut, so running out of it here leaves the caret line
  // whole. Separate codes are needed only if the kept part and head do not share one uniform code.
  caret_line.text.reserve(column + head_size);
  if (head_size > 0 &&
      (!head.IsUniform() || (column > 0 && (!caret_line.IsUniform() || caret_line.uniform != head.uniform))))
    caret_line.codes.reserve(column + head_size);
  caret_line.text.resize(column);
  if (!caret_line.codes.empty()) caret_line.codes.resize(column);
  AppendRange(caret_line, head, 0, head_size);
  Compact(caret_line);
  for (EditorLine& l : added) Compact(l);
  lines_.insert(lines_.begin() + line + 1, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  // A split renumbers every line below, so all from here on are marked; otherwise just this line.
  MarkLines(line, splits > 0 ? INT32_MAX : line);
  caret_line_ = line + static_cast<int32_t>(splits);
  insert_end_line_ = caret_line_;
  insert_end_column_ = static_cast<int32_t>(caret_column);
  // A text that fills its last line to 298 characters leaves the caret on
  // the last character (the caret never passes column 297).
  caret_column_ = ClampColumn(static_cast<int32_t>(caret_column));
  caret_row_ = caret_line_ - first_visible_;
  CountModification();
  if (!complete) AlertBox("Max lines exceeded..Copy NOT complete.", "Block Size Error");
  return complete;
}

// ---- Search and replace -----------------------------------------------------------

std::string TextEditor::MarkedLineText() {
  // Gives a search text only for a block within one line, cut to kSearchLength characters;
  // otherwise the result is empty.
  if (!NormalizeBlock() || block_.start_line != block_.end_line) return {};
  const std::string& t = LineText(block_.start_line);
  size_t from = 0, to = t.size();
  if (block_.kind == kCharBlock) {
    from = static_cast<size_t>(block_.start_column);
    to = static_cast<size_t>(std::max(block_.end_column, block_.start_column));
  }
  to = std::min(to, t.size());
  from = std::min(from, to);
  return t.substr(from, std::min(to - from, kSearchLength));
}

bool TextEditor::FindForward(const std::string& what, int32_t from_line, int32_t from_column, int32_t to_line,
                             int32_t to_column, int32_t* match_line, int32_t* match_column) const {
  // Without case sensitivity what must come in lower case. Both end positions are inclusive, so
  // to_column is the index of the last character an occurrence may use.
  const bool fold = !search_.case_sensitive;
  const size_t n = what.size();
  for (int32_t l = std::max(from_line, 0); l <= to_line && l < LineCount(); ++l) {
    const std::string& t = LineText(l);
    const size_t from = l == from_line ? static_cast<size_t>(std::max(from_column, 0)) : 0;
    // On the end line the occurrence ends at or before the end column.
    size_t last_start = std::string::npos;
    if (l == to_line) {
      // Too few columns for an occurrence; going on would make the unsigned start below wrap. With
      // to_column 9 and 4 characters, the last start is 6.
      if (to_column + 1 < static_cast<int32_t>(n)) continue;
      last_start = static_cast<size_t>(to_column + 1) - n;
    }
    const size_t at = FindIn(t, what, from, last_start, fold);
    if (at != std::string::npos) {
      *match_line = l;
      *match_column = static_cast<int32_t>(at);
      return true;
    }
  }
  return false;
}

bool TextEditor::FindBackward(const std::string& what, int32_t from_line, int32_t from_column, int32_t to_line,
                              int32_t to_column, int32_t* match_line, int32_t* match_column) const {
  const bool fold = !search_.case_sensitive;
  for (int32_t l = std::min(from_line, LineCount() - 1); l >= to_line && l >= 0; --l) {
    const std::string& t = LineText(l);
    // On the first line the occurrence starts before the start column, so
    // that a search from a match goes on to the one before it.
    size_t last_start = std::string::npos;
    if (l == from_line) {
      // Nothing starts before column 0, so the search moves to the line above.
      if (from_column <= 0) continue;
      last_start = static_cast<size_t>(from_column) - 1;
    }
    // The end column limits only the last line searched.
    const size_t first_start = l == to_line ? static_cast<size_t>(std::max(to_column, 0)) : 0;
    const size_t at = FindLastIn(t, what, first_start, last_start, fold);
    if (at != std::string::npos) {
      *match_line = l;
      *match_column = static_cast<int32_t>(at);
      return true;
    }
  }
  return false;
}

bool TextEditor::FindString(const std::string& what, char direction, bool select, int32_t from_line,
                            int32_t from_column, int32_t to_line, int32_t to_column) {
  if (what.empty()) return false;
  const int32_t last = LineCount() - 1;
  bool forward = true;
  // 'E' searches the whole text, 'F' from the caret down and 'B' from the caret up, each replacing
  // the range passed in. 'S' searches that range backwards, and other letters search it forwards.
  switch (direction) {
    case 'E':
    case 'F':
      from_line = direction == 'E' ? 0 : caret_line_;
      from_column = direction == 'E' ? 0 : caret_column_;
      to_line = last;
      to_column = std::max(0, LineLength(last) - 1);
      break;
    case 'B':
      from_line = caret_line_, from_column = caret_column_;
      to_line = 0, to_column = 0;
      forward = false;
      break;
    case 'S': forward = false; break;
    default: break;  // 'R'
  }
  from_column = ClampColumn(from_column);
  to_column = ClampColumn(to_column);
  int32_t line = 0, column = 0;
  const bool found = forward ? FindForward(what, from_line, from_column, to_line, to_column, &line, &column)
                             : FindBackward(what, from_line, from_column, to_line, to_column, &line, &column);
  if (!found) return false;
  const int32_t n = static_cast<int32_t>(what.size());
  caret_line_ = line;
  // Going forward the caret lands behind the match, so that the next search passes it; going
  // backward it lands on its start, which FindBackward excludes. A match at column 10 of length 3
  // gives 13 or 10.
  caret_column_ = ClampColumn(forward ? column + n : column);
  caret_row_ = caret_line_ - first_visible_;
  if (select) ShowMatch(line, column, n);
  return true;
}

// Marks the match as a character block with an exclusive end column. The caret is not moved here,
// so callers set it first.
void TextEditor::ShowMatch(int32_t line, int32_t column, int32_t length) {
  block_.kind = kCharBlock;
  block_.start_line = block_.end_line = line;
  block_.start_column = column;
  block_.end_column = column + length;
  block_.extend = false;
  ScrollIntoView();
  RequestRepaint(kRepaintAll);
  Repaint();
}

bool TextEditor::FindAgain() {
  if (search_.find.empty()) return false;
  // The comparison folds only the text, so the search string itself is stored in lower case.
  if (!search_.case_sensitive)
    std::transform(search_.find.begin(), search_.find.end(), search_.find.begin(), Lower);
  if (FindString(search_.find, search_.direction, true, 0, 0, 0, 0)) return true;
  caret_line_ = std::clamp(caret_line_, 0, LineCount() - 1);
  surface_->ShowMessageBox("String Not Found", "No Such String", BoxButtons::kOk);
  return false;
}

// Replaces from match to match and resumes behind each replacement, so that replacing "a" with
// "aa" does not find its own output and run on for ever.
void TextEditor::ReplaceAll(const LineChangeObserver& before_change) {
  const std::string what = search_.replace_find;
  if (what.empty()) return;
  // No line holds a NUL or a line feed: one in the replacement is a blank.
  std::string with = search_.replacement;
  for (char& c : with)
    if (c == '\0' || c == '\n') c = ' ';
  const int32_t n = static_cast<int32_t>(what.size()), m = static_cast<int32_t>(with.size());
  int32_t line = 0, column = 0;
  int32_t end_line = LineCount() - 1, end_column = std::max(0, LineLength(end_line) - 1);
  const bool in_block = search_.within_block;
  if (in_block) {
    if (!NormalizeBlock()) return;
    line = block_.start_line;
    column = block_.kind == kLineBlock ? 0 : block_.start_column;
    end_line = block_.end_line;
    // FindForward wants an inclusive end, so a block ending at column 12 is searched up to 11. An
    // empty last line gives -1, which leaves no room for a match there.
    end_column = block_.kind == kLineBlock ? LineLength(end_line) - 1 : block_.end_column - 1;
  }
  const bool prompt = search_.prompt;
  if (!prompt) surface_->BeginWait();
  // Replacing compares case by case whatever the Find option says.
  const bool saved_case = search_.case_sensitive;
  // FindForward reads this option, so it is changed for the loop and put back after it. The loop
  // must therefore be left by break, not return, which would also skip EndWait.
  search_.case_sensitive = true;
  bool any = false;
  int64_t refused = 0;
  int32_t last_line = -1, last_column = 0;
  for (;;) {
    int32_t ml = 0, mc = 0;
    if (!in_block) {
      // Over the whole text the search runs to the last character as it is now.
      end_line = LineCount() - 1;
      end_column = std::max(0, LineLength(end_line) - 1);
    }
    if (line > end_line || !FindForward(what, line, column, end_line, end_column, &ml, &mc)) break;
    any = true;
    caret_line_ = ml;
    caret_column_ = ClampColumn(mc);
    caret_row_ = caret_line_ - first_visible_;
    // Holds for a match that is declined or refused; a replacement sets its own resume point.
    int32_t resume = mc + n;
    bool replace = true;
    if (prompt) {
      ShowMatch(ml, mc, n);
      const BoxAnswer answer = surface_->ShowMessageBox("Replace This String?", "Verify Option", BoxButtons::kYesNoCancel);
      // Cancelling keeps the replacements already made.
      if (answer == BoxAnswer::kCancel) break;
      replace = answer == BoxAnswer::kYes;
    }
    // A line of 290 characters in which 3 become 12 would reach 299, so the match is left alone,
    // counted for the final message, and the search goes on.
    if (replace && LineLength(ml) - n + m > kMaxLineLength) {
      ++refused;
      replace = false;
    }
    if (replace) {
      if (before_change) before_change(ml);
      EditorLine& ln = L(ml);
      // Taken before the change: if the replacement is longer, its extra characters get the code
      // of the match's last character.
      const uint8_t code = ln.CodeAt(static_cast<size_t>(mc + n - 1));
      ln.text.reserve(ln.text.size() + static_cast<size_t>(std::max(0, m - n)));
      // Room for both strings is reserved before either changes, so running out of memory cannot
      // leave text and codes with different lengths.
      if (!ln.IsUniform()) ln.codes.reserve(ln.text.size() + static_cast<size_t>(std::max(0, m - n)));
      ln.text.replace(static_cast<size_t>(mc), static_cast<size_t>(n), with);
      // The first codes of the match stay in place. At column 10, going from 3 to 5 characters
      // inserts two codes at 13, and going from 3 to 1 erases two at 11.
      if (!ln.IsUniform()) {
        if (m > n)
          ln.codes.insert(static_cast<size_t>(mc + n), static_cast<size_t>(m - n), static_cast<char>(code));
        else if (m < n)
          ln.codes.erase(static_cast<size_t>(mc + m), static_cast<size_t>(n - m));
      }
      Compact(ln);
      CountModification();
      last_line = ml, last_column = mc;
      resume = mc + m;
    }
    line = ml;
    column = resume;
    if (in_block && ml == end_line && column > end_column) {
      RequestRepaint(kRepaintAll);
      Repaint();
      break;
    }
    if (column >= LineLength(line) || column >= kMaxLineLength - 1) {
      // Nothing more fits on this line: the search goes on at the next.
      ++line;
      column = 0;
    }
  }
  search_.case_sensitive = saved_case;
  if (!prompt) surface_->EndWait();
  if (!any) {
    surface_->ShowMessageBox("String not found.", "No Such String", BoxButtons::kOk);
    return;
  }
  // Marks the last replacement and puts the caret at its start. If matches were found but none was
  // replaced, the block is cleared instead.
  if (last_line >= 0) {
    block_.kind = kCharBlock;
    block_.start_line = block_.end_line = last_line;
    block_.start_column = last_column;
    block_.end_column = last_column + m;
    block_.extend = false;
    caret_line_ = last_line;
    caret_column_ = ClampColumn(last_column);
  } else {
    ClearBlock(false);
  }
  ScrollIntoView();
  RequestRepaint(kRepaintAll);
  Repaint();
  if (refused > 0) {
    char text[128];
    // Reads "1 replacement was not made" or "3 replacements were not made".
    std::snprintf(text, sizeof text, "%lld replacement%s not made: the line would pass %d characters.",
                  static_cast<long long>(refused), refused == 1 ? " was" : "s were", kMaxLineLength);
    AlertBox(text, "Line Too Long");
  }
}
