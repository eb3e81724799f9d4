/*
 * Translates between integer type codes and their written forms, and tests whether one code is
 * acceptable where another is wanted. One word table holds complete codes, the other holds
 * aggregate numbers to be combined with an element type. Parsing looks words up by their first
 * three letters and recurses for a bracketed element type; naming searches the same tables by
 * code.
 */
#include "core/exprtypes.h"

#include <cctype>
#include <cstring>

namespace et {
namespace {
struct TypeWord {
  const char* key;
  const char* name;
  int code;
};
// Row order matters where codes repeat: TypeName takes the first match, so 0x32 is named
// SYMMETRIC, not PACKED, and 0x21 IMATRIX, not TABLE.
const TypeWord kBaseWords[] = {
    {"INT", "INTEGER", 0x01},  {"REA", "REAL", 0x02},      {"COM", "COMPLEX", 0x03},   {"LAB", "LABEL", 0x04},
    {"STR", "STRING", 0x05},   {"EQU", "EQUATION", 0x06},  {"MOD", "MODEL", 0x07},     {"PAR", "PARMSET", 0x08},
    {"FRM", "FRML", 0x52},     {"REC", "RECTANGULAR", 0x22}, {"SYM", "SYMMETRIC", 0x32}, {"PAC", "PACKED", 0x32},
    {"VEC", "VECTOR", 0x12},   {"CVE", "CVECTOR", 0x13},   {"CMA", "CMATRIX", 0x23},   {"LVE", "LVECTOR", 0x14},
    {"IND", "INDEX", 0x11},    {"IMA", "IMATRIX", 0x21},   {"SER", "SERIES", 0x42},    {"CSE", "CSERIES", 0x43},
    {"LSE", "LSERIES", 0x44},  {"LIS", "LIST", 0x8001},    {"TAB", "TABLE", 0x21},     {"RLI", "RLIST", 0x11},
};
const TypeWord kAggregateWords[] = {
    {"VEC", "VECTOR", 1}, {"REC", "RECTANGULAR", 2}, {"SYM", "SYMMETRIC", 3}, {"PAC", "PACKED", 3},
    {"SER", "SERIES", 4}, {"FRM", "FRML", 5},        {"", "MATRIX", 6},
};

bool SameFirstThree(const char* a, const char* b) {
  for (int i = 0; i < 3; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == 0) return true;
  }
  return true;
}
}  // namespace

// The test is one-sided: kAny is accepted as b, not as a. Differing codes need an aggregate bit in
// common (0x01, 0x10 or 0x40), after which the element types are compared by recursion.
bool TypesCompatible(int a, int b) {
  a &= 0xFFFF;
  b &= 0xFFFF;
  if (a == b || b == kAny) return true;
  const int aa = AggregateBits(Aggregate(a)), ab = AggregateBits(Aggregate(b));
  if (((aa & 0x01) && (ab & 0x01)) || ((aa & 0x10) && (ab & 0x10)) || ((aa & 0x40) && (ab & 0x40))) {
    if (Base(b) == kAny) return true;
    return TypesCompatible(Base(a), Base(b));
  }
  return false;
}

std::string TypeName(int t) {
  t &= 0xFFF;
  for (const TypeWord& w : kBaseWords)
    if (w.code == t) return w.name;
  switch (t) {
    case 0: return "Function";
    case 10: return "Entry Value";
    case 11: return "Any";
    case 14: return "Scalar";
    case 0x603: return "EQUATION or FRML";
    default: break;
  }
  const int agg = Aggregate(t);
  for (const TypeWord& w : kAggregateWords) {
    if (w.code != agg) continue;
    const int base = Base(t);
    const char* bname = "REAL";
    for (const TypeWord& b : kBaseWords)
      if (b.code == base) {
        bname = b.name;
        break;
      }
    return std::string(w.name) + "(" + bname + ")";
  }
  return std::string();
}

int ParseTypeText(const char* text, int* used, int* error, std::string* word_out) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  char word[17] = {0};
  int n = 0;
  while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '%' || (n > 0 && (*p == '$' || *p == '_'))) {
    // Characters past the sixteenth are consumed but dropped, which keeps the terminating zero in
    // word.
    if (n < 16) word[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    ++p;
  }
  if (word_out) *word_out = word;
  if (n == 0) {
    *error = 103;
    return -1;
  }
  if (*p == '[') {
    int inner_used = 0;
    // For "VEC[REAL]" the inner call reads "REAL" and reports 4, so p moves 5 on to the ']' and
    // the whole text counts as 9 characters used.
    const int inner = ParseTypeText(p + 1, &inner_used, error, word_out);
    if (inner < 0) return -1;
    p += 1 + inner_used;
    while (*p == ' ') ++p;
    if (*p != ']') {
      *error = 110;
      return -1;
    }
    ++p;
    int agg = -1;
    for (const TypeWord& w : kAggregateWords)
      if (w.key[0] && SameFirstThree(word, w.key)) {
        agg = w.code;
        break;
      }
    if (agg < 0) {
      // The inner call has overwritten word_out with the element's word; the error concerns the
      // outer word, so that is put back.
      if (word_out) *word_out = word;
      *error = 108;
      return -1;
    }
    // An element may itself be an aggregate, but not one whose own base is an aggregate too.
    if (inner >= 256 || Aggregate(Base(inner)) != 0) {
      *error = 127;
      return -1;
    }
    *used = static_cast<int>(p - text);
    return Compose(inner, agg);
  }
  for (const TypeWord& w : kBaseWords)
    if (SameFirstThree(word, w.key)) {
      *used = static_cast<int>(p - text);
      return w.code;
    }
  if (word_out) *word_out = word;
  *error = 109;
  return -1;
}

}  // namespace et
