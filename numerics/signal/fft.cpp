#include "numerics/signal/fft.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179586;

FftPumpHook g_pump = nullptr;

using Cx = Complex;

inline Cx Mul(Cx a, Cx b) { return Cx{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }

// Size-r transform of x[0..re-1] into y (negative exponent).
void SmallDft(int r, const Cx* x, Cx* y) {
  switch (r) {
    case 2:
      y[0] = Cx{x[0].re + x[1].re, x[0].im + x[1].im};
      y[1] = Cx{x[0].re - x[1].re, x[0].im - x[1].im};
      return;
    case 3: {
      const double c = -0.5, s = -0.8660254037844386;
      const Cx t{x[1].re + x[2].re, x[1].im + x[2].im};
      const Cx d{x[1].re - x[2].re, x[1].im - x[2].im};
      y[0] = Cx{x[0].re + t.re, x[0].im + t.im};
      const Cx m{x[0].re + c * t.re, x[0].im + c * t.im};
      // e^(-2 pi i/3) = c + i s: the difference term rotates by i s.
      y[1] = Cx{m.re - s * d.im, m.im + s * d.re};
      y[2] = Cx{m.re + s * d.im, m.im - s * d.re};
      return;
    }
    case 4: {
      const Cx a{x[0].re + x[2].re, x[0].im + x[2].im};
      const Cx b{x[0].re - x[2].re, x[0].im - x[2].im};
      const Cx c{x[1].re + x[3].re, x[1].im + x[3].im};
      const Cx d{x[1].re - x[3].re, x[1].im - x[3].im};
      y[0] = Cx{a.re + c.re, a.im + c.im};
      y[2] = Cx{a.re - c.re, a.im - c.im};
      // -i d and +i d
      y[1] = Cx{b.re + d.im, b.im - d.re};
      y[3] = Cx{b.re - d.im, b.im + d.re};
      return;
    }
    case 5: {
      const double c1 = 0.309016994374947, c2 = -0.809016994374947;
      const double s1 = -0.951056516295154, s2 = -0.587785252292473;
      const Cx t1{x[1].re + x[4].re, x[1].im + x[4].im};
      const Cx d1{x[1].re - x[4].re, x[1].im - x[4].im};
      const Cx t2{x[2].re + x[3].re, x[2].im + x[3].im};
      const Cx d2{x[2].re - x[3].re, x[2].im - x[3].im};
      y[0] = Cx{x[0].re + t1.re + t2.re, x[0].im + t1.im + t2.im};
      const Cx m1{x[0].re + c1 * t1.re + c2 * t2.re, x[0].im + c1 * t1.im + c2 * t2.im};
      const Cx m2{x[0].re + c2 * t1.re + c1 * t2.re, x[0].im + c2 * t1.im + c1 * t2.im};
      // i (s1 d1 + s2 d2) and i (s2 d1 - s1 d2)
      const Cx n1{s1 * d1.re + s2 * d2.re, s1 * d1.im + s2 * d2.im};
      const Cx n2{s2 * d1.re - s1 * d2.re, s2 * d1.im - s1 * d2.im};
      y[1] = Cx{m1.re - n1.im, m1.im + n1.re};
      y[4] = Cx{m1.re + n1.im, m1.im - n1.re};
      y[2] = Cx{m2.re - n2.im, m2.im + n2.re};
      y[3] = Cx{m2.re + n2.im, m2.im - n2.re};
      return;
    }
  }
}

// e^(-2 pi i k/n), k = 0 .. n - 1, as the product of a coarse and a fine
// root, both from the cosine and sine themselves: every twiddle factor is
// within a few units in the last place, however long the transform.
class RootTable {
 public:
  explicit RootTable(int64_t n) : n_(n) {
    while ((int64_t(1) << (2 * bits_)) < n) ++bits_;
    const int64_t fine = int64_t(1) << bits_;
    fine_.resize(static_cast<size_t>(fine));
    coarse_.resize(static_cast<size_t>(n / fine + 1));
    for (int64_t k = 0; k < fine; ++k) fine_[static_cast<size_t>(k)] = Root(k);
    for (int64_t k = 0; k * fine < n + fine; ++k)
      if (static_cast<size_t>(k) < coarse_.size()) coarse_[static_cast<size_t>(k)] = Root(k * fine);
  }
  Cx operator()(int64_t k) const {
    return Mul(coarse_[static_cast<size_t>(k >> bits_)], fine_[static_cast<size_t>(k & ((int64_t(1) << bits_) - 1))]);
  }

 private:
  Cx Root(int64_t k) const {
    const double a = kTwoPi * static_cast<double>(k) / static_cast<double>(n_);
    return Cx{std::cos(a), -std::sin(a)};
  }
  int64_t n_;
  int bits_ = 0;
  std::vector<Cx> coarse_, fine_;
};

// The two forms of the work arrays: the caller's real and imaginary parts,
// and the output's complex values. The passes alternate between them.
struct SplitArrays {
  double* re;
  double* im;
  Cx Get(int64_t k) const { return Cx{re[k], im[k]}; }
  void Set(int64_t k, Cx v) const {
    re[k] = v.re;
    im[k] = v.im;
  }
};
struct JoinedArray {
  Cx* x;
  Cx Get(int64_t k) const { return x[k]; }
  void Set(int64_t k, Cx v) const { x[k] = v; }
};

// Size-p transform of x[0..p-1] into y by the defining sum (p above 5);
// omega[k] = e^(-2 pi i k/p).
void PrimeDft(int p, const Cx* x, Cx* y, const Cx* omega) {
  for (int r = 0; r < p; ++r) {
    double sr = 0.0, si = 0.0;
    int idx = 0;
    for (int k = 0; k < p; ++k) {
      sr += x[k].re * omega[idx].re - x[k].im * omega[idx].im;
      si += x[k].re * omega[idx].im + x[k].im * omega[idx].re;
      idx += r;
      if (idx >= p) idx -= p;
    }
    y[r] = Cx{sr, si};
  }
}

// One Stockham (self-sorting) decimation-in-frequency pass of radix p over
// the sub-transforms of length len = p m that are interleaved with stride s
// (s len = n): y[q + s (p j + r)] = w^(r j) sum_k x[q + s (j + k m)] e^(-2 pi i rk/p),
// w = e^(-2 pi i/len). The output is in natural order after the last pass.
template <class In, class Out>
void StockhamPass(const In& x, const Out& y, int64_t len, int64_t s, int p, const RootTable& roots) {
  const int64_t m = len / p;
  std::vector<Cx> omega;
  if (p > 5) {
    omega.resize(static_cast<size_t>(p));
    const RootTable small(p);
    for (int k = 0; k < p; ++k) omega[static_cast<size_t>(k)] = small(k);
  }
  std::vector<Cx> a(static_cast<size_t>(p)), b(static_cast<size_t>(p)), w(static_cast<size_t>(p));
  for (int64_t j = 0; j < m; ++j) {
    // w^j from the table (s j < n), its powers by products.
    w[0] = Cx{1.0, 0.0};
    if (p > 1) w[1] = roots(s * j);
    for (int r = 2; r < p; ++r) w[static_cast<size_t>(r)] = Mul(w[static_cast<size_t>(r - 1)], w[1]);
    for (int64_t q = 0; q < s; ++q) {
      for (int k = 0; k < p; ++k) a[static_cast<size_t>(k)] = x.Get(q + s * (j + k * m));
      if (p <= 5) SmallDft(p, a.data(), b.data());
      else PrimeDft(p, a.data(), b.data(), omega.data());
      const int64_t at = q + s * p * j;
      y.Set(at, b[0]);
      if (j == 0)
        for (int r = 1; r < p; ++r) y.Set(at + s * r, b[static_cast<size_t>(r)]);
      else
        for (int r = 1; r < p; ++r) y.Set(at + s * r, Mul(b[static_cast<size_t>(r)], w[static_cast<size_t>(r)]));
    }
  }
}

// The radix-4 pass written out: most passes of most lengths are of radix 4.
template <class In, class Out>
void StockhamPass4(const In& x, const Out& y, int64_t len, int64_t s, const RootTable& roots) {
  const int64_t m = len / 4;
  for (int64_t j = 0; j < m; ++j) {
    const Cx w1 = roots(s * j), w2 = Mul(w1, w1), w3 = Mul(w2, w1);
    for (int64_t q = 0; q < s; ++q) {
      const Cx a0 = x.Get(q + s * j), a1 = x.Get(q + s * (j + m)), a2 = x.Get(q + s * (j + 2 * m)),
               a3 = x.Get(q + s * (j + 3 * m));
      const Cx t0{a0.re + a2.re, a0.im + a2.im}, t1{a0.re - a2.re, a0.im - a2.im};
      const Cx t2{a1.re + a3.re, a1.im + a3.im}, t3{a1.re - a3.re, a1.im - a3.im};
      // t1 - i t3 and t1 + i t3
      const Cx b0{t0.re + t2.re, t0.im + t2.im}, b2{t0.re - t2.re, t0.im - t2.im};
      const Cx b1{t1.re + t3.im, t1.im - t3.re}, b3{t1.re - t3.im, t1.im + t3.re};
      const int64_t at = q + s * 4 * j;
      y.Set(at, b0);
      y.Set(at + s, Mul(b1, w1));
      y.Set(at + 2 * s, Mul(b2, w2));
      y.Set(at + 3 * s, Mul(b3, w3));
    }
  }
}

}  // namespace

FftPumpHook SetFftPumpHook(FftPumpHook hook) {
  const FftPumpHook old = g_pump;
  g_pump = hook;
  return old;
}

int32_t FftMixedRadix(double* re, double* im, Complex* out, int32_t n) {
  if (n < 1) return n;
  // Radices in the order of their passes: the classes 5, 4, 3 and 2, then
  // any other prime factors.
  std::vector<int> radices;
  int64_t m = n;
  static const int kRadices[4] = {5, 4, 3, 2};
  for (int r : kRadices) {
    if (g_pump) g_pump();
    for (; m % r == 0; m /= r) radices.push_back(r);
  }
  for (int64_t f = 7; m > 1; f += 2) {
    if (f * f > m) f = m;
    for (; m % f == 0; m /= f) radices.push_back(static_cast<int>(f));
  }
  if (radices.empty()) {
    out[0] = Cx{re[0], im[0]};
    return n;
  }
  // The passes alternate from the caller's arrays to the output and back, so
  // an odd number of them ends in the output: one radix-4 pass becomes two
  // of radix 2 when that makes the count odd, else the result is copied.
  if (radices.size() % 2 == 0) {
    const auto four = std::find(radices.begin(), radices.end(), 4);
    if (four != radices.end()) {
      *four = 2;
      radices.insert(four, 2);
    }
  }
  const RootTable roots(n);
  const SplitArrays split{re, im};
  const JoinedArray joined{out};
  int64_t len = n, s = 1;
  for (size_t k = 0; k < radices.size(); ++k) {
    const int p = radices[k];
    auto pass = [&](const auto& from, const auto& to) {
      if (p == 4) StockhamPass4(from, to, len, s, roots);
      else StockhamPass(from, to, len, s, p, roots);
    };
    if (k % 2 == 0) pass(split, joined);
    else pass(joined, split);
    len /= p;
    s *= p;
  }
  if (radices.size() % 2 == 0)
    for (int32_t k = 0; k < n; ++k) out[k] = split.Get(k);
  return n;
}

int32_t DirectDft(const double* re, const double* im, Complex* out, int32_t N, int32_t count) {
  const double b = kTwoPi / N;
  const Cx step{std::cos(b), std::sin(b)};
  Cx z{1.0, 0.0};
  for (int32_t k = 0; k < count; ++k) {
    Cx w{1.0, 0.0};
    double sr = 0.0, si = 0.0;
    for (int32_t j = 0; j < N; ++j) {
      sr += re[j] * w.re - im[j] * w.im;
      si -= re[j] * w.im + im[j] * w.re;
      w = Mul(w, z);
    }
    out[k] = Complex{sr, si};
    z = Mul(z, step);
  }
  return count;
}

int64_t FftLength(int32_t n, int32_t periods_per_year) {
  if (n < 1) n = 1;
  int64_t length;
  if (periods_per_year == 12) {
    const double k = std::floor(std::log2(n / 3.0) + 0.999999);
    length = k < 0.0 ? 3 : static_cast<int64_t>(3.0 * std::ldexp(1.0, static_cast<int>(k)));
  } else {
    length = static_cast<int64_t>(std::ldexp(1.0, static_cast<int>(std::floor(std::log2(static_cast<double>(n)) + 0.999999))));
  }
  // The slack in the exponent would give a length below n just above a
  // large power of two (from about 2^20 on); a transform buffer of that
  // length could not hold the series.
  while (length < n) length *= 2;
  return length;
}
