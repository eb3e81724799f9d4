// Spectral estimation kernels: the weights of smoothing windows and their
// equivalent degrees of freedom, the circular weighted average of ordinates,
// and the split-cosine and trapezoidal taper ramps with their variance
// correction.
#pragma once
#include <cstdint>

#include "core/base/complex.h"

enum SpectralWindowShape : int {
  kWindowFlat = 1,
  kWindowTent = 2,
  kWindowQuadratic = 3,
  kWindowTriangular = 4,
};

// c[0..m] of a window of half-width m (c_-j = c_j): flat 1; tent and
// triangular 1 - j/m; quadratic 1 - (j/m)^2; every shape is 1 for m = 0.
void SpectralWindowWeights(int shape, int32_t m, double* c);
// (sum c_j)^2 / sum c_j^2 over j = -m..m.
double WindowEquivalentDf(const double* c, int32_t m);

// out_k = sum_j c_|j| x_p / sum_j c_|j| over j = -m..m, k = 0..n-1, with
// p = k + j wrapped once into 0..n-1 (so m must be below n). Without a mask
// position 0 (frequency zero) never counts; with one, only the positions
// whose flag is nonzero count. When no term counts the (zero) sums are
// stored. x and out must not overlap. All-ones weights take a path whose
// cost does not depend on m.
void CircularWindowAverage(const Complex* x, int64_t n, const double* c, int32_t m, const uint8_t* allowed,
                           Complex* out);

enum TaperShape : int { kTaperTrapezoid = 1, kTaperCosine = 2 };
// a[0..k-1] rising to 1: (i + 1)/k, or (1 - cos((i + 1) pi/k))/2.
void TaperRamp(int shape, int32_t k, double* a);
// The variance correction of a taper covering the fraction r of each end:
// (1 - 1.6r)/(1 - 4r/3)^2 for the trapezoid, (1 - 1.453125r)/(1 - 1.25r)^2
// for the split cosine.
double TaperKappa(int shape, double r);
