#include "core/base/output.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/pump.h"

namespace output_detail {
char g_line[kOutputLineMax + 1];
int g_pos = 0;
std::string* g_string_target = nullptr;
}  // namespace output_detail

namespace {

// Past this depth a %Y format is printed literally (a format that names
// itself would otherwise recurse as long as arguments last).
constexpr int kMaxNesting = 8;
// Widths and precisions past these are cut: they only come from mistyped
// formats and would make a single conversion arbitrarily large.
constexpr int kMaxWidth = 4096;
constexpr int kMaxPrecision = 340;

OutputSink g_sink;
// Constant-initialised: the unit layer may bind itself during static initialisation.
UnitSinkBinding g_units;
OutputSink UnitWriterSink(IOUnit* unit) { return OutputSink{g_units.writer, unit}; }
UnitSinkResolver g_unit_resolver = UnitWriterSink;

// Two units that lead to the same writer share the line in progress.
bool SameSink(const OutputSink& a, const OutputSink& b) {
  if (a.callback != b.callback) return false;
  if (a.data == b.data) return true;
  return g_units.writer && a.callback == g_units.writer &&
         g_units.resolve(static_cast<IOUnit*>(a.data)) == g_units.resolve(static_cast<IOUnit*>(b.data));
}
using output_detail::g_line;
using output_detail::g_pos;
using output_detail::g_string_target;
size_t g_string_line_start = 0;

void HandleSinkRefusal() {
  // While an error message is being printed the interrupt only waits in the
  // flag: raising here would re-enter the raise.
  if (ErrorOutputActive())
    SetPendingBreak();
  else
    RaiseError(1506);
}

std::FILE* g_capture = nullptr;
bool g_unit_line = false;  // UnitPrintf is writing a unit's own line
const OutputSink* g_outer_sink = nullptr;  // the sink that line was written aside from

void SendToSink(int message, const char* text) {
  if (g_capture && !g_unit_line && message == kSinkWriteLine) {
    std::fputs(text, g_capture);
    if (std::ferror(g_capture)) {
      // Captured text that is lost: the capture stops (its own message would
      // fail too) and the write is an error.
      g_capture = nullptr;
      RaiseError(1808);
    }
  }
  if (!g_sink.callback) {
    if (message == kSinkWriteLine) std::fputs(text, stdout);
    return;
  }
  if (!g_sink.callback(message, g_sink.data, text)) HandleSinkRefusal();
}

void FlushLineBuffer() {
  if (g_pos == 0) return;
  int n = g_pos;
  if (g_line[n - 1] == '\n') {
    int end = n - 1;
    while (end > 0 && g_line[end - 1] == ' ') --end;
    g_line[end] = '\n';
    n = end + 1;
  }
  // The sink may print again: hand it a copy and leave the buffer empty.
  char text[kOutputLineMax + 1];
  std::memcpy(text, g_line, n);
  text[n] = 0;
  g_pos = 0;
  SendToSink(kSinkWriteLine, text);
}

// Where the engine writes: the line buffer (flushed to the sink), a string, or
// a caller's fixed buffer (cut to fit).
struct Writer {
  enum Mode { kLine, kString, kBuffer } mode;
  std::string* str = nullptr;
  size_t* str_line_start = nullptr;
  char* buf = nullptr;
  size_t size = 0;
  size_t pos = 0;
  size_t line_start = 0;

  int Column() const {
    switch (mode) {
      case kLine: return g_pos;
      case kString: return static_cast<int>(str->size() - *str_line_start);
      case kBuffer: return static_cast<int>(pos - line_start);
    }
    return 0;
  }

  void Put(const char* s, size_t n) {
    switch (mode) {
      case kLine:
        while (n > 0) {
          if (g_pos >= kOutputLineMax) FlushLineBuffer();
          size_t take = static_cast<size_t>(kOutputLineMax - g_pos);
          if (take > n) take = n;
          const void* nl = std::memchr(s, '\n', take);
          if (nl) take = static_cast<const char*>(nl) - s + 1;
          std::memcpy(g_line + g_pos, s, take);
          g_pos += static_cast<int>(take);
          s += take;
          n -= take;
          if (nl || g_pos >= kOutputLineMax) FlushLineBuffer();
        }
        break;
      case kString:
        for (size_t i = 0; i < n; ++i) {
          str->push_back(s[i]);
          if (s[i] == '\n') *str_line_start = str->size();
        }
        break;
      case kBuffer:
        for (size_t i = 0; i < n; ++i) {
          if (pos + 1 >= size) break;
          buf[pos++] = s[i];
          if (s[i] == '\n') line_start = pos;
        }
        break;
    }
  }
  void PutRepeat(char c, int n) {
    char chunk[64];
    std::memset(chunk, c, sizeof chunk);
    while (n > 0) {
      const int k = n < 64 ? n : 64;
      Put(chunk, k);
      n -= k;
    }
  }
  void PutCentred(const char* s, size_t len, int width) {
    while (len > 0 && *s == ' ') {
      ++s;
      --len;
    }
    const int pad = width - static_cast<int>(len);
    const int before = pad > 0 ? pad / 2 : 0;
    PutRepeat(' ', before);
    Put(s, len);
    PutRepeat(' ', pad > 0 ? pad - before : 0);
  }
};

struct Spec {
  char flag = 0;  // '+', '-', '^' or 0
  bool zero = false;
  int width = -2;
  int precision = -2;
  char size = 0;
  char conv = 0;
  char fill = ' ';
};

// Builds "%[flag][0][width][.precision]" + length + conversion.
void BuildCFormat(char* out, const Spec& s, const char* length, char conv) {
  char* p = out;
  *p++ = '%';
  if (s.flag == '-' || s.flag == '+') *p++ = s.flag;
  if (s.zero) *p++ = '0';
  if (s.width > 0) p += std::snprintf(p, 12, "%d", s.width);
  if (s.precision >= 0) p += std::snprintf(p, 13, ".%d", s.precision);
  for (; *length; ++length) *p++ = *length;
  *p++ = conv;
  *p = 0;
}

// e when the value's decimal exponent does not fit the width left by the
// precision (or, for g, is too small for it); f otherwise.
char ChooseRealNotation(double value, int width, int precision, char conv) {
  const bool upper = conv == 'G' || conv == 'E';
  const bool g = conv == 'g' || conv == 'G';
  const int prec = precision >= 0 ? precision : 6;
  const double a = std::fabs(value);
  // A value that is no number has no exponent to fit.
  const int exponent = a <= 1e-200 || !std::isfinite(a) ? 0 : static_cast<int>(std::trunc(std::log10(a)));
  const int room = width - prec - (value < -1 ? 1 : 0);
  const bool e = room < exponent || (g && exponent < 3 - prec);
  return e ? (upper ? 'E' : 'e') : 'f';
}

// snprintf into a stack buffer, falling back to the heap only for fields
// wider than the stack buffer.
template <class T>
void PutFormatted(Writer& w, const char* cfmt, T value, bool centre, int width) {
  char tmp[400];
  int n = std::snprintf(tmp, sizeof tmp, cfmt, value);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof tmp) {
    centre ? w.PutCentred(tmp, n, width) : w.Put(tmp, n);
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), cfmt, value);
  centre ? w.PutCentred(big.data(), n, width) : w.Put(big.data(), n);
}

// Places unpadded text in its field as printf would for the flags '-', '+'
// and none, and centres it for '^'.
void PutInField(Writer& w, const Spec& s, const char* text, size_t n) {
  if (s.flag == '^') {
    w.PutCentred(text, n, s.width);
    return;
  }
  const int pad = s.width > static_cast<int>(n) ? s.width - static_cast<int>(n) : 0;
  if (s.flag != '-') w.PutRepeat(' ', pad);
  w.Put(text, n);
  if (s.flag == '-') w.PutRepeat(' ', pad);
}

// A finite value as printf's %f, %e or %g (upper case for E and G) would write
// it without a field width, through std::to_chars: no format string is built
// or parsed. Answers the length, or 0 when the buffer is too small.
size_t RealDigits(char* out, size_t size, double v, char conv, int precision, bool plus) {
  char* p = out;
  char* end = out + size;
  if (plus && !std::signbit(v)) *p++ = '+';
  const int prec = precision >= 0 ? precision : 6;
  std::chars_format form = std::chars_format::general;
  if (conv == 'f') form = std::chars_format::fixed;
  if (conv == 'e' || conv == 'E') form = std::chars_format::scientific;
  const std::to_chars_result r = std::to_chars(p, end, v, form, prec);
  if (r.ec != std::errc()) return 0;
  if (conv == 'E' || conv == 'G')
    for (char* q = p; q < r.ptr; ++q)
      if (*q == 'e') *q = 'E';
  return static_cast<size_t>(r.ptr - out);
}

void PutReal(Writer& w, const Spec& s, double v, char conv) {
  if (!IsValidValue(v)) {
    w.PutCentred("NA", 2, s.width > 0 ? s.width : 2);
    return;
  }
  if (s.width > 0 && (conv == 'f' || conv == 'g' || conv == 'G')) conv = ChooseRealNotation(v, s.width, s.precision, conv);
  if (!s.zero && std::isfinite(v)) {
    char digits[kMaxPrecision + 360];
    const size_t n = RealDigits(digits, sizeof digits, v, conv, s.precision, s.flag == '+');
    if (n > 0) {
      PutInField(w, s, digits, n);
      return;
    }
  }
  char cfmt[48];
  BuildCFormat(cfmt, s, "", conv);
  PutFormatted(w, cfmt, v, s.flag == '^', s.width);
}

void PutComplexPart(Writer& w, const Spec& s, double v, char conv) {
  if (!IsValidValue(v)) {
    w.PutCentred("NA", 2, s.width > 0 ? s.width : 2);
    return;
  }
  Spec part;
  part.width = s.width;
  part.precision = s.precision;
  if (std::isfinite(v)) {
    char digits[kMaxPrecision + 360];
    const size_t n = RealDigits(digits, sizeof digits, v, conv, part.precision, false);
    if (n > 0) {
      PutInField(w, part, digits, n);
      return;
    }
  }
  char cfmt[48];
  BuildCFormat(cfmt, part, "", conv);
  PutFormatted(w, cfmt, v, false, 0);
}

void PutComplex(Writer& w, const Spec& s, Complex c) {
  char conv = s.conv;
  if (s.width > 0 && (conv == 'f' || conv == 'g' || conv == 'G'))
    conv = ChooseRealNotation(std::hypot(c.re, c.im), s.width, s.precision, conv);
  w.Put("(", 1);
  PutComplexPart(w, s, c.re, conv);
  w.Put(",", 1);
  PutComplexPart(w, s, c.im, conv);
  w.Put(")", 1);
}

void PutString(Writer& w, const Spec& s, const char* text) {
  size_t len = std::strlen(text);
  if (s.precision >= 0 && static_cast<size_t>(s.precision) < len) len = s.precision;
  PutInField(w, s, text, len);
}

void PutInteger(Writer& w, const Spec& s, int64_t v) {
  char cfmt[48];
  switch (s.conv) {
    case 'd':
    case 'i': {
      const long long x = s.size == 'h' ? static_cast<int16_t>(v) : v;
      if (!s.zero && s.precision < 0) {
        char digits[24];
        char* p = digits;
        if (s.flag == '+' && x >= 0) *p++ = '+';
        p = std::to_chars(p, digits + sizeof digits, x).ptr;
        PutInField(w, s, digits, static_cast<size_t>(p - digits));
        return;
      }
      BuildCFormat(cfmt, s, "ll", s.conv);
      PutFormatted(w, cfmt, x, s.flag == '^', s.width);
      return;
    }
    case 'c': {
      BuildCFormat(cfmt, s, "", 'c');
      PutFormatted(w, cfmt, static_cast<int>(static_cast<unsigned char>(v)), s.flag == '^', s.width);
      return;
    }
    default: {
      // INTEGER values print as 32-bit unsigned; wider values keep all bits.
      unsigned long long x;
      if (s.size == 'h')
        x = static_cast<uint16_t>(v);
      else if (v >= INT32_MIN && v <= INT32_MAX)
        x = static_cast<uint32_t>(static_cast<int32_t>(v));
      else
        x = static_cast<unsigned long long>(v);
      BuildCFormat(cfmt, s, "ll", s.conv);
      PutFormatted(w, cfmt, x, s.flag == '^', s.width);
      return;
    }
  }
}

class ArgCursor {
 public:
  explicit ArgCursor(FmtArgList args) : args_(args) {}
  // The next argument when it is of the kind wanted; a wrong kind is
  // consumed all the same, so later conversions keep their arguments.
  const FmtArg* Take(FmtArg::Kind kind) {
    if (next_ >= args_.size()) return nullptr;
    const FmtArg* a = &args_[next_++];
    return a->kind == kind ? a : nullptr;
  }

 private:
  FmtArgList args_;
  size_t next_ = 0;
};

int ReadNumber(const char*& p) {
  int n = 0;
  while (*p >= '0' && *p <= '9') {
    if (n < 100000) n = n * 10 + (*p - '0');
    ++p;
  }
  return n;
}

void RunEngine(Writer& w, const char* format, ArgCursor& args, int depth) {
  const char* p = format;
  while (*p) {
    if (*p != '%') {
      const char* run = p;
      while (*p && *p != '%') ++p;
      w.Put(run, p - run);
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      w.Put("%", 1);
      ++p;
      continue;
    }
    if (*p == 'Y') {
      ++p;
      const FmtArg* a = args.Take(FmtArg::Kind::Str);
      if (a && depth < kMaxNesting)
        RunEngine(w, a->s, args, depth + 1);
      else
        w.Put(start, p - start);
      continue;
    }
    Spec s;
    bool ok = true;
    if (*p == '+' || *p == '-' || *p == '^') s.flag = *p++;
    if (*p == '0') {
      s.zero = true;
      ++p;
    }
    if (*p == '*') {
      ++p;
      const FmtArg* a = args.Take(FmtArg::Kind::Int);
      if (a)
        s.width = static_cast<int>(a->i < -kMaxWidth ? -kMaxWidth : (a->i > kMaxWidth ? kMaxWidth : a->i));
      else
        ok = false;
    } else if (*p >= '0' && *p <= '9') {
      s.width = ReadNumber(p);
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        ++p;
        const FmtArg* a = args.Take(FmtArg::Kind::Int);
        if (a)
          s.precision = static_cast<int>(a->i < -1 ? -1 : (a->i > kMaxPrecision ? kMaxPrecision : a->i));
        else
          ok = false;
      } else {
        s.precision = ReadNumber(p);
      }
    }
    if (s.width > kMaxWidth) s.width = kMaxWidth;
    if (s.precision > kMaxPrecision) s.precision = kMaxPrecision;
    if (*p && std::strchr("FNhlLZ", *p)) s.size = *p++;
    if (!*p || !std::strchr("tTrRdiouxXfegEGcsnp", *p)) {
      if (*p) ++p;
      w.Put(start, p - start);
      continue;
    }
    s.conv = *p++;
    if (s.conv == 'r' || s.conv == 'R') {
      if (*p) s.fill = *p++;
    }
    if (!ok) {
      w.Put(start, p - start);
      continue;
    }
    const FmtArg* a = nullptr;
    switch (s.conv) {
      case 'T': w.PutRepeat(' ', s.width); break;
      case 'R': w.PutRepeat(s.fill, s.width); break;
      case 't':
      case 'r': {
        const int col = w.Column();
        if (s.width > col) w.PutRepeat(s.conv == 't' ? ' ' : s.fill, s.width - col);
        break;
      }
      case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'c':
        if (s.size != 'Z' && s.size != 'L' && (a = args.Take(FmtArg::Kind::Int)))
          PutInteger(w, s, a->i);
        else
          w.Put(start, p - start);
        break;
      case 's':
        if (s.size != 'Z' && s.size != 'L' && (a = args.Take(FmtArg::Kind::Str)))
          PutString(w, s, a->s);
        else
          w.Put(start, p - start);
        break;
      case 'p':
        if ((a = args.Take(FmtArg::Kind::Ptr)))
          PutFormatted(w, "%p", a->p, false, 0);
        else
          w.Put(start, p - start);
        break;
      case 'f': case 'e': case 'g': case 'E': case 'G':
        if (s.size == 'Z') {
          if ((a = args.Take(FmtArg::Kind::Complex)))
            PutComplex(w, s, a->c);
          else
            w.Put(start, p - start);
        } else if (s.size != 'L' && s.size != 'h' && (a = args.Take(FmtArg::Kind::Double))) {
          PutReal(w, s, a->d, s.conv);
        } else {
          w.Put(start, p - start);
        }
        break;
      default:  // %n never writes through an argument
        w.Put(start, p - start);
        break;
    }
  }
}

void RunLine(const char* format, FmtArgList args) {
  Writer w{Writer::kLine};
  ArgCursor cursor(args);
  RunEngine(w, format ? format : "", cursor, 0);
}

}  // namespace

OutputSink SetOutputSink(OutputSinkFn callback, void* data) { return SetOutputSink(OutputSink{callback, data}); }
OutputSink SetOutputSink(OutputSink sink) {
  OutputSink old = g_sink;
  g_sink = sink;
  return old;
}
OutputSink CurrentOutputSink() { return g_sink; }

void SetOutputCapture(std::FILE* stream) { g_capture = stream; }

void SetUnitSinkBinding(const UnitSinkBinding& binding) { g_units = binding; }

UnitSinkResolver SetUnitSinkResolver(UnitSinkResolver resolver) {
  UnitSinkResolver old = g_unit_resolver;
  g_unit_resolver = resolver ? resolver : UnitWriterSink;
  return old;
}

void SetOutputUnit(IOUnit* unit) { g_sink = unit ? g_unit_resolver(unit) : OutputSink{}; }

void FlushOutputLine() {
  if (g_string_target) {
    g_string_line_start = g_string_target->size();
    return;
  }
  FlushLineBuffer();
}

void OutputNewPage() {
  g_string_target = nullptr;
  FlushLineBuffer();
  SendToSink(kSinkNewPage, "");
}

// The sink takes a line as a C string: a NUL byte put in it (one echoed from
// a program line, say) would cut off the rest of the line and its end, so it
// is left out.
void OutputPutCharSlow(char c) {
  if (c == 0) return;
  Writer w{Writer::kLine};
  w.Put(&c, 1);
}

void OutputPutChar(int ch) { OutputPutCharInline(ch); }

void OutputPutText(const char* text, size_t n) {
  g_string_target = nullptr;
  Writer w{Writer::kLine};
  // Without its NUL bytes, as OutputPutChar.
  while (const void* nul = std::memchr(text, 0, n)) {
    const size_t k = static_cast<size_t>(static_cast<const char*>(nul) - text);
    w.Put(text, k);
    text += k + 1;
    n -= k + 1;
  }
  w.Put(text, n);
}

int OutputColumn() {
  if (g_string_target) return static_cast<int>(g_string_target->size() - g_string_line_start);
  return g_pos;
}

void OutputPrintfV(const char* format, FmtArgList args) {
  PumpMessagesPeriodically(pumpmode::kOutputLine);
  g_string_target = nullptr;
  RunLine(format, args);
}

void UnitPrintfV(IOUnit* unit, const char* format, FmtArgList args) {
  g_string_target = nullptr;
  if (!unit) {
    OutputPrintfV(format, args);
    return;
  }
  const OutputSink unit_sink = g_unit_resolver(unit);
  if (SameSink(unit_sink, g_sink)) {
    OutputPrintfV(format, args);
    return;
  }
  PumpMessagesPeriodically(pumpmode::kOutputLine);
  // The unit gets its own line: text pending for the current sink waits
  // aside and comes back afterwards, so the two outputs never mix.
  struct Saved {
    OutputSink sink;
    char line[kOutputLineMax + 1];
    int pos;
    const OutputSink* outer = g_outer_sink;
    Saved() : sink(g_sink), pos(g_pos) {
      std::memcpy(line, g_line, g_pos);
      g_pos = 0;
      g_outer_sink = &sink;
    }
    ~Saved() {
      g_outer_sink = outer;
      g_sink = sink;
      std::memcpy(g_line, line, pos);
      g_pos = pos;
    }
  } saved;
  g_sink = unit_sink;
  struct UnitLine {
    bool saved = g_unit_line;
    UnitLine() { g_unit_line = true; }
    ~UnitLine() { g_unit_line = saved; }
  } unit_line;
  RunLine(format, args);
  FlushLineBuffer();
}

void LeaveUnitLine() {
  if (!g_unit_line || !g_outer_sink) return;
  g_sink = *g_outer_sink;
  g_pos = 0;
  g_unit_line = false;
}

std::string FormatToStringV(const char* format, FmtArgList args) {
  std::string out;
  size_t line_start = 0;
  Writer w{Writer::kString};
  w.str = &out;
  w.str_line_start = &line_start;
  ArgCursor cursor(args);
  RunEngine(w, format ? format : "", cursor, 0);
  return out;
}

std::string FormatRealValue(double value, int width, int precision, char conv) {
  Spec s;
  s.width = width > 0 ? (width > kMaxWidth ? kMaxWidth : width) : -2;
  s.precision = precision >= 0 ? (precision > kMaxPrecision ? kMaxPrecision : precision) : -2;
  s.conv = conv;
  std::string out;
  size_t line_start = 0;
  Writer w{Writer::kString};
  w.str = &out;
  w.str_line_start = &line_start;
  PutReal(w, s, value, conv);
  return out;
}

std::string FormatIntegerValue(int64_t value, int width) {
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const size_t n = static_cast<size_t>(end - digits);
  std::string out;
  if (width > kMaxWidth) width = kMaxWidth;
  if (width > static_cast<int>(n)) out.assign(static_cast<size_t>(width) - n, ' ');
  out.append(digits, n);
  return out;
}

void FormatToBufferV(char* buffer, size_t size, const char* format, FmtArgList args) {
  if (size == 0) return;
  Writer w{Writer::kBuffer};
  w.buf = buffer;
  w.size = size;
  ArgCursor cursor(args);
  RunEngine(w, format ? format : "", cursor, 0);
  buffer[w.pos] = 0;
}

void BeginStringOutput(std::string* target) {
  g_string_target = target;
  g_string_line_start = target ? target->size() : 0;
}

void EnginePrintfV(const char* format, FmtArgList args) {
  if (!g_string_target) {
    OutputPrintfV(format, args);
    return;
  }
  Writer w{Writer::kString};
  w.str = g_string_target;
  w.str_line_start = &g_string_line_start;
  ArgCursor cursor(args);
  RunEngine(w, format ? format : "", cursor, 0);
}

void EndStringOutput() { g_string_target = nullptr; }

bool PictureToFormat(std::string& text, int* width, int* decimals) {
  if (text.size() > kPictureMax) return false;
  const char* p = text.c_str();
  bool star = false;
  int before = 0, after = 0;
  bool point = false;
  if (*p == '*') {
    star = true;
    ++p;
  }
  for (; *p; ++p) {
    if (*p == '#') {
      if (star && !point) return false;
      (point ? after : before)++;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  char out[48];
  int w, d = after;
  if (star) {
    if (point) {
      std::snprintf(out, sizeof out, "%%.%dlf", after);
      w = -1;
    } else {
      std::snprintf(out, sizeof out, "%%lf");
      w = 0;
      d = 0;
    }
  } else if (!point) {
    if (before == 0) return false;
    std::snprintf(out, sizeof out, "%%%d.0lf", before);
    w = before;
    d = 0;
  } else {
    w = before + after + 1;
    std::snprintf(out, sizeof out, "%%%d.%dlf", w, after);
  }
  text = out;
  if (width) *width = w;
  if (decimals) *decimals = d;
  return true;
}

namespace {
// Width, precision, size letter and conversion of a real format such as
// "%10.3lf"; -1 where a part is absent.
struct RealFormat {
  int width = -1, precision = -1;
  char size = 0, conv = 0;
};
RealFormat ParseRealFormat(const char* f) {
  RealFormat r;
  if (!f) return r;
  const char* p = std::strchr(f, '%');
  if (!p) return r;
  ++p;
  while (*p == '-' || *p == '+' || *p == '^' || *p == '0' || *p == ' ') ++p;
  if (*p >= '0' && *p <= '9') r.width = ReadNumber(p);
  if (*p == '.') {
    ++p;
    r.precision = ReadNumber(p);
  }
  if (*p && std::strchr("FNhlLZ", *p)) r.size = *p++;
  r.conv = *p;
  return r;
}
}  // namespace

std::string FormatToPicture(const char* format) {
  const RealFormat r = ParseRealFormat(format);
  std::string out;
  if (r.width < 0) {
    out.assign(1, '*');
  } else {
    const int digits = r.precision < 0 ? r.width : r.width - r.precision - 1;
    if (digits > 0) out.append(digits, '#');
  }
  if (r.precision > 0) {
    out += '.';
    out.append(r.precision, '#');
  }
  return out;
}

int FormatWidthArgument(const char* text) {
  if (!text || !*text) return -1;
  const char* p = text + 1;
  if (*p < '0' || *p > '9') return -1;
  return ReadNumber(p);
}

std::string MergeRealFormat(const char* format, const char* model) {
  const RealFormat f = ParseRealFormat(format);
  const RealFormat m = ParseRealFormat(model);
  if (f.width < 0 && m.width < 0) return format ? format : "";
  const int mp = m.precision < 0 ? 0 : m.precision;
  const int width = m.width >= 0 ? m.width : f.width + 1 - (f.precision > 0 ? f.precision : 0) + mp + 1;
  char out[64];
  // The format keeps its own size letter and conversion: a general format
  // stays general under a fixed model.
  char tail[3] = {f.size, f.conv, 0};
  if (!f.size) {
    tail[0] = f.conv;
    tail[1] = 0;
  }
  std::snprintf(out, sizeof out, "%%%d.%d%s", width, mp, tail);
  return out;
}
