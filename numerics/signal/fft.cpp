#include "numerics/signal/fft.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179586;

FftPumpHook g_pump = nullptr;

// Cosine and sine of the current base angle while a pass runs.
double g_cos = 1.0;
double g_sin = 0.0;

struct Factor {
  int32_t radix, counter, stride;
};

struct Cx {
  double r, i;
};

inline Cx Mul(Cx a, Cx b) { return Cx{a.r * b.r - a.i * b.i, a.r * b.i + a.i * b.r}; }

// Size-r transform of x[0..r-1] into y (negative exponent).
void SmallDft(int r, const Cx* x, Cx* y) {
  switch (r) {
    case 2:
      y[0] = Cx{x[0].r + x[1].r, x[0].i + x[1].i};
      y[1] = Cx{x[0].r - x[1].r, x[0].i - x[1].i};
      return;
    case 3: {
      const double c = -0.5, s = -0.8660254037844386;
      const Cx t{x[1].r + x[2].r, x[1].i + x[2].i};
      const Cx d{x[1].r - x[2].r, x[1].i - x[2].i};
      y[0] = Cx{x[0].r + t.r, x[0].i + t.i};
      const Cx m{x[0].r + c * t.r, x[0].i + c * t.i};
      // e^(-2 pi i/3) = c + i s: the difference term rotates by i s.
      y[1] = Cx{m.r - s * d.i, m.i + s * d.r};
      y[2] = Cx{m.r + s * d.i, m.i - s * d.r};
      return;
    }
    case 4: {
      const Cx a{x[0].r + x[2].r, x[0].i + x[2].i};
      const Cx b{x[0].r - x[2].r, x[0].i - x[2].i};
      const Cx c{x[1].r + x[3].r, x[1].i + x[3].i};
      const Cx d{x[1].r - x[3].r, x[1].i - x[3].i};
      y[0] = Cx{a.r + c.r, a.i + c.i};
      y[2] = Cx{a.r - c.r, a.i - c.i};
      // -i d and +i d
      y[1] = Cx{b.r + d.i, b.i - d.r};
      y[3] = Cx{b.r - d.i, b.i + d.r};
      return;
    }
    case 5: {
      const double c1 = 0.309016994374947, c2 = -0.809016994374947;
      const double s1 = -0.951056516295154, s2 = -0.587785252292473;
      const Cx t1{x[1].r + x[4].r, x[1].i + x[4].i};
      const Cx d1{x[1].r - x[4].r, x[1].i - x[4].i};
      const Cx t2{x[2].r + x[3].r, x[2].i + x[3].i};
      const Cx d2{x[2].r - x[3].r, x[2].i - x[3].i};
      y[0] = Cx{x[0].r + t1.r + t2.r, x[0].i + t1.i + t2.i};
      const Cx m1{x[0].r + c1 * t1.r + c2 * t2.r, x[0].i + c1 * t1.i + c2 * t2.i};
      const Cx m2{x[0].r + c2 * t1.r + c1 * t2.r, x[0].i + c2 * t1.i + c1 * t2.i};
      // i (s1 d1 + s2 d2) and i (s2 d1 - s1 d2)
      const Cx n1{s1 * d1.r + s2 * d2.r, s1 * d1.i + s2 * d2.i};
      const Cx n2{s2 * d1.r - s1 * d2.r, s2 * d1.i - s1 * d2.i};
      y[1] = Cx{m1.r - n1.i, m1.i + n1.r};
      y[4] = Cx{m1.r + n1.i, m1.i - n1.r};
      y[2] = Cx{m2.r - n2.i, m2.i + n2.r};
      y[3] = Cx{m2.r + n2.i, m2.i - n2.r};
      return;
    }
  }
}

// One decimation-in-frequency pass of radix r over spans of m = r s.
void RadixPass(double* re, double* im, int32_t n, int32_t m, int r) {
  const int32_t s = m / r;
  Cx x[5], y[5];
  Cx w{1.0, 0.0};
  const Cx step{g_cos, g_sin};
  for (int32_t k = 0; k < s; ++k) {
    for (int64_t j = k; j < n; j += m) {
      for (int p = 0; p < r; ++p) x[p] = Cx{re[j + p * s], im[j + p * s]};
      SmallDft(r, x, y);
      if (k != 0) {
        // y_q conj(w_k)^q
        const Cx cw{w.r, -w.i};
        Cx f = cw;
        for (int q = 1; q < r; ++q) {
          y[q] = Mul(y[q], f);
          f = Mul(f, cw);
        }
      }
      for (int q = 0; q < r; ++q) {
        re[j + q * s] = y[q].r;
        im[j + q * s] = y[q].i;
      }
    }
    w = Mul(w, step);
  }
}

// Every contiguous block of f elements by its size-f transform.
void GeneralPass(double* re, double* im, int32_t n, int32_t f) {
  std::vector<double> scratch(4 * static_cast<size_t>(f));
  double* tr = scratch.data();
  double* ti = tr + f;
  double* br = ti + f;
  double* bi = br + f;
  const double c = std::cos(kTwoPi / f), s = std::sin(kTwoPi / f);
  tr[0] = 1.0;
  ti[0] = 0.0;
  for (int32_t k = 1; k < f; ++k) {
    // T_k = T_(k-1) (cos - i sin)
    tr[k] = tr[k - 1] * c + ti[k - 1] * s;
    ti[k] = ti[k - 1] * c - tr[k - 1] * s;
  }
  for (int64_t start = 0; start < n; start += f) {
    for (int32_t l = 0; l < f; ++l) {
      br[l] = re[start + l];
      bi[l] = im[start + l];
    }
    for (int32_t k = 0; k < f; ++k) {
      double sr = 0.0, si = 0.0;
      int32_t idx = 0;
      for (int32_t l = 0; l < f; ++l) {
        sr += br[l] * tr[idx] - bi[l] * ti[idx];
        si += br[l] * ti[idx] + bi[l] * tr[idx];
        idx += k;
        if (idx >= f) idx -= f;
      }
      re[start + k] = sr;
      im[start + k] = si;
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
  Factor factors[32];
  int nf = 0;
  int32_t m = n;
  static const int kRadices[4] = {5, 4, 3, 2};
  for (int r : kRadices) {
    if (g_pump) g_pump();
    while (m % r == 0) {
      factors[nf++] = Factor{r, r, m / r};
      const double angle = kTwoPi / m;
      g_cos = std::cos(angle);
      g_sin = std::sin(angle);
      RadixPass(re, im, n, m, r);
      m /= r;
    }
  }
  if (m > 1) {
    GeneralPass(re, im, n, m);
    factors[nf++] = Factor{m, m, 1};
  }
  int64_t g = 0;
  for (int32_t h = 0; h < n; ++h) {
    out[h] = Complex{re[g], im[g]};
    for (int b = 0; b < nf; ++b) {
      g += factors[b].stride;
      if (--factors[b].counter == 0) {
        g -= static_cast<int64_t>(factors[b].radix) * factors[b].stride;
        factors[b].counter = factors[b].radix;
        continue;
      }
      break;
    }
  }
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
      sr += re[j] * w.r - im[j] * w.i;
      si -= re[j] * w.i + im[j] * w.r;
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
