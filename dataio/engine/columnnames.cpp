/*
 * Maps a header text to a series name by a plain character pass, then settles clashes with other
 * names. Take runs the steps in order: map and cut, step aside from names the caller's test
 * reports as taken, then claim the result in seen_. Since the claim comes last, texts that differ
 * only in case or beyond the cut collide there.
 */
#include "dataio/engine/columnnames.h"

#include "core/base/errors.h"
#include "core/base/names.h"

namespace {

// ASCII ranges only, whatever the locale, so bytes of a UTF-8 character never pass.
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(unsigned char c) { return IsLetter(c) || IsDigit(c) || c == '_' || c == '$' || c == '%'; }
char Upper(unsigned char c) { return static_cast<char>((c >= 'a' && c <= 'z') ? c - 32 : c); }

// The mapped name before it is cut to the length of a name.
std::string MappedName(const char* text, bool* changed) {
  std::string out;
  *changed = false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (IsNameChar(*p)) {
      out += Upper(*p);
      continue;
    }
    *changed = true;
    out += '_';
    // The continuation bytes of a UTF-8 character.
    if (*p >= 0xC0)
      while ((p[1] & 0xC0) == 0x80) ++p;
  }
  // Tests the mapped text, so " gdp" becomes "_GDP" and then "X_GDP".
  if (!out.empty() && !IsLetter(static_cast<unsigned char>(out[0])) && out[0] != '%') {
    out.insert(out.begin(), 'X');
    *changed = true;
  }
  return out;
}

}  // namespace

std::string ColumnSeriesName(const char* text, bool* changed) {
  bool mapped;
  std::string name = MappedName(text, &mapped);
  // The cut comes after the 'X' is added and does not count as a change.
  if (name.size() > static_cast<size_t>(kNameLength)) name.resize(kNameLength);
  if (changed) *changed = mapped;
  return name;
}

namespace {

// True when the name was changed.
bool AvoidTakenName(std::string* name, bool (*taken)(const char*)) {
  bool changed = false;
  // Ends because each pass lengthens the name or, once at full length, sets its last character to
  // '_'.
  while (!name->empty() && taken(name->c_str())) {
    if (name->size() < static_cast<size_t>(kNameLength))
      *name += '_';
    else if (name->back() != '_')
      name->back() = '_';
    else
      break;  // a full name ending in '_' that is taken: left to the caller's refusal
    changed = true;
  }
  return changed;
}

}  // namespace

bool ColumnNames::Take(const char* text, std::string* name, bool (*taken)(const char* name)) {
  bool changed;
  *name = ColumnSeriesName(text, &changed);
  if (taken && AvoidTakenName(name, taken)) changed = true;
  if (changed) ReportWarning(1856, text, *name);
  const bool same = *name == text;
  // An existing entry is left untouched, so the warning below can still name the first column's
  // text.
  const auto [at, fresh] = seen_.try_emplace(*name, same ? "" : text);
  if (fresh) return true;
  ReportWarning(1857, at->second.empty() ? at->first : at->second, text, *name);
  return false;
}
