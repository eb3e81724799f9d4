// The windowed program in interactive mode as a user drives it: the program
// runs its own start-up on the main thread, as it does when started without
// a switch, and the tests drive it from a second thread with keys, menu
// commands, toolbar buttons and clicks in its dialogs, reading back the
// windows' texts, captions, menus and the files it writes. The tests share
// the one program, in order; its end (the save question, the exit status and
// the recent files written) is checked when they are done.
#include "tests/gui/gtest_winelib.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/win32/browsers.h"
#include "app/win32/interactive.h"
#include "app/win32/molvappl.h"
#include "app/win32/textwindow.h"
#include "framework/win32/state.h"
#include "framework/win32/winpaths.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/interactive/driver.h"
#include "tests/gui/print_spool.h"
#include "tests/gui/screenshot_check.h"

namespace {
using namespace idrive;

TEST(Interactive, StartsWithOneWindowForInputAndOutput) {
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Captions(), std::vector<std::string>{"NONAME00.TXT{io}"});
  EXPECT_FALSE(MenuState(cmd::kBatchMode) & MF_CHECKED);
  MOLVTextDocument* doc = Active();
  ASSERT_NE(doc, nullptr);
  Enter(doc, "COMPUTE A = 2.0**10");
  Enter(doc, "DISPLAY A");
  EXPECT_EQ(StatusText().substr(0, 13), "Line 4:Col 1 ");
  Command(cmd::kSelectAll);
  Command(cmd::kCopy);
  // Each line ends with its line break as copied, the empty last one too.
  EXPECT_EQ(ClipboardText(), "COMPUTE A = 2.0**10\r\nDISPLAY A\r\n   1024.00000\r\n\r\n");
  // The output of one Enter is one undo step.
  std::string name;
  EXPECT_TRUE(doc->GetUndoName(&name));
  EXPECT_EQ(name, "Output");
}

TEST(Interactive, ErrorLineAndShowLastError) {
  MOLVTextDocument* doc = FreshWindow();
  ASSERT_NE(doc, nullptr);
  Enter(doc, "COMPUTE Y = 1");
  Enter(doc, "DISPLAY QQQ");
  const std::vector<std::string> lines = Lines(doc);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[2], "## QQQ is not defined");
  // A compile error shows the statement read so far: the input is not echoed.
  EXPECT_EQ(lines[3], ">>>>DISPLAY QQQ<<<<");
  Command(cmd::kSelectAll);  // the menus refresh with the document's state
  EXPECT_FALSE(MenuState(cmd::kShowLastError) & MF_GRAYED);
  Command(cmd::kShowLastError);
  EXPECT_EQ(doc->Editor().CaretLine(), 1);
  EXPECT_EQ(doc->Editor().CaretColumn(), 11);
}

TEST(Interactive, CtrlLSwitchesToLocalEditAndBack) {
  MOLVTextDocument* doc = FreshWindow();
  ASSERT_NE(doc, nullptr);
  SendMessageA(doc->Window(), WM_CHAR, 12, 0);
  Type(doc, "DISPLAY 7\r");
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Lines(doc), (std::vector<std::string>{"DISPLAY 7", ""}));
  SendMessageA(doc->Window(), WM_CHAR, 12, 0);
  doc->SetInsertionPoint(0);
  Enter(doc, "");
  EXPECT_TRUE(HasLine(doc, "7")) << Lines(doc).size();
}

TEST(Interactive, InputReadsTheNextEnteredLine) {
  MOLVTextDocument* doc = FreshWindow();
  ASSERT_NE(doc, nullptr);
  Enter(doc, "COMPUTE X = 0.0");
  Enter(doc, "INPUT X");
  Enter(doc, "2.5");
  Enter(doc, "DISPLAY X");
  EXPECT_TRUE(HasLine(doc, "      2.50000"));
}

// The tiled windows as the user sees them, their captions left out (the
// untitled names count the windows of the tests before).
void CheckTiledScreenshot(const std::string& name) {
  HWND client = App()->MdiClient();
  SetCursorPos(1000, 700);
  RedrawWindow(client, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  WaitFor([&] {
    for (HWND w : Children())
      if (GetUpdateRect(w, nullptr, FALSE)) return false;
    return !GetUpdateRect(client, nullptr, FALSE);
  });
  GdiFlush();
  RECT c;
  GetWindowRect(client, &c);
  std::vector<ExcludedRect> captions;
  for (HWND w : Children()) {
    RECT r;
    GetWindowRect(w, &r);
    captions.push_back({r.left - c.left, r.top - c.top, r.right - r.left,
                        GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME)});
  }
  CheckScreenshot(name, CaptureWindow(client), captions);
}

TEST(Interactive, SplitWindowsRunBlocksWholeLines) {
  MOLVTextDocument* in = FreshWindow();
  ASSERT_NE(in, nullptr);
  const int counter = ETextDocument::WindowCounter();
  SendMessageA(Frame(), WM_USER, 9, 0);
  ASSERT_TRUE(Idle());
  ASSERT_NE(Output(), Input());
  EXPECT_EQ(Input(), in);
  char out_name[32];
  std::snprintf(out_name, sizeof out_name, "NONAME%02d.TXT{o}", counter);
  EXPECT_EQ(Caption(Output()->Window()), out_name);
  EXPECT_EQ(Caption(in->Window()).substr(12), "{i}");
  // Tiled horizontally: each the client's width and half its height.
  RECT client, a, b;
  GetClientRect(App()->MdiClient(), &client);
  GetWindowRect(in->Window(), &a);
  GetWindowRect(Output()->Window(), &b);
  EXPECT_EQ(a.right - a.left, client.right);
  EXPECT_EQ(b.right - b.left, client.right);
  EXPECT_EQ(a.bottom - a.top + b.bottom - b.top, client.bottom);

  // Lines 3 to 5 of six, marked from the middle of 3 to the middle of 5.
  in->InsertTextEdit("Typing", "COMPUTE B = 1\nDISPLAY \"line two\"\nCOMPUTE B = 10.0\nCOMPUTE B = B + 3\n"
                               "DISPLAY B\nDISPLAY \"line six\"");
  in->SelectRange(textpos::Make(2, 4), textpos::Make(4, 3));
  Type(in, "\r");
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(HasLine(Output(), "     13.00000"));
  EXPECT_FALSE(HasLine(Output(), "line two"));
  EXPECT_FALSE(HasLine(Output(), "line six"));
  EXPECT_EQ(in->Editor().CaretLine(), 5);
  EXPECT_EQ(in->Editor().CaretColumn(), 0);

  // An error in line 2 of three drops line 3; the error's line is shown.
  in->InsertTextEdit("Typing", "\nDISPLAY \"first\"\nDISPLAY NOSUCH\nDISPLAY \"third\"");
  const int32_t first = in->Editor().CaretLine() + 1;
  in->SelectRange(textpos::Make(first, 0), textpos::Make(first + 2, 9));
  Type(in, "\r");
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(HasLine(Output(), "first"));
  EXPECT_TRUE(HasLine(Output(), "## NOSUCH is not defined"));
  EXPECT_FALSE(HasLine(Output(), "third"));
  Command(cmd::kShowLastError);
  EXPECT_EQ(in->Editor().CaretLine(), first + 1);
  EXPECT_EQ(in->Editor().CaretColumn(), 0);

  // Closing the output window hands its role to the input window.
  Output()->SetModified(false);
  SendMessageA(Output()->Window(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Output(), in);
  EXPECT_EQ(Caption(in->Window()).substr(12), "{io}");
}

// The captions the Window menu lists for the open windows ("&1 " left out).
std::vector<std::string> WindowMenuCaptions() {
  HMENU bar = GetMenu(Frame());
  HMENU window = nullptr;
  for (int i = 0; i < GetMenuItemCount(bar) && !window; ++i) {
    char name[64] = "";
    GetMenuStringA(bar, static_cast<UINT>(i), name, sizeof name, MF_BYPOSITION);
    if (std::string(name) == "&Window") window = GetSubMenu(bar, i);
  }
  std::vector<std::string> out;
  for (int i = 0; window && i < GetMenuItemCount(window); ++i) {
    if (GetMenuItemID(window, i) < static_cast<UINT>(cmd::kFirstMdiChild)) continue;
    char text[300] = "";
    GetMenuStringA(window, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    const std::string item = text;
    out.push_back(item.substr(item.find(' ') + 1));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The Window menu follows each window's caption as it changes: the tags that
// the roles move, and a title that a Save As changes.
TEST(Interactive, WindowMenuFollowsTheCaptions) {
  MOLVTextDocument* in = FreshWindow();
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(WindowMenuCaptions(), std::vector<std::string>{Caption(in->Window())});
  SendMessageA(Frame(), WM_USER, 9, 0);  // Split I/O Windows
  ASSERT_TRUE(Idle());
  ASSERT_NE(Output(), in);
  std::vector<std::string> captions = {in->Title() + "{i}", Output()->Title() + "{o}"};
  std::sort(captions.begin(), captions.end());
  EXPECT_EQ(WindowMenuCaptions(), captions);
  const std::string saved = GuiRunFolder("interactive") + "/renamed.prg";
  unlink(saved.c_str());
  PostMessageA(Frame(), WM_COMMAND, cmd::kSaveAs, 0);
  HWND f = WaitDialog("Save As");
  ASSERT_NE(f, nullptr);
  SetDlgItemTextA(f, GetDlgItem(f, 0x47c) ? 0x47c : 0x480, DosPathOf(saved).c_str());
  Click(f, IDOK);
  ASSERT_TRUE(WaitFor([&] { return in->FilePath() == saved; }));
  ASSERT_TRUE(Idle());
  captions = {Caption(in->Window()), Caption(Output()->Window())};
  std::sort(captions.begin(), captions.end());
  EXPECT_NE(Caption(in->Window()).find("renamed.prg{i}"), std::string::npos) << Caption(in->Window());
  EXPECT_EQ(WindowMenuCaptions(), captions);
  Output()->SetModified(false);
  ASSERT_NE(FreshWindow(), nullptr);
}

TEST(Interactive, TiledWindowsScreenshot) {
  MOLVTextDocument* in = FreshWindow();
  ASSERT_NE(in, nullptr);
  SendMessageA(Frame(), WM_USER, 9, 0);
  ASSERT_TRUE(Idle());
  for (const char* line : {"COMPUTE B = 2.0**10", "DISPLAY B", "DISPLAY \"tiled\""}) Enter(in, line);
  // As the user sees it: the input window keeps the focus and the output
  // window, never focused, shows its text all the same.
  ASSERT_EQ(Active(), in);
  // The output shows when it is written, with no repaint of the window asked.
  const RgbImage shown = CaptureClient(Output()->Window());
  int ink = 0;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) ink += shown.At(x, y)[0] + shown.At(x, y)[1] + shown.At(x, y)[2] < 384;
  EXPECT_GT(ink, 0) << "the output window is blank";
  CheckTiledScreenshot("interactive_tiled");
}

TEST(Interactive, ChoiceMenuOfAMenuBlock) {
  MOLVTextDocument* doc = FreshWindow();
  ASSERT_NE(doc, nullptr);
  for (int pick : {3, 0}) {
    for (const char* line : {"DO I=1,1", "MENU \"What next\"", "CHOICE \"Alpha\"", "DISPLAY \"ran alpha\"",
                             "CHOICE \"Beta\"", "DISPLAY \"ran beta\"", "CHOICE \"Gamma\"", "DISPLAY \"ran gamma\"",
                             "END MENU", "DISPLAY %MENUSTATUS"})
      Enter(doc, line);
    Type(doc, "END DO\r");
    HWND box = WaitDialog("Choose Action");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Caption(GetDlgItem(box, 1)), "OK");
    EXPECT_EQ(Caption(GetDlgItem(box, 2)), "Cancel");
    EXPECT_EQ(Caption(GetDlgItem(box, 1003)), "What next");
    EXPECT_EQ(Caption(GetDlgItem(box, 1006)), "Gamma");
    EXPECT_EQ(SendMessageA(GetDlgItem(box, 1004), BM_GETCHECK, 0, 0), BST_CHECKED);
    if (pick) {
      SendMessageA(GetDlgItem(box, 1006), BM_CLICK, 0, 0);
      EXPECT_EQ(SendMessageA(GetDlgItem(box, 1004), BM_GETCHECK, 0, 0), BST_UNCHECKED);
      Click(box, IDOK);
    } else {
      Click(box, IDCANCEL);
    }
    ASSERT_TRUE(Idle());
    const std::vector<std::string> lines = Lines(doc);
    EXPECT_EQ(HasLine(doc, "ran gamma"), pick == 3);
    EXPECT_FALSE(HasLine(doc, "ran alpha"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], std::to_string(pick));
    doc = FreshWindow();
  }
}

TEST(Interactive, QueryKeepsARefusedAnswer) {
  MOLVTextDocument* doc = FreshWindow();
  ASSERT_NE(doc, nullptr);
  const std::string prompt(80, 'p');
  Enter(doc, "COMPUTE X = 0.0");
  Type(doc, "QUERY(PROMPT=\"" + prompt + "\",STATUS=S) X\r");
  HWND box = WaitDialog("User Query");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Caption(GetDlgItem(box, 1003)), prompt.substr(0, 59));
  SendMessageA(GetDlgItem(box, 1004), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("abc"));
  SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
  EXPECT_TRUE(IsWindow(box));
  DWORD start = 9, end = 9;
  SendMessageA(GetDlgItem(box, 1004), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 3u);
  SendMessageA(GetDlgItem(box, 1004), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("4.5"));
  Click(box, IDOK);
  ASSERT_TRUE(Idle());
  Enter(doc, "DISPLAY X S");
  EXPECT_TRUE(HasLine(doc, "      4.50000 1")) << Lines(doc).back();
}

TEST(Interactive, UserMenuOnTheMenuBar) {
  MOLVTextDocument* doc = FreshWindow();
  ASSERT_NE(doc, nullptr);
  HMENU bar = GetMenu(Frame());
  const int before = GetMenuItemCount(bar);
  Enter(doc, "USERMENU(ACTION=DEFINE,TITLE=\"Run\",ID=1) 1<<\"First\" 2<<\"Second\"");
  Type(doc, "USERMENU(ACTION=RUN)\r");
  ASSERT_TRUE(WaitFor([&] { return InterpreterPaused(); }));
  ASSERT_EQ(GetMenuItemCount(bar), before + 1);
  char text[32] = "";
  GetMenuStringA(bar, static_cast<UINT>(before - 1), text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Help");
  GetMenuStringA(bar, static_cast<UINT>(before), text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Run");
  PostMessageA(Frame(), WM_COMMAND, 30002, 0);
  ASSERT_TRUE(WaitFor([] { return !InterpreterPaused(); }));
  ASSERT_TRUE(Idle());
  Enter(doc, "DISPLAY %MENUCHOICE");
  EXPECT_TRUE(HasLine(doc, "2"));
  Enter(doc, "USERMENU(ACTION=REMOVE,ID=1)");
  EXPECT_EQ(GetMenuItemCount(bar), before);
}

TEST(Interactive, StopAsksWhatNext) {
  struct Row {
    const char* count;
    int button;
  } rows[] = {{"1000000000", 1}, {"200000000", 2}};
  for (const Row& r : rows) {
    MOLVTextDocument* doc = FreshWindow();
    ASSERT_NE(doc, nullptr);
    Enter(doc, std::string("DO I=1,") + r.count);
    Type(doc, "END DO\r");
    ASSERT_TRUE(WaitFor([] { return Framework().busy; }));
    PostMessageA(Frame(), WM_USER, 5, 0);
    HWND box = WaitDialog("Break Processing");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Caption(GetDlgItem(box, 1)), "Skip Instruction");
    EXPECT_EQ(Caption(GetDlgItem(box, 2)), "Ignore Me");
    Click(box, r.button);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(HasLine(doc, "## Interrupted by user"), r.button == 1);
    // The next Enter runs; after Ignore the loop ran to its end.
    Enter(doc, "DISPLAY I");
    if (r.button == 2) {
      EXPECT_TRUE(HasLine(doc, r.count));
    }
    Enter(doc, "DISPLAY \"next\"");
    EXPECT_TRUE(HasLine(doc, "next"));
  }
}

// The frame closed while a line runs: the close waits for the run to stop and
// then asks as a close does; Cancel keeps the program and its window.
TEST(Interactive, CloseDuringARunComesWhenItStops) {
  MOLVTextDocument* doc = FreshWindow();
  ASSERT_NE(doc, nullptr);
  Enter(doc, "DO I=1,1000000000");
  Type(doc, "END DO\r");
  ASSERT_TRUE(WaitFor([] { return Framework().busy; }));
  PostMessageA(Frame(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor([] { return Framework().close_waiting; }));
  EXPECT_TRUE(IsWindow(doc->Window()));
  PostMessageA(Frame(), WM_USER, 5, 0);
  HWND box = WaitDialog("Break Processing");
  ASSERT_NE(box, nullptr);
  Click(box, 1);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
  HWND asked = WaitDialog("");
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(BoxText(asked), "Save Changes Before Close?");
  Click(asked, IDCANCEL);
  ASSERT_TRUE(Idle());
  EXPECT_FALSE(Framework().close_waiting);
  ASSERT_EQ(Active(), doc);
  Enter(doc, "DISPLAY \"kept\"");
  EXPECT_TRUE(HasLine(doc, "kept"));
}

TEST(Interactive, RecentEntryWhoseFileHasGone) {
  const std::string gone = GuiRunFolder("interactive") + "/gone.prg";
  unlink(gone.c_str());
  App()->AddRecentFile(gone, kind::kProgramText);
  PostMessageA(Frame(), WM_COMMAND, cmd::kFirstRecent, 0);
  HWND box = WaitDialog("Alert");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(BoxText(box), "Can't Open " + gone);
  Click(box, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
  RecentFile first;
  ASSERT_TRUE(App()->Recent().Get(0, &first));
  EXPECT_EQ(first.path, gone);
}

TEST(Interactive, BatchModeAndBack) {
  MOLVTextDocument* doc = FreshWindow();
  ASSERT_NE(doc, nullptr);
  Enter(doc, "COMPUTE A = 1");
  Command(cmd::kBatchMode);
  ASSERT_TRUE(WaitFor([] { return InteractiveMode == 0 && (MenuState(cmd::kBatchMode) & MF_CHECKED); }));
  EXPECT_EQ(Caption(doc->Window()).find('{'), std::string::npos);
  // A dropped program runs into its output file.
  const std::string dir = GuiRunFolder("interactive");
  const std::string program = dir + "/dropped.prg";
  std::ofstream(program) << "COMPUTE Z = 6 * 7\nDISPLAY Z\n";
  unlink((dir + "/dropped.OUT").c_str());
  PostMessageA(Frame(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({DosPathOf(program)})), 0);
  ASSERT_TRUE(WaitFor([&] { return ReadFile(dir + "/dropped.OUT").find("42") != std::string::npos; }));
  // Back: a new untitled window has both roles and the workspace is empty.
  const int counter = ETextDocument::WindowCounter();
  Command(cmd::kBatchMode);
  ASSERT_TRUE(WaitFor([] { return InteractiveMode == 1 && Input() != nullptr; }));
  ASSERT_TRUE(Idle());
  char name[32];
  std::snprintf(name, sizeof name, "NONAME%02d.TXT{io}", counter);
  EXPECT_EQ(Caption(Input()->Window()), name);
  Enter(Input(), "DISPLAY A");
  EXPECT_TRUE(HasLine(Input(), "## A is not defined"));
}

TEST(Interactive, EditMenuLineOperations) {
  MOLVTextDocument* doc = FreshWindow();
  ASSERT_NE(doc, nullptr);
  SendMessageA(doc->Window(), WM_CHAR, 12, 0);  // local edit: Enter is a line break
  doc->InsertTextEdit("Typing", "* one two three\n*  four five six seven");
  App()->Prefs().comment_width = 20;
  doc->SelectRange(textpos::Make(0, 0), textpos::Make(1, 3));
  Command(cmd::kFormatComments);
  EXPECT_EQ(Lines(doc)[0], "* one two three four");
  EXPECT_EQ(Lines(doc)[1], "* five six seven");
  App()->Prefs().comment_width = 80;
  Command(cmd::kUndo);
  EXPECT_EQ(Lines(doc)[1], "*  four five six seven");
  SendMessageA(doc->Window(), WM_CHAR, 12, 0);
}

TEST(Interactive, DroppedProgramFilesOpenAsWindows) {
  ASSERT_NE(FreshWindow(), nullptr);
  const std::string dir = GuiRunFolder("interactive");
  std::ofstream(dir + "/a.prg") << "DISPLAY 1\n";
  std::ofstream(dir + "/b.prg") << "DISPLAY 2\n";
  PostMessageA(Frame(), WM_DROPFILES,
               reinterpret_cast<WPARAM>(MakeDrop({DosPathOf(dir + "/a.prg"), DosPathOf(dir + "/b.prg")})), 0);
  // The two files' windows holding their texts (the program thread opens
  // and fills them while this one looks).
  const auto dropped = [&dir] {
    std::vector<HWND> out;
    for (HWND w : Children()) {
      MOLVTextDocument* doc = Doc(w);
      if (!doc) continue;
      const std::vector<std::string> lines = Lines(doc);
      const std::string& path = doc->FilePath();
      if ((path == dir + "/a.prg" && !lines.empty() && lines[0] == "DISPLAY 1") ||
          (path == dir + "/b.prg" && !lines.empty() && lines[0] == "DISPLAY 2"))
        out.push_back(w);
    }
    return out;
  };
  ASSERT_TRUE(WaitFor([&] { return dropped().size() == 2; })) << Captions().size() << " windows";
  ASSERT_TRUE(Idle());
  // Program windows without a role: the untitled one keeps both.
  for (HWND w : dropped()) EXPECT_EQ(Caption(w).find('{'), std::string::npos) << Caption(w);
}

TEST(Interactive, PrinterJobEndsWhenTheOutputGoesIdle) {
  MOLVTextDocument* doc = FreshWindow();
  ASSERT_NE(doc, nullptr);
  const std::string ps = SpoolTo(GuiRunFolder("interactive-print"));
  Type(doc, "DISPLAY(UNIT=PRINTER) \"LINE 1\"\r");
  HWND box = WaitDialog("Print");
  ASSERT_NE(box, nullptr);
  Click(box, IDOK);
  ASSERT_TRUE(Idle());
  // The job is whole with the program still running.
  EXPECT_TRUE(WaitFor([&] { return ReadFile(ps).find("%%EOF") != std::string::npos; }));
  // The next Enter's printer text is a job of its own.
  Type(doc, "DISPLAY(UNIT=PRINTER) \"LINE 2\"\r");
  box = WaitDialog("Print");
  ASSERT_NE(box, nullptr);
  Click(box, IDCANCEL);
  ASSERT_TRUE(Idle());
}

// ---- Function and identifier lookups, Preferences ----------------------------

std::string ItemText(HWND dialog, int id) { return Caption(GetDlgItem(dialog, id)); }

// Characters typed into a dialog's list; each is handled before the next.
void TypeInto(HWND control, const std::string& text) {
  for (unsigned char c : text) SendMessageA(control, WM_CHAR, c, 0);
}

void SetItemText(HWND dialog, int id, const char* text) { SendMessageA(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }

TEST(Interactive, FunctionLookupPastesTheWizardsCallAtTheCaret) {
  MOLVTextDocument* doc = FreshWindow();
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(MenuState(cmd::kFunctionLookup) & MF_GRAYED);
  Type(doc, "COMPUTE Y = ");
  PostMessageA(Frame(), WM_COMMAND, cmd::kFunctionLookup, 0);
  HWND lookup = WaitDialog("Function Lookup");
  ASSERT_NE(lookup, nullptr);
  TypeInto(GetDlgItem(lookup, 1006), "TSI");
  ASSERT_TRUE(WaitFor([&] { return ItemText(lookup, 1007) == "%TSIGN(X,Y)"; })) << ItemText(lookup, 1007);
  EXPECT_EQ(ItemText(lookup, 1008), "Sign transfer (|X| if Y>0, -|X| if Y<0)");
  Click(lookup, IDOK);
  HWND wizard = WaitDialog("Function Wizard");
  ASSERT_NE(wizard, nullptr);
  EXPECT_EQ(ItemText(wizard, 1004), "%TSIGN");
  EXPECT_EQ(ItemText(wizard, 1005), "X");
  EXPECT_EQ(ItemText(wizard, 1007), "Y");
  // The fields line up: one left edge.
  RECT x, y;
  GetWindowRect(GetDlgItem(wizard, 1006), &x);
  GetWindowRect(GetDlgItem(wizard, 1008), &y);
  EXPECT_EQ(x.left, y.left);
  SetItemText(wizard, 1006, "1");
  SetItemText(wizard, 1008, "-2");
  Click(wizard, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(wizard) && !IsWindow(lookup); }));
  ASSERT_TRUE(Idle());
  // At the caret, and nothing ran.
  EXPECT_EQ(Lines(doc), std::vector<std::string>{"COMPUTE Y = %TSIGN(1,-2)"});
  EXPECT_EQ(StatusText().substr(0, 13), "Line 1:Col 25");
}

TEST(Interactive, IdentifierLookupPastesTheName) {
  MOLVTextDocument* doc = FreshWindow();
  ASSERT_NE(doc, nullptr);
  PostMessageA(Frame(), WM_COMMAND, cmd::kIdentifierLookup, 0);
  HWND lookup = WaitDialog("Identifier Lookup");
  ASSERT_NE(lookup, nullptr);
  TypeInto(GetDlgItem(lookup, 1006), "MENUC");
  ASSERT_TRUE(WaitFor([&] { return ItemText(lookup, 1008) == "Number of the item chosen from a menu"; }))
      << ItemText(lookup, 1008);
  Click(lookup, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(lookup); }));
  EXPECT_EQ(Lines(doc), std::vector<std::string>{"%MENUCHOICE"});
}

// A message box of the program owned by the window.
BOOL CALLBACK MatchOwnedBox(HWND w, LPARAM p) {
  auto* s = reinterpret_cast<DialogSearch*>(p);
  char cls[32] = "";
  GetClassNameA(w, cls, sizeof cls);
  if (GetWindow(w, GW_OWNER) != s->found || std::string(cls) != "#32770" || !IsWindowVisible(w)) return TRUE;
  s->found = w;
  return FALSE;
}

HWND FindOwnedBox(HWND owner) {
  DialogSearch s{"", 0, owner};
  EnumThreadWindows(g_program_thread, MatchOwnedBox, reinterpret_cast<LPARAM>(&s));
  return s.found != owner ? s.found : nullptr;
}

TEST(Interactive, PreferencesSetTheBatchExtension) {
  ASSERT_NE(FreshWindow(), nullptr);
  // The registry of the session's prefix outlives the test: OUT comes back.
  struct Restore {
    ~Restore() {
      App()->Prefs().batch = "OUT";
      App()->SaveRegistrySettings();
    }
  } restore;
  PostMessageA(Frame(), WM_COMMAND, cmd::kPreferences, 0);
  HWND prefs = WaitDialog("MOLV Preferences");
  ASSERT_NE(prefs, nullptr);
  // The pages' controls live in the tab control. Page "Editor" shows, and
  // not "Directories".
  HWND pages = GetDlgItem(prefs, 1005);
  ASSERT_NE(GetDlgItem(pages, 1012), nullptr);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(pages, 1012)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(pages, 1031)));
  EXPECT_EQ(ItemText(pages, 1014), "80");
  SetItemText(pages, 1031, "lst");
  Click(prefs, IDOK);
  // The question's box, owned by the dialog.
  HWND box = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (box = FindOwnedBox(prefs)) != nullptr; }));
  EXPECT_EQ(BoxText(box), "Make Permanent?");
  Click(box, IDYES);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(prefs); }));
  EXPECT_EQ(App()->Prefs().batch, "lst");
  HKEY key;
  char value[64] = "";
  DWORD size = sizeof value;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Oskane\\MOLV", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(key, "BATCH", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_STREQ(value, "lst");
  // The next batch run writes its output with the new extension.
  Command(cmd::kBatchMode);
  ASSERT_TRUE(WaitFor([] { return InteractiveMode == 0; }));
  const std::string dir = GuiRunFolder("interactive");
  const std::string program = dir + "/prefs.prg";
  std::ofstream(program) << "DISPLAY 6*7\n";
  unlink((dir + "/prefs.lst").c_str());
  PostMessageA(Frame(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({DosPathOf(program)})), 0);
  EXPECT_TRUE(WaitFor([&] { return ReadFile(dir + "/prefs.lst").find("42") != std::string::npos; }));
  Command(cmd::kBatchMode);
  ASSERT_TRUE(WaitFor([] { return InteractiveMode == 1 && Input() != nullptr; }));
  ASSERT_TRUE(Idle());
  ASSERT_NE(FreshWindow(), nullptr);
}

DWORD g_failed = 0;
std::atomic<bool> g_program_done{false};

DWORD WINAPI RunTests(void*) {
  WaitFor([] { return EApplication::Get() && Frame() && IO().input && Active() && Idle(); });
  g_failed = RUN_ALL_TESTS();
  // HAL closes the windows first: the changed one asks, and Cancel keeps
  // the program with its window.
  MOLVTextDocument* last = Active();
  Type(last, "HAL\r");
  HWND asked = nullptr;
  WaitFor([&] { return (asked = FindDialog("")) != nullptr; });
  if (!asked || BoxText(asked) != "Save Changes Before Close?") {
    std::fprintf(stderr, "HAL did not ask to save the changed window\n");
    g_failed = 1;
  }
  if (asked) Click(asked, IDCANCEL);
  if (!Idle() || Active() != last || !HasLine(last, "Normal Completion")) {
    std::fprintf(stderr, "HAL refused: the window or the run is gone\n");
    g_failed = 1;
  }
  // The program ends as a user ends it: three changed windows, the frame
  // closed, the save question answered No for each, each box captioned with
  // the title of the window it asks about.
  Type(Active(), "x");
  for (int i = 0; i < 2; ++i) {
    const size_t before = Children().size();
    Command(cmd::kNew);
    WaitFor([&] { return Children().size() == before + 1 && Idle(); });
    Type(Active(), "x");
  }
  std::vector<std::string> titles, asked_about;
  for (HWND w : Children())
    if (MOLVTextDocument* doc = Doc(w)) titles.push_back(doc->Title());
  PostMessageA(Frame(), WM_CLOSE, 0, 0);
  for (;;) {
    HWND box = nullptr;
    WaitFor([&] { return (box = FindDialog("")) != nullptr || g_program_done; });
    if (!box) break;
    if (BoxText(box) != "Save Changes Before Close?") {
      std::fprintf(stderr, "unexpected box at the end: %s\n", BoxText(box).c_str());
      g_failed = 1;
    }
    asked_about.push_back(Caption(box));
    Click(box, IDNO);
    if (!WaitFor([&] { return !IsWindow(box); })) break;
  }
  std::sort(titles.begin(), titles.end());
  std::sort(asked_about.begin(), asked_about.end());
  if (titles.size() != 3 || asked_about != titles) {
    std::string seen;
    for (const std::string& t : asked_about) seen += " [" + t + "]";
    std::fprintf(stderr, "the save questions at the end did not name the %zu changed windows:%s\n", titles.size(),
                 seen.c_str());
    g_failed = 1;
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  idrive::g_program_thread = GetCurrentThreadId();
  HANDLE driver = CreateThread(nullptr, 0, RunTests, nullptr, 0, nullptr);
  const int status = RunWindowedProgram(GetModuleHandleA(nullptr), "", SW_SHOWNORMAL);
  g_program_done = true;
  WaitForSingleObject(driver, INFINITE);
  if (status != 0) {
    std::fprintf(stderr, "the program ended with status %d\n", status);
    return 1;
  }
  // The recent files were written at the end: the dropped files among them.
  HKEY key;
  char value[512] = "";
  DWORD size = sizeof value;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Oskane\\MOLV", 0, KEY_READ, &key) != ERROR_SUCCESS ||
      RegQueryValueExA(key, "MRU1", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
      std::string(value).find(".prg") == std::string::npos) {
    std::fprintf(stderr, "no recent program file written at the end: %s\n", value);
    return 1;
  }
  RegCloseKey(key);
  return static_cast<int>(g_failed);
}
