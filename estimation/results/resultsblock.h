// The results block every estimation instruction fills, and the small
// routines the regression instructions share to prepare their data and
// compute residuals.
//
// A block is a local of the running instruction; its arrays come from the
// temporary pool and die with the instruction. The last-regression store
// (laststore.h) keeps a permanent copy.
#pragma once
#include <cstdint>

#include "core/base/entryvec.h"
#include "core/program/lagcards.h"
#include "core/workspace/ranges.h"
#include "instructions/shared/regressors.h"
#include "numerics/regression/robustcov.h"
#include "numerics/regression/rows.h"

struct EquationRecord;
struct FormulaRecord;
struct SeriesRecord;

// How the J test of a block is finished.
enum JTestKind : int8_t {
  kJNone = 0,
  kJChiSquared = 1,        // significance from the chi-squared tail
  kJChiSquaredAsym = -1,   // the same (asymptotic form)
  kJStored = 2,            // significance already stored
  kJScaledBySeesq = -2,    // statistic divided by seesq, then chi-squared
};

enum StatisticForm : uint8_t { kFormSmallSample = 1, kFormAsymptotic = 2 };

// Where the covariance of a fit by a hill-climbing optimiser comes from; the
// header line names it (unnamed: the estimator's usual one, not said).
enum CovarianceSource : uint8_t {
  kCovarianceUnnamed = 0,
  kCovarianceNumericalHessian = 1,  // inverse of the central-difference Hessian at the estimates
  kCovarianceOuterProduct = 2,      // BHHH: inverse of the outer products of the per-entry gradients
  kCovarianceNotAvailable = 3,      // that Hessian is not positive definite: missing
};

struct ResultsBlock {
  uint8_t kind = 0;                     // kRegKind* bits; 0 = no results
  double* covariance = nullptr;         // packed capacity; unscaled in the small-sample form
  double* crossProductVector = nullptr;  // capacity
  double* coefficients = nullptr;
  double* standardErrors = nullptr;
  double* tStatistics = nullptr;
  RowAccessor regressorAccessor;
  EntryValues* regressorData = nullptr;  // capacity views (empty: the constant)
  double* regressorRow = nullptr;        // capacity
  SeriesLagPair* regressors = nullptr;   // capacity
  EntryValues residuals;
  EntryValues dependentData;
  char* labels = nullptr;                // capacity x 33
  EntryRange range;
  int32_t* sampleList = nullptr;         // the store's compressed mask (permanent)
  double seesq = 0, rss = 0, sigmasq = 0;
  // With a spread the sums weight each entry by w = 1/spread: sumDependent
  // is sum w y and sumWeights sum w, so that the mean is the weighted mean;
  // sumResiduals is sum w u, put on the scale of the transformed residuals
  // (divided by the root of the mean weight).
  double sumDependent = 0, sumSqDependent = 0, sumResiduals = 0, sumLogWeights = 0, sumWeights = 0;
  double uzwzu = 0;
  double jStatistic = 0, jDegrees = 0, jSignificance = 0;
  int8_t jKind = kJNone;
  double functionValue = 0;
  double logLikelihood = 0;             // the missing value when not computed
  SeriesRecord* dependent = nullptr;
  int32_t capacity = 0, nreg = 0, extraSlots = 0;
  int32_t nfree = 0, rank = 0, nobs = 0, nmiss = 0, ndf = 0;
  int32_t dfCorrection = 0, rankAdjustment = 0;
  uint8_t statisticForm = kFormSmallSample;
  uint8_t varianceConcentrated = 0;
  uint8_t hasFitStatistics = 0;
  uint8_t hasCovariance = 0;
  uint8_t noOutput = 0;
  uint8_t robust = 0;
  uint8_t covarianceSource = kCovarianceUnnamed;
  CovarianceSettings covarianceSettings;
  SeriesLagPair* indexTerms = nullptr;
  double* indexCoefficients = nullptr;
  int32_t indexTermCount = 0;
  uint8_t* coefficientFlags = nullptr;  // per coefficient, kCoefficient* (null: all estimated)
};

// Coefficients without a standard error: NA for it, t and significance.
enum : uint8_t {
  kCoefficientDropped = 1,   // a linear combination of the regressors before it
  kCoefficientDiverged = 2,  // the estimates grow without limit (separation)
  kCoefficientOnBoundary = 3,  // held on the edge of the region its model allows
  kCoefficientAbsorbed = 4,  // as Dropped, once a panel's effects or differences are taken out
  kCoefficientNotIdentified = 5,  // a nonlinear fit's derivatives leave it undetermined at the estimates
};

// capacity = nreg + extraSlots; every array from the temporary pool (labels
// empty, numbers 0, views empty); clears hasFitStatistics, robust and the
// index terms. The caller sets nreg first.
void AllocateResultsArrays(ResultsBlock* block, int32_t extraSlots);
// The same sizes for nreg + extraSlots from the permanent pool (the views
// from the temporary pool). Free with FreeResultsArraysPermanent.
void AllocateResultsArraysPermanent(ResultsBlock* block);
void FreeResultsArraysPermanent(ResultsBlock* block);

// Entry t of the view is the series at t - lag; an empty view for a
// never-missing series (the constant), whose value the caller supplies.
EntryValues SeriesLagView(SeriesRecord* series, int32_t lag);
void GetRegressorDataPointers(const SeriesLagPair* pairs, int32_t count, EntryValues* out);
// As above, except that the "Mvg Avge" and "GARCH-V" pseudo series read the
// caller's vectors (shifted by the lag); the constant stays empty.
void GetRegressorDataPointersWithPseudo(const SeriesLagPair* pairs, int32_t count, EntryValues* out,
                                        const EntryValues& movingAverage, const EntryValues& variance);

// residual_t = y_t - row_t . b where the accessor delivers the row, else missing.
void ComputeResiduals(EntryValues residuals, const EntryValues& dependent, const RowAccessor* accessor,
                      const double* coefficients, int32_t n, double* row, const EntryRange* range);
// The same with y_t taken as element n of the row, and copied to dependentOut
// (missing where the row is skipped).
void ComputeResidualsFromRow(EntryValues residuals, EntryValues dependentOut, const RowAccessor* accessor,
                             const double* coefficients, int32_t n, double* row, const EntryRange* range);
// Moment matrix (packed count) of the listed series over the range: with a
// means vector centred and divided by the count (the means returned), else
// the average of the raw cross products. Returns the count.
int32_t ComputeRobustCovariance(double* out, const SeriesLagPair* pairs, int32_t count, EntryRange* range,
                             double* means);

// The equation gets the regressors, coefficients, dependent variable,
// residuals (over the block's range) and variance seesq.
void StoreResultsInEquation(const ResultsBlock* block, EquationRecord* equation, const EntryValues& residuals);
// The formula becomes sum coefficient x regressor{lag}; nothing for null.
void StoreResultsInFormula(const ResultsBlock* block, FormulaRecord* formula);

// Frees a permanent block of count elements and nulls the pointer, after
// detaching the arrays that show it.
void DetachAndFreeBytes(void* p, int64_t bytes);
template <class T>
void DetachAndFree(T*& p, int64_t count) {
  DetachAndFreeBytes(p, (count > 0 ? count : 1) * static_cast<int64_t>(sizeof(T)));
  p = nullptr;
}

// The label of coefficient i (33 bytes).
inline const char* BlockLabel(const ResultsBlock* block, int32_t i) {
  return block->labels + static_cast<int64_t>(i) * kRegressorLabelSize;
}
inline char* BlockLabel(ResultsBlock* block, int32_t i) {
  return block->labels + static_cast<int64_t>(i) * kRegressorLabelSize;
}
