// What ESTIMATE, KALMAN and the cointegrated estimation share: the results
// block of one equation, its standard output with the block F-tests, and
// the system-wide results after the last equation.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "core/base/entryvec.h"
#include "estimation/results/resultsblock.h"

struct ArrayDescriptor;
struct EquationRecord;
struct SeriesRecord;

struct VarOutputOptions {
  bool print = false;
  bool ftests = false;
  const char* method = "";
  int32_t dfCorrection = 0;
  // Residuals of equation i go to the series numbered residualBase + i, else
  // to element i of residualSeries (a VECTOR of series), when given.
  SeriesRecord* residualBase = nullptr;
  ArrayDescriptor* residualSeries = nullptr;
  // Coefficients of equation i to entries 1..K of series coefficientBase + i.
  SeriesRecord* coefficientBase = nullptr;
  // One equation only: coefficient j into series j at the sample's last entry.
  ArrayDescriptor* coefficientHistory = nullptr;
  // Off: the figures are only published; the equation keeps its residuals
  // and variance (a KALMAN update that asked for no statistics).
  bool keepInEquation = true;
};

// A series parameter; the constant counts as omitted.
SeriesRecord* VarSeriesParameter(int slot);
// Series number base + i (made when missing); null without a base.
SeriesRecord* VarNumberedSeries(SeriesRecord* base, int32_t i);

// A fresh block for the equation's K terms over the range: regressors,
// labels, dependent variable, data views and row accessor.
void PrepareEquationBlock(ResultsBlock* block, EquationRecord* eq, const EntryRange& range);

// Equation i's standard output from a block holding its coefficients,
// covariance (packed K), rank, statistic form, data and range: residuals
// (stored with the equation, unless keepInEquation is off, and the residual
// series), summary statistics (seesq becomes the equation's variance, the
// same), coefficient table, coefficient
// series, F-tests of each variable's lags and the coefficient history.
// The first equation also prints the header and sets %XX. Returns the
// residuals over the range.
EntryValues VarEquationOutput(int32_t i, ResultsBlock* block, EquationRecord* eq, const VarOutputOptions& options);

// Coefficient j into series j of the history (a VECTOR of series) at the entry.
void StoreCoefficientHistory(ArrayDescriptor* history, const double* coefficients, int32_t K, int32_t entry);

// COE (K x n, column i equation i) and, for a VAR, %VARLAGSUMS = I - A(1).
void PublishSystemCoefficients(ArrayDescriptor* coe, bool lagSums);

// A VECTOR of SERIES given to be set gets n elements (kept when it has them).
void DimensionVectorOfSeries(ArrayDescriptor* array, int32_t n);

// Every equation's block and residuals over the common sample.
struct SystemResults {
  std::deque<ResultsBlock> blocks;  // one per equation, addresses stable
  std::vector<EntryValues> residuals;
  EntryRange range;
  int32_t nobs = 0;
  int32_t totalRegressors = 0;  // %NREGSYSTEM
  int32_t largest = 0;          // %NREG
  ResultsBlock& NextBlock() { return blocks.emplace_back(); }
};

// After the last equation: the system counts as estimated over the range;
// the last block is published and saved; %NREGSYSTEM, %NREG, %NVAR, %NOBS;
// COE (and %VARLAGSUMS for a VAR without error correction); the model's
// range; the residual covariance into %SIGMA, CVO and the model, printed
// with sig, and %LOGDET and %LOGL.
void FinishSystemEstimation(SystemResults* results, ArrayDescriptor* coe, ArrayDescriptor* cvo, bool sig);
