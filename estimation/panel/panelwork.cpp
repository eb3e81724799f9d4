/*
 * Handles data stored as consecutive blocks of equal length, computing group means, sums of
 * squares, balance masks and a Kalman filter whose states are the block and position effects.
 * PanelWork carries the state between calls. PanelWorkInit sets the layout, and PanelGroupMeans
 * must then run on the same data and range before the analysis of variance or the group variances.
 * The filter runs as EffectsFilterAlloc, EffectsFilterReset and EffectsFilterPass, after which the
 * effects and residuals are read from the final state means.
 */
#include "estimation/panel/panelwork.h"

#include <algorithm>
#include <cmath>

#include "core/base/missing.h"
#include "numerics/linalg/dense.h"

namespace {

// A negative count becomes zero, since the cast would otherwise wrap it to a huge size.
size_t Size(int64_t n) { return static_cast<size_t>(n > 0 ? n : 0); }

// Blocks first..last of the range.
int32_t FirstBlock(const PanelWork& work, const EntryRange* range) { return PanelBlockOf(work, range->first); }
int32_t LastBlock(const PanelWork& work, const EntryRange* range) { return PanelBlockOf(work, range->last); }

// The entry of block b at position q.
int64_t EntryAt(const PanelWork& work, int32_t b, int32_t q) {
  // Entries count from 1, blocks and positions from 0: with length 12, block 2 at position 0 is
  // entry 25.
  return static_cast<int64_t>(b) * work.blockLength + q + 1;
}

// Diagonal slot of effect i.
size_t Diagonal(const PanelWork& work, int32_t i) {
  // One-way models keep a plain vector of variances, the two-way model a packed triangle, so the
  // slot depends on effectType.
  return work.effectType == kEffectsBoth ? static_cast<size_t>(PackedIndex(i, i)) : static_cast<size_t>(i);
}

// The effect indexes of an entry: the block effect (or -1) and the position
// effect (or -1).
void EffectsOf(const PanelWork& work, int64_t entry, int32_t* block_effect, int32_t* position_effect) {
  // In the two-way model position effects follow the block effects: with 3 blocks, position 1 is
  // effect 4.
  const int32_t b = PanelBlockOf(work, entry), p = PanelPositionOf(work, entry);
  *block_effect = work.effectType == kEffectsTime ? -1 : b;
  *position_effect = work.effectType == kEffectsIndividual ? -1
                     : work.effectType == kEffectsTime     ? p
                                                           : work.blockCount + p;
}

// The filter passes i and j in either order, so both must map to the same packed slot.
double Sym(const std::vector<double>& S, int32_t i, int32_t j) { return S[static_cast<size_t>(PackedIndex(i, j))]; }

bool FetchRow(const PanelWork& work, int64_t entry, double* row) {
  if (work.rowAccessor != nullptr) return RowAccessorFetch(work.rowAccessor, static_cast<int32_t>(entry), row);
  row[0] = ViewValueAt(work.columnData, entry);
  return true;
}

}  // namespace

void PanelWorkInit(PanelWork* work, int32_t blockLength, const EntryRange* range, bool byIndividual) {
  work->blockLength = blockLength;
  // Blocks are counted from entry 1, not from the start of the range, so leading blocks may be
  // empty. With length 12, last entry 24 gives 2 blocks and 25 gives 3.
  work->blockCount = static_cast<int32_t>((static_cast<int64_t>(range->last) - 1) / blockLength + 1);
  work->byIndividual = byIndividual;
  // Layout of both arrays: the blocks, then the positions, then one final slot for the overall
  // figure.
  const size_t groups = Size(static_cast<int64_t>(work->blockCount) + blockLength + 1);
  work->groupMeans.assign(groups, 0.0);
  work->groupCounts.assign(groups, 0.0);
}

void PanelGroupMeans(const EntryValues& data, PanelWork* work, const EntryRange* range) {
  std::fill(work->groupMeans.begin(), work->groupMeans.end(), 0.0);
  std::fill(work->groupCounts.begin(), work->groupCounts.end(), 0.0);
  const size_t N = Size(work->blockCount);
  for (int64_t t = range->first; t <= range->last; ++t) {
    if (!RangeUsesEntry(range, t)) continue;
    const double x = data[t];
    // Each used entry updates two groups, its block and its position. The running mean avoids
    // building up a large sum.
    for (size_t g : {static_cast<size_t>(PanelBlockOf(*work, t)), N + static_cast<size_t>(PanelPositionOf(*work, t))}) {
      work->groupCounts[g] += 1.0;
      work->groupMeans[g] += (x - work->groupMeans[g]) / work->groupCounts[g];
    }
  }
  double total = 0.0, grand = 0.0;
  for (size_t b = 0; b < N; ++b) {
    const double n = work->groupCounts[b];
    total += n;
    // Weights each block mean by its count: means 2 (one entry) and 5 (two entries) give 2, then 2
    // + 3 * 2 / 3 = 4. The guard avoids 0/0 while leading blocks are empty.
    if (total != 0) grand += (work->groupMeans[b] - grand) * n / total;
  }
  work->groupMeans.back() = grand;
  work->groupCounts.back() = total;
  work->grandMean = grand;
}

void PanelAnovaDecomposition(const EntryValues& data, bool byBlocks, const PanelWork& work, const EntryRange* range,
                             bool centred, PanelAnovaStats out) {
  std::fill(out, out + 8, 0.0);
  // Starting at -1 makes this the number of non-empty groups less one; it stays -1 when no entry
  // is used.
  out[kAnovaBetweenDf] = -1.0;
  const size_t offset = byBlocks ? 0 : Size(work.blockCount);
  const size_t groups = Size(byBlocks ? work.blockCount : work.blockLength);
  for (size_t g = 0; g < groups; ++g) {
    const double n = work.groupCounts[offset + g];
    if (n == 0) continue;
    const double c = work.groupMeans[offset + g] - (centred ? work.grandMean : 0.0);
    out[kAnovaBetweenSS] += n * c * c;
    out[kAnovaBetweenDf] += 1.0;
    out[kAnovaWithinDf] += n - 1.0;
    out[kAnovaCount] += n;
    out[kAnovaSumSquaredCounts] += n * n;
  }
  for (int64_t t = range->first; t <= range->last; ++t) {
    if (!RangeUsesEntry(range, t)) continue;
    const size_t g = offset + static_cast<size_t>(byBlocks ? PanelBlockOf(work, t) : PanelPositionOf(work, t));
    const double d = data[t] - work.groupMeans[g];
    out[kAnovaWithinSS] += d * d;
  }
  out[kAnovaTotalDf] = out[kAnovaCount] - (centred ? 1.0 : 0.0);
  out[kAnovaTotalSS] = out[kAnovaWithinSS] + out[kAnovaBetweenSS];
}

// components[0] must already hold the error variance; the others are derived from it by matching
// moments. Nothing is clipped, so a component can come out negative.
void PanelVarianceComponents(const double* byIndividual, const double* byTime, double* components) {
  const double s2 = components[0];
  if (byIndividual != nullptr && byTime != nullptr) {
    // Deviations from individual means still contain the time effect, so the excess over the error
    // variance belongs to time; the next line mirrors this for individuals.
    components[2] = byIndividual[kAnovaWithinSS] / byIndividual[kAnovaWithinDf] - s2;
    components[1] = byTime[kAnovaWithinSS] / byTime[kAnovaWithinDf] - s2;
    return;
  }
  const double* S = byIndividual != nullptr ? byIndividual : byTime;
  if (S == nullptr) return;
  const double n = S[kAnovaCount];
  // Allows for unequal group sizes. Three groups of 2 have count 6 and squared counts 12; with
  // total sum of squares 20 on 5 degrees and error variance 1, the result is (20 - 5) * 6 / (36 -
  // 12) = 3.75.
  components[1] = (S[kAnovaTotalSS] - s2 * S[kAnovaTotalDf]) * n / (n * n - S[kAnovaSumSquaredCounts]);
}

std::vector<double> PanelGroupVariances(const EntryValues& data, bool byBlocks, const PanelWork& work,
                                        const EntryRange* range, double* statistic, int32_t* degrees) {
  const size_t offset = byBlocks ? 0 : Size(work.blockCount);
  const size_t groups = Size(byBlocks ? work.blockCount : work.blockLength);
  std::vector<double> sums(groups, 0.0);
  for (int64_t t = range->first; t <= range->last; ++t) {
    if (!RangeUsesEntry(range, t)) continue;
    const size_t g = static_cast<size_t>(byBlocks ? PanelBlockOf(work, t) : PanelPositionOf(work, t));
    const double d = data[t] - work.groupMeans[offset + g];
    sums[g] += d * d;
  }
  // Against the pooled within variance: the test is of the spreads alone,
  // not of the group means too.
  std::vector<double> variances(groups, 0.0);
  double L = 0.0, S = 0.0, n = 0.0;
  int32_t G = 0;
  for (size_t g = 0; g < groups; ++g) {
    // A group that is empty or has no spread is left out, as its log variance would be minus
    // infinity. Its variance is returned as 0 and it adds no degree of freedom.
    if (sums[g] == 0) continue;
    const double count = work.groupCounts[offset + g];
    variances[g] = sums[g] / count;
    L += count * std::log(variances[g]);
    S += sums[g];
    n += count;
    ++G;
  }
  // Likelihood ratio for equal variances, with counts as divisors. Two groups of 2 with sums 2 and
  // 8 have variances 1 and 4, giving 4 log 2.5 - 2 log 4, about 0.89. Equal variances give 0.
  if (statistic != nullptr) *statistic = G > 0 ? n * std::log(S / n) - L : 0.0;
  if (degrees != nullptr) *degrees = G - 1;
  return variances;
}

// Compares each later block with the first one, position by position. A position unused in every
// block still counts as balanced.
bool PanelIsBalanced(const PanelWork& work, const EntryRange* range) {
  const int32_t b0 = FirstBlock(work, range), b1 = LastBlock(work, range);
  for (int32_t q = 0; q < work.blockLength; ++q) {
    const bool used = RangeUsesEntry(range, EntryAt(work, b0, q));
    for (int32_t b = b0 + 1; b <= b1; ++b)
      if (RangeUsesEntry(range, EntryAt(work, b, q)) != used) return false;
  }
  return true;
}

// Drops a position from all blocks as soon as one block lacks it, so the remaining entries form a
// full rectangle.
void PanelBalanceMask(const PanelWork& work, EntryRange* range) {
  if (!range->mask) RangeAllocMask(range);
  const int32_t b0 = FirstBlock(work, range), b1 = LastBlock(work, range);
  for (int32_t q = 0; q < work.blockLength; ++q) {
    bool all = true;
    for (int32_t b = b0; b <= b1 && all; ++b) all = RangeUsesEntry(range, EntryAt(work, b, q));
    if (all) continue;
    for (int32_t b = b0; b <= b1; ++b)
      if (uint8_t* m = range->mask.At(EntryAt(work, b, q))) *m = 0;
  }
}

EntryMask PanelFirstEntryMask(const EntryRange* range, int32_t blockLength) {
  EntryRange copy = *range;
  // Clearing the mask on a copy gets a fresh one while the caller's range keeps its own.
  copy.mask = EntryMask{};
  EntryMask out = RangeAllocMask(&copy);
  // No block has index -1, so the first used entry is always marked. With length 4 and entries 2,
  // 3 and 6 used, 2 and 6 are marked.
  int64_t block = -1;
  for (int64_t t = range->first; t <= range->last; ++t) {
    const bool first = RangeUsesEntry(range, t) && (t - 1) / blockLength != block;
    if (first) block = (t - 1) / blockLength;
    out[t] = first ? 1 : 0;
  }
  return out;
}

// Takes its sizes from blockCount and blockLength, so PanelWorkInit must come first. State means
// are stored column by column, one run of effects per data column.
void EffectsFilterAlloc(int32_t columns, PanelWork* work, uint8_t effectType) {
  const int32_t m = effectType == kEffectsIndividual ? work->blockCount
                    : effectType == kEffectsTime     ? work->blockLength
                                                     : work->blockCount + work->blockLength;
  work->effectCount = m;
  work->effectType = effectType;
  work->columns = columns;
  // With one-way effects each entry touches a single state, so covariances stay zero and only
  // variances are stored.
  work->varianceSize = static_cast<int32_t>(effectType == kEffectsBoth ? PackedSize(m) : m);
  work->effectMeans.assign(Size(static_cast<int64_t>(columns) * m), 0.0);
  work->effectVariance.assign(Size(work->varianceSize), 0.0);
  work->effectDiffuse.assign(Size(work->varianceSize), 0.0);
  work->gain.assign(Size(m), 0.0);
  work->finiteGain.assign(Size(m), 0.0);
  work->row.assign(Size(columns), 0.0);
  work->innovation.assign(Size(columns), 0.0);
  work->crossProducts.assign(Size(PackedSize(columns)), 0.0);
}

// Restarts the filter for new variances without reallocating. A missing variance makes its effects
// diffuse: unit weight in the diffuse part, zero in the finite part, which amounts to treating
// them as fixed.
void EffectsFilterReset(PanelWork* work, double errorVariance, double individualVariance, double timeVariance) {
  std::fill(work->effectMeans.begin(), work->effectMeans.end(), 0.0);
  std::fill(work->effectVariance.begin(), work->effectVariance.end(), 0.0);
  std::fill(work->effectDiffuse.begin(), work->effectDiffuse.end(), 0.0);
  work->errorVariance = errorVariance;
  work->hasDiffuse = !(IsValidValue(individualVariance) && IsValidValue(timeVariance));
  for (int32_t i = 0; i < work->effectCount; ++i) {
    const bool time = work->effectType == kEffectsTime || i >= work->blockCount;
    const double v = time ? timeVariance : individualVariance;
    if (IsValidValue(v))
      work->effectVariance[Diagonal(*work, i)] = v;
    else
      work->effectDiffuse[Diagonal(*work, i)] = 1.0;
  }
}

void EffectsFilterPass(PanelWork* work, const EntryRange* range) {
  std::fill(work->crossProducts.begin(), work->crossProducts.end(), 0.0);
  work->logDet = 0.0;
  work->diffuseCount = 0;
  const int32_t m = work->effectCount, C = work->columns;
  const bool both = work->effectType == kEffectsBoth;
  std::vector<double>& P = work->effectVariance;
  std::vector<double>& Pinf = work->effectDiffuse;
  std::vector<double>& E = work->effectMeans;
  double* gain = work->gain.data();
  double* fgain = work->finiteGain.data();
  for (int64_t t = range->first; t <= range->last; ++t) {
    if (!RangeUsesEntry(range, t)) continue;
    int32_t ib, ip;
    EffectsOf(*work, t, &ib, &ip);
    // One-way: the single effect i; both: effects ib and ip.
    const int32_t i = ib >= 0 ? ib : ip;
    // Variance of the effects in one entry: the single effect's variance, or both variances plus
    // twice their covariance.
    auto quad = [&](const std::vector<double>& S) {
      return both ? Sym(S, ib, ib) + Sym(S, ip, ip) + 2.0 * Sym(S, ib, ip) : S[static_cast<size_t>(i)];
    };
    const double F = quad(P) + work->errorVariance;
    double Finf = 0.0;
    bool diffuse = false;
    if (work->hasDiffuse) {
      Finf = quad(Pinf);
      // The tolerance keeps rounding residue in an already resolved diffuse part from being taken
      // as a diffuse step and divided by.
      diffuse = std::fabs(Finf) > 1e-12;
    }
    std::vector<double>& Q = diffuse ? Pinf : P;
    const double Fs = diffuse ? Finf : F;
    work->logDet += std::log(Fs);
    if (both) {
      // The gains are copied out first because the updates below overwrite the matrices they come
      // from.
      for (int32_t k = 0; k < m; ++k) gain[k] = Sym(Q, k, ib) + Sym(Q, k, ip);
      if (diffuse)
        for (int32_t k = 0; k < m; ++k) fgain[k] = Sym(P, k, ib) + Sym(P, k, ip);
      for (int32_t r = 0; r < m; ++r) {
        if (gain[r] == 0 && (!diffuse || fgain[r] == 0)) continue;
        double* Qr = Q.data() + PackedIndex(r, 0);
        for (int32_t c = 0; c <= r; ++c) Qr[c] -= gain[r] * gain[c] / Fs;
      }
      if (diffuse) {
        // A diffuse step also revises the finite variance, using the values of F and both gains
        // from before the update.
        const double c2 = F / (Finf * Finf);
        for (int32_t r = 0; r < m; ++r) {
          if (gain[r] == 0 && fgain[r] == 0) continue;
          double* Pr = P.data() + PackedIndex(r, 0);
          for (int32_t c = 0; c <= r; ++c)
            Pr[c] += c2 * gain[r] * gain[c] - (fgain[r] * gain[c] + gain[r] * fgain[c]) / Finf;
        }
      }
    } else {
      const size_t s = static_cast<size_t>(i);
      gain[0] = Q[s];
      Q[s] -= Q[s] * Q[s] / Fs;
      // Starting from diffuse variance 1, finite variance 0 and error variance 2, F is 2 and Finf
      // is 1, so the diffuse part drops to 0 and the finite part becomes 2, the variance of an
      // effect known from one entry.
      if (diffuse) P[s] += F / (Finf * Finf) * gain[0] * gain[0] - 2.0 * gain[0] * P[s] / Finf;
    }
    if (diffuse) ++work->diffuseCount;
    double* row = work->row.data();
    FetchRow(*work, t, row);
    const double root = std::sqrt(Fs);
    for (int32_t c = 0; c < C; ++c) {
      // All columns share one gain because the variances do not depend on the data; only the means
      // differ by column.
      double* Ec = E.data() + static_cast<size_t>(c) * m;
      double v = row[c];
      if (ib >= 0) v -= Ec[ib];
      if (ip >= 0) v -= Ec[ip];
      work->innovation[static_cast<size_t>(c)] = v / root;
      if (both) {
        const double step = v / Fs;
        for (int32_t k = 0; k < m; ++k) Ec[k] += gain[k] * step;
      } else {
        Ec[i] += gain[0] * v / Fs;
      }
    }
    // Diffuse entries only serve to pin down the effects, so they enter logDet and diffuseCount
    // but not the cross products.
    if (!diffuse) PackedAddOuterProduct(work->crossProducts.data(), work->innovation.data(), C);
  }
}

// The last column is the dependent variable and the others are regressors. State means are linear
// in the data, so the effect for any coefficients is the dependent mean less the weighted
// regressor means, with no new pass.
double EffectsFilterEffect(const PanelWork& work, int32_t effect, const double* coefficients) {
  const int32_t m = work.effectCount, k = work.columns - 1;
  double sum = work.effectMeans[static_cast<size_t>(k) * m + effect];
  for (int32_t c = 0; c < k; ++c) sum -= coefficients[c] * work.effectMeans[static_cast<size_t>(c) * m + effect];
  return sum;
}

// Uses the state means left at the end of the pass, so each residual reflects effects estimated
// from the whole range, unlike the one-step innovations.
void EffectsFilterResiduals(const PanelWork& work, EntryValues residuals, const double* coefficients,
                            const EntryRange* range) {
  std::vector<double> row(Size(work.columns));
  for (int64_t t = range->first; t <= range->last; ++t) {
    double* out = residuals.At(t);
    if (out == nullptr) continue;
    if (!RangeUsesEntry(range, t) || !FetchRow(work, t, row.data())) {
      *out = MissingValue;
      continue;
    }
    int32_t ib, ip;
    EffectsOf(work, t, &ib, &ip);
    const int32_t k = work.columns - 1;
    double u = row[static_cast<size_t>(k)];
    for (int32_t c = 0; c < k; ++c) u -= coefficients[c] * row[static_cast<size_t>(c)];
    if (ib >= 0) u -= EffectsFilterEffect(work, ib, coefficients);
    if (ip >= 0) u -= EffectsFilterEffect(work, ip, coefficients);
    *out = u;
  }
}
