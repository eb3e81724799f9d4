// Export, copy and the printed page top of a table window, over a fake
// document of three columns (Item, Qty, Price) and three rows; StringArray.
#include "framework/model/export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/base/missing.h"
#include "core/report/reportrender.h"
#include "dataio/formats/difdbf.h"
#include "dataio/formats/lotus.h"
#include "tests/framework/model/line_printer.h"
#include "tests/hook_recorder.h"

namespace {

struct Row {
  const char* item;
  int32_t qty;
  double price;
};
const Row kRows[] = {{"a", 1, 2.5}, {"b", 2, MissingValue}, {"c", 3, 4}};
const char* const kHeaders[] = {"Item", "Qty", "Price"};

// Selection: rows first..last, columns c1..c2 (none when first < 0).
class FakeDoc : public EExportDocument {
 public:
  // Bounds are inclusive and start at 0; -1 in first means that nothing is selected, whatever the
  // other three hold.
  int32_t first = -1, last = -1, c1 = -1, c2 = -1;
  std::string title = "Sales";

  bool Selected() const { return first >= 0; }
  bool HasExportSelection() override { return Selected(); }
  // The selection counts only when the caller asks for it and there is one; otherwise all three
  // rows count. With first 1 and last 2 the result is 2 - 1 + 1 = 2, as many rows as IsRowIncluded
  // accepts.
  int32_t RowCount(bool sel) override { return sel && Selected() ? last - first + 1 : 3; }
  int32_t ColumnCount(bool sel) override { return sel && Selected() ? c2 - c1 + 1 : 3; }
  bool IsRowIncluded(bool sel, int32_t r) override { return !(sel && Selected()) || (r >= first && r <= last); }
  bool IsColumnIncluded(bool sel, int32_t c) override { return !(sel && Selected()) || (c >= c1 && c <= c2); }
  void GetColumnHeader(int32_t c, std::string* text, int32_t* width, char* kind) override {
    *text = kHeaders[c];
    *width = c == 0 ? 4 : 5;
    *kind = c == 0 ? 'N' : '0';
  }
  // The return value tells which outputs are filled: a text cell sets only the text and leaves the
  // value as it was, a number sets both.
  int GetExportCell(int32_t r, int32_t c, std::string* text, double* value) override {
    const Row& row = kRows[r];
    switch (c) {
      case 0: *text = row.item; return exportcell::kText;
      case 1:
        *value = row.qty;
        *text = std::to_string(row.qty);
        return exportcell::kInteger;
      default:
        *value = row.price;
        *text = IsValidValue(row.price) ? FormatToString("%.2lf", row.price) : "NA";
        return exportcell::kReal;
    }
  }
  std::string GetTitle() override { return title; }
  bool GetPrintCell(int32_t r, int32_t c, std::string* text, int32_t* width, char* kind, int* alignment,
                    int* decimals) override {
    if (c > 2) return false;
    double value;
    // For a text cell value stays unset, so only the returned kind is used here, to choose the
    // alignment.
    const int cell = GetExportCell(r, c, text, &value);
    std::string header;
    GetColumnHeader(c, &header, width, kind);
    *alignment = cell == exportcell::kText ? tab::kLeft : tab::kRight;
    *decimals = 0;
    return true;
  }
};

// A fresh target for each call keeps the outputs apart, and closed() checks that WriteTable also
// finishes its target instead of just filling it.
std::string Write(FakeDoc& d, int kind, bool sel) {
  StringOutputTarget out;
  EXPECT_TRUE(d.WriteTable(kind, sel, out));
  EXPECT_TRUE(out.closed());
  return out.text();
}

// The same cells as a report table, written by the engine's own loop.
std::string EngineBytes(CellWriter writer) {
  // Builds by hand what the fake document yields for rows 1 and 2 and columns 0 and 1. The widths
  // and kinds repeat those of GetColumnHeader, 4 with 'N' and 5 with '0', so that the bytes can be
  // compared.
  ReportTable t;
  ReportInit(t);
  ReportDefineColumn(t, 0, 4, 'N', "Item");
  ReportDefineColumn(t, 1, 5, '0', "Qty");
  ReportSetText(t, 0, 0, ReportFlagLeft, kReportNoSpan, "b");
  ReportSetInteger(t, 0, 1, ReportFlagRight, 2);
  ReportSetText(t, 1, 0, ReportFlagLeft, kReportNoSpan, "c");
  ReportSetInteger(t, 1, 1, ReportFlagRight, 3);
  StringOutputTarget out;
  ReportWriteTable(t, writer, out);
  ReportFree(t);
  return out.text();
}

TEST(Export, SelectionRowsAndColumnsInEveryFormat) {
  FakeDoc d;
  d.first = 1, d.last = 2, d.c1 = 0, d.c2 = 1;
  EXPECT_EQ(Write(d, tablewriter::kTab, true), "Item\tQty\nb\t2\nc\t3\n");
  EXPECT_EQ(Write(d, tablewriter::kComma, true), "\"Item\",\"Qty\"\n\"b\",2\n\"c\",3\n");
  EXPECT_EQ(Write(d, tablewriter::kDif, true), EngineBytes(DifCellWriter));
  EXPECT_EQ(Write(d, tablewriter::kLotus, true), EngineBytes(LotusCellWriter));
  // Everything without selectionOnly; the missing price as the writer writes it.
  EXPECT_EQ(Write(d, tablewriter::kTab, false), "Item\tQty\tPrice\na\t1\t2.50\nb\t2\tNA\nc\t3\t4.00\n");
  EXPECT_FALSE(d.WriteTable(99, false, *std::make_unique<StringOutputTarget>()));
  // The copy takes the selection without asking.
  HookRecorder hooks;
  const TableClipboardCopy copy = MakeTableClipboardCopy(d);
  EXPECT_EQ(copy.text, "Item\tQty\nb\t2\nc\t3\n");
  EXPECT_EQ(copy.dif, EngineBytes(DifCellWriter));
  EXPECT_EQ(copy.wk1, EngineBytes(LotusCellWriter));
  EXPECT_TRUE(hooks.events.empty());
}

TEST(Export, SelectionOnlyIsAskedOnlyWithASelection) {
  HookRecorder hooks;
  FakeDoc none;
  EXPECT_FALSE(AskSelectionOnly(none));
  EXPECT_TRUE(hooks.events.empty());
  FakeDoc some;
  some.first = some.last = 0, some.c1 = some.c2 = 0;
  EXPECT_TRUE(AskSelectionOnly(some));  // the headless box takes its default, Yes
  EXPECT_EQ(hooks.events, std::vector<std::string>{"yesno Selection Only?"});
  EXPECT_EQ(ExportKindForType(102), tablewriter::kLotus);
  EXPECT_EQ(ExportKindForType(108), tablewriter::kHtml);
  EXPECT_EQ(ExportKindForType(111), tablewriter::kTex);
  // 0 stands for a type that has no table writer; ExportTableAs refuses the same type 110 in a
  // later test.
  EXPECT_EQ(ExportKindForType(110), 0);
  EXPECT_TRUE(IsBinaryTableKind(ExportKindForType(106)));
  EXPECT_FALSE(IsBinaryTableKind(ExportKindForType(104)));
}

// Writes a cell as text, then width, kind and alignment run together: [Item|4N2] is width 4, kind
// N, alignment 2. The list starts with one empty line and EndLine opens the next, so a finished
// page top leaves an empty string at the end.
struct Sink : TablePrintSink {
  std::vector<std::string> lines{""};
  void PrintCell(const std::string& text, int32_t width, char kind, int alignment, int) override {
    lines.back() += "[" + text + "|" + std::to_string(width) + kind + std::to_string(alignment) + "]";
  }
  void EndLine() override { lines.push_back(""); }
};

TEST(Export, PageTopTitleAndHeaders) {
  FakeDoc d;
  // The tab splits the title: the part before it is printed at the left, the part after it goes
  // directly before the page number, giving "Q3Page 1".
  d.title = "Sales\tQ3";
  Sink s;
  // Step 0 prints the title and a blank line, step 1 the column headers, and step 2 returns false
  // because nothing is left.
  EXPECT_TRUE(d.PrintPageTop(0, 1, false, s));
  EXPECT_TRUE(d.PrintPageTop(1, 1, false, s));
  EXPECT_FALSE(d.PrintPageTop(2, 1, false, s));
  EXPECT_EQ(s.lines, (std::vector<std::string>{"[Sales|000][Q3Page 1|003]", "", "[Item|4N2][Qty|502][Price|502]", ""}));
  FakeDoc plain;
  // Only column 2 is selected, so only Price appears; without a tab in the title the right cell
  // holds the page number alone.
  plain.first = 0, plain.last = 0, plain.c1 = 2, plain.c2 = 2;
  Sink p;
  plain.PrintPageTop(0, 12, true, p);
  plain.PrintPageTop(1, 12, true, p);
  EXPECT_EQ(p.lines, (std::vector<std::string>{"[Sales|000][Page 12|003]", "", "[Price|502]", ""}));
}

TEST(Export, PrintedTableWithItsPageTop) {
  FakeDoc d;
  d.title = "Sales\tQ3";
  LinePrinter p;
  HookRecorder hooks;
  ASSERT_TRUE(d.PrintTable(&p));
  EXPECT_TRUE(hooks.events.empty());  // nothing selected: nothing asked
  ASSERT_EQ(p.lines.size(), 6u);
  // The line is 80 characters wide: 5 for Sales and 8 for Q3Page 1 leave 67 blanks.
  EXPECT_EQ(p.lines[0], "Sales" + std::string(80 - 5 - 8, ' ') + "Q3Page 1");
  EXPECT_EQ(p.lines[1], "");
  EXPECT_EQ(p.lines[2], "Item  Qty  Price");
  // Columns of 4, 5 and 5 characters with one blank between them: the item takes places 1 to 4,
  // the quantity ends at 10 and the price at 16.
  EXPECT_EQ(p.lines[3], "a        1  2.50");
  EXPECT_EQ(p.lines[4], "b        2    NA");
  EXPECT_EQ(p.lines[5], "c        3  4.00");
  EXPECT_EQ(d.chosen_font_size, 12);
  EXPECT_EQ(p.orientation, 1);  // portrait fits
  // With a selection, and Yes to "Selection Only?": rows 1 and 2, columns 0 and 1.
  d.first = 1, d.last = 2, d.c1 = 0, d.c2 = 1;
  LinePrinter q;
  ASSERT_TRUE(d.PrintTable(&q));
  EXPECT_EQ(hooks.events, std::vector<std::string>{"yesno Selection Only?"});
  ASSERT_EQ(q.lines.size(), 5u);
  EXPECT_EQ(q.lines[2], "Item  Qty");
  EXPECT_EQ(q.lines[4], "c        3");
  // No printer: nothing printed.
  BasePrinter none;
  EXPECT_FALSE(d.PrintTable(&none));
}

TEST(Export, FilesAreWrittenWhole) {
  FakeDoc d;
  const std::string path = ::testing::TempDir() + "export_test.csv";
  // A file left by an earlier run could otherwise hide a failed write.
  std::remove(path.c_str());
  ASSERT_TRUE(ExportTableAs(d, 103, path, false));
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), Write(d, tablewriter::kComma, false));
  EXPECT_FALSE(ExportTableAs(d, 103, ::testing::TempDir() + "no such folder/x.csv", false));
  EXPECT_FALSE(ExportTableAs(d, 110, path, false));  // no export type
}

TEST(StringArray, AddGetAndTheLengthLimit) {
  StringArray a;
  a.Add("x");
  a.AddFormatted("%d-%s", 7, "y");
  EXPECT_EQ(a.Count(), 2);
  EXPECT_EQ(a.Get(0), "x");
  EXPECT_EQ(a.Get(1), "7-y");
  // Index 2 is past the end here and gives an empty string; after the next Add the same index
  // holds the cut text, 255 of 300 characters.
  EXPECT_EQ(a.Get(2), "");
  a.Add(std::string(300, 'z'));
  EXPECT_EQ(a.Get(2), std::string(255, 'z'));
  a.AddFormatted("%s", std::string(300, 'w'));
  EXPECT_EQ(a.Get(3).size(), 255u);
  a.Clear();
  EXPECT_EQ(a.Count(), 0);
}

}  // namespace
