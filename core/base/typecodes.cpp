/*
 * Reads type names into 16-bit codes, prints codes as names and decides whether one type is
 * accepted for another. Parsing pulls characters from a source with one step of look-ahead and
 * calls itself for the name in brackets. The keyword tables serve both directions: the first three
 * letters select a row when reading, the code when printing.
 */
#include "core/base/typecodes.h"

#include <cstdio>
#include <cstring>

#include "core/base/errors.h"

// Row order matters where codes repeat, because printing takes the first match: 0x32 prints as
// SYMMETRIC, 0x21 as IMATRIX and 0x11 as INDEX, though PACKED, TABLE and RLIST are read to the
// same codes.
const TypeKeyword kBaseTypeTable[24] = {
    {"INT", "INTEGER", 0x01},  {"REA", "REAL", 0x02},      {"COM", "COMPLEX", 0x03},     {"LAB", "LABEL", 0x04},
    {"STR", "STRING", 0x05},   {"EQU", "EQUATION", 0x06},  {"MOD", "MODEL", 0x07},       {"PAR", "PARMSET", 0x08},
    {"FRM", "FRML", 0x52},     {"REC", "RECTANGULAR", 0x22}, {"SYM", "SYMMETRIC", 0x32}, {"PAC", "PACKED", 0x32},
    {"VEC", "VECTOR", 0x12},   {"CVE", "CVECTOR", 0x13},   {"CMA", "CMATRIX", 0x23},     {"LVE", "LVECTOR", 0x14},
    {"IND", "INDEX", 0x11},    {"IMA", "IMATRIX", 0x21},   {"SER", "SERIES", 0x42},      {"CSE", "CSERIES", 0x43},
    {"LSE", "LSERIES", 0x44},  {"LIS", "LIST", 0x8001},    {"TAB", "TABLE", 0x21},       {"RLI", "RLIST", 0x11},
};

const TypeKeyword kAggregateTable[7] = {
    {"VEC", "VECTOR", 1}, {"REC", "RECTANGULAR", 2}, {"SYM", "SYMMETRIC", 3}, {"PAC", "PACKED", 3},
    {"SER", "SERIES", 4}, {"FRM", "FRML", 5},        {"", "MATRIX", 6},
};

namespace {
constexpr int kWordMax = 16;
// Indexed by base code; entry 6 (equation) is 0x1C, that is 0x04 + 0x08 + 0x10 of the kBase bits.
const uint8_t kBaseAttr[16] = {0x01, 0x01, 0x01, 0x01, 0x02, 0x02, 0x1C, 0x0C, 0x0C, 0, 0x01, 0x20, 0, 0, 0x20, 0x20};
const uint8_t kAggAttr[16] = {0x00, 0x03, 0x07, 0x07, 0x6A, 0x1A, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0};

class TextSource : public TypeNameSource {
 public:
  explicit TextSource(const char* text) : text_(text ? text : ""), pos_(0) {}
  int GetChar() override {
    const unsigned char c = static_cast<unsigned char>(text_[pos_]);
    if (!c) {
      ++pos_;  // UngetChar steps back over the end too
      return -1;
    }
    ++pos_;
    return c;
  }
  void UngetChar(int) override {
    if (pos_ > 0) --pos_;
  }
  // Reading the end moves pos_ one past the text, so the answer is cut back to the length.
  size_t Position() const { return pos_ > std::strlen(text_) ? std::strlen(text_) : pos_; }

 private:
  const char* text_;
  size_t pos_;
};

bool WordChar(int c, bool first) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '%') return true;
  if (first) return false;
  return (c >= '0' && c <= '9') || c == '$' || c == '_';
}

// The character returned is already consumed, so a caller that does not want it must put it back.
// Line ends are not skipped.
int SkipBlanks(TypeNameSource& s) {
  int c;
  do c = s.GetChar();
  while (c == ' ' || c == '\t');
  return c;
}

bool KeyMatches(const char* word, const char* key) {
  // An empty key would otherwise have to be compared; this keeps the MATRIX row for printing only.
  if (!key[0]) return false;
  return std::strncmp(word, key, 3) == 0 && std::strlen(word) >= 3;
}

const char* BaseName(TypeCode code) {
  for (const auto& row : kBaseTypeTable)
    if (row.code == code) return row.name;
  return nullptr;
}
}  // namespace

uint8_t BaseTypeAttributes(TypeCode base) { return base < 16 ? kBaseAttr[base] : 0; }
uint8_t AggregateAttributes(uint16_t aggregate) { return aggregate < 16 ? kAggAttr[aggregate] : 0; }

// The bracket must follow the word directly: in "VECTOR [REAL]" the blank ends the word and the
// result is plain VECTOR, 0x12. For VECTOR[SERIES[REAL]] the inner call gives 0x42, and composing
// it with aggregate 1 gives 0x142.
TypeCode ParseTypeName(TypeNameSource& source) {
  char word[kWordMax + 1];
  int len = 0;
  int c = SkipBlanks(source);
  // Letters past the sixteenth are read but not stored, so a long word is still consumed whole.
  for (bool first = true; c >= 0 && WordChar(c, first); first = false, c = source.GetChar())
    if (len < kWordMax) word[len++] = static_cast<char>((c >= 'a' && c <= 'z') ? c - 32 : c);
  word[len] = 0;
  if (len == 0) {
    source.UngetChar(c);
    RaiseSyntaxError(103);
  }
  if (c == '[') {
    const TypeCode inner = ParseTypeName(source);
    c = SkipBlanks(source);
    if (c != ']') {
      source.UngetChar(c);
      RaiseSyntaxError(110);
    }
    const TypeKeyword* agg = nullptr;
    for (const auto& row : kAggregateTable)
      if (KeyMatches(word, row.key)) {
        agg = &row;
        break;
      }
    if (!agg) RaiseSyntaxError(108, word);
    // An inner code of 256 or more already holds two aggregates, and LIST (0x8001) is turned away
    // by the same test.
    if (inner >= 256 || TypeAggregate(TypeBase(inner)) != 0) RaiseError(127);
    return TypeCompose(inner, agg->code);
  }
  source.UngetChar(c);
  for (const auto& row : kBaseTypeTable)
    if (KeyMatches(word, row.key)) return row.code;
  RaiseSyntaxError(109, word);
}

TypeCode ParseTypeNameOrNone(TypeNameSource& source) {
  const int c = SkipBlanks(source);
  // Only the last character goes back; the blanks before it stay consumed.
  source.UngetChar(c);
  if (c < 0 || c == '\n' || c == '\r') return 0;
  return ParseTypeName(source);
}

TypeCode ParseTypeNameText(const char* text, size_t* consumed) {
  TextSource source(text);
  const TypeCode t = ParseTypeName(source);
  if (consumed) *consumed = source.Position();
  return t;
}

char* TypeNameText(TypeCode code, char* buffer) {
  const TypeCode t = code & kTypeMask;
  if (const char* name = BaseName(t)) {
    std::strcpy(buffer, name);
    return buffer;
  }
  // These come before the split into aggregate and base, which would print 0x603 as
  // MATRIX(COMPLEX).
  switch (t) {
    case kTypeFunction: std::strcpy(buffer, "Function"); return buffer;
    case kTypeEntryValue: std::strcpy(buffer, "Entry Value"); return buffer;
    case kTypeAny: std::strcpy(buffer, "Any"); return buffer;
    case kTypeScalar: std::strcpy(buffer, "Scalar"); return buffer;
    case kTypeEquationOrFrml: std::strcpy(buffer, "EQUATION or FRML"); return buffer;
    default: break;
  }
  const uint16_t agg = TypeAggregate(t);
  for (const auto& row : kAggregateTable) {
    if (row.code != agg) continue;
    const char* base = BaseName(TypeBase(t));
    // The base may itself be an aggregate code: 0x142 prints as VECTOR(SERIES).
    std::snprintf(buffer, 48, "%s(%s)", row.name, base ? base : "REAL");
    return buffer;
  }
  return buffer;
}

// Not symmetric: "any" is accepted only on the required side, b. VECTOR (0x12) fits RECTANGULAR
// (0x22), as both are arrays of base 2, but not CVECTOR (0x13), whose base differs. SERIES and
// FRML share none of the tested bits.
bool TypesCompatible(TypeCode a, TypeCode b) {
  if (a == b || b == kTypeAny) return true;
  const uint8_t aa = AggregateAttributes(TypeAggregate(a)), ab = AggregateAttributes(TypeAggregate(b));
  const bool same_kind = ((aa & ab) & (kAggIsArray | kAggFormula | kAggSeriesBit2)) != 0;
  if (!same_kind) return false;
  // Scalars have aggregate 0, which carries none of these bits, so the
  // recursion always ends one level down.
  return TypeBase(b) == kTypeAny || TypesCompatible(TypeBase(a), TypeBase(b));
}

void RaiseTypeMismatch(TypeCode actual, TypeCode required) {
  // Both start empty because a code without a name leaves its buffer untouched.
  char want[48] = "", got[48] = "";
  TypeNameText(required, want);
  TypeNameText(actual, got);
  RaiseCompileOrRunError(122, want, got);
}
