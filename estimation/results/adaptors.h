// Adaptors that run one optimiser on a context the estimator has set up and
// move its result into the estimator's results block. The block's first nreg
// coefficients are the start values and receive the result; the covariance
// and its form are set where the optimiser gives one:
//   simplex, genetic, conjugate gradients   no covariance;
//   Gauss-Newton   the inverse of the derivative cross products, small-sample
//                  form (the output scales it by seesq);
//   BFGS           none here: the caller takes it from the estimates of its
//                  main pass by HessianCovarianceOnResults, BFGS's own metric
//                  being a working matrix, not a covariance.
// With nreg = 0 nothing runs and nothing is copied; the flags are still set.
#pragma once
#include <cstdint>

#include "numerics/optim/optim.h"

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

// The covariance of the estimates x of a fit that minimised objective: scale
// times the inverse of its central-difference Hessian at x, the context's
// metric (its packed inverse Hessian) sizing the steps. The block gets the
// covariance and its source (NoteHessianCovariance). The statistic form is
// the caller's. Returns whether the covariance was computed.
bool HessianCovarianceOnResults(ResultsBlock* block, OptObjectiveFn objective, void* user, const double* x,
                                const NonlinOptContext* context, double scale = 1.0);
// The block has a covariance from the Hessian at the estimates, or, when
// that was not positive definite, a missing one: then warning 914 when the
// fit claims convergence (a fit that did not converge says so already).
bool NoteHessianCovariance(ResultsBlock* block, bool computed, const NonlinOptContext* context);

// The coefficients that the derivatives at the estimates leave undetermined:
// those whose diagonal element of the block's covariance (the inverse cross
// products of a Gauss-Newton fit) is 0 or missing, or that are collinear
// with the others within the tolerance (ParameterUnidentified). Each gets the flag
// kCoefficientNotIdentified (no standard error, t or significance: NA, not
// 0) and a warning: 921 where its derivative is 0 at every entry (diagonal,
// the cross products' diagonal, 0 there), else 922. Coefficients flagged
// already keep their flag. Returns how many were marked.
int32_t MarkUnidentifiedCoefficients(ResultsBlock* block, const double* diagonal, double tolerance = 0);

// The context for n parameters (NonlinOptInit) with the running
// instruction's trace switch, subiteration limit and convergence criterion
// (when given and valid), the options named by their positions.
void InitOptimiserFromOptions(NonlinOptContext* context, int32_t n, int trace, int subiterations, int criterion);
