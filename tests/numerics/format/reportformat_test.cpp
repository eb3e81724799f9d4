/*
 * Checks how a report table chooses cell formats and column widths from its contents, and where it
 * puts a packed symmetric matrix. The fixture initialises a table before each test and frees it
 * afterwards; the tests fill cells, call a format or matrix function, and read the cells back by
 * position. In the unblocked layout column labels are in row 1, row labels in column 0, and
 * numbers start at row 2, column 1.
 */
#include "numerics/format/reportformat.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/base/missing.h"

namespace {

class ReportFormatTest : public ::testing::Test {
 protected:
  void SetUp() override { ReportInit(t); }
  void TearDown() override { ReportFree(t); }
  ReportCell Cell(int32_t row, int32_t column) {
    ReportCell cell;
    ReportGetCell(t, row, column, &cell);
    return cell;
  }
  int Width(int32_t column) {
    ReportDescriptor d;
    ReportGetColumn(t, column, &d);
    return d.width;
  }
  ReportTable t;
};

TEST_F(ReportFormatTest, BlockFormatFromItsRealCells) {
  ReportSetReal(t, 0, 1, 0, 1.5);
  ReportSetReal(t, 1, 1, 0, -20);
  ReportSetReal(t, 2, 1, 0, MissingValue);
  // Six digits would need more than 5 characters, but integer cells do not take part in the
  // choice, so the width stays 5.
  ReportSetInteger(t, 0, 2, 0, 123456);
  ReportSetReal(t, 0, 3, 0, 0.125);
  EXPECT_EQ(ReportChooseBlockFormat(t, -1, kReportLastIndex, 1, 2, 10), "%5.1lf");
  EXPECT_EQ(ReportGetCellFormat(t, 1, 1), "%5.1lf");
  EXPECT_EQ(ReportGetCellFormat(t, 0, 3), "%lf");
  EXPECT_EQ(Width(1), 5);
  EXPECT_EQ(Width(2), 5);
  // Column 3 lies outside the chosen range 1 to 2, so it keeps the unset width.
  EXPECT_EQ(Width(3), -1);

  // Columns are now judged one by one: 0.125 alone needs 1 + 1 + 3 = 5 characters.
  ReportChooseColumnFormats(t, 1, kReportLastIndex, 10);
  EXPECT_EQ(ReportGetCellFormat(t, 0, 3), "%5.3lf");
  EXPECT_EQ(ReportGetCellFormat(t, 0, 1), "%5.1lf");
}

TEST_F(ReportFormatTest, SymmetricMatrixWithCorrelationsAside) {
  const std::vector<std::string> labels = {"A", "B"};
  // Lower triangle by rows: variances 4 and 9, covariance 2, hence the correlation 2 / sqrt(4 * 9)
  // above the diagonal.
  const double packed[] = {4, 2, 9};
  ReportPutSymmetricMatrix(t, labels, packed, 2, std::nullopt, kSymmetricCorrelationsAbove);
  EXPECT_EQ(Cell(1, 1).text, "A");
  EXPECT_EQ(Cell(1, 1).flags, ReportFlagCentre);
  EXPECT_EQ(Cell(1, 2).text, "B");
  EXPECT_EQ(Cell(2, 0).text, "A");
  EXPECT_EQ(Cell(2, 0).flags, ReportFlagLeft);
  EXPECT_EQ(Cell(2, 1).real, 4.0);
  EXPECT_EQ(Cell(2, 1).flags, ReportFlagRight);
  EXPECT_EQ(ReportGetCellFormat(t, 2, 1), "%11.9lf");
  EXPECT_DOUBLE_EQ(Cell(2, 2).real, 2.0 / 6.0);
  EXPECT_EQ(Cell(2, 2).flags, ReportFlagAside | ReportFlagRight);
  EXPECT_EQ(ReportGetCellFormat(t, 2, 2), "%8.5lf");
  EXPECT_EQ(Cell(3, 1).real, 2.0);
  EXPECT_EQ(Cell(3, 2).real, 9.0);
  EXPECT_EQ(t.row_cursor, 4);

  // Tables made outside the fixture must be initialised and freed by the test itself.
  ReportTable scaled;
  ReportInit(scaled);
  ReportPutSymmetricMatrix(scaled, labels, packed, 2, 10.0, 0);
  ReportCell cell;
  ReportGetCell(scaled, 3, 2, &cell);
  EXPECT_EQ(cell.real, 90.0);
  ReportGetCell(scaled, 2, 2, &cell);
  EXPECT_EQ(cell.kind, kReportCellEmpty);
  EXPECT_EQ(packed[2], 9.0);  // the caller's matrix is left alone
  ReportFree(scaled);

  // A wide range of magnitudes still fits the 11 characters.
  ReportTable wide;
  ReportInit(wide);
  const double spread[] = {1e6, 0, 1e-6};
  ReportPutSymmetricMatrix(wide, labels, spread, 2, std::nullopt, 0);
  EXPECT_EQ(ReportGetCellFormat(wide, 2, 1), "%11.3lf");
  ReportFree(wide);
}

TEST_F(ReportFormatTest, WideMatricesGoInBlocksWithAlternatingLabels) {
  const int n = 7;
  std::vector<std::string> labels;
  for (int i = 0; i < n; ++i) labels.push_back(std::string(40, static_cast<char>('A' + i)));
  std::vector<double> packed;
  // Each value encodes its own position, so 64 can only be matrix row 6, column 4.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) packed.push_back(10 * i + j);
  ReportPutSymmetricMatrix(t, labels, packed.data(), n, std::nullopt, kSymmetricBlocks);
  // Labels are 32 characters, so a block holds (99 - 33) / 12 = 5 columns.
  EXPECT_EQ(Cell(1, 1).text, std::string(32, 'A'));
  EXPECT_EQ(Cell(2, 2).text, std::string(32, 'B'));
  EXPECT_EQ(Cell(1, 5).text, std::string(32, 'E'));
  EXPECT_EQ(Cell(3, 0).text, std::string(32, 'A'));
  EXPECT_EQ(Cell(9, 5).real, 64.0);
  EXPECT_EQ(Cell(9, 6).kind, kReportCellEmpty);
  // The second block starts two rows below the first.
  EXPECT_EQ(Cell(12, 1).text, std::string(32, 'F'));
  EXPECT_EQ(Cell(13, 2).text, std::string(32, 'G'));
  // Rows A to E have nothing in the lower triangle of columns F and G, so this block starts at row
  // F.
  EXPECT_EQ(Cell(14, 0).text, std::string(32, 'F'));
  EXPECT_EQ(Cell(15, 1).real, 65.0);
  EXPECT_EQ(Cell(15, 2).real, 66.0);
  EXPECT_EQ(t.rows, 16);
}

}  // namespace
