// Kernel density estimates, histograms, the default bandwidth, and kernel
// (Nadaraya-Watson) and local linear nonparametric regression.
//
// Kernel numbers: 1 Epanechnikov, 2 triangular, 3 Gaussian, 4 logistic,
// 5 flat, 6 Parzen. Series are entry-indexed views over the range's entries
// (the mask, when present, admits entries); grids and outputs are plain
// arrays of the grid's length. Numbers outside 1..6 act as the flat kernel.
#pragma once
#include <cstdint>

#include "core/base/entryvec.h"

struct EntryRange;

enum KernelType : int32_t {
  kKernelEpanechnikov = 1,
  kKernelTriangular = 2,
  kKernelGaussian = 3,
  kKernelLogistic = 4,
  kKernelFlat = 5,
  kKernelParzen = 6,
};

// Density at each grid point with bandwidth h over the admitted, valid values
// (weighted and normalised by the weight total when weights are given); the
// derivative (when asked) for kernels 3 and 4, else 0.
void KernelDensityOnGrid(const EntryValues& x, const EntryRange* range, const double* grid, int32_t n, int32_t kernel,
                         double h, double* density, double* derivative, const EntryValues* weights);
// Bin counts (or weights), as a density unless raw counts are asked. With the
// grid as edges there are n - 1 bins; otherwise n bins around the n grid
// points (n >= 2). *edges gets the edges (temporary). Values below the first
// edge are not counted; values at or above the last fall in the last bin.
void HistogramDensity(const EntryValues& x, const EntryRange* range, const double* grid, int32_t n, double* density,
                      double** edges, const EntryValues* weights, bool raw_counts, bool grid_is_edges);
// The default bandwidth: 0.5 (q75 - q25) v^(-1/3), else (q99 - q01)/32 v^(-1/3),
// else 1. *sorted gets the ascending index of the valid values (pointers into
// a temporary copy of the range's values, entry `first` at position 0) and
// *valid their count.
double KernelBandwidthRule(const EntryValues& x, const EntryRange* range, const double*** sorted, int32_t* valid);
// KernelDensityOnGrid's Gaussian density at one point, unweighted, from the
// ascending index of the valid values that KernelBandwidthRule leaves: the
// same sums in the same order, without sorting the values again.
double GaussianDensityFromSorted(const double* const* sorted, int32_t valid, double at, double h);
// Kernel-weighted mean of y at each grid point over the admitted entries
// whose x and y are valid; the missing value where the weights sum to 0.
void NadarayaWatsonFit(const EntryValues& y, const EntryValues& x, const EntryRange* range, double* fitted,
                       const double* grid, int32_t n, int32_t kernel, double h, const EntryValues* weights);
// Local linear fit with tricube weights over a window of the nearest
// trunc(v f) points (1..v) at each grid point; the grid is expected in
// ascending order. A zero denominator gives the missing value.
void LocalLinearNeighbourFit(const EntryValues& y, const EntryValues& x, const EntryRange* range, double* fitted,
                             const double* grid, int32_t n, double fraction);
