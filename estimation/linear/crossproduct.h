// CMOM and MCOV: cross-product, covariance and correlation matrices of a
// list of variables, and the long-run covariance of their products with
// residual series; the program-wide cross-product store they fill, from
// which LINREG(CMOM) estimates without reading the data again.
#pragma once
#include <cstdint>

#include "core/program/lagcards.h"
#include "core/workspace/ranges.h"

struct ResultsBlock;

struct CrossProductStore {
  double* matrix = nullptr;        // packed c x c (permanent; %CMOM shows it)
  SeriesLagPair* pairs = nullptr;  // the n variables (permanent)
  double* means = nullptr;         // n (permanent)
  int32_t capacity = 0;            // c the arrays hold
  int32_t n = 0, c = 0;
  EntryRange range;                // its ends only
  bool valid = false;              // an uncentred cross-product matrix is held
  int32_t* sampleList = nullptr;   // excluded entries of the range (permanent)
  EntryValues spread;              // the spread values (permanent), or empty
};
const CrossProductStore& CrossProducts();

// Attaches CMOM and MCOV, and the store's reset and release.
void RegisterCrossProductInstructions();

// LINREG(CMOM): the block's range, sample and spread become those of the
// store (error 1402 unless it holds a valid cross-product matrix).
void UseCrossProductRange(ResultsBlock* block);
// X'X (packed nreg) and X'y of the block's regressors and dependent
// variable, read from the store; error 1405 with the label of a variable
// it does not hold.
void CrossProductsForRegression(const ResultsBlock* block, double* xx, double* xy);
