// The text window as a user drives it: File New and Open, characters and keys
// posted to the window, the Edit menu, the clipboard as a second process
// sees it, Find and Replace with their dialogs and message boxes, Save As.
#include "tests/gui/gtest_winelib.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/win32/textwindow.h"
#include "framework/win32/application.h"
#include "framework/win32/winpaths.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/test_files.h"

namespace {
EApplication* App() { return EApplication::Get(); }

// Empties the thread's queue and returns without waiting, so a timer that is not yet due stays
// pending. Translating a key message may post a character message, which the same loop then picks
// up.
void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// A command that opens a modal dialog does not return until that dialog is closed, so the actions
// for its boxes must be queued before the call. Inside this namespace the name hides the shell
// Command of test_files.h.
void Command(int id) {
  SendMessageA(App()->Frame(), WM_COMMAND, static_cast<WPARAM>(id), 0);
  Pump();
}

// Null when there is no active document or when it is not a text window, so callers check it
// before use.
ETextDocument* ActiveText() { return dynamic_cast<ETextDocument*>(App()->GetActiveDocument()); }

// Text beyond 127 characters is cut off, which matters to a check on the end of a caption.
std::string Caption(HWND w) {
  char text[128] = "";
  GetWindowTextA(w, text, sizeof text);
  return text;
}

// The characters are posted, as the keyboard's are, and control characters such as "\b" and "\r"
// go the same way.
void Type(HWND w, const std::string& text) {
  for (unsigned char c : text) PostMessageA(w, WM_CHAR, c, 0);
  Pump();
}

// A key as the keyboard gives it, with Ctrl held or not.
void Key(HWND w, WPARAM key, bool control = false) {
  BYTE state[256];
  GetKeyboardState(state);
  // A posted key message does not change the keyboard state, so Ctrl is set in the thread's own
  // table, where 0x80 marks a key as down. It has to stay set until Pump has dispatched the key,
  // and is cleared afterwards so that later keys arrive without it.
  state[VK_CONTROL] = control ? 0x80 : 0;
  SetKeyboardState(state);
  PostMessageA(w, WM_KEYDOWN, key, 0);
  Pump();
  state[VK_CONTROL] = 0;
  SetKeyboardState(state);
}

bool Grayed(int id) {
  // For an id the menu does not have, GetMenuState returns -1 with every bit set, so a missing
  // command reads as grayed.
  return (GetMenuState(GetMenu(App()->Frame()), static_cast<UINT>(id), MF_BYCOMMAND) & MF_GRAYED) != 0;
}

std::string MenuText(int id) {
  char s[64] = "";
  GetMenuStringA(GetMenu(App()->Frame()), static_cast<UINT>(id), s, sizeof s, MF_BYCOMMAND);
  return s;
}

// The clipboard through the session's second program.
std::string ClipboardTool(const std::string& verb, const std::string& file) {
  const std::string tool = ModuleDirectory() + "molv_clipboard_tool.exe";
  const std::string command = "'" + tool + "' " + verb + " '" + file + "' >/dev/null 2>&1";
  // Success gives "" and failure the command itself, so a failed comparison prints what was run.
  // The call waits for the tool to end, so a file it writes is complete on return. The single
  // quotes mean that a path may not contain one.
  return std::system(command.c_str()) == 0 ? "" : "failed: " + command;
}

// Dialogs and message boxes that open while a command runs: each is noted
// ("caption: text") when it activates and handled by the next action.
struct Boxes {
  // Boxes are noted in the order they activate, and each takes the action at the front of the
  // queue.
  std::vector<std::string> seen;
  std::deque<std::function<void(HWND)>> actions;
};
// The hook procedure has no parameter for a test's data, so it finds the running test here. Null
// means that no test is listening.
Boxes* g_boxes = nullptr;

BOOL CALLBACK NoteStatic(HWND child, LPARAM data) {
  char cls[32] = "", text[256] = "";
  GetClassNameA(child, cls, sizeof cls);
  GetWindowTextA(child, text, sizeof text);
  // The first static control with text ends the search. Those without text, such as a message
  // box's icon, are passed over.
  if (!lstrcmpiA(cls, "Static") && text[0]) {
    *reinterpret_cast<std::string*>(data) = text;
    return FALSE;
  }
  return TRUE;
}

// The action runs once the dialog has set itself up: activation may come
// before its initialisation.
HWND g_box_window = nullptr;
// A non-empty action also means that a box is waiting for its timer. CbtProc takes no further box
// until it has been emptied.
std::function<void(HWND)> g_box_action;

void CALLBACK RunBoxAction(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  // The timer is stopped first, as it would otherwise fire again. The action is moved out and the
  // global cleared before the call, so that a box opened as a result can be noted in its turn. The
  // window is checked because it may have closed in the meantime.
  auto action = std::move(g_box_action);
  g_box_action = nullptr;
  if (action && IsWindow(g_box_window)) action(g_box_window);
}

LRESULT CALLBACK CbtProc(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE && g_boxes) {
    HWND w = reinterpret_cast<HWND>(wparam);
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    // "#32770" is the window class of standard dialogs and message boxes alike. The second
    // condition keeps a box that is activated again before its timer fires from being noted twice
    // and using up two actions.
    if (!lstrcmpA(cls, "#32770") && !g_box_action) {
      std::string text;
      EnumChildWindows(w, NoteStatic, reinterpret_cast<LPARAM>(&text));
      g_boxes->seen.push_back(Caption(w) + ": " + text);
      g_box_window = w;
      // One that nothing expects is cancelled, so that no test waits on it.
      if (g_boxes->actions.empty()) {
        g_box_action = [](HWND b) { PostMessageA(b, WM_COMMAND, IDCANCEL, 0); };
      } else {
        g_box_action = std::move(g_boxes->actions.front());
        g_boxes->actions.pop_front();
      }
      // The modal box runs its own message loop, which delivers this timer. That is how the action
      // gets to run while the test itself is still waiting inside Command.
      SetTimer(nullptr, 0, 50, RunBoxAction);
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

std::function<void(HWND)> Press(int button) {
  // Posted, so that the box handles the button in its own loop after the timer procedure has
  // returned.
  return [button](HWND w) { PostMessageA(w, WM_COMMAND, static_cast<WPARAM>(button), 0); };
}

// Fills the common file dialog's name field and presses OK.
std::function<void(HWND)> ChooseFile(const std::string& path) {
  return [path](HWND w) {
    const std::string dos = DosPathOf(path);
    // The path is set under both ids. For an id the dialog does not have, the call fails and
    // changes nothing.
    for (int id : {0x47c, 0x480}) SetDlgItemTextA(w, id, dos.c_str());
    PostMessageA(w, WM_COMMAND, IDOK, 0);
  };
}

class TextWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the hook is installed, so that the first activation it sees already has a place
    // to be noted.
    g_boxes = &boxes_;
    hook_ = SetWindowsHookExA(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
  }
  void TearDown() override {
    // The hook goes first, because boxes_ ends with the test and must not be reached afterwards.
    UnhookWindowsHookEx(hook_);
    g_boxes = nullptr;
    g_box_window = nullptr;
    // With the hook gone nothing would answer a box, so no text window may still count as modified
    // when the documents are closed.
    for (DocumentNode* d = App()->First(); d; d = d->NextCreated())
      if (auto* t = dynamic_cast<ETextDocument*>(d)) t->SetModified(false);
    EXPECT_TRUE(App()->CloseDocument(nullptr));
  }
  // A new window (File New) holding the text typed into it.
  ETextDocument* NewWindow(const std::string& text = "") {
    Command(cmd::kNew);
    ETextDocument* doc = ActiveText();
    if (doc && !text.empty()) Type(doc->Window(), text);
    return doc;
  }
  Boxes boxes_;
  HHOOK hook_ = nullptr;
};

TEST_F(TextWindow, NewWindowsAreNumberedAndTakeCharactersAndKeys) {
  // The counter runs on from test to test in one process, so the expected names are built from its
  // present value: 3 gives NONAME03.TXT and then NONAME04.TXT.
  const int first = ETextDocument::WindowCounter();
  ETextDocument* a = NewWindow();
  ASSERT_NE(a, nullptr);
  char title[32];
  std::snprintf(title, sizeof title, "NONAME%02d.TXT", first);
  EXPECT_EQ(Caption(a->Window()), title);
  if (first == 0) {
    EXPECT_EQ(Caption(a->Window()), "NONAME00.TXT");
  }
  ETextDocument* b = NewWindow();
  std::snprintf(title, sizeof title, "NONAME%02d.TXT", first + 1);
  EXPECT_EQ(Caption(b->Window()), title);
  EXPECT_EQ(App()->GetActiveDocument(), b);

  HWND w = b->Window();
  // Home and Delete leave "ne two three", End and the backspace "ne two thre". Ctrl+Left then
  // stops before "thre", which is column 7 counted from 0.
  Type(w, "one two three");
  Key(w, VK_HOME);
  Key(w, VK_DELETE);
  Key(w, VK_END);
  Type(w, "\b");
  Key(w, VK_LEFT, true);  // Ctrl+Left: the last word's start
  EXPECT_EQ(b->Editor().CaretColumn(), 7);
  // Insert switches to overtyping, so "T" replaces the "t" and the caret moves to column 8. The
  // second Insert switches back, and two steps left put the caret at column 6, where "!" and a
  // line break split the text.
  Key(w, VK_INSERT);
  Type(w, "T");
  Key(w, VK_INSERT);
  Key(w, VK_LEFT);
  Key(w, VK_LEFT);
  Type(w, "!\r");
  Key(w, VK_UP);
  Key(w, VK_DOWN);
  EXPECT_EQ(b->Editor().Text(), "ne two!\n Thre");
  // The status line counts from 1, so the caret at the start of the second line shows as column 1.
  EXPECT_EQ(b->CurrentStatusText(), "Line 2:Col 1  Ins  Modified");
  EXPECT_EQ(Caption(App()->StatusLine()), "Line 2:Col 1  Ins  Modified");

  // Select All and Copy: the clipboard as another program reads it.
  const std::string dir = GuiRunFolder("textwindow");
  Command(cmd::kSelectAll);
  Command(cmd::kCopy);
  const std::string copied = dir + "/copied.txt";
  // An old file must not pass for the tool's result.
  std::remove(copied.c_str());
  EXPECT_EQ(ClipboardTool("get", copied), "");
  // On the clipboard each line ends in "\r\n", the last one included, although the editor's text
  // has no final line break. That added break is also why the paste below ends with "\n".
  EXPECT_EQ(ReadFile(copied), "ne two!\r\n Thre\r\n");
  // Its text pastes back at the end; text another program put there too.
  Key(w, VK_END, true);
  Command(cmd::kPaste);
  EXPECT_EQ(b->Editor().Text(), "ne two!\n Threne two!\n Thre\n");
  const std::string put = dir + "/put.txt";
  std::ofstream(put, std::ios::binary) << "from\r\nX11";
  EXPECT_EQ(ClipboardTool("put", put), "");
  Command(cmd::kPaste);
  EXPECT_EQ(b->Editor().Text(), "ne two!\n Threne two!\n Thre\nfrom\nX11");
  // Each paste is one undo step, so two of them bring back the typed text.
  Command(cmd::kUndo);
  Command(cmd::kUndo);
  EXPECT_EQ(b->Editor().Text(), "ne two!\n Thre");
}

TEST_F(TextWindow, TheEditMenuFollowsTheWindow) {
  ETextDocument* doc = NewWindow("x");
  ASSERT_NE(doc, nullptr);
  HMENU menu = GetMenu(App()->Frame());
  // Windows sends this message before it shows a menu. No menu is opened here, so the test sends
  // it itself, and again after each change whose effect on the menu it checks.
  SendMessageA(App()->Frame(), WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  EXPECT_EQ(MenuText(cmd::kUndo), "Undo Typing\bCtrl+Z");
  EXPECT_FALSE(Grayed(cmd::kUndo));
  EXPECT_TRUE(Grayed(cmd::kRedo));
  for (int id : {cmd::kCut, cmd::kCopy, cmd::kDelete}) EXPECT_TRUE(Grayed(id)) << id;
  for (int id : {cmd::kSelectAll, cmd::kFind, cmd::kReplace, cmd::kSaveAs}) EXPECT_FALSE(Grayed(id)) << id;
  Command(cmd::kSelectAll);
  SendMessageA(App()->Frame(), WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  for (int id : {cmd::kCut, cmd::kCopy, cmd::kDelete}) EXPECT_FALSE(Grayed(id)) << id;
  Command(cmd::kUndo);
  EXPECT_EQ(doc->Editor().Text(), "");
  SendMessageA(App()->Frame(), WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  EXPECT_EQ(MenuText(cmd::kRedo), "Redo Typing\bShift+Ctrl+Z");
  // With no window the document's commands gray.
  doc->SetModified(false);
  Command(cmd::kClose);
  // No WM_INITMENU is sent after the close, so the closing itself has to gray the commands.
  EXPECT_TRUE(Grayed(cmd::kSave));
  EXPECT_FALSE(Grayed(cmd::kNew));
  EXPECT_FALSE(Grayed(cmd::kOpen));
}

TEST_F(TextWindow, FindAndTypeOverTheMatch) {
  ETextDocument* doc = NewWindow("the cat sat");
  ASSERT_NE(doc, nullptr);
  // Typing left the caret at the end, so it is taken back to the start, ahead of the word to be
  // found.
  Key(doc->Window(), VK_HOME, true);
  boxes_.actions.push_back([](HWND w) {
    SetDlgItemTextA(w, 1004, "cat");
    PostMessageA(w, WM_COMMAND, IDOK, 0);
  });
  Command(cmd::kFind);
  EXPECT_EQ(boxes_.seen, std::vector<std::string>{"Search String Parameters: Text to find:"});
  // The match is left selected, so the first typed character replaces it.
  Type(doc->Window(), "dog");
  EXPECT_EQ(doc->Editor().Text(), "the dog sat");
}

TEST_F(TextWindow, ReplaceWithAndWithoutPrompts) {
  auto replace = [](const char* find, const char* with, bool prompt) {
    // Captured by value, because the returned action runs after this call has ended.
    return [=](HWND w) {
      SetDlgItemTextA(w, 1004, find);
      SetDlgItemTextA(w, 1006, with);
      // Set in both cases, so the outcome does not depend on how the dialog opened.
      CheckDlgButton(w, 1007, prompt ? BST_CHECKED : BST_UNCHECKED);
      PostMessageA(w, WM_COMMAND, IDOK, 0);
    };
  };
  ETextDocument* doc = NewWindow("banana");
  ASSERT_NE(doc, nullptr);
  boxes_.actions.push_back(replace("an", "AN", false));
  Command(cmd::kReplace);
  // Both matches, at 1 and 3, are replaced, although typing had left the caret at the end.
  EXPECT_EQ(doc->Editor().Text(), "bANANa");
  // A string that is not there.
  boxes_.actions.push_back(replace("zz", "y", false));
  Command(cmd::kReplace);
  // One dialog for the first command, then the dialog and the message for the second. No action is
  // queued for the message, so the hook cancels it.
  ASSERT_EQ(boxes_.seen.size(), 3u);
  EXPECT_EQ(boxes_.seen[2], "No Such String: String not found.");
  // Prompting: No, then Yes.
  ETextDocument* two = NewWindow("an an");
  // Cleared so that the indexes below count from this command: the dialog first, then one question
  // for each of the two matches.
  boxes_.seen.clear();
  boxes_.actions.push_back(replace("an", "X", true));
  boxes_.actions.push_back(Press(IDNO));
  boxes_.actions.push_back(Press(IDYES));
  Command(cmd::kReplace);
  EXPECT_EQ(two->Editor().Text(), "an X");
  ASSERT_EQ(boxes_.seen.size(), 3u);
  EXPECT_EQ(boxes_.seen[1], "Verify Option: Replace This String?");
  // A single Undo brings back the text from before the command.
  Command(cmd::kUndo);
  EXPECT_EQ(two->Editor().Text(), "an an");
}

TEST_F(TextWindow, OpenAFileAndSaveItAs) {
  const std::string dir = GuiRunFolder("textwindow");
  const std::string source = dir + "/lines.prg", copy = dir + "/copy.prg";
  // Without an old copy there is no existing file for the dialog to ask about, and the bytes
  // compared later can only come from this save.
  std::remove(copy.c_str());
  {
    // The inner block closes the stream before the file is opened in the editor.
    std::ofstream out(source, std::ios::binary);
    for (int i = 1; i <= 5000; ++i) out << "      DISPLAY " << i << " \"line " << i << "\"\n";
  }
  boxes_.actions.push_back(ChooseFile(source));
  Command(cmd::kOpen);
  ETextDocument* doc = ActiveText();
  ASSERT_NE(doc, nullptr);
  // Only the caption is compared, 15 characters with its colon, not the text that follows it.
  EXPECT_EQ(boxes_.seen.at(0).substr(0, 15), "Open Text File:");
  // The line break at the end of the file does not count as a further, empty line.
  EXPECT_EQ(doc->Editor().LineCount(), 5000);
  EXPECT_EQ(doc->GetFileName(), source);
  EXPECT_FALSE(doc->IsModified());
  boxes_.actions.push_back(ChooseFile(copy));
  Command(cmd::kSaveAs);
  // Byte for byte, so the save must keep the plain "\n" line ends of the source.
  EXPECT_EQ(ReadFile(copy), ReadFile(source));
  EXPECT_EQ(doc->GetFileName(), copy);
  EXPECT_EQ(Caption(doc->Window()).substr(Caption(doc->Window()).size() - 8), "copy.prg");
}
}  // namespace
