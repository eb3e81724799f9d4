// The Data menu's reading wizards in the wizards' program: Data (MOLV
// Format) on series selected in a data-file window, Data (Other Formats) on
// text files written as R writes them. Checked by the lines inserted and by
// what running them read.
#include "tests/gui/gtest_winelib.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/win32/datafiledoc.h"
#include "app/win32/interactive.h"
#include "app/win32/textwindow.h"
#include "core/base/missing.h"
#include "core/workspace/series.h"
#include "dataio/native/datafile.h"
#include "framework/win32/winpaths.h"
#include "tests/gui/dialog_answers.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/test_files.h"
#include "tests/gui/interactive/driver.h"
#include "tests/gui/interactive/painted.h"
#include "tests/gui/wizards/wizard_driver.h"
#include "wizards/model/workspace.h"
#include "wizards/win32/wizarddialog.h"

namespace {
using namespace idrive;
using namespace wizdrive;
constexpr int kMolvData = 10404, kOtherData = 10405;

// Monthly M 1990:1-1991:12 (1.5 t) and quarterly Q 1989:1-1990:4 (t + 0.25).
std::string WriteMonthlyAndQuarterly(const std::string& dir) {
  const std::string path = dir + "/mq.mol";
  std::FILE* f = std::fopen(path.c_str(), "w+b");
  EXPECT_NE(f, nullptr);
  DataFileHandle h;
  CreateDataFile(f, &h, 4);
  struct Series {
    const char* name;
    int32_t per_year, year, count;
    double scale, shift;
  } series[] = {{"M", 12, 1990, 24, 1.5, 0}, {"Q", 4, 1989, 8, 1, 0.25}};
  for (const Series& s : series) {
    CalendarScheme c;
    c.base = 0;
    c.kind = kFreqPerYear;
    c.param = s.per_year;
    c.start_year = static_cast<int16_t>(s.year);
    c.start_period = 1;
    std::vector<double> v;
    for (int32_t t = 1; t <= s.count; ++t) v.push_back(s.scale * t + s.shift);
    SelectDataFileEntry(&h, 0);
    SetDataFileEntryName(&h, s.name);
    SetDataFileEntryCalendar(&h, c);
    WriteDataFileValues(&h, s.count, v.data());
  }
  EXPECT_TRUE(FlushDataFile(&h));
  std::fclose(f);
  return path;
}

// Opening runs "List Which Series" on the program thread: answered here.
DWORD WINAPI OpenOnProgramThread(void* path) {
  OnProgramThread([path] { OpenDataFileWindow(*static_cast<std::string*>(path), true); });
  return 0;
}

MOLVDataDocument* OpenDataWindow(std::string path) {
  HANDLE h = CreateThread(nullptr, 0, OpenOnProgramThread, &path, 0, nullptr);
  HWND list = WaitDialog("List Which Series");
  if (list) Click(list, IDOK);
  WaitForSingleObject(h, 60000);
  CloseHandle(h);
  EXPECT_TRUE(Idle());
  return CurrentDataFileWindow();
}

// The window's last lines, for a failure's message.
std::string Tail(MOLVTextDocument* doc) {
  const std::vector<std::string> lines = Lines(doc);
  std::string out;
  for (size_t k = lines.size() > 8 ? lines.size() - 8 : 0; k < lines.size(); ++k) out += lines[k] + "\n";
  return out;
}

// The last lines from one equal to want[0] on, as many as want has, compared.
void ExpectLinesFrom(MOLVTextDocument* in, const std::vector<std::string>& want) {
  const std::vector<std::string> lines = Lines(in);
  size_t at = lines.size();
  for (size_t k = lines.size(); k-- > 0;)
    if (lines[k] == want[0]) {
      at = k;
      break;
    }
  ASSERT_LE(at + want.size(), lines.size()) << Tail(in);
  for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(lines[at + k], want[k]);
}

// The wizard writes once its last dialog is gone: its text, then the run.
bool WaitWritten(MOLVTextDocument* in, const std::string& line) {
  return WaitFor([&] { return HasLine(in, line); }) && Idle();
}

// What the run left in the workspace: the series' values at the entries
// (missing when there is no such series). The marked text runs after the
// insertion: the values are waited for.
std::vector<double> Values(const std::string& name, const std::vector<int32_t>& entries) {
  std::vector<double> out;
  auto read = [&] {
    out.clear();
    OnProgramThread([&] {
      std::string message;
      SeriesRecord* s = WizardsMayOpen() ? LookupSeriesByName(name, &message) : nullptr;
      for (int32_t t : entries) out.push_back(s ? SeriesValueAt(s, t) : MissingValue);
    });
    return !std::isnan(out.front());
  };
  WaitFor(read);
  return out;
}

bool Checked(HWND dialog, int index) {
  return SendMessageA(GetDlgItem(dialog, 1000 + index), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

TEST(DataWizards, MolvFormatReadsTheSelectedSeries) {
  MOLVTextDocument* in = Input();
  ASSERT_NE(in, nullptr);
  ASSERT_EQ(CurrentDataFileWindow(), nullptr);
  PostMessageA(Frame(), WM_COMMAND, kMolvData, 0);
  EXPECT_EQ(AnswerAlert(),
            "Open the file with File-Open MOLVData\nSelect the series you want to read\nThen choose this wizard");
  const std::string path = WriteMonthlyAndQuarterly(GuiRunFolder("datawizards"));
  MOLVDataDocument* w = OpenDataWindow(path);
  ASSERT_NE(w, nullptr);
  PostMessageA(Frame(), WM_COMMAND, kMolvData, 0);
  EXPECT_EQ(AnswerAlert(), "In the MOLVData window, select the series you want to read\nThen choose this wizard");

  OnProgramThread([w] { w->SetRange(0, 1, true); });
  const size_t before = Lines(in).size();
  // The date dialog proposes the common calendar; Cancel writes nothing.
  HWND d = OpenWizard(kMolvData, "New Series Date");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetText(d, 4), "Data");
  EXPECT_TRUE(Checked(d, 7));  // Quarterly
  EXPECT_EQ(GetText(d, 13), "1989");
  EXPECT_EQ(GetText(d, 15), "1");
  idrive::Press(d, IDCANCEL);
  ASSERT_TRUE(Closed(d));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Lines(in).size(), before);

  // The data-file window over the lower right of the input window.
  OnProgramThread([in, w] {
    RECT r;
    GetClientRect(in->Window(), &r);
    MoveWindow(w->Window(), r.right / 2, r.bottom / 2, r.right, r.bottom, TRUE);
  });
  RECT a, b, both;
  GetWindowRect(in->Window(), &a);
  GetWindowRect(w->Window(), &b);
  ASSERT_TRUE(IntersectRect(&both, &a, &b));
  ASSERT_FALSE(EqualRect(&both, &a));
  SetPasteAndExecute(true);
  d = OpenWizard(kMolvData, "New Series Date");
  ASSERT_NE(d, nullptr);
  idrive::Press(d, IDOK);
  ASSERT_TRUE(Closed(d));
  ASSERT_TRUE(WaitWritten(in, "DATA(FORMAT=MOLV) / M Q"));
  ExpectLinesFrom(in, {"OPEN DATA \"" + w->Path() + "\"", "CALENDAR(Q) 1989", "ALL 1991:04",
                       "DATA(FORMAT=MOLV) / M Q"});
  std::string step;
  ASSERT_TRUE(in->GetUndoName(&step));
  EXPECT_EQ(step, kWizardInsertionStep);
  // Run: the quarters of M (1990:1 is entry 5) are the means of its months,
  // Q is read as it is.
  EXPECT_EQ(Values("M", {5, 12}), (std::vector<double>{3, 34.5}));
  EXPECT_EQ(Values("Q", {1, 8}), (std::vector<double>{1.25, 8.25}));
  // The marked insertion ran: no block is left, nor its highlight on the
  // screen (before the mend its first lines stayed painted marked).
  ASSERT_TRUE(Idle());
  EXPECT_FALSE(in->HasSelection());
  EXPECT_EQ(WindowPixelsOff(in), 0);
  SendMessageA(w->Window(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(Idle());
}

// Data (Other Formats) on the file as the type (its index in the prompt),
// the date dialog answered with a quarterly start.
HWND ChooseOtherFile(const std::string& path, int type) {
  PostMessageA(Frame(), WM_COMMAND, kOtherData, 0);
  // The first file dialog of a fresh Wine prefix can take a minute to come
  // up on a loaded machine.
  HWND f = nullptr;
  for (int i = 0; i < 4 && !f; ++i) f = WaitDialog("Select Data File");
  if (!f) return nullptr;
  ChooseFile("Select Data File", DosPathOf(path), type).act(f);
  return f;
}

// The data-file window's "Import Format" over the table the reader found:
// its size shown, the footer lines given, OK.
void AnswerImportFormat(const std::string& size, const std::string& footer) {
  HWND d = WaitDialog("Import Format");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetText(d, 4), size);
  EXPECT_TRUE(Checked(d, 6));  // down the page
  SetText(d, 10, footer);
  idrive::Press(d, IDOK);
  ASSERT_TRUE(Closed(d));
}

// Data (Other Formats) on a comma-delimited file, its import format taken
// as found: the date dialog that follows (null where a dialog is missing).
HWND DateDialogOfCsv(const std::string& csv) {
  if (!ChooseOtherFile(csv, 4)) return nullptr;  // Comma Delimited
  HWND format = WaitDialog("Import Format");
  if (!format) return nullptr;
  idrive::Press(format, IDOK);
  if (!Closed(format)) return nullptr;
  return WaitDialog("New Series Date");
}

void AnswerQuarterly(const std::string& year, const std::string& period) {
  HWND d = WaitDialog("New Series Date");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetText(d, 4), "Data File");
  SendMessageA(GetDlgItem(d, 1007), BM_CLICK, 0, 0);
  SetText(d, 13, year);
  SetText(d, 15, period);
  idrive::Press(d, IDOK);
  ASSERT_TRUE(Closed(d));
}

TEST(DataWizards, OtherFormatsReadsALabelledCsv) {
  MOLVTextDocument* in = Input();
  SetPasteAndExecute(true);
  // As R's write.csv writes a data frame: row names under an empty header.
  const std::string csv = GuiRunFolder("datawizards") + "/ab.csv";
  std::ofstream(csv, std::ios::trunc) << "\"\",\"A\",\"B\"\n\"1\",1.5,10\n\"2\",2.25,20\n\"3\",3,30.125\n"
                                         "\"4\",0.1,-4\n";
  ASSERT_NE(ChooseOtherFile(csv, 4), nullptr);  // Comma Delimited
  AnswerImportFormat("File Has 5 Rows and 3 Columns", "0");
  AnswerQuarterly("2001", "2");
  ASSERT_TRUE(WaitWritten(in, "DATA(FORMAT=PRN,ORG=COLUMNS) 2001:02 2002:01 A B"));
  ExpectLinesFrom(in, {"OPEN DATA \"" + csv + "\"", "CALENDAR(Q) 2001:2", "ALL 2002:01",
                       "DATA(FORMAT=PRN,ORG=COLUMNS) 2001:02 2002:01 A B"});
  EXPECT_EQ(Values("A", {1, 4}), (std::vector<double>{1.5, 0.1}));
  EXPECT_EQ(Values("B", {3}), (std::vector<double>{30.125}));
}

TEST(DataWizards, OtherFormatsAsksTheNamesOfAnUnlabelledFile) {
  MOLVTextDocument* in = Input();
  SetPasteAndExecute(true);
  const std::string txt = GuiRunFolder("datawizards") + "/plain.txt";
  // A closing line that is no data: skipped as a footer line.
  std::ofstream(txt, std::ios::trunc) << "1 10\n2 20\n3 30\nEND\n";
  ASSERT_NE(ChooseOtherFile(txt, 0), nullptr);  // Text Files
  AnswerImportFormat("File Has 4 Rows and 2 Columns", "1");
  AnswerQuarterly("1990", "3");
  // The first series asks; the list given there names the second.
  HWND n = WaitDialog("Series Name");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(GetText(n, 3), "Name for Series 1");
  EXPECT_EQ(GetText(n, 4), "plain");
  SendMessageA(GetDlgItem(n, 1005), BM_CLICK, 0, 0);
  SetText(n, 7, "U V");
  idrive::Press(n, IDOK);
  ASSERT_TRUE(Closed(n));
  ASSERT_TRUE(WaitWritten(in, "DATA(FORMAT=FREE,ORG=COLUMNS) 1990:03 1991:01 U V"));
  EXPECT_EQ(FindDialog("Series Name"), nullptr);
  ExpectLinesFrom(in, {"OPEN DATA \"" + txt + "\"", "CALENDAR(Q) 1990:3", "ALL 1991:01",
                       "DATA(FORMAT=FREE,ORG=COLUMNS) 1990:03 1991:01 U V"});
  EXPECT_EQ(Values("U", {1, 3}), (std::vector<double>{1, 3}));
  EXPECT_EQ(Values("V", {2}), (std::vector<double>{20}));
}

// R's tables through Data (Other Formats) keep the calendar confirmed in the
// date dialog, annual too: the text sets it, and LINREG then dates its
// sample (tests/gui/data/make_r_exports.R writes the files).
TEST(DataWizards, OtherFormatsKeepTheConfirmedCalendar) {
  MOLVTextDocument* in = Input();
  SetPasteAndExecute(true);
  const struct {
    const char* file;
    int frequency;  // the date dialog's radio button, by index
    const char* year;
    const char* period;
    std::vector<std::string> lines;  // CALENDAR, ALL and the start of DATA
    const char* regression;          // LINREG's two lines
    const char* sample;
  } cases[] = {
      {"longley.csv", 8, "1947", "", {"CALENDAR(A) 1947", "ALL 1962:01", "DATA(FORMAT=PRN,ORG=COLUMNS) 1947:01 1962:01"},
       "LINREG EMPLOYED\n# CONSTANT GNP", "Annual Data From 1947:01 To 1962:01"},
      {"usmacrog.csv", 7, "1950", "1", {"CALENDAR(Q) 1950", "ALL 2000:04", "DATA(FORMAT=PRN,ORG=COLUMNS) 1950:01 2000:04"},
       "LINREG CONSUMPTION\n# CONSTANT DPI", "Quarterly Data From 1950:01 To 2000:04"},
      {"seatbelts.csv", 6, "1969", "1", {"CALENDAR(M) 1969", "ALL 1984:12", "DATA(FORMAT=PRN,ORG=COLUMNS) 1969:01 1984:12"},
       "LINREG DRIVERS\n# CONSTANT KMS", "Monthly Data From 1969:01 To 1984:12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string csv = std::string(MOLV_SOURCE_DIR) + "/tests/gui/data/" + c.file;
    HWND date = DateDialogOfCsv(csv);
    ASSERT_NE(date, nullptr);
    SendMessageA(GetDlgItem(date, 1000 + c.frequency), BM_CLICK, 0, 0);
    SetText(date, 13, c.year);
    if (*c.period) SetText(date, 15, c.period);
    idrive::Press(date, IDOK);
    ASSERT_TRUE(Closed(date));
    ASSERT_TRUE(WaitWritten(in, "OPEN DATA \"" + csv + "\""));
    ASSERT_TRUE(WaitFor([&] {
      for (const std::string& l : Lines(in))
        if (l.rfind(c.lines.back(), 0) == 0) return true;
      return false;
    })) << Tail(in);
    ASSERT_TRUE(Idle());
    const std::vector<std::string> lines = Lines(in);
    const auto open = std::find(lines.rbegin(), lines.rend(), "OPEN DATA \"" + csv + "\"");
    ASSERT_NE(open, lines.rend());
    const size_t at = static_cast<size_t>(lines.rend() - open);
    ASSERT_LE(at + 3, lines.size()) << Tail(in);
    EXPECT_EQ(lines[at], c.lines[0]);
    EXPECT_EQ(lines[at + 1], c.lines[1]);
    EXPECT_EQ(lines[at + 2].rfind(c.lines[2], 0), 0u) << lines[at + 2];
    // The lines have run once the series are there.
    const std::string regression = c.regression;
    const size_t newline = regression.find('\n');
    const std::string first = regression.substr(regression.find(' ') + 1, newline - regression.find(' ') - 1);
    ASSERT_FALSE(std::isnan(Values(first, {1}).front())) << first;
    ASSERT_TRUE(Idle());
    Enter(in, regression.substr(0, newline));
    Enter(in, regression.substr(newline + 1));
    EXPECT_TRUE(HasLine(in, c.sample)) << Tail(in);
  }
}

// Workbooks through Data (Other Formats): "Import Format" shows the sheet's
// rows and columns and proposes its column count (before the mend every
// workbook showed 0 and 0 and OK was refused with "Value is too Small"); the
// columns and footer lines given there shape what is written. xlwt.xls is an
// Excel 97-2003 (BIFF8) workbook written by Python's xlwt, dated.wk1 a Lotus
// sheet written by Gnumeric (tests/dataio/data/sheets/workbooks.py), and
// monthly.dbf a dBase table (tests/dataio/data/sheets/make_sheets.py).
TEST(DataWizards, OtherFormatsReadsWorkbooks) {
  MOLVTextDocument* in = Input();
  SetPasteAndExecute(true);
  const std::string programs = std::string(MOLV_SOURCE_DIR) + "/tests/programs/";
  const struct {
    std::string file;
    int type;  // the prompt's file type, by index
    const char* shown;
    const char* columns;  // typed over the proposed count, or "" to keep it
    const char* footer;
    const char* year;  // the monthly start the date dialog proposes
    std::vector<std::string> lines;  // CALENDAR, ALL and DATA
    const char* series;
    std::vector<int32_t> entries;
    std::vector<double> values;
  } cases[] = {
      {programs + "sheets_excel.files/xlwt.xls", 1, "File Has 7 Rows and 3 Columns", "", "0", "2010",
       {"CALENDAR(M) 2010", "ALL 2010:06", "DATA(FORMAT=XLS,ORG=COLUMNS) 2010:01 2010:06 GOLD OIL"}, "OIL", {1, 6},
       {12.5, 10}},
      // The last column and the last row left out.
      {programs + "sheets_excel.files/xlwt.xls", 1, "File Has 7 Rows and 3 Columns", "2", "1", "2010",
       {"CALENDAR(M) 2010", "ALL 2010:05", "DATA(FORMAT=XLS,ORG=COLUMNS) 2010:01 2010:05 GOLD"}, "GOLD", {1, 5},
       {1.25 * 1 + 0.01, 1.25 * 5 + 0.01}},
      {programs + "sheets_lotus.files/dated.wk1", 2, "File Has 5 Rows and 3 Columns", "", "0", "1990",
       {"CALENDAR(M) 1990", "ALL 1990:04", "DATA(FORMAT=WKS,ORG=COLUMNS) 1990:01 1990:04 GDP CPI"}, "GDP", {1, 4},
       {100.5, 103.5}},
      // dBase: its records fix the organisation, which is not asked.
      {programs + "sheets_difdbf.files/monthly.dbf", 5, "", "", "", "2010",
       {"CALENDAR(M) 2010", "ALL 2010:06", "DATA(FORMAT=DBF,ORG=COLUMNS) 2010:01 2010:06 PRICE VOLUME"}, "PRICE",
       {1, 6}, {1.25, 100.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " columns " + c.columns);
    ASSERT_NE(ChooseOtherFile(c.file, c.type), nullptr);
    if (*c.shown) {
      HWND format = WaitDialog("Import Format");
      ASSERT_NE(format, nullptr);
      EXPECT_EQ(GetText(format, 4), c.shown);
      EXPECT_EQ(GetText(format, 12), "3");  // the columns to process: all of them
      EXPECT_TRUE(Checked(format, 6));      // down the page
      if (*c.columns) SetText(format, 12, c.columns);
      SetText(format, 10, c.footer);
      idrive::Press(format, IDOK);
      ASSERT_TRUE(Closed(format));
    }
    // The table's dates: monthly, from its first.
    HWND date = WaitDialog("New Series Date");
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(FindDialog("Import Format"), nullptr);
    EXPECT_TRUE(Checked(date, 6));  // Monthly
    EXPECT_EQ(GetText(date, 13), c.year);
    EXPECT_EQ(GetText(date, 15), "1");
    idrive::Press(date, IDOK);
    ASSERT_TRUE(Closed(date));
    ASSERT_TRUE(WaitWritten(in, c.lines.back())) << Tail(in);
    ExpectLinesFrom(in, {"OPEN DATA \"" + c.file + "\"", c.lines[0], c.lines[1], c.lines[2]});
    EXPECT_EQ(Values(c.series, c.entries), c.values);
  }
}

// A line that starts with the text is written, and the program waits again.
bool WaitWrittenStart(MOLVTextDocument* in, const std::string& start) {
  return WaitFor([&] {
    for (const std::string& l : Lines(in))
      if (l.rfind(start, 0) == 0) return true;
    return false;
  }) && Idle();
}

// The date dialog proposes the file's own calendar: R's write.csv(longley)
// (the years as row names under an empty header) annual from 1947; a file
// without dates (write.csv(CPS1985, row.names = FALSE)) Undated, even right
// after a quarterly choice.
TEST(DataWizards, OtherFormatsProposesTheFilesCalendar) {
  MOLVTextDocument* in = Input();
  // Written, not run: only the proposals matter here.
  SetPasteAndExecute(false);
  const std::string longley = std::string(MOLV_SOURCE_DIR) + "/tests/gui/data/longley.csv";
  HWND date = DateDialogOfCsv(longley);
  ASSERT_NE(date, nullptr);
  EXPECT_TRUE(Checked(date, 8));  // Annual
  EXPECT_EQ(GetText(date, 13), "1947");
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(date, 1015)));
  // Taken as proposed.
  idrive::Press(date, IDOK);
  ASSERT_TRUE(Closed(date));
  ASSERT_TRUE(WaitWrittenStart(in, "DATA(FORMAT=PRN,ORG=COLUMNS) 1947:01 1962:01 ")) << Tail(in);

  // A quarterly choice, then the file without dates.
  const std::string cps = std::string(MOLV_SOURCE_DIR) + "/tests/gui/data/cps1985_head.csv";
  ASSERT_NE(ChooseOtherFile(longley, 4), nullptr);  // Comma Delimited
  HWND format = WaitDialog("Import Format");
  ASSERT_NE(format, nullptr);
  idrive::Press(format, IDOK);
  ASSERT_TRUE(Closed(format));
  AnswerQuarterly("1990", "1");
  ASSERT_TRUE(WaitWrittenStart(in, "DATA(FORMAT=PRN,ORG=COLUMNS) 1990:01 1993:04 ")) << Tail(in);
  date = DateDialogOfCsv(cps);
  ASSERT_NE(date, nullptr);
  EXPECT_TRUE(Checked(date, 11));  // Other
  EXPECT_TRUE(Checked(date, 19));  // Undated
  EXPECT_FALSE(Checked(date, 7));  // not Quarterly
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(date, 1013)));
  idrive::Press(date, IDCANCEL);
  ASSERT_TRUE(Closed(date));
  ASSERT_TRUE(Idle());
  SetPasteAndExecute(true);
}

}  // namespace
