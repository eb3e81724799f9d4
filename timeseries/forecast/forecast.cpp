#include "timeseries/forecast/forecast.h"

#include <algorithm>
#include <cmath>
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
#include "numerics/linalg/factor.h"
#include "timeseries/var/varoutput.h"

namespace {

OptionList g_options;
enum { kPri, kWin, kMod, kRes, kSte, kFro, kTo, kStd, kErr, kSta, kIte, kDam, kCvc, kTra, kPat, kInp, kSho, kMat, kSki };

// A bound right-hand-side term: its coefficient and where its value comes from.
struct Binding {
  double coefficient;
  SeriesRecord* series;  // exogenous data (null: an equation's solution)
  int32_t equation;      // solution of this equation when series is null; -1: term ignored
  int32_t lag;
};

struct Equation {
  EquationRecord* record;
  SeriesRecord* dependent;
  std::vector<Binding> terms;
  std::vector<double> values;  // entry-indexed from `base`
  std::vector<double> shocks;  // empty: none
};

// One run over entries start..end; `base` is the first entry the arrays hold.
struct Context {
  std::vector<Equation> equations;
  int32_t start = 0, end = -1, base = 0;
  int32_t simulStart = 0;
  std::vector<double> simulInverse;
  bool staticMode = false;

  double& Value(int32_t e, int32_t t) { return equations[static_cast<size_t>(e)].values[static_cast<size_t>(t - base)]; }
};

int32_t DependentIndex(const Context& c, const SeriesRecord* s) {
  for (size_t k = 0; k < c.equations.size(); ++k)
    if (c.equations[k].dependent == s) return static_cast<int32_t>(k);
  return -1;
}

void LoadModel(Context* c, ModelRecord* model) {
  if (model->ect_count > 0) model = SubstituteModelECT(model);
  const int32_t n = GetModelSize(model);
  if (n <= 0) RaiseError(1502, "equations", n, ">0");
  for (int32_t i = 0; i < n; ++i) {
    const ModelEntry& entry = model->entries[i];
    if (entry.formula != 0) RaiseError(9001, "FORECAST of a model with formulas");
    auto* eq = static_cast<EquationRecord*>(entry.object);
    EquationCheckDefined(eq, true);
    if (eq->dependent == nullptr) RaiseError(905, EquationGetName(eq));
    c->equations.push_back(Equation{eq, eq->dependent, {}, {}, {}});
  }
  for (size_t i = 0; i < c->equations.size(); ++i) {
    const int32_t earlier = DependentIndex(*c, c->equations[i].dependent);
    if (earlier != static_cast<int32_t>(i))
      RaiseError(1301, earlier + 1, static_cast<int32_t>(i) + 1, SeriesGetName(c->equations[i].dependent));
  }
}

// Lag-0 uses of a dependent by an earlier equation start the simultaneous
// block; the block's I - B is inverted once for the whole range.
void AnalyseStructure(Context* c, int32_t* history) {
  const auto n = static_cast<int32_t>(c->equations.size());
  c->simulStart = n;
  *history = 0;
  for (int32_t i = 0; i < n; ++i) {
    EquationRecord* eq = c->equations[static_cast<size_t>(i)].record;
    for (int32_t k = 0; k < eq->count; ++k) {
      const EquationTerm& term = eq->terms[k];
      if (term.series == MvgAvgeSeries()) RaiseError(9001, "FORECAST of an equation with moving-average terms");
      const int32_t j = DependentIndex(*c, term.series);
      if (j < 0) continue;
      *history = std::max(*history, term.lag);
      // A lag-0 use of this or a later dependent starts the block here.
      if (term.lag == 0 && j >= i) c->simulStart = std::min(c->simulStart, i);
    }
  }
  const int32_t m = n - c->simulStart;
  if (m <= 0) return;
  c->simulInverse.assign(static_cast<size_t>(m) * m, 0.0);
  for (int32_t i = 0; i < m; ++i) c->simulInverse[static_cast<size_t>(i * m + i)] = 1.0;
  for (int32_t i = 0; i < m; ++i) {
    EquationRecord* eq = c->equations[static_cast<size_t>(c->simulStart + i)].record;
    std::vector<double> b(static_cast<size_t>(m), 0.0);
    const double* coefficients = EquationCoefficients(eq);
    for (int32_t k = 0; k < eq->count; ++k) {
      const int32_t j = DependentIndex(*c, eq->terms[k].series);
      if (j >= c->simulStart && eq->terms[k].lag == 0) b[static_cast<size_t>(j - c->simulStart)] = coefficients[k];
    }
    for (int32_t k = 0; k < m; ++k) c->simulInverse[static_cast<size_t>(i * m + k)] -= b[static_cast<size_t>(k)];
  }
  std::vector<int32_t> perm(static_cast<size_t>(m) * 2);
  std::vector<double> work(static_cast<size_t>(m) * 2);
  double det = 0.0;
  if (GaussJordanInvert(c->simulInverse.data(), m, perm.data(), work.data(), &det) != 0) RaiseError(1309);
}

// mode 0 dynamic, 1 static (every right-hand value from the data), 2 impulse
// (no exogenous data, no history).
void Prepare(Context* c, int32_t history, int32_t mode) {
  c->base = c->start - history;
  if (mode != 2 && c->base < 1) RaiseError(505, "Forecasting", c->base, c->end, "the history");
  const auto length = static_cast<size_t>(std::max(0, c->end - c->base + 1));
  for (Equation& e : c->equations) {
    e.values.assign(length, 0.0);
    if (mode != 2)
      for (int32_t t = c->base; t < c->start; ++t) e.values[static_cast<size_t>(t - c->base)] = SeriesValueAt(e.dependent, t);
    e.terms.clear();
    const double* coefficients = EquationCoefficients(e.record);
    for (int32_t k = 0; k < e.record->count; ++k) {
      const EquationTerm& term = e.record->terms[k];
      const int32_t j = DependentIndex(*c, term.series);
      Binding b{coefficients[k], nullptr, -1, term.lag};
      // Static solutions read lagged dependents from the data but still
      // solve the simultaneous block for the current ones.
      const bool in_block = j >= c->simulStart && term.lag == 0;
      if (j < 0 || (mode == 1 && !in_block)) {
        if (mode != 2) b.series = term.series;
      } else if (term.lag != 0 || j < c->simulStart) {
        b.equation = j;
      }
      e.terms.push_back(b);
    }
  }
}

double Evaluate(Context* c, const Equation& e, int32_t t) {
  double sum = 0.0;
  for (const Binding& b : e.terms) {
    double v;
    if (b.series != nullptr) {
      v = b.series == ConstantSeries() ? 1.0 : SeriesValueAt(b.series, t - b.lag);
    } else if (b.equation >= 0) {
      v = t - b.lag < c->base ? 0.0 : c->Value(b.equation, t - b.lag);
    } else {
      continue;
    }
    if (IsMissing(v) || IsMissing(b.coefficient)) return MissingValue;
    sum += b.coefficient * v;
  }
  return sum;
}

void Solve(Context* c) {
  const auto n = static_cast<int32_t>(c->equations.size());
  const int32_t m = n - c->simulStart;
  std::vector<double> rhs(static_cast<size_t>(std::max(m, 0)));
  for (int32_t t = c->start; t <= c->end; ++t) {
    for (int32_t i = 0; i < n; ++i) {
      Equation& e = c->equations[static_cast<size_t>(i)];
      double v = Evaluate(c, e, t);
      if (!e.shocks.empty() && !IsMissing(v)) v += e.shocks[static_cast<size_t>(t - c->base)];
      if (i < c->simulStart) c->Value(i, t) = v;
      else rhs[static_cast<size_t>(i - c->simulStart)] = v;
    }
    for (int32_t i = 0; i < m; ++i) {
      double v = 0.0;
      for (int32_t k = 0; k < m; ++k) {
        const double r = rhs[static_cast<size_t>(k)];
        const double a = c->simulInverse[static_cast<size_t>(i * m + k)];
        if (a == 0.0) continue;
        if (IsMissing(r)) { v = MissingValue; break; }
        v += a * r;
      }
      c->Value(c->simulStart + i, t) = v;
    }
  }
}

// Impact of shock s on equation e, [s * K + e]: the Cholesky factor of the
// model's covariance (dropped pivots give zero columns), else each
// equation's standard deviation.
std::vector<double> BuildFactor(Context* c, ModelRecord* model) {
  const auto K = static_cast<int32_t>(c->equations.size());
  std::vector<double> factor(static_cast<size_t>(K) * K, 0.0);
  ArrayDescriptor* cv = model != nullptr ? model->covariance : nullptr;
  if (cv != nullptr && cv->data != nullptr) {
    if (cv->rows != K) RaiseError(605, K, K, cv->rows, cv->columns);
    std::vector<double> L(static_cast<size_t>(K) * K, 0.0);  // row-major lower
    for (int32_t i = 0; i < K; ++i)
      for (int32_t j = 0; j <= i; ++j) {
        double s = *static_cast<double*>(GetArrayElement(cv, i + 1, j + 1));
        for (int32_t k = 0; k < j; ++k) s -= L[static_cast<size_t>(i * K + k)] * L[static_cast<size_t>(j * K + k)];
        if (i == j) L[static_cast<size_t>(i * K + i)] = s > 0.0 ? std::sqrt(s) : 0.0;
        else L[static_cast<size_t>(i * K + j)] = L[static_cast<size_t>(j * K + j)] > 0.0 ? s / L[static_cast<size_t>(j * K + j)] : 0.0;
      }
    for (int32_t s = 0; s < K; ++s)
      for (int32_t e = s; e < K; ++e) factor[static_cast<size_t>(s * K + e)] = L[static_cast<size_t>(e * K + s)];
  } else {
    for (int32_t e = 0; e < K; ++e) {
      const double v = EquationGetVariance(c->equations[static_cast<size_t>(e)].record);
      factor[static_cast<size_t>(e * K + e)] = IsMissing(v) ? 0.0 : std::sqrt(v);
    }
  }
  return factor;
}

SeriesRecord* SeriesOfVector(ArrayDescriptor* array, int32_t i) {
  int32_t rows = 0, columns = 0;
  auto* list = static_cast<SeriesRecord*>(ArrayGetData(array, &rows, &columns));
  return &list[i];
}

void WriteSeries(SeriesRecord* target, int32_t first, int32_t last, const std::vector<double>& values, int32_t base) {
  if (last < first) return;
  EntryRange range;
  range.first = first;
  range.last = last;
  SeriesPrepareWrite(target, &range);
  for (int32_t t = first; t <= last; ++t)
    *static_cast<double*>(SeriesElementAddr(target, t)) = values[static_cast<size_t>(t - base)];
}

void ForecastInstruction() {
  auto* model = ArgObject<ModelRecord>(kMod);
  if (model == nullptr) RaiseError(9001, "FORECAST with equation cards");
  for (int option : {kPri, kWin, kPat, kInp, kSho, kMat})
    if (OptionGiven(option) && (option != kPri || ArgSwitch(kPri))) RaiseError(9001, "FORECAST with this option");
  Context c;
  // Range: FROM or parameter 3; STEPS or parameter 2 fixes the end over TO.
  const int32_t start = OptionGiven(kFro) ? OptionInt(kFro) : EntryParamOrUnset(Slot(3).value.i, ArgGiven(3));
  int32_t steps = OptionGiven(kSte) ? OptionInt(kSte) : EntryParamOrUnset(Slot(2).value.i, ArgGiven(2));
  int32_t end = OptionGiven(kTo) ? OptionInt(kTo) : kRangeUnset;
  if (start == kRangeUnset) RaiseError(403, "FORECAST", "FROM option or start parameter");
  if (steps != kRangeUnset) end = start + steps - 1;
  if (end == kRangeUnset) RaiseError(403, "FORECAST", "TO or STEPS option or steps parameter");
  if (end - start + 1 < 0) RaiseError(511, start, end);
  c.start = start;
  c.end = end;
  LoadModel(&c, model);
  const auto n = static_cast<int32_t>(c.equations.size());
  int32_t history = 0;
  AnalyseStructure(&c, &history);
  const bool is_static = ArgSwitch(kSta);
  c.staticMode = is_static;
  Prepare(&c, history, is_static ? 1 : 0);
  Solve(&c);
  const int32_t skip = std::max(0, OptionInt(kSki));
  if (auto* res = ArgObject<ArrayDescriptor>(kRes)) {
    DimensionVectorOfSeries(res, n);
    for (int32_t i = 0; i < n; ++i)
      WriteSeries(SeriesOfVector(res, i), c.start + skip, c.end, c.equations[static_cast<size_t>(i)].values, c.base);
  }
  if (auto* err = ArgObject<ArrayDescriptor>(kErr); err != nullptr && is_static) {
    DimensionVectorOfSeries(err, n);
    for (int32_t i = 0; i < n; ++i) {
      Equation& e = c.equations[static_cast<size_t>(i)];
      std::vector<double> errors(e.values.size(), MissingValue);
      for (int32_t t = c.start; t <= c.end; ++t) {
        const double a = SeriesValueAt(e.dependent, t), v = e.values[static_cast<size_t>(t - c.base)];
        errors[static_cast<size_t>(t - c.base)] = IsMissing(a) || IsMissing(v) ? MissingValue : a - v;
      }
      WriteSeries(SeriesOfVector(err, i), c.start, c.end, errors, c.base);
    }
  }
  if (auto* std_series = ArgObject<ArrayDescriptor>(kStd)) {
    // Responses to each unit shock of the factor at the first entry; the
    // standard error sums their squares over shocks and steps so far.
    DimensionVectorOfSeries(std_series, n);
    const std::vector<double> factor = BuildFactor(&c, model);
    const size_t length = static_cast<size_t>(std::max(0, c.end - c.start + 1));
    std::vector<std::vector<double>> sums(static_cast<size_t>(n), std::vector<double>(length, 0.0));
    for (int32_t s = 0; s < n; ++s) {
      Prepare(&c, history, 2);
      for (int32_t e = 0; e < n; ++e) {
        Equation& eq = c.equations[static_cast<size_t>(e)];
        eq.shocks.assign(eq.values.size(), 0.0);
        if (length > 0) eq.shocks[static_cast<size_t>(c.start - c.base)] = factor[static_cast<size_t>(s * n + e)];
      }
      Solve(&c);
      for (int32_t e = 0; e < n; ++e)
        for (size_t k = 0; k < length; ++k) {
          const double r = c.Value(e, c.start + static_cast<int32_t>(k));
          sums[static_cast<size_t>(e)][k] += r * r;
        }
    }
    for (int32_t e = 0; e < n; ++e) {
      std::vector<double> se(static_cast<size_t>(c.end - c.base + 1), MissingValue);
      double running = 0.0;
      for (size_t k = 0; k < length; ++k) {
        running += sums[static_cast<size_t>(e)][k];
        se[static_cast<size_t>(c.start - c.base) + k] = std::sqrt(running);
      }
      WriteSeries(SeriesOfVector(std_series, e), c.start, c.end, se, c.base);
    }
  }
}

}  // namespace

void RegisterForecastInstructions() {
  static constexpr ParamTemplateWord kTemplate[] = {TemplateWord(kParamValue, kTypeInteger),
                                                    TemplateWord(kParamValue, kTypeInteger),
                                                    TemplateWord(kParamValue, kTypeInteger), 0};
  const int32_t vector_of_series = TemplateWord(kParamSetVariable, tc::VectorOfSeries);
  g_options = {OptSwitch("PRI"),
               OptTyped("WIN", kTypeString),
               OptTyped("MOD", TemplateWord(kParamValue, kTypeModel)),
               OptTyped("RES", vector_of_series),
               OptTyped("STE", kTypeInteger),
               OptTyped("FRO", kTypeInteger),
               OptTyped("TO", kTypeInteger),
               OptTyped("STD", vector_of_series),
               OptTyped("ERR", vector_of_series),
               OptSwitch("STA"),
               OptTyped("ITE", kTypeInteger, 50),
               OptTyped("DAM", kTypeReal),
               OptTyped("CVC", kTypeReal),
               OptSwitch("TRA"),
               OptSwitch("PAT"),
               OptSwitch("INP"),
               OptTyped("SHO", TemplateWord(kParamValue, kTypeAny)),
               OptTyped("MAT", TemplateWord(kParamValue, kTypeAny)),
               OptTyped("SKI", kTypeInteger)};
  RegisterInstruction(ins::FOR, kTemplate, &g_options, ForecastInstruction);
}
