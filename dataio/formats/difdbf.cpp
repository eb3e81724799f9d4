/*
 * Reads and writes DIF and dBase tables for the import and export engines. For reading, each
 * format registers callbacks that hand over one item at a time in the shared field token, and
 * passes ReadTableData an opening step and a layout scan that sets the counts and rewinds to the
 * first data. For writing, a cell writer gets a message for each event of the table and sends the
 * matching text or bytes to the output. The place in the input and the dBase fields being written
 * are kept in file-level variables, so one table of a kind can be read or written at a time.
 */
#include "dataio/formats/difdbf.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/calendar/calendar.h"
#include "core/io/charinput.h"
#include "core/io/fieldtokens.h"
#include "core/io/iounits.h"
#include "dataio/engine/calinfer.h"
#include "dataio/engine/datahooks.h"
#include "dataio/engine/engineflags.h"
#include "dataio/engine/exportengine.h"
#include "dataio/engine/importengine.h"
#include "dataio/formats/sheetgrid.h"
#include "dataio/formats/textreaders.h"

namespace {

bool ParseDate(DateRecord* date) { return ParseFieldDate(date); }

std::string Trimmed(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return text.substr(b, e - b);
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The whole text must be one number: " 12 " gives 12, while "12a", an empty text or a value too
// large for a long fails and leaves *out as it was.
bool ParseLong(const std::string& text, long* out) {
  const std::string t = Trimmed(text);
  if (t.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(t.c_str(), &end, 10);
  if (*end != '\0' || errno != 0) return false;
  *out = v;
  return true;
}

// The text up to the first comma, and after it.
std::string FirstField(const std::string& line) { return Trimmed(line.substr(0, line.find(','))); }
// Takes everything after the first comma: "0,12.5" gives "12.5", and a line without a comma gives
// an empty text.
std::string SecondField(const std::string& line) {
  const size_t comma = line.find(',');
  return comma == std::string::npos ? std::string() : Trimmed(line.substr(comma + 1));
}

// ---- DIF reader -------------------------------------------------------------

bool g_end_of_tuple = false;
// The place just after the -1,0 record that opens the first tuple; the layout scan returns here
// once it has looked through the data.
Position g_first_tuple;

// The next line of the unit (without its line end); false at the end of the
// input.
bool DifLine(std::string* line) {
  if (DataReader().end_of_file) return false;
  const bool any = ReadLineField();
  // A false read without the end flag is passed on as an empty line, not as the end of the input.
  if (!any && DataReader().end_of_file) return false;
  *line = any ? std::string(FieldToken) : std::string();
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

// Closes the unit first, because RaiseError does not come back to the caller.
template <class... A>
[[noreturn]] void FailRead(int32_t number, const A&... args) {
  CloseReadUnit();
  RaiseError(number, args...);
}

// An item takes two lines. "0,12.5" followed by "V" gives the token 12.5; "1,0" followed by a
// quoted text gives that second line as it stands, quotes included. False means the end of the
// tuple or of the input.
bool DifNextItem() {
  // An item put back is still in the field token, so it is handed over again without reading.
  if (DataReader().redeliver) {
    DataReader().redeliver = false;
    return true;
  }
  // Stays false until DifSkipLine clears the flag, so a short tuple does not run on into the next
  // one.
  if (g_end_of_tuple) return false;
  std::string line;
  if (!DifLine(&line)) return false;
  std::string field = FirstField(line);
  if (Upper(field) == "EOD") {
    g_end_of_tuple = true;
    return false;
  }
  // The -1,0 before BOT was already taken as the end of the preceding tuple or by DifReadOpen, so
  // a tuple begins here and its first item is on the next line.
  if (Upper(field) == "BOT") {
    if (!DifLine(&line)) return false;
    field = FirstField(line);
  }
  long type = 0;
  if (!ParseLong(field, &type) || type < -1 || type > 1) FailRead(1840, "-1 or 0 or 1", field);
  if (type == -1) {
    g_end_of_tuple = true;
    return false;
  }
  if (type == 1) {
    std::string text;
    if (!DifLine(&text)) return false;
    SetFieldToken(text.c_str(), text.size());
    return true;
  }
  const std::string number = SecondField(line);
  std::string indicator;
  DifLine(&indicator);  // V, NA or another: not examined
  SetFieldToken(number.c_str(), number.size());
  return true;
}

// Moves to the next tuple. With an item put back nothing is skipped, and when the closing -1,0 has
// already been read only the flag needs clearing; reading on in that case would lose a whole
// tuple.
void DifSkipLine() {
  if (DataReader().redeliver) return;
  if (g_end_of_tuple) {
    g_end_of_tuple = false;
    return;
  }
  std::string line;
  long type = 0;
  while (DifLine(&line))
    if (ParseLong(FirstField(line), &type) && type == -1) return;
}

// ---- dBase reader -----------------------------------------------------------

struct DbfField {
  char name[12] = {};
  char type = 'C';
  int32_t length = 0;
  int64_t offset = 0;  // within the record, after the deletion flag
};

// The file is held whole in memory, and record and field form the read position. The field names
// are served as a row of their own, numbered -1, before record 0.
struct DbfTable {
  std::vector<uint8_t> bytes;
  std::vector<DbfField> fields;
  int64_t records = 0;
  int64_t header_length = 0;
  int64_t record_length = 0;
  int64_t record = -1;  // -1: the names row
  size_t field = 0;
};
DbfTable g_dbf;

// The field's bytes of the current record as the token; a date field's
// yyyymmdd becomes yyyy/mm/dd.
void LoadDbfField(const DbfField& f) {
  // With a header of 97 bytes, records of 19 and a field at offset 8, record 2 gives 97 + 38 + 1 +
  // 8 = 144. DbfReadOpen's length checks keep this inside the bytes.
  const int64_t at = g_dbf.header_length + g_dbf.record * g_dbf.record_length + 1 + f.offset;
  const char* p = reinterpret_cast<const char*>(g_dbf.bytes.data() + at);
  if (f.type == 'D' && f.length == 8) {
    unsigned short y, m, d;
    char digits[9];
    std::memcpy(digits, p, 8);
    digits[8] = '\0';
    // A date that is not eight digits, such as a blank one, falls through and is loaded as plain
    // text.
    if (std::strspn(digits, "0123456789") == 8 && std::sscanf(digits, "%4hu%2hu%2hu", &y, &m, &d) == 3) {
      char text[16];
      std::snprintf(text, sizeof text, "%04hu/%02hu/%02hu", y, m, d);
      SetFieldToken(text, std::strlen(text));
      TrimFieldToken();
      return;
    }
  }
  SetFieldToken(p, std::min<size_t>(static_cast<size_t>(f.length), kFieldTokenMax));
  TrimFieldToken();
}

// False marks the end of the record or of the table; DbfNextRecord must be called to go on.
bool DbfNextItem() {
  if (DataReader().redeliver) {
    DataReader().redeliver = false;
    return true;
  }
  if (g_dbf.field >= g_dbf.fields.size() || g_dbf.record >= g_dbf.records) return false;
  const DbfField& f = g_dbf.fields[g_dbf.field++];
  if (g_dbf.record < 0) {
    SetFieldToken(f.name, std::strlen(f.name));
    TrimFieldToken();
  } else {
    LoadDbfField(f);
  }
  return true;
}

void DbfNextRecord() {
  // An item put back belongs to the record that is wanted next, so the position stays.
  if (DataReader().redeliver) return;
  ++g_dbf.record;
  g_dbf.field = 0;
  DataReader().line = static_cast<int32_t>(std::min<int64_t>(g_dbf.record + 2, INT32_MAX));
}

// The field's declared type decides, not the look of the text; only character fields are examined.
// Names count as literals and an empty token as blanks, whatever the type.
int DbfClassify() {
  if (g_dbf.record < 0) return kTokenLiteral;
  if (FieldToken[0] == '\0') return kTokenBlanks;
  // The field just read; the date scan reads field 0 without advancing.
  switch (g_dbf.fields[g_dbf.field == 0 ? 0 : g_dbf.field - 1].type) {
    case 'C': return ClassifyFieldToken();
    case 'N':
    case 'F': return kTokenReal;
    case 'D': return kTokenDate3;
    default: return 10;
  }
}

[[noreturn]] void DbfDamaged(const char* fault) { FailRead(1859, "dBase", fault); }

}  // namespace

// ---- DIF --------------------------------------------------------------------

bool DifReadOpen() {
  SetReaderCallbacks(DifNextItem, DifSkipLine, ClassifyFieldToken, ParseFieldNumber, ParseFieldEntry, ParseDate);
  DataReader().delimited_fields = false;  // DIF's lines are its own, whatever a text import left
  // Starts again from the top with the end flags cleared, so nothing left from an earlier read can
  // cut this one short.
  MoveTo(Position{});
  InputClearEndFlag();
  g_end_of_tuple = false;
  std::string line;
  const bool any = DifLine(&line);
  if (!any || Upper(Trimmed(line)) != "TABLE") FailRead(1840, "TABLE", any ? Trimmed(line) : "the end of the file");
  // The two lines after TABLE, its numbers and its title, are read past.
  DifLine(&line);
  DifLine(&line);
  long rows = 0, columns = 0;
  // Each header topic takes three lines: keyword, numbers and text. "VECTORS" followed by "0,5"
  // gives 5 columns. Topics other than the three tested are passed over, and a number that cannot
  // be read counts as 0, which the checks below refuse for the two counts.
  for (;;) {
    std::string keyword, numbers, text;
    if (!DifLine(&keyword)) FailRead(1840, "DATA", "the end of the file");
    keyword = Upper(Trimmed(keyword));
    DifLine(&numbers);
    DifLine(&text);
    long n = 0;
    if (!ParseLong(SecondField(numbers), &n)) n = 0;
    if (keyword == "DATA") break;
    if (keyword == "VECTORS") columns = n;
    if (keyword == "TUPLES") rows = n;
  }
  if (rows <= 0) FailRead(1502, "TUPLES", rows, "Present and >0");
  if (columns <= 0) FailRead(1502, "VECTORS", columns, "Present and >0");
  long type = 0;
  // Takes the record that opens the first tuple, leaving the input at BOT just as DifNextItem does
  // after a finished tuple.
  const bool got = DifLine(&line);
  if (!got || !ParseLong(FirstField(line), &type) || type != -1)
    FailRead(1840, "-1,0 record", got ? FirstField(line) : "the end of the file");
  g_end_of_tuple = false;
  PrintVerbose("File is %ld rows by %ld columns\n", rows, columns);
  // A tuple takes two lines at least: a count past what the rest of the
  // file can hold is cut to it (the data then end early where the file does).
  const int64_t left = BytesLeftInReadUnit();
  // With 100 bytes left, a count of 1000000 becomes 52.
  if (left >= 0) rows = static_cast<long>(std::min<int64_t>(rows, left / 2 + 2));
  ImportState& s = Import();
  // Counts come from the file: the rows are read as they come, never sized
  // beyond what the engine meets.
  s.table_lines = static_cast<int32_t>(std::min<long>(rows, INT32_MAX));
  s.line_items = static_cast<int32_t>(std::min<long>(columns, 65536));
  g_first_tuple = Here();
  return true;
}

// Dates are accepted only when the first one found is in second place, right after the corner cell
// or the names. By variable they run along the first tuple; otherwise they are the first items of
// the tuples, below the names.
bool DifScanLayout() {
  ImportState& s = Import();
  const bool by_variable = DataEngine().by_variable;
  DataEngine().dates = false;
  bool first_seen = false;
  int32_t p = 0;
  const int32_t rows = s.table_lines, columns = s.line_items;
  if (by_variable) {
    int32_t item = 0;
    while (DifNextItem()) {
      ++item;
      if (IsTableDateItem()) {
        RecordDate(&first_seen);
        if (p == 0) p = item;
      }
    }
    // The loop above has normally read the closing record, so this only clears the end-of-tuple
    // flag.
    DifSkipLine();
    s.observations = s.line_items = columns - 1;
    // The tuple of dates has been used up, so reading goes on with the second tuple and one row
    // fewer. Without dates the first tuple is data and is read again.
    if (p == 2) {
      DataEngine().dates = true;
      s.table_lines = rows - 1;
    } else {
      MoveTo(g_first_tuple);
      g_end_of_tuple = false;
    }
  } else {
    for (int32_t tuple = 1; tuple <= rows && !DataReader().end_of_file; ++tuple) {
      // Only the first item of a tuple is tested; DifSkipLine passes over the rest.
      if (DifNextItem() && IsTableDateItem()) {
        RecordDate(&first_seen);
        if (p == 0) p = tuple;
      }
      DifSkipLine();
    }
    const bool dates = p == 2;
    DataEngine().dates = dates;
    // The first tuple holds the series names, so it is no observation.
    s.observations = s.table_lines = rows - 1;
    s.line_items = dates ? columns - 1 : columns;
    PrintVerbose(dates ? "File contains dates\n" : "File does not contain dates\n");
    MoveTo(g_first_tuple);
    g_end_of_tuple = false;
    // Steps over the corner cell above the dates, so that the next item is the first series name.
    if (dates) DifNextItem();
  }
  InferSourceCalendar();
  return true;
}

void ReadDifTable() {
  ReadTableData(DifReadOpen, DifScanLayout, ReadSeriesNameItem, ReportUnreadSeries, nullptr, true);
  g_end_of_tuple = false;
}

namespace {

// A string record; text without trailing blanks.
void DifString(OutputTarget& out, const char* text) {
  // A quote mark inside is doubled, as DIF readers expect.
  std::string quoted;
  for (char c : CellWriterText(text ? text : "")) {
    quoted.push_back(c);
    if (c == '"') quoted.push_back('"');
  }
  out.Write("1,0\n\"" + quoted + "\"\n");
}

}  // namespace

// Writes -1,0 and BOT at the start of a row, not at its end, so the last row is closed by the -1,0
// that goes out with EOD.
void DifCellWriter(OutputTarget& out, int message, int32_t row, int32_t column, const char* text,
                   const void* value, const char*) {
  switch (message) {
    case kCellBeginTable:
      out.Write("TABLE\n0,1\n\"Oskane Software\"\n");
      // VECTORS is the number of columns and TUPLES the number of rows, the same sense in which
      // DifReadOpen reads them.
      out.Write("VECTORS\n0," + std::to_string(column) + "\n\"\"\n");
      out.Write("TUPLES\n0," + std::to_string(row) + "\n\"\"\n");
      out.Write("DATA\n0,0\n\"\"\n");
      break;
    case kCellBeginRow: out.Write("-1,0\nBOT\n"); break;
    case kCellHeader:
    case kCellText:
    case kCellDateLabel: DifString(out, text); break;
    case kCellReal:
    case kCellInteger: {
      // The value itself, not a report's rendering of it.
      if (!value) {
        // Without a value the given text is written as the number.
        out.Write("0," + CellWriterText(text ? text : "") + "\nV\n");
        break;
      }
      // The value is read as a double for integer cells too. One that is not valid goes out as an
      // empty string record, like an empty cell.
      const double v = *static_cast<const double*>(value);
      if (IsValidValue(v))
        out.Write("0," + CellValueText(v, nullptr) + "\nV\n");
      else
        DifString(out, "");
      break;
    }
    case kCellEmpty:
    case kCellMissing: DifString(out, ""); break;
    case kCellEndOutput:
      out.Write("-1,0\nEOD\n");
      out.Close();
      break;
    default: break;
  }
}

// ---- dBase ------------------------------------------------------------------

bool DbfReadOpen() {
  SetReaderCallbacks(DbfNextItem, DbfNextRecord, DbfClassify, ParseFieldNumber, ParseFieldEntry, ParseDate);
  g_dbf = DbfTable{};
  std::vector<uint8_t>& b = g_dbf.bytes;
  // The size test comes first because the tests and reads after it index the first 12 bytes.
  if (!ReadWholeDataUnit(&b) || b.size() < 12 || (b[0] & 7) < 3 || b[2] < 1 || b[2] > 12 ||
      b[3] < 1 || b[3] > 31)
    FailRead(1858, "a dBase");
  g_dbf.records = GetLe32(&b[4]);
  g_dbf.header_length = GetLe16(&b[8]);
  g_dbf.record_length = GetLe16(&b[10]);
  const int64_t size = static_cast<int64_t>(b.size());
  if (g_dbf.header_length > size) DbfDamaged("the header runs past the end of the file");
  // Starts at 1 for the deletion flag. Fields of 8 and 10 bytes get offsets 0 and 8 and a sum of
  // 19, which must equal the record length.
  int64_t sum = 1;
  // Descriptors are 32 bytes each from byte 32 on, and end at a 0x0D byte or where the header has
  // no room for another.
  for (int64_t at = 32; at + 32 <= g_dbf.header_length && b[static_cast<size_t>(at)] != 0x0D; at += 32) {
    DbfField f;
    const uint8_t* d = &b[static_cast<size_t>(at)];
    std::memcpy(f.name, d, 11);
    f.name[11] = '\0';
    f.type = static_cast<char>(std::toupper(d[11]));
    f.length = d[16];
    f.offset = sum - 1;
    sum += f.length;
    g_dbf.fields.push_back(f);
  }
  if (g_dbf.fields.empty()) DbfDamaged("no field descriptors");
  if (sum != g_dbf.record_length) DbfDamaged("the field lengths do not add up to the record length");
  // The check above has made the record length equal to a sum of at least 1, so this division
  // cannot be by zero; the order of the two matters.
  if (g_dbf.records > (size - g_dbf.header_length) / g_dbf.record_length)
    DbfDamaged("the records run past the end of the file");
  ImportState& s = Import();
  s.observations = s.table_lines = static_cast<int32_t>(g_dbf.records);
  s.line_items = static_cast<int32_t>(g_dbf.fields.size());
  s.skip_lines = 0;
  DataEngine().by_variable = false;
  DataEngine().dates = false;
  g_dbf.record = -1;
  g_dbf.field = 0;
  DataReader().line = 1;
  return true;
}

// Only the first field can hold dates, and only if it is of type D or C. DbfReadOpen has refused a
// table without fields, so field 0 exists.
bool DbfScanDates() {
  DataEngine().dates = false;
  const DbfField first = g_dbf.fields[0];
  bool dates = false;
  if (first.type == 'D' || first.type == 'C')
    dates = RecordColumnDates(g_dbf.records, [](int64_t row) {
      // The scan moves the shared read position, which is why it is set back to the names row
      // afterwards.
      g_dbf.record = row;
      LoadDbfField(g_dbf.fields[0]);
      return true;
    });
  DataEngine().dates = dates;
  InferSourceCalendar();
  g_dbf.record = -1;
  // Only the names row starts past the date field: DbfNextRecord sets later records to field 0, so
  // their date comes as the first item.
  g_dbf.field = dates ? 1 : 0;
  if (dates) --Import().line_items;
  return true;
}

void ReadDbfTable() {
  ReadTableData(DbfReadOpen, DbfScanDates, ReadSeriesNameItem, ReportUnreadSeries, nullptr, true);
  // Releases the bytes of the file, which are otherwise held until the next dBase import.
  g_dbf = DbfTable{};
}

// Tries six decimals if they fit and read back as the same value, then CellValueText, then ever
// fewer significant digits. In width 10, 0.5 becomes "0.500000" after two blanks, while a third
// fails the first two and ends as 0.33333333, with 8 digits.
std::string DbfNumberText(double value, int width) {
  auto fits = [&](const std::string& t) { return static_cast<int>(t.size()) <= width; };
  auto exact = [&](const std::string& t) { return std::strtod(t.c_str(), nullptr) == value; };
  // Call only after fits has passed: a longer text would make the unsigned difference wrap round.
  auto pad = [&](const std::string& t) { return std::string(static_cast<size_t>(width) - t.size(), ' ') + t; };
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.6f", value);
  if (fits(buffer) && exact(buffer)) return pad(buffer);
  const std::string shortest = CellValueText(value, nullptr);
  if (fits(shortest)) return pad(shortest);
  for (int digits = 16; digits >= 1; --digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    if (fits(buffer)) return pad(buffer);
  }
  // Not even one digit fits: marked as no number rather than cut.
  return std::string(static_cast<size_t>(width), '*');
}

namespace {

struct DbfOutField {
  std::string name;
  char type = 'C';
  int length = 10;
};

struct DbfWriter {
  std::vector<DbfOutField> fields;
  int64_t records = 0;
  const CalendarScheme* calendar = nullptr;  // of a D date column
};
// Set up at the start of a table, completed by the header cells and cleared at the end of the
// output; the data cells take their lengths from it.
DbfWriter g_dbw;

// The width right after the percent sign of a format such as "%10.3f"; 0 when
// none is written.
int FormatWidth(const char* format) {
  if (!format) return 0;
  const char* p = std::strchr(format, '%');
  if (!p) return 0;
  ++p;
  while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') ++p;
  // "%-12.4f" gives 12. No more digits are taken once the width reaches 1000, which keeps a long
  // run of them from overflowing.
  int width = 0;
  while (std::isdigit(static_cast<unsigned char>(*p)) && width < 1000) width = width * 10 + (*p++ - '0');
  return width;
}

// The upper limit is the longest text a field token holds, the same limit LoadDbfField applies
// when reading.
int FieldLength(int width) { return std::clamp(width, 1, static_cast<int>(kFieldTokenMax)); }

// Needs the final type and length of all fields, as the record length is their sum plus one byte
// for the deletion flag.
void WriteDbfHeader(OutputTarget& out) {
  std::string h;
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  if (const std::tm* t = std::localtime(&now)) today = *t;
  h.push_back(3);
  // tm_year counts from 1900, so 2024 is stored as 124. Month and day are kept at 1 or more even
  // when the local time cannot be had, as DbfReadOpen demands.
  h.push_back(static_cast<char>(std::clamp(today.tm_year, 0, 255)));
  h.push_back(static_cast<char>(today.tm_mon + 1));
  h.push_back(static_cast<char>(std::max(today.tm_mday, 1)));
  PutLe32(&h, static_cast<uint32_t>(g_dbw.records));
  int record_length = 1;
  for (const DbfOutField& f : g_dbw.fields) record_length += f.length;
  // Two fields give 32 + 64 + 1 = 97 bytes, the last being the 0x0D that ends the descriptors.
  PutLe16(&h, static_cast<uint32_t>(32 + 32 * g_dbw.fields.size() + 1));
  PutLe16(&h, static_cast<uint32_t>(record_length));
  // Fills the 12 bytes written so far up to the 32 of the fixed part.
  h.append(20, '\0');
  for (const DbfOutField& f : g_dbw.fields) {
    // At most 10 characters, so that the 11-byte name keeps a closing zero.
    std::string name = f.name.substr(0, 10);
    name.resize(11, '\0');
    h += name;
    h.push_back(f.type);
    h.append(4, '\0');
    h.push_back(static_cast<char>(f.length));
    h.push_back('\0');
    h.append(14, '\0');
  }
  h.push_back(0x0D);
  out.Write(h);
}

// Exactly the field's length: text left-aligned and padded, numbers as they
// come (already right-aligned).
void WriteField(OutputTarget& out, int32_t column, const std::string& text) {
  // A cell outside the declared columns is dropped, as writing it would shift the fields after it
  // in the record.
  if (column < 0 || static_cast<size_t>(column) >= g_dbw.fields.size()) return;
  const size_t length = static_cast<size_t>(g_dbw.fields[static_cast<size_t>(column)].length);
  std::string t = text.substr(0, length);
  t.resize(length, ' ');
  out.Write(t);
}

std::string DateFieldText(const char* label) {
  const std::string text = label ? label : "";
  // ParseFieldDate works on the shared field token, so the label is put there first and replaces
  // what it held.
  SetFieldToken(text.c_str(), text.size());
  DateRecord d;
  // A label that is no date, or has no day, is returned as it is and then cut or padded by
  // WriteField.
  if (!ParseFieldDate(&d) || d.day <= 0) return text;
  int year = d.year;
  // A year below 200 is counted from 1900: 95 becomes 1995 and 124 becomes 2024.
  if (year < 200) year += 1900;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", year, d.period, d.day);
  return buffer;
}

}  // namespace

// Header cells write nothing; they only fill in the fields. The dBase header goes out at the end
// of row 0, and the rows after it are records of fixed length.
void DbfCellWriter(OutputTarget& out, int message, int32_t row, int32_t column, const char* text,
                   const void* value, const char* format) {
  switch (message) {
    case kCellBeginTable:
      g_dbw = DbfWriter{};
      // The row count includes the row of names, which is no record.
      g_dbw.records = std::max(row - 1, 0);
      g_dbw.fields.resize(static_cast<size_t>(std::max(column, 0)));
      // Stands in for columns whose header gives no name of its own, such as F3 for the third.
      for (size_t i = 0; i < g_dbw.fields.size(); ++i) g_dbw.fields[i].name = "F" + std::to_string(i + 1);
      break;
    case kCellHeader: {
      if (column < 0 || static_cast<size_t>(column) >= g_dbw.fields.size()) break;
      const auto* h = static_cast<const CellHeaderRecord*>(value);
      DbfOutField& f = g_dbw.fields[static_cast<size_t>(column)];
      const int proposed = h ? h->width : 14;
      const std::string name = CellWriterText(text ? text : "");
      if (!name.empty()) {
        f.name = Upper(name.substr(0, 10));
        const bool numeric = h && (h->kind == 8 || h->kind == 9);
        f.type = numeric ? 'N' : 'C';
        const int own = FormatWidth(format);
        // A numeric column takes the width written in its format, so "%10.3f" gives 10; others, or
        // a format without a width, take the proposed one.
        f.length = FieldLength(numeric && own > 0 ? own : proposed);
      } else if (h && h->calendar) {
        f.name = "DATE";
        // Only calendars that count days have full dates for a D field; others keep their labels
        // as text.
        if (IsDayCountCalendar(h->calendar)) {
          f.type = 'D';
          f.length = 8;
        } else {
          f.type = 'C';
          f.length = FieldLength(proposed);
        }
      } else {
        f.type = 'C';
        f.length = FieldLength(proposed);
      }
      break;
    }
    case kCellEndRow:
      // All the fields are known only now, once the last header cell has come.
      if (row == 0) WriteDbfHeader(out);
      break;
    case kCellBeginRow:
      // The blank is the deletion flag of a record in use. Row 0 gets none, as the file header
      // takes its place.
      if (row > 0) out.Write(" ");
      break;
    case kCellDateLabel: {
      const bool d = column >= 0 && static_cast<size_t>(column) < g_dbw.fields.size() &&
                     g_dbw.fields[static_cast<size_t>(column)].type == 'D';
      WriteField(out, column, d ? DateFieldText(text) : std::string(text ? text : ""));
      break;
    }
    case kCellText: WriteField(out, column, text ? text : ""); break;
    case kCellReal:
    case kCellInteger: {
      // Text supplied with the cell is used before the value, unlike in DifCellWriter, where the
      // value comes first.
      if (text) {
        WriteField(out, column, text);
        break;
      }
      const double v = *static_cast<const double*>(value);
      const int width = column >= 0 && static_cast<size_t>(column) < g_dbw.fields.size()
                            ? g_dbw.fields[static_cast<size_t>(column)].length
                            : 0;
      // A value that is not valid becomes a field of blanks, which DbfClassify reads back as
      // blanks.
      if (!IsValidValue(v)) {
        WriteField(out, column, "");
      } else if (message == kCellInteger) {
        char buffer[64];
        // Right-aligned to the field's length, since WriteField itself pads only on the right.
        std::snprintf(buffer, sizeof buffer, "%*ld", width, static_cast<long>(v));
        WriteField(out, column, buffer);
      } else {
        WriteField(out, column, DbfNumberText(v, width));
      }
      break;
    }
    case kCellEmpty:
    case kCellMissing: WriteField(out, column, ""); break;
    case kCellEndOutput:
      out.Write(std::string(1, '\x1A'));
      out.Close();
      g_dbw = DbfWriter{};
      break;
    default: break;
  }
}
