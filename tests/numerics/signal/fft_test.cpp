/*
 * Checks the transform with exponent -2 pi i j k / n and no scaling, for composite, prime and
 * power-of-two lengths, against a direct sum in long double, a second direct routine, a round trip
 * and signals with a known spectrum. MakeSignal gives a repeatable input, which goes into
 * FftMixedRadix as a copy wherever it is needed again. The counter g_pumps is reached through the
 * pump hook, so the one test that installs the hook puts the old one back.
 */
#include "numerics/signal/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Signal {
  std::vector<double> re, im;
};

Signal MakeSignal(int n, unsigned seed) {
  Signal s{std::vector<double>(n), std::vector<double>(n)};
  uint64_t state = seed * 2654435761u + 1;
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The top 53 bits over 2^53 give a value in [0, 1), shifted to [-0.5, 0.5). The unsigned state
    // wraps modulo 2^64, so a seed repeats its signal.
    return static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
  };
  for (int j = 0; j < n; ++j) {
    s.re[j] = next();
    s.im[j] = next();
  }
  return s;
}

// The defining sum in long double with exactly reduced angles.
std::vector<Complex> LongDoubleDft(const Signal& s) {
  const int n = static_cast<int>(s.re.size());
  const long double pi = 3.141592653589793238462643383279502884L;
  std::vector<Complex> out(n);
  for (int k = 0; k < n; ++k) {
    long double sr = 0, si = 0;
    for (int j = 0; j < n; ++j) {
      // j * k is reduced modulo n as an integer, so the angle stays within one turn: for n = 1000
      // and j = k = 999 the product 998001 leaves 1.
      const long double a = -2.0L * pi * static_cast<long double>((static_cast<int64_t>(j) * k) % n) / n;
      const long double c = std::cos(a), sn = std::sin(a);
      sr += s.re[j] * c - s.im[j] * sn;
      si += s.re[j] * sn + s.im[j] * c;
    }
    out[k] = Complex{static_cast<double>(sr), static_cast<double>(si)};
  }
  return out;
}

int g_pumps = 0;
void CountPump() { ++g_pumps; }

}  // namespace

TEST(Fft, MixedRadixAgainstLongDoubleDirectTransform) {
  for (int n : {1, 7, 60, 97, 128, 1000, 2 * 3 * 5 * 7 * 4, 11 * 13}) {
    const Signal s = MakeSignal(n, n);
    const std::vector<Complex> want = LongDoubleDft(s);
    Signal work = s;
    std::vector<Complex> got(n);
    EXPECT_EQ(FftMixedRadix(work.re.data(), work.im.data(), got.data(), n), n);
    double err = 0.0, scale = 0.0;
    for (int k = 0; k < n; ++k) {
      // The error is measured against the largest ordinate, since a single one may be close to
      // zero.
      err = std::max(err, std::hypot(got[k].re - want[k].re, got[k].im - want[k].im));
      scale = std::max(scale, std::hypot(want[k].re, want[k].im));
    }
    EXPECT_LT(err, 1e-13 * scale) << "n = " << n;
  }
}

TEST(Fft, SmallCasesAndTheMessagePump) {
  double re1[1] = {2.5}, im1[1] = {-1.0};
  Complex out1[1];
  FftMixedRadix(re1, im1, out1, 1);
  EXPECT_EQ(out1[0].re, 2.5);
  EXPECT_EQ(out1[0].im, -1.0);

  // A constant: n times it at frequency 0, zero elsewhere.
  for (int n : {7, 60, 64}) {
    std::vector<double> re(n, 1.5), im(n, 0.0);
    std::vector<Complex> out(n);
    FftMixedRadix(re.data(), im.data(), out.data(), n);
    EXPECT_NEAR(out[0].re, 1.5 * n, 1e-12);
    for (int k = 1; k < n; ++k) EXPECT_NEAR(std::hypot(out[k].re, out[k].im), 0.0, 1e-12) << n << " " << k;
  }

  // The pump runs once before each class of factors (5, 4, 3, 2).
  const FftPumpHook old = SetFftPumpHook(CountPump);
  g_pumps = 0;
  std::vector<double> re(60, 0.0), im(60, 0.0);
  std::vector<Complex> out(60);
  FftMixedRadix(re.data(), im.data(), out.data(), 60);
  // 60 = 5 * 4 * 3 leaves no factor for the class of 2, and that class is still counted.
  EXPECT_EQ(g_pumps, 4);
  SetFftPumpHook(old);
}

TEST(Fft, DirectTransformMatchesForRealInput) {
  const int n = 60, count = 13;
  Signal s = MakeSignal(n, 5);
  // Only real input is compared here, and only the first 13 of the 60 frequencies.
  std::fill(s.im.begin(), s.im.end(), 0.0);
  std::vector<Complex> direct(count);
  EXPECT_EQ(DirectDft(s.re.data(), s.im.data(), direct.data(), n, count), count);
  Signal work = s;
  std::vector<Complex> full(n);
  FftMixedRadix(work.re.data(), work.im.data(), full.data(), n);
  for (int k = 0; k < count; ++k) {
    EXPECT_NEAR(direct[k].re, full[k].re, 1e-12) << k;
    EXPECT_NEAR(direct[k].im, full[k].im, 1e-12) << k;
  }
}

// The inverse as callers build it: conjugate and divide by n, transform,
// conjugate.
TEST(Fft, InverseByConjugationRoundTrips) {
  const int n = 97 * 4;
  const Signal s = MakeSignal(n, 11);
  Signal work = s;
  std::vector<Complex> f(n), back(n);
  FftMixedRadix(work.re.data(), work.im.data(), f.data(), n);
  for (int k = 0; k < n; ++k) {
    work.re[k] = f[k].re / n;
    work.im[k] = -f[k].im / n;
  }
  FftMixedRadix(work.re.data(), work.im.data(), back.data(), n);
  for (int j = 0; j < n; ++j) {
    EXPECT_NEAR(back[j].re, s.re[j], 1e-14);
    // The minus sign is the closing conjugation.
    EXPECT_NEAR(-back[j].im, s.im[j], 1e-14);
  }
}

TEST(Fft, TransformLengths) {
  // For 12 the wanted length is 3 times a power of two: 96 = 3 * 32 stays and 97 goes to 192. 2^30
  // + 1 goes to 2^31, which no longer fits in 32 signed bits, so want has 64.
  const struct {
    int n, ppy;
    int64_t want;
  } cases[] = {{100, 1, 128}, {128, 1, 128}, {129, 1, 256}, {100, 12, 192}, {96, 12, 96},
               {97, 12, 192}, {1, 1, 1}, {2, 4, 2}, {3, 12, 3}, {5, 12, 6}, {1073741825, 1, 2147483648LL}, {(1 << 21) + 1, 1, 1 << 22}, {3 * (1 << 21) + 1, 12, 3 << 22}};
  for (const auto& c : cases) EXPECT_EQ(FftLength(c.n, c.ppy), c.want) << c.n << " " << c.ppy;
}

// A pure frequency over a long transform: n at its ordinate, 0 elsewhere.
// Twiddle factors built by repeated rotation drift by about n rounding
// errors; these must stay near one.
TEST(Fft, LongTransformsOfAPureFrequency) {
  const long double pi = 3.141592653589793238462643383279502884L;
  for (int n : {1 << 18, 3 << 16, 5 * 7 * 11 * 13 * 16}) {
    const int a = n / 3 + 7;
    std::vector<double> re(n), im(n);
    for (int j = 0; j < n; ++j) {
      // For n = 2^18 the product a * j reaches about 2.3e10, so it is formed in 64 bits before the
      // reduction modulo n.
      const long double angle = 2.0L * pi * static_cast<long double>((static_cast<int64_t>(a) * j) % n) / n;
      re[j] = static_cast<double>(std::cos(angle));
      im[j] = static_cast<double>(std::sin(angle));
    }
    std::vector<Complex> out(n);
    FftMixedRadix(re.data(), im.data(), out.data(), n);
    double err = 0.0;
    for (int k = 0; k < n; ++k) err = std::max(err, std::hypot(out[k].re - (k == a ? n : 0.0), out[k].im));
    EXPECT_LT(err, 1e-13 * n) << "n = " << n;
  }
}
