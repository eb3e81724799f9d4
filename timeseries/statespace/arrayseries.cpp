/*
 * Turns an estimator's per-entry store into a workspace series of arrays: StoreSeriesOfArrays has
 * ArraySeries settle the element type first, then copies the values entry by entry.
 */
#include "timeseries/statespace/arrayseries.h"

#include <cstring>

#include "core/base/errors.h"
#include "core/workspace/arrays.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"
#include "estimation/results/handlerargs.h"

SeriesRecord* ArraySeries(SeriesRecord* series, TypeCode element) {
  if (series == nullptr || series->elementType == element) return series;
  if (series->elementType != kTypeAny)
    RaiseError(122, element == tc::VectorReal ? "SERIES[VECTOR]" : "SERIES[SYMMETRIC]", SeriesGetName(series));
  // The name is saved before SeriesInitRecord and set again after it, so the retyped series is
  // registered and defined under the name it came with.
  char name[33];
  std::memcpy(name, series->name, sizeof name);
  SeriesInitRecord(series, element);
  SeriesSetName(series, name);
  SeriesRegister(series, element);
  SymDefine(name, kSymVariable, TypeCompose(element, kAggSeries), series, kDefineGlobal);
  return series;
}

void StoreSeriesOfArrays(SeriesRecord* series, const TimeVaryingMatrix& store, const EntryRange& range, int32_t n,
                         bool symmetric) {
  if (series == nullptr || store.data == nullptr) return;
  series = ArraySeries(series, symmetric ? tc::SymmetricReal : tc::VectorReal);
  EntryRange r = range;
  const SeriesSpan span = SeriesPrepareWrite(series, &r);
  for (int32_t t = range.first; t <= range.last; ++t) {
    auto* a = static_cast<ArrayDescriptor*>(span.At(t));
    if (a == nullptr) continue;
    // The store is indexed from its own first entry, not the range's: with store.first 5 and
    // per_entry 3, entry 7 starts at offset 6.
    const double* v = store.data + static_cast<int64_t>(t - store.first) * store.per_entry;
    if (symmetric) {
      DimensionArray(a, n, n, nullptr);
      // Packed values run by rows of the lower triangle: zero-based row 2, column 1 is at 2*3/2 +
      // 1 = 4.
      for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j <= i; ++j)
          *static_cast<double*>(GetArrayElement(a, i + 1, j + 1)) = v[size_t(i) * size_t(i + 1) / 2 + size_t(j)];
    } else {
      SetArrayValues(a, v, n, 1);
    }
  }
}

