// The data-file editor program as a user drives it: the program runs its own
// start-up on the main thread with three data files (one named by a relative
// path with folders) and an option word on its command line; the tests
// drive it from a second thread with menu commands and clicks in its
// dialogs, and read back the windows, menus, boxes and the files it writes
// (files of other formats read back by the headless program). The tests share the one program and its data-file windows, in
// order; its end (the settings written at exit) is checked when they are
// done.
#include "tests/gui/gtest_winelib.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "app/model/datafileexport.h"
#include "app/win32/graphdoc.h"
#include "app/win32/serieswindow.h"
#include "core/base/hooks.h"
#include "dataeditor/model/menustates.h"
#include "dataeditor/win32/dataappl.h"
#include "dataeditor/win32/filedoc.h"
#include "dataio/editing/datasession.h"
#include "dataio/native/datafile.h"
#include "framework/win32/state.h"
#include "framework/win32/winpaths.h"
#include "graphics/play/picture.h"
#include "tests/core/calendar/calendar_schemes.h"
#include "tests/graphics/histogram_view.h"
#include "tests/gui/common/labelfit.h"
#include "tests/gui/common/nile_import.h"
#include "tests/gui/dialog_answers.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/interactive/driving.h"
#include "tests/gui/test_files.h"

namespace {
using namespace guidialogs;
std::string g_dir;

MOLVDataAppl* App() { return MOLVDataAppl::Get(); }
HWND Frame() { return App()->Frame(); }

std::vector<std::string> Captions() {
  std::vector<std::string> out;
  for (HWND w = GetWindow(App()->MdiClient(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (!GetWindow(w, GW_OWNER)) out.push_back(Caption(w));
  return out;
}

bool HasWindow(const std::string& caption) {
  for (const std::string& c : Captions())
    if (c == caption) return true;
  return false;
}

// ---- The program's data-file windows ---------------------------------------------

MOLVFileDocument* Current() { return dynamic_cast<MOLVFileDocument*>(App()->CurrentWindow()); }

void OnProgramThread(std::function<void()> work) { RunOnThreadOf(Frame(), std::move(work)); }

// Selects the listed series of the names, as clicks in the list would.
void Select(MOLVFileDocument* w, const std::vector<std::string>& names) {
  OnProgramThread([&] {
    w->SetAll(false);
    for (int32_t i = 0; i < w->Catalog().Count(); ++i)
      if (std::find(names.begin(), names.end(), w->Catalog().Listed(i).info.name) != names.end()) w->SetRange(i, i, true);
    w->InvalidateMenus();
  });
}

std::vector<std::string> SelectedNames(MOLVFileDocument* w) {
  std::vector<std::string> out;
  for (int32_t record : w->SelectedRecords()) out.push_back(w->Session().Entry(record).name);
  return out;
}

// ---- Driving ------------------------------------------------------------------------

void Command(int id) { SendMessageA(Frame(), WM_COMMAND, static_cast<WPARAM>(id), 0); }
// A command that opens a modal dialog or box: the test goes on meanwhile,
// and Finished() waits for its end.
int g_posted = 0;
void PostCommand(int id) {
  g_posted = App()->CommandsDone();
  PostMessageA(Frame(), WM_COMMAND, static_cast<WPARAM>(id), 0);
}
bool Finished() { return WaitFor([] { return App()->CommandsDone() > g_posted; }); }

bool Enabled(int id) {
  SendMessageA(Frame(), WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(Frame())), 0);
  return !(GetMenuState(GetMenu(Frame()), static_cast<UINT>(id), MF_BYCOMMAND) & MF_GRAYED);
}

// Closes the alert box that comes and returns its text.
std::string AnswerAlert() {
  HWND box = WaitDialog("Alert");
  if (!box) return "(no box)";
  const std::string text = BoxText(box);
  Click(box, IDOK);
  WaitFor([&] { return !IsWindow(box); });
  return text;
}

void SetText(HWND dialog, int id, const std::string& text) { SetDlgItemTextA(dialog, id, text.c_str()); }

// Waits until the dialog is gone and the command that ran it has returned.
bool Closed(HWND dialog) { return WaitFor([&] { return !IsWindow(dialog); }) && Finished(); }

// Answers the file prompt with the path.
bool AnswerPrompt(const std::string& title, const std::string& path) {
  HWND d = WaitDialog(title);
  if (!d) return false;
  const int field = GetDlgItem(d, 0x47c) ? 0x47c : 0x480;
  SetDlgItemTextA(d, field, DosPathOf(path).c_str());
  Click(d, IDOK);
  return WaitFor([&] { return !IsWindow(d); });
}

// "List Which Series" as a file opens: every series.
bool AnswerListDialog() {
  HWND d = WaitDialog("List Which Series");
  if (!d) return false;
  Click(d, IDOK);
  return WaitFor([&] { return !IsWindow(d); });
}

void Activate(const std::string& path) {
  for (HWND w = GetWindow(App()->MdiClient(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (auto* doc = dynamic_cast<MOLVFileDocument*>(App()->FindByWindow(w)); doc && doc->Path() == path)
      SendMessageA(App()->MdiClient(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w), 0);
  WaitFor([&] { return Current() && Current()->Path() == path; });
}

int32_t RecordOf(MOLVFileDocument* w, const std::string& name) { return w->Session().FindSeries(name); }

// ---- Fixture files --------------------------------------------------------------------

std::string PathA() { return g_dir + "/a.mol"; }
std::string PathB() { return g_dir + "/b.mol"; }

void MakeDataFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w+b");
  DataFileHandle h;
  CreateDataFile(f, &h, 4);
  FlushDataFile(&h);
  std::fclose(f);
}

std::vector<double> Seq(int n, double from) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(from + i);
  return v;
}

// A data file written in one pass: each series annual from 1900.
void WriteSeriesFile(const std::string& path, const std::vector<std::pair<std::string, std::vector<double>>>& series) {
  std::FILE* f = std::fopen(path.c_str(), "w+b");
  ASSERT_NE(f, nullptr) << path;
  DataFileHandle h;
  CreateDataFile(f, &h, 4);
  for (const auto& [name, values] : series) {
    SelectDataFileEntry(&h, 0);
    SetDataFileEntryName(&h, name.c_str());
    SetDataFileEntryCalendar(&h, PerYear(1, 1900, 1));
    WriteDataFileValues(&h, static_cast<int32_t>(values.size()), values.data());
  }
  EXPECT_TRUE(FlushDataFile(&h));
  std::fclose(f);
}

// The file of the frequency plots, named on the command line by a path
// relative to the program's folder, with folders: series of 20, 100 and
// 300 values and the GDP of R's USMacroG (tests/gui/data).
std::string PathHist() { return g_dir + "/rel/hist.mol"; }
// The folder the program runs in: the one that holds gui-runs/.
std::string RunBase() { return g_dir.substr(0, g_dir.rfind("/gui-runs/")); }
std::string HistRelative() { return PathHist().substr(RunBase().size() + 1); }

std::vector<double> Wave(int n) {
  std::vector<double> v;
  for (int i = 1; i <= n; ++i) v.push_back(std::sin(0.37 * i) * i);
  return v;
}

// The second column of a CSV as R's write.csv writes it.
std::vector<double> SecondColumn(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  std::vector<double> values;
  while (std::getline(in, line)) {
    const size_t a = line.find(',');
    values.push_back(std::stod(line.substr(a + 1, line.find(',', a + 1) - a - 1)));
  }
  return values;
}

std::string GuiData(const std::string& name) { return std::string(MOLV_SOURCE_DIR) + "/tests/gui/data/" + name; }

// A file large enough that its sort, save and box plots take a while: 2000
// series of 500 values.
std::string PathBig() { return g_dir + "/big.mol"; }
constexpr int kBigSeries = 2000;

// a.mol: annual A (1990-1999, one comment line), B (1995-2004) and C
// (2000-2009, a fraction, a negative and a missing value); b.mol: quarterly X.
void MakeFixtures() {
  g_dir = GuiRunFolder("molvdata");
  MakeDataFile(PathA());
  MakeDataFile(PathB());
  DataFileSession a;
  a.Open(PathA());
  a.SetNameAndComments(a.ReplaceSeries(0, "A", PerYear(1, 1990, 1), Seq(10, 1)), "A", {"First line"});
  a.ReplaceSeries(0, "B", PerYear(1, 1995, 1), Seq(10, 11));
  std::vector<double> c = Seq(10, 21);
  c[0] = 21.25;
  c[1] = -0.125;
  c[2] = MissingValue;
  a.ReplaceSeries(0, "C", PerYear(1, 2000, 1), c);
  DataFileSession b;
  b.Open(PathB());
  b.ReplaceSeries(0, "X", PerYear(4, 1990, 1), Seq(8, 0.5));
  for (const char* sub : {"/tsp", "/bad"}) {
    mkdir((g_dir + sub).c_str(), 0755);
    for (const char* name : {"A.DB", "B.DB", "C.DB", "X.DB", "BAD.DB", "GOOD.DB"}) unlink((g_dir + sub + "/" + name).c_str());
  }
  std::ofstream(g_dir + "/bad/BAD.DB") << "7\n1 2\n";
  std::ofstream(g_dir + "/bad/GOOD.DB") << " 1\n2\n 1.5\n 2.5\n";
  mkdir((g_dir + "/out").c_str(), 0755);
  for (const char* name : {"v3.mol", "out/t.prn", "out/t.dbf", "out/t.xls", "out/t.wk1", "out/t.por", "out/t.dif"})
    unlink((g_dir + "/" + name).c_str());
  const std::string read_only = g_dir + "/ro.mol";
  chmod(read_only.c_str(), 0644);
  std::ofstream(read_only, std::ios::binary | std::ios::trunc) << ReadFile(PathB());
  chmod(read_only.c_str(), 0444);
  mkdir((g_dir + "/rel").c_str(), 0755);
  WriteSeriesFile(PathHist(), {{"R20", Wave(20)}, {"R100", Wave(100)}, {"R300", Wave(300)},
                               {"GDP", SecondColumn(GuiData("usmacrog.csv"))}});
  std::vector<std::pair<std::string, std::vector<double>>> big;
  for (int i = 0; i < kBigSeries; ++i) {
    std::vector<double> v = Wave(500);
    for (double& x : v) x += i;
    big.emplace_back("S" + std::to_string(kBigSeries - i), std::move(v));
  }
  WriteSeriesFile(PathBig(), big);
  unlink((g_dir + "/saved.mol").c_str());
}

// ---- Tests ------------------------------------------------------------------------------

TEST(MOLVData, ThreeFilesOnTheCommandLineTheFirstActiveTheOptionRefused) {
  // Checked by the driver before the tests: one box for /X, none for the
  // relative path with its folders.
  ASSERT_TRUE(WaitFor([] { return Captions().size() == 3; }));
  ASSERT_NE(Current(), nullptr);
  EXPECT_EQ(Current()->Path(), PathA());
  EXPECT_EQ(Caption(Frame()).substr(0, 13), "MOLVData 7.00");
}

TEST(MOLVData, MenuStatesFollowTheSelectionAndReadOnly) {
  MOLVFileDocument* a = Current();
  Select(a, {});
  EXPECT_FALSE(Enabled(dmenu::kExportMicroTsp));
  EXPECT_FALSE(Enabled(dmenu::kExportExcel));
  EXPECT_TRUE(Enabled(dmenu::kImportMicroTsp));
  EXPECT_TRUE(Enabled(dmenu::kSetLabels));
  Command(dmenu::kSelectAll);
  EXPECT_EQ(SelectedNames(a), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_TRUE(Enabled(dmenu::kExportMicroTsp));
  EXPECT_TRUE(Enabled(dmenu::kRename));
  EXPECT_FALSE(Enabled(dmenu::kScatter));
  EXPECT_FALSE(Enabled(dmenu::kCompactExpand));
  EXPECT_FALSE(Enabled(dmenu::kHelpContents));
  // A file without write permission opens read-only: it exports, but takes
  // no import and no rename.
  const std::string ro = g_dir + "/ro.mol";
  PostMessageA(Frame(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({DosPathOf(ro)})), 0);
  EXPECT_EQ(AnswerAlert(), "File is Read-Only");
  ASSERT_TRUE(AnswerListDialog());
  ASSERT_TRUE(WaitFor([&] { return Current() && Current()->Path() == ro && App()->GetActiveDocument() == Current(); }));
  MOLVFileDocument* r = Current();
  Command(dmenu::kSelectAll);
  EXPECT_TRUE(Enabled(dmenu::kExportFirst));
  EXPECT_TRUE(Enabled(dmenu::kExportDif));
  EXPECT_FALSE(Enabled(dmenu::kImportFirst));
  EXPECT_FALSE(Enabled(dmenu::kRename));
  SendMessageA(r->Window(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor([] { return Captions().size() == 3; }));
  Activate(PathA());
}

// Each Export item writes the selection in its format; the headless
// program reads every file back with the values of the data file.
TEST(MOLVData, ExportFormatsWriteWhatTheHeadlessProgramReadsBack) {
  MOLVFileDocument* a = Current();
  ASSERT_EQ(a->Path(), PathA());
  Command(dmenu::kSelectAll);
  struct Case {
    int id;
    const char* unit;
    const char* file;
    bool organised;  // the table's organisation is asked for
    const char* read;
  };
  const Case cases[] = {
      {dmenu::kExportAscii, "ASCII Data", "t.prn", true, "FORMAT=PRN,ORG=OBS"},
      {dmenu::kExportDbase, "DBase", "t.dbf", false, "FORMAT=DBF"},
      {dmenu::kExportExcel, "Excel", "t.xls", true, "FORMAT=XLS,ORG=OBS"},
      {dmenu::kExportLotus, "WKS", "t.wk1", true, "FORMAT=WKS,ORG=OBS"},
      {dmenu::kExportPortable, "Portable", "t.por", false, "FORMAT=PORTABLE"},
      {dmenu::kExportDif, "DIF", "t.dif", true, "FORMAT=DIF,ORG=OBS"},
  };
  std::string program = "CALENDAR(A) 1990\nALLOCATE 2009\nOPEN DATA " + PathA() +
                        "\nDATA(FORMAT=MOL) / A B C\nOPEN COPY mol.csv\nCOPY(FORMAT=CDF,ORG=OBS) / A B C\nCLOSE COPY\n";
  for (const Case& c : cases) {
    const std::string path = g_dir + "/out/" + c.file;
    PostCommand(c.id);
    ASSERT_TRUE(AnswerPrompt(std::string("File for ") + c.unit, path)) << c.unit;
    if (c.organised) {
      HWND d = WaitDialog("Export Organization");
      ASSERT_NE(d, nullptr) << c.unit;
      SendMessageA(GetDlgItem(d, 1005), BM_CLICK, 0, 0);
      if (SendMessageA(GetDlgItem(d, 1007), BM_GETCHECK, 0, 0) != BST_CHECKED) SendMessageA(GetDlgItem(d, 1007), BM_CLICK, 0, 0);
      Click(d, IDOK);
      ASSERT_TRUE(Closed(d)) << c.unit;
    } else {
      ASSERT_TRUE(Finished()) << c.unit;
    }
    ASSERT_TRUE(Exists(path)) << c.unit;
    program += std::string("CLEAR A B C\nOPEN DATA ") + path + "\nDATA(" + c.read + ") / A B C\nCLOSE DATA\nOPEN COPY " +
               c.file + ".csv\nCOPY(FORMAT=CDF,ORG=OBS) / A B C\nCLOSE COPY\n";
  }
  const std::string dir = g_dir + "/out";
  WriteProgram(dir, "readback", program);
  ::Command("cd '" + dir + "' && '" MOLV_HEADLESS "' /RUN readback.prg");
  const std::string want = ReadFile(dir + "/mol.csv");
  ASSERT_GT(want.size(), 9u) << ReadFile(dir + "/readback.OUT");
  // The data file's own values: A from 1990, B from 1995, C's fraction,
  // negative and missing value in 2000 to 2002.
  EXPECT_EQ(want.rfind("\"A\",\"B\",\"C\"\n1,NA,NA\n", 0), 0u) << want;
  EXPECT_NE(want.find("\nNA,17,-0.125\nNA,18,NA\n"), std::string::npos) << want;
  EXPECT_EQ(want.substr(want.size() - 9), "NA,NA,30\n") << want;
  for (const Case& c : cases)
    EXPECT_EQ(ReadFile(dir + "/" + c.file + ".csv"), want) << c.unit << "\n" << ReadFile(dir + "/readback.OUT");
}

TEST(MOLVData, ExportAndImportMicroTspInThePathFolder) {
  MOLVFileDocument* a = Current();
  App()->Prefs().path = g_dir + "/tsp";
  Command(dmenu::kSelectAll);
  Command(dmenu::kExportMicroTsp);
  EXPECT_EQ(ReadFile(g_dir + "/tsp/B.DB").substr(0, 21), "-1\n1995 2004\n 11.0000");
  EXPECT_EQ(ReadFile(g_dir + "/tsp/A.DB").substr(0, 25), "cFirst line\n-1\n1990 1999\n");
  EXPECT_TRUE(access((g_dir + "/tsp/C.DB").c_str(), F_OK) == 0);
  EXPECT_EQ(a->GetSelectedCount(), 3);
  // Into the second file: its X stays, A to C come in and are listed.
  Activate(PathB());
  MOLVFileDocument* b = Current();
  ASSERT_EQ(b->Path(), PathB());
  Command(dmenu::kImportMicroTsp);
  ASSERT_NE(RecordOf(b, "B"), 0);
  const DataFileSeriesInfo info = b->Session().Entry(RecordOf(b, "B"));
  EXPECT_EQ(info.count, 10);
  EXPECT_EQ(b->Session().ReadSeries(info.record).back(), 20.0);
  EXPECT_NE(RecordOf(b, "X"), 0);
  EXPECT_EQ(b->Session().Entry(RecordOf(b, "A")).comments[0], "First line");
  EXPECT_EQ(b->Catalog().Count(), 4);
  EXPECT_NE(std::string(Caption(App()->StatusLine())).find("3 files"), std::string::npos);
}

TEST(MOLVData, AFailingImportShowsItsBoxAndTheNextCommandWorks) {
  MOLVFileDocument* b = Current();
  App()->Prefs().path = g_dir + "/bad";
  PostCommand(dmenu::kImportMicroTsp);
  const std::string text = AnswerAlert();
  EXPECT_NE(text.find("BAD.DB"), std::string::npos) << text;
  EXPECT_NE(text.find("line 1"), std::string::npos) << text;
  ASSERT_TRUE(Finished());
  // The file after the damaged one was read.
  EXPECT_NE(RecordOf(b, "GOOD"), 0);
  // An error of a command: its box, the command ends at the loop's trap.
  Select(b, {"X", "GOOD"});
  PostCommand(dmenu::kFormPanel);
  const std::string error = AnswerAlert();
  EXPECT_NE(error.find("cannot be converted"), std::string::npos) << error;
  ASSERT_TRUE(WaitFor([] { return FindDialog("") == nullptr; }));
  EXPECT_EQ(FindDialog("Series-Panel"), nullptr);
  Select(b, {"GOOD"});
  b->scatter_x = 0;
  PostCommand(dmenu::kScatter);
  EXPECT_EQ(AnswerAlert(), "Select X Series First");
  ASSERT_TRUE(Finished());
}

TEST(MOLVData, ScatterAfterSetX) {
  MOLVFileDocument* b = Current();
  Select(b, {"A"});
  Command(dmenu::kSetScatterX);
  EXPECT_EQ(b->scatter_x, RecordOf(b, "A"));
  Select(b, {"B"});
  EXPECT_TRUE(Enabled(dmenu::kScatter));
  Command(dmenu::kScatter);
  EXPECT_TRUE(WaitFor([] { return HasWindow("A x B"); }));
  // A graph window active grays every data-file command.
  EXPECT_FALSE(Enabled(dmenu::kExportFirst));
  EXPECT_FALSE(Enabled(dmenu::kScatter));
  EXPECT_TRUE(Enabled(dmenu::kSetTypes));
  Activate(PathB());
}

TEST(MOLVData, FormPanelAsksTheResultName) {
  MOLVFileDocument* b = Current();
  ASSERT_EQ(b->Path(), PathB());
  Select(b, {"A", "B", "C"});
  PostCommand(dmenu::kFormPanel);
  HWND d = WaitDialog("Series-Panel");
  ASSERT_NE(d, nullptr);
  SetText(d, 1005, "1BAD");
  Click(d, IDOK);
  // A name that is no series name keeps the dialog.
  EXPECT_NE(AnswerAlert(), "(no box)");
  ASSERT_TRUE(IsWindow(d));
  SetText(d, 1005, "PANEL");
  Click(d, IDOK);
  ASSERT_TRUE(Closed(d));
  const int32_t r = RecordOf(b, "PANEL");
  ASSERT_NE(r, 0);
  EXPECT_EQ(b->Session().Entry(r).count, 60);
  // The result is listed and selected.
  EXPECT_EQ(b->SelectedRecords(), std::vector<int32_t>{r});
}

TEST(MOLVData, ChangeStartDateOfTwoSeries) {
  MOLVFileDocument* b = Current();
  Select(b, {"A", "C"});
  PostCommand(dmenu::kChangeStartDate);
  HWND d = WaitDialog("New Series Date");
  ASSERT_NE(d, nullptr);
  SetText(d, 1013, "2011");
  Click(d, IDOK);
  ASSERT_TRUE(Closed(d));
  for (const char* name : {"A", "C"}) {
    const DataFileSeriesInfo info = b->Session().Entry(RecordOf(b, name));
    EXPECT_EQ(FormatCalendarRange(info.calendar, info.offset + 1, info.offset + info.count, true), "A 2011:01 2020:01")
        << name;
  }
  const DataFileSeriesInfo kept = b->Session().Entry(RecordOf(b, "B"));
  EXPECT_EQ(kept.calendar.start_year, 1995);
  // The window lists what the file holds.
  for (int32_t i = 0; i < b->Catalog().Count(); ++i)
    if (b->Catalog().Listed(i).info.name == "A") {
      EXPECT_EQ(b->Catalog().Listed(i).info.calendar.start_year, 2011);
    }
}

TEST(MOLVData, SetTypesAndLabelsCancelChangesNothing) {
  EditorGraphSettings& s = App()->GraphSettings();
  PostCommand(dmenu::kSetTypes);
  HWND d = WaitDialog("Graph Types");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(SendDlgItemMessageA(d, 1004, BM_GETCHECK, 0, 0), BST_CHECKED);
  Click(d, 1006);
  Click(d, IDCANCEL);
  ASSERT_TRUE(Closed(d));
  EXPECT_EQ(s.time_series_type, 0);
  PostCommand(dmenu::kSetTypes);
  d = WaitDialog("Graph Types");
  ASSERT_NE(d, nullptr);
  Click(d, 1006);
  Click(d, 1015);
  Click(d, 1017);
  Click(d, IDOK);
  ASSERT_TRUE(Closed(d));
  EXPECT_EQ(s.time_series_type, 2);
  EXPECT_EQ(s.scatter_type, 2);
  EXPECT_FALSE(s.colour);

  PostCommand(dmenu::kSetLabels);
  d = WaitDialog("Labels");
  ASSERT_NE(d, nullptr);
  SetText(d, 1004, "Heading");
  Click(d, IDCANCEL);
  ASSERT_TRUE(Closed(d));
  EXPECT_EQ(s.header, "");
  PostCommand(dmenu::kSetLabels);
  d = WaitDialog("Labels");
  ASSERT_NE(d, nullptr);
  SetText(d, 1004, "Heading");
  SetText(d, 1013, "Left");
  Click(d, IDOK);
  ASSERT_TRUE(Closed(d));
  EXPECT_EQ(s.header, "Heading");
  EXPECT_EQ(s.left, "Left");
}

// Every label of the dialogs the program's resource file adds to the
// interactive program's (which that program's tests measure) can be read,
// each dialog opened by its menu command.
TEST(MOLVData, EveryLabelOfItsOwnDialogsCanBeRead) {
  std::set<std::string> own;
  std::istringstream rc(ReadFile(std::string(MOLV_SOURCE_DIR) + "/resources/molvdata.rc"));
  for (std::string line; std::getline(rc, line);)
    if (const size_t at = line.find(" DIALOGEX"); at != std::string::npos && line[0] != ' ') own.insert(line.substr(0, at));
  Select(Current(), {"A", "B", "C"});
  const struct {
    int command;
    const char* resource;
    const char* caption;
  } dialogs[] = {{dmenu::kAbout, "OskaneAbout", "About MOLVData"},
                 {dmenu::kFormPanel, "PanelDialog", "Series-Panel"},
                 {dmenu::kSetLabels, "LabelsDialog", "Labels"},
                 {dmenu::kSetTypes, "TypesDialog", "Graph Types"}};
  for (const auto& d : dialogs) {
    PostCommand(d.command);
    HWND w = WaitDialog(d.caption);
    ASSERT_NE(w, nullptr) << d.resource;
    for (const std::string& cut : labelfit::CutLabels(w)) ADD_FAILURE() << d.resource << ": " << cut;
    Click(w, IDCANCEL);
    ASSERT_TRUE(Closed(w)) << d.resource;
    own.erase(d.resource);
  }
  for (const std::string& name : own) ADD_FAILURE() << "no test here opens the dialog " << name;
}

TEST(MOLVData, ACancelledPromptLeavesTheFile) {
  MOLVFileDocument* b = Current();
  const std::string before = ReadFile(PathB());
  for (const auto& [id, title] : {std::pair<int, const char*>{dmenu::kImportFirst, "File for Import"},
                                  {dmenu::kExportExcel, "File for Excel"}}) {
    Select(b, {"X"});
    PostCommand(id);
    HWND d = WaitDialog(title);
    ASSERT_NE(d, nullptr) << title;
    Click(d, IDCANCEL);
    ASSERT_TRUE(Closed(d));
    EXPECT_EQ(FindDialog(""), nullptr) << title;
  }
  EXPECT_EQ(ReadFile(PathB()), before);
  EXPECT_TRUE(b->Session().IsOpen());
}

TEST(MOLVData, ExportToTheOlderVersionWritesVersionThree) {
  MOLVFileDocument* b = Current();
  Select(b, {"X", "B"});
  PostCommand(dmenu::kExportLast);
  const std::string target = g_dir + "/v3.mol";
  ASSERT_TRUE(AnswerPrompt("File for MOLV", target));
  ASSERT_TRUE(Finished());
  DataFileSession v3;
  v3.Open(target);
  EXPECT_EQ(v3.Version(), 3);
  const std::vector<DataFileSeriesInfo> entries = v3.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "X");
  EXPECT_EQ(v3.ReadSeries(entries[0].record), b->Session().ReadSeries(RecordOf(b, "X")));
  EXPECT_EQ(entries[1].name, "B");
}

TEST(MOLVData, DroppedFilesOpenAsWindows) {
  const std::string target = g_dir + "/v3.mol";
  const size_t before = Captions().size();
  PostMessageA(Frame(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({DosPathOf(target)})), 0);
  ASSERT_TRUE(AnswerListDialog());
  ASSERT_TRUE(WaitFor([&] { return Current() && Current()->Path() == target; }));
  // The window is current before the frame lists it among its children.
  EXPECT_TRUE(WaitFor([&] { return Captions().size() == before + 1; }));
  EXPECT_EQ(Current()->Catalog().Count(), 2);
  // A file that is no data file: its box, no window.
  std::ofstream(g_dir + "/text.mol") << "not a data file\n";
  PostMessageA(Frame(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({DosPathOf(g_dir + "/text.mol")})), 0);
  EXPECT_NE(AnswerAlert(), "(no box)");
  EXPECT_EQ(Captions().size(), before + 1);
}

// ---- Import on the program's data-file window ---------------------------------------

// Answers the file prompt of an Import command with the file.
bool AnswerImportPrompt(const std::string& unit, const std::string& file) { return AnswerPrompt("File for " + unit, file); }

MOLVFileDocument* RealWindow() { return dynamic_cast<MOLVFileDocument*>(App()->CurrentWindow()); }

// R's Nile as write.csv writes it, through Import From Labelled ASCII, its
// "Import Format" dialog and the dates of the undated table: NILE stored
// annual from 1871 (and the column YEAR), the window's series kept.
TEST(MOLVData, ImportLabelledAsciiIntoTheDataFileWindow) {
  MOLVFileDocument* w = RealWindow();
  ASSERT_NE(w, nullptr);
  const std::string csv = std::string(MOLV_SOURCE_DIR) + "/tests/programs/datafile_hl.files/nile.csv";
  size_t before = 0;
  {
    DataFileSession was;
    was.Open(w->Session().Path());
    ASSERT_EQ(was.FindSeries("NILE"), 0);
    ASSERT_EQ(was.FindSeries("YEAR"), 0);
    before = was.Entries().size();
  }
  EXPECT_TRUE(Enabled(dmenu::kImportFirst + 3));
  PostCommand(dmenu::kImportFirst + 3);
  ASSERT_TRUE(AnswerImportPrompt("ASCII data", csv));
  HWND date = nullptr;
  ASSERT_NO_FATAL_FAILURE(AnswerNileImport(&date));
  ASSERT_TRUE(Closed(date));
  DataFileSession now;
  now.Open(w->Session().Path());
  const int32_t nile = now.FindSeries("NILE");
  ASSERT_NE(nile, 0);
  const DataFileSeriesInfo info = now.Entry(nile);
  EXPECT_EQ(FormatDateLabel(info.offset + 1, info.calendar, true), "1871:01");
  const std::vector<double> v = now.ReadSeries(nile);
  ASSERT_EQ(v.size(), 100u);
  EXPECT_EQ(v.front(), 1120);
  EXPECT_EQ(v.back(), 740);
  // The series the window held are kept beside the two new ones.
  EXPECT_EQ(now.Entries().size(), before + 2);
  EXPECT_EQ(w->Catalog().Count(), static_cast<int>(before + 2));
}

// A dBase file (quarterly X with its dates) through Import From dBase: no
// organisation asked, X replaced by the file's values; a damaged file shows
// its box and leaves the data file's bytes.
TEST(MOLVData, ImportDBaseIntoTheDataFileWindow) {
  MOLVFileDocument* w = RealWindow();
  ASSERT_NE(w, nullptr);
  const std::string dbf = g_dir + "/x.dbf";
  {
    DataFileSession b;
    b.Open(PathB());
    ASSERT_TRUE(ExportDataFileSeries(b, {b.FindSeries("X")}, dbf, 106));
  }
  PostCommand(dmenu::kImportFirst + 5);
  ASSERT_TRUE(AnswerImportPrompt("DBase data", dbf));
  ASSERT_TRUE(Finished());
  DataFileSession now, b;
  now.Open(w->Session().Path());
  b.Open(PathB());
  const int32_t x = now.FindSeries("X");
  ASSERT_NE(x, 0);
  const DataFileSeriesInfo info = now.Entry(x);
  EXPECT_EQ(FormatDateLabel(info.offset + 1, info.calendar, true), "1990:01");
  EXPECT_EQ(now.ReadSeries(x), b.ReadSeries(b.FindSeries("X")));

  const std::string bad = g_dir + "/bad.dbf";
  std::ofstream(bad, std::ios::binary) << std::string("\x03\x7b\x01\x01\xff\xff\xff\x7f", 8);
  const std::string before = ReadFile(w->Session().Path());
  PostCommand(dmenu::kImportFirst + 5);
  ASSERT_TRUE(AnswerImportPrompt("DBase data", bad));
  EXPECT_NE(AnswerAlert(), "(no box)");
  ASSERT_TRUE(Finished());
  EXPECT_EQ(ReadFile(w->Session().Path()), before);
}

// Workbooks, Lotus sheets and DIF tables through the Import menu: "Import
// Format" shows the table's rows and columns and proposes its column count,
// and OK imports the series (before the mend a workbook showed 0 and 0 and
// OK was refused with "Value is too Small"). xlwt.xls is an Excel 97-2003
// (BIFF8) workbook written by Python's xlwt
// (tests/dataio/data/sheets/workbooks.py); out/t.xls, t.wk1 and t.dif are
// this program's own exports of a.mol's A, B and C, annual 1990 to 2009
// (ExportFormatsWriteWhatTheHeadlessProgramReadsBack).
TEST(MOLVData, ImportFormatShowsTheRowsAndColumnsOfSheets) {
  MOLVFileDocument* w = RealWindow();
  ASSERT_NE(w, nullptr);
  const std::string xlwt = std::string(MOLV_SOURCE_DIR) + "/tests/programs/sheets_excel.files/xlwt.xls";
  const struct {
    int id;
    const char* unit;
    std::string file;
    const char* shown;
    const char* proposed;  // columns to process
    const char* columns;   // typed over it, or ""
    const char* footer;
    const char* series;
    const char* first;  // its first date
    std::vector<double> head;  // its first values
    size_t count;
    const char* absent;  // a series not imported, or ""
  } cases[] = {
      // The last column and the last row left out: GOLD alone, five months.
      {dmenu::kImportFirst + 2, "Spreadsheet", xlwt, "File Has 7 Rows and 3 Columns", "3", "2", "1", "GOLD",
       "2010:01", {1.25 * 1 + 0.01, 1.25 * 2 + 0.01}, 5, "OIL"},
      {dmenu::kImportFirst + 2, "Spreadsheet", xlwt, "File Has 7 Rows and 3 Columns", "3", "", "0", "OIL",
       "2010:01", {12.5, 12}, 6, ""},
      {dmenu::kImportFirst + 2, "Spreadsheet", g_dir + "/out/t.xls", "File Has 21 Rows and 4 Columns", "4", "", "0",
       "A", "1990:01", {1, 2}, 20, ""},
      {dmenu::kImportFirst + 1, "Spreadsheet", g_dir + "/out/t.wk1", "File Has 21 Rows and 4 Columns", "4", "", "0",
       "B", "1990:01", {MissingValue, MissingValue}, 20, ""},
      {dmenu::kImportFirst + 7, "DIF", g_dir + "/out/t.dif", "File Has 21 Rows and 4 Columns", "4", "", "0", "C",
       "1990:01", {MissingValue, MissingValue}, 20, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " columns " + c.columns);
    PostCommand(c.id);
    ASSERT_TRUE(AnswerImportPrompt(c.unit, c.file));
    HWND d = WaitDialog("Import Format");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Caption(GetDlgItem(d, 1004)), c.shown);
    EXPECT_EQ(Caption(GetDlgItem(d, 1012)), c.proposed);
    EXPECT_EQ(SendMessageA(GetDlgItem(d, 1006), BM_GETCHECK, 0, 0), BST_CHECKED);  // down the page
    if (*c.columns) SetText(d, 1012, c.columns);
    SetText(d, 1010, c.footer);
    Click(d, IDOK);
    // Dated tables: no date dialog follows.
    ASSERT_TRUE(Closed(d));
    EXPECT_EQ(FindDialog(""), nullptr);
    DataFileSession now;
    now.Open(w->Session().Path());
    const int32_t record = now.FindSeries(c.series);
    ASSERT_NE(record, 0);
    const DataFileSeriesInfo info = now.Entry(record);
    EXPECT_EQ(FormatDateLabel(info.offset + 1, info.calendar, true), c.first);
    const std::vector<double> v = now.ReadSeries(record);
    ASSERT_EQ(v.size(), c.count);
    for (size_t k = 0; k < c.head.size(); ++k) {
      if (IsValidValue(c.head[k])) {
        EXPECT_EQ(v[k], c.head[k]) << k;
      } else {
        EXPECT_FALSE(IsValidValue(v[k])) << k;
      }
    }
    if (*c.absent) {
      EXPECT_EQ(now.FindSeries(c.absent), 0);
    }
    EXPECT_EQ(w->Catalog().Count(), static_cast<int>(now.Entries().size()));
  }
}

// ---- The frame's Window menu, the list dialog, plots and progress boxes ------------------

HMENU SubMenuNamed(const std::string& text) {
  HMENU bar = GetMenu(Frame());
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    char name[64] = "";
    GetMenuStringA(bar, static_cast<UINT>(i), name, sizeof name, MF_BYPOSITION);
    if (text == name) return GetSubMenu(bar, i);
  }
  return nullptr;
}

// The texts of the open windows' items a menu lists.
std::vector<std::string> WindowItems(HMENU menu) {
  std::vector<std::string> out;
  for (int i = 0; menu && i < GetMenuItemCount(menu); ++i)
    if (GetMenuItemID(menu, i) >= static_cast<UINT>(cmd::kFirstMdiChild)) {
      char text[300] = "";
      GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      out.push_back(text);
    }
  return out;
}

TEST(MOLVData, TheWindowMenuListsTheOpenWindows) {
  const std::vector<std::string> listed = WindowItems(SubMenuNamed("&Window"));
  ASSERT_EQ(listed.size(), Captions().size());
  for (const std::string& caption : Captions()) {
    const bool found = std::any_of(listed.begin(), listed.end(),
                                   [&](const std::string& item) { return item.find(caption) != std::string::npos; });
    EXPECT_TRUE(found) << caption;
  }
  EXPECT_TRUE(WindowItems(SubMenuNamed("&Graphics")).empty());
}

// The window of a file named absolutely or from the program's folder.
MOLVFileDocument* WindowOf(const std::string& path) {
  const std::string relative = path.substr(RunBase().size() + 1);
  for (HWND w = GetWindow(App()->MdiClient(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (auto* doc = dynamic_cast<MOLVFileDocument*>(App()->FindByWindow(w)); doc && (doc->Path() == path || doc->Path() == relative))
      return doc;
  return nullptr;
}

void ActivateWindow(MOLVFileDocument* w) {
  SendMessageA(App()->MdiClient(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w->Window()), 0);
  WaitFor([&] { return Current() == w; });
}

// "Names which match" shows the filter as it is: unticked until the user
// types a name to match.
TEST(MOLVData, NamesWhichMatchIsTickedOnlyByTyping) {
  PostCommand(dmenu::kList);
  HWND d = WaitDialog("List Which Series");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Caption(GetDlgItem(d, 1005)), "*");
  EXPECT_EQ(SendDlgItemMessageA(d, 1004, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendDlgItemMessageA(d, 1006, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  HWND field = GetDlgItem(d, 1005);
  SendMessageA(field, EM_SETSEL, 0, -1);
  SendMessageA(field, WM_CHAR, 'A', 0);
  EXPECT_EQ(Caption(field), "A");
  EXPECT_EQ(SendDlgItemMessageA(d, 1004, BM_GETCHECK, 0, 0), BST_CHECKED);
  Click(d, IDCANCEL);
  ASSERT_TRUE(Closed(d));
}

// The GDP bins as R's table(cut(..., right = FALSE)) counts them.
std::vector<int> GdpCounts() {
  std::ifstream in(GuiData("gdp_bins.csv"));
  std::string line;
  std::getline(in, line);
  std::vector<int> counts;
  while (std::getline(in, line)) counts.push_back(std::stoi(line.substr(line.rfind(',') + 1)));
  return counts;
}

// Each bar of a frequency plot stands on its bin of the printed value axis,
// within a pixel of the window it is shown in.
TEST(MOLVData, FrequencyPlotBarsStandOnTheirBins) {
  MOLVFileDocument* w = WindowOf(PathHist());
  ASSERT_NE(w, nullptr);
  ActivateWindow(w);
  for (const char* name : {"R20", "R100", "R300", "GDP"}) {
    Select(w, {name});
    Command(dmenu::kFrequencyPlot);
    const std::string title = std::string("Frequency Plot: ") + name;
    ASSERT_TRUE(WaitFor([&] { return HasWindow(title); })) << title;
    auto* graph = dynamic_cast<EGraphDoc*>(App()->GetActiveDocument());
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(graph->Picture(), nullptr);
    // The window's recording played at the window's size, on the thread
    // that plays it (the players share one drawing state).
    HistogramView view;
    OnProgramThread([&] {
      std::string bytes;
      graph->Picture()->SaveAs(&bytes);
      RECT r;
      GetClientRect(graph->Window(), &r);
      view = ViewHistogram(std::vector<uint8_t>(bytes.begin(), bytes.end()), r.right - r.left, r.bottom - r.top);
    });
    const bool gdp = std::string(name) == "GDP";
    ExpectBarsOnTheirBins(view, title, 1.0, gdp ? GdpCounts() : std::vector<int>{});
    if (gdp) {
      ASSERT_EQ(view.edges.size(), 17u);
      EXPECT_EQ(view.edges.front(), 1500);
      EXPECT_EQ(view.edges.back(), 9500);
    }
    SendMessageA(graph->Window(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !HasWindow(title); }));
    ActivateWindow(w);
  }
}

// The progress boxes the long work of a data-file window shows: the title
// each box showed, whether it was on the screen, how far its bar went.
struct ShownBox {
  std::string title;
  bool visible = false;
  int32_t furthest = -1;
};
std::mutex g_boxes_mutex;
std::vector<ShownBox> g_boxes;
void (*g_open_box)(const char*) = nullptr;
void (*g_set_bar)(int32_t) = nullptr;

void NoteOpenedBox(const char* title) {
  g_open_box(title);
  HWND box = Framework().progress_window;
  char shown[128] = "";
  if (box) GetDlgItemTextA(box, 1002, shown, sizeof shown);
  std::lock_guard<std::mutex> lock(g_boxes_mutex);
  g_boxes.push_back({shown, box != nullptr && IsWindowVisible(box) != 0, -1});
}
void NoteBar(int32_t position) {
  g_set_bar(position);
  std::lock_guard<std::mutex> lock(g_boxes_mutex);
  if (!g_boxes.empty()) g_boxes.back().furthest = std::max(g_boxes.back().furthest, position);
}

std::vector<ShownBox> BoxesShownBy(const std::function<void()>& work) {
  OnProgramThread([] {
    g_open_box = Hooks().open_progress_box;
    g_set_bar = Hooks().set_progress_bar;
    Hooks().open_progress_box = NoteOpenedBox;
    Hooks().set_progress_bar = NoteBar;
  });
  {
    std::lock_guard<std::mutex> lock(g_boxes_mutex);
    g_boxes.clear();
  }
  work();
  OnProgramThread([] {
    Hooks().open_progress_box = g_open_box;
    Hooks().set_progress_bar = g_set_bar;
  });
  std::lock_guard<std::mutex> lock(g_boxes_mutex);
  return g_boxes;
}

TEST(MOLVData, LongWorkShowsItsProgressBox) {
  PostMessageA(Frame(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({DosPathOf(PathBig())})), 0);
  ASSERT_TRUE(AnswerListDialog());
  ASSERT_TRUE(WaitFor([] { return WindowOf(PathBig()) != nullptr; }));
  MOLVFileDocument* w = WindowOf(PathBig());
  ActivateWindow(w);
  ASSERT_EQ(w->Catalog().Count(), kBigSeries);

  // Sort on name: "Reindexing File".
  std::vector<ShownBox> boxes = BoxesShownBy([] {
    PostCommand(dmenu::kList);
    HWND d = WaitDialog("List Which Series");
    ASSERT_NE(d, nullptr);
    SendMessageA(GetDlgItem(d, 1008), BM_CLICK, 0, 0);  // "Sort on name?"
    ASSERT_EQ(SendDlgItemMessageA(d, 1008, BM_GETCHECK, 0, 0), BST_CHECKED);
    Click(d, IDOK);
    ASSERT_TRUE(Closed(d));
  });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Reindexing File");
  EXPECT_TRUE(boxes[0].visible);
  EXPECT_EQ(w->Catalog().Listed(0).info.name, "S1");
  EXPECT_EQ(w->Catalog().Listed(1).info.name, "S10");

  // Save As of every series: "Saving File", its bar to the end.
  const std::string saved = g_dir + "/saved.mol";
  Select(w, {});
  boxes = BoxesShownBy([&] {
    PostCommand(dmenu::kSaveAs);
    ASSERT_TRUE(AnswerPrompt("Save As", saved));
    ASSERT_TRUE(Finished());
  });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Saving File");
  EXPECT_TRUE(boxes[0].visible);
  EXPECT_EQ(boxes[0].furthest, 32767);
  DataFileSession copy;
  copy.Open(saved);
  EXPECT_EQ(copy.Entries().size(), static_cast<size_t>(kBigSeries));

  // Box plots of every series: "Generating Box Plots".
  Command(dmenu::kSelectAll);
  boxes = BoxesShownBy([] {
    Command(dmenu::kBoxPlot);
    ASSERT_TRUE(WaitFor([] { return HasWindow("Box Plots"); }));
  });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Generating Box Plots");
  EXPECT_TRUE(boxes[0].visible);
  EXPECT_EQ(boxes[0].furthest, 32767);
  EXPECT_EQ(Framework().progress_window, nullptr);
}

DWORD g_failed = 0;
std::atomic<bool> g_program_done{false};

DWORD WINAPI RunTests(void*) {
  // The option word's box comes before the loop runs, quoting the word.
  if (const std::string text = AnswerAlert(); text.rfind("Unrecognizable Option /X", 0) != 0) {
    std::fprintf(stderr, "no box for the option /X: %s\n", text.c_str());
    g_failed = 1;
  }
  // Each file of the command line asks which series to list.
  for (int file = 0; file < 3; ++file)
    if (!AnswerListDialog()) {
      std::fprintf(stderr, "no \"List Which Series\" for a file of the command line\n");
      g_failed = 1;
    }
  WaitFor([] { return EApplication::Get() && Frame() && Captions().size() == 3; });
  g_failed |= RUN_ALL_TESTS();
  App()->Prefs().path = g_dir + "/tsp";
  // File > Exit with an edited series: its editor asks first, while its file
  // is open, and Yes writes the value (main reads it back).
  Activate(PathB());
  Select(Current(), {"X"});
  PostCommand(dmenu::kEdit);
  MOLVDataEditDocument* editor = nullptr;
  HWND box = nullptr;
  const bool edited = WaitFor([&] {
    for (DocumentNode* d = App()->First(); d && !editor; d = d->NextCreated())
      editor = dynamic_cast<MOLVDataEditDocument*>(d);
    if (editor) OnProgramThread([&] { UpdateWindow(editor->Window()); });
    return editor && (box = editor->EditBox()) != nullptr;
  });
  if (!edited) {
    std::fprintf(stderr, "no editor on X\n");
    g_failed = 1;
  } else {
    SendMessageA(box, EM_SETSEL, 0, -1);
    for (char c : std::string("9.75")) SendMessageA(box, WM_CHAR, static_cast<unsigned char>(c), 0);
    SendMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
  }
  PostMessageA(Frame(), WM_COMMAND, dmenu::kExit, 0);
  HWND asked = nullptr;
  WaitFor([&] { return (asked = FindDialog("")) != nullptr || g_program_done; });
  if (!asked || BoxText(asked) != "Save Changes Before Close?") {
    std::fprintf(stderr, "Exit did not ask about the edited series\n");
    g_failed = 1;
    PostMessageA(Frame(), WM_CLOSE, 0, 0);
  }
  if (asked) Click(asked, IDYES);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  // Unbuffered, so that a run ended by the time limit still shows the test it stood in.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  ::testing::InitGoogleTest(&argc, argv);
  MakeFixtures();
  if (chdir(RunBase().c_str()) != 0) return 1;
  g_program_thread = GetCurrentThreadId();
  HANDLE driver = CreateThread(nullptr, 0, RunTests, nullptr, 0, nullptr);
  const std::string command_line = PathA() + " \"" + PathB() + "\" " + HistRelative() + " /X";
  const int status = RunDataEditorProgram(GetModuleHandleA(nullptr), command_line.c_str(), SW_SHOWNORMAL);
  g_program_done = true;
  WaitForSingleObject(driver, INFINITE);
  if (status != 0) {
    std::fprintf(stderr, "the program ended with status %d\n", status);
    return 1;
  }
  // The settings were written at the end.
  HKEY key;
  char value[512] = "";
  DWORD size = sizeof value;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Oskane\\MOLVDATA", 0, KEY_READ, &key) != ERROR_SUCCESS ||
      RegQueryValueExA(key, "PATH", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
      std::string(value) != g_dir + "/tsp") {
    std::fprintf(stderr, "the settings were not written at exit: PATH=%s\n", value);
    return 1;
  }
  RegCloseKey(key);
  // The value the editor saved at Exit.
  DataFileSession b;
  b.Open(PathB());
  const std::vector<double> x = b.ReadSeries(b.FindSeries("X"));
  if (x.empty() || x[0] != 9.75) {
    std::fprintf(stderr, "the edited value of X was not saved at Exit: %g\n", x.empty() ? 0.0 : x[0]);
    return 1;
  }
  return static_cast<int>(g_failed);
}
