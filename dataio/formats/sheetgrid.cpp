/*
 * Serves the decoded cells of a spreadsheet to the import engine as if they were the fields of a
 * text table. OpenSheetGrid takes over a grid, puts its cells in order and installs the callbacks;
 * a scan then sizes the table, settles where its dates lie and leaves the cursor on the first item
 * to read. From there the engine steps through rows and items, and each cell reaches it either as
 * text in the shared FieldToken or as a number taken straight from the cell. All of this works on
 * one reader, so a single grid is open at a time. The rest converts between day counts and dates
 * and packs little-endian records.
 */
#include "dataio/formats/sheetgrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/calendar/calendar.h"
#include "core/io/fieldtokens.h"
#include "dataio/engine/calinfer.h"
#include "dataio/engine/datahooks.h"
#include "dataio/engine/engineflags.h"
#include "dataio/engine/importengine.h"
#include "dataio/formats/textreaders.h"

namespace {

// Row and column bounds are inclusive and, like the cursor, use the grid's own numbering; -1 in
// the signed fields means none. Once OpenSheetGrid is done, the cells are sorted by Key, unique
// and free of blanks, which the cursor search relies on.
struct GridReader {
  SheetGrid grid;
  uint32_t first_row = 0, last_row = 0, first_column = 0, last_column = 0;
  int64_t found_column = -1, found_row = -1;  // smallest column and row holding a date
  int64_t date_column = -1, date_row = -1;    // chosen by the date scan
  uint32_t row = 0, column = 0;               // the cursor
  size_t index = 0;                           // first cell not before the cursor
  const SheetCell* current = nullptr;         // null: an empty position
  bool current_date = false;
};
GridReader g_reader;
// Kept outside the scan because the lambda that needs it captures nothing.
int64_t g_first_date_row = 0;  // by observation: the row of the first date

// The row fills the high half, so comparing keys gives row order: row 2, column 0 comes after
// every cell of row 1.
uint64_t Key(uint32_t row, uint32_t column) { return uint64_t{row} << 32 | column; }
uint64_t Key(const SheetCell& c) { return Key(c.row, c.column); }

// A number counts as days either through its own mark or by lying in the date column or row that
// the format names.
bool IsDayCount(const SheetCell& c) {
  const SheetGrid& g = g_reader.grid;
  return c.kind == kSheetNumber &&
         (c.dated || int64_t{c.column} == g.format_date_column || int64_t{c.row} == g.format_date_row);
}

// Searches afresh, so it may go backwards, whereas GridNextItem only moves the index forward.
void MoveCursor(uint32_t row, uint32_t column) {
  GridReader& r = g_reader;
  r.row = row;
  r.column = column;
  const auto& cells = r.grid.cells;
  r.index = static_cast<size_t>(
      std::lower_bound(cells.begin(), cells.end(), Key(row, column),
                       [](const SheetCell& c, uint64_t k) { return Key(c) < k; }) -
      cells.begin());
  DataReader().line = static_cast<int32_t>(std::min<uint32_t>(row, INT32_MAX - 1) + 1);
}

// The cell's text as the token.
void LoadCell(const SheetCell* c) {
  GridReader& r = g_reader;
  r.current_date = false;
  if (!c || c->kind == kSheetBlank) {
    FieldToken[0] = '\0';
    return;
  }
  if (c->kind == kSheetLabel) {
    const std::string& t = r.grid.texts[c->text];
    SetFieldToken(t.c_str(), std::min(t.size(), static_cast<size_t>(kFieldTokenMax)));
    return;
  }
  const bool by_variable = DataEngine().by_variable;
  std::string label;
  // Only the chosen date column or row is turned into date text; day counts elsewhere stay
  // numbers. Before a scan has chosen one, its -1 matches no cell.
  if (IsDayCount(*c) && ((!by_variable && int64_t{c->column} == r.date_column) ||
                         (by_variable && int64_t{c->row} == r.date_row)) &&
      SheetDayLabel(c->number, r.grid.base_1904, &label)) {
    SetFieldToken(label.c_str(), label.size());
    r.current_date = true;
    return;
  }
  // A plain number leaves no text: GridClassify and GridValue go to the current cell instead.
  FieldToken[0] = '\0';
}

// False means the end of the row or table, not an empty cell. With cells in columns 1 and 3 of a
// box 1 to 3, column 2 returns true with a blank token, so later values keep their place.
bool GridNextItem() {
  GridReader& r = g_reader;
  if (r.row > r.last_row || r.column > r.last_column) {
    r.current = nullptr;
    LoadCell(nullptr);
    return false;
  }
  const auto& cells = r.grid.cells;
  const uint64_t key = Key(r.row, r.column);
  while (r.index < cells.size() && Key(cells[r.index]) < key) ++r.index;
  r.current = r.index < cells.size() && Key(cells[r.index]) == key ? &cells[r.index] : nullptr;
  ++r.column;
  LoadCell(r.current);
  return true;
}

// Stops one row past the last, where GridNextItem keeps returning false, however often it is
// called.
void GridNextRow() {
  if (g_reader.row <= g_reader.last_row) MoveCursor(g_reader.row + 1, g_reader.first_column);
}

int GridClassify() {
  const SheetCell* c = g_reader.current;
  if (!c || c->kind == kSheetBlank) return kTokenBlanks;
  // Must come before the token is classified, since the token of a plain number is empty.
  if (c->kind == kSheetNumber && !g_reader.current_date) return kTokenReal;
  return ClassifyFieldToken();
}

double GridValue() {
  const SheetCell* c = g_reader.current;
  if (!c || c->kind != kSheetNumber || g_reader.current_date) return ParseFieldNumber();
  const double v = c->number;
  // Infinities and NaN become missing, as does a number equal to the user's missing code.
  if (!std::isfinite(v)) return MissingValue;
  const double* na = DataReader().na_code;
  return na && IsValidValue(v) && v == *na ? MissingValue : v;
}

bool GridParseDate(DateRecord* date) { return ParseFieldDate(date); }

// Counts both ends: 3 to 7 gives 5. A reversed range gives 0, which the scans use for a table with
// nothing left.
int32_t Span(int64_t first, int64_t last) { return static_cast<int32_t>(std::clamp<int64_t>(last - first + 1, 0, INT32_MAX)); }

}  // namespace

bool ReadWholeDataUnit(std::vector<uint8_t>* out) {
  out->clear();
  std::FILE* f = DataReader().stream;
  if (!f || std::fseek(f, 0, SEEK_END) != 0) return false;
  // Sized once from the file's length when it tells one (not a pipe).
  const long length = std::ftell(f);
  if (std::fseek(f, 0, SEEK_SET) != 0) return false;
  if (length > 0) {
    out->resize(static_cast<size_t>(length));
    const size_t got = std::fread(out->data(), 1, out->size(), f);
    out->resize(got);
    if (std::ferror(f)) return false;
  }
  // Picks up whatever lies beyond the length told, or the whole content when no length was given.
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->insert(out->end(), buffer, buffer + n);
  return !std::ferror(f);
}

void OpenSheetGrid(SheetGrid&& grid) {
  g_reader = GridReader{};
  GridReader& r = g_reader;
  r.grid = std::move(grid);
  auto& cells = r.grid.cells;
  // Blank cells only carry formatting: they neither widen the table nor hide
  // a value written later at the same place.
  cells.erase(std::remove_if(cells.begin(), cells.end(), [](const SheetCell& c) { return c.kind == kSheetBlank; }),
              cells.end());
  // The reader and the unit are closed before the error is raised; the code below takes
  // cells.front() and so counts on control not returning here.
  if (cells.empty()) {
    CloseSheetGrid();
    CloseReadUnit();
    RaiseError(1820);
  }
  // Row order (as most programs write); a cell written twice keeps its last
  // value.
  const auto before = [](const SheetCell& a, const SheetCell& b) { return Key(a) < Key(b); };
  // The sort must be stable: cells with the same key stay in file order, so the last one written
  // comes last.
  if (!std::is_sorted(cells.begin(), cells.end(), before)) std::stable_sort(cells.begin(), cells.end(), before);
  size_t kept = 0;
  // Compacts in place: keys A, B, B, C become A, B, C, with B holding its second value.
  for (size_t i = 0; i < cells.size(); ++i) {
    if (kept > 0 && Key(cells[kept - 1]) == Key(cells[i]))
      cells[kept - 1] = cells[i];
    else
      cells[kept++] = cells[i];
  }
  cells.resize(kept);
  r.first_row = cells.front().row;
  r.last_row = cells.back().row;
  r.first_column = UINT32_MAX;
  r.last_column = 0;
  std::string label;
  for (const SheetCell& c : cells) {
    r.first_column = std::min<uint32_t>(r.first_column, c.column);
    r.last_column = std::max<uint32_t>(r.last_column, c.column);
    bool date = false;
    if (c.kind == kSheetNumber) {
      date = IsDayCount(c) && SheetDayLabel(c.number, r.grid.base_1904, &label);
    } else {
      const std::string& t = r.grid.texts[c.text];
      SetFieldToken(t.c_str(), std::min(t.size(), static_cast<size_t>(kFieldTokenMax)));
      const int cls = ClassifyFieldToken();
      date = cls >= kTokenDate1 && cls <= kTokenDate3;
    }
    if (date) {
      // The two minima are independent: dates at row 5, column 0 and at row 2, column 3 give
      // column 0 and row 2.
      r.found_column = r.found_column < 0 ? c.column : std::min<int64_t>(r.found_column, c.column);
      r.found_row = r.found_row < 0 ? c.row : std::min<int64_t>(r.found_row, c.row);
    }
  }
  SetReaderCallbacks(GridNextItem, GridNextRow, GridClassify, GridValue, ParseFieldEntry, GridParseDate);
  // The table is the box of the cells until the date scan sizes it: what an
  // organisation dialog shows before that scan, and the rows it may cut
  // footer lines from.
  ImportState& s = Import();
  s.table_lines = Span(r.first_row, r.last_row);
  s.line_items = Span(r.first_column, r.last_column);
  PrintVerbose("Spreadsheet is rows %ld through %ld, ", static_cast<long>(r.first_row), static_cast<long>(r.last_row));
  PrintVerbose("columns %ld through %ld.\n", static_cast<long>(r.first_column), static_cast<long>(r.last_column));
}

// Dates are accepted only where the layout expects them: by observation, down the first column
// below the row of names; by variable, along the top row after the column of names. A date found
// further left or higher up, skipped lines included, means the table is read without dates.
bool ScanSheetGridDates() {
  GridReader& r = g_reader;
  ImportState& s = Import();
  const bool by_variable = DataEngine().by_variable;
  int64_t top = int64_t{r.first_row} + std::max(s.skip_lines, 0);
  // Footer lines that an organisation dialog took off the box's rows are no
  // part of the table.
  if (s.table_lines < Span(r.first_row, r.last_row)) {
    // Rows 2 to 11 with 8 lines left end at row 9.
    if (s.table_lines >= 1)
      r.last_row = r.first_row + static_cast<uint32_t>(s.table_lines) - 1;
    else
      top = int64_t{r.last_row} + 1;  // every row taken off: nothing to read
  }
  bool dates = false;
  // Feeds count dates to the engine. Going across, GridNextItem advances by itself; going down,
  // the cursor must be set for each row. If the first date is refused, the table has no dates.
  auto record = [&](uint32_t row, uint32_t column, int64_t count, bool across) {
    MoveCursor(row, column);
    dates = true;
    for (int64_t k = 0; k < count; ++k) {
      if (!across) MoveCursor(static_cast<uint32_t>(row + k), column);
      GridNextItem();
      if (k == 0) {
        if (!RecordFirstDate()) {
          dates = false;
          return;
        }
      } else {
        RecordNextDate();
      }
    }
  };
  if (by_variable) {
    if (r.found_column == int64_t{r.first_column} + 1 && r.found_row == top && top <= r.last_row) {
      // Set before the dates are read, because LoadCell makes date text only in this row; taken
      // back on refusal so the cells read as numbers again.
      r.date_row = top;
      record(static_cast<uint32_t>(top), r.first_column + 1, int64_t{r.last_column} - r.first_column, true);
      if (!dates) r.date_row = -1;
    }
    s.table_lines = Span(top + (dates ? 1 : 0), r.last_row);
    s.observations = s.line_items = Span(int64_t{r.first_column} + 1, r.last_column);
  } else {
    if (r.found_column == int64_t{r.first_column} && r.found_row == top + 1 && top + 1 <= r.last_row) {
      r.date_column = r.first_column;
      record(static_cast<uint32_t>(top + 1), r.first_column, int64_t{r.last_row} - top, false);
      if (!dates) r.date_column = -1;
    }
    // Rows 0 to 10 from top 0 give 10 observations, as the top row holds names. The date column is
    // not counted as an item.
    s.observations = s.table_lines = Span(top + 1, r.last_row);
    s.line_items = Span(int64_t{r.first_column} + (dates ? 1 : 0), r.last_column);
  }
  DataEngine().dates = dates;
  InferSourceCalendar();
  if (dates) PrintVerbose("Spreadsheet file contains dates.\n");
  // A cell far past the data makes rows: storage goes no further than the
  // dates the read will take (by variable the table driver walks them).
  if (dates && !by_variable) {
    g_first_date_row = top + 1;
    // The index counts from 1, so 1 is the first date row. This moves the cursor, which is why it
    // is set again below.
    BoundObservationsByDates(s.observations, [](int32_t i) {
      MoveCursor(static_cast<uint32_t>(g_first_date_row + i - 1), static_cast<uint32_t>(g_reader.date_column));
      return GridNextItem();
    });
  }
  if (top > r.last_row) {
    r.row = r.last_row + 1;  // nothing left to read
    return true;
  }
  // By observation, reading starts at the names, past the date column; by variable, at the first
  // series, below the date row.
  MoveCursor(static_cast<uint32_t>(top + (by_variable && dates ? 1 : 0)),
             r.first_column + (!by_variable && dates ? 1 : 0));
  return true;
}

// Takes the whole box with no date column or row, so day counts arrive as plain numbers and
// skipped lines play no part.
bool ScanSheetGridWhole() {
  GridReader& r = g_reader;
  ImportState& s = Import();
  r.date_column = r.date_row = -1;
  s.table_lines = Span(r.first_row, r.last_row);
  s.line_items = Span(r.first_column, r.last_column);
  MoveCursor(r.first_row, r.first_column);
  return true;
}

// Also drops the current pointer, which points into the cells being freed.
void CloseSheetGrid() { g_reader = GridReader{}; }

void ReadSheetGridTable(bool (*open)(), bool report_unread) {
  ReadTableData(open, ScanSheetGridDates, ReadSeriesNameItem, report_unread ? ReportUnreadSeries : nullptr,
                CloseSheetGrid, true);
  // Closing again merely resets the reader, so it does not matter whether the table driver has
  // already done it.
  CloseSheetGrid();
}

// Drops the time of day and leaves the label untouched on failure. In the 1900 count, 59 gives
// 1900/02/28 and 61 gives 1900/03/01: the base moves back a day after the false day 60. In the
// 1904 count, 0 is 1904/01/01.
bool SheetDayLabel(double days, bool base_1904, std::string* label) {
  if (!std::isfinite(days)) return false;
  const double whole = std::floor(days);
  // Years 1900 (1904) to 9999.
  if (whole < (base_1904 ? 0 : 1) || whole > 2958465) return false;
  const auto n = static_cast<int64_t>(whole);
  // Day 60 of the 1900 count is 29 February 1900, a day that never was; the
  // Gregorian calendar holds from there on (2100 is no leap year).
  if (!base_1904 && n == 60) return false;
  int64_t day;
  if (base_1904)
    day = DayNumberFromDate(1904, 1, 1) + n;
  else
    day = DayNumberFromDate(1899, 12, n < 60 ? 31 : 30) + n;
  DateRecord d;
  DateFromDayNumber(day, &d);
  // Needed for the 1904 count, whose later base carries the highest counts past 9999.
  if (d.year > 9999) return false;
  char text[32];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d", static_cast<int>(d.year), static_cast<int>(d.period),
                static_cast<int>(d.day));
  *label = text;
  return true;
}

// Counts from 1899/12/30, so 1900/03/01 gives 61. Dates without a day or with a period that cannot
// be a month are refused. Overwrites the shared FieldToken.
bool SheetDayNumber(const char* label, double* days) {
  const std::string text = label ? label : "";
  SetFieldToken(text.c_str(), std::min(text.size(), static_cast<size_t>(kFieldTokenMax)));
  const int cls = ClassifyFieldToken();
  DateRecord d;
  if (cls < kTokenDate1 || cls > kTokenDate3 || !ParseFieldDate(&d) || d.day <= 0 || d.period < 1 || d.period > 12)
    return false;
  // Two-digit years belong to the 1900s: 87 is 1987 and 5 is 1905.
  const int64_t year = d.year < 100 ? d.year + 1900 : d.year;
  *days = static_cast<double>(DayNumberFromDate(year, d.period, d.day) - DayNumberFromDate(1899, 12, 30));
  return true;
}

bool IsDayCountCalendar(const CalendarScheme* c) {
  return c && c->structure == kCalendarPlain && (c->kind == kFreqDaysPerWeek || c->kind == kFreqEveryNDays);
}

// Parses through the shared FieldToken, so a token still in use is lost; null is treated as empty
// text.
double SheetCellNumber(const char* text) {
  const std::string t = text ? text : "";
  SetFieldToken(t.c_str(), std::min(t.size(), static_cast<size_t>(kFieldTokenMax)));
  return ParseFieldNumber();
}

// Builds the bits from the highest byte down, so the result does not depend on the host's byte
// order or on alignment; p must have 8 readable bytes.
double GetLeDouble(const uint8_t* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Low byte first: 0x1234 is written as 34 12. Bits above the lowest 16 are dropped.
void PutLe16(std::string* out, uint32_t v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>((v >> 8) & 0xFF));
}

void PutLe32(std::string* out, uint32_t v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, v >> 16);
}

void PutLeDouble(std::string* out, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) out->push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

// The length covers the body alone: 10 bytes make a record of 14. It has 16 bits, so a body must
// not exceed 65535 bytes.
std::string SheetRecord(uint32_t type, const std::string& body) {
  std::string r;
  PutLe16(&r, type);
  PutLe16(&r, static_cast<uint32_t>(body.size()));
  return r + body;
}
