#include "timeseries/arima/boxjenk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/typecodes.h"
#include "core/lang/exprhost.h"
#include "core/lang/formulas.h"
#include "core/program/lagcards.h"
#include "core/program/progcodes.h"
#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "estimation/linear/support.h"
#include "estimation/results/adaptors.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/laststore.h"
#include "estimation/results/stdoutput.h"
#include "instructions/shared/eqfilter.h"
#include "instructions/shared/regressors.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/optim/optim.h"
#include "numerics/optim/optim_gauss.h"
#include "numerics/optim/optim_hill.h"
#include "numerics/regression/rows.h"
#include "numerics/stats/autocorr.h"
#include "numerics/timeseries/armastart.h"
#include "numerics/timeseries/lagfilter.h"
#include "timeseries/arima/arimaeval.h"

namespace {

OptionList g_options;
enum {
  kPri, kVcv, kDfc, kIte, kTra, kDef, kInp, kCon, kAr, kMa, kSar, kSma, kIni, kSpa, kDif, kSdi, kApp, kCvc, kSub,
  kReg, kEnt, kMet, kPme, kPit, kMax, kDem, kDer, kSmp, kTit,
};
enum Method { kGauss = 1, kBfgs, kSimplex, kGenetic, kConjugate, kInitialGuess, kEvaluate };
// A factor whose smallest root (in L^k, k its lags' common divisor) is this
// close to modulus 1 sits on the invertibility boundary.
constexpr double kBoundaryTolerance = 1e-4;

const char* MethodName(int32_t m) {
  static const char* const names[] = {"Gauss-Newton", "BFGS", "Simplex", "Genetic", "Conjugate Gradient",
                                      "Initial Guess Algorithm", "Evaluation Only"};
  return m >= 1 && m <= 7 ? names[m - 1] : "Gauss-Newton";
}

struct BoxJenkWork {
  ArimaModel model;
  NonlinOptContext* context = nullptr;
};

bool Residuals(const double* x, EntryValues e, const EntryRange& range, void* user) {
  auto* w = static_cast<BoxJenkWork*>(user);
  return w->model.exact ? ArimaResidualsML(x, e, range, &w->model) : ArimaResidualsLS(x, e, range, &w->model);
}
void Derivative(const double* x, EntryValues d, int32_t i, EntryValues e, const EntryRange& range, void* user) {
  ArimaDerivative(x, d, i, e, range, &static_cast<BoxJenkWork*>(user)->model);
}
bool Admit(double* x, void* user) { return ArimaAdmitMovingAverage(x, &static_cast<BoxJenkWork*>(user)->model); }
double Objective(const double* x, void* user) {
  auto* w = static_cast<BoxJenkWork*>(user);
  NonlinOptContext* c = w->context;
  if (!Residuals(x, c->residuals, c->range, user)) return MissingValue;
  return WeightedSumSquares(c->residuals, &c->range);
}
bool CrossProducts(double* H, double* g, double* d, double* w, RowAccessor* accessor, EntryValues e, int32_t n,
                   double* row, const EntryRange& range, void*) {
  return SolveLeastSquaresFromRows(H, g, d, w, accessor, e, n, row, &range);
}
double SumSquares(EntryValues e, const EntryRange& range, void*) { return WeightedSumSquares(e, &range); }
void HalfGradient(double* g, RowAccessor* accessor, EntryValues e, int32_t n, double* row, const EntryRange& range,
                  void*) {
  CrossProductWithSeries(g, accessor, n, row, &range, e);
}
// The gradient of the sum of squares from the derivative series.
void GradientHook(NonlinOptContext* c, void* user) {
  if (!GaussNewtonGradientOnly(c, user)) {
    VecFill(c->gradient, c->n, MissingValue);
    return;
  }
  VecScale(c->gradient, c->n, 2.0);
}
// The first inverse Hessian: half the inverse of the derivative cross products.
void StartHessian(NonlinOptContext* c, void*) {
  std::vector<double> g(size_t(c->n)), d(size_t(c->n));
  SolveLeastSquaresFromRows(c->H, g.data(), d.data(), c->w, &c->accessor, c->residuals, c->n, c->work, &c->range);
  VecScale(c->H, static_cast<int32_t>(PackedSize(c->n)), 0.5);
}

// The mean of a series' valid values when it lies more than 1000 standard
// deviations from zero, else 0.
double FarOrigin(const EntryValues& w, int32_t first, int32_t last) {
  double sum = 0;
  int32_t count = 0;
  for (int32_t t = first; t <= last; ++t)
    if (IsValidValue(w[t])) sum += w[t], ++count;
  if (count < 2) return 0.0;
  const double mean = sum / count;
  double squares = 0;
  for (int32_t t = first; t <= last; ++t)
    if (IsValidValue(w[t])) squares += (w[t] - mean) * (w[t] - mean);
  const double sd = std::sqrt(squares / (count - 1));
  return std::fabs(mean) > 1000 * sd ? mean : 0.0;
}

// The lags of an option times the multiplier (the span of a seasonal part).
std::vector<int32_t> LagsTimes(int option, const char* name, int32_t multiplier) {
  std::vector<int32_t> lags;
  if (OptionGiven(option)) lags = LagListFromOption(option, name, multiplier);
  for (int32_t& l : lags) l *= multiplier;
  return lags;
}

// A card field: an INTEGER n (lags 1..n) or an array of lags.
std::vector<int32_t> CardLags(int type, const char* bytes, const char* what) {
  int64_t word = 0;
  double real = 0;
  std::memcpy(&word, bytes, sizeof word);
  std::memcpy(&real, bytes, sizeof real);
  if (TypeBase(static_cast<TypeCode>(type)) == kTypeInteger && TypeAggregate(static_cast<TypeCode>(type)) == 0) {
    int32_t v = 0;
    std::memcpy(&v, bytes, sizeof v);
    word = v;
  }
  return LagListOf(type, word, real, what);
}

// Input card `card` (from 1).
TransferInput ReadInputCard(int32_t card) {
  int32_t got = 0;
  const auto* items = static_cast<const char*>(ReadSupplementaryCard(card - 1, kTypeAny, 4, &got, true));
  const std::vector<int> types = SupplementaryListTypes();
  TransferInput in;
  in.fromCard = true;
  bool have_series = false;
  const int series_type = TypeCompose(kTypeReal, kAggSeries);
  for (int32_t k = 0; k < got && k < static_cast<int32_t>(types.size()); ++k) {
    const int type = types[size_t(k)];
    const char* bytes = items + static_cast<int64_t>(k) * 16;
    if (k == 0) {
      if ((type & kTypeMask) != series_type) break;
      void* p = nullptr;
      std::memcpy(&p, bytes, sizeof p);
      in.series = SeriesByNumber(HostSeriesNumber(p));
      have_series = true;
    } else if (k == 1 || k == 2) {
      char what[48];
      std::snprintf(what, sizeof what, "INPUTS card %d %s", static_cast<int>(card), k == 1 ? "numerator" : "denominator");
      (k == 1 ? in.numeratorLags : in.denominatorLags) = CardLags(type, bytes, what);
    } else if (type != 0) {
      in.delay = CardFieldWholeNumber(bytes, type, 4);
    }
  }
  if (!have_series) RaiseError(702, "a series", 1);
  in.numeratorLags.insert(in.numeratorLags.begin(), 0);
  return in;
}

// 1 + sum c_k L^k as a dense polynomial.
std::vector<double> Dense(const LagProduct& p) {
  std::vector<double> c(size_t(p.largest) + 1, 0.0);
  c[0] = 1.0;
  for (size_t i = 0; i < p.lags.size(); ++i) c[size_t(p.lags[i])] += p.weights[i];
  return c;
}
std::vector<double> Convolve(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> c(a.size() + b.size() - 1, 0.0);
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < b.size(); ++j) c[i + j] += a[i] * b[j];
  return c;
}

// The fitted model in the levels of the dependent series, moving-average
// terms on "Mvg Avge".
EquationRecord* BuildLevelEquation(const ArimaModel& m, SeriesRecord* y, const LagFilter& diff, bool applyDiffs,
                                   bool demean, double mean, EquationRecord* target) {
  SeriesRecord* mvg = SeriesByNumber(kSeriesNumberMvgAvge);
  const std::vector<double> car = Dense(m.arProduct);
  std::vector<double> dd(size_t(std::max(diff.largest, 0)) + 1, 0.0);
  for (int32_t i = 0; i < diff.count; ++i) dd[size_t(diff.lags[i])] += diff.weights[i];
  const std::vector<double> A = Convolve(car, dd);
  LinCombBegin();
  for (size_t k = 1; k < A.size(); ++k)
    if (A[k] != 0.0) LinCombAddTerm(y, static_cast<int32_t>(k), -A[k]);
  if (m.hasConstant || demean) {
    const double level = (demean ? mean : 0.0) + (m.hasConstant ? m.params[0] : 0.0);
    LinCombAddTerm(ConstantSeries(), 0, level);
    for (size_t k = 0; k < m.arProduct.lags.size(); ++k)
      LinCombAddTerm(ConstantSeries(), m.arProduct.lags[k], level * m.arProduct.weights[k]);
  }
  for (size_t k = 0; k < m.maProduct.lags.size(); ++k)
    LinCombAddTerm(mvg, m.maProduct.lags[k], m.maProduct.weights[k]);
  const std::vector<double>& filter = applyDiffs ? A : car;
  for (const TransferInput& in : m.inputs) {
    SeriesRecord* s = in.series != nullptr ? in.series : ConstantSeries();
    for (size_t k = 0; k < in.numeratorLags.size(); ++k) {
      const double omega = m.params[size_t(in.numeratorFirst) + k];
      const int32_t lag = in.numeratorLags[k] + in.delay;
      LinCombAddTerm(s, lag, omega);
      for (size_t j = 1; j < filter.size(); ++j)
        if (filter[j] != 0.0) LinCombAddTerm(s, lag + static_cast<int32_t>(j), omega * filter[j]);
    }
  }
  for (const TransferInput& in : m.inputs) {
    if (in.denominatorLags.empty()) continue;
    SeriesRecord* s = in.series != nullptr ? in.series : ConstantSeries();
    EquationRecord* current = LinCombBuildEquation(EquationCreateTemp(), false);
    LinCombBegin();
    LinCombAddEquation(current, 1.0);
    const double* cc = EquationCoefficients(current);
    for (size_t j = 0; j < in.denominatorLags.size(); ++j) {
      const double delta = m.params[size_t(in.denominatorFirst) + j];
      const int32_t lj = in.denominatorLags[j];
      LinCombAddTerm(y, lj, delta);
      LinCombAddTerm(mvg, lj, -delta);
      for (int32_t i = 0; i < std::max(current->count, 0); ++i)
        if (current->terms[i].series != s) LinCombAddTerm(current->terms[i].series, current->terms[i].lag + lj, -delta * cc[i]);
    }
  }
  return LinCombBuildEquation(target, true);
}

// The INI method: regular AR and MA start values from the autocovariances of w.
void ArmaInitialGuess(ResultsBlock* block, ArimaModel* m) {
  const int32_t arLargest = m->arLags.empty() ? 0 : *std::max_element(m->arLags.begin(), m->arLags.end());
  const int32_t maLargest = m->maLags.empty() ? 0 : *std::max_element(m->maLags.begin(), m->maLags.end());
  const int32_t lags = arLargest + maLargest;
  std::vector<double> gamma(size_t(lags) + 1, 0.0);
  int32_t count = 0;
  ComputeAutocorrelations(m->w, &m->range, lags, true, gamma.data(), nullptr, nullptr, true, &count);
  std::copy(block->coefficients, block->coefficients + m->params.size(), m->params.begin());
  LagFilter ar, ma;
  ar.lags = m->arLags.data();
  ar.weights = m->params.data() + m->arFirst;
  ar.count = static_cast<int32_t>(m->arLags.size());
  ar.largest = arLargest;
  ma.lags = m->maLags.data();
  ma.weights = m->params.data() + m->maFirst;
  ma.count = static_cast<int32_t>(m->maLags.size());
  ma.largest = maLargest;
  ComputeArmaStartValues(&ar, &ma, gamma.data(), 50);
  std::copy(m->params.begin(), m->params.end(), block->coefficients);
  block->hasCovariance = 0;
}

// prefix name{lag} in a label: a name too long for it is cut so that the lag
// stays (the labels of two lags must not come out the same).
void FormatLabel(char* out, const char* prefix, const char* name, int32_t lag) {
  char suffix[16];  // "{-2147483648}" at most
  const int length = std::snprintf(suffix, sizeof suffix, "{%d}", static_cast<int>(lag));
  const size_t room = size_t(kRegressorLabelSize - 1) - static_cast<size_t>(length);
  size_t used = 0;
  for (const char* part : {prefix, name})
    for (const char* c = part; *c != '\0' && used < room; ++c) out[used++] = *c;
  std::memcpy(out + used, suffix, static_cast<size_t>(length) + 1);
}

// The covariance of the other coefficients with the held ones fixed,
// C_oo - C_oh C_hh^-1 C_ho, in place; the held rows and columns become 0.
void HoldCoefficients(double* packed, int32_t n, const std::vector<bool>& held) {
  std::vector<int32_t> h, o;
  for (int32_t i = 0; i < n; ++i) (held[size_t(i)] ? h : o).push_back(i);
  const int32_t nh = static_cast<int32_t>(h.size());
  const size_t size = static_cast<size_t>(nh);
  std::vector<double> chh(size * size), scale(size), work(size);
  std::vector<int32_t> perm(static_cast<size_t>(nh));
  for (int32_t a = 0; a < nh; ++a)
    for (int32_t b = 0; b < nh; ++b) chh[size_t(a) + size_t(b) * size_t(nh)] = packed[PackedIndex(h[size_t(a)], h[size_t(b)])];
  int32_t parity = 0;
  // A singular block: the held coefficients were already out of the others'
  // covariance (a generalised inverse), which then stays as it is.
  if (LuDecompose(chh.data(), nh, perm.data(), scale.data(), &parity)) {
    std::vector<std::vector<double>> solved;  // C_hh^-1 C_h,o_j for each other j
    for (int32_t j : o) {
      std::vector<double> col(static_cast<size_t>(nh));
      for (int32_t a = 0; a < nh; ++a) col[size_t(a)] = packed[PackedIndex(h[size_t(a)], j)];
      LuSolve(chh.data(), col.data(), nh, perm.data(), work.data(), false);
      solved.push_back(std::move(col));
    }
    for (size_t x = 0; x < o.size(); ++x)
      for (size_t y = 0; y <= x; ++y) {
        double s = 0;
        for (int32_t a = 0; a < nh; ++a) s += packed[PackedIndex(o[x], h[size_t(a)])] * solved[y][size_t(a)];
        packed[PackedIndex(o[x], o[y])] -= s;
      }
  }
  for (int32_t i : h)
    for (int32_t j = 0; j < n; ++j) packed[PackedIndex(i, j)] = 0.0;
}

// Under the likelihood the moving-average factors are held on the unit
// circle when their roots reach it (the likelihood folds there). An estimate
// on that edge has no sampling distribution a standard error could describe:
// such factors get one warning 1426 that names them, their coefficients lose
// their standard errors and the others' covariance is taken with them fixed.
void MarkBoundaryFactors(ResultsBlock* block, const ArimaModel& m) {
  struct Factor {
    const std::vector<int32_t>* lags;
    int32_t first;
    const char* name;
  };
  const Factor factors[] = {{&m.maLags, m.maFirst, "regular"}, {&m.smaLags, m.smaFirst, "seasonal"}};
  const int32_t n = block->nreg;
  std::vector<bool> held(static_cast<size_t>(n), false);
  std::vector<const char*> names;
  for (const Factor& f : factors) {
    const double modulus = MovingAverageFactorRootModulus(*f.lags, block->coefficients + f.first);
    if (!(std::fabs(modulus - 1.0) <= kBoundaryTolerance)) continue;
    names.push_back(f.name);
    for (size_t i = 0; i < f.lags->size(); ++i) held[size_t(f.first) + i] = true;
  }
  if (names.empty()) return;
  char which[96];
  if (names.size() == 1)
    std::snprintf(which, sizeof which, "%s moving-average factor has a root", names[0]);
  else
    std::snprintf(which, sizeof which, "%s and %s moving-average factors have roots", names[0], names[1]);
  ReportWarning(1426, which, names.size() == 1 ? "its" : "their");
  if (!block->hasCovariance) return;
  HoldCoefficients(block->covariance, n, held);
  if (block->coefficientFlags == nullptr) MarkAllCoefficients(block, 0);
  for (int32_t i = 0; i < n; ++i)
    if (held[size_t(i)]) block->coefficientFlags[i] = kCoefficientOnBoundary;
}

void BoxJenkInstruction() {
  SeriesRecord* y = ArgSeries(1);
  if (y == nullptr) RaiseError(403, "BOXJENK", "series");
  const bool exact = ArgSwitch(kMax);
  const bool demean = ArgSwitch(kDem);
  const bool applyDiffs = ArgSwitch(kApp);
  int32_t span = SizeFromOption(kSpa, "SPAN");
  if (span == 0) span = CalendarSeasonalSpan();

  BoxJenkWork work;
  ArimaModel& m = work.model;
  m.exact = exact;
  m.arLags = LagsTimes(kAr, "AR", 1);
  m.sarLags = LagsTimes(kSar, "SAR", span);
  m.maLags = LagsTimes(kMa, "MA", 1);
  m.smaLags = LagsTimes(kSma, "SMA", span);
  const double dd = LagCountFromOption(kDif, "DIFFS"), DD = LagCountFromOption(kSdi, "SDIFFS");
  RequireLagWithinData(dd + span * DD, DD == 0 ? "DIFFS" : dd == 0 ? "SDIFFS" : "DIFFS and SDIFFS");
  const auto d = static_cast<int32_t>(dd), D = static_cast<int32_t>(DD);
  const LagFilter diff = MakeDifferenceFilter(d, D, span);
  const int32_t dLag = d + span * D;
  const int32_t nAr = static_cast<int32_t>(m.arLags.size()), nSar = static_cast<int32_t>(m.sarLags.size());
  const int32_t nMa = static_cast<int32_t>(m.maLags.size()), nSma = static_cast<int32_t>(m.smaLags.size());
  const int32_t nArma = nAr + nSar + nMa + nSma;
  m.hasConstant = ArgSwitch(kCon);
  int32_t total = m.hasConstant ? 1 : 0;
  m.arFirst = total;
  m.sarFirst = m.arFirst + nAr;
  m.maFirst = m.sarFirst + nSar;
  m.smaFirst = m.maFirst + nMa;
  total = m.smaFirst + nSma;

  // Inputs: a regressor list or transfer-function cards.
  if (ArgSwitch(kReg)) {
    const int32_t count = ReadRegressorList(OptionInt(kEnt));
    std::vector<SeriesLagPair> pairs(size_t(std::max(count, 0)));
    if (count > 0) GetRegressorPairs(pairs.data());
    for (const SeriesLagPair& p : pairs) {
      TransferInput in;
      in.series = p.series == 0 ? nullptr : SeriesByNumber(p.series);
      in.numeratorLags = {0};
      in.delay = p.lag;
      m.inputs.push_back(in);
    }
  } else {
    for (int32_t i = 0; i < OptionInt(kInp); ++i) m.inputs.push_back(ReadInputCard(i + 1));
  }
  for (TransferInput& in : m.inputs) {
    in.numeratorFirst = total;
    total += static_cast<int32_t>(in.numeratorLags.size());
    in.denominatorFirst = total;
    total += static_cast<int32_t>(in.denominatorLags.size());
    in.numeratorLargest = *std::max_element(in.numeratorLags.begin(), in.numeratorLags.end());
    in.denominatorLargest =
        in.denominatorLags.empty() ? 0 : *std::max_element(in.denominatorLags.begin(), in.denominatorLags.end());
  }
  m.params.assign(size_t(total), 0.1);

  ResultsBlock block;
  block.nreg = total;
  block.dependent = y;
  AllocateResultsArrays(&block, 0);

  auto largest = [](const std::vector<int32_t>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); };
  m.pStar = largest(m.arLags) + largest(m.sarLags);
  m.qStar = largest(m.maLags) + largest(m.smaLags);
  m.presample = exact ? 0 : m.pStar;

  // The estimation range.
  EntryRange& range = block.range;
  RangeInitUnset(&range);
  range.first = EntryParamOrUnset(Slot(2).value.i, Slot(2).type != 0);
  range.last = EntryParamOrUnset(Slot(3).value.i, Slot(3).type != 0);
  // Every (series, lag) the recursions read at the range's ends.
  std::vector<SeriesLagPair> reads = {{SeriesGetNumber(y), 0}, {SeriesGetNumber(y), dLag + m.presample}};
  for (const TransferInput& in : m.inputs) {
    if (in.series == nullptr) continue;
    reads.push_back({SeriesGetNumber(in.series), in.delay});
    reads.push_back({SeriesGetNumber(in.series),
                     in.delay + in.numeratorLargest + m.presample + (applyDiffs ? dLag : 0)});
  }
  const int32_t readCount = static_cast<int32_t>(reads.size());
  TrimRangeToRegressors(&range, reads.data(), readCount);
  // A given start gives way to the differences and lags the first entries
  // need, as a defaulted one does: only what is missing inside the range is
  // masked (else a range from the data's first entry loses 2(d + sD) entries).
  if (!RangeIsInvalid(&range) && !range.firstDefaulted) {
    range.firstDefaulted = true;
    TrimRangeToRegressors(&range, reads.data(), readCount);
    range.firstDefaulted = false;
  }
  BuildMaskFromExpression(&range, ArgCode(kSmp));
  // The entries the sample leaves out, apart from those masked below only
  // because a value or a lag is missing.
  std::vector<uint8_t> sampled;
  const int32_t sampledFirst = range.first;
  if (range.mask) sampled.assign(range.mask.At(range.first), range.mask.At(range.last) + 1);
  MaskMissingForRegressors(&range, reads.data(), readCount);
  TrimRangeToMask(&range, true);
  RangeRequireEntries(&range);
  const int32_t a = range.first, b = range.last;
  if (!exact && RangeCountEntries(&range) != b - a + 1) RaiseError(1420);

  // Labels and start values.
  {
    int32_t k = 0;
    if (m.hasConstant) std::snprintf(BlockLabel(&block, k++), kRegressorLabelSize, "CONSTANT");
    for (int32_t l : m.arLags) { m.params[size_t(k)] = 0.8 / nAr; FormatLabel(BlockLabel(&block, k++), "", "AR", l); }
    for (int32_t l : m.sarLags) { m.params[size_t(k)] = 0.7 / nSar; FormatLabel(BlockLabel(&block, k++), "", "SAR", l); }
    for (int32_t l : m.maLags) { m.params[size_t(k)] = 0.3 / nMa; FormatLabel(BlockLabel(&block, k++), "", "MA", l); }
    for (int32_t l : m.smaLags) { m.params[size_t(k)] = 0.2 / nSma; FormatLabel(BlockLabel(&block, k++), "", "SMA", l); }
    for (const TransferInput& in : m.inputs) {
      const char* name = in.series != nullptr ? SeriesGetName(in.series) : "CONSTANT";
      for (int32_t l : in.numeratorLags) {
        if (in.fromCard) {
          FormatLabel(BlockLabel(&block, k++), "N_", name, l + in.delay);
        } else if (in.delay != 0) {
          FormatLabel(BlockLabel(&block, k++), "", name, in.delay);
        } else {
          std::snprintf(BlockLabel(&block, k++), kRegressorLabelSize, "%s", name);
        }
      }
      for (int32_t l : in.denominatorLags) FormatLabel(BlockLabel(&block, k++), "D_", name, l);
    }
    VecCopy(m.params.data(), block.coefficients, total);
    if (const auto* ini = ArgObject<const ArrayDescriptor>(kIni)) {
      int32_t rows = 0, columns = 0;
      const auto* values = static_cast<const double*>(ArrayGetData(ini, &rows, &columns));
      const int64_t count = CountArrayElements(rows, columns, ini->shape);
      VecCopy(values, block.coefficients, static_cast<int32_t>(std::min<int64_t>(count, total)));
    }
  }

  // The differenced dependent series; under the likelihood entries the sample
  // leaves out are missing before differencing. An entry masked only for a
  // missing lag keeps its value: the differences that do not reach the
  // missing one stay in the likelihood.
  const int32_t dataFirst = a - m.presample;
  {
    EntryValues raw = AllocEntryValues(dataFirst - dLag, b);
    const EntryValues yv = SeriesLagView(y, 0);
    for (int32_t t = raw.first; t <= b; ++t) {
      const bool dropped = t >= a && !sampled.empty() && sampled[size_t(t - sampledFirst)] == 0;
      raw[t] = !dropped && yv.Covers(t) ? yv[t] : MissingValue;
    }
    m.w = AllocEntryValues(dataFirst, b);
    EntryRange all;
    RangeInitUnset(&all);
    all.first = dataFirst;
    all.last = b;
    all.defaultsPending = false;
    ApplyLagFilter(raw, m.w, &all, diff);
  }
  double mean = 0;
  if (demean) {
    double s = 0;
    int32_t c = 0;
    for (int32_t t = dataFirst; t <= b; ++t)
      if (IsValidValue(m.w[t])) s += m.w[t], ++c;
    mean = c > 0 ? s / c : 0.0;
    for (int32_t t = dataFirst; t <= b; ++t)
      if (IsValidValue(m.w[t])) m.w[t] -= mean;
  }
  // A series far from zero against its spread (UK gas + 1e8) is fitted
  // about its mean, the constant with it: residuals formed from terms of the
  // series' size lose to rounding the digits that the constant's derivative
  // and the near-collinear AR columns need. The constant is put back on the
  // mean's scale after the fit; on a series nearer zero nothing changes.
  const double origin = m.hasConstant && !demean ? FarOrigin(m.w, dataFirst, b) : 0.0;
  if (origin != 0) {
    for (int32_t t = dataFirst; t <= b; ++t)
      if (IsValidValue(m.w[t])) m.w[t] -= origin;
    block.coefficients[0] -= origin;
  }
  if (exact) {
    // Entries whose differenced value is missing leave the likelihood.
    for (int32_t t = a; t <= b; ++t) {
      if (!RangeUsesEntry(&range, t) || IsValidValue(m.w[t])) continue;
      if (!range.mask) RangeAllocMask(&range);
      *range.mask.At(t) = 0;
    }
    RangeRequireEntries(&range);
  }
  m.z = AllocEntryValues(dataFirst, b);
  m.range = range;

  // Input data, filtered through the denominators at every evaluation.
  for (TransferInput& in : m.inputs) {
    in.first = a - m.presample - in.numeratorLargest - in.delay;
    in.last = b - in.delay;
    const int32_t from = in.first - (applyDiffs ? dLag : 0);
    EntryValues raw = AllocEntryValues(from, in.last);
    const EntryValues xv = in.series != nullptr ? SeriesLagView(in.series, 0) : EntryValues{};
    for (int32_t t = from; t <= in.last; ++t) raw[t] = in.series == nullptr ? 1.0 : (xv.Covers(t) ? xv[t] : MissingValue);
    if (applyDiffs) {
      in.x = AllocEntryValues(in.first, in.last);
      EntryRange all;
      RangeInitUnset(&all);
      all.first = in.first;
      all.last = in.last;
      all.defaultsPending = false;
      ApplyLagFilter(raw, in.x, &all, diff);
    } else {
      in.x = raw;
    }
    in.v = in.denominatorLags.empty() ? in.x : AllocEntryValues(in.first - in.denominatorLargest, in.last);
  }

  // The optimiser.
  NonlinOptContext context;
  work.context = &context;
  InitOptimiserFromOptions(&context, total, kTra, kSub, kCvc);
  context.objective = Objective;
  context.user = &work;
  HillClimbWorkInit(&context, total, false);
  GaussNewtonWorkInit(&context, total, range, false);
  const int32_t residualFirst = exact ? a : a - m.qStar;
  context.residuals = AllocEntryValues(residualFirst, b);
  for (int32_t i = 0; i < total; ++i) context.derivatives[i] = AllocEntryValues(residualFirst, b);
  RowAccessorInitSeries(&context.accessor, total, context.derivatives, &context.range);
  context.residual_fn = Residuals;
  context.derivative_fn = Derivative;
  context.cross_product_fn = CrossProducts;
  context.sum_squares_fn = SumSquares;
  context.gradient_only_fn = HalfGradient;
  context.gradient_fn = GradientHook;
  context.initial_hessian = StartHessian;
  context.update_hessian = BfgsUpdateInverseHessian;
  if (exact) {
    // The likelihood's region: moving averages on or outside the unit circle.
    context.admit = Admit;
    context.admit_user = &work;
    m.states = std::max(m.pStar, m.qStar + 1);
    m.f = AllocEntryValues(a, b);
  }

  // Preliminary pass, then the main one.
  const int32_t method = OptionInt(kMet);
  for (int32_t pass = OptionGiven(kPme) ? 0 : 1; pass <= 1; ++pass) {
    const int32_t how = pass == 0 ? OptionInt(kPme) : method;
    context.settings.iteration_limit = pass == 0 ? OptionInt(kPit) : OptionInt(kIte);
    context.status = kOptRunning;
    context.iterations = 0;
    context.retries = 0;
    switch (how) {
      case kGauss: RunGaussNewtonOnResults(&block, &context, &work); break;
      case kBfgs:
        // Twice the inverse Hessian of the sum of squares, which is
        // (J'J)^-1 to first order: it scales by SEESQ like the Gauss-Newton one.
        RunBfgsOnResults(&block, &context, &work);
        if (pass == 1) HessianCovarianceOnResults(&block, Objective, &work, block.coefficients, &context, 2.0);
        break;
      case kSimplex: RunSimplexOnResults(&block, &context, &work); break;
      case kGenetic: RunGeneticOnResults(&block, &context, &work); break;
      case kConjugate: RunConjugateGradientOnResults(&block, &context, &work); break;
      case kInitialGuess: ArmaInitialGuess(&block, &m); break;
      default: block.hasCovariance = 0; break;
    }
    context.x = context.block;
  }
  if (const auto* der = ArgObject<ArrayDescriptor>(kDer); der != nullptr && method == kGauss) {
    DimensionArray(const_cast<ArrayDescriptor*>(der), total, 1, nullptr);
    for (int32_t i = 0; i < total; ++i) {
      auto* series = static_cast<SeriesRecord*>(GetVectorElement(der, i + 1));
      EntryRange r = range;
      SeriesStoreRange(series, &r, context.derivatives[i]);
    }
  }

  // The final evaluation: residuals on the innovations' scale.
  m.finalEvaluation = true;
  EntryValues residuals = AllocEntryValues(residualFirst, b);
  if (!Residuals(block.coefficients, residuals, range, &work)) RaiseError(1425);
  for (int32_t t = a; t <= b; ++t)
    if (!RangeUsesEntry(&range, t)) residuals[t] = MissingValue;
  ArimaLoadCoefficients(block.coefficients, &m);
  if (origin != 0) {
    block.coefficients[0] += origin;
    m.params[0] += origin;
  }
  if (exact && block.hasCovariance) {
    // The optimiser's residuals are the innovations scaled by
    // exp(mean log f / 2), the variance that scales the covariance is that
    // of the innovations themselves.
    VecScale(block.covariance, static_cast<int32_t>(PackedSize(total)), std::exp(m.meanLogF));
  }
  if (exact && method >= kGauss && method <= kConjugate) MarkBoundaryFactors(&block, m);

  block.kind = kRegKindCoefficients | kRegKindCovariance;
  block.statisticForm = kFormSmallSample;
  block.varianceConcentrated = 1;
  block.hasFitStatistics = 1;
  block.dfCorrection = OptionInt(kDfc);
  block.rankAdjustment = 0;
  block.nfree = total;
  block.logLikelihood = exact ? m.logLikelihood : MissingValue;

  const char* title = ArgObject<const char>(kTit);
  if (title == nullptr) title = "Box-Jenkins";
  char methodText[64];
  if (method == kInitialGuess)
    std::snprintf(methodText, sizeof methodText, "%s", MethodName(method));
  else
    std::snprintf(methodText, sizeof methodText, "%s %s", exact ? "ML" : "LS", MethodName(method));
  PrintMethodHeader(&block, ArgSwitch(kPri) && method != kEvaluate, title, methodText);
  if (!block.noOutput && method != kInitialGuess && method != kEvaluate && total > 0)
    PrintConvergenceStatus(&block, &context);
  const EntryValues dependent = SeriesLagView(y, 0);
  PrintRegressionStatistics(&block, residuals, dependent,
                            kStatDependent | kStatObservations | kStatSums | kStatFit | kStatDurbinWatson |
                                kStatLogLikelihood);
  PrintQStatistic(&block, residuals, &range, nArma);
  PrintTableAndPublish(&block, ArgSwitch(kVcv),
                       kPublishArrays | kPublishVariance | kPublishCounts | kPublishStdErrors | kPublishSave);
  SetConvergenceVariables(&context, nullptr, 0);
  StoreResidualSeries(&block, ArgSeries(4), residuals, &range);
  StoreValuesAsSeries(ArgSeries(5), block.coefficients, total);

  auto* define = ArgObject<EquationRecord>(kDef);
  EquationRecord* eq = BuildLevelEquation(m, y, diff, applyDiffs, demean, mean,
                                          define != nullptr ? define : EquationCreateTemp());
  SaveLastRegressionIndex(eq);
  if (define != nullptr) {
    EquationSetDependent(eq, y);
    EquationSetIdentity(eq, false);
    EquationStoreResiduals(eq, &residuals, &range);
    EquationSetVariance(eq, block.seesq);
    EquationToFormula(eq);
  }
}

}  // namespace

static const double kNoDifferences = 0.0;

static void BuildBoxJenkOptions() {
  const int32_t any = TemplateWord(kParamValue, kTypeAny);
  g_options = {
      OptSwitch("PRI", 1),
      OptSwitch("VCV"),
      OptTyped("DFC", kTypeInteger),
      OptTyped("ITE", kTypeInteger, 100),
      OptSwitch("TRA"),
      OptTyped("DEF", TemplateWord(kParamSetVariable, kTypeEquation)),
      OptTyped("INP", kTypeInteger),
      OptSwitch("CON"),
      OptTyped("AR", any),
      OptTyped("MA", any),
      OptTyped("SAR", any),
      OptTyped("SMA", any),
      OptTyped("INI", tc::VectorReal),
      OptTyped("SPA", kTypeInteger),
      // Counts typed REAL so that a fraction or NA reaches the count check.
      OptTyped("DIF", kTypeReal, reinterpret_cast<int64_t>(&kNoDifferences)),
      OptTyped("SDI", kTypeReal, reinterpret_cast<int64_t>(&kNoDifferences)),
      OptSwitch("APP"),
      OptTyped("CVC", kTypeReal),
      OptTyped("SUB", kTypeInteger, 30),
      OptSwitch("REG"),
      OptTyped("ENT", kTypeInteger),
      OptChoice("MET", {"GAU", "BFG", "SIM", "GEN", "CG", "INI", "EVA"}, kGauss),
      OptChoice("PME", {"GAU", "BFG", "SIM", "GEN", "CG", "INI"}, 0),
      OptTyped("PIT", kTypeInteger),
      OptSwitch("MAX"),
      OptSwitch("DEM"),
      OptTyped("DER", TemplateWord(kParamSetVariable, tc::VectorOfSeries)),
      OptTyped("SMP", TemplateWord(kParamPerEntry, kTypeReal)),
      OptTyped("TIT", kTypeString),
  };
}

void RegisterBoxJenkInstruction() {
  RegisterInstruction(ins::BOX, kFitTemplate, &g_options, BoxJenkInstruction, BuildBoxJenkOptions);
}
