/*
 * Renders a report table as aligned text lines, passes it piece by piece to an export writer, and
 * searches or sorts it by real values. ReportFormatCell turns a cell into decorated text, and
 * column fitting, the listing and the export all go through it. A listing refits the column widths
 * first and so changes the table's descriptors, while an export uses the descriptors as they
 * stand. Writers are looked up by format code in one table shared by the whole process, so a
 * registration must come before the export that needs it.
 */
#include "core/report/reportrender.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/output.h"

namespace {

// Counts the characters of the decimal form, minus sign included: -120 gives 1 + 3 = 4. The 64-bit
// copy lets the lowest int32 be negated without overflow, and the do loop gives 0 its one digit.
int DigitCount(int32_t v) {
  int64_t x = v;
  int n = x < 0 ? 1 : 0;
  if (x < 0) x = -x;
  do {
    ++n;
    x /= 10;
  } while (x != 0);
  return n;
}

// The part of a rendered number from its first point to the end.
int DigitsAfterPoint(const std::string& text) {
  // The point itself counts, and so do decorations behind the digits: "12.50" gives 3 and "1.5*"
  // also gives 3.
  const size_t point = text.find('.');
  return point == std::string::npos ? 0 : static_cast<int>(text.size() - point);
}

// Text wider than the column is returned whole, never cut. When centring leaves an odd remainder
// the extra blank goes right: 4 characters in width 7 get 1 blank before and 2 after.
std::string Pad(const std::string& text, int width, int alignment) {
  const int room = width - static_cast<int>(text.size());
  if (room <= 0) return text;
  switch (alignment) {
    case kReportAlignLeft: return text + std::string(room, ' ');
    case kReportAlignCentre: return std::string(room / 2, ' ') + text + std::string(room - room / 2, ' ');
    default: return std::string(room, ' ') + text;
  }
}

// Builds the heading line and one line per logical row, and hands each to emit with its newline.
// The callers differ just in where emit sends the text.
template <class LineFn>
void ListTable(ReportTable& table, LineFn emit) {
  // Must precede the reading of the descriptors below, which copies the fitted widths and digit
  // counts.
  ReportFitColumnWidths(table, kReportAllColumns);
  std::vector<ReportDescriptor> cols(static_cast<size_t>(table.columns));
  for (int32_t c = 0; c < table.columns; ++c) ReportGetColumn(table, c, &cols[c]);
  std::string line;
  for (int32_t c = 0; c < table.columns; ++c) line += Pad(cols[c].label, cols[c].width, kReportAlignCentre) + " ";
  emit(line + "\n");
  for (int32_t r = 0; r < table.rows; ++r) {
    line.clear();
    for (int32_t c = 0; c < table.columns; ++c) {
      ReportRendered cell;
      ReportFormatCell(table, r, c, &cell);
      int width = cols[c].width;
      int alignment = cell.alignment;
      if (alignment == kReportAlignDecimal) {
        // Points line up by filling the right side to the column's longest fraction and then
        // aligning right. With digits_after 3, "1.5" has 2 and gets one blank, while "7" has no
        // point and gets three.
        const int pad = cols[c].digits_after - DigitsAfterPoint(cell.text);
        if (pad > 0) cell.text += std::string(pad, ' ');
        alignment = kReportAlignRight;
      }
      ReportCell raw;
      if (ReportGetCell(table, r, c, &raw) && (raw.flags & ReportFlagSpan) && raw.span != kReportNoSpan) {
        // The span is the last logical column covered, cut to the table. The cell takes over the
        // widths of those columns plus one separator blank for each: widths 5, 4 and 6 give 5 + 5
        // + 7 = 17.
        const int32_t last = std::min(raw.span, table.columns - 1);
        for (int32_t k = c + 1; k <= last; ++k) width += cols[k].width + 1;
        line += Pad(cell.text, width, alignment) + " ";
        // Skips the covered columns; the max keeps a span that ends before this column from moving
        // the loop backwards.
        c = std::max(c, last);
        continue;
      }
      line += Pad(cell.text, width, alignment) + " ";
    }
    emit(line + "\n");
  }
}

// The map is built on the first call, so writers can be registered even during static
// initialisation.
std::map<int, ReportWriterEntry>& WriterTable() {
  static std::map<int, ReportWriterEntry> writers = {
      {1, {TabCellWriter, false}},        {17, {TabCellWriter, false}}, {15, {HtmlCellWriter, false, true}},
      {14, {CdfCellWriter, false}},       {18, {TexCellWriter, false, true}}};
  return writers;
}

// Sort key of a physical row: a real cell's value, missing for anything else.
double SortKey(const ReportTable& table, int32_t physical_row, int32_t column) {
  // Reads the grid directly because ReportGetCell expects a logical row, and the sort handles
  // physical ones.
  const int32_t at = ReportInts(table.grid)[static_cast<int64_t>(physical_row) * table.physical_columns +
                                            ReportInts(table.column_map)[column]];
  if (at < 0 || ReportBytes(table.cells)[at] != kReportCellReal) return MissingValue;
  double v;
  // Records are packed behind a 23-byte header, so the double may be unaligned and has to be
  // copied out.
  std::memcpy(&v, ReportBytes(table.cells) + at + kReportCellHeaderSize, sizeof v);
  return v;
}

// Missing values compare equal to each other and lower than any valid value, so an ascending sort
// puts them first.
int CompareKeys(double a, double b) {
  const bool va = IsValidValue(a), vb = IsValidValue(b);
  if (!va || !vb) return va == vb ? 0 : (va ? 1 : -1);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Heap sort with the tie behaviour of the system's generic element sort.
template <class Less>
void HeapSort(std::vector<int32_t>& a, Less cmp) {
  // The comparison returns a negative, zero or positive number, not a bool. The sort is not
  // stable: rows with equal keys may change their relative order.
  const int64_t n = static_cast<int64_t>(a.size());
  if (n < 2) return;
  // Sinks a root until neither child is larger; end is the last index inside the heap, inclusive.
  // On equal children the left one is taken, which affects the final order of ties.
  auto sift = [&](int64_t root, int64_t end) {
    for (;;) {
      int64_t child = 2 * root + 1;
      if (child > end) return;
      if (child + 1 <= end && cmp(a[child], a[child + 1]) < 0) ++child;
      if (cmp(a[root], a[child]) >= 0) return;
      std::swap(a[root], a[child]);
      root = child;
    }
  };
  for (int64_t i = n / 2 - 1; i >= 0; --i) sift(i, n - 1);
  for (int64_t last = n - 1; last > 0; --last) {
    std::swap(a[0], a[last]);
    sift(0, last - 1);
  }
}

}  // namespace

void ReportFitColumnWidths(ReportTable& table, int32_t column) {
  int32_t first = column, last = column;
  if (column == kReportAllColumns) {
    first = 0;
    last = table.columns - 1;
  }
  for (int32_t c = std::max(first, 0); c <= last && c < table.columns; ++c) {
    ReportDescriptor d;
    if (!ReportGetColumn(table, c, &d)) continue;
    int width = 0, after = 0, before = 0;
    for (int32_t r = 0; r < table.rows; ++r) {
      ReportCell cell;
      // Spanning cells are left out, so a long title across several columns does not widen the
      // first of them.
      if (!ReportGetCell(table, r, c, &cell) || (cell.flags & ReportFlagSpan)) continue;
      int measure = 0, a = 0, b = 0;
      char kind = 'N';
      if (cell.kind == kReportCellReal) {
        ReportRendered rendered;
        ReportFormatCell(table, r, c, &rendered);
        measure = static_cast<int>(rendered.text.size());
        kind = '0';
        if (rendered.alignment == kReportAlignDecimal) {
          a = DigitsAfterPoint(rendered.text);
          b = a > 0 ? measure - a : 0;
        }
      } else if (cell.kind == kReportCellInteger) {
        measure = DigitCount(cell.integer);
        kind = '0';
      } else if (cell.kind == kReportCellText) {
        measure = static_cast<int>(cell.text.size());
      } else {
        continue;
      }
      // The widest cell decides the column's kind; on equal widths the earlier row keeps it.
      if (measure > width) {
        width = measure;
        d.kind = kind;
      }
      after = std::max(after, a);
      before = std::max(before, b);
    }
    // Aligned points can need more room than the widest single text: "123.4" and "1.2345" take 3
    // before and 5 after, so 8 rather than 6.
    d.width = std::max(width, after + before);
    d.digits_after = after;
    d.digits_before = before;
    ReportPutColumn(table, c, d);
  }
}

// Returns false just for a cell flagged aside, and its text is filled in even then. A position
// without a cell returns true with a default result.
bool ReportFormatCell(const ReportTable& table, int32_t row, int32_t column, ReportRendered* out, bool exact) {
  *out = ReportRendered{};
  ReportCell cell;
  if (!ReportGetCell(table, row, column, &cell)) return true;
  switch (cell.kind) {
    case kReportCellInteger:
      out->text = FormatToString("%ld", cell.integer);
      out->value = cell.integer;
      out->value_kind = kReportValueInteger;
      break;
    case kReportCellReal:
      // Exact output applies to a valid real without a picture of its own; a missing value still
      // goes through the table's format.
      if (exact && !ReportHasFormat(table, cell.format) && IsValidValue(cell.real))
        out->text = CellValueText(cell.real, nullptr);
      else
        out->text = FormatToString(ReportGetFormat(table, cell.format).c_str(), cell.real);
      out->value = cell.real;
      out->value_kind = kReportValueReal;
      break;
    case kReportCellText:
      out->text = cell.text;
      out->value_kind = kReportValueText;
      break;
    default: break;
  }
  // Empty text gets no decoration. Parentheses win over brackets, while both star flags add up to
  // three stars; 2.5 shown with parentheses and two stars becomes "(2.5)**".
  if (!out->text.empty()) {
    if (cell.flags & ReportFlagParens)
      out->text = "(" + out->text + ")";
    else if (cell.flags & ReportFlagBrackets)
      out->text = "[" + out->text + "]";
    if (cell.flags & ReportFlagStar) out->text += "*";
    if (cell.flags & ReportFlagTwoStars) out->text += "**";
  }
  // With several alignment flags set, the first match in this order wins; a cell with none is
  // centred.
  if (cell.flags & ReportFlagRight)
    out->alignment = kReportAlignRight;
  else if (cell.flags & ReportFlagLeft)
    out->alignment = kReportAlignLeft;
  else if (cell.flags & ReportFlagDecimal)
    out->alignment = kReportAlignDecimal;
  else
    out->alignment = kReportAlignCentre;
  out->shown = !(cell.flags & ReportFlagAside);
  return out->shown;
}

// A null unit sends the lines to the general output. Each line is passed as an argument to "%s",
// so a percent sign in a cell is not read as a format.
void ReportPrint(ReportTable& table, IOUnit* unit) {
  ListTable(table, [unit](const std::string& line) {
    if (unit)
      UnitPrintf(unit, "%s", line);
    else
      OutputPrintf("%s", line);
  });
}

void ReportPrint(ReportTable& table, OutputTarget& out) {
  ListTable(table, [&out](const std::string& line) { out.Write(line); });
}

std::string ReportListing(ReportTable& table) {
  std::string text;
  ListTable(table, [&text](const std::string& line) { text += line; });
  return text;
}

ReportWriterEntry ReportWriterForFormat(int format_code) {
  const auto& writers = WriterTable();
  const auto it = writers.find(format_code);
  return it == writers.end() ? ReportWriterEntry{} : it->second;
}

// Replaces any entry already held under the code, built-in ones included.
void RegisterReportWriter(int format_code, CellWriter writer, bool binary) {
  WriterTable()[format_code] = ReportWriterEntry{writer, binary};
}

void ReportWriteTable(const ReportTable& table, CellWriter writer, OutputTarget& out, bool exact) {
  static const char* const kFormat = "%lf";
  writer(out, kCellBeginTable, table.rows + 1, table.columns, nullptr, nullptr, kFormat);
  writer(out, kCellBeginRow, 0, 0, nullptr, nullptr, kFormat);
  for (int32_t c = 0; c < table.columns; ++c) {
    ReportDescriptor d;
    ReportGetColumn(table, c, &d);
    const CellHeaderRecord header{6, d.width, 0};
    writer(out, kCellHeader, 0, c, d.label.c_str(), &header, kFormat);
  }
  writer(out, kCellEndRow, 0, 0, nullptr, nullptr, kFormat);
  for (int32_t r = 0; r < table.rows; ++r) {
    const int32_t line = r + 1;
    writer(out, kCellBeginRow, line, 0, nullptr, nullptr, kFormat);
    for (int32_t c = 0; c < table.columns; ++c) {
      ReportRendered cell;
      ReportFormatCell(table, r, c, &cell, exact);
      switch (cell.value_kind) {
        case kReportValueEmpty: writer(out, kCellEmpty, line, c, nullptr, nullptr, kFormat); break;
        case kReportValueText: writer(out, kCellText, line, c, cell.text.c_str(), nullptr, kFormat); break;
        case kReportValueReal: writer(out, kCellReal, line, c, cell.text.c_str(), &cell.value, kFormat); break;
        default: writer(out, kCellInteger, line, c, cell.text.c_str(), &cell.value, kFormat); break;
      }
    }
    writer(out, kCellEndRow, line, 0, nullptr, nullptr, kFormat);
  }
  writer(out, kCellEndTable, 0, 0, nullptr, nullptr, kFormat);
  writer(out, kCellEndOutput, 0, 0, nullptr, nullptr, kFormat);
}

bool ReportExport(ReportTable& table, int format_code, OutputTarget& out) {
  const ReportWriterEntry entry = ReportWriterForFormat(format_code);
  if (!entry.writer) return false;
  ReportWriteTable(table, entry.writer, out, !entry.listed_numbers);
  // Closing comes before the check so that a failure while finishing the output is noticed too.
  out.Close();
  if (out.failed()) RaiseError(1808);
  return true;
}

// Considers valid real cells only; integers are passed over. Ties keep the first cell in row
// order, and the output positions stay untouched when nothing is found.
bool ReportFindExtreme(const ReportTable& table, int32_t r1, int32_t r2, int32_t c1, int32_t c2, bool largest,
                       int32_t* out_row, int32_t* out_column) {
  ReportBlock b;
  if (!ReportNormaliseBlock(table, r1, r2, c1, c2, &b)) return false;
  bool found = false;
  double best = 0.0;
  for (int32_t r = b.r1; r <= b.r2; ++r)
    for (int32_t c = b.c1; c <= b.c2; ++c) {
      ReportCell cell;
      if (!ReportGetCell(table, r, c, &cell) || cell.kind != kReportCellReal || !IsValidValue(cell.real)) continue;
      if (!found || (largest ? cell.real > best : cell.real < best)) {
        found = true;
        best = cell.real;
        *out_row = r;
        *out_column = c;
      }
    }
  return found;
}

// Reorders the row map and leaves the cells in place. With keys 3.0, missing and 1.0 in physical
// rows 0, 1 and 2, the map becomes 1, 2, 0.
void ReportSortRows(ReportTable& table, int32_t column) {
  if (column < 0 || column >= table.columns || table.rows < 2) return;
  int32_t* row_map = ReportInts(table.row_map);
  std::vector<int32_t> order(row_map, row_map + table.rows);
  HeapSort(order, [&](int32_t a, int32_t b) {
    return CompareKeys(SortKey(table, a, column), SortKey(table, b, column));
  });
  std::copy(order.begin(), order.end(), row_map);
}
