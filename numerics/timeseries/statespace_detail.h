// Helpers shared by the filter (statespace.cpp) and the smoother, simulation
// and control code (dlmsmooth.cpp). Not for other callers.
#pragma once
#include <cstdint>

#include "numerics/timeseries/statespace.h"

namespace dlm_detail {

constexpr double kHalfLog2Pi = 0.9189385332046728;

// count zeroed doubles from the current temporary level (null for count <= 0).
double* AllocZeroed(int64_t count);
// A_t, null when the model has no A; a present source without a matrix at t
// is error 1532.
const double* FetchTransition(const DlmModel* m, int32_t t);
// Size of the state shock: r with F, else n.
inline int32_t ShockSize(const DlmModel* m) { return m->src.F.Present() ? m->r : m->n; }
// Writes count values to an output source at t when it hands out an array.
void WriteOutput(const DlmSource& out, int32_t t, const double* values, int32_t count);
// The block of entry t of a store.
inline double* StoreAt(const TimeVaryingMatrix& s, int32_t t) {
  return s.data + static_cast<int64_t>(t - s.first) * s.per_entry;
}
// out (n x n) = I.
void Identity(double* out, int32_t n);
// out (n x n, dense) = S (packed n) made full.
void Unpack(const double* S, double* out, int32_t n);
// Dense n x n product written to a packed lower triangle (the product is
// known to be symmetric).
void PackLower(const double* A, double* out, int32_t n);

}  // namespace dlm_detail
