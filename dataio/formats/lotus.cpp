/*
 * Reads Lotus worksheets into a sheet grid and writes tables as older-set worksheets, in both
 * cases as a run of records: a two-byte type, a two-byte length, then the body. On reading,
 * LotusReadOpen takes in the whole data unit, ParseLotusFile turns its cell records into grid
 * cells, and the finished grid is handed to OpenSheetGrid. On writing, LotusCellWriter is driven
 * by messages. The begin message has to come first, since it writes the opening records and clears
 * g_lotus_day_dates, which a header cell may then set for the date labels after it.
 */
#include "dataio/formats/lotus.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/calendar/calendar.h"
#include "core/io/fieldtokens.h"
#include "dataio/engine/datahooks.h"
#include "dataio/engine/importengine.h"
#include "dataio/formats/textreaders.h"

namespace {

// Older-set format byte: type 7 with one of these codes shows a date.
bool IsDateFormatByte(uint8_t format) {
  // The mask drops the top bit, so it has no say in the type: 114 (0x72) is type 7 with code 2, a
  // date, while 245 (0xF5) is type 7 with code 5, not one.
  if (((format >> 4) & 7) != 7) return false;
  switch (format & 15) {
    case 2: case 3: case 4: case 7: case 8: case 9: case 10: return true;
    default: return false;
  }
}

// A label's text without its alignment prefix.
std::string LabelText(const uint8_t* p, size_t n) {
  // One prefix character at most is dropped, so a label that begins with two apostrophes keeps the
  // second.
  if (n > 0 && (p[0] == '\'' || p[0] == '"' || p[0] == '^' || p[0] == '\\')) {
    ++p;
    --n;
  }
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Thrown and caught inside ParseLotusFile; the pointer stays valid because each fault is a string
// literal.
struct Damage {
  const char* fault;
};

}  // namespace

// Reads ten bytes, which the caller must have checked: a little-endian 64-bit mantissa with an
// explicit leading bit, then the sign and exponent word. Mantissa 2^63 with word 0x3FFF gives 2^63
// x 2^-63 = 1.
double LotusExtended(const uint8_t* p) {
  uint64_t mantissa = 0;
  for (int i = 7; i >= 0; --i) mantissa = mantissa << 8 | p[i];
  const uint32_t word = GetLe16(p + 8);
  if (word == 0xFFFF) return MissingValue;
  const int exponent = static_cast<int>(word & 0x7FFF);
  const bool negative = word & 0x8000;
  if (exponent == 0x7FFF) return MissingValue;
  // Without the leading bit such a value is far below the smallest double, so it becomes a zero
  // that keeps its sign.
  if (exponent == 0 && !(mantissa >> 63)) return negative ? -0.0 : 0.0;
  // One rounding to nearest (the conversion of the 64-bit mantissa); the
  // scaling is exact.
  const double v = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
  return negative ? -v : v;
}

// An even code is a 15-bit signed integer; an odd one holds a 12-bit signed number above a
// three-bit choice of factor. For example 53 is 3 x 16 + 2 x 2 + 1, so n = 3 with case 2, giving 3
// / 20 = 0.15.
double LotusSmallNumber(uint16_t coded) {
  // Signed, so that the right shifts keep the sign: 0xFFFE is -2 and decodes to -1.
  const auto v = static_cast<int16_t>(coded);
  if (!(v & 1)) return static_cast<double>(v >> 1);
  const double n = static_cast<double>(v >> 4);
  // The decimal factors are divisions: 3 x 0.05 would be 0.15000000000000002.
  switch ((v >> 1) & 7) {
    case 0: return n * 5000;
    case 1: return n * 500;
    case 2: return n / 20;
    case 3: return n / 200;
    case 4: return n / 2000;
    case 5: return n / 20000;
    case 6: return n / 16;
    default: return n / 64;
  }
}

// On 1859 the grid still holds the cells added before the fault, so the caller should discard it.
int32_t ParseLotusFile(const std::vector<uint8_t>& bytes, SheetGrid* grid, std::string* fault, bool* second_sheet) {
  *second_sheet = false;
  const size_t size = bytes.size();
  const uint8_t* d = bytes.data();
  if (size < 6 || GetLe16(d) != 0) return 1858;
  const uint32_t first_length = GetLe16(d + 2);
  const uint32_t version = GetLe16(d + 4);
  bool newer;
  // The length of the opening record tells the two sets apart; the version word is checked for the
  // newer set alone.
  if (first_length == 2)
    newer = false;
  else if (first_length == 26 && (version == 0x1000 || version == 0x1002))
    newer = true;
  else
    return 1858;
  try {
    auto fail = [](const char* f) { throw Damage{f}; };
    size_t pos = 0;
    // Fewer than four bytes left cannot hold a record head and end the loop without a fault, as
    // does a file with no end record.
    while (pos + 4 <= size) {
      const uint32_t type = GetLe16(d + pos), length = GetLe16(d + pos + 2);
      if (size - pos - 4 < length) fail("a record runs past the end of the file");
      const uint8_t* b = d + pos + 4;
      // Moved on before the record is examined, so that each continue below goes to the next
      // record.
      pos += 4 + length;
      if (type == 1) break;
      if (!newer) {
        if (type < 13 || type > 16) continue;
        if (length < 5) fail("a cell record is shorter than its fields");
        const uint32_t column = GetLe16(b + 1), row = GetLe16(b + 3);
        switch (type) {
          case 13:
            if (length < 7) fail("an INTEGER record is cut");
            grid->AddNumber(row, column, static_cast<int16_t>(GetLe16(b + 5)), IsDateFormatByte(b[0]));
            break;
          case 14:
          case 16:
            if (length < 13) fail("a NUMBER or FORMULA record is cut");
            grid->AddNumber(row, column, GetLeDouble(b + 5), IsDateFormatByte(b[0]));
            break;
          default: {
            const uint8_t* text = b + 5;
            // The length check above keeps length - 5 from wrapping; the search stays inside the
            // record, so a missing zero is a fault, not a read into the next one.
            const auto* zero = static_cast<const uint8_t*>(std::memchr(text, 0, length - 5));
            if (!zero) fail("a LABEL lacks its closing zero");
            grid->AddLabel(row, column, LabelText(text, static_cast<size_t>(zero - text)));
            break;
          }
        }
        continue;
      }
      if (type == 19) {
        // Column formats: the first date format gives the date column, the
        // record's row number the date row.
        if (grid->format_date_column >= 0 || length < 4 || b[0] != 0 || b[1] != 0) continue;
        const uint32_t n = GetLe16(b + 2);
        int64_t column = 0;
        // Entries are four bytes, with a further count byte when the high bit of the last is set.
        // A count of 2 makes the entry cover 3 columns, so the entry after it starts 3 columns on.
        for (size_t at = 4; at + 4 <= length;) {
          const uint8_t* e = b + at;
          at += 4;
          int64_t span = 1;
          if ((e[3] & 0x80) && at < length) span = int64_t{b[at++]} + 1;
          if (IsDateFormatByte(e[0])) {
            grid->format_date_column = column;
            grid->format_date_row = n;
            break;
          }
          column += span;
        }
        continue;
      }
      if (type < 22 || type > 25) continue;
      if (length < 4) fail("a cell record is shorter than its fields");
      const uint32_t row = GetLe16(b), sheet = b[2], column = b[3];
      // Ends the whole loop, not just this record: cells already read are kept and the result is
      // still 0.
      if (sheet != 0) {
        *second_sheet = true;
        break;
      }
      switch (type) {
        case 22: {
          // Unlike in the older set, a label without a closing zero is accepted and runs to the
          // end of its record.
          const auto* zero = static_cast<const uint8_t*>(std::memchr(b + 4, 0, length - 4));
          grid->AddLabel(row, column, LabelText(b + 4, zero ? static_cast<size_t>(zero - (b + 4)) : length - 4));
          break;
        }
        case 23:
        case 25:
          if (length < 14) fail("a NUMBER or FORMULA record is cut");
          grid->AddNumber(row, column, LotusExtended(b + 4));
          break;
        default:
          if (length < 6) fail("a SMALL NUMBER record is cut");
          grid->AddNumber(row, column, LotusSmallNumber(static_cast<uint16_t>(GetLe16(b + 4))));
          break;
      }
    }
  } catch (const Damage& damage) {
    *fault = damage.fault;
    return 1859;
  }
  return 0;
}

// The read unit is closed before each error is raised, because RaiseError does not return here to
// do it.
bool LotusReadOpen() {
  std::vector<uint8_t> bytes;
  if (!ReadWholeDataUnit(&bytes)) {
    CloseReadUnit();
    RaiseError(1858, "a WKS/WK1/WK3/WK4");
  }
  SheetGrid grid;
  std::string fault;
  bool second_sheet = false;
  switch (ParseLotusFile(bytes, &grid, &fault, &second_sheet)) {
    case 0: break;
    case 1858: CloseReadUnit(); RaiseError(1858, "a WKS/WK1/WK3/WK4");
    default: CloseReadUnit(); RaiseError(1859, "Lotus", fault);
  }
  if (second_sheet) ReportWarning(1821);
  OpenSheetGrid(std::move(grid));
  return true;
}

void ReadLotusTable() { ReadSheetGridTable(LotusReadOpen, true); }

// ---- writer -----------------------------------------------------------------

namespace {

// Whether the current table's dates count days; used for a date label that brings no calendar of
// its own.
bool g_lotus_day_dates = false;

void LotusRecord(OutputTarget& out, uint32_t type, const std::string& body) { out.Write(SheetRecord(type, body)); }

// The five bytes that open an older-set cell, column before row, in the order ParseLotusFile reads
// them back.
std::string LotusCellHead(uint8_t format, int32_t row, int32_t column) {
  std::string b(1, static_cast<char>(format));
  PutLe16(&b, static_cast<uint32_t>(column));
  PutLe16(&b, static_cast<uint32_t>(row));
  return b;
}

void LotusLabel(OutputTarget& out, int32_t row, int32_t column, const char* text) {
  std::string t = CellWriterText(text ? text : "");
  if (t.size() > 240) t.resize(240);
  // A zero inside would end the label early.
  std::replace(t.begin(), t.end(), '\0', ' ');
  // The added apostrophe is the alignment prefix, so a quote that begins the text itself survives
  // LabelText. The closing zero is built by count, as a "\0" literal would append nothing.
  LotusRecord(out, 15, LotusCellHead(245, row, column) + "'" + t + std::string(1, '\0'));
}

void LotusNumber(OutputTarget& out, int32_t row, int32_t column, double v, uint8_t format) {
  std::string b = LotusCellHead(format, row, column);
  // A missing value is stored as negative infinity, so callers may pass MissingValue straight in.
  PutLeDouble(&b, IsValidValue(v) ? v : -std::numeric_limits<double>::infinity());
  LotusRecord(out, 14, b);
}

// Cell records have two bytes each for row and column; LotusCellHead does not check them, so
// callers test here first and drop cells outside.
bool InLotusGrid(int32_t row, int32_t column) { return row >= 0 && row <= 0xFFFF && column >= 0 && column <= 0xFFFF; }

}  // namespace

void LotusCellWriter(OutputTarget& out, int message, int32_t row, int32_t column, const char* text,
                     const void* value, const char*) {
  switch (message) {
    case kCellBeginTable: {
      g_lotus_day_dates = false;
      // Here column and row are the table's size, not a position. The warning stops nothing: cells
      // past column 256 are still written as long as InLotusGrid accepts them.
      if (column > 256 || row > 65536) ReportWarning(1868, static_cast<long>(column), static_cast<long>(row));
      std::string r;
      PutLe16(&r, 0);
      PutLe16(&r, 2);
      PutLe16(&r, 0x404);
      PutLe16(&r, 6);
      PutLe16(&r, 8);
      PutLe16(&r, 0);
      PutLe16(&r, 0);
      // Sizes become last indexes: 300 columns give 299, and an empty table gives 0 rather than
      // -1.
      PutLe16(&r, static_cast<uint32_t>(std::clamp(column - 1, 0, 0xFFFF)));
      PutLe16(&r, static_cast<uint32_t>(std::clamp(row - 1, 0, 0xFFFF)));
      out.Write(r);
      break;
    }
    case kCellHeader: {
      const auto* h = static_cast<const CellHeaderRecord*>(value);
      const std::string name = CellWriterText(text ? text : "");
      // A header cell without a name writes no label and just tells the kind of calendar.
      if (name.empty() && h) g_lotus_day_dates = IsDayCountCalendar(h->calendar);
      if (!name.empty() && InLotusGrid(row, column)) LotusLabel(out, row, column, text);
      break;
    }
    case kCellText:
      if (InLotusGrid(row, column)) LotusLabel(out, row, column, text);
      break;
    case kCellDateLabel: {
      if (!InLotusGrid(row, column)) break;
      // The table's calendar comes with the label (by variable there is no
      // header cell over the dates to tell it).
      const auto* calendar = static_cast<const CalendarScheme*>(value);
      const bool day_dates = calendar ? IsDayCountCalendar(calendar) : g_lotus_day_dates;
      double days;
      // days is set only when the conversion succeeds, so the test order matters; a date that
      // cannot be converted is written as its text. Format 114 is one IsDateFormatByte recognises.
      if (day_dates && SheetDayNumber(text, &days))
        LotusNumber(out, row, column, days, 114);
      else
        LotusLabel(out, row, column, text);
      break;
    }
    case kCellReal:
    case kCellInteger: {
      if (!InLotusGrid(row, column)) break;
      const double v = value ? *static_cast<const double*>(value) : SheetCellNumber(text);
      // An INTEGER record holds a signed 16-bit number: 32767 fits, while 32768 or 2.5 goes to a
      // NUMBER record even when announced as an integer.
      if (message == kCellInteger && IsValidValue(v) && v == std::floor(v) && v >= -32768 && v <= 32767) {
        std::string b = LotusCellHead(0, row, column);
        PutLe16(&b, static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xFFFF);
        LotusRecord(out, 13, b);
      } else {
        LotusNumber(out, row, column, v, 2);
      }
      break;
    }
    case kCellMissing:
      // Negative infinity, the missing value other programs read from a worksheet.
      if (InLotusGrid(row, column)) LotusNumber(out, row, column, MissingValue, 2);
      break;
    // The end record, type 1, at which ParseLotusFile stops reading; the output itself stays open
    // until the end-of-output message.
    case kCellEndTable: LotusRecord(out, 1, ""); break;
    case kCellEndOutput: out.Close(); break;
    default: break;
  }
}
