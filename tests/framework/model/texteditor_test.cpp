// The text editor engine on a fixed-width surface: line store and edits,
// geometry and the status text, blocks, insertion, search and replace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/framework/model/text_fixture.h"

namespace {
using Lines = std::vector<std::string>;
using Caret = std::pair<int32_t, int32_t>;

TEST(TextEditor, AnEmptyTextIsOneLineAndStaysOne) {
  TextFixture f;
  EXPECT_EQ(f.Lines(), Lines{""});
  f.Load({"only"});
  f.e.DeleteLine();
  EXPECT_EQ(f.Lines(), Lines{""});
  EXPECT_EQ(f.Caret(), Caret(0, 0));
}

TEST(TextEditor, EnterSplitsWithTheLinesIndentation) {
  const std::string long_line = std::string(10, ' ') + std::string(288, 'x');
  struct Row {
    std::string line;
    int32_t column;
    Lines expected;
    Caret caret;
  } rows[] = {
      {"    abc def", 8, {"    abc ", "    def"}, {1, 4}},
      // The moved blanks make up the indentation; the caret was inside it.
      {"    abc def", 2, {"  ", "    abc def"}, {1, 0}},
      // At the end: an empty line, the caret at the indentation.
      {"  ab", 4, {"  ab", ""}, {1, 2}},
      // Indentation and moved text reaching 298: no indentation.
      {long_line, 10, {std::string(10, ' '), std::string(288, 'x')}, {1, 0}},
  };
  for (const Row& r : rows) {
    TextFixture f;
    f.Load({r.line});
    f.e.SetCaretAt(0, r.column);
    EXPECT_TRUE(f.e.NewLine());
    EXPECT_EQ(f.Lines(), r.expected) << r.line << " at " << r.column;
    EXPECT_EQ(f.Caret(), r.caret) << r.line << " at " << r.column;
  }
}

TEST(TextEditor, TypingFillsBlanksAndKeepsLinesWithin298) {
  TextFixture f;
  f.e.SetCaretAt(0, 10);
  EXPECT_TRUE(f.e.TypeChar('x'));
  EXPECT_EQ(f.Lines(), Lines{std::string(10, ' ') + "x"});
  EXPECT_EQ(f.Caret(), Caret(0, 11));

  const std::string full(298, 'a');
  f.Load({full});
  f.e.SetCaretAt(0, 5);
  EXPECT_FALSE(f.e.TypeChar('b'));  // insert mode: refused with a beep
  EXPECT_EQ(f.Lines(), Lines{full});
  EXPECT_EQ(f.surface.beeps, 1);
  f.e.SetInsertMode(false);
  f.e.SetCaretAt(0, 297);
  EXPECT_TRUE(f.e.TypeChar('z'));
  EXPECT_EQ(f.Lines(), Lines{std::string(297, 'a') + "z"});
  EXPECT_EQ(f.Caret(), Caret(0, 297));
}

TEST(TextEditor, JoinDropsLeadingBlanksAndRefusesLongLines) {
  TextFixture f;
  f.Load({"ab", "   cd"});
  EXPECT_TRUE(f.e.JoinLine());
  EXPECT_EQ(f.Lines(), Lines{"abcd"});

  TextFixture g;
  g.Load({std::string(150, 'a'), std::string(149, 'b')});
  EXPECT_FALSE(g.e.JoinLine());
  EXPECT_EQ(g.e.LineCount(), 2);
  EXPECT_EQ(g.Boxes(), Lines{": Line Too Long! Can Not Join."});
}

TEST(TextEditor, LineArrayGrowsByAQuarter) {
  TextFixture f;
  while (f.e.LineCount() < 199) ASSERT_TRUE(f.e.SplitLine(0));
  EXPECT_EQ(f.e.Capacity(), 200);
  ASSERT_TRUE(f.e.SplitLine(0));  // the 200th line
  EXPECT_EQ(f.e.Capacity(), 250);
  while (f.e.LineCount() < 249) ASSERT_TRUE(f.e.SplitLine(0));
  EXPECT_EQ(f.e.Capacity(), 250);
  ASSERT_TRUE(f.e.SplitLine(0));  // the 250th
  EXPECT_EQ(f.e.Capacity(), 312);
}

TEST(TextEditor, ALineLimitStopsSplitsAndInsertions) {
  FixedWidthSurface surface;
  TextEditorParams params;
  params.line_limit = 3;
  TextEditor e(&surface, params);
  e.InsertText("a\nb\nc\nd\ne");
  EXPECT_EQ(e.Text(), "a\nb\nc");  // the rest is dropped
  ASSERT_EQ(surface.boxes.size(), 1u);
  EXPECT_EQ(surface.boxes[0].caption, "Block Size Error");
  EXPECT_EQ(surface.boxes[0].text, "Max lines exceeded..Copy NOT complete.");
  EXPECT_FALSE(e.SplitLine(0));
  EXPECT_EQ(surface.boxes.back().text, "Max Line Exceeded!");
}

TEST(TextEditor, WordMovement) {
  struct Row {
    Lines text;
    Caret from;
    bool left;
    Caret to;
  } rows[] = {
      {{"ab c"}, {0, 4}, true, {0, 3}},  // from the end: the last word
      {{"ab c"}, {0, 3}, true, {0, 0}},
      {{"ab", "  cd ef"}, {1, 2}, true, {0, 0}},  // only blanks: on to the line before
      {{"ab cd"}, {0, 0}, false, {0, 3}},
      {{"ab", "  cd"}, {0, 1}, false, {1, 2}},  // the next line's first word
      {{"ab", ""}, {0, 1}, false, {0, 1}},      // none: the caret stays
  };
  for (const Row& r : rows) {
    TextFixture f;
    f.Load(r.text);
    f.e.SetCaretAt(r.from.first, r.from.second);
    r.left ? f.e.WordLeft() : f.e.WordRight();
    EXPECT_EQ(f.Caret(), r.to) << r.text[0] << (r.left ? " left from " : " right from ") << r.from.second;
  }
}

TEST(TextEditor, VerticalMovesKeepThePixelColumnAndPagesStayInTheText) {
  TextFixture f;
  f.Load({"\tx", "abcdefgh"});
  f.e.SetCaretAt(0, 1);  // after the tab: 4 blanks wide
  f.e.LineDown();
  EXPECT_EQ(f.Caret(), Caret(1, 4));
  f.e.PageDown();  // the text fits: nothing
  EXPECT_EQ(f.Caret(), Caret(1, 4));
  EXPECT_EQ(f.e.FirstVisibleLine(), 0);
  for (int i = 0; i < 400; ++i) f.e.CharRight();
  EXPECT_EQ(f.e.CaretColumn(), 297);
}

TEST(TextEditor, TabsAndPixelColumns) {
  TextFixture f;  // blanks 8 pixels wide, tab width 4 blanks
  f.Load({"\t", "abcd\tx", "abc"});
  EXPECT_EQ(f.e.ColumnX(1, 0, 0), 4 * 8);
  EXPECT_EQ(f.e.ColumnX(5, 1, 0), 2 * 32);  // text ending on a stop: a whole tab more
  f.e.SetTabWidth(0);                        // a stop is at least a blank apart
  EXPECT_EQ(f.e.ColumnX(1, 0, 0), 8);
  // A click in a character's left half lands before it, in its right half after it.
  struct Row {
    int32_t x, column;
  } rows[] = {{0, 0}, {3, 0}, {4, 1}, {11, 1}, {12, 2}, {20, 3}, {-5, 0}, {99, 12}};
  for (const Row& r : rows) EXPECT_EQ(f.e.ColumnAtX(r.x, 2), r.column) << r.x;
  EXPECT_EQ(f.e.ColumnX(1, 2, 1), 8 + 4);
}

TEST(TextEditor, RowsScrollBarsAndStatus) {
  TextFixture f;
  // 480 - 16 pixels of text area: 29 rows of 16.
  EXPECT_EQ(f.e.VisibleRows(), 29);
  EXPECT_EQ(f.e.RowAtY(0), 0);
  EXPECT_EQ(f.e.RowAtY(31), 1);
  EXPECT_EQ(f.e.RowAtY(10000), 28);
  // One line: the divisor is 1, and scrolling down may show an empty window.
  f.e.ScrollLineDown();
  EXPECT_EQ(f.e.FirstVisibleLine(), 1);
  f.e.UpdateScrollBars();
  EXPECT_EQ(f.surface.vertical_position, 100);

  TextFixture g;
  std::vector<std::string> many(101, "x");
  g.Load(many);
  g.e.ScrollPageDown();
  g.e.ScrollPageDown();
  g.e.ScrollPageDown();
  g.e.ScrollPageDown();
  EXPECT_EQ(g.e.FirstVisibleLine(), 100);  // page down stops at the last line
  g.e.UpdateScrollBars();
  EXPECT_EQ(g.surface.vertical_position, 100);
  g.e.ScrollToLine(50);
  g.e.UpdateScrollBars();
  EXPECT_EQ(g.surface.vertical_position, 50);

  TextFixture h;
  h.e.TypeChar('a');
  h.e.SetCaretAt(0, 0);
  EXPECT_EQ(h.e.FormatStatusText(), "Line 1:Col 1  Ins  Modified");
  h.e.SetModificationCount(0);
  h.e.ToggleInsertMode();
  EXPECT_EQ(h.e.FormatStatusText(), "Line 1:Col 1    ");
}

TEST(TextEditor, DraggingAboveTheTextScrollsToTheTop) {
  TextFixture f;
  std::vector<std::string> many(100, "line");
  f.Load(many);
  f.e.ScrollToLine(40);
  f.e.SetMouseAnchor(45, 2);
  f.e.DragSelect(texteditor::kLeftButton, 50, -20);  // above the text area
  EXPECT_EQ(f.e.FirstVisibleLine(), 0);
  EXPECT_EQ(f.e.Block().kind, texteditor::kCharBlock);
  EXPECT_EQ(f.e.Block().start_line, 45);
  EXPECT_EQ(f.e.Block().end_line, 0);
  // A waiting mouse message stops the scrolling after one step.
  f.e.ClearBlock(false);
  f.e.ScrollToLine(40);
  f.surface.mouse_waiting = true;
  f.e.DragSelect(texteditor::kLeftButton, 50, -20);
  EXPECT_EQ(f.e.FirstVisibleLine(), 39);
}

TEST(TextEditor, PaintingDrawsTabsBlankAndTheBlockHighlighted) {
  TextFixture f;
  f.Load({"ab\tc"});
  f.e.SetBlock(0, 1, 0, 4, false);
  f.surface.record_runs = true;
  f.e.RequestRepaint(texteditor::kRepaintCaretLine);
  f.e.Repaint();
  const uint32_t highlight = f.surface.SystemColour(SurfaceColour::kHighlight);
  std::vector<std::string> runs;
  for (const auto& r : f.surface.runs)
    runs.push_back(r.text + "@" + std::to_string(r.left) + "-" + std::to_string(r.right) +
                   (r.background == highlight ? "*" : ""));
  // a, then b, the tab (to 32) and c highlighted, then the rest of the row.
  EXPECT_EQ(runs, (Lines{"a@0-8", "b@8-16*", "@16-32*", "c@32-40*", "@40-632"}));
}

TEST(TextEditorBlocks, CopyingABlockToTheClipboard) {
  struct Row {
    int kind;
    int32_t sl, sc, el, ec;
    std::string text;
  } rows[] = {
      {texteditor::kCharBlock, 0, 1, 0, 3, "bc\r\n"},  // to the line's end: its break too
      {texteditor::kCharBlock, 0, 1, 0, 2, "b"},
      {texteditor::kCharBlock, 1, 2, 0, 1, "bc\r\nde"},  // ends in either order
      {texteditor::kLineBlock, 1, 0, 0, 0, "abc\r\ndef\r\n"},
  };
  for (const Row& r : rows) {
    TextFixture f;
    f.Load({"abc", "def"});
    f.e.MutableBlock() = {r.kind, r.sl, r.sc, r.el, r.ec, false};
    EXPECT_TRUE(f.e.CopyBlockToClipboard(texteditor::kCopyCommand));
    EXPECT_EQ(f.surface.clipboard, r.text);
  }
  TextFixture f;
  f.Load({"abc"});
  f.e.MutableBlock() = {texteditor::kCharBlock, 0, 1, 0, 2, false};
  f.surface.clipboard_status = ClipboardStatus::kInUse;
  EXPECT_FALSE(f.e.CopyBlockToClipboard(texteditor::kCutCommand));
  EXPECT_EQ(f.Lines(), Lines{"abc"});
  EXPECT_EQ(f.Boxes(), Lines{"Not Available: Clipboard in use by another application"});
}

TEST(TextEditorBlocks, CuttingALineBlockOfAOneLineTextDeletesNothing) {
  TextFixture f;
  f.Load({"only line"});
  f.e.MutableBlock() = {texteditor::kLineBlock, 0, 0, 0, 0, false};
  f.e.CopyBlockToClipboard(texteditor::kCutCommand);
  EXPECT_EQ(f.Lines(), Lines{"only line"});
  EXPECT_FALSE(f.e.HasBlock());
  EXPECT_EQ(f.surface.clipboard, "only line\r\n");
}

TEST(TextEditorBlocks, DeletingABlockWhoseEndsWouldNotFitOnOneLine) {
  TextFixture f;
  f.Load({std::string(200, 'a'), "x", std::string(200, 'b')});
  f.e.SetBlock(0, 150, 2, 50, false);
  EXPECT_FALSE(f.e.DeleteBlock());  // 150 + 150 > 298
  EXPECT_EQ(f.e.LineCount(), 3);
  f.e.SetBlock(0, 150, 2, 60, false);
  EXPECT_TRUE(f.e.DeleteBlock());
  EXPECT_EQ(f.Lines(), Lines{std::string(150, 'a') + std::string(140, 'b')});
  EXPECT_EQ(f.Caret(), Caret(0, 150));
}

TEST(TextEditorBlocks, PastingAndInsertingText) {
  struct Row {
    Lines text;
    int32_t column;
    std::string clipboard;
    Lines expected;
    Caret caret;
  } rows[] = {
      {{"xy"}, 1, "a\r\nb", {"xa", "by"}, {1, 1}},
      {{"xy"}, 1, "a\r\n", {"xa", "y"}, {1, 0}},
      {{""}, 0, std::string(600, 'q'), {std::string(298, 'q'), std::string(298, 'q'), "qqqq"}, {2, 4}},
      // The caret line's text after the caret moves down as the lines fill.
      {{"xy"}, 1, std::string(600, 'q'), {"x" + std::string(297, 'q'), std::string(298, 'q'), "qqqqqy"}, {2, 5}},
      {{"ab"}, 9, "c", {"abc"}, {0, 3}},  // beyond the end: at the end
      {{"x"}, 0, "a\rb\n", {"a\rb", "x"}, {1, 0}},  // a lone carriage return stays
  };
  for (const Row& r : rows) {
    TextFixture f;
    f.Load(r.text);
    f.e.SetCaretAt(0, r.column);
    f.surface.PutClipboardText(r.clipboard);
    EXPECT_TRUE(f.e.PasteFromClipboard());
    EXPECT_EQ(f.Lines(), r.expected) << r.clipboard.size();
    EXPECT_EQ(f.Caret(), r.caret) << r.clipboard.size();
  }
  TextFixture f;
  f.surface.clipboard_has_text = false;
  EXPECT_FALSE(f.e.PasteFromClipboard());
  EXPECT_EQ(f.Boxes(), Lines{"Not Available: Clipboard does not contain Text Formatted Data"});
}

TEST(TextEditorSearch, FindForwardBackwardAndFromTheBeginning) {
  TextFixture f;
  f.Load({"cat and Cat", "a cat"});
  EditorSearch& s = f.e.Search();
  s.find = "cat";
  s.direction = 'F';
  ASSERT_TRUE(f.e.FindAgain());
  EXPECT_EQ(f.Caret(), Caret(0, 3));
  EXPECT_EQ(f.e.Block().start_column, 0);
  ASSERT_TRUE(f.e.FindAgain());  // without case: Cat
  EXPECT_EQ(f.Caret(), Caret(0, 11));
  s.case_sensitive = true;
  ASSERT_TRUE(f.e.FindAgain());
  EXPECT_EQ(f.Caret(), Caret(1, 5));
  // Backwards each Find Next goes to the occurrence before.
  s.direction = 'B';
  f.e.SetCaretAt(1, 5);
  ASSERT_TRUE(f.e.FindAgain());
  EXPECT_EQ(f.Caret(), Caret(1, 2));
  ASSERT_TRUE(f.e.FindAgain());
  EXPECT_EQ(f.Caret(), Caret(0, 0));
  EXPECT_FALSE(f.e.FindAgain());
  EXPECT_EQ(f.Boxes(), Lines{"No Such String: String Not Found"});
  s.direction = 'E';
  f.e.SetCaretAt(1, 5);
  ASSERT_TRUE(f.e.FindAgain());
  EXPECT_EQ(f.Caret(), Caret(0, 3));
  // A single character found backwards from where it was found.
  TextFixture g;
  g.Load({"x-x-x"});
  g.e.Search().find = "x";
  g.e.Search().direction = 'B';
  g.e.SetCaretAt(0, 5);
  std::vector<int32_t> found;
  while (g.e.FindAgain()) found.push_back(g.e.CaretColumn());
  EXPECT_EQ(found, (std::vector<int32_t>{4, 2, 0}));
}

TEST(TextEditorSearch, ReplaceAll) {
  struct Row {
    Lines text;
    std::string find, with;
    bool block;
    Lines expected;
  } rows[] = {
      {{"aaa"}, "a", "aa", false, {"aaaaaa"}},  // the search resumes after each replacement
      // Within a one-line block the end column is the one computed first.
      {{"aaa"}, "a", "aa", true, {"aaaaa"}},
      {{"banana"}, "an", "AN", false, {"bANANa"}},
      {{"ab", "xabx", "ab"}, "ab", "", false, {"", "xx", ""}},
      {{"Ab ab"}, "ab", "c", false, {"Ab c"}},  // always case by case
  };
  for (const Row& r : rows) {
    TextFixture f;
    f.Load(r.text);
    EditorSearch& s = f.e.Search();
    s.replace_find = r.find, s.replacement = r.with, s.prompt = false, s.within_block = r.block;
    if (r.block) f.e.SetBlock(0, 0, 0, f.e.LineLength(0), false);
    f.e.ReplaceAll();
    EXPECT_EQ(f.Lines(), r.expected) << r.text[0] << " " << r.find << " " << r.with;
    EXPECT_FALSE(s.case_sensitive);  // the Find option is put back
  }
  TextFixture f;
  f.Load({"abc"});
  f.e.Search().replace_find = "x";
  f.e.Search().prompt = false;
  f.e.ReplaceAll();
  EXPECT_EQ(f.Boxes(), Lines{"No Such String: String not found."});
}

TEST(TextEditorSearch, ReplaceWithPromptsAndLinesThatWouldGrowTooLong) {
  TextFixture f;
  f.Load({"an an an"});
  EditorSearch& s = f.e.Search();
  s.replace_find = "an", s.replacement = "X", s.prompt = true;
  f.surface.answers = {BoxAnswer::kNo, BoxAnswer::kYes, BoxAnswer::kCancel};
  f.e.ReplaceAll();
  EXPECT_EQ(f.Lines(), Lines{"an X an"});
  EXPECT_EQ(f.surface.boxes.size(), 3u);
  EXPECT_EQ(f.surface.boxes[0].caption, "Verify Option");
  EXPECT_EQ(f.surface.boxes[0].text, "Replace This String?");

  TextFixture g;
  g.Load({std::string(296, 'y') + "ab", "ab"});
  g.e.Search().replace_find = "ab", g.e.Search().replacement = "abcd", g.e.Search().prompt = false;
  g.e.ReplaceAll();
  EXPECT_EQ(g.Lines(), (Lines{std::string(296, 'y') + "ab", "abcd"}));
  EXPECT_EQ(g.Boxes(), Lines{"Line Too Long: 1 replacement was not made: the line would pass 298 characters."});
}

TEST(TextEditorSearch, TheMarkedTextIsProposedWithoutMovingIt) {
  TextFixture f;
  f.Load({"the cat sat", "x"});
  f.e.SetBlock(0, 4, 0, 7, false);
  f.e.SetCaretAt(0, 11);
  EXPECT_EQ(f.e.MarkedLineText(), "cat");
  EXPECT_EQ(f.Lines(), (Lines{"the cat sat", "x"}));
  EXPECT_EQ(f.e.ModificationCount(), 0);
  f.e.SetBlock(0, 4, 1, 0, false);
  EXPECT_EQ(f.e.MarkedLineText(), "");  // two lines: nothing proposed
}
}  // namespace
