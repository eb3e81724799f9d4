// X11's calendar effects: the trading-day regression on the irregular and
// the Easter, Labor Day and Thanksgiving prior factors.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/calendar/calendar.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/special/distributions.h"
#include "timeseries/x11/x11.h"

namespace {

// Estimates the calendar effects that X11 removes from a series. For trading days, each month is
// reduced to a type holding its length and first weekday; the regression drops extreme irregulars,
// fits six weekday effects with Sunday as minus their sum, and leaves seven daily weights in the
// state, which X11TradingDayFactors turns into monthly factors. For holidays, X11HolidayAdjust
// fills one shared factor vector, each holiday writing only its own two months. Those two factors
// add up to 2, so what one month gains the other loses. Types of 22 and above mark months excluded
// from the trading-day regression and must be filtered out before a type is decoded.
constexpr int32_t kExcluded = 22;
constexpr double kSignificantF = 2.95;
const char* const kWeekdays[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Expects a type without the exclusion mark: a marked 30-day month, 22 or more, would come out as
// 29 days.
int32_t MonthDays(int32_t type) { return type < 7 ? 30 : type < 14 ? 31 : type == 14 ? 28 : 29; }
// Weekday (0 Monday) of the month's 1st; February of 28 days has none needed.
int32_t FirstWeekday(int32_t type) { return type < 14 ? type % 7 : type == 14 ? 0 : type - 15; }
bool IsFebruary(int32_t type) { return type >= 14; }

// Counts the weekdays that occur five times in the month, as the first 28 days hold each of them
// four times. A Sunday counts as -1 on all six others, which builds in the rule that the seven
// effects sum to zero. A 31-day month starting on Saturday has extra Saturday, Sunday and Monday,
// giving 0, -1, -1, -1, -1, 0.
void Regressors(int32_t type, double X[6]) {
  for (int32_t k = 0; k < 6; ++k) X[k] = 0;
  const int32_t extra = MonthDays(type) - 28, d = FirstWeekday(type);
  for (int32_t k = 0; k < extra; ++k) {
    const int32_t w = (d + k) % 7;
    if (w == 6) {
      for (int32_t j = 0; j < 6; ++j) X[j] -= 1;
    } else {
      X[w] += 1;
    }
  }
}

void PrintRegression(const X11State& s, const X11TdRegression& r) {
  if (s.suppress || s.printLevel <= kX11PrintNone) return;
  OutputPrintf("\n\nTrading Day Regression\n");
  for (int32_t d = 0; d < 7; ++d)
    OutputPrintf("  %15s %10.5lf %10.5lf\n", kWeekdays[d], r.coefficient[d], r.inverseDiagonal[d]);
  OutputPrintf("\n\n");
  OutputPrintf("                        Sum of        Degrees of          Mean\n");
  OutputPrintf("                       Squares          Freedom          Square\n");
  const int32_t df = r.n - 6;
  OutputPrintf("Regression      %16.6lf %15u %18.6lf\n", r.regression, 6u, r.regression / 6);
  OutputPrintf("Residual %23.6lf %15u %18.6lf\n", r.residual, uint32_t(df), r.residual / df);
  OutputPrintf("Total%27.6lf %15u\n", r.total, uint32_t(r.n - 1));
  OutputPrintf("\nF-Ratio %15.5lf    Significance Level (P) %10.7lf\n\f", r.f,
               IsValidValue(r.f) ? FTestSignificance(r.f, 6, df) : MissingValue);
}

struct Sums {
  double n = 0, x = 0, y = 0, xy = 0, xx = 0, yy = 0;
};

}  // namespace

// For a month starting on Wednesday (2) the type is 2 with 30 days, 9 with 31 and 17 for a leap
// February. A 28-day February is 14 whatever its first day, since no weekday occurs five times.
int32_t X11MonthType(const X11State& s, int32_t i) {
  const int32_t year = s.YearOf(i), month = s.PeriodOf(i);
  const int32_t first = DayOfWeek(year, month, 1) - 1;
  if (month == 2) return IsLeapYear(year) ? 15 + first : 14;
  return MonthLength(year, month) == 30 ? first : 7 + first;
}

void X11TradingDayFactors(const X11State& s, const double* weights, double* factors, int32_t count) {
  double w[7], mean = 0;
  for (int32_t d = 0; d < 7; ++d) mean += weights[d] / 7;
  // Multiplicative weights are rescaled to average 1, so that equal weights give a factor of
  // exactly 1 in a 30- or 31-day month. Additive weights are used as they are.
  for (int32_t d = 0; d < 7; ++d) w[d] = s.multiplicative ? weights[d] / mean : weights[d];
  for (int32_t i = 0; i < count; ++i) {
    const int32_t type = X11MonthType(s, i);
    const int32_t extra = MonthDays(type) - 28, first = FirstWeekday(type);
    double sum = 0;
    for (int32_t k = 0; k < extra; ++k) sum += w[(first + k) % 7];
    if (!s.multiplicative) {
      factors[i] = sum;
    } else {
      // February is measured against its average length over four years, (3 * 28 + 29) / 4 =
      // 28.25, so equal weights give 28 / 28.25 or 29 / 28.25 and the leap-year effect stays in
      // the factor.
      const double days = IsFebruary(type) ? 28.25 : MonthDays(type);
      factors[i] = (28 + sum) / days;
    }
  }
}

// Works in two steps: mark extreme months in the state's month types, then fit the rest by least
// squares. Pass 1 judges a month against the mean of its own type; any other pass judges it
// against the factors of the previous regression, so tdRegressionFactors must already hold at
// least n values.
X11TdRegression X11TradingDayRegression(X11State* sp, const double* I, int32_t pass) {
  X11State& s = *sp;
  const int32_t n = s.Count();
  const double neutral = s.Neutral();
  s.monthType.resize(size_t(n));
  for (int32_t i = 0; i < n; ++i) s.monthType[size_t(i)] = X11MonthType(s, i);
  std::vector<double> p14(size_t(n), MissingValue);
  std::vector<int32_t>& type = s.monthType;
  if (pass == 1) {
    // The second round recomputes the means and sigma without the months dropped in the first, so
    // extremes hidden by larger ones can still be caught. Months once dropped in this pass stay
    // out.
    for (int32_t iteration = 0; iteration < 2; ++iteration) {
      double sum[15] = {}, count[15] = {};
      for (int32_t i = 0; i < n; ++i)
        if (type[size_t(i)] < 15) sum[type[size_t(i)]] += I[i], count[type[size_t(i)]] += 1;
      // Leap Februaries, types 15 to 21, have no class mean and are compared with the neutral
      // value, as is a type with no month left.
      auto mean = [&](int32_t t) { return t < 15 && count[t] > 0 ? sum[t] / count[t] : neutral; };
      double ss = 0;
      int32_t k = 0;
      for (int32_t i = 0; i < n; ++i)
        if (type[size_t(i)] < kExcluded) {
          const double d = I[i] - mean(type[size_t(i)]);
          ss += d * d;
          ++k;
        }
      const double sigma = k > 0 ? std::sqrt(ss / k) : 0.0;
      for (int32_t i = 0; i < n; ++i)
        if (type[size_t(i)] < kExcluded && std::fabs(I[i] - mean(type[size_t(i)])) > sigma * s.tdSigma) {
          type[size_t(i)] += kExcluded;
          p14[size_t(i)] = I[i];
        }
    }
  } else {
    const std::vector<double>& F = s.tdRegressionFactors;
    for (int32_t iteration = 0; iteration < 2; ++iteration) {
      double ss = 0;
      int32_t k = 0;
      for (int32_t i = 0; i < n; ++i)
        if (type[size_t(i)] < kExcluded) ss += (I[i] - F[size_t(i)]) * (I[i] - F[size_t(i)]), ++k;
      const double sigma = k > 0 ? std::sqrt(ss / k) : 0.0;
      for (int32_t i = 0; i < n; ++i) {
        // Taking the remainder removes the mark, so 22 + 9 becomes 9 again. Every month is judged
        // anew against the latest sigma, and one excluded in the first round may return in the
        // second.
        type[size_t(i)] %= kExcluded;
        p14[size_t(i)] = MissingValue;
        if (std::fabs(I[i] - F[size_t(i)]) >= sigma * s.tdSigma) {
          type[size_t(i)] += kExcluded;
          p14[size_t(i)] = I[i];
        }
      }
    }
  }
  X11PrintTable(s, pass == 1 ? "B14" : "C14", p14.data(), 0, n - 1);

  // Cross products of (X1 .. X6, y), packed.
  std::vector<double> S(size_t(PackedSize(7)), 0.0);
  X11TdRegression r;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t t = type[size_t(i)];
    if (t >= kExcluded) continue;
    double v[7];
    Regressors(t, v);
    const int32_t extra = MonthDays(t) - 28;
    if (!s.multiplicative) {
      // The dependent variable is put in days to match the regressors. A 31-day month with an
      // irregular of 1.01 gives 0.01 * 31 = 0.31 days; February uses its average length of 28.25
      // and subtracts its actual days.
      v[6] = I[i];
    } else if (IsFebruary(t)) {
      v[6] = 28.25 * I[i] - 28 - extra;
    } else {
      v[6] = (I[i] - 1) * (28 + extra);
    }
    for (int32_t a = 0; a < 7; ++a)
      for (int32_t b = 0; b <= a; ++b) S[size_t(PackedIndex(a, b))] += v[a] * v[b];
    ++r.n;
  }
  // The seventh row, with the products of y, is packed last, so the leading part is X'X alone. It
  // is copied because the inversion overwrites it while S is still needed below.
  std::vector<double> inverse(S.begin(), S.begin() + PackedSize(6));
  // With no residual degrees of freedom or a singular X'X the result returns with ok false, and
  // the daily weights in the state keep their earlier values.
  if (r.n - 6 <= 0 || PackedCholeskyInvert(inverse.data(), 6, 2, nullptr, nullptr) < 6) {
    ReportWarning(3107, static_cast<int64_t>(r.n));
    return r;
  }
  double sumB = 0, sumInverse = 0;
  for (int32_t a = 0; a < 6; ++a) {
    double b = 0;
    for (int32_t c = 0; c < 6; ++c) b += inverse[size_t(PackedIndex(a, c))] * S[size_t(PackedIndex(c, 6))];
    r.coefficient[a] = b;
    r.inverseDiagonal[a] = inverse[size_t(PackedIndex(a, a))];
    r.regression += b * S[size_t(PackedIndex(a, 6))];
    sumB += b;
    for (int32_t c = 0; c < 6; ++c) sumInverse += inverse[size_t(PackedIndex(a, c))];
  }
  // Sunday's effect is minus the sum of the others. Its variance factor is therefore the sum of
  // all elements of the inverse, not a diagonal one.
  r.coefficient[6] = 0.0 - sumB;  // +0 rather than -0 when all are zero
  r.inverseDiagonal[6] = sumInverse;
  r.total = S[size_t(PackedIndex(6, 6))];
  r.residual = r.total - r.regression;
  // A perfect fit (or no variation at all) leaves the F-ratio undefined.
  r.f = r.residual > 0 ? (r.regression / 6) / (r.residual / (r.n - 6)) : MissingValue;
  r.significant = IsValidValue(r.f) && r.f >= kSignificantF;
  r.ok = true;
  PrintRegression(s, r);
  // Multiplicative weights are centred on 1 and additive ones on 0, the forms X11TradingDayFactors
  // expects.
  for (int32_t d = 0; d < 7; ++d) s.dayWeight[d] = (s.multiplicative ? 1.0 : 0.0) + r.coefficient[d];
  return r;
}

// Both months of a pair get the same value, taken from the same year's holiday. This lets one
// fitted effect serve the month and its neighbour with opposite signs.
double X11HolidayVariable(const X11State& s, int32_t i) {
  const int32_t year = s.YearOf(i);
  switch (s.PeriodOf(i)) {
    case 3:
    case 4: return EasterOffset(year);
    case 8:
    case 9: return NthWeekdayOfMonth(year, 9, 1, 1);
    case 11:
    case 12: return NthWeekdayOfMonth(year, 11, 4, 4) - 21;
    default: return 0;
  }
}

namespace {

// Labor Day (month 8) or Thanksgiving (11): y = a + b x over the holiday
// month and 2 - y over the month after, two iterations.
void HolidayPairRegression(X11State* s, const double* y, const std::vector<double>& x, int32_t month,
                           const char* name, const char* line) {
  const int32_t n = s->Count(), N = n + s->Forecasts();
  std::vector<double>& h = s->holidayFactors;
  int32_t start = 0;
  while (start < n && s->PeriodOf(start) != month) ++start;
  std::vector<char> part(size_t(n), 0);
  std::vector<double> v(size_t(n), 0.0);
  // Starts at the first holiday month, so a leading second month without its partner stays out of
  // the fit.
  for (int32_t i = start; i < n; ++i) {
    const int32_t p = s->PeriodOf(i);
    if (p == month || p == month + 1) {
      part[size_t(i)] = 1;
      // Folds the following month onto the holiday month: a December irregular of 0.97 counts as
      // 1.03, and both months then estimate the same line.
      v[size_t(i)] = p == month ? y[i] : 2 - y[i];
    }
  }
  auto sums = [&]() {
    Sums q;
    for (int32_t i = 0; i < n; ++i)
      if (part[size_t(i)]) {
        const double a = x[size_t(i)], b = v[size_t(i)];
        q.n += 1, q.x += a, q.y += b, q.xy += a * b, q.xx += a * a, q.yy += b * b;
      }
    return q;
  };
  // Giving up must also undo factors written by an earlier iteration, so both months are set back
  // to 1 over the whole span, forecasts included.
  auto neutral = [&]() {
    for (int32_t i = 0; i < N; ++i) {
      const int32_t p = s->PeriodOf(i);
      if (p == month || p == month + 1) h[size_t(i)] = 1.0;
    }
    ReportWarning(3108, name);
  };
  double alpha = 0, beta = 0, A = 0, E = 0;
  int32_t f = 0;
  for (int32_t iteration = 0; iteration < 2; ++iteration) {
    const Sums q = sums();
    // The denominator is zero when the holiday fell on the same date in every year used, which
    // leaves no slope to estimate.
    const double den = q.x * q.x - q.n * q.xx;
    if (q.n < 3 || den == 0) return neutral();
    beta = (q.y * q.x - q.n * q.xy) / den;
    alpha = (q.xy * q.x - q.xx * q.y) / den;
    for (int32_t i = start; i < N; ++i) {
      const int32_t p = s->PeriodOf(i);
      if (p == month) h[size_t(i)] = alpha + beta * x[size_t(i)];
      if (p == month + 1) h[size_t(i)] = 2 - (alpha + beta * x[size_t(i)]);
    }
    // A series that begins with the second month has its first factor at index 0, before start,
    // which the loop above does not reach.
    if (start > 0 && s->PeriodOf(0) == month + 1) h[0] = 2 - (alpha + beta * x[0]);
    f = int32_t(q.n) - 2;
    if (iteration > 0) break;
    E = q.yy - (alpha * q.y + beta * q.xy);
    A = q.yy - q.y * q.y / q.n;
    const double sigma = std::sqrt(E / (q.n - 2));
    // A perfect fit leaves no scale by which to judge extremes, so the holiday is given up.
    if (!(sigma > 0)) return neutral();
    // Months at least 2.5 sigma off the line leave the sample, and the next iteration fits alpha
    // and beta again without them.
    for (int32_t i = 0; i < n; ++i)
      if (part[size_t(i)] && std::fabs(v[size_t(i)] - (alpha + beta * x[size_t(i)])) >= 2.5 * sigma) part[size_t(i)] = 0;
  }
  if (f <= 0) return neutral();
  const double F = (A - E) / (E / f);
  OutputPrintf("F-test for %s = %12.5lf ( 1 , %5hd) d.f.\n", line, F, static_cast<int32_t>(f));
}

int32_t EasterClass(double x) { return x <= 10 ? 0 : x <= 17 ? 1 : x <= 24 ? 2 : 3; }

// Joins the four class means into a continuous curve over x, the days from 22 March to Easter. For
// x = 12 the result is m[1] + (m[0] - m[1]) * 2 / 4, halfway between the first two means.
double EasterEffect(const double m[4], double x) {
  if (x <= 10) return m[0];
  if (x <= 14) return m[1] + (m[0] - m[1]) * (14 - x) / 4;
  if (x <= 21) return m[2] + (m[1] - m[2]) * (21 - x) / 7;
  if (x <= 24) return m[3] + (m[2] - m[3]) * (25 - x) / 4;
  return m[3];
}

// Averages the irregulars by Easter class, trims extremes, and writes March and April factors. It
// returns false before touching the factors if any class has no observation, since the curve needs
// all four means.
bool X11EasterEffect(X11State* s, const double* y, const std::vector<double>& x) {
  const int32_t n = s->Count(), N = n + s->Forecasts();
  int32_t start = 0;
  while (start < n && s->PeriodOf(start) != 3) ++start;
  std::vector<double> values[4];
  std::vector<int32_t> where[4];
  for (int32_t i = start; i < n; ++i) {
    const int32_t p = s->PeriodOf(i);
    if (p != 3 && p != 4) continue;
    const int32_t c = EasterClass(x[size_t(i)]);
    values[c].push_back(p == 3 ? y[i] : 2 - y[i]);
    where[c].push_back(i);
  }
  double m[4];
  for (int32_t c = 0; c < 4; ++c) {
    const std::vector<double>& v = values[c];
    if (v.empty()) return false;
    double sum = 0, squares = 0;
    for (double a : v) sum += a, squares += a * a;
    const double mean = sum / double(v.size());
    m[c] = mean;
    if (v.size() < 2) continue;
    const double sigma = std::sqrt(std::max(0.0, squares / double(v.size()) - mean * mean));
    double kept = 0;
    int32_t count = 0;
    for (double a : v)
      if (std::fabs(a - mean) < 2 * sigma) kept += a, ++count;
    // When all values of a class are equal, sigma is 0 and none passes the strict comparison, so
    // the plain mean stands.
    if (count > 0) m[c] = kept / count;
  }
  // The two middle classes are averaged again against the curve, whose sloping parts their dates
  // fall on. Results go to a copy so that both classes are judged by the same first curve.
  double retaken[4] = {m[0], m[1], m[2], m[3]};
  for (int32_t c = 1; c <= 2; ++c) {
    const std::vector<double>& v = values[c];
    double ss = 0;
    for (size_t k = 0; k < v.size(); ++k) {
      const double d = v[k] - EasterEffect(m, x[size_t(where[c][k])]);
      ss += d * d;
    }
    const double limit = 2 * std::sqrt(ss / double(v.size()));
    double kept = 0;
    int32_t count = 0;
    for (size_t k = 0; k < v.size(); ++k)
      if (std::fabs(v[k] - EasterEffect(m, x[size_t(where[c][k])])) < limit) kept += v[k], ++count;
    if (count > 0) retaken[c] = kept / count;
  }
  std::vector<double>& h = s->holidayFactors;
  for (int32_t i = 0; i < N; ++i) {
    const int32_t p = s->PeriodOf(i);
    if (p == 3 && i >= start) h[size_t(i)] = EasterEffect(retaken, x[size_t(i)]);
    // Not limited by start, so a series that begins in April still gets its first factor.
    if (p == 4) h[size_t(i)] = 2 - EasterEffect(retaken, x[size_t(i)]);
  }
  return true;
}

}  // namespace

// Factors start at 1, so months outside the requested holidays stay unchanged. The variable is
// computed over the forecasts too, because the factors run past the end of the data. A failed
// Easter fit clears the flag in the state, which tells later steps that no Easter factor exists.
void X11HolidayAdjust(X11State* s, const double* y) {
  const int32_t N = s->Count() + s->Forecasts();
  s->holidayFactors.assign(size_t(N), 1.0);
  std::vector<double> x(static_cast<size_t>(N));
  for (int32_t i = 0; i < N; ++i) x[size_t(i)] = X11HolidayVariable(*s, i);
  if (s->thanksgiving) HolidayPairRegression(s, y, x, 11, "Thanksgiving", "Thanksgiving Regression");
  if (s->laborDay) HolidayPairRegression(s, y, x, 8, "Labor Day", "Labor Day Regression   ");
  if (s->easter && !X11EasterEffect(s, y, x)) s->easter = false;
}
