/*
 * Wraps the text editor engine in a document whose changes can be undone. The edits run inside
 * RunStep: they note the range and text about to change, call the engine and hand a record to the
 * history, which UndoRecord and RedoRecord replay. Records name absolute positions, so a change
 * that cannot be recorded costs the whole history. Output is recorded as one insertion between
 * BeginUndoStep and EndUndoStep. Keys, mouse, display refresh, files and the search dialogs work
 * on the same editor.
 */
#include "framework/model/textdoc.h"

#include "core/base/hooks.h"
#include "dataio/native/fileops.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include <new>

using namespace texteditor;

namespace {
void FreeText(char* text) { std::free(text); }

// A string of blanks only has no last non-blank character and becomes empty.
std::string StripTrailingBlanks(std::string s) {
  const size_t end = s.find_last_not_of(" \t");
  s.resize(end == std::string::npos ? 0 : end + 1);
  return s;
}

// Counts spaces, not tabs. In "ab   c" from 2 the next other character is at 5, which gives 3;
// when only blanks follow, the rest of the string counts, and a start past the end gives 0.
size_t LeadingBlanks(const std::string& s, size_t from) {
  const size_t i = s.find_first_not_of(' ', from);
  return (i == std::string::npos ? s.size() : i) - std::min(from, s.size());
}
}  // namespace

// Uses malloc because FreeText releases the copy with free. Running out of memory throws
// bad_alloc, which RunStep turns into a beep.
char* DuplicateStateText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (!copy) throw std::bad_alloc();
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

TextDocumentModel::TextDocumentModel(TextSurface* surface, const TextEditorParams& params)
    : EUndo(kRecordSize), editor_(surface, params) {}

TextDocumentModel::TextDocumentModel(std::unique_ptr<TextSurface> surface, const TextEditorParams& params)
    : EUndo(kRecordSize), editor_(std::move(surface), params) {}

TextDocumentModel::~TextDocumentModel() {
  // The records' texts go with the history (EUndo's destructor cannot reach
  // FreeUndoRecord).
  ClearAll();
  FreeText(step_before_.text);
}

double TextDocumentModel::NowSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---- Positions ----------------------------------------------------------------------

TextPosition TextDocumentModel::CaretPosition() const {
  return textpos::Make(editor_.CaretLine(), editor_.CaretColumn());
}

TextPosition TextDocumentModel::InsertEndPosition() const {
  return textpos::Make(editor_.InsertEndLine(), editor_.InsertEndColumn());
}

// The block is cleared separately because moving the caret leaves it marked, which
// LineBlockAsCharBlock relies on.
void TextDocumentModel::PutCaret(TextPosition p) {
  editor_.ClearBlock(false);
  editor_.SetCaretAt(textpos::LineOf(p), textpos::ColumnOf(p));
}

namespace {
// The block's ends in order, columns within their lines; a line block runs
// from its first line's start to its last line's end.
void OrderedBlock(const TextEditor& e, TextPosition* start, TextPosition* end) {
  const EditorBlock& b = e.Block();
  int32_t sl = b.start_line, sc = b.start_column, el = b.end_line, ec = b.end_column;
  if (b.kind == kLineBlock) {
    if (el < sl) std::swap(sl, el);
    sc = 0;
    el = std::clamp(el, 0, e.LineCount() - 1);
    ec = e.LineLength(el);
  } else if (el < sl || (el == sl && ec < sc)) {
    std::swap(sl, el);
    std::swap(sc, ec);
  }
  // Block ends may lie beyond their line's end, as the caret may, so lines and then columns are
  // clamped before positions are made of them.
  const int32_t last = e.LineCount() - 1;
  sl = std::clamp(sl, 0, last);
  el = std::clamp(el, 0, last);
  *start = textpos::Make(sl, std::clamp(sc, 0, e.LineLength(sl)));
  *end = textpos::Make(el, std::clamp(ec, 0, e.LineLength(el)));
}
}  // namespace

// A block marks something when its ends, within their lines, differ (a line
// block always does).
bool TextDocumentModel::HasSelection() const {
  const EditorBlock& b = editor_.Block();
  if (b.kind == kNoBlock) return false;
  if (b.kind == kLineBlock) return true;
  TextPosition start, end;
  OrderedBlock(editor_, &start, &end);
  return start != end;
}

TextPosition TextDocumentModel::GetSelectionStart() const {
  if (!HasSelection()) return CaretPosition();
  TextPosition start, end;
  OrderedBlock(editor_, &start, &end);
  return start;
}

// The end is inclusive: it names the last marked character, as VisitRangeLines expects. A block
// from column 2 up to but not including 5 returns column 4.
TextPosition TextDocumentModel::GetSelectionEnd() const {
  if (!HasSelection()) return CaretPosition();
  TextPosition start, end;
  OrderedBlock(editor_, &start, &end);
  return end - 1;
}

void TextDocumentModel::SelectRange(TextPosition start, TextPosition end) {
  editor_.SetBlock(textpos::LineOf(start), textpos::ColumnOf(start), textpos::LineOf(end), textpos::ColumnOf(end),
                   true);
}

void TextDocumentModel::SetInsertionPoint(TextPosition position) {
  PutCaret(position);
  editor_.RequestRepaint(kRepaintAll);
  editor_.Repaint();
}

// The text stays null for an empty range, and callers test for that. Otherwise the copy belongs to
// the caller until it goes into a record; a path that gives up before recording has to free it.
TextSelectionState TextDocumentModel::GetRangeState(TextPosition start, TextPosition end) const {
  TextSelectionState s;
  s.start = start, s.end = end, s.caret = CaretPosition();
  if (start != end) s.text = DuplicateStateText(CopyRangeText(start, end));
  return s;
}

TextSelectionState TextDocumentModel::GetSelectionState() const {
  if (!HasSelection()) {
    TextSelectionState s;
    s.start = s.end = s.caret = CaretPosition();
    return s;
  }
  // Takes the exclusive end from OrderedBlock instead of GetSelectionEnd, since the undo records
  // hold ranges whose end is excluded.
  TextPosition start, end;
  OrderedBlock(editor_, &start, &end);
  return GetRangeState(start, end);
}

std::string TextDocumentModel::CopyRangeText(TextPosition start, TextPosition end) const {
  return editor_.CopyRangeText(textpos::LineOf(start), textpos::ColumnOf(start), textpos::LineOf(end),
                               textpos::ColumnOf(end));
}

TextPosition TextDocumentModel::LineEndPosition(TextPosition p) const {
  const int32_t line = std::clamp(textpos::LineOf(p), 0, editor_.LineCount() - 1);
  return textpos::Make(line, editor_.LineLength(line));
}

TextPosition TextDocumentModel::TextEndPosition() const {
  return LineEndPosition(textpos::Make(editor_.LineCount() - 1, 0));
}

void TextDocumentModel::InsertTextAtCaret(const std::string& text) { editor_.InsertText(text); }

// Returns the start of the next line even for a line outside the text, where out is left empty. A
// maximum of 0 means no limit. Trailing blanks are stripped after the cut, so the result may be
// shorter than maximum.
TextPosition TextDocumentModel::GetLineText(TextPosition position, std::string* out, size_t maximum,
                                            bool from_column) const {
  const int32_t line = textpos::LineOf(position);
  out->clear();
  if (line >= 0 && line < editor_.LineCount()) {
    const std::string& t = editor_.LineText(line);
    const size_t from = from_column ? std::min<size_t>(static_cast<size_t>(textpos::ColumnOf(position)), t.size()) : 0;
    *out = StripTrailingBlanks(t.substr(from, maximum > 0 ? maximum : std::string::npos));
  }
  return textpos::Make(line + 1, 0);
}

void TextDocumentModel::ReplaceLineText(TextPosition position, const std::string& text) {
  editor_.ReplaceLineStart(textpos::LineOf(position), text);
}

void TextDocumentModel::GoToNextLineStart(TextPosition position) {
  const int32_t line = textpos::LineOf(position) + 1;
  // Past the last line an empty one is appended first; if the engine refuses, the caret and the
  // block stay as they were.
  if (line >= editor_.LineCount() && !editor_.AppendEmptyLine()) return;
  PutCaret(textpos::Make(line, 0));
}

void TextDocumentModel::GoToTextEnd() { PutCaret(TextEndPosition()); }

// ---- Range edits used by the replays --------------------------------------------------

void TextDocumentModel::DeleteRange(TextPosition start, TextPosition end) {
  // An empty range has nothing to mark, so only the caret is placed. Otherwise the range is marked
  // as a character block, end excluded, and deleted.
  if (start == end) {
    PutCaret(start);
    return;
  }
  editor_.SetBlock(textpos::LineOf(start), textpos::ColumnOf(start), textpos::LineOf(end), textpos::ColumnOf(end),
                   false);
  editor_.DeleteCharBlock(false);
}

// Null counts as empty text. The end is asked from the engine because the text may hold line
// breaks, so it cannot be had by adding the length to the start.
TextPosition TextDocumentModel::InsertAt(TextPosition at, const char* text) {
  editor_.ClearBlock(false);
  editor_.InsertTextAt(textpos::LineOf(at), textpos::ColumnOf(at), text ? text : "", text ? std::strlen(text) : 0);
  return InsertEndPosition();
}

// ---- Recording ---------------------------------------------------------------------------

void TextDocumentModel::RecordOrForget(int32_t kind, const void* data, int32_t length) {
  // Either way the texts leave the caller's hands: the history owns them on success, and
  // FreeUndoRecord releases them on failure. Callers must not free them after this call.
  if (Record(kind, data, length)) return;
  // The text changed and no record says so: older records no longer fit the
  // text, so the history goes.
  FreeUndoRecord(kind, data, length);
  ClearAll();
}

void TextDocumentModel::RecordRange(int32_t kind, const TextSelectionState& state, TextPosition caret_before, char c,
                                    bool overwrite) {
  RangeRecord r{};
  r.state = state;
  r.caret_before = caret_before;
  r.character = c;
  r.overwrite = overwrite ? 1 : 0;
  RecordOrForget(kind, &r, sizeof r);
}

void TextDocumentModel::RecordInsertion(const TextSelectionState& before, const TextSelectionState& after) {
  InsertionRecord r{before, after};
  RecordOrForget(undokind::kInsertion, &r, sizeof r);
}

// The size is checked before a pointer is taken from the bytes, and memcpy avoids relying on the
// alignment of data. Kinds other than the first two hold a RangeRecord. Null texts are fine, as
// free ignores them.
void TextDocumentModel::FreeUndoRecord(int32_t kind, const void* data, int32_t length) {
  if (kind == undokind::kLinesReplaced && length == static_cast<int32_t>(sizeof(SwapRecord))) {
    SwapRecord r;
    std::memcpy(&r, data, sizeof r);
    delete r.lines;
  } else if (kind == undokind::kInsertion && length == static_cast<int32_t>(sizeof(InsertionRecord))) {
    InsertionRecord r;
    std::memcpy(&r, data, sizeof r);
    FreeText(r.before.text);
    FreeText(r.after.text);
  } else if (length == static_cast<int32_t>(sizeof(RangeRecord))) {
    RangeRecord r;
    std::memcpy(&r, data, sizeof r);
    FreeText(r.state.text);
  }
}

// A return inside the edit leaves only the lambda, so EndStep also runs after an edit that gave up
// halfway.
template <class Edit>
void TextDocumentModel::RunStep(const char* name, Edit edit) {
  BeginStep(name);
  try {
    edit();
  } catch (const std::bad_alloc&) {
    // Each engine edit leaves the text as it was when memory runs out; what
    // was recorded before stays one step.
    editor_.Surface().Beep();
  }
  EndStep();
}

// Turns whole lines into a character range that includes a line break. OrderedBlock ends a line
// block at its last line's end, so a record made from it directly would lack the break, and undo
// could not restore it. A one-line text has no break to take, so its line block stays.
void TextDocumentModel::LineBlockAsCharBlock() {
  const EditorBlock& b = editor_.Block();
  if (b.kind != kLineBlock || editor_.LineCount() == 1) return;
  const int32_t first = std::min(b.start_line, b.end_line);
  const int32_t last_line = editor_.LineCount() - 1;
  const int32_t last = std::clamp(std::max(b.start_line, b.end_line), 0, last_line);
  // The same lines as a character range: with the line break after them, or
  // the one before them when they end the text. The caret stays.
  const int32_t caret_line = editor_.CaretLine(), caret_column = editor_.CaretColumn();
  if (last < last_line)
    editor_.SetBlock(first, 0, last + 1, 0, false);
  else if (first > 0)
    editor_.SetBlock(first - 1, editor_.LineLength(first - 1), last, editor_.LineLength(last), false);
  else
    editor_.SetBlock(0, 0, last, editor_.LineLength(last), false);
  editor_.SetCaretAt(caret_line, caret_column);
}

// False has two meanings, which TypingEdit tells apart with HasSelection: the block marked nothing
// and was cleared, or the engine refused the deletion. The state is read before DeleteBlock, since
// its text is gone afterwards.
bool TextDocumentModel::DeleteSelectionRecorded() {
  LineBlockAsCharBlock();
  if (!HasSelection()) {
    editor_.ClearBlock(false);
    return false;
  }
  const TextSelectionState state = GetSelectionState();
  if (!editor_.DeleteBlock()) {
    FreeText(state.text);
    return false;
  }
  RecordRange(undokind::kDeleteSelection, state, state.caret, 0, false);
  return true;
}

// ---- The edits ------------------------------------------------------------------------------

void TextDocumentModel::TypingEdit(char c) {
  RunStep("Typing", [&] {
    // Typing replaces the selection. If the deletion was refused, the selection is still there and
    // nothing is typed; a block that marked nothing has been cleared by now, and typing goes on.
    if (editor_.HasBlock() && !DeleteSelectionRecorded() && HasSelection()) return;
    editor_.ClearBlock(false);
    const int32_t line = editor_.CaretLine(), column = editor_.CaretColumn();
    const int32_t length = editor_.LineLength(line);
    const TextPosition before = CaretPosition();
    // The state holds the range that undo deletes. On a line of 3 characters with the caret at
    // column 5, start is 3 and end is 6, so what fills the gap before the character goes with it.
    TextSelectionState state;
    state.caret = before;
    state.end = textpos::Make(line, column + 1);
    const bool overwrite = !editor_.InsertMode();
    // Only overwriting inside the line destroys a character, and it has to be saved before
    // TypeChar runs.
    if (overwrite && column < length) {
      state.start = before;
      state.text = DuplicateStateText(std::string(1, editor_.LineText(line)[static_cast<size_t>(column)]));
    } else {
      state.start = textpos::Make(line, std::min(column, length));
    }
    if (!editor_.TypeChar(c)) {
      FreeText(state.text);
      return;
    }
    RecordRange(overwrite ? undokind::kTypeOverwrite : undokind::kTypeInsert, state, before, c, overwrite);
  });
}

// at is the character to delete and caret_before the place the caret returns to on undo: the same
// for Delete, one column apart for Backspace. at must lie inside its line; both callers check the
// column first.
bool TextDocumentModel::DeleteCharRecorded(TextPosition at, TextPosition caret_before) {
  const TextSelectionState state = GetRangeState(at, at + 1);
  DeleteRange(at, at + 1);
  RecordRange(undokind::kDeleteChar, state, caret_before, 0, false);
  return true;
}

bool TextDocumentModel::JoinRecorded(int32_t line, TextPosition caret_before) {
  // The join takes the next line's leading blanks with the line break.
  const size_t blanks = LeadingBlanks(editor_.LineText(line + 1), 0);
  // The line after this one must exist; both callers make sure of it. For "ab" followed by "   cd"
  // the range runs from column 2 to column 3 of the next line, and its text is the line break with
  // three blanks, which undo inserts again.
  TextSelectionState state = GetRangeState(textpos::Make(line, editor_.LineLength(line)),
                                           textpos::Make(line + 1, static_cast<int32_t>(blanks)));
  const int32_t caret_line = editor_.CaretLine(), caret_column = editor_.CaretColumn();
  // JoinLine works at the caret, so the caret goes to the line's end first and returns when the
  // join is refused.
  editor_.SetCaretAt(line, editor_.LineLength(line));
  if (!editor_.JoinLine()) {
    editor_.SetCaretAt(caret_line, caret_column);
    FreeText(state.text);
    return false;
  }
  RecordRange(undokind::kJoin, state, caret_before, 0, false);
  return true;
}

void TextDocumentModel::DeleteEdit() {
  RunStep("Delete", [&] {
    if (editor_.HasBlock()) {
      DeleteSelectionRecorded();
      return;
    }
    const int32_t line = editor_.CaretLine(), column = editor_.CaretColumn();
    const TextPosition before = CaretPosition();
    // Inside the line a character goes; at or beyond its end the next line is joined. At the end
    // of the last line nothing is recorded.
    if (column < editor_.LineLength(line)) {
      DeleteCharRecorded(before, before);
    } else if (line + 1 < editor_.LineCount() && JoinRecorded(line, before)) {
      // A caret beyond the end stays where it was.
      editor_.SetCaretAt(line, column);
    }
  });
}

void TextDocumentModel::BackspaceEdit() {
  RunStep("Backspace", [&] {
    if (editor_.HasBlock()) {
      DeleteSelectionRecorded();
      return;
    }
    const int32_t line = editor_.CaretLine(), column = editor_.CaretColumn();
    const TextPosition before = CaretPosition();
    // Column 0 joins the line to the one above, except on the first line. A caret exactly at the
    // line's end still has a character on its left, so only a greater column counts as beyond the
    // end.
    if (column == 0) {
      if (line > 0) JoinRecorded(line - 1, before);
    } else if (column > editor_.LineLength(line)) {
      // Beyond the end the caret only moves back.
      editor_.SetCaretColumn(column - 1);
    } else {
      DeleteCharRecorded(before - 1, before);
    }
  });
}

void TextDocumentModel::SplitLineEdit() {
  RunStep("Split Line", [&] {
    const int32_t line = editor_.CaretLine(), column = editor_.CaretColumn();
    const int32_t length = editor_.LineLength(line);
    const TextPosition before = CaretPosition();
    const int32_t at = std::min(column, length);
    // The blanks after the caret may be taken into the new line's indentation.
    const size_t blanks = LeadingBlanks(editor_.LineText(line), static_cast<size_t>(at));
    TextSelectionState state;
    state.caret = before;
    state.start = textpos::Make(line, at);
    if (blanks > 0) state.text = DuplicateStateText(std::string(blanks, ' '));
    if (!editor_.NewLine()) {
      FreeText(state.text);
      return;
    }
    // Measured after the split, as only then the new indentation is known. Splitting "  ab  cd" at
    // column 4 saves two blanks; if the new line starts with two, the end is its column 2. Undo
    // deletes the break with the new indentation and inserts the saved blanks, so it works for
    // whatever indentation NewLine chose.
    state.end = textpos::Make(line + 1, static_cast<int32_t>(LeadingBlanks(editor_.LineText(line + 1), 0)));
    RecordRange(undokind::kSplit, state, before, 0, false);
  });
}

void TextDocumentModel::ClearEdit() {
  RunStep("Clear", [&] { DeleteSelectionRecorded(); });
  RefreshDisplay(true);
  OnMenusStale();
}

void TextDocumentModel::CutEdit() {
  RunStep("Cut", [&] {
    if (!HasSelection()) return;
    // Copying comes before any deletion, so a refused copy leaves the text alone. It also comes
    // before LineBlockAsCharBlock, so that the engine still sees a line block as such when it
    // copies.
    if (!editor_.CopyBlockToClipboard(kCopyCommand)) return;
    if (editor_.Block().kind == kLineBlock && editor_.LineCount() == 1) {
      // A one-line text keeps its line.
      editor_.ClearBlock(true);
      return;
    }
    LineBlockAsCharBlock();
    const TextSelectionState state = GetSelectionState();
    if (!editor_.DeleteBlock()) {
      FreeText(state.text);
      return;
    }
    RecordRange(undokind::kCut, state, state.caret, 0, false);
    editor_.RequestRepaint(kRepaintAll);
  });
  RefreshDisplay(true);
  OnMenusStale();
}

void TextDocumentModel::CopyEdit() {
  editor_.CopyBlockToClipboard(kCopyCommand);
  OnMenusStale();
}

void TextDocumentModel::PasteEdit() {
  RunStep("Paste", [&] {
    // A block that marks nothing would still move the caret to its start.
    if (!HasSelection()) editor_.ClearBlock(false);
    LineBlockAsCharBlock();
    // Read before the paste replaces the selection. Its text decides how undo ends: with text, the
    // old selection comes back marked; without, the caret goes to before.start.
    TextSelectionState before = GetSelectionState();
    if (!before.text) {
      // A caret beyond the end pastes at the end.
      const int32_t line = textpos::LineOf(before.caret);
      before.start = before.end =
          textpos::Make(line, std::min(textpos::ColumnOf(before.caret), editor_.LineLength(line)));
    }
    if (!editor_.PasteFromClipboard()) {
      FreeText(before.text);
      return;
    }
    TextSelectionState after;
    // The paste has already changed the text. Without the copy no record can be made, so the older
    // records are dropped as in RecordOrForget, and the rethrow lets RunStep beep.
    try {
      after = GetRangeState(before.start, InsertEndPosition());
    } catch (const std::bad_alloc&) {
      FreeText(before.text);
      ClearAll();
      throw;
    }
    RecordInsertion(before, after);
  });
  // The caret and the status line ("Modified") follow the pasted text.
  RefreshDisplay(true);
  OnMenusStale();
}

// A selection is only unmarked, not replaced. The text from the clamped start to the insertion's
// end is read back for the record, and the caret finishes before the new text.
void TextDocumentModel::InsertTextEdit(const char* step_name, const std::string& text) {
  RunStep(step_name, [&] {
    TextSelectionState before;
    const int32_t line = editor_.CaretLine();
    before.caret = CaretPosition();
    before.start = before.end = textpos::Make(line, std::min(editor_.CaretColumn(), editor_.LineLength(line)));
    editor_.ClearBlock(false);
    editor_.InsertText(text);
    TextSelectionState after = GetRangeState(before.start, InsertEndPosition());
    RecordInsertion(before, after);
    PutCaret(before.start);
  });
}

void TextDocumentModel::ReplaceRangeEdit(const char* step_name, TextPosition start, TextPosition end,
                                         const std::string& text) {
  // Begins equal to start, so that an empty replacement, or a step that fails before the
  // insertion, selects nothing below.
  TextPosition inserted_end = start;
  RunStep(step_name, [&] {
    // The old text must be read before it is deleted. Deletion and insertion then share one
    // record, and a single replay undoes or redoes both.
    TextSelectionState before = GetRangeState(start, end);
    DeleteRange(start, end);
    inserted_end = InsertAt(start, text.c_str());
    TextSelectionState after;
    try {
      after = GetRangeState(start, inserted_end);
    } catch (const std::bad_alloc&) {
      FreeText(before.text);
      ClearAll();
      throw;
    }
    RecordInsertion(before, after);
  });
  if (inserted_end != start) SelectRange(start, inserted_end);
  OnMenusStale();
}

void TextDocumentModel::SelectAll() {
  const int32_t last = editor_.LineCount() - 1;
  editor_.SetBlock(0, 0, last, editor_.LineLength(last), true);
  OnMenusStale();
}

void TextDocumentModel::ReplaceAllEdit() {
  RunStep("Replace", [&] {
    // The text each changed line had before its first replacement (the
    // search goes forward, so a line's replacements come together).
    auto lines = std::make_unique<std::vector<LineSwap>>();
    editor_.ReplaceAll([&](int32_t line) {
      if (lines->empty() || lines->back().line != line) lines->push_back({line, editor_.Line(line)});
    });
    if (lines->empty()) return;
    // The record holds just the pointer: release gives the list to the history, and FreeUndoRecord
    // deletes it. An empty list is not recorded, which SwapLines relies on when it reads the first
    // entry.
    SwapRecord r{lines.release()};
    RecordOrForget(undokind::kLinesReplaced, &r, sizeof r);
  });
}

// Serves undo and redo alike: each call exchanges the stored text with the line's present text, so
// the record then holds the version needed for the opposite direction. The struct here is a copy,
// but its pointer leads to the history's own list, so the exchange lasts.
void TextDocumentModel::SwapLines(const void* data, int32_t length) {
  SwapRecord r;
  if (length != static_cast<int32_t>(sizeof r)) return;
  std::memcpy(&r, data, sizeof r);
  for (LineSwap& swap : *r.lines) editor_.SwapLine(swap.line, &swap.text);
  PutCaret(textpos::Make(r.lines->front().line, 0));
}

// ---- Replays ------------------------------------------------------------------------------------

void TextDocumentModel::UndoRecord(int32_t kind, const void* data, int32_t length) {
  if (kind == undokind::kLinesReplaced) {
    SwapLines(data, length);
  } else if (kind == undokind::kInsertion) {
    InsertionRecord r;
    if (length != static_cast<int32_t>(sizeof r)) return;
    std::memcpy(&r, data, sizeof r);
    // The new text has to go before the old one is inserted at the same start; the other way
    // round, the recorded end would no longer fit.
    DeleteRange(r.after.start, r.after.end);
    if (r.before.text) {
      const TextPosition end = InsertAt(r.after.start, r.before.text);
      SelectRange(r.after.start, end);
    } else {
      PutCaret(r.before.start);
    }
  } else {
    RangeRecord r;
    if (length != static_cast<int32_t>(sizeof r)) return;
    std::memcpy(&r, data, sizeof r);
    switch (kind) {
      // Typing and splitting both put in the range from start to end. An overtyped character is
      // deleted with that range, and the saved one takes its place.
      case undokind::kTypeInsert:
      case undokind::kTypeOverwrite:
      case undokind::kSplit:
        // What the edit put in goes; what it replaced comes back.
        DeleteRange(r.state.start, r.state.end);
        if (r.state.text) InsertAt(r.state.start, r.state.text);
        break;
      default:  // 1, 2, 5, 6: the deleted text comes back
        InsertAt(r.state.start, r.state.text);
        break;
    }
    // The two fields agree for selections and cuts, whose edits pass state.caret as caret_before.
    // For Backspace, caret_before lies one column to the right of the restored range's start.
    PutCaret(kind == undokind::kDeleteSelection || kind == undokind::kCut ? r.state.caret : r.caret_before);
  }
  RefreshDisplay(true);
}

void TextDocumentModel::RedoRecord(int32_t kind, const void* data, int32_t length) {
  if (kind == undokind::kLinesReplaced) {
    SwapLines(data, length);
  } else if (kind == undokind::kInsertion) {
    InsertionRecord r;
    if (length != static_cast<int32_t>(sizeof r)) return;
    std::memcpy(&r, data, sizeof r);
    // Here the old selection goes by its own recorded range, since the text is again as it was
    // before the edit.
    if (r.before.text) DeleteRange(r.before.start, r.before.end);
    InsertAt(r.before.start, r.after.text);
    PutCaret(r.before.start);
  } else {
    RangeRecord r;
    if (length != static_cast<int32_t>(sizeof r)) return;
    std::memcpy(&r, data, sizeof r);
    switch (kind) {
      case undokind::kTypeInsert:
      case undokind::kTypeOverwrite: {
        // Replayed as a key press, not as an insertion, so that a caret beyond the line's end is
        // treated as it was the first time. The insert mode is set to the recorded kind and then
        // restored; otherwise a redo in the other mode would give a different text.
        PutCaret(r.caret_before);
        const bool mode = editor_.InsertMode();
        editor_.SetInsertMode(kind == undokind::kTypeInsert);
        editor_.TypeChar(r.character);
        editor_.SetInsertMode(mode);
        break;
      }
      // NewLine splits at the caret and makes the indentation anew, so the caret must first return
      // to where the split was asked for.
      case undokind::kSplit:
        PutCaret(r.caret_before);
        editor_.NewLine();
        break;
      default:  // 1, 2, 5, 6: the range goes again
        DeleteRange(r.state.start, r.state.end);
        break;
    }
  }
  RefreshDisplay(true);
}

// ---- Display ---------------------------------------------------------------------------------

void TextDocumentModel::RefreshDisplay(bool keep_caret_visible) {
  // OnKey and OnMouse already hold the DC when they come here, so the acquire and release calls
  // nest and must stay paired. The caret is brought into view before Repaint, so that a scroll
  // shows in the same repaint.
  editor_.AcquireEditorDC();
  if (keep_caret_visible) editor_.KeepCaretVisible();
  editor_.Repaint();
  if (editor_.StatusStale()) {
    status_ = editor_.FormatStatusText();
    editor_.SetStatusStale(false);
    OnStatusText(status_);
  }
  editor_.AfterEditorCommand();
  editor_.ReleaseEditorDC();
}

void TextDocumentModel::ShowCaretPosition() {
  // Into view as any edit brings it: a caret that passed the bottom (output
  // running on) goes to the last row, so that what came before it shows.
  editor_.ClearBlock(false);
  RefreshDisplay(true);
}

// ---- Keys and mouse ---------------------------------------------------------------------------

namespace {
// A character key below the blank (or Delete, 127, as Ctrl+Backspace gives
// it) other than Enter, Backspace, Tab and Ctrl+P's anchor.
bool IsInertControlKey(int key) {
  if (key == 127) return true;
  return key >= 0 && key < 32 && key != '\r' && key != 8 && key != 9 && key != 16;
}
}  // namespace

void TextDocumentModel::OnKey(int key, bool is_virtual, bool control) {
  // Compared with the state at the end, so that the menus are refreshed here only when a selection
  // appeared or vanished.
  const bool had_selection = SelectionShown();
  TextEditor& e = editor_;
  e.AcquireEditorDC();
  bool handled = true;
  if (is_virtual) {
    switch (key) {
      case textkey::kEnd: control ? e.FileEnd() : e.LineEnd(); break;
      case textkey::kHome: control ? e.FileTop() : e.LineHome(); break;
      case textkey::kPageDown: control ? e.FileEnd() : e.PageDown(); break;
      case textkey::kPageUp: control ? e.FileTop() : e.PageUp(); break;
      case textkey::kRight: control ? e.WordRight() : e.CharRight(); break;
      case textkey::kLeft: control ? e.WordLeft() : e.CharLeft(); break;
      case textkey::kDown:
        if (control) handled = false; else e.LineDown();
        break;
      case textkey::kUp:
        if (control) handled = false; else e.LineUp();
        break;
      case textkey::kDelete:
        if (control) handled = false; else DeleteEdit();
        break;
      case textkey::kInsert: e.ToggleInsertMode(); e.SetStatusStale(true); break;
      default: handled = false; break;
    }
  } else if (OnKeyCommand(key, control)) {
    // A key that OnKeyCommand took needs no refresh from here.
    handled = false;
  } else if (IsInertControlKey(key)) {
    // Escape and the other control characters type nothing: a program line
    // holding one could not be read back, and a marked block stays as it is.
    handled = false;
  } else {
    switch (key) {
      case '\r': SplitLineEdit(); break;
      case 8: BackspaceEdit(); break;
      case 9:
        // A tab is typed as any character, so that its step undoes it.
        e.ApplyShiftRule();
        TypingEdit('\t');
        break;
      case 16: e.AnchorBlockAtCaret(); break;
      default: TypingEdit(static_cast<char>(key)); break;
    }
  }
  // The typing, deleting and splitting edits do not refresh the display themselves; this call
  // shows their result.
  if (handled) RefreshDisplay(true);
  e.ReleaseEditorDC();
  if (SelectionShown() != had_selection) OnMenusStale();
}

void TextDocumentModel::OnMouse(int event, unsigned flags, int32_t x, int32_t y) {
  const bool had_selection = SelectionShown();
  TextEditor& e = editor_;
  e.AcquireEditorDC();
  switch (event) {
    case textmouse::kButtonDown:
      // With Shift the press extends the present block, or anchors a new one at the caret, before
      // DragSelect follows the pointer. A plain press unmarks a character block only; a line block
      // stays.
      if (flags & textmouse::kShift) {
        if (e.HasBlock())
          e.MutableBlock().extend = true;
        else
          e.SetMouseAnchor(e.CaretLine(), e.CaretColumn());
        e.DragSelect(flags, x, y);
      } else {
        if (e.Block().kind == kCharBlock) e.ClearBlock(true);
        // Must come first: MouseLine and MouseColumn, read by the next two calls, give the place
        // it found.
        e.MouseToPosition(x, y);
        e.GoToLine(e.MouseLine());
        e.SetCaretColumn(e.MouseColumn());
      }
      break;
    case textmouse::kMove: e.DragSelect(flags, x, y); break;
    case textmouse::kButtonUp: {
      // A click can leave a block whose ends coincide. After a small move it is dropped, so that
      // it does not pass for a block in the edits that test HasBlock.
      EditorBlock& b = e.MutableBlock();
      b.extend = false;
      if (e.SmallMove() && b.kind != kNoBlock && b.start_line == b.end_line && b.start_column == b.end_column)
        e.ClearBlock(true);
      break;
    }
    case textmouse::kDoubleClick: e.SelectWord(); break;
    default: break;
  }
  RefreshDisplay(true);
  e.ReleaseEditorDC();
  if (SelectionShown() != had_selection) OnMenusStale();
}

// ---- Undo steps for callers and output ---------------------------------------------------------

void TextDocumentModel::BeginUndoStep(const char* name) {
  // Without a name no history step is opened, and EndUndoStep must then get none either, or begin
  // and end would not pair.
  if (name && *name) BeginStep(name);
  FreeText(step_before_.text);
  step_before_ = TextSelectionState{};
  const int32_t line = editor_.CaretLine();
  step_before_.caret = CaretPosition();
  step_before_.start = step_before_.end =
      textpos::Make(line, std::min(editor_.CaretColumn(), editor_.LineLength(line)));
  undo_step_open_ = true;
}

void TextDocumentModel::EndUndoStep(const char* name) {
  TextPosition end = CaretPosition();
  // A text that filled its line to the end left the caret one column short.
  if (editor_.InsertEndColumn() == kMaxLineLength && InsertEndPosition() == end + 1) end = InsertEndPosition();
  // A caret that ended before the start would give a reversed range. A start at column 8 and a
  // caret at column 3 of the same line become 8 to 8, which holds no text.
  if (end < step_before_.start) end = step_before_.start;
  TextSelectionState after;
  try {
    after = GetRangeState(step_before_.start, end);
  } catch (const std::bad_alloc&) {
    ClearAll();
    editor_.Surface().Beep();
    return;
  }
  // The member is reset once its contents are handed over, so that the next BeginUndoStep or the
  // destructor does not free a text the history owns.
  TextSelectionState before = step_before_;
  step_before_ = TextSelectionState{};
  RecordInsertion(before, after);
  if (name && *name) EndStep();
}

void TextDocumentModel::BeginOutput(bool where) {
  if (where && HasSelection())
    GoToNextLineStart(GetSelectionEnd());
  else if (!where)
    GoToTextEnd();
  // Pending means text not yet shown, and every flush clears it. Written means that this output
  // produced text at all, and decides at the final flush whether the undo step is kept. The step
  // begins after the caret was moved, as it takes its start from there.
  output_pending_ = output_written_ = false;
  last_output_repaint_ = NowSeconds();
  BeginUndoStep("Output");
}

void TextDocumentModel::AppendOutputText(const std::string& text) {
  // Buffered output shows every few seconds; unbuffered output as it comes,
  // though no faster than a screen shows it: a repaint a line would cost
  // far more than the line.
  const double now = NowSeconds();
  // The flush comes before the insertion and shows the earlier text. When buffered, with the last
  // repaint at 0 seconds, calls at 1.0 and 2.5 only insert; one at 3.2 shows both and then adds
  // its own text, which waits for a later flush.
  if (now - last_output_repaint_ > (BufferOutput() ? 3.0 : kUnbufferedRepaintSeconds)) {
    FlushPendingOutput(false);
    last_output_repaint_ = now;
  }
  try {
    editor_.InsertText(text);
  } catch (const std::bad_alloc&) {
    editor_.Surface().Beep();
    return;
  }
  output_pending_ = output_written_ = true;
}

void TextDocumentModel::FlushPendingOutput(bool final) {
  // The inserted text was not drawn: its rows repaint even when the caret
  // stays in view and nothing scrolls.
  if (output_pending_) editor_.RequestRepaint(kRepaintAll);
  if (output_pending_ || final) ShowCaretPosition();
  // The flag lets a step be closed once, however often a final flush is asked for. Output that
  // wrote nothing cancels its step, so that no empty entry stays in the history.
  if (final && undo_step_open_) {
    if (output_written_) {
      EndUndoStep("Output");
    } else {
      CancelStep();
      FreeText(step_before_.text);
      step_before_ = TextSelectionState{};
    }
    undo_step_open_ = false;
    output_written_ = false;
  }
  output_pending_ = false;
}

// ---- Files ------------------------------------------------------------------------------------------

TextReadResult TextDocumentModel::ReadStreamIntoText(std::FILE* stream) {
  TextReadResult result;
  std::rewind(stream);
  std::string data;
  // The size serves only to reserve memory; a stream that cannot tell it is read all the same.
  if (std::fseek(stream, 0, SEEK_END) == 0) {
    const long size = std::ftell(stream);
    if (size > 0) data.reserve(static_cast<size_t>(size));
    std::rewind(stream);
  }
  char buffer[1 << 16];
  for (;;) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, stream);
    data.append(buffer, n);
    // A short read means the end or an error, which ferror tells apart below. After an error the
    // part already read is still inserted, with ok false.
    if (n < sizeof buffer) break;
  }
  if (std::ferror(stream)) result.ok = false;
  // The first line too long for the editor.
  int64_t number = 1;
  // Only finds the line to report, counting from 1; nothing is cut here. A carriage return before
  // the line feed does not count. Without another line feed, end is the data's size, so at passes
  // it and the loop stops.
  for (size_t at = 0; at < data.size(); ++number) {
    const void* lf = std::memchr(data.data() + at, '\n', data.size() - at);
    const size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - data.data()) : data.size();
    size_t length = end - at;
    if (lf && length > 0 && data[end - 1] == '\r') --length;
    if (length > static_cast<size_t>(kMaxLineLength)) {
      result.first_long_line = number;
      break;
    }
    at = end + 1;
  }
  // The last line feed ends the last line: it starts no empty one.
  if (!data.empty() && data.back() == '\n') {
    // So "a\nb\n" gives two lines, while "a\n\n" gives "a" and one empty line.
    data.pop_back();
    if (!data.empty() && data.back() == '\r') data.pop_back();
  }
  const TextPosition caret = CaretPosition();
  editor_.InsertText(data);
  PutCaret(caret);
  return result;
}

void TextDocumentModel::VisitRangeLines(TextPosition start, TextPosition end,
                                        const std::function<void(const char*, size_t)>& line) const {
  const int32_t last = editor_.LineCount() - 1;
  const int32_t first_line = std::max(textpos::LineOf(start), 0);
  const int32_t last_line = std::min(textpos::LineOf(end), last);
  for (int32_t l = first_line; l <= last_line; ++l) {
    const std::string& t = editor_.LineText(l);
    size_t from = l == first_line ? std::min<size_t>(static_cast<size_t>(textpos::ColumnOf(start)), t.size()) : 0;
    // The + 1 turns the inclusive end column into an exclusive one: 4 becomes 5. The limit to the
    // line's size also lets TextEndPosition through, which is already one past the last character.
    size_t to = l == last_line ? std::min<size_t>(static_cast<size_t>(textpos::ColumnOf(end)) + 1, t.size()) : t.size();
    // A carriage return there would read back as part of the line break.
    while (to > from && (t[to - 1] == ' ' || t[to - 1] == '\t' || t[to - 1] == '\r')) --to;
    line(t.data() + from, to - from);
  }
}

bool TextDocumentModel::WriteRangeToStream(std::FILE* stream, TextPosition start, TextPosition end) const {
  std::string out;
  bool ok = true;
  VisitRangeLines(start, end, [&](const char* text, size_t n) {
    out.append(text, n);
    // Each line gets a line feed, the last one too; ReadStreamIntoText drops that final one again.
    out += '\n';
    if (out.size() >= (1 << 16)) {
      // After a failed write ok stays false and skips the later writes, while the buffer is still
      // emptied so that it cannot grow.
      ok = ok && std::fwrite(out.data(), 1, out.size(), stream) == out.size();
      out.clear();
    }
  });
  ok = ok && (out.empty() || std::fwrite(out.data(), 1, out.size(), stream) == out.size());
  // Flushing brings out errors that stdio would otherwise hold back until the file is closed, so a
  // full disk is noticed before the caller commits.
  return ok && std::fflush(stream) == 0 && !std::ferror(stream);
}

std::string TextDocumentModel::LongLineAlert(int64_t line, const std::string& file) {
  return "Line " + std::to_string(line) + " of " + file + " is longer than 298 characters: it was split over several lines.";
}

void TextDocumentModel::SetFilePath(const std::string& path) {
  path_ = path;
  // A final flush after this neither ends nor cancels a step until BeginUndoStep opens another.
  undo_step_open_ = false;
  OnPathChanged(path);
}

namespace {
void Alert(const std::string& text) {
  if (Hooks().show_alert) Hooks().show_alert(text.c_str());
}
}  // namespace

TextReadResult TextDocumentModel::LoadFromStream(std::FILE* stream, const std::string& path) {
  SetFilePath(path);
  untitled_ = false;
  const TextReadResult result = ReadStreamIntoText(stream);
  // Set after the insertion, so that a freshly loaded text starts as unmodified.
  editor_.SetModificationCount(0);
  if (result.first_long_line > 0) Alert(LongLineAlert(result.first_long_line, path));
  return result;
}

bool TextDocumentModel::WriteRangeToFile(const std::string& path, TextPosition start, TextPosition end) const {
  FileReplacement replacement;
  if (!replacement.Begin(path, false, false)) return false;
  // The commit is reached only when the whole range was written and flushed; a failed write
  // discards the replacement.
  if (!WriteRangeToStream(replacement.stream(), start, end)) {
    replacement.Discard();
    return false;
  }
  std::string first, second;
  // A folder whose final sync failed counts as a failure too: the text stays
  // modified, so nothing is lost by trying again.
  return replacement.TryCommit(nullptr, true, &first, &second) == 0;
}

bool TextDocumentModel::SaveFile() {
  if (IsReadOnly()) {
    Alert("File is Read Only");
    return false;
  }
  if (!WriteRangeToFile(path_, 0, TextEndPosition())) {
    Alert("Cannot Save");
    return false;
  }
  // Cleared only after the write succeeded, so a failed save leaves the text marked as modified.
  SetModified(false);
  return true;
}

bool TextDocumentModel::SaveFileAs(const std::string& path, bool selected_only) {
  const bool ok = selected_only ? WriteRangeToFile(path, GetSelectionStart(), GetSelectionEnd())
                                : WriteRangeToFile(path, 0, TextEndPosition());
  if (!ok) {
    Alert("Cannot Save");
    return false;
  }
  // Saving a selection only writes a copy: the document keeps its path, its untitled state and its
  // modified mark.
  if (!selected_only) {
    SetFilePath(path);
    SetModified(false);
    untitled_ = false;
  }
  SetReadOnly(false);
  return true;
}

void TextDocumentModel::SetModified(bool on) {
  editor_.SetModificationCount(on ? 1 : 0);
  editor_.SetModifiedSeen(on);
}

// ---- The Search and Replace dialogs ----------------------------------------------------------------

TextDocumentModel::SearchFields TextDocumentModel::OpenSearchDialog(SearchMemory* memory) {
  EditorSearch& s = editor_.Search();
  SearchFields f;
  // Marked text replaces the last search text unless it is empty. It goes into the editor's search
  // at once, before the dialog is accepted.
  if (editor_.HasBlock()) {
    const std::string proposed = editor_.MarkedLineText();
    if (!proposed.empty() && proposed != s.find) s.find = proposed;
  }
  f.text = s.find;
  s.case_sensitive = memory->case_sensitive;
  f.case_sensitive = memory->case_sensitive;
  f.direction = memory->direction;
  return f;
}

void TextDocumentModel::AcceptSearchDialog(const SearchFields& f, SearchMemory* memory) {
  EditorSearch& s = editor_.Search();
  s.find = f.text.substr(0, kSearchLength);
  s.case_sensitive = f.case_sensitive;
  memory->case_sensitive = f.case_sensitive;
  // The clamp keeps the index within the three letters: 0 gives E, 1 gives F, 2 gives B, and a
  // stray 5 becomes 2. Memory keeps the number for the next opening.
  memory->direction = std::clamp(f.direction, 0, 2);
  s.direction = "EFB"[memory->direction];
}

TextDocumentModel::ReplaceFields TextDocumentModel::OpenReplaceDialog(SearchMemory* memory) {
  EditorSearch& s = editor_.Search();
  ReplaceFields f;
  if (editor_.HasBlock()) {
    const std::string proposed = editor_.MarkedLineText();
    if (!proposed.empty() && proposed != s.replace_find) s.replace_find = proposed;
  }
  // The limit to the block is offered and preset only while a block exists. Unlike prompt it is
  // not kept in memory, so each opening decides it anew.
  f.block_choice = editor_.HasBlock();
  f.find = s.replace_find;
  f.with = s.replacement;
  s.prompt = memory->prompt;
  f.prompt = memory->prompt;
  f.within_block = f.block_choice;
  return f;
}

void TextDocumentModel::AcceptReplaceDialog(const ReplaceFields& f, SearchMemory* memory) {
  EditorSearch& s = editor_.Search();
  // Both texts are cut to kSearchLength; an empty replacement is kept as it is.
  s.replace_find = f.find.substr(0, kSearchLength);
  s.replacement = f.with.substr(0, kSearchLength);
  s.prompt = f.prompt;
  memory->prompt = f.prompt;
  s.within_block = f.within_block;
}
