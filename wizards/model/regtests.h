// The regression test wizard: a choice of restriction kind, then an
// exclusion test (TEST(ZEROS)), tests of coefficients against values
// (TEST(NOZEROS)) or general linear restrictions (RESTRICT), each on the
// coefficients of the last regression.
#pragma once
#include <string>
#include <vector>

#include "wizards/model/outcome.h"

// The coefficients the tests are written for: usable when the stored
// regression has coefficients with labels and a covariance.
struct RegressionTestTarget {
  bool usable = false;
  std::vector<std::string> labels;  // in coefficient order
};
RegressionTestTarget LastRegressionTestTarget();
// The alert when there is nothing usable.
inline const char* const kNoRegressionForTests = "No Regression to Use or Regression Isn't Correct Form";

enum RestrictionKind : int { kRestrictExclusion = 0, kRestrictConstant, kRestrictGeneral };
const std::vector<std::string>& RestrictionKindNames();

// ---- Exclusion Test (EXCLUSIONDIALOG) ----
namespace exclusion_ids {
constexpr int kList = 4, kTitle = 6;
constexpr int kControls = 6;
}  // namespace exclusion_ids
// selected: 0-based coefficient numbers, in list order.
WizardOutcome AcceptExclusion(const std::vector<int>& selected, const std::string& title);

// ---- General Restrictions (CONSTANTDIALOG) ----
namespace restriction_ids {
constexpr int kTable = 4, kTitle = 6;
constexpr int kControls = 6;
}  // namespace restriction_ids
// The table of the constant mode (one row of n values, missing at first) or
// the general mode (n rows of n weights and the "=" value, 0 at first).
class RestrictionTable {
 public:
  RestrictionTable(int coefficients, bool general);
  bool General() const { return general_; }
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  double Cell(int row, int column) const { return cells_[Index(row, column)]; }
  void SetCell(int row, int column, double value) { cells_[Index(row, column)] = value; }
  // A typed text: a missing-value text or a number is stored (true);
  // anything else is refused ("Bad number") and the cell keeps its value.
  bool TypeCell(int row, int column, const std::string& text);
  // Headers: the labels and, in the general mode, "=" over the last column;
  // rows "Test Value" or "Restr %d".
  std::string ColumnHeader(int column, const std::vector<std::string>& labels) const;
  std::string RowHeader(int row) const;
  // A cell as the table shows it ("%15lf").
  std::string CellText(int row, int column) const;

 private:
  size_t Index(int row, int column) const { return static_cast<size_t>(row) * columns_ + column; }
  bool general_;
  int coefficients_, rows_, columns_;
  std::vector<double> cells_;
};
WizardOutcome AcceptRestrictions(const RestrictionTable& table, const std::string& title);
