// What the complex-series instructions share: their parameter slots, the
// three rules that turn the slots into an input and an output range, entry
// addresses in prepared storage, and the group handler with its option lists.
//
// Entry t of a complex series is a Complex; an instruction prepares every
// series it writes and reads first (storage may grow and move while it does)
// and only then takes entry addresses.
#pragma once
#include <cstdint>
#include <vector>

#include "core/base/complex.h"
#include "core/base/typecodes.h"
#include "core/program/params.h"

struct SeriesRecord;

void RegisterComplexSeriesInstructions();
void RunComplexSeriesInstruction();
// Each file of the group registers its instructions with the group handler.
void RegisterComplexTransformInstructions();
void RegisterComplexConversionInstructions();
void RegisterSpectralShapeInstructions();

namespace complexseries {

constexpr uint16_t kComplexSeriesType = 0x43;

// Template words of the parameter forms.
constexpr ParamTemplateWord kSeriesWord = TemplateWord(kParamSeries, kComplexSeriesType);
constexpr ParamTemplateWord kRangeWord = TemplateWord(kParamRange, 0);
constexpr ParamTemplateWord kEntryWord = TemplateWord(kParamValue, kTypeEntryValue);
constexpr ParamTemplateWord kIntegerWord = TemplateWord(kParamValue, kTypeInteger);
// Form A: input, start, end, output, newstart.
constexpr ParamTemplateWord kFormA[] = {kSeriesWord, kRangeWord, kSeriesWord, kEntryWord, 0};
// Forms C and D: one series, start, end.
constexpr ParamTemplateWord kFormSeriesRange[] = {kSeriesWord, kRangeWord, 0};

// The series of slot n, null when omitted.
SeriesRecord* SlotComplex(int n);

// Storage prepared for writing over first..last (error 514 past the last
// possible entry, 505 before entry 1) and for reading (505 with "Using").
void PrepareComplexWrite(SeriesRecord* series, int64_t first, int64_t last);
void PrepareComplexRead(SeriesRecord* series, int32_t first, int32_t last);
// The address of entry t of prepared storage.
Complex* ComplexEntry(SeriesRecord* series, int64_t t);

// An input range: the series of one slot and the ends of the next two; ends
// not given come from the series' defined range (an empty one gives an
// invalid start, which preparing turns into error 505). An explicit range
// that runs backwards is error 511.
struct InputRange {
  SeriesRecord* series = nullptr;
  int32_t first = 0, last = -1;
  bool firstDefaulted = false, lastDefaulted = false;
  int64_t count() const { return int64_t(last) - first + 1; }
  bool empty() const;  // no defined entries to take the defaults from
};
InputRange ComplexInputRange(SeriesRecord* series, int start_slot);
InputRange ComplexInputRange(int series_slot, int start_slot);

// The input's values over its range, copied when the storage is shared with
// an output the instruction writes (so every output reads unchanged input).
const Complex* InputValues(const InputRange& in, bool shared);

// The input and output of forms A, B and F, prepared: the output (the input
// when its slot is omitted) over the input range moved to newstart, then the
// input (and a second input over the same range). x and x2 hold the input
// values (a copy when they share storage with the output at another
// position), y the address of the first output entry.
struct ComplexInOut {
  InputRange in;
  SeriesRecord* out = nullptr;
  int64_t shift = 0;
  const Complex* x = nullptr;
  const Complex* x2 = nullptr;
  Complex* y = nullptr;
  int64_t n() const { return in.count(); }
};
ComplexInOut PrepareComplexInOut(const InputRange& in, int out_slot, int newstart_slot,
                                 SeriesRecord* second = nullptr);
// Form A: input slot 1, range slots 2 and 3, output slot 4, newstart slot 5.
ComplexInOut PrepareFormA();

// Forms D and E: the series of slot 1 over slots 2 and 3, default 1 to the
// workspace length; preparing it for writing sets y.
struct ComplexOutput {
  SeriesRecord* series = nullptr;
  int32_t first = 1, last = 0;
  Complex* y = nullptr;
  int64_t n() const { return int64_t(last) - first + 1; }
};
ComplexOutput ComplexOutputRange();
void PrepareComplexOutput(ComplexOutput* out);
ComplexOutput PrepareComplexOutputRange();

// The value a PAR choice reads from an entry: 1 the real part, 2 the
// imaginary part, 3 the modulus.
enum ComplexPartChoice { kPartReal = 1, kPartImaginary = 2, kPartModulus = 3 };
double ComplexPart(const Complex& z, int part);

// The series on the next supplementary card (complex ones with `complex`);
// with `set` a real series named there is created when it does not exist.
std::vector<SeriesRecord*> ReadSeriesCard(bool complex, bool set);

}  // namespace complexseries

// The handlers, by instruction group.
void ComplexFourierTransform();
void ComplexAccumulate();
void ComplexElementwise();
void ComplexScale();
void ComplexSample();
void ComplexFold();
void ComplexPolar();
void ComplexExtremes();
void ComplexFillConstant();
void ComplexArithmetic();
void RealToComplex();
void ComplexToReal();
void ComplexClear();
void ComplexPrint();
void ComplexWindow();
void ComplexTaper();
void ComplexSeasonalMask();
void ComplexTransferFunction();
