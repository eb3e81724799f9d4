// The table of the matrix editor, viewers and dialog matrices: element
// mapping, formats, headers and title lines, edits and their undo, the
// searches, selections and Save by name.
#include "app/model/matrixsheet.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/base/missing.h"
#include "core/workspace/arrays.h"
#include "tests/hook_recorder.h"
#include "tests/program_fixture.h"

namespace {

// Runs statements to create the arrays, and compares the sheet with what the workspace holds
// afterwards.
class MatrixSheetTest : public ProgramRunTest {
 protected:
  MatrixSheetTest() : ProgramRunTest("matrixsheet") {}
  // Looks the name up on every call, which matters where a test redimensions or deletes the array
  // between calls.
  ArrayDescriptor* Array(const char* name) { return Variable<ArrayDescriptor>(name); }
  std::vector<double> Values(const char* name) {
    const ArrayDescriptor* a = Array(name);
    // The element count depends on the shape: a symmetric 3 by 3 array stores 6 values, not 9.
    const int64_t n = CountArrayElements(a->rows, a->columns, a->shape);
    const auto* d = static_cast<const double*>(a->data);
    return std::vector<double>(d, d + n);
  }
};

TEST_F(MatrixSheetTest, SymmetricCellsMapToThePackedTriangle) {
  // The values 1 to 6 follow the packed order, the lower triangle row by row, so the cell at row r
  // and column c, from 0, is element r(r + 1)/2 + c; (2, 0) gives 3.
  Run("DECLARE SYMMETRIC S(3,3)\nCOMPUTE S(1,1) = 1.0\nCOMPUTE S(2,1) = 2.0\nCOMPUTE S(2,2) = 3.0\n"
      "COMPUTE S(3,1) = 4.0\nCOMPUTE S(3,2) = 5.0\nCOMPUTE S(3,3) = 6.0\n");
  MatrixSheet sheet;
  sheet.LoadArray(Array("S"), true);
  ASSERT_EQ(sheet.Rows(), 3);
  ASSERT_EQ(sheet.Columns(), 3);
  double v = 0.0;
  // Cell (2, 0) is element 3; (0, 2) above the diagonal is blank.
  EXPECT_EQ(MatrixSheet::ElementOf(kShapeSymmetric, 3, 2, 0), 3);
  EXPECT_EQ(sheet.CellValue(2, 0, &v), kSheetCellNormal);
  EXPECT_EQ(v, 4.0);
  EXPECT_EQ(sheet.CellValue(0, 2, &v), kSheetCellBlank);
  EXPECT_EQ(sheet.CellText(0, 2), "");
  // Writing (0, 2) writes its mirror, element 3.
  EXPECT_EQ(MatrixSheet::WrittenElementOf(kShapeSymmetric, 3, 0, 2), 3);
  // A blank cell still accepts text, and the edit goes to the one stored element of the pair.
  ASSERT_TRUE(sheet.StoreText(0, 2, "-7.5"));
  EXPECT_EQ(sheet.Values(), (std::vector<double>{1, 2, 3, -7.5, 5, 6}));
  EXPECT_TRUE(sheet.Modified());
  // Edits stay in the sheet's own values until Save writes them to the array and clears the
  // modified mark.
  ASSERT_TRUE(sheet.Save());
  EXPECT_FALSE(sheet.Modified());
  EXPECT_EQ(Array("S")->shape, kShapeSymmetric);
  EXPECT_EQ(Values("S"), (std::vector<double>{1, 2, 3, -7.5, 5, 6}));
}

TEST_F(MatrixSheetTest, VectorStaysAVectorAndMissingValuesGoBack) {
  Run("DECLARE VECTOR V(5)\nCOMPUTE V = ||1.0,2.0,3.0,4.0,5.0||\n");
  MatrixSheet sheet;
  sheet.LoadArray(Array("V"), true);
  EXPECT_EQ(sheet.Rows(), 5);
  EXPECT_EQ(sheet.Columns(), 1);
  // The text NA is read as the missing value, and Save must carry it into the array unchanged.
  ASSERT_TRUE(sheet.StoreText(4, 0, "NA"));
  EXPECT_EQ(sheet.CellText(4, 0).find("NA") != std::string::npos, true);
  ASSERT_TRUE(sheet.Save());
  const ArrayDescriptor* v = Array("V");
  // The sheet treats a vector as 5 rows and 1 column, but must not save it as a rectangular array.
  EXPECT_EQ(v->shape, kShapeVector);
  EXPECT_EQ(v->rows, 5);
  EXPECT_EQ(v->columns, 1);
  EXPECT_TRUE(IsMissing(Values("V")[4]));
}

TEST_F(MatrixSheetTest, SaveFindsTheArrayByName) {
  Run("DECLARE RECTANGULAR A(2,2)\nCOMPUTE A = ||1.0,2.0|3.0,4.0||\n");
  // Records the alerts, so that the message of the refused save can be read at the end.
  HookRecorder hooks;
  MatrixSheet sheet;
  sheet.LoadArray(Array("A"), true);
  ASSERT_TRUE(sheet.StoreText(1, 1, "9"));
  // Redimensioned meanwhile: dimensioned again and written.
  Run("DIMENSION A(3,3)\n");
  // The sheet's own dimensions win, so the 3 by 3 array becomes 2 by 2 again.
  ASSERT_TRUE(sheet.Save());
  EXPECT_EQ(Array("A")->rows, 2);
  // Storage goes by column: rows (1, 2) and (3, 9) are held as 1, 3, 2, 9.
  EXPECT_EQ(Values("A"), (std::vector<double>{1, 3, 2, 9}));
  // Deleted: the name is free and made again.
  ASSERT_TRUE(SymDelete("A"));
  // The save before has cleared the mark, so it is set again by hand.
  sheet.SetModified(true);
  ASSERT_TRUE(sheet.Save());
  EXPECT_EQ(Values("A"), (std::vector<double>{1, 3, 2, 9}));
  // Now something else: nothing written, still modified.
  ASSERT_TRUE(SymDelete("A"));
  Run("DECLARE INTEGER A\n");
  sheet.SetModified(true);
  // An INTEGER of the same name is left alone, and the mark stays so that the edits still count as
  // unsaved.
  EXPECT_FALSE(sheet.Save());
  EXPECT_TRUE(sheet.Modified());
  ASSERT_FALSE(hooks.events.empty());
  EXPECT_EQ(hooks.events.back(), "alert A is no longer a REAL array");
}

TEST_F(MatrixSheetTest, UndoAndRedoKeepTheSheetModified) {
  MatrixSheet sheet;
  sheet.LoadValues(kShapeRectangular, 2, 2, {1, 2, 3, 4}, "A");
  EXPECT_FALSE(sheet.CanUndo());
  // In a 2 by 2 array stored by column, cell (0, 1) is element 1 * 2 + 0 = 2, the element looked
  // at below.
  ASSERT_TRUE(sheet.StoreText(0, 1, "8"));
  EXPECT_EQ(sheet.UndoName(), "Edit");
  SheetCell changed;
  // Undo reports which cell it changed.
  ASSERT_TRUE(sheet.Undo(&changed));
  EXPECT_EQ(changed.row, 0);
  EXPECT_EQ(changed.column, 1);
  EXPECT_EQ(sheet.Values()[2], 3.0);
  // Going back to the first value does not clear the mark; an undo counts as a change.
  EXPECT_TRUE(sheet.Modified());
  EXPECT_EQ(sheet.RedoName(), "Edit");
  ASSERT_TRUE(sheet.Redo());
  EXPECT_EQ(sheet.Values()[2], 8.0);
  // Refused texts change nothing; the edits kept are the last 20.
  EXPECT_FALSE(sheet.StoreText(0, 0, "x"));
  EXPECT_FALSE(sheet.StoreText(0, 0, ""));
  // Stores 0 to 24 in turn. With 20 steps kept, those for 5 to 24 remain and the older ones, the
  // edit to 8 among them, can no longer be undone.
  for (int k = 0; k < 25; ++k) sheet.StoreValue(0, 0, k);
  int undone = 0;
  while (sheet.Undo()) ++undone;
  EXPECT_EQ(undone, MatrixSheet::kMaxUndoSteps);
  EXPECT_EQ(sheet.Values()[0], 4.0);  // the value before the 6th of the 25 edits
}

TEST_F(MatrixSheetTest, SearchesTakeTheFirstExtremeInRowOrder) {
  MatrixSheet sheet;
  // Column-major 3 x 2: rows (1, 9), (9, NA), (-2, 0).
  sheet.LoadValues(kShapeRectangular, 3, 2, {1, 9, -2, 9, MissingValue, 0}, "A");
  SheetCell cell;
  // The 9 occurs at (0, 1) and (1, 0). The second comes first in storage, but the search goes
  // along the rows and takes the first; the missing value is passed over.
  ASSERT_TRUE(sheet.FindExtreme(true, &cell));
  EXPECT_EQ(cell.row, 0);
  EXPECT_EQ(cell.column, 1);
  ASSERT_TRUE(sheet.FindExtreme(false, &cell));
  EXPECT_EQ(cell.row, 2);
  EXPECT_EQ(cell.column, 0);
  MatrixSheet missing;
  missing.LoadValues(kShapeRectangular, 2, 1, {MissingValue, MissingValue}, "M");
  // With nothing but missing values there is no extreme to report.
  EXPECT_FALSE(missing.FindExtreme(true, &cell));
  // Blank cells of a symmetric array are not searched.
  MatrixSheet sym;
  sym.LoadValues(kShapeSymmetric, 2, 2, {1, 5, 2}, "S");
  // The 5 is stored for (1, 0). Its mirror (0, 1) comes earlier in row order but is blank, so it
  // is not the answer.
  ASSERT_TRUE(sym.FindExtreme(true, &cell));
  EXPECT_EQ(cell.row, 1);
  EXPECT_EQ(cell.column, 0);
}

TEST_F(MatrixSheetTest, FormatsHeadersAndTitleLines) {
  const std::string bad = "##x";
  // A picture that cannot be read gives the same default format as no picture.
  EXPECT_EQ(MatrixSheet::FormatOfPicture(&bad), "%14.7lf");
  EXPECT_EQ(MatrixSheet::FormatOfPicture(nullptr), "%14.7lf");
  const std::string picture = "###.##";
  // Six characters give the width, and the two after the point the decimals.
  EXPECT_EQ(MatrixSheet::FormatOfPicture(&picture), "%6.2lf");

  MatrixSheet sheet;
  sheet.LoadValues(kShapeRectangular, 2, 3, {1, 2, 3, 4, 5, 6}, "A");
  sheet.SetCellFormat("%6.2lf");
  const std::vector<std::string> short_labels{"one", "two"};
  // Two labels for three columns are refused as a whole, and the headers stay the column numbers,
  // aligned right. The second argument is false for columns and true for rows.
  EXPECT_FALSE(sheet.SetLabels(&short_labels, false));
  int align = -1;
  EXPECT_EQ(sheet.ColumnHeader(2, &align), "3");
  EXPECT_EQ(align, kAlignRight);
  const std::vector<std::string> labels{"first   ", std::string(50, 'w'), "c"};
  // Trailing blanks are dropped, and the label of 50 characters counts as no more than kMaxLabel
  // in the widths.
  ASSERT_TRUE(sheet.SetLabels(&labels, false));
  EXPECT_EQ(sheet.ColumnHeader(0, &align), "first");
  EXPECT_EQ(align, kAlignLeft);
  EXPECT_EQ(sheet.ColumnLabelWidth(), MatrixSheet::kMaxLabel);
  EXPECT_EQ(sheet.ColumnWidth(), MatrixSheet::kMaxLabel);
  ASSERT_TRUE(sheet.SetLabels(&short_labels, true));
  // The longest row label has 3 characters, and the header takes one more.
  EXPECT_EQ(sheet.RowHeaderWidth(), 4);
  EXPECT_EQ(sheet.RowHeader(1, &align), "two");
  EXPECT_EQ(align, kAlignCentre);
  // Cell (1, 2) is the last element, 6, padded to the width of 6.
  EXPECT_EQ(sheet.CellText(1, 2), "  6.00");

  // The literal holds two backslashes in a row, and that pair breaks the title into lines.
  const std::string two = "a\\\\b";
  sheet.SetPrompt(&two);
  EXPECT_EQ(sheet.TitleLines(), (std::vector<std::string>{"a", "b"}));
  sheet.SetPrompt(nullptr);
  EXPECT_TRUE(sheet.TitleLines().empty());
  // A long prompt without breaks: at the blanks nearest to 200 and 100.
  std::string words;
  while (words.size() < 250) words += "word ";
  // The blanks come every 5 characters, so one always lies close to 100. The 250 characters give
  // three lines, and the first must end near the limit without splitting a word.
  const auto lines = MatrixSheet::WrapTextLines(words, 100);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_LE(lines[0].size(), 101u);
  EXPECT_GE(lines[0].size(), 97u);
}

// The values of B, 1.0e-9 and 3.0e20, are too far apart for seven fixed decimals, so the format
// turns from lf to lg, while the 14 and the 7 stay.
TEST_F(MatrixSheetTest, LoadedFormatKeepsTheWidthAndDecimalsOfTheCurrentOne) {
  Run("DECLARE RECTANGULAR A(1,2)\nCOMPUTE A = ||1.5,-20.25||\nDECLARE RECTANGULAR B(1,2)\nCOMPUTE B = ||1.0e-9,3.0e20||\n");
  MatrixSheet fixed;
  fixed.LoadArray(Array("A"), true);
  EXPECT_EQ(fixed.CellFormat(), "%14.7lf");
  MatrixSheet general;
  general.LoadArray(Array("B"), true);
  EXPECT_EQ(general.CellFormat(), "%14.7lg");
  EXPECT_EQ(general.FormatWidth(), 14);
}

// All numbers count from 1, unlike the sheet's cells. By column, value i is the row picked in
// column i; by row, it is the column picked in row i, with 0 for none; for one cell they are row
// and column.
struct SelectionCase {
  SheetSelection mode;
  std::vector<int32_t> preselect;
  std::vector<int32_t> written;
  bool writes;
};

TEST_F(MatrixSheetTest, SelectionsWriteWhatTheirModeAsks) {
  // An empty choice differs by mode: by row it writes a zero for each row, for whole rows it
  // writes an empty list, and for one cell it writes nothing and returns false.
  const SelectionCase cases[] = {
      // BYC of SEL = 3 1 2 preselects (2,0), (0,1), (1,2) and writes 3 1 2 back.
      {SheetSelection::kByColumn, {3, 1, 2}, {3, 1, 2}, true},
      {SheetSelection::kByRow, {2, 0, 3}, {2, 0, 3}, true},
      {SheetSelection::kByRow, {}, {0, 0, 0}, true},
      {SheetSelection::kOneCell, {3, 2}, {3, 2}, true},
      {SheetSelection::kOneCell, {}, {}, false},
      {SheetSelection::kRows, {}, {}, true},
  };
  for (const SelectionCase& c : cases) {
    MatrixSheet sheet;
    sheet.LoadValues(kShapeRectangular, 3, 3, std::vector<double>(9, 1.0), "A");
    sheet.SetSelectionMode(c.mode);
    // The preselected values come back unchanged from SelectionValues, so reading and writing use
    // the same numbering.
    sheet.Preselect(c.preselect);
    std::vector<int32_t> out;
    EXPECT_EQ(sheet.SelectionValues(&out), c.writes);
    EXPECT_EQ(out, c.written);
  }
  MatrixSheet byc;
  byc.LoadValues(kShapeRectangular, 3, 3, std::vector<double>(9, 1.0), "A");
  byc.SetSelectionMode(SheetSelection::kByColumn);
  byc.Preselect({3, 1, 2});
  EXPECT_TRUE(byc.IsSelected(2, 0));
  EXPECT_TRUE(byc.IsSelected(0, 1));
  EXPECT_TRUE(byc.IsSelected(1, 2));
  // One cell in each column: picking another row of a column moves it.
  byc.Select(0, 0, true);
  EXPECT_FALSE(byc.IsSelected(2, 0));

  MatrixSheet rows;
  rows.LoadValues(kShapeRectangular, 4, 2, std::vector<double>(8, 1.0), "A");
  rows.SetSelectionMode(SheetSelection::kRows);
  // Rows typed in any order are given back in rising order.
  ASSERT_TRUE(rows.SelectFromAnswer("4, 2"));
  std::vector<int32_t> out;
  ASSERT_TRUE(rows.SelectionValues(&out));
  EXPECT_EQ(out, (std::vector<int32_t>{2, 4}));
  // The sheet has 4 rows, so 5 is out of range; in the next answer the stray x refuses the whole
  // text although 2 is a valid row.
  EXPECT_FALSE(rows.SelectFromAnswer("5"));
  EXPECT_FALSE(rows.SelectFromAnswer("2 x"));
}

// A window closing after its instruction finds SEL by name; a name that is
// no INTEGER vector (any more) gets nothing.
TEST_F(MatrixSheetTest, SelectionIsWrittenByNameIntoAnIntegerVectorOnly) {
  // S starts with a single element, so writing two rows has to give it a new size.
  Run("DECLARE VECTOR[INTEGER] S(1)\nDECLARE REAL R\n");
  MatrixSheet sheet;
  sheet.LoadValues(kShapeRectangular, 4, 2, std::vector<double>(8, 1.0), "A");
  sheet.SetSelectionMode(SheetSelection::kRows);
  // In row mode the column does not matter: cells (1, 0) and (3, 1) select rows 2 and 4.
  sheet.Select(1, 0, true);
  sheet.Select(3, 1, true);
  ASSERT_TRUE(sheet.WriteSelectionByName("S"));
  const ArrayDescriptor* s = Array("S");
  // Checked before the elements are read, since the second exists only if S has grown.
  ASSERT_EQ(s->rows, 2);
  EXPECT_EQ(static_cast<const int32_t*>(s->data)[0], 2);
  EXPECT_EQ(static_cast<const int32_t*>(s->data)[1], 4);
  // A REAL scalar and an unknown name are both turned down through the return value.
  EXPECT_FALSE(sheet.WriteSelectionByName("R"));
  EXPECT_FALSE(sheet.WriteSelectionByName("NOSUCH"));
}

}  // namespace
