/*
 * Exercises the table in which reports are built: cells are set and read by row and column, and
 * the table grows to take in whatever position is set. Cells are records of varying length laid
 * end to end in one byte store and reached through a grid and a row map, while column descriptors
 * have a store of their own. Many checks look at the counts of these stores as well as at the
 * values read back, so they also fix the record sizes and the reuse of space. Each test works on a
 * new table that the fixture initialises and frees.
 */
#include "core/report/report.h"

#include <gtest/gtest.h>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"

namespace {

class ReportTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ReportInit(t); }
  void TearDown() override { ReportFree(t); }
  // The answer of ReportGetCell is dropped on purpose: a position without a cell comes back with
  // kind kReportCellEmpty, which the tests check instead.
  ReportCell Cell(int32_t row, int32_t column) {
    ReportCell cell;
    ReportGetCell(t, row, column, &cell);
    return cell;
  }
  ReportTable t;
};

TEST_F(ReportTableTest, NewTableIsEmptyAndAnswersEmptyCells) {
  EXPECT_EQ(t.rows, 0);
  EXPECT_EQ(t.columns, 0);
  ReportCell cell;
  // Set beforehand to show that a failed read clears the caller's cell and does not leave old
  // flags in it.
  cell.flags = 0x7;
  EXPECT_FALSE(ReportGetCell(t, 0, 0, &cell));
  EXPECT_EQ(cell.kind, kReportCellEmpty);
  EXPECT_EQ(cell.flags, 0);
  EXPECT_FALSE(ReportGetCell(t, -1, 2, &cell));
  // Reading, even outside the table, does not count as a change.
  EXPECT_EQ(t.modified, 0);
}

TEST_F(ReportTableTest, SettingACellGrowsTheTableAndDescribesEveryColumn) {
  // Positions count from 0, so row 5 and column 3 make 6 rows and 4 columns.
  ReportSetReal(t, 5, 3, ReportFlagRight, 2.5);
  EXPECT_EQ(t.rows, 6);
  EXPECT_EQ(t.columns, 4);
  EXPECT_EQ(t.modified, 1);
  // Columns 0 to 2 were never named, yet they must have descriptors with the default width, kind
  // and label.
  for (int c = 0; c < 4; ++c) {
    ReportDescriptor d;
    ASSERT_TRUE(ReportGetColumn(t, c, &d)) << c;
    EXPECT_EQ(d.width, -1);
    EXPECT_EQ(d.kind, 'N');
    EXPECT_EQ(d.label, "");
    EXPECT_EQ(ReportGetColumnAttr(t, c), -1);
  }
  const ReportCell cell = Cell(5, 3);
  EXPECT_EQ(cell.kind, kReportCellReal);
  EXPECT_EQ(cell.real, 2.5);
  EXPECT_EQ(cell.flags, ReportFlagRight);
  EXPECT_EQ(cell.span, kReportNoSpan);
  EXPECT_EQ(cell.format, kReportDefaultFormat);
  // The cell holds only the code for the default; asking for its format turns that into the text.
  EXPECT_EQ(ReportGetCellFormat(t, 5, 3), "%lf");
}

TEST_F(ReportTableTest, RecordLengthsFollowTheKind) {
  ReportSetInteger(t, 0, 0, 0, -7);
  ReportSetReal(t, 0, 1, 0, 1.0);
  ReportSetText(t, 0, 2, 0, kReportNoSpan, "abc");
  // A text record is 24 bytes plus its characters, so "abc" takes 24 + 3 = 27. A real takes 4
  // bytes more than an integer.
  EXPECT_EQ(Cell(0, 0).length, 27);
  EXPECT_EQ(Cell(0, 0).integer, -7);
  EXPECT_EQ(Cell(0, 1).length, 31);
  EXPECT_EQ(Cell(0, 2).length, 27);
  EXPECT_EQ(t.cells->count, 27 + 31 + 27);
}

TEST_F(ReportTableTest, ShortReplacementReusesTheRecordLongerOneAppends) {
  ReportSetReal(t, 0, 0, 0, 1.0);
  ReportSetText(t, 0, 0, ReportFlagLeft, kReportNoSpan, "1234567");  // 24 + 7 = 31 bytes fits
  EXPECT_EQ(t.cells->count, 31);
  ReportCell cell = Cell(0, 0);
  EXPECT_EQ(cell.kind, kReportCellText);
  EXPECT_EQ(cell.text, "1234567");
  EXPECT_EQ(cell.length, 31);

  ReportSetReal(t, 1, 0, 0, 1.0);
  ReportSetText(t, 1, 0, 0, kReportNoSpan, "12345678");  // 32 bytes: old record dies
  EXPECT_EQ(t.cells->count, 31 + 31 + 32);
  // The first record fills bytes 0 to 30, so byte 31 begins the real that was replaced. It is
  // marked dead and its space stays in the count.
  EXPECT_EQ(ReportBytes(t.cells)[31], kReportCellDead);
  cell = Cell(1, 0);
  EXPECT_EQ(cell.text, "12345678");
  EXPECT_EQ(cell.length, 32);
}

TEST_F(ReportTableTest, GrowthKeepsCellsInPlace) {
  ReportSetInteger(t, 0, 0, 0, 1);
  ReportSetInteger(t, 1, 1, 0, 4);
  ReportSetInteger(t, 0, 1, 0, 2);
  // The table goes from 1 by 1 to 2 by 2 and then to 4 by 5, so the grid must be laid out anew for
  // the wider rows without mixing up cells.
  ReportSetInteger(t, 3, 4, 0, 9);  // grows rows and columns at once
  EXPECT_EQ(Cell(0, 0).integer, 1);
  EXPECT_EQ(Cell(0, 1).integer, 2);
  EXPECT_EQ(Cell(1, 1).integer, 4);
  EXPECT_EQ(Cell(3, 4).integer, 9);
  EXPECT_EQ(Cell(1, 0).kind, kReportCellEmpty);
  EXPECT_EQ(Cell(0, 4).kind, kReportCellEmpty);
  EXPECT_EQ(t.physical_columns, 5);
  // 4 rows times 5 physical columns, empty positions included.
  EXPECT_EQ(t.grid->count, 20);
}

TEST_F(ReportTableTest, CurrentRowCodeUsesTheCursorAndNegativePositionsAreIgnored) {
  ReportAdvanceRow(t, 2);
  ReportSetText(t, CurrentRowCode, 1, 0, kReportNoSpan, "here");
  EXPECT_EQ(Cell(2, 1).text, "here");
  ReportSetInteger(t, -1, 0, 0, 5);
  ReportSetInteger(t, 0, -3, 0, 5);
  // Still the size given by the cell at row 2, column 1: the negative positions neither stored nor
  // grew anything.
  EXPECT_EQ(t.rows, 3);
  EXPECT_EQ(t.columns, 2);
  // The end is the row after the last one, where new output would go.
  EXPECT_EQ(ReportCursorToEnd(t), 3);
  EXPECT_EQ(ReportAdvanceColumn(t, 2), 2);
}

TEST_F(ReportTableTest, FindInColumnMatchesKindAndValue) {
  ReportSetText(t, 0, 0, 0, kReportNoSpan, "Const");
  ReportSetReal(t, 1, 0, 0, MissingValue);
  ReportSetReal(t, 2, 0, 0, 3.0);
  ReportSetInteger(t, 3, 0, 0, 3);
  ReportSetText(t, 4, 0, 0, kReportNoSpan, "const");

  ReportCell key;
  key.kind = kReportCellReal;
  key.real = 3.0;
  EXPECT_EQ(ReportFindInColumn(t, 0, 0, key), 2);  // a missing value does not match 3.0
  key.real = MissingValue;
  EXPECT_EQ(ReportFindInColumn(t, 0, 0, key), 1);
  EXPECT_EQ(ReportFindInColumn(t, 0, 2, key), -1);
  key.kind = kReportCellInteger;
  key.integer = 3;
  // The kind must match too: row 2 holds 3.0 as a real, so the integer key passes it and finds row
  // 3.
  EXPECT_EQ(ReportFindInColumn(t, 0, 0, key), 3);
  EXPECT_EQ(ReportFindText(t, 0, 0, "const"), 4);
  EXPECT_EQ(ReportFindText(t, 0, 0, "CONST"), -1);
  EXPECT_EQ(ReportFindText(t, 7, 0, "Const"), -1);
}

TEST_F(ReportTableTest, LongTextsAreKeptWholeLabelsCut) {
  const std::string long_text(300, 'a');
  // 300 characters, a dash and a digit make 302, so the record is 24 + 302 bytes long.
  ReportSetTextF(t, 0, 0, 0, kReportNoSpan, "%s-%d", long_text, 5);
  EXPECT_EQ(Cell(0, 0).text, long_text + "-5");
  EXPECT_EQ(Cell(0, 0).length, 24 + 302);
  EXPECT_EQ(ReportFindText(t, 0, 0, long_text + "-5"), 0);
  ReportDefineColumn(t, 1, 3, 'N', long_text);
  ReportDescriptor d;
  ASSERT_TRUE(ReportGetColumn(t, 1, &d));
  // The same long text is cut to 255 characters when it serves as a label.
  EXPECT_EQ(d.label, std::string(255, 'a'));
  ReportSetTextF(t, 0, 1, 0, kReportNoSpan, "%s-%d", "x", 5);
  EXPECT_EQ(Cell(0, 1).text, "x-5");
}

TEST_F(ReportTableTest, DefineColumnReplacesTheDescriptorInPlace) {
  ReportDefineColumn(t, 2, 8, '0', "Coef");
  EXPECT_EQ(t.columns, 3);
  const int32_t count = t.descriptors->count;
  // Any value other than -1 will do; it shows below that defining the column again resets the
  // attribute.
  ReportSetColumnAttr(t, 2, 77);
  ReportDefineColumn(t, 2, 5, 'N', "Name");
  EXPECT_EQ(t.descriptors->count, count);
  ReportDescriptor d;
  ASSERT_TRUE(ReportGetColumn(t, 2, &d));
  EXPECT_EQ(d.width, 5);
  EXPECT_EQ(d.label, "Name");
  EXPECT_EQ(ReportGetColumnAttr(t, 2), -1);
  ReportWidenColumns(t, 0, kReportLastIndex, 6);
  ASSERT_TRUE(ReportGetColumn(t, 2, &d));
  EXPECT_EQ(d.width, 6);
  EXPECT_EQ(ReportGetRowAttr(t, 0), 0);
}

TEST_F(ReportTableTest, BlockFormatsTouchOnlyRealCells) {
  ReportSetReal(t, 0, 0, 0, 1.0);
  ReportSetInteger(t, 0, 1, 0, 2);
  ReportSetReal(t, 1, 1, 0, 3.0);
  ReportSetReal(t, 2, 2, 0, 4.0);
  // A lower bound of -1 takes in row 0 and column 0. The upper row bound is 1, so the real in row
  // 2 keeps its format.
  ReportSetBlockFormat(t, -1, 1, -1, kReportLastIndex, "%6.2lf");
  EXPECT_EQ(ReportGetCellFormat(t, 0, 0), "%6.2lf");
  EXPECT_EQ(Cell(0, 1).format, kReportDefaultFormat);
  EXPECT_EQ(ReportGetCellFormat(t, 1, 1), "%6.2lf");
  EXPECT_EQ(ReportGetCellFormat(t, 2, 2), "%lf");
  // A replaced value keeps the format its cell had.
  ReportSetReal(t, 0, 0, 0, 9.0);
  EXPECT_EQ(ReportGetCellFormat(t, 0, 0), "%6.2lf");
  ReportSetColumnsFormat(t, 2, 2, "%4.1lf");
  EXPECT_EQ(ReportGetCellFormat(t, 2, 2), "%4.1lf");
}

TEST_F(ReportTableTest, AlignmentAndDecorationReplaceTheirOwnBits) {
  ReportSetReal(t, 0, 0, ReportFlagLeft | ReportFlagParens | ReportFlagStar, 1.0);
  ReportSetReal(t, 0, 1, ReportFlagDecimal | ReportFlagBrackets | ReportFlagAside, 1.0);
  // Left and Decimal give way to Right, while the parentheses, brackets, star and aside bits stay.
  ReportSetBlockAlignment(t, -1, kReportLastIndex, -1, kReportLastIndex, ReportFlagRight);
  EXPECT_EQ(Cell(0, 0).flags, ReportFlagRight | ReportFlagParens | ReportFlagStar);
  EXPECT_EQ(Cell(0, 1).flags, ReportFlagRight | ReportFlagBrackets | ReportFlagAside);
  ReportSetBlockDecoration(t, 0, 0, 0, 0, ReportFlagTwoStars);
  EXPECT_EQ(Cell(0, 0).flags, ReportFlagRight | ReportFlagTwoStars);
  // Unlike the two block calls, this replaces all the flags, so the brackets and the aside bit go
  // as well.
  ReportSetCellFlags(t, 0, 1, ReportFlagCentre);
  EXPECT_EQ(Cell(0, 1).flags, ReportFlagCentre);
  ReportSetCellFlags(t, 4, 4, ReportFlagCentre);  // no cell: nothing happens
  EXPECT_EQ(t.rows, 1);
}

TEST_F(ReportTableTest, RefusedGrowthIsOutOfMemoryAndLeavesTheTable) {
  ReportSetInteger(t, 0, 0, 0, 1);
  // Leaves room for 100000 bytes more, far too little for ten million rows.
  MemSetLimit(MemGetUsed() + 100000);
  int code = 0;
  {
    // Ends with the inner block, before the table is used again.
    ErrorTrapScope trap;
    try {
      ReportSetInteger(t, 10000000, 0, 0, 2);
    } catch (const InterpreterUnwind& e) {
      code = e.code;
    }
  }
  // Lifts the limit, so that the later growth to a second row can succeed.
  MemSetLimit(0);
  EXPECT_EQ(code, 1504);
  EXPECT_EQ(t.rows, 1);
  // The refused growth must not leave the map longer than the row count.
  EXPECT_EQ(t.row_map->count, 1);
  EXPECT_EQ(Cell(0, 0).integer, 1);
  ReportSetInteger(t, 1, 0, 0, 3);
  EXPECT_EQ(Cell(1, 0).integer, 3);
}

TEST_F(ReportTableTest, CopyIsIndependentOfItsSource) {
  ReportSetInteger(t, 0, 0, 0, 1);
  ReportSetInteger(t, 1, 0, 0, 2);
  ReportTable copy;
  ReportCopy(copy, t);
  ReportSetInteger(t, 0, 0, 0, 5);
  // Changes the row order of the source as well as a value, so a copy that shared either the cells
  // or the row map would show it.
  std::swap(ReportInts(t.row_map)[0], ReportInts(t.row_map)[1]);
  ReportCell cell;
  ReportGetCell(copy, 0, 0, &cell);
  EXPECT_EQ(cell.integer, 1);
  ReportGetCell(copy, 1, 0, &cell);
  EXPECT_EQ(cell.integer, 2);
  // The fixture frees only its own table.
  ReportFree(copy);
}

}  // namespace
