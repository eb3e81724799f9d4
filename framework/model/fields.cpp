/*
 * Turns the text of dialog fields into numbers, names and buffers, and builds texts that go back
 * into controls. The two parsers return a code instead of showing anything: 0 for a stored value,
 * 1 for an empty text, negative for a refusal. The message functions map those codes to words, so
 * a new code needs a case there. No state is kept between calls.
 */
#include "framework/model/fields.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/base/asciichars.h"
#include "core/base/missing.h"

namespace {
// The scan's states: 0 start, 1 after a sign, 2 in digits, 3 after '.', 4 after trailing blanks.
bool WellFormedNumber(const std::string& text) {
  // " -1.5 " runs through states 0, 1, 2, 3, 3, 4; "1 2" fails because a digit may not follow
  // state 4.
  int state = 0;
  for (char c : text) {
    if (c == '+' || c == '-') {
      if (state != 0) return false;
      state = 1;
    } else if (c >= '0' && c <= '9') {
      if (state == 4) return false;
      // Digits after a '.' stay in state 3, which is how a second '.' gets refused.
      if (state < 2) state = 2;
    } else if (c == ' ') {
      if (state == 1) return false;
      if (state == 2 || state == 3) state = 4;
    } else if (c == '.') {
      if (state > 2) return false;
      state = 3;
    } else {
      return false;
    }
  }
  return true;
}
}  // namespace

int ParseRealFieldText(const std::string& text, double* out, double min, double max, bool required) {
  if (text.empty()) {
    // A required field leaves *out untouched, yet the result is 1 either way.
    if (!required) *out = 0.0;
    return 1;
  }
  if (!WellFormedNumber(text)) return -1;
  // The scan has already ruled out exponents, hex, "inf" and "nan", which strtod would accept.
  const double v = std::strtod(text.c_str(), nullptr);
  // Both bounds are inclusive, and *out changes only once both have passed.
  if (min != kNoFieldBound && v < min) return -2;
  if (max != kNoFieldBound && v > max) return -3;
  *out = v;
  return 0;
}

const char* RealFieldMessage(int result, bool required) {
  switch (result) {
    case -3: return "Value is too Large";
    case -2: return "Value is too Small";
    case -1: return "Ill-Formatted Number";
    case 1: return required ? "Value must be provided" : nullptr;
    default: return nullptr;
  }
}

bool ParseMissingValueText(const std::string& text, double* out) {
  bool marker = false;
  for (char c : text) {
    // One digit anywhere makes the text a number's: "N/A" and "." are missing, "1." is not.
    if (c >= '0' && c <= '9') return false;
    if (c == '.' || c == 'N' || c == 'n') marker = true;
  }
  if (marker) *out = MissingValue;
  return marker;
}

int ParseNameText(const std::string& text, std::string* out) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  // Cleared before the checks, so a refused name leaves *out empty.
  out->clear();
  if (b == e) return 1;
  for (size_t i = b; i < e; ++i) {
    const char c = text[i];
    if (c == ' ') return -21;
    if (!AsciiIsAlnum(c) && c != '$' && c != '_') return -1;
  }
  // Tested after the character scan: "1 A" gives -21, "1A" gives -22.
  if (!AsciiIsAlpha(text[b])) return -22;
  for (size_t i = b; i < e; ++i) *out += static_cast<char>(AsciiToUpper(text[i]));
  return 0;
}

const char* NameFieldMessage(int result, bool required) {
  switch (result) {
    case -22: return "Start Name with Letter";
    case -21: return "Blank within Name";
    case -1: return "Illegal Character in Name";
    case 1: return required ? "Name must be provided" : nullptr;
    default: return nullptr;
  }
}

void StoreFieldText(const std::string& text, char* buffer, size_t length, bool direct) {
  if (direct || length >= 256) {
    const size_t n = std::min(text.size(), length);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return;
  }
  // Length is below 256 here, so copying length bytes stays inside this array. With length 4, "AB"
  // is stored as A, B and two zeros, then the terminator.
  char fixed[256] = {};
  std::memcpy(fixed, text.data(), std::min(text.size(), size_t{255}));
  std::memcpy(buffer, fixed, length);
  buffer[length] = '\0';
}

int StepIntegerFieldText(const std::string& text, long delta, long min, long max, long fallback, std::string* out) {
  double v = 0;
  const int r = ParseRealFieldText(text, &v, kNoFieldBound, kNoFieldBound, true);
  if (r < 0) return r;
  // The cast cuts toward zero: "2.7" with delta 1 gives 3.
  long n = (r == 1 ? fallback : static_cast<long>(v)) + delta;
  if (min != kNoStepBound && n < min) n = min;
  if (max != kNoStepBound && n > max) n = max;
  char digits[32];
  std::snprintf(digits, sizeof digits, "%ld", n);
  *out = digits;
  return r;
}

std::vector<std::string> ComboLines(const std::string& text) {
  const std::string t = text.substr(0, 255);
  std::vector<std::string> lines;
  size_t start = 0;
  // A trailing line feed yields a last empty item, and an empty text yields one empty item.
  for (size_t lf; (lf = t.find('\n', start)) != std::string::npos; start = lf + 1) lines.push_back(t.substr(start, lf - start));
  lines.push_back(t.substr(start));
  return lines;
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    // Expects bare line feeds, since a carriage return already present is copied as well.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}
