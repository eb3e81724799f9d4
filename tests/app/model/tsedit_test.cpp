/*
 * Exercises the series editing model without a window. Each test builds a Grid over an in-memory
 * series, drives it with keys, toolbar codes, mouse points or typed text, and reads back the
 * values, the current entry, the scroll positions and the edit bar. Entries are addressed by
 * index, with 0 the first entry loaded; those added in front get negative indexes. Alerts land in
 * one shared list that the fixture empties before each test.
 */
#include "app/model/tsedit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/hooks.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "framework/model/printer.h"
#include "tests/core/calendar/calendar_schemes.h"

namespace {

// Compare it through Same or IsValidValue rather than ==, since Same does not count on two missing
// values being equal to each other.
const double NA = MissingValue;
// Pixels: a "0" is 8 wide (columns 120, row headers 96), rows 20 high.
constexpr int32_t kZero = 8, kRow = 20;

// At file scope so that alerts from every Grid a test builds reach one list; a test that loops
// over cases has to clear it for each case itself.
std::vector<std::string> g_alerts;

// A series held in the test: LoadSeriesValues copies it.
class Grid : public TSEditModel {
 public:
  // The order of the calls matters: the count is set before the values are loaded, and the metrics
  // before Layout, which multiplies by the column width.
  Grid(const CalendarScheme& calendar, std::vector<double> values, int32_t columns = 4, int32_t rows = 3,
       int32_t origin = 0)
      : series_(std::move(values)) {
    // The count comes from series_ because values has already been moved from.
    SetSeriesInfo("X", calendar, static_cast<int32_t>(series_.size()), origin);
    LoadValues();
    SetMetrics(kZero, kRow);
    Layout(columns, rows);
    // As the first paint does.
    LoadEditBar();
  }
  // A grid of that many whole columns and rows.
  void Layout(int32_t columns, int32_t rows) {
    // The extra 5 and 7 pixels are less than a column or a row, so the whole counts stay as asked:
    // 4 columns and 3 rows give a right edge of 96 + 480 + 5 = 581 and a bottom of 40 + 60 + 7 =
    // 107.
    LayoutToClient({RowHeaderWidth(), 40, RowHeaderWidth() + columns * ColumnWidth() + 5, 40 + rows * kRow + 7});
  }
  void LoadSeriesValues(double* values, int32_t count) override {
    for (int32_t i = 0; i < count; ++i) values[i] = series_[static_cast<size_t>(i)];
  }
  void ShowAlert(const char* text) override { g_alerts.emplace_back(text); }
  // The copy starts at the entry First(), not at index 0. With an entry added in front, element 0
  // here is Value(-1).
  std::vector<double> Values() const {
    return std::vector<double>(EditedValues(), EditedValues() + Count());
  }
  // The pixel in the middle of the cell of the visible row and column.
  int32_t X(int32_t column) const { return GridBox().left + column * ColumnWidth() + 3; }
  // The row may lie beyond those shown: TheMouse uses row 2 of a two-row grid to get a point below
  // it.
  int32_t Y(int32_t row) const { return GridBox().top + row * kRow + 3; }

 private:
  std::vector<double> series_;
};

// The value at index i is i + 1, so a value tells which entry it came from.
std::vector<double> Seq(int n) {
  std::vector<double> v;
  for (int i = 1; i <= n; ++i) v.push_back(i);
  return v;
}

// Missing matches missing here, and the sizes are compared first so that the loop can index both
// vectors.
bool Same(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i] || (!IsValidValue(a[i]) && !IsValidValue(b[i])))) return false;
  return true;
}

class TSEditTest : public ::testing::Test {
 protected:
  void SetUp() override { g_alerts.clear(); }
};

// The offset counts the blank cells before the first entry. A quarterly series from the third
// quarter has 2; a monthly one from month 11 has ten months before it, and in rows of 4 that
// leaves 10 - 8 = 2.
TEST_F(TSEditTest, RowsFollowTheCalendar) {
  CalendarScheme panel = PerYear(1, 1990, 1);
  panel.structure = kCalendarPanel;
  panel.per = 3;
  struct Case {
    const char* what;
    CalendarScheme calendar;
    // A calendar_row of 0 means that the calendar suggests no row length; the row then takes the 6
    // columns the grid has.
    int32_t calendar_row, row, offset;
  };
  const Case cases[] = {
      {"quarterly from 1990:3", PerYear(4, 1990, 3), 4, 4, 2},
      {"monthly from 1995:11", PerYear(12, 1995, 11), 4, 4, 2},
      {"3 a year", PerYear(3, 1990, 2), 3, 3, 0},
      {"2 a year", PerYear(2, 1990, 2), 4, 4, 1},
      {"annual", PerYear(1, 1990, 1), 0, 6, 0},
      {"weekly", DayBased(kFreqEveryNDays, 7, 2001, 2, 26), 0, 6, 0},
      {"5 days from Wednesday", DayBased(kFreqDaysPerWeek, 5, 2004, 2, 25), 5, 5, 2},
      {"7 days from Sunday", DayBased(kFreqDaysPerWeek, 7, 2004, 2, 29), 7, 7, 6},
      {"panel of 3 a person", panel, 3, 3, 0},
  };
  for (const Case& c : cases) {
    Grid g(c.calendar, Seq(12), 6);
    EXPECT_EQ(g.CalendarRowLength(), c.calendar_row) << c.what;
    EXPECT_EQ(g.RowLength(), c.row) << c.what;
    EXPECT_EQ(g.RowOffset(), c.offset) << c.what;
    // The vertical position is the index of the top row's first cell, so it is negative when the
    // first row opens with blanks.
    EXPECT_EQ(g.V().Position(), -c.offset) << c.what;
  }
}

TEST_F(TSEditTest, HeadersAndCellsOfAQuarterlySeries) {
  Grid g(PerYear(4, 1990, 3), {1.5, 2.25, NA, -4});
  EXPECT_EQ(g.TitleLine(), FormatCalendarRange(PerYear(4, 1990, 3), 1, 4, false));
  // The row that holds entry 0 starts at cell -2, hence the header of the first quarter although
  // the series begins in the third.
  EXPECT_EQ(g.RowHeader(g.RowStartOf(0)), "1990:01");
  EXPECT_EQ(g.RowHeader(g.RowStartOf(2)), "1991:01");
  EXPECT_EQ(g.ColumnHeader(2), "3");
  std::string text;
  // Cells -2 and -1 come before the series and have no text, which differs from a missing entry,
  // shown as NA.
  EXPECT_FALSE(g.CellText(-2, &text));
  EXPECT_FALSE(g.CellText(-1, &text));
  ASSERT_TRUE(g.CellText(1, &text));
  EXPECT_EQ(text.size(), 5u);
  EXPECT_EQ(text, " 2.25");
  ASSERT_TRUE(g.CellText(2, &text));
  EXPECT_EQ(text, "NA");
  EXPECT_EQ(TSEditModel::BarText(2.25), "2.25");
  // Large numbers are written out in full; exponent notation such as 1e3 is refused when typed
  // into the bar.
  EXPECT_EQ(TSEditModel::BarText(1e21), "1000000000000000000000");
  EXPECT_EQ(TSEditModel::BarText(NA), "NA");
}

TEST_F(TSEditTest, APanelHasARowPerPerson) {
  CalendarScheme panel = PerYear(4, 1990, 1);
  panel.structure = kCalendarPanel;
  panel.per = 4;
  Grid g(panel, Seq(16));
  EXPECT_EQ(g.RowLength(), 4);
  EXPECT_EQ(g.RowHeader(0), "1");
  EXPECT_EQ(g.RowHeader(4), "2");
  EXPECT_EQ(g.ColumnHeader(1), "1990:02");
  // A series that starts with the second person's third entry.
  Grid later(panel, Seq(6), 4, 3, 6);
  // Origin 6 with 4 entries a person is 1 * 4 + 2: one whole person is skipped and two blanks
  // precede the first entry. Cells -2 to 1 are person 2, so entry 2 opens person 3.
  EXPECT_EQ(later.RowOffset(), 2);
  EXPECT_EQ(later.RowHeader(later.RowStartOf(0)), "2");
  EXPECT_EQ(later.RowHeader(later.RowStartOf(2)), "3");
}

TEST_F(TSEditTest, TypedTextIsANumberOrTheMissingValue) {
  struct Case {
    const char* text;
    bool taken;
    double value;
  };
  const Case cases[] = {{"NA", true, NA},      {"na", true, NA},     {".", true, NA},
                        {" -2.5 ", true, -2.5}, {"", false, 0},       {"1e", false, 0},
                        {"1..2", false, 0},    {"1e3", false, 0},    {"12", true, 12}};
  for (const Case& c : cases) {
    g_alerts.clear();
    // A fresh grid for each case, so that Modified and the stored 7 do not carry over from an
    // accepted text.
    Grid g(PerYear(4, 1990, 1), {7, 8});
    g.TypeText(c.text);
    EXPECT_EQ(g.CommitEditBar(), c.taken) << c.text;
    if (c.taken) {
      // Same is used rather than == because the expected value may be missing.
      EXPECT_TRUE(Same({g.Value(0)}, {c.value})) << c.text;
      EXPECT_TRUE(g.Modified()) << c.text;
      EXPECT_TRUE(g_alerts.empty()) << c.text;
    } else {
      EXPECT_EQ(g.Value(0), 7) << c.text;
      EXPECT_FALSE(g.Modified()) << c.text;
      EXPECT_EQ(g_alerts, std::vector<std::string>{"Bad number"}) << c.text;
      // Refused text keeps the entry from being left; Escape drops it.
      EXPECT_FALSE(g.MoveTo(1)) << c.text;
      EXPECT_EQ(g.Current(), 0) << c.text;
      EXPECT_EQ(g.EditText(), c.text) << c.text;
      g.NavigationKey(navkey::kEscape);
      EXPECT_EQ(g.EditText(), "7") << c.text;
      EXPECT_TRUE(g.MoveTo(1)) << c.text;
    }
  }
}

TEST_F(TSEditTest, InsertAndUndo) {
  Grid g(PerYear(4, 1990, 1), {1, 2, 3, 4});
  g.MoveTo(2);
  g.DoToolbarButton(tsbutton::kAddItem);
  // The new missing entry takes the current index and the entries from there on move up by one.
  EXPECT_TRUE(Same(g.Values(), {1, 2, NA, 3, 4}));
  EXPECT_EQ(g.Current(), 2);
  EXPECT_TRUE(g.Modified());
  g.DoToolbarButton(tsbutton::kUndo);
  EXPECT_TRUE(Same(g.Values(), {1, 2, 3, 4}));
  g.RedoEdit();
  EXPECT_TRUE(Same(g.Values(), {1, 2, NA, 3, 4}));
  // Delete and its undo.
  g.MoveTo(0);
  g.DoToolbarButton(tsbutton::kDelete);
  EXPECT_TRUE(Same(g.Values(), {2, NA, 3, 4}));
  // Deleting the first entry pulls the later ones down, so the series still starts at index 0.
  EXPECT_EQ(g.First(), 0);
  g.UndoEdit();
  EXPECT_TRUE(Same(g.Values(), {1, 2, NA, 3, 4}));
  // The last entry removed: the current entry moves back with it.
  g.MoveTo(4);
  g.DoToolbarButton(tsbutton::kDelete);
  EXPECT_EQ(g.Last(), 3);
  EXPECT_EQ(g.Current(), 3);
}

TEST_F(TSEditTest, TheOnlyEntryStays) {
  Grid g(PerYear(4, 1990, 1), {5});
  g.DoToolbarButton(tsbutton::kDelete);
  EXPECT_TRUE(Same(g.Values(), {5}));
  // The refused deletion leaves no undo step behind.
  EXPECT_FALSE(g.CanUndo());
  // A series of none opens with one missing entry.
  Grid empty(PerYear(4, 1990, 1), {});
  EXPECT_TRUE(Same(empty.Values(), {NA}));
}

TEST_F(TSEditTest, ArrowsPastEitherEndAddAnEntry) {
  Grid g(PerYear(4, 1990, 1), {1, 2, 3});
  g.NavigationKey(navkey::kEnd);
  g.NavigationKey(navkey::kRight);
  EXPECT_TRUE(Same(g.Values(), {1, 2, 3, NA}));
  EXPECT_EQ(g.Current(), 3);
  g.NavigationKey(navkey::kHome);
  g.NavigationKey(navkey::kLeft);
  EXPECT_EQ(g.First(), -1);
  EXPECT_EQ(g.Current(), -1);
  EXPECT_TRUE(Same(g.Values(), {NA, 1, 2, 3, NA}));
  // The others keep their indexes (and dates).
  EXPECT_EQ(g.Value(0), 1);
  // Entry -1 falls in the row of cells -4 to -1, so the view must be able to scroll up to -4.
  EXPECT_EQ(g.V().Minimum(), -4);
  // Up and Down stop at the ends.
  g.NavigationKey(navkey::kUp);
  EXPECT_EQ(g.Current(), -1);
  // Undone from the front, the first entry goes and the rest stay put.
  g.UndoEdit();
  EXPECT_EQ(g.First(), 0);
  EXPECT_EQ(g.Value(0), 1);
  g.UndoEdit();
  EXPECT_TRUE(Same(g.Values(), {1, 2, 3}));
  EXPECT_FALSE(g.CanUndo());
}

TEST_F(TSEditTest, AnInsertAtTheFrontIsUndoneByShifting) {
  // An entry added before the first, then one inserted at the new first:
  // undoing the insertion moves the later entries back.
  Grid g(PerYear(4, 1990, 1), {1, 2});
  g.NavigationKey(navkey::kLeft);
  g.DoToolbarButton(tsbutton::kAddItem);
  // The insertion at -1 leaves First at -1 and pushes the old entries up, which is why the value 1
  // is now at index 1. Adding before the first entry moves nothing.
  EXPECT_TRUE(Same(g.Values(), {NA, NA, 1, 2}));
  EXPECT_EQ(g.Value(1), 1);
  g.UndoEdit();
  EXPECT_TRUE(Same(g.Values(), {NA, 1, 2}));
  EXPECT_EQ(g.Value(0), 1);
  EXPECT_EQ(g.First(), -1);
}

TEST_F(TSEditTest, FindTheLargestAndSmallest) {
  struct Case {
    std::vector<double> values;
    int code;
    int32_t at;
  };
  const Case cases[] = {
      {{3, 1, NA, 1}, tsbutton::kFindMinimum, 1}, {{3, 1, NA, 1}, tsbutton::kFindMaximum, 0},
      {{NA, NA, NA}, tsbutton::kFindMinimum, 0},  {{NA, -2, 5, 5}, tsbutton::kFindMaximum, 2},
  };
  for (const Case& c : cases) {
    Grid g(PerYear(4, 1990, 1), c.values);
    // Starting from the last entry shows that the button really moves: ties go to the earliest
    // entry, and a series with nothing but missing values goes to its first.
    g.MoveTo(static_cast<int32_t>(c.values.size()) - 1);
    g.DoToolbarButton(c.code);
    EXPECT_EQ(g.Current(), c.at);
  }
}

TEST_F(TSEditTest, GraphAndHistogramButtonsPlotTheEditedEntries) {
  static std::vector<std::pair<ViewSeries, bool>> plotted;
  // The list is static so that the lambda can reach it without a capture, and it must be emptied
  // in case the test is run repeatedly in one process.
  plotted.clear();
  const SeriesPlotter old = SetSeriesPlotter([](const ViewSeries& s, bool histogram) {
    plotted.emplace_back(s, histogram);
  });
  // An entry added before the first: the plot starts there, one date earlier.
  Grid g(PerYear(4, 1990, 1), {1, 2});
  g.NavigationKey(navkey::kLeft);
  g.DoToolbarButton(tsbutton::kGraph);
  g.DoToolbarButton(tsbutton::kHistogram);
  // The old plotter goes back before the first ASSERT, which can leave the test early.
  SetSeriesPlotter(old);
  ASSERT_EQ(plotted.size(), 2u);
  EXPECT_FALSE(plotted[0].second);
  EXPECT_TRUE(plotted[1].second);
  const ViewSeries& s = plotted[0].first;
  EXPECT_EQ(s.name, "X");
  // Dates count from 1 at the entry with index 0, so the entry at -1 has number 0 while the
  // calendar keeps its start.
  EXPECT_EQ(s.first, 0);
  EXPECT_TRUE(Same(s.values, {NA, 1, 2}));
  EXPECT_EQ(s.calendar.start_year, 1990);
}

TEST_F(TSEditTest, TheTwentyFirstEditDropsTheFirstStep) {
  Grid g(PerYear(4, 1990, 1), Seq(30));
  for (int32_t i = 0; i < 21; ++i) {
    g.MoveTo(i);
    g.TypeText(std::to_string(100 + i));
    ASSERT_TRUE(g.CommitEditBar());
  }
  int undone = 0;
  while (g.CanUndo()) {
    g.UndoEdit();
    ++undone;
  }
  // Twenty steps are kept. The first edit can no longer be undone, so entry 0 stays 100 while
  // entry 1 returns to 2.
  EXPECT_EQ(undone, 20);
  EXPECT_EQ(g.Value(0), 100);
  EXPECT_EQ(g.Value(1), 2);
  EXPECT_EQ(g.Value(20), 21);
}

TEST_F(TSEditTest, MissingValueButtonAndEnter) {
  Grid g(PerYear(4, 1990, 1), {1, 2});
  g.MoveTo(1);
  g.DoToolbarButton(tsbutton::kMissing);
  EXPECT_TRUE(Same(g.Values(), {1, NA}));
  EXPECT_EQ(g.EditText(), "NA");
  g.TypeText("4.5");
  EXPECT_TRUE(g.NavigationKey(navkey::kReturn));
  EXPECT_EQ(g.Value(1), 4.5);
  EXPECT_EQ(g.EditText(), "4.5");
  EXPECT_FALSE(g.EditModified());
  g.UndoEdit();
  EXPECT_FALSE(IsValidValue(g.Value(1)));
  g.UndoEdit();
  EXPECT_EQ(g.Value(1), 2);
  EXPECT_EQ(g.EditText(), "2");
}

// Moves on a quarterly series of 40 entries in a grid of 2 columns and 3
// rows (12 entries a page): which axis moves and how.
TEST_F(TSEditTest, AMoveScrollsByStepPageOrJump) {
  // from_h and h are the leftmost column, from_v and v the index of the top row's first cell, so
  // the vertical values go in steps of 4.
  struct Case {
    int32_t from_h, from_v, from, to;
    GridScroll scroll;
    int32_t h, v;
  };
  const Case cases[] = {
      {0, 0, 0, 1, GridScroll::kNone, 0, 0},
      {0, 0, 1, 2, GridScroll::kStepRight, 1, 0},
      {0, 0, 0, 3, GridScroll::kJumpColumn, 2, 0},
      {2, 0, 2, 1, GridScroll::kStepLeft, 1, 0},
      {2, 0, 3, 0, GridScroll::kJumpColumn, 0, 0},
      {0, 0, 8, 12, GridScroll::kStepDown, 0, 4},
      {0, 0, 0, 12, GridScroll::kPageDown, 0, 12},
      {0, 0, 4, 28, GridScroll::kJumpRow, 0, 28},
      {0, 24, 24, 20, GridScroll::kStepUp, 0, 20},
      {0, 24, 32, 20, GridScroll::kPageUp, 0, 12},
      {0, 24, 28, 8, GridScroll::kJumpRow, 0, 8},
      {0, 0, 0, 39, GridScroll::kBoth, 2, 32},
      {2, 28, 39, 1, GridScroll::kBoth, 0, 0},
      {0, 24, 25, 6, GridScroll::kBoth, 2, 0},
  };
  for (const Case& c : cases) {
    Grid g(PerYear(4, 1990, 1), Seq(40), 2, 3);
    g.MoveTo(c.from);
    // The positions are set after MoveTo, which scrolls by itself and would otherwise overwrite
    // them.
    g.H().ScrollTo(c.from_h);
    g.V().ScrollTo(c.from_v);
    g.MoveTo(c.to);
    EXPECT_EQ(g.LastScroll(), c.scroll) << c.from << " to " << c.to;
    EXPECT_EQ(g.H().Position(), c.h) << c.from << " to " << c.to;
    EXPECT_EQ(g.V().Position(), c.v) << c.from << " to " << c.to;
    EXPECT_EQ(g.PreviousCurrent(), c.from);
  }
}

TEST_F(TSEditTest, PagingMovesByTheRowsShown) {
  Grid g(PerYear(4, 1990, 1), Seq(40), 4, 3);
  g.NavigationKey(navkey::kPageDown);
  EXPECT_EQ(g.Current(), 12);
  EXPECT_EQ(g.V().Position(), 12);
  g.NavigationKey(navkey::kEnd);
  EXPECT_EQ(g.Current(), 39);
  // The last page ends with the row holding the cell after the last entry.
  EXPECT_EQ(g.V().Position(), g.V().Maximum());
  // The cell after the last entry is 40, so the last three rows start at 32, 36 and 40.
  EXPECT_EQ(g.V().Maximum(), 32);
  g.NavigationKey(navkey::kPageDown);
  // Unlike the right arrow, paging at the end adds no entry.
  EXPECT_EQ(g.Current(), 39);
}

TEST_F(TSEditTest, TheMouse) {
  // In the calls below, event 1 is a press and 0 a move with the button held.
  Grid g(PerYear(4, 1990, 3), Seq(12), 4, 2);
  // The first row shows -2..1: a press on -2 goes to the first entry, on
  // -1 adds one before it.
  g.Mouse(1, g.X(0), g.Y(0));
  EXPECT_EQ(g.Current(), 0);
  EXPECT_EQ(g.First(), 0);
  g.Mouse(1, g.X(1), g.Y(0));
  EXPECT_EQ(g.First(), -1);
  EXPECT_EQ(g.Current(), -1);
  g.Mouse(1, g.X(3), g.Y(1));
  EXPECT_EQ(g.Current(), 5);
  // A move with the button held makes the entry under it current.
  g.Mouse(0, g.X(0), g.Y(1));
  EXPECT_EQ(g.Current(), 2);
  // Held below the rows shown: a row on while the view can move.
  const int32_t below = g.Y(2) + 5;
  g.Mouse(0, g.X(1), below);
  // The pointer's column is ignored: entry 2 plus a row of 4 is 6, in the same column.
  EXPECT_EQ(g.Current(), 6);
  EXPECT_EQ(g.LastScroll(), GridScroll::kStepDown);
  g.Mouse(0, g.X(1), below);
  EXPECT_EQ(g.Current(), 10);
  EXPECT_EQ(g.V().Position(), g.V().Maximum());
  g.Mouse(0, g.X(1), below);
  EXPECT_EQ(g.Current(), 10);
  // With the view at its end the held button neither moves on nor adds an entry.
  EXPECT_EQ(g.Last(), 11);
  // Above the grid: a row back.
  g.Mouse(0, g.X(1), g.GridBox().top - 2);
  EXPECT_EQ(g.Current(), 6);
  // Releases and double clicks do nothing.
  g.Mouse(3, g.X(2), g.Y(0));
  g.Mouse(2, g.X(2), g.Y(0));
  EXPECT_EQ(g.Current(), 6);
}

// A character printer that keeps its lines.
class LinePrinter : public BasePrinter {
 public:
  bool Open(int) override { return printer_open_ = true; }
  bool StartDocument(const char*, int) override { return true; }
  // Text gathers in line until EndDeviceLine, so a line may arrive in several pieces.
  void PrintLine(const char* text, size_t length) override { line.append(text, length); }
  bool EndDeviceLine() override {
    lines.push_back(line);
    line.clear();
    return true;
  }
  std::string line;
  std::vector<std::string> lines;
};

TEST_F(TSEditTest, PrintsTheEditedEntriesAsADatedTable) {
  Grid g(PerYear(4, 1990, 3), {1.5, 2, NA, 4, 5, 6, 7});
  g.NavigationKey(navkey::kLeft);
  g.TypeText("0.5");
  g.CommitEditBar();
  LinePrinter p;
  ASSERT_TRUE(g.Print(&p));
  ASSERT_EQ(p.lines.size(), 5u);
  EXPECT_EQ(p.lines[0], "X");
  EXPECT_EQ(p.lines[1], FormatCalendarRange(PerYear(4, 1990, 3), 0, 7, false));
  EXPECT_EQ(p.lines[2], "");
  // Right-aligns in 15 places. The text must not be longer, as the subtraction is unsigned.
  auto cell = [](const char* text) { return std::string(15 - std::string(text).size(), ' ') + text; };
  EXPECT_EQ(p.lines[3], "1990:02 " + cell("0.5") + cell("1.5") + cell("2.0") + cell("NA") + cell("4.0") + cell("5.0"));
  // Six values fit on a line, so the second starts six quarters after 1990:02.
  EXPECT_EQ(p.lines[4], "1991:04 " + cell("6.0") + cell("7.0"));
}

}  // namespace
