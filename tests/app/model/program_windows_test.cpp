// The program windows without a window system: the Edit menu's line
// operations, Enter's queue and the reader's characters, the roles and
// caption tags, the user-menu table and the choice menu's template.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/choicemenu.h"
#include "app/model/iowindows.h"
#include "app/model/textops.h"
#include "app/model/usermenus.h"
#include "tests/framework/model/text_fixture.h"

namespace {
using Lines = std::vector<std::string>;

TEST(TextOperations, BuildTheLines) {
  const std::string tab_blanks = "\t  x";
  struct Row {
    const char* what;
    std::string in, out;
    std::string (*op)(const std::string&);
  } rows[] = {
      {"format comments at width 20", "* one two three\n*  four five six seven", "* one two three four\n* five six seven",
       [](const std::string& t) { return textops::FormatComments(t, 20); }},
      {"a word longer than the width stays whole", "* " + std::string(30, 'w') + " end",
       "* " + std::string(30, 'w') + "\n* end", [](const std::string& t) { return textops::FormatComments(t, 20); }},
      {"a line starting with a blank keeps its star", " * a\n*b", "*  * a b",
       [](const std::string& t) { return textops::FormatComments(t, 80); }},
      {"comment-out marks empty lines too", "a\n\nb", "*a\n*\n*b", textops::CommentOut},
      {"uncomment takes one star, not one behind a blank", "**a\n* b\n *c\nd", "*a\n b\n *c\nd", textops::Uncomment},
      {"unindent 3 of 5 blanks", "     x", "  x", [](const std::string& t) { return textops::Unindent(t, 3); }},
      {"unindent: a tab is a whole indent", tab_blanks, "  x",
       [](const std::string& t) { return textops::Unindent(t, 3); }},
      {"unindent: tabs after a tab go", "\t\t x", " x", [](const std::string& t) { return textops::Unindent(t, 3); }},
      {"indent is at most 19 blanks, empty lines too", "a\n", std::string(19, ' ') + "a\n" + std::string(19, ' '),
       [](const std::string& t) { return textops::Indent(t, 40); }},
      {"lower case leaves digits and signs", "DISPLAY X1+Y_2 \"AB\"", "display x1+y_2 \"ab\"", textops::LowerCase},
      {"a line over 255 characters stays whole", std::string(260, 'x'), std::string(260, 'x'),
       [](const std::string& t) { return textops::Indent(t, 3); }},
  };
  for (const Row& r : rows) EXPECT_EQ(r.op(r.in), r.out) << r.what;
}

TEST(TextOperations, WorkOnWholeLinesAsOneUndoStep) {
  TextFixture f;
  f.Load({"ONE", "TWO", "THREE", "FOUR"});
  // From the middle of line 2 to the middle of line 3.
  f.e.SetBlock(1, 1, 2, 2, false);
  textops::ApplyLineOperation(f.doc, textops::Operation::kLowerCase, 3, 80);
  EXPECT_EQ(f.Lines(), (Lines{"ONE", "two", "three", "FOUR"}));
  std::string name;
  ASSERT_TRUE(f.doc.GetUndoName(&name));
  EXPECT_EQ(name, "To Lower Case");
  textops::ApplyLineOperation(f.doc, textops::Operation::kCommentOut, 3, 80);
  EXPECT_EQ(f.Lines(), (Lines{"ONE", "*two", "*three", "FOUR"}));
  f.doc.Undo();
  f.doc.Undo();
  EXPECT_EQ(f.Lines(), (Lines{"ONE", "TWO", "THREE", "FOUR"}));
  // With nothing marked the caret's line is taken.
  f.e.ClearBlock(false);
  f.e.SetCaretAt(3, 2);
  textops::ApplyLineOperation(f.doc, textops::Operation::kIndent, 3, 80);
  EXPECT_EQ(f.Lines(), (Lines{"ONE", "TWO", "THREE", "   FOUR"}));
  textops::Operation op;
  EXPECT_TRUE(textops::OperationOfCommand(10207, &op));
  EXPECT_EQ(op, textops::Operation::kUnindent);
  EXPECT_FALSE(textops::OperationOfCommand(10201, &op));
}

class FakeWindow : public IOWindow {
 public:
  TextFixture f;
  std::string tag = "-";
  bool file = false;
  TextDocumentModel& Text() override { return f.doc; }
  void SetTag(const char* t) override { tag = t; }
  bool HoldsFile() const override { return file; }
};

std::string ReadLine(IOWindowState& s, bool reset = false) {
  std::string out;
  for (int c = s.NextChar(reset); c != IOWindowState::kNothingPending; c = s.NextChar(false)) {
    if (c == '\n') return out + "|";
    out += static_cast<char>(c);
  }
  return out;
}

TEST(IOWindows, FirstWindowTakesBothRolesAndEnterQueuesItsLine) {
  IOWindowState s;
  FakeWindow w;
  w.f.Load({"COMPUTE A = 2  \t", "DISPLAY A"});
  s.ContentReady(&w, true);
  EXPECT_EQ(w.tag, "io");
  EXPECT_EQ(w.role, iorole::kReady);
  w.f.e.SetCaretAt(1, 4);
  // Not the input window, batch mode, a pause: the editor keeps the key.
  FakeWindow other;
  EXPECT_FALSE(s.Enter(&other, true, 0));
  EXPECT_FALSE(s.Enter(&w, false, 0));
  EXPECT_FALSE(s.Enter(&w, true, 1));
  ASSERT_TRUE(s.Enter(&w, true, 0));
  EXPECT_EQ(w.run_state, runstate::kExecuting);
  // The caret went to a new last line, where the output goes.
  EXPECT_EQ(w.f.Caret(), std::make_pair(2, 0));
  EXPECT_EQ(s.LastErrorPosition(), textpos::Make(1, 4));
  EXPECT_EQ(ReadLine(s), "DISPLAY A|");
  EXPECT_EQ(s.NextChar(false), IOWindowState::kNothingPending);
  s.Write(nullptr, "   1024.00000\n");
  w.f.doc.FlushPendingOutput(true);
  EXPECT_EQ(w.f.Lines(), (Lines{"COMPUTE A = 2  \t", "DISPLAY A", "   1024.00000", ""}));
  // Trailing blanks and tabs are not read.
  w.f.e.SetCaretAt(0, 0);
  ASSERT_TRUE(s.Enter(&w, true, 0));
  EXPECT_EQ(ReadLine(s), "COMPUTE A = 2|");
}

TEST(IOWindows, BlockRunsWholeLinesAndAnErrorDropsTheRest) {
  IOWindowState s;
  FakeWindow in, out;
  in.f.Load({"L1", "L2", "LINE3", "LINE4", "LINE5", "L6"});
  s.ContentReady(&in, true);
  s.Split(&in, &out);
  EXPECT_EQ(in.tag, "i");
  EXPECT_EQ(out.tag, "o");
  // From the middle of line 3 to the middle of line 5.
  in.f.e.SetBlock(2, 2, 4, 3, false);
  ASSERT_TRUE(s.Enter(&in, true, 0));
  EXPECT_EQ(in.f.Caret(), std::make_pair(5, 0));
  EXPECT_EQ(ReadLine(s), "LINE3|");
  EXPECT_EQ(s.LastErrorPosition(), textpos::Make(2, 2));
  EXPECT_EQ(ReadLine(s), "LINE4|");
  EXPECT_EQ(s.LastErrorPosition(), textpos::Make(3, 0));
  EXPECT_EQ(ReadLine(s), "LINE5|");
  EXPECT_EQ(s.NextChar(false), IOWindowState::kNothingPending);

  // An error half-way through line 2 of three: the rest of it and line 3 go.
  in.f.e.SetBlock(0, 0, 2, 1, false);
  ASSERT_TRUE(s.Enter(&in, true, 0));
  EXPECT_EQ(ReadLine(s), "L1|");
  EXPECT_EQ(s.NextChar(false), 'L');
  EXPECT_EQ(ReadLine(s, true), "|");
  EXPECT_TRUE(s.error_seen);
  EXPECT_EQ(s.NextChar(false), IOWindowState::kNothingPending);
  EXPECT_EQ(s.LastErrorPosition(), textpos::Make(1, 0));
  // An error after the line was read to its end ends at once.
  EXPECT_EQ(s.NextChar(true), '\n');
}

TEST(IOWindows, RolesMoveAndTagsFollow) {
  IOWindowState s;
  FakeWindow a, b;
  s.ContentReady(&a, true);
  s.ContentReady(&b, true);
  EXPECT_EQ(b.tag, "-");
  EXPECT_EQ(b.role, iorole::kNone);
  EXPECT_TRUE(s.UseForOutput(&b, true));
  EXPECT_EQ(a.tag, "i");
  EXPECT_EQ(b.tag, "o");
  EXPECT_FALSE(s.UseForOutput(&b, true));
  EXPECT_FALSE(s.NeedsNewOutput(&a));
  // Closing the output window hands its role to the input window.
  EXPECT_FALSE(s.Closing(&b));
  EXPECT_EQ(s.output, &a);
  EXPECT_EQ(a.tag, "io");
  EXPECT_TRUE(s.NeedsNewOutput(&a));
  // Ctrl+L in the input window: local edit, Enter is a line break.
  EXPECT_TRUE(s.ToggleReady(&a));
  EXPECT_EQ(a.role, iorole::kLocalEdit);
  EXPECT_FALSE(s.Enter(&a, true, 0));
  EXPECT_TRUE(s.ToggleReady(&a));
  EXPECT_TRUE(s.Enter(&a, true, 0));
  // Closing the input window drops what it queued.
  EXPECT_TRUE(s.Closing(&a));
  EXPECT_FALSE(s.line_pending);
  EXPECT_EQ(s.input, nullptr);
  EXPECT_EQ(s.output, nullptr);
  EXPECT_FALSE(s.Write(nullptr, "x"));
  // In batch mode a new window takes no role.
  FakeWindow c;
  s.ContentReady(&c, false);
  EXPECT_EQ(s.input, nullptr);
  EXPECT_TRUE(s.UseForInput(&c, true));
  EXPECT_EQ(c.tag, "io");
  s.DropRoles();
  EXPECT_EQ(c.tag, "");
}

// A window that holds a program file takes the input role but never the
// output implicitly: an untitled window takes it, also after the output
// window closed. The user may still give it the output.
TEST(IOWindows, AProgramFileKeepsItsText) {
  IOWindowState s;
  FakeWindow prg, out, later;
  prg.file = later.file = true;
  s.ContentReady(&prg, true);
  EXPECT_EQ(s.input, &prg);
  EXPECT_EQ(s.output, nullptr);
  EXPECT_EQ(prg.tag, "i");
  EXPECT_TRUE(s.NeedsOutputWindow());
  s.ContentReady(&out, true);
  EXPECT_EQ(s.output, &out);
  EXPECT_EQ(out.tag, "o");
  EXPECT_EQ(out.role, iorole::kNone);
  EXPECT_FALSE(s.NeedsOutputWindow());
  EXPECT_FALSE(s.Closing(&out));
  EXPECT_EQ(s.output, nullptr);
  EXPECT_EQ(prg.tag, "i");
  EXPECT_TRUE(s.NeedsOutputWindow());
  // Another program file opened meanwhile takes no role either.
  s.ContentReady(&later, true);
  EXPECT_EQ(s.output, nullptr);
  EXPECT_EQ(later.role, iorole::kNone);
  // Use for Input on it: the input moves, the output stays to be made.
  EXPECT_TRUE(s.UseForInput(&later, true));
  EXPECT_EQ(s.output, nullptr);
  EXPECT_EQ(later.tag, "i");
  EXPECT_EQ(prg.tag, "");
  // Use for Output is the user's own choice.
  EXPECT_TRUE(s.UseForOutput(&later, true));
  EXPECT_EQ(later.tag, "io");
}

TEST(UserMenus, IdsPositionsAndRedefinition) {
  UserMenuTable t;
  bool replaced = false;
  EXPECT_EQ(t.Define(7, 7, &replaced), 0);
  EXPECT_FALSE(replaced);
  for (int32_t v : {10, 20, 30}) t.AddItem(v);
  EXPECT_EQ(t.Define(9, 8, &replaced), 1);
  for (int32_t v : {1, 2, 3}) t.AddItem(v);
  // Item 3 of record 1.
  EXPECT_EQ(UserMenuTable::CommandId(1, 3), 30104);
  int32_t value = 0;
  EXPECT_TRUE(t.ValueOfChoice(30002 - UserMenuTable::kFirstCommand, &value));
  EXPECT_EQ(value, 20);
  EXPECT_FALSE(t.ValueOfChoice(800, &value));
  // The same identifier again keeps its record and its place.
  EXPECT_EQ(t.Define(7, 9, &replaced), 0);
  EXPECT_TRUE(replaced);
  EXPECT_EQ(t.At(0).position, 7);
  EXPECT_TRUE(t.At(0).values.empty());
  t.AddItem(40);
  // Removing the left one moves the right one, whose items are still found.
  EXPECT_EQ(t.Remove(7), std::vector<int>{7});
  EXPECT_EQ(t.At(1).position, 7);
  int record = -1, item = -1;
  EXPECT_TRUE(t.Find(3, &record, &item));
  EXPECT_EQ(record, 1);
  EXPECT_EQ(item, 2);
  // A freed record is taken again; past 8 menus and 30 items nothing is overrun.
  EXPECT_EQ(t.Define(11, 8, &replaced), 0);
  for (int32_t id = 12; id < 18; ++id) EXPECT_GE(t.Define(id, 9, &replaced), 0);
  EXPECT_EQ(t.Define(99, 9, &replaced), -1);
  for (int k = 0; k < UserMenuTable::kMaxItems; ++k) EXPECT_EQ(t.AddItem(k), k);
  EXPECT_EQ(t.AddItem(31), -1);
  EXPECT_EQ(t.Remove(0).size(), 8u);
  EXPECT_FALSE(t.Any());
}

TEST(ChoiceMenu, TemplateHoldsButtonsTitleAndRadioButtons) {
  DialogFontMetrics m{[](const std::string& s) { return static_cast<int>(s.size()) * 6; }, 6};
  ChoiceMenuBuilder b(m, "Pick one");
  for (const char* text : {"first", "second", "third"}) b.AddItem(text);
  EXPECT_EQ(b.ItemCount(), 3);
  EXPECT_EQ(b.InitialSelection(0), 0);
  EXPECT_EQ(b.InitialSelection(3), 2);
  EXPECT_EQ(b.InitialSelection(9), 2);
  const std::vector<uint8_t> bytes = b.Build();
  EXPECT_FALSE(bytes.empty());
  const DialogTemplateBuilder& t = b.Builder();
  EXPECT_EQ(t.Control(1).text, "OK");
  EXPECT_EQ(t.Control(2).text, "Cancel");
  EXPECT_EQ(t.Control(3).kind, dlg::kStatic);
  EXPECT_EQ(t.Control(ChoiceMenuBuilder::ItemControl(0)).kind, dlg::kRadioButton);
  EXPECT_EQ(t.Control(4).flags, dlg::kWideGap);
  EXPECT_EQ(t.Control(5).flags, 0);
  // The radio buttons stand in a column below the title.
  EXPECT_GT(t.Control(5).control.top, t.Control(4).control.top);
}
}  // namespace
