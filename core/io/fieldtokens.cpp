#include "core/io/fieldtokens.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/base/asciichars.h"
#include "core/io/charinput.h"
#include "core/base/errors.h"
#include "core/io/inputstack.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/typecodes.h"

char FieldToken[kFieldTokenMax + 1] = {};

namespace {
DataReaderState g_reader;

bool IsQuote(char c) { return c == '\'' || c == '"' || c == '^'; }

// A NUL cannot stand in a C string: the field keeps a visible stand-in and is
// marked damaged, so that it never reads as a value.
constexpr char kNulStandIn = '?';
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Parses an int with a range check; false (nothing consumed) when the text
// holds no integer or one outside int32.
bool ScanInt(const char* s, size_t* pos, long* value) {
  size_t p = *pos;
  while (IsSpace(s[p])) ++p;
  size_t q = p;
  if (s[q] == '+' || s[q] == '-') ++q;
  if (!std::isdigit(static_cast<unsigned char>(s[q]))) return false;
  while (std::isdigit(static_cast<unsigned char>(s[q]))) ++q;
  errno = 0;
  const long v = std::strtol(s + p, nullptr, 10);
  if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  *value = v;
  *pos = q;
  return true;
}

// A decimal number: sign, digits with an optional point, optional exponent.
// Overflow fails; names such as inf and nan are not numbers here.
bool ScanReal(const char* s, size_t* pos, double* value) {
  size_t p = *pos;
  while (IsSpace(s[p])) ++p;
  size_t q = p;
  if (s[q] == '+' || s[q] == '-') ++q;
  size_t digits = 0;
  while (std::isdigit(static_cast<unsigned char>(s[q]))) ++q, ++digits;
  if (s[q] == '.') {
    ++q;
    while (std::isdigit(static_cast<unsigned char>(s[q]))) ++q, ++digits;
  }
  if (digits == 0) return false;
  if (s[q] == 'e' || s[q] == 'E') {
    size_t e = q + 1;
    if (s[e] == '+' || s[e] == '-') ++e;
    if (std::isdigit(static_cast<unsigned char>(s[e]))) {
      while (std::isdigit(static_cast<unsigned char>(s[e]))) ++e;
      q = e;
    }
  }
  // from_chars reads exactly the digits found (correctly rounded, as strtod);
  // out of its range (an underflow, say) strtod decides.
  const char* begin = s + p + (s[p] == '+' ? 1 : 0);
  double v = 0;
  const auto r = std::from_chars(begin, s + q, v);
  if (r.ec == std::errc::result_out_of_range || r.ptr != s + q) {
    const std::string text(s + p, q - p);
    errno = 0;
    v = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(v)) return false;
  } else if (r.ec != std::errc()) {
    return false;
  }
  *value = v;
  *pos = q;
  return true;
}

struct ScanResult {
  int assigned = 0;
  long consumed = -1;  // position at %n, -1 when not reached
  char chars[2] = {};  // the single %c separators seen
  size_t real_stop = 0;
};

// A small scanf over the classification formats: %d, %c, %2c, %lf, %n,
// blanks and literal characters.
ScanResult Scan(const char* format, const char* s) {
  ScanResult r;
  size_t p = 0;
  int nchars = 0;
  for (const char* f = format; *f; ++f) {
    if (*f == ' ') {
      while (IsSpace(s[p])) ++p;
      continue;
    }
    if (*f != '%') {
      if (s[p] != *f) return r;
      ++p;
      continue;
    }
    ++f;
    if (*f == 'n') {
      r.consumed = static_cast<long>(p);
    } else if (*f == 'd') {
      long v;
      if (!ScanInt(s, &p, &v)) return r;
      ++r.assigned;
    } else if (*f == 'c') {
      if (!s[p]) return r;
      if (nchars < 2) r.chars[nchars++] = s[p];
      ++p;
      ++r.assigned;
    } else if (*f == '2' && f[1] == 'c') {
      ++f;
      if (!s[p] || !s[p + 1]) return r;
      p += 2;
      ++r.assigned;
    } else if (*f == 'l' && f[1] == 'f') {
      ++f;
      double v;
      size_t start = p;
      if (!ScanReal(s, &p, &v)) {
        r.real_stop = start;
        return r;
      }
      r.real_stop = p;
      ++r.assigned;
    }
  }
  return r;
}

bool IsDateSeparator(char c) {
  return c == ':' || c == '-' || c == '.' || c == '/' || std::strchr("QqMmPp", c) != nullptr;
}

struct Pattern {
  const char* format;
  int token_class;
  int fields;
};
const Pattern kPatterns[] = {
    {"'%d%c%d%c%d'%n", 6, 5}, {"'%d%c%d'%n", 5, 3}, {"'%d'%n", 4, 1},    {"%d%n", 1, 1},
    {"%lf%n", 2, 1},          {"%d%c%d%c%d%n", 6, 5}, {"%d%c%d%n", 5, 3}, {" %n", 8, 0},
    {"' '%n", 8, 0},          {"'NA'%n", 3, 0},     {"'na'%n", 3, 0},   {"'Na'%n", 3, 0},
    {"'.'%n", 3, 0},          {"'.%c'%n", 3, 1},    {"'.%2c'%n", 3, 1}, {"NA%n", 3, 0},
    {"na%n", 3, 0},           {"Na%n", 3, 0},       {"N/A%n", 3, 0},    {".%n", 3, 0},
    {".%c%n", 3, 1},          {".%2c%n", 3, 1},
};

bool RowMatches(const Pattern& row, const char* s, long length) {
  ScanResult r = Scan(row.format, s);
  if (row.token_class == kTokenReal && !(r.assigned == 1 && r.consumed == length)) {
    // Exponents written with D (1.5D3).
    std::string copy(s);
    size_t p = 0;
    double v;
    if (ScanReal(copy.c_str(), &p, &v) && (copy[p] == 'D' || copy[p] == 'd')) {
      copy[p] = 'E';
      r = Scan(row.format, copy.c_str());
    }
  }
  if (r.assigned != row.fields || r.consumed != length) return false;
  if (row.token_class == kTokenDate2 && row.fields == 3) return IsDateSeparator(r.chars[0]);
  if (row.token_class == kTokenDate3)
    return IsDateSeparator(r.chars[0]) && r.chars[0] == r.chars[1];
  return true;
}

// Most fields of a data file are plain decimal numbers: [+-] digits [. digits]
// [e|E [+-] digits], a digit before the exponent. Such a token is classed
// here as the patterns would class it (INTEGER when it has neither point nor
// exponent and fits an int32, REAL otherwise), and its value is kept for the
// parse that follows, so that the cell is read once. Anything else, an
// overflow included, is left to the patterns.
struct NumberMemo {
  static constexpr size_t kMax = 40;
  size_t length = 0;  // 0: nothing kept
  char text[kMax];
  double value = 0;
};
NumberMemo g_memo;

bool PlainNumber(const char* s, size_t len, int* token_class, double* value) {
  // from_chars reads the same grammar, less a leading plus and plus the
  // names inf and nan, which a digit or point after the sign rules out.
  const char* begin = s + (s[0] == '+' ? 1 : 0);
  const char* body = begin + (*begin == '-' && begin == s ? 1 : 0);
  if (!AsciiIsDigit(*body) && *body != '.') return false;
  double v = 0;
  const auto r = std::from_chars(begin, s + len, v);
  if (r.ec != std::errc() || r.ptr != s + len) return false;
  bool whole = true;
  for (const char* p = body; p < s + len; ++p)
    if (*p == '.' || *p == 'e' || *p == 'E') whole = false;
  *token_class = whole && v >= INT32_MIN && v <= INT32_MAX ? kTokenInteger : kTokenReal;
  *value = v;
  if (len < NumberMemo::kMax) {
    std::memcpy(g_memo.text, s, len);
    g_memo.length = len;
    g_memo.value = v;
  }
  return true;
}

// The value of a token classed by PlainNumber, if it is the token now held.
bool RememberedNumber(const char* s, size_t len, double* value) {
  if (len == 0 || len != g_memo.length || std::memcmp(s, g_memo.text, len) != 0) return false;
  *value = g_memo.value;
  return true;
}

// Data files are read a character at a time, millions of times: while the
// scanner reads a plain file level that is not echoed, with nothing pushed
// back and no continuation, it takes the characters from the stream itself
// and keeps the unit's line bookkeeping as the command reader does, counted
// in locals and written back by Flush (before the command reader is asked
// anything, and at the end). Anything else (the end of the file included)
// goes through the command reader.
constexpr auto kFieldRunChar = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = true;
  for (const unsigned char c : {'\0', '\n', '\r', ',', '\t', ' ', '\'', '"', '^'}) t[c] = false;
  return t;
}();

class DirectChars {
 public:
  explicit DirectChars(bool continuation) {
    if (continuation || InputEchoState()) return;
    IOUnit* current = CurrentInputUnit();
    if (!current) return;
    IOUnit* u = ResolvedIOUnit(current);
    if (!u || !u->stream || u->reader != FileCharReader || u->data != u->stream) return;
    unit_ = u;
    stream_ = u->stream;
  }
  ~DirectChars() { Flush(); }
  DirectChars(const DirectChars&) = delete;
  DirectChars& operator=(const DirectChars&) = delete;

  bool direct() const { return stream_ != nullptr; }

  // The number of the line being read (its line ends counted so far).
  int32_t Line() const {
    if (unit_) return unit_->line + (fast_ ? lines_ : 0);
    IOUnit* current = CurrentInputUnit();
    return current ? ResolvedIOUnit(current)->line : 0;
  }

  int Next() {
    if (!Fast()) {
      last_from_stream_ = false;
      return InputGetChar();
    }
    for (;;) {
      const int c = getc_unlocked(stream_);
      if (c == EOF) return Deliver(c);
      // Bytes are counted as the command reader counts them, so that either
      // reader can take over and a line's start is known without asking the
      // stream.
      ++bytes_;
      if (c != '\r') return Deliver(c);
    }
  }

  // After a character of an unquoted field: takes the characters that can
  // only continue it (none ends a field, a line or a quote, none is a NUL),
  // storing them as the field loop would, and answers the first other one,
  // as Next would.
  int TakeFieldRun(char* out, size_t* length, size_t max, bool* cut) {
    if (!fast_) return Next();
    std::FILE* f = stream_;
    size_t n = *length;
    int64_t taken = 0;
    int c;
    for (;;) {
      c = getc_unlocked(f);
      if (c == EOF) break;
      ++taken;
      if (c == '\r') continue;
      if (!kFieldRunChar[static_cast<unsigned char>(c)]) break;
      if (n < max)
        out[n++] = static_cast<char>(c);
      else
        *cut = true;
    }
    *length = n;
    bytes_ += taken;
    return Deliver(c);
  }

  // Reads to the end of the line: the newline, or the end of the input.
  int SkipLine() {
    int ch;
    for (;;) {
      if (Fast()) break;
      // A character pushed back, or a source that is not read directly.
      ch = InputGetChar();
      if (ch == '\n' || ch == kEndOfInput) return ch;
    }
    std::FILE* f = stream_;
    int64_t taken = 0;
    int last = -1;
    while ((ch = getc_unlocked(f)) != '\n' && ch != EOF) {
      ++taken;
      if (ch != '\r') last = ch;
    }
    bytes_ += taken;
    if (last >= 0) last_ = last;
    if (ch == '\n') {
      ++bytes_;
      return Deliver(ch);
    }
    Flush();
    do ch = InputGetChar();
    while (ch != '\n' && ch != kEndOfInput);
    return ch;
  }

  // Gives back the character last read. A character of the line taken from
  // the stream goes back to the stream, uncounted; a newline stays counted,
  // as the command reader counts it, and is pushed back.
  void Unread(int ch) {
    if (fast_ && ch == last_ && ch != '\n' && ch >= 0 && last_from_stream_) {
      std::ungetc(ch, stream_);
      --bytes_;
      last_from_stream_ = false;
      return;
    }
    Flush();
    InputUnreadChar(ch);
  }

  // The stream can be read directly: nothing is pushed back and its end has
  // not been met.
  bool Fast() {
    if (!fast_ && stream_ && PushbackTop() == PushbackBase() && !unit_->at_end) fast_ = true;
    return fast_;
  }

  void Flush() {
    if (!fast_) return;
    fast_ = false;
    if (last_ >= 0) unit_->at_line_start = last_ == '\n';
    if (lines_ > 0) {
      unit_->line += lines_;
      unit_->line_offset = unit_->read_offset + line_start_;
    }
    unit_->read_offset += bytes_;
    bytes_ = 0;
    lines_ = 0;
    last_ = -1;
    last_from_stream_ = false;
  }

 private:
  // Hands out c, just taken from the stream and counted, as the command
  // reader would; the end of the stream is the command reader's to see.
  int Deliver(int c) {
    if (c == EOF) {
      Flush();
      return InputGetChar();
    }
    if (c == '\n') {
      ++lines_;
      line_start_ = bytes_;
    }
    last_ = c;
    last_from_stream_ = true;
    return c;
  }

  IOUnit* unit_ = nullptr;
  std::FILE* stream_ = nullptr;
  bool fast_ = false;
  int64_t bytes_ = 0;
  int64_t line_start_ = 0;
  int32_t lines_ = 0;
  int last_ = -1;
  bool last_from_stream_ = false;  // the last character came from the stream
};

void WarnOfLongField() {
  if (g_reader.check_source) g_reader.check_source();
  ReportWarning(1836, static_cast<int>(kFieldTokenMax), g_reader.line);
}

void ResetReaderFlags() {
  g_reader.end_of_line = false;
  g_reader.end_of_file = false;
  g_reader.redeliver = false;
}
}  // namespace

DataReaderState& DataReader() { return g_reader; }

bool SetFieldToken(const char* text, size_t length) {
  const bool fits = length <= kFieldTokenMax;
  const size_t n = fits ? length : kFieldTokenMax;
  std::memcpy(FieldToken, text, n);
  FieldToken[n] = '\0';
  g_reader.token_damaged = !fits;
  if (!fits && !g_reader.layout_scan) WarnOfLongField();
  return fits;
}

namespace {
// The class of a text as it stands: the first pattern that consumes all of it.
int ClassifyText(const char* text, size_t len) {
  int cls;
  if (double value; len > 0 && PlainNumber(text, len, &cls, &value)) return cls;
  // Every pattern but the missing-value words (NA, na, Na, N/A) begins with
  // a quote, a digit, a sign, a point or a blank: a token that begins with
  // any other letter is text (most names in a header).
  if (const char c = len > 0 ? text[0] : '\0'; AsciiIsAlpha(static_cast<unsigned char>(c)) && c != 'N' && c != 'n')
    return kTokenLiteral;
  bool blank = true;
  for (size_t i = 0; i < len; ++i)
    if (text[i] != ' ') blank = false;
  if (blank) return kTokenEmpty;
  // The scan sees the text with one blank appended; a match must consume
  // exactly the text.
  char scan[kFieldTokenMax + 2];
  std::memcpy(scan, text, len);
  scan[len] = ' ';
  scan[len + 1] = '\0';
  for (const Pattern& row : kPatterns)
    if (RowMatches(row, scan, static_cast<long>(len))) return row.token_class;
  return kTokenLiteral;
}

// The text between a quoted token's quotes, without the blanks around it.
void QuotedText(const char* token, size_t len, const char** text, size_t* text_len) {
  size_t b = 1, e = len;
  if (e > b && IsQuote(token[e - 1])) --e;
  while (b < e && IsSpace(token[b])) ++b;
  while (e > b && IsSpace(token[e - 1])) --e;
  *text = token + b;
  *text_len = e - b;
}
}  // namespace

int ClassifyFieldToken() {
  // What is left of a cut field is not the number or date that was written.
  if (g_reader.token_damaged) return kTokenLiteral;
  size_t len = std::strlen(FieldToken);
  if (len == 0 || !IsQuote(FieldToken[0])) return ClassifyText(FieldToken, len);
  // The token keeps single quotes (as messages then show it), but its class
  // is that of the text inside: "1.5" is a number, "1999:11" a date, never
  // the other way round. Only quotes round nothing but blanks keep a class
  // of their own.
  const char q = FieldToken[0];
  FieldToken[0] = '\'';
  if (len > 1 && FieldToken[len - 1] == q) {
    FieldToken[len - 1] = '\'';
  } else {
    while (len > 1 && FieldToken[len - 1] == ' ') --len;
    if (len < kFieldTokenMax) FieldToken[len++] = '\'';
    FieldToken[len] = '\0';
  }
  const char* text;
  size_t text_len;
  QuotedText(FieldToken, len, &text, &text_len);
  return text_len > 0 ? ClassifyText(text, text_len) : ClassifyText(FieldToken, len);
}

const char* GetTokenClassName(int token_class) {
  switch (token_class) {
    case kTokenInteger: return "INTEGER";
    case kTokenReal: return "REAL";
    case kTokenNA: return "NA";
    case kTokenDate1:
    case kTokenDate2:
    case kTokenDate3: return "DATE";
    case kTokenLiteral: return "LITERAL";
    case kTokenBlanks: return "BLANKS";
    case kTokenEmpty: return "EMPTY";
    default: return "UNKNOWN";
  }
}

char* TrimFieldToken() {
  size_t len = std::strlen(FieldToken);
  size_t start = 0;
  if (len > 0 && IsQuote(FieldToken[0])) start = 1;
  while (len > start && (FieldToken[len - 1] == ' ' || IsQuote(FieldToken[len - 1]))) --len;
  while (start < len && IsSpace(FieldToken[start])) ++start;
  std::memmove(FieldToken, FieldToken + start, len - start);
  FieldToken[len - start] = '\0';
  return FieldToken;
}

void QuoteFieldToken() {
  size_t len = std::strlen(FieldToken);
  if (len > kFieldTokenMax - 2) len = kFieldTokenMax - 2;
  std::memmove(FieldToken + 1, FieldToken, len);
  FieldToken[0] = '\'';
  FieldToken[len + 1] = '\'';
  FieldToken[len + 2] = '\0';
}

void CopyFieldToken(char* out, size_t max) {
  const char* t = TrimFieldToken();
  size_t n = std::strlen(t);
  if (n > max) n = max;
  std::memcpy(out, t, n);
  out[n] = '\0';
}

double ParseFieldNumber() {
  const char* t = FieldToken;
  size_t len = std::strlen(FieldToken);
  // A quoted number is the number inside the quotes (a scan stops at the
  // closing one).
  if (len > 0 && IsQuote(t[0])) QuotedText(FieldToken, len, &t, &len);
  double v;
  int cls;
  if (!RememberedNumber(t, len, &v) && !(len > 0 && PlainNumber(t, len, &cls, &v))) {
    size_t p = 0;
    if (!ScanReal(t, &p, &v)) return MissingValue;
    // Exponents written with D, as the classifier accepts them.
    if (t[p] == 'D' || t[p] == 'd') {
      std::string text(t);
      text[p] = 'E';
      p = 0;
      if (!ScanReal(text.c_str(), &p, &v)) return MissingValue;
    }
  }
  if (g_reader.na_code && IsValidValue(v) && v == *g_reader.na_code) return MissingValue;
  return v;
}

bool ParseFieldDate(DateRecord* out, char* separator) {
  const int cls = ClassifyFieldToken();
  if (cls < kTokenDate1 || cls > kTokenDate3) return false;
  const char* t = TrimFieldToken();
  if (*t == '\'') ++t;
  size_t p = 0;
  long year = 0, period = 1, day = 0;
  if (!ScanInt(t, &p, &year)) return false;
  DateRecord d;
  char sep = 0;
  d.year = static_cast<int32_t>(year);
  if (t[p]) {
    sep = t[p++];
    if (!ScanInt(t, &p, &period)) return false;
    if (t[p]) {
      ++p;
      if (!ScanInt(t, &p, &day)) return false;
    }
  }
  d.period = static_cast<int32_t>(period);
  d.day = static_cast<int32_t>(day);
  *out = d;
  if (separator) *separator = sep;
  return true;
}

FieldTokenKeeper::FieldTokenKeeper() : damaged_(g_reader.token_damaged) {
  std::memcpy(saved_, FieldToken, sizeof saved_);
}
FieldTokenKeeper::~FieldTokenKeeper() {
  std::memcpy(FieldToken, saved_, sizeof saved_);
  g_reader.token_damaged = damaged_;
}

bool FieldDateIsPossible() {
  const bool three_parts = ClassifyFieldToken() == kTokenDate3;
  DateRecord date;
  char separator = 0;
  bool parsed;
  {
    FieldTokenKeeper keep;  // the caller reads the token next
    parsed = ParseFieldDate(&date, &separator);
  }
  if (!parsed || date.year < 1 || date.period < 1) return false;
  if (!three_parts) {
    if (separator == 'Q' || separator == 'q') return date.period <= 4;
    if (separator == 'M' || separator == 'm') return date.period <= 12;
    return true;
  }
  return date.period <= 12 && date.day >= 1 && date.day <= MonthLength(FourDigitYear(date.year), date.period);
}

int32_t ParseFieldEntry() {
  DateRecord date;
  if (!g_reader.calendar || !ParseFieldDate(&date)) return kEntryNone;
  NormalizeDateToCalendar(&date, *g_reader.calendar);  // a day's date names its period
  return DateToEntry(*g_reader.calendar, date);
}

void SetDataReaderFlag() { g_reader.repositioned = true; }

// ---- The field scanner ----------------------------------------------------

namespace {
bool IsFieldBlank(int c, bool tabs) { return c == ' ' || (c == '\t' && !tabs); }

// The walk of LineBytesHoldSeparator, one character at a time: quote is
// the open quote, start whether a field begins at the next character.
struct SeparatorWalk {
  bool tabs;
  bool found = false, start = true;
  int quote = 0;
  void Take(int c) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == ',' || (tabs && c == '\t')) {
      found = true;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      start = true;
    } else {
      if (start && (c == '"' || c == '\'' || c == '^')) quote = c;
      start = false;
    }
  }
};

// Whether the line that starts at offset in the unit's stream holds a
// separator outside quotes: looked at in the stream's bytes, the reader's
// place kept. A stream that cannot be moved in says no.
bool LineHoldsSeparator(std::FILE* f, int64_t offset, bool tabs) {
  const long here = std::ftell(f);
  if (here < 0 || std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) {
    std::clearerr(f);
    return false;
  }
  SeparatorWalk walk{tabs};
  for (int c = getc_unlocked(f); c != EOF && c != '\n' && !walk.found; c = getc_unlocked(f)) walk.Take(c);
  std::clearerr(f);
  std::fseek(f, here, SEEK_SET);
  return walk.found;
}

// The current line's fields are delimited (DataReaderState::delimited_fields).
bool DelimitedLine() {
  if (!g_reader.delimited_fields) return false;
  IOUnit* current = CurrentInputUnit();
  IOUnit* u = current ? ResolvedIOUnit(current) : nullptr;
  if (!u || !u->stream) return false;
  if (u->line_offset != g_reader.delimited_offset) {
    g_reader.delimited_offset = u->line_offset;
    const bool tabs = g_reader.tab_separates;
    bool answer = false;
    if (!g_reader.line_separated || !g_reader.line_separated(u->line_offset, tabs, &answer))
      answer = LineHoldsSeparator(u->stream, u->line_offset, tabs);
    g_reader.delimited_answer = answer;
  }
  return g_reader.delimited_answer;
}

// The input ended inside a quoted field that began on line `line`.
void WarnOfOpenQuote(int32_t line) {
  if (g_reader.check_source) g_reader.check_source();
  ReportWarning(1875, line);
}

// One field into the token, from ch, its first character after the blanks
// before it. Leaves in ch the first character after the field, its blanks
// and its separator. True when there was a field.
bool ScanField(DirectChars& in, int& ch, bool tabs, bool join_blanks, bool span_lines) {
  FieldToken[0] = '\0';
  g_reader.token_damaged = false;
  if (ch == '\n' || ch == kEndOfInput) {
    g_reader.end_of_line = true;
  } else {
    g_reader.end_of_line = false;
    g_reader.end_of_file = false;
  }
  size_t n = 0;
  bool cut = false;
  int quote = 0;
  int32_t first_line = 0;
  for (;;) {
    if (ch == '\n' && quote == '"' && span_lines) {
      // A line end inside a quoted field of a table: the field goes on.
      if (n < kFieldTokenMax)
        FieldToken[n++] = ' ';
      else
        cut = true;
      ch = in.Next();
      continue;
    }
    if (ch == kEndOfInput && quote == '"' && span_lines && !g_reader.layout_scan) WarnOfOpenQuote(first_line);
    if (ch == kEndOfInput || ch == '\n') break;
    if (!quote && (ch == ',' || ch == '\t' || ch == ' ')) {
      if (ch != ' ' || !join_blanks) break;
      // Blanks inside a field of a joined line are kept when more of the
      // field follows them.
      int blanks = 0;
      do ++blanks, ch = in.Next();
      while (ch == ' ');
      if (ch == ',' || ch == '\t' || ch == '\n' || ch == kEndOfInput) break;
      for (; blanks > 0; --blanks) {
        if (n < kFieldTokenMax)
          FieldToken[n++] = ' ';
        else
          cut = true;
      }
      continue;
    }
    if (ch == 0) {
      ch = kNulStandIn;
      g_reader.token_damaged = true;
    }
    if (n == 0 && !cut && (ch == '\'' || ch == '"' || ch == '^')) {
      quote = ch;
      if (span_lines) first_line = in.Line();
    }
    else if (quote && ch == quote)
      quote = 0;
    // A longer field is cut and the rest of it dropped, so that the fields
    // after it keep their places.
    if (n < kFieldTokenMax)
      FieldToken[n++] = static_cast<char>(ch);
    else
      cut = true;
    ch = quote ? in.Next() : in.TakeFieldRun(FieldToken, &n, kFieldTokenMax, &cut);
  }
  FieldToken[n] = '\0';
  const bool result = n > 0 || ch == ',' || (tabs && ch == '\t');
  // The character that ended the field is looked at again: at the end of
  // the input the reader is asked anew, anything else is kept as it is.
  if (ch == kEndOfInput) ch = in.Next();
  while (IsFieldBlank(ch, tabs)) ch = in.Next();
  if (ch == ',' || (tabs && ch == '\t')) {
    do ch = in.Next();
    while (IsFieldBlank(ch, tabs));
  }
  if (ch == '\n' || ch == kEndOfInput) {
    g_reader.end_of_line = true;
  } else {
    g_reader.end_of_line = false;
    g_reader.end_of_file = false;
  }
  if (cut) {
    g_reader.token_damaged = true;
    if (!g_reader.layout_scan) WarnOfLongField();
  }
  return result;
}

// The fields of the current line, from the next one on, each handed to
// take (which answers whether to go on); the number read.
template <class Take>
int32_t ScanLineFields(bool continuation, Take take) {
  const bool tabs = g_reader.tab_separates;
  bool join_blanks = false;
  if (g_reader.joined_blanks_line > 0) {
    int64_t offset;
    int32_t line;
    GetInputPosition(&offset, &line);
    join_blanks = line == g_reader.joined_blanks_line;
  }
  const bool span_lines = g_reader.delimited_fields;
  if (!join_blanks) join_blanks = DelimitedLine();
  const bool old_cont = InputSetContinuation(continuation);
  DirectChars in(continuation);
  const bool old_hold = InputSetNewlineHolding(false);
  int ch;
  do ch = in.Next();
  while (IsFieldBlank(ch, tabs));
  int32_t count = 0;
  while (ScanField(in, ch, tabs, join_blanks, span_lines)) {
    ++count;
    if (!take()) break;
  }
  in.Unread(ch);
  InputSetNewlineHolding(old_hold);
  InputSetContinuation(old_cont);
  return count;
}
}  // namespace

bool ReadField(bool continuation) {
  if (g_reader.redeliver) {
    g_reader.redeliver = false;
    return true;
  }
  FieldToken[0] = '\0';
  g_reader.token_damaged = false;
  if (g_reader.end_of_file) return false;
  return ScanLineFields(continuation, [] { return false; }) > 0;
}

namespace {
// The rest of a table's record from a field's start: its line end, or the
// line end after the closing quote of a field that runs across lines.
int SkipDelimitedRecord() {
  const bool join = DelimitedLine();
  const bool tabs = g_reader.tab_separates;
  const bool old_cont = InputSetContinuation(false);
  DirectChars in(false);
  const bool old_hold = InputSetNewlineHolding(false);
  bool start = true;
  int quote = 0, ch;
  for (;;) {
    ch = in.Next();
    if (ch == kEndOfInput) break;
    if (quote) {
      if (ch == quote) quote = 0;
      // Only a double quote holds a line end.
      if (ch == '\n' && quote != '"') break;
      continue;
    }
    if (ch == '\n') break;
    if (ch == ',' || (tabs && ch == '\t')) {
      start = true;
    } else if (ch == ' ' || ch == '\t') {
      if (!join) start = true;
    } else {
      if (start && (ch == '"' || ch == '\'' || ch == '^')) quote = ch;
      start = false;
    }
  }
  in.Flush();
  InputSetNewlineHolding(old_hold);
  InputSetContinuation(old_cont);
  return ch;
}
}  // namespace

void SkipToNextLine() {
  if (g_reader.redeliver) return;
  int ch;
  if (g_reader.delimited_fields) {
    ch = SkipDelimitedRecord();
  } else if (DirectChars in(false); in.direct()) {
    const bool old_hold = InputSetNewlineHolding(false);
    ch = in.SkipLine();
    in.Flush();
    InputSetNewlineHolding(old_hold);
  } else {
    ch = InputSkipLine(false);
  }
  if (ch == kEndOfInput) g_reader.end_of_file = true;
  int64_t offset;
  int32_t line;
  GetInputPosition(&offset, &line);
  g_reader.line = line;
}

bool NextFieldAcrossLines(bool continuation) {
  if (g_reader.redeliver) {
    g_reader.redeliver = false;
    return true;
  }
  while (!g_reader.end_of_file) {
    if (ReadField(continuation)) return true;
    SkipToNextLine();
  }
  return false;
}

bool NextInputField() { return NextFieldAcrossLines(false); }

bool ReadLineField() {
  const bool old_hold = InputSetNewlineHolding(false);
  const bool old_cont = InputSetContinuation(false);
  size_t n = 0;
  int ch;
  g_reader.token_damaged = false;
  for (ch = InputGetChar(); ch != '\n' && ch != kEndOfInput; ch = InputGetChar()) {
    if (ch == 0) {
      ch = kNulStandIn;
      g_reader.token_damaged = true;
    }
    if (n < kFieldTokenMax) FieldToken[n++] = static_cast<char>(ch);
  }
  FieldToken[n] = '\0';
  InputUnreadChar(ch);
  InputSetContinuation(old_cont);
  InputSetNewlineHolding(old_hold);
  g_reader.redeliver = false;
  SkipToNextLine();
  return n > 0;
}

int32_t CountLineFields() {
  int32_t count = 0;
  if (g_reader.redeliver) {
    g_reader.redeliver = false;
    ++count;
  }
  FieldToken[0] = '\0';
  g_reader.token_damaged = false;
  if (g_reader.end_of_file) return count;
  // The fields are read in one pass, as a ReadField per field would.
  return count + ScanLineFields(false, [] { return true; });
}

void SeekFirstDataLine() {
  g_reader.redeliver = false;
  while (!g_reader.end_of_file) {
    int64_t offset;
    int32_t line;
    GetInputPosition(&offset, &line);
    if (ReadField(false)) {
      SeekInputPosition(offset, line);
      g_reader.end_of_line = false;
      return;
    }
    SkipToNextLine();
  }
}

int32_t SkipEmptyLines(int32_t max) {
  if (g_reader.redeliver || g_reader.end_of_file) return 0;
  const bool tabs = g_reader.tab_separates;
  const bool old_cont = InputSetContinuation(false);
  DirectChars in(false);
  const bool old_hold = InputSetNewlineHolding(false);
  int32_t skipped = 0;
  while (skipped < max) {
    // Leading blanks are dropped: the field reader would pass over them.
    int ch;
    do ch = in.Next();
    while (ch == ' ' || (ch == '\t' && !tabs));
    if (ch == '\n') {
      ++skipped;
      continue;
    }
    if (ch == kEndOfInput)
      g_reader.end_of_file = true;
    else
      InputUnreadChar(ch);
    break;
  }
  in.Flush();
  InputSetNewlineHolding(old_hold);
  InputSetContinuation(old_cont);
  int64_t offset;
  GetInputPosition(&offset, &g_reader.line);
  return skipped;
}

void SkipByteOrderMark() {
  IOUnit* current = CurrentInputUnit();
  IOUnit* u = current ? ResolvedIOUnit(current) : nullptr;
  if (!u || !u->stream || u->data != u->stream || PushbackTop() > PushbackBase()) return;
  std::FILE* f = u->stream;
  if (std::ftell(f) != 0) return;
  static constexpr int kMark[3] = {0xEF, 0xBB, 0xBF};
  int k = 0;
  while (k < 3 && getc_unlocked(f) == kMark[k]) ++k;
  if (k == 3) {
    u->line_offset = u->read_offset = 3;
  } else {
    std::clearerr(f);
    std::fseek(f, 0, SEEK_SET);
  }
}

bool LooksLikeTextFile() {
  int control = 0;
  for (int i = 0; i < 200; ++i) {
    const int ch = ReadInputChar();
    if (ch == kEndOfInput) break;
    if (ch < 32 && ch != '\t' && ch != '\n' && ch != '\r') ++control;
  }
  return control < 6;
}

void BindReadUnitStream() {
  IOUnit* u = ResolvedIOUnit(g_reader.unit);
  g_reader.stream = u ? u->stream : nullptr;
  ResetReaderFlags();
  g_reader.line = u ? u->line : 0;
}

// ---- STRING values --------------------------------------------------------------

namespace {
// The length of the text last appended to, so that appending again does not
// count the whole text (a string grown in a loop would cost its length at
// every step). Forgotten by every other change of a record's text.
struct AppendMemo {
  const StringRecord* record = nullptr;
  const char* text = nullptr;
  size_t length = 0;
};
AppendMemo g_append_memo;

void ForgetAppendMemo(const StringRecord* record) {
  if (g_append_memo.record == record) g_append_memo = AppendMemo{};
}
}  // namespace

void InitStringRecord(StringRecord* record) {
  ForgetAppendMemo(record);
  record->text = nullptr;
  record->capacity = 0;
}

void FreeStringRecord(StringRecord* record) {
  ForgetAppendMemo(record);
  if (record->text) MemFreePerm(record->text);
  record->text = nullptr;
  record->capacity = 0;
}

const char* SetStringValue(StringRecord* record, const char* text) {
  return SetStringValue(record, text, text ? std::strlen(text) : 0);
}

const char* SetStringValue(StringRecord* record, const char* text, size_t length) {
  ForgetAppendMemo(record);
  if (!text) length = 0;
  // The capacity is a 32-bit count.
  if (length > static_cast<size_t>(INT32_MAX) - 1) RaiseOutOfMemory(static_cast<int64_t>(length));
  if (record->capacity == 0 || static_cast<size_t>(record->capacity) < length || !record->text) {
    if (record->text) MemFreePerm(record->text);
    record->text = nullptr;
    record->capacity = 0;
    record->text = static_cast<char*>(MemAllocPerm(static_cast<int64_t>(length) + 1, 1));
    record->capacity = static_cast<int32_t>(length);
  }
  if (length) std::memcpy(record->text, text, length);
  record->text[length] = '\0';
  return record->text;
}

const char* AppendStringValue(StringRecord* record, const char* tail, size_t tail_length) {
  if (!tail) tail_length = 0;
  size_t n = 0;
  if (record->text) {
    const AppendMemo& m = g_append_memo;
    const bool known = m.record == record && m.text == record->text && m.length <= static_cast<size_t>(record->capacity) &&
                       record->text[m.length] == '\0';
    n = known ? m.length : std::strlen(record->text);
  }
  // Trailing blanks become one separating blank.
  if (n > 0 && record->text[n - 1] == ' ') {
    while (n > 0 && record->text[n - 1] == ' ') --n;
    record->text[n++] = ' ';
  }
  if (tail_length > static_cast<size_t>(INT32_MAX) - 1 - n) RaiseOutOfMemory(static_cast<int64_t>(n + tail_length));
  const size_t length = n + tail_length;
  if (!record->text || static_cast<size_t>(record->capacity) < length) {
    // The room at least doubles: n appends copy the text O(log n) times.
    size_t room = std::max(length, 2 * static_cast<size_t>(record->capacity));
    room = std::min(room, static_cast<size_t>(INT32_MAX) - 1);
    auto* grown = static_cast<char*>(MemAllocPerm(static_cast<int64_t>(room) + 1, 1));
    if (n) std::memcpy(grown, record->text, n);
    if (record->text) MemFreePerm(record->text);
    record->text = grown;
    record->capacity = static_cast<int32_t>(room);
  }
  // A tail inside the record's own text (S + S) was copied before the call.
  if (tail_length) std::memmove(record->text + n, tail, tail_length);
  record->text[length] = '\0';
  g_append_memo = AppendMemo{record, record->text, length};
  return record->text;
}

char* CopyStringToTemp(const StringRecord* record) {
  const size_t n = record->text ? std::strlen(record->text) : 0;
  char* copy = static_cast<char*>(MemAllocTemp(static_cast<int64_t>(n) + 1, 1));
  if (n) std::memcpy(copy, record->text, n);
  copy[n] = '\0';
  return copy;
}


bool LineBytesHoldSeparator(const char* p, const char* end, bool tabs) {
  // One look at each byte: a line without a separator says no, one without
  // a quote before its first separator says yes; quotes take the walk.
  for (const char* q = p; q < end; ++q) {
    const char c = *q;
    if (c == ',' || (tabs && c == '\t')) return true;
    if (c == '"' || c == '\'' || c == '^') {
      SeparatorWalk walk{tabs};
      for (; p < end && !walk.found; ++p) walk.Take(static_cast<unsigned char>(*p));
      return walk.found;
    }
  }
  return false;
}
