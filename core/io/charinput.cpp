#include "core/io/charinput.h"

#include <cstring>
#include <vector>

#include "core/base/asciichars.h"
#include "core/base/errors.h"
#include "core/io/inputstack.h"

namespace charinput_detail {
size_t g_base = 0;
size_t g_top = 0;
}  // namespace charinput_detail

namespace {
using charinput_detail::g_base;
using charinput_detail::g_top;
// Grows as needed: alias texts and formula checks push whole texts back.
// An entry is a byte, with kLiteralDollar added to a '$' that stands inside a
// name or a quoted string, so that it keeps that reading when read again.
std::vector<uint16_t> g_stack;
constexpr uint16_t kLiteralDollar = 0x100;
// A character given back that goes into the unechoed ring when read again.
constexpr uint16_t kRemembered = 0x200;

bool g_upcase = false;
bool g_continuation = false;
bool g_newline_holding = true;
bool g_at_end = false;
InputFilterFn g_filter = ContinuationFilter;
// The filter only looks at '$': every other character goes straight back.
bool g_plain_filter = true;
StatementEndFn g_statement_end = IsStatementEnd;

void Push(int ch, bool literal = false) {
  if (g_top >= g_stack.size()) g_stack.resize(g_stack.empty() ? 512 : g_stack.size() * 2);
  g_stack[g_top++] = static_cast<uint16_t>((ch & 0xFF) | (literal ? kLiteralDollar : 0));
}

// Only a '$' outside names and quoted strings continues a line. The reader
// follows the source text as it arrives (pushed-back characters are not seen
// twice) to tell where a '$' stands: inside quotes, or after name characters
// of a word that began with a letter or '%' (after a number it continues).
// The state: outside quotes in no word, in a name, in a number; inside double
// or single quotes.
constexpr uint8_t kInNone = 0, kInName = 1, kInNumber = 2, kInDoubleQuote = 3, kInSingleQuote = 4;
uint8_t g_context = kInNone;
// How the last '$' handed out was read, for a caller that pushes it back.
bool g_last_dollar_literal = false;

// The state after each byte: one table look-up a character. A line end
// starts afresh; a '$' changes nothing.
struct SourceTransitions {
  uint8_t next[5][256];
  constexpr SourceTransitions() : next() {
    for (int s = 0; s < 5; ++s) {
      for (int c = 0; c < 256; ++c) {
        uint8_t to;
        if (c == '\n') {
          to = kInNone;
        } else if (s == kInDoubleQuote || s == kInSingleQuote) {
          to = c == (s == kInDoubleQuote ? '"' : '\'') ? kInNone : static_cast<uint8_t>(s);
        } else if (c == '"' || c == '\'') {
          to = c == '"' ? kInDoubleQuote : kInSingleQuote;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '%') {
          to = s == kInNone ? kInName : static_cast<uint8_t>(s);
        } else if (c >= '0' && c <= '9') {
          to = s == kInNone ? kInNumber : static_cast<uint8_t>(s);
        } else if (c == '_' || c == '$') {
          to = static_cast<uint8_t>(s);
        } else {
          to = kInNone;
        }
        next[s][c] = to;
      }
    }
  }
};
constexpr SourceTransitions kSource{};
// A '$' read in state s stands inside a name or a quoted string.
constexpr bool DollarIsLiteralIn(uint8_t s) { return s != kInNone && s != kInNumber; }

// Takes in one character of the source; true for a '$' inside a name or a
// quoted string.
inline bool TrackSource(int ch) {
  if (ch < 0 || ch > 0xFF) {
    g_context = kInNone;
    return false;
  }
  const uint8_t s = g_context;
  g_context = kSource.next[s][ch];
  return ch == '$' && DollarIsLiteralIn(s);
}

inline int RawGet(bool* literal) {
  if (g_top > g_base) {
    const uint16_t entry = g_stack[--g_top];
    *literal = (entry & kLiteralDollar) != 0;
    if (entry & kRemembered) [[unlikely]] RememberUnechoed(entry & 0xFF);
    return entry & 0xFF;
  }
  const int ch = ReadInputChar();
  *literal = TrackSource(ch);
  return ch;
}

bool IsBlank(int ch) { return ch == ' ' || ch == '\t'; }

// Saves a reader flag and restores it on scope exit.
struct FlagScope {
  bool& flag;
  bool saved;
  FlagScope(bool& f, bool value) : flag(f), saved(f) { flag = value; }
  ~FlagScope() { flag = saved; }
};
}  // namespace


void SetInputFilter(InputFilterFn filter) {
  g_filter = filter;
  g_plain_filter = filter == ContinuationFilter || !filter;
}
void SetStatementEndTest(StatementEndFn test) { g_statement_end = test; }

bool ContinuationFilter(int ch) {
  if (ch != '$' || !g_continuation) return false;
  InputClearPushback();
  SetInputPromptKind(kPromptContinuation);
  for (;;) {
    const int c = ReadInputChar();
    if (c == '\n' || c == kEndOfInput) break;
  }
  g_context = kInNone;
  return true;
}

bool IsStatementEnd(int ch) { return ch == ';'; }

namespace {
// The whole of InputGetChar, for what the short way below leaves.
[[gnu::noinline]] int GetCharSlow(int ch, bool literal) {
  while (ch != kEndOfInput && !literal && g_filter && (ch == '$' || g_filter != ContinuationFilter) && g_filter(ch))
    ch = RawGet(&literal);
  if (ch == '$') g_last_dollar_literal = literal;
  if (ch == kEndOfInput) {
    g_at_end = true;
    return ch;
  }
  if (ch == '\n' && g_newline_holding) InputUnreadChar('\n');
  if (g_upcase) ch = AsciiToUpper(ch);
  return ch;
}

// A character no filter takes, that sets no flag and is given back as read.
inline bool IsPlainChar(int ch) { return ch != '$' && ch != '\n' && ch <= 0xFF && ch >= 0; }
}  // namespace

int InputGetChar() {
  // Every character of a program comes through here: one inside a line of a
  // plain file, with a filter that only looks at '$', goes straight back.
  if (g_top <= g_base) [[likely]] {
    const int ch = ReadPlainFileChar();
    if (ch != kNeedsLongWay) [[likely]] {
      const uint8_t s = g_context;
      g_context = kSource.next[s][ch];
      if (ch != '$' && g_plain_filter) [[likely]] return g_upcase ? AsciiToUpper(ch) : ch;
      return GetCharSlow(ch, ch == '$' && DollarIsLiteralIn(s));
    }
  }
  bool literal;
  int ch;
  if (g_top <= g_base) {
    // The short way above has declined this one.
    ch = ReadInputCharSlow();
    literal = TrackSource(ch);
  } else {
    ch = RawGet(&literal);
  }
  if (g_plain_filter && IsPlainChar(ch)) return g_upcase ? AsciiToUpper(ch) : ch;
  return GetCharSlow(ch, literal);
}

int InputNextChar() { return InputGetChar(); }

std::string_view InputPeekPlainRun(bool* quiet) {
  *quiet = false;
#if defined(__GLIBC__)
  // The stream's own buffer is looked at in place (glibc's FILE): a line of a
  // program is then scanned, counted and echoed as one run instead of a
  // character at a time. Elsewhere every character takes InputGetChar.
  using namespace input_detail;
  IOUnit* u = g_current_input;
  if (g_top > g_base || !g_plain_filter || !IsPlainFileUnit(u) || u->at_line_start) return {};
  if (g_echo_mode != kEchoOut && g_echo_mode != kEchoQuiet) return {};
  const std::FILE* f = static_cast<const std::FILE*>(u->data);
  const char* begin = f->_IO_read_ptr;
  const char* end = f->_IO_read_end;
  if (!begin || begin >= end) return {};
  *quiet = g_echo_mode == kEchoQuiet;
  return std::string_view(begin, static_cast<size_t>(end - begin));
#else
  return {};
#endif
}

void InputTakePeeked(size_t n) {
#if defined(__GLIBC__)
  if (n == 0) return;
  using namespace input_detail;
  IOUnit* u = g_current_input;
  std::FILE* f = static_cast<std::FILE*>(u->data);
  const char* p = f->_IO_read_ptr;
  u->read_offset += static_cast<int64_t>(n);
  ClearResetPending();
  if (g_echo_mode != kEchoOut) {
    for (size_t k = 0; k < n; ++k) RememberUnechoed(static_cast<unsigned char>(p[k]));
  } else if (output_detail::g_pos + n < static_cast<size_t>(kOutputLineMax)) {
    // The run holds no line end and fits the line: OutputPutCharInline's work at once.
    output_detail::g_string_target = nullptr;
    std::memcpy(output_detail::g_line + output_detail::g_pos, p, n);
    output_detail::g_pos += static_cast<int>(n);
  } else {
    for (size_t k = 0; k < n; ++k) OutputPutCharInline(static_cast<unsigned char>(p[k]));
  }
  uint8_t state = g_context;
  for (size_t k = 0; k < n; ++k) {
    const unsigned char ch = static_cast<unsigned char>(p[k]);
    // A character the one-by-one way treats otherwise was taken: a fault of the caller.
    if (!IsRunChar(static_cast<char>(ch))) [[unlikely]] MOLV_PROGRAM_BUG();
    state = kSource.next[state][ch];
  }
  g_context = state;
  f->_IO_read_ptr += n;
#else
  (void)n;
#endif
}

bool InputUpcasing() { return g_upcase; }

bool InputSetUpcase(bool on) {
  const bool old = g_upcase;
  g_upcase = on;
  return old;
}
bool InputSetContinuation(bool on) {
  const bool old = g_continuation;
  g_continuation = on;
  return old;
}
bool InputSetNewlineHolding(bool on) {
  const bool old = g_newline_holding;
  g_newline_holding = on;
  return old;
}
bool InputAtEnd() { return g_at_end; }
void InputClearEndFlag() { g_at_end = false; }

void InputClearPushback() {
  g_top = g_base;
  g_context = kInNone;
}

namespace {
[[gnu::noinline]] void UnreadSlow(int ch) {
  if (ch == kEndOfInput || ch < 0) return;
  if (ch == '\n' && g_top > g_base && g_stack[g_top - 1] == '\n') return;
  Push(ch, ch == '$' && g_last_dollar_literal);
}
}  // namespace

void InputUnreadChar(int ch) {
  // The lexers give back a character of almost every word: a plain one goes
  // straight onto the stack.
  if (ch != '\n' && ch != '$' && static_cast<unsigned>(ch) <= 0xFF && g_top < g_stack.size()) {
    g_stack[g_top++] = static_cast<uint16_t>(ch);
    return;
  }
  UnreadSlow(ch);
}

void InputUnreadRemembered(int ch) {
  InputUnreadChar(ch);
  if (g_top > g_base && (g_stack[g_top - 1] & 0xFF) == (ch & 0xFF)) g_stack[g_top - 1] |= kRemembered;
}

void InputUnreadString(const char* text) {
  for (size_t n = std::strlen(text); n > 0; --n) Push(static_cast<unsigned char>(text[n - 1]));
}

int InputPeekChar() {
  const int ch = InputGetChar();
  InputUnreadChar(ch);
  return ch;
}

void InputPushbackTerminator(int ch) {
  if (ch != kEndOfInput && g_statement_end && g_statement_end(ch))
    InputUnreadChar('\n');
  else
    InputUnreadChar(ch);
}

int InputSkipBlanks() {
  FlagScope hold(g_newline_holding, false);
  int ch;
  do {
    ch = InputGetChar();
  } while (IsBlank(ch));
  InputPushbackTerminator(ch);
  if (ch != kEndOfInput && g_statement_end && g_statement_end(ch)) return '\n';
  return ch;
}

int InputSkipLine(bool statement_mode) {
  FlagScope hold(g_newline_holding, false);
  FlagScope cont(g_continuation, statement_mode);
  for (;;) {
    const int ch = InputGetChar();
    if (ch == '\n' || ch == kEndOfInput) return ch;
    if (statement_mode && g_statement_end && g_statement_end(ch)) return ch;
  }
}

void SkipRestOfStatement() {
  FlagScope hold(g_newline_holding, false);
  FlagScope cont(g_continuation, true);
  for (;;) {
    const int ch = InputGetChar();
    if (ch == kEndOfInput) return;
    if (ch == '\n' || (g_statement_end && g_statement_end(ch))) {
      InputUnreadChar(ch);
      return;
    }
  }
}

int SkipToNextStatement() {
  bool comment = false;
  InputSkipLine(true);
  for (;;) {
    const int ch = InputSkipBlanks();
    if (ch == 0) {
      // An input level ended and was popped: compiled code below it goes on
      // where it stopped; a unit below it is read on.
      InputGetChar();
      if (GetInterpreterMode() == kModeRunning) return 0;
      continue;
    }
    if (ch == kEndOfInput) {
      if (comment) RaiseSyntaxError(132);
      return GetInterpreterMode() == kModeRunning ? 0 : kEndOfInput;
    }
    if (comment) {
      if (ch == '*') {
        InputGetChar();
        if (InputPeekChar() == '/') comment = false;
      }
      InputSkipLine(false);
      continue;
    }
    if (ch == '\n' || ch == '*') {
      InputSkipLine(false);
      continue;
    }
    if (ch == '/') {
      InputGetChar();
      if (InputPeekChar() == '*') {
        InputSkipLine(false);
        comment = true;
        continue;
      }
      InputUnreadChar('/');
    }
    return ch;
  }
}

int PeekNextStatementStart() {
  // Raw reads: no filter, upper-casing or held newline alters what is given
  // back, and an input level that ends is not popped under the caller.
  // Characters from the pushback go back onto it; those from the source go
  // back to the source, so that they outlive this level's pushback (an error
  // or a return drops it) and reach whichever level reads on.
  struct GiveBack {
    EndOfInputFn end_fn = SetEndOfInputCallback(nullptr);
    uint8_t context = g_context;
    std::vector<uint16_t> pushed;
    std::string source;
    ~GiveBack() {
      for (auto it = pushed.rbegin(); it != pushed.rend(); ++it) {
        if (g_top >= g_stack.size()) g_stack.resize(g_stack.empty() ? 512 : g_stack.size() * 2);
        g_stack[g_top++] = *it;
      }
      // The source is tracked again as it is read again.
      g_context = context;
      PutBackSourceChars(source);
      SetEndOfInputCallback(end_fn);
    }
  } back;
  auto get = [&back] {
    const bool from_pushback = g_top > g_base;
    bool literal = false;
    const int ch = RawGet(&literal);
    if (ch == kEndOfInput) return ch;
    if (from_pushback)
      back.pushed.push_back(static_cast<uint16_t>((ch & 0xFF) | (literal ? kLiteralDollar : 0)));
    else
      back.source += static_cast<char>(ch);
    return ch;
  };
  auto skip_line = [&get] {
    for (int ch = get(); ch != '\n' && ch != kEndOfInput && ch != 0;) ch = get();
  };
  // The scan starts at a statement start, as after the newline the
  // statement readers assume; blank lines, '*' lines and /* */ comments are
  // passed over as SkipToNextStatement passes them.
  bool comment = false;
  for (;;) {
    const int ch = get();
    if (ch == kEndOfInput || ch == 0) return kEndOfInput;
    if (ch == ' ' || ch == '\t' || ch == '\n' || (g_statement_end && g_statement_end(ch))) continue;
    if (comment || ch == '*') {
      const int next = ch == '*' ? get() : ch;
      if (comment && ch == '*' && next == '/') comment = false;
      if (next != '\n') skip_line();
      continue;
    }
    if (ch == '/' && get() == '*') {
      comment = true;
      skip_line();
      continue;
    }
    return ch;
  }
}

bool IsIdentifierChar(int ch) {
  return ch != kEndOfInput && ch >= 0 && ch < 256 && (AsciiIsAlnum(ch) || ch == '@');
}

int SkipIdentifierChars() {
  FlagScope hold(g_newline_holding, false);
  int ch;
  do {
    ch = InputGetChar();
  } while (IsIdentifierChar(ch));
  InputPushbackTerminator(ch);
  return ch;
}

bool IsBlankOrSemicolon(int ch) {
  return ch == '\t' || ch == '\n' || ch == '\r' || ch == ' ' || ch == ';';
}

int SkipSeparators() {
  FlagScope hold(g_newline_holding, false);
  int ch;
  do {
    ch = InputGetChar();
  } while (IsBlankOrSemicolon(ch));
  InputUnreadChar(ch);
  return ch;
}

bool IsNameCharacter(int ch, bool not_first) {
  if (ch < 0 || ch >= 256) return false;
  if (AsciiIsAlnum(ch) || ch == '%') return true;
  return not_first && (ch == '_' || ch == '$');
}

namespace {
// Reads a 16-character name or word into a blank-filled buffer; further
// characters are consumed and dropped.
template <class Accept>
bool ReadWord(char* buffer, Accept accept) {
  std::memset(buffer, ' ', kUnitNameLength);
  buffer[kUnitNameLength] = '\0';
  FlagScope cont(g_continuation, false);
  size_t n = 0;
  int ch;
  for (;;) {
    ch = InputGetChar();
    if (!accept(ch, n > 0)) break;
    if (n < kUnitNameLength) buffer[n] = static_cast<char>(AsciiToUpper(ch));
    ++n;
  }
  InputPushbackTerminator(ch);
  if (n < kUnitNameLength) buffer[n] = '\0';
  return n > 0;
}
}  // namespace

bool ReadSymbolName(char* buffer) { return ReadWord(buffer, IsNameCharacter); }

bool ReadBlankDelimitedWord(char* buffer) {
  return ReadWord(buffer, [](int ch, bool) { return ch != kEndOfInput && !IsBlankOrSemicolon(ch); });
}

bool ReadRawTextUntil(int delimiter, char* buffer, size_t max) {
  std::memset(buffer, ' ', max);
  buffer[max] = '\0';
  FlagScope cont(g_continuation, false);
  FlagScope fold(g_upcase, false);
  size_t n = 0;
  bool found = false;
  for (;;) {
    const int ch = InputGetChar();
    if (ch == kEndOfInput || ch == '\n') {
      InputUnreadChar(ch);
      break;
    }
    if (delimiter != 0 && ch == delimiter) {
      found = true;
      break;
    }
    if (n < max) buffer[n++] = static_cast<char>(ch);
  }
  buffer[n] = '\0';
  return found;
}

void PeekWordPrefix(int n, char* buffer) {
  FlagScope cont(g_continuation, false);
  std::string seen;
  int ch;
  for (;;) {
    ch = InputGetChar();
    if (ch == kEndOfInput || ch >= 256 || !AsciiIsAlnum(ch) || static_cast<int>(seen.size()) >= n) break;
    seen += static_cast<char>(ch);
  }
  InputUnreadChar(ch);
  InputUnreadString(seen.c_str());
  for (int i = 0; i < n; ++i)
    buffer[i] = i < static_cast<int>(seen.size()) ? static_cast<char>(AsciiToUpper(static_cast<unsigned char>(seen[i]))) : '\0';
  buffer[n] = '\0';
}

bool SameFirstThree(const char* a, const char* b) {
  for (int i = 0; i < 3; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == '\0') return true;
  }
  return true;
}

int FindThreeLetterKey(const char* key, const void* table, int count, size_t stride) {
  const char* p = static_cast<const char*>(table);
  for (int i = 0; i < count; ++i, p += stride)
    if (SameFirstThree(key, p)) return i;
  return -1;
}

void CopyThreeLetters(char* out, const char* in) {
  int i = 0;
  for (; i < 3 && in[i]; ++i) out[i] = in[i];
  for (; i < 4; ++i) out[i] = '\0';
}

std::string CopySubstring(const std::string& text, long start, long count) {
  const long len = static_cast<long>(text.size());
  if (start < 0) start += len;
  if (start < 0) start = 0;
  if (start >= len) return std::string();
  if (count < 0 || count > len - start) count = len - start;
  return text.substr(static_cast<size_t>(start), static_cast<size_t>(count));
}

void ReadThreeLetterWord(char* key) {
  std::memset(key, 0, 4);
  int n = 0;
  for (;;) {
    // The word's letters as one run where the file's buffer holds them.
    bool quiet;
    const std::string_view run = InputPeekPlainRun(&quiet);
    size_t k = 0;
    while (k < run.size() && AsciiIsAlnum(static_cast<unsigned char>(run[k]))) {
      if (n < 3) key[n++] = static_cast<char>(AsciiToUpper(static_cast<unsigned char>(run[k])));
      ++k;
    }
    InputTakePeeked(k);
    const int ch = InputGetChar();
    if (ch == kEndOfInput || ch < 0 || ch >= 256 || !AsciiIsAlnum(ch)) {
      InputUnreadChar(ch);
      return;
    }
    if (n < 3) key[n++] = static_cast<char>(AsciiToUpper(ch));
  }
}
