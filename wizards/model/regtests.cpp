/*
 * Turns the choices of the regression test dialogs into instruction text that tests the last
 * regression's coefficients. The dialogs take their labels from the last regression's target, and
 * the restriction table holds the numbers typed until OK. Each accept function checks its input,
 * then returns either a refusal naming the field at fault or the finished text: an instruction
 * line followed by its "#" lines. Coefficients are counted from 0 here and from 1 in the written
 * text.
 */
#include "wizards/model/regtests.h"

#include <cstdio>

#include "core/base/missing.h"
#include "framework/model/celledit.h"
#include "instructions/shared/regressors.h"
#include "wizards/model/builder.h"

namespace {

std::string Integer(long n) { return std::to_string(n); }

// TITLE='...' in the quote the text allows; false when it holds both kinds.
bool TitleOption(const std::string& title, int field, ItemArray* options, WizardOutcome* refused) {
  // A title that is blank after trimming passes without adding an option.
  const std::string t = TrimBlanks(title);
  if (t.empty()) return true;
  std::string quoted;
  if (!QuoteOutsideText(t, '\'', &quoted)) {
    *refused = WizardOutcome::Refuse(
        "The title holds both kinds of quotes or a control character and cannot be written", field);
    return false;
  }
  const std::string item = "TITLE=" + quoted;
  // The limit is checked on the whole item, so "TITLE=" and the quotes count towards it.
  if (item.size() > kWizardItemLimit) {
    *refused = WizardOutcome::Refuse("This entry is too long to write (at most 250 characters)", field);
    return false;
  }
  options->push_back(item);
  return true;
}

}  // namespace

RegressionTestTarget LastRegressionTestTarget() {
  RegressionTestTarget target;
  const LastRegressionView view = ReadLastRegression();
  // Both kind bits must be set; a regression with coefficients but no covariance is not usable.
  target.usable = (view.kind & kRegKindCoefficients) && (view.kind & kRegKindCovariance) && view.count > 0 &&
                  view.labels != nullptr;
  if (!target.usable) return target;
  // Labels lie in one block at a fixed spacing of kRegressorLabelSize. Each is copied into its own
  // string, so the target does not depend on that block afterwards.
  for (int32_t i = 0; i < view.count; ++i) target.labels.emplace_back(view.labels + i * kRegressorLabelSize);
  return target;
}

const std::vector<std::string>& RestrictionKindNames() {
  static const std::vector<std::string> names = {"Exclusion Restrictions", "Other Constant Restrictions",
                                                 "General Linear Restrictions"};
  return names;
}

WizardOutcome AcceptExclusion(const std::vector<int>& selected, const std::string& title) {
  if (selected.empty()) return WizardOutcome::Refuse("No Regressors Selected", exclusion_ids::kList);
  ItemArray options{"ZEROS"}, numbers;
  WizardOutcome refused;
  if (!TitleOption(title, exclusion_ids::kTitle, &options, &refused)) return refused;
  // List positions become coefficient numbers: selections 0 and 2 are written as 1 and 3.
  for (const int i : selected) numbers.push_back(Integer(i + 1L));
  std::string text = WizardInstructionText("TEST", &options, nullptr);
  WizardWriteInstruction(&text, "#", nullptr, &numbers);
  return WizardOutcome::Accept(std::move(text));
}

// With 3 coefficients the general table is 3 by 4, 12 cells of zero, and the constant table is 1
// by 3, all missing. cells_ is sized from rows_ and columns_, so it must stay declared after them
// in the class.
RestrictionTable::RestrictionTable(int coefficients, bool general)
    : general_(general),
      coefficients_(coefficients),
      rows_(general ? coefficients : 1),
      columns_(general ? coefficients + 1 : coefficients),
      cells_(static_cast<size_t>(rows_) * columns_, general ? 0.0 : MissingValue) {}

bool RestrictionTable::TypeCell(int row, int column, const std::string& text) {
  double v = 0;
  // Parsing goes into a local, so a refused text never reaches the cell.
  if (!ParseNumericCellText(text, &v)) return false;
  SetCell(row, column, v);
  return true;
}

std::string RestrictionTable::ColumnHeader(int column, const std::vector<std::string>& labels) const {
  // A coefficient column beyond the labels given gets an empty header.
  if (column < coefficients_ && column < static_cast<int>(labels.size())) return labels[static_cast<size_t>(column)];
  return general_ && column == coefficients_ ? "=" : "";
}

std::string RestrictionTable::RowHeader(int row) const {
  return general_ ? "Restr " + Integer(row + 1L) : "Test Value";
}

std::string RestrictionTable::CellText(int row, int column) const {
  const double v = Cell(row, column);
  if (IsMissing(v)) return "NA";
  // The largest double prints as 309 digits, a point and 6 decimals, 317 characters with a sign,
  // so 400 is enough.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%15lf", v);
  return buffer;
}

WizardOutcome AcceptRestrictions(const RestrictionTable& table, const std::string& title) {
  using namespace restriction_ids;
  // n counts coefficients only; in general mode it is also the index of the "=" column.
  const int n = table.General() ? table.Columns() - 1 : table.Columns();
  ItemArray options;
  WizardOutcome refused;
  std::string text;
  if (!table.General()) {
    ItemArray numbers, values;
    for (int j = 0; j < n; ++j) {
      // Missing means "not tested", while 0 is a real test value: cells NA, 1, 0 give numbers 2 3
      // and values 1 0.
      if (IsMissing(table.Cell(0, j))) continue;
      numbers.push_back(Integer(j + 1L));
      values.push_back(WizardNumberText(table.Cell(0, j)));
    }
    if (numbers.empty()) return WizardOutcome::Refuse("No Test Values Provided", kTable);
    options.push_back("NOZEROS");
    if (!TitleOption(title, kTitle, &options, &refused)) return refused;
    text = WizardInstructionText("TEST", &options, nullptr);
    WizardWriteInstruction(&text, "#", nullptr, &numbers);
    WizardWriteInstruction(&text, "#", nullptr, &values);
    return WizardOutcome::Accept(std::move(text));
  }
  // The restrictions end at the first row whose weights are all zero; a
  // missing cell in a restriction has no value to write.
  std::vector<std::pair<ItemArray, ItemArray>> rows;
  for (int i = 0; i < table.Rows(); ++i) {
    ItemArray numbers, values;
    for (int j = 0; j < n; ++j) {
      // Zero weights are left out, so numbers and values stay paired.
      if (table.Cell(i, j) == 0.0) continue;
      numbers.push_back(Integer(j + 1L));
      values.push_back(WizardNumberText(table.Cell(i, j)));
    }
    if (numbers.empty()) break;
    // Runs after the break, so a missing "=" value in the all-zero row that ends the table is not
    // refused. The bound is <= n to take in the "=" column.
    for (int j = 0; j <= n; ++j) {
      if (IsMissing(table.Cell(i, j))) return WizardOutcome::Refuse("A restriction can't hold a missing value", kTable);
    }
    // The "=" value closes the line of weights: weights 1, -1, 0 with "=" 0 give numbers 1 2 and
    // values 1 -1 0.
    values.push_back(WizardNumberText(table.Cell(i, n)));
    rows.emplace_back(std::move(numbers), std::move(values));
  }
  // RESTRICT 0 is refused by the instruction: say so here and keep the dialog.
  if (rows.empty()) return WizardOutcome::Refuse("No Restrictions Provided", kTable);
  if (!TitleOption(title, kTitle, &options, &refused)) return refused;
  // The count must equal the number of "#" line pairs written below, so it is taken from the
  // collected rows and not from the table's size.
  ItemArray count{Integer(static_cast<long>(rows.size()))};
  text = WizardInstructionText("RESTRICT", &options, &count);
  for (const auto& [numbers, values] : rows) {
    WizardWriteInstruction(&text, "#", nullptr, &numbers);
    WizardWriteInstruction(&text, "#", nullptr, &values);
  }
  return WizardOutcome::Accept(std::move(text));
}
