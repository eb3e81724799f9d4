// Character classes of the C locale for the readers and the compiler: the
// interpreter never changes the locale, and these are called for every
// character of a program, where the C library's out-of-line calls cost.
#pragma once
#include <cstdint>

namespace asciichars_detail {
enum : uint8_t { kDigit = 1, kUpper = 2, kLower = 4 };
constexpr uint8_t ClassOf(int c) {
  return c >= '0' && c <= '9' ? kDigit : c >= 'A' && c <= 'Z' ? kUpper : c >= 'a' && c <= 'z' ? kLower : 0;
}
struct Table {
  uint8_t cls[256];
  constexpr Table() : cls() {
    for (int c = 0; c < 256; ++c) cls[c] = ClassOf(c);
  }
};
inline constexpr Table kTable{};
inline uint8_t Class(int c) { return static_cast<unsigned>(c) < 256 ? kTable.cls[c] : 0; }
}  // namespace asciichars_detail

// Same results as isalpha, isdigit, isalnum and toupper in the C locale, for
// any int (EOF and values past 255 are in no class).
inline bool AsciiIsAlpha(int c) {
  return (asciichars_detail::Class(c) & (asciichars_detail::kUpper | asciichars_detail::kLower)) != 0;
}
inline bool AsciiIsDigit(int c) { return c >= '0' && c <= '9'; }
inline bool AsciiIsAlnum(int c) { return asciichars_detail::Class(c) != 0; }
inline int AsciiToUpper(int c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }
