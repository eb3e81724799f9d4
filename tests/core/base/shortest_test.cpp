// The fast shortest form against std::to_chars, which it must equal byte for
// byte: random bit patterns, decimals of every length and scale, powers of two
// over the whole range with their neighbours, whole numbers with trailing
// zeros and beyond 2^53.
#include "core/base/shortest.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <bit>
#include <string>

namespace {
int Differences(double v) {
  char want[64], got[kShortestDoubleRoom];
  const std::string a(want, std::to_chars(want, want + sizeof want, v).ptr);
  const std::string b(got, ShortestDoubleChars(got, v));
  EXPECT_EQ(b, a) << "bits " << std::hex << std::bit_cast<uint64_t>(v);
  return a == b ? 0 : 1;
}

TEST(ShortestDouble, EqualsToChars) {
  int bad = 0;
  std::mt19937_64 rng(20261215);
  for (int i = 0; i < 300000 && bad < 10; ++i) bad += Differences(std::bit_cast<double>(rng()));
  std::uniform_int_distribution<int> scale(-30, 30), length(1, 17);
  for (int i = 0; i < 300000 && bad < 10; ++i) {
    const uint64_t mantissa = rng() % static_cast<uint64_t>(std::pow(10.0, length(rng)));
    const std::string text = std::to_string(mantissa) + "e" + std::to_string(scale(rng));
    const double v = std::strtod(text.c_str(), nullptr);
    bad += Differences(v) + Differences(-v);
  }
  for (int e = -1074; e <= 1023 && bad < 10; ++e) {
    const double p = std::ldexp(1.0, e);
    bad += Differences(p) + Differences(std::nextafter(p, 0.0)) + Differences(std::nextafter(p, double(INFINITY)));
  }
  for (int i = 0; i < 100000 && bad < 10; ++i)
    bad += Differences(static_cast<double>(static_cast<int64_t>(rng() >> (rng() % 64))));
  // Whole numbers with trailing zeros, where the scientific form may be shorter.
  std::uniform_int_distribution<int> zeros(0, 16);
  for (int i = 0; i < 100000 && bad < 10; ++i) {
    const double v = static_cast<double>(rng() % static_cast<uint64_t>(std::pow(10.0, length(rng) % 9))) *
                     std::pow(10.0, zeros(rng));
    bad += Differences(v) + Differences(-v);
  }
  for (double v : {0.0, -0.0, 5e-324, 1.7976931348623157e308, 9007199254740992.0, 9007199254740993.0, 1e16, 1e21,
                   1e22, 1e23, 123456.0, 0.001, 1e-5, 0.1 + 0.2, 100.0, 1e15, double(INFINITY), -double(INFINITY), double(NAN)})
    bad += Differences(v);
}
}  // namespace
