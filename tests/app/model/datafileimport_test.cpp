#include "app/model/datafileimport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/model/datafileexport.h"
#include "core/base/missing.h"
#include "dataio/editing/datasession.h"
#include "dataio/engine/engineflags.h"
#include "dataio/register.h"
#include "tests/dataio/native/native_fixture.h"

namespace {

class DataFileImportTest : public ScratchTest<WorkspaceTest> {
 protected:
  void SetUp() override {
    ScratchTest<WorkspaceTest>::SetUp();
    RegisterSeriesFileReaders();
    DataEngine() = DataEngineFlags{};
  }
  // A file holding HURON (3 values from 1900, one comment) and LYNX.
  std::string MakeFile(const std::string& name) {
    std::FILE* f = NewFile(name);
    DataFileHandle h;
    CreateDataFile(f, &h, 4);
    AppendSeries(&h, "HURON", Annual(1900), 3, 1);
    char lines[2][kCommentLength] = {"Lake Huron level, feet"};
    SetDataFileEntryComments(&h, 1, lines);
    WriteDataFileEntry(&h);
    AppendSeries(&h, "LYNX", Annual(1821), 5, 10);
    WriteDataFileEntry(&h);
    EXPECT_TRUE(FlushDataFile(&h));
    std::fflush(f);
    return Path(name);
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name);
  }
  static const DataFileSeriesInfo* Find(const std::vector<DataFileSeriesInfo>& entries, const std::string& name) {
    for (const DataFileSeriesInfo& e : entries)
      if (e.name == name) return &e;
    return nullptr;
  }
};

// The CSV as R's write.csv writes LakeHuron (plain whole numbers in the
// first column are no dates): the dates dialog makes the series annual from
// 1875. HURON is replaced in place, its comment kept; LYNX is untouched;
// YEAR is appended.
TEST_F(DataFileImportTest, RCsvReplacesTheSeriesOfItsName) {
  const std::string path = MakeFile("hl.mol");
  DataFileSession s;
  s.Open(path);
  const std::vector<double> lynx = s.ReadSeries(s.Entries()[1].record);
  ImportDialogs dialogs;
  dialogs.dates = [](CalendarScheme* c) {
    *c = Annual(1875);
    return true;
  };
  ASSERT_EQ(ImportIntoDataFile(s, std::string(MOLV_SOURCE_DIR) + "/tests/programs/datafile_hl.files/lakehuron.csv", 3,
                               dialogs),
            2);
  const std::vector<DataFileSeriesInfo> e = s.Entries();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].name, "HURON");
  EXPECT_EQ(e[1].name, "LYNX");
  EXPECT_EQ(e[2].name, "YEAR");
  EXPECT_EQ(FormatDateLabel(e[0].offset + 1, e[0].calendar, true), "1875:01");
  EXPECT_EQ(e[0].comments[0], "Lake Huron level, feet");
  const std::vector<double> huron = s.ReadSeries(e[0].record);
  ASSERT_EQ(huron.size(), 98u);
  EXPECT_EQ(huron[0], 580.38);
  EXPECT_EQ(huron[97], 579.96);
  EXPECT_EQ(s.ReadSeries(e[1].record), lynx);
  EXPECT_EQ(s.ReadSeries(e[2].record).back(), 1972);
}

// Every table format the window exports comes back with its values.
TEST_F(DataFileImportTest, ExportedTablesReadBack) {
  struct Case {
    int type;
    const char* file;
  } cases[] = {{105, "t.xls"}, {102, "t.wk1"}, {103, "t.csv"}, {104, "t.txt"}, {110, "t.prn"}, {106, "t.dbf"},
               {107, "t.dif"}};
  for (const Case& c : cases) {
    const std::string from = MakeFile(std::string("from") + c.file + ".mol");
    DataFileSession source;
    source.Open(from);
    DataEngine().by_variable = false;
    DataEngine().dates = true;
    ASSERT_EQ(ErrorCode([&] { ExportDataFileSeries(source, {source.Entries()[0].record}, Path(c.file), c.type); }), 0)
        << c.file;
    std::FILE* f = NewFile(std::string("to") + c.file + ".mol");
    DataFileHandle h;
    CreateDataFile(f, &h, 4);
    ASSERT_TRUE(FlushDataFile(&h));
    std::fflush(f);
    DataFileSession target;
    target.Open(Path(std::string("to") + c.file + ".mol"));
    int32_t stored = 0;
    EXPECT_EQ(ErrorCode([&] { stored = ImportIntoDataFile(target, Path(c.file), SeriesImportFormat(c.type)); }), 0)
        << c.file << " " << (g_messages.empty() ? "" : g_messages.back().second);
    EXPECT_GE(stored, 1) << c.file;
    const std::vector<DataFileSeriesInfo> entries = target.Entries();
    const DataFileSeriesInfo* huron = Find(entries, "HURON");
    ASSERT_NE(huron, nullptr) << c.file;
    EXPECT_EQ(target.ReadSeries(huron->record), (std::vector<double>{1, 1.25, 1.5})) << c.file;
    EXPECT_EQ(FormatDateLabel(huron->offset + 1, huron->calendar, true), "1900:01") << c.file;
  }
}

// Dates a thousand years apart: the entries between are missing and the
// missing values met last stay in the series (a gap is counted while read,
// and filled once a value follows or the series ends).
TEST_F(DataFileImportTest, ALongGapBetweenDatesIsMissing) {
  std::FILE* f = NewFile("gap.mol");
  DataFileHandle h;
  CreateDataFile(f, &h, 4);
  ASSERT_TRUE(FlushDataFile(&h));
  std::fflush(f);
  DataFileSession s;
  s.Open(Path("gap.mol"));
  const std::string csv = Write("gap.csv", "DATE,A,B\n1990:11,1,NA\n1990:12,NA,2\n2990:11,3,NA\n");
  ASSERT_EQ(ImportIntoDataFile(s, csv, 3), 2);
  const std::vector<DataFileSeriesInfo> entries = s.Entries();
  for (const char* name : {"A", "B"}) {
    const DataFileSeriesInfo* e = Find(entries, name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(FormatDateLabel(e->offset + 1, e->calendar, true), "1990:11") << name;
    const std::vector<double> v = s.ReadSeries(e->record);
    ASSERT_EQ(v.size(), 12001u) << name;
    int valid = 0;
    for (double x : v) valid += IsValidValue(x) ? 1 : 0;
    EXPECT_EQ(valid, name[0] == 'A' ? 2 : 1) << name;
  }
  const std::vector<double> a = s.ReadSeries(Find(entries, "A")->record);
  EXPECT_EQ(a[0], 1);
  EXPECT_TRUE(IsMissing(a[1]));
  EXPECT_EQ(a[12000], 3);
  const std::vector<double> b = s.ReadSeries(Find(entries, "B")->record);
  EXPECT_EQ(b[1], 2);
  EXPECT_TRUE(IsMissing(b[12000]));
}

// An undated table takes the calendar of the dates dialog; Cancel there, or
// an error while reading, leaves the file's bytes as they were.
TEST_F(DataFileImportTest, UndatedTableAsksForDatesAndFailuresStoreNothing) {
  const std::string path = MakeFile("u.mol");
  const std::vector<uint8_t> before = Bytes(path);
  DataFileSession s;
  s.Open(path);
  const std::string csv = Write("u.csv", "A,B\n1,2\n3,4\n");
  ImportDialogs dialogs;
  dialogs.dates = [](CalendarScheme*) { return false; };
  EXPECT_EQ(ImportIntoDataFile(s, csv, 3, dialogs), 0);
  EXPECT_EQ(Bytes(path), before);
  const std::string bad = Write("bad.csv", "A,B\n1,2,3,4\n");
  EXPECT_NE(ErrorCode([&] { ImportIntoDataFile(s, bad, 3); }), 0);
  EXPECT_EQ(Bytes(path), before);

  dialogs.dates = [](CalendarScheme* c) {
    *c = PerYear(4, 2001, 2);
    return true;
  };
  ASSERT_EQ(ImportIntoDataFile(s, csv, 3, dialogs), 2);
  const std::vector<DataFileSeriesInfo> entries = s.Entries();
  const DataFileSeriesInfo* b = Find(entries, "B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(FormatDateLabel(b->offset + 1, b->calendar, true), "2001:02");
  EXPECT_EQ(s.ReadSeries(b->record), (std::vector<double>{2, 4}));
}

// The organisation dialog: header lines read the file again past them, footer
// lines and columns left out are not read, across the page makes rows series.
TEST_F(DataFileImportTest, OrganisationDialogShapesTheTable) {
  const std::string path = MakeFile("o.mol");
  DataFileSession s;
  s.Open(path);
  const std::string csv = Write("o.csv", "made by hand\nA,B,C\n1,2,3\n4,5,6\ntotal,7,9\n");
  static int asked;
  static ImportLayout seen;
  asked = 0;
  ImportDialogs dialogs;
  dialogs.organize = [](ImportLayout* l) {
    ++asked;
    seen = *l;
    l->header_lines = 1;
    l->footer_lines = 1;
    l->columns_to_process = 2;
    return true;
  };
  ASSERT_EQ(ImportIntoDataFile(s, csv, 3, dialogs), 2);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(seen.columns, 3);
  const std::vector<DataFileSeriesInfo> entries = s.Entries();
  const DataFileSeriesInfo* a = Find(entries, "A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(s.ReadSeries(a->record), (std::vector<double>{1, 4}));
  EXPECT_EQ(Find(entries, "C"), nullptr);

  const std::string across = Write("x.csv", "P,1,2,3\nQ,4,5,6\n");
  dialogs.organize = [](ImportLayout* l) {
    l->by_variable = true;
    return true;
  };
  ASSERT_EQ(ImportIntoDataFile(s, across, 3, dialogs), 2);
  const std::vector<DataFileSeriesInfo> across_entries = s.Entries();
  const DataFileSeriesInfo* q = Find(across_entries, "Q");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(s.ReadSeries(q->record), (std::vector<double>{4, 5, 6}));
  dialogs.organize = [](ImportLayout*) { return false; };
  const std::vector<uint8_t> before = Bytes(path);
  EXPECT_EQ(ImportIntoDataFile(s, across, 3, dialogs), 0);
  EXPECT_EQ(Bytes(path), before);
}

// The data editor's Import of workbooks, Lotus, DIF and text tables: "Import
// Format" shows the table's rows and columns (before the mend a workbook
// showed 0 and 0 and its OK was refused), and the series are stored. The
// workbooks: xlwt.xls, an Excel 97-2003 (BIFF8) file written by Python's
// xlwt (tests/dataio/data/sheets/workbooks.py), and out.xls, this program's
// own export (COPY(FORMAT=XLS) in the golden sheets_excel).
TEST_F(DataFileImportTest, ImportFormatShowsTheTablesRowsAndColumns) {
  const std::string programs = std::string(MOLV_SOURCE_DIR) + "/tests/programs/";
  struct Case {
    const char* file;
    int type;  // the "Import Data" file type
    int32_t footer_lines, columns;
    int32_t rows_shown, columns_shown;
    const char* series;
    const char* first;  // its first date
    std::vector<double> values;
    const char* left_out;  // a series the columns or footer leave out, or ""
  } cases[] = {
      {"sheets_excel.files/xlwt.xls", 105, 0, 3, 7, 3, "OIL", "2010:01", {12.5, 12, MissingValue, 11, 10.5, 10}, ""},
      {"sheets_excel.files/xlwt.xls", 105, 1, 2, 7, 3, "GOLD", "2010:01", {1.26, 2.51, 3.76, 5.01, 6.26}, "OIL"},
      {"sheets_excel.expect/out.xls", 105, 0, 3, 7, 3, "Y", "2010:01:04", {1e20, -0.125, 1e20, 1.0 / 3, 1e20, 1e20}, ""},
      {"sheets_lotus.files/dated.wk1", 102, 0, 3, 5, 3, "CPI", "1990:01", {-5, 5, MissingValue, 25}, ""},
      {"sheets_difdbf.files/gnumeric.dif", 107, 0, 2, 4, 2, "GDP", "1900:01", {1.5, 2.25, -3}, ""},
      {"datafile_hl.files/nile.csv", 103, 0, 2, 101, 2, "YEAR", "1900:01", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " footer " + std::to_string(c.footer_lines));
    static ImportLayout shown;
    static int asked;
    static const Case* now;
    asked = 0;
    now = &c;
    ImportDialogs dialogs;
    dialogs.organize = [](ImportLayout* l) {
      ++asked;
      shown = *l;
      l->footer_lines = now->footer_lines;
      l->columns_to_process = now->columns;
      return true;
    };
    dialogs.dates = [](CalendarScheme* cal) {
      *cal = Annual(1900);
      return true;
    };
    const std::string path = MakeFile(std::string("shown") + std::to_string(&c - cases) + ".mol");
    DataFileSession s;
    s.Open(path);
    int32_t stored = 0;
    ASSERT_EQ(ErrorCode([&] { stored = ImportIntoDataFile(s, programs + c.file, SeriesImportFormat(c.type), dialogs); }),
              0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(shown.rows, c.rows_shown);
    EXPECT_EQ(shown.columns, c.columns_shown);
    EXPECT_EQ(shown.columns_to_process, c.columns_shown);
    EXPECT_GE(stored, 1);
    const std::vector<DataFileSeriesInfo> entries = s.Entries();
    const DataFileSeriesInfo* e = Find(entries, c.series);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(FormatDateLabel(e->offset + 1, e->calendar, true), c.first);
    const std::vector<double> v = s.ReadSeries(e->record);
    if (!c.values.empty()) {
      ASSERT_EQ(v.size(), c.values.size());
      for (size_t k = 0; k < v.size(); ++k) {
        if (IsValidValue(c.values[k])) {
          EXPECT_DOUBLE_EQ(v[k], c.values[k]) << k;
        } else {
          EXPECT_FALSE(IsValidValue(v[k])) << k;
        }
      }
    }
    if (*c.left_out) {
      EXPECT_EQ(Find(entries, c.left_out), nullptr);
    }
  }
}

// A native file's series keep each series' own calendar and comments.
TEST_F(DataFileImportTest, SeriesFilesKeepCalendarsAndComments) {
  const std::string from = MakeFile("from.mol");
  const std::string path = MakeFile("n.mol");
  DataFileSession s;
  s.Open(path);
  {
    DataFileSession src;
    src.Open(from);
    src.SetNameAndComments(src.Entries()[1].record, "LYNX", {"trappings"});
  }
  ASSERT_EQ(ImportIntoDataFile(s, from, 8), 2);
  ASSERT_EQ(s.Entries().size(), 2u);
  const DataFileSeriesInfo lynx = s.Entries()[1];
  EXPECT_EQ(lynx.comments[0], "trappings");
  EXPECT_EQ(FormatDateLabel(lynx.offset + 1, lynx.calendar, true), "1821:01");
  EXPECT_EQ(s.ReadSeries(lynx.record), (std::vector<double>{10, 10.25, 10.5, 10.75, 11}));
}

}  // namespace
