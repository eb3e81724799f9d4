// The X-11 filters shared by the monthly and quarterly engines: the weight
// tables and their applier, the seasonal filters, the Henderson trend,
// extreme-value weighting and the replacement of extreme SI ratios.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/missing.h"
#include "timeseries/x11/x11.h"

namespace {

// Seasonal filters to three decimals, end rows first.
constexpr double k3x3Full[] = {.407, .407, .185, 0, 0, .259, .370, .259, .111, 0, .111, .222, .333, .222, .111};
// Two rows of four weights, read from both ends, serve all four years, so no centre row is needed.
constexpr double k3x3Four[] = {.407, .407, .185, 0, .259, .370, .259, .111};
// One end row for the first and last year, then a centre row of thirds for the middle one.
constexpr double k3x3Three[] = {.407, .407, .185, .333, .333, .333};
// Three end rows and the symmetric centre row, seven weights each. From the fourth year in from
// either end the centre row applies.
constexpr double k3x5Full[] = {.283, .283, .283, .150, 0,    0,    0,    .250, .250, .250, .183, .067, 0,    0,
                               .150, .217, .217, .217, .133, .067, 0,    .067, .133, .200, .200, .200, .133, .067};
// Three end rows used from both sides cover the six years exactly.
constexpr double k3x5Six[] = {.283, .283, .283, .150, 0, 0, .250, .250, .250, .183, .067, 0,
                              .150, .217, .217, .217, .133, .067};
// The centre row is the plain five-year mean; only the two years at each end have their own
// weights.
constexpr double k3x5Five[] = {.283, .283, .283, .150, 0, .250, .250, .250, .183, .067, .2, .2, .2, .2, .2};
// The outer years lean on their three nearest values, while the two inner years take the mean of
// the four.
constexpr double k3x5Four[] = {.283, .283, .283, .150, .25, .25, .25, .25};

// Henderson curves: the end rows are Musgrave's weights (rows short of the
// width padded with zeros), then the symmetric centre row.
constexpr double kHenderson5[] = {.670, .403, -.073, 0, 0, .257, .522, .294, -.073, 0, -.073, .294, .558, .294, -.073};
// Four end rows and the centre row, nine weights each. Row 0 is for the outermost entry.
constexpr double kHenderson9[] = {
    .581,  .424, .185, -.034, -.156, 0,     0,     0,     0,     .298,  .354, .282, .126, -.011, -.049, 0,
    0,     0,    .086, .242,  .315,  .259,  .120,  0,     -.022, 0,     0,    -.029, .102, .255,  .324,  .263,
    .120,  -.004, -.031, 0,   -.041, -.010, .119,  .267,  .330,  .267,  .119, -.010, -.041};
// Six end rows and the centre row, thirteen weights each.
constexpr double kHenderson13[] = {
    .421,  .353,  .244,  .120,  .012,  -.058, -.092, 0,     0,     0,     0,     0,     0,     //
    .279,  .292,  .254,  .174,  .080,  .002,  -.039, -.043, 0,     0,     0,     0,     0,     //
    .148,  .215,  .241,  .216,  .149,  .068,  .003,  -.025, -.016, 0,     0,     0,     0,     //
    .045,  .130,  .201,  .230,  .208,  .144,  .066,  .004,  -.020, -.008, 0,     0,     0,     //
    -.017, .051,  .135,  .205,  .233,  .210,  .146,  .066,  .003,  -.022, -.011, 0,     0,     //
    -.034, -.005, .061,  .144,  .211,  .238,  .213,  .147,  .066,  .001,  -.026, -.016, 0,     //
    -.019, -.028, 0,     .066,  .147,  .214,  .240,  .214,  .147,  .066,  0,     -.028, -.019};
// Eleven end rows and the centre row, twenty-three weights each. Each row spans two source lines.
constexpr double kHenderson23[] = {
    .288,  .263,  .227,  .182,  .133,  .084,  .039,  .002,  -.028, -.049, -.064, -.077, 0,     0,     0,     0,
    0,     0,     0,     0,     0,     0,     0,                                                              //
    .224,  .219,  .203,  .176,  .141,  .101,  .061,  .025,  -.004, -.024, -.036, -.041, -.045, 0,     0,     0,
    0,     0,     0,     0,     0,     0,     0,                                                              //
    .165,  .176,  .177,  .167,  .146,  .116,  .083,  .049,  .018,  -.005, -.019, -.025, -.025, -.023, 0,     0,
    0,     0,     0,     0,     0,     0,     0,                                                              //
    .111,  .134,  .149,  .154,  .147,  .129,  .103,  .073,  .042,  .016,  -.004, -.015, -.017, -.014, -.009, 0,
    0,     0,     0,     0,     0,     0,     0,                                                              //
    .065,  .094,  .120,  .136,  .143,  .137,  .121,  .097,  .069,  .040,  .015,  -.003, -.012, -.013, -.008, -.001,
    0,     0,     0,     0,     0,     0,     0,                                                              //
    .028,  .058,  .088,  .114,  .132,  .139,  .134,  .119,  .095,  .067,  .039,  .015,  -.003, -.011, -.011, -.005,
    .003,  0,     0,     0,     0,     0,     0,                                                              //
    .001,  .028,  .058,  .088,  .114,  .132,  .138,  .134,  .119,  .095,  .067,  .039,  .015,  -.003, -.011, -.011,
    -.005, .003,  0,     0,     0,     0,     0,                                                              //
    -.015, .004,  .031,  .061,  .091,  .116,  .133,  .140,  .135,  .120,  .096,  .068,  .039,  .014,  -.003, -.012,
    -.012, -.006, .001,  0,     0,     0,     0,                                                              //
    -.021, -.011, .008,  .034,  .064,  .094,  .119,  .136,  .142,  .137,  .121,  .097,  .068,  .039,  .014,  -.004,
    -.013, -.013, -.008, -.001, 0,     0,     0,                                                              //
    -.019, -.017, -.007, .011,  .037,  .066,  .096,  .121,  .137,  .143,  .138,  .121,  .097,  .068,  .039,  .014,
    -.004, -.014, -.015, -.010, -.003, 0,     0,                                                              //
    -.012, -.016, -.015, -.006, .013,  .038,  .068,  .097,  .122,  .138,  .144,  .138,  .122,  .097,  .068,  .039,
    .014,  -.005, -.014, -.015, -.011, -.004, 0,                                                              //
    -.004, -.011, -.016, -.015, -.005, .013,  .039,  .068,  .097,  .122,  .138,  .148,  .138,  .122,  .097,  .068,
    .039,  .013,  -.005, -.015, -.016, -.011, -.004};

// The arrays have no declared size and the filter table keeps just a pointer, so a dropped or
// doubled weight would shift the later rows unnoticed. The counts are rows times width: 5 x 9, 7 x
// 13, 12 x 23 and 4 x 7.
static_assert(sizeof(kHenderson9) == 45 * sizeof(double) && sizeof(kHenderson13) == 91 * sizeof(double) &&
              sizeof(kHenderson23) == 276 * sizeof(double) && sizeof(k3x5Full) == 28 * sizeof(double));

// The preliminary 13-term curve for the I/C ratio, distances 0 to 6.
constexpr double kPreliminary13[] = {.240057, .214337, .147357, .065492, 0, -.027864, -.019350};

// The weights are referenced, not copied, so rows must outlive the table; the constants above do.
// They have to be laid out as endRows rows of width weights, then the centre row if there is one.
constexpr X11FilterTable Table(int32_t width, int32_t endRows, bool centre, const double* rows) {
  return X11FilterTable{width, endRows, centre, rows};
}

// The indices of period p's values over [lo, hi], in order.
std::vector<int32_t> PeriodIndices(const X11State& s, int32_t p, int32_t lo, int32_t hi) {
  // Finds the first entry of the period and then strides by whole years. For monthly data starting
  // in period 1 with lo = 6, period 1 gives 12, 24, 36 and period 7 gives 6, 18, 30. A period
  // absent from the span gives an empty list.
  std::vector<int32_t> out;
  for (int32_t i = lo; i <= hi; ++i)
    if (s.PeriodOf(i) == p) {
      for (int32_t k = i; k <= hi; k += s.periods) out.push_back(k);
      break;
    }
  return out;
}

// The table for n years of one period, or null for the plain mean.
const X11FilterTable* SeasonalTable(const X11State& s, int32_t kind, int32_t n) {
  // Static, because callers receive pointers to these tables.
  static const X11FilterTable a5 = Table(5, 2, true, k3x3Full), a4 = Table(4, 2, false, k3x3Four),
                              a3 = Table(3, 1, true, k3x3Three), b7 = Table(7, 3, true, k3x5Full),
                              b6 = Table(6, 3, false, k3x5Six), b5 = Table(5, 2, true, k3x5Five),
                              b4 = Table(4, 2, false, k3x5Four);
  // Kind 1 selects the 3x3 filters; any other kind falls through to the 3x5 ones. Each width
  // equals the number of years until the full filter fits.
  if (kind == 1) {
    if (n >= 5) return &a5;
    if (n == 4) return &a4;
    return n == 3 ? &a3 : nullptr;
  }
  if (n >= 7) return &b7;
  if (n == 6) return &b6;
  if (n == 5) return &b5;
  if (n == 4) return &b4;
  // Three years of 3x5 (all rows one third) is the plain mean.
  return nullptr;
}

// An empty vector gives a missing value. Missing entries inside it are not filtered out.
double Mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? MissingValue : sum / double(v.size());
}

}  // namespace

// k counts periods from period 1 of startYear; first and startPeriod are both 1-based, hence the
// 2. A monthly start in period 3 of 1990 with first = 1 has k = 2 at i = 0, and i = 10 gives k =
// 12, which is 1991.
int32_t X11State::YearOf(int32_t i) const {
  const int64_t k = int64_t(first) + i + startPeriod - 2;
  // Integer division truncates toward zero, so negative k is rounded down by hand: k = -1 gives
  // -1, the year before, and k = -12 does too.
  const int64_t q = k >= 0 ? k / periods : -((-k + periods - 1) / periods);
  return int32_t(startYear + q);
}

int32_t X11State::PeriodOf(int32_t i) const {
  const int64_t k = int64_t(first) + i + startPeriod - 2;
  // The second remainder brings a negative one back into range: k = -1 becomes 11 and so period
  // 12.
  return int32_t(((k % periods) + periods) % periods) + 1;
}

// Entries near the ends use the end rows and the others slide the centre row. Input and output
// must not overlap, since v is still being read while out is written, and n must be at least
// endRows.
void X11ApplyFilter(const X11FilterTable& table, const double* v, int32_t n, double* out, bool normalise) {
  const int32_t b = table.width, rows = table.endRows + (table.centre ? 1 : 0);
  // A private copy, so that rescaling never touches the shared constants.
  std::vector<double> w(table.rows, table.rows + size_t(rows) * size_t(b));
  if (normalise)
    for (int32_t r = 0; r < rows; ++r) {
      // Printed weights are rounded: .407 + .407 + .185 is .999, and dividing by that makes the
      // row sum to one. A row summing to zero is left as it is.
      double sum = 0;
      for (int32_t j = 0; j < b; ++j) sum += w[size_t(r * b + j)];
      if (sum != 0)
        for (int32_t j = 0; j < b; ++j) w[size_t(r * b + j)] /= sum;
    }
  // One row serves both ends: read forward from the first value for entry i, and backward from the
  // last value for entry n - 1 - i. The j < n test drops weights that would fall outside a short
  // series.
  for (int32_t i = 0; i < table.endRows; ++i) {
    double lo = 0, hi = 0;
    for (int32_t j = 0; j < b && j < n; ++j) {
      lo += w[size_t(i * b + j)] * v[j];
      hi += w[size_t(i * b + j)] * v[n - 1 - j];
    }
    out[i] = lo;
    out[n - 1 - i] = hi;
  }
  if (!table.centre) return;
  const double* c = w.data() + size_t(table.endRows) * size_t(b);
  // k is the left edge of the window and the result belongs to its middle. With n = 10 and width
  // 5, k runs 0 to 5 and fills entries 2 to 7, just what two end rows leave open.
  for (int32_t k = 0; k + b - 1 <= n - 1; ++k) {
    double sum = 0;
    for (int32_t j = 0; j < b; ++j) sum += c[j] * v[k + j];
    out[k + b / 2] = sum;
  }
}

// An unlisted length gives the 13-term curve. The end rows number half the width, rounded down.
X11FilterTable X11HendersonTable(int32_t terms) {
  switch (terms) {
    case 5: return Table(5, 2, true, kHenderson5);
    case 9: return Table(9, 4, true, kHenderson9);
    case 23: return Table(23, 11, true, kHenderson23);
    default: return Table(13, 6, true, kHenderson13);
  }
}

// The two outermost values count 1/24 and the eleven between them 1/12, so each calendar month
// carries equal weight. Reads t - 6 to t + 6, which must exist.
double X11CentredMovingAverage12(const double* x, int32_t t) {
  double sum = 0;
  for (int32_t k = -5; k <= 5; ++k) sum += x[t + k];
  return (x[t - 6] + x[t + 6] + 2 * sum) / 24;
}

// The quarterly counterpart: 1/8 for the outer two values and 1/4 for the inner three, reading t -
// 2 to t + 2.
double X11CentredMovingAverage4(const double* x, int32_t t) {
  return (x[t - 2] + x[t + 2]) / 8 + (x[t - 1] + x[t] + x[t + 1]) / 4;
}

// Smooths each period's ratios across the years, then centres the result so that the factors of a
// year balance out. Only entries lo to hi of out are written; the caller fills the rest.
void X11SeasonalFactors(const X11State& s, const double* si, double* out, int32_t lo, int32_t hi, int32_t kind) {
  const bool quarterly = s.periods == 4;
  for (int32_t p = 1; p <= s.periods; ++p) {
    const std::vector<int32_t> idx = PeriodIndices(s, p, lo, hi);
    const int32_t n = int32_t(idx.size());
    if (n == 0) continue;
    std::vector<double> v(static_cast<size_t>(n)), f(static_cast<size_t>(n));
    for (int32_t y = 0; y < n; ++y) v[size_t(y)] = si[idx[size_t(y)]];
    const X11FilterTable* table = SeasonalTable(s, kind, n);
    if (table != nullptr) {
      // Rows are rescaled for quarterly data alone; monthly factors use the rounded weights as
      // they stand.
      X11ApplyFilter(*table, v.data(), n, f.data(), quarterly);
    } else {
      std::fill(f.begin(), f.end(), Mean(v));
    }
    for (int32_t y = 0; y < n; ++y) out[idx[size_t(y)]] = f[size_t(y)];
  }
  // Centring on the moving average of the factors themselves.
  const int32_t half = s.periods / 2;
  // A span of one year or less has no room for the centred average, so its factors stay uncentred.
  if (hi - lo < 2 * half) return;
  // The averages need the uncentred factors, while out is overwritten entry by entry.
  std::vector<double> copy(out + lo, out + hi + 1);
  const double* c = copy.data() - lo;  // c[i] for i in [lo, hi]
  auto average = [&](int32_t i) {
    return quarterly ? X11CentredMovingAverage4(c, i) : X11CentredMovingAverage12(c, i);
  };
  for (int32_t i = lo; i <= hi; ++i) {
    // Entries too close to an end borrow the nearest average that exists. For monthly entries 0 to
    // 119, entries 0 to 5 use the one at 6 and entries 114 to 119 the one at 113.
    const int32_t at = std::clamp(i, lo + half, hi - half);
    out[i] = s.Combine(c[i], average(at));
  }
}

// Weights are 1 for ordinary values, 0 for extremes and in between for a graduated zone. Sigma
// comes from moving five-year spans and is computed twice, the second time without the extremes
// that the first found.
void X11ExtremeWeights(const X11State& s, const double* x, int32_t lo, int32_t hi, double* weights) {
  const bool monthly = s.periods == 12;
  const int32_t P = s.periods;
  const double m = s.Neutral(), L = s.lowSigma, U = s.highSigma;
  // The monthly mark is negative to tell a value beyond the upper limit from one graduated to
  // exactly 0: the second sigma leaves out the former and keeps the latter. Quarterly data leaves
  // out both.
  const double mark1 = monthly ? -99.0 : 0.0;
  for (int32_t i = lo; i <= hi; ++i) weights[i] = 1.0;
  int32_t y1 = lo;
  while (y1 <= hi && s.PeriodOf(y1) != 1) ++y1;
  // Sigma spans consist of whole years, from the first period 1 in range to the end of the last
  // complete year.
  const int32_t yEnd = y1 + P * ((hi + 1 - y1) / P);
  struct Span {
    // from and to bound the values that enter sigma; giveFrom and giveTo bound the entries
    // weighted by it.
    int32_t from, to, giveFrom, giveTo;
  };
  std::vector<Span> spans;
  // Each span gives weights to its middle year. Ten monthly years from entry 0 make six spans
  // starting at 0, 12, ..., 60; the second weights entries 36 to 47, while the first and last also
  // cover everything out to the ends.
  for (int32_t start = y1; start <= yEnd - 5 * P; start += P) spans.push_back({start, start + 5 * P - 1, 0, 0});
  // With fewer than five whole years a single sigma serves the full range. Monthly data still
  // computes it from whole years, quarterly data from everything.
  if (spans.empty()) {
    spans.push_back(monthly ? Span{y1, yEnd - 1, lo, hi} : Span{lo, hi, lo, hi});
  } else {
    for (size_t k = 0; k < spans.size(); ++k) {
      spans[k].giveFrom = k == 0 ? lo : spans[k].from + 2 * P;
      spans[k].giveTo = k + 1 == spans.size() ? hi : spans[k].from + 3 * P - 1;
    }
  }
  for (int32_t iteration = 1; iteration <= 2; ++iteration) {
    const double mark = iteration == 1 ? mark1 : 0.0;
    // All sigmas are ready before any weight changes, so in the second round no span sees weights
    // already revised by another.
    std::vector<double> sigma(spans.size(), 0.0);
    for (size_t k = 0; k < spans.size(); ++k) {
      double sum = 0;
      int32_t count = 0;
      for (int32_t i = spans[k].from; i <= spans[k].to; ++i) {
        if (!IsValidValue(x[i])) continue;
        if (iteration == 2 && (monthly ? weights[i] < 0 : weights[i] <= 0)) continue;
        // Deviations are taken from the neutral value, not from the mean of the span.
        sum += (x[i] - m) * (x[i] - m);
        ++count;
      }
      sigma[k] = count > 0 ? std::sqrt(sum / count) : 0.0;
    }
    for (size_t k = 0; k < spans.size(); ++k) {
      for (int32_t i = spans[k].giveFrom; i <= spans[k].giveTo; ++i) {
        if (!IsValidValue(x[i])) continue;
        // No spread, or graduation switched off, means full weight.
        if (!(sigma[k] > 0) || !s.graduate) {
          weights[i] = 1.0;
          continue;
        }
        const double A = std::fabs(x[i] - m) / sigma[k];
        // With limits 1.5 and 2.5, a deviation of 2 sigma gives 0.5, 1.2 sigma is capped at 1, and
        // 3 sigma gives -0.5 and counts as extreme. Limits that leave no zone between them make it
        // a plain cut at U.
        const double E = U > L ? std::min(1.0, (U - A) / (U - L)) : (A > U ? -1.0 : 1.0);
        if (E < 0) {
          if (weights[i] >= 0) weights[i] = mark;
        } else {
          weights[i] = E;
        }
      }
    }
  }
  // Marks that survived both rounds become the weight 0 that callers expect.
  for (int32_t i = lo; i <= hi; ++i)
    if (weights[i] < 0) weights[i] = 0.0;
}

// Estimates factors and an irregular from the ratios themselves, weights that irregular, and
// replaces each ratio of less than full weight by an average with its neighbours of the same
// period. si is changed in place; replacements shows the changed entries and is missing elsewhere.
void X11ReplaceExtremeSI(const X11State& s, double* si, int32_t lo, int32_t hi, double* replacements, int32_t kind) {
  const int32_t n = s.Count();
  std::vector<double> factors(size_t(n), MissingValue), irregular(size_t(n), MissingValue), w(size_t(n), 1.0);
  X11SeasonalFactors(s, si, factors.data(), lo, hi, kind);
  for (int32_t i = lo; i <= hi; ++i) irregular[size_t(i)] = s.Combine(si[i], factors[size_t(i)]);
  X11ExtremeWeights(s, irregular.data(), lo, hi, w.data());
  for (int32_t i = 0; i < n; ++i) replacements[i] = MissingValue;
  const bool quarterly = s.periods == 4;
  for (int32_t p = 1; p <= s.periods; ++p) {
    const std::vector<int32_t> idx = PeriodIndices(s, p, lo, hi);
    const int32_t years = int32_t(idx.size());
    // Values are copied before any replacement, so a replaced year never feeds the average of
    // another.
    std::vector<double> v(static_cast<size_t>(years)), wy(static_cast<size_t>(years));
    for (int32_t y = 0; y < years; ++y) {
      v[size_t(y)] = si[idx[size_t(y)]];
      wy[size_t(y)] = w[size_t(idx[size_t(y)])];
    }
    // The exact comparison holds because full weights are assigned or capped at 1.0.
    auto full = [&](int32_t y) { return wy[size_t(y)] == 1.0; };
    for (int32_t y = 0; y < years; ++y) {
      if (full(y)) continue;
      // The two years at either end make do with three neighbours, the others want four.
      const bool end = y < 2 || y >= years - 2;
      const int32_t need = end ? 3 : 4;
      double sum = 0;
      int32_t count = 0;
      if (!quarterly) {
        // Nearest full-weight years, alternately before and after.
        int32_t b = y - 1, a = y + 1;
        bool before = true;
        while (count < need) {
          while (b >= 0 && !full(b)) --b;
          while (a < years && !full(a)) ++a;
          if (b < 0 && a >= years) break;
          // If one side is exhausted the other supplies the rest. For year 4 with full weights
          // around it the order is 3, 5, 2, 6.
          const bool takeBefore = (before && b >= 0) || a >= years;
          sum += takeBefore ? v[size_t(b--)] : v[size_t(a++)];
          ++count;
          before = !takeBefore;
        }
      } else if (y < 2) {
        // Quarterly ends take the first three full-weight years counted from that end, not the
        // nearest ones.
        for (int32_t k = 0; k < years && count < need; ++k)
          if (full(k)) sum += v[size_t(k)], ++count;
      } else if (y >= years - 2) {
        for (int32_t k = years - 1; k >= 0 && count < need; --k)
          if (full(k)) sum += v[size_t(k)], ++count;
      } else {
        // Quarterly middle years take up to two later years, then earlier ones until four are
        // found: year 5 uses 6, 7, 4 and 3.
        for (int32_t k = y + 1; k < years && count < 2; ++k)
          if (full(k)) sum += v[size_t(k)], ++count;
        for (int32_t k = y - 1; k >= 0 && count < need; --k)
          if (full(k)) sum += v[size_t(k)], ++count;
      }
      const double wv = wy[size_t(y)];
      // A ratio of 1.20 with weight 0.5 and four neighbours of 1.00 becomes (0.6 + 4) / 4.5 =
      // 1.022. With too few full-weight neighbours the mean over the years of that period stands
      // in, the year itself included.
      const double value = count == need ? (wv * v[size_t(y)] + sum) / (wv + count) : Mean(v);
      if (value != v[size_t(y)]) {
        si[idx[size_t(y)]] = value;
        replacements[idx[size_t(y)]] = value;
      }
    }
  }
}

// Measures how rough the series is with a preliminary trend, picks the filter length from that and
// returns the length. Indices inside are relative to lo.
int32_t X11HendersonTrend(const X11State& s, const double* sa, double* trend, int32_t lo, int32_t hi, bool allow23) {
  const int32_t n = hi - lo + 1;
  std::vector<double> prelim(size_t(n), MissingValue), irregular(size_t(n), MissingValue);
  // The preliminary curve reaches six entries each way, so the ends stay missing; they serve just
  // the ratio, not the result.
  for (int32_t i = 6; i <= n - 7; ++i) {
    double sum = kPreliminary13[0] * sa[lo + i];
    for (int32_t k = 1; k <= 6; ++k) sum += kPreliminary13[k] * (sa[lo + i - k] + sa[lo + i + k]);
    prelim[size_t(i)] = sum;
    irregular[size_t(i)] = s.Combine(sa[lo + i], sum);
  }
  auto meanChange = [&](const std::vector<double>& x) {
    double total = 0;
    int32_t count = 0;
    // Starts at 7 because entry 6 is the first with a value, and each change needs its
    // predecessor. Multiplicative series measure relative changes.
    for (int32_t i = 7; i <= n - 7; ++i) {
      const double d = std::fabs(x[size_t(i)] - x[size_t(i - 1)]);
      total += s.multiplicative ? d / x[size_t(i - 1)] : d;
      ++count;
    }
    return count > 0 ? total / count : 0.0;
  };
  const double ic = meanChange(irregular) / meanChange(prelim);
  // A ratio of 0.8 takes 9 terms, 2 takes 13, and 4 takes 23 or, when that is not allowed, 13.
  // Under 14 entries the ratio is 0/0, which fails both comparisons and gives 13.
  const int32_t length = ic < 0.995 ? 9 : (ic >= 3.495 && allow23 ? 23 : 13);
  X11ApplyFilter(X11HendersonTable(length), sa + lo, n, trend + lo, false);
  return length;
}
