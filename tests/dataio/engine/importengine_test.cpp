// The import engine driven over tables of cells in memory, with the DATA
// hooks storing into workspace series.
#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "core/workspace/symbols.h"
#include "dataio/engine/columnnames.h"
#include "tests/dataio/engine/engine_fixture.h"

namespace {

using ImportEngineTest = EngineTest;

const double NA = MissingValue;

// 24 monthly values from 1990:1; by quarter 3 1 2 | 4 NA 6 | 7 8 9 | 0 11 12 |
// 13 -14 15 | NA NA NA | 19 20 21 | 22 23 24.
CellRows MonthlyTable(const char* name) {
  const char* values[24] = {"3",  "1",   "2",  "4",  "NA", "6",  "7",  "8",  "9",  "0",  "11", "12",
                            "13", "-14", "15", "NA", "NA", "NA", "19", "20", "21", "22", "23", "24"};
  CellRows rows{{"DATE", name}};
  for (int m = 0; m < 24; ++m)
    rows.push_back({std::to_string(1990 + m / 12) + ":" + std::to_string(m % 12 + 1), values[m]});
  return rows;
}

// The reference rows: choice, then 8 quarterly values.
std::vector<std::pair<std::string, std::vector<double>>> PandasRows() {
  // The directory macro is a string literal joined to the file name at compile time. A file that
  // does not open yields no lines, so the result is empty rather than an error.
  std::ifstream in(MOLV_TEST_DATA_DIR "/engine/compaction_reference.txt");
  std::vector<std::pair<std::string, std::vector<double>>> rows;
  std::string line;
  // Fields are split at white space and the text NA becomes the missing value. A blank line would
  // still add an entry, with an empty name, and so would change the count the caller checks.
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, v;
    fields >> name;
    std::vector<double> values;
    while (fields >> v) values.push_back(v == "NA" ? NA : std::stod(v));
    rows.emplace_back(name, values);
  }
  return rows;
}

TEST_F(ImportEngineTest, MonthlyTableCompactsToQuartersLikePandas) {
  const auto rows = PandasRows();
  // An unreadable reference file gives no rows. Stopping here keeps the lookup further down from
  // dereferencing the end of an empty vector.
  ASSERT_EQ(rows.size(), 8u);
  // The number is the compaction choice stored in the import state. SEL2 has none: its 0 marks the
  // case that picks an entry of each quarter through select_entry instead.
  const std::pair<const char*, int> choices[] = {{"AVE", 1}, {"GEO", 2}, {"SUM", 3}, {"MAX", 4},
                                                 {"MIN", 5}, {"FIR", 6}, {"LAS", 7}, {"SEL2", 0}};
  for (const auto& [name, choice] : choices) {
    SCOPED_TRACE(name);
    // Settings of the pass before would otherwise carry over, so the state is reset first and the
    // dates flag, target and choice are all set again after it.
    ResetImportState();
    DataEngine().dates = true;
    Import().target = PerYear(4, 1990, 1);
    // With choice 0 the compaction stays at the average and select_entry becomes 2. In the other
    // cases select_entry is 0, so that only the compaction number decides.
    Import().compaction = choice ? choice : kConvertAverage;
    Import().select_entry = choice ? 0 : 2;
    SeriesRecord* x = SeriesFindOrCreateByName("X");
    // X is looked up by name on each pass, so it can still hold the quarters of the choice before.
    // Clearing it makes the defined range checked below come from this read alone.
    SeriesClear(x);
    ReadTable(MonthlyTable("X"), {x});
    // The test never sets the source calendar. Twelve periods a year has to be worked out from the
    // date column, where 1990:12 is followed by 1991:1.
    EXPECT_EQ(Import().source.kind, kFreqPerYear);
    EXPECT_EQ(Import().source.param, 12);
    const auto& want = std::find_if(rows.begin(), rows.end(), [&](auto& r) { return r.first == name; })->second;
    EXPECT_TRUE(SameValues(Values(x, 1, 8), want, 1e-14));
    // The unset range takes the quarters that the months cover.
    int32_t first, last;
    SeriesGetDefinedRange(x, &first, &last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 8);
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ImportEngineTest, VerboseReadingNamesTheConversion) {
  OutputCapture printed;
  DataEngine().dates = true;
  DataEngine().verbose = true;
  Import().target = PerYear(4, 1990, 1);
  // With an empty list the columns themselves say what to read, so X comes from the header.
  ReadTable(MonthlyTable("X"), {});
  FlushOutputLine();
  EXPECT_EQ(printed.text, "Compact from Monthly 1990:01 to Quarterly 1990:01\nProcessing X\n");
}

// Two dates that are each the first period of successive years are taken as annual data. The 5
// fills entries 1 to 12 and the 7.5 fills entries 13 to 24, which is why the defined range ends at
// 24 and not at 13.
TEST_F(ImportEngineTest, AnnualIntoMonthlyRepeatsEachYear) {
  DataEngine().dates = true;
  Import().target = PerYear(12, 1990, 1);
  SeriesRecord* x = SeriesFindOrCreateByName("X");
  // Years as the first period of each year.
  ReadTable({{"", "X"}, {"1990:1", "5"}, {"1991:1", "7.5"}}, {x});
  std::vector<double> want(12, 5.0);
  want.insert(want.end(), 12, 7.5);
  EXPECT_TRUE(SameValues(Values(x, 1, 24), want));
  int32_t first, last;
  SeriesGetDefinedRange(x, &first, &last);
  EXPECT_EQ(last, 24);
}

TEST_F(ImportEngineTest, DatedTableLaterThanTheWorkspaceStartLandsOnItsOwnDates) {
  // Read with an unset range, values go to the entries of their dates, not to 1..N.
  DataEngine().dates = true;
  Import().target = PerYear(12, 1980, 1);
  SeriesRecord* x = SeriesFindOrCreateByName("X");
  ReadTable({{"", "X"}, {"1990:11", "1"}, {"1990:12", "2"}}, {x});
  int32_t first, last;
  SeriesGetDefinedRange(x, &first, &last);
  // Entry 1 is 1980:1, so 1990:11 is 10 * 12 + 11 = 131 and the month after it is 132.
  EXPECT_EQ(first, 131);
  EXPECT_EQ(last, 132);
  EXPECT_TRUE(SameValues(Values(x, 131, 132), {1, 2}));
}

TEST_F(ImportEngineTest, UndatedIntoDatedFillsTheRangeAndPassesOverExcludedEntries) {
  Import().target = PerYear(12, 1990, 1);
  SeriesRecord* x = MakeSeries("X", 1, {99, 99, 99, 99, 99, 99, 99, 99, 99});
  // Entries 3 to 8 without 4 and 6 leave four places: 3, 5, 7 and 8. The list of excluded entries
  // is passed without a count and ends with the 0.
  EntryRange range = Range(3, 8);
  const int32_t excluded[] = {4, 6, 0};
  ApplyIntervalsToMask(&range, excluded);
  DataEngine().by_variable = true;
  ReadTable({{"X", "1", "2", "3", "4", "5"}}, {x}, range);
  // Five values meet four places, so the 5 is dropped. Excluded entries inside the range become
  // missing instead of keeping 99, while entries 1, 2 and 9 outside it are untouched.
  EXPECT_TRUE(SameValues(Values(x, 1, 9), {99, 99, 1, NA, 2, NA, 3, 4, 99}));
}

// The range has two places for three values, and its last entry is the largest int32_t. Storing
// must stop before stepping past that entry, since adding one to it would overflow; the third
// value is dropped.
TEST_F(ImportEngineTest, ARangeEndingAtTheLargestEntryStopsThere) {
  // Without a name row the first line is already data, so the 1 in it is a value and not a column
  // heading.
  MemoryCells::Named() = false;
  SeriesRecord* a = SeriesFindOrCreateByName("A");
  ReadTable({{"1"}, {"2"}, {"3"}}, {a}, Range(INT32_MAX - 1, INT32_MAX));
  EXPECT_TRUE(SameValues(Values(a, INT32_MAX - 1, INT32_MAX), {1, 2}));
}

// With no header to match against, columns go to the listed series by position: the first column
// to A, the second to B.
TEST_F(ImportEngineTest, UnnamedColumnsTakeTheListedNames) {
  MemoryCells::Named() = false;
  SeriesRecord* a = SeriesFindOrCreateByName("A");
  SeriesRecord* b = SeriesFindOrCreateByName("B");
  ReadTable({{"1", "10"}, {"2", "20"}, {"3", "30"}}, {a, b});
  EXPECT_TRUE(SameValues(Values(a, 1, 3), {1, 2, 3}));
  EXPECT_TRUE(SameValues(Values(b, 1, 3), {10, 20, 30}));
}

// A column named after a built-in function or a reserved name that holds no
// series is read under the name with '_' after it; the others as they are.
TEST_F(ImportEngineTest, ColumnsNamedAfterFunctionsOrReservedNamesAreReadUnderAnotherName) {
  ReadTable({{"inv", "t", "constant", "%nobs", "x"}, {"1", "2", "3", "4", "5"}, {"6", "7", "8", "9", "10"}}, {});
  const char* names[] = {"INV_", "T_", "CONSTANT_", "%NOBS_", "X"};
  // Column k holds k + 1 on the first data line and k + 6 on the second, so a value stored under
  // the wrong name shows up at once.
  for (int k = 0; k < 5; ++k)
    EXPECT_TRUE(SameValues(Values(SeriesFindOrCreateByName(names[k]), 1, 2), {k + 1.0, k + 6.0})) << names[k];
  // The column x gets no message, as it is only put into upper case. Messages come in column order
  // and quote the header as it was written.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Column inv is read as INV_", "Column t is read as T_",
                                                  "Column constant is read as CONSTANT_",
                                                  "Column %nobs is read as %NOBS_"}));
  // At the length of a name its last character gives way; a name still
  // taken then is left to the caller's refusal.
  Messages().clear();
  ColumnNames columns;
  std::string name;
  // This predicate looks at the first 15 characters only, so it calls both the cut name
  // ABCDEFGHIJKLMNOP and its replacement ABCDEFGHIJKLMNO_ taken. Take tries the one replacement
  // and still returns true with it.
  auto taken = [](const char* n) { return std::strncmp(n, "ABCDEFGHIJKLMNO", 15) == 0; };
  EXPECT_TRUE(columns.Take("abcdefghijklmnopq", &name, taken));
  EXPECT_EQ(name, "ABCDEFGHIJKLMNO_");
  EXPECT_EQ(Messages(), std::vector<std::string>{"Column abcdefghijklmnopq is read as ABCDEFGHIJKLMNO_"});
}

TEST_F(ImportEngineTest, ObservationsTheCallerTakesAreNotStored) {
  MemoryCells::Named() = false;
  SeriesRecord* a = SeriesFindOrCreateByName("A");
  MemoryCells::Rows() = {{"1"}, {"2"}, {"3"}, {"4"}};
  InstallDataHooks(&a, 1, EntryRange{});
  // Returning true takes the observation away from storage. Observations 2 and 4 are taken here,
  // and the count is tested first so that items[0] is read only when there is an item.
  Import().hooks.observation = [](int32_t observation, int32_t count, ReadItem* items) {
    return count == 1 && IsValidValue(items[0].value) && observation % 2 == 0;
  };
  ReadTableData(MemoryCells::Open, MemoryCells::AfterOpen, SelectListedItem, nullptr, nullptr, false);
  // Places advance only for stored observations: the value 3 lands in entry 2 directly after 1,
  // with no gap for the one taken between them.
  EXPECT_TRUE(SameValues(Values(a, 1, 4), {1, 3, NA, NA}));
}

TEST_F(ImportEngineTest, ByVariableWithDatesReadsEachLineAsASeries) {
  DataEngine().dates = true;
  DataEngine().by_variable = true;
  Import().target = PerYear(4, 1990, 1);
  // The top line holds the dates, and each line below it holds a name followed by its values. The
  // lower-case names a and b are stored as A and B.
  ReadTable({{"", "1990:1", "1990:2", "1990:3"}, {"a", "1", "2", "3"}, {"b", "4", "NA", "6"}}, {});
  // Periods 1 to 3 of one year would fit quarters as well as months. The expected 4 is the same as
  // the target's periods a year.
  EXPECT_EQ(Import().source.param, 4);
  EXPECT_TRUE(SameValues(Values(SeriesFindOrCreateByName("A"), 1, 3), {1, 2, 3}));
  EXPECT_TRUE(SameValues(Values(SeriesFindOrCreateByName("B"), 1, 3), {4, NA, 6}));
}

TEST_F(ImportEngineTest, BadCellsWarnAndReadAsMissing) {
  DataEngine().dates = true;
  Import().target = PerYear(12, 1990, 1);
  SeriesRecord* x = SeriesFindOrCreateByName("X");
  SeriesRecord* y = SeriesFindOrCreateByName("Y");
  SeriesRecord* f = SeriesFindOrCreateByName("F");
  // The line for 1990:3 holds only its date, so both X and F lack a cell there. Y is listed but
  // has no column, which is a case of its own.
  ReadTable({{"", "X", "F"},
             {"1990:1", "1", "'yes'"},
             {"1990:2", "abc", "'no'"},
             {"1990:3"},
             {"1990:4", "4", "'no'"}},
            {x, y, f});
  // Text and an absent cell both end as missing, and 1990:4 still gets its 4: a bad line does not
  // shift the values after it.
  EXPECT_TRUE(SameValues(Values(x, 1, 4), {1, NA, NA, 4}));
  EXPECT_TRUE(SameValues(Values(f, 1, 4), {NA, NA, NA, NA}));
  // A column of text is one warning, after the values; a lone bad cell keeps
  // its own.
  ASSERT_EQ(Messages().size(), 5u);
  EXPECT_EQ(Messages()[0], "Missing value at line 4 of X, 1990:03");
  EXPECT_EQ(Messages()[1], "Missing value at line 4 of F, 1990:03");
  EXPECT_EQ(Messages()[2], "Bad value abc at line 3 of X, 1990:02: stored as NA");
  EXPECT_EQ(Messages()[3], "3 values of F are not numbers (the first 'yes' at line 2): stored as NA");
  EXPECT_EQ(Messages()[4], "Series Y is not in the data file");
}

TEST_F(ImportEngineTest, MissingCellsAreOneWarningForTheirColumn) {
  // Lines short of items: one warning a column, with the count and the first
  // line, not one a cell.
  SeriesRecord* x = SeriesFindOrCreateByName("X");
  SeriesRecord* y = SeriesFindOrCreateByName("Y");
  ReadTable({{"X", "Y"}, {"1", "2"}, {"3"}, {"5", "6"}, {"7"}, {"9"}}, {x, y});
  EXPECT_TRUE(SameValues(Values(y, 1, 5), {2, NA, 6, NA, NA}));
  EXPECT_EQ(Messages(), std::vector<std::string>{"3 missing values in Y, first at line 3"});
}

TEST_F(ImportEngineTest, QuotedNumbersAreNumbers) {
  const double code = -9;
  // The reader keeps a pointer to the code, so the variable has to live until the read is over.
  DataReader().na_code = &code;
  // Quotes, and blanks inside them, are dropped before the text is tried as a number, so ' -1e3 '
  // gives -1000. A lone point is missing, and a quoted -9 still matches the code for missing
  // values.
  ReadTable({{"A", "B", "C", "D", "E", "F"}, {"\"5\"", "\".5\"", "' -1e3 '", "\".\"", "\"-9\"", "\"5x\""}}, {});
  const char* names[] = {"A", "B", "C", "D", "E", "F"};
  const double want[] = {5, 0.5, -1000, NA, NA, NA};
  for (int i = 0; i < 6; ++i)
    EXPECT_TRUE(SameValues(Values(SeriesFindOrCreateByName(names[i]), 1, 1), {want[i]})) << names[i];
  // Three cells end as missing but only 5x is warned about: the lone point and the code are
  // accepted ways to write a missing value.
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Bad value '5x' at line 2 of F, 1: stored as NA");
}

TEST_F(ImportEngineTest, MISCodeReadsAsMissing) {
  const double code = -999;
  DataReader().na_code = &code;
  SeriesRecord* x = SeriesFindOrCreateByName("X");
  ReadTable({{"X"}, {"1"}, {"-999"}, {"3"}}, {x});
  EXPECT_TRUE(SameValues(Values(x, 1, 3), {1, NA, 3}));
}

TEST_F(ImportEngineTest, BadTablesStopWithTheirErrors) {
  struct Case {
    const char* what;
    bool by_variable;
    CellRows rows;
    int32_t code;
    const char* message;
  };
  const Case cases[] = {
      {"empty date cell", false, {{"", "X"}, {"1990:1", "1"}, {"", "2"}}, 1813,
       "Expected a date, found Empty Cell at line 3"},
      {"text in the date column", false, {{"", "X"}, {"1990:1", "1"}, {"x", "2"}}, 1813,
       "Expected a date, found x at line 3"},
      {"dates out of order", false, {{"", "X"}, {"1990:2", "1"}, {"1990:1", "2"}}, 1833,
       "Date 1990:01 is not later than the date before it (line 3)"},
      {"repeated date", false, {{"", "X"}, {"1990:2", "1"}, {"1990:3", "2"}, {"1990:3", "2"}}, 1833,
       "Date 1990:03 is not later than the date before it (line 4)"},
      {"period beyond the packed form", true, {{"", "1990:1", "1990:1024"}, {"X", "1", "2"}}, 1813,
       "Expected a date, found 1990:1024 at line 1"},
      {"text among the dates of a line", true, {{"", "1990:1", "x"}, {"X", "1", "2"}}, 1813,
       "Expected a date, found x at line 1"},
      // Dates that do not exist are never moved to one that does.
      {"29 February 2001", false, {{"", "X"}, {"2001:02:28", "1"}, {"2001:02:29", "2"}}, 1813,
       "Expected a date, found 2001:02:29 at line 3"},
      {"day 45", false, {{"", "X"}, {"1990:01:45", "1"}}, 1813, "Expected a date, found 1990:01:45 at line 2"},
      {"day 0", false, {{"", "X"}, {"1990:01:01", "1"}, {"1990-01-00", "2"}}, 1813,
       "Expected a date, found 1990-01-00 at line 3"},
      {"month 13", false, {{"", "X"}, {"1990/13/01", "1"}}, 1813, "Expected a date, found 1990/13/01 at line 2"},
      {"period 0", false, {{"", "X"}, {"1990:1", "1"}, {"1990:0", "2"}}, 1813,
       "Expected a date, found 1990:0 at line 3"},
      {"fifth quarter", false, {{"", "X"}, {"1990Q4", "1"}, {"1990Q5", "2"}}, 1813,
       "Expected a date, found 1990Q5 at line 3"},
      {"year 0", false, {{"", "X"}, {"0:1", "1"}}, 1813, "Expected a date, found 0:1 at line 2"},
      {"negative year", false, {{"", "X"}, {"-5:1", "1"}}, 1813, "Expected a date, found -5:1 at line 2"},
      {"by variable, 31 April", true, {{"", "1990:04:30", "1990:04:31"}, {"X", "1", "2"}}, 1813,
       "Expected a date, found 1990:04:31 at line 1"},
      // A period past the periods a year the table is read under (12 here,
      // inferred) is no date of the next year.
      {"period 13 of a monthly table", false, {{"", "X"}, {"1999:11", "1"}, {"1999:12", "2"}, {"1999:13", "3"}},
       1813, "Expected a date, found 1999:13 at line 4"},
      {"by variable, period 13", true, {{"", "1999:11", "1999:12", "1999:13"}, {"X", "1", "2", "3"}}, 1813,
       "Expected a date, found 1999:13 at line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetImportState();
    Messages().clear();
    DataEngine().dates = true;
    DataEngine().by_variable = c.by_variable;
    Import().target = PerYear(12, 1990, 1);
    SeriesRecord* x = SeriesFindOrCreateByName("X");
    // The read leaves through an error, which ErrorCode turns into its number. The loop can then
    // go on to the next table after the state is reset.
    EXPECT_EQ(ErrorCode([&] { ReadTable(c.rows, {x}); }), c.code);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages()[0], c.message);
  }
  // The progress level has to be at -1 after all these stopped reads, so leaving by an error must
  // not leave it raised.
  EXPECT_EQ(ProgressLevel(), -1);
}

// A date far past the others (a cell thousands of rows down, a year typed
// 9999) or a row without a date: the read still stops there with its error
// and line, but no storage was made for the entries up to that date first.
TEST_F(ImportEngineTest, NoStorageIsMadeForDatesTheReadRefuses) {
  struct Case {
    const char* what;
    bool by_variable;
    CellRows rows;
    const char* message;
  };
  // In each table the error comes at or before a point where the far date could be stored. In the
  // last one the dates run to 2020:01:10 before the tenth line goes back to 2020:01:02.
  const Case cases[] = {
      {"a far date: the first two are one day", false,
       {{"", "X"}, {"2020:01:01", "1"}, {"2020:01:01", "2"}, {"9999:12:31", "3"}},
       "Date 2020:01:01 is not later than the date before it (line 3)"},
      {"by variable", true, {{"", "2020:01:01", "2020:01:01", "9999:12:31"}, {"X", "1", "2", "3"}},
       "Date 2020:01:01 is not later than the date before it (line 2)"},
      {"a row without a date before a far one", false,
       {{"", "X"}, {"2020:01:01", "1"}, {"", "2"}, {"9999:12:31", "3"}}, "Expected a date, found Empty Cell at line 3"},
      {"a far date that goes back", false,
       {{"", "X"}, {"2020:01:01", "1"}, {"2020:01:02", "2"}, {"2020:01:03", "3"}, {"2020:01:06", "4"},
        {"2020:01:07", "5"}, {"2020:01:08", "6"}, {"2020:01:09", "7"}, {"2020:01:10", "8"}, {"2020:01:02", "9"}},
       "Date 2020:01:02 is not later than the date before it (line 10)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetImportState();
    Messages().clear();
    DataEngine().dates = true;
    DataEngine().by_variable = c.by_variable;
    // Entry 1 is 1 January 2020 in a seven-day week, so 31 December 9999 would be an entry close
    // to three million.
    Import().target = DayBased(kFreqDaysPerWeek, 7, 2020, 1, 1);
    SeriesRecord* x = SeriesFindOrCreateByName("X");
    EXPECT_NE(ErrorCode([&] { ReadTable(c.rows, {x}); }), 0);
    ASSERT_FALSE(Messages().empty());
    // The last message is the one compared, which leaves room for warnings given before the read
    // stops.
    EXPECT_EQ(Messages().back(), c.message);
    int32_t first = 0, last = 0;
    SeriesGetAllocatedRange(x, &first, &last);
    // The dates before the far one need ten entries at most. The bound of 1000 allows for spare
    // storage but fails if room was made up to the far date.
    EXPECT_LT(last, 1000);
  }
}

TEST_F(ImportEngineTest, APeriodPastTheYearStoresNothingAtAnotherDate) {
  DataEngine().dates = true;
  Import().target = PerYear(12, 1999, 1);
  SeriesRecord* x = SeriesFindOrCreateByName("X");
  EXPECT_EQ(ErrorCode([&] { ReadTable({{"", "X"}, {"1999:11", "1"}, {"1999:12", "2"}, {"1999:13", "3"}}, {x}); }),
            1813);
  // 2000:01 is not given the value of "1999:13"; the rows before it are
  // stored on their dates.
  EXPECT_TRUE(SameValues(Values(x, 11, 12), {1, 2}));
  EXPECT_TRUE(SameValues(Values(x, 13, 13), {NA}));
  // Dates that start a new year after 13 periods (1990:1 to 1991:1) are a
  // year of 13 periods only where the workspace has one, or no periods a
  // year at all; a monthly workspace has no 1990:13, and the row is refused.
  CellRows thirteen{{"", "Y"}};
  for (int p = 1; p <= 13; ++p) thirteen.push_back({"1990:" + std::to_string(p), std::to_string(p)});
  thirteen.push_back({"1991:1", "14"});
  // The expected source periods are checked for the refused table too: under a monthly target the
  // dates are read as 12 a year even though the column runs to period 13.
  const struct {
    CalendarScheme target;
    int error;
    int32_t source_periods;
  } cases[] = {{PerYear(12, 1990, 1), 1813, 12}, {PerYear(13, 1990, 1), 0, 13}, {UndatedCalendar(), 0, 13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target.param);
    ResetImportState();
    DataEngine().dates = true;
    Import().target = c.target;
    Messages().clear();
    EXPECT_EQ(ErrorCode([&] { ReadTable(thirteen, {}); }), c.error);
    EXPECT_EQ(Import().source.param, c.source_periods);
    if (c.error) {
      ASSERT_EQ(Messages().size(), 1u);
      EXPECT_EQ(Messages()[0], "Expected a date, found 1990:13 at line 14");
    } else {
      EXPECT_TRUE(Messages().empty()) << Messages()[0];
    }
  }
}

TEST_F(ImportEngineTest, ANameCellThatIsNotTextEndsTheColumns) {
  // The cell 3 in the name row is a number, so the columns stop after a. The column b behind it is
  // not read at all, and no series B comes into being.
  ReadTable({{"a", "3", "b"}, {"1", "2", "3"}}, {});
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Expected SERIES NAME, found INTEGER");
  EXPECT_TRUE(SameValues(Values(SeriesFindOrCreateByName("A"), 1, 1), {1}));
  EXPECT_FALSE(SymLookup("B", nullptr, kLookupAll));
}

TEST_F(ImportEngineTest, HeaderNamesBecomeSeriesNames) {
  struct Case {
    const char* what;
    CellRows rows;
    std::vector<std::pair<const char*, double>> series;  // name and its first value
    std::vector<std::string> messages;
  };
  // Each character a name cannot hold becomes one '_', counted by character and not by byte: the
  // two letters of two bytes each give GR__E. The literal is split before its last e, since
  // "\x9Fe" would be read as one longer hex escape. Of two columns with the same resulting name
  // the first one wins, so GDP is 2 and not 4.
  const Case cases[] = {
      {"characters a name cannot hold",
       {{"a", "GNP.deflator", "1st", "\"C D\"", "gr\xC3\xB6\xC3\x9F" "e"}, {"1", "2", "3", "4", "5"}},
       {{"A", 1}, {"GNP_DEFLATOR", 2}, {"X1ST", 3}, {"C_D", 4}, {"GR__E", 5}},
       {"Column GNP.deflator is read as GNP_DEFLATOR", "Column 1st is read as X1ST", "Column C D is read as C_D",
        "Column gr\xC3\xB6\xC3\x9F" "e is read as GR__E"}},
      {"the same name twice, in any case",
       {{"A", "gdp", "a", "GDP"}, {"1", "2", "3", "4"}},
       {{"A", 1}, {"GDP", 2}},
       {"Columns A and a are both read as A: the second is skipped",
        "Columns gdp and GDP are both read as GDP: the second is skipped"}},
      {"long names: their first 16 characters",
       {{"a_very_long_column_name_one", "a_very_long_column_name_two", "short"}, {"1", "2", "3"}},
       {{"A_VERY_LONG_COLU", 1}, {"SHORT", 3}},
       {"Columns a_very_long_column_name_one and a_very_long_column_name_two are both read as A_VERY_LONG_COLU: "
        "the second is skipped"}},
      {"row labels under an empty header cell",
       {{"\"\"", "A", "B"}, {"\"Mazda RX4\"", "1", "2"}},
       {{"A", 1}, {"B", 2}},
       {"The first column has no name: its row labels are skipped"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Messages().clear();
    ReadTable(c.rows, {});
    for (const auto& [name, value] : c.series)
      EXPECT_TRUE(SameValues(Values(SeriesFindOrCreateByName(name), 1, 1), {value})) << name;
    // The whole list is compared, so a warning too many fails as well as one that is absent.
    EXPECT_EQ(Messages(), c.messages);
  }
  // A listed long name is the name the language makes of it.
  SeriesRecord* listed = SeriesFindOrCreateByName("A_VERY_LONG_COLU");
  // The list holds the 16-character name and the header the full one; the match is made on the
  // shortened form. The unlisted column x is passed over.
  ReadTable({{"x", "a_very_long_column_name_one"}, {"1", "2"}}, {listed});
  EXPECT_TRUE(SameValues(Values(listed, 1, 1), {2}));
}

}  // namespace

namespace {

using SeriesBySeriesTest = EngineTest;

// The values are turned into cell text, as a file would hold them. Seventeen significant digits
// are enough for a double to read back unchanged.
std::vector<std::string> Cells(std::initializer_list<double> values) {
  std::vector<std::string> out;
  for (double v : values) out.push_back(IsMissing(v) ? "NA" : FormatToString("%.17g", v));
  return out;
}

TEST_F(SeriesBySeriesTest, AnUnsetRangeTakesTheQuartersTheMonthsCover) {
  Import().target = PerYear(4, 1990, 1);
  // INSIDE starts in February: quarter 1 averages 1 and 2 to 1.5, and quarter 2 averages 3 and 4
  // to 3.5. EARLY has two months before the workspace starts, so 100 and 200 are left out and 1,
  // 2, 6 average to 3. BEFORE ends before entry 1 and stores nothing.
  MemorySeries::List() = {
      {"INSIDE", PerYear(12, 1990, 2), Cells({1, 2, 3, 4}), {}},
      {"EARLY", PerYear(12, 1989, 11), Cells({100, 200, 1, 2, 6}), {}},
      {"BEFORE", PerYear(12, 1988, 1), Cells({1, 2}), {}},
  };
  // A null list with a count of 0 reads each series found, and the empty range lets the dates
  // decide which entries are filled.
  InstallDataHooks(nullptr, 0, EntryRange{});
  MemorySeries::Read();
  struct Want {
    const char* name;
    int32_t first, last;
    std::vector<double> values;
  };
  for (const Want& w : {Want{"INSIDE", 1, 2, {1.5, 3.5}}, Want{"EARLY", 1, 1, {3}}, Want{"BEFORE", 0, 0, {}}}) {
    SCOPED_TRACE(w.name);
    SeriesRecord* s = SeriesFindOrCreateByName(w.name);
    int32_t first, last;
    SeriesGetDefinedRange(s, &first, &last);
    EXPECT_EQ(first, w.first);
    EXPECT_EQ(last, w.last);
    // A series that received nothing reports 0 to 0 as its defined range, which names no entry to
    // compare.
    if (!w.values.empty()) {
      EXPECT_TRUE(SameValues(Values(s, w.first, w.last), w.values));
    }
  }
}

TEST_F(SeriesBySeriesTest, AListReadsItsSeriesStopsWhenAllAreFoundAndNamesTheMissing) {
  Import().target = PerYear(4, 1990, 1);
  DataEngine().verbose = true;
  OutputCapture printed;
  MemorySeries::List() = {
      {"OTHER", PerYear(4, 1990, 1), Cells({9}), {}},
      {"B", PerYear(4, 1990, 1), Cells({1, 2}), {"first line", "second line"}},
      {"OTHER2", PerYear(4, 1990, 1), Cells({9}), {}},
  };
  SeriesRecord* listed[] = {SeriesFindOrCreateByName("B"), SeriesFindOrCreateByName("MISSING")};
  InstallDataHooks(listed, 2, Range(1, 3));
  MemorySeries::Read();
  // The range asks for three entries and B has two values, so the third is missing.
  EXPECT_TRUE(SameValues(Values(listed[0], 1, 3), {1, 2, NA}));
  // MISSING is never found, so the reading goes on to the end of the file and passes over OTHER
  // before B and OTHER2 after it.
  EXPECT_EQ(MemorySeries::Skipped(), 2);
  FlushOutputLine();
  EXPECT_EQ(printed.text,
            "Processing B\n  first line\n  second line\nCopy with dates from Quarterly 1990:01 to Quarterly 1990:01\n");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Series MISSING is not in the data file");
}

}  // namespace

namespace {

TEST_F(SeriesBySeriesTest, WeeksThatStraddleMonthsShareTheirWeight) {
  // Weeks ending Fri 26 Jan, Fri 2 Feb and Fri 9 Feb 2024: the middle one has
  // five days in January and two in February.
  Import().target = PerYear(12, 2024, 1);
  // The week of 14 counts 5/7 in January and 2/7 in February. The sums are 7 + 10 = 17 and 4 + 21
  // = 25, and the averages divide these by the weights 12/7 and 9/7. Maximum and first do not
  // weight: the shared week counts whole in both months, giving 14 and 21, and 7 and 14.
  const std::pair<int, std::vector<double>> choices[] = {
      {kConvertAverage, {(7 + 14 * 5.0 / 7) / (1 + 5.0 / 7), (14 * 2.0 / 7 + 21) / (2.0 / 7 + 1)}},
      {kConvertSum, {7 + 14 * 5.0 / 7, 14 * 2.0 / 7 + 21}},
      {kConvertMaximum, {14, 21}},
      {kConvertFirst, {7, 14}},
  };
  for (const auto& [choice, want] : choices) {
    SCOPED_TRACE(choice);
    Import().compaction = choice;
    // The start date is the last day of the first week, so that value covers 20 to 26 January.
    MemorySeries::List() = {{"W", DayBased(kFreqEveryNDays, 7, 2024, 1, 26), Cells({7, 14, 21}), {}}};
    InstallDataHooks(nullptr, 0, EntryRange{});
    MemorySeries::Read();
    SeriesRecord* w = SeriesFindOrCreateByName("W");
    int32_t first, last;
    SeriesGetDefinedRange(w, &first, &last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);
    EXPECT_TRUE(SameValues(Values(w, 1, 2), want, 1e-15));
  }
}

TEST_F(SeriesBySeriesTest, DaysCompactIntoTheirMonthsAndMonthsExpandIntoWorkingDays) {
  Import().target = PerYear(12, 2024, 1);
  // The four days are 30 and 31 January and 1 and 2 February, so the months average to 1.5 and
  // 3.5.
  MemorySeries::List() = {{"D", DayBased(kFreqEveryNDays, 1, 2024, 1, 30), Cells({1, 2, 3, 4}), {}}};
  InstallDataHooks(nullptr, 0, EntryRange{});
  MemorySeries::Read();
  EXPECT_TRUE(SameValues(Values(SeriesFindOrCreateByName("D"), 1, 2), {1.5, 3.5}));

  // February 2024 into a five-day week from Monday 29 January: 21 working days.
  ResetImportState();
  // Entries 1 to 3 are 29 to 31 January, so Thursday 1 February is entry 4. The 29th is a Thursday
  // too, and the 21 working days between them end at entry 24.
  Import().target = DayBased(kFreqDaysPerWeek, 5, 2024, 1, 29);
  MemorySeries::List() = {{"M", PerYear(12, 2024, 2), Cells({8}), {}}};
  InstallDataHooks(nullptr, 0, EntryRange{});
  MemorySeries::Read();
  SeriesRecord* m = SeriesFindOrCreateByName("M");
  int32_t first, last;
  SeriesGetDefinedRange(m, &first, &last);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(last, 24);
  EXPECT_TRUE(SameValues(Values(m, 4, 24), std::vector<double>(21, 8.0)));
}

}  // namespace

namespace {

// The hook captures nothing, so it collects its results in this static list. The list outlives a
// test and has to be cleared before a scan.
std::vector<std::string>& Names() {
  static std::vector<std::string> names;
  return names;
}

TEST_F(ImportEngineTest, ScanningALayoutWalksTheNamesOnly) {
  Import().hooks.name_hook = [](const char* name, int32_t line) {
    Names().push_back(std::to_string(line) + ":" + (name ? name : "-"));
  };
  // The third row has a number where its name should be, which reaches the hook as a null name and
  // is recorded as "-".
  MemoryCells::Rows() = {{"", "1990:1", "1990:2"}, {"a", "1", "2"}, {"3", "4", "5"}, {"'c d'", "6", "7"}};
  DataEngine().by_variable = true;
  DataEngine().dates = true;
  Names().clear();
  EXPECT_EQ(ScanTableLayout(MemoryCells::Open, MemoryCells::AfterOpen), 0);
  // Lines are numbered from the first row under the dates, so the row of a is 1. Names arrive
  // without their quotes but otherwise as written: c d is not changed to C_D.
  EXPECT_EQ(Names(), (std::vector<std::string>{"1:a", "2:-", "3:c d"}));

  // The return value tells where a scan stopped: 2 when this hook declines after the table is
  // open, 1 when opening itself fails. Neither case gives a message.
  Import().hooks.after_open3 = [] { return false; };
  EXPECT_EQ(ScanTableLayout(MemoryCells::Open, MemoryCells::AfterOpen), 2);
  EXPECT_EQ(ScanTableLayout([] { return false; }, nullptr), 1);
  EXPECT_TRUE(Messages().empty());
}

}  // namespace

namespace {

// Tables of odd cells in odd shapes read with odd settings: every read ends
// normally or with a numbered error, never a crash (run under the sanitizers).
TEST_F(ImportEngineTest, MutatedTablesEndInNumberedErrorsOnly) {
  const char* pool[] = {"1990:1",   "1990:2",     "1990:12",    "1991:1",  "1990:13", "'1990'",    "1990:01:31",
                        "2024:02:29", "2024:02:30", "abc",        "",        "  ",      "NA",        "1",
                        "-2.5",     "1e308",      "0",          "-0",      "1990:1024", "1990:01:300", "0:0",
                        "-5:1",     "x:y",        "'quoted'",   "1.5D3",   "1990/3/4", "9999:12",   "a b"};
  const CalendarScheme targets[] = {PerYear(12, 1990, 1), PerYear(4, 1990, 1), UndatedCalendar(),
                                    DayBased(kFreqDaysPerWeek, 5, 1990, 1, 1), PerYear(1, 1985, 1)};
  // The seed is fixed, so the round number in a failure message leads back to the same table.
  std::mt19937 random(20240601);
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  std::map<int32_t, int> outcomes;
  for (int round = 0; round < 400; ++round) {
    // Both resets are needed: one for the reader's settings, the other for the series that earlier
    // rounds left in the workspace.
    ResetImportState();
    WorkspaceTest::ResetWorkspace();
    DataEngine().dates = pick(3) != 0;
    DataEngine().by_variable = pick(2) != 0;
    MemoryCells::Named() = pick(4) != 0;
    Import().target = targets[pick(std::size(targets))];
    Import().compaction = 1 + static_cast<int>(pick(7));
    Import().select_entry = pick(5) == 0 ? static_cast<int32_t>(pick(4)) : 0;
    // There are 0 to 5 rows of 0 to 4 cells, each row with its own length, so empty tables, empty
    // rows and ragged rows all occur.
    CellRows rows(pick(6));
    for (auto& row : rows) {
      row.resize(pick(5));
      for (auto& cell : row) cell = pool[pick(std::size(pool))];
    }
    std::vector<SeriesRecord*> listed;
    // Columns without names can only be stored through a list, so X and Y are always listed then.
    // Named tables get the list in about half of the rounds.
    if (!MemoryCells::Named() || pick(2)) {
      listed.push_back(SeriesFindOrCreateByName("X"));
      listed.push_back(SeriesFindOrCreateByName("Y"));
    }
    // The end is drawn from 0 to 29 and the start from 1 to 3, so a range may end before it
    // starts, such as 3 to 0.
    EntryRange range = pick(3) == 0 ? Range(1 + static_cast<int32_t>(pick(3)), static_cast<int32_t>(pick(30)))
                                    : EntryRange{};
    const int32_t code = ErrorCode([&] { ReadTable(rows, listed, range); });
    ++outcomes[code];
    EXPECT_TRUE(code == 0 || code == 1810 || code == 1813 || code == 1833 || code == 511 || code == 513)
        << "round " << round << " error " << code;
  }
  // More than a quarter of the rounds must end normally; otherwise a reader that refused every
  // table would pass.
  EXPECT_GT(outcomes[0], 100);
}

}  // namespace
