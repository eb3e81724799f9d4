/*
 * Holds a series being edited as a grid of entries with an edit bar for the current one. The
 * values lie in block_ with free entries around them: index i is at zero_ + i, and first_ goes
 * below 0 when entries are added in front. SetSeriesInfo or SetUpNewSeries comes first, then
 * LoadValues, which resets the whole state; LayoutToClient fits the grid to its window. Moves and
 * edits first commit the typed text, record an undo step, then change the block and note what to
 * repaint. Replay runs the same Insert, Remove and SetValue for undo and redo.
 */
#include "app/model/tsedit.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "app/model/datedialog.h"
#include "app/model/seriesprint.h"
#include "core/base/hooks.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "framework/model/fields.h"
#include "framework/model/printer.h"

namespace {
// Mouse event kinds as the windows deliver them.
constexpr int kMouseMove = 0, kMousePress = 1;
// Shared by all models, so that unnamed new series in one run are called NewEdit0, NewEdit1 and so
// on; a given name does not advance it.
int32_t g_new_edit_number = 0;

// Rounds down for negative a as well, with b above 0: -1 by 5 gives -1, where plain division gives
// 0. Indexes before entry 0 need this to land in the row above.
int32_t FloorDiv(int64_t a, int64_t b) { return static_cast<int32_t>(a >= 0 ? a / b : -((-a + b - 1) / b)); }

// Undo records: packed little fields, copied in and out.
struct EditRecord {
  int32_t index;
  double old_value, new_value;
};
// value is what Insert puts back when a deletion is undone or an addition redone.
struct ItemRecord {
  int32_t index;
  double value;
  uint8_t before_first;  // added before the first entry: undone from the front
};
// Copies instead of casting, because the list stores untyped bytes; a record shorter than R leaves
// its remaining fields zero.
template <class R>
R ReadRecord(const void* data, int32_t length) {
  R r{};
  std::memcpy(&r, data, std::min<size_t>(sizeof r, static_cast<size_t>(length)));
  return r;
}
}  // namespace

TSEditModel::TSEditModel() : EUndo(24) { NumberFormatInit(format_, 15); }

// ---- The series -------------------------------------------------------------------

void TSEditModel::SetSeriesInfo(const std::string& name, const CalendarScheme& calendar, int32_t count,
                                int32_t origin) {
  name_ = name;
  calendar_ = calendar;
  load_count_ = std::max(count, 0);
  origin_ = origin;
}

// With a count of 0 the LoadValues that follows starts from a single missing entry. The date
// dialog fills in the calendar, and its answer is the result.
bool TSEditModel::SetUpNewSeries(const char* name) {
  name_ = name ? name : FormatToString("NewEdit%d", g_new_edit_number++);
  load_count_ = 0;
  origin_ = 0;
  return RunDateDialog(name_, &calendar_, false);
}

void TSEditModel::LoadValues() {
  block_.assign(static_cast<size_t>(load_count_) + kSpare, MissingValue);
  zero_ = 0;
  first_ = 0;
  if (load_count_ > 0) {
    LoadSeriesValues(block_.data(), load_count_);
    last_ = load_count_ - 1;
  } else {
    // An empty series still gets one missing entry. From here on first_ <= last_ holds, as Remove
    // refuses to take the only entry.
    last_ = 0;
  }
  NumberFormatInit(format_, 15);
  for (int32_t i = first_; i <= last_; ++i) NumberFormatAccumulate(Value(i), format_);
  NumberFormatMakePicture(format_, nullptr);
  current_ = previous_current_ = 0;
  bar_loaded_ = false;
  edit_modified_ = false;
  edit_text_.clear();
  modified_ = false;
  // The old steps refer to indexes of the former values and must not be replayed on the new ones.
  ClearAll();
  SetUpTable();
  // Must come after SetUpTable, which sets the row length and offset that the range is worked out
  // from.
  SetVerticalRange();
  repaint_all_ = true;
}

namespace {
SeriesPlotter g_plotter = nullptr;
}  // namespace

// Returns the former plotter so that a caller can put it back; while none is set, PlotSeries does
// nothing.
SeriesPlotter SetSeriesPlotter(SeriesPlotter plotter) {
  const SeriesPlotter old = g_plotter;
  g_plotter = plotter;
  return old;
}

ViewSeries TSEditModel::EditedSeries() const {
  ViewSeries s;
  s.name = Title();
  s.calendar = calendar_;
  s.first = EntryOf(first_);
  if (last_ >= first_) s.values.assign(EditedValues(), EditedValues() + Count());
  return s;
}

void TSEditModel::PlotSeries(bool histogram) {
  if (g_plotter) g_plotter(EditedSeries(), histogram);
}

std::string TSEditModel::Title() const {
  const size_t end = name_.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : name_.substr(0, end + 1);
}

// ---- Layout ---------------------------------------------------------------------------

void TSEditModel::SetUpTable() {
  // Chooses the row length from the calendar, and row_offset_, the number of blank cells before
  // entry 0 in its row. When the length stays 0, a row holds as many entries as the window fits.
  calendar_row_length_ = 0;
  row_offset_ = 0;
  const CalendarScheme& c = calendar_;
  DateRecord start;
  int32_t sub = 1;
  EntryToDate(EntryOf(0), c, &start, &sub);
  if (c.structure != kCalendarPlain && c.per >= 1) {
    // One individual or day a row. With per 12, an origin of 13 gives offset 1; the second modulo
    // keeps a negative origin in range, so -1 gives 11.
    calendar_row_length_ = c.per;
    // A series that starts inside an individual (or a day) starts its row
    // where that individual's entries would.
    row_offset_ = static_cast<int32_t>(((int64_t{origin_} % c.per) + c.per) % c.per);
  } else if (c.kind == kFreqDaysPerWeek && c.param >= 5) {
    // One week a row. A DayOfWeek of 3 leaves two blank cells; a start day beyond the row's
    // length, such as 6 in a five-day week, starts at the first column.
    calendar_row_length_ = c.param;
    row_offset_ = DayOfWeek(start.year, start.period, start.day) - 1;
    if (row_offset_ >= calendar_row_length_) row_offset_ = 0;
  } else if (c.kind == kFreqPerYear && c.param >= 2 && (c.param % 4 == 0 || 4 % c.param == 0)) {
    // Frequencies that divide 4 or are multiples of it share rows of four: with 12 periods a year,
    // a start in period 6 gives offset 1, below period 2.
    calendar_row_length_ = 4;
    row_offset_ = ((start.period - 1) % 4 + 4) % 4;
  } else if (c.kind == kFreqPerYear && c.param >= 2) {
    // Other frequencies, such as 6, get a row as long as a year, with entry 0 in the first column.
    calendar_row_length_ = c.param;
  }
  row_length_ = calendar_row_length_ > 0 ? calendar_row_length_ : std::max(visible_columns_, 1);
  // The vertical axis counts entries, not rows: its position is the index in the top left cell
  // when the columns are not scrolled, here the row start of entry 0.
  v_->SetPosition(-row_offset_);
}

// At least 1 each, since the layout and the mouse code divide by the sizes.
void TSEditModel::SetMetrics(int32_t zero_width, int32_t row_height) {
  zero_width_ = std::max(zero_width, 1);
  row_height_ = std::max(row_height, 1);
}

// Null falls back to the model's own axis, so it also works without scroll bars. Position and
// range are not carried over to the new axis; LayoutToClient sets the ranges.
void TSEditModel::BindAxes(ScrollAxis* horizontal, ScrollAxis* vertical) {
  h_ = horizontal ? horizontal : &own_h_;
  v_ = vertical ? vertical : &own_v_;
}

// With rows of 5 and offset 2, index 4 gives 3, index 0 gives -2 and index -3 gives -7. The result
// can lie before first_, where the cells are blank.
int32_t TSEditModel::RowStartOf(int32_t index) const {
  return FloorDiv(int64_t{index} + row_offset_, row_length_) * row_length_ - row_offset_;
}

void TSEditModel::LayoutToClient(const PixelBox& grid) {
  grid_ = grid;
  const int32_t fit = std::max((grid.right - grid.left) / ColumnWidth(), 1);
  // Without a calendar row length the rows follow the window's width, so a resize rearranges the
  // entries; with one, the columns that do not fit are reached by the horizontal axis.
  row_length_ = calendar_row_length_ > 0 ? calendar_row_length_ : fit;
  visible_columns_ = std::min(row_length_, fit);
  h_->SetStep(1);
  h_->SetMinimum(0);
  h_->SetRangeEnd(row_length_ - 1);
  h_->SetPageSize(visible_columns_);
  h_->FitMaximumToRangeEnd();
  h_->SetPosition(h_->Clamp(h_->Position()));
  h_->UpdateScrollBar();
  visible_rows_ = std::max((grid.bottom - grid.top) / row_height_, 1);
  // After row_length_ is set, because the vertical step and minimum depend on it.
  SetVerticalRange();
  repaint_all_ = true;
}

void TSEditModel::SetVerticalRange() {
  ScrollAxis& v = *v_;
  // One step is a whole row, so that scrolling by steps keeps the columns in place.
  v.SetStep(row_length_);
  v.SetMinimum(RowStartOf(first_));
  // The cell after the last entry can always be shown.
  v.SetRangeEnd(last_ + 1);
  v.SetPageSize(VerticalPage());
  v.FitMaximumToRangeEnd();
  v.SetPosition(v.Clamp(v.Position()));
  v.UpdateScrollBar();
}

// ---- Headers and cells ------------------------------------------------------------------

std::string TSEditModel::TitleLine() const {
  return FormatCalendarRange(calendar_, EntryOf(first_), EntryOf(last_), false);
}

// For a panel the header is the part after "//" in the labels of the first individual's entries,
// since all rows share the same dates.
std::string TSEditModel::ColumnHeader(int32_t column) const {
  if (calendar_.structure == kCalendarPanel && calendar_.per >= 1) {
    const std::string label = FormatDateLabel(column + 1, calendar_, true);
    const size_t split = label.find("//");
    return split == std::string::npos ? label : label.substr(split + 2);
  }
  return FormatToString("%ld", column + 1);
}

// A panel row is headed by its individual's number, counted from 1: with per 12 and origin 13 the
// first row starts at -1, and (13 - 1) / 12 + 1 gives 2.
std::string TSEditModel::RowHeader(int32_t row_start) const {
  if (calendar_.structure == kCalendarPanel && calendar_.per >= 1)
    return FormatToString("%ld", FloorDiv(int64_t{origin_} + row_start, calendar_.per) + 1);
  return FormatDateLabel(EntryOf(row_start), calendar_, true);
}

// False for cells without an entry, such as those before the start in the first row; text is then
// left as it was.
bool TSEditModel::CellText(int32_t index, std::string* text) const {
  if (index < first_ || index > last_) return false;
  const double v = Value(index);
  *text = IsValidValue(v) ? FormatToString(format_.picture.c_str(), v) : "NA";
  return true;
}

// Gives the shortest digits that denote exactly this double, so 0.1 shows as "0.1" and not rounded
// to the grid's picture. The longest such text stays under 400 characters; to_chars writes no
// terminator, hence the end pointer.
std::string TSEditModel::BarText(double value) {
  if (!IsValidValue(value)) return "NA";
  // Fixed notation: the bar's numbers are read without exponents.
  char text[400];
  const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return std::string(text, r.ptr);
}

// Widens the range waiting for repaint; from above to means that none is waiting. After 3..3 and
// 7..9 it is 3..9, the cells between included.
void TSEditModel::Changed(int32_t from, int32_t to) {
  if (changed_from_ > changed_to_) {
    changed_from_ = from;
    changed_to_ = to;
    return;
  }
  changed_from_ = std::min(changed_from_, from);
  changed_to_ = std::max(changed_to_, to);
}

void TSEditModel::RepaintDone() {
  changed_from_ = 1;
  changed_to_ = 0;
  repaint_all_ = false;
}

// A value that alters the picture alters the text of the other cells too, hence the full repaint.
// Overwritten and removed values are not taken out of the format; only LoadValues starts it anew.
void TSEditModel::Accumulate(double value) {
  if (!NumberFormatAccumulate(value, format_)) return;
  const std::string before = format_.picture;
  NumberFormatMakePicture(format_, nullptr);
  if (format_.picture != before) repaint_all_ = true;
}

// ---- Edit bar --------------------------------------------------------------------------------

void TSEditModel::TypeText(const std::string& text) {
  edit_text_ = text;
  edit_modified_ = true;
}

// Unlike TypeText this clears the modified mark, so text the model put in the bar is not written
// back by the next commit.
void TSEditModel::LoadEditBox(const std::string& text) {
  edit_text_ = text;
  edit_modified_ = false;
}

void TSEditModel::LoadEditBar() {
  // Kept apart from the text so that Escape can show the value again after typing.
  edit_value_ = Value(current_);
  LoadEditBox(BarText(edit_value_));
  bar_loaded_ = true;
}

void TSEditModel::ShowAlert(const char* text) {
  if (Hooks().show_alert) Hooks().show_alert(text);
}

// Only checks, and alerts on failure; StoreText parses again to get the value. ParseRealFieldText
// returns 0 for a text it accepts.
bool TSEditModel::AcceptText(const std::string& text) {
  double v = 0;
  if (ParseMissingValueText(text, &v) || ParseRealFieldText(text, &v, kNoFieldBound, kNoFieldBound, true) == 0)
    return true;
  ShowAlert("Bad number");
  return false;
}

void TSEditModel::StoreText(const std::string& text) {
  double v = 0;
  if (!ParseMissingValueText(text, &v) && ParseRealFieldText(text, &v, kNoFieldBound, kNoFieldBound, true) != 0)
    return;
  // Filled before SetValue, as the old value is gone afterwards.
  const EditRecord r{current_, Value(current_), v};
  RecordStep("Edit", tsundo::kEdit, &r, sizeof r);
  modified_ = true;
  SetValue(current_, v);
}

// False means that the text is no number and the user has been told; callers then stop, so the bar
// and the current entry stay for correction. Unmodified text returns at once and makes no undo
// step.
bool TSEditModel::CommitEditBar() {
  if (!edit_modified_) return true;
  if (!AcceptText(edit_text_)) return false;
  StoreText(edit_text_);
  edit_value_ = Value(current_);
  edit_modified_ = false;
  return true;
}

// Does no range check and records nothing: the index must lie in first_..last_, and callers other
// than Replay record their step first.
void TSEditModel::SetValue(int32_t index, double value) {
  block_[static_cast<size_t>(zero_ + index)] = value;
  Accumulate(value);
  Changed(index, index);
}

// ---- Moving ---------------------------------------------------------------------------------------

bool TSEditModel::MoveTo(int32_t index, bool extend) {
  // Only a move exactly one past either end adds an entry, and only with extend; any other target
  // is clamped.
  const bool adds = extend && (index == first_ - 1 || index == last_ + 1);
  if (!adds) index = Clamped(index);
  if (index == current_) return true;
  // Before current_ changes, because the typed text belongs to the entry being left. Staying on
  // the same entry returned above, with the text still uncommitted.
  if (!CommitEditBar()) return false;
  // Insert sets current_ itself, so the old one is saved first for ScrollToCurrent.
  const int32_t before = current_;
  if (adds) {
    const ItemRecord r{index, MissingValue, static_cast<uint8_t>(index < first_)};
    RecordStep("Add Item", tsundo::kAddItem, &r, sizeof r);
    modified_ = true;
    Insert(index, MissingValue);
  }
  previous_current_ = before;
  current_ = index;
  LoadEditBar();
  ScrollToCurrent();
  return true;
}

// target and previous count from the axis position. The result tells the window how the grid
// moved: with a page of 10 and step 1, going from 9 to 10 is a step, from 4 to 10 a page, and a
// previous place out of view is a jump.
GridScroll TSEditModel::ScrollAxisTo(ScrollAxis& axis, int32_t target, int32_t previous, int32_t step, int32_t page,
                                     bool horizontal) {
  const int32_t at = axis.Position();
  if (previous < 0 || previous >= page) {
    axis.ScrollTo(at + target);
    return horizontal ? GridScroll::kJumpColumn : GridScroll::kJumpRow;
  }
  const int32_t d = target - previous;
  if (d == step) {
    axis.ScrollTo(at + step);
    return horizontal ? GridScroll::kStepRight : GridScroll::kStepDown;
  }
  if (d > step && d <= page) {
    axis.ScrollTo(at + axis.PageLengthAfter(at));
    return horizontal ? GridScroll::kPageRight : GridScroll::kPageDown;
  }
  if (d == -step) {
    axis.ScrollTo(at - step);
    return horizontal ? GridScroll::kStepLeft : GridScroll::kStepUp;
  }
  if (d >= -page && d < -step) {
    axis.ScrollTo(at - axis.PageLengthBefore(at));
    return horizontal ? GridScroll::kPageLeft : GridScroll::kPageUp;
  }
  axis.ScrollTo(at + target);
  return horizontal ? GridScroll::kJumpColumn : GridScroll::kJumpRow;
}

// Needs previous_current_ set by the caller, since the kind of scroll depends on where the move
// came from. Rows are measured in entries here, as on the vertical axis.
void TSEditModel::ScrollToCurrent() {
  ScrollAxis& h = *h_;
  ScrollAxis& v = *v_;
  const int32_t row = RowStartOf(current_), row0 = RowStartOf(previous_current_);
  const int32_t c = current_ - row - h.Position(), c0 = previous_current_ - row0 - h.Position();
  const int32_t r = row - v.Position(), r0 = row0 - v.Position();
  const int32_t columns = h.PageSize(), entries = v.PageSize();
  const bool row_shown = r >= 0 && r < entries, column_shown = c >= 0 && c < columns;
  last_scroll_ = GridScroll::kNone;
  if (row_shown && column_shown) return;
  if (row_shown) {
    last_scroll_ = ScrollAxisTo(h, c, c0, 1, columns, true);
    return;
  }
  if (column_shown) {
    last_scroll_ = ScrollAxisTo(v, r, r0, row_length_, entries, false);
    return;
  }
  // Each axis straight to its target: the first page stays at the minimum.
  for (auto [axis, target] : {std::pair<ScrollAxis*, int32_t>{&h, h.Position() + c}, {&v, v.Position() + r}}) {
    if (target < axis->Minimum() + axis->PageSize())
      axis->ScrollTo(axis->Minimum());
    else
      axis->ScrollTo(std::min(target, axis->Maximum()));
  }
  last_scroll_ = GridScroll::kBoth;
  repaint_all_ = true;
}

// Only Left and Right can add an entry at the ends; the other moves are clamped. A handled key
// returns true even when bad text in the bar stopped the move.
bool TSEditModel::NavigationKey(int code) {
  switch (code) {
    case navkey::kUp: MoveTo(current_ - row_length_); return true;
    case navkey::kDown: MoveTo(current_ + row_length_); return true;
    case navkey::kLeft: MoveTo(current_ - 1, true); return true;
    case navkey::kRight: MoveTo(current_ + 1, true); return true;
    case navkey::kPageUp: MoveTo(current_ - VerticalPage()); return true;
    case navkey::kPageDown: MoveTo(current_ + VerticalPage()); return true;
    case navkey::kHome: MoveTo(first_); return true;
    case navkey::kEnd: MoveTo(last_); return true;
    case navkey::kReturn:
      if (CommitEditBar()) LoadEditBar();
      return true;
    case navkey::kEscape:
      // Drops the typed text and shows the value the bar was last loaded with or committed.
      LoadEditBox(BarText(edit_value_));
      return true;
    default: return false;
  }
}

void TSEditModel::Mouse(int kind, int32_t x, int32_t y) {
  if (kind != kMouseMove && kind != kMousePress) return;
  const int32_t cw = ColumnWidth();
  const int32_t right = grid_.left + visible_columns_ * cw, bottom = grid_.top + visible_rows_ * row_height_;
  const bool in_columns = x >= grid_.left && x < right, in_rows = y >= grid_.top && y < bottom;
  if (in_columns && in_rows) {
    // With rows of 12, the vertical axis at 0 and the horizontal at 2, a point in the second row
    // and fourth shown column gives 0 + 12 + 2 + 3 = 17.
    const int32_t index = v_->Position() + (y - grid_.top) / row_height_ * row_length_ + h_->Position() +
                          (x - grid_.left) / cw;
    // A press on the cell next to either end adds an entry; dragging there does not.
    MoveTo(index, kind == kMousePress);
    return;
  }
  if (kind != kMouseMove) return;
  // Dragging outside the grid moves one entry or row for each event, and only while the axis can
  // still scroll that way.
  if (y >= grid_.top && x < grid_.left) {
    if (h_->Position() > h_->Minimum()) MoveTo(current_ - 1);
  } else if (y >= grid_.top && x >= right) {
    if (h_->Position() < h_->Maximum()) MoveTo(current_ + 1);
  } else if (y < grid_.top && in_columns) {
    if (v_->Position() > v_->Minimum()) MoveTo(current_ - row_length_);
  } else if (y >= bottom && in_columns) {
    // Held below the grid: a row on, as above it a row back.
    if (v_->Position() < v_->Maximum()) MoveTo(current_ + row_length_);
  }
}

// ---- Editing --------------------------------------------------------------------------------------------

void TSEditModel::MakeRoom(bool at_front) {
  const int32_t capacity = Capacity();
  const bool full = Count() >= capacity;
  if (!full && (at_front ? zero_ + first_ > 0 : zero_ + last_ + 1 < capacity)) return;
  // A new block (larger by kSpare when full) with the free entries split
  // between both ends.
  const int32_t size = full ? capacity + kSpare : capacity;
  std::vector<double> block(static_cast<size_t>(size), MissingValue);
  const int32_t start = (size - Count()) / 2;
  std::copy(block_.begin() + zero_ + first_, block_.begin() + zero_ + last_ + 1, block.begin() + start);
  block_.swap(block);
  // Only zero_ follows the shift, so first_, last_, current_ and the indexes in the undo records
  // keep their meaning.
  zero_ = start - first_;
}

void TSEditModel::Insert(int32_t index, double value) {
  if (index > last_) {
    MakeRoom(false);
    // An index beyond the end means append: the entry goes right after the last one, however far
    // out the index was.
    index = ++last_;
  } else if (index < first_) {
    MakeRoom(true);
    index = --first_;
  } else {
    MakeRoom(false);
    double* at = block_.data() + zero_;
    // Copied from the back because the ranges overlap; from the front, the first value would
    // overwrite the rest.
    std::copy_backward(at + index, at + last_ + 1, at + last_ + 2);
    ++last_;
  }
  block_[static_cast<size_t>(zero_ + index)] = value;
  Accumulate(value);
  Changed(index, last_);
  current_ = Clamped(index);
  SetVerticalRange();
}

// Taking the first entry from the front raises first_, so the others keep their indexes and dates.
// Otherwise the later entries move down by one and the last cell empties.
bool TSEditModel::Remove(int32_t index, bool from_front) {
  if (first_ == last_ || index < first_ || index > last_) return false;
  const int32_t last = last_;
  if (index == first_ && from_front) {
    ++first_;
  } else {
    double* at = block_.data() + zero_;
    std::copy(at + index + 1, at + last_ + 1, at + index);
    --last_;
  }
  // Up to the old last index, so that the emptied cell is repainted too.
  Changed(index, last);
  current_ = Clamped(current_);
  SetVerticalRange();
  return true;
}

// One record a step, so each Undo takes back a single action.
void TSEditModel::RecordStep(const char* name, int32_t kind, const void* data, int32_t length) {
  BeginStep(name);
  Record(kind, data, length);
  EndStep();
}

void TSEditModel::DoToolbarButton(int code) {
  switch (code) {
    case tsbutton::kAddItem: {
      if (!CommitEditBar()) return;
      const ItemRecord r{current_, MissingValue, 0};
      RecordStep("Add Item", tsundo::kAddItem, &r, sizeof r);
      modified_ = true;
      // The missing value takes the current place, and the entry that was there moves on by one
      // with all after it.
      Insert(current_, MissingValue);
      LoadEditBar();
      return;
    }
    case tsbutton::kUndo: UndoEdit(); return;
    case tsbutton::kDelete: {
      if (!CommitEditBar()) return;
      // The only entry stays: nothing to record that Undo could put back.
      if (first_ == last_) return;
      const ItemRecord r{current_, Value(current_), 0};
      RecordStep("Delete", tsundo::kDelete, &r, sizeof r);
      modified_ = true;
      Remove(current_, false);
      // The index may be unchanged but another entry has moved into it, so the bar must be read
      // again.
      LoadEditBar();
      return;
    }
    case tsbutton::kReloadBar: LoadEditBar(); return;
    case tsbutton::kMissing: {
      if (!CommitEditBar()) return;
      const EditRecord r{current_, Value(current_), MissingValue};
      RecordStep("Edit", tsundo::kEdit, &r, sizeof r);
      modified_ = true;
      SetValue(current_, MissingValue);
      LoadEditBar();
      return;
    }
    case tsbutton::kFindMaximum:
    case tsbutton::kFindMinimum: {
      int32_t found = -1;
      double best = 0;
      for (int32_t i = first_; i <= last_; ++i) {
        const double v = Value(i);
        if (!IsValidValue(v)) continue;
        if (found < 0 || (code == tsbutton::kFindMaximum ? v > best : v < best)) {
          found = i;
          best = v;
        }
      }
      MoveTo(found < 0 ? 0 : found);
      return;
    }
    case tsbutton::kGraph: PlotSeries(false); return;
    case tsbutton::kHistogram: PlotSeries(true); return;
    default: return;
  }
}

// Text typed but not committed is not printed. When the job cannot begin there is nothing to end.
bool TSEditModel::Print(BasePrinter* printer) {
  if (!printer->BeginJob("Edit Series", 0, 0)) return false;
  PrintSeriesTable(printer, EditedValues(), EntryOf(first_), EntryOf(last_), Title(), calendar_, "", "");
  printer->EndJob();
  return true;
}

void TSEditModel::UndoEdit() {
  // Typed text first becomes a step of its own, which Undo then takes back; with a bad number
  // nothing is undone.
  if (!CommitEditBar()) return;
  if (CanUndo()) Undo();
}

void TSEditModel::RedoEdit() {
  // If this stores typed text, the new step drops what could be redone and Redo finds nothing.
  if (!CommitEditBar()) return;
  Redo();
}

// Moves to the replayed entry and reloads the bar. The series counts as modified even if Undo has
// brought back the loaded values.
void TSEditModel::ReplayCurrent(int32_t index) {
  previous_current_ = current_;
  current_ = Clamped(index);
  modified_ = true;
  LoadEditBar();
  ScrollToCurrent();
}

void TSEditModel::UndoRecord(int32_t kind, const void* data, int32_t length) { Replay(kind, data, length, true); }
void TSEditModel::RedoRecord(int32_t kind, const void* data, int32_t length) { Replay(kind, data, length, false); }

void TSEditModel::Replay(int32_t kind, const void* data, int32_t length, bool undo) {
  if (kind == tsundo::kEdit) {
    const EditRecord r = ReadRecord<EditRecord>(data, length);
    SetValue(r.index, undo ? r.old_value : r.new_value);
    ReplayCurrent(r.index);
    return;
  }
  if (kind != tsundo::kAddItem && kind != tsundo::kDelete) return;
  const ItemRecord r = ReadRecord<ItemRecord>(data, length);
  // Undoing an addition or redoing a deletion removes the entry again; an
  // entry added before the first goes from the front.
  if ((kind == tsundo::kAddItem) == undo)
    Remove(r.index, undo && r.before_first != 0);
  else
    Insert(r.index, r.value);
  // Insert and Remove have already set current_, so it is passed on as it is.
  ReplayCurrent(current_);
}
