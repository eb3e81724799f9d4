// SUMMARIZE, EXCLUDE and TEST on the last regression, and the pieces of a
// Wald test that RESTRICT and MRESTRICT share with them.
#pragma once
#include <cstdint>

// Attaches the templates, options and handlers of SUMMARIZE, EXCLUDE and TEST.
void RegisterCoefficientTestInstructions();

// Each number must lie in 1..k (error 1411 with the number and k); out gets
// it 0-based.
void CoefficientNumbersToPositions(const int32_t* numbers, int32_t n, int32_t k, int32_t* out);
// Q = d'A^-1 d for the packed m x m matrix A, which is replaced by its
// (generalised) inverse; a pivot at most 1e-12 of its diagonal element
// drops. The rank goes to *rank.
double WaldQuadraticForm(double* A, const double* d, int32_t m, int32_t* rank);
