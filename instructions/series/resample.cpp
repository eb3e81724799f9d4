/*
 * Draws bootstrap index entries, seeds the random generator and estimates densities and regression
 * curves over a grid. Each Run function reads its parameters from numbered slots and its switches
 * from an option list, then writes its results to series. The two estimators share a path: trim
 * and mask the range, take order statistics of the valid values, take or build a grid, fit at its
 * points, and write the results at the grid's own entries. The order statistics supply both the
 * ends of an automatic grid and the default bandwidth. The option lists must be built before a Run
 * function reads them, and their order must match the enums.
 */
#include "instructions/series/resample.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/typecodes.h"
#include "core/program/instable.h"
#include "core/program/options.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/report/report.h"
#include "core/report/reportrender.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "instructions/series/seriessupport.h"
#include "numerics/format/axis.h"
#include "numerics/format/reportformat.h"
#include "numerics/random/random.h"
#include "numerics/regression/rows.h"
#include "numerics/stats/kernel.h"
#include "numerics/stats/sort.h"

using namespace seriesinstr;

double DefaultKernelBandwidth(int32_t v, double q01, double q25, double q75, double q99) {
  const double scale = v > 0 ? std::pow(static_cast<double>(v), -0.2) : 0.0;
  if (q75 > q25) return scale * 0.79 * (q75 - q25);
  if (q99 > q01) return scale * 0.2 * (q99 - q01);
  return 1.0;
}

namespace {

// ---- BOOT --------------------------------------------------------------------------
OptionList g_boot_options;
// Positions in g_boot_options, counted from 0; a change here must be matched in
// BuildResampleOptions.
enum { kBooRep, kBooBlo, kBooMet, kBooGeo };
// Choices count from 1 in the order of the MET strings.
enum { kBlocksOverlapping = 1, kBlocksNonOverlapping, kBlocksStationary };

// One draw between lo and hi. The replacement flag makes no difference for a single number.
int32_t DrawOne(int32_t lo, int32_t hi) {
  int32_t k = lo;
  DrawRandomIntegers(&k, 1, lo, hi, true);
  return k;
}

}  // namespace

// Fills the index series with entry numbers drawn from lo..hi, either singly or in blocks of
// consecutive entries. The range parameter takes slots 2 and 3, so the pool's limits are in 4 and
// 5; each one left out falls back to the matching end of the output range.
void RunBootstrap() {
  SeriesRecord* index = SlotSeries(1);
  if (!index) RaiseError(403, "BOOT", "INDEX array");
  EntryRange range = SlotRange(2, index);
  ApplyDefaultRange(&range);
  if (range.last < range.first) RaiseError(511, range.first, range.last);
  const int32_t lo = SlotGiven(4) ? SlotInteger(4, 0) : range.first;
  const int32_t hi = SlotGiven(5) ? SlotInteger(5, 0) : range.last;
  if (hi < lo) RaiseError(511, lo, hi);
  // Both counts are taken in 64 bits, since the difference of two 32-bit entries plus one may not
  // fit in 32.
  const int64_t n = int64_t(range.last) - range.first + 1;
  const int64_t pool = int64_t(hi) - lo + 1;
  const EntryVector<int32_t> out = PrepareSeriesWrite(index, range.first, range.last).As<int32_t>();
  if (!OptionGiven(kBooBlo)) {
    // Without replacement each pool entry can be used once, so the output may not be longer than
    // the pool.
    const bool replace = Switch(kBooRep);
    if (!replace && n > pool) RaiseError(1505, "entries", double(n), FormatToString("<=%ld", pool).c_str());
    DrawRandomIntegers(out.At(range.first), n, lo, hi, replace);
    return;
  }
  const double block = OptionReal(kBooBlo, 1.0);
  // Written as a negated test so that a NaN block length is refused as well.
  if (!(block >= 1.0)) RaiseError(1505, "BLOCK", block, ">=1");
  const int32_t method = OptionInt(kBooMet);
  if (method == kBlocksStationary) {
    // k is 64 bits wide because it is stepped once past the entry just stored, which may be the
    // largest 32-bit entry.
    int64_t k = DrawOne(lo, hi);
    for (int64_t t = range.first; t <= range.last; ++t) {
      const double u = UniformRandom() * block;
      // A new block starts with chance 1/block at each entry, so block lengths are random: BLOCK=4
      // restarts about one time in four. Running past hi also forces a new start, which is why
      // this method needs no upper limit on the block length and returns before that check.
      if (u < 1.0 || k > hi) k = DrawOne(lo, hi);
      out[t] = static_cast<int32_t>(k);
      ++k;
    }
    return;
  }
  if (block > double(pool)) RaiseError(1505, "BLOCK", block, FormatToString("<=%ld", pool).c_str());
  // The fixed-length methods use whole entries, so a length of 4.7 becomes 4.
  const auto w = static_cast<int64_t>(block);
  // n / w rounded up: n = 10 and w = 4 give 9 / 4 + 1 = 3 blocks, of which the last supplies just
  // 2 entries.
  const int64_t B = (n - 1) / w + 1;
  std::vector<int32_t> starts(B);
  if (method == kBlocksNonOverlapping) {
    // Draws block numbers and turns them into starting entries. With a pool of 10 and w = 4 the
    // numbers are 0 and 1, the starts lo and lo + 4, and the pool's last 2 entries belong to no
    // block. The check of block against the pool keeps pool / w at 1 or more.
    DrawRandomIntegers(starts.data(), B, 0, static_cast<int32_t>(pool / w - 1), true);
    for (int32_t& s : starts) s = static_cast<int32_t>(w * s + lo);
  } else {
    // The latest start is hi - w + 1, so that a full block still ends at hi.
    DrawRandomIntegers(starts.data(), B, lo, static_cast<int32_t>(hi - w + 1), true);
  }
  // Entry k takes offset k % w in block k / w: with w = 4, k = 5 reads starts[1] + 1.
  for (int64_t k = 0; k < n; ++k) out[range.first + k] = static_cast<int32_t>(starts[k / w] + k % w);
}

void RunSeed() { SeedRandomGenerator(SlotGiven(1) ? SlotInteger(1, 0) : 0); }

namespace {

// Order statistics of the valid values of x over the range and mask (and
// where `also` is valid), found by selection.
struct SortedValues {
  // Zero means that no value qualified; the statistics below then stay at 0 and carry no
  // information, so callers test count first.
  int32_t count = 0;
  double min = 0, q01 = 0, q25 = 0, q75 = 0, q99 = 0, max = 0;
  double Bandwidth() const { return DefaultKernelBandwidth(count, q01, q25, q75, q99); }
};
// Gathers the values in a vector of its own, so the selection works on a copy and leaves x alone.
// Passing `also` drops the x values whose partner is missing, which keeps the statistics to the
// pairs a regression can use.
SortedValues SortValid(const EntryValues& x, const EntryRange& range, const EntryValues* also) {
  std::vector<double> v;
  for (int64_t t = range.first; t <= range.last; ++t) {
    const double value = ViewValueAt(x, t);
    if (RangeUsesEntry(&range, t) && IsValidValue(value) && (!also || IsValidValue(ViewValueAt(*also, t))))
      v.push_back(value);
  }
  SortedValues s;
  s.count = static_cast<int32_t>(v.size());
  if (v.empty()) return s;
  // The order of these fractions fixes which element of out goes to which field below.
  static const double p[6] = {0.0, 0.01, 0.25, 0.75, 0.99, 1.0};
  double out[6];
  FractilesBySelection(v.data(), s.count, p, 6, out);
  s.min = out[0];
  s.q01 = out[1];
  s.q25 = out[2];
  s.q75 = out[3];
  s.q99 = out[4];
  s.max = out[5];
  return s;
}

// Grid points and the entries they sit at: first..first + points.size() - 1.
struct Grid {
  int32_t first = 1;
  std::vector<double> points;
  // One less than first when there are no points.
  int32_t last() const { return first + static_cast<int32_t>(points.size()) - 1; }
};

// The grid series' valid entries under the SMPL.
Grid InputGrid(SeriesRecord* series) {
  EntryRange r;
  RangeInitUnset(&r);
  SeriesValidRange(series, &r);
  if (r.last < r.first || r.first < 1) RaiseError(510);
  if (IsSmplSet()) {
    EntryRange smpl;
    RangeInitUnset(&smpl);
    GetSmplRange(&smpl);
    if (smpl.first != kRangeUnset) r.first = std::max(r.first, smpl.first);
    if (smpl.last != kRangeUnset) r.last = std::min(r.last, smpl.last);
    if (r.last < r.first) RaiseError(510);
  }
  Grid g;
  g.first = r.first;
  for (int64_t t = r.first; t <= r.last; ++t) g.points.push_back(SeriesValueAt(series, static_cast<int32_t>(t)));
  return g;
}

// Both ends are grid points: lo = 0, hi = 1 and G = 5 give 0, 0.25, 0.5, 0.75, 1. A single point
// sits at lo, which avoids dividing by G - 1 = 0.
Grid EvenGrid(double lo, double hi, int32_t G) {
  Grid g;
  g.points.resize(G);
  for (int32_t k = 0; k < G; ++k) g.points[k] = G > 1 ? lo + k * (hi - lo) / (G - 1) : lo;
  return g;
}

// Clears the series and writes the values at the grid's entries.
void WriteAtGrid(SeriesRecord* series, const Grid& grid, const double* values) {
  if (!series) return;
  // Clearing first keeps values of an earlier, longer grid from surviving beyond the new one.
  SeriesClear(series);
  const EntryValues out = PrepareSeriesWrite(series, grid.first, grid.last()).As<double>();
  for (size_t k = 0; k < grid.points.size(); ++k) out[grid.first + int64_t(k)] = values[k];
}

// The given bandwidth if there is one, else the default from the order statistics. The negated
// test refuses NaN along with zero and negative values.
double BandwidthOption(int option, const SortedValues& sorted) {
  if (!OptionGiven(option)) return sorted.Bandwidth();
  const double h = OptionReal(option, 0.0);
  if (!(h > 0.0)) RaiseError(1505, "BANDWIDTH", h, ">0");
  return h;
}

// ---- DENSITY -----------------------------------------------------------------------
OptionList g_density_options;
enum { kDenTyp, kDenGri, kDenBan, kDenMax, kDenWei, kDenSmp, kDenDer, kDenPri, kDenCou };
// The seventh TYP choice; the six before it are kernels and are handed on by number to
// KernelDensityOnGrid.
constexpr int32_t kHistogram = 7;
enum { kGridAutomatic = 1, kGridInput };

}  // namespace

// Settles the grid first, then estimates at its points by kernel or by bins, and stores and prints
// the result. Slot 4 holds the grid series and slot 5 the density series; both may be absent.
void RunDensity() {
  SeriesRecord* s = SlotSeries(1);
  if (!s) RaiseError(403, "DENSITY", "series");
  EntryRange range = SlotRange(2, s);
  TrimRangeToSeries(&range, s, 0);
  BuildMaskFromExpression(&range, CodeOption(kDenSmp));
  RangeRequireEntries(&range);
  EntryValues weights;
  if (CodeOption(kDenWei)) weights = EvaluateExpressionOverRange(&range, CodeOption(kDenWei), 2);
  const EntryValues x = SeriesValues(s, range.first, range.last);
  const SortedValues sorted = SortValid(x, range, nullptr);
  if (sorted.count == 0) RaiseError(510);
  const int32_t type = OptionInt(kDenTyp);
  const bool histogram = type == kHistogram;
  const int32_t max_option = IntegerOption(kDenMax, 0);
  SeriesRecord* grid_series = SlotSeries(4);
  Grid grid;
  // Asking for an input grid without naming a grid series falls through to the automatic grid.
  if (OptionInt(kDenGri) == kGridInput && grid_series) {
    grid = InputGrid(grid_series);
  } else {
    double lo = sorted.min, hi = sorted.max;
    int32_t G = max_option >= 1 ? max_option : 100;
    if (histogram) {
      const int64_t v = sorted.count;
      const double iqr = sorted.q75 - sorted.q25;
      // The bin count is the data's span divided by a bin width of 2 * iqr / cbrt(v), the
      // Freedman-Diaconis rule. With v = 1000, a span of 6 and iqr = 1.5 it is 10 * 6 * 0.5 / 1.5
      // = 20. A zero iqr would divide by zero, so 10 is used instead.
      int64_t b = iqr > 0.0 ? static_cast<int64_t>(std::trunc(std::cbrt(double(v)) * (hi - lo) * 0.5 / iqr)) : 10;
      // Small results are raised to 10, or to the number of values if that is less; the cap on the
      // next line limits the grid's size.
      if (b < 10) b = std::min<int64_t>(v, 10);
      b = std::min<int64_t>(b, 100000);
      // The axis routine gets a band to choose from, not one exact count: b = 20 allows 15 to 25,
      // and MAX = 20 allows 12 to 20. Integer division can take the lower limit to 0, hence the
      // floor of 1 in the call.
      const int upper = max_option >= 1 ? max_option : static_cast<int>(5 * b / 4);
      const int lower = max_option >= 1 ? 3 * max_option / 5 : static_cast<int>(3 * b / 4);
      AxisScale axis;
      PickAxisScale(lo, hi, std::max(lower, 1), std::max(upper, 1), axis, false);
      // One more point than intervals; lo and hi then move from the data's extremes to the ends of
      // the axis.
      G = axis.labels + 1;
      GetAxisRange(axis, &lo, &hi);
    }
    grid = EvenGrid(lo, hi, G);
    // Stores the automatic grid, so that the density can be read against it.
    if (grid_series) WriteAtGrid(grid_series, grid, grid.points.data());
  }
  const auto G = static_cast<int32_t>(grid.points.size());
  const double h = histogram ? 0.0 : BandwidthOption(kDenBan, sorted);
  std::vector<double> density(G, MissingValue), derivative(G, 0.0);
  SeriesRecord* derivative_series = SeriesOption(kDenDer);
  const EntryValues* w = weights ? &weights : nullptr;
  double* edges = nullptr;
  // Counts need bins, so COU takes this path even when TYP names a kernel. It also sets edges,
  // which the report uses to tell the two layouts apart.
  if (histogram || Switch(kDenCou)) {
    HistogramDensity(x, &range, grid.points.data(), G, density.data(), &edges, w, Switch(kDenCou), false);
  } else {
    KernelDensityOnGrid(x, &range, grid.points.data(), G, type, h, density.data(),
                        derivative_series ? derivative.data() : nullptr, w);
  }
  if (SlotSeries(5)) WriteAtGrid(SlotSeries(5), grid, density.data());
  if (derivative_series) WriteAtGrid(derivative_series, grid, derivative.data());
  // A histogram has no bandwidth, so %EBW keeps its former value.
  if (!histogram) SetReservedValue("%EBW", h);
  if (!Switch(kDenPri)) return;
  ScopedReport report;
  ReportTable& t = report.table;
  const bool bins = edges != nullptr;
  const char* const headers[] = {"From", "to", "Density"};
  int32_t c = 0;
  if (bins) {
    for (const char* text : headers) ReportSetText(t, 0, c++, ReportFlagRight, kReportNoSpan, text);
  } else {
    ReportSetText(t, 0, 0, ReportFlagRight, kReportNoSpan, "Value");
    ReportSetText(t, 0, 1, ReportFlagRight, kReportNoSpan, "Density");
  }
  for (int32_t k = 0; k < G; ++k) {
    if (bins) {
      // Bin k runs from edges[k] to edges[k + 1], so G bins read G + 1 edges.
      ReportSetReal(t, k + 1, 0, ReportFlagRight, edges[k]);
      ReportSetReal(t, k + 1, 1, ReportFlagRight, edges[k + 1]);
      ReportSetReal(t, k + 1, 2, ReportFlagRight, density[k]);
    } else {
      ReportSetReal(t, k + 1, 0, ReportFlagRight, grid.points[k]);
      ReportSetReal(t, k + 1, 1, ReportFlagRight, density[k]);
    }
  }
  const int32_t value_columns = bins ? 2 : 1;
  // The value or edge columns share one format and the density gets its own, since their
  // magnitudes are unrelated.
  ReportChooseBlockFormat(t, 1, G, 0, value_columns - 1, 8);
  ReportChooseBlockFormat(t, 1, G, value_columns, value_columns, 8);
  ReportFitColumnWidths(t, kReportAllColumns);
  ShowInstructionReport(t, true, "");
}

namespace {
// ---- NPREG -------------------------------------------------------------------------
OptionList g_npreg_options;
enum { kNprTyp, kNprGri, kNprBan, kNprFra, kNprMax, kNprMet, kNprSmp, kNprSpr };
enum { kMethodNadarayaWatson = 1, kMethodLowess, kMethodNearest };
}  // namespace

// Fits y on x at the grid's points and stores the curve at the grid's entries. Two series come
// before the range, so the grid is in slot 5 and the fit in slot 6; unlike in DENSITY both are
// required.
void RunNonparametricRegression() {
  SeriesRecord* ys = SlotSeries(1);
  SeriesRecord* xs = SlotSeries(2);
  if (!ys || !xs) RaiseError(403, "NPREG", "series");
  SeriesRecord* grid_series = SlotSeries(5);
  SeriesRecord* fitted_series = SlotSeries(6);
  if (!grid_series) RaiseError(403, "NPREG", "grid");
  if (!fitted_series) RaiseError(403, "NPREG", "fit");
  EntryRange range = SlotRange(3, ys);
  TrimRangeToSeries(&range, ys, 0);
  TrimRangeToSeries(&range, xs, 0);
  BuildMaskFromExpression(&range, CodeOption(kNprSmp));
  RangeRequireEntries(&range);
  const EntryValues y = SeriesValues(ys, range.first, range.last);
  const EntryValues x = SeriesValues(xs, range.first, range.last);
  // Passing y limits the count, quartiles and extremes to entries where both series are valid, so
  // neither the automatic grid nor the bandwidth is stretched by points that cannot enter the fit.
  const SortedValues sorted = SortValid(x, range, &y);
  if (sorted.count == 0) RaiseError(510);
  Grid grid;
  if (OptionInt(kNprGri) == kGridInput) {
    grid = InputGrid(grid_series);
  } else {
    const int32_t G = IntegerOption(kNprMax, 0) >= 1 ? IntegerOption(kNprMax, 0) : 100;
    grid = EvenGrid(sorted.min, sorted.max, G);
    WriteAtGrid(grid_series, grid, grid.points.data());
  }
  const auto G = static_cast<int32_t>(grid.points.size());
  // Grid points that get no fit in the local branch, because their own value is missing, keep this
  // missing value.
  std::vector<double> fitted(G, MissingValue);
  if (OptionInt(kNprMet) == kMethodNadarayaWatson) {
    const double h = BandwidthOption(kNprBan, sorted);
    NadarayaWatsonFit(y, x, &range, fitted.data(), grid.points.data(), G, OptionInt(kNprTyp), h, nullptr);
    SetReservedValue("%EBW", h);
  } else {
    // The other two MET choices share this branch, where FRACTION takes the place of a bandwidth.
    const double fraction = OptionGiven(kNprFra) ? OptionReal(kNprFra, 0.5) : 0.5;
    if (!(fraction > 0.0)) RaiseError(1505, "FRACTION", fraction, ">0");
    // The local fit walks the grid upwards: fit the valid points in ascending
    // order, each result going back to its own entry.
    std::vector<int32_t> order;
    for (int32_t k = 0; k < G; ++k)
      if (IsValidValue(grid.points[k])) order.push_back(k);
    // For a grid of 3, missing, 1 the order becomes {2, 0}: the fit sees 1, 3 and its results go
    // back to positions 2 and 0, while position 1 stays missing. Equal points keep their entry
    // order.
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return grid.points[a] < grid.points[b]; });
    std::vector<double> points(order.size()), fits(order.size());
    for (size_t i = 0; i < order.size(); ++i) points[i] = grid.points[order[i]];
    LocalLinearNeighbourFit(y, x, &range, fits.data(), points.data(), static_cast<int32_t>(points.size()),
                            fraction);
    for (size_t i = 0; i < order.size(); ++i) fitted[order[i]] = fits[i];
  }
  WriteAtGrid(fitted_series, grid, fitted.data());
}

namespace {
constexpr ParamTemplateWord kSeries = TemplateWord(kParamSeries, kRealSeriesType);
constexpr ParamTemplateWord kIndexSeries = TemplateWord(kParamSeries, kIntegerSeriesType);
constexpr ParamTemplateWord kRange = TemplateWord(kParamRange, 0);
constexpr ParamTemplateWord kInteger = TemplateWord(kParamValue, kTypeInteger);
constexpr ParamTemplateWord kEntry = TemplateWord(kParamValue, kTypeEntryValue);
// A zero word ends each template. A range fills two slots, so the words after it are one slot
// further on than their place in the list suggests.
constexpr ParamTemplateWord kBootTemplate[] = {kIndexSeries, kRange, kEntry, kEntry, 0};
constexpr ParamTemplateWord kSeedTemplate[] = {kInteger, 0};
constexpr ParamTemplateWord kDensityTemplate[] = {kSeries, kRange, kSeries, kSeries, 0};
constexpr ParamTemplateWord kNpregTemplate[] = {kSeries, kSeries, kRange, kSeries, kSeries, 0};
}  // namespace

// Fills all three lists together. It is registered with each of the three instructions that have
// options, and since it assigns whole lists, running it again gives the same contents.
static void BuildResampleOptions() {
  const int32_t integer = TemplateWord(kParamValue, kTypeInteger);
  const int32_t real = TemplateWord(kParamValue, kTypeReal);
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  const std::initializer_list<const char*> kernels = {"EPA", "TRI", "GAU", "LOG", "FLA", "PAR"};
  // The entries must keep the order of the kBoo, kDen and kNpr enums, and the strings of a choice
  // the order of its constants.
  g_boot_options = {OptSwitch("REP", 1), OptTyped("BLO", real), OptChoice("MET", {"OVE", "NOO", "STA"}),
                    OptTyped("GEO", real)};
  g_density_options = {OptChoice("TYP", {"EPA", "TRI", "GAU", "LOG", "FLA", "PAR", "HIS"}),
                       OptChoice("GRI", {"AUT", "INP"}),
                       OptTyped("BAN", real),
                       OptTyped("MAX", integer),
                       OptTyped("WEI", per_entry),
                       OptTyped("SMP", per_entry),
                       OptTyped("DER", TemplateWord(kParamSetVariable, kRealSeriesType)),
                       OptSwitch("PRI"),
                       OptSwitch("COU")};
  g_npreg_options = {OptChoice("TYP", kernels),     OptChoice("GRI", {"AUT", "INP"}),
                     OptTyped("BAN", real),         OptTyped("FRA", real),
                     OptTyped("MAX", integer),      OptChoice("MET", {"NAD", "LOW", "NN"}),
                     OptTyped("SMP", per_entry),    OptTyped("SPR", per_entry)};
}

void RegisterResampleInstructions(void (*dispatcher)()) {
  RegisterInstruction(ins::BOO, kBootTemplate, &g_boot_options, dispatcher, BuildResampleOptions);
  // SEED takes no options, so it has neither a list nor a builder.
  RegisterInstruction(ins::SEE, kSeedTemplate, nullptr, dispatcher);
  RegisterInstruction(ins::DEN, kDensityTemplate, &g_density_options, dispatcher, BuildResampleOptions);
  RegisterInstruction(ins::NPR, kNpregTemplate, &g_npreg_options, dispatcher, BuildResampleOptions);
}
