// The import engine. Every format reader is a set of callbacks driven by one
// of two drivers: ReadSeriesBySeries for sources that deliver whole series
// with their own calendar, ReadTableData for tables of cells. The engine maps
// the source observations onto the entries of the target calendar (copy,
// compaction, selection of one entry, expansion); the reading instruction
// installs hooks that choose the series and store the values.
//
// The state is one static block: one read runs at a time. The readers' stream,
// line counter, end flags and MIS code are the field scanner's (DataReader()).
#pragma once
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/calendar/calendar.h"
#include "core/base/entryvec.h"
#include "core/workspace/ranges.h"

inline constexpr int kImportNameLength = 16;
inline constexpr int kHeaderCommentLength = 80;

// One per series being read.
struct ReadItem {
  double value = 0;        // the current source value
  double accumulated = 0;  // missing while nothing is accumulated
  double weight = 0;       // 0 nothing accumulated; -1 the target value is missing
  EntryValues target;      // the workspace series' entries (DATA)
  void* record = nullptr;  // the caller's own record (DATA: the SeriesRecord)
  bool skip = false;       // not wanted
  char name[kImportNameLength + 1] = {};
};

// What a series-by-series reader tells about each series.
struct SeriesHeader {
  char name[kImportNameLength + 1] = {};
  char comments[2][kHeaderCommentLength] = {};
  int16_t comment_count = 0;
  // One comment line, cut to fit.
  void SetSingleComment(std::string_view text) {
    std::memset(comments[0], 0, kHeaderCommentLength);
    std::memcpy(comments[0], text.data(), std::min<size_t>(text.size(), kHeaderCommentLength - 1));
    comment_count = 1;
  }
};

// A format's reader callbacks. The item is the field token (core/fieldtokens.h).
struct ReaderCallbacks {
  bool (*next_item)() = nullptr;  // true when an item was read
  void (*skip_line)() = nullptr;
  int (*classify)() = nullptr;    // token class
  double (*value)() = nullptr;
  int32_t (*item_as_entry)() = nullptr;  // text readers only; no driver calls it
  bool (*parse_date)(DateRecord* date) = nullptr;
  // By observation, optional: the values of a whole line at once (count
  // items, the reader then inside the line), or false to read them item by
  // item. SetReaderCallbacks clears it.
  bool (*line_values)(int32_t count, ReadItem* items) = nullptr;
  // By observation without dates, optional: the values of a run of lines
  // from the reader's place, a line an observation, at most max lines,
  // written as stored values (a missing one missing) straight into the
  // targets: targets[k] holds item k's value of the run's first line, null
  // for an item not stored. The reader stands past the run. Its number of
  // lines; 0 when none, the reader's place kept. SetReaderCallbacks clears it.
  int64_t (*line_run)(int64_t max, int32_t count, const ReadItem* items, double* const* targets) = nullptr;
};

// The reading instruction's hooks; any may be null unless noted.
struct ImportHooks {
  // True when the caller took the observation itself.
  bool (*observation)(int32_t observation, int32_t count, ReadItem* items) = nullptr;
  bool (*skip_target)(int32_t entry) = nullptr;      // pass the entry over
  bool (*target_in_range)(int32_t entry) = nullptr;  // required
  void (*store_value)(int32_t entry, ReadItem* item) = nullptr;  // required
  void (*before_series)(ReadItem* item) = nullptr;
  bool (*after_open1)() = nullptr;  // false gives up
  bool (*after_open2)() = nullptr;
  bool (*select_series)(ReadItem* item) = nullptr;  // required: true when wanted
  void (*finish_series)(ReadItem* item, const CalendarScheme& calendar, const SeriesHeader* header) = nullptr;
  void (*name_hook)(const char* name, int32_t line) = nullptr;  // ScanTableLayout
  bool (*after_open3)() = nullptr;                              // ScanTableLayout
  // True for a column's series name that the caller cannot give a series
  // (DATA without a list: a built-in function or a reserved name): the
  // column is read under another name (ColumnNames).
  bool (*name_taken)(const char* name) = nullptr;
  // Optional: where the item's target entries first..last lie in turn, all
  // of them in range and none passed over; null otherwise (the values then
  // go through store_value entry by entry).
  double* (*target_run)(ReadItem* item, int32_t first, int32_t last) = nullptr;
};

// Conversion modes; 1-7 are the COM choices AVE GEO SUM MAX MIN FIR LAS.
enum ConversionMode : int {
  kConvertCopy = 0,
  kConvertAverage = 1,
  kConvertGeometric = 2,
  kConvertSum = 3,
  kConvertMaximum = 4,
  kConvertMinimum = 5,
  kConvertFirst = 6,
  kConvertLast = 7,
  kConvertSelect = 8,
  kConvertExpand = 9,
  kConvertPanel = 254,    // panel data matched by position
  kConvertUndated = 255,  // copy without dates
};

// What the date recorder has seen of a table's dates.
struct DateScan {
  DateRecord first, previous;
  int32_t run = 0, longest_run = 0;
  int32_t max_period = 0, max_day = 0;
  int32_t count = 0;  // dates recorded
  bool structured = false;  // labels of a panel or intraday calendar seen
  // The first cell holding the largest period, and its line: a period past
  // the periods a year the table is read under is refused with them.
  std::string max_period_cell;
  int32_t max_period_line = 0;
  // The table's year:period dates name the periods of the workspace's own
  // calendar counted in days (weeks or days of a year): each is read as the
  // entry the workspace gives that label (TargetPeriodDate).
  bool target_periods = false;
  // Where the dates with a day sit in their months, for telling a table of
  // months, quarters or years dated by a day (each at the same place in its
  // period: the first, the 15th, the last days) from one of days that are
  // weeks or months apart: every day the same, every day one of the first
  // three, every day one of the last four (the last business day), and the
  // months seen (bit m - 1).
  // The first date that is not later than the one before it (the read
  // refuses its row) was seen; the date before it.
  bool went_back = false;
  DateRecord last_increasing;
  int32_t same_day = 0;  // the day every date has; -1 when they differ
  bool early_days = true, late_days = true;
  uint32_t months = 0;
};

// A year:period date of a table read in the workspace's own periods
// (DateScan::target_periods) as the first day of the entry it names; false
// when the workspace's year has no such period (2001:53 of a year of 52
// weeks). Any other date is left as it is.
bool TargetPeriodDate(DateRecord* date);

struct ImportState {
  int64_t scratch[7] = {};  // readers' private words
  ReaderCallbacks reader;
  ImportHooks hooks;
  CalendarScheme source;  // inferred, or delivered by the reader
  // Entries of the source calendar before observation 1 (a series that
  // starts inside an individual, a day, or after entry 1 of an undated
  // calendar); delivered by series-by-series readers.
  int32_t source_offset = 0;
  EntryRange range;       // target range and entry mask
  DateScan scan;
  DateRecord source_date;      // date of the current observation
  int32_t source_position = 1; // its position number (individual, or within the day)
  std::vector<uint32_t> packed_dates;  // by variable: the table's dates
  std::vector<int32_t> packed_subs;    // and their individuals or positions
  size_t packed_cursor = 0;

  int mode = kConvertCopy;
  int compaction = kConvertAverage;  // the COM choice
  int32_t select_entry = 0;          // SEL; 0 when not given
  bool blanks_missing = false;
  int32_t skip_lines = 0;
  // A table whose rows are labelled by consecutive four-digit whole numbers
  // under an empty header cell (R's write.csv of annual data: "1947",
  // "1948" ...): the first of them, which a date dialog may propose as the
  // start of an annual calendar. 0 for any other table. The labels stay
  // labels for the reading itself.
  int32_t label_first_year = 0;
  int32_t observations = 0;  // observations per series
  // The most observations a series can have that the rest of the file can
  // hold, for readers whose observations come from the range asked for
  // (binary, FORTRAN-style): storage is made for no more than these.
  int32_t observation_bound = INT32_MAX;
  // Set by BoundObservationsByDates: the dated observations end before a
  // date the read will refuse; the last date before it (none when the
  // bound is 0).
  bool dates_bounded = false;
  DateRecord last_accepted_date;
  int32_t table_lines = 0;   // outer count
  int32_t line_items = 0;    // items per line
  int32_t wanted = 0;        // series wanted; 0 = all
  int32_t series_count = 0;  // series-by-series readers
  int32_t progress_position = 0;
  CalendarScheme target;  // the workspace calendar (DATA)
  bool series_by_series = false;  // which driver runs
  // Set by a select-item callback: the column is read past, no series asked
  // for (a label column, a name an earlier column has).
  bool refuse_column = false;
};
ImportState& Import();
// Every field back to its default (hooks and callbacks cleared).
void ResetImportState();
// The calendar a date dialog proposes for a table without dates: annual from
// the first year label (label_first_year), else undated.
CalendarScheme ProposedCalendarOfLabels(const ImportState& state);

// A dated table's dates, before any series is sized: storage goes no
// further than the observations before the first date the read will refuse
// (a missing or impossible date, or one not later than the date before
// under the source calendar), which the read then refuses with its line,
// after storing the values before it. By observation load(i) puts
// observation i's date cell in the token (true when there is one, as the
// reader's next item answers); count observations. By variable the dates
// recorded are walked (the table driver does it; count and load unused).
void BoundObservationsByDates(int32_t count, bool (*load)(int32_t observation));

void SetReaderCallbacks(bool (*next_item)(), void (*skip_line)(), int (*classify)(), double (*value)(),
                        int32_t (*item_as_entry)(), bool (*parse_date)(DateRecord*));

void ReadSeriesBySeries(bool (*open)(), bool (*next_series)(SeriesHeader*), void (*skip_series)(),
                        bool (*read_series)(SeriesHeader*), void (*finish)(), void (*close)());
void ReadTableData(bool (*open)(), bool (*after_open)(), bool (*select_item)(int32_t index), void (*finish)(),
                   void (*close)(), bool skip_rest_of_name_line);
// Walks the series names of a table without reading values: 0 done, 1 the open
// callback failed, 2 a hook gave up.
int ScanTableLayout(bool (*open)(), bool (*after_open)());

// Select-item callback of tables that carry their series names: warning 1840
// (and false) for a cell that is not text. The token becomes the column's
// series name (ColumnSeriesName: a name the language cannot hold is mapped,
// with warning 1856); a column whose name an earlier one has is refused
// (warning 1857), and so is, by observation, a first column under an empty
// header cell: a column of row labels (warning 1855).
bool ReadSeriesNameItem(int32_t index);
// True when the next item is text (then trimmed).
bool ReadNameItem();

// The conversion mode the source and target calendars call for.
int ChooseConversionMode(const CalendarScheme& source, const CalendarScheme& target);
// Sets the mode for the current source and target and describes it verbosely.
void ReportConversion();
// Maps observations 1..observations of the source onto the target entries
// from the range's first entry.
void ConvertCellsToSeries(int32_t count, ReadItem* items);
void FlushTargetEntry(int32_t entry, int32_t count, ReadItem* items);
// Periods a year of a calendar's entries: days a week * 52, 365 / N for every
// N days, 1 / N for every N years; 0 undated; times the entries a day.
double PeriodsPerYear(const CalendarScheme& calendar);
// Accumulated value missing, weight 0.
void ResetReadItem(ReadItem* item);

// The entries of the target whose periods the source observations 1..n cover
// (1..n when either side is undated or structured).
void CoveredTargetRange(const CalendarScheme& source, int32_t n, const CalendarScheme& target, int32_t* first,
                        int32_t* last);
// The same for observations that begin `before` entries into the source
// calendar: those entries count from entry 1 of an undated or structured
// target.
void CoveredTargetRange(const CalendarScheme& source, int32_t before, int32_t n, const CalendarScheme& target,
                        int32_t* first, int32_t* last);
