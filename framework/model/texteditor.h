// The text editor engine inside every text window: the text as an array of
// lines of at most 298 characters, each character with a one-byte font code,
// the caret and the marked block, the primitive edits, cursor movement, the
// window geometry and painting over a TextSurface, blocks and the clipboard,
// inserting a whole text, and search and replace.
//
// Lines and columns count from 0. The caret column may lie beyond the end of
// its line (up to 297); typing there fills the gap with blanks. A text always
// has at least one line. No operation ever makes a line longer than 298
// characters: text that does not fit goes on to a new line.
//
// Memory: std::bad_alloc leaves an operation with the text as it was (each
// edit allocates before it changes anything), except InsertText, which keeps
// what it inserted before the failure. The owner catches it and beeps.
//
// The window that owns an engine (ETextDocument) calls one operation per
// command and then AfterEditorCommand; a text window's portable part
// (TextDocumentModel) adds the undo steps around the edits.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/model/textsurface.h"

namespace texteditor {
constexpr int32_t kMaxLineLength = 298;
constexpr int32_t kInitialCapacity = 200;
constexpr int32_t kFontTableSize = 10;
constexpr int32_t kMaxRows = 100;
constexpr size_t kSearchLength = 39;
// Font-entry flag bits.
constexpr uint16_t kUnderline = 1, kBold = 2, kItalic = 4, kStrikeout = 8, kSuperscript = 16, kSubscript = 32,
                   kNoPropagate = 128;
// Repaint requests.
constexpr int kRepaintNone = 1, kRepaintCaretLine = 2, kRepaintAll = 3, kRepaintFromAbove = 5;
// Block kinds.
constexpr int kNoBlock = 0, kLineBlock = 1, kCharBlock = 2;
// CopyBlockToClipboard commands.
constexpr int kCutCommand = 628, kCopyCommand = 629;
// Mouse button flags of DragSelect (the MK_ values).
constexpr unsigned kLeftButton = 1, kRightButton = 2, kMiddleButton = 16;
}  // namespace texteditor

struct EditorLine {
  std::string text;
  std::string codes;  // one font code per character; empty when every code is `uniform`
  uint8_t uniform = 0;
  bool IsUniform() const { return codes.empty(); }
  uint8_t CodeAt(size_t i) const { return codes.empty() ? uniform : static_cast<uint8_t>(codes[i]); }
};

struct EditorFont {
  bool in_use = false;
  std::string face;
  uint8_t family = 0;
  int32_t point_size = 0;
  uint32_t text_colour = 0;
  int32_t line_height = 0, ascent = 0, external_leading = 0, average_width = 0;
  uint16_t flags = 0;
  bool created = false;
  int32_t widths[256]{};
};

struct EditorBlock {
  int kind = texteditor::kNoBlock;
  int32_t start_line = 0, start_column = 0, end_line = 0, end_column = 0;  // end column exclusive
  bool extend = false;  // the end follows the caret at each repaint
};

struct EditorSearch {
  std::string find;        // at most 39 characters
  char direction = 'F';    // 'E' from the beginning, 'F' forward, 'B' backward
  std::string replace_find, replacement;
  bool case_sensitive = false;
  bool prompt = true;
  bool within_block = false;
};

struct TextEditorParams {
  int32_t line_limit = 0;  // 0: no limit
  bool horizontal_bar = true, vertical_bar = true;
  bool inset = true;  // the text area is inset by half a character and half a line
  std::string face = "Courier New";
  int32_t point_size = 10;
};

class TextEditor {
 public:
  // Without a surface the engine draws on a FixedWidthSurface of its own.
  explicit TextEditor(TextSurface* surface = nullptr, const TextEditorParams& params = {});
  // An engine that owns its surface.
  TextEditor(std::unique_ptr<TextSurface> surface, const TextEditorParams& params);
  ~TextEditor();
  TextEditor(const TextEditor&) = delete;
  TextEditor& operator=(const TextEditor&) = delete;

  TextSurface& Surface() { return *surface_; }

  // ---- The text ----------------------------------------------------------------
  int32_t LineCount() const { return static_cast<int32_t>(lines_.size()); }
  const std::string& LineText(int32_t line) const { return lines_[line].text; }
  int32_t LineLength(int32_t line) const { return static_cast<int32_t>(lines_[line].text.size()); }
  const EditorLine& Line(int32_t line) const { return lines_[line]; }
  int32_t Capacity() const { return capacity_; }
  int32_t LineLimit() const { return line_limit_; }
  // The whole text, lines joined by line feeds (for tests and tools).
  std::string Text() const;

  int32_t CaretLine() const { return caret_line_; }
  int32_t CaretColumn() const { return caret_column_; }
  int32_t CaretRow() const { return caret_row_; }
  int32_t FirstVisibleLine() const { return first_visible_; }
  int32_t VisibleRows() const { return visible_rows_; }
  int32_t VisibleColumns() const { return visible_columns_; }
  bool InsertMode() const { return insert_mode_; }
  void SetInsertMode(bool on) { insert_mode_ = on; }
  int64_t ModificationCount() const { return modifications_; }
  void SetModificationCount(int64_t n) { modifications_ = n; }
  bool ModifiedSeen() const { return modified_seen_; }
  void SetModifiedSeen(bool on) { modified_seen_ = on; }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool on) { read_only_ = on; }
  int32_t TabWidth() const { return tab_width_; }
  // In blanks of font 0; at least 1.
  void SetTabWidth(int32_t blanks);
  // What the next Repaint paints: kRepaintNone, kRepaintCaretLine (one
  // line), kRepaintFromAbove (a line and those below it) or kRepaintAll.
  int RepaintRequest() const;
  // Asks for rows to be painted at the next Repaint, relative to the caret
  // as it is now; requests add up until then.
  void RequestRepaint(int request);
  const EditorBlock& Block() const { return block_; }
  EditorBlock& MutableBlock() { return block_; }
  bool HasBlock() const { return block_.kind != texteditor::kNoBlock; }
  EditorSearch& Search() { return search_; }
  const EditorFont& Font(int entry) const { return fonts_[entry]; }
  // Replaces font 0's face and size (the editor font setting changed): the
  // fonts are released and made again, the window measured and invalidated.
  void SetEditorFont(const std::string& face, int32_t point_size);

  // ---- Line storage ---------------------------------------------------------------
  // Makes room for `wanted` lines: false past the line limit or when memory
  // runs out. Capacity grows by a quarter, at least to wanted + 1.
  bool GrowLineArrays(int32_t wanted);
  // 'A' opens n empty lines after `line`, 'B' before it, 'D' removes n lines
  // from it (removing all leaves one empty line).
  void MoveLineSlots(int32_t line, int32_t n, char kind);
  // 'A' opens a gap of n blanks after `column`, 'B' at it, 'D' removes n
  // characters at it; codes move with the text, a gap takes the code of the
  // character after it.
  void ShiftLineText(int32_t line, int32_t column, int32_t n, char kind);

  // ---- Editing primitives ---------------------------------------------------------
  // False when the character was refused (a full line in insert mode).
  bool TypeChar(char c);
  bool NewLine();
  bool InsertTab();
  bool SplitLine(int32_t indent);
  bool JoinLine();
  void DeleteLine();
  void ToggleInsertMode() { insert_mode_ = !insert_mode_; }

  // ---- Caret and positions ----------------------------------------------------
  // A negative column makes the line value an absolute character offset.
  void SetBlock(int32_t start_line, int32_t start_column, int32_t end_line, int32_t end_column, bool repaint);
  void ClearBlock(bool repaint);
  void GoToPosition(int32_t line, int32_t column, bool repaint);
  void GoToLine(int32_t line);
  // Sets the caret column as it is (0 .. 297), without moving the view.
  void SetCaretColumn(int32_t column);
  // Puts the caret on a line (clamped to the text) and column (0 .. 297,
  // beyond the line's end if so), without moving the view.
  void SetCaretAt(int32_t line, int32_t column);
  // Writes text over the start of a line (at most the line's length).
  void ReplaceLineStart(int32_t line, const std::string& text);
  // Adds an empty line after the last; false when the line array is full.
  bool AppendEmptyLine();
  // Exchanges a line's text and codes with another's (undoing a replacement).
  void SwapLine(int32_t line, EditorLine* other);
  int64_t OffsetOfPosition(int32_t line, int32_t column) const;
  void PositionOfOffset(int64_t offset, int32_t* line, int32_t* column) const;
  // Anchors or drops a character block by the Shift key.
  void ApplyShiftRule();
  // Anchors an empty character block at the caret that the caret extends.
  void AnchorBlockAtCaret();
  void LineUp();
  void LineDown();
  void CharLeft();
  void CharRight();
  void LineHome();
  void LineEnd();
  void PageUp();
  void PageDown();
  void FileTop();
  void FileEnd();
  void WordLeft();
  void WordRight();

  // ---- Display ------------------------------------------------------------------
  void AcquireEditorDC();
  void ReleaseEditorDC();
  // Measures the editor font on the surface and sets the window up (at
  // creation, and again once a surface made before its window has one).
  void ReadCfmt();
  void CreateFonts();
  void ReleaseFonts();
  bool FontsStale() const { return fonts_stale_; }
  void MeasureWindow();
  void Repaint();
  void RefreshAfterResize();
  void KeepCaretVisible();
  void AfterEditorCommand();
  void UpdateScrollBars();
  void CreateCaretForRow(int32_t height);
  void DestroyCaret();
  // The caret at its place, or off the window when its row is not shown.
  void PlaceCaret();
  bool CaretCreated() const { return caret_created_; }
  bool StatusStale() const { return status_stale_; }
  void SetStatusStale(bool on) { status_stale_ = on; }
  void SetPaintingEnabled(bool on) { painting_enabled_ = on; }

  void ScrollLineUp();
  void ScrollLineDown();
  void ScrollPageUp();
  void ScrollPageDown();
  void ScrollToLine(int32_t line);
  void ScrollLeft();
  void ScrollRight();
  void ScrollPageLeft();
  void ScrollPageRight();
  void ScrollToPercent(int32_t percent);

  // x of a column on a line from the line's start (mode 1: the middle of the
  // character there).
  int32_t ColumnX(int32_t column, int32_t line, int mode) const;
  int32_t ColumnAtX(int32_t x, int32_t line) const;
  int32_t RowAtY(int32_t y) const;
  int32_t RowY(int32_t row) const;
  int32_t RowHeight(int32_t row) const;
  const SurfaceRect& TextArea() const { return text_area_; }
  int32_t HorizontalOrigin() const { return horizontal_origin_; }
  int32_t MaximumTextWidth() const { return max_text_width_; }
  int32_t TextWidth() const { return text_width_; }
  int32_t LineHeightPixels() const;
  int32_t VerticalScrollPosition() const { return vertical_position_; }
  int32_t HorizontalScrollPosition() const { return horizontal_position_; }

  void MouseToPosition(int32_t x, int32_t y);
  void DragSelect(unsigned buttons, int32_t x, int32_t y);
  void SelectWord();
  // Where a drag starting now is anchored (a Shift-click without a block
  // anchors at the caret).
  void SetMouseAnchor(int32_t line, int32_t column) { mouse_line_ = line, mouse_column_ = column; }
  int32_t MouseLine() const { return mouse_line_; }
  int32_t MouseColumn() const { return mouse_column_; }
  char MouseEdge() const { return mouse_edge_; }
  bool SmallMove() const { return small_move_; }

  // "Line %ld:Col %ld  %s  %s": caret line and column from 1, "Ins" in
  // insert mode, "Modified" once anything changed.
  std::string FormatStatusText() const;

  // ---- Blocks, clipboard, insertion, search ------------------------------------------
  bool NormalizeBlock();
  // False when nothing was deleted (no block, a one-line text's line block,
  // or a character block whose remaining parts would not fit on one line:
  // "Line Too Long! Can Not Join.").
  bool DeleteBlock();
  bool DeleteLineBlock(bool repaint);
  bool DeleteCharBlock(bool repaint);
  // The text between two positions (either order), lines joined by CR LF.
  std::string CopyRangeText(int32_t start_line, int32_t start_column, int32_t end_line, int32_t end_column) const;
  std::string CopyBlockText() const;
  // False when nothing went to the clipboard (no block, or the clipboard failed).
  bool CopyBlockToClipboard(int command);
  // False when the clipboard gave no text (nothing changed).
  bool PasteFromClipboard();
  // Inserts text at the caret: a line feed (with a carriage return before
  // it) ends a line, a line that would pass 298 characters goes on to a new
  // line, and a NUL byte becomes a blank. The caret ends after the text. False when the line array could
  // not grow ("Max lines exceeded..Copy NOT complete.", the rest dropped).
  bool InsertText(const char* text, size_t length);
  bool InsertText(const std::string& text) { return InsertText(text.data(), text.size()); }
  // The same at a position (its column may be the end of a full line, where
  // the caret cannot stand).
  bool InsertTextAt(int32_t line, int32_t column, const char* text, size_t length);
  // Where the last InsertText ended (the caret, unless the text filled its
  // last line to 298 characters: then one column further).
  int32_t InsertEndLine() const { return insert_end_line_; }
  int32_t InsertEndColumn() const { return insert_end_column_; }
  // The marked text when the block lies on one line (at most 39
  // characters), empty otherwise; nothing moves.
  std::string MarkedLineText();
  bool FindAgain();
  bool FindString(const std::string& text, char direction, bool select, int32_t from_line, int32_t from_column,
                  int32_t to_line, int32_t to_column);
  // Called before ReplaceAll changes a line (the undo list keeps its text).
  using LineChangeObserver = std::function<void(int32_t line)>;
  void ReplaceAll(const LineChangeObserver& before_change = {});

 private:
  struct Row {
    int32_t top = 0, height = 0;
  };
  TextEditor(std::unique_ptr<TextSurface> own, TextSurface* surface, const TextEditorParams& params);

  EditorLine& L(int32_t line) { return lines_[line]; }
  void CountModification() { ++modifications_; }
  // Per-character codes.
  void Expand(EditorLine& line) const;
  void Compact(EditorLine& line) const;
  uint8_t Propagated(uint8_t code) const;
  uint8_t CodeBefore(int32_t line, int32_t column) const;
  uint8_t CodeOfLastBefore(int32_t line) const;
  // Appends text with one code to a line, keeping its codes in step.
  void AppendWithCode(EditorLine& line, const char* text, size_t n, uint8_t code) const;
  void InsertWithCode(EditorLine& line, size_t at, const char* text, size_t n, uint8_t code) const;
  // Appends n characters of another line from pos, with their codes.
  void AppendRange(EditorLine& to, const EditorLine& from, size_t pos, size_t n) const;
  void AlertBox(const char* text, const char* caption = "");
  int32_t ClampColumn(int32_t column) const;
  // Lines whose rows the next Repaint paints (last may be past the text);
  // every change of the text or of the block marks what it touched, so
  // that the screen follows whatever the caret does afterwards.
  void MarkLines(int32_t first, int32_t last);
  void MarkBlockLines();
  void ScrollIntoView();
  void LayoutRows();
  int32_t LineRowHeight(int32_t line, int32_t* ascent) const;
  int32_t CharWidth(uint8_t code, unsigned char c) const;
  int32_t TabAdvance(int32_t x) const;
  void PaintRow(int32_t row);
  void PaintSpan(int32_t row, int32_t line, int32_t from, int32_t to, int32_t* x, bool highlight);
  void FillRowTail(int32_t row, int32_t x, bool highlight);
  void SetPaintColours(bool highlight, uint32_t font_colour);
  bool CreateOneFont(int entry);
  void VerticalMove(int32_t line, int32_t x);
  void SetOrigins();
  int32_t ClampFirstVisible(int32_t first) const;
  // Marks a match as the block and brings it into view.
  void ShowMatch(int32_t line, int32_t column, int32_t length);
  bool FindForward(const std::string& text, int32_t from_line, int32_t from_column, int32_t to_line,
                   int32_t to_column, int32_t* match_line, int32_t* match_column) const;
  bool FindBackward(const std::string& text, int32_t from_line, int32_t from_column, int32_t to_line,
                    int32_t to_column, int32_t* match_line, int32_t* match_column) const;

  std::unique_ptr<TextSurface> own_surface_;
  TextSurface* surface_;
  int32_t line_limit_;
  bool horizontal_bar_, vertical_bar_, inset_;
  int64_t modifications_ = 0;
  std::vector<EditorLine> lines_;
  int32_t capacity_ = 0;
  int dc_depth_ = 0;
  int current_font_ = -1;
  SurfaceRect text_area_;
  int32_t visible_columns_ = 1, visible_rows_ = 1;
  int32_t caret_column_ = 0;
  // The lines to paint: dirty_first_ .. dirty_last_ (none when first > last), or all.
  int32_t dirty_first_ = 0, dirty_last_ = -1;
  bool dirty_all_ = false;
  // Where the rows showed the text when last painted: a scroll since then
  // paints them all.
  int32_t painted_first_ = 0, painted_origin_ = 0;
  int32_t tab_width_ = 4;
  int32_t horizontal_position_ = -1, vertical_position_ = -1;
  int32_t text_width_ = 0, max_text_width_ = 0, horizontal_origin_ = 0;
  int32_t caret_height_ = 0;
  int32_t page_overlap_ = 1;
  int32_t caret_row_ = 0, caret_line_ = 0, first_visible_ = 0;
  bool modified_seen_ = false;
  bool read_only_ = false;
  EditorFont fonts_[texteditor::kFontTableSize];
  int32_t font_count_ = 1;
  int32_t pixels_per_inch_ = 96;
  EditorBlock block_;
  EditorSearch search_;
  bool insert_mode_ = true;
  bool painting_enabled_ = true;
  bool caret_created_ = false, fonts_stale_ = false, status_stale_ = true;
  std::vector<Row> rows_;
  uint32_t background_colour_ = 0xFFFFFF, highlight_colour_ = 0, highlight_text_colour_ = 0xFFFFFF;
  uint32_t current_text_colour_ = 0xFFFFFFFF, current_background_ = 0xFFFFFFFF;  // none set yet
  int32_t mouse_line_ = 0, mouse_column_ = 0, mouse_x_ = 0, mouse_y_ = 0;
  char mouse_edge_ = ' ';
  int32_t drag_x_ = 0, drag_y_ = 0;  // where the drag started, for the small-move test
  bool small_move_ = false;
  int32_t insert_end_line_ = 0, insert_end_column_ = 0;
};
