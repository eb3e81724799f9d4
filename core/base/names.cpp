/*
 * Handles 16-character names and general C strings in plain char buffers, folding only ASCII
 * letters. Name checks and comparisons stop at a NUL or after 16 characters, so they take both
 * padded fields and terminated names. Functions that build one name form from the other lean on
 * NamePad, NameUnpad and StrCopyN. Targets belong to the caller and mostly come without a size, so
 * the caller must provide the room.
 */
#include "core/base/names.h"

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {
int Upper(int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
int Lower(int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// Letters are upper-cased while the check runs, so a refused name may already be changed: "ab-c"
// returns false and is left as "AB-c".
bool CheckName(char* name, bool percent_inside) {
  if (!name) return false;
  int i = 0;
  for (; i < kNameLength && name[i] && name[i] != ' '; ++i) {
    const int c = static_cast<unsigned char>(name[i]);
    const bool ok = i == 0 ? (IsLetter(c) || c == '%')
                           : (IsLetter(c) || IsDigit(c) || c == '$' || c == '_' || (percent_inside && c == '%'));
    if (!ok) return false;
    name[i] = static_cast<char>(Upper(c));
  }
  if (i == 0) return false;
  for (; i < kNameLength && name[i]; ++i)
    if (name[i] != ' ') return false;
  return true;
}
}  // namespace

bool NameEqual(const char* a, const char* b) {
  // Alike up to where either ends (a NUL or 16 characters); past that the
  // other may only hold blanks. Symbol lookups call this for every entry of a
  // chain: the common case stays a plain byte comparison.
  int i = 0;
  for (; i < kNameLength; ++i) {
    const int ca = static_cast<unsigned char>(a[i]);
    const int cb = static_cast<unsigned char>(b[i]);
    if (ca == 0 || cb == 0) break;
    if (ca != cb && Upper(ca) != Upper(cb)) return false;
  }
  // Picks the string that has not ended yet. If both ended together, b's NUL stops the loop at
  // once and the names are equal.
  const char* rest = i < kNameLength && a[i] != 0 ? a : b;
  for (; i < kNameLength && rest[i]; ++i)
    if (rest[i] != ' ') return false;
  return true;
}

// A null source gives an all-blank field. Exactly 16 bytes are written, without a terminator.
void NamePad(char* target, const char* source) {
  int i = 0;
  for (; source && i < kNameLength && source[i]; ++i) target[i] = source[i];
  for (; i < kNameLength; ++i) target[i] = ' ';
}

// Unlike NamePad this cannot work in place: the target is blanked before the source is read.
void NamePadUpper(char* target, const char* source) {
  // Blanks first in one store, then the name's characters over them.
  std::memset(target, ' ', kNameLength);
  if (source == nullptr) return;
  for (int i = 0; i < kNameLength && source[i]; ++i) {
    target[i] = static_cast<char>(Upper(static_cast<unsigned char>(source[i])));
  }
}

void NameCopyZeroFill(char* target, const char* source) {
  int i = 0;
  for (; source && i < kNameLength && source[i]; ++i) target[i] = source[i];
  for (; i < kNameLength; ++i) target[i] = 0;
}

void NameUnpad(char* target, const char* source) {
  int i = 0;
  for (; source && i < kNameLength && source[i]; ++i) target[i] = source[i];
  while (i > 0 && target[i - 1] == ' ') --i;
  target[i] = 0;
}

// A suffix that does not fit is cut: 14 characters plus "_OLD" end in "_O", and a full name stays
// without one. With upper set the whole field is folded, not just the suffix.
void NameAppendSuffix(char* name, const char* suffix, bool upper) {
  int end = kNameLength;
  while (end > 0 && name[end - 1] == ' ') --end;
  int j = 0;
  for (int i = end; i < kNameLength; ++i) {
    if (suffix && suffix[j])
      name[i] = suffix[j++];
    else
      name[i] = ' ';
  }
  if (upper)
    for (int i = 0; i < kNameLength; ++i) name[i] = static_cast<char>(Upper(static_cast<unsigned char>(name[i])));
}

void NumberToName(char* target, int64_t n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(n));
  NamePad(target, buf);
}

void NameWithNumber(char* target, const char* name, int64_t n) {
  char plain[kNameLength + 1];
  NameUnpad(plain, name);
  // The number always survives: the base is shortened to make room, so names made
  // from one base (coefficients B1, B2 ...) stay distinct.
  char digits[24];
  const int nd = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(n));
  // A 16-character base with number 12 keeps min(16, 16 - 2) = 14 characters. The lower bound of 0
  // matters because printf takes a negative precision as none and would print the whole base.
  const int keep = std::max(0, std::min(static_cast<int>(std::strlen(plain)), kNameLength - nd));
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*s%s", keep, plain, digits);
  StrCopyN(target, buf, kNameLength);
}

bool CheckNameSyntax(char* name) { return CheckName(name, false); }
bool IsValidSeriesName(char* name) { return CheckName(name, true); }

// Once a string has ended it is read as blanks and its memory is not touched again. Since '?'
// accepts those blanks too, "A?" matches "A" as well as "AB".
bool NameMatchesPattern(const char* name, const char* pattern) {
  bool n_end = false, p_end = false;
  for (int i = 0; i < kNameLength; ++i) {
    if (!p_end && !pattern[i]) p_end = true;
    if (!n_end && !name[i]) n_end = true;
    const int pc = p_end ? ' ' : static_cast<unsigned char>(pattern[i]);
    const int nc = n_end ? ' ' : static_cast<unsigned char>(name[i]);
    if (pc == '*') return true;
    if (pc == '?') continue;
    if (pc == ' ') return nc == ' ';
    if (Upper(pc) != Upper(nc)) return false;
  }
  return true;
}

// Compares exact bytes, so case counts and a blank differs from the end: "A" against "A " gives 0
// - 32 = -32, where NameEqual finds them equal.
int NameCompare(const char* a, const char* b) {
  for (int i = 0; i < kNameLength; ++i) {
    const int ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return ca - cb;
    if (!ca) return 0;
  }
  return 0;
}

void StrCopy(char* target, const char* source) {
  if (!source) source = "";
  std::memmove(target, source, std::strlen(source) + 1);
}

void StrCopyUpper(char* target, const char* source) {
  if (!source) source = "";
  size_t i = 0;
  for (; source[i]; ++i) target[i] = static_cast<char>(Upper(static_cast<unsigned char>(source[i])));
  target[i] = 0;
}

void StrCopyLower(char* target, const char* source) {
  if (!source) source = "";
  size_t i = 0;
  for (; source[i]; ++i) target[i] = static_cast<char>(Lower(static_cast<unsigned char>(source[i])));
  target[i] = 0;
}

size_t StrLength(const char* s) { return s ? std::strlen(s) : 0; }

void StrCopyN(char* target, const char* source, size_t n) {
  size_t i = 0;
  for (; source && i < n && source[i]; ++i) target[i] = source[i];
  target[i] = 0;
}

// Copies n bytes whatever they hold: a NUL does not stop it and no terminator is added, so the
// source must have n readable bytes.
void StrCopyBytes(char* target, const char* source, size_t n) {
  if (!source) {
    if (n > 0) target[0] = 0;
    return;
  }
  std::memmove(target, source, n);
}

void StrCopyTrimRight(char* target, const char* source, size_t n) {
  if (!source) source = "";
  // The length is taken before n is applied, so the source must be terminated even when only its
  // first characters are wanted.
  size_t len = std::strlen(source);
  if (n > 0 && n < len) len = n;
  while (len > 0 && IsBlankOrTab(source[len - 1])) --len;
  std::memmove(target, source, len);
  target[len] = 0;
}

void StrCopyTrim(char* target, const char* source, size_t n) {
  if (!source) source = "";
  size_t len = std::strlen(source);
  if (n > 0 && n < len) len = n;
  size_t start = 0;
  while (start < len && IsBlankOrTab(source[start])) ++start;
  while (len > start && IsBlankOrTab(source[len - 1])) --len;
  // The terminator goes in after the move, so trimming a string in its own buffer works.
  std::memmove(target, source + start, len - start);
  target[len - start] = 0;
}

void StrAppendWord(char* target, const char* word) {
  size_t len = std::strlen(target);
  size_t end = len;
  while (end > 0 && IsBlankOrTab(target[end - 1])) --end;
  // A blank is kept only where the target already ended in a blank or tab: "AB   " and "CD" give
  // "AB CD", but "AB" and "CD" give "ABCD".
  if (end < len) target[end++] = ' ';
  for (size_t j = 0; word && word[j] && end < 255; ++j) target[end++] = word[j];
  target[end] = 0;
}

const char* StrFind(const char* text, const char* sought, bool ignore_case) {
  if (!text || !sought) return nullptr;
  const size_t n = std::strlen(sought);
  for (const char* p = text;; ++p) {
    size_t i = 0;
    for (; i < n && p[i]; ++i) {
      const int a = static_cast<unsigned char>(p[i]), b = static_cast<unsigned char>(sought[i]);
      if (ignore_case ? Upper(a) != Upper(b) : a != b) break;
    }
    // Tested before the end of the text, so an empty sought string is found at the start even of
    // an empty text.
    if (i == n) return p;
    if (!*p) return nullptr;
  }
}

// Both pointers are read at once, so neither may be null. Bytes compare as unsigned, which puts
// those above 127 after ASCII.
int StrCompare(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (ca != cb || !ca) return ca - cb;
  }
}

// Folding to upper case decides where '_' sorts: "a_" against "ab" gives 95 - 66 = 29, while
// StrCompare gives 95 - 98 = -3.
int StrCompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int ca = Upper(static_cast<unsigned char>(*a)), cb = Upper(static_cast<unsigned char>(*b));
    if (ca != cb || !ca) return ca - cb;
  }
}

void StrRemoveQuotes(char* target, const char* source) {
  if (!source) source = "";
  size_t j = 0;
  // The write position never passes the read position, so target and source may be the same
  // buffer.
  for (size_t i = 0; source[i]; ++i)
    if (source[i] != '"') target[j++] = source[i];
  target[j] = 0;
}

// Every star takes the whole text, so "a*b*" with "xy" becomes "axybxy" and needs 7 bytes. The
// target must not overlap either input.
void StrSubstituteStar(const char* pattern, const char* text, char* target) {
  if (!pattern) pattern = "";
  if (!text) text = "";
  size_t j = 0;
  const size_t tl = std::strlen(text);
  for (size_t i = 0; pattern[i]; ++i) {
    if (pattern[i] == '*') {
      std::memcpy(target + j, text, tl);
      j += tl;
    } else {
      target[j++] = pattern[i];
    }
  }
  target[j] = 0;
}

// The target needs n times the text's length plus one byte; n of zero or less leaves an empty
// string.
void StrRepeat(char* target, const char* text, int n) {
  if (!text) text = "";
  const size_t tl = std::strlen(text);
  size_t j = 0;
  for (int k = 0; k < n; ++k, j += tl) std::memcpy(target + j, text, tl);
  target[j] = 0;
}

// Only blanks count here: a tab makes the string non-blank, unlike in IsBlankOrTab.
bool IsBlankString(const char* s) {
  if (!s) return true;
  for (; *s; ++s)
    if (*s != ' ') return false;
  return true;
}

void FillChars(char* target, size_t n, char c) { std::memset(target, c, n); }

void* MemCopy(void* target, const void* source, size_t n) {
  // With n at 0 neither pointer is used.
  if (n > 0) std::memmove(target, source, n);
  return target;
}

int WrapText(const char* source, char* target, int width) {
  if (!source) source = "";
  int lines = 1;
  size_t j = 0;
  for (size_t i = 0; source[i]; ++i) {
    if (source[i] == '\\' && source[i + 1] == '\\') {
      target[j++] = '\n';
      ++lines;
      ++i;
    } else {
      target[j++] = source[i];
    }
  }
  target[j] = 0;
  // Breaks written in the source win: once one is found, no automatic break is added.
  if (lines > 1 || width <= 0) return lines;
  const long len = static_cast<long>(j);
  // Each position searches outward for its nearest blank, trying the right side first at equal
  // distance. "one two three" with width 4 has length 13: position 8 takes the blank at 7,
  // position 4 the one at 3, giving 3 lines. A blank already turned into a newline cannot be taken
  // twice, so a text with a single blank gets one break.
  for (long p : {2L * width, static_cast<long>(width)}) {
    if (p >= len) continue;
    for (long d = 0; p + d < len || p - d >= 0; ++d) {
      if (p + d < len && target[p + d] == ' ') {
        target[p + d] = '\n';
        ++lines;
        break;
      }
      if (d > 0 && p - d >= 0 && target[p - d] == ' ') {
        target[p - d] = '\n';
        ++lines;
        break;
      }
    }
  }
  return lines;
}
