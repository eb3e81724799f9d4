/*
 * Keeps a growing report table in packed byte pools: cell records, descriptors and zero-ended
 * formats. A logical row and column lead through row_map and column_map to a physical slot of the
 * grid, which holds the offset of the cell's record or -1. The typed setters build a ReportCell,
 * resolve the row cursor and pass it to ReportStoreCell, which grows the table and then overwrites
 * or appends the record. Format and flag changes patch the stored fields in place. Records are
 * addressed by offset, and the base of a pool is fetched anew for each access, so growth and
 * copying leave the links intact.
 */
#include "core/report/report.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "core/base/errors.h"

#include "core/base/missing.h"

namespace {

// Field offsets of a packed cell record.
constexpr size_t kOffKind = 0;
// Fields follow each other without padding: the one-byte kind puts the row at 1, three four-byte
// fields lead to the flags at 13, and their two bytes put the format at 15. kReportCellHeaderSize
// must cover the 23 bytes before the value.
constexpr size_t kOffRow = 1;
constexpr size_t kOffColumn = 5;
constexpr size_t kOffSpan = 9;
constexpr size_t kOffFlags = 13;
constexpr size_t kOffFormat = 15;
constexpr size_t kOffLength = 19;
constexpr size_t kOffValue = 23;

// Field offsets of a descriptor record.
constexpr size_t kDescColumn = 0;
constexpr size_t kDescRow = 4;
constexpr size_t kDescWidth = 8;
constexpr size_t kDescAfter = 12;
constexpr size_t kDescBefore = 16;
constexpr size_t kDescKind = 20;
constexpr size_t kDescLabel = 21;
constexpr size_t kDescLabelSize = 256;
// 21 bytes of fields plus 256 of label make 277. FindDescriptor steps through the pool by this
// size, so records of any other length would break the search.
constexpr int32_t kDescSize = static_cast<int32_t>(kDescLabel + kDescLabelSize);

constexpr PoolCode kReportPool = kPoolLocked;

// Copies byte by byte because packed fields are not aligned: a record's row starts one byte after
// its kind, and reading it through a cast pointer would be undefined. The caller vouches for the
// offset.
template <class T>
T ReadField(const DynArray* pool, size_t at) {
  T v;
  std::memcpy(&v, ReportBytes(pool) + at, sizeof v);
  return v;
}
// Callers name T explicitly, since its size decides how many bytes change; flags written as more
// than uint16_t would run into the format field.
template <class T>
void WriteField(DynArray* pool, size_t at, T v) {
  std::memcpy(ReportBytes(pool) + at, &v, sizeof v);
}

int32_t RecordLength(const ReportCell& cell) {
  switch (cell.kind) {
    case kReportCellInteger: return kReportCellHeaderSize + 4;
    case kReportCellReal: return kReportCellHeaderSize + 8;
    default: return kReportCellHeaderSize + 1 + static_cast<int32_t>(cell.text.size());
  }
}

// Writes the record at the offset; the pool must hold length bytes there.
void EncodeCell(DynArray* pool, size_t at, const ReportCell& cell, int32_t length) {
  ReportBytes(pool)[at + kOffKind] = cell.kind;
  WriteField<int32_t>(pool, at + kOffRow, cell.row);
  WriteField<int32_t>(pool, at + kOffColumn, cell.column);
  WriteField<int32_t>(pool, at + kOffSpan, cell.span);
  WriteField<uint16_t>(pool, at + kOffFlags, cell.flags);
  WriteField<int32_t>(pool, at + kOffFormat, cell.format);
  // This is the room the record occupies, which can be more than its present value needs;
  // ReportStoreCell compares against it when the cell is replaced.
  WriteField<int32_t>(pool, at + kOffLength, length);
  switch (cell.kind) {
    case kReportCellInteger: WriteField<int32_t>(pool, at + kOffValue, cell.integer); break;
    case kReportCellReal: WriteField<double>(pool, at + kOffValue, cell.real); break;
    default:
      std::memcpy(ReportBytes(pool) + at + kOffValue, cell.text.data(), cell.text.size());
      ReportBytes(pool)[at + kOffValue + cell.text.size()] = 0;
  }
}

// Row and column come back as stored, that is, as the physical positions ReportStoreCell put in.
// An unknown or dead kind leaves the value fields at their defaults.
ReportCell DecodeCell(const DynArray* pool, size_t at) {
  ReportCell cell;
  cell.kind = ReportBytes(pool)[at + kOffKind];
  cell.row = ReadField<int32_t>(pool, at + kOffRow);
  cell.column = ReadField<int32_t>(pool, at + kOffColumn);
  cell.span = ReadField<int32_t>(pool, at + kOffSpan);
  cell.flags = ReadField<uint16_t>(pool, at + kOffFlags);
  cell.format = ReadField<int32_t>(pool, at + kOffFormat);
  cell.length = ReadField<int32_t>(pool, at + kOffLength);
  switch (cell.kind) {
    case kReportCellInteger: cell.integer = ReadField<int32_t>(pool, at + kOffValue); break;
    case kReportCellReal: cell.real = ReadField<double>(pool, at + kOffValue); break;
    case kReportCellText: cell.text = reinterpret_cast<const char*>(ReportBytes(pool) + at + kOffValue); break;
    default: break;
  }
  return cell;
}

void EncodeDescriptor(DynArray* pool, size_t at, const ReportDescriptor& d) {
  WriteField<int32_t>(pool, at + kDescColumn, d.column);
  WriteField<int32_t>(pool, at + kDescRow, d.row);
  WriteField<int32_t>(pool, at + kDescWidth, d.width);
  WriteField<int32_t>(pool, at + kDescAfter, d.digits_after);
  WriteField<int32_t>(pool, at + kDescBefore, d.digits_before);
  ReportBytes(pool)[at + kDescKind] = static_cast<uint8_t>(d.kind);
  uint8_t* label = ReportBytes(pool) + at + kDescLabel;
  std::memset(label, 0, kDescLabelSize);
  // At most 255 characters are copied into the cleared field, so its last byte stays zero and
  // DecodeDescriptor can read the label as a zero-ended string.
  std::memcpy(label, d.label.data(), std::min(d.label.size(), kDescLabelSize - 1));
}

ReportDescriptor DecodeDescriptor(const DynArray* pool, size_t at) {
  ReportDescriptor d;
  d.column = ReadField<int32_t>(pool, at + kDescColumn);
  d.row = ReadField<int32_t>(pool, at + kDescRow);
  d.width = ReadField<int32_t>(pool, at + kDescWidth);
  d.digits_after = ReadField<int32_t>(pool, at + kDescAfter);
  d.digits_before = ReadField<int32_t>(pool, at + kDescBefore);
  d.kind = static_cast<char>(ReportBytes(pool)[at + kDescKind]);
  d.label = reinterpret_cast<const char*>(ReportBytes(pool) + at + kDescLabel);
  return d;
}

// Offset of the first descriptor of a physical column (row -1: a column
// descriptor) or of a physical row; -1 when there is none.
int64_t FindDescriptor(const ReportTable& t, int32_t physical_column, int32_t physical_row) {
  // A linear search from the front; a table without a descriptor pool counts as empty. The key is
  // the physical column and row, so it does not depend on the order in the maps.
  const int64_t end = t.descriptors ? t.descriptors->count : 0;
  for (int64_t at = 0; at + kDescSize <= end; at += kDescSize)
    if (ReadField<int32_t>(t.descriptors, static_cast<size_t>(at) + kDescColumn) == physical_column &&
        ReadField<int32_t>(t.descriptors, static_cast<size_t>(at) + kDescRow) == physical_row)
      return at;
  return -1;
}
int64_t FindColumnDescriptor(const ReportTable& t, int32_t physical_column) {
  return FindDescriptor(t, physical_column, -1);
}

// Grid slot of a logical position, or -1 outside the logical size.
int64_t GridSlot(const ReportTable& t, int32_t row, int32_t column) {
  if (row < 0 || column < 0 || row >= t.rows || column >= t.columns) return -1;
  // Rows lie one after another with a stride of physical_columns: physical row 2 and column 3 in a
  // table of 5 physical columns give slot 2 * 5 + 3 = 13. The product is taken in 64 bits.
  return static_cast<int64_t>(ReportInts(t.row_map)[row]) * t.physical_columns + ReportInts(t.column_map)[column];
}

// Offset of the record at a logical position, or -1.
int32_t CellOffset(const ReportTable& t, int32_t row, int32_t column) {
  const int64_t slot = GridSlot(t, row, column);
  return slot < 0 ? -1 : ReportInts(t.grid)[slot];
}

// Column labels live in fixed fields of 256 characters.
std::string CutLabel(const std::string& text) {
  return text.size() > static_cast<size_t>(kReportMaxText) ? text.substr(0, kReportMaxText) : text;
}

// Other negative rows pass through unchanged and are turned away by the callers' range checks.
int32_t ResolveRow(const ReportTable& t, int32_t row) { return row == CurrentRowCode ? t.row_cursor : row; }

// Builds a typed record; a replaced cell keeps the format it had.
void StoreTyped(ReportTable& t, ReportCell cell) {
  cell.row = ResolveRow(t, cell.row);
  if (cell.row < 0 || cell.column < 0) return;
  const int32_t at = CellOffset(t, cell.row, cell.column);
  // The format is taken over whatever the old record's kind was, so a number written over a text
  // keeps the text's format offset.
  cell.format = at >= 0 ? ReadField<int32_t>(t.cells, static_cast<size_t>(at) + kOffFormat) : kReportDefaultFormat;
  ReportStoreCell(t, cell);
}

// Missing equals missing here, so a search can find a missing value; a missing value and a number
// differ. Valid numbers are compared exactly, without tolerance.
bool RealsEqual(double a, double b) {
  const bool va = IsValidValue(a), vb = IsValidValue(b);
  if (!va || !vb) return !va && !vb;
  return a == b;
}

// Applies fn(offset) to every record of a block.
template <class Fn>
void ForEachCellInBlock(ReportTable& t, int32_t r1, int32_t r2, int32_t c1, int32_t c2, Fn fn) {
  ReportBlock b;
  // The block is clipped once, before the loop. Empty slots are skipped rather than filled, so
  // block operations touch just the cells stored so far.
  if (!ReportNormaliseBlock(t, r1, r2, c1, c2, &b)) return;
  for (int32_t r = b.r1; r <= b.r2; ++r)
    for (int32_t c = b.c1; c <= b.c2; ++c) {
      const int32_t at = CellOffset(t, r, c);
      if (at >= 0) fn(static_cast<size_t>(at));
    }
}

DynArray* MakeArray(int32_t element_size, int32_t capacity) {
  DynArray* a = DynArrayCreate(element_size, kReportPool);
  DynArrayAlloc(a, capacity);
  return a;
}

// Count of items for a size computed in 64 bits; past 32 bits it cannot be met.
int32_t CheckedItems(int64_t n, int64_t element_size) {
  // A grid of 70,000 by 40,000 slots would be 2,800,000,000 items, past 2,147,483,647, and raises
  // the memory error instead of wrapping to a negative count.
  if (n < 0 || n > INT32_MAX) RaiseOutOfMemory(n * element_size);
  return static_cast<int32_t>(n);
}

// Appends bytes to a byte pool and returns their offset.
int32_t AppendBytes(DynArray* pool, const void* bytes, int64_t length) {
  const int64_t at = pool->count;
  const int32_t total = CheckedItems(at + length, 1);
  DynArrayReserve(pool, total);
  DynArrayAppendBytes(pool, bytes, length);
  return static_cast<int32_t>(at);
}

}  // namespace

void ReportInit(ReportTable& table) {
  // Any earlier contents go first. The arrays are made together, which is why other functions can
  // test a single pointer, cells or formats, to see whether the table is set up.
  ReportFree(table);
  table.cells = MakeArray(1, 2048);
  table.descriptors = MakeArray(1, 2048);
  table.grid = MakeArray(4, 500);
  table.column_attrs = MakeArray(4, 50);
  table.column_map = MakeArray(4, 50);
  table.row_map = MakeArray(4, 100);
  table.formats = MakeArray(1, 300);
}

void ReportFree(ReportTable& table) {
  for (DynArray** a : {&table.cells, &table.descriptors, &table.grid, &table.column_attrs, &table.column_map,
                       &table.row_map, &table.formats}) {
    DynArrayFree(*a);
    *a = nullptr;
  }
  // With null arrays and zero sizes the table is back in its blank state, and the next
  // ReportResize sets it up again.
  table.rows = table.columns = table.grown_rows = table.grown_columns = 0;
  table.physical_rows = table.physical_columns = 0;
  table.row_cursor = table.column_cursor = 0;
  table.modified = 0;
}

void ReportCopy(ReportTable& destination, const ReportTable& source) {
  // Without this test, freeing the destination would destroy the source of a self-copy.
  if (&destination == &source) return;
  ReportFree(destination);
  DynArray* ReportTable::*arrays[] = {&ReportTable::cells,      &ReportTable::descriptors, &ReportTable::grid,
                                      &ReportTable::column_attrs, &ReportTable::column_map, &ReportTable::row_map,
                                      &ReportTable::formats};
  // The pools are copied whole, so the offsets in the grid and in the cell records hold in the
  // copy too. An array null in the source stays null.
  for (auto member : arrays)
    if (source.*member) destination.*member = DynArrayCopy(source.*member, nullptr, kReportPool);
  destination.rows = source.rows;
  destination.columns = source.columns;
  destination.grown_rows = source.grown_rows;
  destination.grown_columns = source.grown_columns;
  destination.physical_rows = source.physical_rows;
  destination.physical_columns = source.physical_columns;
  destination.row_cursor = source.row_cursor;
  destination.column_cursor = source.column_cursor;
  destination.modified = source.modified;
}

void ReportResize(ReportTable& t, int32_t rows, int32_t columns) {
  if (!t.cells) ReportInit(t);
  // The table grows but does not shrink: a smaller request is raised to the present size. When
  // nothing changes the call ends early, which keeps it cheap for ReportStoreCell to make on each
  // store.
  rows = std::max(rows, t.rows);
  columns = std::max(columns, t.columns);
  if (rows == t.rows && columns == t.columns) return;
  // The old sizes are kept because the fields are overwritten below while the grid still has to be
  // read with its old stride.
  const int32_t old_pc = t.physical_columns;
  const int32_t old_pr = t.physical_rows;
  const int32_t old_columns = t.columns;
  const int32_t add_columns = columns - t.columns;
  const int32_t add_rows = rows - t.rows;
  const int32_t pc = CheckedItems(static_cast<int64_t>(old_pc) + add_columns, 4);
  const int32_t pr = CheckedItems(static_cast<int64_t>(old_pr) + add_rows, 4);
  const int32_t cells = CheckedItems(static_cast<int64_t>(pr) * pc, 4);
  // Room first, so that a refused request leaves the table as it was.
  DynArrayReserve(t.column_attrs, pc);
  DynArrayReserve(t.column_map, pc);
  DynArrayReserve(t.row_map, pr);
  DynArrayReserve(t.grid, cells);
  t.modified = 1;
  t.grown_rows = rows;
  t.grown_columns = columns;
  DynArraySetCount(t.column_attrs, pc);
  DynArraySetCount(t.column_map, pc);
  for (int32_t i = 0; i < add_columns; ++i) {
    ReportInts(t.column_attrs)[old_pc + i] = -1;
    // New logical columns map to physical columns added at the end; existing entries stay as they
    // are. The rows below follow the same pattern.
    ReportInts(t.column_map)[t.columns + i] = old_pc + i;
  }
  DynArraySetCount(t.row_map, pr);
  for (int32_t i = 0; i < add_rows; ++i) ReportInts(t.row_map)[t.rows + i] = old_pr + i;
  t.physical_columns = pc;
  t.physical_rows = pr;
  DynArraySetCount(t.grid, cells);
  int32_t* grid = ReportInts(t.grid);
  // Growing 2 columns to 3 with 2 rows moves old slot 3 to 4 first, then 2 to 3, and fills the new
  // slots 5 and 2 with -1. With an unchanged stride the old slots stay in place and just the tail
  // is filled; 100 rows of 5 growing to 101 fill slots 500 to 504. Without old columns the whole
  // grid is filled.
  if (pc != old_pc && old_pc != 0) {
    // Re-lay for the new stride from the end down so nothing is overwritten before it moves.
    for (int64_t r = pr - 1; r >= 0; --r)
      for (int64_t c = pc - 1; c >= 0; --c) grid[r * pc + c] = (r < old_pr && c < old_pc) ? grid[r * old_pc + c] : -1;
  } else {
    std::fill(grid + static_cast<int64_t>(old_pr) * old_pc, grid + cells, -1);
  }
  // The new size must be set before the loop: ReportDefineColumn calls ReportResize again, and
  // that call returns at once just because the column is already inside.
  t.rows = rows;
  t.columns = columns;
  for (int32_t c = old_columns; c < columns; ++c) ReportDefineColumn(t, c, -1, 'N', "");
}

void ReportAddRows(ReportTable& table, int32_t n) {
  if (n > 0) ReportResize(table, CheckedItems(static_cast<int64_t>(table.rows) + n, 4), table.columns);
}

int32_t ReportGetRowCursor(const ReportTable& table) { return table.row_cursor; }
int32_t ReportAdvanceRow(ReportTable& table, int32_t n) { return table.row_cursor += n; }
// The cursor lands one past the last row, so the next store at CurrentRowCode adds a row to the
// table.
int32_t ReportCursorToEnd(ReportTable& table) { return table.row_cursor = table.rows; }
int32_t ReportAdvanceColumn(ReportTable& table, int32_t n) { return table.column_cursor += n; }

bool ReportGetCell(const ReportTable& table, int32_t row, int32_t column, ReportCell* out) {
  const int32_t at = CellOffset(table, row, column);
  // An empty position yields a default cell carrying the logical position asked for.
  if (at < 0) {
    *out = ReportCell{};
    out->row = row;
    out->column = column;
    return false;
  }
  *out = DecodeCell(table.cells, static_cast<size_t>(at));
  return true;
}

void ReportStoreCell(ReportTable& t, const ReportCell& given) {
  if (given.row < 0 || given.column < 0 || given.kind > kReportCellText) return;
  ReportCell cell = given;
  // Growing first ensures that the slot exists. Adding 1 in 64 bits lets CheckedItems refuse the
  // largest index instead of overflowing.
  ReportResize(t, CheckedItems(static_cast<int64_t>(cell.row) + 1, 4),
               CheckedItems(static_cast<int64_t>(cell.column) + 1, 4));
  const int64_t slot = GridSlot(t, cell.row, cell.column);
  cell.row = ReportInts(t.row_map)[given.row];
  cell.column = ReportInts(t.column_map)[given.column];
  const int32_t length = RecordLength(cell);
  const int32_t old = ReportInts(t.grid)[slot];
  if (old >= 0) {
    const int32_t old_length = ReadField<int32_t>(t.cells, static_cast<size_t>(old) + kOffLength);
    // A value that fits reuses the record and leaves its length alone. Storing "hi" over "hello"
    // needs three bytes less, yet the room for "hello" stays on record, so "world" fits there
    // later without a new record.
    if (old_length >= length) {
      EncodeCell(t.cells, static_cast<size_t>(old), cell, old_length);
      return;
    }
  } else {
    // An empty slot starts with the default format, whatever format the caller put in the cell.
    cell.format = kReportDefaultFormat;
  }
  // The longer record goes to the end of the pool. Room is reserved before the old record is
  // marked dead, so a refused request leaves the old cell readable. The dead bytes stay in the
  // pool, but the grid no longer leads to them.
  const int32_t at = t.cells->count;
  DynArrayReserve(t.cells, CheckedItems(static_cast<int64_t>(at) + length, 1));
  DynArraySetCount(t.cells, at + length);
  if (old >= 0) ReportBytes(t.cells)[old + kOffKind] = kReportCellDead;
  EncodeCell(t.cells, static_cast<size_t>(at), cell, length);
  ReportInts(t.grid)[slot] = at;
}

// The row may be CurrentRowCode. A position still negative after StoreTyped has resolved it is
// ignored, while one beyond the table makes the table grow.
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
  ReportSetText(table, row, column, flags, span, FormatToStringV(format, args));
}

// Replaces the whole flag word, whereas the block functions keep some of its bits. An empty
// position stays empty.
void ReportSetCellFlags(ReportTable& table, int32_t row, int32_t column, uint16_t flags) {
  const int32_t at = CellOffset(table, ResolveRow(table, row), column);
  if (at >= 0) WriteField<uint16_t>(table.cells, static_cast<size_t>(at) + kOffFlags, flags);
}

// Returns the first logical row from first_row on that matches in kind and value, or -1. Kinds are
// not converted: an integer 5 does not match a real 5.0.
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
  key.text = text;
  return ReportFindInColumn(table, column, first_row, key);
}

void ReportDefineColumn(ReportTable& table, int32_t column, int32_t width, char kind, const std::string& label) {
  if (column < 0) return;
  ReportResize(table, table.rows, CheckedItems(static_cast<int64_t>(column) + 1, 4));
  // The map has an entry for a new column only after the resize above, so the lookup must come
  // second.
  const int32_t physical = ReportInts(table.column_map)[column];
  ReportDescriptor d;
  d.column = physical;
  d.row = -1;
  d.width = width;
  d.kind = kind;
  d.label = CutLabel(label);
  int64_t at = FindColumnDescriptor(table, physical);
  // EncodeDescriptor writes in place, so a new descriptor first needs a blank record of full size
  // in the pool.
  if (at < 0) {
    const std::vector<uint8_t> blank(kDescSize, 0);
    at = AppendBytes(table.descriptors, blank.data(), kDescSize);
  }
  EncodeDescriptor(table.descriptors, static_cast<size_t>(at), d);
  // Defining a column again also clears its attribute, so ReportSetColumnAttr has to come after
  // this call.
  ReportInts(table.column_attrs)[physical] = -1;
  table.modified = 1;
}

bool ReportGetColumn(const ReportTable& table, int32_t column, ReportDescriptor* out) {
  if (column < 0 || column >= table.columns) return false;
  const int64_t at = FindColumnDescriptor(table, ReportInts(table.column_map)[column]);
  if (at < 0) return false;
  *out = DecodeDescriptor(table.descriptors, static_cast<size_t>(at));
  return true;
}

void ReportPutColumn(ReportTable& table, int32_t column, const ReportDescriptor& descriptor) {
  if (column < 0 || column >= table.columns) return;
  const int64_t at = FindColumnDescriptor(table, ReportInts(table.column_map)[column]);
  if (at < 0) return;
  // Decoding the stored record first preserves its key and its label; the label in the given
  // descriptor is ignored.
  ReportDescriptor d = DecodeDescriptor(table.descriptors, static_cast<size_t>(at));
  d.width = descriptor.width;
  d.digits_after = descriptor.digits_after;
  d.digits_before = descriptor.digits_before;
  d.kind = descriptor.kind;
  EncodeDescriptor(table.descriptors, static_cast<size_t>(at), d);
  table.modified = 1;
}

void ReportSetColumnAttr(ReportTable& table, int32_t column, int32_t value) {
  if (column >= 0 && column < table.columns)
    ReportInts(table.column_attrs)[ReportInts(table.column_map)[column]] = value;
}

int32_t ReportGetColumnAttr(const ReportTable& table, int32_t column) {
  if (column < 0 || column >= table.columns) return -1;
  return ReportInts(table.column_attrs)[ReportInts(table.column_map)[column]];
}

int32_t ReportGetRowAttr(const ReportTable& table, int32_t row) {
  if (row < 0 || row >= table.rows) return 0;
  // A row's descriptor has -1 as its column, and the attribute sits in its width field.
  const int64_t at = FindDescriptor(table, -1, ReportInts(table.row_map)[row]);
  return at < 0 ? 0 : ReadField<int32_t>(table.descriptors, static_cast<size_t>(at) + kDescWidth);
}

void ReportWidenColumns(ReportTable& table, int32_t first_column, int32_t last_column, int32_t width) {
  const int32_t c1 = std::max(first_column, 0);
  const int32_t c2 =
      (last_column == kReportLastIndex || last_column >= table.columns) ? table.columns - 1 : last_column;
  for (int32_t c = c1; c <= c2; ++c) {
    const int64_t at = FindColumnDescriptor(table, ReportInts(table.column_map)[c]);
    // Widths are raised but not lowered. The -1 that ReportResize gives a new column is below any
    // real width, so such a column takes the new one.
    if (at >= 0 && ReadField<int32_t>(table.descriptors, static_cast<size_t>(at) + kDescWidth) < width) {
      WriteField<int32_t>(table.descriptors, static_cast<size_t>(at) + kDescWidth, width);
      table.modified = 1;
    }
  }
}

int32_t ReportAddFormat(ReportTable& table, const std::string& format) {
  if (!table.formats) ReportInit(table);
  // The terminating zero is stored as well, as ReportGetFormat reads up to it: "%8.3f" takes 6
  // bytes. The returned offset is what cells keep; equal formats are not merged.
  return AppendBytes(table.formats, format.c_str(), static_cast<int64_t>(format.size()) + 1);
}

bool ReportHasFormat(const ReportTable& table, int32_t offset) {
  // Tests the range alone, so an offset should be one that ReportAddFormat returned.
  return offset >= 0 && table.formats && offset < table.formats->count;
}

std::string ReportGetFormat(const ReportTable& table, int32_t offset) {
  if (!ReportHasFormat(table, offset)) return "%lf";
  return std::string(reinterpret_cast<const char*>(ReportBytes(table.formats) + offset));
}

std::string ReportGetCellFormat(const ReportTable& table, int32_t row, int32_t column) {
  ReportCell cell;
  ReportGetCell(table, row, column, &cell);
  return ReportGetFormat(table, cell.format);
}

void ReportSetBlockFormat(ReportTable& table, int32_t r1, int32_t r2, int32_t c1, int32_t c2,
                          const std::string& format) {
  // The text is stored once and the block's real cells share its offset; integer and text cells
  // keep theirs. Cells added later do not get this format.
  const int32_t offset = ReportAddFormat(table, format);
  ForEachCellInBlock(table, r1, r2, c1, c2, [&](size_t at) {
    if (ReportBytes(table.cells)[at + kOffKind] == kReportCellReal)
      WriteField<int32_t>(table.cells, at + kOffFormat, offset);
  });
}

void ReportSetColumnsFormat(ReportTable& table, int32_t c1, int32_t c2, const std::string& format) {
  ReportSetBlockFormat(table, -1, kReportLastIndex, c1, c2, format);
}

void ReportSetCellFormat(ReportTable& table, int32_t row, int32_t column, const std::string& format) {
  // ReportNormaliseBlock would turn a negative start into 0 and so format a cell nobody asked for.
  if (row < 0 || column < 0) return;
  ReportSetBlockFormat(table, row, row, column, column, format);
}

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
    // Bits in keep come from the cell, the others from flags. Bit 0x0001 set in flags but clear in
    // the cell therefore stays clear.
    WriteField<uint16_t>(table.cells, at + kOffFlags, static_cast<uint16_t>((old & keep) | (flags & ~keep)));
  });
}

void ReportSetBlockDecoration(ReportTable& table, int32_t r1, int32_t r2, int32_t c1, int32_t c2, uint16_t flags) {
  // Alignment, span and the aside bit survive a change of decoration.
  constexpr uint16_t keep = 0x003F | ReportFlagAside;
  ForEachCellInBlock(table, r1, r2, c1, c2, [&](size_t at) {
    // The same merge with another mask: a cell that has bit 0x0010 set keeps it even when flags
    // has it clear.
    const uint16_t old = ReadField<uint16_t>(table.cells, at + kOffFlags);
    WriteField<uint16_t>(table.cells, at + kOffFlags, static_cast<uint16_t>((old & keep) | (flags & ~keep)));
  });
}

bool ReportNormaliseBlock(const ReportTable& table, int32_t r1, int32_t r2, int32_t c1, int32_t c2,
                          ReportBlock* out) {
  // Clips the block to the logical size. In a table of 10 rows and 4 columns, rows -1 to
  // kReportLastIndex and columns 2 to 9 become 0 to 9 and 2 to 3. An empty table gives an end of
  // -1 and so false; the clipped block is written to out in either case.
  if (r1 < 0) r1 = 0;
  if (c1 < 0) c1 = 0;
  if (r2 == kReportLastIndex || r2 >= table.rows) r2 = table.rows - 1;
  if (c2 == kReportLastIndex || c2 >= table.columns) c2 = table.columns - 1;
  *out = ReportBlock{r1, r2, c1, c2};
  return r1 <= r2 && c1 <= c2;
}
