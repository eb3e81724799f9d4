// The three X-11 passes (tables B, C, D) for monthly and quarterly data.
#include <cmath>
#include <string>
#include <vector>

#include "core/base/hooks.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "numerics/special/distributions.h"
#include "timeseries/x11/x11.h"

namespace {

using Values = std::vector<double>;

// A progress box that closes however the pass ends.
class Progress {
 public:
  // The range is counted in table numbers, so Step(7) puts the bar at 7 of steps and tables that
  // are skipped make it jump. The destructor pops the box, which also covers the break out of pass
  // D.
  Progress(const char* title, int32_t steps) {
    ProgressBegin(title);
    ProgressSetRange(0, steps);
  }
  ~Progress() { ProgressPop(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  void Step(int32_t table) { ProgressSetPosition(table); }
};

// Code('B', 7) gives "B7", the table name that the print routine receives.
std::string Code(char pass, int32_t table) { return std::string(1, pass) + std::to_string(table); }

// Both bounds are inclusive entry indices, as in the other helpers here, so a whole series is 0 to
// n - 1.
void Print(const X11State& s, char pass, int32_t table, const Values& v, int32_t lo, int32_t hi) {
  X11PrintTable(s, Code(pass, table).c_str(), v.data(), lo, hi);
}

// Takes b out of a entry by entry with s.Combine. Entries of out beyond lo to hi keep their old
// values, so a caller that covers a shorter span has to clear the rest itself.
void CombineInto(const X11State& s, const Values& a, const Values& b, Values* out, int32_t lo, int32_t hi) {
  for (int32_t i = lo; i <= hi; ++i) (*out)[size_t(i)] = s.Combine(a[size_t(i)], b[size_t(i)]);
}

// S_t = 1.5 S_(t-P) - 0.5 S_(t-2P) for the forecast entries.
void ForecastFactors(const X11State& s, Values* f, int32_t n) {
  // The rule is last year's factor plus half its last change: 1.10 after 1.06 gives 1.65 - 0.53 =
  // 1.12. Going upward lets forecasts beyond one year read earlier forecasts. f needs n +
  // Forecasts() entries, and n must be at least two years.
  const int32_t P = s.periods;
  for (int32_t i = n; i < n + s.Forecasts(); ++i)
    (*f)[size_t(i)] = 1.5 * (*f)[size_t(i - P)] - 0.5 * (*f)[size_t(i - 2 * P)];
}

// The modified series of the next pass from the weights of the irregular.
void ModifySeries(const X11State& s, const Values& base, const Values& irregular, const Values& w, Values* t) {
  // The two multiplicative forms are equal algebraically and differ only in rounding. With base
  // 110, I = 1.1 and w = 0.5 both give 105, halfway between the value and 100, the value without
  // its irregular; w = 0 gives 100.
  for (size_t i = 0; i < base.size(); ++i) {
    const double wi = w[i], I = irregular[i];
    // Full weight copies the base without arithmetic. The D9 tables rely on this, because they
    // find modified entries by an exact comparison.
    if (wi >= 1) {
      (*t)[i] = base[i];
    } else if (s.multiplicative) {
      (*t)[i] = s.periods == 12 ? base[i] * (wi + (1 - wi) / I) : (wi * (I - 1) + 1) * base[i] / I;
    } else {
      (*t)[i] = base[i] - (1 - wi) * I;
    }
  }
}

// The trading-day factors in force after a pass's regression; the irregular
// is adjusted by them when they apply.
void TradingDayStep(X11State* s, int32_t pass, Values* irregular, Values* inForce) {
  // Runs in passes B and C only, so any pass but the first prints as C16. The irregular is changed
  // in place, which means the extreme weights computed next see it without the trading-day effect.
  const int32_t n = s->Count(), N = n + s->Forecasts();
  // Starting from neutral factors means that each early return below leaves the series unadjusted
  // instead of keeping the factors of the previous pass.
  inForce->assign(size_t(N), s->Neutral());
  if (s->tradeDay == kX11TdNone) return;
  if (s->tradeDay == kX11TdPrior) {
    // The series is divided by the prior factors before the passes.
    X11PrintTable(*s, pass == 1 ? "B16" : "C16", s->tdFactors.data(), 0, N - 1);
    return;
  }
  const X11TdRegression r = X11TradingDayRegression(s, irregular->data(), pass);
  if (!r.ok) return;
  // The factors are computed and printed even when the test below decides not to use them.
  X11TradingDayFactors(*s, s->dayWeight, s->tdRegressionFactors.data(), N);
  X11PrintTable(*s, pass == 1 ? "B16" : "C16", s->tdRegressionFactors.data(), 0, N - 1);
  const bool apply = s->tradeDay == kX11TdApply || (s->tradeDay == kX11TdSignificant && r.significant);
  if (!apply) return;
  *inForce = s->tdRegressionFactors;
  // The factors also cover the forecast entries, but the irregular ends at n.
  for (int32_t i = 0; i < n; ++i) (*irregular)[size_t(i)] = s->Combine((*irregular)[size_t(i)], (*inForce)[size_t(i)]);
  // Set here and cleared only by the monthly engine before its passes, so it records that at least
  // one pass applied the factors.
  s->tdApplied = true;
}

// Tables p1 to p3: the modified series, its centred moving average and the
// SI ratios over the span the average covers.
void FirstTrendAndSI(const X11State& s, char p, const Values& t, Values* trend, Values* si, Progress* progress) {
  // half is 6 for monthly and 2 for quarterly data, the reach of the centred average on either
  // side.
  const int32_t n = s.Count(), half = s.periods / 2;
  Print(s, p, 1, t, 0, n - 1);
  progress->Step(2);
  // In later passes trend still holds a full-length Henderson trend. Without the fill its first
  // and last half entries would pass for values of the moving average.
  std::fill(trend->begin(), trend->end(), MissingValue);
  for (int32_t i = half; i < n - half; ++i)
    (*trend)[size_t(i)] = half == 6 ? X11CentredMovingAverage12(t.data(), i) : X11CentredMovingAverage4(t.data(), i);
  Print(s, p, 2, *trend, half, n - 1 - half);
  progress->Step(3);
  std::fill(si->begin(), si->end(), MissingValue);
  CombineInto(s, t, *trend, si, half, n - 1 - half);
  Print(s, p, 3, *si, half, n - 1 - half);
}

// Pass B replaces extreme SI ratios first (table p4); the 3x3 factors over
// the moving average's span, its ends from the same period a year inward
// (p5); the series adjusted by them (p6).
void FirstSeasonal(const X11State& s, char p, bool replace, const Values& t, Values* si, Values* repl, Values* sf,
                   Values* sa, Progress* progress) {
  // With replace set, si is altered in place before the factors are computed, so the order of the
  // two calls matters. The ends are filled afterwards because the SI ratios start and stop half a
  // year inside the series.
  const int32_t n = s.Count(), P = s.periods, half = P / 2;
  if (replace) {
    X11ReplaceExtremeSI(s, si->data(), half, n - 1 - half, repl->data(), 1);
    Print(s, p, 4, *repl, half, n - 1 - half);
  }
  progress->Step(5);
  X11SeasonalFactors(s, si->data(), sf->data(), half, n - 1 - half, 1);
  // Monthly entry 5 takes entry 17 and entry 0 takes entry 12. The loop below mirrors this at the
  // other end, and both need at least two years of data to read entries already computed.
  for (int32_t i = half - 1; i >= 0; --i) (*sf)[size_t(i)] = (*sf)[size_t(i + P)];
  for (int32_t i = n - half; i < n; ++i) (*sf)[size_t(i)] = (*sf)[size_t(i - P)];
  Print(s, p, 5, *sf, 0, n - 1);
  progress->Step(6);
  CombineInto(s, t, *sf, sa, 0, n - 1);
  Print(s, p, 6, *sa, 0, n - 1);
}

// Tables p11 and p13: the unadjusted series over the factors, and that over
// the trend.
void AdjustedAndIrregular(const X11State& s, char p, const Values& O, const Values& sf, const Values& trend,
                          Values* sa, Values* irr, Progress* progress) {
  // sa must be written first, since the irregular is what remains of it once the trend is taken
  // out. Both start from O, the series before extreme values are modified.
  const int32_t n = s.Count();
  progress->Step(11);
  CombineInto(s, O, sf, sa, 0, n - 1);
  Print(s, p, 11, *sa, 0, n - 1);
  progress->Step(13);
  CombineInto(s, *sa, trend, irr, 0, n - 1);
  Print(s, p, 13, *irr, 0, n - 1);
}

}  // namespace

// One-way analysis of variance with the periods as groups. Quarterly values 1,3 / 5,7 / 1,3 / 5,7
// give G = 32, C = 128, between 32, total 40 and residual 8, hence F = (32/3) / (8/4) = 5.33.
X11AnovaResult X11StableSeasonalityTest(const X11State& s, const double* si, int32_t lo, int32_t hi) {
  const int32_t P = s.periods;
  std::vector<double> sums(size_t(P), 0.0);
  std::vector<int32_t> counts(size_t(P), 0);
  double G = 0, T = 0;
  int32_t N = 0;
  for (int32_t i = lo; i <= hi; ++i) {
    // Missing ratios drop out of the sums and of N, so the degrees of freedom count valid entries.
    if (!IsValidValue(si[i])) continue;
    const int32_t p = s.PeriodOf(i) - 1;
    sums[size_t(p)] += si[i];
    counts[size_t(p)] += 1;
    G += si[i];
    T += si[i] * si[i];
    ++N;
  }
  X11AnovaResult r;
  // With no valid ratio the default-constructed result is returned and nothing is printed.
  if (N == 0) return r;
  const double C = G * G / N;
  // Starting at -C leaves only the squared group sums over their counts to be added.
  double between = -C;
  int32_t groups = 0;
  for (int32_t p = 0; p < P; ++p)
    if (counts[size_t(p)] > 0) between += sums[size_t(p)] * sums[size_t(p)] / counts[size_t(p)], ++groups;
  r.between = between;
  r.total = T - C;
  r.residual = r.total - between;
  r.dfBetween = P - 1;
  r.dfResidual = N - P;
  r.dfTotal = N - 1;
  // F needs a positive residual and residual degrees of freedom to divide by; otherwise it is
  // missing, and so is its significance.
  r.f = r.dfResidual > 0 && r.residual > 0 ? (between / r.dfBetween) / (r.residual / r.dfResidual) : MissingValue;
  r.significance = IsValidValue(r.f) ? FTestSignificance(r.f, r.dfBetween, r.dfResidual) : MissingValue;
  // Silence affects the printing alone; the caller still receives the full result.
  if (s.suppress || s.printLevel <= kX11PrintNone) return r;
  OutputPrintf("                             Stable Seasonality Test\n");
  OutputPrintf("                        Sum of        Degrees of          Mean\n");
  OutputPrintf("                       Squares          Freedom          Square\n");
  OutputPrintf("Between Periods %16.6lf %15u %18.6lf\n", r.between, uint32_t(r.dfBetween), r.between / r.dfBetween);
  OutputPrintf("Residual %23.6lf %15u %18.6lf\n", r.residual, uint32_t(r.dfResidual),
               r.dfResidual > 0 ? r.residual / r.dfResidual : MissingValue);
  OutputPrintf("Total%27.6lf %15u\n", r.total, uint32_t(r.dfTotal));
  OutputPrintf("\nF-Ratio %15.5lf    Significance Level (P) %10.7lf\n\f", r.f, r.significance);
  return r;
}

// t is the series with extremes modified, u the one with only trading-day factors removed. Each
// pass estimates from t and ends by rebuilding t from u, while O stays fixed, so modifications
// never pile up.
void X11MonthlyEngine(X11State* sp) {
  X11State& s = *sp;
  const int32_t n = s.Count(), N = n + s.Forecasts();
  const size_t sn = size_t(n), sN = size_t(N);
  s.tdFactors.assign(sN, s.Neutral());
  // A copy, because prior trading-day factors are taken out of O and s.original must stay as
  // given.
  Values O = s.original;
  if (s.tradeDay == kX11TdPrior) {
    X11TradingDayFactors(s, s.dayWeights.data(), s.tdFactors.data(), N);
    for (int32_t i = 0; i < n; ++i) O[size_t(i)] = s.Combine(O[size_t(i)], s.tdFactors[size_t(i)]);
  }
  Values t = O, u = O, trend(sn), si(sn), repl(sn), sf(sN), sa(sn),
         irr(sn), w(sn), tdInForce(size_t(N), s.Neutral());
  s.tdApplied = false;
  s.tdRegressionFactors.assign(size_t(N), s.Neutral());
  for (int32_t pass = 1; pass <= 3; ++pass) {
    const char p = "BCD"[pass - 1];
    Progress progress("Pass", 20);
    FirstTrendAndSI(s, p, t, &trend, &si, &progress);
    // Passes C and D print their SI ratios unreplaced; 6 to n - 7 is the span of the 12-term
    // average.
    if (pass > 1) Print(s, p, 4, si, 6, n - 7);
    FirstSeasonal(s, p, pass == 1, t, &si, &repl, &sf, &sa, &progress);
    progress.Step(7);
    // Pass B may not choose the 23-term curve.
    X11HendersonTrend(s, sa.data(), trend.data(), 0, n - 1, pass > 1);
    Print(s, p, 7, trend, 0, n - 1);
    progress.Step(8);
    CombineInto(s, t, trend, &si, 0, n - 1);
    if (pass < 3) Print(s, p, 8, si, 0, n - 1);
    if (pass == 1) {
      X11ReplaceExtremeSI(s, si.data(), 0, n - 1, repl.data(), 2);
      Print(s, p, 9, repl, 0, n - 1);
    }
    // Pass D stops here, leaving its Henderson trend in trend and its SI ratios in si for the
    // final tables below.
    if (pass == 3) break;
    progress.Step(10);
    X11SeasonalFactors(s, si.data(), sf.data(), 0, n - 1, 2);
    Print(s, p, 10, sf, 0, n - 1);
    AdjustedAndIrregular(s, p, O, sf, trend, &sa, &irr, &progress);
    progress.Step(14);
    TradingDayStep(&s, pass, &irr, &tdInForce);
    progress.Step(17);
    X11ExtremeWeights(s, irr.data(), 0, n - 1, w.data());
    Print(s, p, 17, w, 0, n - 1);
    // Under the prior option tdInForce is neutral, so copying it would wipe out the prior factors
    // that D20 needs.
    if (s.tradeDay != kX11TdPrior) s.tdFactors = tdInForce;
    progress.Step(19);
    CombineInto(s, O, tdInForce, &u, 0, n - 1);
    Print(s, p, 19, u, 0, n - 1);
    ModifySeries(s, u, irr, w, &t);
  }

  // Pass D's final tables from its Henderson trend and SI ratios.
  Values raw(sn), d9(size_t(n), MissingValue), d10(sN), d11(sn), d12(sn),
      d13(sn), d20(sN);
  // raw comes from u and si from t over the same trend, so they differ just where an entry was
  // modified. Those entries make up D9; the others stay missing there.
  CombineInto(s, u, trend, &raw, 0, n - 1);
  X11SeasonalFactors(s, si.data(), d10.data(), 0, n - 1, 2);
  ForecastFactors(s, &d10, n);
  for (int32_t i = 0; i < n; ++i)
    if (si[size_t(i)] != raw[size_t(i)]) d9[size_t(i)] = si[size_t(i)];
  // The final trend is smoothed from the modified series, but D11 and D13 are taken from u, so
  // extremes stay visible in the adjusted series.
  CombineInto(s, t, d10, &sa, 0, n - 1);
  X11HendersonTrend(s, sa.data(), d12.data(), 0, n - 1, true);
  CombineInto(s, u, d10, &d11, 0, n - 1);
  CombineInto(s, d11, d12, &d13, 0, n - 1);
  X11PrintTable(s, "D8", raw.data(), 0, n - 1);
  X11PrintTable(s, "D9", d9.data(), 0, n - 1);
  X11PrintTable(s, "D10", d10.data(), 0, N - 1);
  X11StableSeasonalityTest(s, raw.data(), 0, n - 1);
  X11PrintTable(s, "D11", d11.data(), 0, n - 1);
  X11PrintTable(s, "D12", d12.data(), 0, n - 1);
  X11PrintTable(s, "D13", d13.data(), 0, n - 1);
  // D20 puts the trading-day factors back onto the seasonal ones and adds the holiday factors,
  // forecast entries included.
  for (int32_t i = 0; i < N; ++i) {
    double f = s.Uncombine(d10[size_t(i)], s.tdFactors[size_t(i)]);
    if (s.holidayApplied) f *= s.holidayFactors[size_t(i)];
    d20[size_t(i)] = f;
  }
  X11PrintTable(s, "D20", d20.data(), 0, N - 1);
  s.adjusted = d11;
  s.factors = d20;
  s.irregular = d13;
}

// Follows the monthly passes without trading-day steps, so t is always rebuilt from the original
// series itself. Pass D needs no separate final stage: its own p10, p11 and p13 are the results.
void X11QuarterlyEngine(X11State* sp) {
  X11State& s = *sp;
  const int32_t n = s.Count(), N = n + s.Forecasts();
  const size_t sn = size_t(n), sN = size_t(N);
  const Values& O = s.original;
  Values t = O, trend(sn), si(sn), raw(sn), repl(sn), sf(sN), sa(sn),
         irr(sn), w(sn);
  // The trend filter has a fixed length of 5 terms here, and its rounded weights are rescaled to
  // sum to one when applied.
  const X11FilterTable henderson = X11HendersonTable(5);
  ProgressBegin("Seasonal Adjustment");
  struct Close {
    ~Close() { ProgressPop(); }
  } close;
  for (int32_t pass = 1; pass <= 3; ++pass) {
    const char p = "BCD"[pass - 1];
    Progress progress("Pass", 17);
    FirstTrendAndSI(s, p, t, &trend, &si, &progress);
    FirstSeasonal(s, p, pass == 1, t, &si, &repl, &sf, &sa, &progress);
    progress.Step(7);
    X11ApplyFilter(henderson, sa.data(), n, trend.data(), true);
    Print(s, p, 7, trend, 0, n - 1);
    progress.Step(8);
    if (pass == 1) {
      CombineInto(s, O, trend, &si, 0, n - 1);
      Print(s, p, 8, si, 0, n - 1);
      X11ReplaceExtremeSI(s, si.data(), 0, n - 1, repl.data(), 2);
      Print(s, p, 9, repl, 0, n - 1);
    } else if (pass == 2) {
      CombineInto(s, t, trend, &si, 0, n - 1);
    } else {
      CombineInto(s, O, trend, &raw, 0, n - 1);
      Print(s, p, 8, raw, 0, n - 1);
      X11StableSeasonalityTest(s, raw.data(), 0, n - 1);
      CombineInto(s, t, trend, &si, 0, n - 1);
      // repl is reused for D9: the SI ratio where the modified series differs from the original,
      // missing elsewhere.
      for (int32_t i = 0; i < n; ++i) repl[size_t(i)] = si[size_t(i)] != raw[size_t(i)] ? si[size_t(i)] : MissingValue;
      Print(s, p, 9, repl, 0, n - 1);
    }
    progress.Step(10);
    X11SeasonalFactors(s, si.data(), sf.data(), 0, n - 1, 2);
    if (pass == 3) ForecastFactors(s, &sf, n);
    Print(s, p, 10, sf, 0, pass == 3 ? N - 1 : n - 1);
    AdjustedAndIrregular(s, p, O, sf, trend, &sa, &irr, &progress);
    if (pass == 3) break;
    progress.Step(17);
    X11ExtremeWeights(s, irr.data(), 0, n - 1, w.data());
    Print(s, p, 17, w, 0, n - 1);
    // The base is O in both passes, so pass C's weights replace those of pass B and do not
    // compound them.
    ModifySeries(s, O, irr, w, &t);
  }
  s.adjusted = sa;
  s.factors = sf;
  s.irregular = irr;
}

// With a holiday option set, the engine runs twice: a silent run supplies the irregular from which
// the holiday factors are estimated, then the series without them is adjusted for good.
// s->original keeps the holiday-adjusted series afterwards.
void X11MonthlyAdjust(X11State* s) {
  const int32_t N = s->Count() + s->Forecasts();
  s->holidayFactors.assign(size_t(N), 1.0);
  s->holidayApplied = false;
  if (!s->easter && !s->laborDay && !s->thanksgiving) {
    X11MonthlyEngine(s);
    return;
  }
  ProgressBegin("Monthly Seasonal Adjustment");
  struct Close {
    ~Close() { ProgressPop(); }
  } close;
  ProgressSetRange(0, 2);
  const std::vector<double> unadjusted = s->original;
  s->suppress = true;
  X11MonthlyEngine(s);
  s->suppress = false;
  // A copy, so that the argument stays separate from the state that is passed along with it.
  const std::vector<double> irregular = s->irregular;
  X11HolidayAdjust(s, irregular.data());
  ProgressSetPosition(1);
  X11PrintTable(*s, "H1", s->holidayFactors.data(), 0, N - 1);
  X11PrintTable(*s, "A1", unadjusted.data(), 0, s->Count() - 1);
  for (int32_t i = 0; i < s->Count(); ++i) s->original[size_t(i)] = s->Combine(unadjusted[size_t(i)], s->holidayFactors[size_t(i)]);
  // Must be set before the second run, which then includes the holiday factors in D20.
  s->holidayApplied = true;
  X11MonthlyEngine(s);
  ProgressSetPosition(2);
}
