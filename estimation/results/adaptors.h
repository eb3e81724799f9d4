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

void RunSimplexOnResults(ResultsBlock* block, NonlinOptContext* context, void* user);
void RunGeneticOnResults(ResultsBlock* block, NonlinOptContext* context, void* user);
// The context needs the gradient callback and the hill-climbing block.
void RunConjugateGradientOnResults(ResultsBlock* block, NonlinOptContext* context, void* user);
// The context needs the Gauss-Newton work and callbacks.
void RunGaussNewtonOnResults(ResultsBlock* block, NonlinOptContext* context, void* user);
// The context needs the hill-climbing block and its Hessian callbacks.
void RunBfgsOnResults(ResultsBlock* block, NonlinOptContext* context, void* user);
