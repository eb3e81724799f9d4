// Sparse lag polynomials: the filters of the differencing and filtering
// instructions and the AR and MA polynomials of ARMA models; their builders
// and their application to series.
#pragma once
#include <cstdint>

#include "core/base/entryvec.h"

struct EntryRange;

// Term i multiplies x(t - lags[i]) by weights[i]. Lags may be negative
// (leads) and may repeat; ARMA polynomials keep their lags ascending and use
// the first four fields only.
struct LagFilter {
  int32_t* lags = nullptr;
  double* weights = nullptr;
  int32_t count = 0;
  int32_t largest = 0;   // largest lag
  int32_t smallest = 0;  // smallest lag
};

// Builders allocate the terms from the current temporary level.
LagFilter AllocLagFilter(int32_t count);
// Sets the smallest and largest lags from the terms.
void LagFilterSetBounds(LagFilter* f);
// (1 - L)^d (1 - L^s)^D: lag i + s j, weight (-1)^(i+j) C(d, i) C(D, j), i outer.
LagFilter MakeDifferenceFilter(int32_t d, int32_t D, int32_t s);
// span (<= 0 means 1) equal weights at lags 0..span-1.
LagFilter EqualWeightFilter(int32_t span);
// The m1 x m2 centred moving average (an even span takes half weight at its
// ends); m2 <= 0 means 1. Weights sum to 1, lags -h..h.
LagFilter CenteredMovingAverageFilter(int32_t m1, int32_t m2);
LagFilter HendersonFilter(int32_t span);
// The published Spencer weights; k must be 15 or 21.
LagFilter SpencerFilter(int32_t k);

// dst(t) = sum of weights[i] src(t - lags[i]) for the range's entries; the
// missing value at masked-out entries and as soon as a term's source is
// missing, outside src's storage, or in another individual of a panel.
void ApplyLagFilter(const EntryValues& src, const EntryValues& dst, const EntryRange* range, const LagFilter& f);

// Rules for ends where terms are missing.
enum FilterEndRule : int32_t {
  kFilterEndTruncate = 1,  // the sum of the terms present
  kFilterEndReplicate = 2, // a missing term's weight moves to the nearest present lags
  kFilterEndRescale = 3,   // the present weights scaled to the full sum
  kFilterEndMse = 4,       // the weights nearest the old ones that sum to 1, penalising sum x_i l_i
};
// As ApplyLagFilter, but only terms whose source is missing, outside the
// range or in another individual drop out; the rest are adjusted by the
// rule (tuning R for kFilterEndMse). No term present, or a singular
// adjustment, gives the missing value.
void ApplyLagFilterAdjusted(const EntryValues& src, const EntryValues& dst, const EntryRange* range,
                            const LagFilter& f, int32_t rule, double R);
// Adjusts the m surviving weights (lags l) in place; false when the rule's
// system is singular.
bool AdjustFilterWeights(const LagFilter& full, const int32_t* l, double* w, int32_t m, int32_t rule, double R);

// dst(t) = sum over k <= t - first of pi_k x(t - k), pi_0 = 1,
// pi_k = pi_(k-1) (k - 1 - d)/k: the expansion of (1 - L)^d truncated at the
// range's start; x is src at admitted entries and pad at masked-out ones.
// dst may be src.
void FractionalDifference(const EntryValues& src, const EntryValues& dst, const EntryRange* range, double d,
                          double pad);

// Residuals of the admitted entries on period dummies (entry offset mod
// period) and, when asked, a linear trend; the missing value elsewhere.
void RemoveTrendAndSeasonal(const EntryValues& src, const EntryValues& dst, const EntryRange* range, int32_t period,
                            bool trend);
