/*
 * Runs an optimiser on a context the estimator has prepared and carries the estimates into its
 * results block. Start values go from the block's coefficients into the optimiser, and its final
 * point is copied back over them. The block's covariance flags are set on the way, so later code
 * can tell whether the covariance array holds a result. After a hill-climbing run the covariance
 * comes from a separate call that works from the Hessian at the estimates.
 */
#include "estimation/results/adaptors.h"

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/lang/parmsets.h"
#include "core/program/options.h"
#include "estimation/results/resultsblock.h"
#include "estimation/results/stdoutput.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/optim/optim.h"
#include "numerics/optim/optim_gauss.h"
#include "numerics/optim/optim_genetic.h"
#include "numerics/optim/optim_hessian.h"
#include "numerics/optim/optim_hill.h"
#include "numerics/optim/optim_linemin.h"
#include "numerics/optim/optim_simplex.h"

namespace {

// Only the flag changes; the covariance array keeps whatever it held.
void NoCovariance(ResultsBlock* block) { block->hasCovariance = 0; }

// packed may be null when nreg is 0, because the copy is then skipped while the flags are still
// set.
void CovarianceFrom(ResultsBlock* block, const double* packed, uint8_t form) {
  if (block->nreg > 0) VecCopy(packed, block->covariance, static_cast<int32_t>(PackedSize(block->nreg)));
  block->hasCovariance = 1;
  block->statisticForm = form;
}

// The start values into the context's x, which the optimisers below move.
void StartFromCoefficients(ResultsBlock* block, NonlinOptContext* context) {
  VecCopy(block->coefficients, context->x, block->nreg);
}

void ResultToCoefficients(ResultsBlock* block, const double* x) { VecCopy(x, block->coefficients, block->nreg); }

}  // namespace

void RunSimplexOnResults(ResultsBlock* block, NonlinOptContext* context, void* user) {
  if (block->nreg > 0) {
    SimplexWork work;
    // The start goes directly to the simplex work, not through context->x, and the final point is
    // the return value of SimplexOptimize, copied while work still exists.
    SimplexWorkInit(block->nreg, block->coefficients, &work, false);
    ResultToCoefficients(block, SimplexOptimize(&work, context, context->objective, nullptr, user));
  }
  NoCovariance(block);
}

void RunGeneticOnResults(ResultsBlock* block, NonlinOptContext* context, void* user) {
  if (block->nreg > 0) {
    GeneticWork work;
    GeneticWorkInit(block->nreg, &work, context, false);
    GeneticOptimize(&work, context, block->coefficients, context->objective, nullptr, user);
    ResultToCoefficients(block, context->x);
  }
  NoCovariance(block);
}

void RunConjugateGradientOnResults(ResultsBlock* block, NonlinOptContext* context, void* user) {
  if (block->nreg > 0) {
    StartFromCoefficients(block, context);
    ConjugateGradientRun(context, user);
    ResultToCoefficients(block, context->x);
  }
  NoCovariance(block);
}

void RunGaussNewtonOnResults(ResultsBlock* block, NonlinOptContext* context, void* user) {
  const int32_t n = block->nreg;
  if (n > 0) {
    StartFromCoefficients(block, context);
    GaussNewtonRun(context, user);
    ResultToCoefficients(block, context->x);
    if (context->settings.marquardt) {
      // H holds the damped inverse of the last Marquardt step; the undamped
      // cross products it started from are in H2.
      VecCopy(context->H2, block->covariance, static_cast<int32_t>(PackedSize(n)));
      // MarkUnidentifiedCoefficients below reads the block's covariance, so the cross products
      // have to be inverted in place before it runs.
      PackedCholeskyInvert(block->covariance, n, 2, nullptr, nullptr);
      block->hasCovariance = 1;
      block->statisticForm = kFormSmallSample;
    } else {
      CovarianceFrom(block, context->H, kFormSmallSample);
    }
    // On the edge of an exact likelihood's region the held directions are
    // the estimator's to report.
    if (context->admit == nullptr) MarkUnidentifiedCoefficients(block, context->w, context->collinearity);
    return;
  }
  CovarianceFrom(block, nullptr, kFormSmallSample);
}

int32_t MarkUnidentifiedCoefficients(ResultsBlock* block, const double* diagonal, double tolerance) {
  const int32_t n = block->nreg;
  int32_t marked = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (!ParameterUnidentified(block->covariance, diagonal, i, tolerance)) continue;
    if (block->coefficientFlags != nullptr && block->coefficientFlags[i] != 0) continue;
    // The flags are set up at the first coefficient that needs one, so a block without flags keeps
    // its null pointer when nothing is marked.
    if (block->coefficientFlags == nullptr) MarkAllCoefficients(block, 0);
    block->coefficientFlags[i] = kCoefficientNotIdentified;
    // Labels lie end to end in one buffer at a fixed width; the offset is computed in 64 bits.
    const char* label = block->labels + static_cast<int64_t>(i) * kRegressorLabelSize;
    // Without a diagonal a zero derivative cannot be recognised, so the warning is then 922.
    const bool flat = diagonal != nullptr && diagonal[i] == 0;
    ReportWarning(flat ? 921 : 922, label);
    ++marked;
  }
  return marked;
}

void RunBfgsOnResults(ResultsBlock* block, NonlinOptContext* context, void* user) {
  if (block->nreg > 0) {
    StartFromCoefficients(block, context);
    HillClimbRun(context, user);
    ResultToCoefficients(block, context->x);
  }
  NoCovariance(block);
}

bool HessianCovarianceOnResults(ResultsBlock* block, OptObjectiveFn objective, void* user, const double* x,
                                const NonlinOptContext* context, double scale) {
  const int32_t n = block->nreg;
  bool computed = true;
  if (n > 0) {
    computed = CentralDifferenceCovariance(objective, user, x, n, context->H, block->covariance);
    // A failed covariance is left unscaled. With n = 0 computed stays true, and the source is
    // still recorded as the numerical Hessian.
    if (computed && scale != 1.0) VecScale(block->covariance, static_cast<int32_t>(PackedSize(n)), scale);
  }
  return NoteHessianCovariance(block, computed, context);
}

bool NoteHessianCovariance(ResultsBlock* block, bool computed, const NonlinOptContext* context) {
  // Set even on failure, so covarianceSource has to be checked before the matrix is used.
  block->hasCovariance = 1;
  block->covarianceSource = computed ? kCovarianceNumericalHessian : kCovarianceNotAvailable;
  if (!computed && context->status == kOptConverged) ReportWarning(914);
  return computed;
}

void InitOptimiserFromOptions(NonlinOptContext* context, int32_t n, int trace, int subiterations, int criterion) {
  // This comes first because the lines below overwrite settings of the context it initialises. A
  // criterion given as missing leaves the convergence setting as it was.
  NonlinOptInit(context, n, false);
  context->settings.trace = OptionInt(trace) != 0 ? 1 : 0;
  context->settings.subiteration_limit = OptionInt(subiterations);
  if (OptionGiven(criterion)) {
    const double cvc = OptionReal(criterion, MissingValue);
    if (IsValidValue(cvc)) context->settings.convergence = cvc;
  }
}
