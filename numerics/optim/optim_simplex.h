// Nelder-Mead simplex (reflection -1, expansion 2, contraction 0.5) run in
// cycles: each cycle re-evaluates the vertices, takes a fixed number of
// steps, and ends by reflecting one coordinate of every vertex but the best
// through the best one, which keeps the simplex from collapsing.
#pragma once
#include <cstdint>

#include "numerics/optim/optim.h"

struct SimplexWork {
  double* block = nullptr;  // n + 1 vertices, trial (n), vertex sum (n), values (n + 1)
  double* trial = nullptr;
  int32_t n = 0;
  bool permanent = false;
};

// Vertex 0 is x0; vertex j has coordinate j - 1 scaled by 0.9 (0.01 when 0).
void SimplexWorkInit(int32_t n, const double* x0, SimplexWork* work, bool permanent);
void SimplexWorkFree(SimplexWork* work);
// Runs the method; returns the best vertex, at which the context's x points.
double* SimplexOptimize(SimplexWork* work, NonlinOptContext* context, OptObjectiveFn objective, void* unused,
                        void* user);
// One trial on the line through the worst vertex and the centroid; the trial
// replaces the worst vertex when it is better. Returns its value.
double SimplexTry(double* worst, double* worst_value, double* trial, double factor, SimplexWork* work,
                  NonlinOptContext* context, OptObjectiveFn objective, void* user);
