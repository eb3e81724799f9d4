// Adaptors that run one optimiser on a context the estimator has set up and
// move its result into the estimator's results block. The block's first nreg
// coefficients are the start values and receive the result; the covariance
// and its form are set where the optimiser gives one:
//   simplex, genetic, conjugate gradients   no covariance;
//   Gauss-Newton   the inverse of the derivative cross products, small-sample
//                  form (the output scales it by seesq);
//   BFGS/BHHH      the inverse Hessian, asymptotic form (printed unscaled).
// With nreg = 0 nothing runs and nothing is copied; the flags are still set.
#pragma once
#include <cstdint>

struct NonlinOptContext;
struct Parmset;
struct ParmsetExpansion;
struct ResultsBlock;

// The parameters of the set (the default set when null) into a fresh block:
// its nreg, start values and labels. Returns the count.
int32_t AllocateParmsetResults(ResultsBlock* block, Parmset* set, ParmsetExpansion* expansion);
// The trace switch, subiteration limit and (a valid) convergence criterion
// from the options at those positions into the context's settings.
void ApplyOptimiserOptions(NonlinOptContext* context, int trace, int subiterations, int criterion);
// Pass 0 (the preliminary one) or 1 of an estimation: the context restarted
// from the block's coefficients with the pass's iteration limit. Returns the
// pass's method.
int32_t BeginOptimisationPass(NonlinOptContext* context, const ResultsBlock* block, int32_t pass,
                              int32_t preliminary_method, int32_t preliminary_limit, int32_t method, int32_t limit);

void RunSimplexOnResults(ResultsBlock* block, NonlinOptContext* context, void* user);
void RunGeneticOnResults(ResultsBlock* block, NonlinOptContext* context, void* user);
// The context needs the gradient callback and the hill-climbing block.
void RunConjugateGradientOnResults(ResultsBlock* block, NonlinOptContext* context, void* user);
// The context needs the Gauss-Newton work and callbacks.
void RunGaussNewtonOnResults(ResultsBlock* block, NonlinOptContext* context, void* user);
// The context needs the hill-climbing block and its Hessian callbacks.
void RunBfgsOnResults(ResultsBlock* block, NonlinOptContext* context, void* user);
