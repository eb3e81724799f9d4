// The import preview over files as R and people write them: names, layout
// and calendar read without a value stored; the hooks asked in order.
#include "dataio/engine/importpreview.h"

#include <cstdio>
#include <string>
#include <vector>

#include "dataio/engine/importfile.h"
#include "dataio/register.h"
#include "tests/dataio/engine/engine_fixture.h"

namespace {

class ImportPreviewTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterTableImportFormats();
  }
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = ::testing::TempDir() + "preview_" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  }
  // Reads with hooks that record what they were asked.
  int Preview(int code, const std::string& path, ImportPreview* out) {
    names_.clear();
    dates_asked_ = false;
    ImportPreviewHooks hooks;
    hooks.dates = [this](CalendarScheme* c, bool dates) {
      dates_asked_ = true;
      dates_given_ = dates;
      if (!dates && answer_.kind != -1) *c = answer_;
      return answer_dates_;
    };
    hooks.name = [this](const std::string& name, int32_t series) {
      names_.push_back(std::to_string(series) + ":" + name);
      return true;
    };
    hooks.organisation = organisation_;
    return ImportPreviewRead(code, path, hooks, out);
  }
  std::vector<std::string> names_;
  bool dates_asked_ = false, dates_given_ = false, answer_dates_ = true;
  CalendarScheme answer_ = [] {
    CalendarScheme c;
    c.kind = -1;
    return c;
  }();
  std::function<bool(const PreviewLayout&, PreviewLayout*)> organisation_;
};

TEST_F(ImportPreviewTest, FilesAsRAndPeopleWriteThem) {
  ImportPreview p;
  // write.csv(data.frame(A=..., "Sepal.Length"=...)): row names under an empty header.
  const std::string csv =
      File("r.csv", "\"\",\"A\",\"Sepal.Length\"\n\"1\",1.5,10\n\"2\",2.25,20\n\"3\",3,30.125\n\"4\",0.1,-4\n");
  // An earlier reading by rows (DATA(ORG=ROWS), a native file) is not this file's.
  DataEngine().by_variable = true;
  ASSERT_EQ(Preview(kImportCommaText, csv, &p), kPreviewRead);
  EXPECT_TRUE(DataEngine().by_variable);
  DataEngine().by_variable = false;
  EXPECT_EQ(names_, (std::vector<std::string>{"1:A", "2:SEPAL_LENGTH"}));
  EXPECT_EQ(p.last_entry, 4);
  EXPECT_FALSE(p.by_rows);
  EXPECT_FALSE(p.dates);
  EXPECT_TRUE(dates_asked_);
  EXPECT_FALSE(dates_given_);
  // Numbers alone: no names, one series a column, every line an observation.
  const std::string plain = File("plain.txt", "1 10\n2 20\n3 30\n");
  ASSERT_EQ(Preview(kImportPrn, plain, &p), kPreviewRead);
  EXPECT_EQ(names_, (std::vector<std::string>{"1:", "2:"}));
  EXPECT_EQ(p.last_entry, 3);
  // Dates in the first column give the calendar, offered to the date hook.
  const std::string dated = File("q.prn", "DATE X\n1990:3 1\n1990:4 2\n1991:1 3\n");
  ASSERT_EQ(Preview(kImportPrn, dated, &p), kPreviewRead);
  EXPECT_TRUE(dates_given_);
  EXPECT_EQ(names_, (std::vector<std::string>{"1:X"}));
  EXPECT_EQ(p.calendar.kind, kFreqPerYear);
  EXPECT_EQ(p.calendar.param, 4);
  EXPECT_EQ(p.calendar.start_year, 1990);
  EXPECT_EQ(p.calendar.start_period, 3);
  EXPECT_EQ(p.last_entry, 3);
}

TEST_F(ImportPreviewTest, WhatTheDateHookChoosesIsTheCalendar) {
  ImportPreview p;
  answer_ = PerYear(4, 2001, 2);
  ASSERT_EQ(Preview(kImportPrn, File("ab.prn", "A B\n1 2\n3 4\n"), &p), kPreviewRead);
  EXPECT_EQ(FormatDateLabel(p.last_entry, p.calendar, true), "2001:03");
}

TEST_F(ImportPreviewTest, RefusalsAndCancels) {
  ImportPreview p;
  const std::string csv = File("c.csv", "A,B\n1,2\n");
  // A text file chosen as a spreadsheet or dBase file.
  for (int code : {kImportExcel, kImportLotus, kImportDBase}) EXPECT_EQ(Preview(code, csv, &p), kPreviewPlainText);
  EXPECT_TRUE(names_.empty());
  // Text without a line of fields; a binary file chosen as text.
  EXPECT_EQ(Preview(kImportPrn, File("blank.txt", "\n\n\n"), &p), kPreviewPlainText);
  EXPECT_EQ(Preview(kImportPrn, File("bin.dat", std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)), &p),
            kPreviewFailed);
  EXPECT_EQ(Preview(kImportPrn, ::testing::TempDir() + "no such file", &p), kPreviewFailed);
  // Cancel in the date dialog: no name asked.
  answer_dates_ = false;
  EXPECT_EQ(Preview(kImportCommaText, csv, &p), kPreviewFailed);
  EXPECT_TRUE(names_.empty());
  answer_dates_ = true;
  // The organisation dialog: lines before the table read it afresh.
  organisation_ = [](const PreviewLayout& found, PreviewLayout* chosen) {
    EXPECT_EQ(found.rows, 4);
    EXPECT_EQ(found.columns, 2);
    chosen->header_lines = 2;
    return true;
  };
  ASSERT_EQ(Preview(kImportCommaText, File("h.csv", "title\nsource\nA,B\n1,2\n"), &p), kPreviewRead);
  EXPECT_EQ(names_, (std::vector<std::string>{"1:A", "2:B"}));
  EXPECT_EQ(p.skip_lines, 2);
  EXPECT_EQ(p.last_entry, 1);
  organisation_ = [](const PreviewLayout&, PreviewLayout*) { return false; };
  EXPECT_EQ(Preview(kImportCommaText, csv, &p), kPreviewFailed);
}

// Workbooks as other programs and this one write them: "Import Format" is
// shown the sheet's rows and columns (the box of its cells, the header row
// and a date column counted), and what it sets shapes the table. Files:
// xlwt.xls, an Excel 97-2003 (BIFF8) workbook written by Python's xlwt, and
// gnumeric.xls, Gnumeric's BIFF7 copy (tests/dataio/data/sheets/workbooks.py);
// out.xls, this program's own BIFF3 export (COPY(FORMAT=XLS) in the golden
// sheets_excel); dated.wk1 and titled.wk1, Gnumeric's Lotus sheets.
TEST_F(ImportPreviewTest, SheetsShowTheirRowsAndColumns) {
  const std::string programs = std::string(MOLV_SOURCE_DIR) + "/tests/programs/";
  struct Case {
    int code;
    std::string file;
    int32_t header_lines, footer_lines, columns;  // what the dialog is given
    int32_t rows_shown, columns_shown;
    std::vector<std::string> names;
    const char* first;  // the first date, or "" without dates
    int32_t observations;
  } cases[] = {
      {kImportExcel, "sheets_excel.files/xlwt.xls", 0, 0, 3, 7, 3, {"1:GOLD", "2:OIL"}, "2010:01", 6},
      {kImportExcel, "sheets_excel.files/gnumeric.xls", 0, 0, 4, 5, 4, {"1:A", "2:B", "3:C"}, "2010:01", 4},
      {kImportExcel, "sheets_excel.expect/out.xls", 0, 0, 3, 7, 3, {"1:X", "2:Y"}, "2010:01:04", 6},
      {kImportLotus, "sheets_lotus.files/dated.wk1", 0, 0, 3, 5, 3, {"1:GDP", "2:CPI"}, "1990:01", 4},
      // Two title rows above the names; a footer row and the last column left out.
      {kImportLotus, "sheets_lotus.files/titled.wk1", 2, 0, 3, 7, 3, {"1:GDP", "2:CPI"}, "1990:01", 4},
      {kImportExcel, "sheets_excel.files/xlwt.xls", 0, 2, 2, 7, 3, {"1:GOLD"}, "2010:01", 4},
      {kImportLotus, "sheets_lotus.files/dated.wk1", 0, 1, 2, 5, 3, {"1:GDP"}, "1990:01", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " footer " + std::to_string(c.footer_lines));
    PreviewLayout shown;
    int asked = 0;
    organisation_ = [&](const PreviewLayout& found, PreviewLayout* chosen) {
      ++asked;
      shown = found;
      chosen->header_lines = c.header_lines;
      chosen->footer_lines = c.footer_lines;
      chosen->columns = c.columns;
      return true;
    };
    ImportPreview p;
    ASSERT_EQ(Preview(c.code, programs + c.file, &p), kPreviewRead);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(shown.rows, c.rows_shown);
    EXPECT_EQ(shown.columns, c.columns_shown);
    EXPECT_FALSE(shown.by_rows);
    EXPECT_EQ(names_, c.names);
    EXPECT_TRUE(p.dates);
    EXPECT_TRUE(dates_given_);
    EXPECT_EQ(FormatDateLabel(1, p.calendar, true), c.first);
    EXPECT_EQ(p.last_entry, c.observations);
    EXPECT_EQ(p.skip_lines, c.header_lines);
  }
}

// Text tables too: fewer columns leave out the last series (before the mend
// the count was handed to the text reader, which refused the table with
// error 1817); footer lines are no observations.
TEST_F(ImportPreviewTest, ColumnsAndFootersOfATextTable) {
  organisation_ = [](const PreviewLayout& found, PreviewLayout* chosen) {
    EXPECT_EQ(found.rows, 4);
    EXPECT_EQ(found.columns, 4);
    chosen->columns = 3;
    chosen->footer_lines = 1;
    return true;
  };
  ImportPreview p;
  const std::string csv = File("cols.csv", "DATE,A,B,C\n1990:1,1,2,3\n1990:2,4,5,6\ntotal,5,7,9\n");
  ASSERT_EQ(ErrorCode([&] { EXPECT_EQ(Preview(kImportCommaText, csv, &p), kPreviewRead); }), 0);
  EXPECT_EQ(names_, (std::vector<std::string>{"1:A", "2:B"}));
  EXPECT_EQ(p.last_entry, 2);
  EXPECT_TRUE(p.dates);
}

}  // namespace
