// The per-observation likelihoods of the binary, count and ordered models,
// and the full-sample evaluators of the multinomial and conditional logit.
#pragma once
#include <cstdint>

#include "estimation/limited/indexmodel.h"

enum IndexDistribution : int32_t { kDistProbit = 1, kDistLogit = 2, kDistExtreme = 3 };

// log Lambda(z) without overflow.
double LogLogistic(double z);
double Logistic(double z);

// Binary models by work->distribution; y is coded 0 or 1.
double BinaryLogLik(double index, double y, IndexModelWork* work);
double BinaryDerivatives(double index, double y, IndexModelWork* work);
// y - P(y = 1).
double BinaryFitted(double index, double y, IndexModelWork* work);
// The probability of the observed outcome.
double BinaryOutcomeProbability(double index, double y, int32_t distribution);

// Poisson counts (log f with -log y!).
double PoissonLogLik(double index, double y, IndexModelWork* work);
double PoissonDerivatives(double index, double y, IndexModelWork* work);
double PoissonFitted(double index, double y, IndexModelWork* work);

// Ordered models: y is the category index 0 .. J-1; the cut points are
// parameters k .. k+J-2.
void OrderedEntryHook(IndexModelWork* work, int32_t entry, const double* x);
double OrderedLogLik(double index, double y, IndexModelWork* work);
double OrderedDerivatives(double index, double y, IndexModelWork* work);

// Multinomial logit over (J-1) blocks of k coefficients; y the category index.
double MultinomialEvaluate(const double* x, IndexModelWork* work, bool derivatives);
// Conditional logit over the runs of equal situation identifiers; y != 0 chosen.
double ConditionalEvaluate(const double* x, IndexModelWork* work, bool derivatives);
