#include "numerics/random/random.h"

#include <cmath>
#include <cstdint>
#include <ctime>
#include <utility>
#include <vector>

#include "core/workspace/ranges.h"

namespace {

constexpr double kM1 = 4294967087.0;
constexpr double kM2 = 4294944443.0;
constexpr double kNorm = 2.328306549295728e-10;

RandomState g_state{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};

double Reduce(double b, double m) { return b - std::trunc(b / m) * m; }

// Phi^-1(3/4), then the widths Phi^-1(1 - 2^-(i+2)) - Phi^-1(1 - 2^-(i+1)),
// to 9 decimals.
const double kSegments[60] = {
    0.674489750, 0.475859630, 0.383771164, 0.328611323, 0.291142827, 0.263684322, 0.242508452,
    0.225567444, 0.211634166, 0.199924267, 0.189910758, 0.181225181, 0.173601400, 0.166841909,
    0.160796729, 0.155349717, 0.150409384, 0.145902577, 0.141770033, 0.137963174, 0.134441762,
    0.131172150, 0.128125965, 0.125279090, 0.122610883, 0.120103560, 0.117741707, 0.115511892,
    0.113402349, 0.111402720, 0.109503852, 0.107697617, 0.105976772, 0.104334841, 0.102766012,
    0.101265052, 0.099827234, 0.098448282, 0.097124309, 0.095851778, 0.094627461, 0.093448407,
    0.092311909, 0.091215482, 0.090156838, 0.089133867, 0.088144619, 0.087187293, 0.086260215,
    0.085361834, 0.084490706, 0.083645487, 0.082824924, 0.082027847, 0.081253162, 0.080499844,
    0.079766932, 0.079053527, 0.078358781, 0.077681899,
};

// The generator is seeded from the clock at start-up.
struct ClockSeed {
  ClockSeed() { SeedRandomGenerator(0); }
} g_clock_seed;

// One gamma variate; adds its log kernel to *kernel.
double OneGamma(double shape, double* kernel) {
  double y;
  if (shape > 1.0) {
    const double am = shape - 1.0, s = std::sqrt(2.0 * am + 1.0);
    for (;;) {
      double x1, x2;
      do {
        x1 = 2.0 * UniformRandom() - 1.0;
        x2 = 2.0 * UniformRandom() - 1.0;
      } while (x1 * x1 + x2 * x2 > 1.0);
      const double t = x2 / x1;
      y = s * t + am;
      if (y <= 0.0) continue;
      if (UniformRandom() <= std::exp(am * std::log(y / am) - s * t) * (1.0 + t * t)) break;
    }
  } else {
    const double q = 2.718281828459045 / (shape + 2.718281828459045);
    for (;;) {
      const double u1 = UniformRandom(), u2 = UniformRandom();
      if (u1 > q) {
        y = 1.0 - std::log((1.0 - u1) / (1.0 - q));
        if (std::pow(y, shape - 1.0) >= u2) break;
      } else {
        y = std::pow(u1 / q, 1.0 / shape);
        if (std::exp(-y) >= u2) break;
      }
    }
  }
  *kernel += (shape - 1.0) * std::log(y) - y;
  return y;
}

}  // namespace

void SeedRandomGenerator(int32_t seed) {
  if (seed == 0) {
    seed = static_cast<int32_t>(static_cast<int64_t>(std::time(nullptr)) & 0x7FFFFFFF);
    if (seed == 0) seed = 1;
  }
  const double s = seed;
  g_state.s10 = Reduce(s * 810728.0, kM1);
  g_state.s11 = Reduce(g_state.s10 * 1403580.0, kM1);
  g_state.s12 = Reduce(g_state.s11 * 810728.0, kM1);
  g_state.s20 = Reduce(s * 1370589.0, kM2);
  g_state.s21 = Reduce(g_state.s20 * 527612.0, kM2);
  g_state.s22 = Reduce(g_state.s21 * 1370589.0, kM2);
}

namespace {
// (a x - b y) reduced into [0, m). Once the recursion has run, x and y lie in
// [0, m), where both products and their difference are exact integers in a
// double and an integer remainder gives the very value the division form
// gives, without its division (resampling draws millions). Other states (a
// negative seed's first draws, a state set from outside) take the division form.
inline double Residue(double a, double x, double b, double y, double m, int64_t mi) {
  double p = a * x - b * y;
  if (x >= 0.0 && y >= 0.0 && x < m && y < m) {
    const int64_t i = static_cast<int64_t>(p);
    if (static_cast<double>(i) == p) {
      int64_t r = i % mi;
      if (r < 0) r += mi;
      return static_cast<double>(r);
    }
  }
  p -= std::trunc(p / m) * m;
  if (p < 0.0) p += m;
  return p;
}

// One step of the two recursions on a state held by the caller: the batch
// loops below keep it in registers for the whole batch.
inline double NextUniform(RandomState& g) {
  const double p1 = Residue(1403580.0, g.s11, 810728.0, g.s10, kM1, 4294967087LL);
  g.s10 = g.s11;
  g.s11 = g.s12;
  g.s12 = p1;
  const double p2 = Residue(527612.0, g.s22, 1370589.0, g.s20, kM2, 4294944443LL);
  g.s20 = g.s21;
  g.s21 = g.s22;
  g.s22 = p2;
  return p1 > p2 ? (p1 - p2) * kNorm : (p1 - p2 + kM1) * kNorm;
}

// The state in integers for a batch, when every value is an integer of
// [0, m) (as the recursion leaves it): the same steps, without the
// conversions between the recursion's steps.
struct IntegerState {
  int64_t s10, s11, s12, s20, s21, s22;
  static bool Fits(double v, double m) { return v >= 0.0 && v < m && static_cast<double>(static_cast<int64_t>(v)) == v; }
  bool Load(const RandomState& g) {
    if (!Fits(g.s10, kM1) || !Fits(g.s11, kM1) || !Fits(g.s12, kM1) || !Fits(g.s20, kM2) || !Fits(g.s21, kM2) ||
        !Fits(g.s22, kM2))
      return false;
    s10 = static_cast<int64_t>(g.s10), s11 = static_cast<int64_t>(g.s11), s12 = static_cast<int64_t>(g.s12);
    s20 = static_cast<int64_t>(g.s20), s21 = static_cast<int64_t>(g.s21), s22 = static_cast<int64_t>(g.s22);
    return true;
  }
  void Store(RandomState& g) const {
    g.s10 = static_cast<double>(s10), g.s11 = static_cast<double>(s11), g.s12 = static_cast<double>(s12);
    g.s20 = static_cast<double>(s20), g.s21 = static_cast<double>(s21), g.s22 = static_cast<double>(s22);
  }
  // - b y is taken as + b (m - y), which has the same residue: the sum is
  // never negative and below 2^54, so an unsigned remainder gives it.
  double Next() {
    constexpr uint64_t m1 = 4294967087ULL, m2 = 4294944443ULL;
    const int64_t r1 = static_cast<int64_t>((1403580 * uint64_t(s11) + 810728 * (m1 - uint64_t(s10))) % m1);
    s10 = s11, s11 = s12, s12 = r1;
    const int64_t r2 = static_cast<int64_t>((527612 * uint64_t(s22) + 1370589 * (m2 - uint64_t(s20))) % m2);
    s20 = s21, s21 = s22, s22 = r2;
    const double p1 = static_cast<double>(r1), p2 = static_cast<double>(r2);
    return p1 > p2 ? (p1 - p2) * kNorm : (p1 - p2 + kM1) * kNorm;
  }
};

// count draws of f(uniform) into out, in order, on the shared state.
template <class T, class F>
void DrawBatch(T* out, int64_t count, F f) {
  IntegerState fast;
  if (fast.Load(g_state)) {
    for (int64_t i = 0; i < count; ++i) out[i] = f(fast.Next());
    fast.Store(g_state);
    return;
  }
  RandomState g = g_state;
  for (int64_t i = 0; i < count; ++i) out[i] = f(NextUniform(g));
  g_state = g;
}
}  // namespace

double UniformRandom() { return NextUniform(g_state); }

double RandomLogKernel() { return g_state.log_kernel; }
RandomState GetRandomState() { return g_state; }
void SetRandomState(const RandomState& state) { g_state = state; }
const double* NormalSegmentTable() { return kSegments; }

void DrawStandardNormals(double* out, int64_t count) {
  double kernel = 0.0;
  double a = UniformRandom();
  for (int64_t n = 0; n < count; ++n) {
    double sum = 0.0, b;
    int i = 0;
    for (;;) {
      if (a == 1.0) a = UniformRandom();
      b = 2.0 * a;
      if (b < 1.0) break;
      a = b - 1.0;
      if (i < 59) {
        sum += kSegments[i];
        ++i;
      }
    }
    double d, g, c;
    for (;;) {
      d = kSegments[i] * b;
      g = d * (d / 2.0 + sum);
      c = UniformRandom();
      bool accepted = false;
      for (;;) {
        if (g <= c) {
          accepted = true;
          break;
        }
        const double f = UniformRandom();
        if (c > f) {
          g = f;
          c = UniformRandom();
          continue;
        }
        b = (f - c) / (1.0 - c);
        break;
      }
      if (accepted) break;
    }
    a = 2.0 * (c - g) / (1.0 - g);
    double x;
    if (a >= 1.0) {
      x = sum + d;
      a -= 1.0;
    } else {
      x = -(sum + d);
    }
    out[n] = x;
    kernel -= x * x / 2.0;
  }
  g_state.log_kernel = kernel;
}

void DrawUniforms(double* out, int64_t count, double a, double b) {
  DrawBatch(out, count, [&](double u) { return a + (b - a) * u; });
  g_state.log_kernel = -static_cast<double>(count) * std::log(b - a);
}

void DrawGammas(double* out, int64_t count, double shape) {
  double kernel = 0.0;
  for (int64_t i = 0; i < count; ++i) out[i] = OneGamma(shape, &kernel);
  g_state.log_kernel = kernel;
}

void DrawBetas(double* out, int64_t count, double a, double b) {
  double kernel = 0.0, ignored = 0.0;
  for (int64_t i = 0; i < count; ++i) {
    const double g1 = OneGamma(a, &ignored);
    const double g2 = OneGamma(b, &ignored);
    const double x = g1 / (g1 + g2);
    out[i] = x;
    kernel += (a - 1.0) * std::log(x) + (b - 1.0) * std::log(1.0 - x);
  }
  g_state.log_kernel = kernel;
}

void DrawStudentT(double* out, int64_t count, double nu) {
  DrawStandardNormals(out, count);
  double ignored = 0.0;
  const double g = OneGamma(nu / 2.0, &ignored);
  const double scale = std::sqrt((nu / 2.0) / g);
  double ss = 0.0;
  for (int64_t i = 0; i < count; ++i) {
    out[i] *= scale;
    ss += out[i] * out[i];
  }
  g_state.log_kernel = -((count + nu) / 2.0) * std::log(1.0 + ss / nu);
}

void DrawStandardWishart(double* out, int32_t n, double nu) {
  if (n < 1) return;
  auto at = [](int64_t i, int64_t j) { return i * (i + 1) / 2 + j; };
  DrawStandardNormals(out, static_cast<int64_t>(n) * (n + 1) / 2);
  double l = 0.0, ignored = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const double g = OneGamma((nu - n + (i + 1)) / 2.0, &ignored);
    const double d = std::sqrt(2.0 * g);
    out[at(i, i)] = d;
    l += std::log(d);
  }
  // W = A'A, row by row: row i needs only rows i and below of A, and its
  // own diagonal element is written last.
  double trace = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    for (int64_t j = 0; j <= i; ++j) {
      double s = 0.0;
      for (int64_t k = i; k < n; ++k) s += out[at(k, i)] * out[at(k, j)];
      out[at(i, j)] = s;
    }
    trace += out[at(i, i)];
  }
  // log of |W|^((nu-n-1)/2) exp(-tr W / 2), with log |W| = 2 sum log A_ii.
  g_state.log_kernel = -0.5 * trace + (nu - n - 1.0) * l;
}

void DrawRandomIntegers(int32_t* out, int64_t count, int32_t lo, int32_t hi, bool with_replacement) {
  const int64_t n = static_cast<int64_t>(hi) - lo + 1;
  if (count <= 0 || n <= 0) return;
  if (with_replacement) {
    DrawBatch(out, count,
              [&](double u) { return static_cast<int32_t>(lo + static_cast<int64_t>(u * static_cast<double>(n))); });
    return;
  }
  if (count > n) count = n;
  std::vector<int32_t> scratch;
  int32_t* work = out;
  if (n != count) {
    scratch.resize(static_cast<size_t>(n));
    work = scratch.data();
  }
  for (int64_t i = 0; i < n; ++i) work[i] = static_cast<int32_t>(lo + i);
  for (int64_t i = 0; i < count; ++i) {
    const int64_t j = i + static_cast<int64_t>(UniformRandom() * static_cast<double>(n - i));
    std::swap(work[i], work[j]);
  }
  if (work != out) {
    for (int64_t i = 0; i < count; ++i) out[i] = work[i];
  }
}

EntryValues AllocSeriesVector(const EntryRange* range) { return AllocEntryValues(range->first, range->last); }

void CopySeriesRange(const EntryValues& src, const EntryValues& dst, const EntryRange* range) {
  for (int64_t t = range->first; t <= range->last; ++t)
    if (src.Covers(t) && dst.Covers(t)) dst[t] = src[t];
}
