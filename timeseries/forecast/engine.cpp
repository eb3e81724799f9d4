/*
 * Solves a set of equations or formulas for their dependent variables, entry by entry, and turns
 * the solutions into series, shock responses, standard errors or a table. The functions share one
 * Context and build on each other: SetRange fixes the entries, LoadModel or LoadCards fills the
 * equations, CheckDependents counts them, Analyse finds the lags and the simultaneous block, and
 * Prepare lays out the arrays and binds the terms. Shocks can be set after that and before Solve.
 * Purely linear sets are solved directly with an inverted block, while one formula sends the whole
 * set to an iterative solver that works in the series' own data.
 */
#include "timeseries/forecast/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/typecodes.h"
#include "core/calendar/calendar.h"
#include "core/io/fieldtokens.h"
#include "core/lang/formulas.h"
#include "core/lang/models.h"
#include "core/program/lagcards.h"
#include "core/program/options.h"
#include "core/program/params.h"
#include "core/report/report.h"
#include "core/report/reportrender.h"
#include "core/report/reportshow.h"
#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "estimation/results/handlerargs.h"
#include "instructions/shared/regressors.h"
#include "numerics/format/reportformat.h"
#include "numerics/linalg/factor.h"

namespace fc {
namespace {

struct CardCell {
  char bytes[16];
};

// Copies the bytes out, so a cell needs no particular alignment for T. T must be trivially
// copyable and fit in the 16 bytes, and the caller must have checked the field's type first.
template <class T>
T CellAs(const CardCell& cell) {
  T value{};
  std::memcpy(&value, cell.bytes, sizeof value);
  return value;
}

bool IsSeriesType(int type) { return TypeAggregate(static_cast<TypeCode>(type)) == kAggSeries; }

// Returns the first match, or -1 for a series that the set does not solve. CheckDependents relies
// on the first match to find duplicates.
int32_t DependentIndex(const Context& c, const SeriesRecord* s) {
  for (size_t k = 0; k < c.equations.size(); ++k)
    if (c.equations[k].dependent == s) return static_cast<int32_t>(k);
  return -1;
}

void FillFromEquation(Equation* e, EquationRecord* eq) {
  EquationCheckDefined(eq, true);
  e->record = eq;
  e->dependent = eq->dependent;
  e->identity = EquationIsIdentity(eq);
  e->variance = EquationGetVariance(eq);
  // Without a dependent the label stays as it was; both loaders raise error 905 for such an
  // equation right after this call.
  if (eq->dependent != nullptr) e->label = SeriesGetName(eq->dependent);
}

// The guess an iterative solution starts from: the last valid value when it
// lies before the start, else the value at the start when the valid data
// begin before it, else the first valid value.
double StartingGuess(SeriesRecord* s, int32_t start) {
  // Entries count from 1, so 0 marks that no valid value was found. With valid data from 1 to 100,
  // start 101 gives the value at 100 and start 50 the value at 50.
  int32_t first = 0, last = 0;
  SeriesGetDefinedRange(s, &first, &last);
  int32_t first_valid = 0, last_valid = 0;
  for (int32_t t = std::max(first, 1); t <= last; ++t)
    if (!IsMissing(SeriesValueAt(s, t))) {
      if (first_valid == 0) first_valid = t;
      last_valid = t;
    }
  double v = MissingValue;
  if (last_valid >= 1 && last_valid < start) v = SeriesValueAt(s, last_valid);
  else if (first_valid >= 1 && first_valid < start) v = SeriesValueAt(s, start);
  else if (first_valid >= 1) v = SeriesValueAt(s, first_valid);
  // The value at the start can fall in a gap of the data, and a series may have no valid value at
  // all; both cases start from zero.
  return IsMissing(v) ? 0.0 : v;
}

// Sums coefficient times value over the bound terms, without the shock of entry t itself, which
// the solvers add. One missing value or coefficient makes the whole result missing.
double EvaluateLinear(Context* c, const Equation& e, int32_t t) {
  double sum = 0.0;
  for (const Binding& b : e.terms) {
    // Any 32-bit lag may stand on a card; leads of solved values and of the
    // shocks are refused when the terms are bound, so those look back only.
    const int64_t at = int64_t{t} - b.lag;
    double v;
    if (b.movingAverage) {
      // Shocks before the first stored entry count as zero; the same holds for solved values
      // below.
      v = at < c->base ? 0.0 : e.shocks[static_cast<size_t>(at - c->base)];
    } else if (b.series != nullptr) {
      v = b.series == ConstantSeries() ? 1.0 : at > INT32_MAX ? MissingValue : SeriesValueAt(b.series, static_cast<int32_t>(at));
    } else if (b.equation >= 0) {
      v = at < c->base ? 0.0 : c->Value(b.equation, static_cast<int32_t>(at));
    } else {
      // Prepare leaves two kinds of term unbound: outside variables in a response, which have no
      // effect on it, and current values inside the simultaneous block, which the inverse in
      // SolveLinear accounts for.
      continue;
    }
    if (IsMissing(v) || IsMissing(b.coefficient)) return MissingValue;
    sum += b.coefficient * v;
  }
  return sum;
}

// The first missing solution gets one warning naming its equation and entry.
void WarnFirstMissing(Context* c) {
  for (int32_t t = c->start; t <= c->end; ++t)
    for (int32_t i = 0; i < c->Count(); ++i)
      if (IsMissing(c->Value(i, t))) {
        ReportWarning(1306, c->equations[static_cast<size_t>(i)].label.c_str(), t);
        return;
      }
}

// Equations before simulStart use no unsolved current value and are solved in order. The rest
// first give right-hand sides without their mutual terms, and the inverse from InvertBlock then
// solves them together. With y1 = 0.5 y2 + 1 and y2 = 0.5 y1 + 1 both right-hand sides are 1, the
// inverse has rows (4/3, 2/3) and (2/3, 4/3), and both solutions are 2.
void SolveLinear(Context* c) {
  const int32_t n = c->Count();
  const int32_t m = n - c->simulStart;
  c->rhs.resize(static_cast<size_t>(std::max(m, 0)));
  for (int32_t t = c->start; t <= c->end; ++t) {
    for (int32_t i = 0; i < n; ++i) {
      Equation& e = c->equations[static_cast<size_t>(i)];
      double v = EvaluateLinear(c, e, t);
      // The shock belongs to the right-hand side and so spreads through the block. It must be
      // added before the static branch below overwrites the same element with the error.
      if (!e.shocks.empty() && !IsMissing(v)) v += e.shocks[static_cast<size_t>(t - c->base)];
      if (i < c->simulStart) c->Value(i, t) = v;
      else c->rhs[static_cast<size_t>(i - c->simulStart)] = v;
    }
    for (int32_t i = 0; i < m; ++i) {
      double v = 0.0;
      for (int32_t k = 0; k < m; ++k) {
        const double r = c->rhs[static_cast<size_t>(k)];
        const double a = c->simulInverse[static_cast<size_t>(i * m + k)];
        // Tested before the missing check, so a missing right-hand side spoils only the solutions
        // that depend on it.
        if (a == 0.0) continue;
        if (IsMissing(r)) {
          v = MissingValue;
          break;
        }
        v += a * r;
      }
      c->Value(c->simulStart + i, t) = v;
    }
    // Static solutions keep their errors where moving-average terms read them.
    if (c->staticMode)
      for (int32_t i = 0; i < n; ++i) {
        Equation& e = c->equations[static_cast<size_t>(i)];
        if (e.maLags == 0) continue;
        const double a = SeriesValueAt(e.dependent, t), v = c->Value(i, t);
        c->Shock(i, t) = IsMissing(a) || IsMissing(v) ? MissingValue : a - v;
      }
  }
}

// Points straight into the series' storage. Writers call SeriesPrepareWrite for the range first.
double* DataAt(SeriesRecord* s, int32_t t) { return static_cast<double*>(SeriesElementAddr(s, t)); }

// Puts the dependents' data and their defined ranges back over the entries
// the sweeps touched, on every way out.
class DataRestore {
 public:
  // Must be built before SeriesPrepareWrite, so that the defined ranges recorded are those from
  // before the solution.
  explicit DataRestore(Context* c) : c_(c) {
    for (Equation& e : c_->equations) defined_.push_back({e.dependent->definedFirst, e.dependent->definedLast});
  }
  // Writes back up to the last entry marked by Touched. Before the first mark last_ is -1, so for
  // a start of 1 or later no data are written and only the ranges are put back.
  ~DataRestore() {
    for (size_t i = 0; i < c_->equations.size(); ++i) {
      Equation& e = c_->equations[i];
      for (int32_t t = c_->start; t <= last_; ++t) *DataAt(e.dependent, t) = e.saved[static_cast<size_t>(t - c_->base)];
      e.dependent->definedFirst = defined_[i].first;
      e.dependent->definedLast = defined_[i].second;
    }
  }
  void Touched(int32_t t) { last_ = t; }
  DataRestore(const DataRestore&) = delete;
  DataRestore& operator=(const DataRestore&) = delete;

 private:
  Context* c_;
  int32_t last_ = -1;
  std::vector<std::pair<int32_t, int32_t>> defined_;
};

// Solves each entry by repeated sweeps over the equations. Formulas read their variables from the
// series themselves, so trial values have to stand in the dependents' data while the sweeps run.
// In a dynamic solution the solved values stay there until the end, which lets later entries read
// them as lags.
void SolveIterative(Context* c) {
  if (c->end < c->start) return;
  EntryRange range;
  range.first = c->start;
  range.last = c->end;
  double overall = 0.0;
  {
    // The enclosing block ends before the reserved values are set, so the user's data are back in
    // place by then.
    DataRestore restore(c);
    for (Equation& e : c->equations) {
      // The range is passed by pointer, hence a fresh copy for each equation.
      EntryRange r = range;
      SeriesPrepareWrite(e.dependent, &r);
      e.saved.assign(e.values.size(), MissingValue);
    }
    for (int32_t t = c->start; t <= c->end; ++t) {
      const auto at = static_cast<size_t>(t - c->base);
      for (Equation& e : c->equations) {
        double* data = DataAt(e.dependent, t);
        e.saved[at] = *data;
        *data = e.values[at];
      }
      // Called only after the entry has been saved for all equations. Marked sooner, an error in
      // between would make the restore write the missing values that saved was filled with.
      restore.Touched(t);
      double largest = 0.0;
      for (int32_t sweep = 0; sweep < c->iterationLimit; ++sweep) {
        largest = 0.0;
        for (Equation& e : c->equations) {
          double* data = DataAt(e.dependent, t);
          const double old = *data;
          // The result goes into the data at once, so equations later in the list already use it
          // in the same sweep. The order of the equations therefore affects the speed of
          // convergence.
          double v = e.formula != nullptr ? e.code.ValueAt(t) : EvaluateLinear(c, e, t);
          // Stops a diverging solution before it overflows. Missing results are let through and
          // end up in the solution.
          if (!IsMissing(v) && std::fabs(v) > 1e100) RaiseError(1307, e.label.c_str(), t);
          if (!e.shocks.empty() && !IsMissing(v)) v += e.shocks[at];
          if (!IsMissing(v) && !IsMissing(old)) {
            // A relative change of at most 1: from 100 to 102 it is 2 / 202, about 0.0099. The
            // floor 1e-8 keeps two values near zero from dividing by zero.
            const double change = std::fabs(v - old) / std::max(std::fabs(v) + std::fabs(old), 1e-8);
            largest = std::max(largest, change);
            // Applied after the change was measured, so convergence is judged on the undamped
            // step. With damping 0.5 a move from 100 to 102 stops at 101. A missing old value is
            // replaced outright.
            if (c->dampOn) v = old + c->damping * (v - old);
          }
          *data = v;
        }
        if (largest < c->criterion) break;
      }
      // The worst entry decides: convergence is reported only if the final sweep of each entry met
      // the criterion.
      overall = std::max(overall, largest);
      for (Equation& e : c->equations) {
        double* data = DataAt(e.dependent, t);
        e.values[at] = *data;
        // A static solution puts the actual value back at once, so that lags at the next entry
        // read data and not solutions. An error that cannot be computed is kept as zero.
        if (c->staticMode) {
          if (!e.shocks.empty()) e.shocks[at] = IsMissing(e.saved[at]) || IsMissing(*data) ? 0.0 : e.saved[at] - *data;
          *data = e.saved[at];
        }
        // The next entry starts its sweeps from this solution, which replaces the guess that
        // Prepare stored.
        if (t < c->end) e.values[at + 1] = e.values[at];
      }
    }
  }
  SetReservedValue("%CVCRIT", overall);
  SetReservedValue("%CONVERGED", overall < c->criterion ? 1 : 0);
  if (!(overall < c->criterion)) ReportWarning(1308, c->iterationLimit, overall);
}

// Builds I - B, where B holds the current-entry coefficients among the block's dependents, and
// inverts it once for all entries. For y1 = 0.5 y2 + 1 the row is (1, -0.5). Lagged terms and
// variables solved before the block stay out, because they are known when the block is solved.
void InvertBlock(Context* c) {
  const int32_t n = c->Count();
  const int32_t m = n - c->simulStart;
  c->simulInverse.clear();
  if (m <= 0) return;
  c->simulInverse.assign(static_cast<size_t>(m) * m, 0.0);
  for (int32_t i = 0; i < m; ++i) c->simulInverse[static_cast<size_t>(i * m + i)] = 1.0;
  for (int32_t i = 0; i < m; ++i) {
    EquationRecord* eq = c->equations[static_cast<size_t>(c->simulStart + i)].record;
    std::vector<double> b(static_cast<size_t>(m), 0.0);
    const double* coefficients = EquationCoefficients(eq);
    for (int32_t k = 0; k < eq->count; ++k) {
      // Outside variables give -1 and earlier equations a number below simulStart, so one
      // comparison excludes both.
      const int32_t j = DependentIndex(*c, eq->terms[k].series);
      if (j >= c->simulStart && eq->terms[k].lag == 0) b[static_cast<size_t>(j - c->simulStart)] = coefficients[k];
    }
    for (int32_t k = 0; k < m; ++k) c->simulInverse[static_cast<size_t>(i * m + k)] -= b[static_cast<size_t>(k)];
  }
  std::vector<int32_t> perm(static_cast<size_t>(m) * 2);
  std::vector<double> work(static_cast<size_t>(m) * 2);
  double det = 0.0;
  // A nonzero result means that the block could not be inverted, so the current values have no
  // unique solution.
  if (GaussJordanInvert(c->simulInverse.data(), m, perm.data(), work.data(), &det) != 0) RaiseError(1309);
}

// The K x K matrix reordered by the equations' columns.
double CovColumnElement(const Context& c, const ArrayDescriptor* a, int32_t e, int32_t s) {
  const int32_t r = c.equations[static_cast<size_t>(e)].covColumn, k = c.equations[static_cast<size_t>(s)].covColumn;
  return *static_cast<const double*>(GetArrayElement(a, r + 1, k + 1));
}

void CheckColumns(const Context& c) {
  for (int32_t e = 0; e < c.K; ++e) {
    const int32_t col = c.equations[static_cast<size_t>(e)].covColumn;
    if (col < 0 || col >= c.K) RaiseError(1501, "column for VCV", col + 1, 1, c.K);
  }
}

void CheckSquare(const ArrayDescriptor* a, int32_t K) {
  if (a->rows != K || a->columns != K) RaiseError(605, K, K, a->rows, a->columns);
}

}  // namespace

void SetRange(Context* c, const char* name, int kind, int32_t steps, int32_t start, int32_t end,
              bool steps_from_param, const EntryRange* default_range) {
  // The parameter counts only if the caller allows it and no steps were given already.
  if (steps_from_param && steps == kRangeUnset && ArgGiven(2)) steps = Slot(2).value.i;
  int32_t s = kRangeUnset, e = kRangeUnset;
  // Defaults in order of preference: the SMPL range, the caller's range, then the entry after the
  // last regression. The last supplies a start only, so the end must come from an argument or from
  // steps.
  if (IsSmplSet()) {
    EntryRange smpl;
    GetSmplRange(&smpl);
    s = smpl.first;
    e = smpl.last;
  } else if (default_range != nullptr) {
    s = default_range->first;
    e = default_range->last;
  } else if (const LastRegressionView last = ReadLastRegression(); last.kind != 0) {
    s = last.last + 1;
  }
  if (start != kRangeUnset) s = start;
  if (end != kRangeUnset) e = end;
  // Steps win over an end given beside them: start 101 with 12 steps ends at 112.
  if (steps != kRangeUnset && s != kRangeUnset) e = s + steps - 1;
  if (s == kRangeUnset) RaiseError(403, name, "FROM option or start parameter");
  if (e == kRangeUnset) RaiseError(403, name, "TO or STEPS option or steps parameter");
  c->requestedStart = s;
  // Error calculations run over 1 to the number of steps, so 101 to 112 becomes 1 to 12. The end
  // is shifted first because it needs the old start, which stays available in requestedStart.
  if (kind == kErrors) {
    e -= s - 1;
    s = 1;
  }
  // An end one before the start is an empty range and passes; the solvers then do nothing. A still
  // earlier end is an error.
  if (e - s + 1 < 0) RaiseError(511, s, e);
  c->start = s;
  c->end = e;
  c->skip = 0;
}

void LoadModel(Context* c, ModelRecord* model, bool bind_results) {
  // The substitute takes the model's place in the Context too, so BuildFactor later looks for a
  // covariance matrix there.
  if (model->ect_count > 0) model = SubstituteModelECT(model);
  c->model = model;
  const int32_t n = GetModelSize(model);
  if (n <= 0) RaiseError(1502, "equations", n, ">0");
  c->equations.clear();
  c->equations.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const ModelEntry& entry = model->entries[i];
    Equation e;
    if (entry.formula != 0) {
      auto* f = static_cast<FormulaRecord*>(entry.object);
      e.formula = f;
      e.code = FormulaValues(FormulaGetCode(f));
      e.dependent = f->dependent;
      e.identity = f->identity != 0;
      e.variance = FormulaGetVariance(f);
      if (f->dependent == nullptr) RaiseError(905, f->name);
      e.label = SeriesGetName(f->dependent);
      // One formula is enough to change the method for the whole set: Analyse then returns early
      // and Solve iterates.
      c->hasFormulas = true;
    } else {
      auto* eq = static_cast<EquationRecord*>(entry.object);
      FillFromEquation(&e, eq);
      if (eq->dependent == nullptr) RaiseError(905, EquationGetName(eq));
    }
    e.covColumn = i;
    if (bind_results) e.result = entry.series;
    // Copied from the range, so SetRange has to run before the equations are loaded.
    e.resultStart = c->start;
    c->equations.push_back(std::move(e));
  }
}

// Reads one card per equation: the equation or its number, then optionally a result series, the
// entry its results start at, and a fourth field that depends on kind. Optional fields whose type
// does not fit are ignored, while a card without an equation raises error 1302.
void LoadCards(Context* c, int kind) {
  const int32_t n = ArgGiven(1) ? Slot(1).value.i : 1;
  if (n <= 0) RaiseError(1502, "equations", n, ">0");
  c->equations.clear();
  c->equations.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    int32_t got = 0;
    const auto* cells = static_cast<const CardCell*>(ReadSupplementaryCard(i, kTypeAny, 4, &got, true));
    // Fetched right after the card was read, since it describes that list and the next read
    // replaces it.
    const std::vector<int> types = SupplementaryListTypes();
    Equation e;
    EquationRecord* eq = nullptr;
    if (got >= 1 && !types.empty()) {
      if (types[0] == kTypeEquation) eq = CellAs<EquationRecord*>(cells[0]);
      else if (types[0] == kTypeInteger) eq = EquationByNumber(CellAs<int32_t>(cells[0]));
    }
    if (eq == nullptr) RaiseError(1302, i + 1);
    FillFromEquation(&e, eq);
    if (eq->dependent == nullptr) RaiseError(905, EquationGetName(eq));
    e.covColumn = i;
    e.resultStart = c->start;
    for (int32_t k = 1; k < got && k < static_cast<int32_t>(types.size()); ++k) {
      const int type = types[static_cast<size_t>(k)];
      if (k == 1 && IsSeriesType(type)) {
        e.result = CellAs<SeriesRecord*>(cells[k]);
      } else if (k == 2 && type != 0) {
        e.resultStart = CardFieldWholeNumber(cells[k].bytes, type, k + 1);
      } else if (k == 3 && kind == kSteps && IsSeriesType(type)) {
        e.errorSeries = CellAs<SeriesRecord*>(cells[k]);
      } else if (k == 3 && kind != kSteps && type != 0) {
        const int32_t column = CardFieldWholeNumber(cells[k].bytes, type, k + 1);
        // The card counts columns from 1. Zero keeps the default, the equation's own position.
        if (column != 0) e.covColumn = column - 1;
      }
    }
    c->equations.push_back(std::move(e));
  }
}

void RequireEquations(const Context& c) {
  for (int32_t i = 0; i < c.Count(); ++i)
    if (c.equations[static_cast<size_t>(i)].formula != nullptr) RaiseError(1311, i + 1);
}

void CheckDependents(Context* c) {
  c->identityCount = 0;
  c->K = 0;
  for (int32_t i = 0; i < c->Count(); ++i) {
    // A dependent found at an earlier position is a duplicate, and two equations cannot both solve
    // for it.
    const Equation& e = c->equations[static_cast<size_t>(i)];
    const int32_t earlier = DependentIndex(*c, e.dependent);
    if (earlier != i) RaiseError(1301, earlier + 1, i + 1, SeriesGetName(e.dependent));
    if (e.identity) ++c->identityCount;
    else c->K = i + 1;
  }
}

// Finds how far back solved values and shocks are read, and where the simultaneous block starts. A
// set with formulas keeps history 0 and an empty block, since its lags are read from the series.
void Analyse(Context* c) {
  const int32_t n = c->Count();
  c->simulStart = n;
  c->history = 0;
  if (c->hasFormulas) return;
  for (int32_t i = 0; i < n; ++i) {
    Equation& e = c->equations[static_cast<size_t>(i)];
    EquationRecord* eq = e.record;
    e.maLags = 0;
    for (int32_t k = 0; k < eq->count; ++k) {
      const EquationTerm& term = eq->terms[k];
      if (term.series == MvgAvgeSeries()) {
        e.maLags = std::max(e.maLags, term.lag);
        c->history = std::max(c->history, term.lag);
        continue;
      }
      const int32_t j = DependentIndex(*c, term.series);
      if (j < 0) continue;
      c->history = std::max(c->history, term.lag);
      // A lag-0 use of this or a later dependent starts the block here.
      if (term.lag == 0 && j >= i) c->simulStart = std::min(c->simulStart, i);
    }
  }
  InvertBlock(c);
}

void Prepare(Context* c, int mode) {
  // The arrays start at base: with start 101 and history 4, element 0 is entry 97. Responses skip
  // the check because they start from zeros and read no data.
  c->base = c->start - c->history;
  if (mode != kResponse && c->base < 1) RaiseError(505, "Forecasting", c->base, c->end, "the history");
  const auto length = static_cast<size_t>(std::max(0, c->end - c->base + 1));
  for (Equation& e : c->equations) {
    e.values.assign(length, 0.0);
    // Shocks that already have the right length are kept here, apart from those of moving-average
    // equations, which are reset further down.
    if (!e.shocks.empty() && e.shocks.size() != length) e.shocks.assign(length, 0.0);
    if (mode != kResponse)
      for (int32_t t = c->base; t < c->start; ++t) e.values[static_cast<size_t>(t - c->base)] = SeriesValueAt(e.dependent, t);
    if (c->hasFormulas) {
      const double guess = StartingGuess(e.dependent, c->start);
      for (int32_t t = c->start; t <= c->end; ++t) e.values[static_cast<size_t>(t - c->base)] = guess;
    }
    e.terms.clear();
    // Formulas have no record and so no terms; their code computes the value.
    if (e.record == nullptr) continue;
    if (e.maLags > 0) {
      // The residuals before the start feed the moving-average terms.
      if (mode != kResponse && !SeriesHasStorage(&e.record->residuals)) RaiseError(810, EquationGetName(e.record));
      e.shocks.assign(length, 0.0);
      if (mode != kResponse)
        for (int32_t t = std::max(c->base, c->start - e.maLags); t < c->start; ++t)
          e.shocks[static_cast<size_t>(t - c->base)] = SeriesValueAt(&e.record->residuals, t);
    }
    const double* coefficients = EquationCoefficients(e.record);
    for (int32_t k = 0; k < e.record->count; ++k) {
      const EquationTerm& term = e.record->terms[k];
      if (term.series == MvgAvgeSeries()) {
        if (term.lag < 0) RaiseError(1323, EquationGetName(e.record), SeriesGetName(term.series), term.lag);
        e.terms.push_back(Binding{coefficients[k], nullptr, -1, term.lag, true});
        continue;
      }
      const int32_t j = DependentIndex(*c, term.series);
      // Starts out unbound, with no series and equation -1. EvaluateLinear passes over a term that
      // stays this way.
      Binding b{coefficients[k], nullptr, -1, term.lag, false};
      // Static solutions read lagged dependents from the data but still
      // solve the simultaneous block for the current ones.
      const bool in_block = j >= c->simulStart && term.lag == 0;
      // Picks the source of the term. Outside variables, sets with formulas and most static terms
      // read the series; lags and earlier equations of a dynamic solution read the solved values;
      // a current value inside the block stays unbound because InvertBlock has already taken in
      // its coefficient.
      if (j < 0 || c->hasFormulas || (mode == kStatic && !in_block)) {
        if (mode != kResponse) b.series = term.series;
      } else if (term.lag != 0 || j < c->simulStart) {
        // A later entry of a solved variable is not solved yet.
        if (term.lag < 0) RaiseError(1323, EquationGetName(e.record), SeriesGetName(term.series), term.lag);
        b.equation = j;
      }
      e.terms.push_back(b);
    }
  }
}

void SetSolveOptions(Context* c, const double* damping, const double* criterion, int32_t iterations) {
  if (damping != nullptr) {
    // A factor above 1 switches damping off, and a factor below 0.01 is raised to 0.01 so that the
    // sweeps still move. A null pointer leaves the previous setting.
    c->dampOn = *damping <= 1.0;
    c->damping = std::max(*damping, 0.01);
  }
  c->criterion = criterion != nullptr ? std::max(*criterion, 1e-10) : 1e-5;
  c->iterationLimit = iterations;
}

void Solve(Context* c) {
  if (c->hasFormulas) SolveIterative(c);
  else SolveLinear(c);
  WarnFirstMissing(c);
}

void PrepareShocks(Context* c) {
  // Shocks go to the first K equations by position, so the identities must stand at the end of the
  // list.
  if (c->Count() < c->identityCount + c->K) RaiseError(1304);
  const auto length = static_cast<size_t>(std::max(0, c->end - c->base + 1));
  for (int32_t e = 0; e < c->K; ++e) {
    Equation& eq = c->equations[static_cast<size_t>(e)];
    // Needs the base from Prepare. An array of the right length is kept, and with it the residuals
    // stored before the start.
    if (eq.shocks.size() != length) eq.shocks.assign(length, 0.0);
  }
}

// Fills factor so that element s * K + e is the impact of shock s on equation e. A given factor
// comes first, then a given covariance matrix, then the model's own, and last the separate
// variances, which give a diagonal factor.
void BuildFactor(Context* c, const ArrayDescriptor* factor, const ArrayDescriptor* covariance) {
  const int32_t K = c->K;
  c->factor.assign(static_cast<size_t>(K) * K, 0.0);
  if (covariance == nullptr && factor == nullptr && c->model != nullptr && c->model->covariance != nullptr &&
      c->model->covariance->data != nullptr)
    covariance = c->model->covariance;
  if (factor != nullptr) {
    CheckSquare(factor, K);
    CheckColumns(*c);
    for (int32_t s = 0; s < K; ++s)
      for (int32_t e = 0; e < K; ++e) c->factor[static_cast<size_t>(s * K + e)] = CovColumnElement(*c, factor, e, s);
  } else if (covariance != nullptr) {
    CheckSquare(covariance, K);
    CheckColumns(*c);
    // Cholesky with dropped pivots: a singular covariance gives zero columns.
    std::vector<double> L(static_cast<size_t>(K) * K, 0.0);
    for (int32_t i = 0; i < K; ++i)
      for (int32_t j = 0; j <= i; ++j) {
        // For a covariance matrix with rows (4, 2) and (2, 5), L has rows (2, 0) and (1, 2): 2 / 2
        // = 1, then the root of 5 - 1. Shock 0 thus moves the equations by (2, 1) and shock 1 by
        // (0, 2).
        double s = CovColumnElement(*c, covariance, i, j);
        for (int32_t k = 0; k < j; ++k) s -= L[static_cast<size_t>(i * K + k)] * L[static_cast<size_t>(j * K + k)];
        if (i == j) {
          const double scale = std::fabs(CovColumnElement(*c, covariance, i, i));
          // The pivot is compared with the variance it started from, so the test does not depend
          // on the units of the series.
          L[static_cast<size_t>(i * K + i)] = s > 1e-13 * scale && s > 0.0 ? std::sqrt(s) : 0.0;
        } else {
          const double pivot = L[static_cast<size_t>(j * K + j)];
          L[static_cast<size_t>(i * K + j)] = pivot > 0.0 ? s / pivot : 0.0;
        }
      }
    for (int32_t s = 0; s < K; ++s)
      for (int32_t e = s; e < K; ++e) c->factor[static_cast<size_t>(s * K + e)] = L[static_cast<size_t>(e * K + s)];
  } else {
    for (int32_t e = 0; e < K; ++e) {
      const double v = c->equations[static_cast<size_t>(e)].variance;
      // An unknown or negative variance gives the equation no shock.
      c->factor[static_cast<size_t>(e * K + e)] = IsMissing(v) || v < 0.0 ? 0.0 : std::sqrt(v);
    }
  }
}

void SetUnitShock(Context* c, int32_t s) {
  if (c->end < c->start) return;
  for (int32_t e = 0; e < c->K; ++e) {
    Equation& eq = c->equations[static_cast<size_t>(e)];
    // Clears what an earlier shock left, so the response holds this impulse alone, placed at the
    // first entry. Needs PrepareShocks and BuildFactor first.
    std::fill(eq.shocks.begin(), eq.shocks.end(), 0.0);
    c->Shock(e, c->start) = c->factor[static_cast<size_t>(s * c->K + e)];
  }
}

// Takes shocks from one source: a supplementary list or an array for the first entry, else series
// with whole paths, else a matrix with one row per entry. Returns whether a source was given, even
// when always_prepare made it set up the arrays without one. Prepare must have run.
bool ReadShocks(Context* c, const ArrayDescriptor* shocks, bool input, bool paths, const ArrayDescriptor* matrix,
                int32_t paths_start, bool always_prepare) {
  const bool any = shocks != nullptr || input || paths || matrix != nullptr;
  if (!any && !always_prepare) return false;
  PrepareShocks(c);
  if (!any || c->end < c->start) return any;
  const int32_t K = c->K;
  if (input || shocks != nullptr) {
    const double* values = nullptr;
    int32_t got = 0;
    if (input) {
      values = static_cast<const double*>(ReadSupplementaryList(0x8000 | kTypeReal, K, &got, false));
    } else {
      int32_t rows = 0, columns = 0;
      values = static_cast<const double*>(ArrayGetData(shocks, &rows, &columns));
      got = rows * columns;
      if (got != K) RaiseError(605, K, 1, rows, columns);
    }
    // A short list leaves the remaining equations at the values their arrays already hold.
    for (int32_t e = 0; e < K && e < got; ++e) c->Shock(e, c->start) = values[e];
  } else if (!paths) {
    if (matrix->columns < K) RaiseError(1305, matrix->columns, K);
    // Rows beyond the range are ignored, and entries beyond the matrix keep what is stored.
    const int32_t rows = std::min(c->Steps(), matrix->rows);
    for (int32_t e = 0; e < K; ++e)
      for (int32_t r = 0; r < rows; ++r)
        c->Shock(e, c->start + r) = *static_cast<const double*>(GetArrayElement(matrix, r + 1, e + 1));
  } else {
    int32_t got = 0;
    const auto* cells = static_cast<const CardCell*>(ReadSupplementaryList(kTypeAny, K, &got, true));
    const std::vector<int> types = SupplementaryListTypes();
    const int32_t from = paths_start != kRangeUnset ? paths_start : c->start;
    for (int32_t e = 0; e < K; ++e) {
      Equation& eq = c->equations[static_cast<size_t>(e)];
      if (e >= got || e >= static_cast<int32_t>(types.size()) || !IsSeriesType(types[static_cast<size_t>(e)])) {
        // No path: no shocks, but moving-average terms still read the array.
        if (eq.maLags > 0) std::fill(eq.shocks.begin() + (c->start - c->base), eq.shocks.end(), 0.0);
        else eq.shocks.clear();
        continue;
      }
      auto* series = CellAs<SeriesRecord*>(cells[e]);
      for (int32_t t = c->start; t <= c->end; ++t) {
        // Paths may be stored at other entries: with paths_start 1 and start 101, entry 101 takes
        // its shock from entry 1.
        const double v = SeriesValueAt(series, from + (t - c->start));
        c->Shock(e, t) = IsMissing(v) ? 0.0 : v;
      }
    }
  }
  return true;
}

int ResultSeriesCardField(int32_t, int32_t field) {
  return field == 1 ? TemplateWord(kParamSeries, tc::SeriesReal) : 0;
}

int StepsCardField(int32_t card, int32_t field) {
  // Adds the error series that LoadCards accepts in field 3 for kSteps.
  return field == 3 ? ResultSeriesCardField(card, 1) : ResultSeriesCardField(card, field);
}

void SetLabels(Context* c, const ArrayDescriptor* labels) {
  if (labels == nullptr) return;
  // Labels beyond K are ignored, and an equation without a text keeps the name of its dependent.
  for (int32_t e = 0; e < c->K && e < ListLength(labels); ++e) {
    const auto* text = static_cast<const StringRecord*>(GetListElement(labels, e + 1));
    if (text != nullptr && text->text != nullptr) c->equations[static_cast<size_t>(e)].label = text->text;
  }
}

// Solves once per shock and needs the factor from BuildFactor. Prepare runs again each time
// because the last solution must not leak into the next response. Identities respond too, although
// they receive no shock.
std::vector<double> ShockResponses(Context* c) {
  const int32_t n = c->Count(), steps = std::max(0, c->Steps());
  std::vector<double> out(static_cast<size_t>(c->K) * n * steps, 0.0);
  for (int32_t s = 0; s < c->K; ++s) {
    Prepare(c, kResponse);
    PrepareShocks(c);
    SetUnitShock(c, s);
    Solve(c);
    // Ordered by shock, equation, step. With 2 equations and 4 steps, shock 1, equation 0, step 2
    // is at (1 * 2 + 0) * 4 + 2 = 10; StdErrorsFromResponses reads the same layout.
    for (int32_t e = 0; e < n; ++e)
      for (int32_t k = 0; k < steps; ++k)
        out[(static_cast<size_t>(s) * n + e) * steps + k] = c->Value(e, c->start + k);
  }
  return out;
}

std::vector<double> StdErrorsFromResponses(const Context& c, const std::vector<double>& responses) {
  const int32_t n = c.Count(), steps = std::max(0, c.Steps());
  std::vector<double> se(static_cast<size_t>(n) * steps, 0.0);
  for (int32_t e = 0; e < n; ++e) {
    double running = 0.0;
    for (int32_t k = 0; k < steps; ++k) {
      for (int32_t s = 0; s < c.K; ++s) {
        const double r = responses[(static_cast<size_t>(s) * n + e) * steps + k];
        // The sum runs on over the steps, so the errors never fall with the horizon. Responses 3
        // and then 4 to a single shock give 3 and 5.
        running += r * r;
      }
      se[static_cast<size_t>(e) * steps + k] = std::sqrt(running);
    }
  }
  return se;
}

SeriesRecord* SeriesElement(ArrayDescriptor* array, int32_t i, int32_t j) {
  return static_cast<SeriesRecord*>(GetArrayElement(array, i, j));
}

void DimensionSeriesArray(ArrayDescriptor* array, int32_t rows, int32_t columns) {
  // An array that already has the right size is left as it is, along with the series in it.
  if (array->data == nullptr || array->rows != rows || array->columns != columns)
    DimensionArray(array, rows, columns, nullptr);
}

// Element 0 of values belongs to entry base, counted in the target's entries. A null target or an
// empty range writes nothing and does not clear the series either.
void WriteSeries(SeriesRecord* target, int32_t first, int32_t last, const double* values, int32_t base,
                 bool clear) {
  if (target == nullptr || last < first) return;
  if (clear) SeriesClear(target);
  EntryRange range;
  range.first = first;
  range.last = last;
  SeriesPrepareWrite(target, &range);
  for (int32_t t = first; t <= last; ++t) *DataAt(target, t) = values[t - base];
}

void CopyResults(Context* c) {
  const int32_t first = c->start + c->skip;
  if (c->end < first) return;
  for (Equation& e : c->equations) {
    // Moves the results to where the card wants them: with start 101 and resultStart 1 the offset
    // is -100, and entry 101 is written to entry 1.
    const int32_t offset = e.resultStart - c->start;
    if (e.result != nullptr)
      WriteSeries(e.result, first + offset, c->end + offset, e.values.data() + (first - c->base), first + offset,
                  false);
    if (e.errorSeries != nullptr) {
      std::vector<double> errors(static_cast<size_t>(c->end - first + 1));
      for (int32_t t = first; t <= c->end; ++t) {
        const double a = SeriesValueAt(e.dependent, t), v = c->Value(static_cast<int32_t>(&e - c->equations.data()), t);
        errors[static_cast<size_t>(t - first)] = IsMissing(a) || IsMissing(v) ? MissingValue : a - v;
      }
      WriteSeries(e.errorSeries, first + offset, c->end + offset, errors.data(), first + offset, false);
    }
  }
}

// The four common options sit between head and tail, so tail positions shift by four: after a head
// of 3, ITE is option 3 and the tail starts at 7.
OptionList WithSolveOptions(OptionList head, OptionList tail) {
  head.insert(head.end(), {OptTyped("ITE", kTypeInteger, 50), OptTyped("DAM", kTypeReal), OptTyped("CVC", kTypeReal),
                           OptSwitch("TRA")});
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

void Report(Context* c, int flags, const char* title) {
  ReportTable table;
  ReportInit(table);
  const int32_t n = c->Count();
  ReportSetText(table, 0, 0, ReportFlagRight, kReportNoSpan, "Entry");
  for (int32_t i = 0; i < n; ++i)
    ReportSetText(table, 0, i + 1, ReportFlagCentre, kReportNoSpan, SeriesGetName(c->equations[static_cast<size_t>(i)].dependent));
  int32_t row = 1;
  for (int32_t t = c->start; t <= c->end; ++t, ++row) {
    if ((flags & kReportDates) != 0) ReportSetText(table, row, 0, ReportFlagLeft, kReportNoSpan, FormatDateLabel(t, CurrentCalendar, true));
    else ReportSetInteger(table, row, 0, ReportFlagRight, t);
    for (int32_t i = 0; i < n; ++i) ReportSetReal(table, row, i + 1, ReportFlagRight, c->Value(i, t));
    if ((flags & kReportActual) != 0) {
      // With actual values an entry takes two rows, and the loop's own step moves on to the next
      // pair.
      ++row;
      for (int32_t i = 0; i < n; ++i)
        ReportSetReal(table, row, i + 1, ReportFlagRight, SeriesValueAt(c->equations[static_cast<size_t>(i)].dependent, t));
    }
  }
  ReportChooseColumnFormats(table, 1, n, 11);
  ReportFitColumnWidths(table, kReportAllColumns);
  ShowReport(table, title);
  ReportFree(table);
}

}  // namespace fc
