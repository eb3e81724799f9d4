/*
 * Feeds the compiler single characters from the installed source and cuts them into names, numbers
 * and strings. Reads and push-backs go through g_source, or through g_default while g_source has
 * no get function, so replacing the source redirects all the scanners at once. A scanner reads one
 * character past its item and pushes it back, except for a closing quote, which is consumed.
 * ScanNumber may push back three characters in a row, last read first, and a source has to accept
 * that. It only collects the text; NumberFromText makes the value.
 */
#include "core/lang/exprlex.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/base/asciichars.h"
#include "core/io/charinput.h"
#include "core/base/errors.h"

namespace {
// The interpreter's statement reader; its end of input (0xFFFF) reads as kExprEnd.
int ReaderGet(void*) {
  const int c = InputGetChar();
  return (c == 0xFFFF || c < 0) ? kExprEnd : c;
}
void ReaderUnget(void*, int ch) { InputUnreadChar(ch); }

// Starts empty, which selects g_default.
ExprCharSource g_source;
ExprCharSource g_default{&ReaderGet, &ReaderUnget, nullptr};

// The range test keeps kExprEnd and codes above 255 away from the character classification.
bool IsLetter(int c) { return c >= 0 && c < 256 && AsciiIsAlpha(c); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
}  // namespace

ExprCharSource SetExprCharSource(ExprCharSource source) {
  ExprCharSource old = g_source;
  g_source = source;
  return old;
}
void SetDefaultExprCharSource(ExprCharSource source) { g_default = source; }

// A text source makes this false, and CompileThroughShapes then calls the compiler directly.
bool ExprReadsStatements() {
  const ExprCharSource& s = g_source.get ? g_source : g_default;
  return s.get == &ReaderGet && s.unget == &ReaderUnget;
}

int ExprGetChar() {
  const ExprCharSource& s = g_source.get ? g_source : g_default;
  // The statement reader directly: every character of a program comes here.
  if (s.get == &ReaderGet) return ReaderGet(nullptr);
  return s.get ? s.get(s.data) : kExprEnd;
}
void ExprUngetChar(int ch) {
  // The end is not a character and is not stored, so callers can push back whatever they read
  // without testing it.
  if (ch == kExprEnd) return;
  const ExprCharSource& s = g_source.get ? g_source : g_default;
  if (s.unget == &ReaderUnget) return InputUnreadChar(ch);
  if (s.unget) s.unget(s.data, ch);
}
int ExprPeekChar() {
  const int c = ExprGetChar();
  ExprUngetChar(c);
  return c;
}

// The source keeps the address of this object, so it must stay where it is while installed; that
// is why copying is deleted. Nested inputs must end in reverse order, since each puts back the
// source it found.
ExprTextInput::ExprTextInput(std::string text) : text_(std::move(text)) {
  saved_ = SetExprCharSource(ExprCharSource{&ExprTextInput::Get, &ExprTextInput::Unget, this});
}
ExprTextInput::~ExprTextInput() { SetExprCharSource(saved_); }
std::string ExprTextInput::Rest() const {
  // The character pushed back last is read first, so the stack is reversed: after reading "ab" of
  // "abc" and pushing back b, then a, it holds "ba" and the rest is "abc".
  std::string r(pushed_.rbegin(), pushed_.rend());
  return r + text_.substr(pos_);
}
int ExprTextInput::Get(void* data) {
  auto* self = static_cast<ExprTextInput*>(data);
  if (!self->pushed_.empty()) {
    // Without the unsigned step a byte of 0xFF could become -1 and be taken for kExprEnd.
    const int c = static_cast<unsigned char>(self->pushed_.back());
    self->pushed_.pop_back();
    return c;
  }
  if (self->pos_ >= self->text_.size()) return kExprEnd;
  return static_cast<unsigned char>(self->text_[self->pos_++]);
}
void ExprTextInput::Unget(void* data, int ch) { static_cast<ExprTextInput*>(data)->pushed_.push_back(static_cast<char>(ch)); }

std::string ScanName() { return ScanName(ExprGetChar()); }

// Gives an empty name, with the character pushed back, when c cannot start one. A digit is
// accepted in first place, so a caller that wants a number must test for it beforehand.
std::string ScanName(int c) {
  std::string name;
  bool first = true;
  while (IsLetter(c) || IsDigit(c) || c == '%' || (!first && (c == '$' || c == '_'))) {
    if (name.size() < 16) name += static_cast<char>(AsciiToUpper(c));
    first = false;
    c = ExprGetChar();
  }
  ExprUngetChar(c);
  return name;
}

ScannedNumber ScanNumber() { return ScanNumber(ExprGetChar()); }

// Collects digits, one point and one exponent into text and leaves whatever follows unread; a
// second point ends the number, so "1.2.3" stops after 1.2.
ScannedNumber ScanNumber(int first_char) {
  std::string text;
  bool digit = false, dot = false, exponent = false;
  bool have_first = true;
  for (;;) {
    const int c = have_first ? first_char : ExprGetChar();
    have_first = false;
    if (IsDigit(c)) {
      text += static_cast<char>(c);
      digit = true;
      continue;
    }
    if (c == '.' && !dot && !exponent) {
      // "1.EQ.2": a point followed by a letter that does not start an exponent
      // belongs to a dotted operator.
      const int n1 = ExprGetChar();
      if (IsLetter(n1)) {
        const int n2 = ExprGetChar();
        const bool exp_letter = n1 == 'E' || n1 == 'e' || n1 == 'D' || n1 == 'd';
        const bool starts_exponent = exp_letter && (IsDigit(n2) || n2 == '+' || n2 == '-');
        // Pushed back in reverse order of reading. In "1.EQ.2" the Q shows that E starts no
        // exponent, so the point goes back too and 1 stays an INTEGER; in "1.E5" the 5 keeps the
        // point in the number.
        ExprUngetChar(n2);
        ExprUngetChar(n1);
        if (!starts_exponent) {
          ExprUngetChar(c);
          break;
        }
        text += '.';
        dot = true;
        continue;
      }
      text += '.';
      dot = true;
      // A digit after the point is the next character the loop would read.
      if (IsDigit(n1)) {
        text += static_cast<char>(n1);
        digit = true;
      } else {
        ExprUngetChar(n1);
      }
      continue;
    }
    if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && !exponent) {
      if (!digit) RaiseSyntaxError(114);
      // D is stored as E because the conversion functions know only E: "1D3" becomes "1E3", which
      // is 1000.
      text += 'E';
      exponent = true;
      const int s = ExprGetChar();
      if (s == '+' || s == '-') text += static_cast<char>(s);
      else ExprUngetChar(s);
      continue;
    }
    ExprUngetChar(c);
    break;
  }
  // Catches text without a single digit, such as a lone point.
  if (!digit) RaiseSyntaxError(114);
  return NumberFromText(text, dot, exponent);
}

ScannedNumber NumberFromText(const std::string& text, bool dot, bool exponent) {
  ScannedNumber n;
  // Nine digits reach at most 999999999, below the INTEGER limit of 2147483647, so the loop cannot
  // overflow.
  if (!dot && !exponent && text.size() <= 9) {
    // Fits an INTEGER, and its REAL reading is exact.
    int32_t v = 0;
    for (char ch : text) v = v * 10 + (ch - '0');
    n.integer = v;
    n.real = v;
    return n;
  }
  if (dot && !exponent && text.size() <= 16) {
    // At most 15 digits around the point: the digits as a whole number and a
    // power of ten are both exact doubles, so one division is the correctly
    // rounded value (what from_chars gives), without parsing again.
    int64_t m = 0;
    // The count of digits after the point stays -1 until the point is seen. "12.25" ends with m =
    // 1225 and after = 2, giving 1225 / 100.
    int digits = 0, after = -1;
    bool plain = true;
    for (char ch : text) {
      if (ch >= '0' && ch <= '9') {
        m = m * 10 + (ch - '0');
        ++digits;
        if (after >= 0) ++after;
      } else if (ch == '.' && after < 0) {
        after = 0;
      } else {
        plain = false;
        break;
      }
    }
    if (plain && digits > 0 && digits <= 15) {
      static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
      n.real = static_cast<double>(m) / kPow10[after < 0 ? 0 : after];
      n.is_real = true;
      return n;
    }
  }
  // Correctly rounded, as strtod; strtod still gives overflow and underflow
  // their values.
  const char* first = text.c_str();
  const char* last = first + text.size();
  const auto parsed = std::from_chars(first, last, n.real);
  // from_chars leaves the value unset when it is out of range, as for 1E400, and may stop before
  // the end of the text; strtod decides in both cases.
  if (parsed.ec != std::errc() || parsed.ptr != last) n.real = std::strtod(first, nullptr);
  if (dot || exponent) {
    n.is_real = true;
    return n;
  }
  // strtoll sets errno on overflow but does not clear it on success, so an old error would
  // otherwise turn a valid INTEGER into a REAL.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  // 2147483647 stays an INTEGER; 2147483648 becomes a REAL, whose value n.real already holds.
  if (errno != 0 || v > INT32_MAX || v < INT32_MIN) {
    n.is_real = true;
    return n;
  }
  n.integer = static_cast<int32_t>(v);
  return n;
}

std::string ScanString(int quote, const char* stops) {
  std::string text;
  for (;;) {
    const int c = ExprGetChar();
    if (quote != 0) {
      // The quote is consumed and not stored. There is no escape: a doubled quote ends the string
      // at its first character.
      if (c == quote) break;
      if (c == '\n' || c == kExprEnd) {
        const char q[2] = {static_cast<char>(quote), 0};
        RaiseSyntaxError(102, q);
      }
    } else if (c == '\n' || c == kExprEnd || c == 0 || (c > 0 && stops && std::strchr(stops, c))) {
      // The stop character still belongs to the caller, so it goes back. A zero character is
      // tested before strchr, which would otherwise match it to the terminator of stops.
      ExprUngetChar(c);
      break;
    }
    text += static_cast<char>(c);
  }
  return text;
}
