// A report table as a grid: cell kinds, cached column widths, and export of
// the selection rectangle only.
#include "framework/model/spreadsheet.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/framework/model/grid_fakes.h"

namespace {

struct Sheet : ESpreadSheetModel {
  explicit Sheet(const ReportTable& t) : ESpreadSheetModel(t) {
    BindTable(&h, &v, &painter);
    AttachTable();
    SetTableRect(0, 0, 600, 200);
  }
  ViewAxis h{true}, v{false};
  FakePainter painter;
};

void Prices(ReportTable& t) {
  ReportInit(t);
  ReportDefineColumn(t, 0, 5, 'N', "Item");
  ReportDefineColumn(t, 1, 6, '0', "Qty");
  ReportDefineColumn(t, 2, 6, '0', "Price");
  ReportDefineColumn(t, 3, 6, '0', "Total");
  for (int32_t r = 0; r < 4; ++r) {
    ReportSetText(t, r, 0, ReportFlagLeft, kReportNoSpan, "i" + std::to_string(r));
    ReportSetInteger(t, r, 1, ReportFlagRight, r + 1);
    ReportSetReal(t, r, 2, ReportFlagRight, r + 0.5);
  }
}

TEST(SpreadSheet, CellsWidthsAndTheSelectionExported) {
  ReportTable t;
  Prices(t);
  Sheet s(t);
  ReportFree(t);
  int32_t rows, columns;
  s.GetDimensions(&rows, &columns);
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(columns, 4);
  TableCellText cell;
  EXPECT_EQ(s.GetCell(0, 3, &cell), cellkind::kNothing);  // never set: nothing drawn
  EXPECT_EQ(s.GetCell(1, 1, &cell), cellkind::kNormal);
  EXPECT_EQ(cell.text, "2");
  EXPECT_EQ(cell.alignment, cellalign::kRight);
  // Widths: as many '0' (or 'N') as the column is wide, and the margin; kept.
  EXPECT_EQ(s.ColumnWidth(1), 6 * s.painter.char_width + s.painter.margin);
  EXPECT_EQ(s.GetColumnAttr(1), s.ColumnWidth(1));
  std::string header;
  int alignment;
  EXPECT_EQ(s.GetColumnHeader(2, &header, &alignment), s.ColumnWidth(2));
  EXPECT_EQ(header, "Price");
  EXPECT_EQ(alignment, cellalign::kCentre);
  // A selection of 2 rows by 3 columns.
  EXPECT_FALSE(s.HasExportSelection());
  s.BeginSelectionChange();
  s.SetCellRange({0, 1}, {2, 2}, true);
  s.EndSelectionChange();
  EXPECT_TRUE(s.HasExportSelection());
  EXPECT_EQ(s.RowCount(true), 2);
  EXPECT_EQ(s.ColumnCount(true), 3);
  EXPECT_EQ(s.RowCount(false), 4);
  EXPECT_TRUE(s.GetCell(2, 1, &cell) == cellkind::kNormal && cell.selected);
  StringOutputTarget out;
  s.WriteTable(tablewriter::kTab, true, out);
  EXPECT_EQ(out.text(), "Item\tQty\tPrice\ni1\t2\t1.500000\ni2\t3\t2.500000\n");
  int32_t width = 0;
  char kind = 0;
  int decimals = 0;
  std::string text;
  EXPECT_TRUE(s.GetPrintCell(1, 2, &text, &width, &kind, &alignment, &decimals));
  EXPECT_EQ(width, 6);
  EXPECT_EQ(kind, '0');
  EXPECT_FALSE(s.GetPrintCell(1, 4, &text, &width, &kind, &alignment, &decimals));
}

// A standard error shown in parentheses: the window keeps them, the copy's
// text and the comma export give the number (a spreadsheet reads "(x)" as
// -x), HTML keeps what the window shows.
TEST(SpreadSheet, ParenthesisedNumbersCopyAsNumbers) {
  ReportTable t;
  ReportInit(t);
  ReportDefineColumn(t, 0, 5, 'N', "Name");
  ReportDefineColumn(t, 1, 12, '0', "Value");
  ReportSetText(t, 0, 0, ReportFlagLeft, kReportNoSpan, "X");
  ReportSetReal(t, 0, 1, ReportFlagRight | ReportFlagParens, 0.107432);
  ReportSetReal(t, 1, 1, ReportFlagRight | ReportFlagParens | ReportFlagStar, -2.5);
  Sheet s(t);
  ReportFree(t);
  TableCellText cell;
  EXPECT_EQ(s.GetCell(0, 1, &cell), cellkind::kNormal);
  EXPECT_EQ(cell.text, "(0.107432)");
  EXPECT_EQ(MakeTableClipboardCopy(s).text, "Name\tValue\nX\t0.107432\n\t-2.500000*\n");
  StringOutputTarget comma, html;
  s.WriteTable(tablewriter::kComma, false, comma);
  EXPECT_EQ(comma.text(), "\"Name\",\"Value\"\n\"X\",0.107432\n\"\",-2.500000*\n");
  s.WriteTable(tablewriter::kHtml, false, html);
  EXPECT_NE(html.text().find(">(0.107432)<"), std::string::npos) << html.text();
}

}  // namespace
