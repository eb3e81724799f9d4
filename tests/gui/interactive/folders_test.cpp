// The folder of a program file opened in the interactive program is the
// current folder: OPEN finds the data beside the program by its bare name
// (before the mend the start folder was searched and a "File for DATA"
// prompt waited).
#include "tests/gui/gtest_winelib.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "app/win32/textwindow.h"
#include "framework/win32/winpaths.h"
#include "tests/gui/dialog_answers.h"
#include "tests/gui/interactive/driver.h"

namespace {
using namespace idrive;

// Closes every window; true once none is left and the program waits.
bool NoWindows() {
  for (HWND w : Children()) {
    if (MOLVTextDocument* doc = Doc(w)) doc->SetModified(false);
    SendMessageA(w, WM_CLOSE, 0, 0);
  }
  return Idle() && Children().empty();
}

// A line of the window holds the text.
bool Shows(MOLVTextDocument* doc, const std::string& text) {
  for (const std::string& line : Lines(doc))
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// Reads the two numbers of the data file by its bare name in the input window
// and shows their product.
void ReadBeside(MOLVTextDocument* in) {
  Enter(in, "ALLOCATE 1");
  Enter(in, "OPEN DATA pair.txt");
  Enter(in, "DATA(FORMAT=FREE) 1 1 A B");
  Enter(in, "DISPLAY A(1)*B(1)");
}

TEST(ProgramFolders, OpenedProgramsFolderIsWhereItsFilesAreFound) {
  const std::string dir = GuiRunFolder("interactive") + "/folders";
  for (const char* sub : {"", "/sub", "/other"}) mkdir((dir + sub).c_str(), 0755);
  std::ofstream(dir + "/sub/prog.prg") << "";
  std::ofstream(dir + "/sub/pair.txt") << "6\n7\n";
  std::ofstream(dir + "/other/open.prg") << "";
  std::ofstream(dir + "/other/pair.txt") << "8\n9\n";
  // A relative name, as a command line gives it, taken from the folder the
  // program was started in.
  ASSERT_EQ(chdir(dir.c_str()), 0);
  ASSERT_TRUE(NoWindows());
  OnProgramThread([] { App()->OpenProgramFile("sub/prog.prg", true); });
  ASSERT_TRUE(WaitFor([] { return Input() != nullptr && Input() == Active(); }));
  MOLVTextDocument* in = InputWindow();
  ASSERT_NE(in, nullptr);
  // The window keeps the whole path: its saves go back to the file.
  EXPECT_EQ(in->FilePath(), dir + "/sub/prog.prg");
  EXPECT_EQ(App()->Prefs().path, dir + "/sub/");
  ReadBeside(in);
  EXPECT_TRUE(Shows(Output(), "42")) << Lines(Output()).back();

  // File > Open: the file chosen sets the folder in the same way.
  ASSERT_TRUE(NoWindows());
  PostMessageA(Frame(), WM_COMMAND, cmd::kOpen, 0);
  HWND f = WaitDialog("Open Text File");
  ASSERT_NE(f, nullptr);
  ChooseFile("Open Text File", DosPathOf(dir + "/other/open.prg")).act(f);
  ASSERT_TRUE(WaitFor([] { return Input() != nullptr && Input() == Active(); }));
  in = InputWindow();
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->FilePath(), dir + "/other/open.prg");
  ReadBeside(in);
  EXPECT_TRUE(Shows(Output(), "72")) << Lines(Output()).back();
  ASSERT_NE(FreshWindow(), nullptr);
}

// Waits for a message box showing the text and closes it with the button.
bool AnswerBox(const std::string& text, int button) {
  HWND box = nullptr;
  if (!WaitFor([&] { return (box = FindDialog("")) != nullptr && BoxText(box).find(text) != std::string::npos; }))
    return false;
  Click(box, button);
  return WaitFor([&] { return !IsWindow(box); });
}

// A program file opened with no other window keeps its text: it is the input
// window, its output goes to an untitled window of its own (also after that
// window was closed), and saving it writes the program as it was.
TEST(ProgramFolders, AProgramFileKeepsItsText) {
  const std::string dir = GuiRunFolder("interactive") + "/keeps";
  mkdir(dir.c_str(), 0755);
  const std::string program = dir + "/keeps.prg";
  const std::string text = "COMPUTE A = 6\nDISPLAY \"product\" A*7\nDISPLAY \"twice\" 2*A*7\n";
  std::ofstream(program) << text;
  ASSERT_TRUE(NoWindows());
  OnProgramThread([&] { App()->OpenProgramFile(program, true); });
  ASSERT_TRUE(WaitFor([] { return Input() != nullptr && Output() != nullptr && Input() == Active(); }));
  MOLVTextDocument* in = InputWindow();
  ASSERT_NE(in, nullptr);
  ASSERT_NE(Output(), in);
  EXPECT_EQ(Caption(in->Window()).substr(Caption(in->Window()).size() - 3), "{i}");
  EXPECT_EQ(Caption(Output()->Window()).substr(12), "{o}");
  // Run line by line, and the whole program as a block.
  for (int line = 0; line < 3; ++line) {
    in->SetInsertionPoint(textpos::Make(line, 0));
    Type(in, "\r");
    ASSERT_TRUE(Idle());
  }
  in->SelectRange(textpos::Make(0, 0), textpos::Make(2, 5));
  Type(in, "\r");
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(Shows(Output(), "product 42"));
  EXPECT_TRUE(Shows(Output(), "twice 84"));
  EXPECT_FALSE(Shows(in, "42"));
  // The output window closed: the next Enter makes another, not the program.
  Output()->SetModified(false);
  SendMessageA(Output()->Window(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Output(), nullptr);
  in->SetInsertionPoint(textpos::Make(1, 0));
  Type(in, "\r");
  ASSERT_TRUE(Idle());
  ASSERT_NE(Output(), nullptr);
  ASSERT_NE(Output(), in);
  EXPECT_TRUE(Shows(Output(), "product 42"));
  EXPECT_FALSE(Shows(in, "42"));
  // Closed with Yes: the file holds the program as it was.
  Output()->SetModified(false);
  in->SetModified(true);
  PostMessageA(in->Window(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(AnswerBox("Save Changes Before Close?", IDYES));
  ASSERT_TRUE(Idle());
  std::string saved = ReadFile(program);
  while (saved.size() > text.size() && saved.back() == '\n' && saved[saved.size() - 2] == '\n') saved.pop_back();
  EXPECT_EQ(saved, text);
  ASSERT_NE(FreshWindow(), nullptr);
}
}  // namespace
