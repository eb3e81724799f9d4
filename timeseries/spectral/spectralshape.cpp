// Spectral windows, tapers, seasonal masks and transfer functions.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/calendar/calendar.h"
#include "core/program/instable.h"
#include "core/program/options.h"
#include "core/program/progcodes.h"
#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "instructions/series/seriessupport.h"
#include "numerics/signal/complexmath.h"
#include "numerics/signal/fft.h"
#include "numerics/signal/spectral.h"
#include "timeseries/spectral/complexseries.h"

using namespace complexseries;

namespace {

constexpr double kPi = 3.141592653589793;

OptionList g_window_options;
// Positions in the window option list; they must follow the order used in
// BuildSpectralShapeOptions, as must the enums below.
enum { kWinWid, kWinTyp, kWinMas, kWinFor };
OptionList g_taper_options;
enum { kTapFra, kTapAff, kTapTyp };
OptionList g_transfer_options;
enum { kTrfEqu };

// The window's half-width and weights c_0 .. c_m for an input of n entries.
std::vector<double> WindowWeights(int64_t n, int32_t* half_width) {
  const int32_t given = OptionInt(kWinWid);
  int64_t width = given;
  std::vector<double> c;
  // Weights supplied through FOR replace the computed ones. They are the centre weight and one
  // side, as a row or a column.
  if (const auto* vector = static_cast<const ArrayDescriptor*>(OptionPointer(kWinFor))) {
    int32_t rows = 0, columns = 0;
    const auto* values = static_cast<const double*>(ArrayGetData(vector, &rows, &columns));
    const int64_t count = int64_t(rows) * columns;
    // A width of 7 needs (7 + 1) / 2 = 4 weights, c_0 to c_3. When the width is omitted, 4 weights
    // imply a width of 2 * 4 - 1 = 7.
    if (given != 0 && count != (int64_t(given) + 1) / 2) RaiseError(605, (given + 1) / 2, 1, rows, columns);
    if (given == 0) width = 2 * count - 1;
    // An empty vector gives a width of -1 and is rejected here, before any weight is copied.
    if (width < 1 || width > n)
      RaiseError(1501, "Option WIDTH", static_cast<int32_t>(width), 1, static_cast<int32_t>(n));
    *half_width = static_cast<int32_t>((width - 1) / 2);
    c.assign(values, values + *half_width + 1);
    return c;
  }
  // The default is truncated: n = 100 gives 7.5 and so 7, while n = 64 gives 6, which the step
  // below raises to 7.
  if (width == 0) width = static_cast<int64_t>(0.75 * std::sqrt(static_cast<double>(n)));
  if (width < 0 || width > n)
    RaiseError(1501, "Option WIDTH", static_cast<int32_t>(width), 1, static_cast<int32_t>(n));
  // An odd width leaves the same number of entries on both sides of the centre; 8 becomes 9, with
  // a half-width of 4.
  if (width % 2 == 0) ++width;
  *half_width = static_cast<int32_t>((width - 1) / 2);
  c.resize(static_cast<size_t>(*half_width) + 1);
  SpectralWindowWeights(OptionInt(kWinTyp) > 0 ? OptionInt(kWinTyp) : kWindowFlat, *half_width, c.data());
  return c;
}

}  // namespace

void ComplexWindow() {
  const InputRange in = ComplexInputRange(1, 2);
  // Both ends of an empty range hold the same marker, so count() would return 1. Preparing it
  // stops the instruction before that count is used.
  if (in.empty()) PrepareComplexRead(in.series, in.first, in.last);  // error 505
  const int64_t n = in.count();
  int32_t m = 0;
  const std::vector<double> c = WindowWeights(n, &m);
  const double edf = WindowEquivalentDf(c.data(), m);
  SetReservedValue("%EDF", edf);
  SetReservedValue("%EBW", kPi * edf / static_cast<double>(n));
  uint8_t* allowed = nullptr;
  // The mask is reduced to bytes before the input and output are prepared, since that may move
  // storage or the mask may itself be the output. A nonzero real part allows the ordinate; without
  // a mask, allowed stays null.
  if (auto* mask = static_cast<SeriesRecord*>(OptionPointer(kWinMas))) {
    PrepareComplexRead(mask, in.first, in.last);
    const Complex* flags = ComplexEntry(mask, in.first);
    allowed = static_cast<uint8_t*>(MemAllocTemp(n, 1));
    for (int64_t p = 0; p < n; ++p) allowed[p] = flags[p].re != 0.0;
  }
  // This call copies the input only when the output is moved. Smoothing also reads neighbouring
  // entries, so the case of the same position is copied separately next.
  ComplexInOut io = PrepareComplexInOut(in, 4, 5);
  // Every average reads unsmoothed ordinates.
  if (io.out == in.series && io.shift == 0) io.x = InputValues(in, true);
  CircularWindowAverage(io.x, n, c.data(), m, allowed, io.y);
}

// Multiplies the series by weights that rise at the start, are 1 in the middle and fall at the end
// as the mirror image. It settles its own range, because its defaults depend on zero values and
// not on the defined range.
void ComplexTaper() {
  InputRange in;
  in.series = SlotComplex(1);
  if (in.series == nullptr) RaiseError(506);
  const bool first_given = seriesinstr::SlotGiven(2), last_given = seriesinstr::SlotGiven(3);
  in.first = first_given ? Slot(2).value.i : 0;
  in.last = last_given ? Slot(3).value.i : 0;
  if (first_given && last_given && in.last < in.first) RaiseError(511, in.first, in.last);
  if (!first_given || !last_given) {
    // By default the taper leaves out leading and trailing zeros.
    int32_t alloc_first = 0, alloc_last = -1;
    // A series without storage keeps the range 0 to -1, so with both ends omitted the scans below
    // find nothing and error 510 follows.
    if (SeriesHasStorage(in.series)) SeriesGetAllocatedRange(in.series, &alloc_first, &alloc_last);
    auto zero = [&](int64_t t) {
      const auto* v = static_cast<const Complex*>(SeriesElementPtr(in.series, static_cast<int32_t>(t)));
      // An entry that has no address does not count as zero and so ends the scan.
      return v && v->re == 0.0 && v->im == 0.0;
    };
    // The scans work from the outside in and leave inner zeros alone: values 0, 0, 3, 0, 5, 0 in
    // entries 1 to 6 give the range 3 to 5. If all are zero, the start ends up past the last entry
    // and the end before the first, which raises error 510.
    if (!first_given) {
      int64_t t = alloc_first;
      while (t <= alloc_last && zero(t)) ++t;
      in.first = static_cast<int32_t>(t);
    }
    if (!last_given) {
      int64_t t = alloc_last;
      while (t >= alloc_first && zero(t)) --t;
      in.last = static_cast<int32_t>(t);
    }
    if (in.last < in.first) RaiseError(510);
  }
  const int64_t n = in.count();
  const int32_t given = OptionInt(kTapAff);
  int64_t k = given;
  // A nonzero AFF sets the number of tapered entries at each end directly, and FRA is then not
  // read.
  if (given == 0) {
    const double fraction = OptionReal(kTapFra, 0.25);
    if (!IsValidValue(fraction)) RaiseError(1505, "FRACTION", fraction, "a number");
    // Truncated towards zero; anything past N tapers N/2 anyway.
    const double length = static_cast<double>(n) * fraction + 0.00001;
    // The small amount added to the product keeps one that falls just short of a whole number from
    // losing an entry. The limits are applied before the cast, because converting a double that
    // does not fit the integer type is undefined. With n = 10 and a fraction of 0.25, 2.5 becomes
    // 2.
    k = length > static_cast<double>(n) ? n
                                         : static_cast<int64_t>(std::max(length, static_cast<double>(INT32_MIN)));
  }
  if (k < 0) RaiseError(1501, "Taper Width", static_cast<int32_t>(k), 0, static_cast<int32_t>(n / 2));
  // Half the range is the most each ramp can take without overlapping the other: n = 10 with k = 7
  // uses 5.
  const int32_t length = static_cast<int32_t>(std::min(k, n / 2));
  const int shape = OptionInt(kTapTyp) > 0 ? OptionInt(kTapTyp) : kTaperTrapezoid;
  const ComplexInOut io = PrepareComplexInOut(in, 4, 5);
  std::vector<double> ramp(static_cast<size_t>(length));
  TaperRamp(shape, length, ramp.data());
  double squares = 0.0;
  for (int64_t q = 0; q < n; ++q) {
    double a = 1.0;
    // The end reads the ramp backwards. With n = 10 and length 2, offsets 0 and 1 use ramp[0] and
    // ramp[1], and offsets 8 and 9 use ramp[1] and ramp[0]. A length of 0 leaves every weight at
    // 1.
    if (q < length) a = ramp[static_cast<size_t>(q)];
    else if (q >= n - length) a = ramp[static_cast<size_t>(n - 1 - q)];
    io.y[q] = Complex{a * io.x[q].re, a * io.x[q].im};
    squares += a * a;
  }
  // The sum of squared weights equals n when nothing is tapered and shrinks as the ramps grow.
  SetReservedValue("%SCALETAP", squares);
  // The share passed on is the length actually used, after truncation and the limit of half the
  // range, not the requested fraction.
  SetReservedValue("%KAPPA", TaperKappa(shape, static_cast<double>(length) / static_cast<double>(n)));
}

// Fills the output with ones and then zeroes bands of equal width at regular spacing. Slot 4 holds
// the spacing, slot 5 the width and slot 6 the centre of a band.
void ComplexSeasonalMask() {
  ComplexOutput out = ComplexOutputRange();
  const int64_t length = DefaultComplexLength;
  const int64_t periods =
      CurrentCalendar.kind == kFreqPerYear && CurrentCalendar.param > 0 ? CurrentCalendar.param : 1;
  const int64_t centre = seriesinstr::SlotInteger(6, 1);
  // A negative spacing counts as not given. With length 240 and 12 periods per year the default is
  // 20, and the default width is 20 / 6 = 3.
  const int64_t spacing = seriesinstr::SlotGiven(4) && Slot(4).value.i >= 0 ? Slot(4).value.i : length / periods;
  // Spacing divides below, so zero must be refused; it also arises by default when the periods
  // outnumber the length.
  if (spacing == 0) RaiseError(1501, "Spacing", 0, 1, static_cast<int32_t>(length));
  int64_t width = seriesinstr::SlotGiven(5) && Slot(5).value.i >= 0 ? Slot(5).value.i : spacing / 6;
  // An odd width makes the band symmetric about its centre, and a width of 0 becomes 1.
  if (width % 2 == 0) ++width;
  const int64_t half = width / 2;
  PrepareComplexOutput(&out);
  std::fill(out.y, out.y + out.n(), Complex{1.0, 0.0});
  int64_t first = out.first, last = out.last;
  // Keeps the band around entry 1 out of the mask when the centre given is a later one. With
  // spacing 20, width 3 and length 240, centre 1 zeroes entries 1, 2, 20 to 22 and so on up to
  // 240. Centre 21 restricts the loop to entries 4 to 237, so 1, 2 and 240 stay at 1.
  if (out.first == 1 && centre > 1 && centre > width) {
    first = 1 + width;
    last = out.last - width;
  }
  // The remainder takes the sign of the dividend: entries below the first
  // band count as inside one.
  for (int64_t t = first; t <= last; ++t)
    if ((t + (centre / spacing) * spacing + half - centre) % spacing < width) out.y[t - out.first] = Complex{0.0, 0.0};
}

// Evaluates the lag polynomials of an equation at each frequency by Fourier transform. Its moving
// average terms, if present, form a denominator.
void ComplexTransferFunction() {
  auto* eq = static_cast<EquationRecord*>(OptionPointer(kTrfEqu));
  if (eq == nullptr) RaiseError(210, "TRFUNC", "EQUATION");
  EquationCheckDefined(eq, true);
  ComplexOutput out = ComplexOutputRange();
  const int64_t n = out.n();
  const double* coefficients = EquationCoefficients(eq);
  SeriesRecord* input = nullptr;
  bool moving_average = false;
  for (int32_t i = 0; i < eq->count; ++i) {
    SeriesRecord* s = eq->terms[i].series;
    const int32_t lag = eq->terms[i].lag;
    // Constant terms are passed over, so their coefficients have no influence on the result.
    if (s == ConstantSeries()) continue;
    // The lag later becomes a subscript into arrays of n entries, so it must lie strictly between
    // -n and n.
    if (lag <= -n || lag >= n) RaiseError(1501, "Lag", lag, static_cast<int32_t>(1 - n), static_cast<int32_t>(n - 1));
    if (s == MvgAvgeSeries()) {
      moving_average = true;
    } else if (input == nullptr) {
      input = s;
    } else if (s != input) {
      // Apart from the constant and moving average terms, a single input series is accepted.
      RaiseError(802);
    }
  }
  auto* re = static_cast<double*>(MemAllocTemp(n, sizeof(double)));
  auto* im = static_cast<double*>(MemAllocTemp(n, sizeof(double)));
  // The lag polynomial of the terms on one series, each at its lag (a lead
  // wraps to the end), by the transform; a later term at a lag replaces an
  // earlier one.
  auto polynomial = [&](SeriesRecord* series, double sign, double constant, Complex* result) {
    // The two calls share the work arrays, so each one has to clear what the other left.
    std::fill(re, re + n, 0.0);
    std::fill(im, im + n, 0.0);
    re[0] = constant;
    for (int32_t i = 0; i < eq->count; ++i) {
      if (eq->terms[i].series != series) continue;
      const int32_t lag = eq->terms[i].lag;
      // A dependent variable with coefficient 0.5 at lag 1 gives 1, -0.5, 0 and so on. With n = 8
      // a lead of one period, lag -1, goes to position 7. A term at lag 0 replaces the constant
      // set above.
      re[lag >= 0 ? lag : n + lag] = sign * coefficients[i];
    }
    FftMixedRadix(re, im, result, static_cast<int32_t>(n));
  };
  // Lags of the dependent variable give one minus their polynomial; any other input gives the
  // plain polynomial without the leading 1. With no input series at all, the numerator is just 1.
  const bool autoregressive = input == nullptr || input == EquationGetDependent(eq);
  PrepareComplexOutput(&out);
  polynomial(input, autoregressive ? -1.0 : 1.0, autoregressive ? 1.0 : 0.0, out.y);
  if (!moving_average) return;
  // The denominator needs its own storage, because out.y already holds the numerator.
  auto* denominator = static_cast<Complex*>(MemAllocTemp(n, sizeof(Complex)));
  polynomial(MvgAvgeSeries(), 1.0, 1.0, denominator);
  for (int64_t k = 0; k < n; ++k)
    out.y[k] = ComplexDivide(out.y[k].re, out.y[k].im, denominator[k].re, denominator[k].im);
}

static void BuildSpectralShapeOptions() {
  const int32_t integer = TemplateWord(kParamValue, kTypeInteger);
  const int32_t real = TemplateWord(kParamValue, kTypeReal);
  // The TYP position is passed on as the window type, so the order of these choices matters as
  // well as the order of the options.
  g_window_options = {OptTyped("WID", integer), OptChoice("TYP", {"FLA", "TEN", "QUA", "TRI"}),
                      OptTyped("MAS", kSeriesWord),
                      OptTyped("FOR", TemplateWord(kParamValue, TypeCompose(kTypeReal, kAggVector)))};
  g_taper_options = {OptTyped("FRA", real), OptTyped("AFF", integer), OptChoice("TYP", {"TRA", "COS"})};
  g_transfer_options = {OptTyped("EQU", TemplateWord(kParamValue, kTypeEquation))};
}

void RegisterSpectralShapeInstructions() {
  // The range takes slots 2 and 3, which puts spacing, width and centre in slots 4, 5 and 6, where
  // ComplexSeasonalMask reads them.
  static constexpr ParamTemplateWord kFormE[] = {kSeriesWord, kRangeWord, kIntegerWord, kIntegerWord, kEntryWord, 0};
  RegisterInstruction(ins::WIN, kFormA, &g_window_options, RunComplexSeriesInstruction, BuildSpectralShapeOptions);
  RegisterInstruction(ins::TAP, kFormA, &g_taper_options, RunComplexSeriesInstruction, BuildSpectralShapeOptions);
  RegisterInstruction(ins::CMA, kFormE, nullptr, RunComplexSeriesInstruction);
  RegisterInstruction(ins::TRF, kFormSeriesRange, &g_transfer_options, RunComplexSeriesInstruction, BuildSpectralShapeOptions);
}
