// The windowed program started as a user starts it: molvw32.exe in a process
// of its own, from a shell with program files on its command line, and
// through "wine start /min". The tests find its frame among the session's
// windows and read its program windows from outside, as another program
// would; they end it by closing the frame and check its exit status.
#include "tests/gui/gtest_winelib.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "framework/win32/winpaths.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/interactive/driving.h"
// After the headers above, which take windows.h without its min and max.
#include "tests/gui/common/dialogs.h"

namespace {
constexpr int kBatchModeCommand = 10110;

std::string Caption(HWND w) {
  char text[256] = "";
  GetWindowTextA(w, text, sizeof text);
  return text;
}

std::string ClassOf(HWND w) {
  char name[64] = "";
  GetClassNameA(w, name, sizeof name);
  return name;
}

// The program's frame: the application window of another process.
BOOL CALLBACK MatchFrame(HWND w, LPARAM p) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != GetCurrentProcessId() && ClassOf(w) == "StdApplic") {
    *reinterpret_cast<HWND*>(p) = w;
    return FALSE;
  }
  return TRUE;
}

HWND FindFrame() {
  HWND frame = nullptr;
  EnumWindows(MatchFrame, reinterpret_cast<LPARAM>(&frame));
  return frame;
}

HWND MdiClient(HWND frame) { return FindWindowExA(frame, nullptr, "MDICLIENT", nullptr); }

// The program windows' captions, the active one first.
std::vector<std::string> ChildCaptions(HWND frame) {
  std::vector<std::string> out;
  for (HWND w = GetWindow(MdiClient(frame), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (!GetWindow(w, GW_OWNER)) out.push_back(Caption(w));
  return out;
}

// The program of one test: started in the background by the shell, its exit
// status written to a file when it ends.
class Started {
 public:
  explicit Started(const std::string& command) {
    const std::string dir = GuiRunFolder("startup");
    status_file_ = dir + "/status";
    unlink(status_file_.c_str());
    const std::string line = "(" + command + "; echo $? >'" + status_file_ + "') >'" + dir + "/program.log' 2>&1 &";
    launched_ = std::system(line.c_str()) == 0;
    if (launched_ && WaitFor([this] { return (frame_ = FindFrame()) != nullptr; })) {
      // The program waits for its user once its start-up is done.
      DWORD pid = 0;
      GetWindowThreadProcessId(frame_, &pid);
      if (HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid)) {
        WaitForInputIdle(process, 60000);
        CloseHandle(process);
      }
    }
  }
  // A program a failed test left running is ended through its frame.
  ~Started() {
    if (frame_ && IsWindow(frame_)) PostMessageA(frame_, WM_CLOSE, 0, 0);
    WaitFor([this] { return !IsWindow(frame_); });
  }
  HWND frame() const { return frame_; }
  // Closes the frame and returns the exit status (-1: it did not end).
  int Close() {
    PostMessageA(frame_, WM_CLOSE, 0, 0);
    if (!WaitFor([this] { return ReadTextFile(status_file_).find('\n') != std::string::npos; })) return -1;
    return std::atoi(ReadTextFile(status_file_).c_str());
  }

 private:
  bool launched_ = false;
  HWND frame_ = nullptr;
  std::string status_file_;
};

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

TEST(StartUp, CommandLineFilesOpenAsProgramWindowsFirstActive) {
  const std::string dir = GuiRunFolder("startup");
  std::ofstream(dir + "/a.prg") << "DISPLAY 1\n";
  std::ofstream(dir + "/b.prg") << "DISPLAY 2\n";
  Started program(Quoted(ModuleDirectory() + "molvw32.exe") + " " + Quoted(dir + "/a.prg") + " " +
                  Quoted(dir + "/b.prg"));
  ASSERT_NE(program.frame(), nullptr);
  EXPECT_FALSE(IsIconic(program.frame()));
  // The files' windows, the first file's active as the input window, its
  // output going to an untitled window of its own: the program keeps its text.
  ASSERT_TRUE(WaitFor([&] { return ChildCaptions(program.frame()).size() == 3; }));
  SendMessageA(program.frame(), WM_NULL, 0, 0);  // start-up is done: the program reads
  std::vector<std::string> captions = ChildCaptions(program.frame());
  ASSERT_EQ(captions.size(), 3u);
  std::sort(captions.begin(), captions.end());
  EXPECT_TRUE(EndsWith(captions[0], "/a.prg{i}")) << captions[0];
  EXPECT_TRUE(EndsWith(captions[1], "/b.prg")) << captions[1];
  EXPECT_EQ(captions[2], "NONAME00.TXT{o}");
  HWND active = reinterpret_cast<HWND>(SendMessageA(MdiClient(program.frame()), WM_MDIGETACTIVE, 0, 0));
  EXPECT_TRUE(EndsWith(Caption(active), "/a.prg{i}")) << Caption(active);
  EXPECT_EQ(program.Close(), 0);
}

TEST(StartUp, StartedMinimisedRunsInBatchMode) {
  const std::string dir = GuiRunFolder("startup");
  std::ofstream(dir + "/a.prg") << "DISPLAY 1\n";
  Started program("wine start /min /wait /unix " + Quoted(ModuleDirectory() + "molvw32.exe.so") + " " +
                  Quoted(dir + "/a.prg"));
  ASSERT_NE(program.frame(), nullptr);
  EXPECT_TRUE(IsIconic(program.frame()));
  // Batch mode opens no window, not even the command line's files...
  EXPECT_TRUE(ChildCaptions(program.frame()).empty());
  // ...and Batch Mode leads to interactive mode with its untitled window.
  SendMessageA(program.frame(), WM_COMMAND, kBatchModeCommand, 0);
  ASSERT_TRUE(WaitFor([&] { return ChildCaptions(program.frame()) == std::vector<std::string>{"NONAME00.TXT{io}"}; }));
  EXPECT_EQ(program.Close(), 0);
}
// A run of molvw32.exe from a shell in the folder, to its end: the exit
// status (124: it was still waiting after a minute) and its standard error.
int RunToEnd(const std::string& dir, const std::string& args, std::string* err) {
  const std::string line = "cd " + Quoted(dir) + " && timeout 60 " + Quoted(ModuleDirectory() + "molvw32.exe") + " " +
                           args + " >out.txt 2>err.txt";
  const int status = std::system(line.c_str());
  *err = ReadTextFile(dir + "/err.txt");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// /RUN never waits for anyone: a file that cannot be opened ends the run
// with its message and status 1; paths with folders, upward too, run and
// write their output beside the program.
TEST(StartUp, RunTakesPathsWithFoldersAndAsksNothing) {
  const std::string dir = GuiRunFolder("startup") + "/run";
  for (const char* sub : {"", "/sub", "/w", "/other"}) mkdir((dir + sub).c_str(), 0755);
  for (const char* out : {"/sub/prog.OUT", "/w/prog.OUT"}) unlink((dir + out).c_str());
  std::ofstream(dir + "/sub/prog.prg") << "DISPLAY 6*7\n";
  // Data beside the program is found from the folder the run starts in.
  unlink((dir + "/sub/beside.OUT").c_str());
  std::ofstream(dir + "/sub/six.txt") << "6\n7\n";
  std::ofstream(dir + "/sub/beside.prg") << "ALLOCATE 1\nOPEN DATA six.txt\nDATA(FORMAT=FREE) 1 1 A B\nDISPLAY A(1)*B(1)\n";
  std::ofstream(dir + "/w/prog.prg") << "DISPLAY 5*5\n";
  const struct {
    const char* folder;  // below dir
    const char* args;
    int status;
    const char* message;  // on standard error
    const char* output;   // a file below dir that the run writes
    const char* holds;
  } cases[] = {
      {"", "/RUN missing.prg", 1, "cannot open missing.prg", nullptr, nullptr},
      {"", "/RUN /zz.prg", 1, "cannot open /zz.prg", nullptr, nullptr},
      {"", "/RUN /X sub/prog.prg", 1, "unknown option /X", nullptr, nullptr},
      {"", "/RUN sub/prog.prg", 0, nullptr, "/sub/prog.OUT", "42"},
      {"/other", "/RUN ../sub/beside.prg", 0, nullptr, "/sub/beside.OUT", "42"},
      {"/other", "-run ../w/prog.prg", 0, nullptr, "/w/prog.OUT", "25"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(RunToEnd(dir + c.folder, c.args, &err), c.status) << c.args << "\n" << err;
    if (c.message) {
      EXPECT_NE(err.find(c.message), std::string::npos) << c.args << "\n" << err;
    }
    if (c.output) {
      EXPECT_NE(ReadTextFile(dir + c.output).find(c.holds), std::string::npos) << c.args;
    }
  }
  EXPECT_EQ(access((dir + "/sub.OUT").c_str(), F_OK), -1);
}

// A setting of the registry value under the program's key; "" when absent.
std::string RegistryValue(const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Oskane\\MOLV", 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
  char value[1024] = "";
  DWORD size = sizeof value;
  const bool found = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return found ? value : "";
}

void SetRegistryValue(const char* name, const std::string& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Oskane\\MOLV", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  if (value.empty())
    RegDeleteValueA(key, name);
  else
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
}

// A dialog or box of the started program with this caption.
HWND WaitProgramDialog(HWND frame, const std::string& caption) {
  DWORD pid = 0;
  GetWindowThreadProcessId(frame, &pid);
  guidialogs::DialogSearch search{caption, pid};
  WaitFor([&] {
    search.found = nullptr;
    EnumWindows(guidialogs::MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
  });
  return search.found;
}

// Started with a program named relative to the shell's folder: Make
// Permanent keeps the user's "Open NONAME Window at Start" (the command
// line's file only kept the untitled window out of this run) and writes the
// default folder whole; its box carries the program's name. The recent
// files written at exit hold the whole path.
TEST(StartUp, MakePermanentAfterACommandLineFileKeepsTheUsersSettings) {
  const std::string dir = GuiRunFolder("startup") + "/permanent";
  mkdir(dir.c_str(), 0755);
  mkdir((dir + "/sub").c_str(), 0755);
  std::ofstream(dir + "/sub/prog.prg") << "DISPLAY 1\n";
  struct Restore {
    std::string new_window = RegistryValue("NEWWIND"), path = RegistryValue("PATH");
    ~Restore() {
      SetRegistryValue("NEWWIND", new_window);
      SetRegistryValue("PATH", path);
    }
  } restore;
  SetRegistryValue("NEWWIND", "1");
  Started program("cd " + Quoted(dir) + " && " + Quoted(ModuleDirectory() + "molvw32.exe") + " sub/prog.prg");
  ASSERT_NE(program.frame(), nullptr);
  ASSERT_TRUE(WaitFor([&] { return ChildCaptions(program.frame()).size() == 2; }));
  // No untitled window beside the file's but its output window (the caption
  // shortens the path).
  std::vector<std::string> captions = ChildCaptions(program.frame());
  std::sort(captions.begin(), captions.end());
  EXPECT_TRUE(EndsWith(captions[0], "/prog.prg{i}")) << captions[0];
  EXPECT_EQ(captions[1], "NONAME00.TXT{o}");
  constexpr int kPreferencesCommand = 10108;
  PostMessageA(program.frame(), WM_COMMAND, kPreferencesCommand, 0);
  HWND prefs = WaitProgramDialog(program.frame(), "MOLV Preferences");
  ASSERT_NE(prefs, nullptr);
  // The box shows the user's setting, not the run's exception.
  EXPECT_EQ(SendMessageA(GetDlgItem(GetDlgItem(prefs, 1005), 1006), BM_GETCHECK, 0, 0), BST_CHECKED);
  guidialogs::Click(prefs, IDOK);
  HWND box = WaitProgramDialog(program.frame(), "DodOZOD");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(guidialogs::BoxText(box), "Make Permanent?");
  PostMessageA(box, WM_COMMAND, IDYES, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(prefs); }));
  EXPECT_EQ(RegistryValue("NEWWIND"), "1");
  EXPECT_EQ(RegistryValue("PATH"), dir + "/sub/");
  EXPECT_EQ(program.Close(), 0);
  EXPECT_EQ(RegistryValue("MRU1"), "2," + dir + "/sub/prog.prg");
}

// A recent program file chosen in batch mode runs, and runs again, writing
// its output beside it: a program in the folder the program started in, and
// one in a folder whose name holds a blank and "=", listed by its whole path
// or, as older versions wrote the list, by a path from the start folder.
TEST(StartUp, ARecentProgramRunsAgainInBatchMode) {
  const std::string dir = GuiRunFolder("startup") + "/recent";
  mkdir(dir.c_str(), 0755);
  mkdir((dir + "/a b=c").c_str(), 0755);
  struct Restore {
    std::string mru1 = RegistryValue("MRU1"), mru2 = RegistryValue("MRU2");
    ~Restore() {
      SetRegistryValue("MRU1", mru1);
      SetRegistryValue("MRU2", mru2);
    }
  } restore;
  const struct {
    const char* folder;  // below dir
    bool whole;          // listed by its whole path
  } cases[] = {{"", true}, {"/a b=c", true}, {"", false}, {"/a b=c", false}};
  for (const auto& c : cases) {
    const std::string folder = dir + c.folder;
    const std::string program = folder + "/again.prg";
    std::ofstream(program) << "COMPUTE A = 6\nDISPLAY \"again\" A*7\n";
    SetRegistryValue("MRU1", "2," + (c.whole ? program : program.substr(dir.size() + 1)));
    SetRegistryValue("MRU2", "");
    Started started("cd " + Quoted(dir) + " && " + Quoted(ModuleDirectory() + "molvw32.exe"));
    ASSERT_NE(started.frame(), nullptr) << program;
    SendMessageA(started.frame(), WM_COMMAND, kBatchModeCommand, 0);
    ASSERT_TRUE(WaitFor([&] {
      const std::vector<std::string> captions = ChildCaptions(started.frame());
      return captions.size() == 1 && captions[0].find('{') == std::string::npos;
    })) << program;
    constexpr int kFirstRecentCommand = 25001;
    for (int run = 0; run < 2; ++run) {
      unlink((folder + "/again.OUT").c_str());
      PostMessageA(started.frame(), WM_COMMAND, kFirstRecentCommand, 0);
      EXPECT_TRUE(WaitFor([&] { return ReadTextFile(folder + "/again.OUT").find("again 42") != std::string::npos; }))
          << program << " (" << c.whole << ") run " << run;
    }
    EXPECT_EQ(started.Close(), 0) << program;
    // Still the first entry, by its whole path.
    EXPECT_EQ(RegistryValue("MRU1"), "2," + program);
  }
}

// In interactive mode an option the program does not know gets its box,
// which quotes it as typed; the files named open all the same.
TEST(StartUp, AnUnknownOptionIsNamedInItsBox) {
  const std::string dir = GuiRunFolder("startup");
  std::ofstream(dir + "/a.prg") << "DISPLAY 1\n";
  Started program(Quoted(ModuleDirectory() + "molvw32.exe") + " /X " + Quoted(dir + "/a.prg"));
  ASSERT_NE(program.frame(), nullptr);
  DWORD pid = 0;
  GetWindowThreadProcessId(program.frame(), &pid);
  guidialogs::DialogSearch search{"Alert", pid};
  ASSERT_TRUE(WaitFor([&] {
    search.found = nullptr;
    EnumWindows(guidialogs::MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
  }));
  EXPECT_EQ(guidialogs::BoxText(search.found).rfind("Unrecognizable Option /X", 0), 0u)
      << guidialogs::BoxText(search.found);
  PostMessageA(search.found, WM_COMMAND, IDOK, 0);
  // The file's window, once it has its roles.
  EXPECT_TRUE(WaitFor([&] {
    const std::vector<std::string> captions = ChildCaptions(program.frame());
    return captions.size() == 2 && EndsWith(captions[0], "/a.prg{i}") && captions[1] == "NONAME00.TXT{o}";
  }));
  EXPECT_EQ(program.Close(), 0);
}
}  // namespace
