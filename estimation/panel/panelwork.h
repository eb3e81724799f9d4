// What the panel instructions (PANEL, PSTATS, PREGRESS) share.
//
// A range of entries of an ordinary series is seen as consecutive blocks of
// L entries, counted from entry 1: entry e lies in block (e - 1) div L at
// position (e - 1) mod L. Under the organisation by individual a block is an
// individual and a position a period; by period the other way round.
//
// The effects filter runs generalised least squares observation by
// observation, with block and/or position effects as random effects of
// given variances or, with a missing variance, as fixed effects through an
// exact diffuse start. It never forms the n x n covariance.
#pragma once
#include <cstdint>
#include <vector>

#include "core/base/entryvec.h"
#include "core/workspace/ranges.h"
#include "numerics/regression/rows.h"

enum PanelEffects : uint8_t { kEffectsIndividual = 1, kEffectsTime = 2, kEffectsBoth = 3 };

struct PanelWork {
  std::vector<double> effectVariance;  // finite part: diagonal (one-way) or packed m x m (both)
  std::vector<double> effectDiffuse;   // diffuse part, same shape
  std::vector<double> effectMeans;     // effect e of column c at c * m + e
  std::vector<double> gain, finiteGain, row, innovation;
  std::vector<double> crossProducts;   // packed C x C of the standardised innovations
  EntryValues columnData;              // the single column without an accessor
  double grandMean = 0.0;
  double errorVariance = 1.0;
  double logDet = 0.0;
  std::vector<double> groupMeans;   // blocks 0..N-1, positions 0..L-1, then the grand mean
  std::vector<double> groupCounts;  // the matching counts (the last the total)
  const RowAccessor* rowAccessor = nullptr;
  int32_t blockLength = 1, blockCount = 1, columns = 1;
  int32_t effectCount = 0, diffuseCount = 0, varianceSize = 0;
  bool byIndividual = true;
  bool hasDiffuse = false;
  uint8_t effectType = kEffectsIndividual;
};

// The eight sums of one grouping of the data.
enum PanelAnovaIndex {
  kAnovaWithinSS = 0,
  kAnovaWithinDf = 1,
  kAnovaBetweenSS = 2,
  kAnovaBetweenDf = 3,
  kAnovaTotalSS = 4,
  kAnovaTotalDf = 5,
  kAnovaSumSquaredCounts = 6,
  kAnovaCount = 7,
};
using PanelAnovaStats = double[8];

inline int32_t PanelBlockOf(const PanelWork& work, int64_t entry) {
  return static_cast<int32_t>((entry - 1) / work.blockLength);
}
inline int32_t PanelPositionOf(const PanelWork& work, int64_t entry) {
  return static_cast<int32_t>((entry - 1) % work.blockLength);
}
// L and N = (last - 1) div L + 1 for the range; the group arrays sized.
void PanelWorkInit(PanelWork* work, int32_t blockLength, const EntryRange* range, bool byIndividual);

// Means and counts by block and by position of the entries the range uses,
// and the grand mean.
void PanelGroupMeans(const EntryValues& data, PanelWork* work, const EntryRange* range);
// The sums of the grouping by blocks (or positions) about the means of the
// last PanelGroupMeans.
void PanelAnovaDecomposition(const EntryValues& data, bool byBlocks, const PanelWork& work, const EntryRange* range,
                             bool centred, PanelAnovaStats out);
// components[0] is the error variance; one grouping given: components[1]
// the variance of its effect; both: [1] the individual's, [2] the time's.
void PanelVarianceComponents(const double* byIndividual, const double* byTime, double* components);
// One maximum-likelihood variance per group; the likelihood-ratio statistic
// of equal variances (about the pooled within variance) and its degrees.
// Groups without spread are left out.
std::vector<double> PanelGroupVariances(const EntryValues& data, bool byBlocks, const PanelWork& work,
                                        const EntryRange* range, double* statistic, int32_t* degrees);
// Whether every block uses the same positions.
bool PanelIsBalanced(const PanelWork& work, const EntryRange* range);
// Masks out the positions some block lacks, so that every block keeps the same.
void PanelBalanceMask(const PanelWork& work, EntryRange* range);
// A mask with a 1 at the first used entry of each block of blockLength entries.
EntryMask PanelFirstEntryMask(const EntryRange* range, int32_t blockLength);

// Sizes the filter for the columns and the effect type (blockLength and
// blockCount set).
void EffectsFilterAlloc(int32_t columns, PanelWork* work, uint8_t effectType);
// A missing effect variance makes those effects diffuse (fixed).
void EffectsFilterReset(PanelWork* work, double errorVariance, double individualVariance, double timeVariance);
// One pass over the range: crossProducts, logDet, diffuseCount, effectMeans.
void EffectsFilterPass(PanelWork* work, const EntryRange* range);
// residual = sum_c s_c (row_c - effects of column c), s = -coefficients, 1
// for the last column; missing where the range skips the entry.
void EffectsFilterResiduals(const PanelWork& work, EntryValues residuals, const double* coefficients,
                            const EntryRange* range);
// The same combination of the final effect estimates for one effect.
double EffectsFilterEffect(const PanelWork& work, int32_t effect, const double* coefficients);
