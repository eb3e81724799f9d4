// The series edit window's portable side: one dated series edited as a grid
// laid out by its calendar (a year of quarters a row, a week of days a row,
// one individual of a panel a row), its values in a block that grows at
// either end, the edit bar above the grid, moving with its scroll choice,
// insertion, removal, missing values, undo and redo, and the largest and
// smallest values.
//
// Entry index i stands for entry origin + i + 1 of the calendar; index 0 is
// the first value loaded, and entries added before it get negative indexes.
// (origin is 0 but for a series that starts inside an individual of a
// panel, a day of an intraday calendar or an undated range.)
//
// Where the series comes from is the subclasses' business: LoadSeriesValues
// fills the block, Save writes the entries first..last back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/model/analysisviews.h"
#include "core/calendar/calendar.h"
#include "framework/model/scrolling.h"
#include "framework/model/undo.h"
#include "numerics/format/pictures.h"

// Toolbar codes of the series edit window ("TimeSeriesEdit").
namespace tsbutton {
constexpr int kAddItem = 1, kUndo = 2, kDelete = 3, kReloadBar = 4, kMissing = 5, kFindMaximum = 6,
              kFindMinimum = 7, kGraph = 8, kHistogram = 9;
}
// Draws the edited series of buttons 8 and 9: its graph, or with the flag
// its histogram. Returns the plotter it replaces.
using SeriesPlotter = void (*)(const ViewSeries& series, bool histogram);
SeriesPlotter SetSeriesPlotter(SeriesPlotter plotter);

// Undo record kinds.
namespace tsundo {
constexpr int32_t kEdit = 0, kAddItem = 1, kDelete = 2;
}
// What a move did to the view (MoveTo's scroll choice).
enum class GridScroll {
  kNone,
  kStepRight,
  kPageRight,
  kStepLeft,
  kPageLeft,
  kJumpColumn,
  kStepDown,
  kPageDown,
  kStepUp,
  kPageUp,
  kJumpRow,
  kBoth,  // neither row nor column was visible: both axes set, all redrawn
};

class BasePrinter;

class TSEditModel : public EUndo {
 public:
  static constexpr int32_t kSpare = 100;  // free entries a block keeps beyond its count
  TSEditModel();
  ~TSEditModel() override = default;

  // ---- The series ---------------------------------------------------------
  // The name, the calendar and the number of values to load; origin
  // entries of the calendar lie before the first value.
  void SetSeriesInfo(const std::string& name, const CalendarScheme& calendar, int32_t count, int32_t origin = 0);
  // A series that does not exist yet: the name given, or "NewEdit<n>" with
  // a process-wide counter; no values; the date dialog fills the calendar.
  // False when the dialog was cancelled.
  bool SetUpNewSeries(const char* name);
  // Makes the block (the count plus kSpare) and fills it (one missing entry
  // for a series of none); current 0; not modified.
  void LoadValues();
  virtual void LoadSeriesValues(double* /*values*/, int32_t /*count*/) {}
  // Writes the entries first..last back to where they came from.
  virtual bool Save() { return true; }

  const std::string& Name() const { return name_; }
  // The name without trailing blanks.
  std::string Title() const;
  const CalendarScheme& Calendar() const { return calendar_; }
  int32_t Origin() const { return origin_; }
  int32_t First() const { return first_; }
  int32_t Last() const { return last_; }
  int32_t Count() const { return last_ - first_ + 1; }
  int32_t Current() const { return current_; }
  int32_t PreviousCurrent() const { return previous_current_; }
  int32_t Capacity() const { return static_cast<int32_t>(block_.size()); }
  double Value(int32_t index) const { return block_[static_cast<size_t>(zero_ + index)]; }
  // The entries first..last, in order (the block itself, not a copy).
  const double* EditedValues() const { return block_.data() + zero_ + first_; }
  // The calendar entry of an index.
  int32_t EntryOf(int32_t index) const { return origin_ + index + 1; }
  bool Modified() const { return modified_; }
  void SetModified(bool on) { modified_ = on; }

  // ---- Layout --------------------------------------------------------------
  // The row layout from the calendar.
  void SetUpTable();
  int32_t CalendarRowLength() const { return calendar_row_length_; }
  int32_t RowLength() const { return row_length_; }
  int32_t RowOffset() const { return row_offset_; }
  // The font's measures: width of a "0" and the row height, in pixels.
  void SetMetrics(int32_t zero_width, int32_t row_height);
  int32_t RowHeaderWidth() const { return 12 * zero_width_; }
  int32_t ColumnWidth() const { return 15 * zero_width_; }
  // The grid's rectangle (right of the row headers, below the title line
  // and the header row): how many whole columns and rows it shows.
  void LayoutToClient(const PixelBox& grid);
  const PixelBox& GridBox() const { return grid_; }
  int32_t VisibleColumns() const { return visible_columns_; }
  int32_t VisibleRows() const { return visible_rows_; }
  // The entries a page shows: row length x whole rows.
  int32_t VerticalPage() const { return row_length_ * visible_rows_; }
  // The axes: horizontal in columns, vertical in entries. The window may
  // bind axes of its own that move pixels.
  void BindAxes(ScrollAxis* horizontal, ScrollAxis* vertical);
  ScrollAxis& H() const { return *h_; }
  ScrollAxis& V() const { return *v_; }
  // The index that starts the grid row holding the index.
  int32_t RowStartOf(int32_t index) const;

  // ---- Headers and cells -------------------------------------------------------
  // "<frequency> Data From <first> To <last>".
  std::string TitleLine() const;
  std::string ColumnHeader(int32_t column) const;
  std::string RowHeader(int32_t row_start) const;
  // A cell's text in the number format; false outside first..last.
  bool CellText(int32_t index, std::string* text) const;
  // The edit bar's text of a value: every digit it has, "NA" when missing.
  static std::string BarText(double value);
  const std::string& Picture() const { return format_.picture; }
  // What the next partial repaint covers (from > to: nothing) and whether
  // everything must be drawn again; the window takes them.
  int32_t ChangedFrom() const { return changed_from_; }
  int32_t ChangedTo() const { return changed_to_; }
  bool WholeRepaint() const { return repaint_all_; }
  void RepaintDone();

  // ---- Edit bar ------------------------------------------------------------------
  const std::string& EditText() const { return edit_text_; }
  bool EditModified() const { return edit_modified_; }
  bool EditBarLoaded() const { return bar_loaded_; }
  double EditBoxValue() const { return edit_value_; }
  // The user typed: the bar's whole text.
  void TypeText(const std::string& text);
  // Ends the bar's edit: an unchanged bar is taken as it is, a changed one
  // must pass AcceptText and is then stored. False when refused.
  virtual bool CommitEditBar();
  // The bar shows the current entry's value.
  void LoadEditBar();
  // A missing value ("NA", "na", "." ...) or a well-formed number; anything
  // else gives "Bad number" and false.
  virtual bool AcceptText(const std::string& text);
  // The accepted text into the current entry as an "Edit" step.
  virtual void StoreText(const std::string& text);
  // The message of a refused text (the alert hook here).
  virtual void ShowAlert(const char* text);
  // The bar's text set by the model (not typed).
  virtual void LoadEditBox(const std::string& text);

  // ---- Moving -----------------------------------------------------------------------
  // Makes the index current: clamped to first..last unless extend is set
  // and it lies just before the first or after the last entry (a missing
  // entry is then added there). False when the bar's text was refused.
  bool MoveTo(int32_t index, bool extend = false);
  GridScroll LastScroll() const { return last_scroll_; }
  // A navigation key (navkey::); false for keys not handled.
  bool NavigationKey(int code);
  // A mouse event (mousekind: 0 move with the button held, 1 press, 2
  // double click, 3 release) at a pixel of the window.
  void Mouse(int kind, int32_t x, int32_t y);

  // ---- Editing -------------------------------------------------------------------------
  // Inserts the value at the index (below first: before the first entry;
  // above last: after the last) and makes it current.
  void Insert(int32_t index, double value);
  // Removes the entry (from the front: first moves on and the others keep
  // their indexes); a series of one entry keeps it. False when nothing was
  // removed.
  bool Remove(int32_t index, bool from_front);
  // A toolbar button (tsbutton::); 8 and 9 go to PlotSeries.
  void DoToolbarButton(int code);
  // Prints the entries first..last as a dated table ("Edit Series"); false
  // when the job did not start.
  bool Print(BasePrinter* printer);
  // The time-series graph or the histogram of entries first..last, by the
  // plotter installed (none: nothing).
  virtual void PlotSeries(bool histogram);
  // The entries first..last as the analysis views take them.
  ViewSeries EditedSeries() const;
  void UndoEdit();
  void RedoEdit();

 protected:
  void UndoRecord(int32_t kind, const void* data, int32_t length) override;
  void RedoRecord(int32_t kind, const void* data, int32_t length) override;
  void Replay(int32_t kind, const void* data, int32_t length, bool undo);
  // The entry at the index takes the value (no undo step).
  void SetValue(int32_t index, double value);
  // The view follows the current entry (step 5 of a move).
  void ScrollToCurrent();

 private:
  void MakeRoom(bool at_front);
  void Accumulate(double value);
  void Changed(int32_t from, int32_t to);
  void SetVerticalRange();
  void RecordStep(const char* name, int32_t kind, const void* data, int32_t length);
  // Makes the index current after a replayed step.
  void ReplayCurrent(int32_t index);
  int32_t Clamped(int32_t index) const { return index < first_ ? first_ : index > last_ ? last_ : index; }
  GridScroll ScrollAxisTo(ScrollAxis& axis, int32_t target_from_top, int32_t previous_from_top, int32_t step,
                          int32_t page, bool horizontal);

  std::string name_;
  CalendarScheme calendar_;
  int32_t origin_ = 0;
  int32_t load_count_ = 0;
  std::vector<double> block_;
  int32_t zero_ = 0;  // where index 0 lies in the block
  int32_t first_ = 0, last_ = 0, current_ = 0, previous_current_ = 0;
  NumberFormatAccumulator format_;
  bool modified_ = false;

  int32_t calendar_row_length_ = 0, row_length_ = 1, row_offset_ = 0;
  int32_t zero_width_ = 1, row_height_ = 1;
  PixelBox grid_;
  int32_t visible_columns_ = 1, visible_rows_ = 1;
  ScrollAxis own_h_, own_v_;
  ScrollAxis* h_ = &own_h_;
  ScrollAxis* v_ = &own_v_;
  GridScroll last_scroll_ = GridScroll::kNone;

  int32_t changed_from_ = 1, changed_to_ = 0;
  bool repaint_all_ = true;

  std::string edit_text_;
  bool edit_modified_ = false;
  bool bar_loaded_ = false;
  double edit_value_ = 0;
};
