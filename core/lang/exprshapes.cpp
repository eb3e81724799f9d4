// Expressions of one shape compile to the same words but for their numbers.
//
// A program of many lines such as "COMPUTE S = S + 12*0.5" compiles the same
// sequence of tokens again and again. Such an expression (a line of names of
// INTEGER and REAL variables, numbers, + - * / ^ = and parentheses) is read
// once as tokens; its shape (the tokens, the variables by name and symbol,
// each number by kind only) is looked up among the shapes compiled before,
// and a known shape gives its words with the numbers written in. A new shape
// is compiled by the compiler; with numbers, a second compilation of the same
// text with other numbers (no input read) shows which words carry each number
// and how (as written, negated, as a REAL): a shape whose words differ in any
// other way is never taken from the store. Any other text is given back to
// the reader unread and compiled as usual.
#include "core/lang/exprshapes.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/asciichars.h"
#include "core/base/errors.h"
#include "core/io/charinput.h"
#include "core/lang/exprcompile.h"
#include "core/lang/exprhost.h"
#include "core/lang/exprlex.h"
#include "core/lang/exprtokens.h"
#include "core/lang/exprtypes.h"

namespace {
// How a number is found in a word of the code.
enum class Form : uint8_t { kInteger, kNegatedInteger, kReal, kNegatedReal, kIntegerAsReal, kNegatedIntegerAsReal };
constexpr Form kForms[] = {Form::kInteger, Form::kNegatedInteger, Form::kReal, Form::kNegatedReal, Form::kIntegerAsReal,
                           Form::kNegatedIntegerAsReal};

struct Number {
  bool real = false;
  double r = 0.0;
  int32_t i = 0;
};

int64_t Bits(double d) {
  int64_t w;
  std::memcpy(&w, &d, sizeof w);
  return w;
}
int32_t Negated(int32_t v) { return static_cast<int32_t>(0u - static_cast<uint32_t>(v)); }

int64_t WordOf(const Number& n, Form f) {
  switch (f) {
    case Form::kInteger: return n.i;
    case Form::kNegatedInteger: return Negated(n.i);
    case Form::kReal: return Bits(n.r);
    case Form::kNegatedReal: return Bits(-n.r);
    case Form::kIntegerAsReal: return Bits(static_cast<double>(n.i));
    case Form::kNegatedIntegerAsReal: return Bits(static_cast<double>(Negated(n.i)));
  }
  return 0;
}

struct Hole {
  uint32_t pos;
  uint16_t number;
  Form form;
};

struct Shape {
  bool usable = false;
  int result_type = 0;
  std::vector<int64_t> code;
  std::vector<Hole> holes;
};

// Keys hold symbol addresses: a name that comes to mean another symbol
// makes another key. Kept small; emptied when full.
constexpr size_t kMaxShapes = 256;
constexpr size_t kMaxText = 240;
constexpr size_t kMaxNumbers = 32;
std::unordered_map<std::string, Shape> g_shapes;
// The shape found last, looked at first: lines of one shape often follow each other.
const std::string* g_last_key = nullptr;
const Shape* g_last_shape = nullptr;

// One line as read: every character taken from the reader, the key of its
// shape, the same text with other numbers, and its numbers.
struct Line {
  // Every character taken from the reader, and for each a 1 when it went into
  // the unechoed ring.
  char read[kMaxText + 8];
  uint8_t remembered[kMaxText + 8];
  size_t n = 0;
  UnechoedRing ring;       // the ring before the line was read
  bool keep_ring = false;  // the ring cannot be put back: the characters go back as read
  std::string key;
  std::vector<Number> numbers;
  std::vector<std::pair<uint32_t, uint32_t>> number_at;  // where each number stands in read
  int terminator = 0;
  // Characters of the file's buffer handed out ahead of the reader: taken
  // from it (InputTakePeeked) before any other character is read, and when
  // the line has been read.
  std::string_view run;
  size_t run_used = 0;
  bool run_quiet = false;
  bool run_upcase = false;
  void Clear() {
    n = 0;
    keep_ring = false;
    key.clear();
    numbers.clear();
    number_at.clear();
    terminator = 0;
    run = {};
    run_used = 0;
  }
  std::string Text(size_t from, size_t count) const { return std::string(read + from, count); }
};
// Reused from line to line: reading a line allocates nothing once they have grown.
Line g_line;

// Takes from the reader the characters handed out of the file's buffer.
void TakeRun(Line& line) {
  InputTakePeeked(line.run_used);
  line.run = {};
  line.run_used = 0;
}

// A character that can stand in a line of a shape; kExprEnd for any other
// (the reading stops there).
int Get(Line& line) {
  if (line.run_used < line.run.size() && IsRunChar(line.run[line.run_used])) {
    int c = static_cast<unsigned char>(line.run[line.run_used++]);
    if (line.run_upcase) c = AsciiToUpper(c);
    line.read[line.n] = static_cast<char>(c);
    line.remembered[line.n++] = line.run_quiet;
    if (line.n > kMaxText) return kExprEnd;
    return c;
  }
  if (!line.run.empty()) TakeRun(line);
  const uint32_t before = UnechoedCount();
  const int c = ExprGetChar();
  if (c == kExprEnd) return c;
  const uint32_t added = UnechoedCount() - before;
  line.read[line.n] = static_cast<char>(c);
  line.remembered[line.n++] = added != 0;
  // A line too long for the store takes the long way.
  if (line.n > kMaxText) return kExprEnd;
  // A '$' that joined the next line took the rest of its line into the ring:
  // the ring stays as it is now, and the line takes the long way.
  if (added > 1) {
    line.keep_ring = true;
    return kExprEnd;
  }
  // What follows in the file's buffer is handed out from there.
  line.run = InputPeekPlainRun(&line.run_quiet);
  return c;
}

// Gives every character read back to the reader, last first; the unechoed
// ring (an error shows it) gets them again as they are read again.
void GiveBack(const Line& line) {
  if (!line.keep_ring) RestoreUnechoed(line.ring);
  for (size_t k = line.n; k > 0; --k) {
    const int c = static_cast<unsigned char>(line.read[k - 1]);
    if (line.remembered[k - 1] && !line.keep_ring) InputUnreadRemembered(c);
    else InputUnreadChar(c);
  }
}

bool IsLetter(int c) { return c >= 0 && c < 256 && AsciiIsAlpha(c); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// The line with other numbers, for the second compilation, and those numbers.
std::string ProbeText(const Line& line, std::vector<Number>& probes) {
  std::string text;
  size_t from = 0;
  for (size_t k = 0; k < line.numbers.size(); ++k) {
    const Number& n = line.numbers[k];
    int32_t v = 1000003 + static_cast<int32_t>(k) * 7919;
    if (n.real ? n.r == v + 0.25 : n.i == v) ++v;
    text.append(line.read + from, line.number_at[k].first - from);
    text += std::to_string(v) + (n.real ? ".25 " : " ");
    from = line.number_at[k].second;
    probes.push_back(n.real ? Number{true, v + 0.25, 0} : Number{false, static_cast<double>(v), v});
  }
  // Up to the terminator, which is left out.
  const size_t end = line.n == 0 ? 0 : line.n - 1;
  if (end > from) text.append(line.read + from, end - from);
  return text;
}

bool ReadTokens(Line& line);

// Reads the line as tokens of a shape; false (everything given back) for a
// text outside them. What the file's buffer holds of the line is scanned in
// place and taken from the reader in one run, exactly the characters the
// tokens read.
bool ReadLine(Line& line) {
  line.run = InputPeekPlainRun(&line.run_quiet);
  line.run_upcase = InputUpcasing();
  const bool ok = ReadTokens(line);
  TakeRun(line);
  return ok;
}

bool ReadTokens(Line& line) {
  int c = Get(line);
  for (;;) {
    if (line.numbers.size() > kMaxNumbers) return false;
    while (c == ' ' || c == '\t' || c == '\r') c = Get(line);
    if (c == '\n' || c == ';') {
      line.terminator = c;
      return true;
    }
    if (IsLetter(c) || c == '%') {
      char name[17];
      size_t n = 0;
      bool first = true;
      while (IsLetter(c) || IsDigit(c) || c == '%' || (!first && c == '_')) {
        if (n < 16) name[n++] = static_cast<char>(AsciiToUpper(c));
        first = false;
        c = Get(line);
      }
      name[n] = '\0';
      // A '$' in a name keeps how it was read only while it is the last one read.
      if (c == '$') return false;
      HostSymbol sym;
      if (!HostLookupName(name, &sym) || sym.kind != tok::T_VAR) return false;
      if (sym.type != et::kInteger && sym.type != et::kReal) return false;
      line.key += 'N';
      line.key.append(name, n + 1);
      line.key.append(reinterpret_cast<const char*>(&sym.data), sizeof sym.data);
      line.key += static_cast<char>(sym.type);
      continue;
    }
    if (IsDigit(c)) {
      const size_t begin = line.n - 1;
      bool dot = false;
      uint64_t small = 0;  // the value, while it has at most 9 digits
      while (IsDigit(c)) {
        if (small < 1000000000) small = small * 10 + static_cast<uint64_t>(c - '0');
        c = Get(line);
      }
      if (c == '.') {
        dot = true;
        c = Get(line);
        while (IsDigit(c)) c = Get(line);
      }
      // Exponents, dotted operators and whatever else follows a number take the long way.
      if (IsLetter(c) || c == '.' || c == '_' || c == '$' || c == '%') return false;
      const size_t end = line.n - 1;
      Number n;
      if (!dot && end - begin <= 9) {
        n = Number{false, static_cast<double>(small), static_cast<int32_t>(small)};
      } else {
        const ScannedNumber s = NumberFromText(line.Text(begin, end - begin), dot, false);
        n = Number{s.is_real, s.real, s.integer};
      }
      line.key += n.real ? 'R' : 'I';
      line.numbers.push_back(n);
      line.number_at.emplace_back(static_cast<uint32_t>(begin), static_cast<uint32_t>(end));
      continue;
    }
    switch (c) {
      case '+': case '-': case '*': case '/': case '=': case '^': case '(': case ')': {
        const int next = Get(line);
        // Two-character operators (**, *=, +=, -=, ->, /=, //, ==) take the long way.
        if ((c == '*' && (next == '*' || next == '=')) || (c == '/' && (next == '/' || next == '=')) ||
            ((c == '+' || c == '=') && next == '=') || (c == '-' && (next == '=' || next == '>')))
          return false;
        line.key += static_cast<char>(c);
        c = next;
        continue;
      }
      default: return false;
    }
  }
}

// Where the second compilation's words differ from the first's, each must be
// one number in one form; every number must be found.
bool FindHoles(const Line& line, const std::vector<Number>& probes, const std::vector<int64_t>& a,
               const std::vector<int64_t>& b, Shape& shape) {
  if (a.size() != b.size()) return false;
  std::vector<bool> found(line.numbers.size(), false);
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    bool matched = false;
    for (size_t k = 0; k < line.numbers.size() && !matched; ++k) {
      if (probes[k].real != line.numbers[k].real) return false;
      for (Form f : kForms) {
        const bool real_form = f == Form::kReal || f == Form::kNegatedReal;
        if (real_form != line.numbers[k].real) continue;
        if (WordOf(line.numbers[k], f) == a[i] && WordOf(probes[k], f) == b[i]) {
          shape.holes.push_back(Hole{static_cast<uint32_t>(i), static_cast<uint16_t>(k), f});
          found[k] = true;
          matched = true;
          break;
        }
      }
    }
    if (!matched) return false;
  }
  for (bool f : found)
    if (!f) return false;
  return true;
}
}  // namespace

int CompileThroughShapes(int template_word, int context, int (*compile)(int, int)) {
  if (!ExprReadsStatements()) return compile(template_word, context);
  Line& line = g_line;
  line.Clear();
  SaveUnechoed(line.ring);
  line.key.append(reinterpret_cast<const char*>(&template_word), sizeof template_word);
  line.key.append(reinterpret_cast<const char*>(&context), sizeof context);
  if (!ReadLine(line)) {
    GiveBack(line);
    return compile(template_word, context);
  }
  const Shape* found = nullptr;
  auto it = g_shapes.end();
  if (g_last_key && *g_last_key == line.key) {
    found = g_last_shape;
  } else {
    it = g_shapes.find(line.key);
    if (it != g_shapes.end() && it->second.usable) {
      found = &it->second;
      g_last_key = &it->first;
      g_last_shape = found;
    }
  }
  if (found) {
    const Shape& shape = *found;
    SetCompiledExpression(shape.code.data(), shape.code.size(), shape.result_type);
    std::vector<int64_t>& code = CurrentExpressionCode();
    for (const Hole& h : shape.holes) code[h.pos] = WordOf(line.numbers[h.number], h.form);
    ExprUngetChar(line.terminator);
    return 1;
  }
  GiveBack(line);
  // The compilations below may read lines of their own: this one is kept apart.
  const Line kept = line;
  const bool known = it != g_shapes.end();
  const int result = compile(template_word, context);
  if (result != 1 || known) return result;
  if (g_shapes.size() >= kMaxShapes) {
    g_shapes.clear();
    g_last_key = nullptr;
    g_last_shape = nullptr;
  }
  Shape& shape = g_shapes[kept.key];
  shape.code = CurrentExpressionCode();
  shape.result_type = CompiledResultType();
  if (kept.numbers.empty()) {
    shape.usable = true;
    return result;
  }
  std::vector<Number> probes;
  const std::string probe_text = ProbeText(kept, probes);
  int probe_result = 0;
  {
    ExprTextInput probe(probe_text);
    probe_result = compile(template_word, context);
  }
  std::vector<int64_t> other = CurrentExpressionCode();
  const int other_type = CompiledResultType();
  SetCompiledExpression(shape.code.data(), shape.code.size(), shape.result_type);
  shape.usable = probe_result == 1 && other_type == shape.result_type && FindHoles(kept, probes, shape.code, other, shape);
  return result;
}
