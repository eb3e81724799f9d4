// The complex-series transforms, element-wise functions, arithmetic,
// sampling and folding, polar form, extremes and constant fills.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/output.h"
#include "core/program/instable.h"
#include "core/program/options.h"
#include "core/program/progcodes.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "instructions/series/seriessupport.h"
#include "numerics/format/pictures.h"
#include "numerics/signal/complexmath.h"
#include "numerics/signal/fft.h"
#include "timeseries/spectral/complexseries.h"

using namespace complexseries;

namespace {

constexpr double kTwoPi = 6.283185307179586;

OptionList g_transform_options;  // FFT, IFT
// These enumerators are positions in the list above them, so their order must match the order in
// which BuildComplexTransformOptions adds the options. The same pairing holds for the lists and
// enums that follow.
enum { kFftWid };
OptionList g_accumulate_options;
enum { kCacSta };
OptionList g_scale_options;  // CSC and CMU
enum { kScaleSca };
OptionList g_interval_options;  // CSA
enum { kCsaInt };
OptionList g_fold_options;
enum { kFolFac };
OptionList g_polar_options;
enum { kPolPer };
OptionList g_extremes_options;
enum { kCxtPri, kCxtPar };

// The new start of slot n, else the input's start.
int64_t OutputStart(int n, const InputRange& in) {
  // The start is carried in 64 bits so that adding a range length to it cannot overflow before the
  // write is prepared.
  return seriesinstr::SlotGiven(n) ? int64_t(Slot(n).value.i) : int64_t(in.first);
}

// The principal square root; the near-real rule keeps exact roots of reals,
// and the root of a number with a negative real part is taken from its
// imaginary side, where no cancellation occurs.
Complex SquareRoot(double a, double b) {
  // The test holds when |b| is at most about one millionth of the modulus; b is then dropped. So
  // -4 + 0i gives exactly 0 + 2i, and 0 + 0i gives 0 here, which keeps the divisions below away
  // from a zero divisor.
  if (b * b <= 1e-12 * (a * a + b * b)) return a >= 0.0 ? Complex{std::sqrt(a), 0.0} : Complex{0.0, std::sqrt(-a)};
  const double modulus = std::hypot(a, b);
  // For 3 + 4i the modulus is 5, u = sqrt(8 / 2) = 2 and the imaginary part is 4 / 4 = 1, giving 2
  // + 1i.
  if (a >= 0.0) {
    const double u = std::sqrt((modulus + a) / 2.0);
    return Complex{u, b / (2.0 * u)};
  }
  // For -3 + 4i, v = sqrt(8 / 2) = 2 and the real part is 4 / 4 = 1, giving 1 + 2i. The real part
  // stays non-negative and the sign of b goes to the imaginary part, so -3 - 4i gives 1 - 2i.
  const double v = std::sqrt((modulus - a) / 2.0);
  return Complex{std::fabs(b) / (2.0 * v), b < 0.0 ? -v : v};
}

}  // namespace

// A part code other than the imaginary or modulus one falls back to the real part.
double complexseries::ComplexPart(const Complex& z, int part) {
  switch (part) {
    case kPartImaginary: return z.im;
    case kPartModulus: return ComplexAbs(z.re, z.im);
    default: return z.re;
  }
}

// Copies the input into separate real and imaginary work arrays before transforming, so the output
// may share storage with the input. FFT and IFT share the path and differ only in the scaling and
// conjugation before and after it.
void ComplexFourierTransform() {
  const bool inverse = CurrentInstructionCode == ins::IFT;
  const ComplexInOut io = PrepareFormA();
  const int64_t n = io.n();
  auto* re = static_cast<double*>(MemAllocTemp(n, sizeof(double)));
  auto* im = static_cast<double*>(MemAllocTemp(n, sizeof(double)));
  // The inverse is the forward transform of the conjugate over n, conjugated.
  for (int64_t j = 0; j < n; ++j) {
    re[j] = inverse ? io.x[j].re / n : io.x[j].re;
    im[j] = inverse ? -io.x[j].im / n : io.x[j].im;
  }
  const int32_t width = OptionInt(kFftWid);
  int64_t count = n;
  // A positive WID asks for only the first ordinates and takes the direct transform; a width above
  // n is cut to n. Entries of the output range past count are not computed on this path.
  if (width > 0) {
    count = std::min<int64_t>(width, n);
    // DirectDft transforms the conjugate of what it is given.
    for (int64_t j = 0; j < n; ++j) im[j] = -im[j];
    DirectDft(re, im, io.y, static_cast<int32_t>(n), static_cast<int32_t>(count));
  } else {
    FftMixedRadix(re, im, io.y, static_cast<int32_t>(n));
  }
  // Only the count entries just computed are conjugated; going on to n would flip the sign of
  // entries the direct transform never wrote.
  if (inverse)
    for (int64_t k = 0; k < count; ++k) io.y[k].im = -io.y[k].im;
}

// Each input entry is added to the running sum before the output entry at the same index is
// stored, so accumulating in place works.
void ComplexAccumulate() {
  const ComplexInOut io = PrepareFormA();
  Complex sum{0.0, 0.0};
  for (int64_t k = 0; k < io.n(); ++k) {
    sum.re += io.x[k].re;
    sum.im += io.x[k].im;
    io.y[k] = sum;
  }
  // With STA the sums are divided by the final total, which is known only after the first pass,
  // hence the second loop. Real inputs 1, 2, 5 accumulate to 1, 3, 8 and become 0.125, 0.375, 1.
  if (seriesinstr::Switch(kCacSta))
    for (int64_t k = 0; k < io.n(); ++k) io.y[k] = ComplexDivide(io.y[k].re, io.y[k].im, sum.re, sum.im);
}

void ComplexElementwise() {
  const int32_t code = CurrentInstructionCode;
  const ComplexInOut io = PrepareFormA();
  for (int64_t k = 0; k < io.n(); ++k) {
    // Both parts are taken into locals first, because x and y can address the same entry when the
    // instruction works in place.
    const double a = io.x[k].re, b = io.x[k].im;
    switch (code) {
      case ins::CEX: io.y[k] = ComplexExp(a, b); break;
      case ins::CLN: io.y[k] = ComplexLog(a, b); break;
      case ins::CSQ: io.y[k] = SquareRoot(a, b); break;
      case ins::CON: io.y[k] = Complex{a, -b}; break;
      // CMV arrives here and copies the entry unchanged, which with a newstart moves the series.
      default: io.y[k] = Complex{a, b}; break;
    }
  }
}

void ComplexScale() {
  // The factor is real, so both parts scale alike; without SCA it is 1 and the instruction is a
  // plain copy.
  const double c = OptionReal(kScaleSca, 1.0);
  const ComplexInOut io = PrepareFormA();
  for (int64_t k = 0; k < io.n(); ++k) io.y[k] = Complex{c * io.x[k].re, c * io.x[k].im};
}

void ComplexSample() {
  const InputRange in = ComplexInputRange(1, 2);
  // An interval that is absent, zero or negative becomes 1, which also keeps the division below
  // valid.
  const int32_t r = std::max(OptionInt(kCsaInt), 1);
  // m is the offset of the last sample, not the number of samples. Range 1 to 10 with interval 3
  // gives m = 9 / 3 = 3, so entries 1, 4, 7 and 10 go to start through start + 3.
  const int64_t m = (int64_t(in.last) - in.first) / r;
  SeriesRecord* out = SlotComplex(4) ? SlotComplex(4) : in.series;
  const int64_t start = OutputStart(5, in);
  PrepareComplexWrite(out, start, start + m);
  PrepareComplexRead(in.series, in.first, in.last);
  // The input is copied whenever the output is the same series, since a later newstart could
  // otherwise overwrite entries still to be sampled.
  const Complex* x = InputValues(in, out == in.series);
  Complex* y = ComplexEntry(out, start);
  for (int64_t k = 0; k <= m; ++k) y[k] = x[k * r];
}

void ComplexFold() {
  const InputRange in = ComplexInputRange(1, 2);
  const int32_t f = std::max(OptionInt(kFolFac), 1);
  const int64_t n = in.count();
  // d is the count divided by the factor, rounded up. Ten entries folded by 3 give d = 9 / 3 + 1 =
  // 4; a factor of n or more gives 1, and the whole range is summed into one entry.
  const int64_t d = (int64_t(in.last) - in.first) / f + 1;
  SeriesRecord* out = SlotComplex(4) ? SlotComplex(4) : in.series;
  const int64_t start = OutputStart(5, in);
  PrepareComplexWrite(out, start, start + d - 1);
  PrepareComplexRead(in.series, in.first, in.last);
  const Complex* x = InputValues(in, out == in.series);
  Complex* y = ComplexEntry(out, start);
  for (int64_t k = 0; k < d; ++k) {
    // Terms past the end of the input range count 0.
    Complex sum{0.0, 0.0};
    // Steps through the positions that share k modulo d. With n = 10 and d = 4, k = 0 adds offsets
    // 0, 4 and 8, while k = 2 adds only 2 and 6.
    for (int64_t p = k; p < n; p += d) {
      sum.re += x[p].re;
      sum.im += x[p].im;
    }
    y[k] = sum;
  }
}

// Splits each entry into modulus and phase, stored as the real parts of two outputs with zero
// imaginary parts. Either output may be omitted, and both start at the same newstart.
void ComplexPolar() {
  const InputRange in = ComplexInputRange(1, 2);
  const int64_t shift = OutputStart(6, in) - in.first;
  SeriesRecord* modulus = SlotComplex(4);
  SeriesRecord* phase = SlotComplex(5);
  // Both outputs are prepared before the input and before any address is taken, because preparing
  // one series may move the storage of another.
  for (SeriesRecord* out : {modulus, phase})
    if (out) PrepareComplexWrite(out, in.first + shift, in.last + shift);
  PrepareComplexRead(in.series, in.first, in.last);
  const Complex* x = InputValues(in, modulus == in.series || phase == in.series);
  const bool periods = seriesinstr::Switch(kPolPer);
  const double n = static_cast<double>(in.count());
  Complex* m = modulus ? ComplexEntry(modulus, in.first + shift) : nullptr;
  Complex* p = phase ? ComplexEntry(phase, in.first + shift) : nullptr;
  for (int64_t k = 0; k < in.count(); ++k) {
    if (m) m[k] = Complex{ComplexAbs(x[k].re, x[k].im), 0.0};
    if (!p) continue;
    double phi = ComplexArg(x[k].re, x[k].im);
    // t is the input's own entry number, not the output's, so a newstart does not change which
    // frequency an entry stands for.
    const int64_t t = in.first + k;
    // Entry t stands for frequency 2 pi (t - 1) / n, and dividing the phase by it turns radians
    // into periods. With n = 8, t = 3 and a phase of pi / 2 the result is 2 / 2 = 1. Entry 1 has
    // frequency zero and keeps its phase undivided.
    if (periods && t > 1) phi = phi * (n / kTwoPi) / static_cast<double>(t - 1);
    p[k] = Complex{phi, 0.0};
  }
}

void ComplexExtremes() {
  const InputRange in = ComplexInputRange(1, 2);
  // The search below starts from x[0], so a range without entries has to stop here.
  if (in.empty() || in.count() <= 0) RaiseError(510);
  PrepareComplexRead(in.series, in.first, in.last);
  const Complex* x = ComplexEntry(in.series, in.first);
  const int part = OptionInt(kCxtPar) > 0 ? OptionInt(kCxtPar) : kPartReal;
  // Both extremes start at the first entry and change only on a strict comparison, so the earliest
  // of equal values is the one reported.
  double highest = ComplexPart(x[0], part), lowest = highest;
  int64_t high = 0, low = 0;
  for (int64_t k = 1; k < in.count(); ++k) {
    const double v = ComplexPart(x[k], part);
    if (v > highest) {
      highest = v;
      high = k;
    } else if (v < lowest) {
      lowest = v;
      low = k;
    }
  }
  // The offsets count from the start of the range and are turned back into entry numbers: offset 2
  // in a range starting at entry 5 is entry 7.
  const int32_t high_entry = static_cast<int32_t>(in.first + high), low_entry = static_cast<int32_t>(in.first + low);
  SetReservedValue("%MAXENT", high_entry);
  SetReservedValue("%MAXIMUM", highest);
  SetReservedValue("%MINENT", low_entry);
  SetReservedValue("%MINIMUM", lowest);
  // The reserved values are set before this test, so they are available even when printing is off.
  if (!seriesinstr::Switch(kCxtPri)) return;
  static const char* const kPartNames[] = {"Real Part", "Imaginary Part", "Absolute Value"};
  // part runs from 1, hence the - 1; the names must stay in the order of the PAR choices.
  OutputPrintf("Extreme Values of %s of Series %s\n", kPartNames[part - 1], SeriesGetName(in.series));
  // One format is picked for both values so that the two printed lines agree.
  const std::string format = PickCommonNumberFormatV(15, {highest, lowest});
  OutputPrintf("Minimum Value is %Y at Entry %ld\n", format.c_str(), lowest, low_entry);
  OutputPrintf("Maximum Value is %Y at Entry %ld\n\n", format.c_str(), highest, high_entry);
}

void ComplexFillConstant() {
  // CUN fills with 1 + 0i; the other instruction sent here, CZE, fills with zeros.
  const Complex value{CurrentInstructionCode == ins::CUN ? 1.0 : 0.0, 0.0};
  const ComplexOutput out = PrepareComplexOutputRange();
  std::fill(out.y, out.y + out.n(), value);
}

// Combines two series entry by entry over one common range, with the output in slot 5 and the
// newstart in slot 6.
void ComplexArithmetic() {
  const int32_t code = CurrentInstructionCode;
  InputRange in = ComplexInputRange(1, 3);
  SeriesRecord* second = SlotComplex(2);
  if (second == nullptr) RaiseError(506);
  // Defaulted ends keep to the second input's defined entries as well.
  if (!in.empty() && (in.firstDefaulted || in.lastDefaulted)) {
    int32_t first = 0, last = 0;
    SeriesGetDefinedRange(second, &first, &last);
    if (first == 0 && last == 0) {
      in.first = in.last = kRangeEmpty;
    } else {
      // Only defaulted ends are narrowed; an end the user gave stays as it is. Inputs defined over
      // 1 to 100 and 11 to 120 with no range given are combined over 11 to 100. Ranges that do not
      // overlap become empty, which preparing reports as an error.
      if (in.firstDefaulted) in.first = std::max(in.first, first);
      if (in.lastDefaulted) in.last = std::min(in.last, last);
      if (in.last < in.first) in.first = in.last = kRangeEmpty;
    }
  }
  const ComplexInOut io = PrepareComplexInOut(in, 5, 6, second);
  // Only CMU has options: the others must not read the block.
  const double c = code == ins::CMU ? OptionReal(kScaleSca, 1.0) : 1.0;
  for (int64_t k = 0; k < io.n(); ++k) {
    // Both operands are copied out before the store, since the output may be either input at the
    // same position.
    const Complex x = io.x[k], y = io.x2[k];
    switch (code) {
      case ins::CAD: io.y[k] = Complex{x.re + y.re, x.im + y.im}; break;
      case ins::CSU: io.y[k] = Complex{x.re - y.re, x.im - y.im}; break;
      case ins::CMU:
        // This is x times the conjugate of y, scaled by c. For x = 1 + 2i, y = 3 + 4i and c = 1 it
        // gives (3 + 8) + (6 - 4)i = 11 + 2i.
        io.y[k] = Complex{c * (x.re * y.re + x.im * y.im), c * (x.im * y.re - x.re * y.im)};
        break;
      default: io.y[k] = ComplexDivide(x.re, x.im, y.re, y.im); break;
    }
  }
}

// Fills every list of this group in one call. Each list is assigned afresh, so running it again
// for another instruction leaves the same contents.
static void BuildComplexTransformOptions() {
  const int32_t integer = TemplateWord(kParamValue, kTypeInteger);
  const int32_t real = TemplateWord(kParamValue, kTypeReal);
  g_transform_options = {OptTyped("WID", integer)};
  g_accumulate_options = {OptSwitch("STA")};
  g_scale_options = {OptTyped("SCA", real)};
  g_interval_options = {OptTyped("INT", integer)};
  g_fold_options = {OptTyped("FAC", integer)};
  g_polar_options = {OptSwitch("PER")};
  g_extremes_options = {OptSwitch("PRI", 1), OptChoice("PAR", {"REA", "IMA", "ABS"})};
}

void RegisterComplexTransformInstructions() {
  // A range word takes two slots, so the series words after it are slots 4 and 5 and the entry
  // word is slot 6, as ComplexPolar reads them. In kFormF the two leading series move the range to
  // slots 3 and 4. The arrays are static so that they outlive this call.
  static constexpr ParamTemplateWord kFormB[] = {kSeriesWord, kRangeWord, kSeriesWord, kSeriesWord, kEntryWord, 0};
  static constexpr ParamTemplateWord kFormF[] = {kSeriesWord, kSeriesWord, kRangeWord, kSeriesWord, kEntryWord, 0};
  RegisterInstruction(ins::FFT, kFormA, &g_transform_options, RunComplexSeriesInstruction, BuildComplexTransformOptions);
  RegisterInstruction(ins::IFT, kFormA, &g_transform_options, RunComplexSeriesInstruction, BuildComplexTransformOptions);
  RegisterInstruction(ins::CAC, kFormA, &g_accumulate_options, RunComplexSeriesInstruction, BuildComplexTransformOptions);
  // These take no options, so they pass no list and no builder, and their handler must not read
  // option values.
  for (const int32_t code : {ins::CEX, ins::CLN, ins::CMV, ins::CSQ, ins::CON})
    RegisterInstruction(code, kFormA, nullptr, RunComplexSeriesInstruction);
  RegisterInstruction(ins::CSC, kFormA, &g_scale_options, RunComplexSeriesInstruction, BuildComplexTransformOptions);
  RegisterInstruction(ins::CSA, kFormA, &g_interval_options, RunComplexSeriesInstruction, BuildComplexTransformOptions);
  RegisterInstruction(ins::FOL, kFormA, &g_fold_options, RunComplexSeriesInstruction, BuildComplexTransformOptions);
  RegisterInstruction(ins::POL, kFormB, &g_polar_options, RunComplexSeriesInstruction, BuildComplexTransformOptions);
  RegisterInstruction(ins::CXT, kFormSeriesRange, &g_extremes_options, RunComplexSeriesInstruction, BuildComplexTransformOptions);
  RegisterInstruction(ins::CUN, kFormSeriesRange, nullptr, RunComplexSeriesInstruction);
  RegisterInstruction(ins::CZE, kFormSeriesRange, nullptr, RunComplexSeriesInstruction);
  for (const int32_t code : {ins::CAD, ins::CSU, ins::CDI})
    RegisterInstruction(code, kFormF, nullptr, RunComplexSeriesInstruction);
  RegisterInstruction(ins::CMU, kFormF, &g_scale_options, RunComplexSeriesInstruction, BuildComplexTransformOptions);
}
