#include "dataio/formats/textreaders.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/base/errors.h"
#include "core/io/charinput.h"
#include "core/io/fieldtokens.h"
#include "core/io/inputstack.h"
#include "core/io/iounits.h"
#include "dataio/engine/calinfer.h"
#include "dataio/engine/datahooks.h"
#include "dataio/engine/engineflags.h"
#include "dataio/engine/importengine.h"
#include "dataio/formats/textlines.h"

namespace {

int32_t g_free_observations = 0;
int32_t g_first_line_fields = 0;

bool ParseDate(DateRecord* date) { return ParseFieldDate(date); }

// Back to the start of the data unit, with nothing pushed back.
void RewindReadUnit() {
  SeekInputPosition(0, 1);
  InputClearEndFlag();
  DataReader().end_of_file = false;
  DataReader().end_of_line = false;
  DataReader().redeliver = false;
}

Position g_table_start;

}  // namespace

int64_t BytesLeftInStream(std::FILE* f) {
  if (!f) return -1;
  const long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(f);
  if (std::fseek(f, here, SEEK_SET) != 0) return -1;
  return end < here ? -1 : end - here;
}

int64_t BytesLeftInReadUnit() {
  IOUnit* u = CurrentInputUnit();
  if (!u) return -1;
  u = ResolvedIOUnit(u);
  return BytesLeftInStream(u->reader == FileCharReader ? static_cast<std::FILE*>(u->data) : nullptr);
}

namespace {

void SkipLines(int32_t n) {
  for (int32_t i = 0; i < n && !DataReader().end_of_file; ++i) SkipToNextLine();
}

// Inside a table of two or more fields an empty line is no row: it is
// passed over with the line before it. Three in a row end the table, so no
// more than two are passed. In a table of one field an empty line is a row
// whose value is missing (as R and spreadsheets write a gap of one column).
void SkipTableLine() {
  TextTableLines* t = ActiveTableLines();
  if (t && t->PassTakenLine()) return;
  if (t) t->Sync();
  SkipToNextLine();
  if (DataReader().empty_lines_are_rows) return;
  // A line of plain numbers is no empty line: looking for them changes nothing.
  if (t && t->LineFields() >= 0) return;
  SkipEmptyLines(2);
}

// The next field of the line; the empty line of a one-field table gives an
// empty field (a missing value, as an empty cell is).
bool PrnNextItem() {
  if (NextFieldInLine()) return true;
  if (!DataReader().empty_lines_are_rows || DataReader().end_of_file) return false;
  FieldToken[0] = '\0';
  DataReader().token_damaged = false;
  return true;
}

// After three empty lines have ended the table: the lines with fields that
// follow are not read, and the user is told where they are.
void ReportLinesAfterTable(int32_t last_table_line) {
  TextTableLines* lines = ActiveTableLines();
  int64_t left = 0;
  int32_t first_left = 0;
  while (!DataReader().end_of_file) {
    if (lines && left > 0) {
      int32_t widest = 0, first = 0;
      if (const int64_t n = lines->PassCountedLines(INT64_MAX, &widest, &first); n > 0) {
        left += n;
        continue;
      }
      lines->Sync();
    }
    const int32_t here = DataReader().line;
    if (CountLineFields() > 0 && left++ == 0) first_left = here;
    SkipToNextLine();
  }
  if (lines) lines->Sync();
  if (left > 0)
    ReportWarning(1889, static_cast<long>(last_table_line), static_cast<long>(first_left), static_cast<long>(left));
}

// A file that another program changed while it was read is error 1893 (the
// values stored so far stay, as with the engine's other errors), never what
// is left of it or a mixture of two.
void RefuseChangedFile(bool changed) {
  if (!changed) return;
  const std::string name = ResolvedIOUnit(DataReader().unit)->file;
  CloseReadUnit();
  RaiseError(1893, name);
}


// The values of a line, sorted beforehand (by observation; with dates, those
// after the date the scanner has read).
bool PrnLineValues(int32_t count, ReadItem* items) {
  TextTableLines* t = ActiveTableLines();
  if (!t) return false;
  // By variable the values of a series' line come one at a time.
  const bool taken = DataEngine().by_variable ? count == 1 && t->TakeRowValue(Import().observations, items)
                                              : t->TakeValues(count, items, DataEngine().dates);
  RefuseChangedFile(t->ChangeSeen());
  return taken;
}

// Lines of plain values without dates, a run at a time, straight into the
// targets.
int64_t PrnLineRun(int64_t max, int32_t count, const ReadItem* items, double* const* targets) {
  TextTableLines* t = ActiveTableLines();
  if (!t || DataEngine().by_variable || DataEngine().dates) return 0;
  const int64_t n = t->TakeRun(max, count, items, targets);
  RefuseChangedFile(t->ChangeSeen());
  return n;
}

// The sizing passes read every field again later: long fields are told of
// once, when their values are read.
struct LayoutScanScope {
  LayoutScanScope() { DataReader().layout_scan = true; }
  ~LayoutScanScope() { DataReader().layout_scan = false; }
};

}  // namespace

Position Here() {
  Position p;
  GetInputPosition(&p.offset, &p.line);
  return p;
}

void MoveTo(const Position& p) {
  SeekInputPosition(p.offset, p.line);
  DataReader().end_of_file = false;
  DataReader().end_of_line = false;
  DataReader().redeliver = false;
}

// Whether the line from here holds a comma or a tab outside quotes (its first
// 255 characters); the position is left where it was.
bool LineHasSeparators() {
  const Position here = Here();
  bool found = false;
  if (ReadLineField()) {
    int quote = 0;
    for (const char* c = FieldToken; *c && !found; ++c) {
      if (quote) {
        if (*c == quote) quote = 0;
      } else if (*c == '"' || *c == '\'') {
        quote = *c;
      } else {
        found = *c == ',' || *c == '\t';
      }
    }
  }
  MoveTo(here);
  return found;
}

void RecordDate(bool* first_seen) {
  if (!*first_seen) {
    *first_seen = RecordFirstDate();
  } else {
    RecordNextDate();
  }
}

void CheckChangedFile() {
  if (TextTableLines* t = ActiveTableLines()) RefuseChangedFile(t->Changed());
}

void ReadWatchedTable(void (*read)(), bool in_memory) {
  struct CheckScope {
    void (*saved)() = DataReader().check_source;
    CheckScope() { DataReader().check_source = CheckChangedFile; }
    ~CheckScope() { DataReader().check_source = saved; }
  };
  TableLinesScope lines(in_memory);
  RefuseChangedFile(lines.changed());
  CheckScope check;
  read();
  RefuseChangedFile(lines.changed());
}

void CloseReadUnit() {
  if (TextTableLines* t = ActiveTableLines()) t->Detach();
  EndReadingIOUnit();
  CloseIOUnit(ResolvedIOUnit(DataReader().unit));
}

void RefuseWideText() {
  IOUnit* current = CurrentInputUnit();
  IOUnit* u = current ? ResolvedIOUnit(current) : nullptr;
  if (!u || !u->stream || u->data != u->stream || PushbackTop() > PushbackBase()) return;
  std::FILE* f = u->stream;
  if (std::ftell(f) != 0) return;
  const int a = getc_unlocked(f);
  const int b = a == EOF ? EOF : getc_unlocked(f);
  std::clearerr(f);
  std::fseek(f, 0, SEEK_SET);
  const char* encoding = a == 0xFF && b == 0xFE ? "UTF-16LE" : a == 0xFE && b == 0xFF ? "UTF-16BE" : nullptr;
  if (!encoding) return;
  const std::string name = u->file;
  CloseReadUnit();
  RaiseError(1880, name, encoding);
}

void SizeListedTable(int32_t observations) {
  ImportState& s = Import();
  s.observations = observations;
  if (DataEngine().by_variable) {
    s.table_lines = s.wanted;
    s.line_items = s.observations;
  } else {
    s.table_lines = s.observations;
    s.line_items = s.wanted;
  }
}

bool FreeReadOpen() {
  ImportState& s = Import();
  SizeListedTable(g_free_observations);
  const int32_t listed = s.wanted;
  SetReaderCallbacks(NextInputField, SkipToNextLine, ClassifyFieldToken, ParseFieldNumber, ParseFieldEntry,
                     ParseDate);
  DataEngine().dates = false;
  DataReader().tab_separates = false;
  DataReader().delimited_fields = false;
  RefuseWideText();
  SkipByteOrderMark();
  SkipLines(s.skip_lines);
  // n fields take at least n - 1 bytes (commas alone): a range that the rest
  // of the file cannot fill is refused before storage is made for it.
  const int64_t wanted = int64_t(s.observations) * std::max(listed, 1);
  const int64_t left = BytesLeftInReadUnit();
  constexpr int64_t kPushedBack = 16;  // characters the reader may hold back
  if (left >= 0 && wanted > left + 1 + kPushedBack) RaiseError(1819, wanted, left + 1);
  return true;
}

void ReadFreeFormatTable(int32_t first, int32_t last) {
  g_free_observations = last >= first ? last - first + 1 : 0;
  ReadWatchedTable([] { ReadTableData(FreeReadOpen, nullptr, SelectListedItem, nullptr, nullptr, false); }, false);
}

bool PrnReadOpen() {
  SetReaderCallbacks(PrnNextItem, SkipTableLine, ClassifyFieldToken, ParseFieldNumber, ParseFieldEntry, ParseDate);
  DataReader().tab_separates = true;
  DataReader().empty_lines_are_rows = false;
  DataReader().joined_blanks_line = 0;
  DataReader().delimited_fields = true;
  DataReader().delimited_offset = -1;
  DataReader().line_separated = [](int64_t offset, bool tabs, bool* answer) {
    const TextTableLines* t = ActiveTableLines();
    return t && t->HoldsSeparator(offset, tabs, answer);
  };
  RewindReadUnit();
  RefuseWideText();
  if (!LooksLikeTextFile()) return false;
  RewindReadUnit();
  SkipByteOrderMark();
  LayoutScanScope quiet;
  ImportState& s = Import();
  if (s.skip_lines > 0) {
    SkipLines(s.skip_lines);
  } else {
    SeekFirstDataLine();
  }
  g_table_start = Here();
  // A table set off by blanks alone (no comma or tab in it) has no line
  // whose fields are delimited: its lines are not looked at for them.
  if (const TextTableLines* t = ActiveTableLines(); t && !t->AnySeparatorFrom(g_table_start.offset))
    DataReader().delimited_fields = false;
  // A header of names set off by commas or tabs keeps the blanks inside a name.
  DataReader().joined_blanks_line =
      !DataEngine().by_variable && LineHasSeparators() ? g_table_start.line : 0;
  // gaps: empty lines between two lines with fields; last_line: the number
  // of the table's last line with fields.
  int32_t rows = 0, columns = 0, empty_run = 0, gaps = 0, last_line = 0;
  g_first_line_fields = 0;
  DataReader().line = g_table_start.line;
  TextTableLines* lines = ActiveTableLines();
  if (lines) {
    lines->Prepare();
    Import().reader.line_values = PrnLineValues;
    Import().reader.line_run = PrnLineRun;
  }
  while (!DataReader().end_of_file && empty_run < 3) {
    if (lines) {
      // Lines whose fields are known, as many as follow one another (a
      // header with joined blanks is counted by the field scanner).
      int32_t widest = 0, first = 0;
      const bool header_joined = rows == 0 && DataReader().joined_blanks_line > 0;
      if (const int64_t n = header_joined ? 0 : lines->PassCountedLines(INT32_MAX - rows - gaps, &widest, &first);
          n > 0) {
        if (rows == 0) g_first_line_fields = first;
        rows += static_cast<int32_t>(n);
        gaps += empty_run;
        empty_run = 0;
        last_line = DataReader().line - 1;  // the line now reached, less one
        columns = std::max(columns, widest);
        continue;
      }
      lines->Sync();
    }
    // Kept by SkipToNextLine and by the passes of counted lines.
    const int32_t here = DataReader().line;
    const int32_t fields = CountLineFields();
    if (fields == 0) {
      ++empty_run;
    } else {
      ++rows;
      gaps += empty_run;
      empty_run = 0;
      last_line = here;
      columns = std::max(columns, fields);
      if (rows == 1) g_first_line_fields = fields;
    }
    SkipToNextLine();
  }
  if (lines) lines->Sync();
  if (empty_run >= 3) ReportLinesAfterTable(last_line);
  // By observation a table of one field reads its empty lines as missing
  // values: they are rows.
  if (!DataEngine().by_variable && columns == 1) {
    DataReader().empty_lines_are_rows = true;
    rows += gaps;
  }
  s.table_lines = rows;
  s.line_items = columns;
  PrintVerbose("File is %ld rows by %ld columns\n", static_cast<long>(rows), static_cast<long>(columns));
  PrintVerbose("First row in table has %ld columns\n", static_cast<long>(g_first_line_fields));
  CheckChangedFile();
  MoveTo(g_table_start);
  return true;
}

// The first fields of a table's rows as year labels: a run of four-digit
// whole numbers, each one above the one before.
class YearLabels {
 public:
  // The current field token, before anything else classifies or parses it.
  void Add() {
    if (!run_) return;
    const char* t = FieldToken;
    size_t b = 0, e = std::strlen(t);
    while (b < e && (t[b] == '"' || t[b] == '\'' || t[b] == ' ')) ++b;
    while (e > b && (t[e - 1] == '"' || t[e - 1] == '\'' || t[e - 1] == ' ')) --e;
    int32_t year = 0;
    bool digits = e - b == 4 && t[b] != '0';
    for (size_t i = b; digits && i < e; ++i) {
      digits = t[i] >= '0' && t[i] <= '9';
      year = year * 10 + (t[i] - '0');
    }
    if (!digits || (cells_ > 0 && year != last_ + 1)) {
      run_ = false;
      return;
    }
    if (cells_++ == 0) first_ = year;
    last_ = year;
  }
  void Break() { run_ = false; }
  int32_t FirstYear() const { return run_ && cells_ > 0 ? first_ : 0; }

 private:
  bool run_ = true;
  int32_t cells_ = 0, first_ = 0, last_ = 0;
};

bool PrnScanLayout() {
  ImportState& s = Import();
  const bool by_variable = DataEngine().by_variable;
  DataEngine().dates = false;
  LayoutScanScope quiet;
  int32_t p = 0;
  bool first_seen = false;
  bool blank_first_header = false;
  YearLabels year_labels;
  // Line 1, every field.
  int32_t field = 0;
  while (NextFieldInLine()) {
    ++field;
    if (field == 1) {
      const int cls = ClassifyFieldToken();
      blank_first_header = cls == kTokenBlanks || cls == kTokenEmpty;
    }
    if (IsTableDateItem()) {
      RecordDate(&first_seen);
      if (p == 0) p = by_variable ? field : 1;
    }
  }
  const int32_t header_fields = field;
  SkipTableLine();
  if (!by_variable) {
    // Later lines: their first field only (a plain number is no date).
    TextTableLines* lines = ActiveTableLines();
    for (int32_t line = 2; line <= s.table_lines && !DataReader().end_of_file; ++line) {
      if (lines) {
        if (lines->PlainLine()) {
          year_labels.Break();
          line += static_cast<int32_t>(lines->PassPlainLines(s.table_lines - line + 1)) - 1;
          continue;
        }
        // A label or date before plain numbers: its text from memory.
        if (lines->HeadToken()) {
          year_labels.Add();
          if (IsTableDateItem()) {
            RecordDate(&first_seen);
            if (p == 0) p = line;
          }
          lines->PassTableLine();
          continue;
        }
        lines->Sync();
      }
      if (!NextFieldInLine()) {
        year_labels.Break();
      } else {
        year_labels.Add();
        if (IsTableDateItem()) {
          RecordDate(&first_seen);
          if (p == 0) p = line;
        }
      }
      SkipTableLine();
    }
    if (lines) lines->Sync();
  }
  int32_t rows = s.table_lines, columns = s.line_items;
  if (by_variable) {
    columns -= 1;  // the names column
    s.observations = columns;
    s.line_items = columns;
    if (p == 1 || p == 2) {
      DataEngine().dates = true;
      s.table_lines = rows - 1;
      // Reading goes on from line 2, where the scan of line 1 left off.
    } else {
      s.table_lines = rows;
      MoveTo(g_table_start);
    }
  } else {
    rows -= 1;  // the header of names
    const bool no_dates = p != 2;
    // Under an empty header cell, a first column that holds no dates holds
    // row labels: the engine reads past it (ReadSeriesNameItem).
    const bool label_column = blank_first_header && no_dates;
    s.label_first_year = label_column ? year_labels.FirstYear() : 0;
    const bool dates = !no_dates;
    DataEngine().dates = dates;
    PrintVerbose(dates ? "File contains dates\n" : "File does not contain dates\n");
    int32_t series_columns;
    if (header_fields == columns) {
      series_columns = columns - (dates ? 1 : 0);
    } else if (dates && columns == header_fields + 1) {
      series_columns = header_fields;
    } else {
      // Closed, so that the next read starts afresh.
      CheckChangedFile();
      CloseReadUnit();
      RaiseError(1817, static_cast<long>(header_fields), static_cast<long>(columns - (dates ? 1 : 0)));
    }
    MoveTo(g_table_start);
    const bool skip_label = dates && series_columns < header_fields;
    if (skip_label || label_column) NextFieldInLine();
    if (NextFieldInLine() && ClassifyFieldToken() != kTokenLiteral) rows += 1;
    MoveTo(g_table_start);
    if (skip_label) NextFieldInLine();
    s.table_lines = rows;
    s.observations = rows;
    s.line_items = series_columns;
  }
  CheckChangedFile();
  InferSourceCalendar();
  return true;
}

void ReadPrnTable() {
  ReadWatchedTable(
      [] { ReadTableData(PrnReadOpen, PrnScanLayout, ReadSeriesNameItem, ReportUnreadSeries, nullptr, true); }, true);
  DataReader().tab_separates = false;
  DataReader().delimited_fields = false;
}
