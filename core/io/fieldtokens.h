// The shared field token of the data readers, its classes and parsers, the
// field scanner over the command reader, and STRING values.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/calendar/calendar.h"
#include "core/io/iounits.h"

constexpr size_t kFieldTokenMax = 255;
// The current field; at most 255 characters and a terminator.
extern char FieldToken[kFieldTokenMax + 1];

// Token classes.
enum : int {
  kTokenInteger = 1,
  kTokenReal = 2,
  kTokenNA = 3,
  kTokenDate1 = 4,
  kTokenDate2 = 5,
  kTokenDate3 = 6,
  kTokenLiteral = 7,
  kTokenBlanks = 8,
  kTokenEmpty = 9,
};

// State of the data readers (one set for the program).
struct DataReaderState {
  IOUnit* unit = nullptr;  // the current data unit
  FILE* stream = nullptr;
  int32_t line = 0;
  bool end_of_line = false;
  bool end_of_file = false;
  bool redeliver = false;
  bool repositioned = false;
  const double* na_code = nullptr;  // the MIS code, or null
  const CalendarScheme* calendar = nullptr;  // the calendar of the data read
  // A tab ends a field as a comma does (PRN and CDF tables); otherwise tabs
  // are blanks.
  bool tab_separates = false;
  // The token lost characters (cut at 255, or a NUL stood in it): it is no
  // number, date or missing-value word, whatever is left of it.
  bool token_damaged = false;
  // Passes that only size a table read each field again later: they say
  // nothing about long fields.
  bool layout_scan = false;
  // An empty line of the table is a row of missing values, not passed over
  // (a PRN or CDF table of one field).
  bool empty_lines_are_rows = false;
  // On this line (0: none), a table's header of names set off by commas or
  // tabs, a blank between two characters of a field belongs to the field:
  // a spreadsheet's "gdp growth" is one name, not two that shift the columns.
  int32_t joined_blanks_line = 0;
  // PRN and CDF tables: on any line that holds a comma or a tab outside
  // quotes a blank between two characters of a field belongs to the field
  // ("New York"), and a field that begins with a double quote runs to its
  // closing quote across line ends (a line end inside it read as a blank).
  bool delimited_fields = false;
  // The line last asked whether it holds a separator (DelimitedLine), by the
  // offset of its start, and the answer.
  int64_t delimited_offset = -1;
  bool delimited_answer = false;
  // Answers for the line that starts at offset from the bytes in memory
  // (the PRN reader's table): false when it cannot, and the stream is
  // looked at instead.
  bool (*line_separated)(int64_t offset, bool tabs, bool* answer) = nullptr;
  // While a file is read that another program may change, raises the
  // reader's error when it changed: asked before a warning about what was
  // read, so that no word is said about bytes that were never the file's.
  void (*check_source)() = nullptr;
};
DataReaderState& DataReader();
// Whether the bytes of a line [p, end) hold a comma (or, with tabs, a tab)
// outside quotes, as the field scanner reads them.
bool LineBytesHoldSeparator(const char* p, const char* end, bool tabs);

// Puts a text into the token; a longer text is cut to 255 characters with
// warning 1836, and the answer is false.
bool SetFieldToken(const char* text, size_t length);
// The token's class (kToken...). A quoted token is given single quotes and
// classes as the text inside them ("1.5" a number, "1999:11" a date).
int ClassifyFieldToken();
const char* GetTokenClassName(int token_class);
char* TrimFieldToken();
void QuoteFieldToken();
// out holds at least max + 1 bytes.
void CopyFieldToken(char* out, size_t max);
// The token as a number (a quoted one: the text inside the quotes).
double ParseFieldNumber();
// For a DATE token: year, period (1 for a one-part date) and day (0 unless
// given); the separator goes to separator when asked.
bool ParseFieldDate(DateRecord* out, char* separator = nullptr);
// Keeps the token as it is for the life of the scope: for looks at it that
// trim it in place.
class FieldTokenKeeper {
 public:
  FieldTokenKeeper();
  ~FieldTokenKeeper();
  FieldTokenKeeper(const FieldTokenKeeper&) = delete;
  FieldTokenKeeper& operator=(const FieldTokenKeeper&) = delete;

 private:
  char saved_[kFieldTokenMax + 1];
  bool damaged_;
};

// The token is a date that names a real period: a positive year, a positive
// period (at most 4 after Q, 12 after M), a month and day that exist. Asked
// before the token is trimmed (a quoted year is a date only while quoted);
// the token is left as it is.
bool FieldDateIsPossible();
// The token's date as an entry of the reader's calendar; kEntryNone when the
// token is not a date or no calendar is set.
int32_t ParseFieldEntry();
void SetDataReaderFlag();

// The field scanner.
bool ReadField(bool continuation);
bool NextFieldAcrossLines(bool continuation);
void SkipToNextLine();
bool NextInputField();
void BindReadUnitStream();
// Fields of the current line only.
inline bool NextFieldInLine() { return ReadField(false); }
// Fields across lines, with the $ continuation honoured.
inline bool NextFieldContinued() { return NextFieldAcrossLines(true); }
// The rest of the current line (up to 255 characters, as it stands) becomes
// the token; then the line is skipped. True when a character was copied.
bool ReadLineField();
// The number of further fields on the current line (they are consumed).
int32_t CountLineFields();
// From the current line on, passes over lines without a field and moves back
// to the start of the first line with one (or stays at the end).
void SeekFirstDataLine();
// At the start of a line: passes over at most max lines that hold no field
// (nothing but blanks); the number passed over.
int32_t SkipEmptyLines(int32_t max);
// At the start of the input: passes over a UTF-8 byte-order mark.
void SkipByteOrderMark();
// Reads up to 200 characters from the current position: true when fewer than
// 6 of them are control characters other than tab, line feed and return.
bool LooksLikeTextFile();

// STRING variable storage: the text lives in the permanent pool.
struct StringRecord {
  char* text = nullptr;
  uint8_t spare = 0;
  int32_t capacity = 0;
};
void InitStringRecord(StringRecord* record);
void FreeStringRecord(StringRecord* record);
const char* SetStringValue(StringRecord* record, const char* text);
const char* SetStringValue(StringRecord* record, const char* text, size_t length);
// STRING + text in place: the record's trailing blanks cut to one separating
// blank, then the tail; the room grows by doubling, so a string built by n
// appends costs about its length. The tail must not lie in the record's text.
const char* AppendStringValue(StringRecord* record, const char* tail, size_t tail_length);
// A copy of the text in the current temporary level ("" when none).
char* CopyStringToTemp(const StringRecord* record);
