// The one-walk decimal reader against std::from_chars, which it must equal
// bit for bit, with the same verdict and the same field end: doubles written
// with 15 to 17 significant digits and shortest, every scale, subnormals and
// the ends of the range, halfway cases, long and zero-padded digit strings,
// random strings of number characters (most no number at all).
#include "core/base/decimalparse.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace {
constexpr size_t kMax = 200;

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'; }

// What the fast reader must give: the field up to the first other character,
// read by from_chars whole and in range.
bool Reference(const std::string& s, size_t* end, double* value) {
  size_t n = 0;
  while (n < s.size() && IsNumberChar(s[n])) ++n;
  *end = n;
  if (n == 0 || n > kMax) return false;
  const size_t body = s[0] == '-' ? 1 : 0;
  if (body == n || !((s[body] >= '0' && s[body] <= '9') || s[body] == '.')) return false;
  const auto r = std::from_chars(s.data(), s.data() + n, *value);
  return r.ec == std::errc() && r.ptr == s.data() + n;
}

int Differences(const std::string& text) {
  // A character after the field that is none of a number's: the field ends there.
  for (const std::string& s : {text, text + ",", text + "\n"}) {
    size_t want_end = 0;
    double want = 0, got = 0;
    const bool want_ok = Reference(s, &want_end, &want);
    const char* end = nullptr;
    const bool got_ok = ParseDecimalField(s.data(), s.data() + s.size(), &end, &got, kMax);
    const bool same = want_ok == got_ok && end == s.data() + want_end &&
                      (!want_ok || std::bit_cast<uint64_t>(want) == std::bit_cast<uint64_t>(got));
    EXPECT_TRUE(same) << "\"" << s << "\": from_chars " << want_ok << " " << want << " (end " << want_end
                      << "), read " << got_ok << " " << got << " (end " << (end - s.data()) << ")";
    if (!same) return 1;
  }
  return 0;
}

std::string Printed(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

std::string Shortest(double v) {
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

TEST(DecimalParse, EqualsFromCharsOnWrittenDoubles) {
  int bad = 0;
  std::mt19937_64 rng(20261218);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> scale(-330, 310);
  // Random bit patterns (every scale), and doubles of data files' sizes.
  for (int i = 0; i < 400000 && bad < 10; ++i) {
    double v = std::bit_cast<double>(rng());
    if (!std::isfinite(v)) continue;
    if (i % 2) v = (unit(rng) - 0.3) * std::pow(10.0, scale(rng) % 12);
    for (const char* f : {"%.17g", "%.16g", "%.15g", "%.17e", "%.20g"}) bad += Differences(Printed(f, v));
    bad += Differences(Shortest(v));
  }
  // Subnormals, the ends of the range and the powers of two with their neighbours.
  for (int e = -1074; e <= 1023 && bad < 10; ++e) {
    const double p = std::ldexp(1.0, e);
    for (const double v : {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY)}) {
      bad += Differences(Printed("%.17g", v)) + Differences(Printed("%.17g", -v)) + Differences(Shortest(v));
    }
  }
  for (const double v : {std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                         std::numeric_limits<double>::denorm_min(), 1e308, 1e-308, 2.2250738585072011e-308}) {
    bad += Differences(Printed("%.17g", v)) + Differences(Printed("%.25e", v)) + Differences(Shortest(v));
  }
  EXPECT_EQ(bad, 0);
}

TEST(DecimalParse, EqualsFromCharsOnEdges) {
  int bad = 0;
  for (const char* s :
       {"0", "-0", "0.0", "-0.0", "0e5", "-0e-400", "000000000000000000000000001", "0.000000000000000000000000012345",
        "00012.500", "1.", "-1.", ".5", "-.5", ".", "-", "-.", "+1", "1e", "1e+", "1e-", "e5", "1e5", "1E5", "1e+5",
        "1e-5", "1.5e308", "1.8e308", "1e309", "-1e309", "1e-320", "4.9406564584124654e-324", "2.4e-324",
        "2.5e-324", "1e-400", "1e99999", "1e-99999", "1e0000000000000000005", "1-2", "1.5.3", "1e5e5", "--1", "1+",
        "9007199254740993", "9007199254740992", "9007199254740994", "9007199254740995",
        "18014398509481985", "123456789012345678901234567890", "12345678901234567890", "1234567890123456789",
        "9999999999999999999", "99999999999999999999", "0.1", "0.2", "0.3", "1e22", "1e23", "8.589973e9",
        "7.0420557077594588669468784357561207962098443483187940792729600000e+59", "1.7976931348623157e308",
        "1.7976931348623158e308", "1.7976931348623159e308", "2.2250738585072012e-308", "2.2250738585072011e-308",
        "1448997445238699", "9007199254740993.0", "4503599627370496.5", "4503599627370497.5", "1e-22", "1e-23",
        "123.456e-2", "5e-324", "3e-324", "80.878508071783841", "-358768.86109522404"}) {
    bad += Differences(s);
  }
  // Halfway between two doubles above 2^53 and exactly: the tie goes to even.
  for (uint64_t m = (uint64_t{1} << 53) - 20; m < (uint64_t{1} << 53) + 200; ++m) bad += Differences(std::to_string(m));
  std::string field(kMax, '1');
  bad += Differences(field) + Differences(field + "1") + Differences("0." + std::string(kMax - 3, '0') + "1");
  EXPECT_EQ(bad, 0);
}

TEST(DecimalParse, EqualsFromCharsOnRandomText) {
  int bad = 0;
  std::mt19937_64 rng(7);
  const std::string chars = "0123456789012345678901234567890123456789..-+eE";
  // Strings of number characters (most not numbers), and decimals of many
  // digits with the point and an exponent anywhere.
  for (int i = 0; i < 300000 && bad < 10; ++i) {
    std::string s;
    const size_t n = 1 + rng() % 12;
    for (size_t k = 0; k < n; ++k) s += chars[rng() % chars.size()];
    bad += Differences(s);
    std::string d = (rng() % 3 == 0) ? "-" : "";
    const size_t digits = 1 + rng() % 24;
    const size_t point = rng() % (digits + 2);
    for (size_t k = 0; k < digits; ++k) {
      if (k == point) d += '.';
      d += static_cast<char>('0' + rng() % 10);
    }
    if (rng() % 2) d += "e" + std::to_string(static_cast<int>(rng() % 700) - 350);
    bad += Differences(d);
  }
  EXPECT_EQ(bad, 0);
}
}  // namespace
