// The spreadsheet window's data: a deep copy of the report table, and import
// of text, Lotus, Excel and dBase tables into it (labels from the first
// line, the progress box past 200 lines, a file that is no table refused).
#include "framework/model/spreaddata.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/base/missing.h"
#include "dataio/engine/importfile.h"
#include "dataio/register.h"
#include "framework/model/export.h"
#include "tests/hook_recorder.h"

namespace {

// The prefix keeps these files apart from those of other tests in the shared temporary folder; a
// name used twice is overwritten.
std::string TempPath(const std::string& name) { return ::testing::TempDir() + "spreaddata_" + name; }

std::string WriteFile(const std::string& name, const std::string& bytes) {
  const std::string path = TempPath(name);
  // The unnamed stream is destroyed at the end of this statement, so the bytes are flushed and the
  // file closed before a test opens the path. Binary mode keeps each "\n" as one byte.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

class SpreadImport : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so one process may register the formats several times.
  void SetUp() override { RegisterTableImportFormats(); }
};

// What a cell holds, as text: "i2", "r2.5", "tb", "NA", "-" for none.
std::string CellOf(const ESpreadData& d, int32_t row, int32_t column) {
  ReportCell c;
  if (!d.GetCell(row, column, &c)) return "-";
  switch (c.kind) {
    case kReportCellInteger: return "i" + std::to_string(c.integer);
    // A missing value is stored as a real, so it has to be told apart before the number is
    // formatted.
    case kReportCellReal: return IsMissing(c.real) ? "NA" : FormatToString("r%g", c.real);
    case kReportCellText: return "t" + c.text;
    default: return "-";
  }
}

std::string Label(const ESpreadData& d, int32_t column) {
  ReportDescriptor desc;
  return d.GetColumn(column, &desc) ? desc.label : "?";
}

TEST_F(SpreadImport, CommaTextWithLabelsNumbersAndMissingValues) {
  const std::string path = WriteFile("sales.csv", "\"Item\",\"Qty\",Price\n\"b\",2,NA\n\"Cc\",3,4.25\nd,,1e3\n");
  ESpreadData d;
  ASSERT_TRUE(ImportFileInto(d, path, kImportCommaText));
  EXPECT_EQ(d.Table().rows, 3);
  EXPECT_EQ(d.Table().columns, 3);
  EXPECT_EQ(Label(d, 0), "Item");  // case kept, quotes gone
  EXPECT_EQ(Label(d, 2), "Price");
  EXPECT_EQ(CellOf(d, 0, 0), "tb");
  EXPECT_EQ(CellOf(d, 0, 1), "i2");
  // The word NA becomes a real cell holding the missing value, while the empty field in the last
  // line below leaves no cell at all.
  EXPECT_EQ(CellOf(d, 0, 2), "NA");
  EXPECT_EQ(CellOf(d, 1, 0), "tCc");
  EXPECT_EQ(CellOf(d, 1, 2), "r4.25");
  EXPECT_EQ(CellOf(d, 2, 1), "-");  // empty
  EXPECT_EQ(CellOf(d, 2, 2), "r1000");
  // Filling the table by import does not count as an edit.
  EXPECT_EQ(d.Table().modified, 0);
  // A copy is deep.
  ESpreadData copy(d);
  // The original is changed after the copy was made: with shared storage the copy would now give
  // "tchanged".
  ReportSetText(d.Table(), 0, 0, ReportFlagLeft, kReportNoSpan, "changed");
  EXPECT_EQ(CellOf(copy, 0, 0), "tb");
}

TEST_F(SpreadImport, HeaderOnlyGivesLabelledColumnsAndNoRows) {
  for (const char* text : {"Item,Qty\n", "Item\tQty\n"}) {
    const std::string path = WriteFile("header.txt", text);
    ESpreadData d;
    // Index 4 is the character just after "Item", so the separator itself picks the import type.
    ASSERT_TRUE(ImportFileInto(d, path, text[4] == ',' ? kImportCommaText : kImportTabText)) << text;
    EXPECT_EQ(d.Table().rows, 0);
    EXPECT_EQ(d.Table().columns, 2);
    EXPECT_EQ(Label(d, 1), "Qty");
  }
}

TEST_F(SpreadImport, ProgressBoxPast200Lines) {
  // The count includes the label line: 201 means "N" and the numbers 1 to 200, hence 200 rows.
  for (int lines : {200, 201}) {
    std::string text = "N\n";
    for (int i = 1; i < lines; ++i) text += std::to_string(i) + "\n";
    const std::string path = WriteFile("lines.csv", text);
    // A new recorder for each pass, in place before the import starts, so the events of one file
    // can't be taken for those of the next.
    HookRecorder hooks;
    ESpreadData d;
    ASSERT_TRUE(ImportFileInto(d, path, kImportCommaText));
    EXPECT_EQ(d.Table().rows, lines - 1);
    const bool opened = !hooks.events.empty() && hooks.events.front() == "begin Importing Data";
    EXPECT_EQ(opened, lines == 201) << lines;
    if (opened) {
      // The range ends at the number of lines, labels included, not at the 200 rows.
      EXPECT_EQ(hooks.events[1], "range 0 201");
    }
  }
}

// Writes a table through the export writers and reads it back.
class Sales : public EExportDocument {
 public:
  int32_t RowCount(bool) override { return 2; }
  int32_t ColumnCount(bool) override { return 2; }
  bool IsRowIncluded(bool, int32_t) override { return true; }
  bool IsColumnIncluded(bool, int32_t) override { return true; }
  void GetColumnHeader(int32_t c, std::string* text, int32_t* width, char* kind) override {
    *text = c == 0 ? "Region" : "Sales";
    *width = 8;
    *kind = c == 0 ? 'N' : '0';
  }
  // Numbers fill both the value and its text, as in 12.5 and "12.5"; the return value tells the
  // writer which kind of cell it has.
  int GetExportCell(int32_t r, int32_t c, std::string* text, double* value) override {
    if (c == 0) {
      *text = r == 0 ? "North" : "South";
      return exportcell::kText;
    }
    *value = r == 0 ? 12.5 : -3;
    *text = FormatToString("%g", *value);
    return exportcell::kReal;
  }
};

TEST_F(SpreadImport, WorksheetsAndDBaseFilesReadBack) {
  struct Case {
    int kind, type;
    const char* name;
  };
  for (const Case& c : {Case{tablewriter::kLotus, kImportLotus, "back.wk1"}, Case{tablewriter::kExcel, kImportExcel, "back.xls"},
                        Case{tablewriter::kDBase, kImportDBase, "back.dbf"}, Case{tablewriter::kTab, kImportTabText, "back.txt"}}) {
    Sales s;
    const std::string path = TempPath(c.name);
    {
      // The block ends the target's life before the import below opens the same path.
      FileOutputTarget out(path, true);
      ASSERT_TRUE(s.WriteTable(c.kind, false, out));
      ASSERT_FALSE(out.failed());
    }
    ESpreadData d;
    ASSERT_TRUE(ImportFileInto(d, path, c.type)) << c.name;
    EXPECT_EQ(d.Table().rows, 2) << c.name;
    // dBase field names come back in capitals; the other formats keep the case.
    EXPECT_EQ(Label(d, 0), c.type == kImportDBase ? "REGION" : "Region") << c.name;
    EXPECT_EQ(CellOf(d, 0, 0), "tNorth") << c.name;
    EXPECT_EQ(CellOf(d, 0, 1), "r12.5") << c.name;
    // Worksheets hold every number as a real; text and dBase fields give whole numbers.
    const bool sheet = c.type == kImportLotus || c.type == kImportExcel;
    EXPECT_EQ(CellOf(d, 1, 1), sheet ? "r-3" : "i-3") << c.name;
  }
}

TEST_F(SpreadImport, AFileThatIsNoTableLeavesTheTableAsItWas) {
  ESpreadData d;
  // Setting one cell in an empty table makes it 1 row by 1 column, the size checked after the
  // refusals.
  ReportSetText(d.Table(), 0, 0, ReportFlagLeft, kReportNoSpan, "kept");
  // The length of 23 is the two control bytes and the 21 characters of text.
  const std::string path = WriteFile("junk.xls", std::string("\x01\x02not a workbook at all", 23));
  // All the refusals share one table, so damage done by any of them would show in the checks that
  // follow.
  EXPECT_FALSE(ImportFileInto(d, path, kImportExcel));
  EXPECT_FALSE(ImportFileInto(d, path, kImportDBase));
  EXPECT_FALSE(ImportFileInto(d, path, kImportLotus));
  EXPECT_FALSE(ImportFileInto(d, TempPath("missing.csv"), kImportCommaText));
  EXPECT_FALSE(ImportFileInto(d, path, 108));
  EXPECT_EQ(CellOf(d, 0, 0), "tkept");
  EXPECT_EQ(d.Table().rows, 1);
  // A table wider than a window can hold is refused before anything is read.
  std::string wide;
  // Both ends are included, so the line holds 16385 labels, C0 to C16384, with a comma before each
  // but the first.
  for (int c = 0; c <= 16384; ++c) wide += (c ? ",C" : "C") + std::to_string(c);
  EXPECT_FALSE(ImportFileInto(d, WriteFile("wide.csv", wide + "\n"), kImportCommaText));
  EXPECT_EQ(d.Table().columns, 1);
}

}  // namespace
