// A wizard's text in the input window: one undo step, after a marked block,
// left marked, and run at once only while Paste AND Execute is on.
#include "wizards/model/insertion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/framework/model/text_fixture.h"

namespace {
using Lines = std::vector<std::string>;

// The marked text, line breaks as "\n".
std::string Marked(const TextDocumentModel& d) {
  std::string text = d.CopySelectedText();
  std::erase(text, '\r');
  return text;
}

std::string UndoName(const TextDocumentModel& d) {
  std::string name;
  return d.GetUndoName(&name) ? name : "-";
}

TEST(WizardInsertion, OneStepAfterTheBlockLeftMarked) {
  const std::string text = "SET X = 1\nSET Y = 2\n";
  struct Case {
    const char* what;
    Lines before;
    int block[4];  // start line, column, end line, column; -1: the caret only
    int caret_line;
    Lines after;
  };
  const Case cases[] = {
      {"at the caret", {"A", "B", ""}, {-1, 0, 0, 0}, 1, {"A", "SET X = 1", "SET Y = 2", "B", ""}},
      {"after a block of lines, not over it", {"A", "B", "C", ""}, {0, 1, 1, 1}, 0,
       {"A", "B", "SET X = 1", "SET Y = 2", "C", ""}},
      {"after a block that ends the text", {"A", "B"}, {1, 0, 1, 1}, 0, {"A", "B", "SET X = 1", "SET Y = 2", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextFixture f;
    f.Load(c.before);
    f.e.SetCaretAt(c.caret_line, 0);
    if (c.block[0] >= 0) f.e.SetBlock(c.block[0], c.block[1], c.block[2], c.block[3], false);
    EXPECT_TRUE(InsertWizardText(&f.doc, text));
    EXPECT_EQ(f.Lines(), c.after);
    EXPECT_EQ(Marked(f.doc), text);
    EXPECT_EQ(UndoName(f.doc), kWizardInsertionStep);
    f.doc.Undo();
    // Only the line added to hold the text after the last one stays.
    Lines undone = c.before;
    if (c.after.back().empty() && !c.before.back().empty()) undone.push_back("");
    EXPECT_EQ(f.Lines(), undone);
  }
}

TEST(WizardInsertion, PasteAndExecuteDecidesTheRun) {
  TextFixture f;
  f.Load({""});
  ASSERT_TRUE(PasteAndExecute());
  EXPECT_FALSE(TogglePasteAndExecute());
  // Off: the text stays marked and nothing runs.
  EXPECT_FALSE(InsertWizardText(&f.doc, "STATS X\n"));
  EXPECT_EQ(Marked(f.doc), "STATS X\n");
  EXPECT_TRUE(TogglePasteAndExecute());
  // Several instructions of one OK are one step; nothing written, no step.
  {
    WizardInsertion insertion(&f.doc);
    insertion.Write("STATS Y\n");
    insertion.Write("EXTREMUM Y\n");
    EXPECT_TRUE(insertion.End());
  }
  EXPECT_EQ(Marked(f.doc), "STATS Y\nEXTREMUM Y\n");
  EXPECT_FALSE(InsertWizardText(&f.doc, ""));
  f.doc.Undo();
  EXPECT_EQ(f.Lines(), (Lines{"STATS X", ""}));
}

}  // namespace
