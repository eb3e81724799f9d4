#include "timeseries/arima/arimaeval.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#include "core/base/complex.h"
#include "core/base/missing.h"
#include "numerics/linalg/factor.h"
#include "numerics/signal/complexmath.h"
#include "numerics/signal/poly.h"
#include "numerics/timeseries/armastart.h"

namespace {

// A value beyond this size makes a recursion fail.
constexpr double kDiverged = 1e100;
constexpr double kLog2Pi = 1.8378770664093454836;

bool Finite(double v) { return std::fabs(v) <= kDiverged; }  // false for NaN

// The coefficients 1 + sum c_k L^k of a product as a dense polynomial.
void DenseProduct(const LagProduct& p, double* c, int32_t degree) {
  std::fill(c, c + degree + 1, 0.0);
  c[0] = 1.0;
  for (size_t i = 0; i < p.lags.size(); ++i)
    if (p.lags[i] >= 0 && p.lags[i] <= degree) c[p.lags[i]] += p.weights[i];
}

// Whether every root of 1 + sum c_k z^k lies outside the unit circle.
bool StationaryProduct(const LagProduct& ar) {
  if (ar.lags.empty()) return true;
  std::vector<double> c(size_t(ar.largest) + 1);
  DenseProduct(ar, c.data(), ar.largest);
  int32_t n = ar.largest;
  while (n > 0 && c[size_t(n)] == 0.0) --n;
  if (n == 0) return true;
  std::vector<Complex> roots(static_cast<size_t>(n));
  if (!PolyCompanionRoots(c.data(), n, roots.data())) return false;
  return ComplexAbs(roots[size_t(n) - 1].re, roots[size_t(n) - 1].im) > 1.0;
}

// Whether every root of the MA product has modulus at least 0.99.
bool InvertibleProduct(const LagProduct& ma) {
  if (ma.lags.empty()) return true;
  LagFilter f;
  f.lags = const_cast<int32_t*>(ma.lags.data());
  f.weights = const_cast<double*>(ma.weights.data());
  f.count = static_cast<int32_t>(ma.lags.size());
  f.largest = ma.largest;
  std::vector<double> c(size_t(ma.largest) + 1);
  std::vector<Complex> roots(size_t(ma.largest) + 1);
  return LagPolyIsInvertible(&f, c.data(), roots.data(), false);
}

// A moving-average factor 1 + sum c_i L^lags_i as a dense polynomial in
// u = L^unit, unit the largest common divisor of the lags, trimmed to its
// true degree; false for a lag that is not positive, a lag listed twice or a
// missing coefficient.
struct FactorPolynomial {
  int32_t unit = 0, degree = 0;
  std::vector<double> p;
  std::vector<Complex> roots;  // by decreasing modulus
  bool Build(const std::vector<int32_t>& lags, const double* c) {
    unit = 1, degree = 0;
    p.assign(1, 1.0);
    roots.clear();
    if (lags.empty()) return true;
    unit = 0;
    for (int32_t l : lags) {
      if (l <= 0) return false;
      unit = std::gcd(unit, l);
    }
    degree = *std::max_element(lags.begin(), lags.end()) / unit;
    p.assign(size_t(degree) + 1, 0.0);
    p[0] = 1.0;
    std::vector<bool> seen(size_t(degree) + 1, false);
    for (size_t i = 0; i < lags.size(); ++i) {
      const size_t u = size_t(lags[i] / unit);
      if (seen[u] || !IsValidValue(c[i])) return false;
      seen[u] = true;
      p[u] = c[i];
    }
    while (degree > 0 && p[size_t(degree)] == 0.0) --degree;
    roots.assign(static_cast<size_t>(degree), Complex{0.0, 0.0});
    return degree == 0 || PolyCompanionRoots(p.data(), degree, roots.data());
  }
};

// The roots of one moving-average factor that lie inside the unit circle
// moved onto it (projected) and reflected to 1/conj(r) outside it, each
// rebuilt into coefficients for the factor's lags. Only a factor whose lags
// are 1..k times their common divisor can be rebuilt from its roots; others
// are left to the invertibility test. False when no root is inside.
bool FactorAlternatives(const std::vector<int32_t>& lags, const double* c, std::vector<double>* projected,
                        std::vector<double>* reflected) {
  FactorPolynomial f;
  if (!f.Build(lags, c) || f.degree == 0) return false;
  if (*std::max_element(lags.begin(), lags.end()) / f.unit != static_cast<int32_t>(lags.size())) return false;
  // A root this close to the circle counts as on it, so that a factor
  // rebuilt from moved roots is not moved again for its rounding.
  std::vector<double> modulus(static_cast<size_t>(f.degree));
  bool inside = false;
  for (int32_t j = 0; j < f.degree; ++j) {
    modulus[size_t(j)] = ComplexAbs(f.roots[size_t(j)].re, f.roots[size_t(j)].im);
    inside = inside || modulus[size_t(j)] < 1.0 - 1e-10;
  }
  if (!inside) return false;
  for (std::vector<double>* out : {projected, reflected}) {
    // prod (1 - u / r_j): real up to rounding, as the roots come in conjugate pairs.
    std::vector<Complex> q(size_t(f.degree) + 1, Complex{0.0, 0.0});
    q[0] = Complex{1.0, 0.0};
    for (int32_t j = 0; j < f.degree; ++j) {
      Complex r = f.roots[size_t(j)];
      const double m = modulus[size_t(j)];
      if (m < 1.0 - 1e-10) {
        const double by = out == projected ? m : m * m;
        r.re /= by;
        r.im /= by;
      }
      const Complex inv = ComplexDivide(1.0, 0.0, r.re, r.im);
      for (int32_t i = j + 1; i >= 1; --i) {
        const Complex t = ComplexMultiply(q[size_t(i - 1)].re, q[size_t(i - 1)].im, inv.re, inv.im);
        q[size_t(i)].re -= t.re;
        q[size_t(i)].im -= t.im;
      }
    }
    out->resize(lags.size());
    for (size_t i = 0; i < lags.size(); ++i) {
      const int32_t u = lags[i] / f.unit;
      (*out)[i] = u <= f.degree ? q[size_t(u)].re : 0.0;
    }
  }
  return true;
}

}  // namespace

bool ArimaAdmitMovingAverage(double* x, ArimaModel* m) {
  if (!m->exact) return false;
  struct Moved {
    int32_t first;
    std::vector<double> projected, reflected;
  };
  std::vector<Moved> moved;
  for (const auto& [lags, first] : {std::pair{&m->maLags, m->maFirst}, std::pair{&m->smaLags, m->smaFirst}}) {
    Moved f{first, {}, {}};
    if (FactorAlternatives(*lags, x + first, &f.projected, &f.reflected)) moved.push_back(std::move(f));
  }
  if (moved.empty()) return false;
  // Each moved factor either goes onto the circle or to its reflection (the
  // same likelihood as the trial itself, had it been computable): of these
  // the point of the highest likelihood. On the circle first, so that a tie
  // holds the factor there.
  const size_t n = m->params.size();
  std::vector<double> candidate(x, x + n), best(x, x + n);
  double bestValue = MissingValue;
  const uint32_t combinations = 1u << moved.size();
  for (uint32_t mask = 0; mask < combinations; ++mask) {
    for (size_t k = 0; k < moved.size(); ++k) {
      const std::vector<double>& c = (mask >> k) & 1u ? moved[k].reflected : moved[k].projected;
      std::copy(c.begin(), c.end(), candidate.begin() + moved[k].first);
    }
    const double value = ArimaExactLikelihood(candidate.data(), EntryValues{}, m);
    if (mask == 0 || (IsValidValue(value) && (!IsValidValue(bestValue) || value < bestValue))) {
      best = candidate;
      bestValue = value;
    }
  }
  std::copy(best.begin(), best.end(), x);
  return true;
}

double MovingAverageFactorRootModulus(const std::vector<int32_t>& lags, const double* c) {
  FactorPolynomial f;
  if (!f.Build(lags, c)) return MissingValue;
  if (f.degree == 0) return INFINITY;
  const Complex& r = f.roots[size_t(f.degree) - 1];
  return ComplexAbs(r.re, r.im);
}

void MultiplyLagPolynomials(const std::vector<int32_t>& rl, const double* rc, const std::vector<int32_t>& sl,
                            const double* sc, LagProduct* out, bool negate) {
  out->lags.clear();
  out->weights.clear();
  out->largest = 0;
  const size_t r = rl.size(), s = sl.size();
  if (r == 0 && s == 0) return;
  for (size_t i = 0; i <= r; ++i) {
    double d = 1.0;
    int32_t c = 0;
    if (i > 0) {
      d = negate ? -rc[i - 1] : rc[i - 1];
      c = rl[i - 1];
      if (c == 0) continue;
      out->lags.push_back(c);
      out->weights.push_back(d);
    }
    for (size_t j = 0; j < s; ++j) {
      if (sl[j] == 0) continue;
      out->lags.push_back(c + sl[j]);
      out->weights.push_back(d * (negate ? -sc[j] : sc[j]));
    }
  }
  for (int32_t l : out->lags) out->largest = std::max(out->largest, l);
}

void ArimaLoadCoefficients(const double* x, ArimaModel* m) {
  std::copy(x, x + m->params.size(), m->params.begin());
  const double* p = m->params.data();
  MultiplyLagPolynomials(m->arLags, p + m->arFirst, m->sarLags, p + m->sarFirst, &m->arProduct, true);
  MultiplyLagPolynomials(m->maLags, p + m->maFirst, m->smaLags, p + m->smaFirst, &m->maProduct, false);
}

bool ApplyTransferDenominator(const EntryValues& x, const EntryValues& v, int32_t a, int32_t b,
                              const std::vector<int32_t>& lags, const double* delta) {
  double ss = 1.0;
  for (size_t j = 0; j < lags.size(); ++j) ss += delta[j] * delta[j];
  for (int32_t t = v.first; t < a; ++t) v[t] = 0.0;
  v[a] = x[a] / ss;
  for (size_t j = 0; j < lags.size(); ++j) v[a - lags[j]] = -v[a] * delta[j];
  if (!Finite(v[a])) return false;
  for (int32_t t = a + 1; t <= b; ++t) {
    double s = x[t];
    for (size_t j = 0; j < lags.size(); ++j) s += delta[j] * v[t - lags[j]];
    if (!Finite(s)) return false;
    v[t] = s;
  }
  return true;
}

bool FilterTransferInputs(ArimaModel* m) {
  for (TransferInput& in : m->inputs) {
    if (in.denominatorLags.empty()) continue;
    if (!ApplyTransferDenominator(in.x, in.v, in.first, in.last, in.denominatorLags,
                                  m->params.data() + in.denominatorFirst))
      return false;
  }
  return true;
}

bool ComputeNoise(ArimaModel* m, int32_t a, int32_t b, bool skipMissing) {
  const double mu = m->hasConstant ? m->params[0] : 0.0;
  for (int32_t t = a; t <= b; ++t) {
    double z = m->w[t];
    if (!IsValidValue(z)) {
      if (!skipMissing) return false;
      m->z[t] = MissingValue;
      continue;
    }
    z -= mu;
    for (const TransferInput& in : m->inputs) {
      const double* omega = m->params.data() + in.numeratorFirst;
      for (size_t k = 0; k < in.numeratorLags.size(); ++k) {
        const int32_t s = t - in.numeratorLags[k] - in.delay;
        z -= omega[k] * (in.v.Covers(s) ? in.v[s] : MissingValue);
      }
    }
    if (!Finite(z)) {
      if (!skipMissing || !std::isnan(z)) return false;
      z = MissingValue;
    }
    m->z[t] = z;
  }
  return true;
}

bool ArimaResidualsLS(const double* x, EntryValues e, const EntryRange& range, void* user) {
  auto* m = static_cast<ArimaModel*>(user);
  ArimaLoadCoefficients(x, m);
  if (!FilterTransferInputs(m)) return false;
  const int32_t a = range.first, b = range.last;
  if (!ComputeNoise(m, a - m->presample, b, false)) return false;
  const LagProduct& ar = m->arProduct;
  const LagProduct& ma = m->maProduct;
  const size_t na = ar.lags.size(), nm = ma.lags.size();
  for (int32_t t = e.first; t < a; ++t) e[t] = 0.0;
  for (int32_t t = a; t <= b; ++t) {
    double s = m->z[t];
    for (size_t k = 0; k < na; ++k) s += ar.weights[k] * m->z[t - ar.lags[k]];
    for (size_t k = 0; k < nm; ++k) {
      const int32_t u = t - ma.lags[k];
      if (u >= a) s -= ma.weights[k] * e[u];
    }
    if (!Finite(s)) return false;
    e[t] = s;
  }
  return true;
}

void ArmaPsiWeights(double* psi, int32_t n, const LagProduct& ar, const LagProduct& ma) {
  if (n <= 0) return;
  psi[0] = 1.0;
  for (int32_t i = 1; i < n; ++i) {
    double s = 0.0;
    for (size_t k = 0; k < ma.lags.size(); ++k)
      if (ma.lags[k] == i) s += ma.weights[k];
    for (size_t k = 0; k < ar.lags.size(); ++k) {
      const int32_t l = ar.lags[k];
      if (l >= 1 && l <= i) s -= ar.weights[k] * psi[i - l];
    }
    psi[i] = s;
  }
}

bool StationaryStateCovariance(double* P0, int32_t n, const LagProduct& ar, const LagProduct& ma) {
  if (!StationaryProduct(ar)) return false;
  const int32_t p = ar.largest, q = ma.largest;
  std::vector<double> phi(size_t(p) + 1, 0.0), theta(size_t(q) + 1, 0.0);
  for (size_t k = 0; k < ar.lags.size(); ++k) phi[size_t(ar.lags[k])] -= ar.weights[k];
  theta[0] = 1.0;
  for (size_t k = 0; k < ma.lags.size(); ++k) theta[size_t(ma.lags[k])] += ma.weights[k];
  const int32_t kmax = std::max(n, q + 1);
  std::vector<double> psi(static_cast<size_t>(kmax));
  ArmaPsiWeights(psi.data(), kmax, ar, ma);
  // b_k = E[z_t e_(t-k)]-weighted sums: sum_(j >= k) theta_j psi_(j-k).
  const int32_t g = std::max(n, p + 1);
  std::vector<double> rhs(static_cast<size_t>(g), 0.0), gamma(static_cast<size_t>(g), 0.0);
  for (int32_t k = 0; k < g && k <= q; ++k)
    for (int32_t j = k; j <= q; ++j) rhs[size_t(k)] += theta[size_t(j)] * psi[size_t(j - k)];
  // gamma_k - sum_l phi_l gamma_|k-l| = b_k for k = 0..p.
  const int32_t s = p + 1;
  std::vector<double> A(size_t(s) * size_t(s), 0.0), scale(static_cast<size_t>(s)), work(static_cast<size_t>(s));
  std::vector<int32_t> perm(static_cast<size_t>(s));
  for (int32_t k = 0; k < s; ++k) {
    A[size_t(k) + size_t(k) * size_t(s)] += 1.0;
    for (int32_t l = 1; l <= p; ++l) A[size_t(k) + size_t(std::abs(k - l)) * size_t(s)] -= phi[size_t(l)];
  }
  int32_t parity = 0;
  if (!LuDecompose(A.data(), s, perm.data(), scale.data(), &parity)) return false;
  std::copy(rhs.begin(), rhs.begin() + s, gamma.begin());
  LuSolve(A.data(), gamma.data(), s, perm.data(), work.data(), false);
  for (int32_t k = s; k < g; ++k) {
    double v = rhs[size_t(k)];
    for (int32_t l = 1; l <= p; ++l) v += phi[size_t(l)] * gamma[size_t(k - l)];
    gamma[size_t(k)] = v;
  }
  // Cov(z_(t+i|t), z_(t+j|t)) = gamma_(i-j) - sum_(k<j) psi_k psi_(k+i-j), i >= j.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j <= i; ++j) {
      double v = gamma[size_t(i - j)];
      for (int32_t k = 0; k < j; ++k) v -= psi[size_t(k)] * psi[size_t(k + i - j)];
      if (!std::isfinite(v)) return false;
      P0[size_t(i) * size_t(n) + size_t(j)] = P0[size_t(j) * size_t(n) + size_t(i)] = v;
    }
  return P0[0] > 0.0;
}

namespace {

// The covariance recursion of the likelihood's filter depends on which
// entries are filtered, not on the data. In floating point its predictions
// settle on a fixed point or on a short cycle of values a unit in the last
// place apart. Once a filtered entry's prediction equals, bit for bit, that
// of a filtered entry c < kSlots before it with none skipped between, they
// repeat with period c until an entry is skipped: the recursion can stop
// and the gains, f and log f of the cycle be used in turn, every value being
// the one the full recursion gives.
class CovarianceCycle {
 public:
  static constexpr int32_t kSlots = 16;  // the longest cycle looked for is kSlots - 1

  // Doubles of work storage for n states.
  static size_t Storage(int32_t n) { return size_t(kSlots) * (size_t(n) * size_t(n) + size_t(n)); }
  CovarianceCycle(int32_t n, double* storage) : n_(n), nn_(size_t(n) * size_t(n)) {
    for (int32_t c = 0; c < kSlots; ++c) {
      slots_[c].P = storage + size_t(c) * (nn_ + size_t(n));
      slots_[c].gain = slots_[c].P + nn_;
    }
  }

  // A filtered entry: prediction P, its f, gain and log f. Cycles are looked
  // for among the entries in a row since f last moved by more than
  // rounding, whose predictions are kept once their f and gain repeat an
  // earlier entry's (well before the whole of them does). True when this
  // entry completes a cycle.
  bool Filtered(const double* P, double f, const double* gain, double logF) {
    const bool settling = std::fabs(f - fLast_) <= 1e-14 * f;
    fLast_ = f;
    if (!settling) {
      streak_ = 0;
      return false;
    }
    return Record(P, f, gain, logF);
  }
  // An entry skipped: the prediction the next one starts from, the current
  // phase's when in a cycle (else null).
  const double* Skipped() {
    const double* P = period_ > 0 ? cycle_[phase_].P : nullptr;
    period_ = streak_ = 0;
    fLast_ = 0;
    return P;
  }
  bool InCycle() const { return period_ > 0; }
  // The next entry's step of the cycle.
  struct Step {
    double* P;
    double* gain;
    double f, logF;
    uint64_t key;  // of f's and the gain's bits
    bool kept;     // P holds the prediction
  };
  const Step& Next() {
    const Step& s = cycle_[phase_];
    phase_ = phase_ + 1 == period_ ? 0 : phase_ + 1;
    return s;
  }

 private:
  [[gnu::noinline]] bool Record(const double* P, double f, const double* gain, double logF) {
    Step& step = slots_[streak_ % kSlots];
    uint64_t key = Mix(0, f);
    for (int32_t i = 0; i < n_; ++i) key = Mix(key, gain[i]);
    // Nearest first: the shortest cycle. The slot being written held the
    // entry kSlots back.
    int32_t repeats = 0;
    step.kept = false;
    for (int32_t c = 1; c <= std::min(streak_, kSlots - 1) && repeats == 0; ++c) {
      const Step& back = slots_[(streak_ - c) % kSlots];
      if (back.key != key || !SameBits(&back.f, &f, 1) || !SameBits(back.gain, gain, size_t(n_))) continue;
      step.kept = true;
      if (back.kept && SameBits(back.P, P, nn_)) repeats = c;
    }
    step.key = key;
    step.f = f;
    step.logF = logF;
    std::copy(gain, gain + n_, step.gain);
    if (step.kept) std::copy(P, P + nn_, step.P);
    const int32_t last = streak_++;
    if (repeats == 0) return false;
    // The cycle is the last repeats entries, this one included, each kept
    // (its prediction is where an entry skipped would leave the recursion);
    // the next entry repeats the first of them.
    for (int32_t c = 0; c < repeats; ++c)
      if (!slots_[(last - c) % kSlots].kept) return false;
    period_ = repeats;
    phase_ = 0;
    for (int32_t c = 0; c < period_; ++c) cycle_[c] = slots_[(last - period_ + 1 + c) % kSlots];
    return true;
  }
  static bool SameBits(const double* a, const double* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (std::bit_cast<uint64_t>(a[i]) != std::bit_cast<uint64_t>(b[i])) return false;
    return true;
  }
  static uint64_t Mix(uint64_t h, double v) {
    h ^= std::bit_cast<uint64_t>(v);
    h *= 0x9E3779B97F4A7C15u;
    return h ^ (h >> 29);
  }

  int32_t n_;
  size_t nn_;
  Step slots_[kSlots], cycle_[kSlots];
  int32_t streak_ = 0;  // entries recorded in a row
  int32_t period_ = 0, phase_ = 0;
  double fLast_ = 0;  // f of the entry before, 0 when it was skipped
};

}  // namespace

double ArimaExactLikelihood(const double* x, EntryValues e, ArimaModel* m) {
  ArimaLoadCoefficients(x, m);
  if (!FilterTransferInputs(m)) return MissingValue;
  if (!InvertibleProduct(m->maProduct)) return MissingValue;
  const int32_t n = m->states;
  const size_t nn = size_t(n) * size_t(n);
  m->work.resize(nn * 2 + size_t(n) * 5 + CovarianceCycle::Storage(n));
  double* P = m->work.data();
  double* Q = P + nn;  // psi psi'
  double* xs = Q + nn;
  double* r = xs + n;
  double* u = r + n;
  double* k = u + n;  // the gain P e1 / f
  double* psi = k + n;
  CovarianceCycle cycle(n, psi + n);
  ArmaPsiWeights(psi, n, m->arProduct, m->maProduct);
  std::fill(r, r + n, 0.0);
  for (size_t i = 0; i < m->arProduct.lags.size(); ++i) r[n - m->arProduct.lags[i]] -= m->arProduct.weights[i];
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) Q[size_t(i) * size_t(n) + size_t(j)] = psi[i] * psi[j];
  const int32_t a = m->range.first, b = m->range.last;
  if (!ComputeNoise(m, a, b, true)) return MissingValue;
  if (!StationaryStateCovariance(P, n, m->arProduct, m->maProduct)) return MissingValue;
  std::fill(xs, xs + n, 0.0);
  double sumLogF = 0, S = 0;
  int32_t N = 0;
  for (int32_t t = a; t <= b; ++t) {
    if (t > a) {
      // x <- T x, P <- T P T' + psi psi' for the shift with last row r.
      double last = 0;
      for (int32_t j = 0; j < n; ++j) last += r[j] * xs[j];
      for (int32_t i = 0; i + 1 < n; ++i) xs[i] = xs[i + 1];
      xs[n - 1] = last;
      if (!cycle.InCycle()) {
        for (int32_t i = 0; i < n; ++i) {
          double s = 0;
          for (int32_t j = 0; j < n; ++j) s += P[size_t(i) * size_t(n) + size_t(j)] * r[j];
          u[i] = s;
        }
        double rur = 0;
        for (int32_t j = 0; j < n; ++j) rur += r[j] * u[j];
        for (int32_t i = 0; i + 1 < n; ++i)
          for (int32_t j = 0; j + 1 < n; ++j)
            P[size_t(i) * size_t(n) + size_t(j)] = P[size_t(i + 1) * size_t(n) + size_t(j + 1)];
        for (int32_t j = 0; j + 1 < n; ++j)
          P[size_t(n - 1) * size_t(n) + size_t(j)] = P[size_t(j) * size_t(n) + size_t(n - 1)] = u[j + 1];
        P[nn - 1] = rur;
        for (size_t i = 0; i < nn; ++i) P[i] += Q[i];
      }
    }
    const double zt = m->z[t];
    if (!RangeUsesEntry(&m->range, t) || !IsValidValue(zt)) {
      if (e) e[t] = MissingValue;
      m->f[t] = MissingValue;
      // Without an update the next prediction starts from this one.
      if (const double* predicted = cycle.Skipped()) std::copy(predicted, predicted + nn, P);
      continue;
    }
    if (cycle.InCycle()) {
      const CovarianceCycle::Step& step = cycle.Next();
      const double v = zt - xs[0];
      for (int32_t i = 0; i < n; ++i) xs[i] += step.gain[i] * v;
      sumLogF += step.logF;
      S += v * v / step.f;
      ++N;
      if (e) e[t] = v;
      m->f[t] = step.f;
      continue;
    }
    const double f = P[0];
    if (!(f > 0.0) || !std::isfinite(f)) return MissingValue;
    for (int32_t i = 0; i < n; ++i) {
      u[i] = P[size_t(i) * size_t(n)];
      k[i] = u[i] / f;
    }
    const double logF = std::log(f);
    cycle.Filtered(P, f, k, logF);
    const double v = zt - xs[0];
    for (int32_t i = 0; i < n; ++i) {
      xs[i] += k[i] * v;
      for (int32_t j = 0; j < n; ++j) P[size_t(i) * size_t(n) + size_t(j)] -= u[i] * u[j] / f;
    }
    sumLogF += logF;
    S += v * v / f;
    ++N;
    if (e) e[t] = v;
    m->f[t] = f;
  }
  if (N == 0 || !(S > 0.0) || !std::isfinite(S)) return MissingValue;
  m->observations = N;
  m->meanLogF = sumLogF / N;
  m->logLikelihood = -0.5 * (N * kLog2Pi + N + N * std::log(S / N) + sumLogF);
  return -m->logLikelihood;
}

bool ArimaResidualsML(const double* x, EntryValues e, const EntryRange& range, void* user) {
  auto* m = static_cast<ArimaModel*>(user);
  if (!IsValidValue(ArimaExactLikelihood(x, e, m))) return false;
  const double scale = m->finalEvaluation ? 1.0 : std::exp(0.5 * m->meanLogF);
  for (int32_t t = range.first; t <= range.last; ++t) {
    if (!IsValidValue(e[t])) continue;
    e[t] = scale * e[t] / std::sqrt(m->f[t]);
  }
  return true;
}

void ArimaDerivative(const double* x, EntryValues d, int32_t i, EntryValues e, const EntryRange& range, void* user) {
  auto* m = static_cast<ArimaModel*>(user);
  std::vector<double> trial(x, x + m->params.size());
  auto residuals = [&](double step) {
    trial[size_t(i)] = x[i] + step;
    return m->exact ? ArimaResidualsML(trial.data(), d, range, user) : ArimaResidualsLS(trial.data(), d, range, user);
  };
  // On the edge of the region where the model can be evaluated the step
  // goes back into it. A coefficient beyond 1 in size (a constant or an
  // input's weight on data far from 1) steps in proportion, so that the
  // change it makes stays well above the residuals' rounding.
  const double h = 1e-6 * std::max(1.0, std::fabs(x[i]));
  double step = h;
  bool ok = residuals(step);
  if (!ok) ok = residuals(step = -h);
  for (int32_t t = range.first; t <= range.last; ++t) {
    if (!RangeUsesEntry(&range, t) || !IsValidValue(e[t])) continue;
    d[t] = ok ? (d[t] - e[t]) / step : MissingValue;
  }
}
