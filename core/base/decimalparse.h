// Decimal text to double in one walk over the characters, bit for bit what
// std::from_chars (general format) reads: most numbers of a data file come
// straight from their digits (Clinger's exact product for a mantissa up to
// 2^53 and a small power of ten, else fast_float's Eisel-Lemire product); any
// case the fast paths cannot settle for certain (a subnormal or infinite
// result, more than 19 digits, a zero, an odd exponent) is from_chars' own.
#pragma once
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <fast_float/fast_float.h>

namespace decimal_detail {
// The characters a number field may hold (0-9 . - + e E).
constexpr bool NumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
}

static_assert(std::endian::native == std::endian::little, "eight digits are read as one little-endian word");

// Eight digits (bytes 0 to 9, the first the highest) as their number.
inline uint32_t EightDigits(uint64_t v) {
  v = v * 10 + (v >> 8);
  v = (((v & 0x000000FF000000FF) * 0x000F424000000064) + (((v >> 16) & 0x000000FF000000FF) * 0x0000271000000001)) >> 32;
  return static_cast<uint32_t>(v);
}

// Appends the digits at *p to w, eight at a time where the bytes allow; *p
// past them.
inline uint64_t Digits(const char** p, const char* stop, uint64_t w) {
  static constexpr uint64_t kPowers[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
  const char* q = *p;
  while (stop - q >= 8) {
    uint64_t v;
    std::memcpy(&v, q, 8);
    // The top bit of every byte below '0' or above '9' (exact up to the
    // first such byte, which is all that is used).
    const uint64_t others = ((v + 0x4646464646464646) | (v - 0x3030303030303030)) & 0x8080808080808080;
    v -= 0x3030303030303030;
    if (!others) {
      w = w * 100000000 + EightDigits(v);
      q += 8;
      continue;
    }
    const int n = __builtin_ctzll(others) >> 3;
    // The n digits as the last of eight, the bytes after them shifted out.
    if (n > 0) w = w * kPowers[n] + EightDigits(v << (64 - 8 * n));
    *p = q + n;
    return w;
  }
  while (q < stop && static_cast<unsigned>(*q - '0') < 10) w = w * 10 + static_cast<unsigned>(*q++ - '0');
  *p = q;
  return w;
}

// From_chars on the field [begin, end), read whole and in range.
inline bool SlowField(const char* begin, const char* end, double* value) {
  const auto r = std::from_chars(begin, end, *value);
  return r.ec == std::errc() && r.ptr == end;
}

// The double nearest to w * 10^q (w > 0, at most 19 digits), by fast_float's
// Eisel-Lemire product (Debian's libfast-float-dev); false for a result that
// is not a normal finite double or that product cannot settle.
inline bool EiselLemire(uint64_t w, int q, bool negative, double* value) {
  using Double = fast_float::binary_format<double>;
  const fast_float::adjusted_mantissa am = fast_float::compute_float<Double>(q, w);
  if (am.power2 <= 0 || am.power2 >= Double::infinite_power()) return false;
  const uint64_t bits = am.mantissa | (static_cast<uint64_t>(am.power2) << 52) | (negative ? uint64_t{1} << 63 : 0);
  std::memcpy(value, &bits, sizeof bits);
  return true;
}
}  // namespace decimal_detail

// Reads the field of number characters (0-9 . - + e E) at p, up to the first
// other character or stop; *end past it. True, with *value, when the field
// is 1 to max_length characters, starts with a digit or a point (after an
// optional minus), and std::from_chars reads it whole and in range; *value
// then holds exactly from_chars' double.
inline __attribute__((always_inline)) bool ParseDecimalField(const char* p, const char* stop, const char** end, double* value,
                              size_t max_length) {
  using decimal_detail::NumberChar;
  static constexpr double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* q = p;
  const bool negative = q < stop && *q == '-';
  q += negative ? 1 : 0;
  const char* const mantissa = q;
  // Zeros before the first other digit are no significant digits.
  while (q < stop && *q == '0') ++q;
  const char* const int_digits = q;
  uint64_t w = decimal_detail::Digits(&q, stop, 0);
  int digits = static_cast<int>(q - int_digits);  // significant digits (w wraps past 19)
  int any = static_cast<int>(q - mantissa);        // mantissa digits, zeros included
  int exponent = 0;
  if (q < stop && *q == '.') {
    const char* const frac = ++q;
    if (digits == 0)
      while (q < stop && *q == '0') ++q;
    const char* const frac_digits = q;
    w = decimal_detail::Digits(&q, stop, w);
    exponent = -static_cast<int>(q - frac);
    digits += static_cast<int>(q - frac_digits);
    any += static_cast<int>(q - frac);
  }
  bool fast = any > 0 && digits <= 19;
  if (fast && q < stop && (*q == 'e' || *q == 'E')) {
    const char* e = q + 1;
    const bool minus = e < stop && *e == '-';
    e += (e < stop && (*e == '-' || *e == '+')) ? 1 : 0;
    const char* const e_digits = e;
    int x = 0;
    while (e < stop && static_cast<unsigned>(*e - '0') < 10 && e - e_digits < 5) x = x * 10 + (*e++ - '0');
    fast = e > e_digits;
    exponent += minus ? -x : x;
    q = e;
  }
  fast = fast && w != 0 && static_cast<size_t>(q - p) <= max_length && (q == stop || !NumberChar(*q));
  if (fast) {
    *end = q;
    if (w <= (uint64_t{1} << 53) && exponent >= -22 && exponent <= 22) {
      double d = static_cast<double>(w);
      d = exponent < 0 ? d / kExact[-exponent] : d * kExact[exponent];
      *value = negative ? -d : d;
      return true;
    }
    if (decimal_detail::EiselLemire(w, exponent, negative, value)) return true;
  }
  // Anything else: the field's characters, read by from_chars.
  while (q < stop && NumberChar(*q)) ++q;
  *end = q;
  const size_t n = static_cast<size_t>(q - p);
  if (n == 0 || n > max_length) return false;
  const char* const body = p + (*p == '-' ? 1 : 0);
  if (body == q || !((*body >= '0' && *body <= '9') || *body == '.')) return false;
  return decimal_detail::SlowField(p, q, value);
}
