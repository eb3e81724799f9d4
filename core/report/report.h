// The report table: the grid model behind every printed or exported report.
// Cells are addressed by logical row and column from 0; a row map lets rows be
// reordered without moving cells. Nothing here raises an error: reads outside
// the table find no cell and setters grow the table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/dynarray.h"
#include "core/base/output.h"

// Cell kinds.
enum : uint8_t {
  kReportCellInteger = 0,
  kReportCellReal = 1,
  kReportCellText = 2,
  kReportCellEmpty = 3,  // only in a record returned for a position without a cell
  kReportCellDead = 255, // a replaced record left in the cell pool
};

// Cell flags.
enum : uint16_t {
  ReportFlagRight = 0x0002,
  ReportFlagLeft = 0x0004,
  ReportFlagCentre = 0x0008,
  ReportFlagDecimal = 0x0010,
  ReportFlagSpan = 0x0020,
  ReportFlagParens = 0x0040,
  ReportFlagStar = 0x0080,
  ReportFlagTwoStars = 0x0100,
  ReportFlagBrackets = 0x0200,
  ReportFlagAside = 0x0400,
};

inline constexpr int32_t kReportNoSpan = -32764;
inline constexpr int32_t CurrentRowCode = -32764;  // a row argument meaning the row cursor
inline constexpr int32_t kReportAllColumns = -32765;
inline constexpr int32_t kReportLastIndex = -999;  // last row or column of a block
inline constexpr int32_t kReportDefaultFormat = -1;

// Record sizes in the cell pool: a 23-byte header, then the value.
inline constexpr int32_t kReportCellHeaderSize = 23;
inline constexpr int32_t kReportMaxText = 255;  // longest column label

// A cell as read from or stored into the table.
struct ReportCell {
  uint8_t kind = kReportCellEmpty;
  int32_t row = 0;     // logical when stored, physical when read back
  int32_t column = 0;
  int32_t span = kReportNoSpan;
  uint16_t flags = 0;
  int32_t format = kReportDefaultFormat;
  int32_t length = 0;  // length of the whole record in bytes
  int32_t integer = 0;
  double real = 0.0;
  std::string text;
};

struct ReportDescriptor {
  int32_t column = -1;  // physical column, -1 for a row descriptor
  int32_t row = -1;     // physical row, -1 for a column descriptor
  int32_t width = -1;
  int32_t digits_after = 0;   // counting the point itself
  int32_t digits_before = 0;
  char kind = 'N';            // '0' numeric, 'N' text
  std::string label;          // at most 255 characters
};

// The seven arrays live in the permanent pool, locked, so an interpreter
// reset keeps every report. A table is not copied by assignment: use
// ReportCopy, and ReportFree what ReportInit or ReportCopy made.
struct ReportTable {
  DynArray* cells = nullptr;         // bytes: packed ReportCell records
  DynArray* descriptors = nullptr;   // bytes: fixed-length descriptor records
  DynArray* grid = nullptr;          // int32: physical row * physical columns + column -> cell offset or -1
  DynArray* column_attrs = nullptr;  // int32, one per physical column
  DynArray* column_map = nullptr;    // int32: logical -> physical column
  DynArray* row_map = nullptr;       // int32: logical -> physical row
  DynArray* formats = nullptr;       // bytes: NUL-terminated printf formats
  int32_t rows = 0;
  int32_t columns = 0;
  int32_t grown_rows = 0;
  int32_t grown_columns = 0;
  int32_t physical_rows = 0;
  int32_t physical_columns = 0;
  int32_t row_cursor = 0;
  int32_t column_cursor = 0;
  uint8_t modified = 0;

  ReportTable() = default;
  ReportTable(const ReportTable&) = delete;
  ReportTable& operator=(const ReportTable&) = delete;
};

inline int32_t* ReportInts(const DynArray* a) { return static_cast<int32_t*>(a->data); }
inline uint8_t* ReportBytes(const DynArray* a) { return static_cast<uint8_t*>(a->data); }

// Life cycle and size.
// Creates the arrays; a table that already has them is freed first.
void ReportInit(ReportTable& table);
void ReportFree(ReportTable& table);
void ReportCopy(ReportTable& destination, const ReportTable& source);
void ReportResize(ReportTable& table, int32_t rows, int32_t columns);
void ReportAddRows(ReportTable& table, int32_t n);
int32_t ReportGetRowCursor(const ReportTable& table);
int32_t ReportAdvanceRow(ReportTable& table, int32_t n);
int32_t ReportCursorToEnd(ReportTable& table);
int32_t ReportAdvanceColumn(ReportTable& table, int32_t n);

// Cells. Negative positions (other than CurrentRowCode for a row) are ignored
// by the setters and find no cell.
bool ReportGetCell(const ReportTable& table, int32_t row, int32_t column, ReportCell* out);
void ReportStoreCell(ReportTable& table, const ReportCell& cell);
void ReportSetInteger(ReportTable& table, int32_t row, int32_t column, uint16_t flags, int32_t value);
void ReportSetReal(ReportTable& table, int32_t row, int32_t column, uint16_t flags, double value);
void ReportSetText(ReportTable& table, int32_t row, int32_t column, uint16_t flags, int32_t span,
                   const std::string& text);
void ReportSetTextFV(ReportTable& table, int32_t row, int32_t column, uint16_t flags, int32_t span,
                     const char* format, FmtArgList args);
template <class... A>
void ReportSetTextF(ReportTable& table, int32_t row, int32_t column, uint16_t flags, int32_t span,
                    const char* format, const A&... args) {
  MOLV_FMT_ARGS(args);
  ReportSetTextFV(table, row, column, flags, span, format, molv_fmt_list_);
}
void ReportSetCellFlags(ReportTable& table, int32_t row, int32_t column, uint16_t flags);
// First row at or after first_row whose cell in the column has the key's kind
// and an equal value; a missing value equals only a missing value. -1 when none.
int32_t ReportFindInColumn(const ReportTable& table, int32_t column, int32_t first_row,
                           const ReportCell& key);
int32_t ReportFindText(const ReportTable& table, int32_t column, int32_t first_row, const std::string& text);

// Columns and formats.
void ReportDefineColumn(ReportTable& table, int32_t column, int32_t width, char kind, const std::string& label);
bool ReportGetColumn(const ReportTable& table, int32_t column, ReportDescriptor* out);
// Writes back width, digit counts and kind of an existing column descriptor.
void ReportPutColumn(ReportTable& table, int32_t column, const ReportDescriptor& descriptor);
void ReportSetColumnAttr(ReportTable& table, int32_t column, int32_t value);
int32_t ReportGetColumnAttr(const ReportTable& table, int32_t column);
int32_t ReportGetRowAttr(const ReportTable& table, int32_t row);
void ReportWidenColumns(ReportTable& table, int32_t first_column, int32_t last_column, int32_t width);
int32_t ReportAddFormat(ReportTable& table, const std::string& format);
// True when offset names a format of the table's pool (a cell's own picture).
bool ReportHasFormat(const ReportTable& table, int32_t offset);
std::string ReportGetFormat(const ReportTable& table, int32_t offset);
std::string ReportGetCellFormat(const ReportTable& table, int32_t row, int32_t column);
void ReportSetBlockFormat(ReportTable& table, int32_t r1, int32_t r2, int32_t c1, int32_t c2,
                          const std::string& format);
void ReportSetColumnsFormat(ReportTable& table, int32_t c1, int32_t c2, const std::string& format);
void ReportSetCellFormat(ReportTable& table, int32_t row, int32_t column, const std::string& format);
// Points one cell at a format already in the pool.
void ReportSetCellFormatOffset(ReportTable& table, int32_t row, int32_t column, int32_t offset);
void ReportSetBlockAlignment(ReportTable& table, int32_t r1, int32_t r2, int32_t c1, int32_t c2, uint16_t flags);
void ReportSetBlockDecoration(ReportTable& table, int32_t r1, int32_t r2, int32_t c1, int32_t c2, uint16_t flags);

// Block bounds: a first index of -1 means 0, a last of -999 the last physical
// index. Both bounds are clamped to the table; false when the block is empty.
struct ReportBlock {
  int32_t r1, r2, c1, c2;
};
bool ReportNormaliseBlock(const ReportTable& table, int32_t r1, int32_t r2, int32_t c1, int32_t c2,
                          ReportBlock* out);
