/*
 * Fits and extrapolates exponential smoothing models with no, a linear or an exponential trend and
 * no, an additive or a multiplicative seasonal. A state record carries the data, the weights and
 * the component arrays through the steps: starting values first, then the recursion, which turns
 * weights into residuals and a sum of squares, then forecasts from the last entry. Initialisation
 * must come first because it sizes the seasonal array that the recursion writes to. Estimation
 * wraps the recursion in repeated simplex searches and ends by running it at the point kept. The
 * instruction at the end tries the requested models, keeps the one with the lowest SBC, and stores
 * its output.
 */
#include "timeseries/smoothing/esmooth.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/program/progcodes.h"
#include "core/report/report.h"
#include "core/report/reportrender.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/resultsblock.h"
#include "instructions/shared/eqfilter.h"
#include "instructions/shared/regressors.h"
#include "numerics/format/reportformat.h"
#include "numerics/optim/optim.h"
#include "numerics/optim/optim_simplex.h"

namespace {
// A residual larger than this ends the recursion as diverged, well before its square could
// overflow a double.
constexpr double kDiverged = 1e100;

// A span of 1 counts as no seasonal, whatever type was chosen.
bool HasSeasonal(const EsmoothState& s) { return s.seasonal != kSeasonNone && s.span > 1; }
bool Multiplicative(const EsmoothState& s) { return HasSeasonal(s) && s.seasonal == kSeasonMultiplicative; }

// The initial states from count-limited passes; false when a multiplicative
// seasonal meets a non-positive trend value even from the start.
bool Initialise(EsmoothState* s, bool full) {
  // Alternates between a line fitted to the data with the seasonal taken out and seasonal factors
  // averaged from the data with the line taken out. The span must be at least 1 even without a
  // seasonal, since t % span and f[0] are used regardless.
  const int32_t span = s->span;
  const bool seasonal = HasSeasonal(*s), mul = Multiplicative(*s);
  const bool trend = s->trend != kTrendNone, expo = s->trend == kTrendExponential;
  // Starts from factors that change nothing: 1 where they multiply, 0 where they add.
  std::vector<double> f(static_cast<size_t>(span), mul ? 1.0 : 0.0);
  // The short start uses as many valid entries as there are free starting values: span - 1
  // seasonal factors, a slope if there is a trend, and a level. With a span of 4 and a trend that
  // is 3 + 1 + 1 = 5.
  const int32_t limit = full ? INT_MAX : (seasonal ? span - 1 : 0) + (trend ? 1 : 0) + 1;
  // The short start repeats the two steps to bring line and factors into agreement; over the full
  // data one round is made.
  const int32_t passes = full ? 1 : 50;
  double a = 0, b = 0;
  for (int32_t pass = 0; pass < passes; ++pass) {
    double n = 0, st = 0, sx = 0, stt = 0, stx = 0;
    int32_t used = 0;
    for (int32_t t = 0; t < s->n && used < limit; ++t) {
      if (!s->valid[t]) continue;
      ++used;
      const double factor = f[size_t(t % span)];
      double x = mul ? s->y[t] / factor : s->y[t] - factor;
      // An exponential trend is a straight line in logs, so the same regression serves both kinds.
      if (expo) x = std::log(x);
      n += 1, st += t, sx += x, stt += double(t) * t, stx += t * x;
    }
    // Zero when a single entry was used: no slope can be found then, and b becomes 0.
    const double den = n * stt - st * st;
    b = trend && den != 0 ? (n * stx - st * sx) / den : 0.0;
    a = n > 0 ? (sx - b * st) / n : 0.0;
    // With no seasonal to take out, another pass would give the same line.
    if (!seasonal) break;
    std::vector<double> sum(static_cast<size_t>(span), 0.0), count(static_cast<size_t>(span), 0.0);
    used = 0;
    for (int32_t t = 0; t < s->n && used < limit; ++t) {
      if (!s->valid[t]) continue;
      ++used;
      double fit = a + b * t;
      if (expo) fit = std::exp(fit);
      // The ratio below needs a positive fit for its logarithm, so the caller has to try another
      // start.
      if (mul && !(fit > 0)) return false;
      // Multiplicative factors are averaged in logs, which makes them geometric means.
      sum[size_t(t % span)] += mul ? std::log(s->y[t] / fit) : s->y[t] - fit;
      count[size_t(t % span)] += 1;
    }
    double mean = 0;
    for (int32_t k = 0; k < span; ++k) {
      // A season without any valid entry gets 0, which is neutral for an additive factor and also
      // for the log of a multiplicative one.
      f[size_t(k)] = count[size_t(k)] > 0 ? sum[size_t(k)] / count[size_t(k)] : 0.0;
      mean += f[size_t(k)];
    }
    mean /= span;
    // Centres the factors so that additive ones sum to 0 and multiplicative ones have the product
    // 1. Additive averages 3, 1, -1, 1 have the mean 1 and become 2, 0, -2, 0.
    for (double& v : f) v = mul ? std::exp(v - mean) : v - mean;
  }
  // For an exponential trend this is the growth ratio per entry, not the slope in logs.
  s->initialTrend = !trend ? 0.0 : expo ? std::exp(b) : b;
  // The level is set so that level and factor reproduce y[0] exactly, which is why the filter
  // gives entry 0 no residual. Entry 0 must therefore be a valid one.
  s->initialLevel = mul ? s->y[0] / f[0] : s->y[0] - f[0];
  // The first span elements hold the starting factors, and entry t is at span + t.
  s->season.assign(size_t(span) + size_t(s->n), 0.0);
  std::copy(f.begin(), f.end(), s->season.begin());
  return true;
}

// The vector holds a1, then a2 if there is a trend, then a3 if there is a seasonal; OntoWalls
// counts in the same way. Each call overwrites the weights and arrays of the state, so after a
// search they belong to the last point tried and not to the best one. Points that cannot be
// evaluated return the missing value.
double Objective(const double* x, void* user) {
  auto* s = static_cast<EsmoothState*>(user);
  int32_t k = 0;
  s->a1 = x[k++];
  if (s->trend != kTrendNone) s->a2 = x[k++];
  if (HasSeasonal(*s)) s->a3 = x[k++];
  double sse = 0;
  return EsmoothFilter(s, &sse) ? sse : MissingValue;
}

// Where a constant lies: off the walls, on a fixed wall (0, or a1 = 1), or
// on one that moves with a1 (a2 = a1: gamma 1; a3 = 1 - a1: delta 1).
enum Wall : int8_t { kOffWall, kFixedWall, kWallA1, kWallOneLessA1 };

// Puts each constant within tol of a wall onto it: 0 for all three; under
// CONSTRAIN also 1 for a1, a1 for a2 and 1 - a1 for a3. Returns where each
// lies.
std::vector<Wall> OntoWalls(const EsmoothState& s, std::vector<double>* x, double tol) {
  std::vector<double>& v = *x;
  std::vector<Wall> on(v.size(), kOffWall);
  // The first wall that fits wins, so a constant near two walls at once goes to the one tested
  // first, which is 0.
  auto snap = [&](size_t i, double wall, Wall kind) {
    if (on[i] == kOffWall && std::fabs(v[i] - wall) <= tol) {
      v[i] = wall;
      on[i] = kind;
    }
  };
  // a1 must be settled first, because the moving walls of a2 and a3 are computed from the snapped
  // v[0].
  snap(0, 0.0, kFixedWall);
  if (s.constrain) snap(0, 1.0, kFixedWall);
  size_t k = 1;
  if (s.trend != kTrendNone) {
    snap(k, 0.0, kFixedWall);
    if (s.constrain) snap(k, v[0], kWallA1);
    ++k;
  }
  if (HasSeasonal(s)) {
    snap(k, 0.0, kFixedWall);
    if (s.constrain) snap(k, 1.0 - v[0], kWallOneLessA1);
  }
  return on;
}

// The sum of squares over some of the constants, the others held on their
// walls.
struct Partial {
  EsmoothState* s;
  // All the constants in the order of Objective; free lists the positions in it that the search
  // may move.
  std::vector<double> full;
  std::vector<int32_t> free;
  std::vector<Wall> wall;  // of each constant held
};
double PartialObjective(const double* x, void* user) {
  auto* p = static_cast<Partial*>(user);
  for (size_t i = 0; i < p->free.size(); ++i) p->full[size_t(p->free[i])] = x[i];
  // Constants held on a moving wall follow the new a1: if a1 goes to 0.6, an a3 held at 1 - a1
  // becomes 0.4. Those on a fixed wall keep their value in full. The loop starts at 1 since a1
  // itself has no moving wall.
  for (size_t i = 1; i < p->wall.size(); ++i) {
    if (p->wall[i] == kWallA1) p->full[i] = p->full[0];
    if (p->wall[i] == kWallOneLessA1) p->full[i] = 1.0 - p->full[0];
  }
  return Objective(p->full.data(), p->s);
}

}  // namespace

// Numbers the recursions: 0 adds everything, 1 multiplies by the seasonal, 2 multiplies by the
// trend, 3 multiplies by both. A model without a trend falls under 0 or 1, with a trend of 0.
int32_t EsmoothForm(const EsmoothState& s) {
  const bool expo = s.trend == kTrendExponential, mul = Multiplicative(s);
  return expo ? (mul ? 3 : 2) : (mul ? 1 : 0);
}

// Tries the full-data start if wanted, then the short one. The last call cannot return false,
// since only a multiplicative seasonal does that.
void EsmoothInitialise(EsmoothState* s) {
  if (s->fullStart && Initialise(s, true)) return;
  if (Initialise(s, false)) return;
  // Non-positive trend values even from the start: an additive seasonal.
  ReportWarning(1207);
  // This changes the model itself, so later steps must ask the state for its seasonal and not rely
  // on what was requested.
  s->seasonal = kSeasonAdditive;
  Initialise(s, false);
}

bool EsmoothFilter(EsmoothState* s, double* sse) {
  const int32_t form = EsmoothForm(*s);
  const double a1 = s->a1;
  // A component that the model lacks gets weight 0 and keeps its starting value throughout.
  const double a2 = s->trend != kTrendNone ? s->a2 : 0.0;
  const double a3 = HasSeasonal(*s) ? s->a3 : 0.0;
  // In terms of the separate weights, with a2 = a1 * gamma and a3 = (1 - a1) * delta, this keeps
  // all three between 0 and 1. The negation also turns away NaN.
  if (s->constrain && !(a1 >= 0 && a1 <= 1 && a2 >= 0 && a2 <= a1 && a3 >= 0 && a3 <= 1 - a1)) return false;
  const int32_t n = s->n, span = s->span;
  // Every array is reset, so a call does not depend on the weights tried before it. On a failure
  // they are left partly filled.
  s->level.assign(size_t(n), 0.0);
  s->trendValues.assign(size_t(n), 0.0);
  s->residuals.assign(size_t(n), 0.0);
  s->fitted.assign(size_t(n), 0.0);
  double* season = s->season.data() + span;  // season[t] is entry t's factor
  s->level[0] = s->initialLevel;
  s->trendValues[0] = s->initialTrend;
  // Index -span is the first starting factor, so the pointer may be used from -span up to n - 1.
  season[0] = season[-span];
  s->fitted[0] = s->y[0];
  double total = 0;
  for (int32_t t = 1; t < n; ++t) {
    const double L = s->level[size_t(t - 1)], T = s->trendValues[size_t(t - 1)], S = season[t - span];
    double w = 0;
    switch (form) {
      case 0: w = L + T + S; break;
      case 1: w = (L + T) * S; break;
      case 2: w = L * T + S; break;
      default: w = L * T * S; break;
    }
    // A missing entry counts as a zero error: level and trend move on by themselves, the factor is
    // carried over, and nothing is added to the sum.
    const double e = s->valid[t] ? s->y[t] - w : 0.0;
    s->fitted[size_t(t)] = w;
    s->residuals[size_t(t)] = e;
    // The comparison is negated so that NaN fails as well. The forms other than 0 divide by the
    // level or multiply with it, so the previous level has to be positive.
    if (!(std::fabs(e) <= kDiverged) || (form != 0 && !(L > 0))) return false;
    double level = 0;
    switch (form) {
      case 0:
        // Each component moves by its own share of the error. With L = 10, T = 1, S = 2 and y =
        // 15, e is 2; weights 0.5, 0.1 and 0.2 give a trend of 1.2, a factor of 2.4 and a level of
        // 12.
        s->trendValues[size_t(t)] = T + a2 * e;
        season[t] = S + a3 * e;
        level = L + T + a1 * e;
        break;
      case 1:
        // Dividing by S takes the error back to the scale of the level. The level is computed
        // before the factor here and in the last form, because the factor's update divides by the
        // new level.
        s->trendValues[size_t(t)] = T + a2 * e / S;
        level = L + T + a1 * e / S;
        season[t] = S + a3 * e / level;
        break;
      case 2:
        // The trend is a ratio in this form, so the error is taken relative to the previous level.
        s->trendValues[size_t(t)] = T + a2 * e / L;
        season[t] = S + a3 * e;
        level = L * T + a1 * e;
        break;
      default:
        s->trendValues[size_t(t)] = T + a2 * e / (L * S);
        level = L * T + a1 * e / S;
        season[t] = S + a3 * e / level;
        break;
    }
    s->level[size_t(t)] = level;
    total += e * e;
  }
  *sse = total;
  // Residuals can each pass the test above and still give a sum that is not finite.
  return std::isfinite(total);
}

// Needs the arrays of a successful EsmoothFilter call. The last trend is applied unchanged at each
// step, and with steps of 0 or less nothing is written.
void EsmoothForecast(const EsmoothState& s, int32_t steps, double* out) {
  const int32_t form = EsmoothForm(s), span = s.span, n = s.n;
  std::vector<double> season(s.season.begin(), s.season.end());
  season.resize(season.size() + size_t(std::max(steps, 0)), 0.0);
  double L = s.level[size_t(n - 1)], T = s.trendValues[size_t(n - 1)];
  for (int32_t h = 1; h <= steps; ++h) {
    const int32_t t = n - 1 + h;
    // Takes the factor of one span earlier and files it under t, so longer horizons find it again.
    // With n = 20 and a span of 4, step 5 is entry 24 and reads entry 20, which step 1 filled from
    // entry 16.
    const double S = season[size_t(span + t - span)];
    season[size_t(span + t)] = S;
    L = form < 2 ? L + T : L * T;
    out[h - 1] = form == 0 || form == 2 ? L + S : L * S;
  }
}

EsmoothSearch EsmoothEstimate(EsmoothState* s, int32_t runLimit) {
  const int32_t k = 1 + (s->trend != kTrendNone ? 1 : 0) + (HasSeasonal(*s) ? 1 : 0);
  EsmoothSearch search;
  std::vector<double> x(size_t(k), 0.0);
  double sse = MissingValue;
  // One search often stops short: its simplex collapses against the walls
  // of CONSTRAIN (a constant at 0) or creeps along a flat valley. So it
  // starts again from its end, until the sum of squares stops falling: a
  // constant the search left within its tolerance of a wall is put on it,
  // and the next search moves only the others; a search of all of them
  // follows one that no longer gains, to see whether leaving the wall does.
  bool heldGained = true, settled = false, lastConverged = false;
  // The same tolerance at which the optimizer stops, since a search cannot place a constant more
  // closely than that.
  const double tolerance = GlobalNonlinOptSettings().convergence;
  for (int32_t run = 0; run < runLimit; ++run) {
    Partial partial{s, x, {}, std::vector<Wall>(size_t(k), kOffWall)};
    if (run > 0) {
      std::vector<double> walled = x;
      const std::vector<Wall> on = OntoWalls(*s, &walled, tolerance);
      // Evaluates again only when some constant was really moved onto a wall.
      const double atWall = walled != x ? Objective(walled.data(), s) : sse;
      // The walled point is taken only if it is no worse. When it is refused, the constants that
      // differ from it are left free below.
      if (IsValidValue(atWall) && atWall <= sse) {
        x = walled;
        sse = atWall;
      }
      partial.full = x;
      // A constant is held when the previous run allows it, it lies on a wall, and x really has
      // the wall's value.
      for (int32_t i = 0; i < k; ++i) {
        if (!heldGained || on[size_t(i)] == kOffWall || x[size_t(i)] != walled[size_t(i)])
          partial.free.push_back(i);
        else
          partial.wall[size_t(i)] = on[size_t(i)];
      }
      if (partial.free.empty()) {  // every constant on a wall: try leaving them
        for (int32_t i = 0; i < k; ++i) partial.free.push_back(i);
        // With nothing held, PartialObjective must not overwrite a2 or a3 from their walls.
        std::fill(partial.wall.begin(), partial.wall.end(), kOffWall);
      }
    } else {
      for (int32_t i = 0; i < k; ++i) partial.free.push_back(i);
    }
    const bool held = static_cast<int32_t>(partial.free.size()) < k;
    const auto m = static_cast<int32_t>(partial.free.size());
    std::vector<double> x0;
    for (int32_t i : partial.free) x0.push_back(x[size_t(i)]);
    NonlinOptContext context;
    NonlinOptInit(&context, m, false);
    context.settings.iteration_limit = kEsmoothIterations;
    context.settings.trace = 0;
    SimplexWork work;
    SimplexWorkInit(m, x0.data(), &work, false);
    // The simplex has m + 1 vertices of m values each, stored one after another. On a restart,
    // vertex 0 is left as SimplexWorkInit set it from x0.
    for (int32_t j = 0; j <= m; ++j) {
      double* v = work.block + static_cast<int64_t>(j) * m;
      if (run == 0) {
        // The fixed start: a1 = 1 with a2 or a3 at 0.5 in turn, and the origin.
        std::fill(v, v + m, 0.0);
        // With three constants the vertices are (1, 0, 0), (1, 0.5, 0), (1, 0, 0.5) and (0, 0, 0).
        if (j < m) {
          v[0] = 1.0;
          if (j > 0) v[j] = 0.5;
        }
      } else if (j > 0) {
        // A fresh simplex: each vertex moves one constant away from the
        // point, by a step that keeps the recursion valid.
        std::copy(x0.begin(), x0.end(), v);
        // The first step that gives a valid sum of squares is kept. At a1 = 1 under CONSTRAIN an
        // upward step fails, so the downward one is tried next. If all four fail, the last stays.
        for (double step : {kEsmoothRestartStep, -kEsmoothRestartStep, kEsmoothRestartStep / 10,
                            -kEsmoothRestartStep / 10}) {
          v[j - 1] = x0[size_t(j - 1)] + step;
          if (IsValidValue(PartialObjective(v, &partial))) break;
        }
      }
    }
    const double* best = SimplexOptimize(&work, &context, PartialObjective, nullptr, &partial);
    search.iterations += context.iterations;
    search.runs = run + 1;
    // Evaluating at best once more puts that point, with its held constants, into partial.full,
    // which may hold some other point after the search. The copy below depends on this.
    const double value = PartialObjective(best, &partial);
    const std::vector<double> trial = partial.full;
    if (!IsValidValue(value)) {  // no vertex could be evaluated (a restart keeps its valid start)
      settled = true;
      break;
    }
    // A fall within rounding is none.
    const bool falls = !IsValidValue(sse) || value < sse * (1 - kEsmoothFall);
    // Any lower value moves the point, even one within rounding, but only a real fall counts as
    // progress for the tests that follow.
    if (!IsValidValue(sse) || value < sse) {
      x = trial;
      sse = value;
    }
    // Only a restart over all the constants may end the loop, since a search with some of them
    // held says nothing about leaving the walls.
    if (run > 0 && !falls && !held) {
      settled = true;
      break;
    }
    // After a search with held constants that gained nothing, the next run frees them all;
    // otherwise walls may be used again.
    heldGained = !held || falls;
    lastConverged = context.status == kOptConverged;
  }
  // Out of runs while still falling (a single run: out of iterations).
  search.stoppedByLimit = !settled && (runLimit > 1 || !lastConverged);
  // The arrays and the sum of squares of the point kept.
  search.sse = Objective(x.data(), s);
  return search;
}

namespace {

// The enumerators must keep the order in which BuildEsmoothOptions lists the options.
OptionList g_options;
enum { kTre, kSea, kAlp, kGam, kDel, kEst, kSpa, kSmo, kFac, kRes, kFit, kFor, kPri, kCon, kIni, kSte, kWin };

// A text row over all the columns, kept out of their widths.
constexpr uint16_t kWide = ReportFlagLeft | ReportFlagSpan;

const char* TrendName(int32_t t) { return t == kTrendLinear ? "Linear" : t == kTrendExponential ? "Exponential" : "None"; }
const char* SeasonalName(int32_t s) {
  return s == kSeasonAdditive ? "Additive" : s == kSeasonMultiplicative ? "Multiplicative" : "None";
}

// The constants by the restarted simplex search, the state left at the best
// point; warns when the search ran out of runs. Returns the sum of squares
// (missing when no point could be evaluated).
double Estimate(EsmoothState* s) {
  const EsmoothSearch search = EsmoothEstimate(s, kEsmoothRunLimit);
  if (search.stoppedByLimit) ReportWarning(1212, search.iterations);
  return search.sse;
}

void StoreArray(SeriesRecord* series, const EntryRange& range, const double* values) {
  // An output option that was not given arrives here as null and is skipped.
  if (series == nullptr) return;
  EntryValues v = AllocEntryValues(range.first, range.last);
  // The series buffer is indexed by entry number, while values starts at 0 for range.first.
  for (int32_t t = range.first; t <= range.last; ++t) v[t] = values[t - range.first];
  EntryRange r = range;
  SeriesStoreRange(series, &r, v);
}

void EsmoothInstruction() {
  SeriesRecord* series = ArgSeries(1);
  if (series == nullptr) RaiseError(403, "ESMOOTH", "series");
  EntryRange range;
  SeriesRangeFromSlots(series, &range);
  MaskOutMissingEntries(&range, series, 0);
  // Initialise and EsmoothFilter build on y[0], so the first entry of the range has to be one with
  // data; gaps inside the range may stay.
  TrimRangeToMask(&range, true);
  RangeRequireEntries(&range);
  const int32_t first = range.first, n = range.last - range.first + 1;

  EsmoothState s;
  s.span = SizeFromOption(kSpa, "SPAN");
  // Without SPAN the seasonal length comes from the calendar.
  if (s.span == 0) s.span = CalendarSeasonalSpan();
  RequireLagWithinData(s.span, "SPAN");
  s.n = n;
  std::vector<double> y(static_cast<size_t>(n));
  std::vector<uint8_t> valid(static_cast<size_t>(n));
  const EntryValues data = SeriesLagView(series, 0);
  bool nonPositive = false;
  for (int32_t t = 0; t < n; ++t) {
    valid[size_t(t)] = RangeUsesEntry(&range, first + t) ? 1 : 0;
    // Masked entries get 0 as a filler; the valid flags keep that value out of the fits and the
    // residuals.
    y[size_t(t)] = valid[size_t(t)] ? data[first + t] : 0.0;
    if (valid[size_t(t)] && !(y[size_t(t)] > 0)) nonPositive = true;
  }
  // The state holds bare pointers, and the copies made for each model share them, so y and valid
  // must outlive best.
  s.y = y.data();
  s.valid = valid.data();
  int32_t trendChoice = OptionInt(kTre), seasonChoice = OptionInt(kSea);
  if (s.span <= 1) seasonChoice = kSeasonNone;
  // A model asked for by name is replaced with its additive counterpart and a warning. Under SEL
  // the loops below simply leave out the models that need positive data.
  if (nonPositive && (trendChoice == kTrendExponential || seasonChoice == kSeasonMultiplicative)) {
    ReportWarning(1207);
    if (trendChoice == kTrendExponential) trendChoice = kTrendLinear;
    if (seasonChoice == kSeasonMultiplicative) seasonChoice = kSeasonAdditive;
  }
  int32_t steps = SizeFromOption(kSte, "STEPS");
  // The fifth parameter, when positive, takes precedence over the STEPS option.
  if (Slot(5).type != 0 && Slot(5).value.i > 0) steps = Slot(5).value.i;
  const double alpha = OptionReal(kAlp, 0.3), gamma = OptionReal(kGam, 0.3), delta = OptionReal(kDel, 0.3);
  const bool select = trendChoice == kTrendSelect || seasonChoice == kSeasonSelect;
  // CONSTRAIN and model selection each imply estimation, even without ESTIMATE.
  const bool estimate = ArgSwitch(kEst) || ArgSwitch(kCon) || select;
  s.constrain = ArgSwitch(kCon) && estimate;
  s.fullStart = OptionInt(kIni) != 2;
  const bool report = ArgSwitch(kPri) && estimate;

  ReportTable table;
  ReportInit(table);
  int32_t row = 0;
  if (report) {
    ReportSetTextF(table, row++, 0, kWide, 3, "Exponential Smoothing for Series %s",
                   SeriesGetName(series));
    if (select) {
      ReportSetText(table, row++, 0, kWide, 3, "Model Selection");
      const char* heads[] = {"TREND", "SEASONAL", "SumSquares", "SBC"};
      for (int32_t c = 0; c < 4; ++c) ReportSetText(table, row, c, c < 2 ? ReportFlagLeft : ReportFlagRight, kReportNoSpan, heads[c]);
      ++row;
    }
  }
  const int32_t firstModelRow = row;
  EsmoothState best;
  double bestSbc = MissingValue;
  bool have = false;
  // The loops step through the enumerators as numbers, so the trend and seasonal constants must
  // stay consecutive, from none to exponential and from none to multiplicative.
  for (int32_t L = kTrendNone; L <= kTrendExponential; ++L) {
    if (trendChoice != kTrendSelect && trendChoice != L) continue;
    if (L == kTrendExponential && nonPositive) continue;
    for (int32_t M = kSeasonNone; M <= kSeasonMultiplicative; ++M) {
      if (seasonChoice != kSeasonSelect && seasonChoice != M) continue;
      if (M != kSeasonNone && s.span <= 1) continue;
      if (M == kSeasonMultiplicative && nonPositive) continue;
      // A fresh copy for each model, so that weights, arrays or a changed seasonal do not carry
      // over to the next.
      EsmoothState trial = s;
      trial.trend = L;
      trial.seasonal = M;
      trial.a1 = alpha;
      // The recursion uses products of the weights: the defaults of 0.3 give a2 = 0.09 and a3 =
      // 0.7 * 0.3 = 0.21.
      trial.a2 = alpha * gamma;
      trial.a3 = (1 - alpha) * delta;
      EsmoothInitialise(&trial);
      double sse = MissingValue;
      if (estimate) {
        sse = Estimate(&trial);
      } else if (!EsmoothFilter(&trial, &sse)) {
        // With given weights a failed recursion is an error, while an estimate that fails leaves a
        // missing sum of squares and the other models can still compete.
        RaiseError(1208);
      }
      const int32_t k = 1 + (L != kTrendNone ? 1 : 0) + (M != kSeasonNone ? 1 : 0);
      // The penalty counts the smoothing constants but not the starting values. A sum of squares
      // of 0 has no logarithm, so it gives a missing SBC.
      const double sbc = IsValidValue(sse) && sse > 0 ? n * std::log(sse / n) + k * std::log(double(n)) : MissingValue;
      if (report && select) {
        ReportSetText(table, row, 0, ReportFlagLeft, kReportNoSpan, TrendName(L));
        ReportSetText(table, row, 1, ReportFlagLeft, kReportNoSpan, SeasonalName(M));
        ReportSetReal(table, row, 2, 0, sse);
        ReportSetReal(table, row, 3, 0, sbc);
        ++row;
      }
      // The first model is taken even with a missing SBC, so that there is something to return;
      // any later one with a valid SBC replaces it.
      if (!have || (IsValidValue(sbc) && (!IsValidValue(bestSbc) || sbc < bestSbc))) {
        best = trial;
        bestSbc = sbc;
        have = true;
      }
    }
  }
  if (!have) RaiseError(1208);
  double sse = 0;
  if (!EsmoothFilter(&best, &sse)) sse = MissingValue;
  const double a = best.a1;
  // Undoes the products: a2 = 0.09 with a1 = 0.3 gives gamma 0.3. Gamma is undefined at a1 = 0 and
  // delta at a1 = 1, and both are then missing. Weights that were given are reported as given.
  const double g = !estimate ? gamma : a != 0 ? best.a2 / a : MissingValue;
  const double d = !estimate ? delta : a != 1 ? best.a3 / (1 - a) : MissingValue;
  // Unconstrained estimates may leave the weights' meaning behind (a level
  // that overshoots, a trend that corrects against itself): say so.
  if (estimate && !s.constrain) {
    auto outside = [](double w) { return IsValidValue(w) && (w < 0.0 || w > 1.0); };
    if (outside(a)) ReportWarning(1219, "ALPHA (level)", a);
    if (best.trend != kTrendNone && outside(g)) ReportWarning(1219, "GAMMA (trend)", g);
    if (HasSeasonal(best) && outside(d)) ReportWarning(1219, "DELTA (seasonal)", d);
  }

  if (report) {
    if (select && row > firstModelRow) {
      ReportChooseBlockFormat(table, firstModelRow, row - 1, 2, 2, 10);
      ReportChooseBlockFormat(table, firstModelRow, row - 1, 3, 3, 7);
    }
    ReportSetTextF(table, row++, 0, kWide, 3, "Model with TREND=%s , SEASONAL=%s",
                   TrendName(best.trend), SeasonalName(HasSeasonal(best) ? best.seasonal : kSeasonNone));
    auto line = [&](const char* label, double value) {
      ReportSetText(table, row, 0, ReportFlagLeft, kReportNoSpan, label);
      ReportSetReal(table, row++, 1, 0, value);
    };
    line("Alpha (level)", a);
    if (best.trend != kTrendNone) line("Gamma (trend)", g);
    if (HasSeasonal(best)) line("Delta (seasonal)", d);
    ReportFitColumnWidths(table, kReportAllColumns);
    ReportPrint(table, static_cast<IOUnit*>(nullptr));
  }
  ReportFree(table);

  // Outputs over the range; seasonal factors from the start entry.
  StoreArray(ArgObject<SeriesRecord>(kSmo), range, best.level.data());
  StoreArray(ArgObject<SeriesRecord>(kFac), range, best.season.data() + best.span);
  StoreArray(ArgObject<SeriesRecord>(kRes), range, best.residuals.data());
  StoreArray(ArgObject<SeriesRecord>(kFit), range, best.fitted.data());
  {
    EntryValues r = AllocEntryValues(range.first, range.last);
    for (int32_t t = 0; t < n; ++t) r[first + t] = best.residuals[size_t(t)];
    EntryRange rr = range;
    StoreResidualsSeries(r, &rr);
  }
  // The series named as a parameter takes precedence over the one from the FORECAST option.
  SeriesRecord* forecasts = ArgSeries(4) != nullptr ? ArgSeries(4) : ArgObject<SeriesRecord>(kFor);
  if (forecasts != nullptr && steps > 0) {
    std::vector<double> out(static_cast<size_t>(steps));
    EsmoothForecast(best, steps, out.data());
    EntryRange fr;
    RangeInitUnset(&fr);
    // The forecasts follow directly on the data: a range ending at entry 100 with 12 steps fills
    // 101 to 112.
    fr.first = range.last + 1;
    fr.last = range.last + steps;
    fr.defaultsPending = false;
    StoreArray(forecasts, fr, out.data());
  }
  SetReservedValue("%NOBS", n);
  SetReservedValue("%RSS", sse);
  SetReservedValue("%ESALPHA", a);
  // Not set where alpha leaves the weight without a meaning.
  if (a != 0) SetReservedValue("%ESGAMMA", g);
  if (a != 1) SetReservedValue("%ESDELTA", d);
}

}  // namespace

// The order fixes the indices used by the handler. Choices count from 1 for INI, so its default is
// the full-data start and STA is the 2 tested there.
static void BuildEsmoothOptions() {
  const int32_t created = TemplateWord(kParamSeries, tc::SeriesReal);
  g_options = {
      OptChoice("TRE", {"NON", "LIN", "EXP", "SEL"}, kTrendNone),
      OptChoice("SEA", {"NON", "ADD", "MUL", "SEL"}, kSeasonNone),
      OptTyped("ALP", kTypeReal),
      OptTyped("GAM", kTypeReal),
      OptTyped("DEL", kTypeReal),
      OptSwitch("EST"),
      OptTyped("SPA", kTypeInteger),
      OptTyped("SMO", created),
      OptTyped("FAC", created),
      OptTyped("RES", created),
      OptTyped("FIT", created),
      OptTyped("FOR", created),
      OptSwitch("PRI", 1),
      OptSwitch("CON"),
      OptChoice("INI", {"FUL", "STA"}, 1),
      OptTyped("STE", kTypeInteger),
      OptTyped("WIN", kTypeString),
  };
}

void RegisterEsmoothInstruction() {
  // The series is slot 1, the range takes slots 2 and 3, the forecast series is slot 4 and the
  // number of steps slot 5; a zero ends the list.
  static const uint16_t kTemplate[] = {TemplateWord(kParamSeries, tc::SeriesReal), TemplateWord(kParamRange, 0),
                                       TemplateWord(kParamSeries, tc::SeriesReal),
                                       TemplateWord(kParamValue, kTypeInteger), 0};
  RegisterInstruction(ins::ESM, kTemplate, &g_options, EsmoothInstruction, BuildEsmoothOptions);
}
