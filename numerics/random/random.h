// The global uniform generator (MRG32k3a) and the draws built on it. Every
// draw routine records the log kernel of the density of what it drew.
#pragma once
#include <cstdint>

#include "core/base/entryvec.h"

struct EntryRange;

struct RandomState {
  double log_kernel;
  double s10, s11, s12;  // recursion modulo 4294967087
  double s20, s21, s22;  // recursion modulo 4294944443
};

// 0 seeds from the clock (seconds since 1970).
void SeedRandomGenerator(int32_t seed);
// A double in (0, 1); leaves the log kernel alone.
double UniformRandom();
// Log kernel of the last batch of draws (%RANLOGKERNEL).
double RandomLogKernel();
// The whole state, for saving and restoring a stream.
RandomState GetRandomState();
void SetRandomState(const RandomState& state);

// Shapes and degrees of freedom must be positive (checked by the callers).
void DrawStandardNormals(double* out, int64_t count);
void DrawUniforms(double* out, int64_t count, double a, double b);
void DrawGammas(double* out, int64_t count, double shape);
void DrawBetas(double* out, int64_t count, double a, double b);
// count standard normals sharing one gamma scale: one count-variate t draw.
void DrawStudentT(double* out, int64_t count, double nu);
// Packed lower triangle (n(n+1)/2 doubles) of a standard Wishart draw with
// nu degrees of freedom (Bartlett's construction).
void DrawStandardWishart(double* out, int32_t n, double nu);
// count integers in [lo, hi]; without replacement count <= hi - lo + 1.
void DrawRandomIntegers(int32_t* out, int64_t count, int32_t lo, int32_t hi, bool with_replacement);

// The segment table of the normal method (60 entries).
const double* NormalSegmentTable();

// Series-vector utilities. Zeroed doubles for the range's entries from the
// current temporary level, addressed by entry number.
EntryValues AllocSeriesVector(const EntryRange* range);
// Copies the range's entries (those both arrays hold) from src to dst.
void CopySeriesRange(const EntryValues& src, const EntryValues& dst, const EntryRange* range);
