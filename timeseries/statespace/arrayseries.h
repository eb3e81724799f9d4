// Series of arrays written by the estimators: each entry a VECTOR, or a
// SYMMETRIC matrix from packed values.
#pragma once
#include <cstdint>

#include "core/base/typecodes.h"
#include "numerics/timeseries/statespace.h"

struct EntryRange;
struct SeriesRecord;

// The series as a series of arrays of the element type: a name met for the
// first time becomes one; a series of another type is refused (122).
SeriesRecord* ArraySeries(SeriesRecord* series, TypeCode element);
// Writes per-entry store values into a series of arrays (vectors of n, or
// n x n SYMMETRIC matrices from packed ones) over the range.
void StoreSeriesOfArrays(SeriesRecord* series, const TimeVaryingMatrix& store, const EntryRange& range, int32_t n,
                         bool symmetric);
