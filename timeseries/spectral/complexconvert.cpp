// Conversion between real and complex series, clearing and printing.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/program/envopts.h"
#include "core/program/instable.h"
#include "core/program/lagcards.h"
#include "core/program/options.h"
#include "core/program/progcodes.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "instructions/series/seriessupport.h"
#include "numerics/format/pictures.h"
#include "numerics/regression/rows.h"
#include "numerics/signal/complexmath.h"
#include "timeseries/spectral/complexseries.h"

using namespace complexseries;

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Each enum below gives the positions of the options in the list above it, so its order must match
// the order in which BuildComplexConversionOptions fills that list.
OptionList g_real_to_complex_options;
enum { kRtoPad, kRtoLab, kRtoEve };
OptionList g_complex_to_real_options;
enum { kCtoPar, kCtoInt };
OptionList g_print_options;
enum { kCprLc, kCprLen, kCprNum, kCprInt, kCprPic };
// These values are the places of the choices PER, ENT and FRE in the LC option, counted from 1;
// reordering either side would swap the labels.
enum { kLabelPeriod = 1, kLabelEntry = 2, kLabelFrequency = 3 };

// The two supplementary cards of RTO and CTO: the series to read, then as
// many series to write.
void ReadCardPairs(bool complex_first, std::vector<SeriesRecord*>* from, std::vector<SeriesRecord*>* to) {
  *from = ReadSeriesCard(complex_first, false);
  *to = ReadSeriesCard(!complex_first, true);
  // Both conversions pair the lists by index, so unequal lengths stop here, before any series is
  // touched.
  if (to->size() != from->size())
    RaiseError(703, static_cast<int32_t>(from->size()), static_cast<int32_t>(to->size()));
}

// The second card of RTO and CTO names the series written: a name not
// defined yet becomes a new series, in a compiled card as in a typed one.
int RealToComplexCardField(int32_t card, int32_t) { return card == 1 ? kSeriesWord : 0; }
int ComplexToRealCardField(int32_t card, int32_t) {
  return card == 1 ? TemplateWord(kParamSeries, TypeCompose(kTypeReal, kAggSeries)) : 0;
}

// Distance from an input entry to its output entry: with input from entry 5 and slot 3 set to 1 it
// is -4, so entry 5 lands on 1. Without slot 3 entries keep their numbers. It is worked out for
// each pair, since the first entry can differ between series.
int64_t NewStartShift(int first) {
  return seriesinstr::SlotGiven(3) ? int64_t(Slot(3).value.i) - first : 0;
}

}  // namespace

void RealToComplex() {
  std::vector<SeriesRecord*> reals, complexes;
  ReadCardPairs(false, &reals, &complexes);
  const bool pad = seriesinstr::Switch(kRtoPad), even = seriesinstr::Switch(kRtoEve);
  const int32_t length = DefaultComplexLength;
  int32_t count = 0;
  for (size_t i = 0; i < reals.size(); ++i) {
    SeriesRecord* r = reals[i];
    SeriesRecord* z = complexes[i];
    EntryRange range = seriesinstr::SlotRange(1, r);
    TrimRangeToSeries(&range, r, 0);
    SeriesPrepareRead(r, &range);
    // The target is cleared over 1 to length before the copy, so the copied values survive. EVE
    // needs this as much as PAD does: its mirror step reads and writes entries up to length even
    // when the input range is shorter.
    if ((pad || even) && length > 0) {
      PrepareComplexWrite(z, 1, length);
      ComplexSeriesClear(z);
      PrepareComplexWrite(z, 1, length);
    }
    const int64_t shift = NewStartShift(range.first);
    PrepareComplexWrite(z, range.first + shift, range.last + shift);
    const EntryValues values = seriesinstr::SeriesValues(r, range.first, range.last);
    Complex* y = ComplexEntry(z, range.first + shift);
    for (int64_t t = range.first; t <= range.last; ++t) {
      // A missing value enters the complex series as 0; the imaginary part is 0 for each copied
      // entry.
      const double v = ViewValueAt(values, t);
      y[t - range.first] = Complex{IsValidValue(v) ? v : 0.0, 0.0};
    }
    if (even && length > 0) {
      // w[0] is entry 1, so entry c takes entry length + 2 - c. With length 8, entries 8, 7 and 6
      // take 2, 3 and 4 while 1 and 5 stay; with length 7, entries 7, 6 and 5 take 2, 3 and 4.
      // Values copied earlier into the upper half are overwritten.
      Complex* w = ComplexEntry(z, 1);
      // Entry 1 + k takes entry 1 + L - k: zero and, for even L, L/2 + 1 keep theirs.
      for (int64_t c = length; 2 * c > int64_t(length) + 2; --c) w[c - 1] = w[length + 1 - c];
    }
    if (seriesinstr::Switch(kRtoLab)) SeriesSetName(z, SeriesGetName(r));
    // Counts the entries of the range, missing ones included. Each pair replaces the count, so
    // %NOBS ends up describing the last pair.
    count = range.last - range.first + 1;
  }
  SetReservedValue("%NOBS", count);
}

void ComplexToReal() {
  std::vector<SeriesRecord*> complexes, reals;
  ReadCardPairs(true, &complexes, &reals);
  const int part = OptionInt(kCtoPar) > 0 ? OptionInt(kCtoPar) : kPartReal;
  // At least 1, because the step divides the range length below.
  const int32_t r = std::max(OptionInt(kCtoInt), 1);
  for (size_t i = 0; i < complexes.size(); ++i) {
    const InputRange in = ComplexInputRange(complexes[i], 1);
    const int64_t shift = NewStartShift(in.first);
    // Index of the last output entry, counted from 0. Input 1 to 10 with a step of 3 gives m = 3:
    // entries 1, 4, 7 and 10 go to four consecutive output entries. The division drops a
    // remainder, so the reads stay within the input range.
    const int64_t m = (int64_t(in.last) - in.first) / r;
    const EntryValues out =
        seriesinstr::PrepareSeriesWrite(reals[i], in.first + shift, in.first + shift + m).As<double>();
    PrepareComplexRead(in.series, in.first, in.last);
    const Complex* x = ComplexEntry(in.series, in.first);
    // The two sides are indexed differently: out by entry number, x by distance from in.first.
    for (int64_t k = 0; k <= m; ++k) out[in.first + shift + k] = ComplexPart(x[k * r], part);
  }
}

namespace {
// The complex series listed from slot `first` on, else every one.
std::vector<SeriesRecord*> ListedOrAllComplex(int first) {
  // The caller passes the slot where its series list begins: 1 for CCL, 3 for CPR, whose first two
  // slots hold the range.
  if (ParameterCount() >= first) return seriesinstr::ListedSeries(first, true);
  int32_t count = 0;
  SeriesRecord** all = AllComplexSeriesList(&count);
  return std::vector<SeriesRecord*>(all, all + count);
}
}  // namespace

void ComplexClear() {
  for (SeriesRecord* z : ListedOrAllComplex(1)) {
    // A series with storage of its own is cleared over its allocated range; another one is first
    // set up over 1 to the default length. With a default length of 0 that set-up is skipped.
    int32_t first = 1, last = DefaultComplexLength;
    if (z->ownsStorage && SeriesHasStorage(z)) SeriesGetAllocatedRange(z, &first, &last);
    if (last >= first) PrepareComplexWrite(z, first, last);
    ComplexSeriesClear(z);
  }
}

namespace {

// Room for two 11-wide numbers and 3 further characters, the same 2 * width + 3 that ColumnFormat
// uses for a picture.
constexpr int kColumnWidth = 25;

struct PrintColumn {
  SeriesRecord* series;
  std::string format;
  int width;
};

// The picture's width and precision with the complex size letter and the
// column's own conversion.
std::string ComplexFormat(const std::string& real_format, char conversion) {
  // Drops the length letters along with the conversion: "%11.4lf" and conversion f become
  // "%11.4Zf".
  std::string f = real_format;
  while (!f.empty() && std::isalpha(static_cast<unsigned char>(f.back()))) f.pop_back();
  return f + "Z" + conversion;
}

// Picks one format for the whole series. The largest modulus bounds the size of both parts, and
// passing it with either sign makes the choice allow for a minus sign. A picture replaces width
// and precision, but the conversion letter still comes from the automatic choice.
PrintColumn ColumnFormat(SeriesRecord* z, const std::string& picture) {
  double largest = 0.0;
  int32_t first = 0, last = 0;
  SeriesGetDefinedRange(z, &first, &last);
  // A defined range of 0 to 0 means the series has no defined entries; largest then stays 0.
  if (first != 0 || last != 0)
    for (int64_t t = first; t <= last; ++t)
      if (const auto* v = static_cast<const Complex*>(SeriesElementPtr(z, static_cast<int32_t>(t))))
        largest = std::max(largest, ComplexAbs(v->re, v->im));
  const std::string real = PickCommonNumberFormatV(11, {largest, -largest});
  const char conversion = real.empty() ? 'f' : real.back();
  PrintColumn column{z, ComplexFormat(real, conversion), kColumnWidth};
  std::string text = picture;
  int width = 0, decimals = 0;
  if (!text.empty() && PictureToFormat(text, &width, &decimals)) {
    column.format = ComplexFormat(text, conversion);
    // Pictures narrower than 6 keep the default column: width 5 gives 13 and leaves 25, width 6
    // gives 15.
    if (2 * width + 3 > 14) column.width = 2 * width + 3;
  }
  return column;
}

// Entry 1 is frequency zero. With length 8, entry 3 has frequency 2 * 2 pi / 8 = 1.5708 and period
// 8 / 2 = 4. The offset applies to entry labels alone.
void PrintLabel(int kind, int64_t t, int64_t offset, int64_t length) {
  switch (kind) {
    case kLabelFrequency:
      OutputPrintf("%11.6lf%14t", static_cast<double>(t - 1) * kTwoPi / static_cast<double>(length));
      break;
    case kLabelPeriod:
      // Entry 1 would divide by zero, hence the word in place of a number.
      if (t == 1) OutputPrintf("  Infinite%14t");
      else OutputPrintf("%11.4lf%14t", static_cast<double>(length) / static_cast<double>(t - 1));
      break;
    default: OutputPrintf("%11d%14t", static_cast<int32_t>(t + offset)); break;
  }
}

void PrintBlock(const std::vector<PrintColumn>& block) {
  // The extreme starting values let any defined range replace them. An end given by the user is
  // kept; a missing end becomes the widest over the series of this block, so blocks may cover
  // different entries.
  int64_t first = seriesinstr::SlotGiven(1) ? Slot(1).value.i : INT64_MAX;
  int64_t last = seriesinstr::SlotGiven(2) ? Slot(2).value.i : INT64_MIN;
  for (const PrintColumn& c : block) {
    int32_t a = 0, b = 0;
    SeriesGetDefinedRange(c.series, &a, &b);
    if (a == 0 && b == 0) continue;
    if (!seriesinstr::SlotGiven(1)) first = std::min<int64_t>(first, a);
    if (!seriesinstr::SlotGiven(2)) last = std::max<int64_t>(last, b);
  }
  // No defined entries and no range: the header alone.
  if (first > last) first = last = 0;
  const int32_t interval = std::max(OptionInt(kCprInt), 1);
  // LEN sets the length behind periods and frequencies; absent or 0, the number of entries in the
  // printed span is used.
  const int64_t length = OptionGiven(kCprLen) && OptionInt(kCprLen) != 0 ? OptionInt(kCprLen) : last - first + 1;
  // NUM is the label of the first printed entry: with first 5 and NUM 1 the offset is -4, and
  // entry 5 is labelled 1.
  const int64_t offset = OptionGiven(kCprNum) ? int64_t(OptionInt(kCprNum)) - first : 0;
  const int kind = OptionInt(kCprLc) > 0 ? OptionInt(kCprLc) : kLabelEntry;
  OutputPrintf("\n\n   ENTRY%14t");
  for (const PrintColumn& c : block) OutputPrintf("%^*s", c.width, SeriesGetName(c.series));
  OutputPrintf("\n");
  // The test t > 0 ends the loop at once when first and last were set to 0 above. The 64-bit
  // counter can step past the largest 32-bit entry without overflow.
  for (int64_t t = first; t <= last && t > 0; t += interval) {
    PrintLabel(kind, t, offset, length);
    for (const PrintColumn& c : block) {
      int32_t a = 0, b = 0;
      SeriesGetDefinedRange(c.series, &a, &b);
      // The block's span can exceed that of a single series, so entries outside the series' own
      // defined range print as NA.
      const auto* v = (a != 0 || b != 0) && t >= a && t <= b
                          ? static_cast<const Complex*>(SeriesElementPtr(c.series, static_cast<int32_t>(t)))
                          : nullptr;
      if (v) OutputPrintf(c.format.c_str(), *v);
      else OutputPrintf("%^*s", c.width, "NA");
      OutputPrintf(" ");
    }
    OutputPrintf("\n");
  }
}

}  // namespace

void ComplexPrint() {
  const std::vector<SeriesRecord*> list = ListedOrAllComplex(3);
  // Entries before 1 hold nothing to print.
  if (!list.empty()) seriesinstr::SlotRange(1, list.front());
  // The label takes 14 characters and each column 26, the default width plus the space after it. A
  // 132-column page holds (132 - 14) / 26 = 4 series, and a wider one at most 5.
  const size_t per_block = static_cast<size_t>(std::min((OutputColumns - 14) / 26, 5));
  const std::string picture = seriesinstr::TextOption(kCprPic);
  for (size_t start = 0; start < list.size(); start += per_block) {
    std::vector<PrintColumn> block;
    for (size_t k = start; k < std::min(list.size(), start + per_block); ++k)
      block.push_back(ColumnFormat(list[k], picture));
    PrintBlock(block);
  }
  OutputPrintf("\n");
}

// Registered for RTO, CTO and CPR alike; each call assigns all three lists afresh, so repeated
// calls leave the same result.
static void BuildComplexConversionOptions() {
  const int32_t integer = TemplateWord(kParamValue, kTypeInteger);
  g_real_to_complex_options = {OptSwitch("PAD", 1), OptSwitch("LAB", 1), OptSwitch("EVE")};
  g_complex_to_real_options = {OptChoice("PAR", {"REA", "IMA", "ABS"}), OptTyped("INT", integer)};
  g_print_options = {OptChoice("LC", {"PER", "ENT", "FRE"}, 2), OptTyped("LEN", integer),
                     OptTyped("NUM", integer, kRangeUnset), OptTyped("INT", integer),
                     OptTyped("PIC", TemplateWord(kParamValue, kTypeString))};
}

void RegisterComplexConversionInstructions() {
  // Each form ends with 0. The range fills slots 1 and 2 and the entry slot 3, the numbers the
  // functions above read by position.
  static constexpr ParamTemplateWord kFormG[] = {kRangeWord, kEntryWord, 0};
  static constexpr ParamTemplateWord kFormH[] = {TemplateWord(kParamList, 0),
                                                 TemplateWord(kParamValue, kComplexSeriesType), 0};
  static constexpr ParamTemplateWord kFormI[] = {kRangeWord, TemplateWord(kParamList, 0),
                                                 TemplateWord(kParamValue, kComplexSeriesType), 0};
  RegisterInstruction(ins::RTO, kFormG, &g_real_to_complex_options, RunComplexSeriesInstruction, BuildComplexConversionOptions);
  RegisterInstruction(ins::CTO, kFormG, &g_complex_to_real_options, RunComplexSeriesInstruction, BuildComplexConversionOptions);
  SetCardFieldRule(ins::RTO, RealToComplexCardField);
  SetCardFieldRule(ins::CTO, ComplexToRealCardField);
  RegisterInstruction(ins::CCL, kFormH, nullptr, RunComplexSeriesInstruction);
  RegisterInstruction(ins::CPR, kFormI, &g_print_options, RunComplexSeriesInstruction, BuildComplexConversionOptions);
}
