// The table behind the matrix editor and viewers (MEDIT) and the matrix
// controls of user dialogs: a private copy of a REAL array shown as rows and
// columns, its cell format, headers and title lines, edits with their undo
// steps, the searches for the largest and smallest value, the cell or row
// selection that a selection window writes back, and Save by the array's name.
//
// Cells are counted from 0. The copy keeps the array's own storage order: a
// VECTOR by rows, a RECTANGULAR array by columns, a SYMMETRIC one as its
// packed lower triangle, whose cells above the diagonal are blank and stand
// for their mirror when written.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ArrayDescriptor;

// What a window or control lets the user select.
enum class SheetSelection : int {
  kNone = 0,      // an editor or viewer: a rectangle, for Select All and the searches
  kRows = 1,      // whole rows (MEDIT STY=ROW, DBOX MSE=ROW)
  kByRow = 2,     // one cell in each row (BYR)
  kByColumn = 3,  // one cell in each column (BYC)
  kOneCell = 4,   // one cell (ONE)
};

// Cell kinds of CellValue and the headers' alignment.
constexpr int kSheetCellNormal = 1;
constexpr int kSheetCellBlank = 254;
enum SheetAlign : int { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2 };

struct SheetCell {
  int32_t row = 0, column = 0;
};

class MatrixSheet {
 public:
  static constexpr const char* kDefaultFormat = "%14.7lf";
  static constexpr int kMaxLabel = 39;
  static constexpr int kMaxUndoSteps = 20;

  // The element that cell (r, c) shows, -1 for a blank cell above the
  // diagonal of a SYMMETRIC array; shape as ArrayShape (1 vector, 2
  // rectangular, 3 symmetric).
  static int64_t ElementOf(int shape, int32_t rows, int32_t r, int32_t c);
  // The element that writing cell (r, c) changes (the mirror for a blank cell).
  static int64_t WrittenElementOf(int shape, int32_t rows, int32_t r, int32_t c);

  // Copies the array's elements (error 601 for one not dimensioned) and keeps
  // its name. With pick_format the cell format becomes the common number
  // format of the values fitted into the current one's width and decimals.
  void LoadArray(const ArrayDescriptor* array, bool pick_format);
  // The same from values in storage order (tests, and tables of other owners).
  void LoadValues(int shape, int32_t rows, int32_t columns, std::vector<double> values, const std::string& name);

  int32_t Rows() const { return rows_; }
  int32_t Columns() const { return columns_; }
  int Shape() const { return shape_; }
  const std::vector<double>& Values() const { return values_; }
  const std::string& ArrayName() const { return name_; }

  // kSheetCellNormal with the value, or kSheetCellBlank.
  int CellValue(int32_t r, int32_t c, double* value) const;
  // The cell formatted with the cell format ("NA" for a missing value); empty
  // for a blank cell.
  std::string CellText(int32_t r, int32_t c) const;

  // ---- Format, headers and title lines ----
  // Stores the format and its width; the column width becomes the larger of
  // the format width and the column-label width.
  void SetCellFormat(const std::string& format);
  // The format of a picture ('#', one '.', '*'), or the default one when the
  // picture is absent or no valid picture.
  static std::string FormatOfPicture(const std::string* picture);
  const std::string& CellFormat() const { return format_; }
  int FormatWidth() const { return format_width_; }
  int ColumnWidth() const { return column_width_; }
  int RowHeaderWidth() const { return row_header_width_; }
  int ColumnLabelWidth() const { return column_label_width_; }
  // Labels from texts (null: numbered headers). A list shorter than the rows
  // or columns reports warning 605 and leaves the headers numbered: false.
  // Dialog tables size their row headers by the longest label, windows by
  // the longest label + 1 (row_header_extra).
  bool SetLabels(const std::vector<std::string>* labels, bool for_rows, int row_header_extra = 1);
  // The texts of a VECTOR[STRING] (null: none).
  static std::vector<std::string> StringVectorTexts(const ArrayDescriptor* strings);
  const std::vector<std::string>& ColumnLabels() const { return column_labels_; }
  const std::vector<std::string>& RowLabels() const { return row_labels_; }
  // Header text and alignment: a label left-aligned, else the 1-based number
  // aligned as number_align (windows: right, dialog tables: centred).
  std::string ColumnHeader(int32_t c, int* align) const;
  std::string RowHeader(int32_t r, int* align) const;
  void SetNumberHeaderAlign(int align) { number_align_ = align; }
  void SetRowHeaderWidth(int width) { row_header_width_ = width; }
  // Each pair of backslashes breaks a line; a text without one longer than
  // 100 characters is broken at the blanks nearest to 200 and 100 (at most
  // three lines). Null or empty: no title lines.
  void SetPrompt(const std::string* prompt);
  const std::vector<std::string>& TitleLines() const { return title_lines_; }
  static std::vector<std::string> WrapTextLines(const std::string& text, int width);

  // ---- Editing ----
  void SetEditable(bool editable) { editable_ = editable; }
  bool Editable() const { return editable_; }
  // Dialog tables keep no undo steps.
  void SetKeepsUndo(bool keeps) { keeps_undo_ = keeps; }
  // A missing value or a well-formed number; false: "Bad number".
  static bool ParseCellText(const std::string& text, double* value);
  static constexpr const char* kBadNumber = "Bad number";
  // Stores the text's value in the cell; false (nothing changed) for a text
  // ParseCellText refuses.
  bool StoreText(int32_t r, int32_t c, const std::string& text);
  // Writes the value as one undo step "Edit" and marks the sheet modified.
  void StoreValue(int32_t r, int32_t c, double value);
  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }
  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < static_cast<int>(edits_.size()); }
  // "Edit" when there is a step, empty otherwise.
  std::string UndoName() const { return CanUndo() ? "Edit" : ""; }
  std::string RedoName() const { return CanRedo() ? "Edit" : ""; }
  // Replays a step; the sheet stays (or becomes) modified. The cell changed, or false.
  bool Undo(SheetCell* changed = nullptr);
  bool Redo(SheetCell* changed = nullptr);

  // ---- Searches ----
  // The first cell in row order holding the largest (smallest) valid value;
  // false when no cell holds one.
  bool FindExtreme(bool largest, SheetCell* out) const;

  // ---- Selection ----
  // Sizes the selection for the mode, nothing selected.
  void SetSelectionMode(SheetSelection mode);
  SheetSelection SelectionMode() const { return mode_; }
  bool IsSelected(int32_t r, int32_t c) const;
  void Select(int32_t r, int32_t c, bool selected);
  void SelectAll();
  void ClearSelection();
  // Preselects cells from a selection variable's values as the mode reads
  // them: BYR (row i, column v_i - 1), BYC (v_j - 1, j), ONE (v_0 - 1, v_1 - 1).
  // Values outside the table are passed over.
  void Preselect(const std::vector<int32_t>& values);
  // What the selection variable receives, by mode: the selected rows
  // ascending; each row's first selected column (0 for none); each column's
  // first selected row (0 for none); the first selected cell's row and
  // column. False when nothing is to be written (ONE with no cell selected).
  bool SelectionValues(std::vector<int32_t>* out) const;
  // Reads an answer of the headless programs in the same form (numbers
  // separated by blanks or commas); replaces the selection. False for a text
  // that is no such answer.
  bool SelectFromAnswer(const std::string& text);

  // ---- Writing back ----
  // Writes the copy into the array (dimensioned as the table); error 1216
  // unless it is an array of REAL.
  void WriteInto(ArrayDescriptor* array) const;
  // Save: finds the array by its name in the global symbols; a REAL array is
  // written, a free name becomes a new array of the table's shape; any other
  // name shows "X is no longer a REAL array" and writes nothing. True when
  // written (the sheet is then not modified).
  bool Save();
  // Writes the selection into a VECTOR[INTEGER] (as SelectionValues says).
  void WriteSelection(ArrayDescriptor* target) const;
  // The same into the global INTEGER vector of that name (a window closing
  // after its instruction ended); false when the name is no such vector.
  bool WriteSelectionByName(const std::string& name) const;

 private:
  struct Edit {
    int32_t row, column;
    double before, after;
  };
  void WriteCell(int32_t r, int32_t c, double value);
  int64_t SelectionIndex(int32_t r, int32_t c) const;

  int32_t rows_ = 0, columns_ = 0;
  int shape_ = 2;
  std::vector<double> values_;
  std::string name_;
  std::string format_ = kDefaultFormat;
  int format_width_ = 14;
  int column_label_width_ = 0;
  int column_width_ = 14;
  int row_header_width_ = 5;
  int number_align_ = kAlignRight;
  std::vector<std::string> column_labels_, row_labels_;
  std::vector<std::string> title_lines_;
  bool editable_ = true;
  bool keeps_undo_ = true;
  bool modified_ = false;
  std::vector<Edit> edits_;
  int done_ = 0;
  SheetSelection mode_ = SheetSelection::kNone;
  std::vector<uint8_t> selected_;  // rows (kRows) or rows x columns by rows
  std::array<int32_t, 4> rect_{0, 0, 0, 0};  // kNone: first row, first column, last row + 1, last column + 1
};
