/*
 * Holds a private copy of a REAL array as a table that can be formatted, edited, searched,
 * selected from and written back. LoadArray turns the array into plain storage order and hands it
 * to LoadValues, which sets the dimensions and resets the undo steps and the selection. Every cell
 * access goes through ElementOf or WrittenElementOf, which map a row and column to a position in
 * values_. Edits pass from StoreText to StoreValue, which records a step that Undo and Redo
 * replay. The source array stays as it was until Save or WriteInto copies the values out.
 */
#include "app/model/matrixsheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/errors.h"
#include "core/base/hooks.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/base/typecodes.h"
#include "core/lang/exprhost.h"
#include "core/workspace/arrays.h"
#include "core/workspace/symbols.h"
#include "framework/model/fields.h"
#include "numerics/format/pictures.h"

namespace {
std::string Trimmed(std::string s, size_t limit) {
  if (s.size() > limit) s.resize(limit);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The blank nearest to position p (the earlier one of two as near), or npos.
size_t NearestBlank(const std::string& s, size_t p, size_t end) {
  if (end > s.size()) end = s.size();
  for (size_t d = 0; d < end; ++d) {
    if (p >= d && p - d < end && s[p - d] == ' ') return p - d;
    if (p + d < end && s[p + d] == ' ') return p + d;
    // Both sides have run out of text, so a larger distance can't find anything.
    if (p < d && p + d >= end) break;
  }
  return std::string::npos;
}
}  // namespace

// Computed in 64 bits so that large tables don't overflow. With 3 rows, rectangular cell (1, 2) is
// element 1 + 2 * 3 = 7. Symmetric cell (2, 1) is 1 + 2 * 3 / 2 = 4, while (1, 2) gives -1. For a
// vector the column is ignored.
int64_t MatrixSheet::ElementOf(int shape, int32_t rows, int32_t r, int32_t c) {
  switch (shape) {
    case kShapeVector: return r;
    case kShapeSymmetric: return c <= r ? c + int64_t{r} * (r + 1) / 2 : -1;
    default: return r + int64_t{c} * rows;
  }
}

int64_t MatrixSheet::WrittenElementOf(int shape, int32_t rows, int32_t r, int32_t c) {
  // Row and column change places: writing (1, 2) gives 1 + 2 * 3 / 2 = 4, the element that (2, 1)
  // shows.
  if (shape == kShapeSymmetric && r < c) return r + int64_t{c} * (c + 1) / 2;
  return ElementOf(shape, rows, r, c);
}

void MatrixSheet::LoadValues(int shape, int32_t rows, int32_t columns, std::vector<double> values,
                             const std::string& name) {
  shape_ = shape;
  rows_ = rows;
  // A vector has one column and a symmetric array as many columns as rows, whatever the caller
  // passed.
  columns_ = shape == kShapeVector ? 1 : shape == kShapeSymmetric ? rows : columns;
  values_ = std::move(values);
  // Pads with zeros or cuts, so values_ has the length that the shape and dimensions call for.
  // StoreValue relies on this when it indexes values_ after checking only row and column.
  values_.resize(static_cast<size_t>(CountArrayElements(rows_, columns_, shape_)), 0.0);
  name_ = name;
  // The steps name cells of the previous table, so they must not be replayed on this one.
  edits_.clear();
  done_ = 0;
  modified_ = false;
  // Has to follow the new rows_ and columns_, from which the selection is sized. The mode stays,
  // the selection itself is emptied.
  SetSelectionMode(mode_);
}

void MatrixSheet::LoadArray(const ArrayDescriptor* array, bool pick_format) {
  int32_t r = 0, c = 0;
  const auto* data = static_cast<const double*>(ArrayGetData(array, &r, &c));
  const int shape = array->shape;
  const int32_t columns = shape == kShapeVector ? 1 : shape == kShapeSymmetric ? r : c;
  const int64_t n = CountArrayElements(r, columns, shape);
  std::vector<double> copy;
  // A transposed array is read element by element, with indices from 1, and laid out by columns as
  // ElementOf expects. A block copy would put the values in the wrong cells.
  if (shape == kShapeRectangular && array->transposed) {
    copy.resize(static_cast<size_t>(n));
    for (int32_t j = 0; j < columns; ++j)
      for (int32_t i = 0; i < r; ++i)
        copy[static_cast<size_t>(i + int64_t{j} * r)] = *static_cast<const double*>(GetArrayElement(array, i + 1, j + 1));
  } else if (n > 0) {
    // Copied without clearing first: a large array is touched once.
    copy.assign(data, data + n);
  }
  char name[33] = {};
  ObjectGetName(array, name);
  LoadValues(shape, r, columns, std::move(copy), Trimmed(name, 32));
  if (!pick_format) return;
  // The common format depends only on the largest and smallest magnitudes
  // and on whether any value is negative: one pass finds them.
  double largest = 0.0, smallest = 0.0;
  bool negative = false, any = false;
  for (double v : values_) {
    // Missing values and zeros say nothing about the digits needed. If there is nothing else,
    // extremes stays empty and the format is picked from no values.
    if (!IsValidValue(v) || v == 0.0) continue;
    const double a = std::fabs(v);
    if (!any || a > largest) largest = a;
    if (!any || a < smallest) smallest = a;
    negative = negative || v < 0.0;
    any = true;
  }
  std::vector<double> extremes;
  // The larger magnitude takes the minus sign if any value is negative, even when that value was a
  // different one, so room for a sign is counted at the widest number. Values -3, 0.5 and 120 give
  // {-120, 0.5}.
  if (any) extremes = {negative ? -largest : largest, smallest};
  const std::string picked =
      PickCommonNumberFormat(extremes.data(), nullptr, false, static_cast<int>(extremes.size()), 15);
  SetCellFormat(MergeRealFormat(picked.c_str(), format_.c_str()));
}

// Leaves *value untouched for a blank cell. The check covers the element number alone, so callers
// keep r below rows_: in a rectangular table of 3 rows, (3, 0) would read element 3, which is cell
// (0, 1).
int MatrixSheet::CellValue(int32_t r, int32_t c, double* value) const {
  const int64_t k = ElementOf(shape_, rows_, r, c);
  if (k < 0 || k >= static_cast<int64_t>(values_.size())) return kSheetCellBlank;
  *value = values_[static_cast<size_t>(k)];
  return kSheetCellNormal;
}

std::string MatrixSheet::CellText(int32_t r, int32_t c) const {
  double v = 0.0;
  if (CellValue(r, c, &v) != kSheetCellNormal) return {};
  return FormatToString(format_.c_str(), v);
}

// ---- Format, headers and title lines ----

std::string MatrixSheet::FormatOfPicture(const std::string* picture) {
  if (picture == nullptr) return kDefaultFormat;
  // PictureToFormat rewrites its text argument in place, so it works on a copy. The width and
  // decimals are not needed here, since SetCellFormat takes the width from the format.
  std::string text = *picture;
  int width = 0, decimals = 0;
  return PictureToFormat(text, &width, &decimals) ? text : std::string(kDefaultFormat);
}

void MatrixSheet::SetCellFormat(const std::string& format) {
  format_ = format;
  // A format of free width takes the default column.
  const int width = FormatWidthArgument(format_.c_str());
  format_width_ = width > 0 ? width : 14;
  column_width_ = std::max(format_width_, column_label_width_);
}

// An array without data yields an empty list, just as a null pointer does.
std::vector<std::string> MatrixSheet::StringVectorTexts(const ArrayDescriptor* strings) {
  std::vector<std::string> texts;
  if (strings == nullptr || strings->data == nullptr) return texts;
  texts.reserve(static_cast<size_t>(strings->rows));
  for (int32_t i = 1; i <= strings->rows; ++i) texts.emplace_back(HostStringText(GetVectorElement(strings, i)));
  return texts;
}

bool MatrixSheet::SetLabels(const std::vector<std::string>* labels, bool for_rows, int row_header_extra) {
  std::vector<std::string>& target = for_rows ? row_labels_ : column_labels_;
  // Old labels and widths are reset before anything can fail, so both a null list and one that is
  // too short end with numbered headers.
  target.clear();
  if (for_rows) {
    row_header_width_ = 5;
  } else {
    column_label_width_ = 0;
    column_width_ = format_width_;
  }
  if (labels == nullptr) return true;
  const int32_t needed = for_rows ? rows_ : columns_;
  // Surplus labels are accepted and ignored; just the first rows_ or columns_ texts are used.
  if (static_cast<int64_t>(labels->size()) < needed) {
    ReportWarning(605, needed, 1, static_cast<int32_t>(labels->size()), 1);
    return false;
  }
  size_t longest = 0;
  for (int32_t k = 0; k < needed; ++k) {
    // Cut and stripped before measuring, so trailing blanks don't widen the header.
    target.push_back(Trimmed((*labels)[static_cast<size_t>(k)], kMaxLabel));
    longest = std::max(longest, target.back().size());
  }
  if (for_rows) {
    row_header_width_ = static_cast<int>(longest) + row_header_extra;
  } else {
    column_label_width_ = static_cast<int>(longest);
    // With a format width of 14, a longest label of 20 gives columns of 20, and one of 6 leaves
    // them at 14.
    column_width_ = std::max(format_width_, column_label_width_);
  }
  return true;
}

std::string MatrixSheet::ColumnHeader(int32_t c, int* align) const {
  if (c >= 0 && c < static_cast<int32_t>(column_labels_.size())) {
    *align = kAlignLeft;
    return column_labels_[static_cast<size_t>(c)];
  }
  *align = number_align_;
  return FormatToString("%ld", c + 1);
}

// Labels and numbers are both centred here; number_align_ affects column headers alone.
std::string MatrixSheet::RowHeader(int32_t r, int* align) const {
  *align = kAlignCentre;
  if (r >= 0 && r < static_cast<int32_t>(row_labels_.size())) return row_labels_[static_cast<size_t>(r)];
  return FormatToString("%ld", r + 1);
}

std::vector<std::string> MatrixSheet::WrapTextLines(const std::string& text, int width) {
  std::string copy;
  bool broken = false;
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\\' && k + 1 < text.size() && text[k + 1] == '\\') {
      copy += '\n';
      broken = true;
      // Skips the second backslash of the pair. Three in a row therefore give a line break
      // followed by one backslash.
      ++k;
    } else {
      copy += text[k];
    }
  }
  // A break set by the text turns automatic wrapping off for the whole text.
  if (!broken && width > 0) {
    const size_t w = static_cast<size_t>(width);
    size_t end = copy.size();
    // The later break is placed first, and its position then bounds the search for the earlier
    // one. With width 100, 250 characters and blanks at 95, 104, 197 and 206, the breaks fall at
    // 197 and 104, giving lines of 104, 92 and 52 characters. A line can thus be longer than the
    // width.
    if (copy.size() > 2 * w) {
      const size_t at = NearestBlank(copy, 2 * w, copy.size());
      if (at != std::string::npos) {
        copy[at] = '\n';
        end = at;
      }
    }
    if (end > w) {
      const size_t at = NearestBlank(copy, w, end);
      if (at != std::string::npos) copy[at] = '\n';
    }
  }
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t nl = copy.find('\n', start);
    // The newline stands in place of the blank, so the blank belongs to neither line. An empty
    // text still yields one empty line.
    lines.push_back(copy.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

void MatrixSheet::SetPrompt(const std::string* prompt) {
  title_lines_.clear();
  if (prompt != nullptr && !prompt->empty()) title_lines_ = WrapTextLines(*prompt, 100);
}

// ---- Editing ----

bool MatrixSheet::ParseCellText(const std::string& text, double* value) {
  return ParseMissingValueText(text, value) || ParseRealFieldText(text, value, kNoFieldBound, kNoFieldBound, true) == 0;
}

// Stores without recording a step or setting modified_, so Undo and Redo can use it without adding
// to the history.
void MatrixSheet::WriteCell(int32_t r, int32_t c, double value) {
  const int64_t k = WrittenElementOf(shape_, rows_, r, c);
  if (k >= 0 && k < static_cast<int64_t>(values_.size())) values_[static_cast<size_t>(k)] = value;
}

bool MatrixSheet::StoreText(int32_t r, int32_t c, const std::string& text) {
  double v = 0.0;
  if (!ParseCellText(text, &v)) return false;
  StoreValue(r, c, v);
  return true;
}

void MatrixSheet::StoreValue(int32_t r, int32_t c, double value) {
  if (r < 0 || r >= rows_ || c < 0 || c >= columns_) return;
  if (keeps_undo_) {
    double before = 0.0;
    // The old value comes from the element about to be written. CellValue would report a blank for
    // a cell above the diagonal.
    const int64_t k = WrittenElementOf(shape_, rows_, r, c);
    before = values_[static_cast<size_t>(k)];
    // Drops the steps that were undone, since they no longer follow from the table's state. With 5
    // steps and 2 undone, done_ is 3, and the new edit becomes step 4 with nothing left to redo.
    edits_.resize(static_cast<size_t>(done_));
    // At the limit the oldest step goes, and its edit can no longer be undone.
    if (static_cast<int>(edits_.size()) == kMaxUndoSteps) edits_.erase(edits_.begin());
    edits_.push_back(Edit{r, c, before, value});
    done_ = static_cast<int>(edits_.size());
  }
  WriteCell(r, c, value);
  modified_ = true;
}

bool MatrixSheet::Undo(SheetCell* changed) {
  if (!CanUndo()) return false;
  // done_ counts the steps in force, so the step to undo is the one just below it. It stays in
  // edits_ for Redo.
  const Edit& e = edits_[static_cast<size_t>(--done_)];
  WriteCell(e.row, e.column, e.before);
  modified_ = true;
  if (changed) *changed = SheetCell{e.row, e.column};
  return true;
}

bool MatrixSheet::Redo(SheetCell* changed) {
  if (!CanRedo()) return false;
  const Edit& e = edits_[static_cast<size_t>(done_++)];
  WriteCell(e.row, e.column, e.after);
  modified_ = true;
  if (changed) *changed = SheetCell{e.row, e.column};
  return true;
}

// ---- Searches ----

bool MatrixSheet::FindExtreme(bool largest, SheetCell* out) const {
  bool found = false;
  double best = 0.0;
  for (int32_t r = 0; r < rows_; ++r)
    for (int32_t c = 0; c < columns_; ++c) {
      double v = 0.0;
      if (CellValue(r, c, &v) != kSheetCellNormal || !IsValidValue(v)) continue;
      // The strict comparison keeps the earlier of equal cells. *out is set only once a valid
      // value turns up.
      if (!found || (largest ? v > best : v < best)) {
        best = v;
        *out = SheetCell{r, c};
        found = true;
      }
    }
  return found;
}

// ---- Selection ----

void MatrixSheet::SetSelectionMode(SheetSelection mode) {
  mode_ = mode;
  selected_.clear();
  // One byte for each row in kRows, one for each cell in the other modes except kNone, which uses
  // rect_ and leaves selected_ empty.
  if (mode == SheetSelection::kRows)
    selected_.assign(static_cast<size_t>(rows_), 0);
  else if (mode != SheetSelection::kNone)
    selected_.assign(static_cast<size_t>(int64_t{rows_} * columns_), 0);
  rect_ = {0, 0, 0, 0};
}

int64_t MatrixSheet::SelectionIndex(int32_t r, int32_t c) const {
  if (r < 0 || r >= rows_ || c < 0 || c >= columns_) return -1;
  // Runs by rows whatever the storage order of the values: with 4 columns, cell (2, 1) is 2 * 4 +
  // 1 = 9. The column is checked in kRows too, although it doesn't enter the index.
  return mode_ == SheetSelection::kRows ? r : r * int64_t{columns_} + c;
}

bool MatrixSheet::IsSelected(int32_t r, int32_t c) const {
  if (mode_ == SheetSelection::kNone)
    return r >= rect_[0] && r < rect_[2] && c >= rect_[1] && c < rect_[3];
  const int64_t k = SelectionIndex(r, c);
  return k >= 0 && selected_[static_cast<size_t>(k)] != 0;
}

void MatrixSheet::Select(int32_t r, int32_t c, bool selected) {
  // Cells outside the table are ignored, which Preselect relies on. In kNone the caller's cell
  // goes into the rectangle unchecked.
  if (SelectionIndex(r, c) < 0 && mode_ != SheetSelection::kNone) return;
  switch (mode_) {
    case SheetSelection::kNone:
      if (selected) rect_ = {r, c, r + 1, c + 1};
      else rect_ = {0, 0, 0, 0};
      return;
    case SheetSelection::kByRow:
      // Clearing the row first keeps at most one cell selected in it; kByColumn does the same for
      // a column.
      if (selected)
        for (int32_t j = 0; j < columns_; ++j) selected_[static_cast<size_t>(SelectionIndex(r, j))] = 0;
      break;
    case SheetSelection::kByColumn:
      if (selected)
        for (int32_t i = 0; i < rows_; ++i) selected_[static_cast<size_t>(SelectionIndex(i, c))] = 0;
      break;
    default: break;
  }
  selected_[static_cast<size_t>(SelectionIndex(r, c))] = selected ? 1 : 0;
}

void MatrixSheet::SelectAll() {
  if (mode_ == SheetSelection::kNone)
    rect_ = {0, 0, rows_, columns_};
  else
    std::fill(selected_.begin(), selected_.end(), 1);
}

void MatrixSheet::ClearSelection() {
  rect_ = {0, 0, 0, 0};
  std::fill(selected_.begin(), selected_.end(), 0);
}

// In kByRow, {2, 0, 3} selects (0, 1) and (2, 2); the 0 becomes column -1, which Select ignores.
// Surplus values are passed over, and a short list leaves the remaining rows as they were. In
// kNone and kRows nothing happens.
void MatrixSheet::Preselect(const std::vector<int32_t>& values) {
  const int64_t n = static_cast<int64_t>(values.size());
  switch (mode_) {
    case SheetSelection::kByRow:
      for (int32_t i = 0; i < rows_ && i < n; ++i) Select(i, values[static_cast<size_t>(i)] - 1, true);
      break;
    case SheetSelection::kByColumn:
      for (int32_t j = 0; j < columns_ && j < n; ++j) Select(values[static_cast<size_t>(j)] - 1, j, true);
      break;
    case SheetSelection::kOneCell:
      if (n >= 2) Select(values[0] - 1, values[1] - 1, true);
      break;
    default: break;
  }
}

// Numbers are counted from 1, which leaves 0 free to mean no selection in kByRow and kByColumn. In
// kRows an empty list is a valid result and returns true.
bool MatrixSheet::SelectionValues(std::vector<int32_t>* out) const {
  out->clear();
  switch (mode_) {
    case SheetSelection::kRows:
      for (int32_t r = 0; r < rows_; ++r)
        if (selected_[static_cast<size_t>(r)]) out->push_back(r + 1);
      return true;
    case SheetSelection::kByRow:
      out->assign(static_cast<size_t>(rows_), 0);
      for (int32_t r = 0; r < rows_; ++r)
        for (int32_t c = 0; c < columns_; ++c)
          if (IsSelected(r, c)) {
            (*out)[static_cast<size_t>(r)] = c + 1;
            break;
          }
      return true;
    case SheetSelection::kByColumn:
      out->assign(static_cast<size_t>(columns_), 0);
      for (int32_t c = 0; c < columns_; ++c)
        for (int32_t r = 0; r < rows_; ++r)
          if (IsSelected(r, c)) {
            (*out)[static_cast<size_t>(c)] = r + 1;
            break;
          }
      return true;
    case SheetSelection::kOneCell:
      for (int32_t r = 0; r < rows_; ++r)
        for (int32_t c = 0; c < columns_; ++c)
          if (IsSelected(r, c)) {
            *out = {r + 1, c + 1};
            return true;
          }
      return false;
    default: return false;
  }
}

bool MatrixSheet::SelectFromAnswer(const std::string& text) {
  std::vector<long> read;
  if (!ReadAnswerNumbers(text, &read)) return false;
  std::vector<int32_t> numbers;
  for (long v : read) {
    // Checked before narrowing, as long may be wider than 32 bits.
    if (v < 0 || v > 0x7FFFFFFF) return false;
    numbers.push_back(static_cast<int32_t>(v));
  }
  const auto within = [](int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; };
  const int64_t n = static_cast<int64_t>(numbers.size());
  // The whole answer is checked before the selection is touched, so a refused one leaves it
  // unchanged. Lists shorter than the rows or columns are accepted, and 0 is allowed where it can
  // mean none.
  switch (mode_) {
    case SheetSelection::kRows:
      for (int32_t v : numbers)
        if (!within(v, 1, rows_)) return false;
      break;
    case SheetSelection::kByRow:
      if (n > rows_) return false;
      for (int32_t v : numbers)
        if (!within(v, 0, columns_)) return false;
      break;
    case SheetSelection::kByColumn:
      if (n > columns_) return false;
      for (int32_t v : numbers)
        if (!within(v, 0, rows_)) return false;
      break;
    case SheetSelection::kOneCell:
      if (n != 2 || !within(numbers[0], 1, rows_) || !within(numbers[1], 1, columns_)) return false;
      break;
    default: return false;
  }
  // Needed because Preselect only adds: a 0 would leave a row's old cell selected, and in kOneCell
  // an earlier cell would stay marked.
  ClearSelection();
  if (mode_ == SheetSelection::kRows)
    for (int32_t v : numbers) Select(v - 1, 0, true);
  else
    Preselect(numbers);  // a 0 names no cell and selects nothing
  return true;
}

// ---- Writing back ----

void MatrixSheet::WriteInto(ArrayDescriptor* array) const {
  // Dimensioned first, so that data has room for the copy. The block copy also needs an array of
  // the sheet's own shape, which Save checks before it calls this.
  DimensionArray(array, rows_, columns_, nullptr);
  if (!values_.empty()) std::memcpy(array->data, values_.data(), values_.size() * sizeof(double));
}

bool MatrixSheet::Save() {
  if (name_.empty()) return false;
  SymbolEntry e;
  ArrayDescriptor* target = nullptr;
  const uint16_t type = TypeCompose(kTypeReal, static_cast<uint16_t>(shape_));
  // An unknown name is created as a REAL array of this shape. A known one is accepted if it is a
  // REAL array, and otherwise target stays null and leads to the message below.
  if (!SymLookup(name_.c_str(), &e, kLookupGlobal)) {
    target = static_cast<ArrayDescriptor*>(FindOrCreateVariable(name_.c_str(), type));
  } else if (e.kind == kSymVariable && TypeBase(e.type & kTypeMask) == kTypeReal &&
             (AggregateAttributes(TypeAggregate(e.type & kTypeMask)) & kAggIsArray) != 0) {
    target = static_cast<ArrayDescriptor*>(e.data);
  }
  // The same message covers an array whose shape has changed, since its elements would be laid out
  // differently.
  if (target == nullptr || target->shape != shape_) {
    const std::string text = name_ + " is no longer a REAL array";
    Hooks().show_alert(text.c_str());
    return false;
  }
  WriteInto(target);
  modified_ = false;
  return true;
}

void MatrixSheet::WriteSelection(ArrayDescriptor* target) const {
  std::vector<int32_t> values;
  // When SelectionValues has nothing to write, the target keeps its old dimensions and contents.
  if (target == nullptr || !SelectionValues(&values)) return;
  DimensionArray(target, static_cast<int32_t>(values.size()), 1, nullptr);
  if (!values.empty()) std::memcpy(target->data, values.data(), values.size() * sizeof(int32_t));
}

bool MatrixSheet::WriteSelectionByName(const std::string& name) const {
  SymbolEntry e;
  // The type must be exactly an INTEGER vector, because WriteSelection copies 32-bit integers
  // straight into its data. True means that the vector was found, even if the mode had nothing to
  // write.
  if (name.empty() || !SymLookup(name.c_str(), &e, kLookupGlobal) || e.kind != kSymVariable ||
      (e.type & kTypeMask) != TypeCompose(kTypeInteger, kAggVector))
    return false;
  WriteSelection(static_cast<ArrayDescriptor*>(e.data));
  return true;
}
