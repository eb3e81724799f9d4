/*
 * Turns the parameter slots of a complex-series instruction into entry ranges, prepares the
 * series' storage and hands out the entry addresses that the handlers work on. A handler settles
 * its range first, then has the output prepared for writing and the input for reading, and takes
 * addresses last, because preparing can move storage. The input is copied where writing the output
 * would overwrite values not yet read. The dispatcher at the end sends the current instruction
 * code to its handler, and related codes share one handler that looks at the code again.
 */
#include "timeseries/spectral/complexseries.h"

#include <cstring>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/typecodes.h"
#include "core/lang/formulas.h"
#include "core/program/instable.h"
#include "core/program/lagcards.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "instructions/series/seriessupport.h"

namespace complexseries {

SeriesRecord* SlotComplex(int n) { return seriesinstr::SlotSeries(n); }

void PrepareComplexWrite(SeriesRecord* series, int64_t first, int64_t last) {
  if (series == nullptr) RaiseError(506);
  seriesinstr::PrepareSeriesWrite(series, first, last);
}

// The ends are already settled by the caller, so the range is passed with no defaults pending.
// There is no null check here, unlike in the write counterpart; callers make sure of the series
// beforehand.
void PrepareComplexRead(SeriesRecord* series, int32_t first, int32_t last) {
  EntryRange range;
  RangeInitUnset(&range);
  range.first = first;
  range.last = last;
  range.defaultsPending = false;
  SeriesPrepareRead(series, &range);
}

Complex* ComplexEntry(SeriesRecord* series, int64_t t) {
  return static_cast<Complex*>(SeriesGetData(series).At(t));
}

bool InputRange::empty() const { return first == kRangeEmpty || last == kRangeEmpty; }

InputRange ComplexInputRange(int series_slot, int start_slot) {
  return ComplexInputRange(SlotComplex(series_slot), start_slot);
}

// Settles each end from its slot or from the defined range and records which ends were defaulted,
// so that ComplexArithmetic can narrow those further.
InputRange ComplexInputRange(SeriesRecord* series, int start_slot) {
  InputRange in;
  in.series = series;
  if (in.series == nullptr) RaiseError(506);
  const bool first_given = seriesinstr::SlotGiven(start_slot), last_given = seriesinstr::SlotGiven(start_slot + 1);
  in.first = first_given ? Slot(start_slot).value.i : kRangeEmpty;
  in.last = last_given ? Slot(start_slot + 1).value.i : kRangeEmpty;
  // With both ends given the defined range is not consulted; whether the entries exist is left to
  // the read preparation.
  if (first_given && last_given) {
    if (in.last < in.first) RaiseError(511, in.first, in.last);
    return in;
  }
  // Ends not given come from the defined range; a range left empty is invalid.
  in.firstDefaulted = !first_given;
  in.lastDefaulted = !last_given;
  int32_t first = 0, last = 0;
  SeriesGetDefinedRange(series, &first, &last);
  // A defined range of 0 to 0 means that the series has no defined entries.
  const bool defined = first != 0 || last != 0;
  if (!first_given) in.first = defined ? first : kRangeEmpty;
  if (!last_given) in.last = defined ? last : kRangeEmpty;
  // A given start past the defined end also empties the range: start 50 on a series defined over 1
  // to 40 yields last = 40, and both ends are then marked empty.
  if (!defined || in.last < in.first) in.first = in.last = kRangeEmpty;
  return in;
}

// Call this after all preparation and before the first write to the output. The copy holds the
// values as they are at that moment, and the uncopied address goes stale if storage moves.
const Complex* InputValues(const InputRange& in, bool shared) {
  const Complex* x = ComplexEntry(in.series, in.first);
  if (!shared) return x;
  auto* copy = static_cast<Complex*>(MemAllocTemp(in.count(), sizeof(Complex)));
  std::memcpy(static_cast<void*>(copy), x, size_t(in.count()) * sizeof(Complex));
  return copy;
}

ComplexInOut PrepareComplexInOut(const InputRange& in, int out_slot, int newstart_slot, SeriesRecord* second) {
  ComplexInOut io;
  io.in = in;
  io.out = SlotComplex(out_slot) ? SlotComplex(out_slot) : in.series;
  // The shift is the distance from input to output entries: input 1 to 10 with newstart 21 gives
  // 20 and output 21 to 30. Without a newstart it stays 0.
  if (seriesinstr::SlotGiven(newstart_slot)) io.shift = int64_t(Slot(newstart_slot).value.i) - in.first;
  PrepareComplexWrite(io.out, in.first + io.shift, in.last + io.shift);
  PrepareComplexRead(in.series, in.first, in.last);
  if (second) PrepareComplexRead(second, in.first, in.last);
  // In place at another position an entry could be written before it is read.
  const bool moved = io.shift != 0;
  // With input 1 to 5 and newstart 2 in place, storing the first result would destroy entry 2
  // before it is read, so the input is copied. At shift 0 no copy is made, which suits handlers
  // that read only entry k before writing entry k; one that reads neighbours must make its own
  // copy.
  io.x = InputValues(in, moved && io.out == in.series);
  if (second) {
    InputRange in2 = in;
    // The second input is read over the first one's entry numbers, so x[k] and x2[k] belong to the
    // same entry.
    in2.series = second;
    io.x2 = InputValues(in2, moved && io.out == second);
  }
  io.y = ComplexEntry(io.out, in.first + io.shift);
  return io;
}

ComplexInOut PrepareFormA() { return PrepareComplexInOut(ComplexInputRange(1, 2), 4, 5); }

// Only settles the range and touches no storage, so a handler can finish its own checks before
// calling PrepareComplexOutput.
ComplexOutput ComplexOutputRange() {
  ComplexOutput out;
  out.series = SlotComplex(1);
  if (out.series == nullptr) RaiseError(506);
  out.first = seriesinstr::SlotInteger(2, 1);
  out.last = seriesinstr::SlotInteger(3, DefaultComplexLength);
  if (out.last < out.first) RaiseError(511, out.first, out.last);
  return out;
}

void PrepareComplexOutput(ComplexOutput* out) {
  PrepareComplexWrite(out->series, out->first, out->last);
  // The address is taken after the preparation, which may have moved the storage.
  out->y = ComplexEntry(out->series, out->first);
}

ComplexOutput PrepareComplexOutputRange() {
  ComplexOutput out = ComplexOutputRange();
  PrepareComplexOutput(&out);
  return out;
}

// Reads the card as raw cells, pulls a record address out of each one, and lets ParseSeriesList
// turn these items into the final list.
std::vector<SeriesRecord*> ReadSeriesCard(bool complex, bool set) {
  const uint16_t type = TypeCompose(complex ? kTypeComplex : kTypeReal, kAggSeries);
  int32_t n = 0;
  const int word = TemplateWord(set ? kParamSeries : kParamValue, type);
  const auto* cells = static_cast<const char*>(ReadSupplementaryList(word, 0, &n, true));
  // Every item takes 16 bytes; a series item holds its record's address first.
  std::vector<int64_t> items(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) {
    void* record = nullptr;
    // The address is copied out bytewise, which avoids reading the character cells through a
    // pointer of another type.
    std::memcpy(&record, cells + 16 * int64_t(k), sizeof record);
    if (record == nullptr) RaiseError(506);
    items[static_cast<size_t>(k)] = static_cast<int64_t>(reinterpret_cast<intptr_t>(record));
  }
  std::vector<SeriesRecord*> list = ParseSeriesList(items.data(), n, complex);
  // The parsed list is checked again, so callers receive no null records.
  for (SeriesRecord* rec : list)
    if (rec == nullptr) RaiseError(506);
  return list;
}

}  // namespace complexseries

// A code without a case here does nothing. A new instruction therefore needs both a registration
// and a case.
void RunComplexSeriesInstruction() {
  switch (CurrentInstructionCode) {
    case ins::FFT:
    case ins::IFT: ComplexFourierTransform(); break;
    case ins::CAC: ComplexAccumulate(); break;
    case ins::CEX:
    case ins::CLN:
    case ins::CMV:
    case ins::CSQ:
    case ins::CON: ComplexElementwise(); break;
    case ins::CSC: ComplexScale(); break;
    case ins::CSA: ComplexSample(); break;
    case ins::FOL: ComplexFold(); break;
    case ins::WIN: ComplexWindow(); break;
    case ins::TAP: ComplexTaper(); break;
    case ins::POL: ComplexPolar(); break;
    case ins::CXT: ComplexExtremes(); break;
    case ins::CUN:
    case ins::CZE: ComplexFillConstant(); break;
    case ins::CMA: ComplexSeasonalMask(); break;
    case ins::TRF: ComplexTransferFunction(); break;
    case ins::CAD:
    case ins::CSU:
    case ins::CMU:
    case ins::CDI: ComplexArithmetic(); break;
    case ins::RTO: RealToComplex(); break;
    case ins::CTO: ComplexToReal(); break;
    case ins::CCL: ComplexClear(); break;
    case ins::CPR: ComplexPrint(); break;
    default: break;
  }
}

void RegisterComplexSeriesInstructions() {
  RegisterComplexTransformInstructions();
  RegisterComplexConversionInstructions();
  RegisterSpectralShapeInstructions();
}
