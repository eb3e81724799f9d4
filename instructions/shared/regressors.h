// Regressor lists as the instructions and the estimators share them: ranges
// fitted to a list, labels and listings of (series, lag) pairs, the weighted
// terms that encode a series, and a read-only view of the last regression.
//
// The last-regression store itself belongs to the estimators, which sit
// above this library: they install a provider that fills the view, so the
// instructions here read it without knowing the store's layout.
#pragma once
#include <cstdint>
#include <vector>

#include "core/program/lagcards.h"

struct EntryRange;
struct SeriesRecord;

// ---- Ranges and masks ------------------------------------------------------------
// The range of a one-series instruction from parameter slots 2 and 3: unset
// ends trimmed to the series' values, the SMPL's excluded entries masked out.
void SeriesRangeFromSlots(SeriesRecord* series, EntryRange* range);
// Unset ends become the largest range where every (series, lag) exists.
void TrimRangeToRegressors(EntryRange* range, const SeriesLagPair* pairs, int32_t count);
// Masks out the entries where any (series, lag) is missing.
void MaskMissingForRegressors(EntryRange* range, const SeriesLagPair* pairs, int32_t count);
// The pairs of the regressor list on the next supplementary card.
std::vector<SeriesLagPair> CardRegressorPairs();
// The instruction's parameters as the codes of a regressor list: series
// numbers, lags, the braces and TO.
std::vector<int32_t> ParameterRegressorCodes();

// ---- Labels and listings -------------------------------------------------------------
constexpr int32_t kRegressorLabelSize = 33;  // 32 characters and a terminator
// The series name, or "NAME{lag}" for a lag other than 0, cut to 32
// characters. Without an out buffer (33 bytes) one shared buffer is used.
const char* FormatRegressorLabel(int32_t series, int32_t lag, char* out = nullptr);
// count labels of 33 bytes each; a temporary buffer when none is given.
char* MakeRegressorLabels(const SeriesLagPair* pairs, int32_t count, char* buffer = nullptr);
// Lists the pairs, the lags of a series grouped: "NAME", "NAME  Lag(s) 1",
// "Lag(s) 0 to 2", a gap as "1 to 3 5"; ends with a newline.
void PrintRegressorList(const SeriesLagPair* pairs, int32_t count);

// ---- Encoded series ---------------------------------------------------------------
// A series may stand for sum weight_i x series_i{lag_i}.
struct SeriesEncoding {
  const SeriesLagPair* terms = nullptr;
  const double* weights = nullptr;
  int32_t count = 0;
};
// The encoding of series number n, or null.
const SeriesEncoding* FindSeriesEncoding(int32_t series);
// Attaches a copy of the terms and weights to the series (count 0 removes it).
void SetSeriesEncoding(int32_t series, const SeriesLagPair* terms, const double* weights, int32_t count);
void ClearSeriesEncodings();
// For the interpreter reset, after the pool has given the blocks back.
void ForgetSeriesEncodings();

// ---- The current instrument list -----------------------------------------------------
// The distinct (series, lag) pairs of the list, in order; count 0 when empty.
const SeriesLagPair* CurrentInstruments(int32_t* count);
// Replaces the list by a permanent copy of the pairs (duplicates dropped).
void SetCurrentInstruments(const SeriesLagPair* pairs, int32_t count);
// For the interpreter reset, after the pool has given the blocks back.
void ForgetCurrentInstruments();

// ---- The last regression ---------------------------------------------------------------
// Kind bits of a stored regression.
enum : uint8_t {
  kRegKindCoefficients = 1,
  kRegKindCovariance = 2,   // covariance and labels
  kRegKindLinearIndex = 4,
  kRegKindRegressors = 8,   // coefficients one to one with (series, lag) regressors
  kRegKindSingleEquation = 16,
  kRegKindLeastSquares = 32,
};

struct LastRegressionView {
  uint8_t kind = 0;  // 0: nothing stored
  int32_t count = 0;
  const SeriesLagPair* regressors = nullptr;
  const char* labels = nullptr;  // count x 33 bytes
  const double* coefficients = nullptr;
  const double* standardErrors = nullptr;
  const double* tStatistics = nullptr;
  SeriesRecord* dependent = nullptr;
  double variance = 0.0;
  int32_t first = 0, last = 0;        // estimation range
  const int32_t* sampleList = nullptr;  // its excluded entries, or null
};
// The store's owner fills the view, and frees the store's arrays on request.
struct LastRegressionProvider {
  bool (*view)(LastRegressionView* view) = nullptr;  // false: nothing to show
  void (*release)() = nullptr;
};
void SetLastRegressionProvider(const LastRegressionProvider& provider);
// The view of the last regression (kind 0 when there is none).
LastRegressionView ReadLastRegression();
// REL(REG): the store's arrays are freed and it holds no regression.
void ReleaseLastRegressionStore();

// ---- The cross-product store -------------------------------------------------------
// Its owner (the estimators) frees it on REL(CMO) through this hook.
void SetCrossProductReleaseHook(void (*release)());
// REL(CMO): the store is freed and %CMOM emptied.
void ReleaseCrossProductStore();
