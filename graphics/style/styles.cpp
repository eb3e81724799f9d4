/*
 * Holds the tables of line, fill and symbol styles, each entry carrying a colour variant and a
 * black and white variant. The defaults are computed once during static initialisation and again
 * on ResetGraphStyles. ParseStyleLine overrides one variant of one style from a line of settings
 * text, using the small field parsers. The getters return pointers into the live tables, so a
 * later override or reset shows through pointers already held.
 */
#include "graphics/style/styles.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {
// Colours of styles 1-10: black, blue, green, red, cyan, magenta, yellow, grey, orange, brown.
constexpr uint32_t kColours[10] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                   0xFF00FF, 0x00FFFF, 0x808080, 0x0080FF, 0x004080};
// The nine symbol colours: the ten above without grey.
constexpr int kSymbolColourIndex[9] = {0, 1, 2, 3, 4, 5, 6, 8, 9};

// Each entry is the number of lengths in use, then the lengths; entry 0 has none.
const DashPattern kDashPatternTable[kDashPatterns] = {
    {0, {}}, {2, {1, 1}}, {2, {4, 4}}, {6, {5, 2, 1, 2, 5, 2}}, {4, {6, 2, 1, 2}}, {6, {6, 2, 1, 2, 1, 2}},
    {2, {1, 3}}, {2, {1, 9}}};

GraphLineStyle g_lines[kStyleLast + 2];  // index number + 1
GraphFillStyle g_fills[kStyleLast + 1];
GraphSymbolStyle g_symbols[kStyleLast + 1];  // index 0 unused

void BuildDefaults() {
  // Slots 0 and 1 are styles -1 and 0, which lie outside the numbered cycle below.
  g_lines[0] = {7, 0.0, 0, 7, 0.0, 0.0};
  g_lines[1] = {0, 0.0, 0, 0, 0.0, 0.0};
  constexpr int bw_pattern[30] = {0, 1, 2, 4, 3, 5, 6, 0, 0, 0, 0, 1, 2, 4, 3,
                                  5, 6, 1, 2, 4, 3, 5, 6, 1, 2, 4, 3, 5, 6, 1};
  for (int s = 1; s <= 30; ++s) {
    GraphLineStyle& l = g_lines[s + 1];
    l.colour_pattern = s <= 10 ? 0 : s <= 20 ? 1 : 3;
    l.colour_width = 1.0;
    // The ten colours repeat, so styles 3, 13 and 23 share one and differ in dash pattern: 0, 1
    // and 3.
    l.colour = kColours[(s - 1) % 10];
    l.bw_pattern = bw_pattern[s - 1];
    l.bw_width = s <= 7 ? 1.0 : 2.5;
    // Black for 1-7 and 11-17, 0.5 for 8 and 18-23, 0.7 for 9 and 24-29, and 0.9 for 10 and 30.
    l.grey = s <= 7 || (s >= 11 && s <= 17) ? 0.0
             : s == 8 || (s >= 18 && s <= 23) ? 0.5
             : s == 9 || (s >= 24 && s <= 29) ? 0.7
                                              : 0.9;
  }

  g_fills[0] = {0, 0xF8F8F8, 0, 0.95};
  constexpr int fill_pattern[30] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5,
                                    6, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 0, 1};
  constexpr double fill_grey[30] = {0,   0.9, 0.5, 0.8, 0,   0,   0,   0,   0,   0,
                                    0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.9, 0.9, 0.9, 0.9,
                                    0.9, 0.9, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 1,   0.95};
  for (int s = 1; s <= 30; ++s)
    g_fills[s] = {s <= 10 ? 0 : s <= 20 ? 1 : 2, kColours[(s - 1) % 10], fill_pattern[s - 1], fill_grey[s - 1]};

  constexpr int bw_shape[30] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3,
                                4, 5, 6, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 1};
  for (int s = 1; s <= 30; ++s) {
    GraphSymbolStyle& y = g_symbols[s];
    y.colour_shape = s <= 18 ? 1 : 2;  // square, diamond
    // Goes through the index table to skip grey: style 8 gives 7 % 9 = 7, which maps to colour 8,
    // orange.
    y.colour = kColours[kSymbolColourIndex[s <= 27 ? (s - 1) % 9 : s - 28]];
    y.colour_filled = (s >= 10 && s <= 18) || s >= 28;
    y.bw_shape = bw_shape[s - 1];
    // Black for 1-18, 28 and 29, 0.9 for 30, and 0.5 for 19-27.
    y.grey = s <= 18 || s == 28 || s == 29 ? 0.0 : s == 30 ? 0.9 : 0.5;
    y.bw_filled = (s >= 13 && s <= 24) || s >= 28;
  }
}

}  // namespace

const DashPattern& GetDashPattern(int pattern) {
  // Static, so the reference returned for an unknown pattern stays valid after the call.
  static const DashPattern kSolid;
  return pattern >= 0 && pattern < kDashPatterns ? kDashPatternTable[pattern] : kSolid;
}

namespace {
// Fills the tables before main. It is defined after them because objects in one source file are
// initialised in order of definition.
struct DefaultsBuilt {
  DefaultsBuilt() { BuildDefaults(); }
} g_built;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Whole fields only: "3x" is not a number.
bool ParseInt(std::string_view s, long* out, int base = 10) {
  s = Trim(s);
  if (s.empty()) return false;
  // from_chars accepts a minus sign but not a plus sign.
  if (s.front() == '+') s.remove_prefix(1);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), *out, base);
  // Fails on an overflowing value as well as on leftover characters.
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseReal(std::string_view s, double* out) {
  // strtod needs a terminating NUL, which a string_view does not promise.
  const std::string text(Trim(s));
  if (text.empty()) return false;
  char* end = nullptr;
  *out = std::strtod(text.c_str(), &end);
  // strtod also reads "inf" and "nan", and returns infinity on overflow; isfinite turns them all
  // away.
  return *end == '\0' && std::isfinite(*out);
}

bool ParseColour(std::string_view s, uint32_t* out) {
  long v = 0;
  // Hexadecimal digits without "0x", as from_chars takes no prefix. The low byte is red, as in the
  // colour table: "0000FF" is red.
  if (!ParseInt(s, &v, 16) || v < 0 || v > 0xFFFFFF) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

bool ParseGrey(std::string_view s, double* out) { return ParseReal(s, out) && *out >= 0.0 && *out <= 1.0; }
bool ParseWidth(std::string_view s, double* out) { return ParseReal(s, out) && *out >= 0.0 && *out <= 100.0; }
// The limit itself is excluded, so a table size can be passed directly.
bool ParseInRange(std::string_view s, long limit, int32_t* out) {
  long v = 0;
  if (!ParseInt(s, &v) || v < 0 || v >= limit) return false;
  *out = static_cast<int32_t>(v);
  return true;
}
}  // namespace

const GraphLineStyle* GetLineStyle(int number) {
  return number >= kLineStyleFirst && number <= kStyleLast ? &g_lines[number + 1] : nullptr;
}
const GraphFillStyle* GetFillStyle(int number) {
  return number >= kFillStyleFirst && number <= kStyleLast ? &g_fills[number] : nullptr;
}
const GraphSymbolStyle* GetSymbolStyle(int number) {
  return number >= kSymbolStyleFirst && number <= kStyleLast ? &g_symbols[number] : nullptr;
}

void ResetGraphStyles() { BuildDefaults(); }

// Takes lines such as "LINE_COLOR_5=2,0000FF,1.5": dash pattern 2, red and width 1.5 go into the
// colour half of line style 5 while its black and white half stays. False means the line was not
// understood and no table changed.
bool ParseStyleLine(std::string_view line) {
  const size_t u1 = line.find('_');
  if (u1 == std::string_view::npos) return false;
  const size_t u2 = line.find('_', u1 + 1);
  if (u2 == std::string_view::npos) return false;
  const size_t eq = line.find('=', u2 + 1);
  if (eq == std::string_view::npos) return false;
  const std::string_view kind = Trim(line.substr(0, u1));
  const std::string_view mode = Trim(line.substr(u1 + 1, u2 - u1 - 1));
  long number = 0;
  // Numbers start at 1, so line styles -1 and 0 and fill style 0 cannot be overridden.
  if (!ParseInt(line.substr(u2 + 1, eq - u2 - 1), &number) || number < 1 || number > kStyleLast) return false;
  std::string_view fields[3];
  int count = 0;
  std::string_view rest = line.substr(eq + 1);
  for (;;) {
    const size_t comma = rest.find(',');
    // Reached with three fields stored and text still following a comma: a fourth field rejects
    // the whole line.
    if (count == 3) return false;
    fields[count++] = rest.substr(0, comma);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  // The third field is left to the kinds that need it: LINE and SYMBOL insist on it, FILL ignores
  // it.
  if (count < 2 || Trim(fields[0]).empty() || Trim(fields[1]).empty()) return false;
  const bool colour = EqualNoCase(mode, "COLOR");
  if (!colour && !EqualNoCase(mode, "BW")) return false;
  const int n = static_cast<int>(number);

  if (EqualNoCase(kind, "LINE")) {
    // Work on a copy: ParseReal stores its result before the range is checked, so parsing straight
    // into the table could leave a rejected value there.
    GraphLineStyle s = g_lines[n + 1];
    if (count < 3) return false;
    if (colour) {
      if (!ParseInRange(fields[0], kDashPatterns, &s.colour_pattern) || !ParseColour(fields[1], &s.colour) ||
          !ParseWidth(fields[2], &s.colour_width))
        return false;
    } else if (!ParseInRange(fields[0], kDashPatterns, &s.bw_pattern) || !ParseGrey(fields[1], &s.grey) ||
               !ParseWidth(fields[2], &s.bw_width)) {
      return false;
    }
    g_lines[n + 1] = s;
    return true;
  }
  if (EqualNoCase(kind, "FILL")) {
    GraphFillStyle s = g_fills[n];
    if (colour) {
      if (!ParseInRange(fields[0], kFillPatterns, &s.colour_pattern) || !ParseColour(fields[1], &s.colour))
        return false;
    } else if (!ParseInRange(fields[0], kFillPatterns, &s.bw_pattern) || !ParseGrey(fields[1], &s.grey)) {
      return false;
    }
    g_fills[n] = s;
    return true;
  }
  if (EqualNoCase(kind, "SYMBOL")) {
    GraphSymbolStyle s = g_symbols[n];
    long filled = 0;
    if (count < 3 || !ParseInt(fields[2], &filled)) return false;
    if (colour) {
      if (!ParseInRange(fields[0], kSymbolShapes, &s.colour_shape) || !ParseColour(fields[1], &s.colour)) return false;
      // Any number other than 0 means filled.
      s.colour_filled = filled != 0;
    } else {
      if (!ParseInRange(fields[0], kSymbolShapes, &s.bw_shape) || !ParseGrey(fields[1], &s.grey)) return false;
      s.bw_filled = filled != 0;
    }
    g_symbols[n] = s;
    return true;
  }
  return false;
}
