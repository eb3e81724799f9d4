#include "core/base/shortest.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Header-only: the static program has no libfmt to link.
#define FMT_HEADER_ONLY
#include <fmt/format.h>

namespace {
// Copies n <= 24 characters as one or two fixed-size chunks, which the
// compiler makes plain moves: up to 24 bytes are read and written.
inline void CopyShort(char* to, const char* from, int n) {
  std::memcpy(to, from, 16);
  if (n > 16) std::memcpy(to + 16, from + 16, 8);
}

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// n < 10^8 as exactly eight digits.
inline void EightDigits(char* to, uint32_t n) {
  const uint32_t high = n / 10000, low = n % 10000;
  std::memcpy(to, kPairs + 2 * (high / 100), 2);
  std::memcpy(to + 2, kPairs + 2 * (high % 100), 2);
  std::memcpy(to + 4, kPairs + 2 * (low / 100), 2);
  std::memcpy(to + 6, kPairs + 2 * (low % 100), 2);
}

// Digits of n > 0.
inline int DecimalDigits(uint64_t n) {
  static constexpr uint64_t kPowers[] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull,
                                         10000000ull, 100000000ull, 1000000000ull, 10000000000ull,
                                         100000000000ull, 1000000000000ull, 10000000000000ull,
                                         100000000000000ull, 1000000000000000ull, 10000000000000000ull,
                                         100000000000000000ull, 1000000000000000000ull};
  const int guess = ((64 - __builtin_clzll(n)) * 1233) >> 12;  // log10(2^bits), at most one short
  return guess + (n >= kPowers[guess] ? 1 : 0);
}
}  // namespace

namespace {
// A whole number 0 < n < 2^53: its own digits are the shortest (a shorter
// text would be a number at least 1 away, outside its rounding interval),
// fixed unless trailing zeros make the scientific form shorter.
char* WholeNumberChars(char* out, uint64_t n) {
  char space[32] = {};  // n's digits end at space + 16; zeroed, as CopyShort reads whole chunks
  EightDigits(space, static_cast<uint32_t>(n / 100000000));
  EightDigits(space + 8, static_cast<uint32_t>(n % 100000000));
  const int point = DecimalDigits(n);
  const char* const digits = space + 16 - point;
  int k = point;
  if (n % 10 == 0) {
    while (digits[k - 1] == '0') --k;
    if (point > k + (k > 1 ? 1 : 0) + 4) {  // the scientific form is shorter (its exponent has two digits)
      *out++ = digits[0];
      if (k > 1) {
        *out++ = '.';
        CopyShort(out, digits + 1, k - 1);
        out += k - 1;
      }
      out[0] = 'e';
      out[1] = '+';
      std::memcpy(out + 2, kPairs + 2 * (point - 1), 2);
      return out + 4;
    }
  }
  CopyShort(out, digits, point);
  return out + point;
}
}  // namespace

char* ShortestDoubleChars(char* first, double value) {
  char* const limit = first + 32;
  if (value > -9007199254740992.0 && value < 9007199254740992.0) {
    const auto whole = static_cast<int64_t>(value);
    if (static_cast<double>(whole) == value && whole != 0) {
      if (whole < 0) *first++ = '-';
      return WholeNumberChars(first, static_cast<uint64_t>(whole < 0 ? -whole : whole));
    }
  }
  if (!std::isfinite(value) || value == 0.0) return std::to_chars(first, limit, value).ptr;
  const auto decimal = fmt::detail::dragonbox::to_decimal(value);
  // The significand (at most 17 digits) as 17 digits with leading zeros,
  // in 32-bit pieces of eight, then the leading zeros skipped.
  const uint64_t significand = decimal.significand;
  const uint64_t high = significand / 100000000;
  char space[48];  // the digits start at its front: room behind them for CopyShort
  space[0] = static_cast<char>('0' + high / 100000000);
  EightDigits(space + 1, static_cast<uint32_t>(high % 100000000));
  EightDigits(space + 9, static_cast<uint32_t>(significand % 100000000));
  const int k = DecimalDigits(significand);
  const char* const digits = space + 17 - k;
  const int point = k + decimal.exponent;  // digits before the decimal point
  const int exponent = point - 1, exponent_digits = std::abs(exponent) >= 100 ? 3 : 2;
  const int scientific_length = k + (k > 1 ? 1 : 0) + 2 + exponent_digits;
  const int fixed_length = point >= k ? point : (point > 0 ? k + 1 : 2 - point + k);
  const bool fixed = fixed_length <= scientific_length;
  // A whole number beyond 2^53 is written with its exact digits, not the
  // shortest ones followed by zeros.
  if (fixed && point > k && std::fabs(value) >= 9007199254740992.0) return std::to_chars(first, limit, value).ptr;
  char* out = first;
  if (value < 0) *out++ = '-';
  if (fixed) {
    if (point >= k) {
      CopyShort(out, digits, k);
      out += k;
      std::memset(out, '0', 8);  // at most 5: the scientific form would be shorter
      out += point - k;
    } else if (point > 0) {
      CopyShort(out, digits, point);
      out += point;
      *out++ = '.';
      CopyShort(out, digits + point, k - point);
      out += k - point;
    } else {
      *out++ = '0';
      *out++ = '.';
      std::memset(out, '0', 8);  // at most 3: the scientific form would be shorter
      out += -point;
      CopyShort(out, digits, k);
      out += k;
    }
    return out;
  }
  *out++ = digits[0];
  if (k > 1) {
    *out++ = '.';
    CopyShort(out, digits + 1, k - 1);
    out += k - 1;
  }
  *out++ = 'e';
  *out++ = exponent < 0 ? '-' : '+';
  int e = std::abs(exponent);
  if (exponent_digits == 3) {
    *out++ = static_cast<char>('0' + e / 100);
    e %= 100;
  }
  *out++ = static_cast<char>('0' + e / 10);
  *out++ = static_cast<char>('0' + e % 10);
  return out;
}
