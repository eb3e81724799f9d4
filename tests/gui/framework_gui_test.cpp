// The windowed program's frame, dialogs, progress box and batch runs, driven
// by posting messages to known ids under Xvfb.
#include "tests/gui/gtest_winelib.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "core/base/errors.h"
#include "core/base/hooks.h"
#include "core/base/pump.h"
#include "framework/model/fields.h"
#include "framework/model/layout.h"
#include "app/win32/molvappl.h"
#include "framework/win32/dialog.h"
#include "framework/win32/progress.h"
#include "framework/win32/state.h"
#include "framework/win32/winpaths.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/test_files.h"

namespace {
MOLVAppl* g_app = nullptr;
std::vector<std::string> g_alerts;
// The folder the tests started in: a program run from the frame makes its own
// folder the current one.
std::string g_home;

void RecordAlert(const char* text) { g_alerts.push_back(text ? text : ""); }

class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    char cwd[PATH_MAX];
    g_home = getcwd(cwd, sizeof cwd) ? cwd : ".";
    g_app = new MOLVAppl(GetModuleHandleA(nullptr), SW_SHOWNORMAL);
    StartSession(nullptr, "", false);
    g_app->StartUp();
    g_app->SetUpBatchMenus();
    // Message boxes would wait for a user: the alerts are recorded instead.
    Hooks().show_alert = RecordAlert;
  }
  void TearDown() override {
    delete g_app;
    g_app = nullptr;
  }
};
const ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// The pump of long instructions with its unwind caught: the code, 0 for none.
int32_t PumpAndCatch() {
  ErrorTrapScope trap;
  try {
    PumpMessagesPeriodically(1);
  } catch (const InterpreterUnwind& u) {
    return u.code;
  }
  return 0;
}

PixelRect ChildRect(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// <filesystem> must not be used here: with _WIN32 defined its paths take the
// Windows layout, which the Linux library does not have.

std::string Scratch(const std::string& name) {
  const std::string base = g_home + "/gui-runs";
  mkdir(base.c_str(), 0755);
  const std::string dir = base + "/" + name;
  mkdir(dir.c_str(), 0755);
  for (const char* stale : {"drop me.OUT", "Second.OUT", "recent.OUT", "folder.OUT"}) unlink((dir + "/" + stale).c_str());
  for (int n = 1; n <= 20; ++n) unlink((dir + "/beside" + std::to_string(n) + ".kpx").c_str());
  return dir;
}

// Whether the folder holds a graph file saved under the name "beside*.kpx"
// (the number runs on from graph to graph of the process).
bool HasSavedGraph(const std::string& dir) {
  for (int n = 1; n <= 20; ++n)
    if (Exists(dir + "/beside" + std::to_string(n) + ".kpx")) return true;
  return false;
}


void WriteProgram(const std::string& path) {
  std::ofstream(path) << "* a batch run from the frame\nCOMPUTE X = 2 + 3\nDISPLAY X\n";
}

std::string CurrentFolder() {
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) ? cwd : "";
}

// A program that reads the data file beside it and saves its graph by a
// name without a folder; the data file goes beside it.
std::string WriteFolderProgram(const std::string& dir) {
  std::ofstream(dir + "/rel.txt") << "11 22 33\n";
  std::ofstream(dir + "/folder.prg") << "* runs beside its data\n"
                                        "OPEN DATA rel.txt\n"
                                        "ALLOCATE 3\n"
                                        "DATA(FORMAT=FREE) 1 3 X\n"
                                        "DISPLAY X(2)+X(3)\n"
                                        "ENV GFO=KPX GSA=\"beside*.kpx\"\n"
                                        "GRAPH 1\n"
                                        "# X\n";
  for (int n = 1; n <= 20; ++n) unlink((g_home + "/beside" + std::to_string(n) + ".kpx").c_str());
  return dir + "/folder.prg";
}

// What a run of WriteFolderProgram shows: it read its data and left its
// graph beside it, and its folder is the current one.
void ExpectRanInItsFolder(const std::string& dir) {
  EXPECT_NE(ReadFile(dir + "/folder.OUT").find("55"), std::string::npos) << ReadFile(dir + "/folder.OUT");
  EXPECT_TRUE(HasSavedGraph(dir));
  EXPECT_FALSE(HasSavedGraph(g_home));
  EXPECT_EQ(CurrentFolder(), dir);
  EXPECT_EQ(g_app->Prefs().path, dir + "/");
}

// Keys as the user types them, to the frame.
void TypeKeys(const std::vector<std::pair<WORD, bool>>& keys) {
  std::vector<INPUT> inputs;
  for (const auto& [key, down] : keys) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = key;
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    inputs.push_back(in);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}
std::vector<std::pair<WORD, bool>> Press(WORD key) { return {{key, true}, {key, false}}; }

TEST(Frame, WindowsAndLayout) {
  HWND frame = g_app->Frame();
  ASSERT_NE(frame, nullptr);
  char text[32] = "", frame_class[32] = "";
  GetWindowTextA(frame, text, sizeof text);
  GetClassNameA(frame, frame_class, sizeof frame_class);
  EXPECT_STREQ(text, "DodOZOD");
  EXPECT_STREQ(frame_class, "StdApplic");
  HWND client = GetDlgItem(frame, cmd::kMdiClientId);
  EXPECT_EQ(client, g_app->MdiClient());
  char cls[32] = "";
  GetClassNameA(client, cls, sizeof cls);
  EXPECT_STRCASEEQ(cls, "MDICLIENT");
  // Maximised on the session's 1024 x 768 screen, below a caption and a
  // one-row menu bar.
  RECT r;
  GetClientRect(frame, &r);
  EXPECT_EQ(r.right, 1024);
  EXPECT_EQ(r.bottom, 730);
  EXPECT_EQ(ChildRect(g_app->ToolbarWindow()), (PixelRect{-1, 0, 1026, 28}));
  EXPECT_EQ(ChildRect(g_app->StatusLine()), (PixelRect{0, 702, 1024, 28}));
  EXPECT_EQ(ChildRect(client), (PixelRect{0, 28, 1024, 674}));
  // Batch mode only: its item is checked and grayed, Exit is there.
  HMENU menu = GetMenu(frame);
  const UINT batch = GetMenuState(menu, cmd::kBatchMode, MF_BYCOMMAND);
  EXPECT_TRUE(batch & MF_CHECKED);
  EXPECT_TRUE(batch & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(menu, cmd::kExit, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(menu, 10412, MF_BYCOMMAND) & MF_GRAYED);
}

// The template dialog, driven through a wrong and a right number.
class ValueDialog : public EDialog {
 public:
  explicit ValueDialog(const std::vector<uint8_t>& bytes) : EDialog(bytes, 4) {}
  void OnInit() override { PostMessageA(Window(), WM_USER, 1, 0); }
  void OnUserMessage(WPARAM step, LPARAM) override {
    if (step == 1) {
      SetControlText(4, "1e5");
      PostMessageA(Window(), WM_COMMAND, IDOK, 0);
      PostMessageA(Window(), WM_USER, 2, 0);
    } else if (step == 2) {
      stayed_open = true;
      SetControlText(4, "12.5");
      PostMessageA(Window(), WM_COMMAND, IDOK, 0);
    }
  }
  bool Validate() override { return DialogGetRealField(this, 4, &typed_, kNoFieldBound, kNoFieldBound, true) == 0; }
  void OnAccept() override { value = typed_; }
  bool stayed_open = false;
  double value = 0;

 private:
  double typed_ = 0;
};

void CALLBACK CloseStuckDialog(HWND, UINT, UINT_PTR, DWORD) {
  if (HWND owner = Framework().owner; owner && owner != g_app->Frame()) PostMessageA(owner, WM_COMMAND, IDCANCEL, 0);
}

TEST(Dialog, TemplateFieldIsCheckedBeforeClosing) {
  ValueDialog dialog(ValueDialogTemplate());
  g_alerts.clear();
  const UINT_PTR guard = SetTimer(nullptr, 0, 10000, CloseStuckDialog);
  EXPECT_TRUE(dialog.RunModal());
  KillTimer(nullptr, guard);
  EXPECT_EQ(g_alerts, std::vector<std::string>{"Ill-Formatted Number"});
  EXPECT_TRUE(dialog.stayed_open);
  EXPECT_EQ(dialog.value, 12.5);
  EXPECT_EQ(Framework().owner, g_app->Frame());
}

TEST(Pump, ProgressCancelRaisesUserInterrupt) {
  ProgressBegin("Working");
  HWND box = Framework().progress_window;
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(IsWindowVisible(box));
  PostMessageA(box, WM_COMMAND, 1, 0);
  EXPECT_EQ(PumpAndCatch(), 1506);
  EXPECT_FALSE(IsWindow(box));
  EXPECT_TRUE(IsWindowEnabled(g_app->Frame()));
  ProgressReset();
  EXPECT_EQ(Framework().progress, nullptr);
  EXPECT_EQ(PumpAndCatch(), 0);
}

LRESULT CALLBACK UnwindingProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return GuardedProc([&]() -> LRESULT {
    if (msg == WM_USER) throw InterpreterUnwind{1234};
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  });
}

TEST(Pump, UnwindInWindowProcedureArrivesAfterDispatch) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = UnwindingProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "MolvUnwindTest";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, "MolvUnwindTest", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(w, nullptr);
  PostMessageA(w, WM_USER, 0, 0);
  EXPECT_EQ(PumpAndCatch(), 1234);
  EXPECT_EQ(PumpAndCatch(), 0);
  DestroyWindow(w);
}

HGLOBAL MakeDrop(const std::vector<std::string>& dos_paths) {
  std::string list;
  for (const std::string& p : dos_paths) list += p + '\0';
  list += '\0';
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size());
  auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = FALSE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size());
  GlobalUnlock(block);
  return block;
}

TEST(BatchRuns, DroppedFilesRunIntoTheirOutput) {
  const std::string dir = Scratch("drop");
  const std::string first = dir + "/drop me.prg", second = dir + "/Second.prg";
  WriteProgram(first);
  WriteProgram(second);
  const std::string dos = DosPathOf(first);
  EXPECT_EQ(dos.substr(0, 3), "Z:\\");
  PostMessageA(g_app->Frame(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({dos, DosPathOf(second)})), 0);
  EXPECT_EQ(PumpAndCatch(), 0);
  EXPECT_NE(ReadFile(dir + "/drop me.OUT").find("5"), std::string::npos);
  EXPECT_TRUE(Exists(dir + "/Second.OUT"));
  EXPECT_FALSE(IsBusy());
}

TEST(BatchRuns, DroppedProgramRunsInItsOwnFolder) {
  const std::string dir = Scratch("own-folder");
  const std::string program = WriteFolderProgram(dir);
  PostMessageA(g_app->Frame(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({DosPathOf(program)})), 0);
  EXPECT_EQ(PumpAndCatch(), 0);
  ExpectRanInItsFolder(dir);
  ASSERT_EQ(chdir(g_home.c_str()), 0);
}

TEST(BatchRuns, RecentEntryReadAtStartRunsFromTheMenu) {
  // The list as the program reads it at start: from the registry, then the
  // menus of batch mode.
  const std::string dir = Scratch("recent-start");
  const std::string program = WriteFolderProgram(dir);
  g_app->Recent().Clear();
  g_app->AddRecentFile(program, kind::kProgramText);
  g_app->SaveRecentFiles();
  g_app->Recent().Clear();
  g_app->LoadRegistrySettings();
  g_app->SetUpBatchMenus();
  HWND frame = g_app->Frame();
  EXPECT_FALSE(GetMenuState(GetMenu(frame), cmd::kFirstRecent, MF_BYCOMMAND) & MF_GRAYED);
  // The user opens File (Alt+F), goes down past New and Open... to Recent
  // Files, into its list, and takes the first entry.
  SetForegroundWindow(frame);
  SetFocus(frame);
  std::vector<std::pair<WORD, bool>> keys = {{VK_MENU, true}, {'F', true}, {'F', false}, {VK_MENU, false}};
  for (WORD key : {VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN})
    for (const auto& k : Press(key)) keys.push_back(k);
  TypeKeys(keys);
  for (int i = 0; i < 300 && !Exists(dir + "/folder.OUT"); ++i) {
    EXPECT_EQ(PumpAndCatch(), 0);
    Sleep(20);
  }
  EXPECT_EQ(PumpAndCatch(), 0);
  ExpectRanInItsFolder(dir);
  ASSERT_EQ(chdir(g_home.c_str()), 0);
  g_app->Recent().Clear();
  g_app->SaveRecentFiles();
}

TEST(BatchRuns, RecentEntryRunsByCommand) {
  const std::string dir = Scratch("recent");
  const std::string path = dir + "/recent.prg";
  WriteProgram(path);
  g_app->Recent().Clear();
  g_app->AddRecentFile(path, kind::kProgramText);
  g_app->AddRecentFile(dir + "/gone.prg", kind::kProgramText);
  g_alerts.clear();
  // Entry 2 (the older one) is the program; entry 1 has gone.
  PostMessageA(g_app->Frame(), WM_COMMAND, cmd::kFirstRecent + 1, 0);
  PostMessageA(g_app->Frame(), WM_COMMAND, cmd::kFirstRecent + 5, 0);
  EXPECT_EQ(PumpAndCatch(), 0);
  EXPECT_TRUE(Exists(dir + "/recent.OUT"));
  ASSERT_EQ(g_app->Recent().Entries().size(), 2u);
  EXPECT_EQ(g_app->Recent().Entries()[0].path, path);
  EXPECT_TRUE(g_alerts.empty());
  PostMessageA(g_app->Frame(), WM_COMMAND, cmd::kFirstRecent + 1, 0);
  EXPECT_EQ(PumpAndCatch(), 0);
  EXPECT_EQ(g_alerts, std::vector<std::string>{"Can't Open " + dir + "/gone.prg"});
  EXPECT_EQ(g_app->Recent().Entries()[0].path, dir + "/gone.prg");
  char label[300] = "";
  GetMenuStringA(GetMenu(g_app->Frame()), cmd::kFirstRecent, label, sizeof label, MF_BYCOMMAND);
  EXPECT_EQ(std::string(label), "&1 " + dir + "/gone.prg");
}

TEST(Registry, SettingsAndRecentFilesRoundTrip) {
  Settings& prefs = g_app->Prefs();
  prefs.path = "/home/me/a=b";
  prefs.search = std::string(400, 's');
  prefs.indent = 5;
  g_app->SaveRegistrySettings();
  g_app->Recent().Clear();
  g_app->AddRecentFile("/d/b.mol", kind::kDataFile);
  g_app->AddRecentFile("/d/a.prg", kind::kProgramText);
  g_app->SaveRecentFiles();
  prefs = Settings();
  g_app->Recent().Clear();
  g_app->LoadRegistrySettings();
  EXPECT_EQ(prefs.path, "/home/me/a=b");
  EXPECT_EQ(prefs.search, std::string(400, 's'));
  EXPECT_EQ(prefs.indent, 5);
  ASSERT_EQ(g_app->Recent().Entries().size(), 2u);
  EXPECT_EQ(g_app->Recent().Entries()[1], (RecentFile{"/d/b.mol", kind::kDataFile}));
  // A shorter list leaves no stale entries behind.
  g_app->Recent().Clear();
  g_app->AddRecentFile("/d/c.prg", kind::kProgramText);
  g_app->SaveRecentFiles();
  g_app->Recent().Clear();
  g_app->LoadRegistrySettings();
  EXPECT_EQ(g_app->Recent().Entries().size(), 1u);
  prefs = Settings();
  g_app->SaveRegistrySettings();
}
}  // namespace
