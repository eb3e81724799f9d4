// The last-regression store: one program-wide results block whose arrays
// live in the permanent pool. The publish step of the standard output saves
// into it; tests, restrictions, LINREG(LAST) and the %REG functions read it.
//
// What the store never keeps: views into series storage or temporary
// storage (residuals, data views, the range's mask and spread, lag-window
// weights). The range keeps its ends; its mask is the sample list.
#pragma once
#include <cstdint>

#include "estimation/results/resultsblock.h"

struct EquationRecord;

// The store as it stands (read only).
const ResultsBlock& LastRegression();

// Copies the block's scalars and range ends; grows the store's arrays when
// the block needs more slots (at least the ALL(REG) minimum), and with kind
// >= 2 copies the labels, covariance, coefficients, standard errors,
// t-statistics and regressors. The sample list stays; index terms are copied.
void SaveLastRegression(const ResultsBlock* block);
// After the save of a block that keeps no arrays (a system's equation):
// its coefficients, standard errors and t-statistics into the store all
// the same, shown by %BETA and %BETASYS.
void SaveLastRegressionEquation(const ResultsBlock* block);
// The store into a block with fresh temporary arrays of nreg slots; the
// range gets the sample list as its mask. Callers check the kind first.
void RestoreLastRegression(ResultsBlock* block);
// The store's coefficients and (packed) covariance become these, nreg of
// each; the arrays stay where they are.
void ReplaceLastRegressionEstimates(const double* coefficients, const double* covariance);
// The store's index terms become copies of the equation's terms and
// coefficients.
void SaveLastRegressionIndex(EquationRecord* equation);
// The sample list becomes the compressed mask of the range.
void SetLastRegressionSample(const EntryRange* range);
// The range's ends and its mask as the sample list: an estimation that
// moves its sample without a new save (recursive updating).
void SetLastRegressionRange(const EntryRange* range);
// %BETA and %BETASYS show the store's coefficients, %XX and %XXSYS its
// covariance (empty when it has none): no copies.
void AliasLastRegressionArrays();
// REL(REG): frees the arrays; kind and capacity 0; %BETA, %XX, %BETASYS and
// %XXSYS empty.
void ReleaseLastRegression();

// %REGSAVE and %REGLOAD: a saved copy of the whole store is named by 94
// reals (a magic number, the copy's id and a check value; no address).
constexpr int32_t kRegSaveLength = 94;
void SaveLastRegressionCopy(double* out);
// False when the values do not name a saved copy.
bool LoadLastRegressionCopy(const double* values);

// The interpreter reset: forgets (the pool has freed) the arrays, the
// sample list and the saved copies; kind 0.
void ForgetLastRegression();
// Installs the reset, the view for the instructions and %REGSAVE/%REGLOAD.
void InstallLastRegressionStore();
