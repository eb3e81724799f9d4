#include "estimation/linear/rls.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/base/errors.h"
#include "core/program/instable.h"
#include "core/program/progcodes.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/workspace/series.h"
#include "core/base/typecodes.h"
#include "estimation/linear/support.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/laststore.h"
#include "estimation/results/stdoutput.h"
#include "instructions/shared/regressors.h"
#include "numerics/linalg/dense.h"
#include "numerics/regression/momentrows.h"
#include "numerics/regression/rows.h"
#include "numerics/stats/sort.h"

namespace {


OptionList g_options;
enum { kEnt, kEqu, kLas, kPri, kVcv, kSmp, kSpr, kTit, kOrd, kInd, kCoh, kSeh, kSig, kCsu, kCsq, kDfh, kCon };

// A series the instruction writes over the range (missing where nothing is
// written), or an empty view when it is not asked for.
EntryValues Prepare(SeriesRecord* series, const EntryRange& range) {
  if (series == nullptr) return EntryValues{};
  EntryRange r = range;
  return SeriesPrepareOverwrite(series, &r).As<double>();
}

// One series per coefficient, in a VECTOR of series the instruction
// dimensions.
std::vector<EntryValues> PrepareHistories(ArrayDescriptor* array, int32_t nreg, const EntryRange& range) {
  std::vector<EntryValues> out;
  if (array == nullptr) return out;
  DimensionArray(array, nreg, 1, nullptr);
  for (int32_t i = 1; i <= nreg; ++i) out.push_back(Prepare(static_cast<SeriesRecord*>(GetVectorElement(array, i)), range));
  return out;
}

void Put(const EntryValues& v, int32_t t, double x) {
  if (double* p = v.At(t)) *p = x;
}

// The entries in processing order: the range's, or those with an ORD value
// sorted by it (ties in entry order).
std::vector<int32_t> ProcessingOrder(EntryRange* range) {
  std::vector<int32_t> order;
  const int64_t* code = ArgCode(kOrd);
  if (code == nullptr) {
    for (int64_t t = range->first; t <= range->last; ++t) order.push_back(t);
    return order;
  }
  const EntryValues key = EvaluateExpressionOverRange(range, code, 1);
  const int32_t N = range->last - range->first + 1;
  std::vector<double> values(static_cast<size_t>(N));
  std::vector<uint8_t> admit(static_cast<size_t>(N));
  for (int64_t t = range->first; t <= range->last; ++t) {
    values[static_cast<size_t>(t - range->first)] = ViewValueAt(key, t);
    admit[static_cast<size_t>(t - range->first)] = RangeUsesEntry(range, t) ? 1 : 0;
  }
  std::vector<const double*> index(static_cast<size_t>(N));
  int32_t s = 0, v = 0;
  BuildSortedValidIndex(values.data(), 0, N - 1, admit.data(), true, index.data(), &s, &v);
  for (int32_t w = 0; w < v; ++w)
    order.push_back(range->first + static_cast<int32_t>(index[static_cast<size_t>(w)] - values.data()));
  return order;
}

void RlsInstruction() {
  ResultsBlock block;
  ReadLinearFitFromOptions(&block, "RLS");
  EntryRange& range = block.range;
  const int32_t nreg = block.nreg;
  const std::vector<int32_t> order = ProcessingOrder(&range);
  if (auto* index = ArgObject<SeriesRecord>(kInd)) {
    EntryRange positions = range;
    positions.first = 1;
    positions.last = std::max<int32_t>(1, static_cast<int32_t>(order.size()));
    positions.mask = EntryMask{};
    const SeriesSpan span = SeriesPrepareOverwrite(index, &positions);
    for (size_t w = 0; w < order.size(); ++w) {
      void* p = span.At(static_cast<int64_t>(w) + 1);
      if (p == nullptr) continue;
      if (span.elementSize == sizeof(int32_t))
        *static_cast<int32_t*>(p) = order[w];
      else
        *static_cast<double*>(p) = order[w];
    }
  }
  const std::vector<EntryValues> coefficient_history = PrepareHistories(ArgObject<ArrayDescriptor>(kCoh), nreg, range);
  const std::vector<EntryValues> error_history = PrepareHistories(ArgObject<ArrayDescriptor>(kSeh), nreg, range);
  const EntryValues sigma = Prepare(ArgObject<SeriesRecord>(kSig), range);
  const EntryValues cusum = Prepare(ArgObject<SeriesRecord>(kCsu), range);
  const EntryValues cusum_squares = Prepare(ArgObject<SeriesRecord>(kCsq), range);
  const EntryValues degrees = Prepare(ArgObject<SeriesRecord>(kDfh), range);
  EntryValues residuals = AllocEntryValues(range.first, range.last);
  for (int64_t t = range.first; t <= range.last; ++t) residuals[t] = MissingValue;

  // Rows scaled by 1/sqrt(spread), in the initial fit and in the recursion.
  double* x = block.regressorRow;
  auto fetch = [&](int32_t t, double* y) {
    if (!RowAccessorFetch(&block.regressorAccessor, t, x)) return false;
    *y = ViewValueAt(block.dependentData, t);
    if (range.spread) {
      const double w = 1.0 / std::sqrt(ViewValueAt(range.spread, t));
      VecScale(x, nreg, w);
      *y *= w;
    }
    return true;
  };
  double* P = block.covariance;
  double* b = block.coefficients;
  double s2 = 0.0, rss = 0.0, sum = 0.0;
  int32_t m = 0;
  auto record = [&](int32_t t) {
    for (int32_t i = 0; i < nreg; ++i) {
      if (!coefficient_history.empty()) Put(coefficient_history[static_cast<size_t>(i)], t, b[i]);
      if (!error_history.empty()) Put(error_history[static_cast<size_t>(i)], t, std::sqrt(s2 * P[PackedIndex(i, i)]));
    }
    Put(sigma, t, std::sqrt(s2));
    Put(cusum, t, sum);
    Put(cusum_squares, t, rss);
    Put(degrees, t, m > 0 ? m : MissingValue);
  };

  // The initial fit over the first k usable entries, and more until the
  // regressors have full rank there: the recursion cannot bring in a
  // direction the start left out (a dummy that is 0 at first would keep a
  // zero coefficient to the end).
  const int32_t k = std::max(OptionInt(kCon), nreg);
  std::vector<double> g(static_cast<size_t>(nreg) + 1, 0.0);
  std::vector<double> trial(static_cast<size_t>(PackedSize(nreg)) + 1);
  auto full_rank = [&] {
    std::copy(P, P + PackedSize(nreg), trial.begin());
    return InvertPacked(trial.data(), nreg) == nreg;
  };
  double yy = 0.0, y = 0.0;
  size_t next = 0;
  int32_t used = 0;
  for (; next < order.size() && (used < k || !full_rank()); ++next) {
    if (!fetch(order[next], &y)) continue;
    PackedAddOuterProduct(P, x, nreg);
    VecAxpy(g.data(), x, nreg, y);
    yy += y * y;
    ++used;
  }
  const int32_t rank = InvertPacked(P, nreg);
  PackedSymTimesVector(P, g.data(), b, nreg);
  m = used - rank;
  if (m >= 1) {
    rss = yy - VecDot(b, g.data(), nreg);
    s2 = rss / m;
  } else {
    m = 0;
  }
  for (size_t w = 0; w < next; ++w) {
    const int32_t t = order[w];
    if (!fetch(t, &y)) continue;
    residuals[t] = m > 0 ? y - VecDot(x, b, nreg) : MissingValue;
    record(t);
  }

  // The recursion over the rest.
  std::vector<double> Px(static_cast<size_t>(nreg) + 1);
  for (; next < order.size(); ++next) {
    const int32_t t = order[next];
    if (!fetch(t, &y)) continue;
    PackedSymTimesVector(P, x, Px.data(), nreg);
    const double f = 1.0 + VecDot(x, Px.data(), nreg);
    PackedAddScaledOuterProduct(P, Px.data(), nreg, -1.0 / f);
    const double e = y - VecDot(x, b, nreg);
    VecAxpy(b, Px.data(), nreg, e / f);
    const double r = e / std::sqrt(f);
    sum += r;
    rss += r * r;
    ++m;
    s2 = rss / m;
    residuals[t] = r;
    record(t);
  }

  // The statistics printed are those of the final (full-sample) fit, over
  // every entry the recursion used, as LINREG gives them: the recursive
  // residuals have none at the entries of the first fit, and their sum and
  // successive differences are not those of a least-squares fit. The
  // residuals are unweighted: the statistics weight what they are given.
  EntryValues fitted = AllocEntryValues(range.first, range.last);
  for (int64_t t = range.first; t <= range.last; ++t) fitted[t] = MissingValue;
  for (const int32_t t : order)
    if (RowAccessorFetch(&block.regressorAccessor, t, x))
      fitted[t] = ViewValueAt(block.dependentData, t) - VecDot(x, b, nreg);
  block.jDegrees = 0;
  MakeRegressorLabels(block.regressors, nreg, block.labels);
  block.kind = 63;
  block.hasFitStatistics = 1;
  block.statisticForm = kFormSmallSample;
  block.varianceConcentrated = 1;
  block.hasCovariance = 1;
  block.dfCorrection = 0;
  // Regressors without full rank over the whole range: the degrees of
  // freedom follow the rank, as in LINREG.
  block.rank = rank;
  block.rankAdjustment = rank - nreg;
  block.logLikelihood = MissingValue;
  block.nfree = nreg + 1;
  const char* title = ArgObject<const char>(kTit);
  PrintMethodHeader(&block, ArgSwitch(kPri), "Linear Regression", title != nullptr ? title : "Recursive Least Squares");
  PrintRegressionStatistics(&block, fitted, block.dependentData,
                            kStatDependent | kStatObservations | kStatSums | kStatFit | kStatDurbinWatson |
                                kStatLogLikelihood);
  PrintTableAndPublish(&block, ArgSwitch(kVcv));
  StoreResidualSeries(&block, ArgSeries(4), residuals, &range);
}

}  // namespace

static void BuildRlsOptions() {
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  const int32_t series = TemplateWord(kParamSeries, tc::SeriesReal);
  g_options = LinearFitOptions();
  g_options.insert(g_options.end(), {
      OptTyped("TIT", kTypeString),
      OptTyped("ORD", per_entry),
      OptTyped("IND", TemplateWord(kParamSeries, tc::SeriesInteger)),
      OptTyped("COH", TemplateWord(kParamSetVariable, tc::VectorOfSeries)),
      OptTyped("SEH", TemplateWord(kParamSetVariable, tc::VectorOfSeries)),
      OptTyped("SIG", series),
      OptTyped("CSU", series),
      OptTyped("CSQ", series),
      OptTyped("DFH", series),
      OptTyped("CON", kTypeInteger),
  });
}

void RegisterRlsInstruction() {
  RegisterInstruction(ins::RLS, kFitTemplateNoCoefficients, &g_options, RlsInstruction, BuildRlsOptions);
}
