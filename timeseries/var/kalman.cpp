#include "timeseries/var/kalman.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/typecodes.h"
#include "core/lang/models.h"
#include "core/program/instable.h"
#include "core/program/options.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/laststore.h"
#include "estimation/results/stdoutput.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "timeseries/var/varoutput.h"
#include "timeseries/var/varstate.h"

namespace {

OptionList g_options;
enum { kPri, kFte, kBac, kRty, kSta, kSmp, kDro, kAdd, kCha, kTem, kRes, kCoe, kCoh, kTit, kY, kX, kV };
enum { kRtyAll = 1, kRtyCurrent, kRtyOne, kRtyRecursive };

// The sample the update works on: its ends, and which entries are in it,
// kept from the first to the last entry in use (none outside them), so a
// far entry costs nothing.
struct Sample {
  int32_t first = 0, last = -1;
  int32_t base = 0;  // the entry of in[0]
  std::vector<uint8_t> in;

  bool Uses(int32_t t) const {
    return t >= base && t - base < static_cast<int32_t>(in.size()) && in[static_cast<size_t>(t - base)] != 0;
  }
  void Widen(int32_t a) {
    first = last < first ? a : std::min(first, a);
    last = std::max(last, a);
  }
  void Set(int32_t t, bool used) {
    const auto size = static_cast<int32_t>(in.size());
    if (t >= base && t < base + size) {
      in[static_cast<size_t>(t - base)] = used ? 1 : 0;
    } else if (used && size == 0) {
      base = t;
      in.assign(1, 1);
    } else if (used && t < base) {
      in.insert(in.begin(), static_cast<size_t>(base - t), 0);
      base = t;
      in[0] = 1;
    } else if (used) {
      in.resize(static_cast<size_t>(t - base + 1), 0);
      in.back() = 1;
    }
  }
  // From the first to the last entry in the sample, with the mask of those
  // between; false when none is.
  bool Used(EntryRange* out) const {
    const auto b = std::find(in.begin(), in.end(), 1);
    if (b == in.end()) return false;
    const auto e = std::find(in.rbegin(), in.rend(), 1);
    RangeInitUnset(out);
    out->first = base + static_cast<int32_t>(b - in.begin());
    out->last = base + static_cast<int32_t>(in.size()) - 1 - static_cast<int32_t>(e - in.rbegin());
    out->defaultsPending = false;
    if (std::find(b, e.base(), 0) != e.base()) {
      RangeAllocMask(out);
      for (int64_t t = out->first; t <= out->last; ++t) out->mask[t] = in[static_cast<size_t>(t - base)];
    }
    return true;
  }
};

// The entry of an update: error 1115 beyond what a sample can hold.
int32_t UpdateEntry(int64_t a) {
  if (a < -(int64_t{1} << 30) || a > (int64_t{1} << 30)) RaiseError(1115, static_cast<int32_t>(std::clamp<int64_t>(a, INT32_MIN, INT32_MAX)));
  return static_cast<int32_t>(a);
}

// The value of a term at entry a; the missing value outside the series.
double TermAt(const EquationTerm& term, int32_t a) {
  if (term.series == ConstantSeries()) return 1.0;
  const int64_t at = static_cast<int64_t>(a) - term.lag;
  if (at < 1 || at > INT32_MAX) return MissingValue;
  return SeriesValueAt(term.series, static_cast<int32_t>(at));
}

double VectorElement(const ArrayDescriptor* v, int32_t i) {
  int32_t rows = 0, columns = 0;
  const auto* data = static_cast<const double*>(ArrayGetData(v, &rows, &columns));
  return i < rows * std::max(columns, 1) ? data[i] : MissingValue;
}

// The variance of equation i's update at entry a (none with has_entry false).
double UpdateVariance(int32_t i, bool has_entry, int32_t a, const ArrayDescriptor* v) {
  const VarSystemState& s = VarSystem();
  if (v != nullptr) return VectorElement(v, i);
  if (s.defaultVariances) return 1.0;
  if (s.constantVariances) return i < static_cast<int32_t>(s.variances.size()) ? s.variances[static_cast<size_t>(i)] : 1.0;
  if (!has_entry || i >= static_cast<int32_t>(s.varianceSeries.size())) return 1.0;
  return SeriesValueAt(s.varianceSeries[static_cast<size_t>(i)], a);
}

void KalmanInstruction() {
  VarSystemState& s = VarSystem();
  if (s.stage < kVarComplete) RaiseError(1104);
  RequireOrdinaryTerms("KALMAN");
  auto* given_x = ArgObject<const ArrayDescriptor>(kX);
  auto* given_y = ArgObject<const ArrayDescriptor>(kY);
  auto* given_v = ArgObject<const ArrayDescriptor>(kV);
  if (s.estimated != kVarWasEstimated && !OptionGiven(kSta) && given_x == nullptr) RaiseError(1107);
  if (OptionGiven(kDro) && OptionGiven(kAdd)) RaiseError(1109);
  const int32_t n = VarEquationCount();
  if (n == 0) RaiseError(1117, "KALMAN");
  // A system taken from a model has no coefficient covariance to update.
  if (s.kfArrays.empty() && n > 0) RaiseError(1106, "KFSET", 0, n);
  auto* coh = ArgObject<ArrayDescriptor>(kCoh);
  if (coh != nullptr && n > 1) {
    ReportWarning(1111);
    coh = nullptr;
  }
  const bool temporary = ArgSwitch(kTem);

  // The entry of the update and the sample it leaves.
  Sample sample;
  sample.first = s.sampleFirst;
  sample.last = s.sampleLast;
  sample.base = s.sampleBase;
  sample.in = s.sampleMask;
  const bool has_entry = given_x == nullptr;
  bool drop = false;
  int32_t a = 0;
  if (has_entry) {
    if (OptionGiven(kDro)) {
      a = UpdateEntry(OptionInt(kDro));
      if (a < sample.first || a > sample.last) RaiseError(1110, a, sample.first, sample.last);
      // Taking out what was never put in (or adding an entry twice) would
      // leave b and P those of no least-squares sample.
      if (!sample.Uses(a)) RaiseError(1120, a);
      drop = true;
    } else if (OptionGiven(kAdd)) {
      a = UpdateEntry(OptionInt(kAdd));
      if (sample.Uses(a)) RaiseError(1121, a);
    } else if (OptionGiven(kSta)) {
      a = UpdateEntry(OptionInt(kSta));
      sample = Sample{};
    } else if (ArgSwitch(kBac)) {
      a = UpdateEntry(int64_t{sample.first} - 1);
    } else {
      a = UpdateEntry(int64_t{sample.last} + 1);
    }
    sample.Widen(a);
  }
  const bool print = has_entry && (ArgSwitch(kPri) || (ArgGiven(3) && Slot(3).value.i != 0));
  const bool ftests = has_entry && s.isVar && (ArgSwitch(kFte) || (ArgGiven(4) && Slot(4).value.i != 0));
  SeriesRecord* residual_base = has_entry ? VarSeriesParameter(1) : nullptr;
  auto* residual_series = has_entry ? ArgObject<ArrayDescriptor>(kRes) : nullptr;
  const int rtype = ArgChoice(kRty) != 0 ? ArgChoice(kRty) : kRtyAll;
  const bool statistics = print || ftests || residual_base != nullptr || residual_series != nullptr;
  if (residual_series != nullptr) DimensionVectorOfSeries(residual_series, n);
  if (coh != nullptr) DimensionVectorOfSeries(coh, s.equations[0]->count);

  const auto kf_count = static_cast<int32_t>(s.kfArrays.size());
  // Every array is checked before the first equation moves, so that an
  // error leaves the whole system as it was.
  for (int32_t i = 0; i < n; ++i) {
    EquationRecord* eq = s.equations[static_cast<size_t>(i)];
    EquationCheckDefined(eq, true);
    if (i < kf_count) ArrayGetDataOfSize(s.kfArrays[static_cast<size_t>(i)], eq->count, eq->count);
    if (i < kf_count && has_entry && i < static_cast<int32_t>(s.tvArrays.size()))
      ArrayGetDataOfSize(s.tvArrays[static_cast<size_t>(i)], eq->count, eq->count);
    if (given_x != nullptr) ArrayGetDataOfSize(given_x, eq->count, 1);
  }
  std::vector<double> P, Px;  // the covariance in use (packed) and P x
  double f = 0.0;
  bool covariance_ready = false;
  bool all_valid = true;
  VarOutputOptions options;
  options.print = print;
  options.ftests = ftests;
  options.method = "Kalman Filter";
  options.residualBase = rtype == kRtyAll ? residual_base : nullptr;
  options.residualSeries = residual_series;
  std::vector<std::vector<double>> updated(static_cast<size_t>(n)), covariances(static_cast<size_t>(n));
  std::vector<double> x;
  const EquationRecord* previous = nullptr;
  for (int32_t i = 0; i < n; ++i) {
    EquationRecord* eq = s.equations[static_cast<size_t>(i)];
    EquationCheckDefined(eq, true);
    const int32_t K = eq->count;
    const double v = UpdateVariance(i, has_entry, a, given_v);

    // x and y of the update.
    double y;
    bool valid = IsValidValue(v);
    if (given_x != nullptr) {
      const auto* data = static_cast<const double*>(ArrayGetDataOfSize(given_x, K, 1));
      x.assign(data, data + K);
      y = given_y != nullptr ? VectorElement(given_y, i) : 0.0;
      valid = valid && given_y != nullptr;
    } else {
      y = eq->dependent != nullptr ? TermAt(EquationTerm{eq->dependent, 0}, a) : MissingValue;
      // The equations of a VAR share their terms: x is read once.
      if (previous == nullptr || previous->count != K ||
          std::memcmp(previous->terms, eq->terms, sizeof(EquationTerm) * static_cast<size_t>(K)) != 0) {
        x.resize(static_cast<size_t>(K));
        for (int32_t k = 0; k < K; ++k) x[static_cast<size_t>(k)] = TermAt(eq->terms[k], a);
      }
      previous = eq;
    }
    valid = valid && IsValidValue(y);
    for (double value : x) valid = valid && IsValidValue(value);

    // The covariance step; equations past the KF arrays share the last one.
    double* stored = nullptr;
    if (i < kf_count) {
      stored = static_cast<double*>(ArrayGetDataOfSize(s.kfArrays[static_cast<size_t>(i)], K, K));
      P.assign(stored, stored + PackedSize(K));
      if (!s.tvArrays.empty() && has_entry && i < static_cast<int32_t>(s.tvArrays.size())) {
        const auto* Q = static_cast<const double*>(ArrayGetDataOfSize(s.tvArrays[static_cast<size_t>(i)], K, K));
        for (int64_t k = 0; k < PackedSize(K); ++k) P[static_cast<size_t>(k)] += Q[k];
      }
      covariance_ready = false;
      if (valid) {
        Px.assign(static_cast<size_t>(K), 0.0);
        PackedSymTimesVector(P.data(), x.data(), Px.data(), K);
        const double q = VecDot(x.data(), Px.data(), K);
        f = drop ? v - q : v + q;
        // A drop of an entry the sample cannot do without leaves f at
        // rounding noise: it counts as not positive.
        if (!(f > 0.0) || IsNegligibleRelative(f, std::fabs(v) + std::fabs(q))) f = 0.0;
        if (f > 0.0)
          for (int32_t r = 0; r < K; ++r)
            for (int32_t c = 0; c <= r; ++c)
              P[static_cast<size_t>(PackedIndex(r, c))] += (drop ? 1.0 : -1.0) * Px[static_cast<size_t>(r)] * Px[static_cast<size_t>(c)] / f;
        covariance_ready = true;
      }
      if (!temporary) std::copy(P.begin(), P.end(), stored);
    } else {
      valid = valid && covariance_ready && static_cast<int32_t>(Px.size()) == K;
    }

    // The coefficient step.
    std::vector<double> b(EquationCoefficients(eq), EquationCoefficients(eq) + K);
    std::vector<double> change(static_cast<size_t>(K), 0.0);
    double e = MissingValue;
    if (valid) {
      e = y - VecDot(x.data(), b.data(), K);
      const double g = f > 0.0 ? e / f : 0.0;
      for (int32_t k = 0; k < K; ++k) change[static_cast<size_t>(k)] = (drop ? -g : g) * Px[static_cast<size_t>(k)];
      for (int32_t k = 0; k < K; ++k) b[static_cast<size_t>(k)] += change[static_cast<size_t>(k)];
      if (!temporary) std::copy(b.begin(), b.end(), EquationCoefficients(eq));
    }
    all_valid = all_valid && valid;
    if (auto* cha = ArgObject<ArrayDescriptor>(kCha)) SetArrayValues(cha, change.data(), K, 1);
    if (s.likelihoodArray != nullptr && valid && has_entry && !temporary && f > 0.0) {
      auto* log_f = static_cast<double*>(GetMatrixElement(s.likelihoodArray, 1, i + 1));
      auto* e2_f = static_cast<double*>(GetMatrixElement(s.likelihoodArray, 2, i + 1));
      if (log_f != nullptr) *log_f += std::log(f);
      if (e2_f != nullptr) *e2_f += e * e / f;
    }
    if (residual_base != nullptr && rtype != kRtyAll) {
      double r = MissingValue;
      if (valid) {
        if (rtype == kRtyCurrent) r = y - VecDot(x.data(), b.data(), K);
        if (rtype == kRtyOne) r = e;
        if (rtype == kRtyRecursive) r = f > 0.0 ? e / std::sqrt(f) : MissingValue;
      }
      EntryRange at;
      RangeInitUnset(&at);
      at.first = at.last = a;
      at.defaultsPending = false;
      SeriesStoreRange(VarNumberedSeries(residual_base, i), &at, EntryValues{&r, a, a});
    }
    updated[static_cast<size_t>(i)] = b;
    covariances[static_cast<size_t>(i)] = P;
  }
  // The entry joins (or leaves) the sample when every equation took it.
  if (has_entry) {
    sample.Set(a, !drop && all_valid);
    if (drop && a == sample.first && sample.first < sample.last) ++sample.first;
  }

  // The standard output over the entries of the sample, with P as the
  // covariance. Printed or not, the last equation's figures are published
  // (as ESTIMATE's are): without statistics asked for, that equation's
  // alone, kept out of the equation. A temporary update publishes nothing,
  // so that the last regression and its figures stay those of the system.
  EntryRange range;
  if ((statistics || !temporary) && sample.Used(&range)) {
    options.keepInEquation = statistics;
    std::deque<ResultsBlock> blocks;
    for (int32_t i = statistics ? 0 : n - 1; i < n; ++i) {
      EquationRecord* eq = s.equations[static_cast<size_t>(i)];
      const int32_t K = eq->count;
      const std::vector<double>& covariance = covariances[static_cast<size_t>(i)];
      ResultsBlock& block = blocks.emplace_back();
      PrepareEquationBlock(&block, eq, range);
      const std::vector<double>& b = updated[static_cast<size_t>(i)];
      std::copy(b.begin(), b.end(), block.coefficients);
      std::copy(covariance.begin(), covariance.begin() + std::min<int64_t>(PackedSize(K), static_cast<int64_t>(covariance.size())),
                block.covariance);
      block.rank = K;
      block.statisticForm = s.defaultVariances ? kFormSmallSample : kFormAsymptotic;
      block.kind = kRegKindCoefficients;
      VarEquationOutput(i, &block, eq, options);
      if (statistics && s.model != nullptr) SetModelSampleRange(s.model, &range);
    }
    if (!temporary)
      PublishResultsBlock(&blocks.back(), false,
                          kPublishVariance | kPublishCounts | kPublishSample | kPublishStdErrors | kPublishSave |
                              kPublishEquation);
  }
  if (!temporary && coh != nullptr) StoreCoefficientHistory(coh, updated[0].data(), s.equations[0]->count, sample.last);
  PublishSystemCoefficients(ArgObject<ArrayDescriptor>(kCoe), s.isVar != 0);
  if (!temporary && has_entry) {
    // The last regression covers the entries in use.
    if (sample.Used(&range)) SetLastRegressionRange(&range);
    s.sampleFirst = sample.first;
    s.sampleLast = sample.last;
    s.sampleBase = sample.base;
    s.sampleMask = std::move(sample.in);
    s.estimated = kVarWasEstimated;
  }
}

}  // namespace

static void BuildKalmanOptions() {
  const int32_t entry = TemplateWord(kParamValue, kTypeInteger);
  const int32_t vector_of_series = TemplateWord(kParamSetVariable, tc::VectorOfSeries);
  g_options = {OptSwitch("PRI"),
               OptSwitch("FTE"),
               OptSwitch("BAC"),
               OptChoice("RTY", {"ALL", "CUR", "ONE", "REC"}, 0),
               OptTyped("STA", entry),
               OptTyped("SMP", TemplateWord(kParamPerEntry, kTypeReal)),
               OptTyped("DRO", entry),
               OptTyped("ADD", entry),
               OptTyped("CHA", TemplateWord(kParamSetVariable, tc::VectorReal)),
               OptSwitch("TEM"),
               OptTyped("RES", vector_of_series),
               OptTyped("COE", TemplateWord(kParamSetVariable, tc::RectangularReal)),
               OptTyped("COH", vector_of_series),
               OptTyped("TIT", kTypeString),
               OptTyped("Y", tc::VectorReal),
               OptTyped("X", tc::VectorReal),
               OptTyped("V", tc::VectorReal)};
}

void RegisterKalmanInstruction() {
  static constexpr ParamTemplateWord kTemplate[] = {
      TemplateWord(kParamSeries, tc::SeriesReal), TemplateWord(kParamSeries, tc::SeriesReal),
      TemplateWord(kParamValue, kTypeInteger), TemplateWord(kParamValue, kTypeInteger), 0};
  RegisterInstruction(ins::KAL, kTemplate, &g_options, KalmanInstruction, BuildKalmanOptions);
}
