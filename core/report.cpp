/*
 * Keeps a table of integer, real and text cells as packed byte records in one pool, found through
 * a grid of offsets. Callers use logical rows and columns; the row and column maps turn these into
 * physical ones, and the grid, the records, the descriptors and the column attributes all use the
 * physical numbers. The typed setters fill a cell and pass it through StoreTyped to
 * ReportStoreCell, which grows the table as needed and reuses the old record or appends a new one.
 * Reading goes the other way, from the grid to an offset to DecodeCell. Formats sit in a second
 * pool of zero-ended strings, and a cell holds only the offset of its own.
 */
#include "core/report.h"

#include <algorithm>
#include <cstring>

#include "core/missing.h"

namespace {

// Field offsets of a packed cell record.
constexpr size_t kOffKind = 0;
// The fields lie end to end without padding, each offset being the one before plus that field's
// width: 1 + 4 = 5 for the column, 13 + 2 = 15 for the format. Widening a field moves all that
// follow, and kReportCellHeaderSize must cover everything before kOffValue, or values would run
// past the length RecordLength gives.
constexpr size_t kOffRow = 1;
constexpr size_t kOffColumn = 5;
constexpr size_t kOffSpan = 9;
constexpr size_t kOffFlags = 13;
constexpr size_t kOffFormat = 15;
constexpr size_t kOffLength = 19;
constexpr size_t kOffValue = 23;

// Copies bytes instead of casting the pointer, because fields fall on odd offsets (the row at 1)
// where a direct int32_t or double access is undefined. No bounds are checked: the caller's offset
// must come from the grid.
template <class T>
T ReadField(const std::vector<uint8_t>& pool, size_t at) {
  T v;
  std::memcpy(&v, pool.data() + at, sizeof v);
  return v;
}
template <class T>
void WriteField(std::vector<uint8_t>& pool, size_t at, T v) {
  std::memcpy(pool.data() + at, &v, sizeof v);
}

// Bytes the cell needs, header included. Any kind but integer and real counts as text, with one
// byte more for the closing zero: "abc" takes the header plus 4.
int32_t RecordLength(const ReportCell& cell) {
  switch (cell.kind) {
    case kReportCellInteger: return kReportCellHeaderSize + 4;
    case kReportCellReal: return kReportCellHeaderSize + 8;
    default: return kReportCellHeaderSize + 1 + static_cast<int32_t>(cell.text.size());
  }
}

// Writes the record at the offset; the pool must hold length bytes there.
void EncodeCell(std::vector<uint8_t>& pool, size_t at, const ReportCell& cell, int32_t length) {
  pool[at + kOffKind] = cell.kind;
  WriteField<int32_t>(pool, at + kOffRow, cell.row);
  WriteField<int32_t>(pool, at + kOffColumn, cell.column);
  WriteField<int32_t>(pool, at + kOffSpan, cell.span);
  WriteField<uint16_t>(pool, at + kOffFlags, cell.flags);
  WriteField<int32_t>(pool, at + kOffFormat, cell.format);
  // The length passed in may exceed what this value needs: a reused record keeps its full size, so
  // a later, longer value can still fit in place.
  WriteField<int32_t>(pool, at + kOffLength, length);
  switch (cell.kind) {
    case kReportCellInteger: WriteField<int32_t>(pool, at + kOffValue, cell.integer); break;
    case kReportCellReal: WriteField<double>(pool, at + kOffValue, cell.real); break;
    default:
      std::memcpy(pool.data() + at + kOffValue, cell.text.data(), cell.text.size());
      // The zero ends the text for DecodeCell, which matters in a reused record: "xy" written over
      // "abcdef" leaves "def" behind the zero, unseen.
      pool[at + kOffValue + cell.text.size()] = 0;
  }
}

// Row and column come back as the physical ones EncodeCell was given. Text is read up to its first
// zero, so a text with a zero inside comes back shortened. A kind outside the three leaves the
// value fields at their defaults.
ReportCell DecodeCell(const std::vector<uint8_t>& pool, size_t at) {
  ReportCell cell;
  cell.kind = pool[at + kOffKind];
  cell.row = ReadField<int32_t>(pool, at + kOffRow);
  cell.column = ReadField<int32_t>(pool, at + kOffColumn);
  cell.span = ReadField<int32_t>(pool, at + kOffSpan);
  cell.flags = ReadField<uint16_t>(pool, at + kOffFlags);
  cell.format = ReadField<int32_t>(pool, at + kOffFormat);
  cell.length = ReadField<int32_t>(pool, at + kOffLength);
  switch (cell.kind) {
    case kReportCellInteger: cell.integer = ReadField<int32_t>(pool, at + kOffValue); break;
    case kReportCellReal: cell.real = ReadField<double>(pool, at + kOffValue); break;
    case kReportCellText: cell.text = reinterpret_cast<const char*>(pool.data() + at + kOffValue); break;
    default: break;
  }
  return cell;
}

// Grid slot of a logical position, or -1 outside the logical size.
int64_t GridSlot(const ReportTable& t, int32_t row, int32_t column) {
  if (row < 0 || column < 0 || row >= t.rows || column >= t.columns) return -1;
  // The stride is the physical column count: physical row 2 and column 3 in a table of 5 physical
  // columns give slot 2 * 5 + 3 = 13. The product is taken in 64 bits so that large tables do not
  // overflow it.
  return static_cast<int64_t>(t.row_map[row]) * t.physical_columns + t.column_map[column];
}

// Offset of the record at a logical position, or -1.
int32_t CellOffset(const ReportTable& t, int32_t row, int32_t column) {
  const int64_t slot = GridSlot(t, row, column);
  return slot < 0 ? -1 : t.grid[static_cast<size_t>(slot)];
}

// Returns a pointer into the descriptor vector; adding a descriptor may move the vector and leave
// the pointer dangling.
ReportDescriptor* FindColumnDescriptor(ReportTable& t, int32_t physical_column) {
  for (auto& d : t.descriptors)
    if (d.column == physical_column) return &d;
  return nullptr;
}
const ReportDescriptor* FindColumnDescriptor(const ReportTable& t, int32_t physical_column) {
  for (const auto& d : t.descriptors)
    if (d.column == physical_column) return &d;
  return nullptr;
}

// Limits a text to kReportMaxText bytes. Stored texts, search keys and column labels all pass
// through it.
std::string CutText(const std::string& text) {
  return text.size() > static_cast<size_t>(kReportMaxText) ? text.substr(0, kReportMaxText) : text;
}

// CurrentRowCode stands for the row the cursor is on; any other value passes through as it is.
int32_t ResolveRow(const ReportTable& t, int32_t row) { return row == CurrentRowCode ? t.row_cursor : row; }

// Builds a typed record; a replaced cell keeps the format it had.
void StoreTyped(ReportTable& t, ReportCell cell) {
  // The code is resolved before the test for negative rows, so that the test sees the real row.
  cell.row = ResolveRow(t, cell.row);
  if (cell.row < 0 || cell.column < 0) return;
  const int32_t at = CellOffset(t, cell.row, cell.column);
  cell.format = at >= 0 ? ReadField<int32_t>(t.cells, static_cast<size_t>(at) + kOffFormat)
                        : kReportDefaultFormat;
  ReportStoreCell(t, cell);
}

// Two missing values count as equal and a missing one never equals a valid one, so a search with a
// missing key finds the first missing cell.
bool RealsEqual(double a, double b) {
  const bool va = IsValidValue(a), vb = IsValidValue(b);
  if (!va || !vb) return !va && !vb;
  return a == b;
}

// Applies fn(offset) to every record of a block.
template <class Fn>
void ForEachCellInBlock(ReportTable& t, int32_t r1, int32_t r2, int32_t c1, int32_t c2, Fn fn) {
  // Positions without a record are skipped, not created: a format or flag set on a block leaves no
  // trace for cells stored there later.
  ReportBlock b;
  if (!ReportNormaliseBlock(t, r1, r2, c1, c2, &b)) return;
  for (int32_t r = b.r1; r <= b.r2; ++r)
    for (int32_t c = b.c1; c <= b.c2; ++c) {
      const int32_t at = CellOffset(t, r, c);
      if (at >= 0) fn(static_cast<size_t>(at));
    }
}

}  // namespace

// Drops whatever the table held. The reserved sizes only save early reallocations and set no
// limit.
void ReportInit(ReportTable& table) {
  table = ReportTable{};
  table.cells.reserve(2048);
  table.descriptors.reserve(2048 / 256);
  table.grid.reserve(500);
  table.column_attrs.reserve(50);
  table.column_map.reserve(50);
  table.row_map.reserve(100);
  table.formats.reserve(300);
}

// Leaves an empty table that can be filled again without ReportInit, which adds nothing but
// reserved space.
void ReportFree(ReportTable& table) { table = ReportTable{}; }

// A plain member copy is enough because grid entries and cell formats are offsets into the table's
// own pools, not pointers.
void ReportCopy(ReportTable& destination, const ReportTable& source) {
  if (&destination != &source) destination = source;
}

// Only grows: a size below the present one is raised to it, so a caller that wants more columns
// can pass any smaller row count. New logical rows and columns are mapped to new physical ones at
// the end, which leaves existing records and their physical numbers valid.
void ReportResize(ReportTable& t, int32_t rows, int32_t columns) {
  rows = std::max(rows, t.rows);
  columns = std::max(columns, t.columns);
  if (rows == t.rows && columns == t.columns) return;
  t.modified = 1;
  t.grown_rows = rows;
  t.grown_columns = columns;
  const int32_t old_pc = t.physical_columns;
  const int32_t old_pr = t.physical_rows;
  const int32_t old_columns = t.columns;
  const int32_t add_columns = columns - t.columns;
  const int32_t add_rows = rows - t.rows;
  for (int32_t i = 0; i < add_columns; ++i) {
    t.column_attrs.push_back(-1);
    t.column_map.push_back(old_pc + i);
  }
  t.physical_columns += add_columns;
  for (int32_t i = 0; i < add_rows; ++i) t.row_map.push_back(old_pr + i);
  t.physical_rows += add_rows;
  const int32_t pc = t.physical_columns, pr = t.physical_rows;
  // Lengthens the grid while the old entries still lie at the old stride; the branch below moves
  // them if the stride changed.
  t.grid.resize(static_cast<size_t>(pr) * static_cast<size_t>(pc), -1);
  // Going from 2 x 2 to 2 x 3, entry (1,1) moves from slot 3 to slot 4, then (1,0) from 2 to 3,
  // and only then is slot 2 cleared for the new (0,2). A target never lies before its source, so
  // the backward walk is what protects the entries. With the stride unchanged the old part stays
  // where it is.
  if (pc != old_pc && old_pc != 0) {
    // Re-lay for the new stride from the end down so nothing is overwritten before it moves.
    for (int64_t r = pr - 1; r >= 0; --r)
      for (int64_t c = pc - 1; c >= 0; --c)
        t.grid[r * pc + c] = (r < old_pr && c < old_pc) ? t.grid[r * old_pc + c] : -1;
  } else {
    std::fill(t.grid.begin() + static_cast<int64_t>(old_pr) * old_pc, t.grid.end(), -1);
  }
  // The new size must stand before the columns are defined: ReportDefineColumn calls back into
  // this function, which then finds nothing to grow and returns at once.
  t.rows = rows;
  t.columns = columns;
  for (int32_t c = old_columns; c < columns; ++c) ReportDefineColumn(t, c, -1, 'N', "");
}

void ReportAddRows(ReportTable& table, int32_t n) {
  if (n > 0) ReportResize(table, table.rows + n, table.columns);
}

int32_t ReportGetRowCursor(const ReportTable& table) { return table.row_cursor; }
// Returns the new cursor, which is not checked against the table: a store on a row past the end
// grows the table to reach it.
int32_t ReportAdvanceRow(ReportTable& table, int32_t n) { return table.row_cursor += n; }
// Puts the cursor one past the last row, so that a typed store with CurrentRowCode appends a row.
int32_t ReportCursorToEnd(ReportTable& table) { return table.row_cursor = table.rows; }
int32_t ReportAdvanceColumn(ReportTable& table, int32_t n) { return table.column_cursor += n; }

// On a miss the result is a default cell with the logical position asked for; on a hit it carries
// the physical position from the record.
bool ReportGetCell(const ReportTable& table, int32_t row, int32_t column, ReportCell* out) {
  const int32_t at = CellOffset(table, row, column);
  if (at < 0) {
    *out = ReportCell{};
    out->row = row;
    out->column = column;
    return false;
  }
  *out = DecodeCell(table.cells, static_cast<size_t>(at));
  return true;
}

// Stores at a logical position and ignores negative ones. Unlike the typed setters it does not
// resolve CurrentRowCode, and the format in the given cell counts only where a record already
// exists.
void ReportStoreCell(ReportTable& t, const ReportCell& given) {
  if (given.row < 0 || given.column < 0) return;
  ReportCell cell = given;
  if (cell.kind == kReportCellText) cell.text = CutText(cell.text);
  ReportResize(t, cell.row + 1, cell.column + 1);
  // Taken after the resize, so the position lies inside the table and the slot cannot be -1.
  const size_t slot = static_cast<size_t>(GridSlot(t, cell.row, cell.column));
  // The record holds physical numbers, while the maps are indexed by the logical ones still in the
  // given cell.
  cell.row = t.row_map[given.row];
  cell.column = t.column_map[given.column];
  const int32_t length = RecordLength(cell);
  const int32_t old = t.grid[slot];
  if (old >= 0) {
    const int32_t old_length = ReadField<int32_t>(t.cells, static_cast<size_t>(old) + kOffLength);
    // An integer written over a real fits and keeps the real's longer length; a real over an
    // integer does not fit and goes to the end of the pool.
    if (old_length >= length) {
      EncodeCell(t.cells, static_cast<size_t>(old), cell, old_length);
      return;
    }
    // The old record stays in the pool, marked dead, and the grid is pointed at the new one below.
    t.cells[static_cast<size_t>(old) + kOffKind] = kReportCellDead;
  } else {
    cell.format = kReportDefaultFormat;
  }
  const size_t at = t.cells.size();
  // Offsets stay valid when the pool moves in memory, which a pointer into it would not.
  t.cells.resize(at + static_cast<size_t>(length));
  EncodeCell(t.cells, at, cell, length);
  t.grid[slot] = static_cast<int32_t>(at);
}

void ReportSetInteger(ReportTable& table, int32_t row, int32_t column, uint16_t flags, int32_t value) {
  ReportCell cell;
  cell.kind = kReportCellInteger;
  cell.row = row;
  cell.column = column;
  cell.flags = flags;
  cell.integer = value;
  StoreTyped(table, cell);
}

void ReportSetReal(ReportTable& table, int32_t row, int32_t column, uint16_t flags, double value) {
  ReportCell cell;
  cell.kind = kReportCellReal;
  cell.row = row;
  cell.column = column;
  cell.flags = flags;
  cell.real = value;
  StoreTyped(table, cell);
}

void ReportSetText(ReportTable& table, int32_t row, int32_t column, uint16_t flags, int32_t span,
                   const std::string& text) {
  ReportCell cell;
  cell.kind = kReportCellText;
  cell.row = row;
  cell.column = column;
  cell.flags = flags;
  cell.span = span;
  cell.text = text;
  StoreTyped(table, cell);
}

void ReportSetTextFV(ReportTable& table, int32_t row, int32_t column, uint16_t flags, int32_t span,
                     const char* format, FmtArgList args) {
  ReportSetText(table, row, column, flags, span, CutText(FormatToStringV(format, args)));
}

// Changes an existing cell only; a position without a record is ignored. The flags are replaced
// whole, with none of the merging the block functions do.
void ReportSetCellFlags(ReportTable& table, int32_t row, int32_t column, uint16_t flags) {
  const int32_t at = CellOffset(table, ResolveRow(table, row), column);
  if (at >= 0) WriteField<uint16_t>(table.cells, static_cast<size_t>(at) + kOffFlags, flags);
}

// Returns the first logical row at or after first_row whose cell matches, or -1. Kinds must agree
// as well: an integer 3 does not match a real 3.0.
int32_t ReportFindInColumn(const ReportTable& table, int32_t column, int32_t first_row, const ReportCell& key) {
  for (int32_t r = std::max(first_row, 0); r < table.rows; ++r) {
    ReportCell cell;
    if (!ReportGetCell(table, r, column, &cell) || cell.kind != key.kind) continue;
    switch (key.kind) {
      case kReportCellInteger:
        if (cell.integer == key.integer) return r;
        break;
      case kReportCellReal:
        if (RealsEqual(cell.real, key.real)) return r;
        break;
      case kReportCellText:
        if (cell.text == key.text) return r;
        break;
      default: break;
    }
  }
  return -1;
}

int32_t ReportFindText(const ReportTable& table, int32_t column, int32_t first_row, const std::string& text) {
  ReportCell key;
  key.kind = kReportCellText;
  // Stored texts were cut the same way, so an uncut long key could never match.
  key.text = CutText(text);
  return ReportFindInColumn(table, column, first_row, key);
}

// Defines or redefines a column, growing the table to reach it. An existing descriptor is replaced
// whole, so its digit counts return to their defaults, and the column's attribute goes back to -1.
void ReportDefineColumn(ReportTable& table, int32_t column, int32_t width, char kind, const std::string& label) {
  if (column < 0) return;
  ReportResize(table, table.rows, column + 1);
  const int32_t physical = table.column_map[column];
  ReportDescriptor d;
  d.column = physical;
  d.row = -1;
  d.width = width;
  d.kind = kind;
  d.label = CutText(label);
  if (ReportDescriptor* old = FindColumnDescriptor(table, physical))
    *old = d;
  else
    table.descriptors.push_back(d);
  table.column_attrs[physical] = -1;
  table.modified = 1;
}

bool ReportGetColumn(const ReportTable& table, int32_t column, ReportDescriptor* out) {
  if (column < 0 || column >= table.columns) return false;
  const ReportDescriptor* d = FindColumnDescriptor(table, table.column_map[column]);
  if (!d) return false;
  *out = *d;
  return true;
}

// Copies width, digits and kind into an existing descriptor; label and position stay. Unlike
// ReportDefineColumn it neither grows the table nor adds a descriptor.
void ReportPutColumn(ReportTable& table, int32_t column, const ReportDescriptor& descriptor) {
  if (column < 0 || column >= table.columns) return;
  ReportDescriptor* d = FindColumnDescriptor(table, table.column_map[column]);
  if (!d) return;
  d->width = descriptor.width;
  d->digits_after = descriptor.digits_after;
  d->digits_before = descriptor.digits_before;
  d->kind = descriptor.kind;
  table.modified = 1;
}

void ReportSetColumnAttr(ReportTable& table, int32_t column, int32_t value) {
  if (column >= 0 && column < table.columns) table.column_attrs[table.column_map[column]] = value;
}

int32_t ReportGetColumnAttr(const ReportTable& table, int32_t column) {
  if (column < 0 || column >= table.columns) return -1;
  return table.column_attrs[table.column_map[column]];
}

// A row's attribute is the width field of a descriptor whose column is -1. Column descriptors hold
// a physical column of 0 or more, so the two sorts do not mix in one list.
int32_t ReportGetRowAttr(const ReportTable& table, int32_t row) {
  if (row < 0 || row >= table.rows) return 0;
  const int32_t physical = table.row_map[row];
  for (const auto& d : table.descriptors)
    if (d.column == -1 && d.row == physical) return d.width;
  return 0;
}

void ReportWidenColumns(ReportTable& table, int32_t first_column, int32_t last_column, int32_t width) {
  const int32_t c1 = std::max(first_column, 0);
  const int32_t c2 = (last_column == kReportLastIndex || last_column >= table.columns) ? table.columns - 1
                                                                                       : last_column;
  for (int32_t c = c1; c <= c2; ++c) {
    ReportDescriptor* d = FindColumnDescriptor(table, table.column_map[c]);
    // Columns only get wider. One still at the initial width of -1 takes any width from 0 up.
    if (d && d->width < width) {
      d->width = width;
      table.modified = 1;
    }
  }
}

// Returns where the string starts: in an empty pool "%.3f" gets 0 and fills five bytes with its
// zero, so the next format gets 5. Equal formats are not shared.
int32_t ReportAddFormat(ReportTable& table, const std::string& format) {
  const int32_t at = static_cast<int32_t>(table.formats.size());
  table.formats.insert(table.formats.end(), format.begin(), format.end());
  table.formats.push_back('\0');
  return at;
}

std::string ReportGetFormat(const ReportTable& table, int32_t offset) {
  // An offset outside the pool, negative ones included, falls back to a plain real format.
  if (offset < 0 || static_cast<size_t>(offset) >= table.formats.size()) return "%lf";
  return std::string(table.formats.data() + offset);
}

std::string ReportGetCellFormat(const ReportTable& table, int32_t row, int32_t column) {
  ReportCell cell;
  ReportGetCell(table, row, column, &cell);
  return ReportGetFormat(table, cell.format);
}

void ReportSetBlockFormat(ReportTable& table, int32_t r1, int32_t r2, int32_t c1, int32_t c2,
                          const std::string& format) {
  const int32_t offset = ReportAddFormat(table, format);
  ForEachCellInBlock(table, r1, r2, c1, c2, [&](size_t at) {
    // Integer and text cells in the block keep their format.
    if (table.cells[at + kOffKind] == kReportCellReal) WriteField<int32_t>(table.cells, at + kOffFormat, offset);
  });
}

void ReportSetColumnsFormat(ReportTable& table, int32_t c1, int32_t c2, const std::string& format) {
  ReportSetBlockFormat(table, -1, kReportLastIndex, c1, c2, format);
}

void ReportSetCellFormat(ReportTable& table, int32_t row, int32_t column, const std::string& format) {
  // Without this test a negative index would be widened by ReportNormaliseBlock to the table's
  // first or last row or column, and other cells would be changed.
  if (row < 0 || column < 0) return;
  ReportSetBlockFormat(table, row, row, column, column, format);
}

// Writes the offset whatever the cell's kind, unlike the block version. It should come from
// ReportAddFormat on the same table.
void ReportSetCellFormatOffset(ReportTable& table, int32_t row, int32_t column, int32_t offset) {
  const int32_t at = CellOffset(table, row, column);
  if (at >= 0) WriteField<int32_t>(table.cells, static_cast<size_t>(at) + kOffFormat, offset);
}

void ReportSetBlockAlignment(ReportTable& table, int32_t r1, int32_t r2, int32_t c1, int32_t c2, uint16_t flags) {
  // Decorations and the aside bit survive a change of alignment.
  constexpr uint16_t keep = 0x0001 | ReportFlagSpan | ReportFlagParens | ReportFlagStar | ReportFlagTwoStars |
                            ReportFlagBrackets | ReportFlagAside;
  ForEachCellInBlock(table, r1, r2, c1, c2, [&](size_t at) {
    const uint16_t old = ReadField<uint16_t>(table.cells, at + kOffFlags);
    WriteField<uint16_t>(table.cells, at + kOffFlags, static_cast<uint16_t>((old & keep) | (flags & ~keep)));
  });
}

void ReportSetBlockDecoration(ReportTable& table, int32_t r1, int32_t r2, int32_t c1, int32_t c2, uint16_t flags) {
  // Alignment, span and the aside bit survive a change of decoration.
  constexpr uint16_t keep = 0x003F | ReportFlagAside;
  ForEachCellInBlock(table, r1, r2, c1, c2, [&](size_t at) {
    const uint16_t old = ReadField<uint16_t>(table.cells, at + kOffFlags);
    // Kept bits come from the old flags alone, the rest from the new: old 0x0002 with new 0x0001
    // stays 0x0002, since both bits lie in the kept mask.
    WriteField<uint16_t>(table.cells, at + kOffFlags, static_cast<uint16_t>((old & keep) | (flags & ~keep)));
  });
}

// Clips a block to the logical size and returns false if nothing is left. In a table of 10 rows,
// -1 to 99 becomes 0 to 9, while 12 to 99 becomes 12 to 9 and is refused. An empty table gives a
// last index of -1 and is refused too. The result is written in either case, so callers must test
// the return value.
bool ReportNormaliseBlock(const ReportTable& table, int32_t r1, int32_t r2, int32_t c1, int32_t c2,
                          ReportBlock* out) {
  if (r1 < 0) r1 = 0;
  if (c1 < 0) c1 = 0;
  if (r2 == kReportLastIndex || r2 >= table.rows) r2 = table.rows - 1;
  if (c2 == kReportLastIndex || c2 >= table.columns) c2 = table.columns - 1;
  *out = ReportBlock{r1, r2, c1, c2};
  return r1 <= r2 && c1 <= c2;
}
