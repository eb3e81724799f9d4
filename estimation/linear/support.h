// Pieces the regression instructions share between the results block and
// the regression workspace: unravelling encoded regressors, writing
// residuals and coefficients to series, and setting up the workspace for
// least squares and for instrumental variables.
#pragma once
#include <cstdint>

#include "estimation/results/resultsblock.h"
#include "numerics/regression/regwork.h"

struct ArrayDescriptor;
struct SeriesRecord;

// Replaces the encoded series among the first nreg - trailing regressors by
// the terms they stand for: coefficients Q'b and covariance Q'VQ for the
// mapping Q from the old regressors to the distinct (series, lag) pairs;
// the trailing coefficients stay at the end. Nothing when none is encoded.
// The caller makes the labels afterwards.
void UnravelEncodedRegressors(ResultsBlock* block, int32_t trailing);

// %RESIDS always gets the residuals over the range; a given series is
// cleared and gets them too, named "R_<dependent>" (or "Residuals") when it
// was created without a name. Returns the series' data (or an empty view).
EntryValues StoreResidualSeries(const ResultsBlock* block, SeriesRecord* series, const EntryValues& residuals,
                                EntryRange* range);
// Entries 1..n of the series get the values; nothing for a null series.
void StoreValuesAsSeries(SeriesRecord* series, const double* values, int32_t n);

// The workspace for the current instruments (work->n of them, the
// accessor over their data) and n coefficients. With check, fewer
// instruments than coefficients is error 1409.
void InitInstrumentCrossProducts(RegressionWork* work, int32_t n, bool check);
// The instrument accessor skips what the range's mask excludes. The
// instrument weight matrix (work->P) is the given SYMMETRIC array (error 605
// unless instruments x instruments), else the inverse of the instruments'
// cross products (warning 1410 with the first zero pivot when singular).
// Returns its rank.
int32_t SetInstrumentWeightMatrix(RegressionWork* work, const ArrayDescriptor* weights, const EntryRange* range);
// The workspace whose "instruments" are the block's regressors.
void InitRegressorCrossProducts(RegressionWork* work, const ResultsBlock* block);
