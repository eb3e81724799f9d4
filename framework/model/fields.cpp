#include "framework/model/fields.h"

#include <cstdlib>

#include "core/base/asciichars.h"
#include "core/base/missing.h"

namespace {
// The scan's states: 0 start, 1 after a sign, 2 in digits, 3 after '.', 4 after trailing blanks.
bool WellFormedNumber(const std::string& text) {
  int state = 0;
  for (char c : text) {
    if (c == '+' || c == '-') {
      if (state != 0) return false;
      state = 1;
    } else if (c >= '0' && c <= '9') {
      if (state == 4) return false;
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
    if (!required) *out = 0.0;
    return 1;
  }
  if (!WellFormedNumber(text)) return -1;
  const double v = std::strtod(text.c_str(), nullptr);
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
  out->clear();
  if (b == e) return 1;
  for (size_t i = b; i < e; ++i) {
    const char c = text[i];
    if (c == ' ') return -21;
    if (!AsciiIsAlnum(c) && c != '$' && c != '_') return -1;
  }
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
