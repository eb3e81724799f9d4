// The program window as a user edits and reads it: what each edit and its
// Undo leave on the screen, where the output of a run leaves the rows, the
// mouse wheel. Checked by the editor's lines and rows and by the window's
// pixels against a whole repaint of the same window.
#include "tests/gui/gtest_winelib.h"

#include <functional>
#include <string>
#include <vector>

#include "app/win32/interactive.h"
#include "app/win32/textwindow.h"
#include "tests/gui/interactive/driver.h"
#include "tests/gui/interactive/painted.h"

namespace {
using namespace idrive;

void Key(MOLVTextDocument* doc, WPARAM key) { SendMessageA(doc->Window(), WM_KEYDOWN, key, 0); }

// Replace over the whole text, without prompts, as the user fills the dialog.
void ReplaceAll(const char* find, const char* with) {
  PostMessageA(Frame(), WM_COMMAND, cmd::kReplace, 0);
  HWND d = WaitDialog("Replace String Parameters");
  ASSERT_NE(d, nullptr);
  SetDlgItemTextA(d, 1004, find);
  SetDlgItemTextA(d, 1006, with);
  CheckDlgButton(d, 1007, BST_UNCHECKED);
  Click(d, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(d); }));
  ASSERT_TRUE(Idle());
}

// Each edit and its Undo show at once: the caret's row, captured after each
// step, is the editor's line as a whole repaint of the window draws it
// (before the mend the undone characters stayed until something else
// repainted, and a user pressed Undo again).
TEST(Editing, EditsAndTheirUndoShowAtOnce) {
  {
    MOLVTextDocument* doc = FreshWindow();
    ASSERT_NE(doc, nullptr);
    Type(doc, "DISPLAY 1+2");
    EXPECT_EQ(CaretRowPixelsOff(doc), 0);
    for (const char* undone : {"DISPLAY 1+", "DISPLAY 1"}) {
      Command(cmd::kUndo);
      EXPECT_EQ(doc->Editor().LineText(0), undone);
      EXPECT_EQ(CaretRowPixelsOff(doc), 0) << undone;
    }
  }
  struct Case {
    const char* what;
    std::function<void(MOLVTextDocument*)> edit;
    const char* edited;
  } cases[] = {
      {"Backspace", [](MOLVTextDocument* d) { Type(d, "\b\b"); }, "DISPLAY 1"},
      {"overwrite",
       [](MOLVTextDocument* d) {
         Key(d, VK_INSERT);
         Key(d, VK_HOME);
         Type(d, "PRINT");
         Key(d, VK_INSERT);
       },
       "PRINTAY 1+2"},
      {"a block deleted",
       [](MOLVTextDocument* d) {
         OnProgramThread([d] { d->SelectRange(textpos::Make(0, 3), textpos::Make(0, 9)); });
         Key(d, VK_DELETE);
       },
       "DIS+2"},
      {"Replace", [](MOLVTextDocument*) { ReplaceAll("1+2", "3*4"); }, "DISPLAY 3*4"},
  };
  for (const Case& c : cases) {
    MOLVTextDocument* doc = FreshWindow();
    ASSERT_NE(doc, nullptr) << c.what;
    Type(doc, "DISPLAY 1+2");
    c.edit(doc);
    EXPECT_EQ(doc->Editor().LineText(0), c.edited) << c.what;
    EXPECT_EQ(CaretRowPixelsOff(doc), 0) << c.what;
    while (doc->Editor().LineText(0) != "DISPLAY 1+2" && doc->CanUndo()) {
      Command(cmd::kUndo);
      EXPECT_EQ(CaretRowPixelsOff(doc), 0) << c.what << ": undone to " << doc->Editor().LineText(0);
    }
    EXPECT_EQ(doc->Editor().LineText(0), "DISPLAY 1+2") << c.what;
  }
}

// The window sized to show `rows` rows of text.
void SizeToRows(MOLVTextDocument* doc, int32_t rows) {
  OnProgramThread([&] {
    HWND w = doc->Window();
    const int32_t h = doc->Editor().LineHeightPixels();
    RECT window, client;
    GetWindowRect(w, &window);
    GetClientRect(w, &client);
    // The text area is inset by half a line at the top and at the bottom.
    const int client_height = rows * h + 2 * (h / 2) + h / 2;
    MoveWindow(w, 0, 0, window.right - window.left,
               client_height + (window.bottom - window.top) - (client.bottom - client.top), TRUE);
    UpdateWindow(w);
  });
}

const std::string kRData = std::string(MOLV_SOURCE_DIR) + "/tests/programs/textdata_realfiles.files/";

// A result is seen whole: output that passes the bottom leaves the caret
// row as the last visible row, with the lines before it above (before the
// mend the caret stood mid-window and the result's first lines were off
// the top, with half the window blank).
TEST(Editing, AResultIsSeenWhole) {
  MOLVTextDocument* doc = FreshWindow();
  ASSERT_NE(doc, nullptr);
  SizeToRows(doc, 35);
  const TextEditor& e = doc->Editor();
  ASSERT_EQ(e.VisibleRows(), 35);
  for (const std::string& line : {std::string("CALENDAR(A) 1947"), std::string("ALLOCATE 1962:1"),
                                  "OPEN DATA " + kRData + "longley.csv", std::string("DATA(FORMAT=CDF,ORG=OBS) /")})
    Enter(doc, line);
  int32_t supplementary = -1;
  for (int run = 0; run < 3; ++run) {
    Enter(doc, "LINREG EMPLOYED");
    supplementary = e.CaretLine();
    Enter(doc, "# CONSTANT GNP YEAR");
  }
  // The last regression, from the line after its supplementary line to the
  // caret's, all on the screen, the caret on the last row.
  const int32_t lines = e.CaretLine() - supplementary - 1;
  EXPECT_EQ(lines, 22);
  EXPECT_EQ(e.CaretRow(), e.VisibleRows() - 1);
  EXPECT_LE(e.FirstVisibleLine(), supplementary + 1);
  EXPECT_EQ(e.FirstVisibleLine() + e.VisibleRows(), e.CaretLine() + 1);
  EXPECT_EQ(WindowPixelsOff(doc), 0);
}

// The same in a separate output window: a long listing leaves the window
// full to its last row.
TEST(Editing, AListingFillsTheOutputWindow) {
  MOLVTextDocument* in = FreshWindow();
  ASSERT_NE(in, nullptr);
  SendMessageA(Frame(), WM_USER, 9, 0);
  ASSERT_TRUE(Idle());
  MOLVTextDocument* out = Output();
  ASSERT_NE(out, in);
  for (const std::string& line : {std::string("CALENDAR"), std::string("ALLOCATE 534"),
                                  "OPEN DATA " + kRData + "cps1985.csv", std::string("DATA(FORMAT=CDF,ORG=OBS) /"),
                                  std::string("PRINT / WAGE")})
    Enter(in, line);
  const TextEditor& e = out->Editor();
  ASSERT_GT(e.LineCount(), 534);
  EXPECT_EQ(e.CaretLine(), e.LineCount() - 1);
  EXPECT_EQ(e.CaretRow(), e.VisibleRows() - 1);
  EXPECT_EQ(e.FirstVisibleLine() + e.VisibleRows(), e.LineCount());
  EXPECT_EQ(WindowPixelsOff(out), 0);
}

// A notch of the wheel scrolls the system's lines per notch (3 unless the
// user set another number).
TEST(Editing, TheWheelScrollsTheSystemsLinesANotch) {
  MOLVTextDocument* doc = FreshWindow();
  ASSERT_NE(doc, nullptr);
  OnProgramThread([doc] {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\n";
    doc->InsertTextEdit("Typing", text);
    doc->SetInsertionPoint(0);
  });
  UINT lines = 0;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
  ASSERT_EQ(lines, 3u);
  const TextEditor& e = doc->Editor();
  ASSERT_EQ(e.FirstVisibleLine(), 0);
  auto wheel = [doc](int delta) {
    SendMessageA(doc->Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))), 0);
  };
  wheel(-120);  // towards the user: down
  EXPECT_EQ(e.FirstVisibleLine(), 3);
  wheel(-240);
  EXPECT_EQ(e.FirstVisibleLine(), 9);
  wheel(120);
  EXPECT_EQ(e.FirstVisibleLine(), 6);
  EXPECT_EQ(WindowPixelsOff(doc), 0);
}
}  // namespace
