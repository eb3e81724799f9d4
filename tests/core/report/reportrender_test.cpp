/*
 * Follows a report from stored cells to text: one cell is formatted with its decoration and
 * alignment, columns are fitted to their contents, and the listing or an export writer then puts
 * out the rows. Writers send their text to an output target, which may be a string, a file or a
 * callback, so results can be compared character by character. Sorting and the search for extremes
 * are tested on the same kind of table. Shown reports are also kept in a ring of the last ten,
 * from which they are restored. The ring, the output sink and the report hooks outlive a test, so
 * tests that touch them clear or put them back.
 */
#include "core/report/reportrender.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/report/reportshow.h"

namespace {

class ReportRenderTest : public ::testing::Test {
 protected:
  void SetUp() override { ReportInit(t); }
  void TearDown() override { ReportFree(t); }
  // Drops the answer of ReportFormatCell, which is false for an aside; tests that care about it
  // call the function directly.
  ReportRendered Render(int32_t row, int32_t column) {
    ReportRendered r;
    ReportFormatCell(t, row, column, &r);
    return r;
  }
  ReportTable t;
};

TEST_F(ReportRenderTest, CellsOfEveryKindWithDecorationsAndAlignment) {
  struct Case {
    int kind;  // 0 integer, 1 real, 2 text, 3 none
    uint16_t flags;
    const char* text;
    int alignment;
    int value_kind;
  };
  // Without an alignment flag a cell is centred. When several are set, right goes before left,
  // left before decimal and decimal before centre. Parentheses likewise win over brackets, and
  // stars follow the closing mark.
  const Case cases[] = {
      {0, 0, "-12", kReportAlignCentre, kReportValueInteger},
      {0, ReportFlagParens | ReportFlagRight, "(-12)", kReportAlignRight, kReportValueInteger},
      {1, ReportFlagBrackets | ReportFlagLeft, "[2.50]", kReportAlignLeft, kReportValueReal},
      {1, ReportFlagParens | ReportFlagBrackets | ReportFlagStar, "(2.50)*", kReportAlignCentre, kReportValueReal},
      {1, ReportFlagTwoStars | ReportFlagDecimal, "2.50**", kReportAlignDecimal, kReportValueReal},
      {2, ReportFlagRight | ReportFlagLeft | ReportFlagDecimal, "abc", kReportAlignRight, kReportValueText},
      {2, ReportFlagLeft | ReportFlagDecimal | ReportFlagCentre, "abc", kReportAlignLeft, kReportValueText},
      {2, ReportFlagDecimal | ReportFlagCentre | ReportFlagStar, "abc*", kReportAlignDecimal, kReportValueText},
      {3, 0, "", kReportAlignCentre, kReportValueEmpty},
  };
  int row = 0;
  for (const Case& c : cases) {
    if (c.kind == 0) ReportSetInteger(t, row, 0, c.flags, -12);
    if (c.kind == 1) {
      ReportSetReal(t, row, 0, c.flags, 2.5);
      ReportSetCellFormat(t, row, 0, "%.2lf");
    }
    if (c.kind == 2) ReportSetText(t, row, 0, c.flags, kReportNoSpan, "abc");
    // The last case sets no cell, so its row 8 lies past the end of the table and must still
    // format as an empty cell.
    const ReportRendered r = Render(row, 0);
    EXPECT_EQ(r.text, c.text) << row;
    EXPECT_EQ(r.alignment, c.alignment) << row;
    EXPECT_EQ(r.value_kind, c.value_kind) << row;
    // An integer cell gives its value as a floating-point number too.
    if (c.kind == 0) { EXPECT_EQ(r.value, -12.0); }
    if (c.kind == 1) { EXPECT_EQ(r.value, 2.5); }
    ++row;
  }
}

TEST_F(ReportRenderTest, EmptyTextTakesNoDecorationAndAsideAnswersFalse) {
  // Without this rule the empty text would come out as "()*".
  ReportSetText(t, 0, 0, ReportFlagParens | ReportFlagStar, kReportNoSpan, "");
  EXPECT_EQ(Render(0, 0).text, "");
  ReportSetInteger(t, 0, 1, ReportFlagAside, 3);
  ReportRendered r;
  // False marks the aside, but the text is filled in all the same.
  EXPECT_FALSE(ReportFormatCell(t, 0, 1, &r));
  EXPECT_EQ(r.text, "3");
  EXPECT_TRUE(ReportFormatCell(t, 0, 0, &r));
}

TEST_F(ReportRenderTest, IntegerWidthsCountDigitsAndSignOnly) {
  ReportSetInteger(t, 0, 0, 0, -15);
  ReportSetInteger(t, 0, 1, 0, 0);
  ReportSetInteger(t, 0, 2, ReportFlagParens, 12);
  ReportSetText(t, 0, 3, ReportFlagParens, kReportNoSpan, "abcd");
  // A spanning text must not widen the column it starts in: column 3 stays at the 4 characters of
  // "abcd".
  ReportSetText(t, 1, 3, ReportFlagSpan, 5, "a much longer spanning text");
  ReportFitColumnWidths(t, kReportAllColumns);
  // -15 needs 3 places and 0 needs 1. The 12 in parentheses counts 2, not 4, and the parentheses
  // around "abcd" are left out in the same way.
  const int expected[] = {3, 1, 2, 4};
  const char kinds[] = {'0', '0', '0', 'N'};
  for (int c = 0; c < 4; ++c) {
    ReportDescriptor d;
    ASSERT_TRUE(ReportGetColumn(t, c, &d));
    EXPECT_EQ(d.width, expected[c]) << c;
    EXPECT_EQ(d.kind, kinds[c]) << c;
  }
}

TEST_F(ReportRenderTest, DecimalColumnListsWithPointsLinedUp) {
  ReportDefineColumn(t, 0, 1, 'N', "X");
  ReportSetReal(t, 0, 0, ReportFlagDecimal, 1.5);
  ReportSetCellFormat(t, 0, 0, "%.1lf");
  ReportSetReal(t, 1, 0, ReportFlagDecimal, 22.125);
  ReportSetCellFormat(t, 1, 0, "%.3lf");
  // 22.125 needs 2 places before the point and 4 from the point on, which makes a width of 6. 1.5
  // is padded with one blank in front and two behind to bring its point under the other, and one
  // more blank ends each column.
  EXPECT_EQ(ReportListing(t), "  X    \n 1.5   \n22.125 \n");
  ReportDescriptor d;
  ASSERT_TRUE(ReportGetColumn(t, 0, &d));
  // The point is counted here: ".125" is 4 characters.
  EXPECT_EQ(d.digits_after, 4);
  EXPECT_EQ(d.digits_before, 2);
  EXPECT_EQ(d.width, 6);
  // Defined as 'N' above; the numbers found in the column turn it to '0'.
  EXPECT_EQ(d.kind, '0');
}

TEST_F(ReportRenderTest, SpanningCellTakesTheFollowingColumns) {
  for (int c = 0; c < 4; ++c) ReportDefineColumn(t, c, 0, 'N', std::string(1, static_cast<char>('A' + c)));
  for (int c = 0; c < 4; ++c) ReportSetText(t, 0, c, ReportFlagLeft, kReportNoSpan, "ab");
  ReportSetText(t, 1, 0, ReportFlagLeft, kReportNoSpan, "r");
  // Columns 1 to 3 are each 2 wide with a blank between them, so the span has 2 + 1 + 2 + 1 + 2 =
  // 8 places and "wide" gets 2 blanks on either side.
  ReportSetText(t, 1, 1, ReportFlagSpan | ReportFlagCentre, 3, "wide");
  ReportSetText(t, 1, 2, 0, kReportNoSpan, "zz");  // hidden under the span
  EXPECT_EQ(ReportListing(t),
            "A  B  C  D  \n"
            "ab ab ab ab \n"
            "r    wide   \n");
}

TEST_F(ReportRenderTest, SortPutsNonRealRowsFirstAndMovesNoCells) {
  ReportSetReal(t, 0, 1, 0, 3.0);
  ReportSetText(t, 1, 1, 0, kReportNoSpan, "t");
  ReportSetReal(t, 2, 1, 0, 1.0);
  ReportSetReal(t, 3, 1, 0, MissingValue);
  ReportSetReal(t, 4, 1, 0, 2.0);
  // Column 0 records where each row was first set, so the order can be read off after the sort on
  // column 1.
  for (int r = 0; r < 5; ++r) ReportSetInteger(t, r, 0, 0, r);
  // A copy of the raw bytes, to prove that sorting rearranges only how rows are reached and leaves
  // the records alone.
  const std::vector<uint8_t> cells(ReportBytes(t.cells), ReportBytes(t.cells) + t.cells->count);
  ReportSortRows(t, 1);
  EXPECT_EQ(std::vector<uint8_t>(ReportBytes(t.cells), ReportBytes(t.cells) + t.cells->count), cells);
  ReportCell cell;
  std::vector<int> order;
  for (int r = 0; r < 5; ++r) {
    ReportGetCell(t, r, 0, &cell);
    order.push_back(cell.integer);
  }
  ASSERT_EQ(order.size(), 5u);
  // Text and missing value both count as not real. Either may come first, as no order between them
  // is promised.
  EXPECT_TRUE((order[0] == 1 && order[1] == 3) || (order[0] == 3 && order[1] == 1));
  EXPECT_EQ((std::vector<int>{order[2], order[3], order[4]}), (std::vector<int>{2, 4, 0}));
}

TEST_F(ReportRenderTest, ExtremeTakesTheFirstOfEqualValidReals) {
  ReportSetReal(t, 0, 0, 0, MissingValue);
  // The largest number in the table, yet an integer cell, so it must not be taken for the maximum.
  ReportSetInteger(t, 0, 1, 0, 100);
  ReportSetReal(t, 1, 0, 0, 5.0);
  ReportSetReal(t, 1, 1, 0, -2.0);
  ReportSetReal(t, 2, 0, 0, 5.0);
  ReportSetReal(t, 2, 1, 0, -2.0);
  int32_t row = -1, column = -1;
  ASSERT_TRUE(ReportFindExtreme(t, -1, kReportLastIndex, -1, kReportLastIndex, true, &row, &column));
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 0);
  ASSERT_TRUE(ReportFindExtreme(t, -1, kReportLastIndex, -1, kReportLastIndex, false, &row, &column));
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 1);
  // Row 0 has only a missing value and an integer, so there is no extreme to report.
  EXPECT_FALSE(ReportFindExtreme(t, 0, 0, -1, kReportLastIndex, true, &row, &column));
}

// A small table of every cell kind for the writers.
void FillSmallTable(ReportTable& t) {
  // The trailing blanks are there to be trimmed: the exports below expect plain "Name".
  ReportDefineColumn(t, 0, 0, 'N', "Name  ");
  ReportDefineColumn(t, 1, 0, 'N', "Value");
  // Has a character for each kind of HTML escape tested, and no tab, so the tab format can write
  // it as it stands.
  ReportSetText(t, 0, 0, ReportFlagLeft, kReportNoSpan, "a<b & \"c\"");
  ReportSetReal(t, 0, 1, ReportFlagParens, 1.25);
  ReportSetCellFormat(t, 0, 1, "%.2lf");
  ReportSetInteger(t, 1, 1, 0, 7);
}

TEST_F(ReportRenderTest, TabExportWritesTabsBetweenCells) {
  FillSmallTable(t);
  StringOutputTarget out;
  ASSERT_TRUE(ReportExport(t, 1, out));
  // The number in parentheses as the number: a spreadsheet reads "(1.25)" as -1.25.
  EXPECT_EQ(out.text(), "Name\tValue\na<b & \"c\"\t1.25\n\t7\n");
  // The export closes its target itself.
  EXPECT_TRUE(out.closed());
}

// A real cell without a format of its own: the data formats take its value
// exactly, decorations kept; HTML and TeX show it as the listing does.
TEST_F(ReportRenderTest, DataExportsKeepTheValueOfACellWithoutAFormat) {
  ReportDefineColumn(t, 0, 0, 'N', "A");
  ReportDefineColumn(t, 1, 0, 'N', "B");
  ReportSetReal(t, 0, 0, 0, 1.23e-9);
  ReportSetReal(t, 0, 1, ReportFlagStar, 123456789.125);
  ReportSetReal(t, 1, 0, 0, 0.1);
  ReportSetCellFormat(t, 1, 0, "%.2lf");
  struct Case {
    int format_code;
    const char* text;
  };
  for (const Case& c : {Case{14, "\"A\",\"B\"\n1.23e-09,123456789.125*\n0.10,\"\"\n"},
                        Case{1, "A\tB\n1.23e-09\t123456789.125*\n0.10\t\n"},
                        Case{18, "$0.000000$ & $123456789.125000*$"}}) {
    StringOutputTarget out;
    ASSERT_TRUE(ReportExport(t, c.format_code, out));
    // Looks for a part of the output, because the text given for code 18 is only a piece of a row.
    EXPECT_NE(out.text().find(c.text), std::string::npos) << c.format_code << ": " << out.text();
  }
  // The default format shows six decimals, so 1.23e-9 appears as zero in the listing, while the
  // data formats above keep it.
  EXPECT_NE(ReportListing(t).find("0.000000 123456789.125000*"), std::string::npos) << ReportListing(t);
}

TEST_F(ReportRenderTest, HtmlExportEscapesText) {
  FillSmallTable(t);
  StringOutputTarget out;
  ASSERT_TRUE(ReportExport(t, 15, out));
  // HTML shows the number with its parentheses, unlike the tab export. The position without a cell
  // still gets an empty TD, or the 7 would move into the first column.
  EXPECT_EQ(out.text(),
            "<TABLE BORDER=1>\n"
            "<TR><TH align=left>Name<TH align=left>Value</TR>\n"
            "<TR><TD>a&lt;b &amp; &quot;c&quot;<TD align=right>(1.25)</TR>\n"
            "<TR><TD><TD align=right>7</TR>\n"
            "</TABLE>\n");
}

TEST_F(ReportRenderTest, ExportThroughAFileAndUnknownFormats) {
  FillSmallTable(t);
  const std::string path = ::testing::TempDir() + "report_export.txt";
  {
    // The inner block ends the life of the target before the file is read back.
    FileOutputTarget out(path);
    ASSERT_TRUE(out.is_open());
    ASSERT_TRUE(ReportExport(t, 17, out));
  }
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "Name\tValue\na<b & \"c\"\t1.25\n\t7\n");
  std::remove(path.c_str());

  StringOutputTarget out;
  EXPECT_FALSE(ReportExport(t, 12, out));  // no writer for this format here
  // A format that is refused must not have written anything first.
  EXPECT_EQ(out.text(), "");
}

TEST_F(ReportRenderTest, FailedWriteIsAnError) {
  FillSmallTable(t);
  // Refuses every write, so the export fails at its first output.
  CallbackOutputTarget out([](std::string_view) { return false; });
  ErrorTrapScope trap;
  try {
    ReportExport(t, 15, out);
    // Reached only if the export returns normally; FAIL records the failure and leaves the test.
    FAIL() << "no error";
  } catch (const InterpreterUnwind& e) {
    EXPECT_EQ(e.code, 1808);
  }
}

TEST_F(ReportRenderTest, WriterMessagesFollowTheTable) {
  FillSmallTable(t);
  // Static, so that the lambda below can use it without a capture. It outlives the test body and
  // is therefore cleared before use.
  static std::string log;
  log.clear();
  CellWriter spy = [](OutputTarget&, int message, int32_t row, int32_t column, const char* text, const void* value,
                      const char* format) {
    log += std::to_string(message) + ":" + std::to_string(row) + "," + std::to_string(column);
    if (message == kCellHeader) log += "/" + std::to_string(static_cast<const CellHeaderRecord*>(value)->kind);
    // The value arrives as a pointer to double for integer cells too, so 7 is logged as 7.000000.
    if (message == kCellReal || message == kCellInteger) log += "=" + std::to_string(*static_cast<const double*>(value));
    log += " ";
  };
  StringOutputTarget out;
  ReportWriteTable(t, spy, out);
  // The table opens with 3 rows, as the header counts as row 0 and the body is numbered from 1.
  // Each row is enclosed between messages 2 and 3. Row 1 sends a text (6) and a real (8), row 2 an
  // empty cell (10) and an integer (9), and 12 and 13 come after the last row.
  EXPECT_EQ(log,
            "1:3,2 2:0,0 4:0,0/6 4:0,1/6 3:0,0 2:1,0 6:1,0 8:1,1=1.250000 3:1,0 "
            "2:2,0 10:2,0 9:2,1=7.000000 3:2,0 12:0,0 13:0,0 ");
}

std::string g_captured;
bool Capture(int message, void*, const char* text) {
  // Other messages are accepted but add no text.
  if (message == 5) g_captured += text;
  return true;
}
// Removes the blanks before each newline, so the expected text need not spell out column padding.
// Blanks after the last newline are kept.
std::string TrimLineEnds(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n')
      while (!out.empty() && out.back() == ' ') out.pop_back();
    out += c;
  }
  return out;
}

TEST_F(ReportRenderTest, ShowReportListsAndKeepsTheLastTen) {
  // The ring is shared by the whole process and may hold reports from earlier tests.
  ClearRecentReports();
  ReportDefineColumn(t, 0, 0, 'N', "N");
  ReportSetInteger(t, 0, 0, 0, 42);
  g_captured.clear();
  const OutputSink old = SetOutputSink(Capture, nullptr);
  ShowReport(t, nullptr);
  ShowReport(t, "Title");
  // Must come before the old sink is put back, so that a line still waiting goes to Capture.
  FlushOutputLine();
  SetOutputSink(old);
  EXPECT_EQ(TrimLineEnds(g_captured), "N\n42\n\nTitle\nN\n42\n\n");
  // With no window opener set, the titled report is kept in the ring as well.
  ASSERT_EQ(RecentReports().size(), 2u);
  EXPECT_EQ(RecentReports().back().title, "Title");

  const OutputSink quiet = SetOutputSink([](int, void*, const char*) { return true; }, nullptr);
  // Together with the two above, fourteen reports are shown. The ten that remain hold 2 to 11,
  // oldest in front.
  for (int i = 0; i < 12; ++i) {
    ReportSetInteger(t, 0, 0, 0, i);
    ShowReport(t, nullptr);
  }
  SetOutputSink(quiet);
  ASSERT_EQ(RecentReports().size(), kRecentReportCount);
  ReportCell cell;
  ReportGetCell(RecentReports().front().table, 0, 0, &cell);
  EXPECT_EQ(cell.integer, 2);  // the oldest two went
  ClearRecentReports();
}

// The value of the one cell of a kept report.
int32_t KeptValue(const RecentReport* kept) {
  ReportCell cell;
  ReportGetCell(kept->table, 0, 0, &cell);
  return static_cast<int32_t>(cell.integer);
}

// Global, as is the next counter, because the hooks below are lambdas without captures.
int g_ring_told = 0;
int g_titled_opened = 0;

TEST_F(ReportRenderTest, RestoreGivesTheKeptReportsNewestFirstEachOnce) {
  ClearRecentReports();
  SetReportRingListener([] { ++g_ring_told; });
  // Counts the call and answers true in one expression, which tells ShowReport that the window
  // took the report.
  SetReportWindowOpener([](const ReportTable&, const char*) { return ++g_titled_opened > 0; });
  const OutputSink quiet = SetOutputSink([](int, void*, const char*) { return true; }, nullptr);
  ReportDefineColumn(t, 0, 0, 'N', "N");
  auto show = [this](int32_t value, const char* title) {
    ReportSetInteger(t, 0, 0, 0, value);
    ShowReport(t, title);
  };
  EXPECT_FALSE(ReportRingHasEntry());
  EXPECT_EQ(TakeReportToRestore(), nullptr);
  for (int32_t i = 1; i <= 12; ++i) show(i, nullptr);
  // At least one notice for each report shown; further ones are allowed.
  EXPECT_GE(g_ring_told, 12);
  std::vector<int32_t> restored;
  while (const RecentReport* kept = TakeReportToRestore()) restored.push_back(KeptValue(kept));
  // Twelve were shown and ten are kept, so 1 and 2 are gone and the list ends at 3.
  EXPECT_EQ(restored, (std::vector<int32_t>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3}));
  // The reports are still in the ring, but none is left to restore.
  EXPECT_FALSE(ReportRingHasEntry());

  // Two restores, then a new report: the new one comes first, then the
  // older ones not yet restored.
  show(13, nullptr);
  ASSERT_TRUE(ReportRingHasEntry());
  EXPECT_EQ(KeptValue(TakeReportToRestore()), 13);
  EXPECT_EQ(KeptValue(TakeReportToRestore()), 12);
  show(14, nullptr);
  // A titled report goes to its window: ring and position stay.
  show(99, "Titled");
  // The reports shown without a title did not reach the opener.
  EXPECT_EQ(g_titled_opened, 1);
  EXPECT_EQ(RecentReports().size(), kRecentReportCount);
  EXPECT_EQ(KeptValue(TakeReportToRestore()), 14);
  // Showing 14 set the position back to the newest report, so 13 and 12 come again although they
  // were taken before. 99 does not appear, since it never entered the ring.
  EXPECT_EQ(KeptValue(TakeReportToRestore()), 13);
  EXPECT_EQ(KeptValue(TakeReportToRestore()), 12);

  // The sink and both hooks are global, so they are put back here or later tests would still call
  // them.
  SetOutputSink(quiet);
  SetReportWindowOpener(nullptr);
  SetReportRingListener(nullptr);
  ClearRecentReports();
}

}  // namespace
