// The cells of one worksheet (columns 0 to 65535), parsed whole from a Lotus or Excel file, served
// to the import engine's table driver as rows of items: an empty position is
// a blank, a number is a real, a label is classified by its text. The readers
// only parse records into cells; the cursor, the table's box, SKIPS and the
// date scan are shared here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CalendarScheme;

enum SheetCellKind : uint8_t { kSheetNumber, kSheetLabel, kSheetBlank };

// 16 bytes: a sheet of a million cells is read into 16 MB.
struct SheetCell {
  uint32_t row = 0;
  uint16_t column = 0;
  SheetCellKind kind = kSheetNumber;
  bool dated = false;  // a number in a date format: a day count
  union {
    double number = 0;  // the missing value for error cells
    uint32_t text;      // a label's index into SheetGrid::texts
  };
};

struct SheetGrid {
  std::vector<SheetCell> cells;
  std::vector<std::string> texts;
  bool base_1904 = false;  // day 0 is 1 January 1904 (else day 1 is 1 January 1900)
  // A column and row known to hold dates from the file's own formats (the
  // newer Lotus set): every number there is a day count.
  int64_t format_date_column = -1, format_date_row = -1;

  void AddNumber(uint32_t row, uint32_t column, double value, bool dated = false) {
    SheetCell& c = Add(row, column, kSheetNumber);
    c.dated = dated;
    c.number = value;
  }
  void AddLabel(uint32_t row, uint32_t column, std::string text) {
    texts.push_back(std::move(text));
    AddText(row, column, static_cast<uint32_t>(texts.size() - 1));
  }
  void AddText(uint32_t row, uint32_t column, uint32_t index) { Add(row, column, kSheetLabel).text = index; }
  void AddBlank(uint32_t row, uint32_t column) { Add(row, column, kSheetBlank); }
  SheetCell& Add(uint32_t row, uint32_t column, SheetCellKind kind) {
    SheetCell& c = cells.emplace_back();
    c.row = row;
    c.column = static_cast<uint16_t>(column);
    c.kind = kind;
    return c;
  }
};

// The whole data unit's stream, from its start; false when it cannot be read.
bool ReadWholeDataUnit(std::vector<uint8_t>* out);

// Takes the parsed cells as the table (the grid is moved in) and installs the
// reader callbacks. No cell at all: error 1820 (unit closed).
void OpenSheetGrid(SheetGrid&& grid);
// After-open callback: finds the dates and sizes the table.
bool ScanSheetGridDates();
// After-open callback of a whole-sheet import: every row from the first
// (the header line) and every column, numbers left as numbers, no dates
// looked for.
bool ScanSheetGridWhole();
// Frees the cells.
void CloseSheetGrid();
// Reads a sheet table through ReadTableData with the open callback (DATA
// reports series it did not find; STORE does not).
void ReadSheetGridTable(bool (*open)(), bool report_unread);

// A day count as "yyyy/mm/dd": days from 1 January 1900 (every fourth year a
// leap year, 1900 too) or from 1 January 1904 counted from 0. False outside
// years 1900 to 9999.
bool SheetDayLabel(double days, bool base_1904, std::string* label);
// The day count of a date label for the writers: days after 30 December 1899
// (a year below 100 counts from 1900); false when the text is no full date.
bool SheetDayNumber(const char* label, double* days);

// A calendar of days per week or every n days: its dates are written as
// day counts.
bool IsDayCountCalendar(const CalendarScheme* calendar);
// A number the export sends as text (missing when it is none).
double SheetCellNumber(const char* text);

// Little-endian pieces of binary records.
inline uint32_t GetLe16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t GetLe32(const uint8_t* p) { return GetLe16(p) | GetLe16(p + 2) << 16; }
double GetLeDouble(const uint8_t* p);
void PutLe16(std::string* out, uint32_t v);
void PutLe32(std::string* out, uint32_t v);
void PutLeDouble(std::string* out, double v);
// A Lotus or BIFF record: 16-bit type, 16-bit length, the body.
std::string SheetRecord(uint32_t type, const std::string& body);
