// The portable part of a text window: the editor engine with its undo list,
// the edits that the keys and the Edit menu make (each an undo step that
// Undo reverses exactly), positions as TextPosition, selections, plain-text
// files, output appended as one undo step, and the Search and Replace
// dialogs' settings. The Win32 text window (ETextDocument) binds it to a
// window; the interactive program's input and output windows work on it
// through the operations below.
//
// Undo records (kinds):
//   1 a selection deleted (Delete, Backspace, Clear, typing over a selection)
//   2 a selection cut
//   3 a range replaced by an inserted text (Paste, a merged file, and every
//     step of BeginUndoStep/EndUndoStep: output, wizards)
//   4 lines changed by Replace All (their texts before, exchanged with the
//     lines' at each Undo and Redo)
//   5 one character deleted (Delete, Backspace)
//   6 two lines joined (Delete at a line's end, Backspace at column 0)
//   7 a character typed in insert mode (with the blanks that filled the gap
//     up to a caret beyond the line's end)
//   8 a character typed in overwrite mode
//   9 a line split (Enter), with its indentation
// Each holds the changed range and its text, so Undo and Redo give back
// exactly the text they found, blanks included.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/model/texteditor.h"
#include "framework/model/undo.h"

// A position in a text window: line * 1024 + column.
using TextPosition = int64_t;
namespace textpos {
constexpr int64_t kLineUnit = 1024;
inline TextPosition Make(int32_t line, int32_t column) { return int64_t{line} * kLineUnit + column; }
inline int32_t LineOf(TextPosition p) { return static_cast<int32_t>(p >> 10); }
inline int32_t ColumnOf(TextPosition p) { return static_cast<int32_t>(p & (kLineUnit - 1)); }
}  // namespace textpos

namespace undokind {
constexpr int32_t kDeleteSelection = 1, kCut = 2, kInsertion = 3, kLinesReplaced = 4, kDeleteChar = 5, kJoin = 6,
                  kTypeInsert = 7, kTypeOverwrite = 8, kSplit = 9;
}

// Virtual-key codes of OnKey (the Win32 values).
namespace textkey {
constexpr int kPageUp = 0x21, kPageDown = 0x22, kEnd = 0x23, kHome = 0x24, kLeft = 0x25, kUp = 0x26, kRight = 0x27,
              kDown = 0x28, kInsert = 0x2D, kDelete = 0x2E;
}

// Mouse events of OnMouse, and the key flags that come with them.
namespace textmouse {
constexpr int kMove = 0, kButtonDown = 1, kDoubleClick = 2, kButtonUp = 3;
constexpr unsigned kShift = 0x0004;
}

// A range and the text in it. The text is a heap copy (malloc) owned by
// whatever holds the state: an undo record frees it with its step.
struct TextSelectionState {
  TextPosition start = 0, end = 0, caret = 0;  // end is exclusive
  char* text = nullptr;
};

// What reading a file found.
struct TextReadResult {
  bool ok = true;              // false: a read error
  int64_t first_long_line = 0;  // 1-based line of the file longer than 298 characters; 0 for none
};

// Options the Search and Replace dialogs remember for the run.
struct SearchMemory {
  bool case_sensitive = false;
  int direction = 1;  // 0 file beginning, 1 forward, 2 backward
  bool prompt = true;
};

class TextDocumentModel : public EUndo {
 public:
  static constexpr int32_t kRecordSize = 2000;

  explicit TextDocumentModel(TextSurface* surface = nullptr, const TextEditorParams& params = {});
  // A model whose engine owns its surface.
  TextDocumentModel(std::unique_ptr<TextSurface> surface, const TextEditorParams& params);
  ~TextDocumentModel() override;

  TextEditor& Editor() { return editor_; }
  const TextEditor& Editor() const { return editor_; }

  // ---- Keys, mouse and the Edit menu ---------------------------------------------
  // A key: is_virtual for a key-down's virtual-key code, else a character.
  void OnKey(int key, bool is_virtual, bool control);
  void OnMouse(int event, unsigned flags, int32_t x, int32_t y);
  // The edits, each one undo step.
  void TypingEdit(char c);       // "Typing"
  void DeleteEdit();             // "Delete"
  void BackspaceEdit();          // "Backspace"
  void SplitLineEdit();          // "Split Line"
  void ClearEdit();              // "Clear" (the Delete menu item)
  void CutEdit();                // "Cut"
  void CopyEdit();
  void PasteEdit();              // "Paste"
  void SelectAll();
  // The Replace dialog's replacement over the text, one step "Replace".
  void ReplaceAllEdit();
  // Inserts a text at the caret as one step of that name (a merged file);
  // the caret returns to the insertion point.
  void InsertTextEdit(const char* step_name, const std::string& text);
  // Replaces a range (end exclusive) by a text as one step of that name; the
  // inserted text is left selected.
  void ReplaceRangeEdit(const char* step_name, TextPosition start, TextPosition end, const std::string& text);
  bool CanUndoEdit() const { return CanUndo(); }

  // ---- Positions and selections ------------------------------------------------
  TextPosition GetCaretPosition() const { return GetSelectionStart(); }
  TextPosition GetSelectionStart() const;
  // The position of the last marked character (the block's end - 1).
  TextPosition GetSelectionEnd() const;
  bool HasSelection() const;
  void SelectRange(TextPosition start, TextPosition end);
  void SetInsertionPoint(TextPosition position);
  TextSelectionState GetSelectionState() const;
  TextSelectionState GetRangeState(TextPosition start, TextPosition end) const;
  std::string CopySelectedText() const { return editor_.CopyBlockText(); }
  std::string CopyRangeText(TextPosition start, TextPosition end) const;
  bool DeleteSelection() { return editor_.DeleteBlock(); }
  // Within an open step: records the selection (kind 1) and deletes it;
  // false when nothing was deleted.
  bool DeleteSelectionRecorded();
  void InsertTextAtCaret(const std::string& text);
  // The line without trailing blanks and tabs (from the position's column
  // when from_column), at most maximum characters (0: all); returns the next
  // line's start.
  TextPosition GetLineText(TextPosition position, std::string* out, size_t maximum, bool from_column) const;
  // Writes text over the start of the position's line (at most its length).
  void ReplaceLineText(TextPosition position, const std::string& text);
  static TextPosition LineStartPosition(TextPosition p) { return p & ~(textpos::kLineUnit - 1); }
  TextPosition LineEndPosition(TextPosition p) const;
  static void SplitPosition(TextPosition p, int32_t* line, int32_t* column) {
    *line = textpos::LineOf(p), *column = textpos::ColumnOf(p);
  }
  // The caret to column 0 of the next line (appended when missing).
  void GoToNextLineStart(TextPosition position);
  void GoToTextEnd();

  // ---- Display --------------------------------------------------------------------
  void RefreshDisplay(bool keep_caret_visible);
  void ShowCaretPosition();
  const std::string& CurrentStatusText() const { return status_; }

  // ---- Named undo steps for callers (output, wizards) ---------------------------
  // With a name a step opens; the text inserted until EndUndoStep becomes
  // one record (kind 3). Without names, a caller records several such
  // records in a step it opened itself.
  void BeginUndoStep(const char* name);
  void EndUndoStep(const char* name);
  bool UndoStepOpen() const { return undo_step_open_; }

  // ---- Output mode ----------------------------------------------------------------
  // where true: after the selection, or at the caret; false: at the text's end.
  void BeginOutput(bool where);
  void AppendOutputText(const std::string& text);
  void FlushPendingOutput(bool final);
  bool OutputPending() const { return output_pending_; }

  // ---- Files -------------------------------------------------------------------------
  // Reads the stream from its start and inserts it at the caret; a NUL byte
  // reads as a blank, the file's last line feed ends its last line, and a
  // line over 298 characters goes on to further lines. The caret returns to
  // where it was. The caller closes the stream.
  TextReadResult ReadStreamIntoText(std::FILE* stream);
  // Each line of the range (from the start column on the first line, up to
  // and including the end column on the last) without trailing blanks, tabs
  // and carriage returns, and a line feed; false when a write failed. The
  // caller closes.
  bool WriteRangeToStream(std::FILE* stream, TextPosition start, TextPosition end) const;
  // Calls line(text, length) for each line of the range as WriteRangeToStream
  // writes it (without its line feed): what is saved is what is printed.
  void VisitRangeLines(TextPosition start, TextPosition end,
                       const std::function<void(const char*, size_t)>& line) const;
  // The whole text's range for WriteRangeToStream.
  TextPosition TextEndPosition() const;
  static std::string LongLineAlert(int64_t line, const std::string& file);

  // ---- The window's file -------------------------------------------------------------
  const std::string& FilePath() const { return path_; }
  // The file becomes the window's (the caption follows: OnPathChanged).
  void SetFilePath(const std::string& path);
  bool Untitled() const { return untitled_; }
  void SetUntitled(bool on) { untitled_ = on; }
  bool IsReadOnly() const { return editor_.ReadOnly(); }
  void SetReadOnly(bool on) { editor_.SetReadOnly(on); }
  // Reads an opened file into the window: the path becomes the window's and
  // the text counts as unchanged. A line over 298 characters is told in an
  // alert (Hooks) naming the first.
  TextReadResult LoadFromStream(std::FILE* stream, const std::string& path);
  // Writes the whole text to the window's file ("File is Read Only" and
  // "Cannot Save" through the alert hook). The file is replaced whole: a
  // failed write leaves the old file and the text modified.
  bool SaveFile();
  // With selected_only the selection goes to the file and the window keeps
  // its file, caption and modified state; otherwise the whole text, and the
  // file becomes the window's.
  bool SaveFileAs(const std::string& path, bool selected_only);
  // Writes a range to a file, replacing it whole; false when that failed.
  bool WriteRangeToFile(const std::string& path, TextPosition start, TextPosition end) const;

  // ---- Modified state --------------------------------------------------------------
  bool IsModified() const { return editor_.ModificationCount() != 0 && editor_.ModifiedSeen(); }
  void SetModified(bool on);

  // ---- The Search and Replace dialogs ------------------------------------------------
  struct SearchFields {
    std::string text;
    bool case_sensitive = false;
    int direction = 1;
  };
  struct ReplaceFields {
    std::string find, with;
    bool prompt = true;
    bool within_block = false;
    bool block_choice = false;  // "Hilighted Block" is offered (a block is marked)
  };
  // What the dialogs show on opening: the marked one-line text proposed
  // (nothing moves), the remembered options copied into the engine.
  SearchFields OpenSearchDialog(SearchMemory* memory);
  void AcceptSearchDialog(const SearchFields& fields, SearchMemory* memory);
  ReplaceFields OpenReplaceDialog(SearchMemory* memory);
  void AcceptReplaceDialog(const ReplaceFields& fields, SearchMemory* memory);

 protected:
  // Hooks of the window.
  virtual void OnStatusText(const std::string& /*text*/) {}
  virtual void OnPathChanged(const std::string& /*path*/) {}
  // The selection appeared or disappeared, or the undo state changed.
  virtual void OnMenusStale() {}
  // A typed character for the derived window; true when it took it.
  virtual bool OnKeyCommand(int /*character*/, bool /*control*/) { return false; }
  // Seconds, for the output repaint interval.
  virtual double NowSeconds() const;
  // Whether output is shown in bursts (the BUFFEROUT setting); false shows
  // each piece at once.
  virtual bool BufferOutput() const { return true; }

  void UndoStateChanged() override { OnMenusStale(); }
  void UndoRecord(int32_t kind, const void* data, int32_t length) override;
  void RedoRecord(int32_t kind, const void* data, int32_t length) override;
  void FreeUndoRecord(int32_t kind, const void* data, int32_t length) override;

 private:
  struct RangeRecord {  // kinds 1, 2, 5, 6, 7, 8, 9
    TextSelectionState state;
    TextPosition caret_before;
    char character;
    char overwrite;  // kind 8: the overwritten text is state.text
  };
  struct InsertionRecord {  // kind 3
    TextSelectionState before, after;
  };
  struct LineSwap {
    int32_t line;
    EditorLine text;
  };
  struct SwapRecord {  // kind 4
    std::vector<LineSwap>* lines;  // owned by the record
  };
  void SwapLines(const void* data, int32_t length);

  // Deletes a range (as a character block, without repaint).
  void DeleteRange(TextPosition start, TextPosition end);
  // Inserts a text at a position; the end of what was inserted.
  TextPosition InsertAt(TextPosition at, const char* text);
  void PutCaret(TextPosition p);
  TextPosition CaretPosition() const;
  TextPosition InsertEndPosition() const;
  // Records a range record; a refused record clears the history (the text
  // changed and must not be undone from a stale list).
  void RecordRange(int32_t kind, const TextSelectionState& state, TextPosition caret_before, char c, bool overwrite);
  void RecordInsertion(const TextSelectionState& before, const TextSelectionState& after);
  void RecordOrForget(int32_t kind, const void* data, int32_t length);
  // One character deleted (kind 5), lines joined (kind 6), each recorded.
  bool DeleteCharRecorded(TextPosition at, TextPosition caret_before);
  bool JoinRecorded(int32_t line, TextPosition caret_before);
  // A line block becomes the character block that deletes the same lines.
  void LineBlockAsCharBlock();
  // Runs an edit inside a step of that name; memory running out ends the
  // step with what was recorded and beeps.
  template <class Edit>
  void RunStep(const char* name, Edit edit);
  bool SelectionShown() const { return editor_.HasBlock(); }

  TextEditor editor_;
  std::string status_;
  bool output_pending_ = false;
  bool output_written_ = false;
  bool undo_step_open_ = false;
  double last_output_repaint_ = 0;
  static constexpr double kUnbufferedRepaintSeconds = 0.04;
  TextSelectionState step_before_{};
  std::string path_;
  bool untitled_ = false;
};

// A heap copy of a text for a TextSelectionState (throws std::bad_alloc).
char* DuplicateStateText(const std::string& text);
