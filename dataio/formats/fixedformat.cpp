#include "dataio/formats/fixedformat.h"

#include <cctype>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/io/charinput.h"
#include "core/io/fieldtokens.h"
#include "core/report/cellwriters.h"
#include "dataio/engine/datahooks.h"
#include "dataio/engine/engineflags.h"
#include "dataio/engine/importengine.h"
#include "dataio/formats/textreaders.h"

namespace {

constexpr size_t kFormatTextMax = 255;
constexpr int32_t kWidthMax = 255;     // the field token's buffer
constexpr int32_t kCountMax = 32767;
// Repeats multiply through nested groups: a format whose items would be
// stepped through more often than this in one pass is refused, so that no
// format can spin for hours without reading a character.
constexpr long long kExpansionMax = 1000000;

struct FormatItem {
  char code = 0;
  std::string literal;
  int32_t decimals = 0;  // d; for a group's parentheses the distance between them
  int32_t width = 0;     // w; X count, H length, B mode; parentheses: nesting level
  int32_t repeat = 1;
  int32_t remaining = 0;
};

struct FormatState {
  std::vector<FormatItem> items;
  size_t current = 0;
  size_t reversion = 0;  // the rightmost '('
  FormatCallback callback = nullptr;
  int blank_mode = 0;
  bool ending = false;
  int32_t data_decimals = 0;  // of the last data descriptor reached
};
FormatState g_format;

bool IsDataCode(char c) { return c == 'A' || c == 'I' || c == 'F' || c == 'E' || c == 'D' || c == 'G'; }

class FormatCompiler {
 public:
  explicit FormatCompiler(const std::string& text) : text_(text.substr(0, kFormatTextMax)) {}

  std::vector<FormatItem> Compile() {
    std::vector<FormatItem> items;
    std::vector<size_t> open;  // indices of unclosed '('
    std::vector<long long> product;  // repeats of the open groups, multiplied
    for (;;) {
      SkipBlanks();
      if (pos_ >= text_.size()) break;
      FormatItem item;
      const size_t start = pos_;
      bool has_count = false;
      long count = 0;
      if (std::isdigit(Peek())) {
        has_count = true;
        count = Number(start);
        SkipBlanks();
        if (pos_ >= text_.size()) RaiseError(1825, text_.substr(start));
      }
      const size_t at = pos_;
      const char raw = text_[pos_++];
      const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
      item.code = c;
      if (has_count && count > kCountMax) RaiseError(1825, text_.substr(start));
      item.repeat = has_count && count > 0 ? static_cast<int32_t>(count) : 1;
      const long long times = (product.empty() ? 1 : product.back()) * item.repeat;
      if (times > kExpansionMax) RaiseError(1825, text_.substr(start));
      if (c == '(') product.push_back(times);
      if (c == ')' && !product.empty()) product.pop_back();
      switch (c) {
        case '"':
        case '\'': {
          const size_t close = text_.find(raw, pos_);
          if (close == std::string::npos) RaiseError(102, std::string(1, raw));
          item.code = 'H';
          item.literal = text_.substr(pos_, close - pos_);
          item.width = static_cast<int32_t>(item.literal.size());
          pos_ = close + 1;
          break;
        }
        case '(':
          item.width = static_cast<int32_t>(open.size()) + 1;
          open.push_back(items.size());
          break;
        case ')':
          item.width = static_cast<int32_t>(open.size());
          if (!open.empty()) {
            const size_t o = open.back();
            open.pop_back();
            const auto distance = static_cast<int32_t>(items.size() - o);
            items[o].decimals = distance;
            item.decimals = distance;
          }
          break;
        case '/':
        case ':':
          break;
        case 'A':
        case 'I':
          item.width = Operand(at);
          break;
        case 'F':
        case 'E':
        case 'D':
        case 'G':
          item.width = Operand(at);
          SkipBlanks();
          if (Peek() != '.') RaiseError(1825, text_.substr(at));
          ++pos_;
          item.decimals = Operand(at);
          if (item.decimals > item.width) RaiseError(1825, text_.substr(at));
          break;
        case 'B': {
          const char m = static_cast<char>(std::toupper(static_cast<unsigned char>(Peek())));
          if (m != 'Z' && m != 'N') RaiseError(1825, text_.substr(at));
          ++pos_;
          item.width = m == 'Z' ? 1 : 0;
          break;
        }
        case 'H': {
          // The literal may not take the format's closing parenthesis.
          const size_t room = text_.size() > pos_ ? text_.size() - pos_ - 1 : 0;
          if (!has_count || count < 1 || static_cast<size_t>(count) > room) RaiseError(1824, count);
          item.literal = text_.substr(pos_, static_cast<size_t>(count));
          item.width = static_cast<int32_t>(count);
          item.repeat = 1;
          pos_ += static_cast<size_t>(count);
          break;
        }
        case 'X':
          item.width = item.repeat;
          item.repeat = 1;
          break;
        default:
          RaiseError(1825, text_.substr(at));
      }
      items.push_back(std::move(item));
      SkipBlanks();
      if (Peek() == ',') ++pos_;
    }
    // One parenthesised group around everything.
    if (items.empty() || !open.empty() || items.front().code != '(' || items.back().code != ')' ||
        items.back().width != 1 || static_cast<size_t>(items.front().decimals) != items.size() - 1)
      RaiseError(1826, text_);
    return items;
  }

 private:
  int Peek() const { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : 0; }
  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  long Number(size_t from) {
    long n = 0;
    while (std::isdigit(Peek())) {
      n = n * 10 + (text_[pos_++] - '0');
      if (n > 1000000) RaiseError(1825, text_.substr(from));
    }
    return n;
  }
  int32_t Operand(size_t at) {
    SkipBlanks();
    if (!std::isdigit(Peek())) RaiseError(1825, text_.substr(at));
    const long n = Number(at);
    if (n > kWidthMax) RaiseError(1825, text_.substr(at));
    return static_cast<int32_t>(n);
  }

  std::string text_;
  size_t pos_ = 0;
};

void StartGroup(size_t open) {
  auto& items = g_format.items;
  --items[open].remaining;
  const size_t close = open + static_cast<size_t>(items[open].decimals);
  for (size_t k = open + 1; k < close; ++k) items[k].remaining = items[k].repeat;
  g_format.current = open + 1;
}

}  // namespace

void CompileFormat(const std::string& text, FormatCallback callback) {
  std::vector<FormatItem> items = FormatCompiler(text).Compile();
  // Reversion goes back to the rightmost '(': that part must read or write
  // something, or the format would revert for ever.
  size_t reversion = 0;
  for (size_t k = 1; k + 1 < items.size(); ++k)
    if (items[k].code == '(') reversion = k;
  bool has_data = false;
  for (size_t k = reversion; k < items.size(); ++k) has_data = has_data || IsDataCode(items[k].code);
  if (!has_data) RaiseError(1822, text.substr(0, kFormatTextMax));
  g_format.items = std::move(items);
  g_format.reversion = reversion;
  g_format.callback = callback;
  ResetFormat();
}

void ResetFormat() {
  g_format.blank_mode = 0;
  g_format.ending = false;
  g_format.items[0].remaining = 1;
  StartGroup(0);
}

int FormatBlankMode() { return g_format.blank_mode; }

bool NextDataDescriptor() {
  auto& items = g_format.items;
  for (;;) {
    FormatItem& it = items[g_format.current];
    if (it.code == '(') {
      StartGroup(g_format.current);
      continue;
    }
    if (it.code == ')') {
      const size_t open = g_format.current - static_cast<size_t>(it.decimals);
      if (it.width == 1) {
        if (g_format.ending) return true;
        if (!g_format.callback('/', 1, 0, nullptr)) return false;
        const size_t r = g_format.reversion;
        items[r].remaining = r == 0 ? 1 : items[r].repeat;
        StartGroup(r);
      } else if (items[open].remaining > 0) {
        StartGroup(open);
      } else {
        ++g_format.current;
      }
      continue;
    }
    if (it.remaining <= 0) {
      ++g_format.current;
      continue;
    }
    --it.remaining;
    if (IsDataCode(it.code)) {
      if (g_format.ending) return true;
      g_format.data_decimals = it.code == 'A' || it.code == 'I' ? 0 : it.decimals;
      return g_format.callback(it.code, it.width, it.decimals, nullptr);
    }
    if (it.code == ':' && g_format.ending) return true;
    if (it.code == 'B') g_format.blank_mode = it.width;
    // A control item that answers false (the input has ended) ends the search.
    if (!g_format.callback(it.code, it.width, it.decimals, it.code == 'H' ? it.literal.c_str() : nullptr))
      return false;
  }
}

void FinishRecord() {
  g_format.ending = true;
  NextDataDescriptor();
  ResetFormat();
  g_format.callback('/', 1, 0, nullptr);
}

// The reader.
namespace {

int32_t g_fixed_observations = 0;

// Up to width characters of the current line become the token; the newline
// stays unread. False when the input had ended before the field.
bool ReadFixedField(int32_t width, bool text) {
  const bool old_hold = InputSetNewlineHolding(false);
  const bool old_cont = InputSetContinuation(false);
  char raw[kFieldTokenMax + 1];
  size_t n = 0;
  int ch = 0;
  bool any = false;
  DataReader().token_damaged = false;
  while (static_cast<int32_t>(n) < width) {
    ch = InputGetChar();
    if (ch == '\n' || ch == kEndOfInput) {
      InputUnreadChar(ch);
      break;
    }
    any = true;
    if (ch == '\r') continue;
    if (ch == 0) DataReader().token_damaged = true;
    raw[n++] = ch == '\t' ? ' ' : static_cast<char>(ch);
  }
  InputSetContinuation(old_cont);
  InputSetNewlineHolding(old_hold);
  if (ch == kEndOfInput && !any) {
    FieldToken[0] = '\0';
    DataReader().end_of_file = true;
    return false;
  }
  if (text) {
    // Text keeps its blanks but for trailing ones.
    while (n > 0 && raw[n - 1] == ' ') --n;
    std::memcpy(FieldToken, raw, n);
    FieldToken[n] = '\0';
    return true;
  }
  // BN drops every blank; BZ turns those after the first digit into zeros.
  size_t out = 0;
  bool started = false;
  for (size_t i = 0; i < n; ++i) {
    if (raw[i] != ' ') {
      started = true;
      FieldToken[out++] = raw[i];
    } else if (started && g_format.blank_mode == 1) {
      FieldToken[out++] = '0';
    }
  }
  FieldToken[out] = '\0';
  return true;
}

void SkipColumns(int32_t count) {
  const bool old_hold = InputSetNewlineHolding(false);
  for (int32_t i = 0; i < count; ++i) {
    const int ch = InputGetChar();
    if (ch == '\n' || ch == kEndOfInput) {
      InputUnreadChar(ch);
      break;
    }
  }
  InputSetNewlineHolding(old_hold);
}

// A FORTRAN exponent may be written without its letter when it carries a
// sign ("0.1000000000000000+301", as E edits write three-digit exponents):
// the letter goes in so that the field reads as the number it is.
void InsertExponentLetter() {
  const size_t len = std::strlen(FieldToken);
  size_t p = (FieldToken[0] == '+' || FieldToken[0] == '-') ? 1 : 0;
  bool digits = false;
  for (; p < len && (std::isdigit(static_cast<unsigned char>(FieldToken[p])) || FieldToken[p] == '.'); ++p)
    digits = digits || FieldToken[p] != '.';
  if (!digits || p >= len || (FieldToken[p] != '+' && FieldToken[p] != '-') || p + 1 >= len || len + 1 > kFieldTokenMax)
    return;
  for (size_t q = p + 1; q < len; ++q)
    if (!std::isdigit(static_cast<unsigned char>(FieldToken[q]))) return;
  std::memmove(FieldToken + p + 1, FieldToken + p, len - p + 1);
  FieldToken[p] = 'E';
}

bool ReadNumberField(int32_t width) {
  const bool read = ReadFixedField(width, false);
  if (read) InsertExponentLetter();
  return read;
}

bool ReaderDescriptor(char code, int32_t width, int32_t, const char*) {
  switch (code) {
    case '/':
      if (DataReader().end_of_file) return false;
      SkipToNextLine();
      return true;
    case 'X': SkipColumns(width); return true;
    case 'A': return ReadFixedField(width, true);
    case 'I': return ReadFixedField(width, false);
    case 'F':
    case 'E':
    case 'D':
    case 'G': return ReadNumberField(width);
    default: return true;
  }
}

int FixedFormatClassifyField() {
  if (FieldToken[0] == '\0') return kTokenReal;
  const int cls = ClassifyFieldToken();
  if (cls == kTokenDate2 || cls == kTokenDate3) return 10;
  if (cls == kTokenBlanks || cls == kTokenEmpty) return kTokenReal;
  return cls;
}

// A field without a point has d implied decimals. They move the exponent
// of the text, so that the value is rounded once, as a FORTRAN read rounds it.
double ImpliedDecimals(double v) {
  const int32_t d = g_format.data_decimals;
  if (std::strchr(FieldToken, '.') != nullptr || d <= 0) return v;
  const char* mark = std::strpbrk(FieldToken, "EeDd");
  const std::string mantissa(FieldToken, mark ? static_cast<size_t>(mark - FieldToken) : std::strlen(FieldToken));
  char* end = nullptr;
  // An exponent past any double's reads as a far one (strtol gives the
  // ends of a long for one past them, which d would overflow): the value
  // is then 0 or out of range, as the exponent written makes it.
  constexpr long kFarExponent = 100000;
  const long exponent = mark ? std::clamp(std::strtol(mark + 1, &end, 10), -kFarExponent, kFarExponent) : 0;
  if (!mark || (end && *end == '\0' && end != mark + 1)) {
    const std::string shifted = mantissa + "E" + std::to_string(exponent - d);
    const double w = std::strtod(shifted.c_str(), &end);
    if (end && *end == '\0') return w;
  }
  return v / std::pow(10.0, d);
}

double FixedFormatFieldValue() {
  // The MIS code is compared after the implied decimal point is placed.
  DataReaderState& r = DataReader();
  const double* na_code = r.na_code;
  r.na_code = nullptr;
  double v = ParseFieldNumber();
  r.na_code = na_code;
  if (IsValidValue(v)) {
    v = ImpliedDecimals(v);
    if (na_code && v == *na_code) return MissingValue;
    return v;
  }
  const bool blank = FieldToken[0] == '\0';
  if (blank && !Import().blanks_missing) return 0.0;
  return MissingValue;
}

// Data fields met in one pass through the format, repeats counted: no
// record holds more.
int64_t DataFieldsPerPass() {
  int64_t fields = 0;
  std::vector<int64_t> product{1};
  for (const FormatItem& it : g_format.items) {
    if (it.code == '(') product.push_back(product.back() * it.repeat);
    if (it.code == ')' && product.size() > 1) product.pop_back();
    if (IsDataCode(it.code)) fields += product.back() * it.repeat;
  }
  return fields;
}

bool FixedFormatReadOpen() {
  ImportState& s = Import();
  SizeListedTable(g_fixed_observations);
  SetReaderCallbacks(NextDataDescriptor, FinishRecord, FixedFormatClassifyField, FixedFormatFieldValue, nullptr,
                     nullptr);
  DataEngine().dates = false;
  DataReader().tab_separates = false;
  DataReader().delimited_fields = false;
  RefuseWideText();
  SkipByteOrderMark();
  for (int32_t i = 0; i < s.skip_lines && !DataReader().end_of_file; ++i) SkipToNextLine();
  // Every record takes a line (at least its newline), and holds no more
  // fields than a pass of the format: storage for the range goes no further.
  const int64_t left = BytesLeftInReadUnit();
  constexpr int64_t kPushedBack = 16;  // characters the reader may hold back
  if (left >= 0) {
    const int64_t records = left + 1 + kPushedBack;
    const int64_t per_record = std::max<int64_t>(DataFieldsPerPass(), 1);
    const int64_t bound = per_record > INT32_MAX / records ? INT32_MAX : records * per_record;
    s.observation_bound = static_cast<int32_t>(std::min<int64_t>(bound, INT32_MAX));
  }
  ResetFormat();
  return true;
}

}  // namespace

void ReadFixedFormatTable(int32_t first, int32_t last) {
  g_fixed_observations = last >= first ? last - first + 1 : 0;
  g_format.callback = ReaderDescriptor;
  ReadWatchedTable([] { ReadTableData(FixedFormatReadOpen, nullptr, SelectListedItem, nullptr, nullptr, false); },
                   false);
}

bool ReadFixedFormatField() {
  g_format.callback = ReaderDescriptor;
  return NextDataDescriptor();
}

bool FixedFormatFieldNumber(double* value) {
  if (FieldToken[0] == '\0') {
    *value = 0;
    return true;
  }
  const int cls = ClassifyFieldToken();
  if (cls != kTokenInteger && cls != kTokenReal) return false;
  DataReaderState& r = DataReader();
  const double* na_code = r.na_code;
  r.na_code = nullptr;
  *value = ImpliedDecimals(ParseFieldNumber());
  r.na_code = na_code;
  return true;
}

// The writer.
namespace {

struct FixedWriter {
  OutputTarget* out = nullptr;
  char letter = 0;  // the last data descriptor reached
  int32_t width = 0, decimals = 0;
  bool warned = false;
};
FixedWriter g_writer;

bool WriterDescriptor(char code, int32_t width, int32_t decimals, const char* literal) {
  switch (code) {
    case '/': g_writer.out->Write("\n"); break;
    case 'H': g_writer.out->Write(literal ? literal : ""); break;
    case 'X': g_writer.out->Write(std::string(static_cast<size_t>(width), ' ')); break;
    case 'A':
    case 'I':
    case 'F':
    case 'E':
    case 'D':
    case 'G':
      g_writer.letter = code;
      g_writer.width = width;
      g_writer.decimals = decimals;
      break;
    default: break;
  }
  return true;
}

std::string DescriptorText() {
  const FixedWriter& w = g_writer;
  if (w.letter == 'A' || w.letter == 'I') return FormatToString("%c%ld", w.letter, static_cast<long>(w.width));
  return FormatToString("%c%ld.%ld", w.letter, static_cast<long>(w.width), static_cast<long>(w.decimals));
}

void NextWriterDescriptor() {
  g_format.callback = WriterDescriptor;
  NextDataDescriptor();
}

void WriteField(const std::string& text) {
  if (static_cast<int32_t>(text.size()) > g_writer.width && !g_writer.warned) {
    g_writer.warned = true;
    ReportWarning(1876, text, DescriptorText());
  }
  g_writer.out->Write(text);
}

// C's "%#w.dg": the point is kept, as a FORTRAN G edit keeps it (without
// one the field would read back with d implied decimals), and so are the
// trailing zeros. The form is chosen here from the exponent the value has
// once rounded to its digits, because the C library's own %#g drops digits
// where that rounding carries into a new decade (999.5 in G10.3 came out as
// "1.e+03").
void GeneralKeepingPoint(char* buffer, size_t size, int w, int d, double value) {
  if (!std::isfinite(value)) {
    std::snprintf(buffer, size, "%*g", w, value);
    return;
  }
  const int p = d == 0 ? 1 : d;
  // A double's exact decimal expansion has fewer than 800 significant
  // digits: rounding to more never carries.
  char rounded[832];
  std::snprintf(rounded, sizeof rounded, "%.*e", std::min(p - 1, 800), value);
  const int x = std::atoi(std::strchr(rounded, 'e') + 1);
  if (x >= -4 && x < p)
    std::snprintf(buffer, size, "%#*.*f", w, p - 1 - x, value);
  else
    std::snprintf(buffer, size, "%#*.*e", w, p - 1, value);
}

}  // namespace

void BeginFixedFormatWrite(const std::string& text, OutputTarget* out) {
  CompileFormat(text, WriterDescriptor);
  g_writer = FixedWriter{};
  g_writer.out = out;
}

void EndFixedFormatWrite() { g_writer.out = nullptr; }

void WriteFixedNumber(double value, const char* kind) {
  NextWriterDescriptor();
  const int w = g_writer.width, d = g_writer.decimals;
  char buffer[600];
  switch (g_writer.letter) {
    case 'I': {
      // Truncated towards zero; printed through %f so that no value can
      // overflow an integer type.
      double whole = std::trunc(value);
      if (whole == 0) whole = 0;
      std::snprintf(buffer, sizeof buffer, "%*.0f", w, whole);
      break;
    }
    case 'F': std::snprintf(buffer, sizeof buffer, "%*.*f", w, d, value); break;
    case 'G': GeneralKeepingPoint(buffer, sizeof buffer, w, d, value); break;
    case 'E':
    case 'D': std::snprintf(buffer, sizeof buffer, "%*.*e", w, d, value); break;
    default: RaiseError(1823, std::string(1, g_writer.letter), kind);
  }
  WriteField(buffer);
}

void WriteFixedText(const char* text, const char* kind, bool pad_left) {
  NextWriterDescriptor();
  if (g_writer.letter != 'A') RaiseError(1823, std::string(1, g_writer.letter), kind);
  std::string t = text ? text : "";
  const auto w = static_cast<size_t>(g_writer.width);
  if (t.size() >= w)
    t.resize(w);
  else if (pad_left)
    t.insert(0, w - t.size(), ' ');
  else
    t.append(w - t.size(), ' ');
  g_writer.out->Write(t);
}

void WriteFixedMissing() {
  NextWriterDescriptor();
  if (g_writer.letter == 'A') RaiseError(1823, "A", "REAL");
  const int32_t w = std::max<int32_t>(g_writer.width, 2);
  const int32_t left = (w - 2) / 2;
  g_writer.out->Write(std::string(static_cast<size_t>(left), ' ') + "NA" +
                      std::string(static_cast<size_t>(w - 2 - left), ' '));
}

void FinishFixedRecord() {
  g_format.callback = WriterDescriptor;
  FinishRecord();
}

void FixedFormatCellWriter(OutputTarget& out, int message, int32_t, int32_t column, const char* text,
                           const void* value, const char*) {
  g_writer.out = &out;
  switch (message) {
    case kCellBeginRow: ResetFormat(); break;
    case kCellEndRow: FinishFixedRecord(); break;
    case kCellBlockBreak:
      if (column > 0) FinishFixedRecord();
      break;
    case kCellText: WriteFixedText(text, "STRING"); break;
    case kCellDateLabel: WriteFixedText(text, "DATE"); break;
    case kCellReal:
    case kCellInteger: WriteFixedNumber(*static_cast<const double*>(value), "REAL"); break;
    case kCellMissing: WriteFixedMissing(); break;
    case kCellEndOutput: out.Close(); break;
    default: break;
  }
}
