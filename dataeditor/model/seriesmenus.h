// The data-file editor's own Series and Graphics commands, without windows:
// Form Panel, Redate to Four Digits and Change Start Date on a data file
// (DataFileSession), the five versions of Transformations and their graph,
// and the ranges and title of Scatter.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/calendar/calendar.h"

class DataFileSession;

// The program-wide graph settings, kept for the run.
struct EditorGraphSettings {
  int time_series_type = 0;  // 0 line ... 7 symbols; graph style = type + 1
  int scatter_type = 0;      // 0 dots, 1 symbols, 2 connected; style = type + 1
  bool colour = true;        // representation: colours, else patterns
  std::string header, subheader, bottom, left;  // at most 80 characters each
};

// A series as the commands see it: its values stand at entries first,
// first + 1, ... of its calendar.
struct EditorSeries {
  std::string name;
  CalendarScheme calendar;
  int32_t first = 1;
  std::vector<double> values;
};

// The series of the record with its values.
EditorSeries ReadEditorSeries(DataFileSession& file, int32_t record);

// ---- Form Panel -------------------------------------------------------------

struct PanelSeries {
  CalendarScheme calendar;  // panel: one individual per series, `per` entries each
  std::vector<double> values;
};
// The panel of the series (nothing for none): each series' entries in the
// first one's calendar (error 1838 when they cannot be brought there); every
// individual covers the common range from the smallest first to the largest
// last entry, missing where its series has no value. Error 4105 when the
// panel would hold more values than a series can.
PanelSeries FormPanel(const std::vector<EditorSeries>& selected);
// Form Panel on a data file: the selected records, in selection order, give
// the panel stored under the name (replacing a series of that name); error
// 113 for a name that is no series name. Returns the result's record (0 when
// nothing was selected).
int32_t FormPanelSeries(DataFileSession& file, const std::vector<int32_t>& selected, const std::string& name);

// ---- Dates ------------------------------------------------------------------

// The calendar with a start year up to 200 moved on by 1900 when it is dated;
// false (calendar unchanged) otherwise.
bool RedatedCalendar(CalendarScheme* calendar);
// Redate to Four Digits of the selected records; the number of series changed.
int32_t RedateToFourDigits(DataFileSession& file, const std::vector<int32_t>& selected);
// Change Start Date: every selected series gets the calendar, its values
// starting at the calendar's entry 1.
void ChangeStartDate(DataFileSession& file, const std::vector<int32_t>& selected, const CalendarScheme& calendar);

// ---- Transformations --------------------------------------------------------

inline constexpr int kTransformVersions = 5;
extern const char* const kTransformLabels[kTransformVersions];  // "None", "Sqrt(x)", ...

struct TransformationBands {
  bool any = false;  // false: no valid value ("No data to display")
  // The values of each version rescaled into its band (missing where the
  // version is undefined), entry by entry.
  std::vector<double> versions[kTransformVersions];
  double low = 0, high = 0;  // the vertical map: m0 to M0 + 4 d
  double half = 0;           // d
  int32_t label_offset = 0;  // o
  int32_t first_valid = -1;  // index of the first valid value
};
// Each version rescaled linearly from its own range onto [m0, M0] of the
// untransformed values and moved up by k d, d = (M0 - m0) / 2. A version
// without spread (or a series without one) lies flat in the middle of its
// band; nothing divides by zero.
TransformationBands ComputeTransformations(const std::vector<double>& values);
// Records the graph "Data Transformations" of the series (false, nothing
// recorded, when it has no valid value).
bool RecordTransformationsGraph(const EditorSeries& series, const EditorGraphSettings& settings);

// ---- Scatter ----------------------------------------------------------------

struct ScatterPlan {
  std::string title;           // "X x Y"
  CalendarScheme calendar;     // the X series' calendar
  int32_t first = 0, last = -1;  // the overall range in that calendar
  struct Pair {
    int32_t first = 0, last = -1;  // Y's range in X's calendar
  };
  std::vector<Pair> pairs;
  bool any = false;  // a valid (x, y) pair exists
  double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
};
// The ranges of Scatter of each Y against X (error 1838 for a Y whose
// calendar cannot be brought to X's).
ScatterPlan PlanScatter(const EditorSeries& x, const std::vector<EditorSeries>& ys);
// Records the scatter graph of the plan.
void RecordScatterGraph(const ScatterPlan& plan, const EditorSeries& x, const std::vector<EditorSeries>& ys,
                        const EditorGraphSettings& settings);
