// A text window's model: each edit an undo step that Undo reverses exactly
// (text and caret) and Redo repeats, output as one step, files, and the
// Search and Replace dialogs' fields.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/framework/model/text_fixture.h"
#include "tests/hook_recorder.h"

namespace {
using Lines = std::vector<std::string>;
using Caret = std::pair<int32_t, int32_t>;

// Gives "-" when there is no step to undo, so that a comparison with a step's name fails with a
// readable value.
std::string UndoName(const TextDocumentModel& d) {
  std::string name;
  return d.GetUndoName(&name) ? name : "-";
}

// The rows show the text: each row the part of its line within the window
// (blank past the text's end), nothing highlighted without a block.
void ExpectScreenShowsText(const TextFixture& f, const std::string& what) {
  const TextEditor& e = f.e;
  // The + 1 counts a width one pixel short of a whole character as whole: 631 pixels at 8 a
  // character give 79 columns, not 78. Each character is taken as one column, so text with tabs
  // would not compare.
  const int32_t width = f.surface.char_width, columns = (e.TextWidth() + 1) / width;
  for (int32_t r = 0; r < e.VisibleRows(); ++r) {
    const int32_t line = e.FirstVisibleLine() + r;
    const std::string whole = line < e.LineCount() ? e.LineText(line) : "";
    // The first character wholly in the window.
    const size_t first = static_cast<size_t>((e.HorizontalOrigin() + width - 1) / width);
    // The start is held to the line's length because substr throws when it begins beyond the end,
    // as it would for a short line in a window scrolled to the right.
    std::string text = whole.substr(std::min(whole.size(), first), static_cast<size_t>(columns));
    // Blank cells and missing text look alike on the screen, so trailing blanks are dropped. For a
    // row of blanks find_last_not_of gives npos, npos + 1 wraps to 0, and the whole string is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    EXPECT_EQ(f.surface.ScreenRow(r, columns), text) << what << ", row " << r;
    if (!e.HasBlock()) {
      EXPECT_FALSE(f.surface.RowHighlighted(r)) << what << ", row " << r;
    }
  }
}

TEST(TextDocument, EveryEditUndoesAndRedoes) {
  struct Row {
    const char* what;
    Lines text;
    // Where the caret is put before the edit, and where Undo must bring it back to.
    Caret caret;
    std::function<void(TextFixture&)> edit;
    Lines edited;
    const char* step;
    // Not compared with the recorded step: it only decides which of the caret checks below apply
    // to the row.
    int32_t kind;
  } rows[] = {
      {"delete a selection", {"abc", "def"}, {0, 1},
       [](TextFixture& f) { f.e.SetBlock(0, 1, 1, 1, false), f.doc.DeleteEdit(); }, {"aef"}, "Delete",
       undokind::kDeleteSelection},
      {"cut", {"abc", "def"}, {0, 1}, [](TextFixture& f) { f.e.SetBlock(0, 1, 1, 1, false), f.doc.CutEdit(); },
       {"aef"}, "Cut", undokind::kCut},
      {"paste", {"xy"}, {0, 1},
       [](TextFixture& f) { f.surface.PutClipboardText("a\r\nb"), f.doc.PasteEdit(); }, {"xa", "by"}, "Paste",
       undokind::kInsertion},
      {"paste over a selection", {"xyz"}, {0, 1},
       [](TextFixture& f) { f.e.SetBlock(0, 1, 0, 2, false), f.surface.PutClipboardText("ab"), f.doc.PasteEdit(); },
       {"xabz"}, "Paste", undokind::kInsertion},
      {"delete a character", {"abc"}, {0, 1}, [](TextFixture& f) { f.doc.DeleteEdit(); }, {"ac"}, "Delete",
       undokind::kDeleteChar},
      {"backspace a character", {"abc"}, {0, 1}, [](TextFixture& f) { f.doc.BackspaceEdit(); }, {"bc"}, "Backspace",
       undokind::kDeleteChar},
      {"delete at the end", {"ab", "   cd"}, {0, 2}, [](TextFixture& f) { f.doc.DeleteEdit(); }, {"abcd"}, "Delete",
       undokind::kJoin},
      {"backspace at column 0", {"ab", "  cd"}, {1, 0}, [](TextFixture& f) { f.doc.BackspaceEdit(); }, {"abcd"},
       "Backspace", undokind::kJoin},
      // The join point is the end of a full line, where no caret can stand.
      {"backspace after a full line", {std::string(298, 'a'), ""}, {1, 0},
       [](TextFixture& f) { f.doc.BackspaceEdit(); }, {std::string(298, 'a')}, "Backspace", undokind::kJoin},
      {"type beyond the end", {""}, {0, 10}, [](TextFixture& f) { f.doc.TypingEdit('x'); },
       {std::string(10, ' ') + "x"}, "Typing", undokind::kTypeInsert},
      {"type over", {"abc"}, {0, 1},
       [](TextFixture& f) { f.e.SetInsertMode(false), f.doc.TypingEdit('X'); }, {"aXc"}, "Typing",
       undokind::kTypeOverwrite},
      {"type over a selection", {"abc"}, {0, 0},
       [](TextFixture& f) { f.e.SetBlock(0, 0, 0, 2, false), f.doc.TypingEdit('X'); }, {"Xc"}, "Typing",
       undokind::kTypeInsert},
      {"enter", {"    abc def"}, {0, 8}, [](TextFixture& f) { f.doc.SplitLineEdit(); }, {"    abc ", "    def"},
       "Split Line", undokind::kSplit},
      {"enter before blanks", {"ab  cd"}, {0, 2}, [](TextFixture& f) { f.doc.SplitLineEdit(); }, {"ab", "  cd"},
       "Split Line", undokind::kSplit},
      {"delete a line block", {"a", "b", "c"}, {0, 0},
       [](TextFixture& f) { f.e.MutableBlock() = {texteditor::kLineBlock, 1, 0, 2, 0, false}, f.doc.DeleteEdit(); },
       {"a"}, "Delete", undokind::kDeleteSelection},
  };
  for (const Row& r : rows) {
    TextFixture f;
    // Each test that calls ExpectScreenShowsText sets this before loading its text.
    f.surface.keep_screen = true;
    f.Load(r.text);
    f.e.SetCaretAt(r.caret.first, r.caret.second);
    f.e.RefreshAfterResize();  // the window's first paint
    r.edit(f);
    f.doc.RefreshDisplay(true);  // as the window does after each command
    EXPECT_EQ(f.Lines(), r.edited) << r.what;
    ExpectScreenShowsText(f, r.what);
    EXPECT_EQ(UndoName(f.doc), r.step) << r.what;
    // Taken once the edit and its refresh are done, to be compared with the caret after Redo.
    const Caret after = f.Caret();
    ASSERT_TRUE(f.doc.CanUndo()) << r.what;
    f.doc.Undo();
    EXPECT_EQ(f.Lines(), r.text) << r.what << ": undone";
    // Shown at once, not at the next repaint of the window.
    ExpectScreenShowsText(f, std::string(r.what) + ": undone");
    // The one row left out is "paste over a selection". The name is compared as a std::string
    // because == on two char pointers would compare addresses.
    if (r.kind != undokind::kInsertion || r.what == std::string("paste")) {
      EXPECT_EQ(f.Caret(), r.caret) << r.what << ": undone";
    }
    f.doc.Redo();
    EXPECT_EQ(f.Lines(), r.edited) << r.what << ": redone";
    ExpectScreenShowsText(f, std::string(r.what) + ": redone");
    // The caret after Redo is not checked for the paste and Enter rows; for the others it must
    // stand where the first edit left it.
    if (r.kind != undokind::kInsertion && r.kind != undokind::kSplit) {
      EXPECT_EQ(f.Caret(), after) << r.what;
    }
  }
}

TEST(TextDocument, TypingIsAStepACharacterAndTwentyAreKept) {
  TextFixture f;
  // The second argument is false for characters and true for the textkey codes; the third is true
  // where Ctrl is held.
  for (char c : std::string("hello")) f.doc.OnKey(c, false, false);
  EXPECT_EQ(f.doc.StepCount(), 5);
  EXPECT_EQ(UndoName(f.doc), "Typing");
  // These 16 characters after the first 5 make 21 steps. Only the newest 20 are kept, so the step
  // that typed "h" is gone and undoing everything leaves that letter.
  for (char c : std::string("abcdefghijklmnop")) f.doc.OnKey(c, false, false);
  int undone = 0;
  while (f.doc.CanUndo()) f.doc.Undo(), ++undone;
  EXPECT_EQ(undone, 20);
  EXPECT_EQ(f.Lines(), Lines{"h"});
}

TEST(TextDocument, UndoingEnterOnAnIndentedLineRemovesTheIndentation) {
  TextFixture f;
  f.Load({"  if x", "    y = 1"});
  f.e.SetCaretAt(1, 6);
  // Enter at column 6 leaves "    y " and moves "= 1" down behind four blanks of indentation. Undo
  // must take those blanks out again as it joins the lines, or the text would come back as "    y
  // = 1".
  f.doc.OnKey('\r', false, false);
  EXPECT_EQ(f.Lines(), (Lines{"  if x", "    y ", "    = 1"}));
  f.doc.Undo();
  EXPECT_EQ(f.Lines(), (Lines{"  if x", "    y = 1"}));
}

TEST(TextDocument, EditsThatChangeNothingLeaveNoStep) {
  TextFixture f;
  f.Load({"abc"});
  f.doc.OnKey(8, false, false);  // Backspace at (0, 0)
  // The only one of these four keys that changes the text: it removes "a", which leaves "bc" and
  // the single step counted below.
  f.doc.OnKey(textkey::kDelete, true, false);
  f.e.SetCaretAt(0, 3);
  f.doc.OnKey(textkey::kDelete, true, false);  // at the end of the last line
  f.e.SetCaretAt(0, 7);
  f.doc.OnKey(8, false, false);  // beyond the end: only moves back
  EXPECT_EQ(f.Caret(), Caret(0, 6));
  EXPECT_EQ(f.Lines(), Lines{"bc"});
  EXPECT_EQ(f.doc.StepCount(), 1);  // the one Delete
  // A full line refuses a typed character with a beep and no step.
  f.Load({std::string(298, 'a')});
  f.doc.TypingEdit('b');
  // Still the step of the Delete above: Load works on the editor directly, so it neither records a
  // step nor clears the list.
  EXPECT_EQ(f.doc.StepCount(), 1);
  // The count runs from the start of the test, so the keys above that changed nothing must not
  // have beeped either.
  EXPECT_EQ(f.surface.beeps, 1);
}

TEST(TextDocument, KeysMoveSelectAndEdit) {
  TextFixture f;
  f.Load({"one two", "three"});
  // Shift is read from the surface and is not an argument of OnKey, so it has to be released
  // before the next keys, or Ctrl+End would be pressed with Shift as well.
  f.surface.shift = true;
  f.doc.OnKey(textkey::kRight, true, true);  // Shift+Ctrl+Right: to "two"
  f.surface.shift = false;
  EXPECT_TRUE(f.doc.HasSelection());
  EXPECT_EQ(f.doc.CopySelectedText(), "one ");
  // Typing replaces the marked "one " and leaves "Xtwo".
  f.doc.OnKey('X', false, false);
  EXPECT_EQ(f.Lines(), (Lines{"Xtwo", "three"}));
  f.doc.OnKey(textkey::kEnd, true, true);  // Ctrl+End
  EXPECT_EQ(f.Caret(), Caret(1, 5));
  f.doc.OnKey(textkey::kInsert, true, false);
  EXPECT_FALSE(f.e.InsertMode());
  f.doc.OnKey(textkey::kHome, true, false);
  // Insert has switched to overwriting, so "T" takes the place of "t" and does not push it along.
  f.doc.OnKey('T', false, false);
  EXPECT_EQ(f.Lines(), (Lines{"Xtwo", "Three"}));
  // Line and column count from 1, so the caret (1, 1) reads 2 and 2. When overwriting, "Ins" is
  // left out and the two blanks on each side of it remain, which makes four.
  EXPECT_EQ(f.doc.CurrentStatusText(), "Line 2:Col 2    Modified");
  f.doc.OnKey(9, false, false);  // a tab is a typed character: Undo takes it
  // Overwriting applies to the tab too: it replaces the "h" of "Three", and Undo must put that
  // letter back.
  EXPECT_EQ(f.e.LineText(1), "T\tree");
  f.doc.Undo();
  EXPECT_EQ(f.e.LineText(1), "Three");
}

// Escape and the other control characters type nothing, not even over a
// marked block: the block, the text and the undo list stay as they were.
TEST(TextDocument, ControlCharactersTypeNothing) {
  // Each key gets a fresh fixture, so a step or a change made by one cannot hide behind another.
  for (int key : {27, 1, 7, 10, 11, 12, 0, 31, 127}) {
    TextFixture f;
    f.Load({"COMPUTE X = 1", "DISPLAY X"});
    // The end of the range is exclusive: columns 8 to 9 mark one character.
    f.doc.SelectRange(textpos::Make(0, 8), textpos::Make(0, 9));  // "X" marked
    f.doc.OnKey(key, false, false);
    EXPECT_EQ(f.Lines(), (Lines{"COMPUTE X = 1", "DISPLAY X"})) << key;
    EXPECT_EQ(f.doc.CopySelectedText(), "X") << key;
    EXPECT_EQ(f.doc.StepCount(), 0) << key;
    EXPECT_FALSE(f.doc.IsModified()) << key;
  }
  // The keys that edit still do: Tab, Backspace over the block, Enter.
  TextFixture f;
  f.Load({"ab"});
  f.e.SetCaretAt(0, 1);
  // Tab makes "a", tab, "b"; Backspace takes the tab away again; Enter then splits between the two
  // letters.
  for (int key : {9, 8, 13}) f.doc.OnKey(key, false, false);
  EXPECT_EQ(f.Lines(), (Lines{"a", "b"}));
}

// The status line follows a paste, a cut and a clear at once: "Modified"
// and the caret's place, with no key pressed after them.
TEST(TextDocument, StatusFollowsPasteCutAndClear) {
  const struct {
    const char* what;
    std::function<void(TextDocumentModel&)> edit;
    const char* status;
  } rows[] = {
      {"paste", [](TextDocumentModel& d) { d.PasteEdit(); }, "Line 1:Col 6  Ins  Modified"},
      {"cut", [](TextDocumentModel& d) { d.CutEdit(); }, "Line 1:Col 3  Ins  Modified"},
      {"clear", [](TextDocumentModel& d) { d.ClearEdit(); }, "Line 1:Col 3  Ins  Modified"},
  };
  for (const auto& r : rows) {
    TextFixture f;
    f.surface.clipboard = "ZZZ";
    f.surface.clipboard_has_text = true;
    f.Load({"one two"});
    f.doc.SelectRange(textpos::Make(0, 2), textpos::Make(0, 4));  // "e "
    // Brings the stored status text up to date before the edit. No such call follows the edit, so
    // the edit itself has to update the status.
    f.doc.RefreshDisplay(true);
    ASSERT_EQ(f.doc.CurrentStatusText().find("Modified"), std::string::npos) << r.what;
    r.edit(f.doc);
    // The block starts at column 2. Pasting three characters over it puts the caret at column 5,
    // shown as 6; cutting or clearing leaves it at 2, shown as 3.
    EXPECT_EQ(f.doc.CurrentStatusText(), r.status) << r.what;
  }
}

TEST(TextDocument, TheMouseSelects) {
  TextFixture f;  // text area from (4, 8); 8 x 16 characters
  f.Load({"alpha beta", "gamma"});
  // x = 21 is 17 pixels into the text, the left half of character 2, so the caret lands before it.
  // y = 10 is in row 0.
  f.doc.OnMouse(textmouse::kButtonDown, 1, 4 + 8 * 2 + 1, 8 + 2);
  EXPECT_EQ(f.Caret(), Caret(0, 2));
  // 24 pixels across is column 3, and 18 pixels down is row 1. The drag therefore marks from (0,
  // 2) up to but not including (1, 3), with the line break copied as CR LF.
  f.doc.OnMouse(textmouse::kMove, 1, 4 + 8 * 3, 8 + 16 + 2);
  f.doc.OnMouse(textmouse::kButtonUp, 0, 4 + 8 * 3, 8 + 16 + 2);
  EXPECT_EQ(f.doc.CopySelectedText(), "pha beta\r\ngam");
  // A press without Shift drops the block and starts afresh at column 7, inside "beta"; the double
  // click there then marks the whole word.
  f.doc.OnMouse(textmouse::kButtonDown, 1, 4 + 8 * 7, 8 + 2);
  EXPECT_FALSE(f.doc.HasSelection());
  f.doc.OnMouse(textmouse::kDoubleClick, 1, 4 + 8 * 7, 8 + 2);
  EXPECT_EQ(f.doc.CopySelectedText(), "beta");
  // Shift-click extends from the caret.
  f.doc.OnMouse(textmouse::kButtonDown, 1, 4, 8 + 2);
  f.doc.OnMouse(textmouse::kButtonUp, 0, 4, 8 + 2);
  // The third argument is a set of flags, the left button here being joined with Shift. The plain
  // click before it put the caret at column 0, so the block runs from there to column 5.
  f.doc.OnMouse(textmouse::kButtonDown, 1 | textmouse::kShift, 4 + 8 * 5, 8 + 2);
  f.doc.OnMouse(textmouse::kButtonUp, 0, 4 + 8 * 5, 8 + 2);
  EXPECT_EQ(f.doc.CopySelectedText(), "alpha");
}

TEST(TextDocument, SelectionPositions) {
  TextFixture f;
  f.Load({"abc", "defg"});
  f.e.SetCaretAt(1, 2);
  EXPECT_EQ(f.doc.GetSelectionStart(), textpos::Make(1, 2));
  EXPECT_EQ(f.doc.GetSelectionEnd(), textpos::Make(1, 2));
  // The ends are given in reverse; the model must still report the earlier one as the start.
  f.doc.SelectRange(textpos::Make(1, 3), textpos::Make(0, 1));
  EXPECT_EQ(f.doc.GetSelectionStart(), textpos::Make(0, 1));
  EXPECT_EQ(f.doc.GetSelectionEnd(), textpos::Make(1, 2));  // the last marked character
  f.doc.SelectRange(textpos::Make(0, 1), textpos::Make(1, 0));
  EXPECT_EQ(f.doc.GetSelectionEnd(), textpos::Make(0, 1023));
  std::string line;
  EXPECT_EQ(f.doc.GetLineText(textpos::Make(1, 1), &line, 0, true), textpos::Make(2, 0));
  EXPECT_EQ(line, "efg");
  f.Load({"ab  \t", "x"});
  f.doc.GetLineText(0, &line, 3, false);
  // The blanks and the tab at the line's end are not part of the result.
  EXPECT_EQ(line, "ab");
  f.doc.GoToNextLineStart(textpos::Make(1, 0));  // the last line: one is added
  EXPECT_EQ(f.e.LineCount(), 3);
  EXPECT_EQ(f.Caret(), Caret(2, 0));
  f.doc.SelectAll();
  // The line added above is empty, so the copy ends with the break after "x".
  EXPECT_EQ(f.doc.CopySelectedText(), "ab  \t\r\nx\r\n");
}

TEST(TextDocument, OutputIsOneStepAndNoneWhenNothingWasWritten) {
  TextFixture f;
  f.Load({"DISPLAY 1"});
  f.doc.BeginOutput(false);
  f.doc.FlushPendingOutput(true);
  // Beginning and flushing with no text in between must not leave an empty step, which would make
  // the next Undo seem to do nothing.
  EXPECT_FALSE(f.doc.CanUndo());
  f.doc.BeginOutput(false);
  // Load left the caret at column 0, yet the output follows the whole of "DISPLAY 1"; its leading
  // line feed ends that line.
  f.doc.AppendOutputText("\n    1\n");
  f.doc.AppendOutputText("    2");
  f.doc.FlushPendingOutput(true);
  EXPECT_EQ(f.Lines(), (Lines{"DISPLAY 1", "    1", "    2"}));
  EXPECT_EQ(UndoName(f.doc), "Output");
  // Two appended pieces between one BeginOutput and one flush count as a single step.
  EXPECT_EQ(f.doc.StepCount(), 1);
  f.doc.Undo();
  EXPECT_EQ(f.Lines(), Lines{"DISPLAY 1"});
  f.doc.Redo();
  EXPECT_EQ(f.Lines(), (Lines{"DISPLAY 1", "    1", "    2"}));
  // Output after a marked block goes on the line after it.
  f.doc.SelectRange(textpos::Make(0, 2), textpos::Make(0, 5));
  f.doc.BeginOutput(true);
  f.doc.AppendOutputText("out\n");
  f.doc.FlushPendingOutput(true);
  EXPECT_EQ(f.Lines(), (Lines{"DISPLAY 1", "out", "    1", "    2"}));
}

// Unbuffered output shows as it comes, but a burst of lines within one
// screen frame is one repaint, not one a line.
struct UnbufferedOutput : TextDocumentModel {
  using TextDocumentModel::TextDocumentModel;
  bool BufferOutput() const override { return false; }
  // The clock stands still unless the test moves it, so the result does not depend on how fast the
  // test runs.
  double NowSeconds() const override { return now; }
  double now = 100.0;
};

TEST(TextDocument, UnbufferedOutputRepaintsPerFrameNotPerLine) {
  FixedWidthSurface surface;
  surface.record_runs = true;
  UnbufferedOutput doc(&surface);
  auto painted = [&](const std::string& text) {
    for (const FixedWidthSurface::Run& r : surface.runs)
      if (r.text == text) return true;
    return false;
  };
  doc.BeginOutput(false);
  // Drops what the constructor and BeginOutput painted, so that only the appended lines count.
  surface.runs.clear();
  for (int i = 0; i < 200; ++i) doc.AppendOutputText("line " + std::to_string(i) + "\n");
  EXPECT_TRUE(surface.runs.empty());
  // A tenth of a second is longer than a screen frame, so the next append is due a repaint.
  doc.now += 0.1;
  doc.AppendOutputText("late\n");
  EXPECT_TRUE(painted("line 199"));
  // The repaint that falls due shows the text already waiting; the piece that set it off is
  // painted later, here by the flush. Without that flush the last output could stay unseen.
  EXPECT_FALSE(painted("late"));
  surface.runs.clear();
  doc.FlushPendingOutput(true);
  EXPECT_TRUE(painted("late"));
  // The 201 line feeds end 201 lines, and the empty line after the last one makes 202.
  EXPECT_EQ(doc.Editor().LineCount(), 202);
}

TEST(TextDocument, WizardInsertionsUndoAsOneStep) {
  TextFixture f;
  f.Load({"x"});
  f.e.SetCaretAt(0, 1);
  // Brackets the insertion, so that its two new lines are undone together by the single Undo below
  // and the caret returns to its place after "x".
  f.doc.BeginUndoStep("Wizard Insertion");
  f.doc.InsertTextAtCaret("\nLINREG Y\n# X");
  f.doc.EndUndoStep("Wizard Insertion");
  EXPECT_EQ(f.Lines(), (Lines{"x", "LINREG Y", "# X"}));
  f.doc.Undo();
  EXPECT_EQ(f.Lines(), Lines{"x"});
  EXPECT_EQ(f.Caret(), Caret(0, 1));
}

TEST(TextDocument, ReplaceIsAStep) {
  TextFixture f;
  f.surface.keep_screen = true;
  f.Load({"banana", "x", "an"});
  f.e.RefreshAfterResize();
  EditorSearch& s = f.e.Search();
  // Without the prompt no answers have to be prepared on the surface.
  s.replace_find = "an", s.replacement = "AN", s.prompt = false;
  f.doc.ReplaceAllEdit();
  EXPECT_EQ(f.Lines(), (Lines{"bANANa", "x", "AN"}));
  EXPECT_EQ(UndoName(f.doc), "Replace");
  f.doc.Undo();
  EXPECT_EQ(f.Lines(), (Lines{"banana", "x", "an"}));
  ExpectScreenShowsText(f, "undone");
  f.doc.Redo();
  EXPECT_EQ(f.Lines(), (Lines{"bANANa", "x", "AN"}));
  ExpectScreenShowsText(f, "redone");
}

// Output that runs past the bottom leaves the caret on the last row, so
// that a result is seen whole; the rows above it show the text.
TEST(TextDocument, OutputPastTheBottomLeavesTheCaretOnTheLastRow) {
  TextFixture f;
  f.surface.keep_screen = true;
  f.Load({"LINREG Y"});
  f.e.RefreshAfterResize();
  const int32_t rows = f.e.VisibleRows();
  ASSERT_GT(rows, 10);
  // The text has one line, so a second is added and the caret goes to (1, 0), where the output
  // begins.
  f.doc.GoToNextLineStart(0);
  f.doc.BeginOutput(true);
  for (int i = 0; i < rows + 5; ++i) f.doc.AppendOutputText("line " + std::to_string(i) + "\n");
  f.doc.FlushPendingOutput(true);
  EXPECT_EQ(f.e.CaretLine(), rows + 6);
  EXPECT_EQ(f.e.CaretRow(), rows - 1);
  EXPECT_EQ(f.e.FirstVisibleLine(), f.e.CaretLine() - (rows - 1));
  ExpectScreenShowsText(f, "after the output");
  // Output within the window leaves the rows where they are.
  const int32_t first = f.e.FirstVisibleLine();
  // The third visible row: one more line there pushes the caret down by a row, still well inside
  // the window, so there is no reason to scroll.
  f.doc.SetInsertionPoint(textpos::Make(first + 2, 0));
  f.doc.BeginOutput(true);
  f.doc.AppendOutputText("more\n");
  f.doc.FlushPendingOutput(true);
  EXPECT_EQ(f.e.FirstVisibleLine(), first);
  ExpectScreenShowsText(f, "output within the window");
}

// A marked block that runs is unmarked on the screen too, whatever the
// output (none here) repaints.
TEST(TextDocument, ABlockThatRunsLeavesNoHighlight) {
  TextFixture f;
  f.surface.keep_screen = true;
  f.Load({"CALENDAR(A) 1947", "ALLOCATE 1962:1", ""});
  f.e.RefreshAfterResize();
  f.doc.SelectRange(textpos::Make(0, 0), textpos::Make(1, 15));
  // Makes sure the highlight was really painted; otherwise its absence after the run would prove
  // nothing.
  ASSERT_TRUE(f.surface.RowHighlighted(0));
  f.doc.BeginOutput(true);
  f.doc.FlushPendingOutput(true);
  // Needed for the next check as well, since ExpectScreenShowsText looks at the highlight only
  // when no block is set.
  EXPECT_FALSE(f.e.HasBlock());
  ExpectScreenShowsText(f, "after the run");
}

TEST(TextDocument, TheDialogsProposeTheMarkedTextAndRememberTheirOptions) {
  TextFixture f;
  // Passed to both dialogs; accepting one stores its options here, apart from the document.
  SearchMemory memory;
  f.Load({"the cat sat", "x"});
  f.e.SetBlock(0, 4, 0, 7, false);
  TextDocumentModel::SearchFields s = f.doc.OpenSearchDialog(&memory);
  EXPECT_EQ(s.text, "cat");
  EXPECT_EQ(s.direction, 1);
  EXPECT_FALSE(s.case_sensitive);
  s.case_sensitive = true;
  s.direction = 0;
  s.text = std::string(50, 'q');
  f.doc.AcceptSearchDialog(s, &memory);
  // The 50 characters are cut to 39 when the dialog is accepted.
  EXPECT_EQ(f.e.Search().find, std::string(39, 'q'));
  // The dialog's 0 becomes the engine's 'E', a search from the beginning of the text.
  EXPECT_EQ(f.e.Search().direction, 'E');
  EXPECT_TRUE(memory.case_sensitive);

  TextDocumentModel::ReplaceFields r = f.doc.OpenReplaceDialog(&memory);
  // The block is still marked, so its text is proposed and not the string just searched for.
  EXPECT_EQ(r.find, "cat");
  EXPECT_TRUE(r.block_choice);
  // With a block marked, the dialog offers to stay within it and has that choice set; once the
  // block is cleared, both are off.
  EXPECT_TRUE(r.within_block);
  EXPECT_TRUE(r.prompt);
  f.e.ClearBlock(false);
  r = f.doc.OpenReplaceDialog(&memory);
  EXPECT_FALSE(r.block_choice);
  EXPECT_FALSE(r.within_block);
  EXPECT_EQ(f.Lines(), (Lines{"the cat sat", "x"}));
}

// Gives each test a folder of its own that is removed afterwards. The process id in its name keeps
// test programs running at the same time apart.
class TextFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("molv_textdoc_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string Read(const std::string& path) {
    // Binary mode, here and in Write, keeps line endings as they are, so the tests compare the
    // bytes on disk.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Write(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // anything reads it.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  TextReadResult Open(TextFixture* f, const std::string& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    // The document reads from the stream and takes the path as its own; the caller remains the one
    // to close the stream.
    const TextReadResult r = f->doc.LoadFromStream(in, path);
    std::fclose(in);
    return r;
  }
  std::filesystem::path dir_;
};

TEST_F(TextFiles, ReadingFiles) {
  struct Row {
    // A std::string, since a row with a NUL byte needs a length of its own.
    std::string bytes;
    Lines lines;
    int64_t long_line;
  } rows[] = {
      {"a\nb\n", {"a", "b"}, 0},       // the last line feed ends the last line
      {"a\r\nb", {"a", "b"}, 0},
      {"a\n\n", {"a", ""}, 0},
      {"", {""}, 0},
      {std::string("x\0y", 3), {"x y"}, 0},  // a NUL byte reads as a blank
      {"ok\n" + std::string(300, 'w') + "\nz\n", {"ok", std::string(298, 'w'), "ww", "z"}, 2},
  };
  for (const Row& r : rows) {
    TextFixture f;
    Write(Path("in.txt"), r.bytes);
    HookRecorder hooks;
    const TextReadResult result = Open(&f, Path("in.txt"));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(f.Lines(), r.lines) << r.bytes.size();
    EXPECT_EQ(result.first_long_line, r.long_line);
    // A line that had to be split is reported to the user once; other files load without a
    // message.
    EXPECT_EQ(hooks.events.size(), r.long_line ? 1u : 0u);
    EXPECT_FALSE(f.doc.IsModified());
    EXPECT_EQ(f.doc.FilePath(), Path("in.txt"));
    EXPECT_EQ(f.Caret(), Caret(0, 0));
  }
}

TEST_F(TextFiles, SavingWritesWholeLinesWithoutTrailingBlanks) {
  TextFixture f;
  const std::string long_line(298, 'L');
  f.Load({"a  \t", "", long_line, " b"});
  f.doc.SetFilePath(Path("out.txt"));
  // Marks the text as changed by hand, so that the check after saving shows the state being
  // cleared.
  f.e.SetModificationCount(3);
  f.e.SetModifiedSeen(true);
  ASSERT_TRUE(f.doc.SaveFile());
  // Blanks and tabs at a line's end are dropped and those at its start kept. The last line gets a
  // line feed too, and a full line of 298 is written unbroken.
  EXPECT_EQ(Read(Path("out.txt")), "a\n\n" + long_line + "\n b\n");
  EXPECT_FALSE(f.doc.IsModified());
  // What was written reads back the same.
  TextFixture g;
  Open(&g, Path("out.txt"));
  EXPECT_EQ(g.Lines(), (Lines{"a", "", long_line, " b"}));
}

TEST_F(TextFiles, SaveAsOfASelectionKeepsTheFileAndModifiedState) {
  TextFixture f;
  f.Load({"one", "two", "three"});
  f.doc.SetFilePath(Path("first.txt"));
  f.e.SetModificationCount(1);
  f.e.SetModifiedSeen(true);
  f.doc.SelectRange(textpos::Make(0, 1), textpos::Make(2, 2));
  ASSERT_TRUE(f.doc.SaveFileAs(Path("part.txt"), true));
  // The first and last lines are cut at the range's ends, and the partial last line still gets its
  // line feed.
  EXPECT_EQ(Read(Path("part.txt")), "ne\ntwo\nth\n");
  // The file holds only part of the text, so the document must keep its own path and still count
  // as modified. Saving the whole text below changes both.
  EXPECT_EQ(f.doc.FilePath(), Path("first.txt"));
  EXPECT_TRUE(f.doc.IsModified());
  ASSERT_TRUE(f.doc.SaveFileAs(Path("all.txt"), false));
  EXPECT_EQ(Read(Path("all.txt")), "one\ntwo\nthree\n");
  EXPECT_EQ(f.doc.FilePath(), Path("all.txt"));
  EXPECT_FALSE(f.doc.IsModified());
}

TEST_F(TextFiles, AFailedSaveKeepsTheOldFileAndTheTextModified) {
  TextFixture f;
  f.Load({"new"});
  f.e.SetModificationCount(1);
  f.e.SetModifiedSeen(true);
  HookRecorder hooks;
  // The folder does not exist, so the file cannot be created.
  f.doc.SetFilePath(Path("missing/folder/x.txt"));
  EXPECT_FALSE(f.doc.SaveFile());
  EXPECT_TRUE(f.doc.IsModified());
  f.doc.SetReadOnly(true);
  // This path could be written, so it is the read-only state alone that refuses the save.
  f.doc.SetFilePath(Path("x.txt"));
  EXPECT_FALSE(f.doc.SaveFile());
  EXPECT_EQ(hooks.events, (Lines{"alert Cannot Save", "alert File is Read Only"}));
  // A folder that refuses new files: the old file stays as it was.
  if (::geteuid() != 0) {
    // The superuser is not held back by folder permissions, so this part runs only for other
    // users.
    Write(Path("old.txt"), "old\n");
    ::chmod(dir_.c_str(), 0500);
    // Otherwise the save would be refused for being read-only and never reach the folder.
    f.doc.SetReadOnly(false);
    f.doc.SetFilePath(Path("old.txt"));
    // Mode 0500 lets the folder be read and entered but takes no new files, while old.txt itself
    // can still be written. The save must fail and not write over the old file in place.
    EXPECT_FALSE(f.doc.SaveFile());
    ::chmod(dir_.c_str(), 0700);
    // The folder's mode is put back before the checks, since TearDown could not remove its files
    // otherwise.
    EXPECT_EQ(Read(Path("old.txt")), "old\n");
    EXPECT_TRUE(f.doc.IsModified());
  }
}
}  // namespace
