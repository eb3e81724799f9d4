// The data-file window on hl.mol (R's LakeHuron and lynx, written by the
// golden program datafile_hl.prg): opened from a recent entry, refused for a
// text file, read-only for a file without write permission; filter, delete
// and close; the series editor on an item; rename. What reaches the file is
// read back by programs run in the frame. Runs in the interactive tests'
// program.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <sstream>
#include <cstring>
#include <string>
#include <vector>

#include "app/model/datafileimport.h"
#include "app/win32/datafiledoc.h"
#include "app/win32/serieslistwin.h"
#include "app/win32/serieswindow.h"
#include "core/base/errors.h"
#include "dataio/native/datafile.h"
#include "framework/win32/winpaths.h"
#include "tests/gui/common/nile_import.h"
#include "tests/gui/dialog_answers.h"
#include "tests/gui/interactive/driver.h"
#include "tests/gui/print_spool.h"
#include "tests/gui/screenshot_check.h"

namespace {
using namespace idrive;

const std::string kFiles = std::string(MOLV_SOURCE_DIR) + "/tests/programs/datafile_hl.files/";

// The values of the CSV's second column.
std::vector<double> CsvValues(const std::string& file) {
  std::vector<double> out;
  std::istringstream in(ReadFile(kFiles + file));
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line))
    if (const size_t comma = line.find(','); comma != std::string::npos) out.push_back(std::stod(line.substr(comma + 1)));
  return out;
}

// The run folder with hl.mol as tests/programs/datafile_hl.prg writes it:
// HURON from 1875 and LYNX from 1821 (annual) with their comments.
const std::string& Folder() {
  static std::string dir;
  if (!dir.empty()) return dir;
  dir = GuiRunFolder("datafile");
  std::FILE* f = std::fopen((dir + "/hl.mol").c_str(), "w+b");
  EXPECT_NE(f, nullptr);
  DataFileHandle h;
  CreateDataFile(f, &h, 4);
  struct Series {
    const char* name;
    const char* file;
    int32_t year;
    std::vector<std::string> comments;
  } series[] = {{"HURON", "lakehuron.csv", 1875, {"Lake Huron level, feet"}},
                {"LYNX", "lynx.csv", 1821, {"Annual lynx trappings, Mackenzie River", "Canada, 1821-1934"}}};
  for (const Series& s : series) {
    const std::vector<double> v = CsvValues(s.file);
    CalendarScheme annual;
    annual.base = 0;
    annual.kind = kFreqPerYear;
    annual.param = 1;
    annual.start_year = s.year;
    annual.start_period = 1;
    SelectDataFileEntry(&h, 0);
    SetDataFileEntryName(&h, s.name);
    SetDataFileEntryCalendar(&h, annual);
    for (size_t k = 0; k < s.comments.size(); ++k) SetDataFileEntryComment(&h, static_cast<int>(k), s.comments[k].c_str());
    char lines[2][kCommentLength] = {};
    for (size_t k = 0; k < s.comments.size(); ++k) s.comments[k].copy(lines[k], kCommentLength - 1);
    SetDataFileEntryComments(&h, static_cast<int>(s.comments.size()), lines);
    WriteDataFileValues(&h, static_cast<int32_t>(v.size()), v.data());
  }
  EXPECT_TRUE(FlushDataFile(&h));
  std::fclose(f);
  return dir;
}

// A copy of hl.mol under the name, writable unless told.
std::string CopyOfHl(const std::string& name, mode_t mode = 0644) {
  const std::string path = Folder() + "/" + name;
  chmod(path.c_str(), 0644);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << ReadFile(Folder() + "/hl.mol");
  chmod(path.c_str(), mode);
  return path;
}

std::vector<MOLVDataDocument*> DataWindows() {
  std::vector<MOLVDataDocument*> out;
  for (DocumentNode* d = App()->First(); d; d = d->NextCreated())
    if (auto* w = dynamic_cast<MOLVDataDocument*>(d)) out.push_back(w);
  return out;
}

MOLVDataDocument* DataWindowOn(const std::string& path) {
  for (MOLVDataDocument* w : DataWindows())
    if (w->Path() == path) return w;
  return nullptr;
}

std::vector<std::string> Listed(MOLVDataDocument* w) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < w->Catalog().Count(); ++i) out.push_back(w->Catalog().Listed(i).info.name);
  return out;
}

// The recent list as the tests found it (the program's end checks its own
// entries).
std::vector<RecentFile> g_recent;
bool g_recent_saved = false;

void RestoreRecent() {
  OnProgramThread([&] {
    App()->Recent().Clear();
    // Entries of these tests left by an earlier run go too.
    for (auto it = g_recent.rbegin(); it != g_recent.rend(); ++it)
      if (it->path.find("/gui-runs/datafile/") == std::string::npos) App()->Recent().Add(it->path, it->kind);
    App()->BuildRecentFilesMenu();
  });
}

// Opens the path as the newest recent entry (kind 101), as the menu does.
void OpenRecent(const std::string& path) {
  OnProgramThread([&] {
    if (!g_recent_saved) g_recent = App()->Recent().Entries();
    g_recent_saved = true;
    App()->AddRecentFile(path, datafile::kDocumentKind);
    App()->BuildRecentFilesMenu();
  });
  PostMessageA(Frame(), WM_COMMAND, cmd::kFirstRecent, 0);
}

// Waits for a message box showing the text and closes it with the button.
bool AnswerBox(const std::string& text, int button = IDOK) {
  HWND box = nullptr;
  const bool seen = WaitFor([&] {
    box = FindDialog("");
    return box && BoxText(box).find(text) != std::string::npos;
  });
  if (!seen) return false;
  Click(box, button);
  return WaitFor([&] { return !IsWindow(box); });
}

// The "List Which Series" dialog: the fields set, then OK.
bool AnswerListDialog(bool names = false, const std::string& pattern = "") {
  HWND d = WaitDialog("List Which Series");
  if (!d) return false;
  if (names) {
    SendMessageA(GetDlgItem(d, 1005), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(pattern.c_str()));
    if (SendMessageA(GetDlgItem(d, 1004), BM_GETCHECK, 0, 0) != BST_CHECKED) return false;
  }
  Click(d, IDOK);
  return WaitFor([&] { return !IsWindow(d); });
}

MOLVDataDocument* OpenWithListDialog(const std::string& path, bool names = false, const std::string& pattern = "") {
  OpenRecent(path);
  EXPECT_TRUE(AnswerListDialog(names, pattern));
  MOLVDataDocument* w = nullptr;
  WaitFor([&] { return (w = DataWindowOn(path)) != nullptr && Idle(); });
  RestoreRecent();
  return w;
}

void CloseWindowOf(MOLVDataDocument* w) {
  SendMessageA(w->Window(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(Idle());
}

// The lines run in the program window; the output window's text after them.
std::string RunLines(const std::vector<std::string>& lines) {
  MOLVTextDocument* in = Input();
  if (!in) return {};
  const int32_t from = Output()->Editor().LineCount();
  for (const std::string& line : lines) Enter(in, line);
  std::string text;
  const std::vector<std::string> all = Lines(Output());
  for (size_t i = static_cast<size_t>(std::max<int32_t>(from - 1, 0)); i < all.size(); ++i) text += all[i] + "\n";
  return text;
}

// The first series editor open, null for none.
MOLVDataEditDocument* OpenEditor() {
  for (DocumentNode* d = App()->First(); d; d = d->NextCreated())
    if (auto* editor = dynamic_cast<MOLVDataEditDocument*>(d)) return editor;
  return nullptr;
}

bool EditorOpen() { return OpenEditor() != nullptr; }

// The edit bar of an editor, which exists once its window has painted.
HWND EditBarOnceShown(MOLVDataEditDocument* editor) {
  HWND box = nullptr;
  WaitFor([&] {
    OnProgramThread([&] { UpdateWindow(editor->Window()); });
    return (box = editor->EditBox()) != nullptr;
  });
  return box;
}

TEST(DataFileWindow, RecentEntryAsksWhichSeriesThenLists) {
  const std::string path = CopyOfHl("recent.mol");
  MOLVDataDocument* w = OpenWithListDialog(path);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Listed(w), (std::vector<std::string>{"HURON", "LYNX"}));
  EXPECT_EQ(w->Catalog().LineText(0), "HURON\t98\tA 1875:01 1972:01\tLake Huron level, feet");
  EXPECT_NE(Caption(w->Window()).find("recent.mol"), std::string::npos) << Caption(w->Window());
  // The catalogue as the user sees it, the caption (the run folder's path)
  // left out.
  OnProgramThread([&] {
    SendMessageA(App()->MdiClient(), WM_MDIRESTORE, reinterpret_cast<WPARAM>(w->Window()), 0);
    MoveWindow(w->Window(), 0, 0, 560, 160, TRUE);
  });
  // Painted on the program's thread and finished before the capture: an
  // empty update region alone is seen as soon as the paint begins.
  OnProgramThread([&] {
    RedrawWindow(w->Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  });
  ASSERT_TRUE(Idle());
  GdiFlush();
  const int caption = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  CheckScreenshot("datafile_catalogue", CaptureWindow(w->Window()), {{0, 0, 560, caption}});
  CloseWindowOf(w);
}

TEST(DataFileWindow, TextFileIsRefusedAndReadOnlyFileGraysChanges) {
  const std::string text = Folder() + "/notes.txt";
  std::ofstream(text) << "not a data file\n";
  const size_t before = DataWindows().size();
  OpenRecent(text);
  EXPECT_TRUE(AnswerBox("File is not MOLV format"));
  ASSERT_TRUE(Idle());
  RestoreRecent();
  EXPECT_EQ(DataWindows().size(), before);

  const std::string path = CopyOfHl("readonly.mol", 0444);
  OpenRecent(path);
  EXPECT_TRUE(AnswerBox("File is Read-Only"));
  EXPECT_TRUE(AnswerListDialog());
  MOLVDataDocument* w = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (w = DataWindowOn(path)) != nullptr && Idle(); }));
  RestoreRecent();
  Command(cmd::kSelectAll);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(w->GetSelectedCount(), 2);
  for (int id : {cmd::kPaste, cmd::kCut, cmd::kDelete}) EXPECT_TRUE(OpenedMenuState(id) & MF_GRAYED) << id;
  EXPECT_TRUE(OpenedMenuState(cmd::kCopy) & MF_GRAYED ? false : true);
  CloseWindowOf(w);
  chmod(path.c_str(), 0644);
}

// The Open dialog's read-only box on a file the user may write: the window
// is read-only, offers nothing that changes the file and refuses Delete and
// Rename; the file is left byte for byte.
TEST(DataFileWindow, OpenDialogReadOnlyBoxGivesAReadOnlyWindow) {
  const std::string path = CopyOfHl("ticked.mol");
  PostMessageA(Frame(), WM_COMMAND, cmd::kOpenDataFile, 0);
  HWND f = WaitDialog("Open MOLV File");
  ASSERT_NE(f, nullptr);
  constexpr int kReadOnlyBox = 0x410;
  ASSERT_NE(GetDlgItem(f, kReadOnlyBox), nullptr);
  SendDlgItemMessageA(f, kReadOnlyBox, BM_SETCHECK, BST_CHECKED, 0);
  ChooseFile("Open MOLV File", DosPathOf(path)).act(f);
  EXPECT_TRUE(AnswerBox("File is Read-Only"));
  EXPECT_TRUE(AnswerListDialog());
  MOLVDataDocument* w = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (w = DataWindowOn(path)) != nullptr && Idle(); }));
  EXPECT_TRUE(w->IsReadOnly());
  Command(cmd::kSelectAll);
  ASSERT_TRUE(Idle());
  ASSERT_EQ(w->GetSelectedCount(), 2);
  for (int id : {cmd::kPaste, cmd::kCut, cmd::kDelete}) EXPECT_TRUE(OpenedMenuState(id) & MF_GRAYED) << id;
  Command(cmd::kDelete);
  PostMessageA(Frame(), WM_USER, datafile::kRename, 0);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(FindDialog("Series Name and Comments"), nullptr);
  EXPECT_EQ(Listed(w), (std::vector<std::string>{"HURON", "LYNX"}));
  CloseWindowOf(w);
  EXPECT_EQ(ReadFile(path), ReadFile(Folder() + "/hl.mol"));
}

// Print: the catalogue as listed (the filter applied) under the window's
// title, "File Catalog" and the column headers, read back from the
// printer's PostScript.
TEST(DataFileWindow, PrintsTheCatalogueAsListed) {
  const std::string path = CopyOfHl("printed.mol");
  MOLVDataDocument* w = OpenWithListDialog(path, true, "H*");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(Listed(w), (std::vector<std::string>{"HURON"}));
  EXPECT_FALSE(OpenedMenuState(cmd::kPrint) & MF_GRAYED);
  const std::string dir = GuiRunFolder("datafile-print");
  const std::string ps = SpoolTo(dir);
  PostMessageA(Frame(), WM_COMMAND, cmd::kPrint, 0);
  HWND box = WaitDialog("Print");
  ASSERT_NE(box, nullptr);
  Click(box, IDOK);
  ASSERT_TRUE(WaitFor([&] { return Idle() && ReadFile(ps).find("%%EOF") != std::string::npos; }));
  // The catalogue is wider than a portrait page: it prints in landscape,
  // which the text extraction gives as one column of characters a printed
  // line, read upwards. Blanks are left out (the extraction adds them
  // between letters).
  Command("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile='" + dir + "/page.txt' '" + ps + "' 2>&1");
  std::vector<std::string> rows;
  {
    std::string raw = ReadFile(dir + "/page.txt");
    for (size_t at; (at = raw.find("\xC2\xA0")) != std::string::npos;) raw.replace(at, 2, " ");
    std::istringstream in(raw);
    for (std::string row; std::getline(in, row);) rows.push_back(row);
  }
  size_t width = 0;
  for (const std::string& r : rows) width = std::max(width, r.size());
  std::vector<std::string> lines;
  for (size_t c = 0; c < width; ++c) {
    std::string line;
    for (auto r = rows.rbegin(); r != rows.rend(); ++r)
      if (c < r->size() && !std::isspace(static_cast<unsigned char>((*r)[c]))) line += (*r)[c];
    if (!line.empty()) lines.push_back(line);
  }
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  ASSERT_GE(lines.size(), 3u) << all;
  EXPECT_NE(lines[0].find("printed.mol"), std::string::npos) << all;
  EXPECT_NE(lines[0].find("FileCatalogPage1"), std::string::npos) << all;
  EXPECT_EQ(lines[1], "NameObsFDatesComments") << all;
  EXPECT_EQ(lines[2], "HURON98A1875:011972:01LakeHuronlevel,feet") << all;
  EXPECT_EQ(all.find("LYNX"), std::string::npos) << all;
  CloseWindowOf(w);
}

TEST(DataFileWindow, FilterSelectAllDeleteClose) {
  const std::string path = CopyOfHl("filtered.mol");
  MOLVDataDocument* w = OpenWithListDialog(path, true, "L*");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Listed(w), (std::vector<std::string>{"LYNX"}));
  Command(cmd::kSelectAll);
  Command(cmd::kDelete);
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(Listed(w).empty());
  // Pending until the window closes.
  EXPECT_EQ(ReadFile(path), ReadFile(Folder() + "/hl.mol"));
  CloseWindowOf(w);
  const std::string out = RunLines({"DEDIT \"" + path + "\"", "CATALOG", "QUIT"});
  EXPECT_EQ(out.find("LYNX"), std::string::npos) << out;
  EXPECT_NE(out.find("HURON"), std::string::npos) << out;
  // HURON's values are bit-identical to the original's.
  DataFileSession now, was;
  now.Open(path);
  was.Open(Folder() + "/hl.mol");
  const std::vector<double> a = now.ReadSeries(now.FindSeries("HURON")), b = was.ReadSeries(was.FindSeries("HURON"));
  ASSERT_EQ(a.size(), 98u);
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0);
}

TEST(DataFileWindow, RenameRefusesATakenNameAndStoresOneCommentLine) {
  const std::string path = CopyOfHl("renamed.mol");
  MOLVDataDocument* w = OpenWithListDialog(path);
  ASSERT_NE(w, nullptr);
  OnProgramThread([&] { w->SetRange(1, 1, true); });
  PostMessageA(Frame(), WM_USER, datafile::kRename, 0);
  HWND d = WaitDialog("Series Name and Comments");
  ASSERT_NE(d, nullptr);
  SendMessageA(GetDlgItem(d, 1004), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("HURON"));
  Click(d, IDOK);
  EXPECT_TRUE(AnswerBox("Series Already Exists"));
  ASSERT_TRUE(IsWindow(d));
  SendMessageA(GetDlgItem(d, 1004), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("HARES"));
  SendMessageA(GetDlgItem(d, 1006), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Only line"));
  SendMessageA(GetDlgItem(d, 1008), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  Click(d, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(d); }));
  ASSERT_TRUE(Idle());
  // The program thread renames once the dialog is gone.
  ASSERT_TRUE(WaitFor([&] { return Listed(w) == std::vector<std::string>{"HURON", "HARES"}; }))
      << LastErrorNumber();
  const DataFileSeriesInfo e = w->Session().Entry(w->Session().FindSeries("HARES"));
  EXPECT_EQ(e.comment_count, 1);
  EXPECT_EQ(e.comments[0], "Only line");
  EXPECT_EQ(e.count, 114);
  CloseWindowOf(w);
}

TEST(DataFileWindow, EnterOnASeriesEditsItIntoTheFile) {
  const std::string path = CopyOfHl("edited.mol");
  MOLVDataDocument* w = OpenWithListDialog(path);
  ASSERT_NE(w, nullptr);
  OnProgramThread([&] { w->ActivateItem(0); });
  MOLVDataEditDocument* editor = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (editor = OpenEditor()) != nullptr; }));
  ASSERT_TRUE(Idle());
  OnProgramThread([&] {
    UpdateWindow(editor->Window());
    // 1900 is the 26th year from 1875.
    editor->Model().MoveTo(25);
    editor->FollowModel(true);
  });
  ASSERT_TRUE(Idle());
  ASSERT_EQ(editor->Model().Current(), 25);
  HWND box = editor->EditBox();
  ASSERT_NE(box, nullptr);
  SendMessageA(box, EM_SETSEL, 0, -1);
  for (char c : std::string("580.25")) SendMessageA(box, WM_CHAR, static_cast<unsigned char>(c), 0);
  SendMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(editor->Model().Value(25), 580.25);
  PostMessageA(editor->Window(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(AnswerBox("Save Changes", IDYES));
  ASSERT_TRUE(WaitFor([] { return !EditorOpen(); }));
  ASSERT_TRUE(Idle());
  DataFileSession now, was;
  now.Open(path);
  was.Open(Folder() + "/hl.mol");
  std::vector<double> a = now.ReadSeries(now.FindSeries("HURON"));
  const std::vector<double> b = was.ReadSeries(was.FindSeries("HURON"));
  ASSERT_EQ(a.size(), 98u);
  EXPECT_EQ(a[25], 580.25);
  a[25] = b[25];
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0);
  const std::string out = RunLines({"CALENDAR(A) 1875", "ALLOCATE 1972:1", "OPEN DATA \"" + path + "\"",
                                    "DATA(FORMAT=MOL) / HURON", "DISPLAY \"at 1900\" HURON(1900:1)"});
  EXPECT_NE(out.find("at 1900     580.25000"), std::string::npos) << out;
  CloseWindowOf(w);
}

// A series editor depends on its data-file window: closing the window (Close,
// Ctrl+W) or every window (Close All, as Exit does) asks about the edited
// series first, while the file is still open. Cancel keeps both windows;
// Yes writes the value into the file, read back after the windows closed.
TEST(DataFileWindow, ClosingTheFileAsksAboutItsEditedSeriesFirst) {
  for (int command : {cmd::kClose, cmd::kCloseAll}) {
    const std::string path = CopyOfHl("dependants.mol");
    MOLVDataDocument* w = OpenWithListDialog(path);
    ASSERT_NE(w, nullptr);
    OnProgramThread([&] { w->ActivateItem(1); });  // LYNX, from 1821
    MOLVDataEditDocument* editor = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (editor = OpenEditor()) != nullptr; }));
    ASSERT_TRUE(Idle());
    HWND box = EditBarOnceShown(editor);
    ASSERT_NE(box, nullptr);
    SendMessageA(box, EM_SETSEL, 0, -1);
    for (char c : std::string("3.25")) SendMessageA(box, WM_CHAR, static_cast<unsigned char>(c), 0);
    SendMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(Idle());
    // The program windows close without a question of their own.
    for (MOLVTextDocument* t : DocumentsOf<MOLVTextDocument>()) t->SetModified(false);
    for (int answer : {IDCANCEL, IDYES}) {
      OnProgramThread([&] { w->Activate(); });
      PostMessageA(Frame(), WM_COMMAND, command, 0);
      ASSERT_TRUE(AnswerBox("Save Changes Before Close?", answer)) << command;
      ASSERT_TRUE(Idle());
      if (answer == IDCANCEL) {
        EXPECT_TRUE(EditorOpen()) << command;
        EXPECT_EQ(DataWindowOn(path), w) << command;
      }
    }
    ASSERT_TRUE(WaitFor([&] { return !EditorOpen() && DataWindowOn(path) == nullptr; })) << command;
    DataFileSession now, was;
    now.Open(path);
    was.Open(Folder() + "/hl.mol");
    std::vector<double> lynx = now.ReadSeries(now.FindSeries("LYNX"));
    ASSERT_EQ(lynx.size(), 114u) << command;
    EXPECT_EQ(lynx[0], 3.25) << command;
    lynx[0] = was.ReadSeries(was.FindSeries("LYNX"))[0];
    EXPECT_EQ(lynx, was.ReadSeries(was.FindSeries("LYNX"))) << command;
    EXPECT_EQ(now.ReadSeries(now.FindSeries("HURON")), was.ReadSeries(was.FindSeries("HURON"))) << command;
    ASSERT_NE(FreshWindow(), nullptr);
  }
}

TEST(DataFileWindow, NewSeriesIsNamedAtItsSave) {
  const std::string path = CopyOfHl("fresh.mol");
  MOLVDataDocument* w = OpenWithListDialog(path);
  ASSERT_NE(w, nullptr);
  PostMessageA(Frame(), WM_USER, datafile::kNewSeries, 0);
  HWND date = WaitDialog("New Series Date");
  ASSERT_NE(date, nullptr);
  SendMessageA(GetDlgItem(date, 1007), BM_CLICK, 0, 0);
  SendMessageA(GetDlgItem(date, 1013), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("2001"));
  SendMessageA(GetDlgItem(date, 1015), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("2"));
  Click(date, IDOK);
  MOLVDataEditDocument* editor = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (editor = OpenEditor()) != nullptr; }));
  ASSERT_TRUE(Idle());
  HWND box = EditBarOnceShown(editor);
  ASSERT_NE(box, nullptr);
  for (int i = 0; i < 2; ++i) {
    // The second value goes to a new entry after the first.
    if (i == 1) OnProgramThread([&] {
        editor->Model().MoveTo(1, true);
        editor->FollowModel(true);
      });
    SendMessageA(box, EM_SETSEL, 0, -1);
    for (const char* p = i == 0 ? "1.5" : "2.5"; *p; ++p) SendMessageA(box, WM_CHAR, static_cast<unsigned char>(*p), 0);
    SendMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
  }
  PostMessageA(editor->Window(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(AnswerBox("Save Changes", IDYES));
  HWND name = WaitDialog("Series Name and Comments");
  ASSERT_NE(name, nullptr);
  SendMessageA(GetDlgItem(name, 1004), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("FRESH"));
  SendMessageA(GetDlgItem(name, 1006), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Two quarters"));
  Click(name, IDOK);
  ASSERT_TRUE(WaitFor([] { return !EditorOpen(); }));
  ASSERT_TRUE(Idle());
  DataFileSession now;
  now.Open(path);
  const int32_t fresh = now.FindSeries("FRESH");
  ASSERT_NE(fresh, 0);
  const DataFileSeriesInfo e = now.Entry(fresh);
  EXPECT_EQ(e.calendar.param, 4);
  EXPECT_EQ(e.calendar.start_year, 2001);
  EXPECT_EQ(e.calendar.start_period, 2);
  EXPECT_EQ(now.ReadSeries(fresh), (std::vector<double>{1.5, 2.5}));
  EXPECT_EQ(e.comment_count, 1);
  EXPECT_EQ(e.comments[0], "Two quarters");
  // The window lists it once it is active again.
  OnProgramThread([&] { w->Activate(); });
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Listed(w), (std::vector<std::string>{"HURON", "LYNX", "FRESH"}));
  CloseWindowOf(w);
}

// Rows of the series window dragged onto the window: stored under their
// names, the file's older A replaced, B added.
TEST(DataFileWindow, WorkspaceSeriesDroppedReplaceTheirNamesakes) {
  const std::string path = CopyOfHl("dropped.mol");
  {
    DataFileSession s;
    s.Open(path);
    CalendarScheme annual;
    annual.kind = kFreqPerYear;
    annual.param = 1;
    annual.start_year = 1950;
    annual.start_period = 1;
    s.StoreSeries({{"A", annual, 1, {-1, -2, -3}, {"older A"}}});
  }
  RunLines({"CALENDAR(Q) 1990 1", "ALLOCATE 1992:4", "SET A = T", "SET B = 2*T"});
  Command(cmd::kShowSeriesWindow);
  ASSERT_TRUE(Idle());
  MOLVSeriesList* list = SeriesWindow();
  ASSERT_NE(list, nullptr);
  MOLVDataDocument* w = OpenWithListDialog(path);
  ASSERT_NE(w, nullptr);
  Command(cmd::kTileVertical);
  ASSERT_TRUE(Idle());
  PixelBox a;
  OnProgramThread([&] {
    list->Activate();
    list->SetAll(false);
    int32_t first = -1;
    for (int32_t r = 0; r < list->GetCount(); ++r) {
      TableCellText cell;
      list->GetCell(r, 0, &cell);
      if (cell.text != "A" && cell.text != "B") continue;
      list->SetRange(r, r, true);
      if (first < 0 || cell.text == "A") first = r;
    }
    UpdateWindow(list->Window());
    list->CellRect(first, 0, false, &a);
  });
  ASSERT_EQ(list->GetSelectedCount(), 2);
  // Press on A, move over the data-file window, release there.
  HWND s = list->Window();
  const LPARAM at = MAKELPARAM((a.left + a.right) / 2, (a.top + a.bottom) / 2);
  SendMessageA(s, WM_LBUTTONDOWN, MK_LBUTTON, at);
  RECT tr;
  GetClientRect(w->Window(), &tr);
  POINT p{tr.right / 2, tr.bottom / 2};
  ClientToScreen(w->Window(), &p);
  SetCursorPos(p.x, p.y);
  ScreenToClient(s, &p);
  SendMessageA(s, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  SendMessageA(s, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Listed(w), (std::vector<std::string>{"HURON", "LYNX", "A", "B"})) << LastErrorNumber();
  // Read headless: A holds T from 1990:1 (one entry of that name), B 2*T.
  DataFileSession now;
  now.Open(path);
  int named_a = 0;
  for (const DataFileSeriesInfo& e : now.Entries()) named_a += e.name == "A";
  EXPECT_EQ(named_a, 1);
  for (const auto& [name, factor] : {std::pair<const char*, double>{"A", 1}, {"B", 2}}) {
    const int32_t record = now.FindSeries(name);
    ASSERT_NE(record, 0) << name;
    const DataFileSeriesInfo e = now.Entry(record);
    EXPECT_EQ(e.calendar.param, 4) << name;
    EXPECT_EQ(e.calendar.start_year, 1990) << name;
    EXPECT_EQ(e.calendar.start_period, 1) << name;
    EXPECT_EQ(e.offset, 0) << name;
    std::vector<double> want;
    for (int t = 1; t <= 12; ++t) want.push_back(factor * t);
    EXPECT_EQ(now.ReadSeries(record), want) << name;
  }
  OnProgramThread([&] { list->CloseWindow(); });
  CloseWindowOf(w);
}

// Export of HURON as comma-delimited text, down the page with dates: the
// file read back holds its 98 years and values.
TEST(DataFileWindow, ExportWritesTheSelectionAsCsv) {
  const std::string path = CopyOfHl("exported.mol");
  const std::string csv = Folder() + "/huron.csv";
  std::remove(csv.c_str());
  MOLVDataDocument* w = OpenWithListDialog(path);
  ASSERT_NE(w, nullptr);
  OnProgramThread([&] { w->SetRange(0, 0, true); });
  EXPECT_FALSE(OpenedMenuState(cmd::kExport) & MF_GRAYED);
  PostMessageA(Frame(), WM_COMMAND, cmd::kExport, 0);
  HWND f = WaitDialog("Export To");
  ASSERT_NE(f, nullptr);
  ChooseFile("Export To", DosPathOf(csv), 3).act(f);  // comma-delimited
  HWND d = WaitDialog("Export Organization");
  ASSERT_NE(d, nullptr);
  SendMessageA(GetDlgItem(d, 1005), BM_CLICK, 0, 0);
  if (SendMessageA(GetDlgItem(d, 1007), BM_GETCHECK, 0, 0) != BST_CHECKED)
    SendMessageA(GetDlgItem(d, 1007), BM_CLICK, 0, 0);
  Click(d, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(d); }));
  // The program thread writes once the dialog is gone.
  ASSERT_TRUE(WaitFor([&] { return Idle() && !ReadFile(csv).empty(); }));
  std::istringstream in(ReadFile(csv));
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 99u) << ReadFile(csv);
  EXPECT_NE(lines[0].find("HURON"), std::string::npos) << lines[0];
  const std::vector<double> want = CsvValues("lakehuron.csv");
  for (size_t k = 0; k < want.size(); ++k) {
    const std::string& l = lines[k + 1];
    EXPECT_EQ(l.rfind("\"" + std::to_string(1875 + k) + ":01\",", 0), 0u) << l;
    EXPECT_EQ(std::stod(l.substr(l.find(',') + 1)), want[k]) << l;
  }
  CloseWindowOf(w);
}

// ---- Import and the files of windows and DEDIT ---------------------------------------

// R's Nile as write.csv writes a data frame, imported through "Import Data",
// "Import Format" and the dates of its undated table (annual from 1871): the
// file read afterwards holds NILE with its 100 values; HURON is untouched.
TEST(DataFileWindow, ImportStoresTheSeriesOfAnRCsv) {
  const std::string path = CopyOfHl("imported.mol");
  MOLVDataDocument* w = OpenWithListDialog(path);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(OpenedMenuState(cmd::kMerge) & MF_GRAYED);
  PostMessageA(Frame(), WM_COMMAND, cmd::kMerge, 0);
  HWND f = WaitDialog("Import Data");
  ASSERT_NE(f, nullptr);
  ChooseFile("Import Data", DosPathOf(kFiles + "nile.csv"), 3).act(f);  // comma-delimited
  HWND date = nullptr;
  ASSERT_NO_FATAL_FAILURE(AnswerNileImport(&date));
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(date); }));
  ASSERT_TRUE(WaitFor([&] { return Idle() && Listed(w).size() == 4; }));
  DataFileSession now, was;
  now.Open(path);
  was.Open(Folder() + "/hl.mol");
  const std::vector<DataFileSeriesInfo> e = now.Entries();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[2].name, "YEAR");
  EXPECT_EQ(e[3].name, "NILE");
  EXPECT_EQ(FormatDateLabel(e[3].offset + 1, e[3].calendar, true), "1871:01");
  EXPECT_EQ(now.ReadSeries(e[3].record), CsvValues("nile.csv"));
  EXPECT_EQ(now.ReadSeries(e[0].record), was.ReadSeries(was.Entries()[0].record));
  CloseWindowOf(w);
}

struct ImportFormatRun {
  ImportLayout* layout;
  bool accepted = false;
};

DWORD WINAPI RunImportFormat(void* p) {
  auto* r = static_cast<ImportFormatRun*>(p);
  OnProgramThread([r] { r->accepted = RunImportFormatDialog(r->layout); });
  return 0;
}

// "Import Format" starts from the layout it is given (the header and footer
// lines and the columns to process) and hands back what the user changed.
TEST(DataFileWindow, ImportFormatShowsTheLayoutItIsGiven) {
  ImportLayout layout;
  layout.rows = 12;
  layout.columns = 4;
  layout.header_lines = 2;
  layout.footer_lines = 1;
  layout.columns_to_process = 3;
  ImportFormatRun run{&layout};
  // The dialog is modal on the program's thread: a Wine thread of its own
  // waits for it while this one answers it.
  HANDLE waiter = CreateThread(nullptr, 0, RunImportFormat, &run, 0, nullptr);
  ASSERT_NE(waiter, nullptr);
  HWND d = WaitDialog("Import Format");
  EXPECT_NE(d, nullptr);
  if (d) {
    EXPECT_EQ(Caption(GetDlgItem(d, 1004)), "File Has 12 Rows and 4 Columns");
    EXPECT_EQ(Caption(GetDlgItem(d, 1008)), "2");
    EXPECT_EQ(Caption(GetDlgItem(d, 1010)), "1");
    EXPECT_EQ(Caption(GetDlgItem(d, 1012)), "3");
    SetDlgItemTextA(d, 1008, "4");
    Click(d, IDOK);
  }
  WaitForSingleObject(waiter, INFINITE);
  CloseHandle(waiter);
  EXPECT_TRUE(run.accepted);
  EXPECT_EQ(layout.header_lines, 4);
  EXPECT_EQ(layout.footer_lines, 1);
  EXPECT_EQ(layout.columns_to_process, 3);
}

// A file a writable window shows is refused by DEDIT and by a writer (error
// 1802) and keeps its bytes; the file DEDIT edits opens read-only.
TEST(DataFileWindow, WindowAndDeditKeepOffEachOthersFile) {
  const std::string held = CopyOfHl("held.mol");
  MOLVDataDocument* w = OpenWithListDialog(held);
  ASSERT_NE(w, nullptr);
  const std::string before = ReadFile(held);
  const std::string out = RunLines({"DEDIT \"" + held + "\"", "CALENDAR(A) 1990", "ALLOCATE 1992:1", "SET X = T",
                                    "OPEN COPY \"" + held + "\"", "COPY(FORMAT=MOL) / X", "CLOSE COPY"});
  EXPECT_NE(out.find("## Unit DEDIT is in use for the data-file window of " + held), std::string::npos) << out;
  EXPECT_NE(out.find("## Unit COPY is in use for the data-file window of " + held), std::string::npos) << out;
  EXPECT_EQ(ReadFile(held), before);
  CloseWindowOf(w);

  const std::string edited = CopyOfHl("edited.mol");
  RunLines({"DEDIT \"" + edited + "\""});
  OpenRecent(edited);
  EXPECT_TRUE(AnswerBox("File is Read-Only"));
  EXPECT_TRUE(AnswerListDialog());
  MOLVDataDocument* r = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (r = DataWindowOn(edited)) != nullptr && Idle(); }));
  RestoreRecent();
  EXPECT_TRUE(OpenedMenuState(cmd::kMerge) & MF_GRAYED);
  CloseWindowOf(r);
  RunLines({"QUIT"});
}

}  // namespace
