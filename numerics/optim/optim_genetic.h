// Genetic search of the differential-evolution kind: a population scattered
// around the start vector, trial vectors built from other members by one of
// four rules, binomial crossover, and greedy replacement.
#pragma once
#include <cstdint>

#include "numerics/optim/optim.h"

struct GeneticWork {
  double scale = 0;      // F
  double crossover = 0;  // CR
  int32_t n = 0;
  int32_t population = 0;  // n * multiplier, at least 20
  bool permanent = false;
  double* block = nullptr;
  double* members = nullptr;  // member m at m * n
  double* next = nullptr;
  double* trial = nullptr;
  double* best = nullptr;
  double* generation_best = nullptr;
  double* values = nullptr;
  int32_t r[5] = {0, 0, 0, 0, 0};
};

void GeneticWorkInit(int32_t n, GeneticWork* work, const NonlinOptContext* settings, bool permanent);
void GeneticWorkFree(GeneticWork* work);
// Runs the search; the context's x points at the best vector at the end.
void GeneticOptimize(GeneticWork* work, NonlinOptContext* context, const double* start, OptObjectiveFn objective,
                     void* unused, void* user);
// Draws one of the P - k members not in the sorted list chosen[0..k-1] and
// inserts it in order (chosen needs room for k + 1).
int32_t GeneticPickMember(int32_t population, int32_t k, int32_t* chosen);
